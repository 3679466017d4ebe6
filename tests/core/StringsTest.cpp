/*
 * Pins down how the readers of texts and hotkeys treat good, odd and broken input: the rows they
 * keep, the reason they give and the exact line on standard error. Parsed texts are merged into
 * the table handed in, whereas a parsed hotkey file replaces the list. A file that cannot be
 * opened or parsed leaves either one as it was. Apart from the first case, which fills the
 * process-wide table that Get reads, the cases work on tables of their own.
 */
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string StringsFixture(const char* name) { return std::string(FM_SOURCE_DIR) + "/tests/core/fixtures/" + name; }

TEST(Strings, GetAnswersTheEmptyTextForWhatIsMissing) {
    // Nothing in this test binary loads the process-wide table before this case.
    EXPECT_EQ(&Core::Strings::Get(4001), &Core::Strings::kNone);
    // Fills the process-wide table, so the lookups below show misses in a loaded table and not
    // only in an empty one.
    ASSERT_TRUE(Core::Strings::Load(StringsFixture("strings_mixed.json")));
    EXPECT_EQ(Core::Strings::Get(1), "Start");
    // The address is compared, not the text: a miss must answer the shared kNone object itself,
    // and another empty string would fail.
    EXPECT_EQ(&Core::Strings::Get(2), &Core::Strings::kNone);
    EXPECT_EQ(&Core::Strings::Get(-1), &Core::Strings::kNone);
    EXPECT_TRUE(Core::Strings::Get(42).empty());
}

TEST(Strings, MembersAndTheirIds) {
    Core::Strings::Table t;
    ASSERT_TRUE(Core::Strings::LoadFile(t, StringsFixture("strings_mixed.json")));
    struct Case { int32_t id; const char* text; };
    const Case cases[] = {
        {1, "Start"},
        {7, "seven"},                 // " 7", "07" and "7" name one id; "7" comes last in key order
        {-5, "below zero"},
        {12, "twelve"},               // characters after the digits are ignored
        {2147483647, "too large"},    // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        // The count is asserted before the subscript below, because a subscript on a missing id
        // would add an empty text and upset the size check at the end.
        ASSERT_EQ(t.count(c.id), 1u) << c.id;
        EXPECT_EQ(t[c.id], c.text) << c.id;
    }
    // Members that are not texts are skipped.
    EXPECT_EQ(t.count(42), 0u);
    EXPECT_EQ(t.count(43), 0u);
    EXPECT_EQ(t.count(44), 0u);
    // Three spellings of 7 have collapsed into one id, which leaves 1, 7, -5, 12 and 2147483647.
    EXPECT_EQ(t.size(), 5u);
}

TEST(Strings, ANameThatIsNoIdStopsTheReaderKeepingWhatCameBefore) {
    // The entry for 5 is there beforehand to show that parsing adds to a table and does not clear
    // it.
    Core::Strings::Table t{{5, "kept"}};
    std::string reason;
    // Members are visited in key order, not in the order written: "-3", "1" and "2x" come before
    // "no", so all three are stored before the bad name stops the reader, although "no" stands
    // first in the text.
    EXPECT_FALSE(Core::Strings::Parse(t, R"({"no": "none", "1": "one", "2x": "two", "-3": "three"})", &reason));
    EXPECT_EQ(t, (Core::Strings::Table{{1, "one"}, {2, "two"}, {-3, "three"}, {5, "kept"}}));  // ids sort before "no"
    EXPECT_EQ(reason, "the name \"no\" is not an id");
}

TEST(Strings, UnreadableFilesLeaveTheTableAloneAndSaySo) {
    // line is the end of the expected message after the path; null marks the file that cannot be
    // opened, whose message is worded differently.
    struct Case { const char* file; const char* line; };
    const Case cases[] = {
        {"strings_cut_short.json", ": the file does not parse; what was read before it stays\n"},
        {"strings_array.json", ": the file is not an object; what was read before it stays\n"},
        {"strings_absent.json", nullptr},
    };
    for (const Case& c : cases) {
        Core::Strings::Table t{{5, "kept"}};
        std::string reason;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Core::Strings::LoadFile(t, StringsFixture(c.file), &reason)) << c.file;
        // The capture has to end before the checks, so that their own failure output is not
        // swallowed with the reader's.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(reason.empty()) << c.file;
        EXPECT_EQ(t, (Core::Strings::Table{{5, "kept"}})) << c.file;
        // Compared for equality, so a second line or a changed wording fails too.
        if (c.line) EXPECT_EQ(err, "[Strings] " + StringsFixture(c.file) + c.line) << c.file;
        else EXPECT_EQ(err, "[Strings] Cannot open " + StringsFixture(c.file) + "\n");
    }
}

TEST(Hotkeys, RowsWithTheirDefaults) {
    std::vector<Core::Hotkeys::Entry> rows;
    ASSERT_TRUE(Core::Hotkeys::LoadFile(rows, StringsFixture("hotkeys_rows.json")));
    ASSERT_EQ(rows.size(), 3u);
    // The values stand in the order group, item, key, three further numbers, caption id and
    // letter.
    EXPECT_EQ(rows[0], (Core::Hotkeys::Entry{0, 10, 67, 0, 0, 0, 19810, "C"}));
    EXPECT_EQ(rows[1], (Core::Hotkeys::Entry{1, 27, 36, 1, 1, 1, 19900, "Home"}));
    // This row shows the defaults: key 0, zeros for the three numbers, caption id -1 and an empty
    // letter.
    EXPECT_EQ(rows[2], (Core::Hotkeys::Entry{12, 5, 0, 0, 0, 0, -1, ""}));
}

TEST(Hotkeys, EmptyResultsAreReported) {
    // Two rows stand in the list beforehand: a file without rows must empty it and still count as
    // a success, with only the line on standard error telling of it.
    std::vector<Core::Hotkeys::Entry> rows(2);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Core::Hotkeys::LoadFile(rows, StringsFixture("hotkeys_empty.json")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Hotkeys] No default hotkeys: none could be read from REALMS2.EXE\n");
    EXPECT_TRUE(rows.empty());
}

// A parsed file replaces the list as far as its rows read; the fault is said in one line.
TEST(Hotkeys, FaultsKeepTheRowsBeforeThem) {
    // rows is how many rows come through before the fault, and first_key is the key of the first
    // of them; first_key is not looked at when rows is 0.
    struct Case { const char* file; size_t rows; int32_t first_key; };
    const Case cases[] = {
        {"hotkeys_no_defaults.json", 0, 0},     {"hotkeys_key_as_text.json", 1, 66},
        {"hotkeys_flag_as_number.json", 0, 0},  {"hotkeys_defaults_object.json", 0, 0},
        {"hotkeys_row_not_object.json", 1, 0},  {"hotkeys_key_too_large.json", 0, 0},
        {"strings_array.json", 0, 0},
    };
    // This row differs from what the fixtures give, so if it survived a load, the size or the
    // first row would be wrong.
    const std::vector<Core::Hotkeys::Entry> before = {{3, 1, 72, 0, 0, 0, 19850, "H"}};
    for (const Case& c : cases) {
        std::vector<Core::Hotkeys::Entry> rows = before;
        std::string reason;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Core::Hotkeys::LoadFile(rows, StringsFixture(c.file), &reason)) << c.file;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(reason.empty()) << c.file;
        // Searched for and not compared whole, because a load that ends with no rows also prints
        // the "No default hotkeys" line.
        EXPECT_NE(err.find("[Hotkeys] " + StringsFixture(c.file) + ": " + reason + "; what was read before it stays\n"),
                  std::string::npos) << c.file << ": " << err;
        ASSERT_EQ(rows.size(), c.rows) << c.file;
        if (c.rows) EXPECT_EQ(rows[0], (Core::Hotkeys::Entry{0, 1, c.first_key, 0, 0, 0, -1, ""})) << c.file;
        // The extra line must appear exactly when the list ends up empty: for the files with 0
        // rows, and not for the two that keep one.
        EXPECT_EQ(err.find("No default hotkeys") != std::string::npos, c.rows == 0) << c.file;
    }
}

// Here the old row survives, unlike in the case above: a document that parses but has the wrong
// shape has already replaced the list, while one that is cut short or absent never gets that far.
TEST(Hotkeys, UnreadableFilesLeaveTheListAlone) {
    const std::vector<Core::Hotkeys::Entry> before = {{3, 1, 72, 0, 0, 0, 19850, "H"}};
    std::vector<Core::Hotkeys::Entry> rows = before;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Core::Hotkeys::LoadFile(rows, StringsFixture("hotkeys_cut_short.json")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Hotkeys] " + StringsFixture("hotkeys_cut_short.json") + ": the file does not parse; what was read before it stays\n");
    EXPECT_EQ(rows, before);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Core::Hotkeys::LoadFile(rows, StringsFixture("hotkeys_absent.json")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Hotkeys] Failed to open " + StringsFixture("hotkeys_absent.json") + "\n");
    EXPECT_EQ(rows, before);
}

TEST(Hotkeys, NumbersWithAFractionAreTruncated) {
    std::vector<Core::Hotkeys::Entry> rows;
    ASSERT_TRUE(Core::Hotkeys::Parse(rows, R"({"defaults": [{"group": 2.9, "item": -1.5, "key": 65}]})"));
    ASSERT_EQ(rows.size(), 1u);
    // Truncation goes toward zero: 2.9 becomes 2, and -1.5 becomes -1 where rounding down would
    // give -2.
    EXPECT_EQ(rows[0].group, 2);
    EXPECT_EQ(rows[0].item, -1);
}

} // namespace
