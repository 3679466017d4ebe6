// What the computer seat on the standard scripts does at its population limit with its stores full: the
// sample script map staged in the third age (or the second) with a limit of 40, the seat given
// villagers and stores, its houses' room set to what the case asks; then played for a few of its deals. A
// town at its limit with gold and wood piled up lets villagers past 30 go so that soldiers take the room;
// one that is short, has room left, or is not yet in the third age keeps them. The hardest level makes
// room from the second age (keeping there the villagers its third age is clicked with), and with its
// stores full goes on to the third age with the villagers it has.
#include "tests/ai/play/PlayWorld.h"

#include "ai/brain/Census.h"
#include "sim/Players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr uint8_t kRoomSeat = 1;
constexpr int kRoomLimit = 40;
// A town making room lets a villager go at each deal of its 20-second spending timer, the first 20 s
// into the watch: half a minute shows whether it makes room, and a town staged two past what it keeps
// meets its floor within the four deals of a minute and a half.
constexpr int kWatchMs = 30000, kFloorWatchMs = 90000;

struct RoomCase {
    const char* what;
    int32_t age;       // the game's starting age: 0 the first, 1 the second, 2 the third
    int gold, wood;    // the seat's stores; food stays at 100, stone at 0
    int roomLeft;      // places free under the limit once the villagers stand
    bool letsGo;       // fewer villagers after the watch than given
    int level = 3;     // the difficulty: 0 the hardest
    int kept = 30;     // villagers a town that lets some go comes down to, and no further
};

struct Stage {
    int32_t age;     // the game's starting age: 0 the first, 1 the second, 2 the third
    int level;       // the difficulty: 0 the hardest
    int limit;       // the game's population limit
    int villagers;   // the seat's villagers once staged
    int roomLeft;    // places free under the limit once the villagers stand
    int food, wood, gold;  // the seat's stores; stone stays at 0
};

// The seat given its villagers, its houses' room and its stores as the stage asks; null (and a fatal
// failure) when the game does not start or the villagers cannot all be given.
std::unique_ptr<ECS::Simulation> Staged(const Stage& s) {
    Core::GameSetup setup = AIPlay::AgainstIdle(42);
    setup.starting_age = s.age;
    setup.difficulty = s.level;
    setup.population_limit = s.limit;
    auto world = AIPlay::Start(setup);
    if (!world) {
        ADD_FAILURE() << "the sample game does not start";
        return nullptr;
    }
    const bool given = AIPlay::GiveVillagers(*world, kRoomSeat, s.villagers);
    const int standing = static_cast<int>(AI::Take(world->registry, kRoomSeat).villagers.size());
    ECS::Players::Player* p = ECS::Players::Find(world->registry, kRoomSeat);
    if (!given || standing != s.villagers || p == nullptr) {
        ADD_FAILURE() << "the villagers could not all be given: " << standing << " of " << s.villagers;
        return nullptr;
    }
    namespace S = ECS::Players::Slots;
    const int used = static_cast<int>(ECS::Players::Resource(*p, S::kPopulation).Whole());
    // Houses for the limit less the room the stage leaves; the scout stands beside the villagers.
    ECS::Players::SetResource(*p, S::kHousing, Core::Fixed32::FromInt(s.limit - s.roomLeft - used));
    ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(s.food));
    ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(s.wood));
    ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(s.gold));
    ECS::Players::SetResource(*p, S::kStone, Core::Fixed32::FromInt(0));
    return world;
}

TEST(ArmyRoom, ATownAtItsLimitWithFullStoresTradesVillagersForSoldiers) {
    const RoomCase cases[] = {
        {"third age, at the limit, gold and wood piled up", 2, 2500, 5000, 0, true},
        {"third age, at the limit, little gold", 2, 250, 5000, 0, false},
        {"third age, at the limit, no wood", 2, 2500, 100, 0, false},
        {"third age, room left under the limit", 2, 2500, 5000, 6, false},
        {"second age, at the limit, gold and wood piled up", 1, 2500, 5000, 0, false},
        // The hardest level's allowance stands for its gathering: it makes room from the second age on,
        // and there keeps the 32 its third age is clicked with.
        {"the hardest, second age, at the limit, gold and wood piled up", 1, 2500, 5000, 0, true, 0, 32},
        {"the hardest, first age, at the limit, gold and wood piled up", 0, 2500, 5000, 0, false, 0},
        {"the hardest, second age, at the limit, no wood", 1, 2500, 100, 0, false, 0},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A town that makes room is staged two past its floor, so that a floor too low shows within the
        // watch; the others at 38, with the scout a place short of the limit.
        const int given = c.letsGo ? c.kept + 2 : 38, limit = c.letsGo ? given + 2 : kRoomLimit;
        const auto world = Staged({c.age, c.level, limit, given, c.roomLeft, 100, c.wood, c.gold});
        ASSERT_NE(world, nullptr);
        // Counted each second: a town short of its goal may train one back after letting one go.
        int after = given, fewest = given;
        const int watch = c.letsGo ? kFloorWatchMs : kWatchMs;
        for (int second = 0; second < watch / 1000; ++second) {
            for (int i = 0; i < 1000 / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
            after = static_cast<int>(AI::Take(world->registry, kRoomSeat).villagers.size());
            fewest = std::min(fewest, after);
        }
        if (c.letsGo) {
            EXPECT_LT(after, given);
            EXPECT_EQ(fewest, c.kept) << "not down to the villagers kept, or past them";
        } else {
            EXPECT_GE(fewest, given) << "a villager let go";
        }
    }
}

// The third age is clicked once the town has its villagers; a town at its limit, its room taken by the
// army, never gets them. The hardest, whose allowance banks there, goes on with those it has once its
// stores hold the click twice over; the levels below still wait for theirs. A level below given the
// hardest's rule goes in the same minute as the hardest (its stores and town are staged alike), so it is
// watched a minute past the hardest's click, not the whole watch.
TEST(ArmyRoom, TheHardestWithItsStoresFullGoesToTheThirdAgeWithTheVillagersItHas) {
    struct ClickCase {
        const char* what;
        int level;
        bool thirdAge;  // in the third age within the minutes played
    };
    const ClickCase cases[] = {
        {"the hardest", 0, true},
        {"the hard level", 1, false},
    };
    constexpr int kLimit = 30, kVillagers = 29, kMinutes = 8;  // the click's own number is 32
    int watch = kMinutes;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto world = Staged({1, c.level, kLimit, kVillagers, 0, 5000, 5000, 5000});
        ASSERT_NE(world, nullptr);
        int32_t age = 1;
        int m = 0;
        for (; m < watch && age < 2; ++m) {
            AIPlay::PlayMinute(*world);
            age = AI::Take(world->registry, kRoomSeat).age;
        }
        if (c.thirdAge && age == 2) watch = std::min(kMinutes, m + 1);
        EXPECT_EQ(age, c.thirdAge ? 2 : 1);
        EXPECT_LE(static_cast<int>(AI::Take(world->registry, kRoomSeat).villagers.size()), kVillagers)
            << "the town found room for more villagers: the limit did not hold it";
    }
}

} // namespace
