// What a death leaves: a carcass that keeps the food and the hunters, decays and leaves bones; plain
// remains that fade over the lifetime their rules store; nothing for a unit without a dead unit.
#include "sim/world/Step.h"
#include "sim/art/Animation.h"
#include "sim/units/Mortality.h"
#include "tests/sim/units/UnitsWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitsTest;
using ECS::Components::Corpse;

constexpr int32_t kDeerRemains = 848, kArcherRemains = 844;

std::vector<Entity> Remains(World& w) {
    std::vector<Entity> found;
    w.r.View<Corpse>().Each([&](Entity e) { found.push_back(e); });
    return found;
}

// Mortality stages until the entity is gone; the number of stages.
int UntilGone(World& w, Entity e, int most = 5000) {
    int n = 0;
    while (w.r.Valid(e) && n < most) {
        ECS::Step::Mortality(w.r, 16);
        ++n;
    }
    return n;
}

TEST(Remains, AHuntedDeerLeavesItsMeatThenBones) {
    LoadSampleTables();
    World w;
    const Entity deer = w.Spawn(kDeer, 0, 20, 20);
    w.r.Emplace<ECS::Components::Resource>(deer, ECS::Components::Resource{.kind = 0, .amount = 140});
    const Entity hunter = w.Spawn(kVillager, 1, 22, 20);
    w.r.Get<ECS::Components::Worker>(hunter).target = deer;
    w.r.Get<ECS::Components::Sprite>(deer).facing = 77;
    ECS::Mortality::Kill(w.r, w.grid, deer);
    UntilGone(w, deer);
    ASSERT_FALSE(w.r.Valid(deer));
    const std::vector<Entity> laid = Remains(w);
    ASSERT_EQ(laid.size(), 1u);
    const Entity carcass = laid[0];
    const Corpse& c = w.r.Get<Corpse>(carcass);
    EXPECT_EQ(c.sourceUnit, kDeer);
    EXPECT_EQ(c.remainsUnit, kDeerRemains);
    EXPECT_EQ(c.decay, Core::FromDecimal(0.25));
    EXPECT_EQ(c.msLeft, 0);
    EXPECT_EQ(w.r.Get<ECS::Components::Identity>(carcass).unit, kDeerRemains);
    EXPECT_EQ(w.r.Get<ECS::Components::Resource>(carcass).amount, 140);
    EXPECT_EQ(w.r.Get<ECS::Components::Transform>(carcass).position, At(20, 20));
    const ECS::Components::Sprite& sprite = w.r.Get<ECS::Components::Sprite>(carcass);
    EXPECT_EQ(sprite.facing, 77);
    EXPECT_EQ(sprite.frame, sprite.frameCount - 1) << "the last frame of the dying graphic";
    EXPECT_EQ(w.r.Get<ECS::Components::Worker>(hunter).target, carcass) << "the hunter goes on with the meat";

    // 0.25 food a second is 0.004 a stage, truncated to the raw unit: the first whole unit goes in the
    // 251st stage that counts it (250 fall 46 raw units short), and the stage that laid it counted
    // already; the second goes 250 stages later, and then the carcass is spent.
    const int64_t perStage = Core::FromDecimal(0.25).raw * 16 / 1000;
    ASSERT_EQ(perStage * 250, (int64_t{1} << 32) - 46);
    w.r.Get<ECS::Components::Resource>(carcass).amount = 2;
    int stages = 0;
    while (w.r.Get<ECS::Components::Resource>(carcass).amount == 2) {
        ECS::Step::Mortality(w.r, 16);
        ++stages;
    }
    EXPECT_EQ(stages, 250);
    EXPECT_EQ(UntilGone(w, carcass), 250);
    EXPECT_EQ(w.r.Get<ECS::Components::Worker>(hunter).target, ECS::kNull);
    const std::vector<Entity> bones = Remains(w);
    ASSERT_EQ(bones.size(), 1u);
    const Corpse& b = w.r.Get<Corpse>(bones[0]);
    EXPECT_EQ(b.sourceUnit, -1);
    EXPECT_EQ(b.remainsUnit, kDeerRemains);
    EXPECT_EQ(b.msLeft, 30000) << "the dead unit's lifetime storage of 30 s";
    EXPECT_EQ(b.msTotal, 30000);
    EXPECT_FALSE(w.r.Has<ECS::Components::Resource>(bones[0]));
    EXPECT_EQ(w.r.Get<ECS::Components::Sprite>(bones[0]).facing, 77);
}

TEST(Remains, BodiesFadeOverTheirLifetime) {
    LoadSampleTables();
    struct Case { const char* what; int32_t unit; bool remains; int32_t remainsUnit; };
    const Case cases[] = {
        {"an archer leaves its body", kArcher, true, kArcherRemains},
        {"a militia leaves its body", kSpearman, true, 872},
        {"a knight has no dead unit", kKnight, false, -1},
        {"a deer without food leaves its body", kDeer, true, kDeerRemains},
    };
    for (const Case& c : cases) {
        World w;
        const Entity e = w.Spawn(c.unit, 1, 15, 15);
        ECS::Mortality::Kill(w.r, w.grid, e);
        UntilGone(w, e);
        const std::vector<Entity> laid = Remains(w);
        ASSERT_EQ(laid.size(), c.remains ? 1u : 0u) << c.what;
        if (!c.remains) continue;
        const Corpse& body = w.r.Get<Corpse>(laid[0]);
        EXPECT_EQ(body.sourceUnit, -1) << c.what;
        EXPECT_EQ(body.remainsUnit, c.remainsUnit) << c.what;
        EXPECT_EQ(w.r.Get<ECS::Components::Owner>(laid[0]).player, 1) << c.what;
        const int32_t frames = w.r.Get<ECS::Components::Sprite>(laid[0]).frameCount;
        const int lived = UntilGone(w, laid[0]);
        // The stage that laid them counted once; 30000 - 1875 x 16 = 0: gone in the 1874th after it.
        EXPECT_EQ(lived, 30000 / 16 - 1) << c.what;
        EXPECT_GE(frames, 1);
    }
}

TEST(Remains, SpentPlainRemainsLeaveNothing) {
    LoadSampleTables();
    World w;
    const Entity e = w.r.Create();
    w.r.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{At(5, 5), At(5, 5)});
    Corpse c;
    c.remainsUnit = kArcherRemains;
    w.r.Emplace<Corpse>(e, c);
    const uint32_t before = w.r.EntityCount();
    ECS::Mortality::Spent(w.r, e);
    EXPECT_EQ(w.r.EntityCount(), before);
    ECS::Mortality::LayDown(w.r, e);  // no Identity: nothing
    EXPECT_EQ(w.r.EntityCount(), before);
}

} // namespace
