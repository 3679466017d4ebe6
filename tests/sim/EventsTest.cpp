/*
 * Exercises the notice log kept in a Registry. Setup creates or empties the log, BeginTick moves
 * its tick on, Emit appends a notice stamped with that tick, and Read gives the log or null when
 * there is none. The tests call Setup first, then BeginTick once per step ahead of that step's
 * notices, and each builds its own Registry, so they share no state.
 */
#include "sim/Events.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ECS;

namespace {

Events::Event Notice(Events::Kind kind, int32_t value) {
    Events::Event e;
    e.kind = kind;
    e.value = value;
    e.tick = 0xDEADBEEF;  // the log stamps its own tick
    return e;
}

TEST(Events, ANoticeCarriesTheLogTickWhateverItSays) {
    Registry r;
    Events::Setup(r);
    Events::Emit(r, Notice(Events::Kind::Died, 1));  // during the start: tick 0
    Events::BeginTick(r);
    Events::BeginTick(r);
    Events::Emit(r, Notice(Events::Kind::Trained, 2));
    const Events::Log* log = Events::Read(r);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->events.size(), 2u);
    EXPECT_EQ(log->events[0].tick, 0u);
    EXPECT_EQ(log->events[1].tick, 2u);
    EXPECT_EQ(Events::TickOf(r), 2u);
}

TEST(Events, EachNoticeIsKeptForThreeHundredTicksAfterItsOwn) {
    Registry r;
    Events::Setup(r);
    // Two notices per tick 0..399; the brute-force count of those still due is the oracle.
    std::vector<uint64_t> emitted;
    for (int i = 0; i < 2; ++i) {
        Events::Emit(r, Notice(Events::Kind::Attacked, i));
        emitted.push_back(0);
    }
    for (uint64_t step = 1; step <= 400; ++step) {
        Events::BeginTick(r);
        size_t due = 0;
        // Written as a sum because the ticks are unsigned and step - kKeptTicks would wrap in the
        // early steps. At step 400 the notices of ticks 100 to 399 are due, two each, so 600.
        for (uint64_t t : emitted) due += t + Events::kKeptTicks >= step;
        const Events::Log* log = Events::Read(r);
        ASSERT_EQ(log->events.size(), due) << "step " << step;
        ASSERT_TRUE(log->events.empty() || log->events.front().tick + Events::kKeptTicks >= step);
        if (step == 300) { EXPECT_EQ(log->events.front().tick, 0u); }  // nothing dropped yet
        if (step == 301) { EXPECT_EQ(log->events.front().tick, 1u); }  // only the start's notices gone
        for (int i = 0; i < 2; ++i) {
            Events::Emit(r, Notice(Events::Kind::Attacked, i));
            emitted.push_back(step);
        }
    }
}

TEST(Events, AReaderTakesTheNoticesAfterItsLastTick) {
    Registry r;
    Events::Setup(r);
    for (int t = 1; t <= 5; ++t) {
        Events::BeginTick(r);
        Events::Emit(r, Notice(Events::Kind::BuildingFinished, t));
    }
    auto seen = [&](uint64_t last) {
        std::vector<int32_t> values;
        // Strictly later, so a reader that remembers tick 4 gets nothing more from tick 4, even a
        // notice added after it read. With last at 0, notices emitted before the first BeginTick
        // are left out too.
        for (const Events::Event& e : Events::Read(r)->events)
            if (e.tick > last) values.push_back(e.value);
        return values;
    };
    EXPECT_EQ(seen(4), std::vector<int32_t>{5});
    EXPECT_TRUE(seen(5).empty());
    EXPECT_EQ(seen(0).size(), 5u);
}

TEST(Events, SetupEmptiesTheLogAndWithoutOneNothingHappens) {
    Registry r;
    // Without Setup these calls must neither fail nor create a log, which the null from Read
    // confirms.
    Events::BeginTick(r);
    Events::Emit(r, Notice(Events::Kind::PlayerOut, 1));
    EXPECT_EQ(Events::Read(r), nullptr);
    EXPECT_EQ(Events::TickOf(r), 0u);

    Events::Setup(r);
    Events::BeginTick(r);
    Events::Emit(r, Notice(Events::Kind::PlayerOut, 1));
    Events::Setup(r);
    ASSERT_NE(Events::Read(r), nullptr);
    EXPECT_EQ(Events::Read(r)->tick, 0u);
    EXPECT_TRUE(Events::Read(r)->events.empty());
}

TEST(Events, AFreshNoticeNamesNothing) {
    const Events::Event e;
    EXPECT_EQ(e.entity, kNull);
    EXPECT_EQ(e.other, kNull);
    EXPECT_EQ(e.value, -1);
    EXPECT_EQ(e.amount, 0);
    EXPECT_EQ(e.otherPlayer, 0);
    EXPECT_EQ(e.position, Components::Vector2D{});
    // Ties the count to the last enumerator: a kind appended after Treason stops the build here
    // once kKindCount grows with it.
    static_assert(Events::kKindCount == static_cast<int>(Events::Kind::Treason) + 1);
}

} // namespace
