// Wall lines, wall pieces and gates on the sample rules: the tiles of a drag, the piece every neighbour
// pattern gives, laying a paid line, gates oriented to walls, placed over them, passed by their owner and
// its allies only, locked, re-allied and opened by friends near them.
#include "BuildingWorld.h"

#include "core/ArtTables.h"
#include "core/Commands.h"
#include "core/Rules.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Walls.h"
#include "sim/map/RouteSearch.h"
#include "sim/units/OrderHandlers.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace BuildingTest {
namespace {

namespace W = ECS::Walls;

// Sample ids: the palisade wall, the ordered gate of any direction, its two oriented variants and their
// placed stack units.
constexpr int32_t kWall = 72, kGate = 487, kGateAlongY = 856, kGateAlongX = 857, kStackAlongX = 861;
constexpr int32_t kStackAlongY = 860, kVillager = 83, kFishingShip = 13;

using Tiles = std::vector<std::pair<int32_t, int32_t>>;

TEST(WallLine, TilesOfADrag) {
    struct Case {
        int32_t x0, y0, x1, y1;
        Tiles tiles;
    };
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {5, 7, 5, 7, {{5, 7}}},
        {3, 2, 0, 2, {{3, 2}, {2, 2}, {1, 2}, {0, 2}}},
        {0, 0, 0, -2, {{0, 0}, {0, -1}, {0, -2}}},
        {2, 2, 0, 0, {{2, 2}, {1, 1}, {0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W::Line(c.x0, c.y0, c.x1, c.y1), c.tiles) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    // Far ends in the i32 range: the length is the larger span plus one, the last tile the second end.
    const Tiles far = W::Line(-1000000, 0, 1000000, 3);
    EXPECT_EQ(far.size(), 2000001u);
    EXPECT_EQ(far.back(), std::make_pair(1000000, 3));
}

// The neighbours as bits: 0 N (y-1), 1 S, 2 W (x-1), 3 E, 4 NE (x+1, y-1), 5 SW, 6 NW, 7 SE.
constexpr std::array<std::pair<int, int>, 8> kAround = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, -1}, {-1, 1}, {-1, -1}, {1, 1}}};

int32_t ExpectedPiece(unsigned m) {
    auto has = [m](int bit) { return ((m >> bit) & 1u) != 0; };
    const bool orthogonal = has(0) || has(1) || has(2) || has(3);
    if (has(0) && has(1) && !has(2) && !has(3)) return 0;
    if (has(2) && has(3) && !has(0) && !has(1)) return 1;
    if (!orthogonal && has(4) && has(5) && !has(6) && !has(7)) return 3;
    if (!orthogonal && has(6) && has(7) && !has(4) && !has(5)) return 4;
    return 2;
}

TEST(WallPiece, EveryNeighbourPatternGivesItsPiece) {
    for (unsigned m = 0; m < 256; ++m) {
        for (uint8_t centre = 0; centre <= 1; ++centre) {
            W::Occupancy o;
            o.x0 = 9;
            o.y0 = 4;
            o.width = 3;
            o.height = 3;
            o.cells.assign(9, 0);
            o.Mark(10, 5);
            if (!centre) o.cells[4] = 0;  // the tile itself is never consulted
            for (int bit = 0; bit < 8; ++bit)
                if ((m >> bit) & 1u) o.Mark(10 + kAround[static_cast<size_t>(bit)].first, 5 + kAround[static_cast<size_t>(bit)].second);
            EXPECT_EQ(W::PieceFrom(o, 10, 5), ExpectedPiece(m)) << "pattern " << m;
        }
    }
    // Outside the rectangle counts as free: a run along the rectangle's edge ends there.
    W::Occupancy edge;
    edge.x0 = 0;
    edge.y0 = 0;
    edge.width = 2;
    edge.height = 1;
    edge.cells = {1, 1};
    EXPECT_EQ(W::PieceFrom(edge, 1, 0), 2);
}

class Walls : public World {
public:
    void SetUp() override {
        World::SetUp();
        for (uint8_t p = 1; p <= 3; ++p) ECS::Players::AddStock(P(p), Core::ResourceType::Stone, 1000);
        for (uint8_t p = 1; p <= 3; ++p) ECS::Players::AddStock(P(p), Core::ResourceType::Wood, 1000);
    }
    // A row of finished walls of the player from x0 to x1 at row y.
    std::vector<Entity> WallRow(uint8_t player, int x0, int x1, int y) {
        std::vector<Entity> out;
        for (int x = x0; x <= x1; ++x) out.push_back(ECS::Buildings::Place(r, grid, kWall, player, x, y, true));
        return out;
    }
    int64_t Stone(uint8_t p) { return ECS::Players::Stock(P(p), Core::ResourceType::Stone); }
    int64_t Wood(uint8_t p) { return ECS::Players::Stock(P(p), Core::ResourceType::Wood); }
    Entity Villager(uint8_t owner, Vector2D at) {
        const Entity v = Body(owner, at, kVillager);
        r.Emplace<C::Worker>(v, C::Worker{});
        r.Emplace<C::Health>(v, C::Health{25, 25, Fixed32{}});
        return v;
    }
    int WallsStanding(uint8_t player) {
        int n = 0;
        r.View<C::Building, C::Identity, C::Owner>().Each([&](Entity, C::Building&, C::Identity& id, C::Owner& o) {
            n += o.player == player && id.unit == kWall;
        });
        return n;
    }
    // Whether a land unit of the player finds a route from one tile to another through the grid.
    bool Reaches(uint8_t player, Vector2D from, Vector2D to) {
        const Pathfinding::Route route = Pathfinding::AStar::FindRoute(
            grid, from, to, Physics::LayerByte(0, player), Fixed32::FromRaw(0x33333333), {});
        return !route.waypoints.empty() && route.waypoints.back() == to;
    }
};

TEST_F(Walls, PiecesFollowTheNeighboursOfOneOwner) {
    const std::vector<Entity> row = WallRow(1, 10, 14, 10);
    EXPECT_EQ(W::PieceOf(r, row[0]), 2) << "a line end";
    EXPECT_EQ(W::PieceOf(r, row[2]), 1) << "the middle of a horizontal run";
    const Entity above = ECS::Buildings::Place(r, grid, kWall, 1, 12, 9, true);
    EXPECT_EQ(W::PieceOf(r, row[2]), 2) << "a T junction";
    EXPECT_EQ(W::PieceOf(r, above), 2);
    // Another player's wall never joins; an own site does.
    const Entity foreign = ECS::Buildings::Place(r, grid, kWall, 2, 20, 10, true);
    ECS::Buildings::Place(r, grid, kWall, 2, 20, 9, true);
    ECS::Buildings::Place(r, grid, kWall, 1, 20, 11, true);
    EXPECT_EQ(W::PieceOf(r, foreign), 2);
    const Entity lower = ECS::Buildings::Place(r, grid, kWall, 1, 20, 12, false);
    EXPECT_EQ(W::PieceOf(r, ECS::Buildings::Place(r, grid, kWall, 1, 20, 13, false)), 2);
    EXPECT_EQ(W::PieceOf(r, lower), 0) << "own sites join: a vertical run through (20, 12)";
    // A diagonal run from upper right to lower left.
    const Entity mid = ECS::Buildings::Place(r, grid, kWall, 3, 31, 31, true);
    ECS::Buildings::Place(r, grid, kWall, 3, 32, 30, true);
    const Entity low = ECS::Buildings::Place(r, grid, kWall, 3, 30, 32, true);
    EXPECT_EQ(W::PieceOf(r, mid), 3);
    EXPECT_EQ(W::PieceOf(r, low), 2);
    ECS::Buildings::Place(r, grid, kWall, 3, 30, 30, true);
    EXPECT_EQ(W::PieceOf(r, mid), 2) << "both diagonals cross";
}

TEST_F(Walls, FinishedPiecesFaceTheirPieceAndFollowTheirNeighbours) {
    const std::vector<Entity> row = WallRow(1, 10, 12, 10);
    ASSERT_TRUE(r.Has<C::Sprite>(row[1]));
    EXPECT_EQ(r.Get<C::Sprite>(row[1]).facing, 1 * 32) << "piece 1, the middle of the run";
    EXPECT_EQ(r.Get<C::Sprite>(row[2]).facing, 2 * 32);
    // Destroying the end makes the middle an end.
    ECS::Buildings::Destroy(r, grid, row[2], false);
    EXPECT_EQ(r.Get<C::Sprite>(row[1]).facing, 2 * 32);
}

TEST_F(Walls, LaySkipsRefusedTilesAndStopsAtTheFirstUnpaidOne) {
    grid.SetWalkable(12, 10, false);
    const int64_t wood = Wood(1);
    const std::vector<Entity> laid = W::Lay(r, grid, 1, kWall, 10, 10, 14, 10);
    ASSERT_EQ(laid.size(), 4u);
    std::vector<int> xs;
    for (Entity e : laid) xs.push_back(C::TileOf(r.Get<C::Transform>(e).position.x));
    EXPECT_EQ(xs, (std::vector<int>{10, 11, 13, 14}));
    EXPECT_EQ(Wood(1), wood - 4 * 2) << "two wood for every piece laid, none for the blocked tile";
    for (Entity e : laid) EXPECT_EQ(r.Get<C::Building>(e).complete, 0);

    // Money for two pieces: the first two placeable tiles, then the line stops.
    ECS::Players::AddStock(P(2), Core::ResourceType::Wood, static_cast<int32_t>(4 - Wood(2)));
    grid.SetWalkable(21, 15, false);
    const std::vector<Entity> two = W::Lay(r, grid, 2, kWall, 20, 15, 25, 15);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(C::TileOf(r.Get<C::Transform>(two[1]).position.x), 22);
    EXPECT_EQ(Wood(2), 0);
    EXPECT_TRUE(W::Lay(r, grid, 1, kBarracks, 10, 20, 14, 20).empty()) << "no wall";
}

// A line laid beside the player's own sites and finished pieces and another's walls: each new site shows
// the piece its own look round its tile gives, whatever the pieces laid after it.
TEST_F(Walls, EverySiteOfALaidLineShowsThePieceItsNeighboursGive) {
    struct Case { const char* what; int x0, y0, x1, y1; };
    const Case cases[] = {
        {"a row through a finished T", 10, 10, 16, 10},
        {"a column past a site", 30, 5, 30, 12},
        {"a diagonal", 40, 20, 46, 26},
        {"a row by another's walls", 20, 31, 26, 31},
    };
    // The site graphic shows each piece apart: five facings of two frames.
    const Core::Rules::UnitRules* wall = ECS::Players::UnitOf(r, 1, kWall);
    ASSERT_TRUE(wall && wall->construction_graphic >= 0);
    Core::Tables::Set set = Core::Tables::Current();
    auto art = std::make_shared<Core::ArtTables>(*set.art);
    const size_t g = static_cast<size_t>(wall->construction_graphic);
    ASSERT_LT(g, art->graphic_table.size());
    art->graphic_table[g].slp = std::max(art->graphic_table[g].slp, 1);
    art->graphic_table[g].frame_count = 2;
    art->graphic_table[g].angle_count = 5;
    set.art = art;
    Use(set);
    WallRow(1, 13, 13, 9);
    for (int x : {28, 29, 31, 32}) ECS::Buildings::Place(r, grid, kWall, 1, x, 8, false);
    WallRow(2, 20, 26, 30);
    ECS::Players::AddStock(P(1), Core::ResourceType::Wood, 1000);
    std::vector<int32_t> frames;
    for (const Case& c : cases) {
        const std::vector<Entity> laid = W::Lay(r, grid, 1, kWall, c.x0, c.y0, c.x1, c.y1);
        ASSERT_FALSE(laid.empty()) << c.what;
        // The sites laid and those beside them that the line's pieces changed.
        std::vector<Entity> sites;
        r.View<C::Building, C::Sprite, C::Owner>().Each([&](Entity e, C::Building& b, C::Sprite&, C::Owner& o) {
            if (o.player == 1 && b.complete == 0) sites.push_back(e);
        });
        for (Entity e : sites) {
            const int32_t frame = r.Get<C::Sprite>(e).frame;
            W::SiteArt(r, e);
            const C::Vector2D at = r.Get<C::Transform>(e).position;
            EXPECT_EQ(r.Get<C::Sprite>(e).frame, frame) << c.what << " at " << C::TileOf(at.x) << "," << C::TileOf(at.y);
            frames.push_back(frame);
        }
    }
    std::sort(frames.begin(), frames.end());
    EXPECT_GE(std::unique(frames.begin(), frames.end()) - frames.begin(), 3) << "the pieces show apart";
}

// While a line is laid the player's walls are read once: what the look round a tile finds must still be
// the world's after pieces are added, another player's wall joins the map, and a wall read is destroyed
// (its storage's order moved).
TEST_F(Walls, ALinesReadingOfTheWallsFindsWhatTheWorldHoldsAsWallsComeAndGo) {
    const std::vector<Entity> row = WallRow(1, 10, 14, 10);
    WallRow(2, 10, 14, 11);
    const auto taken = [&](int x, int y) { return W::Occupied(r, 1, 8, 8, 18, 14).Taken(x, y); };
    const W::Laying laying(r, 1);
    EXPECT_TRUE(taken(12, 10));
    EXPECT_FALSE(taken(12, 11)) << "another's wall";
    // A piece laid, and another player's, come after the reading.
    ECS::Buildings::Place(r, grid, kWall, 1, 15, 10, false);
    ECS::Buildings::Place(r, grid, kWall, 2, 16, 10, false);
    EXPECT_TRUE(taken(15, 10)) << "the piece laid";
    EXPECT_FALSE(taken(16, 10));
    // A wall read goes: the storage's order moves and the whole walk answers.
    ECS::Buildings::Destroy(r, grid, row[2], false);
    EXPECT_FALSE(taken(12, 10)) << "destroyed";
    EXPECT_TRUE(taken(11, 10));
    EXPECT_TRUE(taken(15, 10));
    ECS::Buildings::Place(r, grid, kWall, 1, 17, 10, false);
    EXPECT_TRUE(taken(17, 10)) << "laid after the walk";
}

TEST_F(Walls, TheGateVariantFollowsTheWallRun) {
    WallRow(1, 10, 16, 10);
    EXPECT_EQ(W::GateFor(r, 1, kGate, 13, 10), kGateAlongX);
    for (int y = 20; y <= 26; ++y) ECS::Buildings::Place(r, grid, kWall, 1, 30, y, true);
    EXPECT_EQ(W::GateFor(r, 1, kGate, 30, 23), kGateAlongY);
    EXPECT_EQ(W::GateFor(r, 1, kGate, 5, 30), kGate) << "no wall near: the requested gate";
    EXPECT_EQ(W::GateFor(r, 2, kGate, 13, 10), kGate) << "another player's walls do not count";
}

// A caller trying many tiles of one area reads the walls round it, and the wall pieces, once: every tile's
// gate and placement answer from those readings is the one read afresh from the world.
TEST_F(Walls, AGateReadFromAnAreasWallsIsTheOneReadFromTheWorld) {
    WallRow(1, 10, 16, 10);
    for (int y = 20; y <= 26; ++y) ECS::Buildings::Place(r, grid, kWall, 1, 30, y, true);
    WallRow(2, 12, 18, 13);
    WallRow(1, 20, 24, 28);
    const ECS::Walls::Occupancy near = ECS::Walls::Occupied(r, 1, 2, 2, 38, 35);
    ECS::Walls::WallList pieces;
    int variants = 0, open = 0;
    for (int y = 5; y <= 32; ++y)
        for (int x = 5; x <= 35; ++x) {
            const int32_t gate = W::GateFor(r, 1, kGate, x, y);
            EXPECT_EQ(W::GateFor(r, near, kGate, x, y), gate) << x << " " << y;
            const bool placeable = W::SiteOpen(r, grid, 1, kGate, x, y);
            EXPECT_EQ(W::SiteOpen(r, grid, 1, kGate, x, y, near, pieces), placeable) << x << " " << y;
            variants += gate != kGate ? 1 : 0;
            open += placeable ? 1 : 0;
        }
    EXPECT_GT(variants, 20) << "the runs turn the gate along them";
    EXPECT_GT(open, 0);
}

TEST_F(Walls, AGateReplacesItsOwnersWallLineOnlyOnceItCanBePlacedAndPaid) {
    WallRow(1, 14, 26, 20);
    const Entity builder = Villager(1, At(20, 24));
    ASSERT_EQ(WallsStanding(1), 13);
    BuildingTest::OpenEveryAge(r, 1);  // gates come with a later age

    // An enemy wall in the footprint: nothing happens, no wall is lost.
    const Entity enemyWall = ECS::Buildings::Place(r, grid, kWall, 2, 19, 21, true);
    const Core::BuildCommand build{ECS::RawOf(builder), kGate, 20, 20, 1};
    const int64_t stone = Stone(1);
    EXPECT_TRUE(ECS::Orders::Handlers::BuildGate(r, grid, build));
    EXPECT_EQ(WallsStanding(1), 13);
    EXPECT_EQ(Stone(1), stone);

    // Without the price: the walls stand.
    ECS::Buildings::Destroy(r, grid, enemyWall, false);
    ECS::Players::AddStock(P(1), Core::ResourceType::Stone, static_cast<int32_t>(29 - Stone(1)));
    EXPECT_TRUE(ECS::Orders::Handlers::BuildGate(r, grid, build));
    EXPECT_EQ(WallsStanding(1), 13);
    EXPECT_EQ(Stone(1), 29);

    ECS::Players::AddStock(P(1), Core::ResourceType::Stone, 1);
    EXPECT_TRUE(ECS::Orders::Handlers::BuildGate(r, grid, build));
    EXPECT_EQ(Stone(1), 0);
    EXPECT_EQ(WallsStanding(1), 13 - 4) << "the pieces at x 18 to 21 are gone";
    const Entity gate = r.Get<C::Worker>(builder).site;
    ASSERT_TRUE(r.Valid(gate));
    EXPECT_EQ(r.Get<C::Identity>(gate).unit, kStackAlongX);
    EXPECT_EQ(r.Get<C::Building>(gate).complete, 0);

    // The same command again joins the planned gate and charges nothing.
    const Entity second = Villager(1, At(20, 25));
    ECS::Players::AddStock(P(1), Core::ResourceType::Stone, 100);
    EXPECT_TRUE(ECS::Orders::Handlers::BuildGate(r, grid, {ECS::RawOf(second), kGate, 20, 20, 1}));
    EXPECT_EQ(r.Get<C::Worker>(second).site, gate);
    EXPECT_EQ(Stone(1), 100);
    // Only a unit that builds gates joins it: a fishing ship is a worker, but builds nothing.
    const Entity ship = Body(1, At(22, 25), kFishingShip);
    C::Worker fisher;
    fisher.own_unit = kFishingShip;
    r.Emplace<C::Worker>(ship, fisher);
    EXPECT_TRUE(ECS::Orders::Handlers::BuildGate(r, grid, {ECS::RawOf(ship), kGate, 20, 20, 1}));
    EXPECT_EQ(r.Get<C::Worker>(ship).site, ECS::kNull);
    EXPECT_EQ(r.Get<C::Worker>(ship).state, 0);
    EXPECT_FALSE(ECS::Orders::Handlers::BuildGate(r, grid, {ECS::RawOf(second), kBarracks, 5, 5, 1}))
        << "not a gate: the general Build handles it";
}

TEST_F(Walls, OnlyTheOwnerAndItsAlliesPassAnUnlockedGate) {
    // A wall of blocked tiles along y across the map at x 18 to 21, with a gate of player 1 in it: its
    // arch is the two middle rows, the rows either side are its posts.
    for (int y = 0; y < grid.height; ++y)
        for (int x = 18; x <= 21; ++x)
            if (y < 18 || y > 21) grid.SetWalkable(x, y, false);
    const Entity gate = ECS::Buildings::Place(r, grid, kGateAlongY, 1, 20, 20, true);
    ASSERT_TRUE(r.Has<C::Gate>(gate));
    for (int y = 18; y <= 21; ++y)
        for (int x = 18; x <= 21; ++x) {
            EXPECT_EQ(Tile(x, y).gate, y == 19 || y == 20 ? 1 : 0) << x << "," << y;
            EXPECT_TRUE(grid.IsBlocked(x, y));
        }
    Ally(1, 2);
    W::SetAllies(r, grid);
    const Vector2D west = At(10, 20), east = At(30, 20);
    EXPECT_TRUE(Reaches(1, west, east)) << "the owner";
    EXPECT_TRUE(Reaches(2, west, east)) << "an ally";
    EXPECT_FALSE(Reaches(3, west, east)) << "an enemy";
    EXPECT_FALSE(Reaches(0, west, east)) << "nature";

    // Locked: nobody, the owner included; a unit standing inside steps out, notice 13.
    const Entity inside = Body(1, At(20, 20));
    W::SetLocked(r, grid, gate, true);
    EXPECT_EQ(Tile(20, 20).gate, 1 | Physics::kGateLocked);
    EXPECT_FALSE(Reaches(1, west, east));
    EXPECT_FALSE(Reaches(2, west, east));
    const Vector2D moved = r.Get<C::Transform>(inside).position;
    EXPECT_FALSE(ECS::Buildings::FootprintBounds(ECS::Data::Of(r), At(20, 20), kStackAlongY).DistanceFrom(moved) == Fixed32{});
    const ECS::Events::Log* log = ECS::Events::Read(r);
    ASSERT_NE(log, nullptr);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.back().kind, ECS::Events::Kind::GateLocked);
    EXPECT_EQ(log->events.back().value, kStackAlongY);
    const size_t notices = log->events.size();
    W::SetLocked(r, grid, gate, true);
    EXPECT_EQ(ECS::Events::Read(r)->events.size(), notices) << "already locked: nothing";
    W::SetLocked(r, grid, gate, false);
    EXPECT_EQ(ECS::Events::Read(r)->events.back().kind, ECS::Events::Kind::GateUnlocked);
    EXPECT_TRUE(Reaches(1, west, east));

    // A change of stance: the next SetAllies drops the former ally.
    const int counter = grid.layerChanges[0];
    W::SetAllies(r, grid);
    EXPECT_EQ(grid.layerChanges[0], counter) << "unchanged masks are not written";
    ECS::Diplomacy::Table& t = *r.Ctx().Find<ECS::Diplomacy::Table>();
    t.stance[1][2] = 3;
    W::SetAllies(r, grid);
    EXPECT_GT(grid.layerChanges[0], counter);
    EXPECT_FALSE(Reaches(2, west, east));
    EXPECT_TRUE(Reaches(1, west, east));

    // Destroyed: every footprint tile loses its gate byte.
    ECS::Buildings::Destroy(r, grid, gate, false);
    for (int y = 18; y <= 21; ++y)
        for (int x = 18; x <= 21; ++x) EXPECT_EQ(Tile(x, y).gate, 0);
}

TEST_F(Walls, AFinishedSiteWritesItsArchAndAnUnfinishedGateCannotBeLocked) {
    const Entity site = ECS::Buildings::Place(r, grid, kGateAlongY, 2, 10, 10, false);
    EXPECT_EQ(Tile(10, 10).gate, 0) << "a site has no gate bytes";
    EXPECT_EQ(r.Get<C::Identity>(site).unit, kStackAlongY);
    W::SetLocked(r, grid, site, true);
    EXPECT_FALSE(r.Has<C::Gate>(site));
    r.Emplace<C::Gate>(site, C::Gate{.locked = 1, .open = 0, .closedSlp = -1, .openSlp = -1});  // a lock set before completion holds
    ECS::Buildings::Complete(r, grid, site);
    EXPECT_EQ(Tile(9, 9).gate, 2 | Physics::kGateLocked);
    EXPECT_EQ(Tile(8, 9).gate, 2 | Physics::kGateLocked);
    EXPECT_EQ(Tile(8, 8).gate, 0) << "a post is no part of the arch";
}

TEST_F(Walls, GatesOpenForLivingFriendsWithinOneAndAHalfTilesOfTheirBox) {
    const Entity gate = ECS::Buildings::Place(r, grid, kGateAlongX, 1, 20, 20, true);
    ASSERT_TRUE(r.Has<C::SpritePieces>(gate));
    C::Gate& g = r.Get<C::Gate>(gate);
    g.closedSlp = 500;
    g.openSlp = 501;
    auto openWith = [&](uint8_t owner, Vector2D at, bool dying) {
        const Entity u = Body(owner, at);
        r.Emplace<C::Health>(u, C::Health{10, 10, Fixed32{}});
        if (dying) r.Emplace<C::Dying>(u, C::Dying{});
        W::Update(r, grid);
        const bool open = r.Get<C::Gate>(gate).open == 1;
        r.Destroy(u);
        W::Update(r, grid);
        EXPECT_EQ(r.Get<C::Gate>(gate).open, 0) << "closes when the unit is gone";
        EXPECT_EQ(r.Get<C::SpritePieces>(gate).pieces[0].art, 500);
        return open;
    };
    // The box is 17.5 to 21.5 on each axis.
    const Vector2D edge{Fixed32::FromInt(23), Fixed32::FromInt(20)};
    const Vector2D beyond{Fixed32::FromInt(23) + Fixed32::FromRaw(1), Fixed32::FromInt(20)};
    EXPECT_TRUE(openWith(1, edge, false)) << "the owner at exactly 1.5 tiles";
    EXPECT_FALSE(openWith(1, beyond, false));
    EXPECT_FALSE(openWith(1, edge, true)) << "a dying unit";
    EXPECT_FALSE(openWith(2, edge, false)) << "an enemy";
    Ally(1, 2);
    EXPECT_TRUE(openWith(2, edge, false)) << "an ally";
    // A corner: the straight distance counts, not the axis gaps.
    EXPECT_FALSE(openWith(1, {Fixed32::FromInt(23), Fixed32::FromInt(23)}, false));

    const Entity friendNear = Body(1, edge);
    r.Emplace<C::Health>(friendNear, C::Health{10, 10, Fixed32{}});
    W::Update(r, grid);
    EXPECT_EQ(r.Get<C::SpritePieces>(gate).pieces[0].art, 501);
    W::SetLocked(r, grid, gate, true);
    W::Update(r, grid);
    EXPECT_EQ(r.Get<C::Gate>(gate).open, 0) << "a locked gate stays closed";
    EXPECT_EQ(r.Get<C::SpritePieces>(gate).pieces[0].art, 500);
}

TEST_F(Walls, AGateSmallerThanItsFootprintOpensOnlyItsArch) {
    // The same wall as above, but the placed gate's rules say its arch is under one tile from the
    // middle on both axes: of its 4 x 4 footprint only the middle 2 x 2 opens, so nobody crosses.
    for (int y = 0; y < grid.height; ++y)
        for (int x = 18; x <= 21; ++x)
            if (y < 18 || y > 21) grid.SetWalkable(x, y, false);
    Core::Rules::UnitRules& narrow = P(1).units.Edit(kStackAlongX);
    narrow.size_x = Fixed32::FromInt(1);
    narrow.size_y = Fixed32::FromInt(1);
    const Entity gate = ECS::Buildings::Place(r, grid, kGateAlongX, 1, 20, 20, true);
    ASSERT_TRUE(r.Has<C::Gate>(gate));
    const Vector2D middle = W::MiddleOf(ECS::Data::Of(r), At(20, 20), kStackAlongX);
    ASSERT_EQ(middle, (Vector2D{Fixed32::FromRaw(0x1380000000ll), Fixed32::FromRaw(0x1380000000ll)}))
        << "the fixture's footprint is tiles 18..21, its middle 19.5";
    for (int y = 18; y <= 21; ++y)
        for (int x = 18; x <= 21; ++x) {
            const bool arch = (x == 19 || x == 20) && (y == 19 || y == 20);
            EXPECT_EQ(Tile(x, y).gate, arch ? 1 : 0) << x << "," << y;
            EXPECT_TRUE(grid.IsBlocked(x, y)) << x << "," << y;
        }
    EXPECT_FALSE(Reaches(1, At(10, 20), At(30, 20))) << "the owner finds the rest of the footprint closed";
    ECS::Buildings::Destroy(r, grid, gate, false);
    EXPECT_EQ(Tile(19, 19).gate, 0);
}

TEST_F(Walls, TheDragPreviewShowsThePiecesTheLineWouldGet) {
    using Ghosts = std::vector<W::GhostTile>;
    const Ghosts open = W::Ghost(r, grid, 1, kWall, 10, 10, 12, 10);
    ASSERT_EQ(open.size(), 3u);
    for (size_t i = 0; i < open.size(); ++i) {
        EXPECT_EQ(open[i].x, 10 + static_cast<int32_t>(i));
        EXPECT_EQ(open[i].y, 10);
        EXPECT_EQ(open[i].placeable, 1);
        EXPECT_GE(open[i].slp, 0);
    }
    ASSERT_GT(open[1].frame, 0);
    EXPECT_EQ(open[0].frame, 2 * open[1].frame) << "ends show piece 2, the middle piece 1";
    EXPECT_EQ(open[2].frame, open[0].frame);

    // An own wall beyond the end joins the run; another player's wall does not.
    ECS::Buildings::Place(r, grid, kWall, 1, 13, 10, true);
    ECS::Buildings::Place(r, grid, kWall, 2, 9, 10, true);
    const Ghosts joined = W::Ghost(r, grid, 1, kWall, 10, 10, 12, 10);
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(joined[2].frame, open[1].frame) << "the end met an own wall";
    EXPECT_EQ(joined[0].frame, open[0].frame) << "the foreign wall changes nothing";

    // A blocked tile is drawn refused and joins nothing.
    grid.SetWalkable(21, 30, false);
    const Ghosts gap = W::Ghost(r, grid, 1, kWall, 20, 30, 22, 30);
    ASSERT_EQ(gap.size(), 3u);
    EXPECT_EQ(gap[1].placeable, 0);
    EXPECT_EQ(gap[0].placeable, 1);
    EXPECT_EQ(gap[2].placeable, 1);

    // A gate is drawn once, at the second end, in the variant its walls ask for; nothing for other units.
    WallRow(1, 30, 36, 35);
    const Ghosts gate = W::Ghost(r, grid, 1, kGate, 0, 0, 33, 35);
    ASSERT_FALSE(gate.empty());
    EXPECT_EQ(gate[0].x, 33);
    EXPECT_EQ(gate[0].y, 35);
    EXPECT_EQ(gate[0].placeable, W::CanPlaceGate(r, grid, 1, kGateAlongX, 33, 35) ? 1 : 0);
    EXPECT_TRUE(W::Ghost(r, grid, 1, kBarracks, 10, 20, 14, 20).empty());

    // The pointer may leave the map while it drags: the preview stays on the map's edge.
    const Ghosts beyond = W::Ghost(r, grid, 1, kGate, 0, 0, 33, INT32_MAX);
    ASSERT_FALSE(beyond.empty());
    EXPECT_EQ(beyond[0].x, 33);
    EXPECT_EQ(beyond[0].y, 39);
    const Ghosts far = W::Ghost(r, grid, 1, kWall, 10, 5, INT32_MIN, 5);
    ASSERT_EQ(far.size(), 11u) << "from tile 10 to the west edge";
    EXPECT_EQ(far.back().x, 0);
}

} // namespace
} // namespace BuildingTest
