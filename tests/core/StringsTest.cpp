#include "core/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(FM_SOURCE_DIR) + "/tests/core/fixtures/" + name; }

TEST(Strings, GetAnswersTheEmptyTextForWhatIsMissing) {
    // Nothing in this test binary loads the process-wide table before this case.
    EXPECT_EQ(&Core::Strings::Get(4001), &Core::Strings::kNone);
    ASSERT_TRUE(Core::Strings::Load(Fixture("strings_mixed.json")));
    EXPECT_EQ(Core::Strings::Get(1), "Start");
    EXPECT_EQ(&Core::Strings::Get(2), &Core::Strings::kNone);
    EXPECT_EQ(&Core::Strings::Get(-1), &Core::Strings::kNone);
    EXPECT_TRUE(Core::Strings::Get(42).empty());
}

TEST(Strings, MembersAndTheirIds) {
    Core::Strings::Table t;
    ASSERT_TRUE(Core::Strings::LoadFile(t, Fixture("strings_mixed.json")));
    struct Case { int32_t id; const char* text; };
    const Case cases[] = {
        {1, "Start"},
        {7, "seven"},                 // " 7", "07" and "7" name one id; "7" comes last in key order
        {-5, "below zero"},
        {12, "twelve"},               // characters after the digits are ignored
        {2147483647, "too large"},    // saturates instead of wrapping
        {0, "no digits"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(t.count(c.id), 1u) << c.id;
        EXPECT_EQ(t[c.id], c.text) << c.id;
    }
    // Members that are not texts are skipped.
    EXPECT_EQ(t.count(42), 0u);
    EXPECT_EQ(t.count(43), 0u);
    EXPECT_EQ(t.count(44), 0u);
    EXPECT_EQ(t.size(), 6u);
}

TEST(Strings, UnreadableFilesLeaveTheTableAlone) {
    struct Case { const char* file; bool opens; };
    const Case cases[] = {{"strings_cut_short.json", true}, {"strings_array.json", true}, {"strings_absent.json", false}};
    for (const Case& c : cases) {
        Core::Strings::Table t{{5, "kept"}};
        std::string reason;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Core::Strings::LoadFile(t, Fixture(c.file), &reason)) << c.file;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(reason.empty()) << c.file;
        EXPECT_EQ(t, (Core::Strings::Table{{5, "kept"}})) << c.file;
        if (c.opens) EXPECT_EQ(err, "") << c.file;
        else EXPECT_EQ(err, "[Strings] Cannot open " + Fixture(c.file) + "\n");
    }
}

TEST(Hotkeys, RowsWithTheirDefaults) {
    std::vector<Core::Hotkeys::Entry> rows;
    ASSERT_TRUE(Core::Hotkeys::LoadFile(rows, Fixture("hotkeys_rows.json")));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Core::Hotkeys::Entry{0, 10, 67, 0, 0, 0, 19810, "C"}));
    EXPECT_EQ(rows[1], (Core::Hotkeys::Entry{1, 27, 36, 1, 1, 1, 19900, "Home"}));
    EXPECT_EQ(rows[2], (Core::Hotkeys::Entry{12, 5, 0, 0, 0, 0, -1, ""}));
}

TEST(Hotkeys, EmptyResultsAreReported) {
    for (const char* file : {"hotkeys_empty.json", "hotkeys_no_defaults.json"}) {
        std::vector<Core::Hotkeys::Entry> rows(2);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(Core::Hotkeys::LoadFile(rows, Fixture(file))) << file;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[Hotkeys] No default hotkeys: none could be read from REALMS2.EXE\n") << file;
        EXPECT_TRUE(rows.empty()) << file;
    }
}

TEST(Hotkeys, UnreadableFilesLeaveTheListAlone) {
    const char* files[] = {
        "hotkeys_cut_short.json", "hotkeys_key_as_text.json", "hotkeys_flag_as_number.json",
        "hotkeys_defaults_object.json", "hotkeys_row_not_object.json", "hotkeys_key_too_large.json",
        "strings_array.json",
    };
    const std::vector<Core::Hotkeys::Entry> before = {{3, 1, 72, 0, 0, 0, 19850, "H"}};
    for (const char* file : files) {
        std::vector<Core::Hotkeys::Entry> rows = before;
        std::string reason;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Core::Hotkeys::LoadFile(rows, Fixture(file), &reason)) << file;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << file;
        EXPECT_FALSE(reason.empty()) << file;
        EXPECT_EQ(rows, before) << file;
    }
    std::vector<Core::Hotkeys::Entry> rows = before;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Core::Hotkeys::LoadFile(rows, Fixture("hotkeys_absent.json")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Hotkeys] Failed to open " + Fixture("hotkeys_absent.json") + "\n");
    EXPECT_EQ(rows, before);
}

} // namespace
