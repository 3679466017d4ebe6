/*
 * Checks which tiles each player sees and has explored, and which entities are shown as a result.
 * MakeWorld sets up a bare world, Unit adds seers, and V::Update then brings the masks up to date.
 * Each table holds a 16-bit mask per tile with player p as bit p: ownSight comes from units and
 * flares, visible adds shared sight, and explored keeps what was seen before. The first tests fix
 * single rules with tiles worked out by hand; the last makes random changes and compares the
 * incremental masks with Oracle, which recomputes sight from the components.
 */
#include "sim/sight/Vision.h"

#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/sight/Fog.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Sight.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Entity;
using ECS::Registry;
using ECS::Components::Vector2D;
namespace C = ECS::Components;
namespace V = ECS::Vision;

// Unit 1: a 3 x 3 building; unit 2: 2 x 4; unit 3: a soldier hidden in the fog; unit 4: a mine drawn in it.
const char* kUnits = R"("1": {"clearance": [1.5, 1.5]}, "2": {"clearance": [2.0, 1.0]},
                        "3": {"fog_visibility": 0}, "4": {"fog_visibility": 1})";

Vector2D VisionAt(int x, int y) { return Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// A bare world: vision map, players 1 to `players` with 256 resource slots, a stance table (everyone
// enemies), a notice log and a flare log.
void MakeWorld(Registry& r, int w, int h, int players, Core::Reveal reveal = Core::Reveal::Normal) {
    // Built on the first call and then shared by all worlds, which is possible because the tables
    // are const; the random test alone makes several worlds.
    static const std::shared_ptr<const ECS::Data> data = [] {
        SimTest::Built tables;
        tables.Rules(kUnits);
        return tables.Data();
    }();
    SimTest::Attach(r, nullptr, data);
    V::Setup(r, w, h, reveal);
    ECS::Players::Table& table = r.Ctx().Emplace<ECS::Players::Table>();
    for (int p = 1; p <= players; ++p) {
        table.players[p].active = 1;
        table.players[p].player = static_cast<uint8_t>(p);
        // The slots must exist before SetSlot writes to them and before sharing reads slots 50 and
        // 183.
        table.players[p].resources.assign(ECS::Players::kMinResourceSlots, Fixed32{});
    }
    // A stance is directed: stance[a][b] is how a stands to b. 0 means allied and 3 enemy, and a
    // player is allied with itself.
    ECS::Diplomacy::Table& d = r.Ctx().Emplace<ECS::Diplomacy::Table>();
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) d.stance[a][b] = a == b ? 0 : 3;
    ECS::Events::Setup(r);
    ECS::Flares::Setup(r);
}

// Changes one direction only, so a mutual alliance takes two calls.
void SetStance(Registry& r, int a, int b, uint8_t stance) { r.Ctx().Find<ECS::Diplomacy::Table>()->stance[a][b] = stance; }
// The player must have a record in the table, as the result of Find is used without a test.
void SetSlot(Registry& r, int p, int slot, int value) {
    ECS::Players::SetResource(*ECS::Players::Find(r, static_cast<uint8_t>(p)), slot, Fixed32::FromInt(value));
}

// With unit -1 the entity gets no Identity at all, so it has no rules and no footprint to look up.
Entity Unit(Registry& r, int player, Vector2D at, int range, int unit = -1) {
    const Entity e = r.Create();
    r.Emplace<C::Transform>(e, C::Transform{at, at});
    r.Emplace<C::Sight>(e, C::Sight{.range = range, .unfinished = 0});
    r.Emplace<C::Owner>(e, C::Owner{static_cast<uint8_t>(player)});
    if (unit >= 0) r.Emplace<C::Identity>(e, C::Identity{unit});
    return e;
}

// Tiles the seer covers, as EachTile hands them out.
std::vector<int32_t> Walk(const ECS::Data& data, const V::Map& map, const V::Map::Seer& s) {
    std::vector<int32_t> tiles;
    V::EachTile(data, map, s, [&](int32_t t) { tiles.push_back(t); });
    return tiles;
}

class Vision : public testing::Test {
protected:
    Registry r;
};

TEST_F(Vision, DiscsAreTheTilesWithinTheRadius) {
    MakeWorld(r, 20, 20, 1);
    const V::Map& map = *V::MapOf(r);
    // Lattice points in a disc of radius r, the count every ring of sight must give.
    const int gauss[] = {1, 5, 13, 29, 49, 81, 113};
    // The centre (9, 10) keeps even radius 6 inside the 20 x 20 map, so nothing is clipped and the
    // full counts apply. Radius 2 gives rows of 1, 3, 5, 3 and 1 tiles, 13 in all.
    for (int radius = 0; radius <= 6; ++radius) {
        // After the position and radius come the players mask, the unit (-1 for none) and the flag
        // for seeing the footprint only.
        std::vector<int32_t> tiles = Walk(ECS::Data::Of(r), map, V::Map::Seer{ECS::EntityFromRaw(0), 9, 10, radius, 2, -1, 0});
        std::vector<int32_t> expected;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if ((x - 9) * (x - 9) + (y - 10) * (y - 10) <= radius * radius) expected.push_back(x + y * 20);
        std::sort(tiles.begin(), tiles.end());
        // Sorting makes the order of the walk irrelevant, but a tile handed out twice still fails
        // because the list would be longer.
        EXPECT_EQ(tiles, expected) << "radius " << radius;
        EXPECT_EQ(static_cast<int>(tiles.size()), gauss[radius]) << "radius " << radius;
    }
    // Radius 0 still covers the seer's own tile, so blindness needs a negative radius.
    EXPECT_TRUE(Walk(ECS::Data::Of(r), map, V::Map::Seer{ECS::EntityFromRaw(0), 9, 10, -1, 2, -1, 0}).empty());
    // VisionAt the corner only the quarter inside the map, each tile once.
    std::vector<int32_t> corner = Walk(ECS::Data::Of(r), map, V::Map::Seer{ECS::EntityFromRaw(0), 0, 0, 3, 2, -1, 0});
    std::sort(corner.begin(), corner.end());
    // With x and y from 0 up and x * x + y * y <= 9, the rows hold 4, 3, 3 and 1 tiles.
    EXPECT_EQ(corner.size(), 11u);
    EXPECT_EQ(std::adjacent_find(corner.begin(), corner.end()), corner.end());
    // Far off the map, with a radius that would overflow 32-bit sums, nothing at all.
    EXPECT_TRUE(Walk(ECS::Data::Of(r), map, V::Map::Seer{ECS::EntityFromRaw(0), INT32_MAX - 1, INT32_MIN + 1, 1000, 2, -1, 0}).empty());
    // A footprint-only seer covers its footprint, clipped to the map.
    std::vector<int32_t> site = Walk(ECS::Data::Of(r), map, V::Map::Seer{ECS::EntityFromRaw(0), 0, 5, 9, 2, 2, 1});
    // The radius of 9 plays no part for this seer. Column -1 is cut off at the map edge, which
    // leaves x = 0 with y from 3 to 6.
    const std::vector<int32_t> expected{0 + 3 * 20, 0 + 4 * 20, 0 + 5 * 20, 0 + 6 * 20};
    EXPECT_EQ(site, expected) << "unit 2 spans x -1..0 and y -2..1 round (0, 5)";
}

TEST_F(Vision, MovingScoutLeavesExploredTilesBehind) {
    MakeWorld(r, 30, 30, 2);
    const Entity scout = Unit(r, 1, VisionAt(5, 5), 2);
    // The tower overlaps the scout at (4, 5), so that tile has two seers. Taking one away must not
    // darken it, which a plain clearing of the scout's old disc would do.
    const Entity tower = Unit(r, 1, VisionAt(4, 5), 1);
    V::Update(r);
    EXPECT_TRUE(V::Visible(r, 1, 3, 5));
    EXPECT_FALSE(V::Visible(r, 2, 5, 5));
    r.Get<C::Transform>(scout).position = VisionAt(15, 5);
    V::Update(r);
    EXPECT_TRUE(V::Visible(r, 1, 4, 5)) << "still covered by the tower";
    EXPECT_FALSE(V::Visible(r, 1, 7, 5));
    EXPECT_TRUE(V::Explored(r, 1, 7, 5));
    EXPECT_TRUE(V::Visible(r, 1, 17, 5));
    r.Destroy(tower);
    // Nobody tells the vision map that the tower is gone; the update itself has to notice the
    // missing seer and take back its tiles.
    V::Update(r);
    EXPECT_FALSE(V::Visible(r, 1, 4, 5));
    EXPECT_TRUE(V::Explored(r, 1, 4, 5));
    // Off the map and for players without a bit nothing is seen.
    EXPECT_FALSE(V::Visible(r, 1, -1, 5));
    // The scout stands on (15, 5), so the answer is false because of the player number: a 16-bit
    // mask ends at player 15.
    EXPECT_FALSE(V::Explored(r, 16, 15, 5));
    EXPECT_FALSE(V::Visible(r, 200, 15, 5));
}

TEST_F(Vision, UnfinishedBuildingSeesItsFootprintUntilFinished) {
    MakeWorld(r, 30, 30, 1);
    const Entity site = Unit(r, 1, VisionAt(10, 10), 5, 1);
    r.Get<C::Sight>(site).unfinished = 1;
    // The footprint replaces the disc only for an entity that has Identity and Building and is
    // marked unfinished; Oracle::Own follows the same condition.
    r.Emplace<C::Building>(site);
    V::Update(r);
    EXPECT_TRUE(V::Visible(r, 1, 11, 11));
    // The 3 x 3 footprint ends at x = 11. The range of 5 would reach (12, 10), so this shows that
    // it is not in use yet.
    EXPECT_FALSE(V::Visible(r, 1, 12, 10));
    r.Get<C::Sight>(site).unfinished = 0;
    V::Update(r);
    EXPECT_TRUE(V::Visible(r, 1, 15, 10));
}

TEST_F(Vision, RevealModesAndSeeAll) {
    MakeWorld(r, 10, 10, 2, Core::Reveal::All);
    Unit(r, 1, VisionAt(1, 1), 1);
    V::Update(r);
    // Player 2 owns no unit here, so the sight comes from the reveal mode alone.
    EXPECT_TRUE(V::Visible(r, 2, 9, 9));
    EXPECT_TRUE(V::MapOf(r)->ownSight.empty()) << "an all-visible map is never updated";

    Registry e;
    MakeWorld(e, 10, 10, 2, Core::Reveal::Explored);
    V::Update(e);
    EXPECT_TRUE(V::Explored(e, 2, 9, 9));
    EXPECT_FALSE(V::Visible(e, 2, 9, 9));
    // See-all lies over the masks as a switch: a second call turns it off, and the tile is hidden
    // again.
    V::ToggleSeeAll(e, 2);
    EXPECT_TRUE(V::Visible(e, 2, 9, 9));
    V::ToggleSeeAll(e, 2);
    EXPECT_FALSE(V::Visible(e, 2, 9, 9));

    Registry none;
    // A missing map answers true even for (-5, 3), while an existing map answers false for tiles
    // outside it.
    EXPECT_TRUE(V::Visible(none, 1, -5, 3)) << "without a map everything shows";
    EXPECT_TRUE(V::Explored(nullptr, 1, 0, 0));
    V::Update(none);
    V::Explore(none, 1, 0, 0, 3);

    Registry x;
    MakeWorld(x, 10, 10, 2);
    V::Explore(x, 2, 0, 0, 2);
    EXPECT_TRUE(V::Explored(x, 2, 2, 0));
    // Explore marks a disc: (2, 0) has squared distance 4 and lies within radius 2, (2, 1) has 5
    // and does not.
    EXPECT_FALSE(V::Explored(x, 2, 2, 1));
    EXPECT_FALSE(V::Visible(x, 2, 0, 0));
}

TEST_F(Vision, RestoredMasksAreRebuiltAndHeldToTheMapSize) {
    MakeWorld(r, 12, 10, 1);
    Unit(r, 1, VisionAt(3, 3), 2);
    V::Update(r);
    V::Map& map = *r.Ctx().Find<V::Map>();
    // As a restore leaves it: lasting masks only, here of hostile lengths.
    map.ownSight.clear();
    // The map has 12 x 10 = 120 tiles, so one mask is far too short and the other too long. The
    // seven entries cover (0, 0) to (6, 0); the empty ownSight makes the next update rebuild.
    map.explored.assign(7, 0xFFFF);
    map.visible.assign(500, 0xFFFF);
    V::Update(r);
    ASSERT_EQ(map.explored.size(), 120u);
    ASSERT_EQ(map.visible.size(), 120u);
    EXPECT_TRUE(V::Explored(r, 1, 6, 0)) << "restored exploration is kept";
    // Tile 119 lay beyond the seven restored entries, so it must be filled in as unexplored.
    EXPECT_FALSE(V::Explored(r, 1, 11, 9));
    EXPECT_FALSE(V::Visible(r, 1, 11, 9)) << "visible comes from fresh sight";
    EXPECT_TRUE(V::Visible(r, 1, 3, 5));
}

// Whose sight and exploration player 1 receives from player 2, by the two slots and the stances.
TEST_F(Vision, SharingFollowsSlotsAndMutualAlliance) {
    struct Case {
        const char* what;
        int slot50, slot183;
        uint8_t oneToTwo, twoToOne;
        // sees is about what player 2 looks at now, exploresPast about what it had explored before
        // the sharing began. Slot 183 gives the first without the second.
        bool sees, exploresPast;
    };
    const Case cases[] = {
        {"allied sight, mutual allies", 1, 0, 0, 0, true, true},
        {"allied sight, one-sided alliance", 1, 0, 0, 3, false, false},
        {"allied sight, enemies", 1, 0, 3, 3, false, false},
        {"no slot, mutual allies", 0, 0, 0, 0, false, false},
        {"others' sight, enemies", 0, 1, 3, 3, true, false},
        {"others' sight, one-sided alliance counts as not allied", 0, 1, 0, 3, true, false},
        {"others' sight alone, mutual allies", 0, 1, 0, 0, false, false},
        {"both slots, mutual allies", 1, 1, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        Registry w;
        MakeWorld(w, 40, 10, 2);
        SetStance(w, 1, 2, c.oneToTwo);
        SetStance(w, 2, 1, c.twoToOne);
        // Player 2 explores (5, 5) before any sharing, then looks at (30, 5).
        const Entity scout = Unit(w, 2, VisionAt(5, 5), 2);
        // This update runs while both slots are still 0, so (5, 5) is recorded for player 2 alone
        // and can reach player 1 only as shared exploration.
        V::Update(w);
        SetSlot(w, 1, 50, c.slot50);
        SetSlot(w, 1, 183, c.slot183);
        w.Get<C::Transform>(scout).position = VisionAt(30, 5);
        V::Update(w);
        EXPECT_EQ(V::Visible(w, 1, 30, 5), c.sees) << c.what;
        // Shared sight also explores the tile for the receiver, so this follows sees and not
        // exploresPast.
        EXPECT_EQ(V::Explored(w, 1, 30, 5), c.sees) << c.what;
        EXPECT_EQ(V::Explored(w, 1, 5, 5), c.exploresPast) << c.what;
        EXPECT_FALSE(V::Visible(w, 2, 5, 5)) << c.what;
        // The sharing ends: visible is own sight again, explored stays.
        SetSlot(w, 1, 50, 0);
        SetSlot(w, 1, 183, 0);
        V::Update(w);
        EXPECT_FALSE(V::Visible(w, 1, 30, 5)) << c.what;
        EXPECT_EQ(V::Explored(w, 1, 30, 5), c.sees) << c.what;
        // With no sharing left, visible must equal ownSight on every tile and not just at the
        // places probed above.
        EXPECT_EQ(w.Ctx().Find<V::Map>()->visible, w.Ctx().Find<V::Map>()->ownSight) << c.what;
    }
}

TEST_F(Vision, FlaresWithARadiusGiveSightForTheirLifetime) {
    MakeWorld(r, 20, 20, 2);
    ECS::Flares::Flare mark;
    mark.player = 1;
    // Bits 1 and 2: the flare gives sight to both players, although player 1 alone placed it.
    mark.players = 0b110;
    mark.position = VisionAt(10, 10);
    mark.lifetime = 160;  // ten ticks
    mark.radius = 2;
    ASSERT_TRUE(ECS::Flares::Add(r, mark));
    ECS::Flares::Flare signal = mark;
    signal.position = VisionAt(2, 2);
    signal.radius = 0;
    ASSERT_TRUE(ECS::Flares::Add(r, signal));
    for (int tick = 0; tick < 10; ++tick) {
        V::Update(r);
        EXPECT_TRUE(V::Visible(r, 1, 12, 10)) << tick;
        EXPECT_TRUE(V::Visible(r, 2, 10, 8)) << tick;
        EXPECT_FALSE(V::Visible(r, 1, 2, 2)) << "a player's flare gives no sight";
        // The tick is what ages a flare. At 16 per tick the tenth update sees an age of 9 * 16 =
        // 144, still below 160; the update after the loop sees 160, and the flare has ended.
        ECS::Events::BeginTick(r);
    }
    V::Update(r);
    EXPECT_FALSE(V::Visible(r, 1, 12, 10));
    EXPECT_TRUE(V::Explored(r, 2, 10, 8));
}

TEST_F(Vision, ShowsByOwnerSightMemoryAndRules) {
    MakeWorld(r, 30, 30, 3);
    // Shows treats player 3 as an ally only if both directions are allied, so both are set. Player
    // 2 stays an enemy.
    SetStance(r, 1, 3, 0);
    SetStance(r, 3, 1, 0);
    Unit(r, 1, VisionAt(5, 5), 3);
    const Entity soldier = Unit(r, 2, VisionAt(5, 7), 1, 3);
    const Entity mine = Unit(r, 0, VisionAt(6, 5), 0, 4);
    // Unit adds Sight to whatever it creates, and the mine is not meant to be a seer.
    r.Remove<C::Sight>(mine);
    const Entity tree = r.Create();
    r.Emplace<C::Transform>(tree, C::Transform{VisionAt(4, 5), VisionAt(4, 5)});
    const Entity piece = r.Create();
    r.Emplace<C::PartOf>(piece, C::PartOf{soldier});
    const Entity enemySite = Unit(r, 2, VisionAt(5, 6), 1, 1);
    r.Emplace<C::Building>(enemySite);
    const Entity allySite = Unit(r, 3, VisionAt(25, 25), 1, 1);
    r.Emplace<C::Building>(allySite);
    V::Update(r);
    EXPECT_TRUE(V::Shows(r, 1, soldier));
    EXPECT_TRUE(V::Shows(r, 1, piece)) << "a piece follows its whole";
    // (5, 6) is in player 1's sight, so it is the state of the foundation and not the fog that
    // hides it.
    EXPECT_FALSE(V::Shows(r, 1, enemySite)) << "an enemy's foundation that holds no ground never shows";
    EXPECT_TRUE(V::Shows(r, 1, allySite)) << "an ally's foundation shows out of sight";
    EXPECT_TRUE(V::Shows(r, 1, r.Create())) << "no transform: shown";

    // Out of sight but explored: the rules decide; remembered sources give way to their copies.
    for (auto e : r.View<C::Sight, C::Owner>())
        if (r.Get<C::Owner>(e).player == 1) r.Get<C::Transform>(e).position = VisionAt(20, 20);
    // Player 1's one seer now stands at (20, 20) with range 3, leaving the tiles round (5, 5)
    // explored but dark.
    V::Update(r);
    ASSERT_FALSE(V::Visible(r, 1, 5, 5));
    EXPECT_FALSE(V::Shows(r, 1, soldier)) << "fog_visibility 0";
    EXPECT_TRUE(V::Shows(r, 1, mine)) << "fog_visibility 1";
    EXPECT_TRUE(V::Shows(r, 1, tree)) << "nature's object without health or rules";
    r.Emplace<C::Health>(tree);
    // Health alone changes the answer for the tree, which has neither Identity nor Owner.
    EXPECT_FALSE(V::Shows(r, 1, tree));
    // The mask is per player: bit 1 says that player 1 has a picture of the mine, so the mine
    // itself is withheld from that player.
    r.Emplace<C::Remembered>(mine, C::Remembered{0b10});
    EXPECT_FALSE(V::Shows(r, 1, mine)) << "its picture is drawn instead";
    const Entity copy = r.Create();
    r.Emplace<C::Doppelganger>(copy, C::Doppelganger{.player = 1, .owner = 0, .source = mine, .unit = 4, .position = VisionAt(6, 5), .main = 1});
    EXPECT_TRUE(V::Shows(r, 1, copy));
    // A copy belongs to one player's memory and stays hidden from the others.
    EXPECT_FALSE(V::Shows(r, 2, copy));
}

// --- The oracle: after random changes of every kind, the incremental tables equal a recomputation ----

struct Oracle {
    int w, h;
    // The one thing carried from step to step. What was explored cannot be worked out from the
    // present components, so Step has to be called exactly once for each V::Update.
    std::vector<uint16_t> explored;

    // Own sight of every source, straight from the components and the flares.
    std::vector<uint16_t> Own(const Registry& r) const {
        std::vector<uint16_t> own(static_cast<size_t>(w * h), 0);
        // Clips to the map, so the loops below may run over footprints that stick out.
        auto mark = [&](int x, int y, uint16_t players) {
            if (x >= 0 && y >= 0 && x < w && y < h) own[x + y * w] |= players;
        };
        for (Entity e : r.View<C::Transform, C::Sight, C::Owner>()) {
            const int p = r.Get<C::Owner>(e).player;
            // Bit 0 is left to nature, and player 16 and above have no bit in the mask. Player 9
            // still gets its own sight, although it has no record as a player.
            if (p < 1 || p > 15) continue;
            const int cx = C::TileOf(r.Get<C::Transform>(e).position.x);
            const int cy = C::TileOf(r.Get<C::Transform>(e).position.y);
            const C::Identity* id = r.TryGet<C::Identity>(e);
            const C::Sight& s = r.Get<C::Sight>(e);
            if (id && s.unfinished && r.Has<C::Building>(e)) {
                // A building under construction covers its footprint and skips the disc below,
                // whatever its range.
                const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(ECS::Data::Of(r), id->unit);
                for (int y = cy + f.minY; y <= cy + f.maxY; ++y)
                    for (int x = cx + f.minX; x <= cx + f.maxX; ++x) mark(x, y, static_cast<uint16_t>(1 << p));
                continue;
            }
            // Testing each tile of the map against the circle is slow but uses nothing of
            // EachTile, so an error there cannot hide here. A range of -1 must be refused
            // separately, since its square is 1.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (s.range >= 0 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.range * s.range)
                        mark(x, y, static_cast<uint16_t>(1 << p));
        }
        const uint64_t tick = ECS::Events::TickOf(r);
        for (const ECS::Flares::Flare& f : ECS::Flares::Read(r)->flares) {
            // The start is compared first because the ticks are unsigned and the difference would
            // wrap round for a flare still to come.
            if (f.radius < 1 || tick < f.start || static_cast<int64_t>(tick - f.start) * 16 >= f.lifetime) continue;
            const int cx = C::TileOf(f.position.x), cy = C::TileOf(f.position.y);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= f.radius * f.radius) mark(x, y, f.players);
        }
        return own;
    }

    // One update's answer: visible masks, and explored carried from the oracle's own history.
    std::vector<uint16_t> Step(const Registry& r) {
        const std::vector<uint16_t> own = Own(r);
        const ECS::Diplomacy::Table& d = *r.Ctx().Find<ECS::Diplomacy::Table>();
        const ECS::Players::Table& players = *r.Ctx().Find<ECS::Players::Table>();
        // For each receiver i, the players j that share with it: sight for what they see now,
        // exploration for what they have explored as well. Index 0 stays unused.
        uint16_t sight[9] = {}, exploration[9] = {};
        bool any = false;
        for (int i = 1; i <= 8; ++i) {
            if (!players.players[i].active) continue;
            const bool a = players.players[i].resources[50].raw > 0, b = players.players[i].resources[183].raw > 0;
            for (int j = 1; j <= 8; ++j) {
                // Players without an active record neither give nor receive shared sight, though
                // their own sight still stands.
                if (j == i || !players.players[j].active) continue;
                const bool mutual = d.stance[i][j] == 0 && d.stance[j][i] == 0;
                // Slot 50 works between mutual allies and slot 183 between all others. A one-sided
                // alliance counts as not mutual, so there slot 183 gives sight and slot 50 gives
                // nothing.
                if ((mutual && a) || (!mutual && b)) sight[i] |= static_cast<uint16_t>(1 << j);
                if (mutual && a) exploration[i] |= static_cast<uint16_t>(1 << j);
            }
            any = any || sight[i] != 0;
        }
        std::vector<uint16_t> visible(own.size());
        for (size_t t = 0; t < own.size(); ++t) {
            // Taken before anything is shared in this step, so the outcome does not depend on the
            // order of the players.
            const uint16_t before = static_cast<uint16_t>(explored[t] | own[t]);
            uint16_t v = own[t], gained = 0;
            for (int i = 1; i <= 8; ++i) {
                // Tested against own and not against v, so sight is not passed on: if 1 receives
                // from 2 and 2 from 3, player 1 does not see through 3. Explored tiles can travel
                // on, because what 2 gains now is part of before in the next step.
                if (sight[i] & own[t]) v |= static_cast<uint16_t>(1 << i);
                if (exploration[i] & before) gained |= static_cast<uint16_t>(1 << i);
            }
            visible[t] = v;
            explored[t] = any ? static_cast<uint16_t>(before | v | gained) : before;
        }
        return visible;
    }
};

TEST_F(Vision, IncrementalMasksEqualARecomputationFromScratch) {
    constexpr int kW = 24, kH = 20;
    // The fixed seed repeats the same changes on every run with the same standard library, so a
    // reported round and step can be found again.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 4; ++round) {
        Registry w;
        MakeWorld(w, kW, kH, 6);
        Oracle oracle{kW, kH, std::vector<uint16_t>(kW * kH, 0)};
        std::vector<Entity> live;
        for (int step = 0; step < 150; ++step) {
            for (int change = pick(0, 5); change > 0; --change) {
                const int what = pick(0, 11);
                // With nothing alive e stays null, and the first branch below then creates a unit,
                // so the other branches have a live entity to work on.
                Entity e = live.empty() ? ECS::kNull : live[static_cast<size_t>(pick(0, static_cast<int>(live.size()) - 1))];
                if (what <= 2 || live.empty()) {
                    // Some positions lie off the map, some owners are nature or have no record.
                    const Entity u = Unit(w, pick(0, 9), VisionAt(pick(-3, kW + 2), pick(-3, kH + 2)), pick(-1, 6),
                                          pick(-1, 4));
                    if (pick(0, 3) == 0) {
                        w.Emplace<C::Building>(u);
                        w.Get<C::Sight>(u).unfinished = static_cast<uint8_t>(pick(0, 1));
                    }
                    live.push_back(u);
                } else if (what == 3) {
                    w.Get<C::Transform>(e).position = VisionAt(pick(-2, kW + 1), pick(-2, kH + 1));
                } else if (what == 4) {
                    // A fractional step: the seer changes only when the rounded tile does.
                    C::Transform& t = w.Get<C::Transform>(e);
                    // A shift by 31 is half a tile, so x moves by -0.5, 0 or +0.5. Two such moves
                    // can add up to a whole tile.
                    t.position.x += Fixed32::FromRaw(static_cast<int64_t>(pick(-1, 1)) << 31);
                } else if (what == 5) {
                    w.Destroy(e);
                    // Later picks and the bound on active at the end both rely on live holding
                    // existing units only.
                    live.erase(std::find(live.begin(), live.end(), e));
                } else if (what == 6) {
                    w.Get<C::Owner>(e).player = static_cast<uint8_t>(pick(0, 8));
                } else if (what == 7) {
                    if (C::Sight* s = w.TryGet<C::Sight>(e)) {
                        // A third of the draws removes the Sight, a third changes the range and a
                        // third flips unfinished, which matters only for units with Building and
                        // Identity.
                        if (pick(0, 2) == 0) w.Remove<C::Sight>(e);
                        else if (pick(0, 1)) s->range = pick(-1, 6);
                        else s->unfinished ^= 1;
                    } else {
                        w.Emplace<C::Sight>(e, C::Sight{.range = pick(0, 5), .unfinished = 0});
                    }
                } else if (what == 8) {
                    ECS::Flares::Flare f;
                    f.players = static_cast<uint16_t>(pick(0, 0x1FE));
                    f.position = VisionAt(pick(-2, kW + 1), pick(-2, kH + 1));
                    // At 16 per tick, 200 lasts 13 updates at most, so flares also run out within
                    // the 150 steps. The result of Add is not needed, as the oracle reads the
                    // flare log itself.
                    f.lifetime = pick(0, 200);
                    f.radius = pick(0, 4);
                    ECS::Flares::Add(w, f);
                } else if (what == 9) {
                    // Players 7 and 8 have no record, and a pair may name the same player twice;
                    // neither may change the sharing.
                    SetStance(w, pick(1, 8), pick(1, 8), static_cast<uint8_t>(pick(0, 1) ? 0 : 3));
                } else if (what == 10) {
                    SetSlot(w, pick(1, 6), pick(0, 1) ? 50 : 183, pick(0, 2) == 0 ? 1 : 0);
                } else {
                    // A new unit number changes the footprint of an unfinished building that has
                    // not moved, so position and range are not enough to spot a changed seer.
                    if (C::Identity* id = w.TryGet<C::Identity>(e)) id->unit = pick(-1, 4);
                }
            }
            // The tick moves on before both computations, so the update and the oracle judge each
            // flare at the same age.
            ECS::Events::BeginTick(w);
            // Now and then the derived tables are dropped, as after a restored game.
            if (step % 37 == 36) w.Ctx().Find<V::Map>()->ownSight.clear();
            // Clearing ownSight at steps 36, 73, 110 and 147 forces a full rebuild, and the
            // comparison with the oracle must come out the same as on the incremental path.
            V::Update(w);
            const std::vector<uint16_t> visible = oracle.Step(w);
            const V::Map& map = *V::MapOf(w);
            // Own sight is compared first because visible and explored are derived from it, so the
            // first failure points to the stage that went wrong.
            ASSERT_EQ(map.ownSight, oracle.Own(w)) << "round " << round << " step " << step;
            ASSERT_EQ(map.visible, visible) << "round " << round << " step " << step;
            ASSERT_EQ(map.explored, oracle.explored) << "round " << round << " step " << step;
            // Seers of destroyed units must leave active; if they piled up, they would in time
            // exceed the number of live units.
            ASSERT_LE(map.active.size(), live.size());
        }
    }
}

} // namespace
