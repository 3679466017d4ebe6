// What the computer seat on the standard scripts does at its population limit with its stores full: the
// sample script map staged in the third age (or the second) with a limit of 40, the seat given
// villagers and stores, its houses' room set to what the case asks; then a minute played. A town at its
// limit with gold and wood piled up lets villagers past 30 go so that soldiers take the room; one that is
// short, has room left, or is not yet in the third age keeps them. The hardest level makes room from the
// second age, down to 20.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/Players.h"
#include "sim/match/Cheats.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kRoomSeat = 1;
constexpr int kRoomLimit = 40;

struct RoomCase {
    const char* what;
    int32_t age;       // the game's starting age: 0 the first, 1 the second, 2 the third
    int gold, wood;    // the seat's stores; food stays at 100, stone at 0
    int roomLeft;      // places free under the limit once the villagers stand
    bool letsGo;       // fewer villagers after the minute than given
    int level = 3;     // the difficulty: 0 the hardest
    int kept = 30;     // villagers a town that lets some go keeps at least
};

TEST(ArmyRoom, ATownAtItsLimitWithFullStoresTradesVillagersForSoldiers) {
    const RoomCase cases[] = {
        {"third age, at the limit, gold and wood piled up", 2, 2500, 5000, 0, true},
        {"third age, at the limit, little gold", 2, 250, 5000, 0, false},
        {"third age, at the limit, no wood", 2, 2500, 100, 0, false},
        {"third age, room left under the limit", 2, 2500, 5000, 6, false},
        {"second age, at the limit, gold and wood piled up", 1, 2500, 5000, 0, false},
        // The hardest level's allowance stands for its gathering: it makes room from the second age on,
        // down to twenty villagers.
        {"the hardest, second age, at the limit, gold and wood piled up", 1, 2500, 5000, 0, true, 0, 20},
        {"the hardest, first age, at the limit, gold and wood piled up", 0, 2500, 5000, 0, false, 0, 20},
        {"the hardest, second age, at the limit, no wood", 1, 2500, 100, 0, false, 0, 20},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        Core::GameSetup setup = AIPlay::AgainstIdle(42);
        setup.starting_age = c.age;
        setup.difficulty = c.level;
        setup.population_limit = kRoomLimit;
        const auto world = AIPlay::Start(setup);
        ASSERT_TRUE(world) << "the sample game does not start";
        const AI::Census start = AI::Take(world->registry, kRoomSeat);
        const int given = 38;  // with the scout, a place short of the limit
        int more = given - static_cast<int>(start.villagers.size());
        ASSERT_GE(more, 0);
        // The door holds a few at a time: the town sends those given to work before the next come.
        for (int tries = 0; more > 0 && tries < 400; ++tries) {
            if (ECS::Cheats::Gift(world->registry, world->grid, kRoomSeat, "VMBAS") != ECS::kNull) {
                --more;
                continue;
            }
            for (int i = 0; i < 1000 / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
        }
        ASSERT_EQ(more, 0) << "the villagers could not all be given";
        ASSERT_EQ(static_cast<int>(AI::Take(world->registry, kRoomSeat).villagers.size()), given);
        ECS::Players::Player* p = ECS::Players::Find(world->registry, kRoomSeat);
        ASSERT_NE(p, nullptr);
        namespace S = ECS::Players::Slots;
        const int used = static_cast<int>(ECS::Players::Resource(*p, S::kPopulation).Whole());
        // Houses for the limit less the room the case leaves; the scout stands beside the villagers.
        ECS::Players::SetResource(*p, S::kHousing, Core::Fixed32::FromInt(kRoomLimit - c.roomLeft - used));
        ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(100));
        ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(c.wood));
        ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(c.gold));
        ECS::Players::SetResource(*p, S::kStone, Core::Fixed32::FromInt(0));
        AIPlay::PlayMinute(*world);
        const int after = static_cast<int>(AI::Take(world->registry, kRoomSeat).villagers.size());
        if (c.letsGo) {
            EXPECT_LT(after, given);
            EXPECT_GE(after, c.kept) << "a villager let go past those kept";
        } else {
            EXPECT_GE(after, given);
        }
    }
}

} // namespace
