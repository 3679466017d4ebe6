// The editor's headless fixture: the sample tables loaded once, an editor state opened on a scenario at
// 800 x 600 as the editor loop opens one (no window: the passes run with a null renderer), the user's
// preference folder inside the test's own folder, and SDL events made up for the input pass.
#pragma once

#include "core/Strings.h"
#include "core/Tables.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/State.h"
#include "scenario/file/Model.h"
#include "sim/world/Simulation.h"
#include "tests/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace editor_test {

inline bool LoadTables() {
    static const bool loaded = [] {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/").all;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return ok;
    }();
    return loaded;
}

inline SDL_Event Press(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event Release(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e = Press(x, y, button);
    e.type = SDL_MOUSEBUTTONUP;
    return e;
}

inline SDL_Event Key(SDL_Keycode key, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event Typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

inline SDL_Event Wheel(int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

inline SDL_Event Motion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// One input pass of a widget call: fn(ui) with the event, as Editor::HandleEvent runs the interface.
template <class Fn>
bool Pass(Editor::Ui& ui, const SDL_Event& e, Fn fn) {
    ui.renderer = nullptr;
    ui.event = &e;
    ui.click_used = false;
    const bool answer = fn(ui);
    ui.event = nullptr;
    return answer;
}

// The state the editor loop makes: open, sized, laid out, built, fields loaded.
inline void Open(Editor::State& state, Scenario::File file, int32_t w = 800, int32_t h = 600) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    state = Editor::State();
    state.open = 1;
    state.screen_width = w;
    state.screen_height = h;
    state.ui.font = 5;
    state.ui.screen_height = h;
    state.file = std::move(file);
    Editor::Layout(state);
    Editor::BuildWorld(state, false);
    Editor::LoadFields(state);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

// A w x h file of grass with eight players as a new scenario has them.
inline Scenario::File Blank(uint32_t w, uint32_t h) {
    Scenario::File file = Editor::NewFile();
    file.width = w;
    file.height = h;
    file.terrain.assign(size_t(w) * h, 0);
    file.elevation.assign(size_t(w) * h, 0);
    file.view_x = file.view_y = -1;
    return file;
}

inline Scenario::Unit Object(int32_t id, int32_t type, double x, double y) {
    Scenario::Unit u;
    u.id = id;
    u.type = type;
    u.state = 2;
    u.x = Core::Fixed32::FromRaw(static_cast<int64_t>(x * 4294967296.0));
    u.y = Core::Fixed32::FromRaw(static_cast<int64_t>(y * 4294967296.0));
    return u;
}

// The preference folder in the test's folder, so the user's scenario folder is the test's.
struct PrefHome {
    std::string old;
    bool had = false;
    PrefHome() {
        if (const char* v = std::getenv("XDG_DATA_HOME")) old = v, had = true;
        setenv("XDG_DATA_HOME", fm_test::TestFile("xdg").c_str(), 1);
    }
    ~PrefHome() {
        if (had) setenv("XDG_DATA_HOME", old.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
};

class EditorTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadTables()); }
    void TearDown() override { state = Editor::State(); }
    Editor::State state;
};

} // namespace editor_test
