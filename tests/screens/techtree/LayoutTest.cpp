// The layout: exact plans of small trees checked by hand, purity, and properties over random trees.
#include "screens/techtree/CivTree.h"
#include "screens/techtree/TechTreeLayout.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

using namespace Screens::TechTreeLayout;

// A text that does not parse fails the calling test with the parser's own message, but EXPECT lets
// the test run on, so the returned tree may be incomplete.
Tree LayoutParse(const std::string& text) {
    Tree t;
    std::string why;
    EXPECT_TRUE(ParseTree(text, t, &why)) << why;
    return t;
}

// The 490 and 150 come back in the expected widths as the room left and right of the columns. The
// first column starts one gap of 20 after the left one, at 490 + 20 = 510.
const Metrics kSmall{64, 490, 150, 1.0f};

// nth counts down on a match alone, because && skips the decrement for other buildings: with nth 1
// the first match fails on 1 == 0 and the second is returned. The result points into the plan, so
// it lasts no longer than p, and it is null when there are too few matches.
const Column* ColumnOf(const Plan& p, int32_t building, int32_t nth = 0) {
    for (const Column& c : p.columns)
        if (c.building == building && nth-- == 0) return &c;
    return nullptr;
}

// The cell holding id, with its column index; null when the id has no cell.
const Node* CellOf(const Plan& p, int32_t id, int32_t* column = nullptr) {
    // The kind test passes over passages and empty cells even if their id happened to match. The
    // first hit wins, and column is left untouched when nothing is found, so look at the pointer
    // before using it.
    for (size_t i = 0; i < p.columns.size(); ++i)
        for (const Node& n : p.columns[i].cells)
            if (n.id == id && (n.kind == kUnitNode || n.kind == kResearchNode)) {
                if (column) *column = int32_t(i);
                return &n;
            }
    return nullptr;
}

TEST(Layout, AnEmptyTreeHasNoColumnsAndKeepsOneGap) {
    const Plan p = Build(Tree{}, kSmall, {});
    EXPECT_TRUE(p.columns.empty());
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(p.age_count, 0);
    // The extra parentheses are needed: without them the comma between the template arguments
    // would split the macro's argument in two.
    EXPECT_EQ(p.age_top, (std::array<int32_t, 6>{}));
    EXPECT_EQ(p.height, 0);
    // Without columns the width is 663: the two margins, one gap of 20 and 3 more.
    EXPECT_EQ(p.width, 490 + 150 + 23);
}

// Two ages: the archery range with a building row and two unit rows in the first, the barracks with
// three unit rows in the second.
const char* kTwoAges = R"({
    "ages": [{"id": 1}, {"id": 2}],
    "buildings": [{"id": 87, "line_mode": 5, "location": 1, "units": [4, 24], "slots": [[0, 1]]},
                  {"id": 12, "line_mode": 5, "location": 1, "units": [74, 75, 77], "slots": [[0, 1]]}],
    "units": [{"id": 4, "upper_building": 87, "units": [24], "location": 1, "slots": [[0, 1]]},
              {"id": 24, "upper_building": 87, "location": 2, "slots": [[0, 1], [2, 4]]},
              {"id": 74, "upper_building": 12, "units": [75], "location": 1, "slots": [[0, 2]]},
              {"id": 75, "upper_building": 12, "units": [77], "location": 2, "slots": [[0, 2], [2, 74]]},
              {"id": 77, "upper_building": 12, "location": 3, "slots": [[0, 2], [2, 75]]}]})";

// Rows are 72 apart and the first lies 6 below the top of its age. The first age thus has rows at
// 6, 78 and 150, and the second, starting at 223, has them at 229, 301 and 373.
TEST(Layout, TwoAgesGiveTheirBandsRowsAndConnectors) {
    const Plan p = Build(LayoutParse(kTwoAges), kSmall, {});
    EXPECT_EQ(p.age_count, 2);
    EXPECT_EQ(p.age_top[0], 0);
    EXPECT_EQ(p.age_top[1], 223);
    EXPECT_EQ(p.age_top[2], 446);
    EXPECT_EQ(p.height, 446);
    ASSERT_EQ(p.columns.size(), 2u);
    EXPECT_EQ(p.columns[0].building, 87) << "the building order";
    EXPECT_EQ(p.columns[0].x, 510);
    EXPECT_EQ(p.columns[1].x, 597);
    EXPECT_EQ(p.width, 490 + 150 + 2 * 67 + 3 + 2 * 20);
    EXPECT_EQ(p.columns[0].node.y, 6);
    const Node* archer = CellOf(p, 4);
    const Node* cross = CellOf(p, 24);
    ASSERT_TRUE(archer && cross);
    EXPECT_EQ(archer->y, 78) << "below its building's row";
    EXPECT_EQ(cross->y, 150);
    EXPECT_EQ(cross->parent, 4);
    EXPECT_EQ(CellOf(p, 74)->y, 229);
    EXPECT_EQ(CellOf(p, 75)->y, 301);
    EXPECT_EQ(CellOf(p, 77)->y, 373);
    // A link starts 65 below the top of the upper node and stops 1 above the lower one: node 4 is
    // at 78, so 78 + 65 = 143, and node 24 at 150 gives 149. It runs 32 into the column, 510 + 32
    // = 542. A trunk covers its way in three pieces that meet at 74 and 75.
    const std::vector<LineRect> lines{
        {542, 143, 543, 149},                                             // 4 -> 24
        {629, 294, 630, 300}, {629, 366, 630, 372},                       // 74 -> 75 -> 77
        {542, 71, 543, 74}, {542, 74, 543, 75}, {542, 75, 543, 77},       // the range's trunk to 4
        {629, 71, 630, 74}, {629, 74, 630, 75}, {629, 75, 630, 228},      // the barracks' trunk to 74
    };
    // The vectors are compared in order, so the links between followers must come before the
    // trunks, besides having the right ends.
    EXPECT_EQ(p.lines, lines);
}

TEST(Layout, BuildIsAPureFunctionOfItsInputs) {
    const Tree tree = LayoutParse(kTwoAges);
    const Tree copy = tree;
    const Plan first = Build(tree, kSmall, {});
    // This plan is built between two identical calls, so anything Build kept from its last metrics
    // would show when the first plan is asked for again.
    const Plan other = Build(tree, {64, 600, 150, 1.7066667f}, {});
    EXPECT_EQ(Build(tree, kSmall, {}), first);
    EXPECT_EQ(Build(tree, {64, 600, 150, 1.7066667f}, {}), other);
    EXPECT_EQ(tree, copy) << "the caller's tree is unchanged";
    // If Build ignored its metrics, the checks above would still pass; this one would not.
    EXPECT_NE(first, other);
}

// Units 10 and 331 both have status 3 in building 82, yet 10 is dropped and 331 keeps its cell.
// Unit 11 has no status in the text and stays.
TEST(Layout, TheCastleLeavesOutOtherCivilisationsUnitsButTheTrebuchet) {
    const Plan p = Build(LayoutParse(R"({"ages": [{"id": 1}],
        "buildings": [{"id": 82, "units": [10, 331, 11], "slots": [[0, 1]], "location": 1, "line_mode": 5}],
        "units": [{"id": 10, "status": 3, "upper_building": 82, "slots": [[0, 1]], "location": 1},
                  {"id": 331, "status": 3, "upper_building": 82, "slots": [[0, 1]], "location": 1},
                  {"id": 11, "upper_building": 82, "slots": [[0, 1]], "location": 1}]})"), kSmall, {});
    ASSERT_EQ(p.columns.size(), 6u);
    EXPECT_EQ(CellOf(p, 10), nullptr);
    EXPECT_NE(CellOf(p, 331), nullptr);
    EXPECT_NE(CellOf(p, 11), nullptr);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(p.columns[i].main, i == 2 ? 1 : 0) << i;
    // Six columns have no middle one, so the node moves right by half a column, 67 / 2 = 33 in
    // whole numbers.
    EXPECT_EQ(p.columns[2].node.x, p.columns[2].x + 33) << "between the two middle columns";
}

TEST(Layout, TheDockHasSevenColumnsForCivilisationEleven) {
    const std::string text = R"({"ages": [{"id": 1}],
        "buildings": [{"id": 45, "units": [13, 250, 533], "slots": [[0, 1]], "location": 1}],
        "units": [{"id": 13, "upper_building": 45, "slots": [[0, 1]]},
                  {"id": 250, "upper_building": 45, "slots": [[0, 1]]},
                  {"id": 533, "upper_building": 45, "slots": [[0, 1]]}]})";
    // The civilisation is set on the tree and again in Build's third argument, and the two must
    // agree; the random test passes tree.civ for the same purpose.
    Tree eleven = LayoutParse(text);
    eleven.civ = 11;
    const Plan p = Build(eleven, kSmall, {11, -1, nullptr});
    ASSERT_EQ(p.columns.size(), 7u);
    // Seven columns have a true middle, index 3, so the node sits on that column without the
    // half-column shift.
    EXPECT_EQ(p.columns[3].main, 1);
    EXPECT_EQ(p.columns[3].node.x, p.columns[3].x) << "an odd count: no shift";
    int32_t column = -1;
    ASSERT_NE(CellOf(p, 250, &column), nullptr);
    EXPECT_EQ(column, 3) << "a hand-placed head at the fourth column";
    EXPECT_NE(CellOf(p, 533), nullptr);
    Tree other = LayoutParse(text);
    other.civ = 2;
    const Plan q = Build(other, kSmall, {2, -1, nullptr});
    ASSERT_EQ(q.columns.size(), 6u);
    EXPECT_EQ(q.columns[2].main, 1);
    EXPECT_EQ(q.columns[2].node.x, q.columns[2].x + 33);
    // The text is the same for both plans, so it is the civilisation that decides: 11 gets cells
    // for 250 and 533, and 2 gets neither.
    EXPECT_EQ(CellOf(q, 250), nullptr);
    EXPECT_EQ(CellOf(q, 533), nullptr);
    EXPECT_NE(CellOf(q, 13), nullptr);
}

TEST(Layout, TheMonasterysHeadsBeyondItsOneColumnAreLeftToTheGeneralPass) {
    // Building 82 is in the text so that the plan has columns beyond those of 104. Research 45
    // belongs to the second age, so it does not compete with 316 for a place in the first.
    const Plan p = Build(LayoutParse(R"({"ages": [{"id": 1}, {"id": 2}],
        "buildings": [{"id": 104, "techs": [316, 252, 45], "slots": [[0, 1]]}, {"id": 82, "slots": [[0, 1]]}],
        "researches": [{"id": 316, "upper_building": 104, "slots": [[0, 1]]},
                       {"id": 252, "upper_building": 104, "slots": [[0, 1]]},
                       {"id": 45, "upper_building": 104, "slots": [[0, 2]]}]})"), kSmall, {});
    int32_t column = -1;
    ASSERT_NE(CellOf(p, 316, &column), nullptr);
    EXPECT_EQ(p.columns[size_t(column)].building, 104);
    EXPECT_EQ(CellOf(p, 252), nullptr) << "its hand place is the castle's column, and its own is taken";
    ASSERT_NE(CellOf(p, 45, &column), nullptr);
    EXPECT_EQ(p.columns[size_t(column)].building, 104);
}

TEST(Layout, FollowersInTheNextAgesHangInTheSameColumn) {
    // Unit 21 comes two ages after unit 20, which makes the link cross an age, and unit 83 asks
    // for a cell in just that age of the same building.
    const Plan p = Build(LayoutParse(R"({"ages": [{"id": 1}, {"id": 2}, {"id": 3}],
        "buildings": [{"id": 12, "units": [20, 83], "slots": [[0, 1]], "location": 1},
                      {"id": 109, "techs": [101, 102, 50], "slots": [[0, 1]], "location": 1}],
        "units": [{"id": 20, "upper_building": 12, "units": [21], "slots": [[0, 1]], "location": 1},
                  {"id": 21, "upper_building": 12, "slots": [[0, 3], [2, 20]], "location": 1},
                  {"id": 83, "upper_building": 12, "line_mode": 7, "slots": [[0, 2]], "location": 1}],
        "researches": [{"id": 101, "upper_building": 109, "techs": [50, 102], "slots": [[0, 1]], "location": 1},
                       {"id": 102, "upper_building": 109, "slots": [[0, 2], [3, 101]], "location": 1},
                       {"id": 50, "upper_building": 109, "slots": [[0, 1]], "location": 2}]})"), kSmall, {});
    const Column* barracks = ColumnOf(p, 12);
    ASSERT_NE(barracks, nullptr);
    // Cells run age by age, kSlots to an age, counted from 0: index 2 * kSlots + 0 is the first
    // slot of the third age.
    const Node& follower = barracks->cells[2 * kSlots + 0];
    EXPECT_EQ(follower.id, 21);
    EXPECT_EQ(follower.parent, 20);
    // parent_age counts from 0, so unit 20 in age 1 gives 0. A node's own age counts from 1, as
    // the fan-out test at the end checks.
    EXPECT_EQ(follower.parent_age, 0);
    EXPECT_EQ(follower.parent_slot, 0);
    for (int32_t slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(barracks->cells[size_t(kSlots + slot)].kind, kPassage) << "the age between, slot " << slot;
    EXPECT_EQ(barracks->cells[0].linked, 1);
    EXPECT_EQ(CellOf(p, 83), nullptr) << "the passage is not free for it";
    // The age research follows only age researches.
    const Node* castle_age = CellOf(p, 102);
    ASSERT_NE(castle_age, nullptr);
    EXPECT_EQ(castle_age->parent, 101);
    const Node* other = CellOf(p, 50);
    // Research 50 may have a cell or none. What must not happen is that it hangs under 101,
    // although 101 names it as a follower, ahead of 102.
    EXPECT_TRUE(!other || other->parent != 101);
}

TEST(Layout, TheVillagerIsDrawnAsAUnitLine) {
    const Plan p = Build(LayoutParse(R"({"ages": [{"id": 1}],
        "buildings": [{"id": 109, "units": [83], "slots": [[0, 1]]}],
        "units": [{"id": 83, "upper_building": 109, "line_mode": 3, "slots": [[0, 1]], "location": 1}]})"), kSmall, {});
    ASSERT_NE(CellOf(p, 83), nullptr);
    // The text says line_mode 3 and the plan says 2, so a node's mode can differ from its record's
    // and the two are not interchangeable.
    EXPECT_EQ(CellOf(p, 83)->line_mode, 2);
}

TEST(Layout, MergesShareOneXAndAnAbsentOneKeepsEveryGap) {
    const std::string walls = R"({"ages": [{"id": 1}],
        "buildings": [{"id": 72, "slots": [[0, 1]]}, {"id": 487, "slots": [[0, 1]]}, {"id": 117, "slots": [[0, 1]]},
                      {"id": 155, "slots": [[0, 1]]}, {"id": 70, "slots": [[0, 1]]}, {"id": 598, "slots": [[0, 1]]}]})";
    const Plan p = Build(LayoutParse(walls), kSmall, {});
    ASSERT_EQ(p.columns.size(), 6u);
    // 598, 72, 487, 117, 155, 70 in the building order; 598 has no 236 to merge with.
    EXPECT_EQ(p.columns[0].building, 598);
    EXPECT_EQ(p.columns[1].x, 490 + 2 * 20 + 67);
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(p.columns[i].x, p.columns[1].x) << i;
    // Four columns on one x take the room of one, so three columns and their gaps fall away: 3 *
    // 87 = 261. Column 5 then lands at 490 + 120 + 335 - 261 = 684, one step of 87 after the
    // shared 597.
    const int32_t diff = 3 * (67 + 20);
    EXPECT_EQ(p.columns[5].x, 490 + 6 * 20 + 5 * 67 - diff);
    EXPECT_EQ(p.width, 490 + 150 + 6 * 67 + 3 + 6 * 20 + 20 - diff);

    const Plan q = Build(LayoutParse(R"({"ages": [{"id": 1}],
        "buildings": [{"id": 598, "slots": [[0, 1]]}, {"id": 79, "slots": [[0, 1]]}]})"), kSmall, {});
    // Buildings 598 and 79 do not share an x: they keep the ordinary step of 67 + 20 = 87.
    EXPECT_EQ(q.columns[1].x - q.columns[0].x, 87);
    EXPECT_EQ(q.width, 490 + 150 + 2 * 67 + 3 + 2 * 20);
}

TEST(Layout, AColumnWithNothingGetsNoDrop) {
    const Plan p = Build(LayoutParse(R"({"ages": [{"id": 1}],
        "buildings": [{"id": 87, "line_mode": 5, "slots": [[0, 1]], "location": 1}]})"), kSmall, {});
    // The two short trunk pieces under the node are allowed: the node starts at 6, and 6 + 69 = 75
    // is where the second piece ends in the two-age plan. A drop towards a row without a node
    // would leave this range.
    for (const LineRect& l : p.lines) {
        EXPECT_GE(std::min(l.y1, l.y2), 0) << "nothing runs up off the plan";
        EXPECT_LE(std::max(l.y1, l.y2), 6 + 69);
    }
}

TEST(Layout, ThePlayersResearchShowsTowersAndTheCivilisationsOwnUnit) {
    const std::string text = R"({"ages": [{"id": 1}],
        "buildings": [{"id": 234, "status": 2, "slots": [[0, 1]]}, {"id": 87, "units": [5], "slots": [[0, 1]]}],
        "units": [{"id": 5, "status": 3, "upper_building": 87, "slots": [[0, 1]]}]})";
    std::vector<uint8_t> research(200, 0);
    research[140] = 3;
    const Plan own = Build(LayoutParse(text), kSmall, {1, 1, &research});
    // Entry 140 at 3 lifts building 234 from the status 2 in the text to 5.
    EXPECT_EQ(ColumnOf(own, 234)->node.status, 5);
    EXPECT_EQ(Build(LayoutParse(text), kSmall, {1, 2, nullptr}).columns[1].node.status, 2);
    // The plan is a temporary that lives to the end of the full expression, so the status can
    // still be read through CellOf's pointer. Unit 5 has status 3 in the text; a second value of
    // -1 turns it into 5, and one equal to the first turns it into 2.
    EXPECT_EQ(CellOf(Build(LayoutParse(text), kSmall, {4, -1, nullptr}), 5)->status, 5);
    EXPECT_EQ(CellOf(Build(LayoutParse(text), kSmall, {4, 4, nullptr}), 5)->status, 2);
}

// Random trees in the shape the sample has: each building of the order in an age, with straight chains
// of units and researches in later ages, towers and walls without anything in them.
Tree RandomTree(std::mt19937& random) {
    Tree t;
    // The ages are made first because the code below indexes them by age - 1 and needs the entries
    // to exist.
    for (int32_t a = 1; a <= 4; ++a) t.ages.push_back({a, 2, {}, {}, {}, {}});
    // A plain modulo on the generator's output gives the same trees with any standard library,
    // which the std distributions do not promise.
    const auto roll = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    int32_t next_id = 1000;
    std::vector<int32_t> order(kChainB.begin(), kChainB.end());
    order.insert(order.end(), kChainA.begin(), kChainA.end());
    const std::set<int32_t> bare{598, 79, 234, 235, 236, 72, 487, 117, 155};
    const std::map<int32_t, std::pair<int32_t, int32_t>> fixed{  // age, required
        {598, {1, -1}}, {79, {2, 598}}, {234, {3, 79}}, {235, {3, 234}}, {236, {4, 235}},
        {72, {1, -1}}, {117, {2, -1}}, {487, {2, 117}}, {155, {3, 117}}};
    for (int32_t id : order) {
        // About one building in five is left out, so a link such as 79's need of 598 can name a
        // building the tree does not have.
        if (roll(5) == 0) continue;
        BuildingRecord b;
        b.id = id;
        b.status = roll(4) == 0 ? 3 : 2;
        const auto f = fixed.find(id);
        const int32_t age = f != fixed.end() ? f->second.first : 1 + roll(3);
        b.slots = {{0, age}};
        // The first number of a slot tells what the second one is: 0 an age, 1 a required
        // building, and in the chains below 2 a unit and 3 a research.
        if (f != fixed.end() && f->second.second >= 0) b.slots.push_back({1, f->second.second});
        const std::map<int32_t, std::vector<int32_t>> lines{{598, {79}}, {79, {234}}, {234, {235}}, {117, {487, 155}}};
        if (const auto l = lines.find(id); l != lines.end()) b.buildings = l->second;
        if (!bare.count(id)) {
            for (int32_t chain = roll(4); chain > 0; --chain) {
                const bool unit = roll(2) == 0;
                // The range shrinks as the age grows: for age 3, roll(2) gives 3 or 4. Buildings
                // with chains lie in ages 1 to 3, so the argument is at least 2 and roll does not
                // divide by zero.
                int32_t chain_age = age + roll(4 - age + 1);
                int32_t prev = -1;
                // A chain moves on by one or two ages at a time, so it may jump an age and need a
                // passage there. It is cut short once it passes age 4.
                for (int32_t len = 1 + roll(3); len > 0 && chain_age <= 4; --len, chain_age += 1 + roll(2)) {
                    const int32_t rid = next_id++;
                    std::vector<Slot> slots{{0, chain_age}};
                    if (unit) {
                        // The previous unit is looked up afresh and linked before push_back, since
                        // growing the vector can move its elements and leave older pointers
                        // dangling.
                        if (prev >= 0) slots.push_back({2, prev}), FirstUnit(t, prev)->units = {rid};
                        t.units.push_back({rid, roll(5) == 0 ? 3 : 2, 0, id, -1, {}, slots, 0, -1, 0, ""});
                        b.units.push_back(rid);
                    } else {
                        if (prev >= 0) slots.push_back({3, prev}), FirstResearch(t, prev)->techs = {rid};
                        t.researches.push_back({rid, 2, 0, id, {}, {}, {}, slots, 0, -1, 0, ""});
                        b.techs.push_back(rid);
                    }
                    // The record is listed under the same age that its slot 0 names; chain_age
                    // counts from 1 and the vector from 0.
                    AgeRecord& listed = t.ages[size_t(chain_age - 1)];
                    (unit ? listed.units : listed.techs).push_back(rid);
                    prev = rid;
                }
            }
        }
        t.ages[size_t(age - 1)].buildings.push_back(id);
        t.buildings.push_back(b);
    }
    return t;
}

struct Box {
    int32_t x0, y0, x1, y1;  // inclusive
};
// Grows the box by slack on all sides and tests the point with the edges included. With slack 2, a
// node ending at 141 still reaches a link starting at 143.
bool Near(const Box& a, int32_t x, int32_t y, int32_t slack) {
    return x >= a.x0 - slack && x <= a.x1 + slack && y >= a.y0 - slack && y <= a.y1 + slack;
}

TEST(Layout, RandomTreesKeepNodesApartConnectedAndInsideThePlan) {
    // The seed is fixed, so the round number in a failure message names the same tree on the next
    // run.
    std::mt19937 random(20261217);
    for (int32_t round = 0; round < 300; ++round) {
        const Tree master = RandomTree(random);
        const Tree tree = ForCiv(master, 1 + round % 13, CivRules{});
        for (const Metrics& m : {kSmall, Metrics{64, 600, 150, 1.7066667f}}) {
            const Plan p = Build(tree, m, {tree.civ, -1, nullptr});
            std::vector<Box> nodes;
            for (const Column& c : p.columns) {
                // A building with several columns is counted once, from its main column. Box edges
                // are inclusive, so a node 64 wide ends at x + 63.
                if (c.main && c.node.y >= 0) nodes.push_back({c.node.x, c.node.y, c.node.x + 63, c.node.y + 63});
                for (const Node& n : c.cells)
                    if ((n.kind == kUnitNode || n.kind == kResearchNode) && n.y >= 0)
                        nodes.push_back({n.x, n.y, n.x + 63, n.y + 63});
            }
            for (size_t i = 0; i < nodes.size(); ++i) {
                const Box& a = nodes[i];
                EXPECT_TRUE(a.x0 >= 0 && a.x1 < p.width && a.y0 >= 0 && a.y1 < p.height + 7)
                    << "round " << round << " node at " << a.x0 << "," << a.y0 << " in " << p.width << "x" << p.height;
                for (size_t j = i + 1; j < nodes.size(); ++j) {
                    const Box& b = nodes[j];
                    // Boxes overlap when they meet in both directions, and since the edges are
                    // inclusive, one shared pixel is already a failure.
                    EXPECT_FALSE(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1)
                        << "round " << round << ": nodes at " << a.x0 << "," << a.y0 << " and " << b.x0 << "," << b.y0;
                }
            }
            std::vector<Box> lines;
            for (const LineRect& l : p.lines)
                lines.push_back({std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2), std::max(l.y1, l.y2)});
            for (size_t i = 0; i < lines.size(); ++i) {
                const Box& l = lines[i];
                // Connectors are two pixels thick, so a difference of 1 or less in x means
                // vertical. {542, 143, 543, 149} is then tested at (542, 143) and (542, 149).
                const bool vertical = l.x1 - l.x0 <= 1;
                const int32_t ends[2][2] = {{l.x0, l.y0}, {vertical ? l.x0 : l.x1, vertical ? l.y1 : l.y0}};
                for (const auto& end : ends) {
                    bool touches = false;
                    for (const Box& n : nodes) touches = touches || Near(n, end[0], end[1], 2);
                    // An end may rest on another line, as the pieces of a trunk do, but j != i
                    // keeps a line from counting as its own neighbour.
                    for (size_t j = 0; j < lines.size() && !touches; ++j)
                        touches = j != i && Near(lines[j], end[0], end[1], 1);
                    EXPECT_TRUE(touches) << "round " << round << ": connector " << l.x0 << "," << l.y0 << " - " << l.x1
                                         << "," << l.y1 << " ends at " << end[0] << "," << end[1];
                }
                EXPECT_TRUE(l.x0 >= 0 && l.x1 < p.width && l.y0 >= 0 && l.y1 < p.height + 7) << "round " << round;
            }
            // Prints the plan of the first tree that fails and stops, so that later rounds do not
            // bury it.
            if (HasFailure()) {
                for (const Column& c : p.columns)
                    std::cout << c.building << " age " << c.age << " loc " << c.location << " main " << int(c.main)
                              << " x " << c.node.x << " y " << c.node.y << "\n";
                for (int32_t k = 0; k < 6; ++k) std::cout << p.age_top[size_t(k)] << " ";
                return;
            }
        }
    }
}

} // namespace

namespace {

TEST(Layout, ChainsThatComeBackToThemselvesFinish) {
    // 20 (first age) -> 21 (second) -> 20, and a research that follows itself: the test walk and the
    // placement both end.
    const Tree tree = LayoutParse(R"({"ages": [{"id": 1}, {"id": 2}],
        "buildings": [{"id": 12, "units": [20, 21], "techs": [30], "slots": [[0, 1]], "location": 1}],
        "units": [{"id": 20, "upper_building": 12, "units": [21], "slots": [[0, 1]], "location": 1},
                  {"id": 21, "upper_building": 12, "units": [20], "slots": [[0, 2]], "location": 1}],
        "researches": [{"id": 30, "upper_building": 12, "techs": [30], "slots": [[0, 2]], "location": 1}]})");
    const Plan p = Build(tree, kSmall, {});
    // Units 20 and 21 name each other as followers, and both must still get a cell: being part of
    // a loop is no ground for dropping either.
    EXPECT_NE(CellOf(p, 20), nullptr);
    EXPECT_NE(CellOf(p, 21), nullptr);
    EXPECT_EQ(Build(tree, kSmall, {}), p);
}

} // namespace

namespace {

TEST(Layout, FollowersFanningOutAcrossAlternatingAgesFinishAndPlaceEveryNode) {
    // 28 layers of 4 units in the six-column building, the layers' ages taking turns through the five,
    // each unit followed by all 4 of the next layer. A node that finds no cell still walks its followers:
    // without a bound on the work this ran for over a minute. At most 24 units share an age of 30 cells.
    constexpr int32_t kLayers = 28, kWide = 4, kAgesUsed = 5;
    const auto id_of = [](int32_t layer, int32_t i) { return 1000 + layer * kWide + i; };
    std::string units, listed;
    for (int32_t layer = 0; layer < kLayers; ++layer)
        for (int32_t i = 0; i < kWide; ++i) {
            std::string next;
            // The last layer gets an empty list because layer + 1 < kLayers fails there. In the
            // others each unit names all four of the next layer, so the number of paths grows
            // fourfold per layer.
            for (int32_t j = 0; layer + 1 < kLayers && j < kWide; ++j)
                next += (j ? "," : "") + std::to_string(id_of(layer + 1, j));
            units += std::string(units.empty() ? "" : ",") + R"({"id": )" + std::to_string(id_of(layer, i)) +
                     R"(, "upper_building": 82, "location": 1, "units": [)" + next + R"(], "slots": [[0, )" +
                     std::to_string(1 + layer % kAgesUsed) + "]]}";
            listed += (listed.empty() ? "" : ",") + std::to_string(id_of(layer, i));
        }
    const Tree tree = LayoutParse(R"({"ages": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}, {"id": 5}], "buildings": [{"id": 82, "location": 1, "units": [)" +
                            listed + R"(], "slots": [[0, 1]]}], "units": [)" + units + "]}");
    ASSERT_EQ(tree.units.size(), size_t(kLayers * kWide));
    const Plan p = Build(tree, kSmall, {});
    std::set<int32_t> seen;
    for (const Column& c : p.columns)
        for (const Node& n : c.cells) {
            if (n.kind != kUnitNode) continue;
            // insert reports false for an id it already holds, so a unit that can be reached along
            // many paths must still end up in one cell.
            EXPECT_TRUE(seen.insert(n.id).second) << n.id << " has two cells";
            EXPECT_TRUE(n.x >= 0 && n.x + 63 < p.width && n.y >= 0 && n.y + 63 < p.height + 7)
                << n.id << " at " << n.x << "," << n.y << " in " << p.width << "x" << p.height;
        }
    for (int32_t layer = 0; layer < kLayers; ++layer)
        for (int32_t i = 0; i < kWide; ++i) {
            const Node* n = CellOf(p, id_of(layer, i));
            ASSERT_NE(n, nullptr) << id_of(layer, i) << " has no cell";
            // With 28 layers over five ages, ages 1 to 3 get six layers or 24 units, and ages 4
            // and 5 get five layers or 20.
            EXPECT_EQ(n->age, 1 + layer % kAgesUsed) << id_of(layer, i);
        }
    // The limit on the walk must not depend on time or on earlier calls, so a second build has to
    // give an equal plan.
    EXPECT_EQ(Build(tree, kSmall, {}), p);
}

} // namespace
