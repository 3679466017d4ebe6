/*
 * Checks how a unit turns towards a point and how a group is spread over formation spots. Each
 * test builds its own world, spawns units, calls Turning::Toward or Formations::Layout, and reads
 * back the Sprite or the returned pairs of entity and spot. Headings run from 0 to 255 for a full
 * turn, with 0 along (+1, +1), 64 along (-1, +1) and 128 along (-1, -1). Most layout tests march
 * along +x, because RankOf turns a distance in x back into a rank.
 */
#include "sim/movement/Formations.h"
#include "sim/movement/Turning.h"

#include "tests/sim/MotionWorld.h"
#include "core/FixedMath.h"
#include "sim/buildings/Buildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace MotionTest;
using ECS::Components::InFormation;
using ECS::Components::Sprite;

TEST(Turning, UnitsWithoutRotationFaceAtOnce) {
    World w;
    const Entity archer = w.Spawn(kArcher, At(5, 5));
    EXPECT_TRUE(ECS::Turning::Toward(w.registry, archer, At(3, 3), 16));
    // (3, 3) lies along (-1, -1) from (5, 5), opposite to heading 0, so a single call must end at
    // 128.
    EXPECT_EQ(w.registry.Get<Sprite>(archer).facing, 128);
    // Nothing to turn to, or nothing that can turn.
    const Entity ship = w.Spawn(kShip, At(8, 8));
    w.registry.Get<Sprite>(ship).facing = 7;
    EXPECT_TRUE(ECS::Turning::Toward(w.registry, ship, At(8, 8), 16));
    EXPECT_EQ(w.registry.Get<Sprite>(ship).facing, 7);
    const Entity bare = w.registry.Create();
    EXPECT_TRUE(ECS::Turning::Toward(w.registry, bare, At(1, 1), 16));
}

TEST(Turning, HalfATurnTakesOneStepPerDrawnAngleWithWaitsBetween) {
    struct Case { double rotation; int32_t angles; int turns; };
    for (const Case c : {Case{0.1, 16, 8}, Case{0.1, 8, 4}, Case{0.5, 16, 8}, Case{0.05, 4, 4}, Case{0.016, 16, 8}}) {
        World w;
        w.Rules(kShip).rotation = Core::FromDecimal(c.rotation);
        const Entity ship = w.Spawn(kShip, At(10, 10));
        Sprite& s = w.registry.Get<Sprite>(ship);
        s.angleCount = c.angles;
        s.facing = 0;  // along (+1, +1); the point lies exactly behind
        // Fixed32 keeps 32 fraction bits, so the shift leaves whole thousandths: a rotation of 0.5
        // gives 500, and callsPerWait is (500 + 15) / 16 = 32.
        const int delay = static_cast<int>((Core::FromDecimal(c.rotation).raw * 1000) >> 32);
        const int callsPerWait = (delay + 15) / 16;  // the call that ends the wait turns
        int calls = 0;
        int lastFacing = 0;
        bool faced = false;
        while (!faced && calls < 10000) {
            faced = ECS::Turning::Toward(w.registry, ship, At(9, 9), 16);
            ++calls;
            const int facing = w.registry.Get<Sprite>(ship).facing;
            // A call either waits or advances by exactly one angle. Fewer than 8 angles turn as if
            // there were 8, so 4 angles step by 32, not 64.
            EXPECT_TRUE(facing == lastFacing || facing == lastFacing + 256 / std::max(c.angles, 8)) << facing;
            lastFacing = facing;
        }
        EXPECT_EQ(lastFacing, 128);
        // The first call turns at once and each further turn costs a full wait. A rotation of 0.1
        // waits 7 calls, so 16 angles take 1 + 7 * 7 = 50; 0.05 with 4 angles takes 1 + 3 * 4 =
        // 13.
        EXPECT_EQ(calls, 1 + (c.turns - 1) * std::max(callsPerWait, 1)) << c.rotation << " " << c.angles;
    }
}

TEST(Turning, WithinHalfADrawnAngleNeedsNoTurn) {
    World w;
    const Entity ship = w.Spawn(kShip, At(10, 10));
    Sprite& s = w.registry.Get<Sprite>(ship);
    for (int32_t angles : {8, 16}) {
        // Half an angle is 8 headings for 16 angles and 16 for 8. The limit itself still counts as
        // facing, so the offsets test both it and one heading beyond, on either side.
        const int half = 128 / std::max(angles, 8);
        for (int off : {-half, half, half + 1, -half - 1}) {
            s.angleCount = angles;
            s.facing = static_cast<uint8_t>((64 - off) & 255);  // the point lies at heading 64
            // The same sprite serves all rounds, and a wait left by an earlier turning step would
            // hold back the next one.
            s.turnDelay = 0;
            const bool faced = ECS::Turning::Toward(w.registry, ship, At(9, 11), 16);
            const bool within = std::abs(off) <= half;
            if (within) { EXPECT_TRUE(faced) << angles << " " << off; }
            // Beyond half an angle it makes one turning step, which here brings it within.
            EXPECT_EQ(s.facing == ((64 - off) & 255), within) << angles << " " << off;
        }
    }
}

// The rank of a spot for a group marching along +x to the target: how far it lies behind it.
int RankOf(Vector2D target, Vector2D spot) {
    // Ranks lie 0.7 apart and raw 0x80000000 is one half, so the quotient is rounded to the
    // nearest rank: a spot 1.4 behind the target gives 2 + 0.5, hence rank 2. The rounding absorbs
    // the small error of 0.7 in fixed point.
    return static_cast<int>(((target.x - spot.x) / Core::FromDecimal(0.7) + Fixed32::FromRaw(0x80000000)).Whole());
}

TEST(Formations, LineRanksFightersBeforeShooters) {
    // perRank lists the rank sizes from the front. They fit a width of the smallest c with c * c
    // >= 2n: 4 for 8 units, 3 for 3 units. Archers start a rank of their own, so 5 fighters and 3
    // archers make 4, 1 and 3 instead of filling up the second rank.
    struct Case { int fighters, archers; std::vector<int> perRank; };
    const Case cases[] = {
        {8, 0, {4, 4}},  {2, 0, {2}},  {5, 3, {4, 1, 3}},  {0, 3, {3}},  {1, 7, {1, 4, 3}},
    };
    for (const Case& c : cases) {
        World w(40, 40);
        std::vector<Entity> units;
        const int n = c.fighters + c.archers;
        // Shooters listed first: the order of the list must not matter.
        for (int i = 0; i < n; ++i)
            units.push_back(w.Spawn(i < c.archers ? kArcher : kWalker, At(2, 20 + (i - (n - 1) / 2.0) * 0.5)));
        // The units stand in a column centred on y = 20, level with the target, so the march runs
        // along +x as RankOf needs.
        const Vector2D target = At(30, 20);
        const auto spots = ECS::Formations::Layout(w.registry, units, target, Core::Formation::Line);
        ASSERT_EQ(spots.size(), static_cast<size_t>(n));
        std::map<int, int> ranks;
        // These start values stand for an absent kind, so the comparison below also holds with no
        // archers or no fighters.
        int deepestFighter = -1, shallowestArcher = 1 << 20;
        for (const auto& [e, spot] : spots) {
            const int rank = RankOf(target, spot);
            ++ranks[rank];
            if (w.registry.Get<ECS::Components::Identity>(e).unit == kArcher) shallowestArcher = std::min(shallowestArcher, rank);
            else deepestFighter = std::max(deepestFighter, rank);
        }
        std::vector<int> perRank;
        for (const auto& [rank, count] : ranks) perRank.push_back(count);
        EXPECT_EQ(perRank, c.perRank) << c.fighters << "+" << c.archers;
        EXPECT_LT(deepestFighter, shallowestArcher);
        for (size_t i = 0; i < spots.size(); ++i)
            for (size_t j = i + 1; j < spots.size(); ++j) EXPECT_FALSE(spots[i].second == spots[j].second);
    }
}

TEST(Formations, BoxFillsItsSidesFirstAndSplitMakesTwoBlocks) {
    World w(40, 40);
    std::vector<Entity> units;
    for (int i = 0; i < 5; ++i) units.push_back(w.Spawn(kWalker, At(2, 18 + i)));
    const Vector2D target = At(30, 20);
    const auto box = ECS::Formations::Layout(w.registry, units, target, Core::Formation::Box);
    ASSERT_EQ(box.size(), 5u);
    std::map<int, std::vector<Fixed32>> rows;
    for (const auto& [e, spot] : box) rows[RankOf(target, spot)].push_back(spot.y - target.y);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 3u);
    ASSERT_EQ(rows[1].size(), 2u);
    std::sort(rows[1].begin(), rows[1].end());
    EXPECT_EQ(rows[1][0], -rows[1][1]);  // the two ends of rank 1, nothing in its middle
    // Two units side by side at a spacing of 0.7 would stand only 0.35 off the centre, so more
    // than 0.6 shows that the middle was left free.
    EXPECT_GT(rows[1][1], Core::FromDecimal(0.6));

    const auto split = ECS::Formations::Layout(w.registry, units, target, Core::Formation::Split);
    ASSERT_EQ(split.size(), 5u);
    int left = 0, right = 0;
    for (const auto& [e, spot] : split) (spot.y < target.y ? left : right)++;
    EXPECT_EQ(left, 3);  // the first (c + 1) / 2 on the -B side
    EXPECT_EQ(right, 2);
    // 7 is not a formation that Layout can build, and it must answer with no spots.
    EXPECT_TRUE(ECS::Formations::Layout(w.registry, units, target, static_cast<Core::Formation>(7)).empty());
}

TEST(Formations, MembersKeepTheirSideAndTheForemostTakeTheFrontRank) {
    World w(40, 40);
    // Four fighters in a square; marching along +x the two nearer the target take rank 0.
    const Entity backLow = w.Spawn(kWalker, At(2, 19));
    const Entity backHigh = w.Spawn(kWalker, At(2, 21));
    const Entity frontLow = w.Spawn(kWalker, At(4, 19));
    const Entity frontHigh = w.Spawn(kWalker, At(4, 21));
    const auto spots = ECS::Formations::Layout(w.registry, {backLow, backHigh, frontLow, frontHigh}, At(30, 20),
                                               Core::Formation::Line);
    std::map<Entity, Vector2D> at(spots.begin(), spots.end());
    ASSERT_EQ(at.size(), 4u);  // 4 x 4 >= 8: one rank of four
    EXPECT_LT(at[backLow].y, at[backHigh].y);
    EXPECT_LT(at[frontLow].y, at[frontHigh].y);
    // backLow and frontLow start at the same y; backLow, created and listed first, wins the tie.
    EXPECT_EQ(spots[0].first, backLow);  // lowest side first in the rank
}

TEST(Formations, NearTargetMarchesAlongTheDiagonalAndSkipsWhatCannotMarch) {
    World w(40, 40);
    const Entity a = w.Spawn(kWalker, At(10, 10));
    const Entity b = w.Spawn(kWalker, At(10.1, 10));
    const Entity post = w.Spawn(kPost, At(11, 11));
    const Entity building = w.Spawn(kWalker, At(12, 12));
    w.registry.Emplace<ECS::Components::Building>(building);
    const Entity loose = w.registry.Create();
    // The target lies midway between a and b, so their positions give no direction of march.
    const auto spots = ECS::Formations::Layout(w.registry, {a, b, post, building, loose, ECS::kNull}, At(10.05, 10),
                                               Core::Formation::Line);
    ASSERT_EQ(spots.size(), 2u);
    // Rank 0 lies across (1, 1): the two spots differ along (-1, 1).
    const Vector2D d{spots[1].second.x - spots[0].second.x, spots[1].second.y - spots[0].second.y};
    EXPECT_EQ(d.x, -d.y);
    EXPECT_GT(d.y.raw, 0);
}

TEST(Formations, MembersAndLeave) {
    World w;
    std::vector<Entity> units;
    for (int i = 0; i < 3; ++i) {
        units.push_back(w.Spawn(kWalker, At(3 + i, 3)));
        w.registry.Emplace<InFormation>(units.back(), InFormation{.group = 7, .formation = Core::Formation::Box});
    }
    const Entity other = w.Spawn(kWalker, At(9, 9));
    w.registry.Emplace<InFormation>(other, InFormation{.group = 8, .formation = Core::Formation::Line});
    const Entity alone = w.Spawn(kWalker, At(9, 3));
    std::vector<Entity> sorted = units;
    std::sort(sorted.begin(), sorted.end(), [](Entity l, Entity r) { return ECS::RawOf(l) < ECS::RawOf(r); });
    // Asked through one member, the answer is the whole group in ascending raw id; a unit in no
    // group is answered with itself alone.
    EXPECT_EQ(ECS::Formations::Members(w.registry, units[2]), sorted);
    EXPECT_EQ(ECS::Formations::Members(w.registry, alone), std::vector<Entity>{alone});
    ECS::Formations::Leave(w.registry, units[0]);
    EXPECT_FALSE(w.registry.Has<InFormation>(units[0]));
    EXPECT_TRUE(w.registry.Has<InFormation>(units[1]));
    ECS::Formations::Leave(w.registry, units[1]);  // the last member is freed too
    EXPECT_FALSE(w.registry.Has<InFormation>(units[2]));
    // Group 8 has a single member too, yet it stays: only the group that was left is dissolved.
    EXPECT_TRUE(w.registry.Has<InFormation>(other));
    ECS::Formations::Leave(w.registry, alone);
}

} // namespace
