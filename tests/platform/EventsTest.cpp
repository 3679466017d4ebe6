/*
 * Checks how the window rewrites SDL events for the game and what window events do to the mouse
 * confinement. The fixture sets up a picture with bars at its sides; a test then builds an event
 * by hand, passes it to TranslateEvent, which edits it in place, and compares the fields or the
 * window's mouse rectangle. The last test needs no event: it calls TextInput::Want and reads SDL's
 * own text input state.
 */
#include "platform/Window.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fm_test::SdlWindow;

// 8 x 6 frame in a 20 x 12 window: scale 2, picture 16 x 12 at (2, 0).
class EventTranslation : public SdlWindow {
protected:
    // The scale is the smaller of 20 / 8 = 2.5 and 12 / 6 = 2, and the 4 columns left over are
    // split between the two bars. The window is sized again after SetGameSize, so the tests start
    // from 20 x 12 whatever size that call leaves.
    void SetUp() override {
        Open(20, 12);
        ASSERT_TRUE(win.SetGameSize(8, 6));
        Resize(20, 12);
    }
};

SDL_Event Motion(int32_t x, int32_t y, int32_t xrel, int32_t yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

TEST_F(EventTranslation, MouseMotionIsInGamePixelsAndMayLieInTheBars) {
    struct Case { const char* name; int32_t x, y, xrel, yrel, gx, gy, gxrel, gyrel; };
    // A position is (x - 2) / 2 and y / 2, rounded down: 1 gives -0.5 and so -1, where rounding
    // toward zero would give 0 and put the left bar inside the picture. At the right, 19 gives 8,
    // one past the last column 7. Relative motion is only scaled, without the bar's offset.
    const Case cases[] = {
        {"inside, two window pixels are one game pixel", 10, 6, 2, -2, 4, 3, 1, -1},
        {"left bar gives a negative x", 1, 5, 2, 0, -1, 2, 1, 0},
        {"one window pixel may be no game motion", 11, 7, 1, 0, 4, 3, 0, 0},
        {"right bar lies beyond the width", 19, 0, 4, 0, 8, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e = Motion(c.x, c.y, c.xrel, c.yrel);
        // A held button is set so that the check below can tell whether translation keeps the
        // fields it does not map.
        e.motion.state = SDL_BUTTON_LMASK;
        win.TranslateEvent(e);
        EXPECT_EQ(e.motion.x, c.gx);
        EXPECT_EQ(e.motion.y, c.gy);
        EXPECT_EQ(e.motion.xrel, c.gxrel);
        EXPECT_EQ(e.motion.yrel, c.gyrel);
        EXPECT_EQ(e.motion.state, uint32_t(SDL_BUTTON_LMASK));
    }
}

TEST_F(EventTranslation, ButtonPressAndReleaseAreMapped) {
    for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_RIGHT;
        // The last window pixel of the picture: (17 - 2) / 2 = 7 and 11 / 2 = 5, the bottom right
        // game pixel.
        e.button.x = 17;
        e.button.y = 11;
        win.TranslateEvent(e);
        EXPECT_EQ(e.button.x, 7);
        EXPECT_EQ(e.button.y, 5);
        EXPECT_EQ(e.button.button, SDL_BUTTON_RIGHT);
    }
}

TEST_F(EventTranslation, TheBackKeyArrivesAsEscapeWithItsModifiers) {
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.keysym.mod = KMOD_LSHIFT;
        win.TranslateEvent(e);
        // SDL's numbers for Escape: scancode 41 and key code 27.
        EXPECT_EQ(int(e.key.keysym.scancode), 41);
        EXPECT_EQ(e.key.keysym.sym, 27);
        EXPECT_EQ(e.key.keysym.mod, KMOD_LSHIFT);
    }
}

TEST_F(EventTranslation, OtherEventsPassUnchanged) {
    std::vector<SDL_Event> events;
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    e.tfinger.fingerId = 3;
    events.push_back(e);
    e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = 1;
    e.jbutton.button = 4;
    events.push_back(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = 3;
    e.wheel.y = -7;
    e.wheel.mouseX = 19;  // window coordinates; only motion and buttons are mapped
    events.push_back(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "q");
    events.push_back(e);
    e = {};
    // An ordinary key, to show that key events are not all rewritten as the back key is.
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    events.push_back(e);
    e = {};
    e.type = SDL_QUIT;
    events.push_back(e);
    for (const SDL_Event& before : events) {
        SDL_Event after = before;
        win.TranslateEvent(after);
        // Compares the whole union, so a write to any field is caught, not just to those set
        // above.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0) << "event type " << before.type;
    }
}

TEST_F(EventTranslation, WindowChangesReleaseTheConfinementOfAWindowedGame) {
    const SDL_Rect held{3, 3, 5, 5};
    for (const uint8_t change : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_FOCUS_GAINED,
                                 SDL_WINDOWEVENT_DISPLAY_CHANGED}) {
        // Set anew for each event, so a null rectangle afterwards is the work of that event and
        // not of an earlier one.
        ASSERT_EQ(SDL_SetWindowMouseRect(win.window, &held), 0);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = change;
        win.TranslateEvent(e);
        EXPECT_EQ(SDL_GetWindowMouseRect(win.window), nullptr) << int(change);
    }
    // Other window events leave it alone.
    ASSERT_EQ(SDL_SetWindowMouseRect(win.window, &held), 0);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    win.TranslateEvent(e);
    EXPECT_NE(SDL_GetWindowMouseRect(win.window), nullptr);
}

TEST_F(EventTranslation, WindowChangesConfineTheMouseOfAFullScreenGame) {
    if (SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 || !win.FullScreen()) {
        GTEST_SKIP() << "this video driver has no full-screen windows: " << SDL_GetError();
    }
    // Entering full screen may already have confined the mouse. Clearing it first means that the
    // rectangle found below comes from the event.
    SDL_SetWindowMouseRect(win.window, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    win.TranslateEvent(e);
    int32_t w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    // The desktop's size differs between machines, so the expected rectangle is worked out from
    // the actual window. This compares the confinement with Letterbox; it does not check
    // Letterbox's own arithmetic.
    const SDL_Rect want = HAL::Letterbox(w, h, 8, 6);
    const SDL_Rect* got = SDL_GetWindowMouseRect(win.window);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->x, want.x);
    EXPECT_EQ(got->y, want.y);
    EXPECT_EQ(got->w, want.w);
    EXPECT_EQ(got->h, want.h);
}

TEST_F(EventTranslation, WantSwitchesTextInputOnlyOnChange) {
    // Gives a known start, as SDL may have text input on as soon as video is up. The wishes
    // repeated below must leave the state as it was.
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
    EXPECT_FALSE(SDL_IsTextInputActive());
    HAL::TextInput::Want(HAL::TextInput::Kind::Text);
    EXPECT_TRUE(SDL_IsTextInputActive());
    HAL::TextInput::Want(HAL::TextInput::Kind::Text);
    EXPECT_TRUE(SDL_IsTextInputActive());
    HAL::TextInput::Want(static_cast<HAL::TextInput::Kind>(1));  // any non-zero kind wants text
    EXPECT_TRUE(SDL_IsTextInputActive());
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
    EXPECT_FALSE(SDL_IsTextInputActive());
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

} // namespace
