// A first-age town at the default level held short of the villagers its second age waits for: the sample
// script map with a population limit the town already fills, food for the age in store. Left alone it
// waits for its villagers; struck by enemy soldiers, it goes on with those it has rather than spending
// its food to make good the ones the raid takes.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/Players.h"
#include "sim/match/Cheats.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t kTown = 1, kRaider = 2;
constexpr int kVillagers = 22;          // the default level's second age waits for 27
constexpr int kLimit = kVillagers + 1;  // and the scout: no room to grow
constexpr int kMinutes = 7;             // the game clock stays short of the late click

// The town given its villagers and its stores; null (and a failure) when it cannot be staged.
std::unique_ptr<ECS::Simulation> Staged() {
    Core::GameSetup setup = AIPlay::AgainstIdle(42);
    setup.difficulty = 3;
    setup.population_limit = kLimit;
    auto world = AIPlay::Start(setup);
    if (!world) {
        ADD_FAILURE() << "the sample game does not start";
        return nullptr;
    }
    ECS::Players::Player* p = ECS::Players::Find(world->registry, kTown);
    if (!AIPlay::GiveVillagers(*world, kTown, kVillagers) || p == nullptr) {
        ADD_FAILURE() << "the villagers could not all be given";
        return nullptr;
    }
    namespace S = ECS::Players::Slots;
    ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(800));
    ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(400));
    ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(200));
    return world;
}

// Soldiers given to the raider at its own town centre, sent at the town's.
bool Raid(ECS::Simulation& world, int soldiers) {
    const ECS::Entity target = AI::Take(world.registry, kTown).townCentre;
    if (target == ECS::kNull) return false;
    for (int i = 0; i < soldiers; ++i) {
        const ECS::Entity e = ECS::Cheats::Gift(world.registry, world.grid, kRaider, "MANAR");
        if (e == ECS::kNull) return false;
        ECS::Orders::Execute(world.registry, world.grid, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(target), kRaider});
    }
    return true;
}

TEST(StruckTown, AFirstAgeTownStruckBySoldiersGoesOnToTheSecondAgeWithTheVillagersItHas) {
    struct Case {
        const char* what;
        int raiders;
        bool secondAge;  // in the second age within the minutes played
    };
    const Case cases[] = {
        {"left alone, short of its villagers", 0, false},
        {"struck by four soldiers", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto world = Staged();
        ASSERT_NE(world, nullptr);
        ASSERT_TRUE(Raid(*world, c.raiders)) << "the raiders could not be given";
        EXPECT_EQ(AIPlay::PlayPastAge(*world, kTown, 0, kMinutes), c.secondAge ? 1 : 0);
        EXPECT_LE(static_cast<int>(AI::Take(world->registry, kTown).villagers.size()), kVillagers)
            << "the town found room for more villagers: the limit did not hold it";
    }
}

} // namespace
