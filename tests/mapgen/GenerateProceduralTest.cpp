/*
 * Runs the built-in map generator on the extracted game data and compares the outcome with rules
 * worked out here. The fixture brings the data up to date before each test; a test then builds a
 * config, hands a grid and a registry to the generator, and inspects the tiles, the objects and
 * the returned start positions. Terrain is checked against a second computation of the noise,
 * repeatability through the map digest, and bad configs by the grid and registry staying as they
 * were. The generator's results depend on the seed, so counts that need a certain feature on the
 * map rest on the fixed seeds used.
 */
#include "mapgen/MapGenerator.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"

#include "tests/mapgen/ScriptMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Core::TerrainType;
using Core::MapGenerator::GenerateProcedural;
using Core::MapGenerator::MapDigest;

const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";

class BuiltInMap : public testing::Test {
protected:
    void SetUp() override {
        // Static, because gtest builds a new fixture object for each test and the mark has to
        // outlive it.
        static uint64_t loadedAt = 0;
        std::string reason;
        const bool ok = SimTest::LoadUnlessCurrent(loadedAt, [&reason] {
            // The capture keeps the loaders' printing out of the test log. It has to be closed
            // before the lambda returns, since gtest allows one stdout capture at a time. The
            // three results sit in separate variables so that each load runs even if an earlier
            // one fails.
            testing::internal::CaptureStdout();
            const bool terrain = Core::ConfigManager::Get().LoadTerrainData(kData + "terrain.json");
            const bool names = Core::ConfigManager::Get().LoadExtractedData(kData + "units.json", kData + "graphics.json", &reason);
            const bool rules = Core::Rules::Load(kData + "rules.json", &reason);
            testing::internal::GetCapturedStdout();
            return terrain && names && rules;
        });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on half-loaded
        // data.
        ASSERT_TRUE(ok) << reason;
        // Set for every test, after the load, so that it describes the data this test will use.
        ScriptMaps::Held() = SimTest::DataNow();
    }

    // Fields not set here keep the defaults of MapGenConfig; a test that needs other water or
    // relics changes the returned copy.
    static Core::MapGenConfig Config(int w, int h, int players) {
        Core::MapGenConfig c;
        c.width = w;
        c.height = h;
        c.playerCount = players;
        return c;
    }

    // Lists the entities that have both a Transform and a Sprite, in the order the view visits
    // them. The repeatability test compares two such lists, so the order must not be changed by
    // sorting.
    static std::vector<ECS::Entity> Objects(const ECS::Registry& registry) {
        std::vector<ECS::Entity> all;
        registry.View<ECS::Components::Transform, ECS::Components::Sprite>().Each(
            [&](ECS::Entity e) { all.push_back(e); });
        return all;
    }
};

// Written apart from the generator, single-precision throughout: the lattice noise and the terrain a
// tile gets before shores, starts and objects.
float OracleLattice(int i, int j) {
    // Unsigned arithmetic wraps modulo 2^32, which the hash relies on; the same products in int
    // would overflow, which is undefined. Lattice point (0, 0) hashes to 0 and so has the value 0.
    uint32_t h = static_cast<uint32_t>(i) * 374761393u ^ static_cast<uint32_t>(j) * 668265263u;
    h = h ^ (h >> 13);
    h = h * 1274126177u;
    h = (h ^ (h >> 16)) & 0x7FFFFFFFu;
    // The mask left 31 bits, so dividing by 2^31 gives a value from 0 to 1. The top end is
    // reachable, because the largest hashes round up to 2^31 when converted to float.
    return static_cast<float>(h) / 2147483648.0f;
}

// Blends the four lattice points round the scaled position, first along x, then along y. With f =
// 0.05 and x = 30 the position is about 1.5, so columns 1 and 2 count about half each. The casts
// truncate toward zero, which finds the lower lattice point only for coordinates that are not
// negative; callers pass tiles on the map.
float OracleNoise(float f, int x, int y) {
    float sx = f * static_cast<float>(x), sy = f * static_cast<float>(y);
    int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
    float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
    float a = OracleLattice(ix, iy) * (1.0f - fx);
    a = a + OracleLattice(ix + 1, iy) * fx;
    float b = OracleLattice(ix, iy + 1) * (1.0f - fx);
    b = b + OracleLattice(ix + 1, iy + 1) * fx;
    return a * (1.0f - fy) + b * fy;
}

// The order of the tests decides the class: water wins over forest, and forest over the height
// bands. With water = 0.15, m below 0.18 is deep, from there to below 0.3 shallow; with 0.3 the
// limits are 0.36 and 0.6.
TerrainType OracleClass(int x, int y, float water, float forest) {
    const float e = OracleNoise(0.05f, x, y) * 0.6f + OracleNoise(0.15f, x, y) * 0.4f;
    const float m = OracleNoise(0.08f, x, y) * 0.4f + OracleNoise(0.03f, x, y) * 0.6f;
    const float f = OracleNoise(0.2f, x, y) * 0.3f + OracleNoise(0.08f, x, y) * 0.7f;
    if (water + water > m) return m < water * 1.2f ? TerrainType::DeepWater : TerrainType::ShallowWater;
    if (f > 1.0f - forest) return TerrainType::Forest;
    // Each band excludes its upper limit, so a height of 0.45 gives Dirt2 and one of exactly 0.4f
    // does too.
    if (e < 0.2f) return TerrainType::Sand;
    if (e < 0.4f) return TerrainType::Dirt1;
    if (e < 0.5f) return TerrainType::Dirt2;
    if (e < 0.7f) return TerrainType::Grass1;
    if (e < 0.85f) return TerrainType::Grass2;
    return TerrainType::Grass3;
}

bool Wet(TerrainType t) { return t == TerrainType::DeepWater || t == TerrainType::ShallowWater; }

// Without seats or relics only noise, shores and trees remain: every tile against the oracle.
TEST_F(BuiltInMap, TerrainFollowsTheSinglePrecisionNoise) {
    for (const float water : {0.15f, 0.3f}) {
        Core::MapGenConfig config = Config(96, 80, 0);
        config.relics = 0;
        config.water = water;
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        EXPECT_TRUE(GenerateProcedural(grid, registry, 7u, config).empty());
        // A refused config also returns no starts, but leaves the bound grid at 120 x 120, so the
        // size shows that a map was really made.
        ASSERT_EQ(grid.width, 96);
        ASSERT_EQ(grid.height, 80);
        int forests = 0, wet = 0, shores = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 96; ++x) {
                TerrainType want = OracleClass(x, y, water, config.forest);
                // Only these four classes turn into shore. Dirt2 and Forest stay as they are
                // beside water, and Sand needs no change.
                const bool land = want == TerrainType::Dirt1 || want == TerrainType::Grass1 ||
                                  want == TerrainType::Grass2 || want == TerrainType::Grass3;
                bool nearWater = false;
                // Looks at the 5 x 5 square round the tile, cut off at the map edges: water at
                // (12, 12) makes (10, 10) a shore, water at (13, 10) does not. It asks the oracle
                // for the class before shores, so the answer does not depend on the scan order.
                for (int v = y - 2; v <= y + 2; ++v)
                    for (int u = x - 2; u <= x + 2; ++u)
                        if (u >= 0 && v >= 0 && u < 96 && v < 80 && Wet(OracleClass(u, v, water, config.forest)))
                            nearWater = true;
                if (land && nearWater) {
                    want = TerrainType::Sand;
                    ++shores;
                }
                const Physics::Tile& t = grid.GetTile(x, y);
                // Fatal, so a wrong noise value stops at the first bad tile instead of reporting
                // up to 7680 of them.
                ASSERT_EQ(t.terrain, want) << x << "," << y << " water " << water;
                EXPECT_EQ(t.tree, want == TerrainType::Forest ? 1 : 0) << x << "," << y;
                forests += want == TerrainType::Forest;
                wet += Wet(want);
            }
        // The sample must exercise every branch, or the comparison proves little.
        EXPECT_GT(forests, 0);
        EXPECT_GT(wet, 0);
        EXPECT_GT(shores, 0);
        // One tree per forest tile and nothing else.
        EXPECT_EQ(Objects(registry).size(), static_cast<size_t>(forests));
    }
}

TEST_F(BuiltInMap, SameSeedSameMapOtherSeedAnother) {
    const Core::MapGenConfig config = Config(120, 120, 4);
    // Separate grids and registries, so nothing left by one run can influence another.
    Physics::Grid a, b, c;
    ScriptMaps::Bind(a);
    ScriptMaps::Bind(b);
    ScriptMaps::Bind(c);
    ECS::Registry ra, rb, rc;
    ScriptMaps::Bind(ra);
    ScriptMaps::Bind(rb);
    ScriptMaps::Bind(rc);
    const auto startsA = GenerateProcedural(a, ra, 12345u, config);
    const auto startsB = GenerateProcedural(b, rb, 12345u, config);
    const auto startsC = GenerateProcedural(c, rc, 12346u, config);
    // Checked first, because two refused runs would return equal, empty lists and pass the
    // comparison below.
    ASSERT_EQ(startsA.size(), 4u);
    EXPECT_EQ(startsA, startsB);
    EXPECT_EQ(MapDigest(a, ra), MapDigest(b, rb));
    EXPECT_NE(MapDigest(a, ra), MapDigest(c, rc));
    // Entity creation order too.
    const auto objectsA = Objects(ra), objectsB = Objects(rb);
    EXPECT_EQ(objectsA, objectsB);
    // The digest sees one moved object and one changed tile.
    const uint64_t before = MapDigest(b, rb);
    rb.Get<ECS::Components::Sprite>(objectsB.front()).fixedFrame += 1;
    EXPECT_NE(MapDigest(b, rb), before);
    // Put back, so that the last difference can come from the tile alone.
    rb.Get<ECS::Components::Sprite>(objectsB.front()).fixedFrame -= 1;
    // Passing the current obstructed state flips the tile: a blocked one becomes walkable and a
    // free one blocked, so something changes either way.
    b.SetWalkable(0, 0, b.GetTile(0, 0).obstructed != 0);
    EXPECT_NE(MapDigest(b, rb), before);
}

TEST_F(BuiltInMap, StartsObjectsAndPassability) {
    const Core::MapGenConfig config = Config(144, 144, 8);
    Physics::Grid grid;
    ScriptMaps::Bind(grid);
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    const auto starts = GenerateProcedural(grid, registry, 99u, config);
    ASSERT_EQ(starts.size(), 8u);
    for (const auto& [x, y] : starts) {
        ASSERT_TRUE(grid.OnMap(x, y));
        // A start square clears forest and water: the start stands on open land, and so does its ring.
        for (int v = y - 8; v <= y + 8; ++v)
            for (int u = x - 8; u <= x + 8; ++u) {
                const TerrainType t = grid.GetTile(u, v).terrain;
                EXPECT_FALSE(Wet(t) || t == TerrainType::Forest) << u << "," << v;
            }
    }
    const int32_t gold = Core::ConfigManager::Get().GetSlpIdForUnitName("GOLD");
    // Without this check a missing name would make the loop below count sprites whose art is -1.
    ASSERT_NE(gold, -1);
    int golds = 0;
    // One counter per tile, laid out row by row like grid.tiles, so the same index serves both.
    std::vector<int> objectsOn(grid.tiles.size(), 0);
    for (const ECS::Entity e : Objects(registry)) {
        const auto& at = registry.Get<ECS::Components::Transform>(e);
        EXPECT_EQ(at.position, at.previous);
        EXPECT_FALSE(registry.Has<ECS::Components::Identity>(e));
        const int x = ECS::Components::TileOf(at.position.x), y = ECS::Components::TileOf(at.position.y);
        ASSERT_TRUE(grid.OnMap(x, y));
        ++objectsOn[static_cast<size_t>(x + y * grid.width)];
        const auto& sprite = registry.Get<ECS::Components::Sprite>(e);
        if (sprite.art == gold) {
            ++golds;
            EXPECT_EQ(sprite.fixedFrame, 5);
        }
    }
    // More than 24 pieces means that at least one pile has a second piece; the upper limit is 8
    // seats times 3 piles times 7 pieces, 168.
    EXPECT_GT(golds, 8 * 3);  // piles of up to seven pieces, three per seat
    EXPECT_LE(golds, 8 * 3 * 7);
    bool shipWater = false;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = static_cast<size_t>(x + y * grid.width);
            const Physics::Tile& t = grid.tiles[i];
            EXPECT_LE(objectsOn[i], 1) << "two objects on " << x << "," << y;
            // Every object tile is blocked for good, forest ones too, whatever the rules let onto them.
            if (objectsOn[i]) {
                EXPECT_EQ(t.obstructed, 1) << x << "," << y;
                EXPECT_FALSE(grid.Passable(0, x, y)) << x << "," << y;
                // Passability is asked before and after the refresh, so the block must also
                // survive the tile being worked out again.
                grid.Refresh(x, y);
                EXPECT_FALSE(grid.Passable(0, x, y)) << x << "," << y;
            } else {
                EXPECT_EQ(t.terrain == TerrainType::Forest, false) << "a forest tile without its tree";
            }
            if (t.terrain == TerrainType::DeepWater && t.layers != 0) shipWater = true;
        }
    EXPECT_GT(grid.layerCount, 1);
    EXPECT_TRUE(shipWater) << "deep water has no movement layer: the layers were not set up";
}

// Small maps: the ring keeps its radius of 8 round the middle where the map has room, every start keeps
// five tiles off the edges, and no two starts are closer than a town centre's side, whatever the turn.
TEST_F(BuiltInMap, SmallMapsKeepTheRingsRadiusAndTheirStartsOnTheMapAndApart) {
    struct Case { int tiles, most; };
    // Each case gives the side of a square map and the most seats it can take.
    for (const Case c : {Case{11, 1}, Case{16, 2}, Case{24, 5}, Case{40, 7}, Case{56, 7}, Case{64, 8}}) {
        for (int seats = 1; seats <= 8; ++seats) {
            SCOPED_TRACE(testing::Message() << c.tiles << " tiles, " << seats << " seats");
            Core::MapGenConfig config = Config(c.tiles, c.tiles, seats);
            // Checked in both directions: a side of 16 must be accepted with 1 or 2 seats and must
            // report a problem with 3 to 8.
            EXPECT_EQ(Core::MapGenerator::SeatProblem(config) == nullptr, seats <= c.most);
            if (seats > c.most) continue;
            for (uint32_t seed = 1; seed <= 6; ++seed) {
                Physics::Grid grid;
                ECS::Registry registry;
                const auto starts = GenerateProcedural(grid, registry, seed, config);
                ASSERT_EQ(starts.size(), static_cast<size_t>(seats));
                EXPECT_TRUE(Core::MapGenerator::StartsApart(starts)) << "seed " << seed;
                for (const auto& [x, y] : starts) {
                    EXPECT_GE(std::min(x, y), 5) << x << "," << y;
                    // With the lower limit of 5 this leaves a side of 11 just the tile (5, 5),
                    // hence its single seat; a side of 16 leaves 5 to 10 on each axis.
                    EXPECT_LE(std::max(x, y), c.tiles - 6) << x << "," << y;
                    const int dx = x - c.tiles / 2, dy = y - c.tiles / 2;
                    // Truncation takes less than a tile off each axis: (8 - 1.5)^2 at the least; only the edge
                    // pulls a start closer.
                    if (c.tiles >= 40) {
                        EXPECT_GE(dx * dx + dy * dy, 42) << x << "," << y;
                    }
                }
            }
        }
    }
    // Starts from the ring but off the map, or on a side too short for any town, come back inside.
    EXPECT_EQ(Core::MapGenerator::ClampStart({-3, 60}, 40, 40), (std::pair<int32_t, int32_t>{5, 34}));
    // The extreme values must clamp without overflowing; the upper limit on a side of 20 is 14.
    EXPECT_EQ(Core::MapGenerator::ClampStart({INT32_MIN, INT32_MAX}, 200, 20), (std::pair<int32_t, int32_t>{5, 14}));
    // A side of 9 has no tile five away from both edges, so x goes to the middle, 9 / 2 = 4, while
    // y already fits and stays.
    EXPECT_EQ(Core::MapGenerator::ClampStart({7, 7}, 9, 40), (std::pair<int32_t, int32_t>{4, 7}));
    // The first and last starts differ by only 4 on both axes. They are not neighbours in the
    // list, so every pair has to be compared.
    EXPECT_FALSE(Core::MapGenerator::StartsApart({{10, 10}, {20, 20}, {14, 6}}));
    // Five tiles on one axis are enough: (10, 10) and (15, 14) differ by 5 and 4.
    EXPECT_TRUE(Core::MapGenerator::StartsApart({{10, 10}, {15, 14}, {10, 15}}));
}

TEST_F(BuiltInMap, RefusedSizesMakeNothing) {
    struct Case { int w, h, players; };
    // The cases cover sides that are too large or negative, seat counts outside 0 to 8, and small
    // maps without room for their seats, such as three on a side of 16.
    for (const Case c : {Case{2048, 1024, 2}, Case{-5, 100, 2}, Case{40000, 1, 1}, Case{120, 120, 9}, Case{120, 120, -1},
                         Case{10, 10, 1}, Case{16, 16, 3}, Case{40, 40, 8}, Case{9, 40, 1}}) {
        Physics::Grid grid;
        ScriptMaps::Bind(grid);
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        // Read after binding, so that only the generator could change it. For the 120 x 120 cases
        // the size checks below cannot notice a rebuilt grid; the serial can.
        const uint32_t serial = grid.serial;
        testing::internal::CaptureStderr();
        const auto starts = GenerateProcedural(grid, registry, 1u, Config(c.w, c.h, c.players));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(starts.empty());
        EXPECT_NE(log.find("[MapGen] Cannot make a " + std::to_string(c.w) + " x " + std::to_string(c.h)),
                  std::string::npos) << log;
        EXPECT_EQ(grid.width, 120);
        EXPECT_EQ(grid.height, 120);
        EXPECT_EQ(grid.serial, serial);
        EXPECT_TRUE(Objects(registry).empty());
    }
}

} // namespace
