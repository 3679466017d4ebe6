// The stages of a script map one by one: lands and seats, clumps, trees and beaches, connections,
// elevation and cliffs.
#include "ScriptMaps.h"

#include "mapgen/Cliffs.h"
#include "mapgen/Connections.h"
#include "mapgen/Elevation.h"
#include "mapgen/Lands.h"
#include "mapgen/Painting.h"
#include "core/Tables.h"
#include "sim/Data.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

using Core::TerrainType;
using ScriptMaps::Script;
using Stages = ScriptMaps::Tables;
namespace C = ECS::Components;
namespace MG = Core::MapGenerator;

// Counts the random draws made between two generator states by stepping its own copy of `before`
// until it equals `after`, so the caller's generator is not moved. Equal states give 0, and more
// than `most` steps give -1, which matches no expected count. The count is in steps of NextInt(2),
// so it holds for other draws as long as each moves the state by one such step.
int StagesDrawsBetween(Core::Random before, const Core::Random& after, int most = 64) {
    for (int n = 0; n <= most; ++n) {
        if (before == after) return n;
        before.NextInt(2);
    }
    return -1;
}

// Gives a test the named section, or a shared empty one when the script lacks it, so a misspelt
// name shows up as a failed expectation instead of a null dereference. The result can refer into
// `script`, which must outlive it; a temporary script is fine inside the same call expression,
// since it lasts until that expression ends.
const Core::RMSSection& SectionOf(const Core::RMSScript& script, const char* name) {
    static const Core::RMSSection kEmpty;
    const Core::RMSSection* s = script.Find(name);
    return s ? *s : kEmpty;
}

// Runs the land stage alone: it wraps `text` in a land section, numbers the seats from 1 and lets
// Generate paint through PaintTile. `random` is the caller's own generator, so draws can be
// counted afterwards and a second call continues the same sequence.
Core::LandGenerator::Layout Lands(Physics::Grid& grid, const std::string& text, int seats, Core::Random& random) {
    const Core::RMSScript script = Script("#include_drs x 54000\n<LAND_GENERATION>\n" + text);
    std::vector<Core::LandGenerator::Seat> list;
    // The second field is 0 for each seat; the case below named "by team with team 0" relies on
    // this.
    for (int i = 0; i < seats; ++i) list.push_back({static_cast<uint8_t>(i + 1), 0});
    return Core::LandGenerator::Generate(grid, SectionOf(script, "LAND_GENERATION"), list, random, MG::PaintTile);
}

// ---- Lands and seats ------------------------------------------------------------------------------

TEST_F(Stages, FallbackRing) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(120, 120));
    // The centre is (60, 60) and the radius is the half side less the margin, 60 - 20 = 40. Two
    // seats lie half a turn apart, at 60 + 40 and 60 - 40 on the x axis.
    const auto two = Core::PlacePlayers(grid, 2, 20);
    EXPECT_EQ(two, (std::vector<std::pair<int32_t, int32_t>>{{100, 60}, {20, 60}}));
    // Eight seats every 45 degrees at radius 40: 724/1024 of 40 is 28 (truncated).
    const auto eight = Core::PlacePlayers(grid, 8, 20);
    ASSERT_EQ(eight.size(), 8u);
    // Seat 1 is at 45 degrees, 60 + 28 on both axes; seat 5 is opposite it at 60 - 28 = 32.
    EXPECT_EQ(eight[1], (std::pair<int32_t, int32_t>{88, 88}));
    EXPECT_EQ(eight[2], (std::pair<int32_t, int32_t>{60, 100}));
    EXPECT_EQ(eight[5], (std::pair<int32_t, int32_t>{32, 32}));
    EXPECT_TRUE(Core::PlacePlayers(grid, 0, 20).empty());
    // A margin beyond the half side still keeps radius 8.
    EXPECT_EQ(Core::PlacePlayers(grid, 1, 500)[0], (std::pair<int32_t, int32_t>{68, 60}));
}

TEST_F(Stages, LandsDrawAsTheRulesSay) {
    // Tiles 0: only the bases, so no growth draws are made.
    struct Case {
        const char* what;
        std::string text;
        int seats;
        // The exact number of draws, counted with StagesDrawsBetween. The ring takes one draw even
        // where there are no seats or the land has a fixed position. Random zones add one per seat
        // (1 + 3 = 4 for three seats), and a land without a position adds two (1 + 2 = 3). In the
        // case with two player-land commands, the random rule of the second adds nothing.
        int draws;
    } cases[] = {
        {"no lands: the default ring's one draw", "base_terrain DIRT\n", 3, 1},
        {"one seat with random zones", "create_player_lands\n{\n  number_of_tiles 0\n  set_zone_randomly\n}\n", 1, 2},
        {"three seats with random zones", "create_player_lands\n{\n  number_of_tiles 0\n  set_zone_randomly\n}\n", 3, 4},
        {"by team with team 0 and no random rule", "create_player_lands\n{\n  number_of_tiles 0\n  set_zone_by_team\n}\n", 3, 1},
        {"two player-land commands", "create_player_lands\n{\n  number_of_tiles 0\n}\ncreate_player_lands\n{\n  number_of_tiles 0\n  set_zone_randomly\n}\n", 2, 1},
        {"a land placed by position", "create_land\n{\n  number_of_tiles 0\n  land_position 10 10\n}\n", 0, 1},
        {"a land placed by draws", "create_land\n{\n  number_of_tiles 0\n}\n", 0, 3},
    };
    for (const Case& c : cases) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ASSERT_TRUE(grid.Resize(60, 60));
        Core::Random random(31);
        // A copy taken before the stage runs, as Lands advances `random` itself.
        const Core::Random before = random;
        const auto layout = Lands(grid, c.text, c.seats, random);
        EXPECT_EQ(StagesDrawsBetween(before, random), c.draws) << c.what;
        EXPECT_EQ(layout.seats.size(), static_cast<size_t>(c.seats)) << c.what;
    }
}

TEST_F(Stages, SeatRingWithEightSeatsAndTurnZero) {
    // Finds the first seed whose opening NextInt(16) is 0, which gives the ring no turn, so the
    // expected seats lie on plain multiples of 45 degrees. Each try uses a temporary generator.
    uint64_t seed = 1;
    while (Core::Random(seed).NextInt(16) != 0) ++seed;
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(120, 120));
    // Seeded afresh so that the stage's first draw is the 0 found above.
    Core::Random random(seed);
    const auto layout = Lands(grid, "", 8, random);
    // Whole map, base 9: centre 59, radius 3 x (59 - 9) / 4 = 37; 724 x 37 / 1024 = 26.
    ASSERT_EQ(layout.seats.size(), 8u);
    // With no turn, seat 0 is at 59 + 37 = 96, seat 4 opposite it at 59 - 37 = 22, and seat 1 on
    // the diagonal at 59 + 26 = 85.
    EXPECT_EQ(layout.seats[0], (std::pair<int32_t, int32_t>{96, 59}));
    EXPECT_EQ(layout.seats[1], (std::pair<int32_t, int32_t>{85, 85}));
    EXPECT_EQ(layout.seats[4], (std::pair<int32_t, int32_t>{22, 59}));
    EXPECT_EQ(Stages::Count(grid, TerrainType::Grass1), 120 * 120);
}

TEST_F(Stages, LandsGrowToTheirSizeInsideTheirBorders) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(100, 100));
    Core::Random random(4);
    const auto free = Lands(grid, "create_land\n{\n  terrain_type DIRT\n  number_of_tiles 300\n  land_position 50 50\n}\n", 0, random);
    // `owner` holds a land index for each tile, so 0 means the first land and not an unowned tile.
    // The size asked for, 300, includes the base the land starts from.
    EXPECT_EQ(std::count(free.owner.begin(), free.owner.end(), 0), 300);
    EXPECT_EQ(Stages::Count(grid, TerrainType::Dirt1), 300);

    // The rectangle holds 10 x 10 tiles, fewer than asked: the land stops with its frontier.
    const auto boxed = Lands(grid, "create_land\n{\n  terrain_type DIRT\n  number_of_tiles 500\n  land_position 50 50\n"
                                   "  base_size 1\n  left_border 45\n  right_border 45\n  top_border 45\n  bottom_border 45\n"
                                   "  border_fuzziness 100\n}\n", 0, random);
    // Borders of 45 on a side of 100 leave 45 to 54, ten tiles each way. With fuzziness 100 the
    // tiles on the border lines themselves are taken too, which is why all 100 are filled.
    EXPECT_EQ(std::count(boxed.owner.begin(), boxed.owner.end(), 0), 100);
    for (int32_t i = 0; i < 100 * 100; ++i)
        if (boxed.owner[static_cast<size_t>(i)] == 0) {
            // The index is x + y * 100, so the remainder is the column and the quotient is the
            // row.
            EXPECT_TRUE(i % 100 >= 45 && i % 100 <= 54 && i / 100 >= 45 && i / 100 <= 54) << i;
        }

    // Fuzziness 0 never takes a tile on a flagged border.
    const auto strict = Lands(grid, "create_land\n{\n  terrain_type DIRT\n  number_of_tiles 3000\n  land_position 50 50\n"
                                    "  left_border 30\n  border_fuzziness 0\n}\n", 0, random);
    // A left border of 30 flags column 30 itself. The 3000 tiles asked for push the land towards
    // that column, and the loop checks it on every row.
    for (int32_t y = 0; y < 100; ++y) EXPECT_NE(strict.owner[static_cast<size_t>(30 + y * 100)], 0) << y;
}

TEST_F(Stages, ATooTightLandStopsGrowing) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(50, 50));
    Core::Random random(9);
    const Core::Random before = random;
    // The position is in percent, so 50 50 is the middle of the 50 x 50 map. Base size 2 lays a
    // square of 2 x 2 + 1 = 5 tiles a side, 25 in all; with this negative clumping factor nothing
    // is added, although 900 were asked for.
    const auto layout = Lands(grid, "create_land\n{\n  number_of_tiles 900\n  land_position 50 50\n  clumping_factor -4\n  base_size 2\n}\n", 0, random);
    EXPECT_EQ(std::count(layout.owner.begin(), layout.owner.end(), 0), 25);
    EXPECT_EQ(StagesDrawsBetween(before, random), 1) << "the default ring's draw alone";
}

// ---- Clumps, trees and beaches ---------------------------------------------------------------------

// Every painted tile of a clump was base terrain, the clump is 4-connected, and at the end the spacing
// square of each painted tile holds only the base and the clump's terrain.
void CheckClump(const Physics::Grid& before, const Physics::Grid& after, const MG::TileList& out, TerrainType terrain,
                TerrainType base, int spacing) {
    // Serves two checks: a repeated tile makes the set smaller than the list, and the flood fill
    // below uses it to test membership.
    std::set<std::pair<int32_t, int32_t>> tiles(out.begin(), out.end());
    EXPECT_EQ(tiles.size(), out.size()) << "a tile painted twice";
    for (const auto& [x, y] : out) {
        EXPECT_EQ(before.GetTile(x, y).terrain, base);
        EXPECT_EQ(after.GetTile(x, y).terrain, terrain);
        // The square is read from the finished grid, so it also catches a foreign terrain next to
        // a tile that was taken late. With spacing 0 it shrinks to the tile itself.
        for (int dy = -spacing; dy <= spacing; ++dy)
            for (int dx = -spacing; dx <= spacing; ++dx)
                if (after.OnMap(x + dx, y + dy)) {
                    const TerrainType t = after.GetTile(x + dx, y + dy).terrain;
                    EXPECT_TRUE(t == base || t == terrain) << x + dx << "," << y + dy;
                }
    }
    // The flood fill starts from the first tile, so an empty clump has to leave before front() is
    // called.
    if (out.empty()) return;
    // Walks from the first painted tile over the four edge neighbours. Tiles touching only at a
    // corner are not joined, so a clump in several pieces reaches fewer tiles than it holds.
    std::set<std::pair<int32_t, int32_t>> reached{out.front()};
    std::vector<std::pair<int32_t, int32_t>> todo{out.front()};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        // A tile goes on the list just when insert reports it as new, so each is visited once and
        // the walk ends.
        for (const auto& n : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
            if (tiles.count(n) && reached.insert(n).second) todo.push_back(n);
    }
    EXPECT_EQ(reached.size(), tiles.size()) << "the clump is in one piece";
}

TEST_F(Stages, ClumpSizesAndSpacing) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Physics::Grid grid, before;
        ScriptMaps::Bind(grid);
        ScriptMaps::Bind(before);
        ASSERT_TRUE(grid.Resize(40, 40));
        Core::Random scatter(seed);
        // Scatters foreign tiles as obstacles for the spacing rule. Repeated positions are
        // harmless; they merely leave fewer than 60.
        for (int i = 0; i < 60; ++i)
            MG::PaintTile(grid, static_cast<int32_t>(scatter.NextInt(40)), static_cast<int32_t>(scatter.NextInt(40)), TerrainType::Dirt1);
        before.Resize(40, 40);
        // Keeps the state before growth, because CheckClump must see what each tile was before it
        // was painted. The copy is resized first so that its dimensions match the tiles.
        before.tiles = grid.tiles;
        // The seeds run through spacings 0, 1 and 2, and the sizes asked for go from 27 to 104.
        const int spacing = static_cast<int>(seed % 3);
        const int32_t count = 20 + static_cast<int32_t>(seed * 7);
        MG::TileList out;
        Core::Random random(seed * 11);
        const int32_t x = static_cast<int32_t>(seed * 3), y = 20;
        // A start that the scatter turned to dirt is not base terrain, so that seed is skipped;
        // the refusal of such a start is checked at the end of the test.
        if (grid.GetTile(x, y).terrain != TerrainType::Grass1) continue;
        const int32_t n = MG::GrowClump(grid, random, TerrainType::Sand, TerrainType::Grass1, x, y, count, {}, 0, out, spacing);
        EXPECT_EQ(n, static_cast<int32_t>(out.size()));
        // An upper bound only: obstacles and their spacing can stop a clump early, so a smaller
        // result is valid as long as it equals the tiles listed.
        EXPECT_LE(n, count);
        CheckClump(before, grid, out, TerrainType::Sand, TerrainType::Grass1, spacing);
    }
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    MG::TileList out;
    Core::Random random(1);
    // Three starts that must paint nothing: a tile off the map, a count of 0, and a start whose
    // terrain is not the base asked for.
    EXPECT_EQ(MG::GrowClump(grid, random, TerrainType::Sand, TerrainType::Grass1, -1, 0, 10, {}, 0, out, 0), 0);
    EXPECT_EQ(MG::GrowClump(grid, random, TerrainType::Sand, TerrainType::Grass1, 5, 5, 0, {}, 0, out, 0), 0);
    EXPECT_EQ(MG::GrowClump(grid, random, TerrainType::Sand, TerrainType::Dirt1, 5, 5, 10, {}, 0, out, 0), 0);
}

TEST_F(Stages, TerrainCommandCounts) {
    struct Case {
        const char* what;
        const char* attributes;
        // Expected dirt tiles on a map of 120 x 120 = 14400. Scaling is relative to 10000 tiles,
        // so 500 becomes 500 x 1.44 = 720. Ten percent is 1440 and is not scaled again. In the
        // last case the product of the two counts is far beyond 32 bits, and the result must be
        // the whole map rather than a wrapped number.
        int tiles;
    } cases[] = {
        {"500 scaled by size", "number_of_tiles 500\n  set_scale_by_size", 720},
        {"the percentage wins", "number_of_tiles 500\n  set_scale_by_size\n  land_percent 10", 1440},
        {"no clumps counts as one", "number_of_tiles 300\n  number_of_clumps 0", 300},
        {"five clumps of twenty", "number_of_tiles 100\n  number_of_clumps 5", 100},
        {"no tiles", "number_of_clumps 5", 0},
        {"huge counts are bounded", "number_of_tiles 2000000000\n  number_of_clumps 2000000000\n  set_scale_by_groups", 120 * 120},
    };
    for (const Case& c : cases) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        ASSERT_TRUE(grid.Resize(120, 120));
        const Core::RMSScript script = Script(std::string("#include_drs x 54000\n<TERRAIN_GENERATION>\ncreate_terrain DIRT\n{\n  ") +
                                              c.attributes + "\n}\n");
        // One slot per tile, kNull where no tree stands; the stage indexes it like the grid's
        // tiles.
        MG::Trees trees(grid.tiles.size(), ECS::kNull);
        Core::Random random(3);
        MG::PaintTerrains(grid, registry, SectionOf(script, "TERRAIN_GENERATION"), random, TerrainType::Grass1, 9, {}, trees);
        EXPECT_EQ(Stages::Count(grid, TerrainType::Dirt1), c.tiles) << c.what;
    }
}

// The bare flag keeps the land's base and four more (9 + 4); a named distance replaces it.
TEST_F(Stages, ClumpsKeepOffTheStarts) {
    struct Case {
        const char* flag;
        // The distance in tiles that must stay free of dirt around each start; the test compares
        // its square with squared distances and so needs no roots.
        int clear;
    };
    for (const Case c : {Case{"set_avoid_player_start_areas", 13}, Case{"set_avoid_player_start_areas 20", 20}}) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        ASSERT_TRUE(grid.Resize(80, 80));
        // Two starts, so that the distance has to be kept from both; `nearest` below is the
        // minimum over the pair.
        const MG::TileList starts{{20, 20}, {60, 50}};
        const Core::RMSScript script = Script(std::string("#include_drs x 54000\n<TERRAIN_GENERATION>\ncreate_terrain DIRT\n{\n"
                                                          "  number_of_tiles 3000\n  number_of_clumps 30\n  ") +
                                              c.flag + "\n}\n");
        MG::Trees trees(grid.tiles.size(), ECS::kNull);
        Core::Random random(8);
        MG::PaintTerrains(grid, registry, SectionOf(script, "TERRAIN_GENERATION"), random, TerrainType::Grass1, 9, starts, trees);
        int painted = 0;
        int nearest = INT32_MAX;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                if (grid.GetTile(x, y).terrain != TerrainType::Dirt1) continue;
                ++painted;
                for (const auto& [sx, sy] : starts) nearest = std::min(nearest, (x - sx) * (x - sx) + (y - sy) * (y - sy));
            }
        // For the bare flag, no dirt may be nearer than 13 squared = 169, and some must be nearer
        // than 16 squared = 256. The second bound catches an avoidance that is too wide.
        EXPECT_GE(nearest, c.clear * c.clear) << c.flag;
        // The clumps grow up to the distance kept, not short of it.
        EXPECT_LT(nearest, (c.clear + 3) * (c.clear + 3)) << c.flag;
        // Keeps the test from passing on a nearly empty map. Even two discs of radius 20 cover
        // only about 2500 of the 6400 tiles, which leaves ample room.
        EXPECT_GT(painted, 1000) << c.flag;
    }
}

TEST_F(Stages, ForestClumpsPlantAndOpenClumpsFell) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    ASSERT_TRUE(grid.Resize(60, 60));
    MG::Trees trees(grid.tiles.size(), ECS::kNull);
    // The commands run in order: the first plants 400 forest tiles, and the second turns 150 of
    // them into grass because its base is forest. That leaves the 250 expected below.
    const Core::RMSScript script = Script("#include_drs x 54000\n<TERRAIN_GENERATION>\ncreate_terrain FOREST\n{\n  number_of_tiles 400\n}\n"
                                          "create_terrain GRASS\n{\n  base_terrain FOREST\n  number_of_tiles 150\n}\n");
    Core::Random random(12);
    MG::PaintTerrains(grid, registry, SectionOf(script, "TERRAIN_GENERATION"), random, TerrainType::Grass1, 9, {}, trees);
    const int forest = Stages::Count(grid, TerrainType::Forest);
    EXPECT_EQ(forest, 250);
    size_t standing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const Physics::Tile& t = grid.GetTile(x, y);
            // Three records must agree for each tile: its terrain, its tree and obstruction flags,
            // and the entity in `trees`. Felling has to clear all of them, or the tile would stay
            // blocked without a tree.
            const ECS::Entity tree = trees[static_cast<size_t>(x + y * 60)];
            if (t.terrain == TerrainType::Forest) {
                ++standing;
                EXPECT_EQ(t.tree, 1);
                EXPECT_EQ(t.obstructed, 1);
                ASSERT_TRUE(registry.Valid(tree));
                EXPECT_EQ(registry.Get<C::Resource>(tree).amount, 100);
                EXPECT_EQ(registry.Get<C::Identity>(tree).unit, 411);
            } else {
                EXPECT_EQ(t.tree, 0);
                EXPECT_EQ(t.obstructed, 0);
                EXPECT_EQ(tree, ECS::kNull);
            }
        }
    // The registry holds nothing but trees in this test, so the number of transforms equals the
    // number of forest tiles.
    EXPECT_EQ(registry.Storage<C::Transform>().Size(), standing) << "felled trees are gone, not left behind";
}

TEST_F(Stages, PlantingATileTwiceLeavesOneTree) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    ASSERT_TRUE(grid.Resize(10, 10));
    MG::PaintTile(grid, 4, 4, TerrainType::Forest);
    MG::PaintTile(grid, 5, 4, TerrainType::Grass1);
    MG::Trees trees(grid.tiles.size(), ECS::kNull);
    Core::Random random(1);
    // The list names one forest tile twice and one grass tile. The repeat must not create a second
    // entity, and the grass tile must get none. On a map ten wide they are indices 4 + 4 x 10 = 44
    // and 45.
    MG::PlantTrees(grid, registry, random, {{4, 4}, {4, 4}, {5, 4}}, trees);
    EXPECT_EQ(registry.Storage<C::Transform>().Size(), 1u);
    EXPECT_TRUE(registry.Valid(trees[44]));
    EXPECT_EQ(trees[45], ECS::kNull);
}

TEST_F(Stages, BeachesAlongEveryShore) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(8, 6));
    MG::PaintTile(grid, 4, 3, TerrainType::DeepWater);
    // Marks the tile just east of the water as holding a tree; LayBeaches must leave it as it is.
    grid.tiles[5 + 3 * 8].tree = 1;
    MG::LayBeaches(grid);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // All eight neighbours of the water count as shore, corners included; the water tile
            // itself is left out.
            const bool touches = std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1 && !(x == 4 && y == 3);
            TerrainType want = touches && !(x == 5 && y == 3) ? TerrainType::Beach : TerrainType::Grass1;
            if (x == 4 && y == 3) want = TerrainType::DeepWater;
            EXPECT_EQ(grid.GetTile(x, y).terrain, want) << x << "," << y;
        }
    EXPECT_EQ(grid.GetTile(3, 2).landPassable, 1);
}

// ---- Connections ------------------------------------------------------------------------------------

// The cheapest price of every tile from `from` by plain relaxation until nothing changes.
std::vector<int64_t> Prices(const Physics::Grid& grid, const Core::Connections::Figures& f, int from) {
    // INT64_MAX stands for a tile not reached yet, and it stays there for tiles no route can
    // enter.
    std::vector<int64_t> price(grid.tiles.size(), INT64_MAX);
    price[static_cast<size_t>(from)] = 0;
    // Passes over the whole map repeat until one changes nothing. Prices can only fall, and each
    // step costs at least 1, so this ends. It is slow but simple, which makes it a fair yardstick
    // for Way on small maps.
    for (bool changed = true; changed;) {
        changed = false;
        for (int t = 0; t < static_cast<int>(grid.tiles.size()); ++t) {
            // An unreached tile has no price to pass on, and adding a cost to INT64_MAX would
            // overflow.
            if (price[static_cast<size_t>(t)] == INT64_MAX) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = t % grid.width + dx, y = t / grid.width + dy;
                    if ((!dx && !dy) || !grid.OnMap(x, y)) continue;
                    // The cost is that of the tile being entered. The start is therefore free,
                    // even when its own terrain cannot be entered.
                    const int c = f.cost[static_cast<size_t>(grid.GetTile(x, y).terrain)];
                    const size_t n = static_cast<size_t>(x + y * grid.width);
                    // A cost below 1 means the terrain is closed, not that it is free.
                    if (c >= 1 && price[static_cast<size_t>(t)] + c < price[n]) {
                        price[n] = price[static_cast<size_t>(t)] + c;
                        changed = true;
                    }
                }
        }
    }
    return price;
}

TEST_F(Stages, WayIsTheCheapestRoute) {
    // Grass keeps the cost of a fresh Figures, dirt and sand are dearer, and forest at 0 is
    // closed, so the cheapest route often differs from the shortest.
    Core::Connections::Figures f;
    f.cost[static_cast<size_t>(TerrainType::Dirt1)] = 3;
    f.cost[static_cast<size_t>(TerrainType::Sand)] = 7;
    f.cost[static_cast<size_t>(TerrainType::Forest)] = 0;
    const TerrainType kinds[] = {TerrainType::Grass1, TerrainType::Dirt1, TerrainType::Sand, TerrainType::Forest};
    int routes = 0, none = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Core::Random random(seed);
        // Sides run from 3 to 10 tiles, small enough for the slow relaxation in Prices.
        const int w = 3 + static_cast<int>(random.NextInt(8)), h = 3 + static_cast<int>(random.NextInt(8));
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ASSERT_TRUE(grid.Resize(w, h));
        for (int i = 0; i < w * h; ++i) grid.tiles[static_cast<size_t>(i)].terrain = kinds[random.NextInt(4)];
        // The two points are drawn freely, so they may coincide or lie on forest. A forest start
        // can still be left, while a forest end has no route unless it is also the start.
        const std::pair<int32_t, int32_t> from{static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(w))), static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(h)))};
        const std::pair<int32_t, int32_t> to{static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(w))), static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(h)))};
        const std::vector<int32_t> route = Core::Connections::Way(grid, f, from, to);
        const std::vector<int64_t> price = Prices(grid, f, from.first + from.second * w);
        const int64_t want = price[static_cast<size_t>(to.first + to.second * w)];
        if (want == INT64_MAX) {
            EXPECT_TRUE(route.empty()) << seed;
            ++none;
            continue;
        }
        ++routes;
        ASSERT_FALSE(route.empty()) << seed;
        EXPECT_EQ(route.front(), from.first + from.second * w);
        EXPECT_EQ(route.back(), to.first + to.second * w);
        // Several routes can share the lowest cost, so the test compares what the route pays and
        // not its tiles. Summing starts at index 1 because the start is not paid for.
        int64_t paid = 0;
        for (size_t i = 1; i < route.size(); ++i) {
            // Columns and rows are compared separately. The difference of two indices alone would
            // accept a step that wraps from the end of one row to the start of the next.
            EXPECT_LE(std::max(std::abs(route[i] % w - route[i - 1] % w), std::abs(route[i] / w - route[i - 1] / w)), 1) << seed;
            paid += f.cost[static_cast<size_t>(grid.tiles[static_cast<size_t>(route[i])].terrain)];
        }
        EXPECT_EQ(paid, want) << seed;
    }
    // Makes sure that the random maps produced both outcomes, as otherwise one of the branches
    // above would go untested.
    EXPECT_GT(routes, 20);
    EXPECT_GT(none, 0);
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    // A route to the start itself is that single tile, 3 + 4 x 120 = 483 on the unresized map of
    // width 120. An end off the map on either side gives an empty route.
    EXPECT_EQ(Core::Connections::Way(grid, f, {3, 4}, {3, 4}), (std::vector<int32_t>{3 + 4 * 120}));
    EXPECT_TRUE(Core::Connections::Way(grid, f, {-1, 4}, {3, 4}).empty());
    EXPECT_TRUE(Core::Connections::Way(grid, f, {1, 4}, {3, 120}).empty());
}

TEST_F(Stages, ConnectionFigures) {
    const Core::RMSScript script = Script("#include_drs x 54000\n<CONNECTION_GENERATION>\ncreate_connect_all_players_land\n{\n"
                                          "  terrain_size GRASS -3\n  terrain_size DIRT 2 -1\n  terrain_size DESERT\n"
                                          "  terrain_size FOREST 4 2\n  terrain_cost SHALLOW\n  terrain_cost WATER 9\n"
                                          "  terrain_cost 99 5\n  replace_terrain WATER SHALLOW\n  replace_terrain DIRT 99\n"
                                          "  default_terrain_replacement DIRT2\n}\n");
    // at(0) throws if the script yields no command, so a parsing failure is not mistaken for
    // default figures.
    const Core::Connections::Figures f = Core::Connections::Read(*ECS::Data::Make(Core::Tables::Current()), SectionOf(script, "CONNECTION_GENERATION").commands.at(0));
    auto at = [](TerrainType t) { return static_cast<size_t>(t); };
    // Negative numbers are raised to 0: the size -3 here and the variance -1 for dirt. A size or
    // cost given without a number reads as 1, as for desert and shallow water.
    EXPECT_EQ(f.size[at(TerrainType::Grass1)], 0);
    EXPECT_EQ(f.size[at(TerrainType::Dirt1)], 2);
    EXPECT_EQ(f.variance[at(TerrainType::Dirt1)], 0);
    EXPECT_EQ(f.size[at(TerrainType::Sand)], 1);
    EXPECT_EQ(f.size[at(TerrainType::Forest)], 4);
    EXPECT_EQ(f.variance[at(TerrainType::Forest)], 2);
    EXPECT_EQ(f.cost[at(TerrainType::ShallowWater)], 1);
    EXPECT_EQ(f.cost[at(TerrainType::MediumWater)], 9);
    // Grass has no cost line and keeps 1; the line for the unknown terrain 99 is dropped without
    // disturbing the others.
    EXPECT_EQ(f.cost[at(TerrainType::Grass1)], 1);
    // The default replacement comes last in the script, yet it does not override a terrain that
    // was named earlier.
    EXPECT_EQ(f.replace[at(TerrainType::MediumWater)], static_cast<int32_t>(TerrainType::ShallowWater));
    EXPECT_EQ(f.replace[at(TerrainType::Dirt1)], static_cast<int32_t>(TerrainType::Dirt2)) << "an unknown target leaves the default";
    EXPECT_EQ(f.replace[at(TerrainType::Ice)], static_cast<int32_t>(TerrainType::Dirt2));
}

TEST_F(Stages, LayingRoads) {
    Core::Connections::Figures f;
    // The replacements form a chain from grass to dirt to sand, so the terrain left on a tile
    // tells how many discs covered it. Sand has no entry and ends the chain.
    f.replace[static_cast<size_t>(TerrainType::Grass1)] = static_cast<int32_t>(TerrainType::Dirt1);
    f.replace[static_cast<size_t>(TerrainType::Dirt1)] = static_cast<int32_t>(TerrainType::Sand);
    f.replace[static_cast<size_t>(TerrainType::Forest)] = static_cast<int32_t>(TerrainType::Grass1);
    f.replace[static_cast<size_t>(TerrainType::Dirt2)] = static_cast<int32_t>(TerrainType::Forest);
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(12, 12));
    std::vector<int32_t> route;
    // A straight route from x = 2 to 6 on row 5. The size is left at its default, which here acts
    // as a disc of radius 1: the tile and its four edge neighbours.
    for (int x = 2; x <= 6; ++x) route.push_back(x + 5 * 12);
    std::vector<uint8_t> roads(grid.tiles.size(), 0);
    Core::Random random(1);
    Core::Connections::Lay(grid, f, route, random, roads);
    // Tile (4, 6) is touched only by the disc around (4, 5), and (1, 5) only by the one around (2,
    // 5), so each moves one link along the chain.
    EXPECT_EQ(grid.GetTile(4, 6).terrain, TerrainType::Dirt1) << "one disc";
    EXPECT_EQ(grid.GetTile(1, 5).terrain, TerrainType::Dirt1) << "one disc";
    // The discs around x = 2 and x = 3 both cover this tile, which turns grass into dirt and then
    // dirt into sand.
    EXPECT_EQ(grid.GetTile(2, 5).terrain, TerrainType::Sand) << "a second disc replaces the replacement";
    EXPECT_EQ(grid.GetTile(4, 5).terrain, TerrainType::Sand) << "and a third finds nothing to replace";
    EXPECT_EQ(grid.GetTile(4, 7).terrain, TerrainType::Grass1);
    // A corner neighbour of the route's first tile lies outside a disc of radius 1.
    EXPECT_EQ(grid.GetTile(1, 6).terrain, TerrainType::Grass1);

    // Radius 0: the route tiles alone. A forest loses its tree to grass; a tree on a tile turned to
    // forest stays.
    f.size.fill(0);
    // Resizing also gives back plain grass, without the first road. `roads` is not cleared, but
    // the first road lies in rows 4 to 6, so row 3 starts unmarked.
    ASSERT_TRUE(grid.Resize(12, 12));
    MG::PaintTile(grid, 3, 3, TerrainType::Forest);
    // The tree is set up by hand as a flag and a blocked tile. Lay is given no registry, so it can
    // be judged on these flags alone.
    grid.tiles[3 + 3 * 12].tree = 1;
    grid.SetWalkable(3, 3, false);
    MG::PaintTile(grid, 4, 3, TerrainType::Dirt2);
    grid.tiles[4 + 3 * 12].tree = 1;
    grid.SetWalkable(4, 3, false);
    Core::Connections::Lay(grid, f, {2 + 3 * 12, 3 + 3 * 12, 4 + 3 * 12}, random, roads);
    EXPECT_EQ(grid.GetTile(2, 3).terrain, TerrainType::Dirt1);
    EXPECT_EQ(grid.GetTile(2, 4).terrain, TerrainType::Grass1);
    EXPECT_EQ(grid.GetTile(3, 3).terrain, TerrainType::Grass1);
    EXPECT_EQ(grid.GetTile(3, 3).tree, 0);
    EXPECT_EQ(grid.GetTile(3, 3).obstructed, 0);
    // The cleared forest tile counts as road, while the tile turned into forest does not, and it
    // keeps its tree.
    EXPECT_EQ(roads[3 + 3 * 12], 1);
    EXPECT_EQ(grid.GetTile(4, 3).terrain, TerrainType::Forest);
    EXPECT_EQ(grid.GetTile(4, 3).tree, 1);
    EXPECT_EQ(roads[4 + 3 * 12], 0);

    // Nothing crosses the forest wall: no route, nothing laid.
    Core::Connections::Figures wall;
    wall.cost[static_cast<size_t>(TerrainType::Forest)] = 0;
    ASSERT_TRUE(grid.Resize(9, 9));
    for (int y = 0; y < 9; ++y) MG::PaintTile(grid, 4, y, TerrainType::Forest);
    const auto none = Core::Connections::Way(grid, wall, {1, 4}, {7, 4});
    EXPECT_TRUE(none.empty());
    Core::Connections::Lay(grid, f, none, random, roads);
    // 81 tiles less the 9 of the wall: an empty route must leave the map as it was.
    EXPECT_EQ(Stages::Count(grid, TerrainType::Grass1), 72);
}

// ---- Elevation --------------------------------------------------------------------------------------

TEST_F(Stages, HillsRiseOneLevelPerTileInwards) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ASSERT_TRUE(grid.Resize(50, 40));
        const std::vector<std::pair<int32_t, int32_t>> starts{{10, 10}};
        const Core::RMSScript script = Script("<ELEVATION_GENERATION>\ncreate_elevation 3\n{\n  number_of_tiles 900\n  number_of_clumps 2\n}\n");
        // Takes the whole script and a seed, not a section and a running generator as the other
        // stages here do.
        Core::Elevation::Generate(grid, script, static_cast<uint32_t>(seed), starts);
        int raised = 0, top = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                const int level = grid.GetTile(x, y).elevation;
                if (level == 0) continue;
                ++raised;
                top += level == 3;
                // Hills keep at least 10 tiles from the start at (10, 10), compared as squares.
                EXPECT_GE((x - 10) * (x - 10) + (y - 10) * (y - 10), 100);
                int nearest = INT32_MAX;  // steps to the nearest low tile, over eight neighbours
                // Searches the whole map for the nearest level 0 tile. The map's edge does not
                // count as low ground, so a hill may stand high right against it.
                for (int v = 0; v < 40; ++v)
                    for (int u = 0; u < 50; ++u)
                        if (grid.GetTile(u, v).elevation == 0) nearest = std::min(nearest, std::max(std::abs(u - x), std::abs(v - y)));
                // The slope rule: a tile one step from low ground has level 1, two steps level 2,
                // and from three steps on level 3, the height asked for.
                EXPECT_EQ(level, std::min(nearest, 3)) << x << "," << y << " seed " << seed;
            }
        // Loose lower bounds, so that the slope check cannot pass on a flat map and at least one
        // tile reaches the full height.
        EXPECT_GT(raised, 400) << seed;
        EXPECT_GT(top, 0) << seed;
    }
    Physics::Grid whole;
    ScriptMaps::Bind(whole);
    ASSERT_TRUE(whole.Resize(12, 12));
    // The clump asks for 5000 tiles on a map of 144 and must leave the map flat, as must a script
    // that has no elevation section.
    Core::Elevation::Generate(whole, Script("<ELEVATION_GENERATION>\ncreate_elevation 4\n{\n  number_of_tiles 5000\n}\n"), 3, {});
    Core::Elevation::Generate(whole, Script("<CLIFF_GENERATION>\n"), 3, {});
    for (const Physics::Tile& t : whole.tiles) EXPECT_EQ(t.elevation, 0);
}

// ---- Cliffs -----------------------------------------------------------------------------------------

const char* kOneStraightCliff = "<CLIFF_GENERATION>\nmin_number_of_cliffs 1\nmax_number_of_cliffs 1\nmin_length_of_cliff 9\n"
                                "max_length_of_cliff 9\ncliff_curliness 0\nmin_distance_cliffs 0\nmin_terrain_distance 0\n";

TEST_F(Stages, AStraightCliffEndsWithEndPiecesAndRunsWithMiddlePieces) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        ASSERT_TRUE(grid.Resize(30, 30));
        // Leaves a strip of land at x = 12 to 14 in deep water. It is one cliff cell of 3 tiles
        // wide, so a cliff has to run straight along it.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (x < 12 || x > 14) MG::PaintTile(grid, x, y, TerrainType::DeepWater);
        Core::Random random(seed * 1000 + 1);
        Core::Cliffs::Generate(grid, registry, SectionOf(Script(kOneStraightCliff), "CLIFF_GENERATION"), {}, random);
        // A multiset, because middle pieces repeat their frames and the counts matter.
        std::multiset<int32_t> frames;
        registry.View<C::Transform, C::Sprite>().Each([&](ECS::Entity e, const C::Transform& t, const C::Sprite& s) {
            frames.insert(s.fixedFrame);
            EXPECT_EQ(registry.Get<C::Identity>(e).unit, 264);
            EXPECT_EQ(registry.Get<C::Owner>(e).player, 0);
            EXPECT_EQ(s.shown, 1);
            // 26 halves are 13, the middle column of the strip.
            EXPECT_EQ(t.position.x, Core::Fixed32::FromRaw(int64_t{26} << 31));
            // Adding one half before taking the whole part rounds the position to the tile the
            // piece stands on, which must be blocked.
            const int tx = static_cast<int>((t.position.x + Core::Fixed32::FromRaw(int64_t{1} << 31)).Whole());
            const int ty = static_cast<int>((t.position.y + Core::Fixed32::FromRaw(int64_t{1} << 31)).Whole());
            EXPECT_EQ(grid.GetTile(tx, ty).obstructed, 1);
        });
        // An assertion, since size() - 2 below is unsigned and would wrap around for fewer than
        // two pieces.
        ASSERT_GE(frames.size(), 2u) << seed;
        EXPECT_EQ(frames.count(16), 1u) << seed;
        EXPECT_EQ(frames.count(17), 1u) << seed;
        // One piece of frame 16 and one of frame 17 form the two ends; whatever remains must be a
        // middle piece, 4 or 5.
        EXPECT_EQ(frames.count(4) + frames.count(5), frames.size() - 2) << seed;
    }
}

TEST_F(Stages, CliffsWithoutRoomStillDraw) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    ASSERT_TRUE(grid.Resize(30, 30));
    // Covers all 30 x 30 tiles with deep water, so that no cliff finds a place to start.
    for (int i = 0; i < 900; ++i) grid.tiles[static_cast<size_t>(i)].terrain = TerrainType::DeepWater;
    Core::Random random(77);
    const Core::Random before = random;
    const Core::RMSScript script = Script("<CLIFF_GENERATION>\nmin_number_of_cliffs 3\nmax_number_of_cliffs 3\n");
    Core::Cliffs::Generate(grid, registry, SectionOf(script, "CLIFF_GENERATION"), {}, random);
    // The count is drawn even though its minimum and maximum are equal, and each cliff draws its
    // length before failing. Later stages sharing the generator depend on these draws.
    EXPECT_EQ(StagesDrawsBetween(before, random), 4) << "the count and three lengths";
    EXPECT_EQ(registry.Storage<C::Transform>().Size(), 0u);
}

TEST_F(Stages, CliffBlocks) {
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ASSERT_TRUE(grid.Resize(20, 20));
    const Core::Fixed32 half = Core::Fixed32::FromRaw(int64_t{21} << 31);  // 10.5
    // The position is rounded by adding a half: 10.5 gives tile 11, and the 3 x 3 block around it
    // covers 10 to 12.
    Core::Cliffs::Block(grid, 9999, half, half);
    // Unit 264 blocks a single tile: 3.5 rounds to 4, and 4 stays 4.
    Core::Cliffs::Block(grid, 264, Core::Fixed32::FromInt(3) + Core::Fixed32::FromRaw(int64_t{1} << 31), Core::Fixed32::FromInt(4));
    // At the corner the 3 x 3 block is clipped to the map, which leaves 2 x 2 tiles.
    Core::Cliffs::Block(grid, 9999, Core::Fixed32::FromInt(19), Core::Fixed32::FromInt(0));
    int blocked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool want = (x >= 10 && x <= 12 && y >= 10 && y <= 12) || (x == 4 && y == 4) ||
                              (x >= 18 && y <= 1);
            EXPECT_EQ(grid.GetTile(x, y).obstructed, want ? 1 : 0) << x << "," << y;
            blocked += want;
        }
    EXPECT_EQ(blocked, 9 + 1 + 4);
}

TEST_F(Stages, CliffsKeepOffStartsAndTheOddEdges) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        // Neither side is a multiple of 3, so the 3-tile cliff cells leave a remainder: 62 % 3 = 2
        // columns and 61 % 3 = 1 row.
        ASSERT_TRUE(grid.Resize(62, 61));
        const std::vector<std::pair<int32_t, int32_t>> starts{{30, 30}};
        const Core::RMSScript script = Script("<CLIFF_GENERATION>\nmin_number_of_cliffs 20\nmax_number_of_cliffs 20\n"
                                              "min_distance_cliffs 0\nmin_length_of_cliff 6\n");
        Core::Random random(seed);
        Core::Cliffs::Generate(grid, registry, SectionOf(script, "CLIFF_GENERATION"), starts, random);
        // Without enough pieces, the checks on blocked tiles below would hold for an empty map.
        EXPECT_GT(registry.Storage<C::Transform>().Size(), 10u) << seed;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 62; ++x) {
                if (!grid.GetTile(x, y).obstructed) continue;
                // Rows are counted from the far end, so the leftover row is y = 0. Columns are
                // counted from 0, so the leftover ones are x = 60 and 61.
                EXPECT_GE(y, 61 % 3) << x << "," << y;
                EXPECT_LT(x, 62 - 62 % 3) << x << "," << y;
                // Converts tiles to cliff cells; the first cell axis comes from the mirrored y and
                // the second from x. The start (30, 30) becomes cell (10, 10), and a blocked tile
                // must be more than 7 cells away on at least one axis.
                const int cx = (61 - 1 - y) / 3, cy = x / 3, sx = (61 - 1 - 30) / 3, sy = 30 / 3;
                EXPECT_GT(std::max(std::abs(cx - sx), std::abs(cy - sy)), 7) << x << "," << y;
            }
    }
}

} // namespace
