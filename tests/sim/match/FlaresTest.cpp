/*
 * Checks how long a signal flare lasts and when it leaves the log. Lifetime comes from a unit's
 * stored amount divided by its decay, with 7000 ms where that cannot be worked out. Setup must run
 * before Add, which stamps the current tick and drops expired flares before appending.
 */
#include "sim/Flares.h"

#include "sim/Events.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

namespace {

using Core::Fixed32;
using ECS::Registry;
namespace F = ECS::Flares;

// Unit 5 "FLARE": 2 units of kind 12 at 0.5 a second; 6: no decay; 7: no storage of kind 12;
// 8 "FLARE4": kind 12 in its third entry, 1 at 0.3 a second; 9: a third entry beyond its count.
const char* kUnits = R"(
    "5": {"decay": 0.5, "storage": [[12, 2.0, 0]]},
    "6": {"storage": [[12, 2.0, 0]]},
    "7": {"decay": 1.0, "storage": [[0, 5.0, 0], [3, 4.0, 1]]},
    "8": {"decay": 0.3, "storage": [[0, 5.0, 0], [1, 1.0, 0], [12, 1.0, 0]]},
    "9": {"decay": 1e-3, "storage": [[12, 2000000.0, 0]]})";

class Flares : public testing::Test {
protected:
    // The rules and names are built before Attach hands the finished data to the registry, where
    // Setup looks for the unit named FLARE.
    void SetUp() override {
        tables.Rules(kUnits);
        tables.Names(R"("5": {"id": 5, "name": "FLARE"}, "8": {"id": 8, "name": "FLARE4"})");
        SimTest::Attach(r, nullptr, tables.Data());
    }
    SimTest::Built tables;
    Registry r;
};

TEST_F(Flares, LifetimeFromTheRulesDecay) {
    struct Case {
        const char* what;
        int32_t unit;
        int32_t ms;
    };
    const Case cases[] = {
        {"2 units at 0.5 a second", 5, 4000},
        {"no decay", 6, 7000},
        {"no storage of kind 12", 7, 7000},
        {"third entry; the quotient truncated", 8, 3333},
        {"no rules", 404, 7000},
        {"a lifetime beyond 32 bits is held to the largest", 9, INT32_MAX},
    };
    const std::shared_ptr<const ECS::Data> data = tables.Data();
    // 2 / 0.5 is 4 s, or 4000 ms, and 1 / 0.3 is 3333.3 ms, cut to 3333. For unit 9, 2,000,000 /
    // 0.001 s is about 2 x 10^12 ms, which has to be capped before it is narrowed to 32 bits.
    for (const Case& c : cases) EXPECT_EQ(F::Lifetime(*data, c.unit), c.ms) << c.what;
}

TEST_F(Flares, SetupTakesTheFlareUnitsLifetime) {
    EXPECT_EQ(F::Read(r), nullptr);
    EXPECT_FALSE(F::Add(r, F::Flare{})) << "no log, no flare";
    F::Setup(r);
    ASSERT_NE(F::Read(r), nullptr);
    EXPECT_EQ(F::Read(r)->lifetime, 4000);
    EXPECT_TRUE(F::Read(r)->flares.empty());
    tables.Names("");
    SimTest::Attach(r, nullptr, tables.Data());
    // Setup works the lifetime out once and stores it, so it has to run again after new data is
    // attached.
    F::Setup(r);
    EXPECT_EQ(F::Read(r)->lifetime, 7000) << "a missing FLARE unit gives 7000 ms";
}

TEST_F(Flares, LiveFromItsStartTickForItsLifetime) {
    const F::Flare flare{.start = 100, .player = 1, .players = 0b10, .position = {}, .lifetime = 7000, .radius = 0};
    EXPECT_FALSE(F::Live(flare, 99));
    EXPECT_TRUE(F::Live(flare, 100));
    // A tick is 16 ms: at age 437 the flare has had 6992 ms, at age 438 it has had 7008.
    EXPECT_TRUE(F::Live(flare, 537));
    EXPECT_FALSE(F::Live(flare, 538));
    // This age times 16 does not fit 64 bits; a wrapped product must not make the flare live
    // again.
    EXPECT_FALSE(F::Live(flare, UINT64_MAX));
    EXPECT_FALSE(F::Live(F::Flare{.start = 0, .player = 1, .players = 2, .position = {}, .lifetime = 0, .radius = 0}, 0)) << "no lifetime";
    EXPECT_FALSE(F::Live(F::Flare{.start = 0, .player = 1, .players = 2, .position = {}, .lifetime = -5, .radius = 0}, 0));
}

TEST_F(Flares, AddingDropsTheExpiredFirst) {
    // The event log keeps the tick that Add stamps, so it is set up first.
    ECS::Events::Setup(r);
    F::Setup(r);
    F::Flare shortOne{.start = 999, .player = 1, .players = 0b10, .position = {}, .lifetime = 32, .radius = 0};  // two ticks; the start is stamped by Add
    F::Flare longOne{.start = 999, .player = 2, .players = 0b100, .position = {}, .lifetime = 7000, .radius = 3};
    ASSERT_TRUE(F::Add(r, shortOne));
    ASSERT_TRUE(F::Add(r, longOne));
    EXPECT_EQ(F::Read(r)->flares.size(), 2u);
    EXPECT_EQ(F::Read(r)->flares[0].start, 0u);
    // Two ticks are 32 ms, exactly the short flare's lifetime, and the end is exclusive.
    ECS::Events::BeginTick(r);
    ECS::Events::BeginTick(r);
    ASSERT_TRUE(F::Add(r, shortOne));
    ASSERT_EQ(F::Read(r)->flares.size(), 2u) << "the first short flare expired at tick 2";
    // The long flare moves to the front and the new one follows it, so order of arrival is kept.
    EXPECT_EQ(F::Read(r)->flares[0].player, 2);
    EXPECT_EQ(F::Read(r)->flares[1].start, 2u);
    EXPECT_EQ(F::Read(r)->flares[1].players, 0b10);
}

} // namespace
