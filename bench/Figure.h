// The line a benchmark prints where its columns could be read for its goal's figure and are not it (a
// Time column that waits on the driver's raster threads, a CPU column that counts the set-up, a main
// thread's CPU that holds the driver's share): which counter the goal is read from, its value, the goal
// and whether it holds.
#pragma once

#include <time.h>

#include <cstdio>
#include <string>

namespace Bench {

struct Figure {
    std::string what;     // the row: "order step, 2000 spearmen, one thread"
    std::string counter;  // where it is read: "Time (thread_ms)"
    double value = 0;
    double goal = 0;
    const char* unit = "ms";
    std::string beside;   // what the misleading column holds instead, if any
};

// Two places, four below 0.1 (a minimap between steps is some microseconds of its 0.5 ms), none from 100.
inline std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", value >= 100 ? 0 : value >= 0.1 ? 2 : 4, value);
    return text;
}

inline bool Holds(const Figure& f) { return f.value <= f.goal; }

// "figure: ..." for a benchmark's label, which names its row already.
inline std::string FigureLabel(const Figure& f) {
    std::string line = "figure: " + f.counter + " " + Shown(f.value) + " " + f.unit + ", goal " + Shown(f.goal) + ": " +
                       (Holds(f) ? "holds" : "misses");
    if (!f.beside.empty()) line += " (" + f.beside + ")";
    return line;
}

inline void SayFigure(const Figure& f) { std::fprintf(stderr, "[Bench] %s: %s\n", f.what.c_str(), FigureLabel(f).c_str()); }

// The calling thread's processor time, for a figure the CPU column gives only after the run.
inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace Bench
