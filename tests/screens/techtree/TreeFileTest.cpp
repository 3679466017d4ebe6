// The techtree.json reader and the master tree's one-time load.
#include "screens/techtree/TechTreeData.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

using namespace Screens::TechTreeLayout;

// A refused text fails the test here but does not stop it, so the caller goes on with whatever t
// holds and its own checks may fail too.
Tree Read(const std::string& text) {
    Tree t;
    std::string why;
    EXPECT_TRUE(ParseTree(text, t, &why)) << why << " in " << text;
    return t;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned. Opening truncates, so a second call with the same name replaces the
// contents.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = fm_test::TestFile(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// What LoadMaster writes to standard error while f runs.
template <typename F>
std::string ErrorsOf(F f) {
    // Swaps the buffer behind std::cerr, so only output sent through that stream is caught. The
    // old buffer goes back before seen is destroyed; otherwise cerr would keep pointing at a dead
    // buffer.
    std::ostringstream seen;
    std::streambuf* old = std::cerr.rdbuf(seen.rdbuf());
    f();
    std::cerr.rdbuf(old);
    return seen.str();
}

// The master tree outlives a single test, and once it has ages LoadMaster leaves it alone.
// Resetting before and after keeps a tree loaded by one test from deciding the result of another,
// whatever their order.
struct Fresh : ::testing::Test {
    void SetUp() override { ResetMaster(); }
    void TearDown() override { ResetMaster(); }
};

TEST(TreeFile, MembersTakeTheirDefaultsAndSlotsTheirOrder) {
    // The first unit gives only its id, so each other member must come from the defaults. The
    // members "other" and "x" have no counterpart in the records, and the text is still accepted.
    const Tree t = Read(R"({"units": [{"id": 4}, {"id": 5, "status": 3, "line_mode": 1, "upper_building": 87,
        "required_research": 100, "units": [24], "slots": [[0, 3], [3, 101]], "location": 4, "name_string": 7,
        "icon": 9, "name": "Archer", "other": [1, 2]}], "researches": [{"id": 22.9, "status": -2.5}], "x": 1})");
    ASSERT_EQ(t.units.size(), 2u);
    const UnitRecord& bare = t.units[0];
    EXPECT_EQ(bare.upper_building, -1);
    EXPECT_EQ(bare.required_research, -1);
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.line_mode, 0);
    EXPECT_EQ(bare.location, 0);
    EXPECT_EQ(AgeOf(bare.slots), -1);
    const UnitRecord& full = t.units[1];
    EXPECT_EQ(full.slots, (std::vector<Slot>{{0, 3}, {3, 101}}));
    EXPECT_EQ(AgeOf(full.slots), 3);
    EXPECT_EQ(full.location, 4);  // kept as read: the derived tree recomputes it
    EXPECT_EQ(full.units, std::vector<int32_t>{24});
    EXPECT_EQ(full.name, "Archer");
    EXPECT_EQ(full.icon, 9);
    // Fractions are cut toward zero.
    EXPECT_EQ(t.researches.at(0).id, 22);
    // Flooring would give -3 here, so the negative value tells cutting from flooring, while 22.9
    // becoming 22 above rules out rounding.
    EXPECT_EQ(t.researches.at(0).status, -2);
    EXPECT_EQ(t.civ, -1);
    // An element without an id is a record with id -1, and lookups find the first of duplicates.
    const Tree d = Read(R"({"buildings": [{"icon": 1}, {"id": 12, "icon": 2}, {"id": 12, "icon": 3}]})");
    EXPECT_EQ(FirstBuilding(d, -1)->icon, 1);
    EXPECT_EQ(FirstBuilding(d, 12)->icon, 2);
    EXPECT_EQ(FirstBuilding(d, 13), nullptr);
    // A null list counts as an absent one and reads as empty. A null id, by contrast, is refused
    // in the next test.
    EXPECT_TRUE(Read(R"({"ages": null, "units": [{"units": null, "slots": null}]})").ages.empty());
}

TEST(TreeFile, AWrongTypeAnywhereRefusesTheWholeFile) {
    // The cases go from the outside in: a root that is no object, broken or empty text, then wrong
    // types in lists, records, slots and numbers. A slot must be exactly two numbers. 4294967296
    // is 2^32, which would become 0 if simply cut to 32 bits, so range is checked as well as type.
    const char* cases[] = {
        "[1, 2]", "7", R"("text")", "{", "", R"({"ages": {}})", R"({"units": [3]})", R"({"units": [{"id": "4"}]})",
        R"({"units": [{"id": null}]})", R"({"units": [{"status": true}]})", R"({"units": [{"slots": [[0]]}]})",
        R"({"units": [{"slots": [[0, 1, 2]]}]})", R"({"units": [{"slots": [[0, "1"]]}]})",
        R"({"units": [{"slots": [5]}]})", R"({"units": [{"units": [1.5e30]}]})", R"({"units": [{"units": {}}]})",
        R"({"units": [{"name": 5}]})", R"({"researches": [{"techs": ["a"]}]})", R"({"ages": [{"id": 4294967296}]})",
    };
    for (const char* text : cases) {
        Tree t;
        // A marker that differs from the default of -1, so a tree that was cleared before the
        // failure shows up as well as one that was overwritten.
        t.civ = 77;
        std::string why;
        EXPECT_FALSE(ParseTree(text, t, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(t.civ, 77) << "the tree is replaced only on success: " << text;
    }
}

TEST(TreeFile, RecordsAndListsBeyondWhatATreeShowsAreRefused) {
    std::string many = R"({"units": [)";
    // The loop runs to kMaxRecords inclusive and so writes one record too many. Empty records are
    // valid by themselves, which leaves the count as the reason for refusal.
    for (size_t i = 0; i <= kMaxRecords; ++i) many += (i ? ",{}" : "{}");
    many += "]}";
    Tree t;
    std::string why;
    EXPECT_FALSE(ParseTree(many, t, &why));
    EXPECT_NE(why.find("records"), std::string::npos) << why;
    std::string list = R"({"units": [{"units": [0)";
    // The list already holds one 0, so kMaxList more make it one entry too long.
    for (size_t i = 0; i < kMaxList; ++i) list += ",0";
    list += "]}]}";
    EXPECT_FALSE(ParseTree(list, t, &why));
    EXPECT_FALSE(ParseTree(std::string(kMaxFileBytes + 1, ' '), t, &why));
}

TEST_F(Fresh, AMissingFileIsRetriedAndNamedOnEveryLoad) {
    const std::string path = fm_test::TestFile("none.json");
    EXPECT_EQ(ErrorsOf([&] { LoadMaster(path); }), "[TechTree] Cannot open " + path + "\n");
    // The same line again shows that a failed open is not remembered as a finished load.
    EXPECT_EQ(ErrorsOf([&] { LoadMaster(path); }), "[TechTree] Cannot open " + path + "\n");
    EXPECT_TRUE(Master().buildings.empty());
}

// The one bounded reader: a FIFO or a folder in the file's place is refused at once, without waiting for
// a writer, and named in one line.
TEST_F(Fresh, AFileThatIsNoPlainFileIsRefusedAtOnce) {
    const std::string fifo = fm_test::TestFile("fifo.json");
    // mkfifo fails when the path already exists, so the test folder must not hold a FIFO of this
    // name from an earlier run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ErrorsOf([&] { LoadMaster(fifo); }), "[TechTree] " + fifo + " refused: not a regular file\n");
    // POSIX lets a directory be opened for reading, so a successful open does not prove that there
    // is a file to read.
    const std::string folder = fm_test::TestFolder().string();
    EXPECT_EQ(ErrorsOf([&] { LoadMaster(folder); }), "[TechTree] " + folder + " refused: not a regular file\n");
    // Blanks alone would not parse either; the exact message shows that the size is what refused
    // them.
    const std::string large = WriteFile("large.json", std::string(kMaxFileBytes + 1, ' '));
    EXPECT_EQ(ErrorsOf([&] { LoadMaster(large); }), "[TechTree] " + large + " refused: the file is too large\n");
    EXPECT_TRUE(Master().ages.empty());
}

TEST_F(Fresh, AFileWithoutAgesIsReadAgainUntilItHasSome) {
    const std::string path = WriteFile("tree.json", R"({"buildings": [{"id": 12}]})");
    LoadMaster(path);
    EXPECT_EQ(Master().buildings.size(), 1u);
    WriteFile("tree.json", R"({"ages": [{"id": 1}], "buildings": [{"id": 12}, {"id": 87}]})");
    LoadMaster(path);
    // Two and not three: the second load replaces the first tree instead of adding to it.
    EXPECT_EQ(Master().buildings.size(), 2u) << "read again: the first had no ages";
    // This text has no buildings, so reading it would bring the count down to 0.
    WriteFile("tree.json", R"({"ages": [{"id": 1}]})");
    LoadMaster(path);
    EXPECT_EQ(Master().buildings.size(), 2u) << "a master with ages is never read again";
}

TEST_F(Fresh, ARefusedFileLeavesTheMasterEmptyWithOneLine) {
    for (const char* text : {R"({"ages": [{"id": "1"}]})", "{ not json", R"([{"ages": []}])"}) {
        const std::string path = WriteFile("bad.json", text);
        const std::string said = ErrorsOf([&] { LoadMaster(path); });
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(said.rfind("[TechTree] ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(Master().ages.empty()) << text;
    }
}

TEST_F(Fresh, TheSampleTreeReadsWhole) {
    LoadMaster(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/techtree.json");
    const Tree& t = Master();
    EXPECT_EQ(t.ages.size(), 4u);
    // Every building of the layout's order has its record.
    for (int32_t id : {87, 12, 101, 276, 45, 199, 598, 79, 234, 235, 236, 72, 487, 117, 155, 104, 82, 70, 109, 621,
                       49, 103, 209, 584, 562, 84, 68, 50})
        EXPECT_NE(FirstBuilding(t, id), nullptr) << id;
    // On an empty tree these two loops would pass without checking anything; the age count and
    // building lookups above catch a load that failed.
    for (const UnitRecord& u : t.units) EXPECT_GE(u.icon, 0) << u.id;
    for (const ResearchRecord& r : t.researches) EXPECT_GE(r.icon, 0) << r.id;
}

} // namespace
