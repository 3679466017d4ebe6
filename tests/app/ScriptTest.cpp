// The "--clicks" grammar and the scripted steps firing across the loops of a run.
#include "app/Frame.h"
#include "app/Launch.h"

#include "platform/Clock.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

using App::Launch;

std::vector<Launch::Step> Steps(const char* value, std::string* err = nullptr) {
    std::vector<Launch::Step> steps;
    testing::internal::CaptureStderr();
    App::ParseClicks(value, steps);
    const std::string said = testing::internal::GetCapturedStderr();
    if (err) *err = said;
    return steps;
}

Launch::Step Click(int32_t x, int32_t y, uint8_t button = 1) {
    Launch::Step s;
    s.x = x;
    s.y = y;
    s.button = button;
    return s;
}

TEST(Clicks, Grammar) {
    Launch::Step down = Click(5, 6), up = Click(5, 6), move = Click(7, 8), key, text, shot, wait, hour;
    shot.shot = "a,b.bmp";
    wait.wait = 1600;
    hour.wait = 3'600'000;
    down.down = 1;
    up.up = 1;
    move.move = 1;
    key.key = SDLK_s;
    key.modifiers = 0x141;
    text.text = "a,b";
    struct Case { const char* value; std::vector<Launch::Step> steps; int lines; };
    const Case cases[] = {
        {"right:100,200", {Click(100, 200, 3)}, 0},
        {"down:5,6", {down}, 0},
        {"up:5,6", {up}, 0},
        {"move:7,8", {move}, 0},
        {"key:ctrl+alt+shift+s", {key}, 0},
        {"key:shift+ctrl+s", {}, 1},     // the modifiers come in a fixed order: "ctrl+s" is no key name
        {"text:a,b", {text}, 0},
        {"shot:a,b.bmp", {shot}, 0},
        {"shot:", {}, 1},  // no file
        {"wait:1600", {wait}, 0},
        {"wait:3600000", {hour}, 0},
        {"wait:3600001", {}, 1},  // more than an hour
        {"wait:0", {}, 1},
        {"wait:", {}, 1},
        {"wait:-5", {}, 1},
        {"wait:15s", {}, 1},
        {"wait:99999999999", {}, 1},
        {"12", {}, 1},
        {"12,", {Click(12, 0)}, 0},
        {"3,4;;5,6", {Click(3, 4), Click(5, 6)}, 1},
        {"", {}, 0},
        {"3,4;", {Click(3, 4)}, 1},
        {"99999999999,4", {Click(0, 4)}, 1},
        {" -3x,+9", {Click(-3, 9)}, 0},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Steps(c.value, &err), c.steps) << c.value;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << c.value << ": " << err;
    }
}

TEST(Clicks, AppendAcrossOptions) {
    std::vector<std::string> args = {"fieldmarch", "--clicks", "1,2", "--clicks", "3,4"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Launch l = App::MakeLaunch();
    App::ParseFlags(static_cast<int>(argv.size()), argv.data(), l);
    EXPECT_EQ(l.clicks, (std::vector<Launch::Step>{Click(1, 2), Click(3, 4)}));
}

// Calls ScriptedClick `frames` times as one loop would, noting the calls of the whole run that fired.
void Loop(int frames, int& call, std::vector<int>& fired, std::vector<SDL_Event>& events) {
    for (int i = 0; i < frames; ++i) {
        ++call;
        SDL_Event a, b;
        if (App::ScriptedClick(a, b)) {
            fired.push_back(call);
            events.push_back(a);
            events.push_back(b);
        }
    }
}

TEST(ScriptedClick, OneStepEveryEightCallsFromTheTenthAcrossLoops) {
    HAL::Window window;
    HAL::Window* const was = HAL::g_main;
    HAL::g_main = &window;
    App::g_script = {};
    App::g_script.steps = Steps("right:100,200;down:5,6;key:ctrl+alt+shift+s;text:0123456789012345678901234567890123456789");
    int call = 0;
    std::vector<int> fired;
    std::vector<SDL_Event> e;
    Loop(12, call, fired, e);  // a menu loop that ends after 12 frames
    Loop(40, call, fired, e);  // the game it started
    EXPECT_EQ(fired, (std::vector<int>{10, 18, 26, 34}));
    ASSERT_EQ(e.size(), 8u);

    EXPECT_EQ(e[0].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(e[0].button.button, 3);
    EXPECT_EQ(e[0].button.x, 100);
    EXPECT_EQ(e[0].button.y, 200);
    EXPECT_EQ(e[0].button.windowID, 0u);
    EXPECT_EQ(e[1].type, SDL_MOUSEBUTTONUP);
    EXPECT_EQ(e[1].button.x, 100);

    EXPECT_EQ(e[2].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(e[2].button.button, 1);
    EXPECT_EQ(e[3].type, SDL_USEREVENT);
    EXPECT_EQ(e[3].user.code, 0);
    EXPECT_EQ(window.scripted_pointer, 1);
    EXPECT_EQ(window.scripted_x, 5);
    EXPECT_EQ(window.scripted_y, 6);

    EXPECT_EQ(e[4].type, SDL_KEYDOWN);
    EXPECT_EQ(e[4].key.keysym.sym, SDLK_s);
    EXPECT_EQ(e[4].key.keysym.scancode, SDL_SCANCODE_S);
    EXPECT_EQ(e[4].key.keysym.mod, 0x141);
    EXPECT_EQ(e[4].key.state, SDL_PRESSED);
    EXPECT_EQ(e[5].type, SDL_KEYUP);
    EXPECT_EQ(e[5].key.state, SDL_RELEASED);

    EXPECT_EQ(e[6].type, SDL_TEXTINPUT);
    EXPECT_EQ(std::string(e[6].text.text), "0123456789012345678901234567890");  // 31 characters fit
    EXPECT_EQ(e[7].type, SDL_USEREVENT);

    // Exhausted, it stays so and leaves the countdown alone.
    const int32_t countdown = App::g_script.countdown;
    Loop(100, call, fired, e);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(App::g_script.countdown, countdown);
    HAL::g_main = was;
    App::g_script = {};
}

// A picture step takes its turn like any other but hands the loop no event: it names the file that
// frame's picture goes to, and the step after it waits the run's step frames.
TEST(ScriptedClick, AShotStepSendsNoEventAndNamesItsFile) {
    App::g_script = {};
    App::g_script.steps = Steps("shot:one.bmp;key:F10");
    App::g_script.every = 3;
    int call = 0;
    std::vector<int> fired;
    std::vector<SDL_Event> e;
    Loop(10, call, fired, e);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(App::g_script.shot, "one.bmp");
    EXPECT_EQ(App::g_script.position, 1u);
    HAL::Window window;  // no renderer: nothing can be written, and the step is forgotten all the same
    EXPECT_FALSE(App::ScriptedShot(window));
    EXPECT_TRUE(App::g_script.shot.empty());
    EXPECT_FALSE(App::ScriptedShot(window));
    Loop(8, call, fired, e);
    EXPECT_EQ(fired, (std::vector<int>{13}));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, SDL_KEYDOWN);
    App::g_script = {};
}

// A wait step takes its turn and hands the loop no event: the interface's clock moves on by its time at
// once, so a run reaches what waits for real time without drawing the frames in between.
TEST(ScriptedClick, AWaitStepSendsNoEventAndMovesTheClockOn) {
    App::g_script = {};
    App::g_script.steps = Steps("wait:1500;key:F10");
    App::g_script.every = 3;
    HAL::Clock::Hold(1000);
    int call = 0;
    std::vector<int> fired;
    std::vector<SDL_Event> e;
    Loop(9, call, fired, e);
    EXPECT_EQ(HAL::Clock::Ticks(), 1000u) << "moved before its turn";
    Loop(1, call, fired, e);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(HAL::Clock::Ticks(), 2500u);
    EXPECT_TRUE(HAL::Clock::Held());
    EXPECT_TRUE(App::g_script.shot.empty());
    Loop(3, call, fired, e);
    EXPECT_EQ(fired, (std::vector<int>{13}));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, SDL_KEYDOWN);
    EXPECT_EQ(HAL::Clock::Ticks(), 2500u) << "a key step moved the clock";
    HAL::Clock::Release();
    App::g_script = {};
}

TEST(ScriptedClick, WithoutAWindowMovesNothing) {
    HAL::Window* const was = HAL::g_main;
    HAL::g_main = nullptr;
    App::g_script = {};
    App::g_script.steps = Steps("move:3,4");
    App::g_script.countdown = 1;
    SDL_Event a, b;
    ASSERT_TRUE(App::ScriptedClick(a, b));
    EXPECT_EQ(a.type, SDL_MOUSEMOTION);
    EXPECT_EQ(a.motion.x, 3);
    EXPECT_EQ(a.motion.y, 4);
    EXPECT_EQ(b.type, SDL_USEREVENT);
    HAL::g_main = was;
    App::g_script = {};
}

} // namespace
