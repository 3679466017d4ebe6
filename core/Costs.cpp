/*
 * Gathers stage timings in one static record that all the functions share. Between BeginTick and
 * EndTick each Scope adds its elapsed time to the current values, and EndTick folds these into the
 * totals and worsts. Report turns the totals into text and starts a new period.
 */
#include "core/Costs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace Core::Costs {

namespace {

constexpr const char* kNames[kPartCount] = {
    "orders", "ai", "navigation", "movement", "workers", "trade", "garrisons", "duties",
    "monks", "relics", "animals", "combat", "missiles", "mortality", "buildings", "walls",
    "production", "animation", "triggers", "victory", "vision", "fog", "other",
};

// Whole microseconds, rounded down: 1999 ns counts as 1, and a stage shorter than 1 µs adds
// nothing.
int64_t MicrosSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1000;
}

void Append(std::string& out, const char* format, auto... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text would have had, so it is capped at the 127
    // characters the buffer can hold; an encoding error, which is negative, appends nothing.
    if (n > 0) out.append(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

} // namespace

Record& Get() {
    static Record record;
    return record;
}

const char* Name(int part) { return part >= 0 && part < kPartCount ? kNames[part] : "?"; }

Scope::Scope(Part p) : part(static_cast<uint8_t>(p)), on(Get().on) {
    if (on) start = Clock::now();
}

// Adds rather than assigns, so a part timed several times in a step accumulates. A Scope opened
// inside another counts its time in both parts.
Scope::~Scope() {
    if (on && part < kPartCount) Get().current[part] += MicrosSince(start);
}

void BeginTick() {
    Record& r = Get();
    if (!r.on) return;
    // Time that a Scope added after the last EndTick is dropped here and never reaches the totals.
    std::fill(std::begin(r.current), std::end(r.current), 0);
    r.step_start = Clock::now();
}

void EndTick() {
    Record& r = Get();
    if (!r.on) return;
    for (int i = 0; i < kPartCount; ++i) {
        r.total[i] += r.current[i];
        r.worst[i] = std::max(r.worst[i], r.current[i]);
    }
    r.worst_step = std::max(r.worst_step, MicrosSince(r.step_start));
    ++r.steps;
}

void CountRoute(int64_t expansions) {
    Record& r = Get();
    if (!r.on) return;
    ++r.routes;
    r.expansions += expansions;
}

void ClearTotals() {
    Record& r = Get();
    std::fill(std::begin(r.total), std::end(r.total), 0);
    std::fill(std::begin(r.worst), std::end(r.worst), 0);
    r.worst_step = 0;
    r.steps = 0;
    r.routes = 0;
    r.expansions = 0;
}

std::string Report() {
    Record& r = Get();
    if (r.steps <= 0) return {};
    std::array<int, kPartCount> order;
    std::iota(order.begin(), order.end(), 0);
    // Costliest part first; the stable sort leaves equal totals in the order of Part.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return r.total[a] > r.total[b]; });
    const double steps = static_cast<double>(r.steps);
    const int64_t sum = std::accumulate(std::begin(r.total), std::end(r.total), int64_t{0});
    std::string out;
    // The first figure is the mean of the summed parts, not of the whole step: 5000 µs over 2
    // steps prints 2.50 ms. The worst figure is clocked from BeginTick to EndTick, so it also
    // covers time outside any Scope.
    Append(out, "[Perf] tick %.2f ms, worst %.2f:", static_cast<double>(sum) / steps / 1000.0,
           static_cast<double>(r.worst_step) / 1000.0);
    for (int part : order) {
        // Totals descend, so the first zero means the rest are zero too.
        if (r.total[part] == 0) break;
        Append(out, " %s %.2f (%.2f)", kNames[part], static_cast<double>(r.total[part]) / steps / 1000.0,
               static_cast<double>(r.worst[part]) / 1000.0);
    }
    Append(out, "; %lld routes, %lld expansions\n", static_cast<long long>(r.routes),
           static_cast<long long>(r.expansions));
    ClearTotals();
    return out;
}

} // namespace Core::Costs
