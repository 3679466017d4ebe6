// The game start: the first acts before the map, every seat's starting town, team mates' sight, the
// context check, and that one setup always makes one world.
#include "tests/sim/buildings/BuildingWorld.h"

#include "core/ConfigManager.h"
#include "core/Random.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/sight/Vision.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using BuildingTest::At;
using Core::Fixed32;
using ECS::Entity;
namespace C = ECS::Components;

// Ids come from the shared ConfigManager, so they depend on the data the fixture's SetUp loaded.
// Calling this before that load would look names up in other data.
int32_t StartId(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

// Slot 0 is marked present in addition to the requested players, who take slots 1 to players.
// Seats(4) therefore fills five slots, and the rest keep their defaults, including team and
// colour.
Core::GameSetup Seats(int players, int tiles = 120) {
    Core::GameSetup setup;
    setup.map_tiles = tiles;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= players; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    return setup;
}

// The corners of a 120-tile map, one per seat.
const std::vector<std::pair<int, int>> kCorners = {{24, 24}, {96, 96}, {24, 96}, {96, 24}};

// A world started on the flat grass map its grid is after the start's resize.
struct Started {
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    bool ok = false;
    // FinishStart runs only if BeginStart succeeded, so a refused setup leaves ok false and no
    // towns. Output is captured and dropped. Since googletest permits one stdout capture at a
    // time, no Started may be built while a test is already capturing stdout.
    explicit Started(const Core::GameSetup& setup, std::vector<std::pair<int, int>> starts = kCorners) {
        testing::internal::CaptureStdout();
        ok = sim->BeginStart(setup) && sim->FinishStart(std::move(starts));
        testing::internal::GetCapturedStdout();
    }
    ECS::Registry& r() { return sim->registry; }
    // Owned units of the unit id, in creation order (ascending index: a fresh world reuses nothing).
    std::vector<Entity> Of(uint8_t player, int32_t unit) {
        std::vector<Entity> out;
        r().View<C::Identity, C::Owner>().Each([&](Entity e, C::Identity& id, C::Owner& owner) {
            if (id.unit == unit && owner.player == player) out.push_back(e);
        });
        // The view promises no particular order, so the result is sorted by raw identifier to let
        // callers rely on creation order.
        std::sort(out.begin(), out.end(), [](Entity a, Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
        return out;
    }
    C::Vector2D Pos(Entity e) { return r().Get<C::Transform>(e).position; }
};

class Start : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test looks up ids without its
    // data.
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

TEST_F(Start, EverySeatGetsItsTownWithVillagersRoundTheCentreFacingTheirAimPoints) {
    Started w(Seats(4));
    ASSERT_TRUE(w.ok);
    for (uint8_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE(int(p));
        // Players count from 1 and corners from 0, hence p - 1: player 2 belongs at (96, 96).
        const auto [sx, sy] = kCorners[p - 1];
        const std::vector<Entity> centres = w.Of(p, StartId("RTWC"));
        ASSERT_EQ(centres.size(), 1u);
        const C::Vector2D c = w.Pos(centres[0]);
        // The shift drops the 32 fractional bits, so a centre standing at 24.5 still counts as
        // tile 24. An exact comparison would depend on how the footprint is aligned.
        EXPECT_EQ(c.x.raw >> 32, sx);
        EXPECT_EQ(c.y.raw >> 32, sy);
        EXPECT_TRUE(w.r().Get<C::Building>(centres[0]).complete);

        // Villagers alternate male, female, in creation order; their number is the civilisation's.
        const int count = int(ECS::Players::Resource(*ECS::Players::Find(w.r(), p), 84).raw >> 32);
        // Guards the checks below: with a count of zero the loop over villagers would run no
        // assertions and pass.
        ASSERT_GE(count, 3);
        std::vector<Entity> villagers;
        w.r().View<C::Identity, C::Owner>().Each([&](Entity e, C::Identity& id, C::Owner& owner) {
            // Both kinds go into one list, because the alternation and the count concern them
            // together, while Of filters by a single unit id.
            if (owner.player == p && (id.unit == StartId("VMBAS") || id.unit == StartId("VFBAS"))) villagers.push_back(e);
        });
        std::sort(villagers.begin(), villagers.end(),
                  [](Entity a, Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
        ASSERT_EQ(int(villagers.size()), count);

        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r()), c, StartId("RTWC"));
        const Fixed32 reach = Fixed32::FromRaw(0x180000000);
        // The side each of the first five faces: aims (x-8, y+8), (x+9, y+8), (x+10, y-8), (x-5, y-8), (x-4, y+8).
        const int side[5][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w.r().Get<C::Identity>(villagers[i]).unit, StartId(i % 2 == 0 ? "VMBAS" : "VFBAS"));
            const C::Vector2D v = w.Pos(villagers[i]);
            // On the outline of the footprint's box grown by 1.5 tiles.
            const bool onX = v.x == box.minX - reach || v.x == box.maxX + reach;
            const bool onY = v.y == box.minY - reach || v.y == box.maxY + reach;
            EXPECT_TRUE(onX || onY);
            // The edge test alone would accept a point on an edge's line far beyond the corner.
            // These bounds confine it to the grown box itself.
            EXPECT_TRUE(v.x >= box.minX - reach && v.x <= box.maxX + reach);
            EXPECT_TRUE(v.y >= box.minY - reach && v.y <= box.maxY + reach);
            if (i < 5) {
                // Only the side of the centre is compared, as both expressions are booleans. For
                // the first villager, side (-1, 1) means x not above the centre's and y above it.
                EXPECT_EQ(v.x > c.x, side[i][0] > 0);
                EXPECT_EQ(v.y > c.y, side[i][1] > 0);
            }
            for (int j = 0; j < i; ++j) {
                const C::Vector2D o = w.Pos(villagers[j]);
                // Dropping 16 of the 32 fractional bits makes room for the squares: one tile is
                // 65536 here, and its square is 2^32. With full raw values a single tile squared
                // would be 2^64 and overflow int64_t.
                const int64_t dx = (v.x - o.x).raw >> 16, dy = (v.y - o.y).raw >> 16;
                // 0x8CCCCCCC is about 0.55 tile. After the shift it is 36044, and comparing
                // squares avoids a root.
                const int64_t least = Fixed32::FromRaw(0x8CCCCCCC).raw >> 16;
                EXPECT_GE(dx * dx + dy * dy, least * least) << "too close to villager " << j;
            }
        }
        EXPECT_EQ(w.Of(p, StartId("SCOUT")).size(), 1u);
        // Regicide is off in this setup, so neither the king nor its castle may appear.
        EXPECT_TRUE(w.Of(p, StartId("KINGX")).empty());
        EXPECT_TRUE(w.Of(p, StartId("CSTL")).empty());
    }
}

TEST_F(Start, RegicidePlacesTheCastleOnTheNearestRingAndTheKingEvenWithoutOne) {
    Core::GameSetup setup = Seats(1);
    setup.regicide = 1;
    setup.scout_unit = "";
    {
        Started w(setup, {{60, 60}});
        ASSERT_TRUE(w.ok);
        const std::vector<Entity> castles = w.Of(1, StartId("CSTL"));
        ASSERT_EQ(castles.size(), 1u);
        // Where a castle placed by hand on (53, 53) stands.
        ECS::Simulation hand;
        testing::internal::CaptureStdout();
        // This world stops after BeginStart, so it has the same grid and data but no town. A
        // castle placed on it directly yields the expected position without repeating the
        // footprint's rounding in the test.
        ASSERT_TRUE(hand.BeginStart(setup));
        testing::internal::GetCapturedStdout();
        // 53 is 60 - 7, the corner of the nearest ring around the start tile (60, 60).
        const Entity expected = ECS::Buildings::Place(hand.registry, hand.grid, StartId("CSTL"), 1, 53, 53, true);
        ASSERT_NE(expected, ECS::kNull);
        EXPECT_EQ(w.Pos(castles[0]), hand.registry.Get<C::Transform>(expected).position);
        EXPECT_EQ(w.Of(1, StartId("KINGX")).size(), 1u);
        EXPECT_TRUE(w.Of(1, StartId("SCOUT")).empty());
    }
    {
        // Water from five tiles out: every castle footprint of the rings 7 to 16 gets wet.
        ECS::Simulation sim;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(sim.BeginStart(setup));
        // The terrain is changed between the two halves of the start, which is why this block does
        // not use Started. Land remains where both distances are at most 4, the tiles 56 to 64 on
        // each axis.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (std::max(std::abs(x - 60), std::abs(y - 60)) >= 5) sim.grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
        // The tiles were rewritten behind the grid's earlier state, so it is told of the change
        // before FinishStart looks for places to stand.
        sim.grid.WalkabilityChanged();
        // Finding no room for a castle must not fail the start: it still returns true and places
        // the king.
        ASSERT_TRUE(sim.FinishStart({{60, 60}}));
        testing::internal::GetCapturedStdout();
        int castles = 0, kings = 0;
        sim.registry.View<C::Identity>().Each([&](Entity, C::Identity& id) {
            // The comparison adds 0 or 1. All identities are counted, whoever owns them, so a
            // castle given to another player would show too.
            castles += id.unit == StartId("CSTL");
            kings += id.unit == StartId("KINGX");
        });
        EXPECT_EQ(castles, 0);
        EXPECT_EQ(kings, 1);
    }
}

TEST_F(Start, SeatsBeyondTheStartTilesGetNoUnits) {
    Started w(Seats(3), {{30, 30}, {90, 90}});
    // Three seats with two start tiles is an accepted start, not a refusal; the extra seat simply
    // stays empty.
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.Of(1, StartId("RTWC")).size(), 1u);
    EXPECT_EQ(w.Of(2, StartId("RTWC")).size(), 1u);
    int third = 0;
    // Counts anything player 3 owns, so a stray villager or scout is caught as well as a town
    // centre.
    w.r().View<C::Owner>().Each([&](Entity, C::Owner& o) { third += o.player == 3; });
    EXPECT_EQ(third, 0);
}

TEST_F(Start, TeamMatesBeginWithEachOthersHomeGroundExploredTeamZeroDoesNot) {
    Core::GameSetup setup = Seats(4);
    // Only players 1 and 2 share a team. Players 3 and 4 keep the default team 0, which must not
    // bind them together.
    setup.players[1].team = 1;
    setup.players[2].team = 1;
    Started w(setup);
    ASSERT_TRUE(w.ok);
    // The first argument counts players from 1, the second corners from 0. explored(1, 1)
    // therefore asks whether player 1 knows player 2's ground at (96, 96).
    const auto explored = [&](uint8_t p, int seat) {
        return ECS::Vision::Explored(w.r(), p, kCorners[seat].first, kCorners[seat].second);
    };
    EXPECT_TRUE(explored(1, 1));
    EXPECT_TRUE(explored(2, 0));
    for (uint8_t p = 1; p <= 4; ++p) EXPECT_TRUE(explored(p, p - 1));
    // Players 3 and 4 are checked in both directions, then a pair with only one side on a team: 3
    // looking at player 1's corner and 1 looking at player 3's.
    EXPECT_FALSE(explored(3, 3));
    EXPECT_FALSE(explored(4, 2));
    EXPECT_FALSE(explored(3, 0));
    EXPECT_FALSE(explored(1, 2));
}

TEST_F(Start, TheFirstActsSeedTheWorldDropEarlierCommandsAndRefuseWhatCannotStart) {
    Core::GameSetup setup = Seats(2);
    setup.seed = 7;
    ECS::Simulation sim;
    // Queued before Init on purpose: the start must empty the inbox, or an old order could reach
    // an entity of the new world that happens to carry identifier 0.
    sim.inbox.PushCommand(Core::MoveCommand{0, Fixed32::FromInt(3), Fixed32::FromInt(3), 1});
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sim.Init(setup));
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    // No map text source was set on this simulation, so the start reports the script as
    // unavailable and goes on with the built-in map.
    EXPECT_NE(said.find("[Simulation] Map script \"" + setup.map_script + "\" unavailable; using the built-in generator."),
              std::string::npos) << said;
    EXPECT_TRUE(ECS::Start::MissingContext(sim.registry).empty());
    EXPECT_EQ(sim.inbox.Size(), 0u);
    ASSERT_NE(sim.registry.Ctx().Find<Core::Random>(), nullptr);
    ECS::Simulation begun;
    testing::internal::CaptureStderr();
    begun.BeginStart(setup);
    testing::internal::GetCapturedStderr();
    // The state is read right after BeginStart, before map making or town placing could draw from
    // the generator. It must be exactly the seed 7 combined by xor with the world's mix.
    EXPECT_EQ(begun.registry.Ctx().Find<Core::Random>()->state, 7u ^ Core::kWorldSeedMix);
    ASSERT_NE(begun.registry.Ctx().Find<ECS::Combat::HuntRandom>(), nullptr);
    EXPECT_EQ(begun.registry.Ctx().Find<ECS::Combat::HuntRandom>()->state, 7u ^ Core::kHuntSeedMix);
    EXPECT_EQ(sim.grid.width, 120);
    for (uint8_t p = 1; p <= 2; ++p) EXPECT_GE(sim.setup.players[p].colour, 0) << "colours settled";

    // A generator already in the context is kept.
    ECS::Simulation seeded;
    // The 99 must survive although the setup asks for seed 7, so a caller can put its own
    // generator in place before the start.
    seeded.registry.Ctx().Emplace<Core::Random>(99u);
    testing::internal::CaptureStderr();
    seeded.BeginStart(setup);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(seeded.registry.Ctx().Find<Core::Random>()->state, 99u);
    // The hunting generator, unlike the world's, is always seeded afresh.
    ECS::Simulation hunted;
    hunted.registry.Ctx().Emplace<ECS::Combat::HuntRandom>(ECS::Combat::HuntRandom{5});
    testing::internal::CaptureStderr();
    hunted.BeginStart(setup);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hunted.registry.Ctx().Find<ECS::Combat::HuntRandom>()->state, 7u ^ Core::kHuntSeedMix);

    // One size is negative and the other is 2048. Both are refused with a line on stderr, and the
    // grid keeps its width of 120, so the refusal must come before any resize.
    for (const int tiles : {-5, 1 << 11}) {
        SCOPED_TRACE(tiles);
        ECS::Simulation bad;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(bad.BeginStart(Seats(2, tiles)));
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("cannot be made"), std::string::npos) << line;
        EXPECT_EQ(bad.grid.width, 120);
    }

    Core::GameSetup scenario = Seats(2);
    scenario.scenario_path = "some.scn";
    // An ordinary start settles every player's colour to 0 or more, as checked above. The -1
    // surviving here shows that step is skipped when a scenario path is set.
    scenario.players[1].colour = -1;
    ECS::Simulation fromScenario;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fromScenario.BeginStart(scenario)) << "a scenario's start goes on to the scenario";
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromScenario.setup.players[1].colour, -1) << "a scenario keeps the setup's colours";
}

// With the archive's texts at hand the start makes the setup's script map, passing the map size's define;
// a text the archive lacks falls back to the built-in map.
TEST_F(Start, AScriptFoundMakesTheScriptMap) {
    auto sample = [](uint32_t id, std::string& text) {
        std::ifstream in(std::string(FM_SOURCE_DIR) + "/assets/map_scripts/" + std::to_string(id) + ".rms");
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        // The stream converts to false when the file could not be opened, which tells the start
        // that this text is absent.
        return static_cast<bool>(in);
    };
    Core::GameSetup setup = Seats(2);
    setup.map_script = "Arabia";
    ECS::Simulation sim;
    // The source has to be set before Init, which asks for the script's text while making the map.
    sim.mapTexts = sample;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sim.Init(setup));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[MapGenerator] Generated \"Arabia\" for 2 players."), std::string::npos) << out;
    // A map could also come from the fallback, so the absent warning is checked along with the
    // line naming the script.
    EXPECT_EQ(err.find("unavailable"), std::string::npos) << err;
    ASSERT_EQ(sim.starts.size(), 2u);
    int mines = 0, centres = 0;
    sim.registry.View<C::Identity>().Each([&](Entity, const C::Identity& id) {
        mines += id.unit == StartId("GOLDM");
        // Counts the town centre the setup names, so the check follows that choice instead of a
        // fixed unit name.
        centres += id.unit == StartId(setup.town_centre_unit);
    });
    EXPECT_GT(mines, 10);
    EXPECT_EQ(centres, 2);

    // The size's define reaches the script: a tiny map is desert, any other grass; 130 tiles is no
    // lobby size, so its map is made with no size define.
    for (const int tiles : {120, 130, 144}) {
        ECS::Simulation sized;
        sized.mapTexts = [](uint32_t id, std::string& text) {
            // Answers for one id and declares every other absent, so the small script below is the
            // only text this start can obtain.
            if (id != 54001) return false;
            text = "if TINY_MAP\n<LAND_GENERATION>\nbase_terrain 13\nendif\n";
            return true;
        };
        testing::internal::CaptureStdout();
        ASSERT_TRUE(sized.Init(Seats(2, tiles))) << tiles;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sized.grid.width, tiles);
        // With 120 tiles the condition holds and terrain 13 appears as sand. With 130 and 144 the
        // block is skipped and tile (1, 1) stays grass.
        EXPECT_EQ(sized.grid.GetTile(1, 1).terrain, tiles == 120 ? Core::TerrainType::Sand : Core::TerrainType::Grass1) << tiles;
    }

    ECS::Simulation lacking;
    // A source that refuses every id must lead to the same fallback as having no source at all,
    // and Init still succeeds.
    lacking.mapTexts = [](uint32_t, std::string&) { return false; };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(lacking.Init(setup));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Simulation] Map script \"Arabia\" unavailable; using the built-in generator."),
              std::string::npos);
}

// Player 0 is nature, so trees and mines do not count. After a refused start the result must be 0,
// which shows that no town was left half built.
int Owned(ECS::Registry& r) {
    int n = 0;
    r.View<C::Owner>().Each([&](Entity, C::Owner& o) { n += o.player != 0; });
    return n;
}

// Every owned entity of the started world inside the map, buildings with their whole footprint, one
// town centre per seat and no two of them overlapping.
void ExpectTownsOnTheMap(ECS::Simulation& sim, int seats) {
    const Fixed32 w = Fixed32::FromInt(sim.grid.width), h = Fixed32::FromInt(sim.grid.height), zero{};
    std::vector<ECS::Buildings::Bounds> centres;
    int owned = 0;
    sim.registry.View<C::Identity, C::Owner, C::Transform>().Each(
        [&](Entity e, C::Identity& id, C::Owner& owner, C::Transform& t) {
            if (owner.player == 0) return;
            ++owned;
            const C::Vector2D p = t.position;
            // The upper limits are strict, since on a 120-tile map position 120 already lies past
            // the last tile, 119. The division by 2^32 turns raw values into tiles for the message
            // only.
            EXPECT_TRUE(p.x >= zero && p.x < w && p.y >= zero && p.y < h)
                << "unit " << id.unit << " of player " << int(owner.player) << " at " << p.x.raw / 4294967296.0 << ","
                << p.y.raw / 4294967296.0;
            if (!sim.registry.Has<C::Building>(e)) return;
            const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(sim.registry), p, id.unit);
            // Here the far edges may equal the map size, because a footprint covering the last
            // tile ends exactly on the border.
            EXPECT_TRUE(box.minX >= zero && box.minY >= zero && box.maxX <= w && box.maxY <= h) << "building " << id.unit;
            if (id.unit == StartId("RTWC")) centres.push_back(box);
        });
    EXPECT_EQ(int(centres.size()), seats);
    EXPECT_GT(owned, seats) << "villagers and scouts stand beside the town centres";
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const ECS::Buildings::Bounds& a = centres[i];
            const ECS::Buildings::Bounds& b = centres[j];
            // Strict comparisons let boxes touch: one ending at x = 14 and another beginning there
            // do not overlap. All four conditions must hold for a shared area.
            EXPECT_FALSE(a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY)
                << "town centres " << j << " and " << i << " overlap";
        }
}

// Small maps through the real start: the built-in map's ring keeps its minimum radius and its starts
// on the map, and a size holds up to a number of seats; beyond it the start is refused with the reason.
TEST_F(Start, SmallMapsSeatTheirPlayersOnTheMapOrRefuse) {
    // The second number is the greatest seat count the size must accept. On 16 tiles two seats
    // start and three are refused.
    struct Size { int tiles, most; };
    for (const Size size : {Size{16, 2}, Size{24, 5}, Size{40, 7}, Size{64, 8}, Size{120, 8}})
        for (int seats = 1; seats <= 8; ++seats)
            for (const uint32_t seed : {7u, 42u}) {
                SCOPED_TRACE(testing::Message() << size.tiles << " tiles, " << seats << " seats, seed " << seed);
                Core::GameSetup setup = Seats(seats, size.tiles);
                setup.seed = seed;
                // Half of the runs are regicide games, so small maps are also tried with the
                // castle and king to place.
                setup.regicide = seed == 42u;
                ECS::Simulation sim;
                testing::internal::CaptureStderr();
                testing::internal::CaptureStdout();
                const bool ok = sim.Init(setup);
                testing::internal::GetCapturedStdout();
                const std::string said = testing::internal::GetCapturedStderr();
                if (seats > size.most) {
                    EXPECT_FALSE(ok);
                    EXPECT_NE(said.find("[Simulation] A map of " + std::to_string(size.tiles) + " x " +
                                        std::to_string(size.tiles) +
                                        " tiles cannot be made (the map is too small for its seats)"),
                              std::string::npos) << said;
                    // A refusal must come before any town is placed, not after some seats have
                    // already received units.
                    EXPECT_EQ(Owned(sim.registry), 0);
                    continue;
                }
                ASSERT_TRUE(ok) << said;
                // The start may succeed yet complain that something found no room; on these sizes
                // even that complaint must not appear.
                EXPECT_EQ(said.find("cannot stand"), std::string::npos) << said;
                ExpectTownsOnTheMap(sim, seats);
            }
}

// The script map's seats hold the same on small maps: started, every town is on the map and apart.
TEST_F(Start, SmallScriptMapsSeatTheirPlayersOnTheMapOrRefuse) {
    auto sample = [](uint32_t id, std::string& text) {
        std::ifstream in(std::string(FM_SOURCE_DIR) + "/assets/map_scripts/" + std::to_string(id) + ".rms");
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        return static_cast<bool>(in);
    };
    for (const char* script : {"Arabia", "Islands"})
        for (const int tiles : {24, 40, 64})
            for (int seats = 1; seats <= 8; ++seats) {
                SCOPED_TRACE(testing::Message() << script << ", " << tiles << " tiles, " << seats << " seats");
                Core::GameSetup setup = Seats(seats, tiles);
                setup.map_script = script;
                setup.seed = 11;
                ECS::Simulation sim;
                // The texts come from the files here, so each run exercises the script's own land
                // placement and not the built-in ring.
                sim.mapTexts = sample;
                testing::internal::CaptureStderr();
                testing::internal::CaptureStdout();
                const bool ok = sim.Init(setup);
                testing::internal::GetCapturedStdout();
                const std::string said = testing::internal::GetCapturedStderr();
                // No table of limits is kept for scripts: each run may start or refuse. A refusal
                // has to give the seat reason and leave nothing owned, and a start has to pass the
                // full town check.
                if (!ok) {
                    EXPECT_NE(said.find("too small for its seats"), std::string::npos) << said;
                    EXPECT_EQ(Owned(sim.registry), 0);
                    continue;
                }
                // Without this, a start that had quietly fallen back to the built-in map would
                // pass as a script map.
                EXPECT_EQ(said.find("unavailable"), std::string::npos) << said;
                ExpectTownsOnTheMap(sim, seats);
            }
}

TEST_F(Start, TheContextCheckNamesWhatIsMissing) {
    ECS::Simulation bare;
    const std::vector<const char*> all = ECS::Start::MissingContext(bare.registry);
    // A simulation that was never started lacks every item the check knows, so this number has to
    // follow whenever an item is added to or removed from the check.
    EXPECT_EQ(all.size(), 16u);
    Started w(Seats(2));
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(ECS::Start::MissingContext(w.r()).empty());
    // Taking one item out of a complete context shows that the check names exactly that one and
    // does not report its neighbours.
    w.r().Ctx().Erase<ECS::Vision::Map>();
    const std::vector<const char*> one = ECS::Start::MissingContext(w.r());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_STREQ(one[0], "vision map");
}

// Every entity's identity, owner, position and hit points, in identifier order.
using Row = std::tuple<uint32_t, int32_t, int, int64_t, int64_t, int64_t>;
// Raw identifiers are unique and come first in the tuple, so sorting fixes the order whatever the
// view yields, and two worlds can be compared row by row. An entity without Health is given -1.
std::vector<Row> Rows(ECS::Registry& r) {
    std::vector<Row> rows;
    r.View<C::Identity, C::Owner, C::Transform>().Each(
        [&](Entity e, C::Identity& id, C::Owner& owner, C::Transform& t) {
            const C::Health* h = r.TryGet<C::Health>(e);
            rows.emplace_back(ECS::RawOf(e), id.unit, owner.player, t.position.x.raw, t.position.y.raw,
                              h ? int64_t(h->hitPoints) : -1);
        });
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Villagers of every seat sent to the map centre at step 5, then stepped; the digest every 40 steps.
std::vector<uint64_t> Trace(std::vector<Started*> worlds, int steps) {
    std::vector<uint64_t> trace;
    for (int s = 1; s <= steps; ++s)
        for (Started* w : worlds) {
            // The orders are queued before this step's Update, and each world gets them in its own
            // inbox from its own entities. They are sent once, at step 5 only.
            if (s == 5)
                w->r().View<C::Identity, C::Owner>().Each([&](Entity e, C::Identity& id, C::Owner& o) {
                    if (id.unit == StartId("VMBAS") || id.unit == StartId("VFBAS"))
                        w->sim->inbox.PushCommand(
                            Core::MoveCommand{ECS::RawOf(e), Fixed32::FromInt(60), Fixed32::FromInt(60), o.player});
                });
            w->sim->Update(ECS::kStepMs);
            // 200 steps give five samples per world, at 40, 80, 120, 160 and 200. With two worlds
            // the samples alternate: first, second, first, second.
            if (s % 40 == 0) trace.push_back(ECS::Digest::Of(w->r()));
        }
    return trace;
}

TEST_F(Start, OneSetupMakesOneWorldAndOneGame) {
    Core::GameSetup setup = Seats(4);
    setup.regicide = 1;
    Started a(setup), b(setup);
    ASSERT_TRUE(a.ok && b.ok);
    const std::vector<Row> rows = Rows(a.r());
    // Guards the comparisons that follow: more than 20 rows for four seats means they are not
    // matching two nearly empty worlds.
    EXPECT_GT(rows.size(), 4u * 5u);
    EXPECT_EQ(rows, Rows(b.r()));
    EXPECT_EQ(ECS::Digest::Of(a.r()), ECS::Digest::Of(b.r()));

    // The same game stepped twice alone, and two copies stepped interleaved, keep one trace.
    Started c(setup), d(setup);
    // Capturing begins only after c and d are built, because Started captures stdout itself and
    // two captures cannot overlap.
    testing::internal::CaptureStdout();
    const std::vector<uint64_t> alone = Trace({&a}, 200);
    const std::vector<uint64_t> again = Trace({&b}, 200);
    // Stepping two worlds in turn would expose state shared between simulations, such as a common
    // random generator, since each would then disturb the other's trace.
    const std::vector<uint64_t> mixed = Trace({&c, &d}, 200);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(alone, again);
    ASSERT_EQ(mixed.size(), 2 * alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        // Sample i of the two worlds lies side by side: for i = 2, mixed[4] is from c and mixed[5]
        // from d, and both must equal the run made alone.
        EXPECT_EQ(mixed[2 * i], alone[i]) << i;
        EXPECT_EQ(mixed[2 * i + 1], alone[i]) << i;
    }
    // Equal traces would mean little if nothing happened, so the digest at step 40 must differ
    // from the one at step 200.
    EXPECT_NE(alone.front(), alone.back()) << "the villagers moved";
}

} // namespace
