// The editor loop in a hidden window, driven by its scripted-input hook: closing the window answers
// false, leaving through the editor's menu true, a test play hands the prepared setup to the game loop
// and comes back with the player number 1 and the world rebuilt, a test play that ends the program
// ends the editor, and the picture hook sees every frame drawn, a clicked tab in the frame after its click.
#include "core/LocalPlayer.h"
#include "core/Tables.h"
#include "editor/EditorLoop.h"
#include "editor/Files.h"
#include "editor/State.h"
#include "render/Renderer.h"
#include "sim/world/Simulation.h"
#include "tests/SdlWindow.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// The editor draws the world through each test's window, and the world renderer keeps textures of it (the
// ground composer's sheets, the blend masks it borrowed): they go with the window, as App::CloseWindow lets
// them go, or the next window (a game's first frame) composes its ground from textures that are no more.
const fm_test::ResetHook kWorldRendererReset{&Rendering::ResetState};

SDL_Event Press(int32_t x, int32_t y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Nothing() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    return e;
}

class EditorLoopTest : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        loaded = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/").all;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        setenv("XDG_DATA_HOME", fm_test::TestFile("xdg").c_str(), 1);
        Open(800, 600);
        shell.width = 800;
        shell.height = 600;
        shell.scripted = [this](SDL_Event& first, SDL_Event& second) {
            if (steps.empty()) return false;
            first = steps.front().first;
            second = steps.front().second;
            steps.pop_front();
            return true;
        };
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        Editor::S() = Editor::State();
        fm_test::SdlWindow::TearDown();
    }
    bool Run() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool answer = App::RunEditor(win, shell, "", false);
        said = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return answer;
    }
    // The menu's row (0 leave ... 5 test play) clicked, the menu opened first by Escape.
    void MenuRow(int row) {
        static constexpr int kOffsets[] = {20, 70, 120, 170, 220, 270, 340};
        SDL_Event escape{};
        escape.type = SDL_KEYDOWN;
        escape.key.keysym.sym = SDLK_ESCAPE;
        steps.emplace_back(escape, Nothing());
        const int x = (800 - 460) / 2 + 40, y = (600 - 400) / 2 + kOffsets[row] + 10;
        steps.emplace_back(Press(x, y, true), Press(x, y, false));
    }

    bool loaded = false;
    App::EditorShell shell;
    std::deque<std::pair<SDL_Event, SDL_Event>> steps;
    std::string said;
};

TEST_F(EditorLoopTest, ClosingTheWindowAnswersFalseAndLeavingTrue) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    steps.emplace_back(quit, Nothing());
    EXPECT_FALSE(Run()) << said;
    EXPECT_EQ(Editor::S().open, 0);
    EXPECT_EQ(Editor::S().world, nullptr);

    MenuRow(0);
    EXPECT_TRUE(Run()) << said;
    EXPECT_EQ(Editor::S().open, 0);
    EXPECT_TRUE(Editor::S().entities.empty());
}

TEST_F(EditorLoopTest, ATestPlayGoesThroughTheGameLoopAndComesBack) {
    int plays = 0;
    Core::GameSetup played;
    shell.test_play = [&](const Core::GameSetup& setup) {
        ++plays;
        played = setup;
        Core::g_local = 5;  // the game may change it
        return 1;
    };
    MenuRow(5);
    MenuRow(0);
    EXPECT_TRUE(Run()) << said;
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(played.scenario_path, Editor::TestPath());
    EXPECT_EQ(played.difficulty, 2);
    EXPECT_EQ(Core::g_local, Core::kDefaultLocalPlayer);

    // A game that ends the program ends the editor too.
    shell.test_play = [&](const Core::GameSetup&) { return 0; };
    MenuRow(5);
    EXPECT_FALSE(Run()) << said;
    EXPECT_EQ(Editor::S().open, 0);
}

TEST_F(EditorLoopTest, AnUnattendedCaptureIsTakenAfterTheStepsAndEndsTheProgram) {
    const std::string shot = fm_test::TestFile("shot.bmp");
    shell.screenshot = shot;
    shell.frames = 2;
    shell.script_done = [this] { return steps.empty(); };
    shell.tab = 4;
    EXPECT_FALSE(Run()) << said;
    EXPECT_EQ(Editor::S().tab, 4);
    SDL_Surface* s = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 800);
    SDL_FreeSurface(s);
}

TEST_F(EditorLoopTest, ThePictureHookSeesEachFrameDrawnWithWhatItsStepsChanged) {
    shell.screenshot = fm_test::TestFile("end.bmp");
    shell.frames = 2;
    shell.script_done = [this] { return steps.empty(); };
    std::vector<int32_t> tabs;  // the tab each frame showed when its picture could be taken
    shell.shot = [&] { tabs.push_back(Editor::S().tab); };
    shell.tab = 1;
    // The third tab's button, on the top row, then a frame with no step.
    steps.emplace_back(Press(2 + 112 * 2 + 50, 12, true), Press(2 + 112 * 2 + 50, 12, false));
    steps.emplace_back(Nothing(), Nothing());
    EXPECT_FALSE(Run()) << said;
    // The click's frame, the empty step's and one more before the last frame's capture ends the run.
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs.front(), 3);
    EXPECT_EQ(tabs.back(), 3);
}

} // namespace
