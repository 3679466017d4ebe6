// Wood put by that nothing can spend: an island town in the third age with no gold (its rams' wood put
// by, which they cannot pay for) holds all but a little of its wood in the escrow. What is put by must
// still pay for the market that sells the wood for gold; a town that cannot afford one even with it
// builds none, and one with gold leaves the wood where it lies.
#include "tests/ai/play/PlayWorld.h"

#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "sim/Players.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t kSeat = 1;
constexpr int32_t kMarket = 84;
constexpr int kWatchMs = 90000;

struct PutByCase {
    const char* what;
    int villagers;   // the market waits for 26
    int wood, putBy, gold;
    bool built;      // a market site (finished or not) after the watch
};

bool HasSite(const ECS::Simulation& world, int32_t unit) {
    for (const AI::Census::Site& s : AI::Take(world.registry, kSeat).sites)
        if (s.unit == unit) return true;
    return false;
}

TEST(PutBy, AGoldlessTownBuildsItsMarketWithTheWoodPutBy) {
    const PutByCase cases[] = {
        {"no gold, the wood put by", 30, 1000, 950, 0, true},
        {"no gold, too little even with what is put by", 30, 150, 140, 0, false},
        // Gold on hand: the wood stays put by for what it was put by for.
        {"gold on hand, the wood put by", 30, 1000, 950, 500, false},
    };
    for (const PutByCase& c : cases) {
        SCOPED_TRACE(c.what);
        Core::GameSetup setup = AIPlay::AgainstIdle(42);
        setup.map_script = "Islands";
        setup.starting_age = 2;
        setup.difficulty = 3;
        const auto world = AIPlay::Start(setup);
        ASSERT_NE(world, nullptr);
        ECS::Players::Player* p = ECS::Players::Find(world->registry, kSeat);
        AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(brains, nullptr);
        namespace S = ECS::Players::Slots;
        // Nothing to build with while the villagers come, or the starting wood builds the market.
        ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(0));
        ASSERT_TRUE(AIPlay::GiveVillagers(*world, kSeat, c.villagers));
        ASSERT_FALSE(HasSite(*world, kMarket)) << "the town has one before it is staged";
        ECS::Players::SetResource(*p, S::kFood, Core::Fixed32::FromInt(100));
        ECS::Players::SetResource(*p, S::kWood, Core::Fixed32::FromInt(c.wood));
        ECS::Players::SetResource(*p, S::kGold, Core::Fixed32::FromInt(c.gold));
        ECS::Players::SetResource(*p, S::kStone, Core::Fixed32::FromInt(0));
        for (AI::Brain& b : brains->brains) {
            if (b.seat != kSeat) continue;
            b.mind.escrow[1] = c.putBy;
            b.mind.stockBaseline = AI::Take(world->registry, kSeat).stock;
        }
        for (int i = 0; i < kWatchMs / ECS::kStepMs; ++i) world->Update(ECS::kStepMs);
        EXPECT_EQ(HasSite(*world, kMarket), c.built);
    }
}

} // namespace
