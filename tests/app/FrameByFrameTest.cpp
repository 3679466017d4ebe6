// A game driven one frame at a time by its caller, in this process on the offscreen driver: every frame is
// held on the caller's timer, game time turns into ticks, and once the window is closed no further frame
// runs.
#include "Program.h"

#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/Frame.h"
#include "app/Launch.h"
#include "app/GameRun.h"
#include "app/start/Start.h"
#include "core/Profile.h"
#include "net/Session.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

int g_reads = 0;

App::FrameClock::time_point CountedNow() {
    ++g_reads;
    return App::FrameClock::now();
}

void CountedSleep(std::chrono::microseconds) {}

const App::FrameTimer kCounted = {&CountedNow, &CountedSleep};

// A local game opened in this process (its launch as `adjust` leaves it), handed to body, closed after it.
void InGame(const std::function<void(App::GameRunHandle&)>& body,
            const std::function<void(App::Launch&)>& adjust = {}) {
    const fs::path was = fs::current_path();
    std::error_code error;
    fs::current_path(app_test::kRun, error);
    ASSERT_FALSE(error) << "no game folder: build the sample_data target";
    struct Back {
        fs::path to;
        ~Back() {
            std::error_code e;
            fs::current_path(to, e);
        }
    } back{was};

    AI::Doctrine::g_fishing_maps.clear();
    ASSERT_TRUE(App::LoadData());
    Core::Profile::Current().game_speed = 0;  // 100 %
    App::Launch launch = App::MakeLaunch();
    launch.vsync = 0;
    launch.fullscreen = 0;
    launch.game = 1;
    if (adjust) adjust(launch);
    HAL::Window window;
    Rendering::Renderer renderer;
    ASSERT_TRUE(App::OpenWindow(launch, launch.width, launch.height, window));
    App::SetUpRenderer(launch, window, renderer);
    ASSERT_TRUE(App::OpenArchives(window));
    {
        Net::Session session;
        const App::Play play;
        int32_t answer = -1;
        App::GameRunHandle game = App::OpenGameRun(window, renderer, launch.setup, session, launch, play, &answer);
        ASSERT_TRUE(game) << "answer " << answer;
        body(game);
    }
    App::CloseWindow(window, renderer);
}

TEST(FrameByFrame, TheCallerPacesEveryFrameTheTicksComeAndAClosedWindowEndsTheGame) {
    InGame([](App::GameRunHandle& game) {
        ECS::Simulation& world = App::GameRunWorld(*game);
        const uint64_t first = world.tick;
        g_reads = 0;
        int frames = 0;
        while (world.tick == first && frames < 5000) {
            ASSERT_TRUE(App::GameRunFrame(*game, kCounted));
            ++frames;
        }
        EXPECT_GT(world.tick, first) << "no tick in " << frames << " frames";
        // The frame reads the caller's clock twice: where it starts and where it is held (it sleeps only
        // when the frame left time over).
        EXPECT_EQ(g_reads, 2 * frames);

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
        EXPECT_FALSE(App::GameRunFrame(*game, kCounted));
        const uint64_t ended = world.tick;
        const int reads = g_reads;
        EXPECT_FALSE(App::GameRunFrame(*game, kCounted));
        EXPECT_EQ(world.tick, ended);
        EXPECT_EQ(g_reads, reads);
    });
}

// Eight milliseconds a frame on the caller's clock: half a tick at 100 %, one at 200 %. A scripted
// Keypad + twice raises the speed as the pressed key does, so the frames after the steps run twice the
// ticks; no wall time is measured, and one tick owed at a time always runs.
App::FrameClock::time_point g_fake;

App::FrameClock::time_point FakeNow() {
    g_fake += std::chrono::milliseconds(4);  // read twice a frame
    return g_fake;
}

const App::FrameTimer kFake = {&FakeNow, &CountedSleep};

// The ticks `frames` frames on the fake clock ran; -1 when the game ended first.
int64_t TicksIn(App::GameRunHandle& game, int frames) {
    const ECS::Simulation& world = App::GameRunWorld(*game);
    const uint64_t from = world.tick;
    for (int i = 0; i < frames; ++i)
        if (!App::GameRunFrame(*game, kFake)) return -1;
    return static_cast<int64_t>(world.tick - from);
}

TEST(FrameByFrame, ScriptedSpeedKeysRunTheGameFaster) {
    InGame([](App::GameRunHandle& game) {
        g_fake = App::FrameClock::now();
        ASSERT_GE(TicksIn(game, 4), 0);  // the first frame's time from the opening's clock is past
        const int64_t slow = TicksIn(game, 20);
        EXPECT_GE(slow, 9);
        EXPECT_LE(slow, 11);
        App::g_script = {};
        App::ParseClicks("key:Keypad +;key:Keypad +", App::g_script.steps);
        ASSERT_EQ(App::g_script.steps.size(), 2u);
        ASSERT_GE(TicksIn(game, 20), 0);  // the two steps fire at the 10th and the 18th frame
        EXPECT_EQ(App::g_script.position, 2u);
        EXPECT_EQ(TicksIn(game, 20), 20);
        App::g_script = {};
    });
}

// "--speed 400": the game keeps 100 % until its last scripted step is given, then runs four ticks where
// it had run one.
TEST(FrameByFrame, TheAskedSpeedRunsOnceTheScriptedStepsAreGiven) {
    InGame(
        [](App::GameRunHandle& game) {
            g_fake = App::FrameClock::now();
            ASSERT_GE(TicksIn(game, 4), 0);
            const int64_t before = TicksIn(game, 20);  // no steps yet: none given
            EXPECT_GE(before, 9);
            EXPECT_LE(before, 11);
            App::g_script = {};
            App::ParseClicks("move:10,10;move:20,20", App::g_script.steps);
            ASSERT_EQ(App::g_script.steps.size(), 2u);
            const int64_t during = TicksIn(game, 17);  // the first step at the 10th frame, the last at the 18th
            EXPECT_GE(during, 7);
            EXPECT_LE(during, 9);
            ASSERT_GE(TicksIn(game, 3), 0);
            EXPECT_EQ(App::g_script.position, 2u);
            EXPECT_EQ(TicksIn(game, 20), 40);
            App::g_script = {};
        },
        [](App::Launch& launch) { launch.speed = 400; });
}

} // namespace
