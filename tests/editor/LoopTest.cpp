// The editor loop's own steps: the animation time, the camera's direction from the keys and the frame's
// edge, its speed, and the clamp that keeps the map view's centre over the map's diamond.
#include "tests/editor/EditorFixture.h"

#include "editor/EditorLoop.h"

#include <array>

namespace {

using editor_test::Blank;
using editor_test::EditorTest;

TEST(EditorLoop, AnimationsAdvanceByTheFrameTimeHeldToAQuarterSecond) {
    EXPECT_EQ(App::AnimationMs(400000, false), 250);
    EXPECT_EQ(App::AnimationMs(16700, false), 16);
    EXPECT_EQ(App::AnimationMs(-5, false), 0);
    EXPECT_EQ(App::AnimationMs(400000, true), 0);
    EXPECT_EQ(App::AnimationMs(16700, true), 0);
}

TEST_F(EditorTest, ThePointerAtTheFramesEdgeScrollsAndKeysCancel) {
    editor_test::Open(state, Blank(100, 100), 800, 600);
    std::array<Uint8, SDL_NUM_SCANCODES> keys{};
    struct Case {
        int32_t x, y;
        int32_t dx, dy;
    };
    for (const Case& c : {Case{2, 300, -1, 0}, Case{3, 300, 0, 0}, Case{797, 300, 1, 0}, Case{796, 300, 0, 0},
                          Case{400, 0, 0, -1}, Case{400, 597, 0, 1}, Case{0, 599, -1, 1}, Case{-1, -1, 0, 0}}) {
        state.ui.pointer_x = c.x;
        state.ui.pointer_y = c.y;
        const SDL_Point d = App::Direction(state, keys.data(), true);
        EXPECT_EQ(d.x, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(d.y, c.dy) << c.x << "," << c.y;
        EXPECT_EQ(App::Direction(state, keys.data(), false).x, 0);  // the pointer is not in the window
    }
    state.ui.pointer_x = state.ui.pointer_y = 300;
    keys[SDL_SCANCODE_LEFT] = keys[SDL_SCANCODE_RIGHT] = 1;
    EXPECT_EQ(App::Direction(state, keys.data(), true).x, 0);
    keys[SDL_SCANCODE_RIGHT] = 0;
    keys[SDL_SCANCODE_UP] = 1;
    EXPECT_EQ(App::Direction(state, keys.data(), true).x, -1);
    EXPECT_EQ(App::Direction(state, keys.data(), true).y, -1);
    std::string text;
    state.ui.focused = &text;  // typing: the arrows move the caret's field, not the camera
    EXPECT_EQ(App::Direction(state, keys.data(), true).x, 0);
}

TEST_F(EditorTest, TheCameraMovesNineHundredPixelsASecondOverTheZoomHeldToAQuarterSecond) {
    editor_test::Open(state, Blank(100, 100), 800, 600);
    for (float zoom : {1.0f, 0.5f, 1.25f}) {
        state.camera.zoom = zoom;
        state.camera.camera_x = state.camera.camera_y = 0;
        App::MoveCamera(state, SDL_FPoint{-1, 1}, 100000, 0, 0);
        EXPECT_FLOAT_EQ(state.camera.camera_x, -90 / zoom);
        EXPECT_FLOAT_EQ(state.camera.camera_y, 90 / zoom);
        EXPECT_FLOAT_EQ(state.camera.target_x, state.camera.camera_x);
        // A frame that counted a whole test play moves as far as a quarter second.
        state.camera.camera_x = 0;
        App::MoveCamera(state, SDL_FPoint{1, 0}, 30000000, 0, 0);
        EXPECT_FLOAT_EQ(state.camera.camera_x, 225 / zoom);
    }
    state.camera.zoom = 1;
    state.camera.camera_x = 0;
    App::MoveCamera(state, SDL_FPoint{0, 0}, 0, 12, -4);  // a touch pan drags the map with the finger
    EXPECT_FLOAT_EQ(state.camera.camera_x, -12);
    EXPECT_FLOAT_EQ(state.camera.camera_y, 90 / 1.25f + 4);
}

TEST_F(EditorTest, PanningStopsWhereTheViewsCentreReachesTheMapsOuterCorner) {
    editor_test::Open(state, Blank(60, 40), 800, 600);  // a world 40 wide and 60 high
    const float cx = float(state.view.x) + float(state.view.w) / 2, cy = float(state.view.y) + float(state.view.h) / 2;
    state.camera.zoom = 1;
    for (int i = 0; i < 200; ++i) App::MoveCamera(state, SDL_FPoint{1, 1}, 250000, 0, 0);
    App::ClampToMap(state);
    EXPECT_FLOAT_EQ(state.camera.camera_x, 40 * 48 - cx);
    EXPECT_FLOAT_EQ(state.camera.camera_y, (40 + 60) * 24 - cy);
    for (int i = 0; i < 400; ++i) App::MoveCamera(state, SDL_FPoint{-1, -1}, 250000, 0, 0);
    App::ClampToMap(state);
    EXPECT_FLOAT_EQ(state.camera.camera_x, -60 * 48 - cx);
    EXPECT_FLOAT_EQ(state.camera.camera_y, -cy);
    EXPECT_FLOAT_EQ(state.camera.target_y, -cy);
    // At another zoom the same corner, the view's centre counted at that zoom.
    state.camera.zoom = 0.5f;
    state.camera.camera_x = -1e6f;
    App::ClampToMap(state);
    EXPECT_FLOAT_EQ(state.camera.camera_x, -60 * 48 - cx / 0.5f);
}

} // namespace
