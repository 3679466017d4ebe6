// A game driven one frame at a time by its caller, in this process on the offscreen driver: every frame is
// held on the caller's timer, game time turns into ticks, and once the window is closed no further frame
// runs.
#include "Program.h"

#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/GameRun.h"
#include "app/start/Start.h"
#include "net/Session.h"
#include "sim/world/Simulation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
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

TEST(FrameByFrame, TheCallerPacesEveryFrameTheTicksComeAndAClosedWindowEndsTheGame) {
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
    App::Launch launch = App::MakeLaunch();
    launch.vsync = 0;
    launch.fullscreen = 0;
    launch.game = 1;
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
    }
    App::CloseWindow(window, renderer);
}

} // namespace
