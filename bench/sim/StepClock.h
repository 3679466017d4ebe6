// The processor time a step costs: the stepping thread's own, and with it the pool's threads (all of the
// process's, since nothing else runs in a benchmark during a step). Both count only while a thread runs,
// so a busy machine slows them less than the clock on the wall.
#pragma once

#include <time.h>

namespace Bench {

inline double MicrosOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct StepTime {
    double thread = 0;  // µs of the stepping thread
    double all = 0;     // µs of the stepping thread and the pool's threads
};

// Times f() on both clocks.
template <class F>
StepTime TimeStep(F&& f) {
    const double thread = MicrosOf(CLOCK_THREAD_CPUTIME_ID), all = MicrosOf(CLOCK_PROCESS_CPUTIME_ID);
    f();
    return {MicrosOf(CLOCK_THREAD_CPUTIME_ID) - thread, MicrosOf(CLOCK_PROCESS_CPUTIME_ID) - all};
}

} // namespace Bench
