// A second-age town at the default level with no barracks, food piled up and its wood to come from the
// cutters: a town struck in the first age whose striker has no army left puts that wood by for its
// barracks, whose militia want none of it, rather than spending it on houses and fields as it comes;
// and once the barracks stands, its food goes to militia before the third age's saving; with gold
// banked, its miners go to the wood and food it is short of.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "sim/BuildingService.h"
#include "sim/Components.h"
#include "sim/Players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

namespace C = ECS::Components;

constexpr uint8_t kSeat = 1;
constexpr int32_t kBarracks = 12;
constexpr int kVillagers = 26;
constexpr std::size_t kCounterGoal = 25;  // the scripts' gl-counter: 1 once struck in the first age
constexpr int kMinutes = 6;
constexpr int32_t kMilitia = 74, kHouse = 70;
constexpr int kSavingVillagers = 34;  // past the villagers the third age's food is put by from
constexpr int kMilitiaMinutes = 10;
constexpr int kMilitiaWanted = 4;
constexpr int32_t kRange = 87, kPalisade = 72;
constexpr int kWallMinutes = 8;
constexpr int kMinerMinutes = 3;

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

// A second-age town of `villagers` at the default level beside an idle seat, its beaten-strike mark set
// to `counter`; null, with a failure, when it cannot be staged.
std::unique_ptr<ECS::Simulation> MarkedTown(uint32_t seed, int villagers, int32_t counter) {
    Core::GameSetup setup = AIPlay::AgainstIdle(seed);
    setup.starting_age = 1;
    setup.difficulty = 3;
    auto world = AIPlay::Start(setup);
    AI::Brains* brains = world ? world->registry.Ctx().Find<AI::Brains>() : nullptr;
    if (!brains || !ECS::Players::Find(world->registry, kSeat) || !AIPlay::GiveVillagers(*world, kSeat, villagers)) {
        ADD_FAILURE() << "the town could not be staged";
        return nullptr;
    }
    for (AI::Brain& b : brains->brains)
        if (b.seat == kSeat) b.mind.goals[kCounterGoal] = counter;
    return world;
}

// Militia the town has trained by `minutes`, its barracks built first; -1 when the town cannot be staged
// or builds no barracks. The town is big enough to put food by for the third age.
int MilitiaAfter(int counter, uint32_t seed, int minutes, std::string& seen) {
    const auto world = MarkedTown(seed, kSavingVillagers, counter);
    if (!world) return -1;
    ECS::Players::Player* p = ECS::Players::Find(world->registry, kSeat);
    namespace S = ECS::Players::Slots;
    ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(200));
    int m = 0;
    for (; m < minutes && !HasBarracks(*world); ++m) AIPlay::PlayMinute(*world);
    if (!HasBarracks(*world)) return -1;
    // Food enough for the saving and for militia, not for both.
    ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(400));
    ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(400));
    int militia = 0;
    for (; m < minutes; ++m) {
        AIPlay::PlayMinute(*world);
        const AI::Census c = AI::Take(world->registry, kSeat);
        militia = 0;
        for (ECS::Entity e : c.military)
            if (world->registry.Has<C::Identity>(e) && world->registry.Get<C::Identity>(e).unit == kMilitia) ++militia;
        seen += " " + std::to_string(militia) + "/" + std::to_string(c.stock[0]);
    }
    return militia;
}

TEST(BeatenStrike, ItsFoodGoesToMilitiaBeforeTheThirdAgesSaving) {
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string marked, calm;
        const int beaten = MilitiaAfter(1, seed, kMilitiaMinutes, marked);
        const int unmarked = MilitiaAfter(0, seed, kMilitiaMinutes, calm);
        EXPECT_GE(beaten, kMilitiaWanted) << "militia/food by minute:" << marked;
        EXPECT_LT(unmarked, kMilitiaWanted) << "an unmarked town trains militia too; militia/food by minute:" << calm;
    }
}

// An enemy building raised by our town centre marks the town as struck in the second age, so that its
// barracks and militia come before the army that follows the towers; not in the first age, whose own
// strike rules hold, and not without one.
TEST(BeatenStrike, AnEnemyBuildingInTheTownMarksItInTheSecondAge) {
    struct Case {
        const char* name;
        int32_t age;
        bool enemyHouse;
        int32_t marked;
    };
    const Case cases[] = {
        {"second age, an enemy house by the centre", 1, true, 2},
        {"second age, none", 1, false, 0},
        {"first age, an enemy house by the centre", 0, true, 0},
    };
    for (const Case& c : cases) {
        Core::GameSetup setup = AIPlay::AgainstIdle(1);
        setup.starting_age = c.age;
        setup.difficulty = 3;
        const auto world = AIPlay::Start(setup);
        AI::Brains* brains = world ? world->registry.Ctx().Find<AI::Brains>() : nullptr;
        ASSERT_TRUE(brains) << c.name;
        if (c.enemyHouse) {
            const AI::Census town = AI::Take(world->registry, kSeat);
            const int x = static_cast<int>(town.home.x.raw >> 32), y = static_cast<int>(town.home.y.raw >> 32);
            ASSERT_NE(ECS::Buildings::Place(world->registry, world->grid, kHouse, 2, x + 6, y, true), ECS::kNull) << c.name;
        }
        AIPlay::PlayMinute(*world);
        int32_t goal = -1;
        for (const AI::Brain& b : brains->brains)
            if (b.seat == kSeat) goal = b.mind.goals[kCounterGoal];
        EXPECT_EQ(goal, c.marked) << c.name;
    }
}

// Walls wait for the barracks in a town whose strike was beaten: with two ranges and no barracks the
// ring's wood, as it came, kept the barracks and the militia that end the striker from it for minutes.
// A town not marked walls as ever, which shows the staging brings the ring on.
int32_t Palisades(const ECS::Simulation& world) {
    int32_t n = 0;
    world.registry.View<C::Owner, C::Identity>().Each([&](ECS::Entity, const C::Owner& o, const C::Identity& id) {
        if (o.player == kSeat && id.unit == kPalisade) ++n;
    });
    return n;
}

TEST(BeatenStrike, ItsWallWaitsForTheBarracks) {
    for (uint32_t seed : {1u, 2u})
        for (const int32_t counter : {2, 0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (counter == 2 ? ", marked" : ", unmarked"));
            const auto world = MarkedTown(seed, kVillagers, counter);
            ASSERT_TRUE(world);
            ECS::Players::Player* p = ECS::Players::Find(world->registry, kSeat);
            const AI::Census town = AI::Take(world->registry, kSeat);
            const int x = static_cast<int>(town.home.x.raw >> 32), y = static_cast<int>(town.home.y.raw >> 32);
            int ranges = 0;
            for (const auto& [dx, dy] : {std::pair{8, 8}, {-8, 8}, {8, -8}, {-8, -8}, {10, 0}, {-10, 0}})
                if (ranges < 2 && ECS::Buildings::Place(world->registry, world->grid, kRange, kSeat, x + dx, y + dy, true) != ECS::kNull)
                    ++ranges;
            ASSERT_EQ(ranges, 2);
            namespace S = ECS::Players::Slots;
            ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(600));
            ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(100));
            ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(200));
            std::string seen;
            int32_t walledAt = 0, barracksAt = 0;
            for (int m = 1; m <= kWallMinutes && walledAt == 0; ++m) {
                AIPlay::PlayMinute(*world);
                const int32_t pieces = Palisades(*world);
                const bool barracks = HasBarracks(*world);
                seen += " " + std::to_string(pieces) + (barracks ? "b" : "");
                if (barracks && barracksAt == 0) barracksAt = m;
                if (pieces > 0) walledAt = m;
            }
            if (counter == 2) {
                EXPECT_GT(barracksAt, 0) << "no barracks; palisades by minute:" << seen;
                EXPECT_TRUE(walledAt == 0 || (barracksAt > 0 && barracksAt <= walledAt)) << "palisades by minute:" << seen;
            } else {
                EXPECT_GT(walledAt, 0) << "the unmarked town never walls: the staging shows nothing; by minute:" << seen;
                EXPECT_TRUE(walledAt < barracksAt || barracksAt == 0) << "the unmarked town had its barracks first; by minute:" << seen;
            }
        }
}

// Villagers of the seat gathering gold (going to it, at it or carrying it).
int Miners(const ECS::Simulation& world) {
    int n = 0;
    for (ECS::Entity v : AI::Take(world.registry, kSeat).villagers) {
        const C::Worker* w = world.registry.TryGet<C::Worker>(v);
        n += w && w->state >= 1 && w->state <= 3 && w->kind == static_cast<uint8_t>(Core::ResourceType::Gold) ? 1 : 0;
    }
    return n;
}

// A struck second-age town with gold banked has no use for more of it: a beaten rusher stood fifteen
// minutes longer while three of our villagers cut wood and five mined. Gold short, or no strike, and
// it mines as before.
TEST(BeatenStrike, AStruckTownWithGoldBankedPutsItsMinersOnWoodAndFood) {
    struct Case {
        const char* name;
        int32_t counter;
        int gold;
        bool mines;
    };
    const Case cases[] = {
        {"struck, 600 gold", 1, 600, false},
        {"its striker beaten, 600 gold", 2, 600, false},
        {"never struck", 0, 600, true},
        {"struck, 100 gold", 1, 100, true},
    };
    for (uint32_t seed : {1u, 2u})
        for (const Case& c : cases) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + c.name);
            const auto world = MarkedTown(seed, kVillagers, c.counter);
            ASSERT_TRUE(world);
            ECS::Players::Player* p = ECS::Players::Find(world->registry, kSeat);
            namespace S = ECS::Players::Slots;
            ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(100));
            ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(0));
            ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(c.gold));
            std::string seen;
            int most = 0;
            for (int m = 1; m <= kMinerMinutes; ++m) {
                AIPlay::PlayMinute(*world);
                const int miners = Miners(*world);
                most = m > 1 ? std::max(most, miners) : most;
                seen += " " + std::to_string(miners);
            }
            if (c.mines) EXPECT_GT(most, 0) << "no miner after the first minute; miners by minute:" << seen;
            else EXPECT_EQ(most, 0) << "miners by minute:" << seen;
        }
}

} // namespace
