// Core::Costs — wall-clock timing of the simulation step's stages, switched on by "--perf". It reads the
// steady clock and nothing else, and changes nothing in the world, so the step stays deterministic either
// way. With the switch off every operation returns at once. Main thread only; the record is unguarded.
//
//   Part, Name     the 23 timed parts
//   Record, Get    the process-wide totals (whole microseconds)
//   Scope          times one stage into the step under way
//   BeginTick, EndTick, CountRoute, ClearTotals
//   Report         the "[Perf] tick" line, which restarts the totals
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Core::Costs {

enum class Part : uint8_t {
    Orders, Ai, Navigation, Movement, Workers, Trade, Garrisons, Duties, Monks, Relics, Animals, Combat,
    Missiles, Mortality, Buildings, Walls, Production, Animation, Triggers, Victory, Vision, Fog, Other,
};
inline constexpr int kPartCount = 23;

using Clock = std::chrono::steady_clock;

struct Record {
    uint8_t on = 0;
    int64_t total[kPartCount] = {};    // µs over the counted steps
    int64_t worst[kPartCount] = {};    // µs, the largest single step
    int64_t worst_step = 0;            // µs, the longest whole step
    int64_t steps = 0;
    int64_t routes = 0;                // route searches while on
    int64_t expansions = 0;            // their node expansions
    int64_t current[kPartCount] = {};  // µs of the step under way
    Clock::time_point step_start{};
};

// The process-wide record; off at first use.
Record& Get();

// "orders" .. "other"; "?" outside 0..22.
const char* Name(int part);

// Adds the time from construction to destruction to its part of the step under way, only when the switch
// was on at construction.
struct Scope {
    uint8_t part;
    uint8_t on;
    Clock::time_point start{};

    explicit Scope(Part p);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Start of a step: clears the current values and notes the clock (when on).
void BeginTick();
// End of a step: folds the current values into totals and worsts, the step into worst_step and steps (when on).
void EndTick();
// One route search with its node expansions (when on).
void CountRoute(int64_t expansions);
// Totals, worsts, worst step, steps, routes and expansions to 0; the switch is kept.
void ClearTotals();

// The report line (ending in a newline) from the totals, which then start again from 0; empty, with
// nothing cleared, when no step has been counted.
std::string Report();

} // namespace Core::Costs
