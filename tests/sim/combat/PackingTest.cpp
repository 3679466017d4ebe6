/*
 * Checks how a unit changes between its packed and unpacked forms, from the call or attack order
 * that begins the change to the step that ends it. Each test loads the sample tables, builds a
 * World, then issues commands and runs PackingStep, reading the outcome from components and
 * events. Transforming carries the counterpart, the time left and the target to attack afterwards,
 * while Assaulting marks a packed attacker that has not begun to unpack.
 */
#include "tests/sim/units/UnitsWorld.h"

#include "sim/units/Mortality.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace P = ECS::Packing;

constexpr int32_t kPacked = 42, kUnpacked = 331;

// Each pass hands the update 16 ms, so a change of 4000 ms takes 250 passes.
void PackingStep(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) P::Update(w.r, w.grid, 16);
}

int32_t UnitOf(const World& w, Entity e) { return w.r.Get<Identity>(e).unit; }

// Players 1 and 2 take the stance towards each other (set in the table: the diplomacy order may refuse).
void SetStances(World& w, ECS::Diplomacy::Stance s) {
    // The table is used without a null check, so the world must already hold one.
    ECS::Diplomacy::Table* t = w.r.Ctx().Find<ECS::Diplomacy::Table>();
    t->stance[1][2] = t->stance[2][1] = static_cast<uint8_t>(s);
}

TEST(Packing, StartRefusesWhatCannotChangeAndChangesNothingThen) {
    LoadSampleTables();
    World w;
    const Entity packed = w.Spawn(kPacked, 1), soldier = w.Spawn(kSpearman, 1, 12, 10);
    const Entity inside = w.Spawn(kPacked, 1, 14, 10);
    w.PutInside(inside, w.Building(kBarracks, 1));
    EXPECT_TRUE(P::Packs(w.r, packed) && P::Packed(w.r, packed));
    // Taken after the setup and compared after the three refused calls, so a refusal that altered
    // the image would show.
    const uint64_t before = w.Image();
    EXPECT_FALSE(P::Start(w.r, packed, true)) << "already packed";
    EXPECT_FALSE(P::Start(w.r, soldier, false)) << "no counterpart";
    EXPECT_FALSE(P::Start(w.r, inside, false)) << "no place in the world";
    EXPECT_EQ(w.Image(), before);
    w.GiveWalk(packed, 20, 10);
    ASSERT_TRUE(P::Start(w.r, packed, false));
    EXPECT_FALSE(w.r.Has<Path>(packed));
    EXPECT_FALSE(w.r.Has<Combat>(packed));
    const Transforming t = w.r.Get<Transforming>(packed);
    EXPECT_EQ(t.counterpart, kUnpacked);
    EXPECT_EQ(t.msLeft, 4000);
    EXPECT_EQ(t.toPacked, 0);
    EXPECT_TRUE(P::Busy(w.r, packed));
    EXPECT_FALSE(P::Start(w.r, packed, false)) << "changing already";
}

TEST(Packing, ChangesEndAfter4000MsInTheOrderOfEntityIds) {
    LoadSampleTables();
    World w;
    std::vector<Entity> units;
    for (int i = 0; i < 3; ++i) units.push_back(w.Spawn(kPacked, 1, 10 + 2 * i, 10));
    // Started in reverse, so the storage holds them against id order.
    for (int i = 2; i >= 0; --i) ASSERT_TRUE(P::Start(w.r, units[i], false));
    // 249 steps of 16 ms make 3984 ms, so the units still have their old form; one more step
    // reaches 4000 and ends the three changes together.
    PackingStep(w, 249);
    for (Entity u : units) EXPECT_EQ(UnitOf(w, u), kPacked);
    // Earlier events stay in the list, so this count marks where the three new ones begin.
    const size_t seen = ECS::Events::Read(w.r)->events.size();
    PackingStep(w);
    const std::vector<ECS::Events::Event>& events = ECS::Events::Read(w.r)->events;
    ASSERT_EQ(events.size(), seen + 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(UnitOf(w, units[i]), kUnpacked);
        EXPECT_FALSE(P::Busy(w.r, units[i]));
        EXPECT_TRUE(w.r.Has<Combat>(units[i]));
        const ECS::Events::Event& e = events[seen + static_cast<size_t>(i)];
        EXPECT_EQ(e.kind, ECS::Events::Kind::Unpacked);
        EXPECT_EQ(e.entity, units[i]);
        EXPECT_EQ(e.value, kUnpacked);
        EXPECT_EQ(e.player, 1);
    }
    // And back: packing ends in the packed form with a notice of its own.
    ASSERT_TRUE(P::Start(w.r, units[0], true));
    PackingStep(w, 250);
    EXPECT_EQ(UnitOf(w, units[0]), kPacked);
    EXPECT_EQ(ECS::Events::Read(w.r)->events.back().kind, ECS::Events::Kind::Packed);
}

TEST(Packing, AUnitThatDiesWhileChangingNeverFinishes) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kPacked, 1);
    ASSERT_TRUE(P::Start(w.r, u, false));
    PackingStep(w, 100);
    ECS::Mortality::Kill(w.r, w.grid, u);
    // 300 more steps are 4800 ms, twice the 2400 ms still to go, so a countdown that ran on for
    // the dead unit would have finished.
    PackingStep(w, 300);
    EXPECT_EQ(UnitOf(w, u), kPacked);
    EXPECT_EQ(w.r.Get<Transforming>(u).msLeft, 4000 - 100 * 16);
}

TEST(Packing, APackedAssaulterUnpacksInsideTheRangeBandAndWalksOtherwise) {
    LoadSampleTables();
    struct Case { const char* name; int64_t dx; bool unpacks; };
    // The unpacked form reaches 4 to 16 tiles.
    for (const Case c : {Case{"in the band", 10, true}, Case{"too near", 2, false}, Case{"too far", 30, false}}) {
        World w;
        const Entity u = w.Spawn(kPacked, 1, 5, 20);
        // Both units share y = 20, so dx is their distance: 10 lies within 4 to 16, while 2 and 30
        // fall on either side of it.
        const Entity target = w.Spawn(kSpearman, 2, 5 + c.dx, 20);
        w.Run(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(target), 1});
        ASSERT_TRUE(w.r.Has<Assaulting>(u)) << c.name;
        w.BeginStep();
        PackingStep(w);
        EXPECT_EQ(P::Busy(w.r, u), c.unpacks) << c.name;
        // Starting to unpack removes the assault and hands its target to thenAttack; outside the
        // band the assault goes on and a path is laid.
        EXPECT_EQ(w.r.Has<Assaulting>(u), !c.unpacks) << c.name;
        if (c.unpacks) EXPECT_EQ(w.r.Get<Transforming>(u).thenAttack, target);
        else EXPECT_TRUE(w.r.Has<Path>(u)) << c.name << ": walks to a spot in the band";
    }
    // A target that dies before the assaulter is in range ends the assault.
    World w;
    const Entity u = w.Spawn(kPacked, 1, 5, 20);
    const Entity target = w.Spawn(kSpearman, 2, 35, 20);
    w.Run(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(target), 1});
    ECS::Mortality::Kill(w.r, w.grid, target);
    PackingStep(w);
    EXPECT_FALSE(w.r.Has<Assaulting>(u));
    EXPECT_FALSE(P::Busy(w.r, u));
}

TEST(Packing, APackedEngineOrderedAtANeutralStopsAndStaysPacked) {
    LoadSampleTables();
    World w;
    SetStances(w, ECS::Diplomacy::Stance::Neutral);
    const Entity u = w.Spawn(kPacked, 1, 5, 20);
    const Entity target = w.Spawn(kSpearman, 2, 15, 20);
    w.GiveWalk(u, 10, 20);
    w.Run(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(target), 1});
    EXPECT_FALSE(w.r.Has<Assaulting>(u));
    EXPECT_TRUE(P::Packed(w.r, u));
    // Busy engines take no attack order at all.
    SetStances(w, ECS::Diplomacy::Stance::Enemy);
    // The stance is hostile now, so the missing assault after the second order comes from the
    // running change and not from diplomacy.
    ASSERT_TRUE(P::Start(w.r, u, false));
    w.Run(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(target), 1});
    EXPECT_FALSE(w.r.Has<Assaulting>(u));
}

} // namespace
