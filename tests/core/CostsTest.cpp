/*
 * Checks the record of what each part of a tick costs. With the switch on, a tick runs from
 * BeginTick to EndTick, the Scopes between them time their parts, and CountRoute adds to the route
 * counters. Report turns the sums into one line of text and clears them. All of it lives in the
 * one record behind Get(), which the fixture resets around each test.
 */
#include "core/Costs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace Core::Costs;

// The record is process-wide: every case starts from zero with the switch off, and leaves it so.
struct CostsTest : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // ClearTotals is followed by a separate fill of current, so that no time from a tick in
    // progress reaches the next test.
    static void Reset() {
        Get().on = 0;
        ClearTotals();
        std::fill(std::begin(Get().current), std::end(Get().current), 0);
    }
    // sleep_for waits at least the time given, so a scope around it measures 2000 microseconds or
    // more. A test can rely on that lower bound but on no upper one.
    static void Busy() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
};

// Valid parts are 0 to 22; a number on either side gives "?" instead of reading outside the names.
TEST_F(CostsTest, NamesOfTheParts) {
    EXPECT_STREQ(Name(0), "orders");
    EXPECT_STREQ(Name(static_cast<int>(Part::Missiles)), "missiles");
    EXPECT_STREQ(Name(22), "other");
    EXPECT_STREQ(Name(23), "?");
    EXPECT_STREQ(Name(-1), "?");
}

TEST_F(CostsTest, OffMeansNothingIsCounted) {
    BeginTick();
    { Scope s(Part::Orders); Busy(); }
    CountRoute(10);
    EndTick();
    const Record& r = Get();
    EXPECT_EQ(r.steps, 0);
    EXPECT_EQ(r.current[0], 0);
    EXPECT_EQ(r.total[0], 0);
    EXPECT_EQ(r.routes, 0);
    EXPECT_EQ(Report(), "");
}

// The switch is off when the scope begins and on again when it ends. The scope must go by its
// beginning, as it has no start time to measure from.
TEST_F(CostsTest, AScopeBegunWhileOffAddsNothing) {
    Get().on = 1;
    BeginTick();
    Get().on = 0;
    {
        Scope s(Part::Combat);
        Get().on = 1;
        Busy();
    }
    EndTick();
    EXPECT_EQ(Get().total[static_cast<int>(Part::Combat)], 0);
    EXPECT_EQ(Get().steps, 1);
}

TEST_F(CostsTest, OneStepOfOrdersReportsOrdersAlone) {
    Get().on = 1;
    BeginTick();
    { Scope s(Part::Orders); Busy(); }
    CountRoute(12);
    CountRoute(30);
    EndTick();
    const Record& r = Get();
    EXPECT_GE(r.total[0], 2000);
    // After a single step the worst time and the sum are the same figure.
    EXPECT_EQ(r.worst[0], r.total[0]);
    EXPECT_GE(r.worst_step, r.total[0]);
    const std::string report = Report();
    EXPECT_EQ(report.rfind("[Perf] tick ", 0), 0u) << report;
    EXPECT_NE(report.find(": orders "), std::string::npos) << report;
    // Parts that took no time are left out of the text.
    EXPECT_EQ(report.find("ai"), std::string::npos) << report;
    EXPECT_NE(report.find("; 2 routes, 42 expansions\n"), std::string::npos) << report;
    // The report starts the counters again; the switch stays.
    EXPECT_EQ(Get().steps, 0);
    EXPECT_EQ(Get().total[0], 0);
    EXPECT_EQ(Get().routes, 0);
    EXPECT_EQ(Get().on, 1);
    EXPECT_EQ(Report(), "");
}

// Times are in microseconds and printed as milliseconds per step: movement is 3000 / 2 = 1.50,
// vision 1000 / 2 = 0.50, and the tick their sum, 2.00. Worst times and route counts are not
// divided. The switch is off here, so it is the step count that decides whether there is anything
// to report.
TEST_F(CostsTest, ReportTextAndOrder) {
    Record& r = Get();
    r.steps = 2;
    r.total[static_cast<int>(Part::Vision)] = 1000;
    r.worst[static_cast<int>(Part::Vision)] = 600;
    r.total[static_cast<int>(Part::Movement)] = 3000;
    r.worst[static_cast<int>(Part::Movement)] = 2000;
    r.worst_step = 2500;
    r.routes = 3;
    r.expansions = 40;
    EXPECT_EQ(Report(), "[Perf] tick 2.00 ms, worst 2.50: movement 1.50 (2.00) vision 0.50 (0.60); 3 routes, 40 expansions\n");
}

} // namespace
