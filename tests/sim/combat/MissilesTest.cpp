// Projectiles: how many one shot looses, where they land (aimed or scattered), how they fly, and whom
// they hurt on arrival: the target within a quarter tile, a stray foe at half damage, everything in a
// blast but the shooter, and trees under a low blast.
#include "sim/combat/Missiles.h"

#include "core/FixedMath.h"
#include "core/Random.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Reach.h"
#include "sim/art/Animation.h"
#include "sim/units/Mortality.h"
#include "tests/sim/units/UnitsWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitsTest;
using ECS::Components::Projectile;

constexpr int32_t kArrow = 850, kTower = 79, kMangonel = 280, kStone = 853;

// The projectile entities of the world.
std::vector<Entity> Flying(World& w) {
    std::vector<Entity> found;
    w.r.View<Projectile>().Each([&](Entity e) { found.push_back(e); });
    return found;
}

int32_t Hp(World& w, Entity e) { return w.r.Get<ECS::Components::Health>(e).hitPoints; }

// Runs the missile stage alone, in steps of 16 ms. Units neither walk nor shoot meanwhile, so a
// change in hit points can be put down to the projectiles in the air.
void Fly(World& w, int steps) {
    for (int i = 0; i < steps; ++i) ECS::Missiles::Update(w.r, w.grid, 16);
}

TEST(Missiles, VolleysOfUnitsAndBuildings) {
    LoadSampleTables();
    World w;
    const Entity archer = w.Spawn(kArcher, 1), spear = w.Spawn(kSpearman, 1), tower = w.Building(kTower, 1);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, archer).primary, 1);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, archer).secondary, 0);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, spear).primary, 0);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, tower).primary, 1);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, tower).secondary, 0) << "missiles 1.0 and no garrison";
    // Asking for nine missiles gives four extra ones, because the limit in max_missiles wins over
    // the wish.
    w.RulesCopy(kTower).missiles = Fixed32::FromInt(9);
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, tower).secondary, 4) << "never above max_missiles - 1";
    // With a limit of 0, the limit less one would be -1; the count has to stop at 0.
    w.RulesCopy(kTower).max_missiles = 0;
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, tower).secondary, 0);
    w.RulesCopy(kArcher).attack_count = 0;
    EXPECT_EQ(ECS::Missiles::VolleyOf(w.r, archer).primary, 0) << "no attacks, no volley";
}

// Replays the shot's random draws on a copy of the generator and works out the aim itself, then
// compares. The accuracies 100 and 0 make the outcome certain, since the roll is 0 to 99 and hits
// when it is below the accuracy.
TEST(Missiles, AimedOrScattered) {
    LoadSampleTables();
    struct Case { const char* what; int32_t accuracy; double dispersion; int64_t distance; };
    const Case cases[] = {
        {"always hits", 100, 1.0, 4}, {"always misses", 0, 0.5, 4}, {"misses farther", 0, 0.5, 12},
        {"wide dispersion", 0, 2.0, 4},
    };
    for (const Case& c : cases) {
        World w;
        const Entity archer = w.Spawn(kArcher, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 10 + c.distance, 10);
        // A copy by value: accuracy and dispersion change for this shot, which gets its rules as
        // an argument, and the world's own table stays as it was.
        Core::Rules::UnitRules rules = w.RulesCopy(kArcher);
        rules.accuracy = c.accuracy;
        rules.dispersion = Core::FromDecimal(c.dispersion);
        w.r.Ctx().Emplace<Core::Random>(Core::Random{99});
        // Must be copied before the shot, while both generators are in the same state; taken
        // later, it would replay different numbers.
        Core::Random oracle = *w.r.Ctx().Find<Core::Random>();
        ECS::Missiles::LooseOne(w.r, archer, foe, rules, kArrow, w.RulesCopy(kArrow));
        const std::vector<Entity> flying = Flying(w);
        ASSERT_EQ(flying.size(), 1u) << c.what;
        const Projectile& p = w.r.Get<Projectile>(flying[0]);
        Vector2D aim = At(10 + c.distance, 10);
        const bool hit = static_cast<int32_t>(oracle.NextInt(100)) < c.accuracy;
        if (!hit) {
            // A miss draws twice more: one of 16 directions, then a spread of 0 to 100 percent.
            // Both belong in this branch, because a hit must not use up draws.
            const uint32_t j = oracle.NextInt(16), m = oracle.NextInt(101);
            // The offset grows with distance and dispersion. At 4 tiles, dispersion 0.5 and m = 50
            // it is 4 x 0.5 x 0.5 = 1 tile; at 12 tiles it is 3.
            const Fixed32 s = Fixed32::FromInt(c.distance) * rules.dispersion * Fixed32::FromInt(m) / Fixed32::FromInt(100);
            // The direction tables hold whole numbers scaled by 1024, which the shift by 10 takes
            // out again.
            aim.x += Fixed32::FromRaw((s * Fixed32::FromInt(ECS::Missiles::kCos[j])).raw >> 10);
            aim.y += Fixed32::FromRaw((s * Fixed32::FromInt(ECS::Missiles::kSin[j])).raw >> 10);
        }
        EXPECT_EQ(p.rolledHit, hit ? 1 : 0) << c.what;
        EXPECT_EQ(p.aim, aim) << c.what;
        EXPECT_EQ(p.from, At(10, 10));
        EXPECT_EQ(p.speed, Fixed32::FromInt(7));
        EXPECT_EQ(p.owner, 1);
        // Equal generators show that the shot made exactly as many draws as the replay: one for a
        // hit, three for a miss. An extra draw would change every later random result in a match.
        EXPECT_EQ(*w.r.Ctx().Find<Core::Random>(), oracle) << "draws in order: roll, direction, spread";
    }
}

TEST(Missiles, SpeedAndArcHaveFloors) {
    LoadSampleTables();
    World w;
    const Entity archer = w.Spawn(kArcher, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 20, 10);
    Core::Rules::UnitRules arrow = w.RulesCopy(kArrow);
    // Zero speed would never arrive and zero arc would fly flat, so both are replaced by minimums:
    // 5 tiles a second and raw 0x19999999, just under 0.1.
    arrow.speed = Fixed32{};
    arrow.missile_arc = Fixed32{};
    Core::Rules::UnitRules rules = w.RulesCopy(kArcher);
    rules.accuracy = 100;
    ECS::Missiles::LooseOne(w.r, archer, foe, rules, kArrow, arrow);
    const Entity e = Flying(w).at(0);
    Projectile& p = w.r.Get<Projectile>(e);
    EXPECT_EQ(p.speed, Fixed32::FromInt(5));
    EXPECT_EQ(p.arc.raw, 0x19999999);
    EXPECT_EQ(p.length, Fixed32::FromInt(10));
    // Halfway the picture is at its highest: 48 x length x arc pixels.
    int steps = 0;
    // At speed 5 a step covers 5 x 0.016 = 0.08 tiles. Half of the 10 tiles is 62.5 steps, so the
    // loop ends after 63, at about 5.04.
    while (p.travelled < Fixed32::FromInt(5)) {
        Fly(w, 1);
        ++steps;
    }
    EXPECT_EQ(steps, 63);
    const Fixed32 f = p.travelled / p.length;
    // The height is a parabola in the share f of the way flown: 0 at both ends and highest at one
    // half. Here f is about 0.504, which gives 192 x 0.504 x 0.496, just below 48, and the whole
    // part is 47.
    EXPECT_EQ(w.r.Get<ECS::Components::Sprite>(e).lift,
              (Fixed32::FromInt(48) * (Fixed32::FromInt(4) * p.length * p.arc) * f * (Fixed32::FromInt(1) - f)).Whole());
    EXPECT_EQ(w.r.Get<ECS::Components::Sprite>(e).lift, 47);
}

TEST(Missiles, ImpactsHitTheTargetAStrayFoeOrNobody) {
    LoadSampleTables();
    // targetMoves shifts the target after the shot, so 3 takes it well clear of the aim point and
    // 0 leaves it there. A standerOwner of -1 means that nobody stands at the aim; otherwise it is
    // the owner of a bystander placed there.
    struct Case { const char* what; int64_t targetMoves; int32_t standerOwner; int32_t targetLoss; int32_t standerLoss; };
    // The arrow does 4 (pierce 4 against armour 0); a stray victim takes half.
    const Case cases[] = {
        {"the target still there", 0, -1, 4, 0},
        {"the target gone, an enemy at the aim", 3, 2, 0, 2},
        {"the target gone, a friend at the aim", 3, 1, 0, 0},
        {"the target gone, nobody there", 3, -1, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        const Entity archer = w.Spawn(kArcher, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 14, 10);
        Core::Rules::UnitRules rules = w.RulesCopy(kArcher);
        rules.accuracy = 100;
        // The aim is fixed when the arrow is loosed. Moving the target afterwards is what makes a
        // sure hit arrive at an empty spot.
        ECS::Missiles::LooseOne(w.r, archer, foe, rules, kArrow, w.RulesCopy(kArrow));
        w.r.Get<ECS::Components::Transform>(foe).position = At(14, 10 + c.targetMoves);
        const Entity stander = c.standerOwner >= 0 ? w.Spawn(kSpearman, static_cast<uint8_t>(c.standerOwner), 14, 10) : ECS::kNull;
        const int32_t foeHp = Hp(w, foe), standerHp = stander != ECS::kNull ? Hp(w, stander) : 0;
        // Speed 7 covers 0.112 tiles a step, so the 4 tiles take 36 steps; 40 leave some to spare.
        Fly(w, 40);
        EXPECT_TRUE(Flying(w).empty()) << c.what;
        EXPECT_EQ(foeHp - Hp(w, foe), c.targetLoss) << c.what;
        if (stander != ECS::kNull) {
            EXPECT_EQ(standerHp - Hp(w, stander), c.standerLoss) << c.what;
        }
    }
}

TEST(Missiles, ABlastHurtsAllButTheShooterAndFellsTrees) {
    LoadSampleTables();
    World w;
    const Entity mangonel = w.Spawn(kMangonel, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 16, 10);
    // One friend stands a tile from the aim point and takes damage; the enemy four tiles from it
    // is beyond the blast and takes none.
    const Entity own = w.Spawn(kSpearman, 1, 16, 11), far = w.Spawn(kSpearman, 2, 16, 14);
    const Entity tree = w.Resource(kTree, 1, 17, 10);
    Core::Rules::UnitRules rules = w.RulesCopy(kMangonel);
    rules.accuracy = 100;
    ECS::Missiles::LooseOne(w.r, mangonel, foe, rules, kStone, w.RulesCopy(kStone));
    const int32_t foeHp = Hp(w, foe), ownHp = Hp(w, own), farHp = Hp(w, far), shooterHp = Hp(w, mangonel);
    Fly(w, 80);
    EXPECT_TRUE(Flying(w).empty());
    EXPECT_LT(Hp(w, foe), foeHp);
    EXPECT_LT(Hp(w, own), ownHp) << "the shooter's own units are hit too";
    EXPECT_EQ(Hp(w, far), farHp);
    EXPECT_EQ(Hp(w, mangonel), shooterHp);
    EXPECT_FALSE(w.r.Valid(tree)) << "a blast of level 1 fells the tree";
}

TEST(Missiles, AKillAfterTheArchersDeathIsBookedForItsOwner) {
    LoadSampleTables();
    World w;
    const Entity archer = w.Spawn(kArcher, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 14, 10);
    Core::Rules::UnitRules rules = w.RulesCopy(kArcher);
    rules.accuracy = 100;
    ECS::Missiles::LooseOne(w.r, archer, foe, rules, kArrow, w.RulesCopy(kArrow));
    // One hit point left, so the arrow's damage of 4 is sure to kill.
    w.r.Get<ECS::Components::Health>(foe).hitPoints = 1;
    // The shooter goes down with the arrow in the air. The kill can still be credited because the
    // projectile carries its owner's number and doesn't have to ask the archer.
    ECS::Mortality::Kill(w.r, w.grid, archer);
    Fly(w, 40);
    EXPECT_TRUE(w.r.Has<ECS::Components::Dying>(foe));
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 1), 20), Fixed32::FromInt(1)) << "one unit killed";
}

TEST(Missiles, TheCombatStageShootsAndTheArrowLands) {
    LoadSampleTables();
    World w;
    const Entity archer = w.Spawn(kArcher, 1, 10, 10), foe = w.Spawn(kSpearman, 2, 13, 10);
    w.RulesCopy(kArcher).accuracy = 100;
    // A passive target doesn't fight back or walk up, so the first loss of hit points is the
    // archer's doing.
    w.r.Get<ECS::Components::Combat>(foe).stance = static_cast<uint8_t>(ECS::Components::Stance::Passive);
    const int32_t hp = Hp(w, foe);
    bool shot = false;
    for (int i = 0; i < 200 && Hp(w, foe) == hp; ++i) {
        // The stages run in this order in each round: survey, combat, missiles. The arrow is
        // looked for between the last two, after combat may have loosed it and before the missile
        // stage can remove it on impact.
        ECS::Navigation::Survey(w.r, w.grid);
        ECS::Combat::Update(w.r, w.grid, 16);
        shot = shot || !Flying(w).empty();
        ECS::Missiles::Update(w.r, w.grid, 16);
    }
    EXPECT_TRUE(shot);
    // The loop stops at the first loss, so exactly one arrow has landed. The archer was given no
    // order; it found this target by itself.
    EXPECT_EQ(Hp(w, foe), hp - 4);
    EXPECT_EQ(w.r.Get<ECS::Components::Combat>(archer).target, foe);
}

} // namespace
