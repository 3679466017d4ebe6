/*
 * Paces the loops and feeds them scripted input. HoldFrame reads the timer's clock, asks
 * FrameSleepUs what is left and sleeps through that same timer, so a substitute timer governs
 * both. ScriptedClick advances the shared g_script by one count per call; a step that wants a
 * picture only leaves its file name there, and ScriptedShot takes it up once the frame is drawn. A
 * loop therefore calls ScriptedClick first and ScriptedShot later in the same frame.
 */
#include "app/Frame.h"

#include "platform/Clock.h"
#include "platform/Window.h"
#include "ui/TextRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

namespace App {

namespace {

FrameClock::time_point SteadyNow() { return FrameClock::now(); }

void Nap(std::chrono::microseconds span) {
    if (span.count() <= 0) return;
    timespec want{};
    want.tv_sec = static_cast<time_t>(span.count() / 1000000);
    // The remainder stays below one second, as nanosleep demands: 1500000 microseconds become 1 s
    // and 500000000 ns.
    want.tv_nsec = static_cast<long>(span.count() % 1000000 * 1000);
    timespec left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

void Nothing(SDL_Event& e) {
    // SDL_Event is a union, so clearing all of it leaves no bytes of an earlier event behind.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_USEREVENT;
}

// The keyboard's own map when SDL's video has started; before that (a run without a window) the key's
// name, which gives the scancode of the usual layout.
SDL_Scancode ScancodeOf(SDL_Keycode key) {
    const SDL_Scancode mapped = SDL_GetScancodeFromKey(key);
    return mapped != SDL_SCANCODE_UNKNOWN ? mapped : SDL_GetScancodeFromName(SDL_GetKeyName(key));
}

} // namespace

const FrameTimer kSteadyTimer = {&SteadyNow, &Nap};

Script g_script;

int64_t FrameSleepUs(int64_t elapsed_ns) {
    elapsed_ns = std::max<int64_t>(elapsed_ns, 0);
    const int64_t elapsed_us = elapsed_ns / 1000;
    // Work of 8332999 ns counts as 8332 and leaves 1 microsecond to sleep; 8333000 ns leaves none.
    if (elapsed_us >= kFrameBudgetUs) return 0;
    return kFrameBudgetUs - elapsed_us;
}

void HoldFrame(FrameClock::time_point start, const FrameTimer& timer) {
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(timer.now() - start).count();
    const int64_t us = FrameSleepUs(elapsed);
    if (us > 0) timer.sleep(std::chrono::microseconds(us));
}

bool ScriptedClick(SDL_Event& first, SDL_Event& second) {
    Script& s = g_script;
    if (s.position >= s.steps.size()) return false;
    // From the initial 10 the first step fires on the tenth call; the count stands still once the
    // steps are used up.
    if (--s.countdown > 0) return false;
    s.countdown = std::max<int32_t>(s.every, 1);
    // The position moves on before the step acts, so a shot or wait step is used up too, although
    // it answers false.
    const Launch::Step& step = s.steps[s.position++];
    if (!step.shot.empty()) {
        s.shot = step.shot;
        return false;
    }
    if (step.wait != 0) {
        HAL::Clock::Skip(step.wait);
        return false;
    }
    std::memset(&first, 0, sizeof first);
    // Steps with a single event leave this filler in second, so the caller can pass on both
    // without asking which are real.
    Nothing(second);
    auto point_at = [&](int32_t x, int32_t y) {
        if (!HAL::g_main) return;
        HAL::g_main->scripted_pointer = 1;
        HAL::g_main->scripted_x = x;
        HAL::g_main->scripted_y = y;
    };
    auto button = [&](SDL_Event& e, uint32_t type) {
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = step.button;
        e.button.x = step.x;
        e.button.y = step.y;
    };
    if (!step.text.empty()) {
        first.type = SDL_TEXTINPUT;
        // Text too long for SDL's fixed buffer is cut at a byte count that leaves room for the
        // terminator.
        const size_t n = std::min(step.text.size(), sizeof first.text.text - 1);
        std::memcpy(first.text.text, step.text.data(), n);
        first.text.text[n] = '\0';
    } else if (step.key != 0) {
        first.type = SDL_KEYDOWN;
        first.key.keysym.sym = step.key;
        first.key.keysym.scancode = ScancodeOf(step.key);
        first.key.keysym.mod = step.modifiers;
        first.key.state = SDL_PRESSED;
        second = first;
        second.type = SDL_KEYUP;
        second.key.state = SDL_RELEASED;
    } else if (step.move) {
        point_at(step.x, step.y);
        first.type = SDL_MOUSEMOTION;
        first.motion.x = step.x;
        first.motion.y = step.y;
    } else if (step.up) {
        button(first, SDL_MOUSEBUTTONUP);
    } else if (step.down) {
        button(first, SDL_MOUSEBUTTONDOWN);
        point_at(step.x, step.y);
    } else {
        button(first, SDL_MOUSEBUTTONDOWN);
        button(second, SDL_MOUSEBUTTONUP);
    }
    return true;
}

bool ScriptedShot(HAL::Window& window) {
    if (g_script.shot.empty()) return false;
    const std::string file = std::move(g_script.shot);
    // A moved-from string has no guaranteed content, so it is cleared for the test above; a failed
    // capture is not tried again.
    g_script.shot.clear();
    Rendering::TextRecord::Capture(file, window.game_width, window.game_height);
    if (!window.CaptureFrame(file)) {
        std::cerr << "[App] The screenshot " << file << " was not written.\n";
        return false;
    }
    std::cout << "[App] Wrote screenshot " << file << " (" << window.game_width << "x" << window.game_height << ")"
              << std::endl;
    return true;
}

} // namespace App
