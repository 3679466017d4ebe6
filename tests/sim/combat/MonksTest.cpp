/*
 * Checks how monks convert enemies and heal their own side. The tests place units, set player
 * resources that allow or speed up the work, give an order or leave the monk idle, and run the
 * monk stage in 16 ms steps. The Monk component holds the state between steps: target, faith, the
 * time spent so far and whether the target was ordered. Conversion draws from the world's
 * generator, so a test can seed it and predict the step on which a unit changes sides.
 */
#include "tests/sim/units/UnitsWorld.h"

#include "core/Random.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace M = ECS::Monks;

constexpr int32_t kMonksTownCentre = 109, kMonksCastle = 82, kMonastery = 104, kWonder = 276;

// Runs the monk stage without movement: a monk may be given a Path here, but it doesn't walk along
// it, and tests move the target instead.
void MonksStep(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) M::Update(w.r, w.grid, 16);
}

void SetSlot(World& w, uint8_t player, int slot, int64_t value) {
    ECS::Players::SetResource(*ECS::Players::Find(w.r, player), slot, Fixed32::FromInt(value));
}

// Players 1 and 2 take the stance towards each other (set in the table: the diplomacy order may refuse).
void MonksSetStances(World& w, ECS::Diplomacy::Stance s) {
    // The table has one entry for each direction, so both are set; with one alone, the two players
    // would disagree about each other.
    ECS::Diplomacy::Table* t = w.r.Ctx().Find<ECS::Diplomacy::Table>();
    t->stance[1][2] = t->stance[2][1] = static_cast<uint8_t>(s);
}

TEST(Monks, ConvertibleFollowsOwnerClassAndTheConvertersResources) {
    LoadSampleTables();
    // slot27 and slot28 are the values of those two resources of player 1, who converts. The first
    // opens enemy monks and the second enemy buildings, and neither stands in for the other. The
    // last four buildings stay closed even with both set.
    struct Case { const char* name; int32_t unit; uint8_t owner; bool building; int slot27, slot28; bool expected; };
    const Case cases[] = {
        {"enemy soldier", kSpearman, 2, false, 0, 0, true},
        {"own soldier", kSpearman, 1, false, 0, 0, false},
        {"nature's wolf", kWolf, 0, false, 0, 0, false},
        {"enemy monk without 27", kMonk, 2, false, 0, 1, false},
        {"enemy monk with 27", kMonk, 2, false, 1, 0, true},
        {"enemy barracks without 28", kBarracks, 2, true, 1, 0, false},
        {"enemy barracks with 28", kBarracks, 2, true, 0, 1, true},
        {"enemy town centre", kMonksTownCentre, 2, true, 1, 1, false},
        {"enemy castle", kMonksCastle, 2, true, 1, 1, false},
        {"enemy monastery", kMonastery, 2, true, 1, 1, false},
        {"enemy wonder", kWonder, 2, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        World w;
        SetSlot(w, 1, 27, c.slot27);
        SetSlot(w, 1, 28, c.slot28);
        const Entity monk = w.Spawn(kMonk, 1, 10, 10);
        const Entity target = c.building ? w.Building(c.unit, c.owner, 20, 20) : w.Spawn(c.unit, c.owner, 12, 10);
        // The same answer is expected from the player's question and from the monk's, so a rule
        // added to one and not the other shows up here.
        EXPECT_EQ(M::Convertible(w.r, 1, target), c.expected) << c.name;
        EXPECT_EQ(M::CanConvert(w.r, monk, target), c.expected) << c.name;
    }
    // Classes never converted, and an ally's units.
    for (int32_t cls : {27, 39, 49, 52}) {
        World w;
        // Changes the class in the rules of player 2, who owns the target, not in those of the
        // converting player.
        w.RulesCopy(kSpearman, 2).unit_class = cls;
        EXPECT_FALSE(M::Convertible(w.r, 1, w.Spawn(kSpearman, 2))) << cls;
    }
    World w;
    MonksSetStances(w, ECS::Diplomacy::Stance::Ally);
    EXPECT_FALSE(M::Convertible(w.r, 1, w.Spawn(kSpearman, 2)));
    EXPECT_EQ(M::NeverConverted(ECS::Data::Of(w.r))[0], kMonksTownCentre);
}

// A monk of player 1 ordered to convert a spearman of player 2 four tiles away; the world's generator
// seeded.
struct Conversion {
    World w;
    Entity monk, target;
    Core::Random* random;
    explicit Conversion(uint64_t seed) {
        // The generator is seeded before the order is given, so a draw made from there on would be
        // seen. The pointer refers to the one inside the world and is good for as long as the
        // world lives.
        random = &w.r.Ctx().Emplace<Core::Random>(seed);
        monk = w.Spawn(kMonk, 1, 10, 10);
        target = w.Spawn(kSpearman, 2, 14, 10);
        w.Run(Core::AttackCommand{ECS::RawOf(monk), ECS::RawOf(target), 1});
    }
    // Inside this struct the method's name hides the component of the same name, which is why the
    // component is written out in full.
    uint8_t Owner() const { return w.r.Get<ECS::Components::Owner>(target).player; }
};

TEST(Monks, AConversionRollsAfter250StepsThenEvery63UntilItTakes) {
    LoadSampleTables();
    for (uint64_t seed : {1u, 2u, 3u, 1234567u}) {
        Conversion c(seed);
        ASSERT_EQ(c.w.r.Get<Monk>(c.monk).target, c.target);
        // Replay the schedule on a copy of the generator: the step of the first roll of 27 or less.
        Core::Random copy = *c.random;
        int expected = 625;  // 10000 ms: beyond 9999 it takes without a roll
        // The rolls fall on steps 250, 313, 376, 439, 502 and 565. The first is at 4000 ms and the
        // others follow 1008 ms apart. A seventh would come at step 628, after the limit at step
        // 625 has already settled it. Results 0 to 27 succeed, 28 of 100.
        for (int s = 250; s <= 565; s += 63)
            if (copy.NextInt(100) <= 27) {
                expected = s;
                break;
            }
        MonksStep(c.w, 249);
        EXPECT_EQ(c.Owner(), 2);
        EXPECT_EQ(c.random->state, Core::Random(seed).state) << "no roll before the least time";
        int step = 249;
        // The limit of 700 lies past the last possible step, 625, so a conversion that never
        // happens fails the test and doesn't hang it.
        while (c.Owner() == 2 && step < 700) {
            MonksStep(c.w);
            ++step;
        }
        EXPECT_EQ(step, expected) << "seed " << seed;
        EXPECT_EQ(c.Owner(), 1);
        const Monk& m = c.w.r.Get<Monk>(c.monk);
        // Success uses up the faith and clears target and time, so the monk can't go straight on
        // to another conversion.
        EXPECT_EQ(m.faith.raw, 0);
        EXPECT_EQ(m.target, ECS::kNull);
        EXPECT_EQ(m.progressMs, 0);
    }
}

TEST(Monks, BeyondTenSecondsAConversionTakesWithoutADraw) {
    LoadSampleTables();
    Conversion c(42);
    Monk& m = c.w.r.Get<Monk>(c.monk);
    // 9980 ms is two steps from the limit, and the roll counter is set so that no ordinary roll is
    // due in either. The change of owner can then come from the limit alone, which the untouched
    // generator confirms.
    m.progressMs = 9980;
    m.rollMs = 500;
    const uint64_t state = c.random->state;
    MonksStep(c.w);  // 9996 ms
    EXPECT_EQ(c.Owner(), 2);
    MonksStep(c.w);  // 10012 ms
    EXPECT_EQ(c.Owner(), 1);
    EXPECT_EQ(c.random->state, state);
}

TEST(Monks, ConversionBeginsWithANoticeAndWaitsForFaithAndRange) {
    LoadSampleTables();
    Conversion c(9);
    MonksStep(c.w);
    const ECS::Events::Log* log = ECS::Events::Read(c.w.r);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.back().kind, ECS::Events::Kind::ConversionBegun);
    EXPECT_EQ(log->events.back().entity, c.target);
    EXPECT_EQ(log->events.back().other, c.monk);
    // The notice goes to the player whose unit is being converted, not to the monk's owner.
    EXPECT_EQ(log->events.back().player, 2);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).busy, 1);

    // Out of range the count is kept and the monk walks after the target.
    c.w.r.Get<Transform>(c.target).position = At(30, 10);
    MonksStep(c.w);
    // Still 16 ms from the first step: the step out of range adds nothing and takes nothing away.
    // Back in range the count goes on to 32, and the Path is dropped so that the monk stays where
    // it is.
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).progressMs, 16);
    EXPECT_TRUE(c.w.r.Has<Path>(c.monk));
    c.w.r.Get<Transform>(c.target).position = At(14, 10);
    MonksStep(c.w);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).progressMs, 32);
    EXPECT_FALSE(c.w.r.Has<Path>(c.monk));

    // Without full faith an ordered monk waits in range.
    SetSlot(c.w, 1, 35, 0);
    c.w.r.Get<Monk>(c.monk).faith = Fixed32::FromInt(50);
    MonksStep(c.w, 3);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).progressMs, 32);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).target, c.target);
    // Faith grows by resource 35 per second.
    SetSlot(c.w, 1, 35, 1000);
    MonksStep(c.w);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).faith, Fixed32::FromInt(66));
    MonksStep(c.w, 3);
    EXPECT_EQ(c.w.r.Get<Monk>(c.monk).faith, Fixed32::FromInt(100));
}

TEST(Monks, HealingAddsItsRateThroughTheCarryUntilFull) {
    LoadSampleTables();
    World w;
    w.RulesCopy(kMonk).tasks[1].WorkValue1 = Fixed32::FromInt(1);  // one hit point a second
    const Entity monk = w.Spawn(kMonk, 1, 10, 10);
    const Entity hurt = w.Spawn(kSpearman, 1, 12, 10);
    const int32_t most = w.r.Get<Health>(hurt).maximum;
    w.r.Get<Health>(hurt).hitPoints = most - 2;
    w.r.Get<Health>(hurt).carried = Fixed32::FromRaw(int64_t{1} << 31);  // half a point of damage pending
    w.Run(Core::HealCommand{ECS::RawOf(monk), ECS::RawOf(hurt), 1});
    ASSERT_EQ(w.r.Get<Monk>(monk).target, hurt);
    MonksStep(w);
    // One point a second is 0.016 a step, or 68719476 raw once the fraction is cut off. Healing is
    // taken from the pending damage before it adds a point.
    EXPECT_EQ(w.r.Get<Health>(hurt).carried.raw, (int64_t{1} << 31) - 68719476);
    // The pending half point goes first: 2^31 / 68719476 = 31.25, so the first point comes at step 32.
    MonksStep(w, 30);
    EXPECT_EQ(w.r.Get<Health>(hurt).hitPoints, most - 2);
    MonksStep(w);
    EXPECT_EQ(w.r.Get<Health>(hurt).hitPoints, most - 1);
    // After 95 steps in all the unit is full. The carry is cleared with it, so no fraction of
    // damage is left on a healthy unit, and the monk lets go of its target.
    MonksStep(w, 63);
    EXPECT_EQ(w.r.Get<Health>(hurt).hitPoints, most);
    EXPECT_EQ(w.r.Get<Health>(hurt).carried.raw, 0);
    EXPECT_EQ(w.r.Get<Monk>(monk).target, ECS::kNull);

    // Only the wounded of its own side are healed.
    const Entity foreign = w.Spawn(kSpearman, 2, 11, 11);
    w.r.Get<Health>(foreign).hitPoints = 1;
    // Each refusal has its own cause: the first unit is wounded but foreign, the second is its own
    // but already full, and the barracks is damaged but a building.
    EXPECT_FALSE(M::CanHeal(w.r, monk, foreign));
    EXPECT_FALSE(M::CanHeal(w.r, monk, hurt));
    EXPECT_FALSE(M::CanHeal(w.r, monk, monk));
    const Entity barracks = w.Building(kBarracks, 1, 20, 20);
    w.r.Get<Health>(barracks).hitPoints = 10;
    EXPECT_FALSE(M::CanHeal(w.r, monk, barracks));
}

TEST(Monks, IdleMonksLookForTheNearestWoundedUnlessBusyWithRelics) {
    LoadSampleTables();
    World w;
    const Entity monk = w.Spawn(kMonk, 1, 20, 20);
    // The distances are 7 and 3 tiles, with the third unit 13 tiles away. The farther one is
    // spawned first, so taking the first match would fail.
    const Entity far = w.Spawn(kSpearman, 1, 27, 20), near = w.Spawn(kSpearman, 1, 17, 20);
    const Entity beyond = w.Spawn(kSpearman, 1, 20, 33);  // beyond the search radius of 11
    for (Entity e : {far, near, beyond}) w.r.Get<Health>(e).hitPoints = 1;
    MonksStep(w);
    EXPECT_EQ(w.r.Get<Monk>(monk).target, near);
    // A target the monk found for itself is marked as not ordered.
    EXPECT_EQ(w.r.Get<Monk>(monk).ordered, 0);

    // The next look is a second later.
    w.r.Get<Monk>(monk).target = ECS::kNull;
    MonksStep(w);
    EXPECT_EQ(w.r.Get<Monk>(monk).target, ECS::kNull);
    MonksStep(w, 61);
    EXPECT_EQ(w.r.Get<Monk>(monk).target, ECS::kNull);
    MonksStep(w);
    EXPECT_EQ(w.r.Get<Monk>(monk).target, near);

    // Two at one distance: the smaller id.
    World t;
    const Entity m2 = t.Spawn(kMonk, 1, 20, 20);
    const Entity a = t.Spawn(kSpearman, 1, 23, 20), b = t.Spawn(kSpearman, 1, 17, 20);
    for (Entity e : {a, b}) t.r.Get<Health>(e).hitPoints = 1;
    MonksStep(t);
    EXPECT_EQ(t.r.Get<Monk>(m2).target, ECS::RawOf(a) < ECS::RawOf(b) ? a : b);

    // Carrying a relic or on an errand for one, it does not look.
    for (int errand = 0; errand < 2; ++errand) {
        World r;
        const Entity m = r.Spawn(kMonk, 1, 20, 20);
        r.r.Get<Health>(r.Spawn(kSpearman, 1, 22, 20)).hitPoints = 1;
        if (errand) r.r.Emplace<RelicErrand>(m);
        else r.r.Emplace<RelicBearer>(m);
        MonksStep(r, 3);
        EXPECT_EQ(r.r.Get<Monk>(m).target, ECS::kNull) << errand;
    }
}

} // namespace
