// The frame every loop outside the simulation shares: its pacing (HoldFrame, at most about 120 frames a
// second) and the scripted input of "--clicks" (ScriptedClick, one step every 8 frames).
//
//   kFrameBudgetUs   the budget of one frame
//   FrameClock       the clock frames are measured on: steady, so a change of the system time never
//                    stretches or skips a frame
//   FrameTimer       the clock a game frame starts on and HoldFrame measures on, and its sleep; tests and
//                    the frame benchmark put their own
//   FrameSleepUs     what HoldFrame sleeps after a given work time
//   HoldFrame        sleeps out the rest of the budget
//   Script, g_script the scripted input steps and their process-wide position
//   ScriptedClick    the next step's two events, when one fires this frame
#pragma once

#include "app/Launch.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace HAL {
struct Window;
}

namespace App {

inline constexpr int64_t kFrameBudgetUs = 8333;

using FrameClock = std::chrono::steady_clock;

struct FrameTimer {
    FrameClock::time_point (*now)();
    // Sleeps the whole span: a signal that wakes it early sends it back to sleep for the rest.
    void (*sleep)(std::chrono::microseconds span);
};

// The steady clock and nanosleep.
extern const FrameTimer kSteadyTimer;

// Microseconds left of the budget after elapsed_ns of work, whole microseconds of the work counted; 0 once
// the budget is spent. A negative time (a clock that went back) counts as no work.
int64_t FrameSleepUs(int64_t elapsed_ns);

// Sleeps until the budget after start is spent, measured on the timer's clock.
void HoldFrame(FrameClock::time_point start, const FrameTimer& timer = kSteadyTimer);

struct Script {
    std::vector<Launch::Step> steps;  // filled once from Launch::clicks before the first loop
    uint64_t position = 0;            // the next step; never reset
    int32_t countdown = 10;           // frames until it fires
    int32_t every = 8;                // frames from one step to the next
    std::string shot;                 // a "shot:" step fired: the file its loop writes this frame
};

// Shared by every loop of the run, so a script can open a menu and go on in the game it starts.
extern Script g_script;

// On the frame a step fires: fills first and second with its events (game-frame coordinates; SDL's first
// user event for "nothing") and answers true; false otherwise, the events untouched. "move:" and "down:"
// steps also put the current window's game-pad cursor on the step's position.
bool ScriptedClick(SDL_Event& first, SDL_Event& second);

// A fired "shot:" step's picture of the frame drawn (the text record's faults with it), said as a
// screenshot is; the step forgotten. False when none was due or the file was not written.
bool ScriptedShot(HAL::Window& window);

} // namespace App
