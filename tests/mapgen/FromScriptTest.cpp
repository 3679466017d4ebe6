/*
 * Runs random map scripts through the map generator at fixed seeds and checks the starts, terrain
 * and objects that come out. A test hands a grid and a registry to Make with a size, a seed, a
 * script and a config; Make fills both and returns one start tile per seat. The checks then read
 * the grid through Count, GetTile and LandReach, and the registry through TilesOf, Near or a
 * digest of both. Two tests call GenerateFromScript directly and must resize the grid themselves
 * first. Flat tile indices are x + y * width throughout, so a reach table is only valid with the
 * width of the map it came from.
 */
#include "ScriptMaps.h"

#include "mapgen/Cliffs.h"
#include "sim/map/Regions.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

using Core::TerrainType;
using Core::MapGenerator::MapDigest;
using ScriptMaps::Config;
using ScriptMaps::Script;
using Pipeline = ScriptMaps::Tables;
namespace C = ECS::Components;

// The script names no land and no base terrain, so the generator has to supply both the ground and
// the seats by itself.
TEST_F(Pipeline, WithoutLandsGrassAndTheFallbackRing) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    const auto starts = Make(grid, registry, 120, 120, 5, Script("<PLAYER_SETUP>\nrandom_placement\n"), Config(2));
    ASSERT_EQ(starts.size(), 2u);
    // The two seats lie opposite each other on a ring about the centre (60, 60): 60 + 40 = 100 and
    // 60 - 40 = 20, a radius of one third of the side.
    EXPECT_EQ(starts[0], (std::pair<int32_t, int32_t>{100, 60}));
    EXPECT_EQ(starts[1], (std::pair<int32_t, int32_t>{20, 60}));
    EXPECT_EQ(Count(grid, TerrainType::Grass1), 120 * 120);
    // The script has no object section, so the registry must hold no placed entity at all.
    EXPECT_EQ(registry.Storage<C::Transform>().Size(), 0u);
    // The layers were set up: a grass tile admits land movers.
    EXPECT_EQ(grid.GetTile(10, 10).landPassable, 1);
}

TEST_F(Pipeline, ReportsTheScriptAndItsSeats) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    // GenerateFromScript works on a grid that already has its size, so this step has to come
    // first.
    ASSERT_TRUE(grid.Resize(60, 60));
    // The capture starts just before the generator runs and the whole output is compared, so one
    // more line printed on the way would fail the test.
    testing::internal::CaptureStdout();
    Core::MapGenerator::GenerateFromScript(grid, registry, 1, Script("", 1, "Plain"), Config(3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[MapGenerator] Generated \"Plain\" for 3 players.\n");
}

TEST_F(Pipeline, OnlyTheFirstSectionOfANameCounts) {
    const std::string one = R"(#include_drs x 54000
<LAND_GENERATION>
base_terrain GRASS
create_player_lands
{
  terrain_type DIRT
  land_percent 30
  base_size 5
}
)";
    // The second script is the first with another section of the same name appended. If anything
    // of that section were read, its water or its base terrain would change the digest.
    const std::string two = one + R"(<LAND_GENERATION>
base_terrain DESERT
create_land
{
  terrain_type WATER
  land_percent 50
}
)";
    Physics::Grid a, b;
    ScriptMaps::Bind(a);
    ScriptMaps::Bind(b);
    ECS::Registry ra, rb;
    ScriptMaps::Bind(ra);
    ScriptMaps::Bind(rb);
    // Both runs share the size, the seed 9 and the seats, which leaves the appended section as the
    // only difference between them.
    const auto sa = Make(a, ra, 80, 80, 9, Script(one), Config(2));
    const auto sb = Make(b, rb, 80, 80, 9, Script(two), Config(2));
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(MapDigest(a, ra), MapDigest(b, rb));
    EXPECT_EQ(Count(b, TerrainType::Sand), 0);
    // Dirt must be there, or two maps that both ignored their land section would pass as equal.
    EXPECT_GT(Count(b, TerrainType::Dirt1), 0);
}

TEST_F(Pipeline, SeatsBeyondThePlayersListAndStartsOnTheMap) {
    // A tiny map whose ring reaches past the edge: every start is still a tile of the map.
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    Core::MapGenConfig config = Config(2);
    // The config is built for two players and then asks for five seats, so three seats have no
    // entry of their own and must still get a start.
    config.playerCount = 5;
    const auto starts = Make(grid, registry, 12, 12, 3, Script(""), config);
    ASSERT_EQ(starts.size(), 5u);
    for (const auto& [x, y] : starts) {
        EXPECT_TRUE(grid.OnMap(x, y)) << x << "," << y;
    }
    // Forty seats are cut to eight, the most starts the generator hands out here.
    config.playerCount = 40;
    EXPECT_EQ(Make(grid, registry, 40, 40, 3, Script(""), config).size(), 8u);
}

// On small maps the land ring and the fallback ring keep their towns on the map and apart: a ring too
// tight for its seats grows, and every start keeps five tiles off the edges.
TEST_F(Pipeline, SmallMapsKeepTheirStartsOnTheMapAndApart) {
    const std::string lands = R"(<LAND_GENERATION>
base_terrain GRASS
create_player_lands
{
  terrain_type DIRT
  land_percent 50
  base_size 4
}
)";
    // The second number is the largest seat count tried at that size. With both texts and eight
    // seeds this makes 2 * (2 + 5 + 7 + 8) * 8 = 352 maps, which is why they are small.
    struct Case { int tiles, most; };
    for (const std::string& text : {lands, std::string("")})
        for (const Case c : {Case{16, 2}, Case{24, 5}, Case{40, 7}, Case{64, 8}})
            for (int seats = 1; seats <= c.most; ++seats)
                for (uint32_t seed = 1; seed <= 8; ++seed) {
                    // Names the combination in each failure message, since the checks below sit
                    // four loops deep.
                    SCOPED_TRACE(testing::Message() << (text.empty() ? "fallback" : "lands") << ", " << c.tiles
                                                    << " tiles, " << seats << " seats, seed " << seed);
                    Physics::Grid grid;
                    ECS::Registry registry;
                    const auto starts = Make(grid, registry, c.tiles, c.tiles, seed, Script(text, seed), Config(seats));
                    ASSERT_EQ(starts.size(), static_cast<size_t>(seats));
                    EXPECT_TRUE(Core::MapGenerator::StartsApart(starts));
                    for (const auto& [x, y] : starts) {
                        EXPECT_GE(std::min(x, y), 5) << x << "," << y;
                        // The last tile is tiles - 1, so tiles - 6 leaves five tiles beyond the
                        // start. On 16 tiles a start may only lie from 5 to 10 on either axis.
                        EXPECT_LE(std::max(x, y), c.tiles - 6) << x << "," << y;
                    }
                }
}

// Islands kept apart by water; the team connection lays shallows only between team mates.
TEST_F(Pipeline, TeamConnectionsJoinOnlyTeamMates) {
    // The avoidance distance and the borders keep a belt of water round each island, so the seats
    // can be joined only by what the connection section lays. That section turns water into
    // shallows, which a land mover can cross.
    const std::string text = R"(#include_drs x 54000
<LAND_GENERATION>
base_terrain WATER
create_player_lands
{
  terrain_type GRASS
  land_percent 30
  base_size 6
  other_zone_avoidance_distance 6
  left_border 10
  right_border 10
  top_border 10
  bottom_border 10
}
<CONNECTION_GENERATION>
create_connect_teams_lands
{
  replace_terrain WATER SHALLOW
  terrain_size WATER 1 0
}
)";
    // Each case gives the team of every seat and whether seat 0 should reach seats 1 and 2 over
    // land. Team 0 means no team: three seats that all hold 0 are not mates, although their
    // numbers are equal.
    struct Case {
        const char* what;
        std::vector<uint8_t> teams;
        bool joins01, joins02;
    } cases[] = {
        {"no teams", {0, 0, 0}, false, false},
        {"1, 1, 2", {1, 1, 2}, true, false},
        {"2, 1, 2", {2, 1, 2}, false, true},
    };
    for (const Case& c : cases) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        const auto starts = Make(grid, registry, 100, 100, 21, Script(text), Config(3, c.teams));
        ASSERT_EQ(starts.size(), 3u);
        // One fill from seat 0 answers for both other seats.
        const std::vector<uint8_t> reach = ScriptMaps::LandReach(grid, starts[0]);
        // The 100 is the map's width and has to change together with the size passed to Make.
        auto reached = [&](size_t s) { return reach[static_cast<size_t>(starts[s].first + starts[s].second * 100)] != 0; };
        EXPECT_EQ(reached(1), c.joins01) << c.what;
        EXPECT_EQ(reached(2), c.joins02) << c.what;
        // Unreached seats alone would not rule out shallows that end halfway, so without mates
        // there must be none at all.
        if (!c.joins01 && !c.joins02) {
            EXPECT_EQ(Count(grid, TerrainType::ShallowWater), 0) << c.what;
        }
    }
}

// Objects beside a start: nature's within 6 tiles go (36 <= 36), beyond stay (41), a player's stay.
TEST_F(Pipeline, StartClearing) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    // The objects and blocked tiles below are put on the map before the generator runs, so the
    // grid needs its tiles now.
    ASSERT_TRUE(grid.Resize(120, 120));
    // A negative owner leaves out the Owner component altogether, while 0 attaches one that names
    // nature. The clearing must treat both as nature's.
    auto object = [&](int x, int y, int owner) {
        const ECS::Entity e = registry.Create();
        const C::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)};
        registry.Emplace<C::Transform>(e, C::Transform{at, at});
        registry.Emplace<C::Sprite>(e);
        if (owner >= 0) registry.Emplace<C::Owner>(e, C::Owner{static_cast<uint8_t>(owner)});
        return e;
    };
    // Offsets from the start at (100, 60): this one is 6 tiles east, 36 squared, right on the
    // limit. The next is 5 and 4 away, 25 + 16 = 41, just outside.
    const ECS::Entity east6 = object(106, 60, -1);
    const ECS::Entity diagonal = object(105, 64, -1);
    const ECS::Entity natureOwned = object(102, 60, 0);
    const ECS::Entity players = object(101, 60, 1);
    // This tile is 3 and 1 away, 9 + 1 = 10 squared, so its block and its tree must go. The one at
    // (107, 60) is 7 away, 49 squared, and stays blocked.
    grid.SetWalkable(103, 61, false);
    grid.tiles[103 + 61 * 120].tree = 1;
    grid.SetWalkable(107, 60, false);
    testing::internal::CaptureStdout();
    const auto starts = Core::MapGenerator::GenerateFromScript(grid, registry, 1, Script(""), Config(2));
    testing::internal::GetCapturedStdout();
    // Every distance in this test is measured from this tile. If the ring moved, the checks below
    // would mean nothing, so the test stops here.
    ASSERT_EQ(starts[0], (std::pair<int32_t, int32_t>{100, 60}));
    EXPECT_FALSE(registry.Valid(east6));
    EXPECT_FALSE(registry.Valid(natureOwned));
    EXPECT_TRUE(registry.Valid(diagonal));
    EXPECT_TRUE(registry.Valid(players));
    EXPECT_EQ(grid.GetTile(103, 61).obstructed, 0);
    EXPECT_EQ(grid.GetTile(103, 61).tree, 0);
    EXPECT_EQ(grid.GetTile(103, 61).landPassable, 1);
    EXPECT_EQ(grid.GetTile(107, 60).obstructed, 1);
}

// Objects are placed clear of the ground the starts are cleared of afterwards: a flock set close to
// its seat keeps every member, at any seed.
TEST_F(Pipeline, AGroupBesideAStartKeepsItsCount) {
    // The centre of a flock lies 7 to 8 tiles from its seat, but members spread up to 4 tiles from
    // it and could land as near as 3. That is inside the ground cleared later, so placement itself
    // has to keep out of it.
    const std::string text = R"(#include_drs x 54000
<PLAYER_SETUP>
random_placement
<OBJECTS_GENERATION>
create_object SHEEP
{
  number_of_objects 8
  group_placement_radius 4
  set_loose_grouping
  set_gaia_object_only
  set_place_for_every_player
  min_distance_to_players 7
  max_distance_to_players 8
}
)";
    const int32_t sheep = Unit("SHEEPG");
    ASSERT_GE(sheep, 0);
    for (const uint32_t seed : {1u, 2u, 3u, 42u}) {
        Physics::Grid grid;
        ECS::Registry registry;
        const auto starts = Make(grid, registry, 100, 100, seed, Script(text), Config(2));
        ASSERT_EQ(starts.size(), 2u);
        const auto flock = TilesOf(registry, sheep);
        // Eight sheep for each of two seats. A smaller number means some were placed in the
        // cleared ground and removed, or not placed at all.
        EXPECT_EQ(flock.size(), 16u) << "seed " << seed;
        // Each sheep is measured against both starts, since a flock set for one seat must not
        // stand in the other's clearing either. The comparison is strict because the clearing
        // includes its own limit.
        for (const auto& [x, y] : flock)
            for (const auto& [sx, sy] : starts)
                EXPECT_GT((x - sx) * (x - sx) + (y - sy) * (y - sy), Core::MapGenerator::kStartClearing * Core::MapGenerator::kStartClearing)
                    << x << "," << y << " seed " << seed;
    }
}

// Every tile, entity and component that the game reads, in registry order.
std::string Fingerprint(const Physics::Grid& grid, ECS::Registry& registry) {
    std::ostringstream out;
    // The stream stays in hexadecimal from here on, so the numbers after the digest are
    // hexadecimal too. That does no harm, as fingerprints are only compared with each other.
    out << std::hex << MapDigest(grid, registry) << ':';
    registry.Storage<C::Transform>().Each([&](ECS::Entity e, const C::Transform& t) {
        // Raw fixed-point values are written, so a difference in the last bit of a position shows.
        // Entity numbers and visiting order count as well: the same objects created in another
        // order give another string.
        out << ECS::RawOf(e) << '@' << t.position.x.raw << ',' << t.position.y.raw;
        if (const C::Identity* id = registry.TryGet<C::Identity>(e)) out << '#' << id->unit;
        // The conversion to int prints the kind as a number even where its type is a single byte,
        // which a stream would write as a character.
        if (const C::Resource* r = registry.TryGet<C::Resource>(e)) out << '$' << int{r->kind} << '/' << r->amount;
        if (const C::Health* h = registry.TryGet<C::Health>(e)) out << '+' << h->hitPoints;
        out << ';';
    });
    return out.str();
}

TEST_F(Pipeline, SameSeedSameMapEntityForEntity) {
    for (const uint32_t id : {54001u, 54011u, 54004u}) {
        const Core::RMSScript script = ScriptMaps::Sample(id, 77, 120);
        Physics::Grid a, b, c;
        ScriptMaps::Bind(a);
        ScriptMaps::Bind(b);
        ScriptMaps::Bind(c);
        ECS::Registry ra, rb, rc;
        ScriptMaps::Bind(ra);
        ScriptMaps::Bind(rb);
        ScriptMaps::Bind(rc);
        const auto sa = Make(a, ra, 120, 120, 77, script, Config(4, {1, 1, 2, 2}));
        const auto sb = Make(b, rb, 120, 120, 77, script, Config(4, {1, 1, 2, 2}));
        // The third map differs only in its seed. Without it a generator that ignored the seed
        // would pass the two equalities.
        const auto sc = Make(c, rc, 120, 120, 78, ScriptMaps::Sample(id, 78, 120), Config(4, {1, 1, 2, 2}));
        EXPECT_EQ(sa, sb) << id;
        EXPECT_EQ(Fingerprint(a, ra), Fingerprint(b, rb)) << id;
        EXPECT_NE(MapDigest(a, ra), MapDigest(c, rc)) << id;
    }
}

// The digests of a few sample maps; with FM_MAP_DIGESTS set they are written there, so that CI can
// compare the builds of both compilers.
TEST_F(Pipeline, SampleMapDigests) {
    std::ostringstream lines;
    for (const uint32_t id : {54001u, 54007u, 54011u, 54014u}) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        Make(grid, registry, 144, 144, 1234, ScriptMaps::Sample(id, 1234, 144), Config(6, {1, 2, 1, 2, 3, 3}));
        // The stream returns to decimal after each digest, or the next script number would be
        // written in hexadecimal.
        lines << id << ' ' << std::hex << MapDigest(grid, registry) << std::dec << '\n';
    }
    // Without the variable no file is written. No digest is compared with a stored value here, so
    // a change in the generator alters the lines but does not fail this test.
    const char* path = std::getenv("FM_MAP_DIGESTS");
    if (path) {
        std::ofstream out(path);
        out << lines.str();
        EXPECT_TRUE(out.good()) << path;
    }
    const std::string all = lines.str();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
}

struct Around {
    std::map<int32_t, int> units;  // unit -> objects within the reach of the start
};

// Counts objects by unit within a circle about the start, using whole tiles. An object exactly at
// the reach is included: with reach 6, offsets 6 and 0 give 36 <= 36.
Around Near(const ECS::Registry& registry, std::pair<int32_t, int32_t> start, int reach) {
    Around a;
    registry.View<C::Transform, C::Identity>().Each([&](ECS::Entity, const C::Transform& t, const C::Identity& id) {
        const int64_t dx = t.position.x.Whole() - start.first, dy = t.position.y.Whole() - start.second;
        // Only units that were found get a key, so an empty map means nothing stands within the
        // reach.
        if (dx * dx + dy * dy <= int64_t{reach} * reach) ++a.units[id.unit];
    });
    return a;
}

// The default setup's map: every seat finds its herd, bushes, mines and game; forests, a cliff and
// relics exist; starts stand on clear land.
TEST_F(Pipeline, TheDefaultMapGivesEverySeatItsStart) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    const auto starts = Make(grid, registry, 144, 144, 42, ScriptMaps::Sample(54001, 42, 144), Config(4));
    ASSERT_EQ(starts.size(), 4u);
    for (const auto& start : starts) {
        const Physics::Tile& t = grid.GetTile(start.first, start.second);
        EXPECT_TRUE(grid.LandPassable(t.terrain));
        EXPECT_EQ(t.obstructed, 0);
        const Around a = Near(registry, start, 26);
        for (const char* name : {"SHEEPG", "FORAG", "GOLDM", "STONM", "DEERX", "BOARX"}) {
            // The lookup asks count first because at throws for a unit that was not found, which
            // would end the test without naming the seat.
            EXPECT_GT(a.units.count(Unit(name)) ? a.units.at(Unit(name)) : 0, 0) << name << " near " << start.first << "," << start.second;
        }
        // The reach of 6 matches the clearing. The search in 26 tiles above proves that this
        // emptiness is not just a map without objects.
        EXPECT_EQ(Near(registry, start, 6).units.size(), 0u) << "the start is cleared";
    }
    EXPECT_GT(TilesOf(registry, Unit("FOAK")).size(), 100u);
    EXPECT_GE(TilesOf(registry, Unit("RELIC")).size(), 3u);
    int cliffs = 0;
    // Cliff pieces are spread over the nine units 264 to 272, and which of them occur depends on
    // the map, so only their sum is checked.
    for (int32_t u = 264; u <= 272; ++u) cliffs += static_cast<int>(TilesOf(registry, u).size());
    EXPECT_GT(cliffs, 0);
    // Mines, bushes and relics block their tiles; animals, which have hit points, do not.
    for (const auto& [x, y] : TilesOf(registry, Unit("GOLDM"))) EXPECT_EQ(grid.GetTile(x, y).obstructed, 1);
    for (const auto& [x, y] : TilesOf(registry, Unit("SHEEPG"))) EXPECT_EQ(grid.GetTile(x, y).obstructed, 0);
    for (const auto& [x, y] : TilesOf(registry, Unit("GOLDM"))) EXPECT_TRUE(grid.LandPassable(grid.GetTile(x, y).terrain));
}

// The islands map: no two seats share land, the islands have beaches, fish swim round them.
TEST_F(Pipeline, IslandsKeepSeatsApart) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    const auto starts = Make(grid, registry, 144, 144, 8, ScriptMaps::Sample(54011, 8, 144), Config(4));
    ASSERT_EQ(starts.size(), 4u);
    // All sixteen ordered pairs are checked. The pairs of a seat with itself must be reachable,
    // which shows that the fill started on land at all.
    for (size_t i = 0; i < starts.size(); ++i) {
        const std::vector<uint8_t> reach = ScriptMaps::LandReach(grid, starts[i]);
        for (size_t j = 0; j < starts.size(); ++j) {
            const size_t at = static_cast<size_t>(starts[j].first + starts[j].second * 144);
            EXPECT_EQ(reach[at] != 0, i == j) << i << " " << j;
        }
    }
    EXPECT_GT(Count(grid, TerrainType::Beach), 50);
    EXPECT_GT(Count(grid, TerrainType::ShallowWater), 0);
    const auto fish = TilesOf(registry, Unit("FISHX"));
    EXPECT_GT(fish.size(), 4u);
    // Shallows are the one terrain where land movers and fish may both be, so a fish fails only on
    // a passable tile that is not shallow.
    for (const auto& [x, y] : fish) EXPECT_FALSE(grid.LandPassable(grid.GetTile(x, y).terrain) && grid.GetTile(x, y).terrain != TerrainType::ShallowWater);
}

// On the two island maps every seat has fish off its own island: a seat whose shore lay farther than the
// fish were placed had none, and its fishing ships idled all game.
TEST_F(Pipeline, IslandMapsGiveEverySeatFishWithinReachOfItsShore) {
    for (const uint32_t id : {54011u, 54015u})
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE(testing::Message() << id << " seed " << seed);
            Physics::Grid grid;
            ScriptMaps::Bind(grid);
            ECS::Registry registry;
            ScriptMaps::Bind(registry);
            const auto starts = Make(grid, registry, 120, 120, seed, ScriptMaps::Sample(id, seed, 120), Config(2));
            ASSERT_EQ(starts.size(), 2u);
            const auto fish = TilesOf(registry, Unit("FISHX"));
            for (const auto& start : starts) {
                const int64_t sx = start.first, sy = start.second;
                // Distance is squared and measured from the start, not from the shore. Offsets 24
                // and 21 give 1017 and count, while 20 and 25 give 1025 and miss the limit of
                // 1024.
                const auto near = std::count_if(fish.begin(), fish.end(), [&](const std::pair<int32_t, int32_t>& f) {
                    const int64_t dx = f.first - sx, dy = f.second - sy;
                    return dx * dx + dy * dy <= 32 * 32;
                });
                EXPECT_GE(near, 2) << "the start at " << sx << "," << sy;
            }
        }
}

// Every lobby map makes a playable land map for two to eight seats: starts on clear land, gold and
// stone within reach of every start over land.
TEST_F(Pipeline, EveryLobbyMapIsPlayable) {
    const Core::ConfigManager& cm = Core::ConfigManager::Get();
    // Walks the same list of names the program uses, so a map added to it is tested without a
    // change here. A name without a script fails at the id check.
    for (const char* name : Core::kMapScripts) {
        const int32_t id = cm.RmsScriptId(name);
        ASSERT_GT(id, 0) << name;
        for (const int players : {2, 8}) {
            Physics::Grid grid;
            ScriptMaps::Bind(grid);
            ECS::Registry registry;
            ScriptMaps::Bind(registry);
            // Eight seats get a larger map than two, and the seed 5 + players gives 7 and 13. The
            // eight seats also alternate between two teams, while the two have none.
            const int tiles = players == 2 ? 120 : 168;
            const auto starts = Make(grid, registry, tiles, tiles, 5 + players,
                                     ScriptMaps::Sample(static_cast<uint32_t>(id), 5 + players, tiles),
                                     Config(players, players == 8 ? std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 1, 2} : std::vector<uint8_t>{}));
            ASSERT_EQ(starts.size(), static_cast<size_t>(players)) << name;
            for (const auto& start : starts) {
                const Physics::Tile& t = grid.GetTile(start.first, start.second);
                EXPECT_TRUE(grid.LandPassable(t.terrain) && t.obstructed == 0) << name << " " << players;
                const std::vector<uint8_t> reach = ScriptMaps::LandReach(grid, start);
                // A mine blocks its own tile, so the fill can never enter it. The mine counts as
                // reachable when one of its four side neighbours was reached, which is where a
                // worker would stand.
                auto reachable = [&](int32_t unit) {
                    for (const auto& [x, y] : TilesOf(registry, unit))
                        for (int d = 0; d < 4; ++d) {
                            // The comparisons act as 0 or 1: d = 0 gives x + 1, 1 gives x - 1, 2
                            // gives y + 1 and 3 gives y - 1.
                            const int u = x + (d == 0) - (d == 1), v = y + (d == 2) - (d == 3);
                            // The map check has to come first. For a mine at the edge the index
                            // would fall outside the table or wrap into the neighbouring row.
                            if (grid.OnMap(u, v) && reach[static_cast<size_t>(u + v * tiles)]) return true;
                        }
                    return false;
                };
                EXPECT_TRUE(reachable(Unit("GOLDM"))) << name << " " << players << " seat " << start.first << "," << start.second;
                EXPECT_TRUE(reachable(Unit("STONM"))) << name << " " << players;
            }
        }
    }
}

// A command naming a unit or terrain the tables lack places nothing; the rest of the script runs.
TEST_F(Pipeline, MissingUnitsAndTerrainsPlaceNothing) {
    // The one command that can succeed stands last, so its three objects prove that the script
    // went on after every failed command before it.
    const std::string text = R"(<TERRAIN_GENERATION>
create_terrain 99
{
  number_of_tiles 400
}
create_terrain NOSUCH
{
  number_of_tiles 400
}
<OBJECTS_GENERATION>
create_object 9999
{
  number_of_objects 5
}
create_object UNKNOWN
{
  number_of_objects 5
}
create_object 869
{
  number_of_objects 5
}
create_object 831
{
  number_of_objects 3
}
)";
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    // With no seats there are no starts to clear, so nothing is removed after placing and the
    // counts below are exact.
    Make(grid, registry, 60, 60, 4, Script(text), Config(0));
    EXPECT_EQ(Count(grid, TerrainType::Grass1), 60 * 60);
    // The total is checked as well as the unit, so an object placed for one of the failing
    // commands would show even under another unit.
    EXPECT_EQ(registry.Storage<C::Transform>().Size(), 3u);
    EXPECT_EQ(TilesOf(registry, 831).size(), 3u);
}

// A script asking for the largest counts and radii the numbers allow still makes its map, and soon: every
// count is bounded by the map's tiles, every radius by its sides, and a land too tight to grow stops.
TEST_F(Pipeline, HugeCountsAreBounded) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/fuzz/mapgen/corpus/ScriptMap/huge-counts", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    // The first two bytes of the file are not part of the script and are dropped. The file must
    // hold at least those two, since substr throws when it starts past the end.
    const std::string text = all.str().substr(2);
    // Makes sure the expected script was read. With other text the bounds below could hold without
    // any huge count being tried.
    ASSERT_NE(text.find("create_object GOLD"), std::string::npos);
    for (const int side : {31, 72}) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        const auto starts = Make(grid, registry, side, side, 3, Script(text), Config(3));
        ASSERT_EQ(starts.size(), 3u);
        for (const auto& [x, y] : starts) EXPECT_TRUE(grid.OnMap(x, y));
        // Two objects per tile is the ceiling: 1922 on the map of side 31 and 10368 on that of
        // side 72.
        EXPECT_LE(registry.Storage<C::Transform>().Size(), static_cast<size_t>(2 * side * side));
        for (const Physics::Tile& t : grid.tiles) EXPECT_EQ(Physics::TileProblem(t), nullptr);
    }
}

// Every land lobby map joins its seats by land a walker can cross, trees and mines counted: on the
// forest map a one-tile road stepping diagonally between trees, or a mine placed on it, cut 10 of 24
// seeds, and the seats never met.
TEST_F(Pipeline, LandMapsJoinEverySeat) {
    const Core::ConfigManager& cm = Core::ConfigManager::Get();
    // These maps part their seats by water on purpose, so the rule of one common region does not
    // hold for them.
    const std::set<std::string> apart{"Archipelago", "Islands", "Team Islands"};
    for (const char* name : Core::kMapScripts) {
        if (apart.count(name)) continue;
        const int32_t id = cm.RmsScriptId(name);
        ASSERT_GT(id, 0) << name;
        // Two seats are tried on many seeds because a cut road shows only on some of them. The
        // larger maps for eight seats get two seeds to keep the run short.
        for (const auto& [players, seeds] : {std::pair{2, 24}, std::pair{8, 2}})
            for (uint32_t seed = 1; seed <= static_cast<uint32_t>(seeds); ++seed) {
                SCOPED_TRACE(testing::Message() << name << ", " << players << " seats, seed " << seed);
                Physics::Grid grid;
                ScriptMaps::Bind(grid);
                ECS::Registry registry;
                ScriptMaps::Bind(registry);
                const int tiles = players == 2 ? 120 : 168;
                const auto starts = Make(grid, registry, tiles, tiles, seed,
                                         ScriptMaps::Sample(static_cast<uint32_t>(id), seed, tiles), Config(players));
                ASSERT_EQ(starts.size(), static_cast<size_t>(players));
                const int first = Pathfinding::RegionAt(grid, starts[0].first, starts[0].second, 0);
                // Checked on its own because starts that all lie in no region would give the same
                // negative number and pass the comparison below.
                EXPECT_GE(first, 0);
                for (const auto& [x, y] : starts) EXPECT_EQ(Pathfinding::RegionAt(grid, x, y, 0), first) << x << "," << y;
            }
    }
}

} // namespace
