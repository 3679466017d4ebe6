/*
 * Checks the progress book, a text file with one line per player and campaign holding the two
 * names, how many scenarios are open and a bit mask of those won. The tests go from reading loose
 * or damaged lines to the rule by which a win opens the next scenario, and then to saving. Names
 * are escaped on saving and restored on loading, so a saved book loads back equal. A save that
 * fails must leave the old file as it was.
 */
#include "scenario/campaign/Progress.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace P = Scenario::Progress;

// The unnamed stream is destroyed at the end of its statement, so the text is on disk before the
// path is returned.
std::string WrittenBook(const std::string& name, const std::string& text) {
    const std::string path = fm_test::TestFile(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Binary mode keeps carriage returns visible to the tests. An empty file gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgressBook, LinesOfFourFieldsAreRecordsAndOthersAreSkipped) {
    struct Case {
        const char* what;
        std::string line;
        std::optional<P::Record> record;  // none: the line is skipped
    };
    // Numbers are read leniently: \"4a\" gives 4 and text without digits gives 0. The unlocked
    // count is then held between 1 and 2147483647, while the mask keeps its low 32 bits, so
    // 4294967297 = 2^32 + 1 becomes 1. A single tab after the fourth field is accepted, but an
    // empty fourth field is not.
    const Case cases[] = {
        {"a plain line", "Ann\tcam1\t3\t5", P::Record{"Ann", "cam1", 3, 5}},
        {"unlocked 0", "Ann\tcam1\t0\t5", P::Record{"Ann", "cam1", 1, 5}},
        {"unlocked -4", "Ann\tcam1\t-4\t5", P::Record{"Ann", "cam1", 1, 5}},
        {"a trailing tab", "Ann\tcam1\t3\t5\t", P::Record{"Ann", "cam1", 3, 5}},
        {"empty names", "\t\t2\t1", P::Record{"", "", 2, 1}},
        {"no digits", "Ann\tcam1\tx\ty", P::Record{"Ann", "cam1", 1, 0}},
        {"trailing text and a carriage return", "Ann\tcam1\t4a\t6\r", P::Record{"Ann", "cam1", 4, 6}},
        {"a mask past 32 bits", "Ann\tcam1\t2\t4294967297", P::Record{"Ann", "cam1", 2, 1}},
        {"an unlocked count past 32 bits", "Ann\tcam1\t99999999999\t0", P::Record{"Ann", "cam1", 2147483647, 0}},
        {"three fields", "Ann\tcam1\t3", std::nullopt},
        {"five fields", "Ann\tcam1\t3\t5\t7", std::nullopt},
        {"an empty fourth field", "Ann\tcam1\t3\t", std::nullopt},
        {"an empty line", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Between two good lines, which a bad line must not take with it.
        const std::string path = WrittenBook("book.txt", "Bo\tcam2\t2\t1\n" + c.line + "\nCy\tcam3\t4\t7");
        // The last line of the file has no newline and must still be read.
        const P::Book book = P::Load(path);
        P::Book expect{{"Bo", "cam2", 2, 1}};
        if (c.record) expect.push_back(*c.record);
        expect.push_back({"Cy", "cam3", 4, 7});
        EXPECT_EQ(book, expect) << c.what;
    }
    EXPECT_TRUE(P::Load(fm_test::TestFile("absent.txt")).empty());
    EXPECT_TRUE(P::Load(fm_test::TestFolder().string()).empty()) << "a folder";
    EXPECT_TRUE(P::Load(WrittenBook("empty.txt", "")).empty());
}

TEST(ProgressBook, TheUnlockRule) {
    P::Book book;
    // A pair without a record has its first scenario open.
    EXPECT_EQ(P::Unlocked(book, "Ann", "cam1"), 1);
    P::MarkWon(book, "Ann", "cam1", 0, 6);
    ASSERT_EQ(book, (P::Book{{"Ann", "cam1", 2, 1}}));
    // Winning index 5 would open 5 + 2 = 7 scenarios, but the campaign has 6, so the count stops
    // there. The mask gains bit 5: 1 + 32 = 33.
    P::MarkWon(book, "Ann", "cam1", 5, 6);
    EXPECT_EQ(book, (P::Book{{"Ann", "cam1", 6, 33}}));
    EXPECT_EQ(P::Unlocked(book, "Ann", "cam1"), 6);
    EXPECT_TRUE(P::Won(book, "Ann", "cam1", 5));
    EXPECT_FALSE(P::Won(book, "Ann", "cam1", 4));
    EXPECT_FALSE(P::Won(book, "Ann", "cam2", 0));
    EXPECT_FALSE(P::Won(book, "ann", "cam1", 0)) << "names compare byte for byte";

    // Winning an early scenario again never shrinks what is open.
    P::MarkWon(book, "Ann", "cam1", 0, 6);
    EXPECT_EQ(book[0].unlocked, 6);

    P::MarkWon(book, "Bo", "own", 2, 0);
    // A member count of 0 would cap the open scenarios at 0, but the count never falls below 1.
    // The win itself is still recorded as bit 2, which is 4.
    EXPECT_EQ(book.back(), (P::Record{"Bo", "own", 1, 4}));
    const P::Book before = book;
    // The mask has bits 0 to 31, so an index outside that range changes nothing, even though the
    // campaign is said to have 40 members.
    P::MarkWon(book, "Bo", "own", 32, 40);
    P::MarkWon(book, "Bo", "own", -1, 40);
    EXPECT_EQ(book, before);
    EXPECT_FALSE(P::Won(book, "Bo", "own", 32));
    EXPECT_FALSE(P::Won(book, "Bo", "own", -1));
    P::MarkWon(book, "Bo", "own", 31, 40);
    // Bit 31 joins bit 2 of the earlier win, and 31 + 2 = 33 scenarios are open, below the cap of
    // 40.
    EXPECT_EQ(book.back().won, 0x80000004u);
    EXPECT_EQ(book.back().unlocked, 33);

    // Of two records of one pair the first counts, and both are kept.
    P::Book twice{{"Ann", "cam1", 2, 0}, {"Ann", "cam1", 5, 0}};
    EXPECT_EQ(P::Unlocked(twice, "Ann", "cam1"), 2);
    P::MarkWon(twice, "Ann", "cam1", 2, 8);
    EXPECT_EQ(twice, (P::Book{{"Ann", "cam1", 4, 4}, {"Ann", "cam1", 5, 0}}));
    const std::string path = fm_test::TestFile("twice.txt");
    ASSERT_TRUE(P::Save(twice, path));
    EXPECT_EQ(Contents(path), "Ann\tcam1\t4\t4\nAnn\tcam1\t5\t0\n");
    EXPECT_EQ(P::Load(path), twice);
}

TEST(ProgressBook, NamesCannotBreakTheirLineOrFields) {
    // Written raw, the first name would form a complete record of its own and start a second line.
    // The second record holds a real backslash followed by t, which must not come back as a tab.
    // The third is given its length, 14, because the zero byte inside would otherwise end it.
    const P::Book book{
        {"Ann\tcam9\t32\t4294967295\nMallory", "cam1", 2, 1},
        {"Cr\rLf\n", "back\\slash\\t", 3, 2},
        {std::string("nul\0bell\x07 del\x7f", 14), "\xC3\xA9t\xC3\xA9", 1, 0},
        {"Bo", "cam2", 4, 8},
    };
    const std::string path = fm_test::TestFile("names.txt");
    ASSERT_TRUE(P::Save(book, path));
    const std::string text = Contents(path);
    size_t lines = 0, tabs = 0;
    for (char c : text) lines += c == '\n', tabs += c == '\t';
    EXPECT_EQ(lines, 4u);
    // Four records have three separators each; any tab beyond these 12 would come from a name.
    EXPECT_EQ(tabs, 12u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(P::Load(path), book);

    // A backslash before anything but an escape is kept, as books without escapes hold it.
    EXPECT_EQ(P::Unescaped("C:\\games\\x4\\"), "C:\\games\\x4\\");
    EXPECT_EQ(P::Unescaped("\\x41\\\\\\t"), "A\\\t");
}

TEST(ProgressBook, AFailedSaveKeepsTheOldBook) {
    const std::string path = fm_test::TestFile("kept.txt");
    const P::Book old{{"Ann", "cam1", 3, 5}};
    ASSERT_TRUE(P::Save(old, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    // A folder under the temporary name blocks the new file, so the save fails before the old book
    // is replaced.
    std::filesystem::create_directory(path + ".partial");
    EXPECT_FALSE(P::Save(P::Book{{"Ann", "cam1", 1, 0}}, path));
    EXPECT_EQ(P::Load(path), old);
    EXPECT_FALSE(P::Save(old, (fm_test::TestFolder() / "no" / "such.txt").string()));
    EXPECT_TRUE(P::Save(P::Book{}, fm_test::TestFile("empty.txt")));
    EXPECT_EQ(Contents(fm_test::TestFile("empty.txt")), "");
}

// The preference folder of this test is a temporary one, never the user's.
TEST(ProgressBook, TheDefaultPathLiesInTheProfileFolder) {
    const std::string home = fm_test::TestFolder().string();
    const char* saved_xdg = std::getenv("XDG_DATA_HOME");
    const char* saved_home = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers that getenv returned. The
    // pointers themselves are used later only to tell an unset variable from an empty one.
    const std::string xdg_was = saved_xdg ? saved_xdg : "", home_was = saved_home ? saved_home : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    const std::string path = P::DefaultPath();
    // The environment is put back before the first assertion, since a failed ASSERT would leave
    // the test with the changed values still set.
    if (saved_xdg) ::setenv("XDG_DATA_HOME", xdg_was.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (saved_home) ::setenv("HOME", home_was.c_str(), 1);
    else ::unsetenv("HOME");
    ASSERT_EQ(path.rfind(home, 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 22), "/Profile/campaigns.txt") << path;
    P::Book book;
    P::MarkWon(book, "Ann", "cam1", 0, 6);
    // A save does not make missing folders, so its success shows that the profile folder exists
    // once DefaultPath has returned.
    ASSERT_TRUE(P::Save(book, path));
    EXPECT_EQ(P::Load(path), book);
}

} // namespace
