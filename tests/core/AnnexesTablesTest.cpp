/*
 * Checks how the lists of annex pieces are read for each building and how a second file is laid
 * over the first. The shared fixture loads the base file and then the overrides into one
 * ConfigManager, in that order, and keeps the output of both loads; the plain tests load the base
 * file or a scratch text alone. A malformed file is refused as a whole, with the reason handed
 * back to the caller, whereas the animation tables keep what came before the fault.
 */
#include "core/ConfigManager.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::Fixture;
using TablesTest::Scratch;

namespace {

// SetUp runs anew before each TEST_F, so the tests share no tables. The order of the two loads
// matters: the overrides replace lists that the first load has put there.
struct AnnexesTables : testing::Test {
    ConfigManager cm;
    TablesTest::Output first, second;
    void SetUp() override {
        first = Capture([&] { ASSERT_TRUE(cm.LoadAnnexes(Fixture("annexes.dat.json"))); });
        second = Capture([&] { ASSERT_TRUE(cm.LoadAnnexes(Fixture("annexes.overrides.json"))); });
    }
};

// The count is the size of the table after the load, not the number of buildings in the file just
// read, so the second line says 4: the three from before and the new one.
TEST_F(AnnexesTables, LinesCountBothFiles) {
    EXPECT_EQ(first.out, "[ConfigManager] Loaded annexes for 3 buildings.\n");  // 109, 82, 70; 45 is empty
    EXPECT_EQ(second.out, "[ConfigManager] Loaded annexes for 4 buildings.\n"); // 12 added
}

TEST_F(AnnexesTables, OverridesReplaceWholeListsEmptyListsChangeNothing) {
    const auto* tc = cm.GetAnnexes(109);
    // The test has to stop here on null, since the next lines read through the pointer.
    ASSERT_NE(tc, nullptr);
    // After the base file alone, building 109 has two pieces; here it has one. Lists are thus
    // swapped whole, not joined or merged piece by piece.
    ASSERT_EQ(tc->size(), 1u);
    EXPECT_EQ((*tc)[0].slp, 300);
    EXPECT_EQ((*tc)[0].counterpart, 865);
    EXPECT_EQ((*tc)[0].unit, -1);
    ASSERT_NE(cm.GetAnnexes(70), nullptr);
    EXPECT_EQ(cm.GetAnnexes(70)->size(), 1u);
    // A building without pieces has no entry, so callers get null and not an empty list.
    EXPECT_EQ(cm.GetAnnexes(45), nullptr);
    EXPECT_EQ(cm.GetAnnexes(-1), nullptr);
}

TEST_F(AnnexesTables, ObjectListsGoInKeyOrder) {
    const auto* castle = cm.GetAnnexes(82);
    ASSERT_NE(castle, nullptr);
    ASSERT_EQ(castle->size(), 2u);
    EXPECT_EQ((*castle)[0].slp, 1);
    EXPECT_EQ((*castle)[1].slp, 2);
}

// Each offset is kept twice, as a float and as an exact fixed-point value derived from the float.
// 0.25 is 0x40000000 / 2^32, and 1.0005 falls to 1000 thousandths where a double would have
// rounded up to 1001.
TEST(AnnexesTablesPieces, OffsetsPassThroughSinglePrecision) {
    ConfigManager cm;
    Capture([&] { ASSERT_TRUE(cm.LoadAnnexes(Fixture("annexes.dat.json"))); });
    const auto& pieces = *cm.GetAnnexes(109);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].dx, 0.25f);
    EXPECT_EQ(pieces[0].dx_exact.raw, 0x40000000ll);
    EXPECT_EQ(pieces[0].dy_exact, Core::FromThousandths(-1500));
    EXPECT_EQ(pieces[0].src, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(pieces[0].flip, 0);
    EXPECT_EQ(pieces[1].dx_exact, Core::FromThousandths(1000));  // 1.0005 lands just below in floats
    EXPECT_EQ(pieces[1].dy_exact, Core::FromThousandths(2));
    // A src list that is not four long is dropped whole; its three numbers are not used.
    EXPECT_EQ(pieces[1].src, (std::array<int32_t, 4>{0, 0, 0, 0}));  // three elements
    EXPECT_EQ(pieces[1].flip, 1);
    EXPECT_EQ(pieces[1].shadow, 1);
}

// The last case is the telling one: list "1" is good and list "2" is bad, yet building 1 must stay
// unknown. The whole file therefore has to be checked before anything is stored.
TEST(AnnexesTablesLoad, MalformedFilesChangeNothing) {
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"no parse", "{\"1\": [}"},
        {"a list at the top", "[]"},
        {"a key that is no number", "{\"abc\": [{\"unit\": 1}]}"},
        {"a list that is a number", "{\"1\": 7}"},
        {"a piece that is a list", "{\"1\": [[1]]}"},
        {"a unit that is a text", "{\"1\": [{\"unit\": \"x\"}]}"},
        {"a flip that is a text", "{\"1\": [{\"flip\": \"yes\"}]}"},
        {"src with a text", "{\"1\": [{\"src\": [1, 2, \"3\", 4]}]}"},
        {"a later bad list", "{\"1\": [{\"unit\": 1}], \"2\": [{\"dx\": []}]}"},
    };
    ConfigManager cm;
    Capture([&] { ASSERT_TRUE(cm.LoadAnnexes(Fixture("annexes.dat.json"))); });
    for (const Case& c : cases) {
        const std::string path = Scratch(c.text);
        std::string why;
        const auto o = Capture([&] { EXPECT_FALSE(cm.LoadAnnexes(path, &why)) << c.what; });
        // With a place for the reason passed in, the loader prints nothing and leaves the
        // reporting to its caller.
        EXPECT_EQ(o.out + o.err, "") << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(cm.annexes.size(), 3u) << c.what;
        EXPECT_EQ(cm.GetAnnexes(1), nullptr) << c.what;
    }
    const auto o = Capture([&] { EXPECT_FALSE(cm.LoadAnnexes(Fixture("none.json"))); });
    EXPECT_EQ(o.err, "[ConfigManager] Failed to open annexes: " + Fixture("none.json") + "\n");
}

// 1e300 is beyond the range of a float, so the offset is clamped to the i32 range of thousandths,
// about 2147483.647 tiles either way.
TEST(AnnexesTablesLoad, HugeOffsetsStayFinite) {
    ConfigManager cm;
    Capture([&] { ASSERT_TRUE(cm.LoadAnnexes(Scratch("{\"1\": [{\"dx\": 1e300, \"dy\": -1e300}]}"))); });
    const auto& p = (*cm.GetAnnexes(1))[0];
    EXPECT_EQ(p.dx_exact, Core::FromThousandths(INT32_MAX));
    EXPECT_EQ(p.dy_exact, Core::FromThousandths(INT32_MIN));
}

} // namespace
