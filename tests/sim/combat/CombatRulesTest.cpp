// The shared rules of fighting (who is a friend, who may be fought, boxes and gaps, reach, damage and its
// height adjustment) and the damage a hit takes off: carried fractions, the attack notice and the kill.
#include "sim/combat/Combat.h"
#include "sim/combat/Reach.h"
#include "core/FixedMath.h"
#include "sim/match/Score.h"
#include "sim/units/Mortality.h"
#include "tests/sim/units/UnitsWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitsTest;
using Core::Rules::ClassAmount;
using Core::Rules::UnitRules;

Fixed32 Thousandths(int32_t m) { return Core::FromThousandths(m); }

// Armours fill the slots in the order given, and armour_count is the number filled, so the list
// must be no longer than armours can hold. The default base of 1000 swallows an attack whose class
// is not listed: a case that forgets a class shows up as lost damage instead of passing by luck.
UnitRules Defender(std::initializer_list<ClassAmount> armours, int32_t base = 1000) {
    UnitRules rules;
    for (ClassAmount a : armours) rules.armours[static_cast<size_t>(rules.armour_count++)] = a;
    rules.base_armour = base;
    return rules;
}

TEST(CombatDamage, AttackListAgainstArmours) {
    struct Case {
        const char* what;
        std::vector<ClassAmount> attacks;
        UnitRules defender;
        int32_t damage;
    };
    // Each attack entry has its class's armour taken off and counts as zero if that goes negative;
    // only the total is raised to 1. Two entries give 6 - 8, counted as 0, plus 6 - 2 = 4, so 4:
    // adding the raw -2 would give 2, and raising each entry to 1 would give 5.
    const Case cases[] = {
        {"one entry below its armour", {{4, 6}}, Defender({{4, 8}}), 1},
        {"two entries, one pierces", {{4, 6}, {3, 6}}, Defender({{4, 8}, {3, 2}}), 4},
        {"class missing meets base armour", {{5, 9}}, Defender({{4, 0}}, 2), 7},
        {"class listed twice uses the first", {{4, 9}}, Defender({{4, 1}, {4, 7}}), 8},
        {"negative armour adds", {{4, 3}}, Defender({{4, -2}}), 5},
        {"no attacks", {}, Defender({{4, 0}}), 1},
        {"entries beyond the armour count are not read", {{4, 6}}, [] {
             // armour_count stays 1 while the second slot is filled by hand. Class 4 must
             // therefore meet the base armour, 6 - 1 = 5; a damage of 6 would mean the stale slot
             // had been read.
             UnitRules d = Defender({{3, 0}}, 1);
             d.armours[1] = {4, 0};
             return d;
         }(), 5},
    };
    // The case without attacks passes a count of 0, and data() of an empty vector may be null, so
    // Damage must not read the list before looking at the count.
    for (const Case& c : cases)
        EXPECT_EQ(ECS::Combat::Damage(c.attacks.data(), static_cast<int32_t>(c.attacks.size()), c.defender), c.damage)
            << c.what;
}

TEST(CombatDamage, HeightBonus) {
    using ECS::Combat::HeightAdjusted;
    // The arguments are damage, the striker's level and the target's level. From above the damage
    // is multiplied by 1.25 (8 becomes 10), from below by 0.75 (8 becomes 6), and level ground
    // leaves it alone.
    EXPECT_EQ(HeightAdjusted(8, 2, 1), Fixed32::FromInt(10));
    EXPECT_EQ(HeightAdjusted(8, 0, 1), Fixed32::FromInt(6));
    EXPECT_EQ(HeightAdjusted(8, 3, 3), Fixed32::FromInt(8));
    // The result keeps its fraction, 3 x 1.25 = 3.75, which is why it is a Fixed32: rounding is
    // left to the hit itself, where Hurt carries what is left over.
    EXPECT_EQ(HeightAdjusted(3, 1, 0), Thousandths(3750));
    EXPECT_EQ(HeightAdjusted(3, 0, 1), Thousandths(2250));
    // 1 x 0.75 would be 0.75, but the adjusted damage does not fall below 1.
    EXPECT_EQ(HeightAdjusted(1, 0, 4), Fixed32::FromInt(1));

    LoadSampleTables();
    World w;
    const Entity high = w.Spawn(kSpearman, 1, 5, 5), low = w.Spawn(kSpearman, 2, 6, 5);
    // Tiles are indexed x + y * width, so this raises only the tile under the first spearman. It
    // is raised after both were spawned: the level has to be read from the grid when asked for,
    // not remembered from the spawn.
    w.grid.tiles[5 + 5 * w.grid.width].elevation = 2;
    EXPECT_EQ(ECS::Combat::LevelOf(w.r, w.grid, high), 2);
    EXPECT_EQ(ECS::Combat::LevelOf(w.r, w.grid, low), 0);
}

// The sample rule set's buildings: siege and blows bring them down, arrows barely scratch them. Counted in
// blows of one attacker against a building's full hit points.
TEST(CombatDamage, SampleBuildingsFallToSiegeAndBlows) {
    LoadSampleTables();
    constexpr int32_t kRam = 35, kHouse = 70, kTownCentre = 109, kPalisade = 72, kWatchTower = 79, kCastle = 82;
    // Counts blows only, with no regard to reload times or height, so a low count does not by
    // itself mean a quick fall.
    const auto blows = [](int32_t attacker, int32_t target) {
        const Core::Rules::UnitRules* a = Core::Rules::Unit(attacker);
        const Core::Rules::UnitRules* d = Core::Rules::Unit(target);
        // A missing row gives -1, which is below every atLeast in the table, so the case fails by
        // name instead of reading through a null pointer.
        if (!a || !d) return -1;
        const int32_t hit = ECS::Combat::Damage(a->attacks.data(), a->attack_count, *d);
        // Division rounded up, as a last partial blow is still a blow: 75 hit points at 10 a blow
        // give (75 + 9) / 10 = 8. The divisor cannot be zero because Damage gives at least 1.
        return (d->hp + hit - 1) / hit;
    };
    struct Case {
        const char* what;
        int32_t attacker, target, atLeast, atMost;
    };
    // The bounds are inclusive. An atMost of 1 << 30 means no upper limit, so in the archer's row
    // only the lower bound of 500 says anything.
    const Case cases[] = {
        {"a ram fells a house in a few blows", kRam, kHouse, 1, 12},
        {"a ram fells a town centre in a few dozen", kRam, kTownCentre, 1, 40},
        {"a ram breaks a watch tower", kRam, kWatchTower, 1, 20},
        {"a ram breaches a castle in time", kRam, kCastle, 1, 60},
        {"militia hack down a palisade piece", kSpearman, kPalisade, 1, 70},
        {"a knight fells a house", kKnight, kHouse, 1, 60},
        {"an archer's arrows barely scratch a house", kArcher, kHouse, 500, 1 << 30},
    };
    for (const Case& c : cases) {
        const int32_t n = blows(c.attacker, c.target);
        EXPECT_GE(n, c.atLeast) << c.what;
        EXPECT_LE(n, c.atMost) << c.what;
    }
    // Blows count for more than arrows against any building.
    EXPECT_LT(blows(kSpearman, kHouse), blows(kArcher, kHouse));
}

// Player 0 owns the animals here. Sharing no side is not enough to make a foe: the wolf and the
// villager are hostile both ways, while the deer is nobody's foe, not even the wolf's.
TEST(CombatRules, FriendsAndFoes) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1), soldier = w.Spawn(kSpearman, 2), own = w.Spawn(kSpearman, 1);
    const Entity wolf = w.Spawn(kWolf, 0), deer = w.Spawn(kDeer, 0);
    using ECS::Combat::Friendly;
    using ECS::Combat::Hostile;
    EXPECT_TRUE(Friendly(w.r, villager, own));
    EXPECT_FALSE(Friendly(w.r, villager, soldier));
    EXPECT_TRUE(Hostile(w.r, villager, soldier));
    EXPECT_FALSE(Hostile(w.r, villager, own));
    // The wolf must start with a Combat component, otherwise taking it away further down would
    // prove nothing.
    ASSERT_TRUE(w.r.Has<ECS::Components::Combat>(wolf));
    EXPECT_TRUE(Hostile(w.r, wolf, villager));
    EXPECT_TRUE(Hostile(w.r, villager, wolf));
    EXPECT_FALSE(Hostile(w.r, villager, deer));
    EXPECT_FALSE(Hostile(w.r, deer, villager));
    EXPECT_FALSE(Hostile(w.r, wolf, deer));
    // Only the component goes; the wolf's unit and owner stay as they were, so the changed answer
    // can come from nothing else.
    w.r.Remove<ECS::Components::Combat>(wolf);
    EXPECT_FALSE(Hostile(w.r, villager, wolf)) << "an armed animal that cannot fight is left alone";
    ECS::Diplomacy::Table& table = *w.r.Ctx().Find<ECS::Diplomacy::Table>();
    // Stance 0 is the allied one. It is set in both directions, so this test does not tell which
    // of the two the rules read.
    table.stance[1][2] = table.stance[2][1] = 0;
    EXPECT_TRUE(Friendly(w.r, villager, soldier));
    EXPECT_FALSE(Hostile(w.r, villager, soldier));
}

TEST(CombatRules, HuntersAreClassTenButNotTheBoar) {
    LoadSampleTables();
    World w;
    EXPECT_TRUE(ECS::Search::Hunts(w.r, w.Spawn(kWolf, 0)));
    EXPECT_FALSE(ECS::Search::Hunts(w.r, w.Spawn(kDeer, 0)));
    const Entity boar = w.Spawn(48, 0);
    // Makes sure that the boar shares the hunters' class, so that the refusal below is an
    // exception for the boar and not a matter of class.
    ASSERT_EQ(ECS::Combat::DefendingRules(w.r, boar)->unit_class, 10);
    EXPECT_FALSE(ECS::Search::Hunts(w.r, boar));
}

TEST(CombatRules, BoxesAndGaps) {
    LoadSampleTables();
    World w;
    const Entity a = w.Spawn(kSpearman, 1, 10, 10), b = w.Spawn(kSpearman, 2, 10, 10);
    // Two units on the same spot overlap, and their gap is zero, not negative.
    EXPECT_EQ(ECS::Combat::Gap(w.r, a, b), Fixed32{});
    w.r.Get<ECS::Components::Transform>(b).position = At(13, 10);
    // The expected value goes through the same fixed-point product and root as a gap would, since
    // the comparison is exact and a plain 2.6 could differ in the last bits.
    EXPECT_EQ(ECS::Combat::Gap(w.r, a, b), Core::FixedMath::Sqrt(Thousandths(2600) * Thousandths(2600))) << "3 tiles less two half-extents of 0.2";
    w.r.Get<ECS::Components::Transform>(b).position = At(13, 14);
    // Apart along both axes, the gap is the straight line between the nearest corners: 3 - 0.4 =
    // 2.6 and 4 - 0.4 = 3.6 give about 4.44.
    EXPECT_EQ(ECS::Combat::Gap(w.r, a, b), Core::FixedMath::Sqrt(Thousandths(2600) * Thousandths(2600) +
                                                                 Thousandths(3600) * Thousandths(3600)));
    // Changes the spearman's row for player 2 after b was spawned, so the box must be worked out
    // from the current rules. The sizes are half-extents and cross over: size_y runs along the
    // map's x axis, 13 - 2 = 11, and size_x along y, 14 + 0.5 = 14.5.
    Core::Rules::UnitRules& wide = w.RulesCopy(kSpearman, 2);
    wide.size_x = Thousandths(500);
    wide.size_y = Fixed32::FromInt(2);
    const ECS::Buildings::Bounds box = ECS::Combat::BoxOf(w.r, b);
    EXPECT_EQ(box.minX, Fixed32::FromInt(11));
    EXPECT_EQ(box.maxY, Thousandths(14500));
}

// An idle fighter's search turns candidates away by GapAtMost: it must answer as the gap itself does,
// for boxes apart along one axis, both, overlapping, and a hair apart, at bounds about each gap.
TEST(CombatRules, GapAtMostAnswersAsTheGapDoes) {
    using ECS::Buildings::Bounds;
    const Bounds own{Thousandths(9800), Thousandths(9800), Thousandths(10200), Thousandths(10200)};
    // Raw units, 1 << 32 being one tile. An offset of 0 makes the boxes touch and 1 is the
    // smallest gap there is. The square of 0xFFFF is below 1 << 32, so it vanishes in a truncating
    // fixed-point product, while 3 << 46 is 49152 tiles, whose square no longer fits a Fixed32. A
    // shortcut comparing squares must get both ends right.
    const int64_t offsets[] = {0, 1, 0xFFFF, int64_t{1} << 31, int64_t{13} << 32, int64_t{-7} << 31, int64_t{3} << 46};
    for (int64_t ox : offsets)
        for (int64_t oy : offsets) {
            // The other box is half a tile by a quarter, placed from own's far corner. A negative
            // offset puts it on the opposite side: at -3.5 tiles it spans 6.7 to 7.2 along x, 9.8
            // - 7.2 = 2.6 short of own.
            const Bounds other{Fixed32::FromRaw(own.maxX.raw + ox), Fixed32::FromRaw(own.maxY.raw + oy),
                               Fixed32::FromRaw(own.maxX.raw + ox + (int64_t{1} << 31)), Fixed32::FromRaw(own.maxY.raw + oy + (int64_t{1} << 30))};
            const int64_t gap = ECS::Combat::Gap(own, other).raw;
            // The bound is inclusive, so the answer must flip between gap - 1 and gap. A bound of
            // -1 must be refused even for touching boxes, whose gap is 0.
            for (int64_t t : {gap - 65536, gap - 1, gap, gap + 1, gap + 65536, int64_t{-1}, int64_t{0}})
                EXPECT_EQ(ECS::Combat::GapAtMost(own, other, Fixed32::FromRaw(t)), gap <= t) << ox << " " << oy << " " << t;
        }
}

// The fighting and walking passes ask a Look for the boxes and rules of the entities they meet: each
// kind of entity must get what the questions asked one by one give, a storage made after the Look too.
TEST(CombatRules, ALookAnswersAsTheQuestionsAskedOneByOne) {
    LoadSampleTables();
    World w;
    const Entity spearman = w.Spawn(kSpearman, 1, 10, 10), wide = w.Spawn(kSpearman, 2, 14, 10);
    Core::Rules::UnitRules& rows = w.RulesCopy(kSpearman, 2);
    rows.size_x = Thousandths(500);
    rows.size_y = Fixed32::FromInt(2);
    const Entity barracks = w.Building(kBarracks, 1, 30, 30);
    const Entity worker = w.Spawn(kVillager, 1, 12, 12);
    // A villager's job decides the unit whose rules it fights by, while it goes on defending by
    // another row; this is the case where Fighting and Defending must differ.
    w.r.Get<ECS::Components::Animation>(worker).villagerJob = ECS::Components::VillagerJob::Lumberjack;
    const Entity bare = w.r.Create();
    // Has a position but no identity, so there is no unit to look rules up for; both ways of
    // asking must still agree on its box and rules.
    w.r.Emplace<ECS::Components::Transform>(bare, ECS::Components::Transform{At(20, 20), At(20, 20)});
    const Entity converted = w.Spawn(kSpearman, 1, 16, 16);
    // Must stay above the next line: built after it, the Look would find the RulesOf storage
    // already there, and the late storage would go untested.
    const ECS::Combat::Look look(w.r);
    w.r.EmplaceOrReplace<ECS::Components::RulesOf>(converted, ECS::Components::RulesOf{2});
    // These two checks keep the cases below honest. If the worker's two rows were the same, or the
    // converted spearman still used player 1's row, a Look that ignored jobs or RulesOf would
    // pass.
    ASSERT_NE(ECS::Combat::FightingRules(w.r, worker), ECS::Combat::DefendingRules(w.r, worker)) << "the job's unit";
    ASSERT_EQ(ECS::Combat::DefendingRules(w.r, converted)->size_y, Fixed32::FromInt(2)) << "player 2's rows";
    struct Case {
        const char* what;
        Entity e;
    };
    const Case cases[] = {{"a soldier", spearman}, {"a soldier of rows of its own", wide}, {"a building", barracks},
                          {"a villager at work", worker}, {"no identity", bare}, {"the rules of another", converted},
                          {"gone", ECS::kNull}};
    for (const Case& c : cases) {
        const ECS::Buildings::Bounds got = look.Box(c.e), want = ECS::Combat::BoxOf(w.r, c.e);
        EXPECT_EQ(got.minX, want.minX) << c.what;
        EXPECT_EQ(got.minY, want.minY) << c.what;
        EXPECT_EQ(got.maxX, want.maxX) << c.what;
        EXPECT_EQ(got.maxY, want.maxY) << c.what;
        // Compares pointers, so the Look must hand out the very same row and not merely one with
        // equal values.
        EXPECT_EQ(look.Defending(c.e), ECS::Combat::DefendingRules(w.r, c.e)) << c.what;
        EXPECT_EQ(look.Fighting(c.e), ECS::Combat::FightingRules(w.r, c.e)) << c.what;
    }
}

TEST(CombatRules, ReachOfShootersAndMelee) {
    UnitRules bow;
    // A projectile makes the unit a shooter: its reach is max_range, and the task range of 2 set
    // below is ignored.
    bow.projectile = 850;
    bow.max_range = Fixed32::FromInt(5);
    bow.min_range = Fixed32::FromInt(1);
    bow.tasks[3].ActionType = 7;
    bow.tasks[3].WorkRange = Fixed32::FromInt(2);
    using ECS::Combat::InReach;
    EXPECT_EQ(ECS::Combat::Reach(bow), Fixed32::FromInt(5));
    EXPECT_TRUE(InReach(bow, Fixed32::FromInt(5), Fixed32{}));
    // One raw unit past the range is already out of reach, so the limit itself is included and
    // nothing is rounded.
    EXPECT_FALSE(InReach(bow, Fixed32::FromInt(5) + Fixed32::FromRaw(1), Fixed32{}));
    // The slack widens the far limit, here by at least 0.3, so that a fighter already striking
    // does not drop out at the first small step of its target.
    EXPECT_TRUE(InReach(bow, Thousandths(5300), ECS::Combat::kDisengageSlack));
    EXPECT_FALSE(InReach(bow, Thousandths(999), Fixed32{})) << "inside the minimum range";

    UnitRules sword;
    // Action type 5 does not count towards reach, however long its range. Types 7 and 110 do, so
    // the reach is the larger of 0.25 and 0.5, and not 9.
    sword.tasks[0].ActionType = 5;
    sword.tasks[0].WorkRange = Fixed32::FromInt(9);
    sword.tasks[7].ActionType = 110;
    sword.tasks[7].WorkRange = Thousandths(500);
    sword.tasks[9].ActionType = 7;
    sword.tasks[9].WorkRange = Thousandths(250);
    EXPECT_EQ(ECS::Combat::Reach(sword), Thousandths(500)) << "the largest attack or hunt range, any slot";
    EXPECT_TRUE(InReach(sword, Thousandths(500), Fixed32{}));
    EXPECT_FALSE(InReach(sword, Thousandths(501), Fixed32{}));
    // With only negative ranges left among the counted tasks, the reach stops at zero and does not
    // go negative.
    sword.tasks[7].WorkRange = Fixed32::FromInt(-3);
    sword.tasks[9].WorkRange = Fixed32::FromInt(-1);
    EXPECT_EQ(ECS::Combat::TaskReach(sword), Fixed32{});
}

TEST(CombatRules, MeleeCanReachOnlyAPassableNeighbour) {
    LoadSampleTables();
    World w(16);
    // The target stands in the map's corner, so part of the ring of tiles round it lies off the
    // map. What remains is the square from (0, 0) to (1, 1), which the loop below blocks, the
    // target's own tile included.
    const Entity fighter = w.Spawn(kSpearman, 1, 3, 3), target = w.Spawn(kSpearman, 2, 0, 0);
    const UnitRules& rules = *ECS::Combat::FightingRules(w.r, fighter);
    EXPECT_TRUE(ECS::Combat::CanReach(w.r, w.grid, fighter, target, rules));
    // Block everything but one tile of the grown box that lies inside the map.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) w.grid.tiles[x + y * w.grid.width].landPassable = 0;
    EXPECT_FALSE(ECS::Combat::CanReach(w.r, w.grid, fighter, target, rules));
    // The diagonal neighbour alone is enough of a spot to strike from.
    w.grid.tiles[1 + 1 * w.grid.width].landPassable = 1;
    EXPECT_TRUE(ECS::Combat::CanReach(w.r, w.grid, fighter, target, rules));
    w.grid.tiles[1 + 1 * w.grid.width].landPassable = 0;
    // A copy, because rules refers to the shared row and writing there would change every unit
    // that uses it. All four tiles are blocked again at this point, so only the projectile can
    // make the answer true.
    UnitRules bow = rules;
    bow.projectile = 850;
    EXPECT_TRUE(ECS::Combat::CanReach(w.r, w.grid, fighter, target, bow)) << "a shooter never needs a spot";
}

TEST(CombatRules, SentOnlyForHumansWalkingAnOrder) {
    LoadSampleTables();
    World w;
    const Entity unit = w.Spawn(kSpearman, 1);
    EXPECT_FALSE(ECS::Combat::Sent(w.r, unit));
    w.GiveWalk(unit, 20, 20);
    EXPECT_FALSE(ECS::Combat::Sent(w.r, unit)) << "a walk no command gave";
    // GiveWalk leaves this mark unset, so a path alone does not tell a player's order from a walk
    // the unit took up for other reasons.
    w.r.Get<ECS::Components::Path>(unit).sent = 1;
    EXPECT_TRUE(ECS::Combat::Sent(w.r, unit));
    w.sim->setup.players[1].computer = 1;
    EXPECT_FALSE(ECS::Combat::Sent(w.r, unit));
    // Moves the path on past its waypoint. The player is made human again before the question, so
    // that only the finished walk can make the answer false.
    w.r.Get<ECS::Components::Path>(unit).next = 1;
    w.sim->setup.players[1].computer = 0;
    EXPECT_FALSE(ECS::Combat::Sent(w.r, unit)) << "the walk is over";
}

TEST(CombatHurt, FractionsCarryToTheNextHit) {
    LoadSampleTables();
    World w;
    const Entity victim = w.Spawn(kSpearman, 2);
    // This reference is read after every Hurt, even the fatal one, so the test relies on a dying
    // unit keeping its Health component in place.
    ECS::Components::Health& health = w.r.Get<ECS::Components::Health>(victim);
    const int32_t start = health.hitPoints;
    // No attacker is named, so the test sees the arithmetic alone: 1.5 takes one point and carries
    // 0.5, then 1.5 + 0.5 takes two more and leaves nothing, three points in all.
    ECS::Combat::Hurt(w.r, w.grid, victim, Thousandths(1500), ECS::kNull, -1);
    EXPECT_EQ(health.hitPoints, start - 1);
    EXPECT_EQ(health.carried, Thousandths(500));
    ECS::Combat::Hurt(w.r, w.grid, victim, Thousandths(1500), ECS::kNull, -1);
    EXPECT_EQ(health.hitPoints, start - 3);
    EXPECT_EQ(health.carried, Fixed32{});
    // A blow at the top of the range with a carry still lands whole, not wrapped into a heal.
    health.carried = Thousandths(999);
    health.hitPoints = 1;
    // Adding the carry to the largest raw value would overflow. How far below zero the hit points
    // end is left open; what counts is that they do not rise and that the victim dies.
    ECS::Combat::Hurt(w.r, w.grid, victim, Fixed32::FromRaw(INT64_MAX), ECS::kNull, -1);
    EXPECT_LE(health.hitPoints, 0);
    EXPECT_TRUE(w.r.Has<ECS::Components::Dying>(victim));
}

TEST(CombatHurt, NoticeAndKillStatistics) {
    LoadSampleTables();
    World w;
    const Entity attacker = w.Spawn(kSpearman, 1), victim = w.Spawn(kSpearman, 2, 11, 10);
    ECS::Combat::Hurt(w.r, w.grid, victim, Fixed32::FromInt(2), attacker, -1);
    const ECS::Events::Log& log = *w.r.Ctx().Find<ECS::Events::Log>();
    ASSERT_FALSE(log.events.empty());
    // Refers into the log's own list, so it must not be read after a later Hurt, which may add
    // events and move them. The notice is addressed to the victim's owner and carries the victim's
    // position, not the attacker's.
    const ECS::Events::Event& notice = log.events.back();
    EXPECT_EQ(notice.kind, ECS::Events::Kind::Attacked);
    EXPECT_EQ(notice.entity, victim);
    EXPECT_EQ(notice.other, attacker);
    EXPECT_EQ(notice.player, 2);
    EXPECT_EQ(notice.position, At(11, 10));

    w.r.Get<ECS::Components::Health>(victim).hitPoints = 1;
    // Taken before the kill, for the loser's player: the sums booked below are what the spearman
    // was worth to player 2.
    const int32_t value = ECS::Score::Value(w.r, 2, kSpearman);
    ECS::Combat::Hurt(w.r, w.grid, victim, Fixed32::FromInt(1), attacker, -1);
    EXPECT_TRUE(w.r.Has<ECS::Components::Dying>(victim));
    const ECS::Players::Player& killer = *ECS::Players::Find(w.r, 1);
    const ECS::Players::Player& loser = *ECS::Players::Find(w.r, 2);
    EXPECT_EQ(ECS::Players::Resource(killer, 20), Fixed32::FromInt(1));
    // Slots written as a base plus a number are kept per opponent: the killer's are offset by the
    // loser's player number, 2, and the loser's by the killer's, 1. One kill must reach both the
    // plain slots and the ones for that opponent.
    EXPECT_EQ(ECS::Players::Resource(killer, 68 + 2), Fixed32::FromInt(1));
    EXPECT_EQ(ECS::Players::Resource(killer, 170), Fixed32::FromInt(value));
    EXPECT_EQ(ECS::Players::Resource(killer, 109 + 2), Fixed32::FromInt(value));
    EXPECT_EQ(ECS::Players::Resource(loser, 154), Fixed32::FromInt(1));
    EXPECT_EQ(ECS::Players::Resource(loser, 135 + 1), Fixed32::FromInt(1));
    EXPECT_EQ(ECS::Players::Resource(loser, 152), Fixed32::FromInt(value));

    // log is a reference, so its size follows later events. A further hit on the dying unit must
    // add neither a notice nor a second kill to the killer's count.
    const size_t events = log.events.size();
    ECS::Combat::Hurt(w.r, w.grid, victim, Fixed32::FromInt(1), attacker, -1);
    EXPECT_EQ(log.events.size(), events) << "a dead victim takes no further hit";
    EXPECT_EQ(ECS::Players::Resource(killer, 20), Fixed32::FromInt(1));
}

TEST(CombatHurt, VanishedAttackerBooksOnlyTheLoser) {
    LoadSampleTables();
    World w;
    const Entity attacker = w.Spawn(kSpearman, 1), victim = w.Spawn(kSpearman, 2);
    // The id is now stale but is still passed to Hurt, as may happen when a striker is gone before
    // its hit lands. The damage and the loser's entry must not depend on it, while player 1 gets
    // no kill.
    w.r.Destroy(attacker);
    w.r.Get<ECS::Components::Health>(victim).hitPoints = 1;
    ECS::Combat::Hurt(w.r, w.grid, victim, Fixed32::FromInt(1), attacker, -1);
    EXPECT_TRUE(w.r.Has<ECS::Components::Dying>(victim));
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 1), 20), Fixed32{});
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 2), 154), Fixed32::FromInt(1));
}

TEST(CombatHurt, WallsBookNothing) {
    LoadSampleTables();
    World w;
    // Building 72 is the palisade piece of the blows test above. One hit point makes the next blow
    // enough to bring it down, and the slots read afterwards must stay at zero for both the
    // attacker's player and the owner.
    const Entity attacker = w.Spawn(kSpearman, 1), wall = w.Building(72, 2);
    w.r.Get<ECS::Components::Health>(wall).hitPoints = 1;
    ECS::Combat::Hurt(w.r, w.grid, wall, Fixed32::FromInt(1), attacker, -1);
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 1), 43), Fixed32{});
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 2), 155), Fixed32{});
}

} // namespace
