/*
 * Checks what each player remembers of things that changed out of its sight: frozen pictures of
 * buildings and trees, held as Doppelganger entities, and the terrain last seen on a tile. A test
 * typically moves a scout, calls Step so that Vision renews the sight and Fog then updates its
 * memory, and inspects the copies, the seen and Remembered masks or the Memory record. In the
 * masks player p is bit p. Fog::Going is called while the tree still exists, and ground changes go
 * through LayGround or SetGround.
 */
#include "sim/sight/Fog.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Sight.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Core::Fixed32;
using Core::TerrainType;
using ECS::Entity;
using ECS::Registry;
using ECS::Components::Vector2D;
namespace C = ECS::Components;
namespace Fog = ECS::Fog;
namespace V = ECS::Vision;

Vector2D At(int x, int y) { return Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// Vision map, fog memory and players 1 to 3 on a 40 x 40 map; unit 1 is a 3 x 3 building.
class FogOfWar : public testing::Test {
protected:
    void SetUp() override {
        SimTest::Built tables;
        // A clearance of 1.5 covers the tiles -1 to +1 round the centre, so the barracks at (20,
        // 20) holds 19 to 21 on both axes.
        tables.Rules(R"("1": {"clearance": [1.5, 1.5]})");
        SimTest::Attach(r, &grid, tables.Data());
        V::Setup(r, 40, 40, Core::Reveal::Normal);
        Fog::Setup(r);
        ECS::Players::Table& table = r.Ctx().Emplace<ECS::Players::Table>();
        for (int p = 1; p <= 3; ++p) {
            table.players[p].active = 1;
            table.players[p].player = static_cast<uint8_t>(p);
        }
        ASSERT_TRUE(grid.Resize(40, 40));
    }
    // Vision has to run first: Fog works from the visible tiles, and in the other order it would
    // judge by the sight of the step before.
    void Step() {
        V::Update(r);
        Fog::Update(r);
    }
    Entity Scout(int player, Vector2D at, int range) {
        const Entity e = r.Create();
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        r.Emplace<C::Sight>(e, C::Sight{.range = range, .unfinished = 0});
        r.Emplace<C::Owner>(e, C::Owner{static_cast<uint8_t>(player)});
        return e;
    }
    // A finished barracks of player 2 at (20, 20) with one art piece, seeing nothing itself.
    Entity Barracks() {
        const Entity b = r.Create();
        r.Emplace<C::Transform>(b, C::Transform{At(20, 20), At(20, 20)});
        r.Emplace<C::Building>(b, C::Building{.complete = 1, .progress = Fixed32::FromInt(1), .footprintHeld = 1, .seen = 0});
        r.Emplace<C::Owner>(b, C::Owner{2});
        r.Emplace<C::Identity>(b, C::Identity{1});
        // The art numbers 77, 78 and 79 differ so that the main sprite, the separate piece and the
        // inner sprite piece can be told apart. The one Sprite value is used twice, so both
        // entities stand at frame 3.
        C::Sprite art;
        art.art = 77;
        art.frame = 3;
        r.Emplace<C::Sprite>(b, art);
        const Entity piece = r.Create();
        r.Emplace<C::Transform>(piece, C::Transform{At(20, 21), At(20, 21)});
        r.Emplace<C::PartOf>(piece, C::PartOf{b});
        art.art = 78;
        r.Emplace<C::Sprite>(piece, art);
        C::SpritePieces parts;
        parts.count = 1;
        parts.pieces[0].art = 79;
        r.Emplace<C::SpritePieces>(b, parts);
        r.Emplace<C::MinimapMarker>(b, C::MinimapMarker{145});
        return b;
    }
    std::vector<C::Doppelganger> Copies() {
        std::vector<C::Doppelganger> out;
        r.View<C::Doppelganger>().Each([&](Entity, const C::Doppelganger& d) { out.push_back(d); });
        return out;
    }
    Registry r;
    Physics::Grid grid;
};

TEST_F(FogOfWar, PictureOfABuildingSeenLeftAndDestroyed) {
    const Entity scout = Scout(1, At(20, 16), 5);
    Scout(2, At(30, 30), 1);
    const Entity barracks = Barracks();
    Step();
    // Player 2 owns the barracks, yet its bit stays clear: the barracks has no Sight and the scout
    // at (30, 30) reaches only one tile.
    EXPECT_EQ(r.Get<C::Building>(barracks).seen, 0b10) << "player 1 sees its tile";
    EXPECT_TRUE(Copies().empty());

    // Walking away leaves player 1 a frozen picture of the barracks and its piece.
    r.Get<C::Transform>(scout).position = At(5, 5);
    Step();
    std::vector<C::Doppelganger> copies = Copies();
    ASSERT_EQ(copies.size(), 2u);
    int mains = 0;
    for (const C::Doppelganger& d : copies) {
        EXPECT_EQ(d.player, 1);
        EXPECT_EQ(d.owner, 2);
        EXPECT_EQ(d.source, barracks);
        EXPECT_EQ(d.unit, 1);
        // Both copies give the place of the whole building, although the piece itself stands at
        // (20, 21).
        EXPECT_EQ(d.position, At(20, 20));
        mains += d.main;
    }
    EXPECT_EQ(mains, 1);
    ASSERT_NE(r.TryGet<C::Remembered>(barracks), nullptr);
    EXPECT_EQ(r.Get<C::Remembered>(barracks).players, 0b10);
    r.View<C::Doppelganger>().Each([&](Entity copy, const C::Doppelganger&) {
        EXPECT_EQ(r.Get<C::Sprite>(copy).stopped, 1);
        EXPECT_EQ(r.Get<C::Sprite>(copy).frame, 3);
        const C::SpritePieces* parts = r.TryGet<C::SpritePieces>(copy);
        EXPECT_EQ(parts != nullptr, r.Get<C::Doppelganger>(copy).main == 1) << "only the barracks has pieces";
        if (parts) {
            EXPECT_EQ(parts->pieces[0].art, 79);
        }
        const C::MinimapMarker* mark = r.TryGet<C::MinimapMarker>(copy);
        EXPECT_EQ(mark != nullptr, r.Get<C::Doppelganger>(copy).main == 1) << "only the barracks has a mark";
        if (mark) {
            EXPECT_EQ(mark->colour, 145);
        }
        // Without these components a copy gives no sight and is passed over by views that ask for
        // them.
        EXPECT_FALSE(r.Has<C::Owner>(copy) || r.Has<C::Identity>(copy) || r.Has<C::Sight>(copy));
        EXPECT_TRUE(V::Shows(r, 1, copy));
        EXPECT_FALSE(V::Shows(r, 2, copy));
    });
    EXPECT_FALSE(V::Shows(r, 1, barracks)) << "the picture is drawn in its place";

    // The picture is not renewed while nothing changes, and outlives the barracks.
    Step();
    EXPECT_EQ(Copies().size(), 2u);
    r.View<C::PartOf>().Each([&](Entity piece, const C::PartOf&) { r.Destroy(piece); });
    r.Destroy(barracks);
    Step();
    EXPECT_EQ(Copies().size(), 2u);

    // Seeing one tile of the footprint again drops the picture with its piece.
    r.Get<C::Transform>(scout).position = At(20, 14);
    Step();
    // From (20, 14) with range 5 the centre at distance 6 stays dark, while (20, 19) on the edge
    // of the footprint is seen. The barracks no longer exists here, so the picture's footprint
    // must be known without it.
    ASSERT_FALSE(V::Visible(r, 1, 20, 20));
    ASSERT_TRUE(V::Visible(r, 1, 20, 19));
    EXPECT_TRUE(Copies().empty());
}

TEST_F(FogOfWar, ABuildingIsSeenByTheSeatsThatSeeItsTile) {
    struct Case {
        const char* what;
        std::vector<int> scouts;  // players with a scout two tiles from the barracks
        std::vector<int> seeAll;  // players whose visible-everywhere bit is set
        Vector2D at;              // where the barracks stands
        uint16_t seen;            // players 1 to 8 recorded as seeing it
    };
    const Case cases[] = {
        {"two scouts", {1, 3}, {}, At(20, 20), 0b1010},
        {"see-all alone", {}, {2}, At(20, 20), 0b100},
        {"see-all and a scout", {1}, {1, 3}, At(20, 20), 0b1010},
        {"see-all of player 0 and 9 is no seat's", {}, {0, 9}, At(20, 20), 0},
        {"off the map nobody sees it, even with see-all", {1}, {1}, At(45, 45), 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh vision map: ToggleSeeAll flips a state, and sight left from the
        // case before would count as well.
        r.Clear();
        V::Setup(r, 40, 40, Core::Reveal::Normal);
        Fog::Setup(r);
        const Entity barracks = Barracks();
        r.Get<C::Transform>(barracks).position = c.at;
        for (int p : c.scouts) Scout(p, At(20, 18), 4);
        for (int p : c.seeAll) V::ToggleSeeAll(r, static_cast<uint8_t>(p));
        Step();
        // Player 1 with both a scout and see-all still sets one bit, giving 0b1010 together with
        // player 3. Seats are 1 to 8, so see-all for 0 and 9 adds nothing.
        EXPECT_EQ(r.Get<C::Building>(barracks).seen, c.seen) << c.what;
    }
}

TEST_F(FogOfWar, NoPictureWhenSeenToTheEndOrNeverSeen) {
    Scout(1, At(20, 16), 5);
    const Entity barracks = Barracks();
    Step();
    r.View<C::PartOf>().Each([&](Entity piece, const C::PartOf&) { r.Destroy(piece); });
    r.Destroy(barracks);
    Step();
    EXPECT_TRUE(Copies().empty()) << "destroyed in sight";

    const Entity hidden = Barracks();
    r.Get<C::Transform>(hidden).position = At(35, 35);
    Step();
    Step();
    EXPECT_TRUE(Copies().empty()) << "placed out of everyone's sight";
    EXPECT_EQ(r.Get<C::Building>(hidden).seen, 0);
}

TEST_F(FogOfWar, ATreeFelledUnseenIsRemembered) {
    const Entity scout = Scout(1, At(10, 10), 3);
    Scout(2, At(10, 12), 3);
    const Entity tree = r.Create();
    r.Emplace<C::Transform>(tree, C::Transform{At(10, 10), At(10, 10)});
    r.Emplace<C::Sprite>(tree);
    Step();
    r.Get<C::Transform>(scout).position = At(30, 30);
    Step();
    // Going needs the tree's components, so it comes before Destroy. Player 1 explored the tile
    // and then left it, which is what earns a picture here.
    Fog::Going(r, tree);
    ASSERT_EQ(Copies().size(), 1u) << "player 2 saw it go; player 3 never explored it";
    EXPECT_EQ(Copies()[0].player, 1);
    EXPECT_EQ(Copies()[0].owner, 0);
    // A tree without Owner and Identity is recorded as owner 0 and unit -1.
    EXPECT_EQ(Copies()[0].unit, -1);
    Fog::Going(r, tree);
    EXPECT_EQ(Copies().size(), 1u) << "the older picture stays";
    r.Destroy(tree);
    Step();
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(FogOfWar, GroundLaidUnseenIsRememberedUntilSeen) {
    const Entity scout = Scout(1, At(10, 10), 3);
    Scout(2, At(10, 13), 3);
    Step();
    r.Get<C::Transform>(scout).position = At(30, 30);
    Step();
    ECS::Buildings::LayGround(r, grid, 1, 10, 10, TerrainType::Farm);
    EXPECT_EQ(grid.GetTile(11, 11).terrain, TerrainType::Farm);
    EXPECT_EQ(Fog::GroundSeen(r, 1, 11, 11, TerrainType::Farm), TerrainType::Grass1);
    EXPECT_EQ(Fog::GroundSeen(r, 2, 11, 11, TerrainType::Farm), TerrainType::Farm) << "player 2 watched";
    // GroundSeen returns the remembered terrain, or else the value passed in. Nothing was laid at
    // (15, 15), yet Farm comes back because the caller named it.
    EXPECT_EQ(Fog::GroundSeen(r, 1, 15, 15, TerrainType::Farm), TerrainType::Farm) << "not remembered";
    const Fog::Memory& memory = *Fog::Read(r);
    // One entry for each of the 3 x 3 tiles, all for player 1. Player 2 does not see (9, 9) from
    // (10, 13) either, but it never explored that tile, so nothing is kept for it.
    EXPECT_EQ(memory.changeNumber, 9);
    EXPECT_EQ(memory.ground[1].size(), 9u);
    EXPECT_TRUE(std::is_sorted(memory.ground[1].begin(), memory.ground[1].end(),
                               [](const Fog::Ground& a, const Fog::Ground& b) { return a.tile < b.tile; }));

    ECS::Buildings::LayGround(r, grid, 1, 10, 10, TerrainType::Dirt1);
    // Player 1 never saw the farm that lay here in between, so its memory must not move on to it.
    EXPECT_EQ(Fog::GroundSeen(r, 1, 11, 11, TerrainType::Dirt1), TerrainType::Grass1) << "the first terrain stays";
    EXPECT_EQ(memory.changeNumber, 9);
    ECS::Buildings::LayGround(r, grid, 1, 10, 10, TerrainType::Dirt1);
    // The building spans 38 to 40, so its last row and column fall off the 40 x 40 map and are
    // left out.
    ECS::Buildings::LayGround(r, grid, 1, 39, 39, TerrainType::Dirt1);
    EXPECT_EQ(memory.changeNumber, 9) << "unchanged and unexplored tiles are not remembered";
    EXPECT_EQ(grid.GetTile(39, 39).terrain, TerrainType::Dirt1) << "corner tiles on the map are laid";

    r.Get<C::Transform>(scout).position = At(10, 10);
    Step();
    EXPECT_TRUE(memory.ground[1].empty());
    EXPECT_EQ(memory.changeNumber, 18) << "one entry for each memory dropped";
    EXPECT_EQ(Fog::GroundSeen(r, 1, 11, 11, TerrainType::Dirt1), TerrainType::Dirt1);
}

TEST_F(FogOfWar, ChangeLogKeepsTheNewest1024) {
    Fog::Memory& memory = *r.Ctx().Find<Fog::Memory>();
    for (int i = 0; i < 1025; ++i) Fog::Logged(memory, i % 40, i / 40);
    ASSERT_EQ(memory.changes.size(), 1024u);
    // Numbers start at 1, so the 1025th entry pushes out number 1, while changeNumber goes on
    // counting whatever was dropped.
    EXPECT_EQ(memory.changes.front().number, 2);
    EXPECT_EQ(memory.changes.back().number, 1025);
    EXPECT_EQ(memory.changeNumber, 1025);
    for (size_t i = 1; i < memory.changes.size(); ++i)
        ASSERT_EQ(memory.changes[i].number, memory.changes[i - 1].number + 1);
}

TEST_F(FogOfWar, WithoutMemoryOrMapNothingIsRemembered) {
    Registry bare;
    Fog::Update(bare);
    Fog::Going(bare, bare.Create());
    EXPECT_EQ(Fog::GroundSeen(bare, 1, 0, 0, TerrainType::Sand), TerrainType::Sand);
    // Player 9 and x = -1 have no place in the memory, so the terrain passed in comes back
    // unchanged.
    EXPECT_EQ(Fog::GroundSeen(r, 9, 0, 0, TerrainType::Sand), TerrainType::Sand);
    EXPECT_EQ(Fog::GroundSeen(r, 1, -1, 0, TerrainType::Sand), TerrainType::Sand);
    // Writing the terrain does not depend on fog memory. A tile off the map or a terrain number of
    // 40 is ignored and leaves (3, 3) as it was.
    Fog::SetGround(bare, grid, 3, 3, TerrainType::Sand);
    EXPECT_EQ(grid.GetTile(3, 3).terrain, TerrainType::Sand) << "the ground still changes";
    Fog::SetGround(bare, grid, -1, 3, TerrainType::Sand);
    Fog::SetGround(bare, grid, 3, 3, static_cast<TerrainType>(40));
    EXPECT_EQ(grid.GetTile(3, 3).terrain, TerrainType::Sand);
}

} // namespace
