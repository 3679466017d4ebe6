// Frame pacing on the steady clock.
#include "app/Frame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>

namespace {

using App::FrameClock;
using std::chrono::microseconds;
using std::chrono::nanoseconds;

// A clock the test sets, and the sleeps asked of it.
FrameClock::time_point g_now{};
// The value -1 stands for "no sleep was asked", so a case that expects -1 proves Sleep was not
// called at all, not even with 0.
int64_t g_slept_us = -1;
FrameClock::time_point Now() { return g_now; }
void Sleep(microseconds us) { g_slept_us = us.count(); }
const App::FrameTimer kHoldFrameFake = {&Now, &Sleep};

// The budget is 8333 us and what is left of it is rounded up to whole microseconds: 2 ms of work
// leaves 6333 us, and 8'332'999 ns leaves a single nanosecond, which is slept as 1 us.
TEST(HoldFrame, SleepsOutTheBudgetOnItsClock) {
    struct Case { const char* what; int64_t work_ns; int64_t sleep_us; };
    const Case cases[] = {
        {"9 ms of work", 9'000'000, -1},
        {"2 ms of work", 2'000'000, 6333},
        {"just under the budget", 8'332'999, 1},
        {"exactly the budget", 8'333'000, -1},
        {"no work", 0, 8333},
        {"the clock stepped back 5 s", -5'000'000'000, 8333},  // as no work: never more than one budget
    };
    for (const Case& c : cases) {
        // Starting an hour past the epoch keeps the clock positive in the case that steps it back
        // 5 s.
        const FrameClock::time_point start = FrameClock::time_point{} + std::chrono::hours(1);
        g_now = start + nanoseconds(c.work_ns);
        g_slept_us = -1;
        App::HoldFrame(start, kHoldFrameFake);
        EXPECT_EQ(g_slept_us, c.sleep_us) << c.what;
    }
}

std::atomic<int> g_signals{0};
void OnAlarm(int) { g_signals.fetch_add(1, std::memory_order_relaxed); }

TEST(HoldFrame, SignalsDoNotCutTheSleepShort) {
    struct sigaction act{}, old{};
    act.sa_handler = &OnAlarm;
    sigemptyset(&act.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &act, &old), 0);
    // The alarm fires every 200 us, some forty times within one budget of 8333 us, so a sleep that
    // ended at the first signal would come out far too short.
    itimerval storm{}, was{};
    storm.it_interval.tv_usec = 200;
    storm.it_value.tv_usec = 200;
    ASSERT_EQ(setitimer(ITIMER_REAL, &storm, &was), 0);
    g_signals = 0;
    int64_t shortest = INT64_MAX;
    for (int frame = 0; frame < 5; ++frame) {
        const FrameClock::time_point start = FrameClock::now();
        App::HoldFrame(start);
        shortest = std::min<int64_t>(shortest,
                                     std::chrono::duration_cast<microseconds>(FrameClock::now() - start).count());
    }
    // A zero timer value disarms the alarm. This comes before the old handler is put back, because
    // the default action of SIGALRM would end the test process.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_GT(g_signals.load(), 5);  // the storm did reach the sleeps
    EXPECT_GE(shortest, App::kFrameBudgetUs);
}

} // namespace
