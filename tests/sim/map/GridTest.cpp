/*
 * Checks Grid from the outside, through its setters, its passability answers and its save and
 * restore paths. Most tests draw a small map with Build, which resizes the grid, sets up a land
 * layer and a water layer and then paints each tile, so the counters have already moved before a
 * test starts. Tests therefore take a snapshot of editCount or layerChanges first and compare
 * differences. A refused call is expected to leave the sizes, counters and log it is checked
 * against as they were.
 */
#include "sim/map/Grid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Physics::Grid;
using Physics::LayerByte;
using Physics::Tile;

TEST(Grid, FreshGridIsGrassWithItsOwnSerial) {
    Grid a, b;
    EXPECT_EQ(a.width, 120);
    EXPECT_EQ(a.height, 120);
    ASSERT_EQ(a.tiles.size(), 120u * 120u);
    EXPECT_EQ(a.GetTile(5, 7).terrain, TerrainType::Grass1);
    EXPECT_EQ(a.GetTile(5, 7).landPassable, 1);
    EXPECT_EQ(a.layerCount, 1);
    EXPECT_EQ(b.serial, a.serial + 1);
    // The move hands over the serial: b was made right after a, so c now sits one below b. The
    // source is left 0 x 0 with a newly drawn serial, higher than b's.
    Grid c(std::move(a));
    EXPECT_EQ(c.serial, b.serial - 1);
    EXPECT_GT(a.serial, b.serial) << "the emptied source must not share a serial";
    EXPECT_EQ(a.width, 0);
    EXPECT_FALSE(a.Passable(0, 0, 0));
}

TEST(Grid, OffTheMapIsTheOutsideTile) {
    Grid g;
    const Tile zero{};
    // One step past each of the four edges; width and height are themselves the first coordinates
    // off the map.
    for (auto [x, y] : {std::pair{-1, 0}, {g.width, 0}, {0, -1}, {0, g.height}}) {
        const Tile& t = g.GetTile(x, y);
        EXPECT_EQ(std::memcmp(&t, &zero, sizeof(Tile)), 0);
        EXPECT_TRUE(g.IsBlocked(x, y));
        for (int layer = 0; layer < 8; ++layer) EXPECT_FALSE(g.Passable(LayerByte(layer, 1), x, y));
    }
}

TEST(Grid, LandFallbackBeforeTheLayersAreSetUp) {
    Grid g;
    for (int t = 0; t < Core::kTerrainTypeCount; ++t)
        EXPECT_EQ(g.LandPassable(static_cast<TerrainType>(t)), t != 0 && t != 1 && t != 3) << t;
}

TEST(Grid, LayerOfMapsRestrictions) {
    Grid g;
    // The index is the restriction and the value its layer, so restriction 1 gives layer 3. A -1
    // entry and an index outside the list both fall back to layer 0, land.
    g.restrictionLayers = {0, 3, -1, 2};
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {1, 3}, {2, 0}, {3, 2}, {4, 0}, {1000, 0}};
    for (auto [restriction, layer] : cases) EXPECT_EQ(g.LayerOf(restriction), layer) << restriction;
}

TEST(Grid, GateRules) {
    Grid g;
    Build(g, {"o.", "a."});
    // The second argument is a bit mask by player number. Player 19 is 16 above player 3, so a
    // shift count wrapped to four bits would wrongly find bit 3 set.
    g.SetGatePasses(2, 1 << 3);  // player 3 may use player 2's gates
    struct Case {
        const char* situation;
        int x, y, player;
        bool pass;
    } cases[] = {
        {"owner at own gate", 0, 0, 1, true},
        {"stranger at a gate", 0, 0, 2, false},
        {"nobody at a gate", 0, 0, 0, false},
        {"ally let through", 0, 1, 3, true},
        {"owner of the second gate", 0, 1, 2, true},
        {"not let through", 0, 1, 4, false},
        {"player past 15 never shifts out", 0, 1, 19, false},
        {"player 31", 0, 1, 31, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.Passable(LayerByte(0, c.player), c.x, c.y), c.pass) << c.situation;
    // A locked gate blocks everyone, its owner too.
    const int before = g.layerChanges[0];
    // 0x81 is the lock bit 0x80 with owner 1 in the low bits. Setting the same byte again still
    // succeeds.
    ASSERT_TRUE(g.SetGate(0, 0, 0x81));
    EXPECT_EQ(g.layerChanges[0], before + 1);
    EXPECT_FALSE(g.Passable(LayerByte(0, 1), 0, 0));
    ASSERT_TRUE(g.SetGate(0, 0, 0x81));
    EXPECT_EQ(g.layerChanges[0], before + 1) << "an unchanged gate byte moves no counter";
    // A gate on water lets nobody walk.
    g.SetTerrain(1, 1, TerrainType::DeepWater);
    g.SetGate(1, 1, 2);
    EXPECT_FALSE(g.Passable(LayerByte(0, 2), 1, 1));
    // Refused gate bytes.
    EXPECT_FALSE(g.SetGate(1, 0, 9));
    // 0x10 sets bit 4, which belongs to neither the owner nor the lock.
    EXPECT_FALSE(g.SetGate(1, 0, 0x10));
    EXPECT_FALSE(g.SetGate(-1, 0, 1));
    EXPECT_FALSE(g.SetGatePasses(0, 1));
    EXPECT_FALSE(g.SetGatePasses(9, 1));
}

TEST(Grid, SetWalkableMovesTheCountersOfFlippedLayers) {
    Grid g;
    Build(g, {"..", ".,"});
    const Tile& shallow = g.GetTile(1, 1);
    ASSERT_EQ(shallow.landPassable, 1);
    // Bit n stands for layer n, but land is kept in landPassable instead, so shallow water, open
    // to both, has bit 1 alone.
    ASSERT_EQ(shallow.layers, 1 << 1);
    int before[8];
    std::memcpy(before, g.layerChanges, sizeof before);
    g.SetWalkable(1, 1, false);
    EXPECT_EQ(shallow.landPassable, 0);
    EXPECT_EQ(shallow.layers, 0);
    EXPECT_EQ(g.layerChanges[0], before[0] + 1);
    EXPECT_EQ(g.layerChanges[1], before[1] + 1);
    EXPECT_EQ(g.layerChanges[2], before[2]);
    g.SetWalkable(1, 1, true);
    EXPECT_EQ(shallow.landPassable, 1);
    EXPECT_EQ(shallow.layers, 1 << 1);
    EXPECT_EQ(g.layerChanges[0], before[0] + 2);
    EXPECT_EQ(g.layerChanges[1], before[1] + 2);
    // An occupant that lets movers through keeps the tile open.
    Tile& t = g.tiles[0];
    t.obstructed = 1;
    t.walkable = 1;
    // The two fields above were written directly, past the setters, so the tile's passability has
    // to be worked out again by hand.
    g.Refresh(0, 0);
    EXPECT_EQ(t.landPassable, 1);
}

TEST(Grid, TerrainEditsAreCountedLoggedAndTrimmed) {
    Grid g;
    g.Resize(40, 40);
    const int edits = g.editCount;
    // None of these three counts as an edit: the tile is already Grass1, the second is off the
    // map, and 23 is no valid terrain.
    g.SetTerrain(3, 3, TerrainType::Grass1);
    g.SetTerrain(-1, 3, TerrainType::Dirt1);
    g.SetTerrain(3, 3, static_cast<TerrainType>(23));
    EXPECT_EQ(g.editCount, edits);
    EXPECT_TRUE(g.editLog.empty());
    // 1024 different tiles, in rows 0 to 25, each changing from grass, so each call is one edit.
    for (int i = 0; i < 1024; ++i)
        g.SetTerrain(i % 40, i / 40, i % 2 ? TerrainType::Dirt1 : TerrainType::Sand);
    EXPECT_EQ(g.editLog.size(), 1024u);
    EXPECT_EQ(g.editCount, edits + 1024);
    // Edit 1025 overflows the log: the oldest 512 entries go, leaving edits 513 to 1025, which is
    // 513 entries. A reader that is behind the front entry can no longer catch up from the log.
    g.SetTerrain(39, 39, TerrainType::Dirt2);
    ASSERT_EQ(g.editLog.size(), 513u);
    EXPECT_EQ(g.editLog.front().edit, edits + 513);
    EXPECT_EQ(g.editLog.back().edit, g.editCount);
    EXPECT_EQ(g.editLog.back().x, 39);
    // Water painted on grass closes the land layer and opens the water layer.
    SetUpLayers(g);
    const int land = g.layerChanges[0], water = g.layerChanges[1];
    g.SetTerrain(5, 5, TerrainType::DeepWater);
    EXPECT_FALSE(g.Passable(kLand, 5, 5));
    EXPECT_TRUE(g.Passable(kWater, 5, 5));
    EXPECT_EQ(g.layerChanges[0], land + 1);
    EXPECT_EQ(g.layerChanges[1], water + 1);
}

TEST(Grid, ResizeLeavesTheLayersClosedUntilTheyAreRecomputed) {
    Grid g;
    SetUpLayers(g);
    g.SetTerrain(0, 0, TerrainType::DeepWater);
    ASSERT_TRUE(g.Passable(kWater, 0, 0));
    int before[8];
    std::memcpy(before, g.layerChanges, sizeof before);
    ASSERT_TRUE(g.Resize(10, 6));
    EXPECT_EQ(g.tiles.size(), 60u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g.layerChanges[i], before[i] + 1);
    EXPECT_FALSE(g.Passable(kWater, 0, 0));
    // Deep water would be closed to land, so an open (0, 0) shows that the old terrain was not
    // carried over.
    EXPECT_TRUE(g.Passable(kLand, 0, 0));
    EXPECT_EQ(g.layerCount, 2) << "the terrain sets stay";
}

TEST(Grid, OversizedMapsAreRefused) {
    // Both the side and the area are limited. 1024 x 1023 is 1047552 tiles and fits, 1024 x 1024
    // is 1048576 and does not; 32768 x 1 fails on its side alone. 65536 x 65536 would wrap to 0 in
    // 32 bits and pass for an empty map.
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{0, 0, true},     {1024, 1023, true}, {1024, 1024, false}, {32767, 32, true},
                 {32768, 1, false}, {-1, 5, false},     {1 << 20, 1, false}, {65536, 65536, false}};
    for (const Case& c : cases) {
        Grid g;
        const char* why = nullptr;
        EXPECT_EQ(g.Resize(c.w, c.h, &why), c.ok) << c.w << " x " << c.h;
        if (!c.ok) {
            EXPECT_NE(why, nullptr);
            EXPECT_EQ(g.width, 120) << "a refused size leaves the grid as it was";
            EXPECT_EQ(g.tiles.size(), 120u * 120u);
        }
    }
}

TEST(Grid, RestoreTilesTakesOnlyWholeSoundMaps) {
    Grid g;
    Build(g, {"..~", "#.o"});
    std::vector<Tile> saved = g.tiles;
    std::vector<Tile> shorter(saved.begin(), saved.end() - 1);
    const int edits = g.editCount;
    EXPECT_FALSE(g.RestoreTiles(shorter));
    EXPECT_EQ(g.editCount, edits);
    // Build painted deep water, which logged an edit; a refused restore must not clear it.
    EXPECT_FALSE(g.editLog.empty());

    struct Bad {
        const char* what;
        void (*spoil)(Tile&);
    } bad[] = {
        {"terrain 23", [](Tile& t) { t.terrain = static_cast<TerrainType>(23); }},
        {"terrain 255", [](Tile& t) { t.terrain = static_cast<TerrainType>(255); }},
        {"gate owner 9", [](Tile& t) { t.gate = 9; }},
        {"gate owner 15 locked", [](Tile& t) { t.gate = 0x8F; }},
        {"gate bit 4", [](Tile& t) { t.gate = 0x11; }},
        {"land layer bit", [](Tile& t) { t.layers = 3; }},
        {"flag 2", [](Tile& t) { t.landPassable = 2; }},
        {"obstructed 7", [](Tile& t) { t.obstructed = 7; }},
        {"tree 2", [](Tile& t) { t.tree = 2; }},
    };
    for (const Bad& b : bad) {
        std::vector<Tile> spoilt = saved;
        // Tile 4 is the plain grass at (1, 1), so each case breaks a single rule on an otherwise
        // sound map.
        b.spoil(spoilt[4]);
        const char* why = nullptr;
        EXPECT_FALSE(g.RestoreTiles(spoilt, &why)) << b.what;
        EXPECT_NE(why, nullptr) << b.what;
        EXPECT_EQ(g.editCount, edits) << b.what;
        // Writing does not check the tiles; reading them back applies the same rules as
        // RestoreTiles and leaves the output empty on refusal.
        std::vector<uint8_t> bytes = Physics::TilesToBytes(spoilt);
        std::vector<Tile> read;
        EXPECT_FALSE(Physics::TilesFromBytes(bytes.data(), bytes.size(), spoilt.size(), read)) << b.what;
        EXPECT_TRUE(read.empty());
    }

    // Too large for 16 bits, so a narrowed elevation would show.
    saved[1].elevation = -70000;
    ASSERT_TRUE(g.RestoreTiles(saved));
    // A whole restore counts as one edit, however many tiles differ, and empties the log.
    EXPECT_EQ(g.editCount, edits + 1);
    EXPECT_TRUE(g.editLog.empty());
    EXPECT_EQ(g.GetTile(1, 0).elevation, -70000);
}

TEST(Grid, SavedBytesRoundTrip) {
    Grid g;
    Build(g, {".~,", "#ox"});
    g.tiles[2].elevation = 0x12345678;
    g.tiles[3].tree = 1;
    const std::vector<uint8_t> bytes = Physics::TilesToBytes(g.tiles);
    ASSERT_EQ(bytes.size(), 6u * 16u);
    // Each tile takes 16 bytes, with the elevation at offset 4, lowest byte first, and the gate at
    // offset 13.
    EXPECT_EQ(bytes[2 * 16 + 4], 0x78);
    EXPECT_EQ(bytes[2 * 16 + 7], 0x12);
    EXPECT_EQ(bytes[4 * 16 + 13], 1);
    EXPECT_EQ(bytes[5 * 16 + 13], 0x81);
    EXPECT_EQ(bytes[3 * 16 + 11], 1);
    EXPECT_EQ(bytes[2 * 16 + 11], 0);
    std::vector<Tile> read;
    ASSERT_TRUE(Physics::TilesFromBytes(bytes.data(), bytes.size(), 6, read));
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(std::memcmp(read.data(), g.tiles.data(), 6 * sizeof(Tile)), 0);
    const char* why = nullptr;
    EXPECT_FALSE(Physics::TilesFromBytes(bytes.data(), bytes.size() - 1, 6, read, &why));
    EXPECT_STREQ(why, "the tiles are cut short");
    // 2^40 tiles would need 2^44 bytes, so the count has to be held against the length before any
    // room is made for the result.
    EXPECT_FALSE(Physics::TilesFromBytes(bytes.data(), bytes.size(), size_t{1} << 40, read));
}

} // namespace
