#include "sim/map/Regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Physics::Grid;
using Pathfinding::CacheWorkDone;

// Random art: grass with walls, water, shallows and gates of every kind.
std::vector<std::string> RandomArt(int w, int h, std::mt19937& rng) {
    static const char kinds[] = "......#~~,oax";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kinds) - 2);
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& row : rows)
        for (char& c : row) c = kinds[pick(rng)];
    return rows;
}

// Openness read off the art alone: land (unlocked gates count), or the water layer.
std::vector<uint8_t> ArtOpen(const std::vector<std::string>& rows, uint8_t layer) {
    const char* open = layer == kLand ? ".,oa" : "~,";
    std::vector<uint8_t> out;
    for (const auto& row : rows)
        for (char c : row) out.push_back(std::strchr(open, c) != nullptr);
    return out;
}

std::vector<std::vector<std::string>> AllArt() {
    std::vector<std::vector<std::string>> all;
    for (const ArtMap& m : Maps()) all.push_back(m.rows);
    // Runs that meet only rows later: the teeth of a comb joined at its foot, one whose teeth hang from
    // its back, and a spiral whose arms all come round to one region.
    all.push_back({".#.#.#.#..", ".#.#.#.#.#", ".#.#.#.#.#", "........#.", "#########."});
    all.push_back({"..........", "#.#.#.#.#.", "#.#.#.#.#.", "#.#.#.#.#.", "#.#.##.#.#"});
    all.push_back({"...........", ".#########.", ".#.......#.", ".#.#####.#.", ".#.#...#.#.", ".#.#.#.#.#.",
                   ".#...#...#.", ".#######.#.", ".........#.", "##########."});
    std::mt19937 rng(5);
    for (int i = 0; i < 24; ++i) all.push_back(RandomArt(6 + i % 13, 4 + i % 9, rng));
    for (int i = 0; i < 4; ++i) all.push_back(RandomArt(40 + 7 * i, 30 + 5 * i, rng));
    return all;
}

TEST(Regions, LabelsEqualAUnionFindLabelling) {
    for (const auto& rows : AllArt()) {
        Grid g;
        Build(g, rows);
        for (uint8_t layer : {kLand, kWater}) {
            const auto expected = UnionFindLabels(g.width, g.height, ArtOpen(rows, layer));
            std::vector<int> counts;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const int want = expected[static_cast<size_t>(x + y * g.width)];
                    ASSERT_EQ(Pathfinding::RegionAt(g, x, y, layer), want) << rows[0] << " layer " << int{layer};
                    if (want >= 0) {
                        if (counts.size() <= static_cast<size_t>(want)) counts.resize(static_cast<size_t>(want) + 1);
                        ++counts[static_cast<size_t>(want)];
                    }
                }
            for (size_t r = 0; r < counts.size(); ++r)
                EXPECT_EQ(Pathfinding::RegionSize(g, static_cast<int>(r), layer), counts[r]);
            EXPECT_EQ(Pathfinding::RegionSize(g, static_cast<int>(counts.size()), layer), 0);
            EXPECT_EQ(Pathfinding::RegionSize(g, -1, layer), 0);
            EXPECT_EQ(Pathfinding::RegionAt(g, -1, 0, layer), -1);
        }
    }
}

TEST(Regions, GatesJoinUntilLockedAndThePlayerBitsPlayNoPart) {
    Grid g;
    Build(g, Maps()[3].rows);  // gated walls
    const uint8_t stranger = Physics::LayerByte(0, 5);
    EXPECT_EQ(Pathfinding::RegionAt(g, 0, 0, kLand), 0);
    EXPECT_EQ(Pathfinding::RegionAt(g, 15, 7, kLand), 0);
    EXPECT_EQ(Pathfinding::RegionAt(g, 15, 7, stranger), 0);
    EXPECT_EQ(Pathfinding::RegionAt(g, 7, 6, kLand), -1) << "the locked gate";
    g.SetGate(7, 2, 0x81);
    EXPECT_EQ(Pathfinding::RegionAt(g, 15, 7, kLand), 0) << "the second gate still joins";
    g.SetGate(7, 4, 0x82);
    EXPECT_EQ(Pathfinding::RegionAt(g, 0, 0, kLand), 0);
    EXPECT_EQ(Pathfinding::RegionAt(g, 15, 7, kLand), 1);
}

TEST(Regions, ApproachableLooksAtTheThreeByThreeBlock) {
    Grid g;
    Build(g, {"###..", "#.#..", "###.."});
    const int inner = Pathfinding::RegionAt(g, 1, 1, kLand);
    const int outer = Pathfinding::RegionAt(g, 4, 0, kLand);
    ASSERT_GE(inner, 0);
    ASSERT_NE(inner, outer);
    EXPECT_TRUE(Pathfinding::Approachable(g, inner, 1, 1, kLand));
    EXPECT_FALSE(Pathfinding::Approachable(g, outer, 1, 1, kLand));
    EXPECT_TRUE(Pathfinding::Approachable(g, outer, 2, 1, kLand)) << "a wall tile beside the region";
    EXPECT_TRUE(Pathfinding::Approachable(g, outer, 5, 3, kLand)) << "off-map centre, corner on the map";
    EXPECT_FALSE(Pathfinding::Approachable(g, -1, 1, 1, kLand));
}

// The landmark tile the rings find: the open tile nearest the seed by the larger coordinate distance,
// first by row then column; distances by an independent Dijkstra over terrain openness.
std::vector<uint16_t> LandmarkOracle(const Grid& g, uint8_t layer) {
    const int w = g.width, h = g.height;
    std::vector<uint8_t> open;
    for (const Physics::Tile& t : g.tiles)
        open.push_back(layer == kLand ? g.LandPassable(t.terrain)
                                      : g.layerTerrains[1][static_cast<size_t>(t.terrain)]);
    std::vector<uint16_t> table(static_cast<size_t>(w * h * 8), Pathfinding::kFar);
    const int seeds[8][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}};
    for (int k = 0; k < 8; ++k) {
        int best = -1, bestR = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!open[static_cast<size_t>(x + y * w)]) continue;
                const int r = std::max(std::abs(x - seeds[k][0]), std::abs(y - seeds[k][1]));
                if (best < 0 || r < bestR) best = x + y * w, bestR = r;  // row-major scan keeps the first
            }
        if (best < 0) continue;
        const auto dist = Dijkstra(w, h, best, [&](int nx, int ny, int x, int y, bool diagonal) -> int64_t {
            auto at = [&](int ax, int ay) { return open[static_cast<size_t>(ax + ay * w)] != 0; };
            if (!at(nx, ny) || (diagonal && (!at(x, ny) || !at(nx, y)))) return -1;
            return diagonal ? 14 : 10;
        });
        for (int t = 0; t < w * h; ++t)
            if (dist[static_cast<size_t>(t)] >= 0)
                table[static_cast<size_t>(k * w * h + t)] = static_cast<uint16_t>(std::min<int64_t>(dist[static_cast<size_t>(t)], 0xFFFE));
    }
    return table;
}

TEST(Landmarks, DistancesEqualABruteForceSearchFromTheRingChosenTile) {
    for (const auto& rows : AllArt()) {
        Grid g;
        Build(g, rows);
        for (uint8_t layer : {kLand, kWater}) {
            const auto expected = LandmarkOracle(g, layer);
            const Pathfinding::Landmarks& got = Pathfinding::LandmarksOf(g, layer);
            ASSERT_EQ(got.distance, expected) << rows[0] << " layer " << int{layer};
        }
    }
    Grid one;
    one.Resize(1, 1);
    EXPECT_EQ(Pathfinding::LandmarksOf(one, kLand).distance, std::vector<uint16_t>(8, 0));
    Grid none;
    none.Resize(0, 5);
    EXPECT_TRUE(Pathfinding::LandmarksOf(none, kLand).distance.empty());
}

TEST(Landmarks, HeuristicNeverExceedsTheTrueCostOnRandomMaps) {
    std::mt19937 rng(11);
    int checked = 0;
    for (int m = 0; m < 12; ++m) {
        Grid g;
        Random(g, 14 + m, 12 + m % 5, rng, 10 + 3 * m, 12);
        const int w = g.width, h = g.height;
        const std::vector<uint16_t> D = Pathfinding::LandmarksOf(g, kLand).distance;
        std::uniform_int_distribution<int> tile(0, w * h - 1);
        for (int q = 0; q < 8; ++q) {
            const int goal = tile(rng);
            if (!g.Passable(kLand, goal % w, goal / w)) continue;
            const auto truth = Dijkstra(w, h, goal, [&](int nx, int ny, int x, int y, bool diagonal) -> int64_t {
                if (!g.Passable(kLand, nx, ny) || (diagonal && (!g.Passable(kLand, x, ny) || !g.Passable(kLand, nx, y))))
                    return -1;
                return diagonal ? 14 : 10;
            });
            for (int t = 0; t < w * h; ++t) {
                const int64_t cost = truth[static_cast<size_t>(t)];
                if (cost < 0) continue;
                for (int k = 0; k < 8; ++k) {
                    const int a = D[static_cast<size_t>(k * w * h + t)], b = D[static_cast<size_t>(k * w * h + goal)];
                    if (a == Pathfinding::kFar || b == Pathfinding::kFar) continue;
                    ASSERT_LE(std::abs(a - b), cost) << "map " << m << " tile " << t << " landmark " << k;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(Caches, RebuiltAfterAOneTileEditAndOnlyThen) {
    Grid g;
    Build(g, Maps()[2].rows);  // river
    Pathfinding::Prepare(g);
    Pathfinding::RegionAt(g, 0, 0, kLand);
    const Pathfinding::CacheWork start = CacheWorkDone(g);

    // Nothing changed: nothing is redone.
    Pathfinding::Prepare(g);
    Pathfinding::RegionAt(g, 1, 0, kLand);
    Pathfinding::RegionAt(g, 1, 0, Physics::LayerByte(0, 3));
    EXPECT_EQ(CacheWorkDone(g).labellings, start.labellings);
    EXPECT_EQ(CacheWorkDone(g).measures, start.measures);
    EXPECT_EQ(CacheWorkDone(g).comparedTiles, start.comparedTiles);

    // A building on a tile: the labels once, the landmark tables not at all.
    g.SetWalkable(2, 2, false);
    Pathfinding::Prepare(g);
    Pathfinding::RegionAt(g, 0, 0, kLand);
    Pathfinding::RegionAt(g, 0, 1, kLand);
    EXPECT_EQ(CacheWorkDone(g).labellings, start.labellings + 1);
    EXPECT_EQ(CacheWorkDone(g).measures, start.measures);
    EXPECT_EQ(CacheWorkDone(g).comparedTiles, start.comparedTiles);
    EXPECT_EQ(Pathfinding::RegionAt(g, 2, 2, kLand), -1);

    // Grass1 to Grass2: one tile compared per layer, nothing re-measured.
    g.SetTerrain(3, 3, TerrainType::Grass2);
    Pathfinding::Prepare(g);
    Pathfinding::Prepare(g);
    EXPECT_EQ(CacheWorkDone(g).comparedTiles, start.comparedTiles + 2);
    EXPECT_EQ(CacheWorkDone(g).measures, start.measures);

    // Grass to water: both layers re-measured once.
    g.SetTerrain(3, 3, TerrainType::DeepWater);
    Pathfinding::Prepare(g);
    Pathfinding::Prepare(g);
    EXPECT_EQ(CacheWorkDone(g).comparedTiles, start.comparedTiles + 4);
    EXPECT_EQ(CacheWorkDone(g).measures, start.measures + 2);
    EXPECT_EQ(Pathfinding::LandmarksOf(g, kLand).distance, LandmarkOracle(g, kLand));

    // Past the log's reach: the whole map is compared.
    for (int i = 0; i < 1030; ++i) g.SetTerrain(0, 0, i % 2 ? TerrainType::Dirt1 : TerrainType::Dirt2);
    const Pathfinding::CacheWork before = CacheWorkDone(g);
    Pathfinding::LandmarksOf(g, kLand);
    EXPECT_EQ(CacheWorkDone(g).comparedTiles, before.comparedTiles + g.tiles.size());
    EXPECT_EQ(CacheWorkDone(g).measures, before.measures);
}

// Openness for the labels, read off the tiles: land (unlocked gates on land count), or the water layer.
std::vector<uint8_t> TilesOpen(const Grid& g, uint8_t layer) {
    std::vector<uint8_t> out;
    for (const Physics::Tile& t : g.tiles)
        out.push_back(layer == kLand ? t.landPassable == 1 || (static_cast<int8_t>(t.gate) > 0 && g.LandPassable(t.terrain))
                                     : ((t.layers >> layer) & 1) != 0);
    return out;
}

// Buildings, felled trees, walls, floods and gates, asked about after every few changes: the labels
// brought up to date round the changed tiles equal a union-find labelling of the tiles as they are
// (numbers in the order of each region's first tile), sizes and all; on land that stays whole enough
// no change labels the whole map again.
TEST(Regions, LabelsBroughtUpToDateRoundChangesEqualAUnionFindLabelling) {
    struct Case {
        const char* name;
        char ground;                 // the map painted all over with this first
        std::vector<Change> changes;  // drawn from at random
        bool inPartOnly;             // no whole labelling after the first
    };
    const std::vector<Case> cases = {
        {"buildings put up on open land", '.', {Change::Build}, true},
        {"a town put up and razed", '.', {Change::Build, Change::Build, Change::Raze}, true},
        {"trees felled in a wood", '#', {Change::Fell}, true},
        {"walls run across open land", '.', {Change::Wall, Change::Fell}, true},
        {"a coast flooded and drained", ',', {Change::Flood, Change::Build, Change::Fell}, true},
        {"gates set, locked and opened", '.', {Change::Gate, Change::Wall, Change::Raze}, true},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(11);
        Grid g;
        Build(g, std::vector<std::string>(30, std::string(41, c.ground)));
        Pathfinding::RegionAt(g, 0, 0, kLand);
        Pathfinding::RegionAt(g, 0, 0, kWater);
        const uint64_t whole = CacheWorkDone(g).wholeLabellings;
        std::uniform_int_distribution<int> kind(0, static_cast<int>(c.changes.size()) - 1), many(1, 4);
        for (int round = 0; round < 160; ++round) {
            for (int k = many(rng); k > 0; --k) MakeChange(g, c.changes[static_cast<size_t>(kind(rng))], rng);
            for (uint8_t layer : {kLand, kWater}) {
                const Pathfinding::Labelling& l = Pathfinding::Labelled(g, layer);
                const std::vector<int> want = UnionFindLabels(g.width, g.height, TilesOpen(g, layer));
                ASSERT_EQ(l.labels, want) << c.name << ", round " << round << ", layer " << int{layer};
                std::vector<int> sizes;
                for (int r : want)
                    if (r >= 0) {
                        if (sizes.size() <= static_cast<size_t>(r)) sizes.resize(static_cast<size_t>(r) + 1, 0);
                        ++sizes[static_cast<size_t>(r)];
                    }
                ASSERT_EQ(l.sizes, sizes) << c.name << ", round " << round;
            }
        }
        if (c.inPartOnly) EXPECT_EQ(CacheWorkDone(g).wholeLabellings, whole) << c.name;
        EXPECT_GT(CacheWorkDone(g).labellings, CacheWorkDone(g).wholeLabellings + 100) << c.name;
    }
}

// A player's regions as its searches walk them: random walls, buildings and gates of players 1 and 2
// (some locked), player 3 let through player 1's gates for a while. Each player's numbers must part
// and join the tiles exactly as a union-find labelling of the tiles it may enter, and the nearest tile
// of a region to a point must be the one a look at every tile finds.
TEST(Regions, APlayersRegionsJoinOnlyThroughTheGatesThatLetItPass) {
    std::mt19937 rng(29);
    Grid g;
    Build(g, std::vector<std::string>(24, std::string(33, '.')));
    const std::vector<Change> changes = {Change::Gate, Change::Gate, Change::Wall, Change::Build, Change::Raze, Change::Fell};
    std::uniform_int_distribution<int> kind(0, static_cast<int>(changes.size()) - 1), many(1, 6);
    std::uniform_int_distribution<int> px(0, g.width - 1), py(0, g.height - 1);
    int parted = 0;  // tile pairs a player's gates part that the plain labels join
    for (int round = 0; round < 120; ++round) {
        for (int k = many(rng); k > 0; --k) MakeChange(g, changes[static_cast<size_t>(kind(rng))], rng);
        if (round % 40 == 20) g.SetGatePasses(1, round % 80 == 20 ? uint16_t{1u << 3} : uint16_t{0});
        for (int player = 0; player <= 3; ++player) {
            const uint8_t lb = Physics::LayerByte(kLand, player);
            std::vector<uint8_t> open;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) open.push_back(g.Passable(lb, x, y));
            const std::vector<int> want = UnionFindLabels(g.width, g.height, open);
            std::map<int, int> toGot, toWant;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const size_t t = static_cast<size_t>(x + y * g.width);
                    const int got = Pathfinding::PassableRegionAt(g, x, y, lb);
                    ASSERT_EQ(got < 0, want[t] < 0) << "round " << round << ", player " << player << " at " << x << "," << y;
                    if (got < 0) continue;
                    ASSERT_EQ(toGot.emplace(want[t], got).first->second, got) << "round " << round << ", player " << player << " parts " << x << "," << y;
                    ASSERT_EQ(toWant.emplace(got, want[t]).first->second, want[t]) << "round " << round << ", player " << player << " joins " << x << "," << y;
                    parted += Pathfinding::RegionAt(g, 0, 0, lb) >= 0 && Pathfinding::RegionAt(g, x, y, lb) == Pathfinding::RegionAt(g, 0, 0, lb) &&
                              want[0] >= 0 && want[t] != want[0];
                }
            const Vector2D to{Fixed32::FromRaw(Fixed32::FromInt(px(rng)).raw + static_cast<int64_t>(rng() % 0x100000000ull) - 0x80000000ll),
                              Fixed32::FromRaw(Fixed32::FromInt(py(rng)).raw + static_cast<int64_t>(rng() % 0x100000000ull) - 0x80000000ll)};
            const int region = Pathfinding::PassableRegionAt(g, px(rng), py(rng), lb);
            const int rings = 1 + round % 9;
            int best = -1;
            __int128 bestFar = 0;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    if (std::max(std::abs(x - ECS::Components::TileOf(to.x)), std::abs(y - ECS::Components::TileOf(to.y))) > rings) continue;
                    if (region < 0 || Pathfinding::PassableRegionAt(g, x, y, lb) != region) continue;
                    const __int128 dx = Fixed32::FromInt(x).raw - to.x.raw, dy = Fixed32::FromInt(y).raw - to.y.raw;
                    if (best < 0 || dx * dx + dy * dy < bestFar) best = x + y * g.width, bestFar = dx * dx + dy * dy;
                }
            EXPECT_EQ(Pathfinding::NearestInRegion(g, region, to, rings, lb), best) << "round " << round << ", player " << player;
        }
    }
    EXPECT_GT(parted, 100) << "the gates parted too few tiles for the test to mean anything";
}

// A town walled round with player 2's gate: player 1's nearest tile to a point inside is the one
// before the gate, until player 2 lets player 1 through or the gate is lost; player 2 reaches the point.
TEST(Regions, TheNearestTileAPlayerCanReachLiesBeforeAnothersGate) {
    Grid g;
    Build(g, {"..........",
              "..######..",
              "..#....#..",
              "..#....a..",
              "..#....#..",
              "..######..",
              ".........."});
    const uint8_t one = Physics::LayerByte(kLand, 1), two = Physics::LayerByte(kLand, 2);
    const Vector2D inside = Centre(4, 3);
    const int outside = Pathfinding::PassableRegionAt(g, 0, 0, one);
    ASSERT_GE(outside, 0);
    EXPECT_EQ(Pathfinding::RegionAt(g, 4, 3, one), Pathfinding::RegionAt(g, 0, 0, one)) << "the plain labels join them";
    EXPECT_NE(Pathfinding::PassableRegionAt(g, 4, 3, one), outside);
    EXPECT_EQ(Pathfinding::PassableRegionAt(g, 4, 3, two), Pathfinding::PassableRegionAt(g, 0, 0, two));
    EXPECT_EQ(Pathfinding::PassableRegionAt(g, 7, 3, two), Pathfinding::PassableRegionAt(g, 0, 0, two)) << "on the gate itself";
    EXPECT_EQ(Pathfinding::PassableRegionAt(g, 7, 3, one), -1);
    EXPECT_EQ(Pathfinding::NearestInRegion(g, outside, Centre(6, 3), 4, one), 8 + 3 * 10) << "before the gate";
    EXPECT_EQ(Pathfinding::NearestInRegion(g, outside, inside, 1, one), -1) << "none within one ring";
    EXPECT_EQ(Pathfinding::NearestInRegion(g, Pathfinding::PassableRegionAt(g, 4, 3, two), inside, 3, two), 4 + 3 * 10);
    g.SetGatePasses(2, uint16_t{1u << 1});
    EXPECT_EQ(Pathfinding::PassableRegionAt(g, 4, 3, one), Pathfinding::PassableRegionAt(g, 0, 0, one)) << "let through";
    g.SetGatePasses(2, 0);
    EXPECT_NE(Pathfinding::PassableRegionAt(g, 4, 3, one), Pathfinding::PassableRegionAt(g, 0, 0, one));
    g.SetGate(7, 3, 0);
    g.SetWalkable(7, 3, true);
    EXPECT_EQ(Pathfinding::PassableRegionAt(g, 4, 3, one), Pathfinding::PassableRegionAt(g, 0, 0, one)) << "the gate gone";
}

// A pen walled in on a map too large to flood cheaply: closing its last gap cuts the pen off as a
// region of its own without labelling the map whole, whichever side of the gap is looked at first; a
// wall across a map whose halves are both large is labelled whole, and right.
TEST(Regions, AWallThatPensAFewTilesInCutsThemOffWithoutAWholeLabelling) {
    Grid g;
    Build(g, std::vector<std::string>(80, std::string(100, '.')));
    for (int i = 0; i < 7; ++i) {
        g.SetWalkable(60 + i, 10, false);
        g.SetWalkable(60 + i, 16, false);
        g.SetWalkable(60, 10 + i, false);
        if (i != 3) g.SetWalkable(66, 10 + i, false);  // the gap, in the side facing the open map
    }
    EXPECT_EQ(Pathfinding::RegionAt(g, 63, 13, kLand), Pathfinding::RegionAt(g, 0, 0, kLand));
    const uint64_t whole = CacheWorkDone(g).wholeLabellings;
    g.SetWalkable(66, 13, false);
    EXPECT_EQ(Pathfinding::Labelled(g, kLand).labels, UnionFindLabels(g.width, g.height, TilesOpen(g, kLand)));
    EXPECT_EQ(Pathfinding::RegionSize(g, Pathfinding::RegionAt(g, 63, 13, kLand), kLand), 25);
    EXPECT_EQ(CacheWorkDone(g).wholeLabellings, whole) << "the pen was cut off in part";
    Grid wide;
    Build(wide, std::vector<std::string>(100, std::string(200, '.')));
    Pathfinding::RegionAt(wide, 0, 0, kLand);
    const uint64_t before = CacheWorkDone(wide).wholeLabellings;
    for (int y = 0; y < wide.height; ++y) wide.SetWalkable(100, y, false);
    EXPECT_EQ(Pathfinding::Labelled(wide, kLand).labels, UnionFindLabels(wide.width, wide.height, TilesOpen(wide, kLand)));
    EXPECT_NE(Pathfinding::RegionAt(wide, 0, 0, kLand), Pathfinding::RegionAt(wide, 199, 0, kLand));
    EXPECT_EQ(CacheWorkDone(wide).wholeLabellings, before + 1) << "both halves too large to flood cheaply";
}

// A coast whose sea is asked about seldom while the land changes thousands of times: the sea's labels
// read only the entries of their own layer, so they are brought up to date in part, and right.
TEST(Regions, TheSeaIsNotLabelledWholeForChangesOnLand) {
    std::vector<std::string> rows(30, std::string(40, '.'));
    for (int y = 0; y < 30; ++y) rows[static_cast<size_t>(y)].replace(20, 20, std::string(20, '~'));
    Grid g;
    Build(g, rows);
    Pathfinding::RegionAt(g, 30, 0, kWater);
    const uint64_t whole = CacheWorkDone(g).wholeLabellings;
    for (int i = 0; i < 3000; ++i) g.SetWalkable(3 + i % 2, 3, i % 4 >= 2);  // 3 000 flips
    g.SetTerrain(25, 5, TerrainType::Grass1);  // an island
    EXPECT_EQ(Pathfinding::Labelled(g, kWater).labels, UnionFindLabels(g.width, g.height, TilesOpen(g, kWater)));
    EXPECT_EQ(CacheWorkDone(g).wholeLabellings, whole);
}

// The log reaches back only so far, and a new map or new terrain sets change every tile: the labels
// are then made whole, and right.
TEST(Regions, PastTheFlipLogOrAfterAWholeChangeTheLabelsAreMadeWhole) {
    Grid g;
    Build(g, std::vector<std::string>(20, std::string(20, '.')));
    Pathfinding::RegionAt(g, 0, 0, kLand);
    const std::vector<std::function<void(Grid&)>> whole = {
        [](Grid& grid) {
            for (size_t i = 0; i < Physics::kFlipLogLimit + 10; ++i) grid.SetWalkable(static_cast<int>(i % 7), 3, i % 2 == 0);
        },
        [](Grid& grid) { grid.WalkabilityChanged(); },
        [](Grid& grid) { Build(grid, std::vector<std::string>(20, std::string(20, '#'))); grid.SetWalkable(4, 4, true); },
    };
    for (size_t k = 0; k < whole.size(); ++k) {
        const uint64_t before = CacheWorkDone(g).wholeLabellings;
        whole[k](g);
        EXPECT_EQ(Pathfinding::Labelled(g, kLand).labels, UnionFindLabels(g.width, g.height, TilesOpen(g, kLand))) << k;
        EXPECT_EQ(CacheWorkDone(g).wholeLabellings, before + 1) << k;
    }
}

// Each grid keeps its own tables: working on many grids in turn rebuilds nothing, a moved grid takes
// its tables along, and a new grid in a moved-from grid's place starts afresh.
TEST(Caches, EachGridKeepsItsOwnTables) {
    std::vector<Grid> grids(6);
    for (Grid& g : grids) Build(g, Maps()[2].rows);
    for (const Grid& g : grids) {
        Pathfinding::RegionAt(g, 0, 0, kLand);
        Pathfinding::Prepare(g);
    }
    for (int round = 0; round < 3; ++round)
        for (const Grid& g : grids) {
            const Pathfinding::CacheWork before = CacheWorkDone(g);
            Pathfinding::RegionAt(g, 1, 0, kLand);
            Pathfinding::Prepare(g);
            EXPECT_EQ(CacheWorkDone(g).labellings, before.labellings);
            EXPECT_EQ(CacheWorkDone(g).measures, before.measures);
        }
    Grid moved(std::move(grids[0]));
    EXPECT_EQ(CacheWorkDone(moved).labellings, 1u);
    Pathfinding::RegionAt(moved, 0, 0, kLand);
    EXPECT_EQ(CacheWorkDone(moved).labellings, 1u) << "the tables moved with the grid";
    Build(grids[0], Maps()[0].rows);
    EXPECT_EQ(Pathfinding::RegionSize(grids[0], 0, kLand), 16 * 8) << "the emptied grid answers for its own map";
    EXPECT_EQ(Pathfinding::RegionAt(moved, 6, 0, kLand), -1) << "the moved grid still answers for the river";
}

// A resize to the same size is an edit like any other: landmark distances measured before it never
// linger into a map painted afresh with less water.
TEST(Landmarks, ASameSizeResizeAndLessWaterLeaveNoStaleDistances) {
    std::vector<std::string> wet(12, std::string(20, '~'));
    for (auto& row : wet) row.replace(0, 3, "...");
    std::vector<std::string> dry(12, std::string(20, '.'));
    for (int y = 0; y < 11; ++y) dry[static_cast<size_t>(y)][10] = '~';
    Grid g;
    Build(g, wet);
    Pathfinding::Prepare(g);
    Build(g, dry);  // Resize to the same size, then paint
    Pathfinding::Prepare(g);
    EXPECT_EQ(Pathfinding::LandmarksOf(g, kLand).distance, LandmarkOracle(g, kLand));
    EXPECT_TRUE(g.editLog.empty() || g.editLog.front().edit > 1);
}

} // namespace
