// A second-age town at the default level with no barracks, food piled up and its wood to come from the
// cutters: a town struck in the first age whose striker has no army left puts that wood by for its
// barracks, whose militia want none of it, rather than spending it on houses and fields as it comes.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "sim/Players.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr uint8_t kSeat = 1;
constexpr int32_t kBarracks = 12;
constexpr int kVillagers = 26;
constexpr std::size_t kCounterGoal = 25;  // the scripts' gl-counter: 1 once struck in the first age
constexpr int kMinutes = 6;

bool HasBarracks(const ECS::Simulation& world) {
    for (const AI::Census::Site& s : AI::Take(world.registry, kSeat).sites)
        if (s.unit == kBarracks) return true;
    return false;
}

// The minute the barracks' site first stands, 0 when none by kMinutes.
int BarracksMinute(bool struck, uint32_t seed, std::string& wood) {
    Core::GameSetup setup = AIPlay::AgainstIdle(seed);
    setup.starting_age = 1;
    setup.difficulty = 3;
    const auto world = AIPlay::Start(setup);
    if (!world) {
        ADD_FAILURE() << "the sample game does not start";
        return -1;
    }
    ECS::Players::Player* p = ECS::Players::Find(world->registry, kSeat);
    AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
    if (!p || !brains) {
        ADD_FAILURE() << "no seat or no brains";
        return -1;
    }
    namespace S = ECS::Players::Slots;
    ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(0));
    if (!AIPlay::GiveVillagers(*world, kSeat, kVillagers) || HasBarracks(*world)) {
        ADD_FAILURE() << "the town could not be staged";
        return -1;
    }
    ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(900));
    ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(0));
    ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(300));
    if (struck)
        for (AI::Brain& b : brains->brains)
            if (b.seat == kSeat) b.mind.goals[kCounterGoal] = 1;
    for (int m = 1; m <= kMinutes; ++m) {
        AIPlay::PlayMinute(*world);
        wood += " " + std::to_string(AI::Take(world->registry, kSeat).stock[1]);
        if (HasBarracks(*world)) return m;
    }
    return 0;
}

TEST(BeatenStrike, AStruckTownPutsItsWoodByForABarracksOnceTheStrikersArmyIsGone) {
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string woodStruck, woodCalm;
        const int struck = BarracksMinute(true, seed, woodStruck);
        const int calm = BarracksMinute(false, seed, woodCalm);
        EXPECT_GT(struck, 0) << "no barracks " << kMinutes << " minutes on; wood by minute:" << woodStruck;
        EXPECT_TRUE(calm == 0 || calm > struck) << "the calm town, barracks at " << calm << ", wood by minute:" << woodCalm
                                                << "; the struck one at " << struck;
    }
}

} // namespace
