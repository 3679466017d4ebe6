#include "sim/map/StandingSpots.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/map/Regions.h"
#include "tests/sim/map/Maps.h"

namespace {

using namespace TerrainTest;
using Pathfinding::ApproachRequest;
using Pathfinding::FindStandingSpot;
using Pathfinding::StandingSpot;
using Physics::Grid;

Fixed32 F(double v) { return Fixed32{static_cast<int64_t>(v * 4294967296.0)}; }
Vector2D P(double x, double y) { return {F(x), F(y)}; }

// The box of the tile (x, y).
ApproachRequest TileBox(int x, int y, Vector2D from, double reach, double spacing) {
    ApproachRequest q;
    q.min = P(x - 0.5, y - 0.5);
    q.max = P(x + 0.5, y + 0.5);
    q.from = from;
    q.reach = F(reach);
    q.spacing = F(spacing);
    return q;
}

Grid OpenMap(int w = 16, int h = 12) {
    Grid g;
    g.Resize(w, h);
    SetUpLayers(g);
    return g;
}

// A fixed sequence of draws below a bound, 31 bits each.
struct Draws {
    uint64_t state;
    int64_t operator()(int64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int64_t>((state >> 33) % static_cast<uint64_t>(below));
    }
};

// The answer with these taken spots, and their clearances or the request's spacing for all.
StandingSpot Ask(const Grid& g, ApproachRequest& q, const std::vector<Vector2D>& taken,
                 const std::vector<Fixed32>& room, bool clearances) {
    q.taken = taken.data();
    q.takenCount = taken.size();
    q.clearances = clearances ? room.data() : nullptr;
    return FindStandingSpot(g, q);
}

void ExpectSameAnswer(const StandingSpot& a, const StandingSpot& b, int round) {
    EXPECT_EQ(a.found, b.found) << "round " << round;
    EXPECT_EQ(a.crowded, b.crowded) << "round " << round;
    EXPECT_EQ(a.spot, b.spot) << "round " << round;
}

TEST(StandingSpots, FacingPointsOnAnOpenMap) {
    Grid g = OpenMap();
    struct Case {
        const char* situation;
        Vector2D from;
        double reach;
        Vector2D spot;
    } cases[] = {
        {"due west: the middle of the west face", P(1, 5), 0, P(4.5, 5)},
        {"due north", P(5, 0), 0, P(5, 4.5)},
        {"at the centre: the grown box's smaller corner", P(5, 5), 0, P(4.5, 4.5)},
        {"north-west with reach: the corner face, inset by half a step", P(1, 1), 0.5, P(4, 4.75)},
    };
    for (const Case& c : cases) {
        const StandingSpot s = FindStandingSpot(g, TileBox(5, 5, c.from, c.reach, 0.5));
        ASSERT_EQ(s.found, 1) << c.situation;
        EXPECT_EQ(s.crowded, 0);
        EXPECT_EQ(s.spot, c.spot) << c.situation << ": " << s.spot.x.ToDouble() << ", " << s.spot.y.ToDouble();
    }
}

TEST(StandingSpots, TheFourDiagonalsMirrorEachOther) {
    Grid g = OpenMap();
    const StandingSpot nw = FindStandingSpot(g, TileBox(5, 5, P(1, 2), 0.5, 0.5));
    const StandingSpot ne = FindStandingSpot(g, TileBox(5, 5, P(9, 2), 0.5, 0.5));
    const StandingSpot sw = FindStandingSpot(g, TileBox(5, 5, P(1, 8), 0.5, 0.5));
    const StandingSpot se = FindStandingSpot(g, TileBox(5, 5, P(9, 8), 0.5, 0.5));
    ASSERT_TRUE(nw.found && ne.found && sw.found && se.found);
    const Fixed32 ten = Fixed32::FromInt(10);
    EXPECT_EQ(nw.spot.x + ne.spot.x, ten);
    EXPECT_EQ(nw.spot.y, ne.spot.y);
    EXPECT_EQ(sw.spot.x + se.spot.x, ten);
    EXPECT_EQ(nw.spot.y + sw.spot.y, ten);
    EXPECT_NE(nw.spot, se.spot);
}

TEST(StandingSpots, TakenSpotsPushTheAnswerAlongTheFace) {
    Grid g = OpenMap();
    ApproachRequest q;
    q.min = P(2.5, 4.5);
    q.max = P(12.5, 5.5);
    q.from = P(7.5, 0);
    q.spacing = F(0.5);
    const Vector2D taken[] = {P(7.5, 4.5)};
    q.taken = taken;
    q.takenCount = 1;
    StandingSpot s = FindStandingSpot(g, q);
    ASSERT_EQ(s.found, 1);
    EXPECT_EQ(s.crowded, 0) << "cleared again by the success";
    EXPECT_EQ(s.spot, P(7.0, 4.5)) << "0.5 before the taken spot, tried before 0.5 after it";

    q.spacing = Fixed32{0};  // steps of 0.5 but no distance kept
    s = FindStandingSpot(g, q);
    EXPECT_EQ(s.spot, P(7.5, 4.5));

    const Fixed32 wide[] = {Fixed32::FromInt(100)};
    q.clearances = wide;
    s = FindStandingSpot(g, q);
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.crowded, 1);
    EXPECT_EQ(s.spot, Vector2D{});
}

// Many taken spots are looked up by cells round each candidate: spots far off, added to a handful near
// the box, must change nothing, whatever the spots' clearances, on either side of a cell's edge.
TEST(StandingSpots, ManyTakenSpotsAnswerAsAFew) {
    Grid g = OpenMap();
    Draws draw{0x9e3779b97f4a7c15ull};
    const auto near = [&](int64_t tiles) { return Fixed32{draw(tiles << 32) - (int64_t{1} << 32)}; };
    int crowded = 0, moved = 0;
    for (int round = 0; round < 300; ++round) {
        // One draw a statement: the order of a call's arguments is the compiler's.
        const int x = static_cast<int>(draw(14));
        const int y = static_cast<int>(draw(10));
        const double fromX = static_cast<double>(draw(16));
        const double fromY = static_cast<double>(draw(12));
        const double reach = 0.25 * static_cast<double>(draw(4));
        const double spacing = 0.25 + 0.25 * static_cast<double>(draw(5));
        ApproachRequest q = TileBox(x, y, P(fromX, fromY), reach, spacing);
        std::vector<Vector2D> taken;
        std::vector<Fixed32> room;
        const int few = 1 + static_cast<int>(draw(12));
        for (int i = 0; i < few; ++i) {
            // Round the box, some exactly a spacing off a tile's middle, some of them off the map.
            Vector2D at{Fixed32::FromInt(x) + near(4), Fixed32::FromInt(y) + near(4)};
            if (draw(3) == 0) at = {Fixed32::FromInt(x) + q.spacing, Fixed32::FromInt(y - 1) - q.reach};
            taken.push_back(at);
            room.push_back(Fixed32{q.spacing.raw + draw(int64_t{1} << 32) - (int64_t{1} << 30)});
        }
        const bool wide = round % 10 == 0;  // one spot keeps every candidate off
        if (wide) room[0] = Fixed32::FromInt(20);
        const bool clearances = wide || draw(2) == 0;
        const StandingSpot alone = Ask(g, q, taken, room, clearances);
        for (int i = 0; i < 40; ++i) {
            taken.push_back({Fixed32::FromInt(300 + 7 * i), Fixed32::FromInt(-200 - 3 * i)});
            room.push_back(Fixed32::FromInt(2));
        }
        ExpectSameAnswer(Ask(g, q, taken, room, clearances), alone, round);
        crowded += alone.crowded;
        q.takenCount = 0;
        moved += FindStandingSpot(g, q).spot != alone.spot ? 1 : 0;
    }
    EXPECT_GT(moved, 50) << "the near spots stood in the way in enough rounds";
    EXPECT_GE(crowded, 30);
}

TEST(StandingSpots, OnlyTheUnitsOwnRegionAndOtherFacesLater) {
    Grid g;
    Build(g, {"..........",
              "..........",
              "..#####...",
              "..#...#...",
              "..#...#...",
              "..#...#...",
              "..#####...",
              ".........."});
    // A target inside the walled pocket: nothing the unit outside can reach.
    StandingSpot s = FindStandingSpot(g, TileBox(4, 4, P(0, 4), 0.5, 0.5));
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.crowded, 0);
    // A unit inside the pocket finds a spot in it.
    s = FindStandingSpot(g, TileBox(4, 4, P(3, 3), 0.5, 0.5));
    ASSERT_EQ(s.found, 1);
    EXPECT_EQ(Pathfinding::RegionAt(g, 3, 3, kLand),
              Pathfinding::RegionAt(g, ECS::Components::TileOf(s.spot.x), ECS::Components::TileOf(s.spot.y), kLand));
    // The facing face of the pocket's wall is blocked from the west: the second pass finds another face.
    ApproachRequest q;
    q.min = P(1.5, 1.5);
    q.max = P(6.5, 6.5);
    q.reach = F(0.5);
    q.spacing = F(0.5);
    Build(g, {"..........",
              ".......#..",
              ".......#..",
              ".......#..",
              ".......#..",
              ".......#..",
              ".......#..",
              ".......#.."});
    q.from = P(9, 4);
    s = FindStandingSpot(g, q);
    ASSERT_EQ(s.found, 1);
    EXPECT_NE(s.spot.x, F(7.0)) << "not on the east face";
}

TEST(StandingSpots, DegenerateRequestsEndAndAnswer) {
    Grid g = OpenMap();
    struct Case {
        const char* situation;
        Vector2D min, max;
        double reach;
        int64_t spacingRaw;
        bool found;
    } cases[] = {
        {"step of 0 raw units (spacing 3 raw)", P(4.5, 4.5), P(5.5, 5.5), 0, 3, true},
        {"spacing of 1 raw unit", P(4.5, 4.5), P(5.5, 5.5), 0.25, 1, true},
        {"zero-size box, no reach", P(5, 5), P(5, 5), 0, 0x80000000, true},
        {"zero-size box on a wall", P(7, 7), P(7, 7), 0, 0x80000000, false},
        {"zero-size box, tiny step", P(5, 5), P(5, 5), 0, 1, true},
        {"zero-width box", P(5, 3), P(5, 8), 0, 0x80000000, true},
        {"inverted box", P(6, 6), P(4, 4), 0, 0x80000000, true},
        {"huge box, tiny step, all off the map", P(-5000, -5000), P(5000, 5000), 0, 1, false},
    };
    g.SetWalkable(7, 7, false);
    for (const Case& c : cases) {
        ApproachRequest q;
        q.min = c.min;
        q.max = c.max;
        q.reach = F(c.reach);
        q.spacing = Fixed32{c.spacingRaw};
        q.from = P(1, 5);
        const StandingSpot s = FindStandingSpot(g, q);
        EXPECT_EQ(s.found == 1, c.found) << c.situation;
        if (s.found) {
            EXPECT_TRUE(g.Passable(kLand, ECS::Components::TileOf(s.spot.x), ECS::Components::TileOf(s.spot.y)));
        }
    }
    ApproachRequest point;
    point.min = point.max = P(5, 5);
    point.from = P(1, 5);
    EXPECT_EQ(FindStandingSpot(g, point).spot, P(5, 5));
    point.min = P(6, 6);
    point.max = P(4, 4);
    EXPECT_EQ(FindStandingSpot(g, point).spot, P(5, 5)) << "an inverted box collapses to its middle";
}

// A crowd of taken spots all round the box is filed by cells; one spot more, far beyond the range the
// cells handle, makes the search test every spot in turn. That spot stands in no one's way, so both
// must answer alike, for crowds on every side of the outline and just beyond it.
TEST(StandingSpots, ACrowdFiledByCellsAnswersAsEverySpotTested) {
    Grid g = OpenMap();
    Draws draw{0x2545f4914f6cdd1dull};
    int crowded = 0, moved = 0;
    for (int round = 0; round < 300; ++round) {
        const int x = 2 + static_cast<int>(draw(11));
        const int y = 2 + static_cast<int>(draw(7));
        const double fromX = static_cast<double>(draw(16));
        const double fromY = static_cast<double>(draw(12));
        const double reach = 0.25 * static_cast<double>(draw(5));
        const double spacing = 0.25 + 0.25 * static_cast<double>(draw(4));
        ApproachRequest q = TileBox(x, y, P(fromX, fromY), reach, spacing);
        std::vector<Vector2D> taken;
        std::vector<Fixed32> room;
        const int many = 13 + static_cast<int>(draw(40));
        for (int i = 0; i < many; ++i) {
            // Anywhere within three tiles of the box's middle: on, inside and beyond the outline.
            // (A draw holds 31 bits: a 64th of a tile first, then the raw units within it.)
            const int64_t cx = draw(6 * 64), fx = draw(int64_t{1} << 26);
            const int64_t cy = draw(6 * 64), fy = draw(int64_t{1} << 26);
            const Fixed32 dx{(cx << 26) + fx - (int64_t{3} << 32)}, dy{(cy << 26) + fy - (int64_t{3} << 32)};
            taken.push_back({Fixed32::FromInt(x) + dx, Fixed32::FromInt(y) + dy});
            room.push_back(Fixed32{q.spacing.raw + draw(int64_t{1} << 32) - (int64_t{1} << 30)});
        }
        const bool wide = round % 10 == 0;  // one spot keeps every candidate off
        if (wide) room[0] = Fixed32::FromInt(20);
        const bool clearances = wide || draw(2) == 0;
        const StandingSpot filed = Ask(g, q, taken, room, clearances);
        taken.push_back({Fixed32::FromInt(20000), Fixed32::FromInt(y)});
        room.push_back(q.spacing);
        const StandingSpot tested = Ask(g, q, taken, room, clearances);
        ExpectSameAnswer(filed, tested, round);
        crowded += tested.crowded;
        q.takenCount = 0;
        moved += FindStandingSpot(g, q).spot != tested.spot ? 1 : 0;
    }
    EXPECT_GT(moved, 100) << "the crowds stood in the way in enough rounds";
    EXPECT_GE(crowded, 30);
}

} // namespace
