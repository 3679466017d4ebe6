// One civilisation's tree: what its rules and other civilisations' technologies take away, the
// requirement passes, the chains and the watching player's marks.
#include "screens/techtree/CivTree.h"

#include <gtest/gtest.h>


namespace {

using namespace Screens::TechTreeLayout;

// EXPECT and not ASSERT, because gtest's ASSERT macros work just in functions returning void.
// After a failure the test goes on with whatever t holds, and the parser's reason is in the
// output.
Tree Parse(const std::string& text) {
    Tree t;
    std::string why;
    EXPECT_TRUE(ParseTree(text, t, &why)) << why;
    return t;
}

// tech_civs and tech_effects run in parallel, indexed by technology id, so both get the same size.
// With techs left at 0, whatever technology a command names lies past the table.
CivRules Rules(std::vector<Command> civ, size_t techs = 0) {
    CivRules r;
    r.civ_effects = std::move(civ);
    r.tech_civs.assign(techs, 0);
    r.tech_effects.assign(techs, {});
    return r;
}

// The id must be one the tree holds, as the found record is read directly; the two helpers below
// ask the same.
int32_t UnitStatus(const Tree& t, int32_t id) { return FirstUnit(t, id)->status; }
int32_t BuildingStatus(const Tree& t, int32_t id) { return FirstBuilding(t, id)->status; }
int32_t ResearchStatus(const Tree& t, int32_t id) { return FirstResearch(t, id)->status; }

TEST(CivTree, CivilisationEffectsMarkBuildingsUnitsAndResearches) {
    // Id 40 is both a building and a unit, since one command of type 2 reaches both. Records that
    // give no status start at 2; taking something away makes it 3.
    const Tree master = Parse(R"({"buildings": [{"id": 40}], "units": [{"id": 40}, {"id": 60}, {"id": 61},
        {"id": 200}], "researches": [{"id": 7}]})");
    struct Case {
        const char* what;
        CivRules rules;
        int32_t civ;
        std::vector<std::pair<int32_t, int32_t>> units;  // id, status
        int32_t building40, research7;
    };
    // Sixty technologies, so that 50 lies inside the table although the tree has no research 50.
    // Taking it away must reach the units its commands name: 60, which it would enable, and 61,
    // which it would upgrade to.
    CivRules other = Rules({}, 60);
    other.tech_effects[50] = {{2, 60, 1, 0}, {3, 0, 61, 0}, {5, 61, 0, 0}};
    // The civilisation itself enables unit 200, and so does technology 9, which belongs to
    // civilisation 5. For civilisation 3 the foreign technology wins and the unit ends at 3; for 5
    // it stays at 2.
    CivRules foreign = Rules({{2, 200, 1, 0}}, 10);
    foreign.tech_civs[9] = 5;
    foreign.tech_effects[9] = {{2, 200, 1, 0}};
    // The 7.9f in the third case is cut to research 7, not rounded to 8.
    const Case cases[] = {
        {"disable an id that is a building and a unit", Rules({{2, 40, 0, 0}}), 1, {{40, 3}}, 3, 2},
        {"enable it: both 2", Rules({{2, 40, 1, 0}}), 1, {{40, 2}}, 2, 2},
        {"102 on a research of the tree", Rules({{102, 0, 0, 7.9f}}), 1, {{60, 2}}, 2, 3},
        {"102 on a technology with no research: what it would enable and upgrade to", [&] {
             // Works on a copy, so the commands of technology 50 stay while the civilisation's
             // effect is replaced.
             CivRules r = other;
             r.civ_effects = {{102, 0, 0, 50}};
             return r;
         }(), 1, {{60, 3}, {61, 3}}, 2, 2},
        {"102 of -1 and past the table", Rules({{102, 0, 0, -1}, {102, 0, 0, 99}}), 1, {{60, 2}}, 2, 2},
        {"another civilisation's own technology", foreign, 3, {{200, 3}}, 2, 2},
        {"one's own technology", foreign, 5, {{200, 2}}, 2, 2},
    };
    for (const Case& c : cases) {
        const Tree t = ForCiv(master, c.civ, c.rules);
        EXPECT_EQ(t.civ, c.civ);
        for (const auto& [id, status] : c.units) EXPECT_EQ(UnitStatus(t, id), status) << c.what << ": unit " << id;
        EXPECT_EQ(BuildingStatus(t, 40), c.building40) << c.what;
        EXPECT_EQ(ResearchStatus(t, 7), c.research7) << c.what;
    }
    // The cases share one master, so a status written into it would leak into the cases after.
    EXPECT_EQ(master.units[0].status, 2) << "the master is never changed";
}

TEST(CivTree, RequirementsPassBuildingsBeforeUnitsBeforeResearches) {
    // Building 1 requires research 10, which becomes 3 only in the research pass through research 11;
    // building 2 requires research 11, which a civilisation effect made 3 already.
    const Tree master = Parse(R"({"buildings": [{"id": 1, "slots": [[3, 10]]}, {"id": 2, "slots": [[3, 11]]},
        {"id": 117}, {"id": 487}, {"id": 3, "slots": [[1, 117]]}],
        "units": [{"id": 5, "slots": [[1, 2], [3, 10]]}, {"id": 6, "slots": [[3, 10]]}],
        "researches": [{"id": 10, "slots": [[3, 11]]}, {"id": 11}]})");
    // This makes research 11 a 3 before the passes start; what follows from it then spreads
    // through the slots, where [1, n] asks for building n and [3, n] for research n.
    const Tree t = ForCiv(master, 3, Rules({{102, 0, 0, 11}}));
    // If the researches were passed first, research 10 would already be 3 here and would take
    // building 1 with it.
    EXPECT_EQ(BuildingStatus(t, 1), 2) << "research 10 was still 2 when the buildings were passed";
    EXPECT_EQ(BuildingStatus(t, 2), 3);
    // Its slot [3, 10] alone would not do it, as unit 6 shows: research 10 turns 3 after the units
    // are done. Building 2 was settled one pass earlier.
    EXPECT_EQ(UnitStatus(t, 5), 3) << "through building 2";
    EXPECT_EQ(UnitStatus(t, 6), 2);
    EXPECT_EQ(ResearchStatus(t, 10), 3);
    // No command names 117 or 487: the civilisation's number alone takes them away.
    EXPECT_EQ(BuildingStatus(t, 117), 3) << "civilisation 3";
    EXPECT_EQ(BuildingStatus(t, 487), 3);
    EXPECT_EQ(BuildingStatus(t, 3), 2) << "marked after the passes: what requires it keeps its status";
    const Tree other = ForCiv(master, 4, Rules({}));
    EXPECT_EQ(BuildingStatus(other, 117), 2);
}

TEST(CivTree, ChainsGetTheirDepthsWithinTheirAgeAndBuilding) {
    const Tree master = Parse(R"({
        "ages": [{"id": 1, "techs": [10, 11, 12, 13], "units": [20, 21, 22], "buildings": [30, 31, 32]},
                 {"id": 2, "techs": [14]}],
        "buildings": [{"id": 30, "buildings": [31], "slots": [[0, 1]], "location": 9},
                      {"id": 31, "units": [20], "slots": [[0, 1], [1, 30]]},
                      {"id": 32, "slots": [[0, 1]]}],
        "units": [{"id": 20, "upper_building": 30, "units": [21], "slots": [[0, 1]]},
                  {"id": 21, "upper_building": 30, "required_research": 10, "units": [22], "slots": [[0, 1], [2, 20]]},
                  {"id": 22, "upper_building": 30, "slots": [[0, 1], [2, 21]]}],
        "researches": [{"id": 10, "upper_building": 30, "techs": [11, 12, 14], "slots": [[0, 1]]},
                       {"id": 11, "upper_building": 30, "slots": [[0, 1], [3, 10]]},
                       {"id": 12, "upper_building": 31, "slots": [[0, 1], [3, 10]]},
                       {"id": 13, "upper_building": 30, "slots": [[0, 1]]},
                       {"id": 14, "upper_building": 30, "slots": [[0, 2], [3, 10]]}]})");
    // No effects, so the statuses stay out of it and just the depths and line modes are under
    // test. In the slots, 0 stands before an age, 1 a building, 2 a unit and 3 a research.
    const Tree t = ForCiv(master, 1, Rules({}));
    // Takes a pointer to whichever record type, as buildings, units and researches all have a
    // location.
    const auto loc = [&](const auto* r) { return r->location; };
    EXPECT_EQ(loc(FirstResearch(t, 10)), 1);
    // Research 10 names 11, 12 and 14 as followers, but 11 alone shares both its age 1 and its
    // building 30, so it gets 1 + 1 = 2.
    EXPECT_EQ(loc(FirstResearch(t, 11)), 2);
    EXPECT_EQ(loc(FirstResearch(t, 12)), 1) << "its follower stands in another building: a head of its own";
    EXPECT_EQ(loc(FirstResearch(t, 13)), 1);
    EXPECT_EQ(loc(FirstResearch(t, 14)), 1) << "in another age: its own head there";
    EXPECT_EQ(FirstResearch(t, 10)->line_mode, 4);
    EXPECT_EQ(loc(FirstUnit(t, 20)), 1);
    EXPECT_EQ(loc(FirstUnit(t, 21)), 2);
    // 20 leads to 21 and 21 to 22, all in age 1 and building 30, so the depths count up 1, 2, 3.
    EXPECT_EQ(loc(FirstUnit(t, 22)), 3);
    EXPECT_EQ(FirstUnit(t, 20)->line_mode, 2);
    EXPECT_EQ(FirstUnit(t, 21)->line_mode, 3) << "it needs a research";
    EXPECT_EQ(loc(FirstBuilding(t, 30)), 1) << "the file's location is replaced";
    EXPECT_EQ(loc(FirstBuilding(t, 31)), 2);
    EXPECT_EQ(FirstBuilding(t, 30)->line_mode, 5);
    EXPECT_EQ(FirstBuilding(t, 32)->line_mode, 6) << "nothing in it, nothing after it";
}

TEST(CivTree, LongAndCyclicChainsFinish) {
    // A chain longer than a file may hold, built in memory, and a cycle 20000 -> 20001 -> 20000.
    Tree master;
    // Long enough that a walk which calls itself once per link would go 10000 calls deep.
    const int32_t n = 10000;
    // The age lists two chain heads, 0 and 20000; the other researches are reached through the
    // techs of the one before.
    master.ages.push_back({1, 2, {}, {}, {0, 20000}, {}});
    for (int32_t i = 0; i < n; ++i) {
        ResearchRecord r;
        r.id = i;
        // The last record, 9999, names 10000, which no record has: the chain has to end there
        // quietly.
        r.techs = {i + 1};
        r.slots = {{0, 1}};
        if (i > 0) r.slots.push_back({3, i - 1});
        master.researches.push_back(r);
    }
    master.researches.push_back({20000, 2, 0, -1, {}, {}, {20001}, {{0, 1}}, 0, -1, -1, ""});
    // Besides closing the cycle, 20001 names itself, the shortest loop there is.
    master.researches.push_back({20001, 2, 0, -1, {}, {}, {20000, 20001}, {{0, 1}}, 0, -1, -1, ""});
    const Tree t = ForCiv(master, 1, Rules({}));
    EXPECT_EQ(FirstResearch(t, 0)->location, 1);
    EXPECT_EQ(FirstResearch(t, n - 1)->location, n);
    EXPECT_EQ(FirstResearch(t, 20000)->location, 1);
    // 20000 keeps its 1 although 20001 leads back to it: a depth once given is not raised on a
    // second visit, which is what ends the walk.
    EXPECT_EQ(FirstResearch(t, 20001)->location, 2);
}

TEST(CivTree, ThePlayersOwnViewMarksWhatTheyHave) {
    Tree t = Parse(R"({"ages": [{"id": 1, "status": 3}], "buildings": [{"id": 109, "status": 3}, {"id": 12},
        {"id": 13, "status": 3}, {"id": 14}],
        "units": [{"id": 4, "upper_building": 12}, {"id": 5, "upper_building": 14}, {"id": 6, "required_research": 22},
                  {"id": 7, "required_research": 23}, {"id": 8, "required_research": 24}, {"id": 9, "upper_building": 99}],
        "researches": [{"id": 22}, {"id": 23}, {"id": 2, "status": 3}]})");
    // Both tables are indexed by id, and units serves buildings and units alike. Ids 99 and 109
    // lie past its 20 entries, so the marking has to cope with ids the table does not cover.
    std::vector<uint8_t> research(30, 0), units(20, 0);
    research[22] = 2;
    research[23] = 3;
    research[2] = 3;
    // Building 14 is left out on purpose, while unit 5, which stands in it, is permitted: the unit
    // must fail through its building.
    for (int32_t id : {12, 13, 4, 5, 9}) units[size_t(id)] = 1;
    MarkViewer(t, true, research, units);
    // It gets 5 despite its status of 3 and an id past the table.
    EXPECT_EQ(BuildingStatus(t, 109), 5) << "always";
    EXPECT_EQ(BuildingStatus(t, 12), 5);
    // Permitted in the table, but a building the civilisation lacks stays 3.
    EXPECT_EQ(BuildingStatus(t, 13), 3);
    EXPECT_EQ(BuildingStatus(t, 14), 2) << "not permitted";
    EXPECT_EQ(UnitStatus(t, 4), 5);
    EXPECT_EQ(UnitStatus(t, 5), 2) << "its building is not available";
    EXPECT_EQ(UnitStatus(t, 9), 2) << "no such building";
    // Its own entry in units is 0; the state of the required research decides: 2 gives 4, 3 gives
    // 5, and 0 leaves the status alone.
    EXPECT_EQ(UnitStatus(t, 6), 4);
    EXPECT_EQ(UnitStatus(t, 7), 5);
    EXPECT_EQ(UnitStatus(t, 8), 2);
    EXPECT_EQ(ResearchStatus(t, 22), 4);
    EXPECT_EQ(ResearchStatus(t, 23), 5);
    // Unlike building 13, a research in state 3 becomes 5 even from a status of 3.
    EXPECT_EQ(ResearchStatus(t, 2), 5);
    EXPECT_EQ(t.ages[0].status, 3) << "ages are not touched";

    // With false, the empty tables are enough: what was still 2 after the first call, such as
    // building 14 and unit 8, becomes 5, and a 3 stays 3.
    MarkViewer(t, false, {}, {});
    EXPECT_EQ(BuildingStatus(t, 14), 5);
    EXPECT_EQ(BuildingStatus(t, 13), 3);
    EXPECT_EQ(UnitStatus(t, 8), 5);
}

TEST(CivTree, RulesForReadsTheCivilisationsEffectAndEveryTechnology) {
    Core::Rules::Tables tables;
    tables.effects.resize(5);
    // Effect 3 is the civilisation's own, reached through tech_tree; effect 4 belongs to
    // technology 1 and must end up under that id instead.
    tables.effects[3].present = 1;
    tables.effects[3].commands = {{2, 40, 0, 0, Core::Fixed32::FromInt(0), 0},
                                  {102, 0, 0, 0, Core::Fixed32::FromInt(7), 7}};
    tables.effects[4].present = 1;
    tables.effects[4].commands = {{3, 4, 24, 0, {}, 0}};
    tables.civs.resize(3);
    tables.civs[2].tech_tree = 3;
    // Technologies 0 and 2 are not present, yet they keep their places in the result, since the
    // lists are indexed by technology id.
    tables.techs.resize(3);
    tables.techs[1].present = 1;
    tables.techs[1].civ = 2;
    tables.techs[1].effect = 4;
    const CivRules r = RulesFor(tables, 2);
    ASSERT_EQ(r.civ_effects.size(), 2u);
    EXPECT_EQ(r.civ_effects[1].type, 102);
    // The fixed-point 7 must arrive as the float 7.0, the number a command of type 102 reads its
    // technology from.
    EXPECT_FLOAT_EQ(r.civ_effects[1].d, 7.0f);
    EXPECT_EQ(r.tech_civs, (std::vector<int32_t>{0, 2, 0}));
    ASSERT_EQ(r.tech_effects[1].size(), 1u);
    EXPECT_EQ(r.tech_effects[1][0].b, 24);
    EXPECT_TRUE(RulesFor(tables, 9).civ_effects.empty()) << "a civilisation the rules do not know";
    // Civilisation 1 is in the table, but its tech_tree was left at the default, so unlike 9 it
    // fails at the effect and not at the civilisation.
    EXPECT_TRUE(RulesFor(tables, 1).civ_effects.empty()) << "no effect";
}

} // namespace
