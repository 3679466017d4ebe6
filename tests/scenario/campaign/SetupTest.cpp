/*
 * Checks how Scenario::SetupFor turns a scenario into a Core::GameSetup, both from a record in
 * memory and from a path with a campaign index. The tests start from Prepared(), so a field that
 * SetupFor leaves alone keeps an odd value and a field it writes changes visibly. Sample()
 * supplies the record for the in-memory tests, while the last test writes files made by Build() to
 * disk and expects the loading form to agree with the in-memory one.
 */
#include "scenario/Setup.h"

#include "core/Strings.h"
#include "scenario/campaign/Campaign.h"
#include "tests/TempFolder.h"
#include "tests/scenario/file/Builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using fm_test::scenario::Build;
using fm_test::scenario::Recipe;

// A setup whose every field differs from what SetupFor writes, so that each write shows.
Core::GameSetup Prepared() {
    Core::GameSetup s = Core::DefaultSetup();
    s.seed = 7;
    s.map_tiles = 999;
    for (auto& p : s.players) p = Core::PlayerSetup{1, 9, 3, 1, "old", 5, 2};
    s.starting_resources = 3;
    s.starting_age = 2;
    s.victory_kind = Core::VictoryKind::Custom;
    s.regicide = 1;
    s.lock_teams = 1;
    s.all_techs = 0;
    s.difficulty = 1;
    s.time_limit = 11;
    s.score_goal = 12;
    s.scenario_path = "before.scx";
    s.campaign_index = 4;
    return s;
}

// Width and height differ so that the expected map_tiles of 144 cannot have come from the height.
// Player p gets civ p + 1 and colour p - 1, so an index that is off by one shows.
Scenario::File Sample() {
    Scenario::File f;
    f.width = 144;
    f.height = 100;
    f.all_techs = 1;
    f.victory = {1, 0, 5, 50, 1, 900, 1200};
    for (size_t p = 1; p <= 8; ++p) {
        Scenario::Player& pl = f.players[p];
        pl.active = 1;
        pl.human = p == 1;
        pl.civ = int32_t(p + 1);
        pl.name = "Player " + std::to_string(p);
        pl.colour = int32_t(p - 1);
        pl.age = 1;
    }
    // Player 3 keeps its name, civ and colour; only the active flag is cleared, so the flag alone
    // must decide that the slot is blank.
    f.players[3].active = 0;
    return f;
}

TEST(ScenarioSetup, TheScenarioFillsItsFieldsAndLeavesTheRest) {
    const Scenario::File f = Sample();
    Core::GameSetup s = Prepared();
    Scenario::SetupFor(f, s);

    // Starting from Prepared() makes the fields not assigned below, such as seed and difficulty,
    // part of the check: they must come through unchanged.
    Core::GameSetup expect = Prepared();
    expect.map_tiles = 144;
    expect.players[0] = Core::PlayerSetup{1, 0, 0, 0, "", -1, -1};
    for (size_t p = 1; p <= 8; ++p)
        expect.players[p] = Core::PlayerSetup{1, int32_t(p + 1), 0, uint8_t(p != 1), "Player " + std::to_string(p),
                                              int32_t(p - 1), 1};
    // An inactive player gives a default slot: neither "Player 3" from the scenario nor "old" from
    // the earlier setup may remain.
    expect.players[3] = Core::PlayerSetup{};
    expect.starting_resources = 0;
    expect.starting_age = 0;
    expect.victory_kind = Core::VictoryKind::Conquest;
    expect.regicide = 0;
    expect.lock_teams = 0;
    expect.all_techs = 1;
    EXPECT_TRUE(s == expect);
    EXPECT_EQ(s.players[3], Core::PlayerSetup{});
    EXPECT_EQ(s.scenario_path, "before.scx") << "only the loading form stores where it came from";
    EXPECT_EQ(s.time_limit, 11) << "the scenario's goals are not copied";

    Scenario::SetupFor(f, s);
    EXPECT_TRUE(s == expect) << "a second call gives the same setup";
}

TEST(ScenarioSetup, SlotValuesAndVictoryKinds) {
    struct Slot {
        int32_t colour, age;
        uint8_t human;
        int32_t want_colour, want_age;
        uint8_t want_computer;
    };
    // Colours 0 to 7 pass through and others become -1, so 7 stays while 8 and INT32_MIN do not.
    // Negative ages become 0. The computer flag is the opposite of human.
    for (const Slot& c : {Slot{8, -1, 1, -1, 0, 0}, Slot{-1, 2, 0, -1, 2, 1}, Slot{7, 0, 1, 7, 0, 0},
                          Slot{0, 3, 0, 0, 3, 1}, Slot{INT32_MIN, -7, 1, -1, 0, 0}}) {
        Scenario::File f = Sample();
        f.players[2].colour = c.colour;
        f.players[2].age = c.age;
        f.players[2].human = c.human;
        Core::GameSetup s = Prepared();
        Scenario::SetupFor(f, s);
        EXPECT_EQ(s.players[2].colour, c.want_colour) << c.colour;
        EXPECT_EQ(s.players[2].starting_age, c.want_age) << c.age;
        EXPECT_EQ(s.players[2].computer, c.want_computer);
    }
    // Modes 0 to 4 each have their own kind; the values outside that range, 7 and -1, fall back to
    // Standard.
    const std::pair<int32_t, Core::VictoryKind> kinds[] = {
        {0, Core::VictoryKind::Standard}, {1, Core::VictoryKind::Conquest}, {2, Core::VictoryKind::Score},
        {3, Core::VictoryKind::TimeLimit}, {4, Core::VictoryKind::Custom},  {7, Core::VictoryKind::Standard},
        {-1, Core::VictoryKind::Standard}};
    for (const auto& [mode, kind] : kinds) {
        Scenario::File f = Sample();
        f.victory.mode = mode;
        Core::GameSetup s = Prepared();
        Scenario::SetupFor(f, s);
        EXPECT_EQ(s.victory_kind, kind) << mode;
    }
}

TEST(ScenarioSetup, AKnownNameIdReplacesTheStoredName) {
    Core::Strings::Table& texts = Core::Strings::Texts();
    // The table is shared, so a full copy is taken here and put back right after the call, before
    // the expectations, to keep the made-up entry from reaching other tests.
    const Core::Strings::Table saved = texts;
    texts[987654] = "Named by the table";
    // Makes sure this id is unknown whatever the table held, so player 2 must fall back to the
    // stored name.
    texts.erase(987655);
    Scenario::File f = Sample();
    f.players[1].name_id = 987654;
    f.players[2].name_id = 987655;
    f.players[4].name_id = -1;
    Core::GameSetup s = Prepared();
    Scenario::SetupFor(f, s);
    texts = saved;
    EXPECT_EQ(s.players[1].name, "Named by the table");
    EXPECT_EQ(s.players[2].name, "Player 2");
    EXPECT_EQ(s.players[4].name, "Player 4");
}

std::string WrittenSetup(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = fm_test::TestFile(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(ScenarioSetup, FromAScenarioFileOrACampaignMember) {
    // The expected setup comes from the in-memory form applied to the builder's record, so this
    // test adds only the reading of files and the two origin fields.
    const auto built = Build(Recipe{});
    Core::GameSetup expect = Prepared();
    Scenario::SetupFor(built.expect, expect);

    const std::string plain = WrittenSetup("plain.scx", built.file);
    Core::GameSetup s = Prepared();
    std::string why;
    ASSERT_TRUE(Scenario::SetupFor(plain, -1, s, &why)) << why;
    expect.scenario_path = plain;
    expect.campaign_index = -1;
    EXPECT_TRUE(s == expect);

    std::vector<Scenario::CampaignScenario> members;
    for (int i = 0; i < 6; ++i) members.push_back({"m" + std::to_string(i), "m.scn", built.file});
    // Member 3 is ruined while the others share the same sound bytes, so loading member 5 also
    // shows that a bad neighbour does no harm.
    members[3].bytes = {1, 2, 3};
    const std::string campaign = fm_test::TestFile("six.cpn");
    ASSERT_TRUE(Scenario::WriteCampaign(campaign, "six", members));
    s = Prepared();
    ASSERT_TRUE(Scenario::SetupFor(campaign, 5, s, &why)) << why;
    expect.scenario_path = campaign;
    expect.campaign_index = 5;
    EXPECT_TRUE(s == expect);

    struct Failure {
        std::string path;
        int index;
        const char* reason;
    };
    const Failure failures[] = {
        {campaign, 6, "the campaign has no such scenario"},
        {campaign, 3, "not a scenario"},
        // A scenario file begins like a campaign ("1.18"), and its count field is far past its size.
        {plain, 0, "the campaign's contents are damaged"},
        {fm_test::TestFile("absent.scx"), -1, "cannot open the file"},
        {fm_test::TestFile("absent.cpn"), 0, "cannot open the file"},
    };
    for (const Failure& f : failures) {
        // A failed load must leave the setup as it was. The same string is reused for the reasons,
        // so each call has to replace the previous text.
        Core::GameSetup untouched = Prepared();
        EXPECT_FALSE(Scenario::SetupFor(f.path, f.index, untouched, &why)) << f.path << ":" << f.index;
        EXPECT_EQ(why, f.reason) << f.path << ":" << f.index;
        EXPECT_TRUE(untouched == Prepared()) << f.path << ":" << f.index;
    }
}

} // namespace
