// Fights as the combat stage runs them: setting a fighter on a target (first-blow delay, reach, alarms),
// the searches of idle fighters and hunters, stances, striking, answers of the hurt, and whole battles
// that must come out the same however often and beside whatever they are stepped.
#include "sim/combat/Combat.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Nearby.h"
#include "sim/combat/Reach.h"
#include "core/Random.h"
#include "core/Threads.h"
#include "sim/world/Digest.h"
#include "sim/art/Animation.h"
#include "sim/world/Step.h"
#include "sim/units/Mortality.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/Stances.h"
#include "sim/map/Searched.h"
#include "tests/sim/units/UnitsWorld.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using namespace UnitsTest;
using ECS::Components::Combat;
using ECS::Components::Path;

constexpr int32_t kBoar = 48;

Combat& Fight(World& w, Entity e) { return w.r.Get<Combat>(e); }

void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) {
        ECS::Navigation::Survey(w.r, w.grid);
        ECS::Combat::Update(w.r, w.grid, 16);
    }
}

void SetComputer(World& w, uint8_t player) { w.sim->setup.players[player].computer = 1; }

uint64_t& Tick(World& w) { return w.r.Ctx().Find<ECS::Events::Log>()->tick; }

TEST(CombatEngage, FirstBlowDelayComesFromTheStepAndTheFighter) {
    LoadSampleTables();
    World w;
    const Entity archer = w.Spawn(kArcher, 1, 10, 10);
    const Entity near = w.Spawn(kSpearman, 2, 12, 10), far = w.Spawn(kSpearman, 2, 30, 10);
    for (uint64_t tick : {0ull, 1ull, 77ull, 123456789ull}) {
        Tick(w) = tick;
        Combat& c = Fight(w, archer);
        c = Combat{};
        uint64_t h = (tick * 0xc2b2ae3d27d4eb4full) ^ (uint64_t{ECS::RawOf(archer)} * 0x9e3779b97f4a7c15ull);
        h ^= h >> 29;
        ECS::Combat::Engage(w.r, archer, near, false);
        EXPECT_EQ(c.cooldownMs, static_cast<int32_t>(h % 600)) << tick;
        EXPECT_EQ(c.state, 2) << "in range: striking at once";
        // The same target again draws no new delay.
        c.cooldownMs = 0;
        ECS::Combat::Engage(w.r, archer, near, true);
        EXPECT_EQ(c.cooldownMs, 0);
        EXPECT_EQ(c.ordered, 1);
        // A delay only ever lengthens the reload.
        c.cooldownMs = 5000;
        ECS::Combat::Engage(w.r, archer, far, false);
        EXPECT_EQ(c.cooldownMs, 5000);
        EXPECT_EQ(c.state, 1) << "out of range: closing";
        EXPECT_EQ(c.target, far);
    }
    // Nothing for itself, an invalid target or a unit that cannot fight.
    const Combat before = Fight(w, archer);
    ECS::Combat::Engage(w.r, archer, archer, true);
    ECS::Combat::Engage(w.r, archer, ECS::kNull, true);
    EXPECT_EQ(Fight(w, archer).target, before.target);
    const Entity deer = w.Spawn(kDeer, 0, 20, 20);
    ECS::Combat::Engage(w.r, deer, near, true);
    EXPECT_FALSE(w.r.Has<Combat>(deer));
}

TEST(CombatEngage, AComputersUnitSetOnRaisesAnAlarm) {
    LoadSampleTables();
    World w;
    SetComputer(w, 2);
    const Entity human = w.Spawn(kArcher, 1, 10, 10), computer = w.Spawn(kArcher, 2, 13, 10);
    const Entity other = w.Spawn(kArcher, 1, 10, 14), second = w.Spawn(kArcher, 2, 13, 14);
    Fight(w, other).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    ECS::Combat::Engage(w.r, human, computer, false);
    ECS::Combat::Engage(w.r, second, other, false);  // a human's unit set on raises none
    const ECS::Combat::Warnings* warnings = w.r.Ctx().Find<ECS::Combat::Warnings>();
    ASSERT_NE(warnings, nullptr);
    ASSERT_EQ(warnings->pairs.size(), 1u);
    EXPECT_EQ(warnings->pairs[0], std::make_pair(computer, human));
    // Both percentages at 0: it answers at once and steps back to its full range.
    ECS::Players::Find(w.r, 2)->firstPercentage = 0;
    ECS::Players::Find(w.r, 2)->secondPercentage = 0;
    w.r.Remove<Path>(computer);
    Steps(w, 1);
    EXPECT_TRUE(warnings->pairs.empty()) << "answered once";
    EXPECT_EQ(Fight(w, computer).target, human);
    EXPECT_NE(Fight(w, computer).state, 0);
    ASSERT_TRUE(w.r.Has<Path>(computer)) << "it keeps its distance";
    EXPECT_GT(w.r.Get<Path>(computer).destination.x, At(13, 10).x);
}

TEST(CombatEngage, WarningsAtFullPercentagesDoNothing) {
    LoadSampleTables();
    World w;
    SetComputer(w, 2);
    const Entity human = w.Spawn(kArcher, 1, 10, 10), computer = w.Spawn(kArcher, 2, 13, 10);
    Fight(w, computer).searchMs = 1 << 30;  // it does not find the archer by itself meanwhile
    Fight(w, computer).stance = static_cast<uint8_t>(ECS::Components::Stance::Hold);
    ECS::Combat::Engage(w.r, human, computer, false);
    Steps(w, 1);
    EXPECT_EQ(Fight(w, computer).state, 0);
    EXPECT_FALSE(w.r.Has<Path>(computer));
}

TEST(CombatHunt, WaitsComeFromTheHuntingGenerator) {
    LoadSampleTables();
    World w;
    w.r.Ctx().Emplace<ECS::Combat::HuntRandom>(ECS::Combat::HuntRandom{12345});
    Core::Random oracle(12345);
    for (int i = 0; i < 200; ++i) {
        const int32_t base = i % 2 ? 6000 : 1000;
        const uint32_t expected = static_cast<uint32_t>(base * 3 / 4) + oracle.NextInt(static_cast<uint32_t>(base / 2));
        const int32_t wait = ECS::Combat::HuntWait(w.r, base);
        ASSERT_EQ(wait, static_cast<int32_t>(expected)) << i;
        ASSERT_GE(wait, base * 3 / 4);
        ASSERT_LT(wait, base * 5 / 4);
    }
    // A new wolf waits before its first search; a boar never hunts.
    const Entity wolf = w.Spawn(kWolf, 0, 20, 20), boar = w.Spawn(kBoar, 0, 25, 25);
    EXPECT_GE(Fight(w, wolf).searchMs, 4500);
    EXPECT_LE(Fight(w, wolf).searchMs, 7499);
    EXPECT_TRUE(ECS::Search::Hunts(w.r, wolf));
    EXPECT_FALSE(ECS::Search::Hunts(w.r, boar));
    EXPECT_EQ(ECS::Search::Sought(w.r, boar), 0u);
    ASSERT_TRUE(w.r.Has<Combat>(boar));
    EXPECT_EQ(Fight(w, boar).searchMs, 0);
}

TEST(CombatSearch, BucketsOfPositions) {
    ECS::Nearby::Buckets b;
    b.columns = 5;
    b.rows = 3;
    struct Case { double x; int32_t column; };
    const Case cases[] = {{-100, 0}, {-7.5, 0}, {-7.6, 0}, {-8.6, 0}, {0, 0}, {7.4, 0}, {7.5, 1}, {15.4, 1},
                          {16, 2}, {39, 4}, {1000, 4}};
    for (const Case& c : cases) EXPECT_EQ(ECS::Nearby::Column(b, Core::FromDecimal(c.x)), c.column) << c.x;
    EXPECT_EQ(ECS::Nearby::Row(b, Core::FromDecimal(1000)), 2);

    LoadSampleTables();
    for (int size : {8, 9, 48}) {
        World w(size);
        const Entity a = w.Spawn(kSpearman, 1, 0, 0), z = w.Spawn(kSpearman, 2, size - 1, size - 1);
        const Entity off = w.Spawn(kSpearman, 2, -20, size + 30);
        ECS::Nearby::Buckets buckets;
        ECS::Nearby::Build(buckets, w.r, w.grid);
        const int32_t per = size <= 8 ? 1 : (size + 7) / 8;
        EXPECT_EQ(buckets.columns, per);
        EXPECT_EQ(buckets.rows, per);
        ASSERT_EQ(buckets.offsets.size(), static_cast<size_t>(per * per + 1));
        EXPECT_EQ(buckets.sorted.size(), 3u);
        std::vector<Entity> corner, far;
        ECS::Nearby::Visit(buckets, At(0, 0), At(0, 0), [&](Entity e) { corner.push_back(e); });
        ECS::Nearby::Visit(buckets, At(0, size + 30), At(0, size + 30), [&](Entity e) { far.push_back(e); });
        EXPECT_NE(std::find(corner.begin(), corner.end(), a), corner.end());
        EXPECT_NE(std::find(far.begin(), far.end(), off), far.end()) << "beyond the grid: the last row";
        EXPECT_EQ(size <= 8, std::find(corner.begin(), corner.end(), z) != corner.end()) << size;
    }
}

TEST(CombatSearch, TheMostDangerousReachableEnemyIsTaken) {
    LoadSampleTables();
    World w;
    const Entity t = w.Spawn(kSpearman, 1, 10, 10);
    const Entity weak = w.Spawn(kVillager, 2, 11, 10);      // combat level 1, nearer
    const Entity strong = w.Spawn(kSpearman, 2, 13, 10);    // combat level 4, farther
    Steps(w, 1);
    EXPECT_EQ(Fight(w, t).target, strong);
    EXPECT_NE(weak, strong);

    // Equal levels at equal gaps: the smaller entity id.
    World v;
    const Entity s = v.Spawn(kSpearman, 1, 10, 10);
    const Entity first = v.Spawn(kSpearman, 2, 12, 10), second = v.Spawn(kSpearman, 2, 8, 10);
    ASSERT_LT(ECS::RawOf(first), ECS::RawOf(second));
    Steps(v, 1);
    EXPECT_EQ(Fight(v, s).target, first);
    // The next search of a fighter comes 500 + 16 x (id mod 8) ms later.
    EXPECT_EQ(Fight(v, second).searchMs, 500 + 16 * static_cast<int32_t>(ECS::RawOf(second) & 7));
}

// Whatever order the foes were made in: the highest combat level first, then the nearest of that level.
TEST(CombatSearch, TheNearestOfTheHighestLevelIsTakenInAnyOrderOfMaking) {
    LoadSampleTables();
    struct Foe { int32_t unit; int x; };
    struct Case { std::vector<Foe> foes; size_t taken; };
    const Case cases[] = {
        {{{kSpearman, 14}, {kSpearman, 12}}, 1},
        {{{kSpearman, 12}, {kSpearman, 14}}, 0},
        {{{kVillager, 11}, {kSpearman, 14}, {kSpearman, 12}}, 2},
        {{{kSpearman, 14}, {kVillager, 11}, {kSpearman, 12}}, 2},
        {{{kSpearman, 13}, {kVillager, 11}, {kVillager, 12}}, 0},
        {{{kVillager, 12}, {kVillager, 11}}, 1},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        World w;
        const Entity t = w.Spawn(kSpearman, 1, 10, 10);
        std::vector<Entity> foes;
        for (const Foe& f : cases[k].foes) foes.push_back(w.Spawn(f.unit, 2, f.x, 10));
        Steps(w, 1);
        EXPECT_EQ(Fight(w, t).target, foes[cases[k].taken]) << "case " << k;
    }
}

// The search turns most candidates away by a unit's gap before asking who they are: a friend or a dead
// foe nearer than a living one, a foe just beyond the radius and a building measured from its footprint
// (whose centre lies farther than a unit's would be taken from) must come out as asked in full.
TEST(CombatSearch, FriendsTheDeadAndTheFarArePassedOverAndABuildingIsMeasuredFromItsFootprint) {
    LoadSampleTables();
    World probe;
    const Entity seeker = probe.Spawn(kSpearman, 1, 10, 10);
    const Fixed32 radius = ECS::Combat::FightingRules(probe.r, seeker)->search_radius;
    const ECS::Buildings::Bounds own = ECS::Combat::BoxOf(probe.r, seeker);
    const int beyond = 10 + static_cast<int>(radius.raw >> 32) + 1;
    ASSERT_GT(ECS::Combat::Gap(own, ECS::Combat::BoxOf(probe.r, probe.Spawn(kSpearman, 2, beyond, 10))), radius);
    // The barracks' rows give it no size of its own: its footprint alone is its box. The nearest place
    // of one that its footprint's gap reaches but a unit's box there would not:
    auto sizeless = [](World& w) {
        Core::Rules::UnitRules& rows = w.RulesCopy(kBarracks, 2);
        rows.size_x = rows.size_y = Fixed32{};
    };
    sizeless(probe);
    int site = 0;
    for (int x = 11; x < 40 && site == 0; ++x) {
        const Entity b = probe.Building(kBarracks, 2, x, 10);
        const ECS::Buildings::Bounds box = ECS::Combat::BoxOf(probe.r, b);
        const Vector2D centre = probe.r.Get<ECS::Components::Transform>(b).position;
        if (ECS::Combat::Gap(own, box) <= radius &&
            ECS::Combat::Gap(own, ECS::Combat::UnitBox(centre, ECS::Combat::DefendingRules(probe.r, b))) > radius)
            site = x;
        probe.r.Destroy(b);
    }
    ASSERT_NE(site, 0);

    struct Case {
        const char* what;
        int friendAt, deadAt, foeAt, buildingAt;  // 0: none
        int taken;  // 1 the friend, 2 the dead foe, 3 the foe, 4 the building, 0 none
    };
    const Case cases[] = {
        {"a friend nearer than the foe", 11, 0, 13, 0, 3},
        {"a dead foe nearer than a living one", 0, 11, 13, 0, 3},
        {"a foe just beyond the radius", 0, 0, beyond, 0, 0},
        {"a building by its footprint", 0, 0, 0, site, 4},
        {"a friend and a dead foe alone", 11, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        sizeless(w);
        const Entity t = w.Spawn(kSpearman, 1, 10, 10);
        const Entity friendly = c.friendAt ? w.Spawn(kSpearman, 1, c.friendAt, 10) : ECS::kNull;
        const Entity dead = c.deadAt ? w.Spawn(kSpearman, 2, c.deadAt, 10) : ECS::kNull;
        if (dead != ECS::kNull) w.r.Get<ECS::Components::Health>(dead).hitPoints = 0;
        const Entity foe = c.foeAt ? w.Spawn(kSpearman, 2, c.foeAt, 10) : ECS::kNull;
        const Entity building = c.buildingAt ? w.Building(kBarracks, 2, c.buildingAt, 10) : ECS::kNull;
        const Entity expected[] = {ECS::kNull, friendly, dead, foe, building};
        Steps(w, 1);
        EXPECT_EQ(Fight(w, t).target, expected[c.taken]) << c.what;
    }
}

// A foundation nobody has begun is passed over by an idle fighter; once begun it is fair game.
TEST(CombatSearch, AFoundationNotBegunIsNoTarget) {
    LoadSampleTables();
    World w;
    const Entity t = w.Spawn(kSpearman, 2, 12, 10);
    const Entity site = ECS::Buildings::Place(w.r, w.grid, kBarracks, 1, 10, 10, false);
    ASSERT_TRUE(w.r.Valid(site));
    Steps(w, 40);
    EXPECT_EQ(Fight(w, t).target, ECS::kNull);
    w.r.Get<ECS::Components::Building>(site).footprintHeld = 1;
    Fight(w, t).searchMs = 0;
    Steps(w, 1);
    EXPECT_EQ(Fight(w, t).target, site);
}

TEST(CombatSearch, HumanArchersLeaveAnimalsAloneComputersDoNot) {
    LoadSampleTables();
    for (bool computer : {false, true}) {
        World w;
        if (computer) SetComputer(w, 1);
        const Entity archer = w.Spawn(kArcher, 1, 10, 10), wolf = w.Spawn(kWolf, 0, 14, 10);
        EXPECT_EQ((ECS::Search::Sought(w.r, archer) >> 10) & 1u, computer ? 1u : 0u);
        Steps(w, 10);
        EXPECT_EQ(Fight(w, archer).target, computer ? wolf : ECS::kNull) << computer;
    }
}

// Walking the order, or standing with it put off to a later step's search (no waypoints yet).
TEST(CombatSearch, AWalkOrderedUnitOfAHumanDoesNotSearch) {
    LoadSampleTables();
    for (const bool putOff : {false, true}) {
        SCOPED_TRACE(putOff ? "put off" : "under way");
        World w;
        const Entity t = w.Spawn(kSpearman, 1, 10, 10);
        w.Spawn(kSpearman, 2, 12, 10);
        w.GiveWalk(t, 40, 40);
        Path& path = w.r.Get<Path>(t);
        path.sent = 1;
        if (putOff) {
            path.waypoints.clear();
            path.next = 0;
            path.destination = {Fixed32::FromInt(40), Fixed32::FromInt(40)};
            path.destinationSet = 1;
        }
        Fight(w, t).searchMs = 100;
        ECS::Combat::Update(w.r, w.grid, 16);
        EXPECT_EQ(Fight(w, t).searchMs, 100) << "the countdown waits too";
        EXPECT_EQ(Fight(w, t).state, 0);
        SetComputer(w, 1);
        Fight(w, t).searchMs = 0;
        ECS::Combat::Update(w.r, w.grid, 16);
        EXPECT_NE(Fight(w, t).state, 0) << "a computer's unit on its way still fights";
    }
}

// A fighter lets go of a target whose owner differs from its own and whom its owner's stance names an
// ally (the stance one way only); a target of its own owner, of a foe or neutral, or of no one is kept.
TEST(CombatEngage, ATargetOfAnotherOwnerItsOwnerCallsAnAllyIsLetGo) {
    LoadSampleTables();
    using ECS::Diplomacy::Stance;
    struct Case {
        const char* what;
        uint8_t owner;          // the target's; 0: no Owner
        Stance mine, theirs;    // players 1 to 2 and 2 to 1
        bool letGo;
    };
    const Case cases[] = {
        {"an ally of the fighter's owner", 2, Stance::Ally, Stance::Enemy, true},
        {"a foe who calls the fighter's owner an ally", 2, Stance::Enemy, Stance::Ally, false},
        {"a neutral", 2, Stance::Neutral, Stance::Neutral, false},
        {"its own owner's", 1, Stance::Ally, Stance::Ally, false},
        {"no one's", 0, Stance::Ally, Stance::Ally, false},
    };
    for (const Case& c : cases) {
        World w;
        ECS::Diplomacy::Table* table = w.r.Ctx().Find<ECS::Diplomacy::Table>();
        ASSERT_NE(table, nullptr);
        table->stance[1][2] = static_cast<uint8_t>(c.mine);
        table->stance[2][1] = static_cast<uint8_t>(c.theirs);
        const Entity t = w.Spawn(kSpearman, 1, 10, 10), target = w.Spawn(kSpearman, c.owner == 0 ? 2 : c.owner, 13, 10);
        if (c.owner == 0) w.r.Remove<ECS::Components::Owner>(target);
        Fight(w, target).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
        ECS::Combat::Engage(w.r, t, target, false);
        Steps(w, 1);
        EXPECT_EQ(Fight(w, t).target, c.letGo ? ECS::kNull : target) << c.what;
        EXPECT_EQ(Fight(w, t).state == 0, c.letGo) << c.what;
    }
}

TEST(CombatStance, HoldDefensiveAndPassive) {
    LoadSampleTables();
    using ECS::Components::Stance;
    {   // Hold: an enemy within the search radius but outside reach is ignored; aggressive takes it.
        for (Stance stance : {Stance::Hold, Stance::Aggressive}) {
            World w;
            const Entity t = w.Spawn(kSpearman, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 13, 10);
            Fight(w, t).stance = static_cast<uint8_t>(stance);
            Fight(w, foe).stance = static_cast<uint8_t>(Stance::Passive);
            Steps(w, 40);
            EXPECT_EQ(Fight(w, t).target, stance == Stance::Hold ? ECS::kNull : foe);
            EXPECT_EQ(w.r.Has<Path>(t), stance != Stance::Hold);
        }
    }
    {   // Defensive: too far from where the fight began, it drops the chase and walks back.
        for (Stance stance : {Stance::Defensive, Stance::Aggressive}) {
            World w;
            const Entity t = w.Spawn(kSpearman, 1, 30, 10), foe = w.Spawn(kSpearman, 2, 33, 10);
            Fight(w, foe).stance = static_cast<uint8_t>(Stance::Passive);
            Combat& c = Fight(w, t);
            c.stance = static_cast<uint8_t>(stance);
            ECS::Combat::Engage(w.r, t, foe, false);
            c.start = At(20, 10);  // ten tiles back, beyond twice its search radius of 4
            Steps(w, 1);
            if (stance == Stance::Defensive) {
                EXPECT_EQ(c.state, 0);
                ASSERT_TRUE(w.r.Has<Path>(t));
                EXPECT_LT(w.r.Get<Path>(t).destination.x, At(22, 10).x) << "walking back";
            } else {
                EXPECT_EQ(c.state, 1);
                ASSERT_TRUE(w.r.Has<Path>(t));
                EXPECT_EQ(w.r.Get<Path>(t).target, foe) << "chasing";
            }
        }
    }
    {   // Passive: a blow is not answered; an aggressive unit answers it.
        for (Stance stance : {Stance::Passive, Stance::Aggressive}) {
            World w;
            const Entity t = w.Spawn(kSpearman, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 20, 10);
            Fight(w, t).stance = static_cast<uint8_t>(stance);
            ECS::Combat::Hurt(w.r, w.grid, t, Fixed32::FromInt(1), foe, -1);
            EXPECT_EQ(Fight(w, t).target, stance == Stance::Passive ? ECS::kNull : foe);
        }
    }
}

TEST(CombatStrike, ABlowFallsAfterTheReloadAndTheSwing) {
    LoadSampleTables();
    World w;
    const Entity t = w.Spawn(kSpearman, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 10, 10);
    Fight(w, foe).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    w.r.Remove<ECS::Components::Animation>(t);  // no attack animation: the blow falls the step after
    ECS::Combat::Engage(w.r, t, foe, true);
    Combat& c = Fight(w, t);
    ASSERT_EQ(c.state, 2);
    c.cooldownMs = 0;
    const int32_t hp = w.r.Get<ECS::Components::Health>(foe).hitPoints;
    Steps(w, 1);
    EXPECT_EQ(c.strikeMs, 0) << "the attack started";
    EXPECT_EQ(c.cooldownMs, 2000) << "the reload of two seconds";
    EXPECT_EQ(w.r.Get<ECS::Components::Health>(foe).hitPoints, hp);
    Steps(w, 1);
    EXPECT_EQ(c.strikeMs, -1);
    EXPECT_EQ(w.r.Get<ECS::Components::Health>(foe).hitPoints, hp - 4);
    // Out of reach by more than the slack: closing again.
    w.r.Get<ECS::Components::Transform>(foe).position = At(12, 10);
    Steps(w, 1);
    EXPECT_EQ(c.state, 1);
    // A dead target is dropped; an ordered non-defensive closer walks on to where it was.
    ECS::Mortality::Kill(w.r, w.grid, foe);
    Steps(w, 1);
    EXPECT_EQ(c.state, 0);
    ASSERT_TRUE(w.r.Has<Path>(t));
    EXPECT_EQ(w.r.Get<Path>(t).destination, At(12, 10));
}

// A pen walled round on a map larger than a search's budget, its one gate player 2's: a player 1
// spearman ordered onto a foe inside walks to the tile nearest it outside (above the wall), a search of
// a few hundred tiles instead of the whole map; let through the gate it walks in; standing on that
// tile already it gives up after its failed chases instead of standing on it for ever.
TEST(CombatChase, AFoeBehindAnothersGateIsChasedToTheNearestTileWithinReach) {
    LoadSampleTables();
    World w(150);
    for (int i = 20; i <= 40; ++i)
        for (const auto& [x, y] : {std::pair{i, 14}, std::pair{i, 26}, std::pair{20, i - 6}, std::pair{40, i - 6}})
            if (y >= 14 && y <= 26) w.grid.SetWalkable(x, y, false);
    ASSERT_TRUE(w.grid.SetGate(20, 20, 2));
    const Entity foe = w.Spawn(kSpearman, 2, 30, 20);
    Fight(w, foe).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    struct Case {
        const char* name;
        uint16_t passes;  // whom player 2 lets through its gates
        int64_t x, y;     // where the spearman starts
        int64_t destX, destY;
    };
    const Case cases[] = {
        {"a foe beyond the gate", 0, 5, 40, 30, 13},
        {"let through the gate", uint16_t{1u << 1}, 5, 40, 30, 20},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w.grid.SetGatePasses(2, c.passes));
        const Entity t = w.Spawn(kSpearman, 1, c.x, c.y);
        ECS::Combat::Engage(w.r, t, foe, true);
        const int64_t before = Pathfinding::g_searched.load();
        Steps(w, 1);
        const int64_t searched = Pathfinding::g_searched.load() - before;
        ASSERT_TRUE(w.r.Has<Path>(t)) << c.name;
        const Path& path = w.r.Get<Path>(t);
        EXPECT_LE(std::abs(ECS::Components::TileOf(path.destination.x) - c.destX), 1) << c.name;
        EXPECT_LE(std::abs(ECS::Components::TileOf(path.destination.y) - c.destY), 1) << c.name;
        EXPECT_LT(searched, 3000) << c.name;
        EXPECT_GT(searched, 0) << c.name << ": the straight way is walled, a search was made";
        ECS::Mortality::Kill(w.r, w.grid, t);
        Steps(w, 1);
    }
    ASSERT_TRUE(w.grid.SetGatePasses(2, 0));
    const Entity t = w.Spawn(kSpearman, 1, 30, 13);
    ECS::Combat::Engage(w.r, t, foe, true);
    Steps(w, 250);
    EXPECT_EQ(Fight(w, t).target, ECS::kNull) << "four seconds at the wall without a way in";
}

// A crowd set on one foe behind a wall plans its chases in one step, and again from new places:
// with helpers in the pool the chases foreseen to search are searched ahead. Every chaser's path, and
// which chases are routed for others to share, must be what one thread finds.
TEST(CombatChase, ACrowdsChasesAreTheSameOnOneThreadAndOnEight) {
    LoadSampleTables();
    struct Run {
        std::vector<std::vector<ECS::Components::Vector2D>> paths;
        std::vector<ECS::Components::Vector2D> routed;  // the starts of the chases routed for sharing
        size_t searchedAhead = 0;
        bool operator==(const Run&) const = default;
    };
    const auto chase = [](int threads) {
        const int was = Core::Threads::Count();
        Core::Threads::SetCount(threads);
        std::vector<Run> runs;
        World w(150);
        for (int y = 4; y < 60; ++y) w.grid.SetWalkable(40, y, false);
        const Entity foe = w.Spawn(kSpearman, 2, 70, 30);
        Fight(w, foe).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
        for (int i = 0; i < 8; ++i) w.Spawn(kSpearman, 1, 44 + 2 * i, 40 + i % 3);  // standing in the way round
        std::vector<Entity> crowd;
        for (int i = 0; i < 24; ++i) crowd.push_back(w.Spawn(kSpearman, 1, 8 + (i % 6) * (i < 12 ? 1 : 4), 14 + (i / 6) * 4));
        for (Entity t : crowd) ECS::Combat::Engage(w.r, t, foe, true);
        const auto look = [&] {
            Run run;
            for (Entity t : crowd) {
                const Path* p = w.r.TryGet<Path>(t);
                run.paths.push_back(p ? p->waypoints : std::vector<ECS::Components::Vector2D>{});
            }
            const ECS::Combat::Lists& lists = *w.r.Ctx().Find<ECS::Combat::Lists>();
            for (const ECS::Combat::SharedChase& record : lists.chases) run.routed.push_back(record.from);
            run.searchedAhead = lists.ahead.asks.size();
            runs.push_back(run);
        };
        Steps(w, 1);
        look();
        // Moved on, the crowd plans afresh from new places, and the chases routed for sharing change.
        for (size_t i = 0; i < crowd.size(); ++i) {
            ECS::Components::Vector2D& at = w.r.Get<ECS::Components::Transform>(crowd[i]).position;
            at.x += Fixed32::FromInt(static_cast<int64_t>(i % 3));
            at.y += Fixed32::FromInt(static_cast<int64_t>(i % 4 + 20));
            w.r.Remove<Path>(crowd[i]);
        }
        Steps(w, 1);
        look();
        Core::Threads::SetCount(was);
        return runs;
    };
    const std::vector<Run> one = chase(1), eight = chase(8);
    ASSERT_EQ(one.size(), eight.size());
    for (size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(one[k].paths, eight[k].paths) << k;
        EXPECT_EQ(one[k].routed, eight[k].routed) << k;
        EXPECT_EQ(one[k].searchedAhead, 0u) << k;
    }
    const Run& first = eight.front();
    for (const auto& path : first.paths) EXPECT_GE(path.size(), 2u) << "round the wall";
    EXPECT_GE(first.routed.size(), 4u);
    EXPECT_LT(first.routed.size(), first.paths.size()) << "some chasers share";
    EXPECT_EQ(first.searchedAhead, first.routed.size()) << "each chase routed for sharing was searched ahead, no other";
}

TEST(CombatAnswer, VillagersFleeSoldiersAndFightAnimals) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1, 20, 20);
    const Entity soldier = w.Spawn(kSpearman, 2, 21, 20), wolf = w.Spawn(kWolf, 0, 19, 20);
    ECS::Combat::Hurt(w.r, w.grid, villager, Fixed32::FromInt(1), soldier, -1);
    ASSERT_TRUE(w.r.Has<Path>(villager));
    EXPECT_LT(w.r.Get<Path>(villager).destination.x, At(20, 20).x) << "away from the soldier";
    EXPECT_EQ(Fight(w, villager).state, 0);
    w.r.Remove<Path>(villager);
    ECS::Combat::Hurt(w.r, w.grid, villager, Fixed32::FromInt(1), wolf, -1);
    EXPECT_EQ(Fight(w, villager).target, wolf) << "it fights a nature attacker";

    // Idle friends come from within their help reach, once per attacker.
    World v;
    const Entity hurt = v.Spawn(kSpearman, 1, 20, 20);
    const Entity friendNear = v.Spawn(kSpearman, 1, 23, 20), friendFar = v.Spawn(kSpearman, 1, 35, 20);
    const Entity foe = v.Spawn(kSpearman, 2, 18, 20);
    // Near as well, but one busy with another foe and one passive: neither comes.
    const Entity busy = v.Spawn(kSpearman, 1, 21, 21), passive = v.Spawn(kSpearman, 1, 22, 21);
    const Entity other = v.Spawn(kSpearman, 2, 21, 24);
    ECS::Combat::Engage(v.r, busy, other, false);
    Fight(v, passive).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    Fight(v, hurt).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    ECS::Combat::Hurt(v.r, v.grid, hurt, Fixed32::FromInt(1), foe, -1);
    EXPECT_EQ(Fight(v, friendNear).target, foe) << "a los of 4 brings it from a gap below 4";
    EXPECT_EQ(Fight(v, friendFar).target, ECS::kNull);
    EXPECT_EQ(Fight(v, busy).target, other);
    EXPECT_EQ(Fight(v, passive).target, ECS::kNull);
    EXPECT_EQ(Fight(v, hurt).lastAnswered, foe);
    Fight(v, friendNear) = Combat{};
    ECS::Combat::Hurt(v.r, v.grid, hurt, Fixed32::FromInt(1), foe, -1);
    EXPECT_EQ(Fight(v, friendNear).target, ECS::kNull) << "the same attacker calls only once";
}

// A computer's ram battering a watch tower is shot by it: the arrow that lands mid-swing leaves the
// swing and the order as they were, and the blow falls. (Taken again at each arrow, a ram whose
// reload matched the tower's stood striking it for minutes without a scratch.) Struck by another
// unit it still turns on that one.
TEST(CombatAnswer, AFighterStruckByWhatItBattersKeepsItsSwing) {
    LoadSampleTables();
    constexpr int32_t kRam = 35, kWatchTower = 79;
    struct Case {
        bool byTheTower;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        World w;
        SetComputer(w, 1);
        const Entity tower = w.Building(kWatchTower, 2, 12, 10);
        const Vector2D beside{At(12, 10).x + Fixed32::FromRaw(Fixed32::FromInt(7).raw / 10),
                              At(12, 10).y - Fixed32::FromRaw(Fixed32::FromInt(1).raw / 4)};
        const Entity ram = w.Spawn(kRam, 1, beside);
        const Entity spearman = w.Spawn(kSpearman, 2, 11, 12);
        Fight(w, spearman).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
        ECS::Combat::Engage(w.r, ram, tower, true);
        Combat& f = Fight(w, ram);
        ASSERT_EQ(f.state, 2) << "beside the tower: striking";
        // A swing under way, its blow a quarter second off, the next reload two seconds.
        f.cooldownMs = 2000;
        f.strikeMs = 240;
        const int32_t swing = f.strikeMs, hp = w.r.Get<ECS::Components::Health>(tower).hitPoints;
        ECS::Combat::Hurt(w.r, w.grid, ram, Fixed32::FromInt(1), c.byTheTower ? tower : spearman, -1);
        if (!c.byTheTower) {
            EXPECT_EQ(f.target, spearman) << "it turns on another striker";
            continue;
        }
        EXPECT_EQ(f.target, tower);
        EXPECT_EQ(f.strikeMs, swing) << "the swing goes on";
        EXPECT_EQ(f.ordered, 1);
        Steps(w, swing / 16 + 2);
        EXPECT_LT(w.r.Get<ECS::Components::Health>(tower).hitPoints, hp - 100) << "the blow fell";
    }
}

// A battle of two armies on open ground, every step the whole world step; the digest after every tenth.
std::vector<uint64_t> Battle(std::vector<std::unique_ptr<World>>& worlds, int steps) {
    std::vector<uint64_t> trace;
    for (auto& w : worlds) {
        for (int k = 0; k < 8; ++k) {
            w->Spawn(kSpearman, 1, 10 + k, 10);
            w->Spawn(kSpearman, 2, 10 + k, 13);
            w->Spawn(kArcher, 1, 10 + k, 8);
            w->Spawn(kArcher, 2, 10 + k, 15);
        }
        w->Spawn(kWolf, 0, 30, 12);
    }
    for (int s = 0; s < steps; ++s)
        for (size_t i = 0; i < worlds.size(); ++i) {
            worlds[i]->sim->Update(16);
            if (s % 10 == 0 && i == 0) trace.push_back(ECS::Digest::Of(worlds[i]->r));
            if (s % 10 == 0 && i > 0) {
                EXPECT_EQ(ECS::Digest::Of(worlds[i]->r), trace.back()) << "step " << s;
            }
        }
    return trace;
}

TEST(CombatBattle, TheSameBattleGivesTheSameTrace) {
    LoadSampleTables();
    std::vector<std::unique_ptr<World>> one;
    one.push_back(std::make_unique<World>());
    const std::vector<uint64_t> first = Battle(one, 400);
    int32_t lost = 0;
    one[0]->r.View<ECS::Components::Health, ECS::Components::Identity>().Each(
        [&](Entity, ECS::Components::Health& h, ECS::Components::Identity&) { lost += h.maximum - h.hitPoints; });
    EXPECT_GT(lost, 100) << "the armies fought";

    std::vector<std::unique_ptr<World>> again;
    again.push_back(std::make_unique<World>());
    EXPECT_EQ(Battle(again, 400), first);

    std::vector<std::unique_ptr<World>> side;
    side.push_back(std::make_unique<World>());
    side.push_back(std::make_unique<World>());
    EXPECT_EQ(Battle(side, 400), first) << "two worlds stepped in turn";
}

// The chasers read their rivals from the lists of fighters set on each target, kept as fighters take
// targets during the combat stage: a walk of every fighter must find the same ones. Crowds of melee
// fighters close on a few foes and a building, so that many plan spots round one target in a step.
TEST(CombatBattle, TheListsOfFightersOnATargetAnswerAsAWalkOfThemAll) {
    LoadSampleTables();
    World lists, walked;
    walked.r.Ctx().Emplace<ECS::Combat::Lists>().setOn.walkAll = 1;
    // A chaser plans its spot round a foe in the step in which a fighter walked before it took that foe
    // on beside the spot: the lists hold the newcomer as the walk would find it.
    {
        World late, every;
        every.r.Ctx().Emplace<ECS::Combat::Lists>().setOn.walkAll = 1;
        for (World* w : {&late, &every}) {
            const Entity foe = w->Spawn(kSpearman, 2, 20, 10);
            const Entity chaser = w->Spawn(kSpearman, 1, 17, 10);
            w->Spawn(kSpearman, 1, Vector2D{Fixed32::FromRaw(Fixed32::FromInt(19).raw + (1ll << 31)), Fixed32::FromInt(10)});
            ECS::Combat::Engage(w->r, chaser, foe, true);
        }
        for (int s = 0; s < 60; ++s) {
            late.sim->Update(16);
            every.sim->Update(16);
            ASSERT_EQ(ECS::Digest::Of(late.r), ECS::Digest::Of(every.r)) << "step " << s;
        }
    }
    for (World* w : {&lists, &walked}) {
        std::vector<Entity> crowd;
        for (int k = 0; k < 24; ++k) crowd.push_back(w->Spawn(k % 3 == 0 ? kKnight : kSpearman, 1, 8 + k % 6, 8 + k / 6));
        for (int k = 0; k < 6; ++k) w->Spawn(kSpearman, 2, 16 + k % 2, 8 + k);
        const Entity barracks = w->Building(kBarracks, 2, 22, 10);
        for (int k = 0; k < 8; ++k) ECS::Combat::Engage(w->r, crowd[static_cast<size_t>(k * 3)], barracks, true);
    }
    for (int s = 0; s < 600; ++s) {
        lists.sim->Update(16);
        walked.sim->Update(16);
        ASSERT_EQ(ECS::Digest::Of(lists.r), ECS::Digest::Of(walked.r)) << "step " << s;
    }
    int32_t foes = 0, harm = 0;
    lists.r.View<ECS::Components::Health, ECS::Components::Owner>().Each(
        [&](Entity, ECS::Components::Health& h, ECS::Components::Owner& o) {
            if (o.player != 2) return;
            ++foes;
            harm += h.maximum - h.hitPoints;
        });
    EXPECT_LT(foes, 7) << "foes fell";
    EXPECT_GT(harm, 50) << "the building was struck";
}

} // namespace
