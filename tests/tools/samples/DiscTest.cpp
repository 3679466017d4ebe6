// The synthetic disc the build writes (DEMO.SCN and the five campaigns at the classic paths), read
// through the game's own readers: every fact the verification suite's scenario, editor and object-art
// checks assert of these files holds; every scenario is its writer's own bytes; a second generation
// gives the same files; and each scenario starts a game in which its triggers do what the checks
// expect of them.
#include "ai/brain/Brain.h"
#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/Strings.h"
#include "mapgen/Cliffs.h"
#include "save/Save.h"
#include "scenario/Setup.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/ScenarioWorld.h"
#include "scenario/world/Triggers.h"
#include "sim/Ages.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitService.h"
#include "sim/buildings/Population.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/units/Units.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tests/TempFolder.h"
#include "tests/sim/buildings/BuildingWorld.h"
#include "tools/samples/disc/Disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

namespace C = ECS::Components;
namespace T = ECS::Triggers;
using Core::Fixed32;

// The folder comes from the build as a macro. The constants below are built from this string, so
// it must stay defined before them.
const std::string kSamples = FM_SAMPLES_DIR;
const std::string kDemo = kSamples + "/original_game_1999/GOODIES/DEMO.SCN";
std::string CampaignPath(int n) { return kSamples + "/assets/original/Campaign/cam" + std::to_string(n) + ".cpn"; }
// The campaign numbers have a gap between 4 and 8, so loops go over this list instead of counting.
const int kCampaigns[] = {1, 2, 3, 4, 8};

// Reads the whole file unchanged. A file that cannot be opened gives an empty vector and no error,
// so the callers' own checks have to notice it.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An index of -1 means the path is a scenario by itself; from 0 on it picks a member of a campaign
// file. A failed load is recorded and the file is returned as far as it was read.
Scenario::File Load(const std::string& path, int index) {
    Scenario::File f;
    std::string why;
    EXPECT_TRUE(Scenario::Load(path, index, f, &why)) << path << ":" << index << ": " << why;
    return f;
}

Scenario::Campaign LoadCampaign(int n) {
    Scenario::Campaign c;
    std::string why;
    EXPECT_TRUE(Scenario::LoadCampaign(CampaignPath(n), c, &why)) << n << ": " << why;
    return c;
}

// Searches the players in order and returns the first object with the id, or null. The pointer
// leads into f, which has to outlive it. The owner is written on a hit and left alone otherwise,
// so callers start it at -1.
const Scenario::Unit* Object(const Scenario::File& f, int32_t id, int* owner = nullptr) {
    for (size_t p = 0; p < f.players.size(); ++p)
        for (const Scenario::Unit& u : f.players[p].units)
            if (u.id == id) {
                if (owner) *owner = static_cast<int>(p);
                return &u;
            }
    return nullptr;
}

// A game on one scenario of the disc, started as the checks start theirs.
struct Game {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    bool ok = false;
    // Sets up and initialises the world; ok stays false if either fails, so tests check it before
    // using the game. Without computers the computer flags are cleared in a copy, while setup
    // still shows what the scenario asked for. A negative difficulty keeps the scenario's own.
    Game(const std::string& path, int index, bool computers = false, int difficulty = -1) {
        std::string why;
        if (!Scenario::SetupFor(path, index, setup, &why)) {
            ADD_FAILURE() << path << ":" << index << " gave no setup: " << why;
            return;
        }
        if (difficulty >= 0) setup.difficulty = difficulty;
        Core::GameSetup copy = setup;
        if (!computers)
            for (Core::PlayerSetup& slot : copy.players) slot.computer = 0;
        // Holds back what the start prints. Each capture has to be ended after Init, or the output
        // of the test itself would be swallowed.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ok = world->Init(copy);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // The queue is one object shared by the whole process, so commands left from an earlier
        // game or from the start are thrown away before the first step.
        Core::CommandQueue::Get().PopAllCommands();
    }
    ECS::Registry& r() { return world->registry; }
    void Steps(int n) {
        // Each update advances 16 units of time. Most tests wait in multiples of 62 updates, which
        // is 62 * 16 = 992.
        for (int i = 0; i < n; ++i) world->Update(16);
    }
    // Uses at(), so a trigger index outside the scenario throws instead of reading beyond the
    // list.
    uint8_t Fired(size_t i) { return T::Read(r())->status.at(i).fired; }
    uint8_t On(size_t i) { return T::Read(r())->status.at(i).enabled; }
    // Looks for a displayed line that agrees in string, sound and trigger. Its text must also be
    // the loaded string and not empty, so a string missing from the table cannot pass as shown.
    bool Shown(int32_t id, const std::string& sound, int32_t trigger) {
        for (const T::Shown& l : T::ReadDisplay(r())->lines)
            if (l.kind == 0 && l.string_id == id && l.sound_file == sound && l.trigger_index == trigger && !l.text.empty() &&
                l.text == Core::Strings::Get(id))
                return true;
        return false;
    }
    int Count(uint8_t player, int32_t unit) {
        int n = 0;
        // Adds the comparison itself, 0 or 1, for each entity with an identity and an owner.
        r().View<C::Identity, C::Owner>().Each([&](ECS::Entity, const C::Identity& id, const C::Owner& o) { n += id.unit == unit && o.player == player; });
        return n;
    }
    // Counts a player's entities by the tile they stand on, in world tiles and with all four
    // bounds included. From 65 to 69 and 62 to 65 is thus an area of 5 by 4 tiles.
    int In(uint8_t player, int x0, int y0, int x1, int y1) {
        int n = 0;
        r().View<C::Identity, C::Owner, C::Transform>().Each([&](ECS::Entity, const C::Identity&, const C::Owner& o, const C::Transform& t) {
            const int x = C::TileOf(t.position.x), y = C::TileOf(t.position.y);
            n += o.player == player && x >= x0 && x <= x1 && y >= y0 && y <= y1;
        });
        return n;
    }
};

class Disc : public testing::Test {
protected:
    // The strings are loaded once for all tests of the suite, while SetUp loads the sample data
    // anew before each of them.
    static void SetUpTestSuite() {
        ASSERT_TRUE(BuildingTest::LoadSampleData());
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), BuildingTest::SampleData("strings.json")));
    }
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

TEST_F(Disc, DemoScenarioHoldsTheFactsTheChecksRead) {
    const Scenario::File f = Load(kDemo, -1);
    EXPECT_EQ(f.width, 168u);
    EXPECT_EQ(f.height, 168u);
    // Indexed by player number. Slot 0 is nature and is not compared, and the tables stop at 5,
    // the last active player.
    const int32_t civ[] = {0, 2, 9, 2, 5, 4}, age[] = {0, 4, 3, 0, 3, 2};
    const size_t units[] = {4352, 665, 253, 6, 265, 89, 0, 0, 0};
    for (int p = 1; p <= 8; ++p) {
        EXPECT_EQ(f.players[p].active, p <= 5) << p;
        EXPECT_EQ(f.players[p].human, p == 1) << p;
        if (p <= 5) {
            EXPECT_EQ(f.players[p].civ, civ[p]) << p;
            EXPECT_EQ(f.players[p].age, age[p]) << p;
        }
    }
    for (int p = 0; p <= 8; ++p) EXPECT_EQ(f.players[p].units.size(), units[p]) << p;
    // Nature's slot counts in this array too, so index 4 is player 4. The third value is stone and
    // the fourth is gold, an order the game test below relies on.
    EXPECT_EQ(f.players[4].stockpiles, (std::array<int32_t, 4>{650, 400, 223, 120}));
    EXPECT_EQ(f.players[1].stances[4], 3);
    EXPECT_EQ(f.players[4].stances[1], 0);
    int owner = -1;
    const Scenario::Unit* market = Object(f, 10391, &owner);
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(owner, 5);
    EXPECT_EQ(market->type, 84);
    // Positions are fixed point with 32 fraction bits, so 0x8000000000 is 128 and 0x4100000000 is
    // 65. The farm's 0x5D80000000 and 0x6680000000 are 93.5 and 102.5.
    EXPECT_EQ(market->x.raw, 0x8000000000);
    EXPECT_EQ(market->y.raw, 0x4100000000);
    const Scenario::Unit* farm = Object(f, 7556, &owner);
    ASSERT_NE(farm, nullptr);
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(farm->type, 50);
    EXPECT_EQ(farm->x.raw, 0x5D80000000);
    EXPECT_EQ(farm->y.raw, 0x6680000000);
    ASSERT_EQ(f.triggers.size(), 6u);
    const Scenario::Trigger& warning = f.triggers[1];
    EXPECT_EQ(warning.name, "Warning from p4");
    ASSERT_EQ(warning.conditions.size(), 1u);
    const Scenario::Condition& c = warning.conditions[0];
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.amount, 1);
    EXPECT_EQ(c.player, 1);
    // The corners are x 65, y 0 and x 81, y 23, in the file's own tiles. The game test below
    // places its unit inside this area after converting to world axes.
    EXPECT_EQ(c.area, (Scenario::Area{65, 0, 81, 23}));
    ASSERT_EQ(warning.effects.size(), 1u);
    EXPECT_EQ(warning.effects[0].kind, 20);
    EXPECT_EQ(warning.effects[0].string_id, 47018);
    EXPECT_EQ(warning.effects[0].sound_file, "d1a");
    EXPECT_EQ(warning.effects[0].display_time, 10);
    const char* names[] = {"Task p1 Trade units", "Warning from p4", "P4 declares war", "p4 gives up"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f.triggers[i].name, names[i]);

    // Forest bytes of every classic kind, varied elevation, at least 50 of player 1's living units
    // standing free; for the editor: six nature objects, a town centre of player 1, a personality of
    // player 2's own, slopes of one, and no cliff anywhere.
    std::set<uint8_t> forests;
    for (uint8_t t : f.terrain)
        if (t == 10 || (t >= 18 && t <= 21)) forests.insert(t);
    EXPECT_EQ(forests, (std::set<uint8_t>{10, 18, 19, 20, 21}));
    EXPECT_GT(*std::max_element(f.elevation.begin(), f.elevation.end()), 1);
    // Stops one short of the far edges, since each tile is compared with its neighbours at x + 1
    // and y + 1. Height is unsigned, so the form y + 1 < height also holds for a height of 0,
    // where height - 1 would wrap.
    for (uint32_t y = 0; y + 1 < f.height; ++y)
        for (uint32_t x = 0; x + 1 < f.width; ++x) {
            const int e = f.elevation[x + y * f.width];
            ASSERT_LE(std::abs(e - f.elevation[x + 1 + y * f.width]), 1) << x << "," << y;
            ASSERT_LE(std::abs(e - f.elevation[x + (y + 1) * f.width]), 1) << x << "," << y;
        }
    int living = 0, centres = 0;
    for (const Scenario::Unit& u : f.players[1].units) {
        const Core::Rules::UnitRules* rules = Core::Rules::Unit(u.type);
        // Counts units of rule type 70 that are not garrisoned; a garrison number of 0 or more
        // means the unit is inside another object. Units without rules are skipped before the
        // pointer is used.
        living += rules && rules->type == 70 && u.garrison < 0;
        centres += u.type == 109;
    }
    EXPECT_GE(living, 50);
    EXPECT_GE(centres, 1);
    // Fails just when both are empty: either a name or a script is enough to give player 2 a
    // personality.
    EXPECT_FALSE(f.players[2].ai_name.empty() && f.players[2].ai_script.empty());
    EXPECT_NE(f.players[2].ai_script, "; None\n");
    // Unit types 264 to 273 are the cliff pieces, the same range the cliff tests count.
    for (const Scenario::Unit& u : f.players[0].units) EXPECT_FALSE(u.type >= 264 && u.type <= 273) << u.id;
    EXPECT_EQ(Core::Strings::Get(47018).empty(), false);
}

TEST_F(Disc, CampaignsHoldTheFactsTheChecksRead) {
    const Scenario::Campaign cam1 = LoadCampaign(1);
    EXPECT_EQ(cam1.name, "cam1");
    ASSERT_EQ(cam1.members.size(), 6u);
    for (const Scenario::CampaignEntry& m : cam1.members) EXPECT_EQ(m.file_name, m.name + ".scn");
    const Scenario::CampaignStrings s1 = Scenario::StringsOf(cam1);
    EXPECT_EQ(s1.label, 34928);
    EXPECT_EQ(Core::Strings::Get(s1.title), "The Long Road");
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means the text begins with the number.
    EXPECT_EQ(Core::Strings::Get(Scenario::ScenarioString(cam1, 0)).rfind("1. ", 0), 0u);
    EXPECT_EQ(Core::Strings::Get(Scenario::ScenarioString(cam1, 5)).rfind("6. ", 0), 0u);
    // The name field keeps leftover bytes after "cam1" and its zero byte.
    const std::vector<uint8_t> raw = FileBytes(CampaignPath(1));
    ASSERT_GT(raw.size(), 264u);
    // The name starts at byte 4, so its four letters end at byte 7 and the closing zero is byte 8.
    // Bytes 9 to 259 are 251 bytes; fewer than 251 zeros among them means leftovers are present.
    EXPECT_EQ(raw[8], 0);
    EXPECT_NE(std::count(raw.begin() + 9, raw.begin() + 260, uint8_t{0}), 251);

    const Scenario::Campaign cam8 = LoadCampaign(8);
    ASSERT_EQ(cam8.members.size(), 7u);
    EXPECT_EQ(Core::Strings::Get(Scenario::StringsOf(cam8).title), "Tales of the Marches");
    EXPECT_EQ(Core::Strings::Get(Scenario::ScenarioString(cam8, 6)).rfind("7. ", 0), 0u);
    // With the 6 members of the first campaign and the 7 of the last this makes 31, and with the
    // demo the 32 scenarios counted further down.
    EXPECT_EQ(LoadCampaign(2).members.size() + LoadCampaign(3).members.size() + LoadCampaign(4).members.size(), 18u);

    // The first mission, read out of the campaign file.
    const Scenario::File w = Load(CampaignPath(1), 0);
    EXPECT_EQ(w.width, 144u);
    EXPECT_EQ(w.height, 144u);
    const int32_t civ[] = {0, 2, 2, 2, 2, 2, 1};
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(w.players[p].active, 1) << p;
        EXPECT_EQ(w.players[p].civ, civ[p]) << p;
        EXPECT_EQ(w.players[p].human, p == 1) << p;
    }
    EXPECT_EQ(w.players[7].active, 0);
    EXPECT_EQ(w.view_x, 141);
    EXPECT_EQ(w.view_y, 80);
    EXPECT_EQ(w.texts[0].string_id, 44706);
    // Show gets both the text in the file and its string id, and the result has to be the entry of
    // the string table.
    EXPECT_EQ(Scenario::Show(w.texts[0].text, 44706), Core::Strings::Get(44706));
    EXPECT_EQ(w.texts[1].string_id, 44707);
    EXPECT_EQ(Scenario::Show(w.players[1].name, w.players[1].name_id), "Lady Wren's Escort");
    EXPECT_EQ(w.triggers.at(31).name, "Easy difficulty");
    EXPECT_EQ(w.triggers.at(33).name, "You lose 2");
    int owner = -1;
    ASSERT_NE(Object(w, 6817, &owner), nullptr);
    EXPECT_EQ(owner, 1);

    const Scenario::File caravan = Load(CampaignPath(2), 0);
    const std::pair<size_t, const char*> loop[] = {{1, "New units from Egypt"}, {6, "stops p1 camels"}, {7, "Egypt betrays you"}};
    for (const auto& [i, name] : loop) EXPECT_EQ(caravan.triggers.at(i).name, name);

    const Scenario::Campaign cam3 = LoadCampaign(3);
    ASSERT_GE(cam3.members.size(), 2u);
    EXPECT_EQ(cam3.members[1].name, "Mongols_scn2");
    const Scenario::File cliffs = Load(CampaignPath(3), 1);
    int pieces = 0;
    // Cliff pieces belong to nature. Their rotation field holds the frame number as a fixed-point
    // value, so frame 5 has to read as 5.0.
    for (const Scenario::Unit& u : cliffs.players[0].units)
        if (u.type >= 264 && u.type <= 273) {
            ++pieces;
            EXPECT_EQ(u.rotation, Fixed32::FromInt(u.frame)) << u.id;
            EXPECT_EQ(u.state, 2) << u.id;
        }
    EXPECT_EQ(pieces, 218);
}

// The disc as a whole: 32 scenarios of version 1.18, the triggers' totals, only carried kinds, a seat
// script; and every scenario written back by the writer gives its own bytes.
TEST_F(Disc, EveryScenarioIsTheWritersOwnAndTheTotalsAreTheDiscs) {
    // The label of the first entry is compared again below, where the demo is left out of the
    // count of scripts.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> all = {{"DEMO.SCN", FileBytes(kDemo)}};
    for (int n : kCampaigns) {
        const Scenario::Campaign c = LoadCampaign(n);
        for (size_t i = 0; i < c.members.size(); ++i) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(Scenario::ReadCampaignScenario(CampaignPath(n), static_cast<int>(i), bytes));
            all.emplace_back(c.members[i].file_name, std::move(bytes));
        }
    }
    ASSERT_EQ(all.size(), 32u);
    int64_t triggers = 0, conditions = 0, effects = 0, scripts = 0;
    static constexpr int32_t kCarried[] = {1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19};
    for (const auto& [name, bytes] : all) {
        Scenario::File a, b;
        std::string why;
        ASSERT_TRUE(Scenario::Read(bytes, a, &why)) << name << ": " << why;
        EXPECT_EQ(a.version, "1.18") << name;
        // Versions are kept as whole numbers, 120 for 1.20 and 16 for 1.6, so they can be compared
        // exactly.
        EXPECT_EQ(a.body_version_hundredths, 120) << name;
        EXPECT_EQ(a.trigger_version_tenths, 16) << name;
        std::vector<uint8_t> rewritten, inflated, again;
        ASSERT_TRUE(Scenario::Write(a, rewritten, &why)) << name << ": " << why;
        ASSERT_TRUE(Scenario::Read(rewritten, b, &why)) << name << ": " << why;
        EXPECT_TRUE(a == b) << name;
        ASSERT_TRUE(Scenario::Expand(bytes, inflated, &why)) << name << ": " << why;
        ASSERT_TRUE(Scenario::Expand(rewritten, again, &why)) << name << ": " << why;
        // The expanded forms are compared because equal content can be compressed into different
        // bytes. This catches fields which the comparison of the two parsed files would miss.
        EXPECT_TRUE(inflated == again) << name << " written back is not the file read";
        for (const Scenario::Trigger& t : a.triggers) {
            ++triggers;
            for (const Scenario::Condition& c : t.conditions) {
                ++conditions;
                EXPECT_NE(std::find(std::begin(kCarried), std::end(kCarried), c.kind), std::end(kCarried)) << name << " condition " << c.kind;
            }
            for (const Scenario::Effect& e : t.effects) {
                ++effects;
                // Kinds 1 to 21 and 23 are accepted; 22 in between is not.
                EXPECT_TRUE((e.kind >= 1 && e.kind <= 21) || e.kind == 23) << name << " effect " << e.kind;
            }
        }
        // Adds one for each seat with a script, over the campaign members alone.
        if (name != "DEMO.SCN")
            for (int p = 1; p <= 8; ++p) scripts += !a.players[p].ai_script.empty();
    }
    EXPECT_EQ(triggers, 576);
    EXPECT_EQ(conditions, 570);
    EXPECT_EQ(effects, 1202);
    EXPECT_GE(scripts, 1);

    // The first campaign, written again from its members, is its file once its name field is cleared.
    const Scenario::Campaign cam1 = LoadCampaign(1);
    std::vector<Scenario::CampaignScenario> members;
    for (size_t i = 0; i < cam1.members.size(); ++i) {
        Scenario::CampaignScenario m{cam1.members[i].name, cam1.members[i].file_name, {}};
        ASSERT_TRUE(Scenario::ReadCampaignScenario(CampaignPath(1), static_cast<int>(i), m.bytes));
        members.push_back(std::move(m));
    }
    std::vector<uint8_t> raw = FileBytes(CampaignPath(1));
    // Clears the name field behind the name: for "cam1" that is bytes 8 to 259, which include the
    // leftovers checked above. The rest of the file must then match byte for byte.
    for (size_t k = cam1.name.size() + 4; k <= 259 && k < raw.size(); ++k) raw[k] = 0;
    EXPECT_TRUE(Scenario::CampaignBytes(cam1.name, members) == raw);
}

TEST_F(Disc, GeneratedAgainGivesTheSameFiles) {
    const std::filesystem::path again = fm_test::TestFolder() / "disc";
    ASSERT_EQ(SampleDisc::Write(again.string()), "");
    std::vector<std::string> files = {SampleDisc::kDemoPath};
    for (int n : kCampaigns) files.push_back(std::string(SampleDisc::kCampaignFolder) + "/cam" + std::to_string(n) + ".cpn");
    // The generated files have the same relative paths below both folders, so one list serves for
    // both sides. Whole contents are compared, so dates or unseeded random values in the generator
    // would fail here.
    for (const std::string& f : files) EXPECT_TRUE(FileBytes((again / f).string()) == FileBytes(kSamples + "/" + f)) << f;
}

TEST_F(Disc, DemoGamePlaysItsTriggers) {
    Game g(kDemo, -1);
    ASSERT_TRUE(g.ok);
    // These read the setup as the scenario gave it. The game itself runs without computer players,
    // because the constructor cleared the flags in its own copy.
    EXPECT_EQ(g.setup.players[1].computer, 0);
    EXPECT_EQ(g.setup.players[2].computer, 1);
    EXPECT_EQ(g.setup.players[5].computer, 1);
    EXPECT_EQ(g.setup.players[6].present, 0);
    EXPECT_EQ(g.setup.players[4].civilisation, 5);
    EXPECT_EQ(g.setup.players[1].starting_age, 4);
    EXPECT_EQ(g.setup.map_tiles, 168);
    const Scenario::File file = Load(kDemo, -1);
    const Physics::Grid& grid = g.world->grid;
    ASSERT_EQ(grid.width, 168);
    int fileForest = 0, gridForest = 0;
    // The file knows five forest bytes and the world one forest terrain, so the totals have to
    // agree after the conversion.
    for (uint8_t t : file.terrain) fileForest += t == 10 || (t >= 18 && t <= 21);
    for (const Physics::Tile& t : grid.tiles) gridForest += t.terrain == Core::TerrainType::Forest;
    EXPECT_GT(fileForest, 0);
    EXPECT_EQ(gridForest, fileForest);
    int elevation = 0;
    for (int y = 0; y < 168; ++y)
        for (int x = 0; x < 168; ++x) elevation += grid.GetTile(x, y).elevation == file.elevation[static_cast<size_t>(x * 168 + (167 - y))];
    EXPECT_EQ(elevation, 168 * 168);
    // Nature and the five active players; each of their objects must have its entry in the list
    // that maps file ids to entities.
    size_t units = 0;
    for (int p = 0; p <= 5; ++p) units += file.players[p].units.size();
    EXPECT_EQ(T::Read(g.r())->placed.size(), units);
    // Compares exactly, without tolerance: 4294967296 is 2 to the power of 32, the scale of
    // Fixed32, and the whole and half tiles used here are exact in a double. An id without an
    // entity or position gives false.
    const auto at = [&](int32_t id, double x, double y) {
        const ECS::Entity e = T::EntityOf(g.r(), id);
        const C::Transform* t = e == ECS::kNull ? nullptr : g.r().TryGet<C::Transform>(e);
        return t && t->position.x.raw == static_cast<int64_t>(x * 4294967296.0) && t->position.y.raw == static_cast<int64_t>(y * 4294967296.0);
    };
    EXPECT_TRUE(at(7556, 102.0, 74.0));
    // The market lies at 128, 65 in the file and stands at 65 and 168 - 128 = 40, with no half
    // tile taken off. The farm at 93.5, 102.5 loses half a tile on both axes and stands at 102,
    // 74.
    EXPECT_TRUE(at(10391, 65.0, 40.0));
    int checked = 0;
    for (const Scenario::Unit& u : file.players[1].units) {
        const Core::Rules::UnitRules* rules = Core::Rules::Unit(u.type);
        // Takes the first 50 free-standing units of rule type 70. The count is checked after the
        // loop, so finding fewer fails instead of passing quietly.
        if (!rules || rules->type != 70 || u.garrison >= 0 || checked == 50) continue;
        ++checked;
        EXPECT_TRUE(at(u.id, u.y.raw / 4294967296.0 - 0.5, 167.5 - u.x.raw / 4294967296.0)) << u.id;
    }
    EXPECT_EQ(checked, 50);
    const ECS::Players::Player* vale = ECS::Players::Find(g.r(), 4);
    ASSERT_NE(vale, nullptr);
    EXPECT_EQ(ECS::Players::Resource(*vale, 0), Fixed32::FromInt(650));
    // The file's stone is the world's stone: a swapped mapping would start the realm with 223 gold.
    EXPECT_EQ(ECS::Players::Resource(*vale, ECS::Players::Slots::kStone), Fixed32::FromInt(223));
    EXPECT_EQ(ECS::Players::Resource(*vale, ECS::Players::Slots::kGold), Fixed32::FromInt(120));
    EXPECT_EQ(ECS::Techs::Age(g.r(), 2), 3);
    EXPECT_EQ(ECS::Techs::Age(g.r(), 3), 0);
    EXPECT_EQ(ECS::Techs::Age(g.r(), 5), 2);
    // Stances have a direction: player 1 holds 3 towards player 4, while player 4 holds 0 towards
    // player 1 until the third trigger changes it.
    EXPECT_EQ(ECS::Diplomacy::StanceOf(g.r(), 1, 4), 3);
    EXPECT_EQ(ECS::Diplomacy::StanceOf(g.r(), 4, 1), 0);
    EXPECT_FALSE(ECS::Techs::Researched(g.r(), 4, 140));

    // After this wait the first trigger has fired and switched itself off, while triggers 1 and 2
    // are armed and still waiting for a unit of player 1 in their area.
    g.Steps(124);
    EXPECT_EQ(g.Fired(0), 1);
    EXPECT_EQ(g.On(0), 0);
    EXPECT_TRUE(ECS::Techs::Researched(g.r(), 4, 140));
    bool trading = false;
    g.r().View<C::Trader, C::Owner>().Each([&](ECS::Entity, const C::Trader&, const C::Owner& o) { trading = trading || o.player == 1; });
    EXPECT_TRUE(trading);
    EXPECT_TRUE(g.On(1) && g.On(2) && !g.Fired(1) && !g.Fired(2));

    // World position 10, 97 is near x 70.5 and y 10.5 in the file, inside the area from 65, 0 to
    // 81, 23 that the second trigger watches.
    ECS::Units::Spawn(g.r(), 83, 1, {Fixed32::FromInt(10), Fixed32::FromInt(97)});
    g.Steps(124);
    EXPECT_EQ(g.Fired(1), 1);
    EXPECT_TRUE(g.Shown(47018, "d1a", 1));
    EXPECT_EQ(g.Fired(2), 1);
    EXPECT_EQ(ECS::Diplomacy::StanceOf(g.r(), 4, 1), 3);
    bool marching = false;
    g.r().View<C::Path, C::Owner, C::Transform>().Each([&](ECS::Entity, const C::Path& p, const C::Owner& o, const C::Transform&) {
        // The squares need 128 bits: at a distance of 100 tiles the raw value is about 4.3e11 and
        // its square about 1.8e23, far beyond 64 bits. Shifting by 32 restores the scale, so the
        // limit of 4 means within 2 tiles of the target.
        const __int128 dx = p.destination.x.raw - Fixed32::FromInt(17).raw, dy = p.destination.y.raw - Fixed32::FromInt(82).raw;
        marching = marching || (o.player == 4 && p.destinationSet && ((dx * dx) >> 32) + ((dy * dy) >> 32) <= Fixed32::FromInt(4).raw);
    });
    EXPECT_TRUE(marching);
    EXPECT_TRUE(g.On(3) && !g.Fired(3));

    // Saved and loaded, the scenario game goes on in step with the one never stopped.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Save::Write(*g.world, bytes));
    auto loaded = std::make_unique<ECS::Simulation>();
    std::string why;
    ASSERT_TRUE(Save::Read(*loaded, bytes, &why)) << why;
    ASSERT_NE(T::Read(loaded->registry), nullptr);
    EXPECT_EQ(T::Read(loaded->registry)->placed.size(), T::Read(g.r())->placed.size());
    // Runs both worlds for 186 updates side by side and compares digests at k = 0, 30 and so on up
    // to 180. The first comparison comes after one update, so a state lost in saving shows early.
    for (int k = 0; k <= 185; ++k) {
        g.world->Update(16);
        loaded->Update(16);
        if (k % 30 == 0) ASSERT_EQ(ECS::Digest::Of(g.r()), ECS::Digest::Of(loaded->registry)) << k;
    }
}

TEST_F(Disc, FirstMissionPlaysOnThreeDifficulties) {
    // Difficulty 2 must leave the group in place, 4 must remove it, and 3 must remove it and then
    // goes on through the rest of the mission. It comes last, as it has the longest checks.
    for (int difficulty : {2, 4, 3}) {
        Game g(CampaignPath(1), 0, false, difficulty);
        ASSERT_TRUE(g.ok);
        // Counted before the first step, because two updates are enough for trigger 31 to clear
        // the area.
        const int before = g.In(2, 65, 62, 69, 65);
        EXPECT_GT(before, 0);
        ASSERT_FALSE(g.world->starts.empty());
        // The file's view of 141, 80 on a map 144 tiles wide becomes x 80 and y 143 - 141 = 2 in
        // the world.
        EXPECT_EQ(g.world->starts.front(), (std::pair<int, int>{80, 2}));
        EXPECT_FALSE(ECS::Techs::Researched(g.r(), 1, 374));
        g.Steps(2);
        const int after = g.In(2, 65, 62, 69, 65);
        if (difficulty == 2) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(g.Fired(31), 0);
            continue;
        }
        EXPECT_EQ(after, 0) << difficulty;
        EXPECT_EQ(g.Fired(31), 1) << difficulty;
        if (difficulty != 3) continue;
        g.Steps(124);
        // Brackets the moment of firing: trigger 18 is still waiting after 126 updates in all, a
        // time of 2016, and has fired after 250, a time of 4000.
        EXPECT_EQ(g.Fired(18), 0);
        g.Steps(124);
        EXPECT_EQ(g.Fired(18), 1);
        EXPECT_TRUE(ECS::Techs::Researched(g.r(), 1, 374) && ECS::Techs::Researched(g.r(), 1, 375));
        EXPECT_EQ(g.On(25), 1);
        const ECS::Entity hero = T::EntityOf(g.r(), 6817);
        ASSERT_NE(hero, ECS::kNull);
        // The hero's death is what trigger 13 waits for. That trigger shows its message and arms
        // trigger 33, and the game is not over until trigger 33 fires later.
        ECS::Mortality::Kill(g.r(), g.world->grid, hero);
        g.Steps(124);
        EXPECT_EQ(g.Fired(13), 1);
        EXPECT_TRUE(g.Shown(44722, "j1n", 13));
        EXPECT_EQ(g.On(33), 1);
        ASSERT_NE(ECS::Victory::Read(g.r()), nullptr);
        EXPECT_EQ(ECS::Victory::Read(g.r())->gameOver, 0);
        g.Steps(496);
        const ECS::Victory::State* v = ECS::Victory::Read(g.r());
        EXPECT_EQ(g.Fired(33), 1);
        EXPECT_EQ(v->gameOver, 1);
        // The masks have one bit for each player number: 2 is player 1, and 0x44 is 0x04 + 0x40,
        // players 2 and 6. Other bits may be set as well.
        EXPECT_TRUE(v->defeated & 2);
        EXPECT_EQ(v->winners & 0x44, 0x44);
    }
}

// The host that marches on player 1 camps away from its own town and sets out after three minutes for
// every enemy town the member asks burned, as its hints say: with two towns apart the rams walked to the
// second while the host already razed player 1's town centre.
TEST_F(Disc, TheHostCampsApartAndGivesThreeMinutesAnEnemyTown) {
    struct Case {
        int campaign, member;
        const char* name;
        int minutes;
    };
    // Three minutes for each enemy town: members with 6 ask for two towns, those with 3 for one.
    const Case cases[] = {
        {2, 0, "Caravan_scn1", 6}, {3, 1, "Mongols_scn2", 6}, {2, 1, "Caravan_scn2", 3}, {3, 0, "Mongols_scn1", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scenario::File f = Load(CampaignPath(c.campaign), c.member);
        const Scenario::Trigger* march = nullptr;
        for (const Scenario::Trigger& t : f.triggers)
            if (t.name.ends_with(" marches")) march = &t;
        ASSERT_NE(march, nullptr);
        ASSERT_EQ(march->conditions.size(), 1u);
        EXPECT_EQ(march->conditions[0].kind, 10);
        // The timer counts seconds, so 6 minutes have to be stored as 360.
        EXPECT_EQ(march->conditions[0].timer, c.minutes * 60);
        EXPECT_NE(f.texts[1].text.find("After " + std::to_string(c.minutes) + " minutes"), std::string::npos) << f.texts[1].text;
        // The first effect of kind 12 carries the ids of the marching units, and the first of
        // these gives both the owner and the place of the camp.
        const auto host = std::find_if(march->effects.begin(), march->effects.end(), [](const Scenario::Effect& e) { return e.kind == 12; });
        ASSERT_NE(host, march->effects.end());
        ASSERT_FALSE(host->selected.empty());
        int owner = -1;
        const Scenario::Unit* first = Object(f, host->selected.front(), &owner);
        ASSERT_NE(first, nullptr);
        int centres = 0;
        for (const Scenario::Unit& u : f.players[static_cast<size_t>(owner)].units) {
            if (u.type != 109) continue;
            ++centres;
            // Drops the fraction to get whole tiles. The squared distance must exceed 144, so a
            // town centre 12 tiles straight away fails and one at 12 and 1 passes with 145.
            const int64_t dx = (u.x - first->x).raw >> 32, dy = (u.y - first->y).raw >> 32;
            EXPECT_GT(dx * dx + dy * dy, 12 * 12) << "the host camps in its own town";
        }
        // Also guards the loop above, which would check no distance at all if the owner had no
        // town centre.
        EXPECT_EQ(centres, 1);
    }
}

TEST_F(Disc, CaravanLoopMakesACamelASecond) {
    Game g(CampaignPath(2), 0);
    ASSERT_TRUE(g.ok);
    // The scenario may start with units of this type, so the growth is measured against this
    // count.
    const int before = g.Count(1, 329);
    // The two units are put where triggers wait for player 1; triggers 7 and 0 must have fired
    // after the next 186 updates.
    ECS::Units::Spawn(g.r(), 38, 1, {Fixed32::FromInt(80), Fixed32::FromInt(133)});
    ECS::Units::Spawn(g.r(), 38, 1, {Fixed32::FromInt(55), Fixed32::FromInt(43)});
    g.Steps(186);
    EXPECT_TRUE(g.Fired(7) && g.Fired(0) && g.On(1) && !g.Fired(1));
    g.Steps(310);
    EXPECT_TRUE(g.Fired(1) && g.On(5) && g.On(6));
    g.Steps(1550);
    EXPECT_EQ(g.Fired(6), 1);
    EXPECT_EQ(g.On(5), 0);
    // By now trigger 6 has fired and trigger 5 is off, so the number made no longer depends on
    // when it is read. One unit either way is allowed for the update in which the loop stops.
    const int made = g.Count(1, 329) - before;
    EXPECT_TRUE(made == 20 || made == 21) << made;
}

// The cliffs of Mongols_scn2 as the game lays them: every piece one of the table's, standing on its
// place in its cell, one to a cell, each side's link met by its neighbour's.
TEST_F(Disc, CliffCountryIsLaidAsJoinedCliffs) {
    Game g(CampaignPath(3), 1);
    ASSERT_TRUE(g.ok);
    const int H = g.world->grid.height;
    // Keyed by cell row and column, so a neighbour is found by adding one to either.
    std::map<std::pair<int64_t, int64_t>, const Core::Cliffs::Piece*> cells;
    int pieces = 0;
    g.r().View<C::Identity, C::Transform, C::Sprite>().Each([&](ECS::Entity, const C::Identity& id, const C::Transform& t, const C::Sprite& s) {
        if (id.unit < 264 || id.unit > 273) return;
        ++pieces;
        const Core::Cliffs::Piece* piece = nullptr;
        // A piece can be drawn by either of two pairs of unit and frame, and the first entry of
        // the table that matches is taken.
        for (const Core::Cliffs::Piece& p : Core::Cliffs::kPieces)
            if (!piece && ((p.unit == id.unit && p.frame == s.fixedFrame) || (p.secondUnit == id.unit && p.secondFrame == s.fixedFrame))) piece = &p;
        // An assertion in the lambda leaves just this call; the remaining pieces are still visited
        // and the test goes on.
        ASSERT_NE(piece, nullptr) << id.unit << " frame " << s.fixedFrame;
        // Counts in half tiles, with y turned back to the file's direction. On a map of height
        // 120, position 10.5, 20 gives cx = 21 + 1 = 22 and cy = 240 - 40 - 1 = 199. A cell is 6
        // half tiles wide, so this is column 3, offset 4, and row 33, offset 1.
        const int64_t cx = (t.position.x.raw * 2 >> 32) + 1, cy = 2 * H - (t.position.y.raw * 2 >> 32) - 1;
        EXPECT_EQ(cy % 6, piece->rowOffset);
        EXPECT_EQ(cx % 6, piece->columnOffset);
        // emplace reports false if the cell is taken, which catches two pieces in one place.
        EXPECT_TRUE(cells.emplace(std::pair{cy / 6, cx / 6}, piece).second);
    });
    EXPECT_EQ(pieces, 218);
    // The sides go round in order: next row, next column, previous row, previous column. The
    // opposite of side d is therefore (d + 2) % 4, so side 3 meets side 1.
    const int dr[] = {1, 0, -1, 0}, dc[] = {0, 1, 0, -1};
    for (const auto& [cell, piece] : cells)
        for (int d = 0; d < 4; ++d) {
            // A key of 0 means that the cliff does not continue on this side, so no neighbour is
            // needed.
            if (piece->key[static_cast<size_t>(d)] == 0) continue;
            const auto it = cells.find({cell.first + dr[d], cell.second + dc[d]});
            ASSERT_NE(it, cells.end()) << cell.first << "," << cell.second << " side " << d;
            EXPECT_EQ(it->second->key[static_cast<size_t>((d + 2) % 4)], piece->key[static_cast<size_t>(d)]);
        }
}

// Every scenario of the disc can be won and lost: a trigger makes player 1 the winner on conditions that
// name objects of the file, and one makes another player the winner (the lone rider alone has none);
// a deadline of minutes is told in the instructions.
TEST_F(Disc, EveryMissionCanBeWonAndLost) {
    std::vector<std::pair<std::string, Scenario::File>> all = {{"DEMO.SCN", Load(kDemo, -1)}};
    for (int n : kCampaigns) {
        const Scenario::Campaign c = LoadCampaign(n);
        for (size_t i = 0; i < c.members.size(); ++i) all.emplace_back(c.members[i].name, Load(CampaignPath(n), static_cast<int>(i)));
    }
    // Tells whether a trigger declares a winner through an effect of kind 13: player 1 if one is
    // true, any other player if it is false.
    const auto declares = [](const Scenario::Trigger& t, bool one) {
        for (const Scenario::Effect& e : t.effects)
            if (e.kind == 13 && (e.source_player == 1) == one) return true;
        return false;
    };
    for (const auto& [name, f] : all) {
        SCOPED_TRACE(name);
        bool won = false, lost = false, deadline = false;
        for (const Scenario::Trigger& t : f.triggers) {
            // A trigger without conditions is left out, since the loop below would find nothing
            // wrong with it and count it as a fair win.
            if (declares(t, true) && !t.conditions.empty()) {
                bool named = true;
                // Accepts two kinds of condition: kind 5 for player 1 with an area set, or kind 6
                // with an object found in the file. One condition of another kind rules the
                // trigger out.
                for (const Scenario::Condition& c : t.conditions)
                    named = named && (c.kind == 5 ? c.player == 1 && c.area.x0 >= 0 : c.kind == 6 && Object(f, c.object) != nullptr);
                won = won || named;
            }
            if (declares(t, false)) lost = true;
            // A deadline is a trigger whose single condition is a timer and which makes another
            // player the winner.
            deadline = deadline || (declares(t, false) && t.conditions.size() == 1 && t.conditions[0].kind == 10);
        }
        EXPECT_TRUE(won);
        // Compares in both directions: the named member must have no such trigger, and all the
        // others must have one.
        EXPECT_EQ(lost, name != "Marches_scn2");
        if (deadline) {
            const std::string told = Scenario::Show(f.texts[0].text, f.texts[0].string_id);
            EXPECT_NE(told.find("minutes"), std::string::npos) << told;
        }
    }
}

TEST_F(Disc, LoneRiderIsNotWonByConquest) {
    Game g(CampaignPath(8), 1);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.setup.players[1].present, 1);
    // With no second player there is nobody left to conquer, so a conquest rule would end this
    // game at once. The steps below give it time to do so.
    EXPECT_EQ(g.setup.players[2].present, 0);
    g.Steps(186);
    ASSERT_NE(ECS::Victory::Read(g.r()), nullptr);
    EXPECT_EQ(ECS::Victory::Read(g.r())->gameOver, 0);
}

// Every member starts with its computer players: all its objects placed, its objectives shown, its seats'
// own scripts compiled; a few seconds of play end nobody's game.
TEST_F(Disc, EveryMissionStartsWithItsComputerPlayers) {
    for (int n : kCampaigns) {
        const Scenario::Campaign c = LoadCampaign(n);
        for (size_t i = 0; i < c.members.size(); ++i) {
            SCOPED_TRACE(c.members[i].file_name);
            const Scenario::File file = Load(CampaignPath(n), static_cast<int>(i));
            Game g(CampaignPath(n), static_cast<int>(i), true);
            ASSERT_TRUE(g.ok);
            // Nature's objects are placed in any case, those of a player just when the seat is
            // active.
            size_t objects = file.players[0].units.size();
            for (int p = 1; p <= 8; ++p)
                if (file.players[p].active) objects += file.players[p].units.size();
            EXPECT_EQ(T::Read(g.r())->placed.size(), objects);
            EXPECT_FALSE(T::Objectives(g.r()).empty());
            const AI::Brains* brains = g.r().Ctx().Find<AI::Brains>();
            ASSERT_NE(brains, nullptr);
            for (const AI::Brain& b : brains->brains) {
                // Seats without a script in the file are skipped, as the checks concern scripts
                // the scenario brings along.
                if (file.players[b.seat].ai_script.empty()) continue;
                ASSERT_FALSE(b.program.files.empty());
                EXPECT_EQ(b.program.files.front(), "scenario");
                EXPECT_FALSE(b.program.rules.empty());
                // The message reads the first error, which exists whenever the check fails; the
                // streamed part is not evaluated when it passes.
                EXPECT_TRUE(b.program.errors.empty()) << b.program.errors.front();
            }
            g.Steps(186);
            // The computer players may have left commands in the shared queue, so they are removed
            // before the next game.
            Core::CommandQueue::Get().PopAllCommands();
            EXPECT_EQ(ECS::Victory::Read(g.r())->gameOver, 0);
        }
    }
}

// The top bar reads a seat's people over its room: no mission's human seat starts without a roof (its
// first screen would say "19/0"), and the first mission's escort, which can build none, has room for all.
TEST_F(Disc, EveryMissionHousesItsPlayersPeople) {
    for (int n : kCampaigns) {
        const Scenario::Campaign c = LoadCampaign(n);
        for (size_t i = 0; i < c.members.size(); ++i) {
            SCOPED_TRACE(c.members[i].file_name);
            Game g(CampaignPath(n), static_cast<int>(i));
            ASSERT_TRUE(g.ok);
            for (uint8_t p = 1; p <= 8; ++p) {
                // Setup still marks the computer seats although the game runs without them, so
                // this leaves the human seats alone.
                if (!g.setup.players[p].present || g.setup.players[p].computer) continue;
                const int used = ECS::Population::Used(g.r(), p), room = ECS::Population::Capacity(g.r(), p);
                // The braces turn the player number into an int; as a uint8_t it would be printed
                // as a character.
                EXPECT_GT(used, 0) << "player " << int{p};
                EXPECT_GT(room, 0) << "player " << int{p};
                // Room for everybody is demanded in the first mission alone; elsewhere a seat may
                // start with more people than room, as long as it has some.
                if (n == 1 && i == 0) EXPECT_GE(room, used) << "player " << int{p};
            }
        }
    }
}

} // namespace
