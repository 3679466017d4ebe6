#include "tests/sim/units/UnitsWorld.h"

#include "sim/movement/Formations.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using ECS::RawOf;

// Until the combat stage fills Engage, a fighter ordered to attack shows it by stopping (its walk is
// dropped); a refused order leaves the walk as it was.
// Players 1 and 2 take the stance towards each other (set in the table: the diplomacy order may refuse).
void SetStances(World& w, ECS::Diplomacy::Stance s) {
    ECS::Diplomacy::Table* t = w.r.Ctx().Find<ECS::Diplomacy::Table>();
    t->stance[1][2] = t->stance[2][1] = static_cast<uint8_t>(s);
}

TEST(AbilityOrders, AttackStopsTheAttackerForEnemiesNeutralsAndNatureButNotAllies) {
    LoadSampleTables();
    struct Case { const char* name; int32_t unit; uint8_t owner; ECS::Diplomacy::Stance stance; bool stops; };
    const Case cases[] = {
        {"enemy", kSpearman, 2, ECS::Diplomacy::Stance::Enemy, true},
        {"neutral", kSpearman, 2, ECS::Diplomacy::Stance::Neutral, true},
        {"ally", kSpearman, 2, ECS::Diplomacy::Stance::Ally, false},
        {"own", kSpearman, 1, ECS::Diplomacy::Stance::Enemy, false},
        {"nature's wolf", kWolf, 0, ECS::Diplomacy::Stance::Enemy, true},
    };
    for (const Case& c : cases) {
        World w;
        SetStances(w, c.stance);
        const Entity a = w.Spawn(kSpearman, 1, 10, 10);
        const Entity t = w.Spawn(c.unit, c.owner, 14, 10);
        w.GiveWalk(a, 20, 10);
        w.Run(Core::AttackCommand{RawOf(a), RawOf(t), 1});
        EXPECT_EQ(!w.r.Has<Path>(a), c.stops) << c.name;
    }
    // A foundation nobody has begun is no target; one under construction is.
    for (uint8_t held : {0, 1}) {
        World w;
        const Entity a = w.Spawn(kSpearman, 1, 10, 10);
        const Entity site = w.Building(kBarracks, 2, 20, 20);
        w.r.Get<Building>(site).complete = 0;
        w.r.Get<Building>(site).footprintHeld = held;
        w.GiveWalk(a, 20, 10);
        w.Run(Core::AttackCommand{RawOf(a), RawOf(site), 1});
        EXPECT_EQ(!w.r.Has<Path>(a), held == 1) << int{held};
    }
}

TEST(AbilityOrders, AMonkConvertsWhatItMayAndOtherwiseTakesNoAttackOrder) {
    LoadSampleTables();
    World w;
    const Entity monk = w.Spawn(kMonk, 1, 10, 10);
    const Entity enemy = w.Spawn(kSpearman, 2, 14, 10), own = w.Spawn(kSpearman, 1, 12, 12);
    w.GiveWalk(monk, 20, 10);
    w.Run(Core::AttackCommand{RawOf(monk), RawOf(own), 1});
    EXPECT_TRUE(w.r.Has<Path>(monk)) << "no Combat to fight with";
    EXPECT_EQ(w.r.Get<Monk>(monk).target, ECS::kNull);
    w.Run(Core::AttackCommand{RawOf(monk), RawOf(enemy), 1});
    const Monk& m = w.r.Get<Monk>(monk);
    EXPECT_FALSE(w.r.Has<Path>(monk));
    EXPECT_EQ(m.target, enemy);
    EXPECT_EQ(m.converting, 1);
    EXPECT_EQ(m.ordered, 1);

    // Heal: the target is set for a wounded friend; a monk that may not heal it is only stopped.
    w.r.Get<Health>(own).hitPoints = 1;
    w.Run(Core::HealCommand{RawOf(monk), RawOf(own), 1});
    EXPECT_EQ(w.r.Get<Monk>(monk).target, own);
    EXPECT_EQ(w.r.Get<Monk>(monk).converting, 0);
    w.GiveWalk(monk, 20, 10);
    w.Run(Core::HealCommand{RawOf(monk), RawOf(enemy), 1});
    EXPECT_FALSE(w.r.Has<Path>(monk));
    EXPECT_EQ(w.r.Get<Monk>(monk).target, ECS::kNull);

    // Relic: only a relic it may fetch or a building it may fill.
    const Entity relic = w.Spawn(kRelic, 0, 30, 30);
    w.GiveWalk(monk, 20, 10);
    w.Run(Core::RelicCommand{RawOf(monk), RawOf(own), 1});
    EXPECT_FALSE(w.r.Has<RelicErrand>(monk));
    EXPECT_TRUE(w.r.Has<Path>(monk));
    w.Run(Core::RelicCommand{RawOf(monk), RawOf(relic), 1});
    ASSERT_TRUE(w.r.Has<RelicErrand>(monk));
    EXPECT_EQ(w.r.Get<RelicErrand>(monk).relic, relic);
    EXPECT_EQ(w.r.Get<RelicErrand>(monk).shrine, ECS::kNull);
}

TEST(AbilityOrders, PackChangesEveryListedEngineOfTheIssuerInCommandOrder) {
    LoadSampleTables();
    World w;
    const Entity a = w.Spawn(42, 1, 10, 10), b = w.Spawn(42, 1, 12, 10), foreign = w.Spawn(42, 2, 14, 10);
    w.Run(Core::PackCommand{{RawOf(b), RawOf(foreign), RawOf(a)}, 0, 1});
    EXPECT_TRUE(ECS::Packing::Busy(w.r, a));
    EXPECT_TRUE(ECS::Packing::Busy(w.r, b));
    EXPECT_FALSE(ECS::Packing::Busy(w.r, foreign));
    // The Stop order ends a change and arms the engine as its current form calls for: the packed form
    // carries no attack, the set-up one does.
    w.Run(Core::StopCommand{RawOf(a), 1});
    EXPECT_FALSE(ECS::Packing::Busy(w.r, a));
    EXPECT_FALSE(w.r.Has<Combat>(a));
    const Entity set = w.Spawn(331, 1, 16, 10);
    w.Run(Core::PackCommand{{RawOf(set)}, 1, 1});
    EXPECT_TRUE(ECS::Packing::Busy(w.r, set));
    EXPECT_FALSE(w.r.Has<Combat>(set));
    w.Run(Core::StopCommand{RawOf(set), 1});
    EXPECT_FALSE(ECS::Packing::Busy(w.r, set));
    EXPECT_TRUE(w.r.Has<Combat>(set));
}

TEST(AbilityOrders, FormMakesOneGroupOfFightersAndDisbandEndsItWhole) {
    LoadSampleTables();
    World w;
    const Entity s1 = w.Spawn(kSpearman, 1, 10, 10), s2 = w.Spawn(kSpearman, 1, 14, 10), s3 = w.Spawn(kSpearman, 1, 12, 13);
    const Entity v1 = w.Spawn(kVillager, 1, 10, 20), v2 = w.Spawn(kVillager, 1, 11, 20), v3 = w.Spawn(kVillager, 1, 12, 20);
    w.BeginStep();
    w.Run(Core::FormCommand{{RawOf(s1), RawOf(v1), RawOf(v2), RawOf(v3)}, Core::Formation::Box, 1});
    EXPECT_FALSE(w.r.Has<InFormation>(s1)) << "one fighter and three villagers make no group";
    w.Run(Core::FormCommand{{RawOf(s3), RawOf(s1), RawOf(s2), RawOf(s1)}, Core::Formation::Box, 1});
    for (Entity e : {s1, s2, s3}) {
        ASSERT_TRUE(w.r.Has<InFormation>(e));
        EXPECT_EQ(w.r.Get<InFormation>(e).group, 1);
        EXPECT_EQ(w.r.Get<InFormation>(e).formation, Core::Formation::Box);
        EXPECT_TRUE(w.r.Has<Path>(e)) << "marched to the centre (12, 11)";
    }
    EXPECT_EQ(w.r.Ctx().Find<ECS::Formations::Groups>()->next, 2);
    EXPECT_FALSE(w.r.Has<InFormation>(v1));

    // A new group takes its members out of the old one, which is dissolved when one is left.
    w.Run(Core::FormCommand{{RawOf(s1), RawOf(s2)}, Core::Formation::Line, 1});
    EXPECT_EQ(w.r.Get<InFormation>(s1).group, 2);
    EXPECT_FALSE(w.r.Has<InFormation>(s3));

    w.Run(Core::DisbandCommand{{RawOf(s2)}, 2});
    EXPECT_TRUE(w.r.Has<InFormation>(s1)) << "not the issuer's";
    w.Run(Core::DisbandCommand{{RawOf(s2)}, 1});
    EXPECT_FALSE(w.r.Has<InFormation>(s1));
    EXPECT_FALSE(w.r.Has<InFormation>(s2));
}

} // namespace
