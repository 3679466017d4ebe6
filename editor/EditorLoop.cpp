/*
 * Runs the scenario editor as its own frame loop on the game's window. RunEditor fills the single
 * Editor state from a file or a new scenario, dresses it and builds its world. Each pass then
 * feeds events to the editor, advances animation and camera, acts on a pending leave or test-play
 * request, and draws and presents the frame. Requests are handled before drawing because closing
 * drops the world that DrawFrame reads. The camera and drawing steps all work on that one state,
 * and frame times are cut to 250 ms at each step that uses them.
 */
#include "editor/EditorLoop.h"

#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/State.h"
#include "editor/Tools.h"
#include "platform/Gestures.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "render/StandingPass.h"
#include "render/TerrainChunks.h"
#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/world/Simulation.h"
#include "ui/Minimap.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace App {

namespace {

constexpr uint32_t kEditorStyle = 50055;
// Measured in screen pixels; MoveCamera divides by the zoom, so scrolling looks equally fast at
// every zoom level.
constexpr float kScrollPxPerSecond = 900;
constexpr uint32_t kCursorPicture = 51000;

// The epoch of a steady clock is arbitrary, so only the difference between two of these values
// means anything.
int64_t SteadyNs(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Nanoseconds in, microseconds out, held to 0..250000. After a stall of 2 s the frame counts as
// 250 ms, so a direction of 1 scrolls 225 pixels instead of 1800.
int64_t HeldFrameUs(int64_t previous_ns, int64_t now_ns) {
    const int64_t us = (now_ns - previous_ns) / 1000;
    return std::clamp<int64_t>(us, 0, 250000);
}

// The theme, the interface's inks and the layout for the state's frame size.
void Dress(Editor::State& state) {
    state.theme = Screens::MakeTheme(kEditorStyle, state.screen_width, state.screen_height, false);
    // Points into the state itself, so Dress must run again whenever the state is replaced by a
    // fresh one.
    state.ui.theme = &state.theme;
    state.ui.font = 5;
    state.ui.screen_height = state.screen_height;
    Editor::Layout(state);
}

// With open at 0 DrawFrame returns at once, and text input is released for whatever runs after the
// editor.
void Close(Editor::State& state) {
    state.world.reset();
    state.entities.clear();
    state.open = 0;
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
}

// The corners must go round the shape in order; the first is repeated as the fifth point to close
// the line.
void Outline(SDL_Renderer* sdl, const std::array<SDL_FPoint, 4>& corners) {
    const SDL_FPoint points[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    SDL_RenderDrawLinesF(sdl, points, 5);
}

// Draws the brush square or the paste and selection outline, clipped to the map view. With a
// dialog up nothing is drawn, the object being placed included.
void Previews(Editor::State& state, SDL_Renderer* sdl) {
    if (!state.world || state.modal != Editor::State::kNoDialog) return;
    SDL_RenderSetClipRect(sdl, &state.view);
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    const Editor::Ui& ui = state.ui;
    float x = 0, y = 0;
    if (state.tab == 2 && (state.terrain_tool == 1 || state.terrain_tool == 2 || state.terrain_tool == 5) &&
        Editor::WorldAt(state, ui.pointer_x, ui.pointer_y, x, y)) {
        // Tiles are centred on whole coordinates here, so the pointer is rounded to the nearest
        // one and the square reaches half an odd width to each side. Brush size 3 is 5 tiles wide:
        // h is 2.5, and a pointer at x 10.3 outlines 7.5 to 12.5.
        const float cx = std::floor(x + 0.5f), cy = std::floor(y + 0.5f);
        const float h = (static_cast<float>(state.brush_size) * 2 - 1) / 2;
        Outline(sdl, {Editor::WorldToScreen(state, cx - h, cy - h), Editor::WorldToScreen(state, cx + h, cy - h),
                      Editor::WorldToScreen(state, cx + h, cy + h), Editor::WorldToScreen(state, cx - h, cy + h)});
    }
    if (state.tab == 2 && state.terrain_tool == 4) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool shown = false;
        // A held clipboard wins over the chosen area, but only while the pointer is over the map;
        // off it, the chosen area is outlined instead.
        if (state.clipboard_held && state.clipboard_width >= 1 && Editor::WorldAt(state, ui.pointer_x, ui.pointer_y, x, y)) {
            int32_t fx = 0, fy = 0;
            Editor::FileTileAt(state, x, y, fx, fy);
            // Centres the block on the pointer's tile; x1 and y1 are the outer edges. A width of 5
            // at tile 10 covers 8 to 12 (x1 is 13), and an even width of 4 covers 8 to 11.
            x0 = fx - state.clipboard_width / 2;
            y0 = fy - state.clipboard_height / 2;
            x1 = x0 + state.clipboard_width;
            y1 = y0 + state.clipboard_height;
            shown = true;
        } else if (state.area_chosen) {
            // The two corners may come in either order and both belong to the area, hence the + 1
            // for the outer edge. Corners at x 7 and 4 give 4 to 8, four tiles.
            x0 = std::min(state.area[0], state.area[2]);
            y0 = std::min(state.area[1], state.area[3]);
            x1 = std::max(state.area[0], state.area[2]) + 1;
            y1 = std::max(state.area[1], state.area[3]) + 1;
            shown = true;
        }
        if (shown)
            Outline(sdl, {Editor::FileTileToScreen(state, x0, y0), Editor::FileTileToScreen(state, x1, y0),
                          Editor::FileTileToScreen(state, x1, y1), Editor::FileTileToScreen(state, x0, y1)});
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    Editor::DrawPlacing(state, sdl);
}

// Fills the frame around the map view with background: full-width strips above and below, and side
// strips of the view's height. In a 1024 x 768 frame with the view at 10, 30 and 800 x 600 in
// size, the right strip starts at x 810 and is 214 wide. Strips without area are skipped.
void Bands(Editor::State& state, SDL_Renderer* sdl) {
    const SDL_Rect& v = state.view;
    const int32_t W = state.screen_width, H = state.screen_height;
    const uint32_t key = static_cast<uint32_t>(state.theme.palette_file);
    for (const SDL_Rect& band : {SDL_Rect{0, 0, W, v.y}, SDL_Rect{0, v.y, v.x, v.h}, SDL_Rect{v.x + v.w, v.y, W - v.x - v.w, v.h},
                                 SDL_Rect{0, v.y + v.h, W, H - v.y - v.h}})
        if (band.w > 0 && band.h > 0) Screens::BlitBackground(sdl, state.theme, key, band);
}

void Cursor(const HAL::Window& window, SDL_Renderer* sdl) {
    int32_t gx = 0, gy = 0;
    if (window.scripted_pointer) {
        gx = window.scripted_x;
        gy = window.scripted_y;
    } else {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        window.ToGame(mx, my, gx, gy);
    }
    // Without a loaded picture no pointer is drawn this frame.
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kCursorPicture);
    if (!atlas || !atlas->texture || atlas->frames.empty()) return;
    const HAL::GraphicFrame& f = atlas->frames[0];
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    // Shifted by the hotspot, so that the hotspot pixel and not the picture's corner lies on the
    // pointer.
    const SDL_Rect dst{gx - f.hotspot_x, gy - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(sdl, atlas->texture, &src, &dst);
}

// The camera by the arrow keys, the frame's edge, a pad's right stick, a finger's pan and a pinch.
void Steer(Editor::State& state, const HAL::Window& window, int64_t frame_us) {
    // Edge scrolling needs the mouse focus and a pointer that is really a mouse; otherwise a last
    // position near the edge would keep the map moving.
    const bool in_window = window.window && (SDL_GetWindowFlags(window.window) & SDL_WINDOW_MOUSE_FOCUS);
    const SDL_Point keys = Direction(state, SDL_GetKeyboardState(nullptr), in_window && HAL::Touch::PointerIsMouse());
    SDL_FPoint direction{static_cast<float>(keys.x), static_cast<float>(keys.y)};
    const bool zooming = HAL::Pad::ZoomMode();
    // The right stick either pans or zooms, never both in one frame. Its lean adds to the keys and
    // the edge, so together they scroll faster.
    if (HAL::Pad::Connected() && !zooming) {
        const SDL_FPoint lean = HAL::Pad::Lean(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        direction.x += lean.x;
        direction.y += lean.y;
    }
    float pan_x = 0, pan_y = 0;
    HAL::Touch::TakePan(pan_x, pan_y);
    MoveCamera(state, direction, frame_us, pan_x, pan_y);
    float px = 0, py = 0;
    const float pinch = HAL::Touch::TakePinch(px, py);
    if (pinch != 1) {
        int32_t gx = state.screen_width / 2, gy = state.screen_height / 2;
        // The pinch point comes in window coordinates, while ZoomAbout works in those of the game
        // frame.
        window.ToGame(static_cast<int32_t>(px), static_cast<int32_t>(py), gx, gy);
        Editor::ZoomAbout(state, pinch, static_cast<float>(gx), static_cast<float>(gy));
    }
    if (zooming) {
        const float v = HAL::Pad::Lean(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY).y;
        if (v != 0) {
            const float seconds = static_cast<float>(std::clamp<int64_t>(frame_us, 0, 250000)) / 1e6f;
            // Exponential in time, so the zoom reached does not depend on the frame rate: a lean
            // of -1 held for one second multiplies by 2.5, whether in 30 steps or 60. The view's
            // centre stays fixed.
            Editor::ZoomAbout(state, std::pow(2.5f, -v * seconds), static_cast<float>(state.view.x + state.view.w / 2),
                              static_cast<float>(state.view.y + state.view.h / 2));
        }
    }
}

// The pad subsystem for the loop's life: only the editor reads pads, so the game's start-up never waits
// on it. A machine without it edits on without pads.
struct PadSession {
    // Start runs as the object is constructed, and its answer decides whether the destructor calls
    // Stop. Copying is deleted so that one Start is never matched by two Stops.
    const bool started = HAL::Pad::Start();
    // Must be spelled out, since declaring the copy constructor suppresses the implicit default
    // one.
    PadSession() = default;
    PadSession(const PadSession&) = delete;
    PadSession& operator=(const PadSession&) = delete;
    ~PadSession() {
        if (started) HAL::Pad::Stop();
    }
};

} // namespace

// Whole milliseconds, the fraction dropped: 16667 us gives 16. Screenshots get 0, so the
// animations stand still in them.
int32_t AnimationMs(int64_t frame_us, bool screenshot) {
    if (screenshot || frame_us <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(frame_us, 250000) / 1000);
}

// Sums keys and frame edge for each axis. Opposite keys cancel, and a key along with its edge
// gives 2, which doubles the speed. While a field has the focus the arrows are left to it, but the
// edge still scrolls.
SDL_Point Direction(const Editor::State& state, const Uint8* keys, bool pointer_in_window) {
    SDL_Point d{0, 0};
    if (keys && !state.ui.focused) {
        d.x = (keys[SDL_SCANCODE_RIGHT] ? 1 : 0) - (keys[SDL_SCANCODE_LEFT] ? 1 : 0);
        d.y = (keys[SDL_SCANCODE_DOWN] ? 1 : 0) - (keys[SDL_SCANCODE_UP] ? 1 : 0);
    }
    const int32_t px = state.ui.pointer_x, py = state.ui.pointer_y;
    if (pointer_in_window && px >= 0 && py >= 0) {
        // The edge zones are three pixels deep: 0 to 2, and width - 3 onwards. A negative pointer
        // position counts as no pointer.
        if (px <= 2) d.x -= 1;
        else if (px >= state.screen_width - 3) d.x += 1;
        if (py <= 2) d.y -= 1;
        else if (py >= state.screen_height - 3) d.y += 1;
    }
    return d;
}

// The pan is subtracted so that the ground follows the finger. With direction 1, 20 ms, a pan of
// 10 and zoom 2, the camera moves (18 - 10) / 2 = 4. The map's limits are not applied here but by
// ClampToMap in DrawFrame.
void MoveCamera(Editor::State& state, SDL_FPoint direction, int64_t frame_us, float pan_x, float pan_y) {
    const float seconds = static_cast<float>(std::clamp<int64_t>(frame_us, 0, 250000)) / 1e6f;
    const float zoom = state.camera.zoom > 0 ? state.camera.zoom : 1;
    const float mx = (direction.x * kScrollPxPerSecond * seconds - pan_x) / zoom;
    const float my = (direction.y * kScrollPxPerSecond * seconds - pan_y) / zoom;
    state.camera.camera_x += mx;
    state.camera.camera_y += my;
    // The target moves along with the camera, leaving no distance between them to be eased over.
    state.camera.target_x = state.camera.camera_x;
    state.camera.target_y = state.camera.camera_y;
}

// Keeps the centre of the view, not its edges, within the rectangle around the map's diamond. On a
// 120 x 120 map that centre may lie from -5760 to 5760 across and 0 to 5760 down.
void ClampToMap(Editor::State& state) {
    if (!state.world) return;
    Rendering::Renderer& cam = state.camera;
    // The zoom comes first, because the half-view offsets below are divided by it.
    cam.zoom = std::clamp(cam.zoom, Rendering::Renderer::kZoomOut, Rendering::Renderer::kZoomIn);
    const float w = static_cast<float>(std::max(state.world->grid.width, 0));
    const float h = static_cast<float>(std::max(state.world->grid.height, 0));
    const float cx = (static_cast<float>(state.view.x) + static_cast<float>(state.view.w) / 2) / cam.zoom;
    const float cy = (static_cast<float>(state.view.y) + static_cast<float>(state.view.h) / 2) / cam.zoom;
    cam.camera_x = std::clamp(cam.camera_x, -h * 48 - cx, w * 48 - cx);
    cam.camera_y = std::clamp(cam.camera_y, -cy, (w + h) * 24 - cy);
    cam.target_x = cam.camera_x;
    cam.target_y = cam.camera_y;
}

void DrawFrame(Editor::State& state, SDL_Renderer* sdl) {
    if (!state.open) return;
    if (state.world && sdl) {
        Rendering::Renderer& cam = state.camera;
        cam.view_width = static_cast<float>(state.screen_width);
        cam.view_height = static_cast<float>(state.screen_height);
        cam.target_zoom = cam.zoom;
        // Has to precede the drawing, since Steer and ZoomAbout may have left the camera beyond
        // the map this frame.
        ClampToMap(state);
        Rendering::CurrentFrame = Rendering::FrameSize{state.screen_width, state.screen_height};
        ECS::Simulation& world = *state.world;
        if (world.grid.width > 0 && world.grid.height > 0) {
            Rendering::SetZoom(sdl, cam.zoom);
            Rendering::TerrainRenderer::DrawTerrain(world, cam, sdl);
            Rendering::EntityRenderer::DrawGroundLevel(world, cam, sdl, 1.0f);
            Rendering::FogRenderer::Draw(world, cam, sdl);
            Rendering::EntityRenderer::DrawStanding(cam, sdl);
            // Back to 1 before the previews and the interface, which are laid out in frame pixels.
            Rendering::SetZoom(sdl, 1);
        }
        Previews(state, sdl);
    }
    // Painted after the world so that whatever the terrain or entities drew outside the view is
    // covered.
    Bands(state, sdl);
    if (state.world && state.minimap_shown) {
        const SDL_FRect mini{float(state.minimap.x), float(state.minimap.y), float(state.minimap.w), float(state.minimap.h)};
        const SDL_FRect view{float(state.view.x), float(state.view.y), float(state.view.w), float(state.view.h)};
        Rendering::UIRenderer::DrawMinimapIn(*state.world, state.camera, sdl, mini, view);
    }
    Editor::Ui& ui = state.ui;
    ui.renderer = sdl;
    // The same Run serves drawing and input; with a renderer and no event this pass only draws.
    // hover_help is cleared first, so a value left afterwards was set in this pass.
    ui.event = nullptr;
    ui.hover_help = -1;
    Editor::Run(state, ui);
    if (ui.hover_help >= 0 && state.modal == Editor::State::kNoDialog && !ui.open_target) Editor::DrawHelp(ui, state.view);
    // Drawn after the controls and the help so that an open list lies on top of them.
    Editor::DrawOpenList(ui);
    if (!state.status.empty() && SDL_GetTicks() < state.status_expiry) {
        const Screens::Theme& t = Editor::ThemeOf(ui);
        const int32_t x = state.view.x + (state.view.w - Rendering::Text::Width(ui.font, state.status)) / 2;
        Rendering::Text::DrawShadowed(sdl, ui.font, x, state.view.y + 8, state.status, t.ink_text1, t.ink_text2);
    }
    ui.renderer = nullptr;
}

// Returns true when the user leaves the editor or the file cannot be read, and false when the
// window is closed, a test game answers 0 or the screenshot has been taken. refused is written
// only on a failed read, so the caller must set it to false beforehand.
bool RunEditor(HAL::Window& window, const EditorShell& shell, const std::string& path, bool open_list, bool* refused) {
    const int32_t width = std::max(shell.width, 1), height = std::max(shell.height, 1);
    window.SetGameSize(width, height);

    Scenario::File file;
    if (path.empty()) {
        file = Editor::NewFile();
    } else if (!Editor::ReadForEditing(path, file)) {
        if (refused) *refused = true;
        return true;
    }

    Editor::State& state = Editor::S();
    state = Editor::State();
    state.open = 1;
    state.screen_width = width;
    state.screen_height = height;
    state.file = std::move(file);
    state.path = path;
    Dress(state);
    Editor::BuildWorld(state, false);
    Editor::LoadFields(state);
    HAL::TextInput::Want(HAL::TextInput::Kind::Text);
    std::cout << "[Editor] Editing " << (path.empty() ? std::string("a new scenario") : path) << ", "
              << state.file.width << "x" << state.file.height << " tiles" << std::endl;
    if (open_list) Editor::ShowOpenList(state);
    // The layout and the fields belong to the current tab, so both are made again after the
    // switch.
    if (shell.tab >= 1 && shell.tab <= 10) {
        state.tab = shell.tab;
        Editor::Layout(state);
        Editor::LoadFields(state);
    }
    if (shell.look_x >= 0 && shell.look_y >= 0)
        Editor::CentreOn(state, static_cast<float>(shell.look_x), static_cast<float>(shell.look_y));
    // Lives until the function returns, so every exit from the loop below stops the pads.
    const PadSession pads;

    const auto frame_time = shell.frame_time_us ? shell.frame_time_us : HeldFrameUs;
    const bool capture = !shell.screenshot.empty();
    int32_t countdown = shell.frames;
    auto previous = std::chrono::steady_clock::now();
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            HAL::Touch::Note(event);
            window.TranslateEvent(event);
            Editor::HandleEvent(state, event);
        }
        SDL_Event first{}, second{};
        if (shell.scripted && shell.scripted(first, second)) {
            // An event left as SDL_USEREVENT is an empty slot, which lets a script send just one.
            // Scripted events skip TranslateEvent, so their positions are taken as they are.
            for (const SDL_Event* e : {&first, &second})
                if (e->type != SDL_USEREVENT) Editor::HandleEvent(state, *e);
        }
        // Captured runs pass no time, so the picture does not depend on the machine's speed.
        const int64_t frame_us = capture ? 0 : frame_time(SteadyNs(previous), SteadyNs(start));

        if (state.open && state.world) {
            ECS::Systems::AnimationSystem::Update(state.world->registry, AnimationMs(frame_us, capture));
            if (state.modal == Editor::State::kNoDialog) Steer(state, window, frame_us);
        }

        // Copied and cleared before being acted on, so a request is served once and does not come
        // up again after a test game.
        const int32_t request = state.leave;
        const Core::GameSetup setup = state.test_setup;
        state.leave = Editor::State::kStay;
        state.test_setup = Core::GameSetup();
        if (request == Editor::State::kLeaveEditor || request == Editor::State::kWindowClosed) {
            Close(state);
            return request == Editor::State::kLeaveEditor;
        }
        if (request == Editor::State::kTestPlay) {
            // An answer of 0 ends the editor; any other, or having no handler, carries on editing.
            const int32_t answer = shell.test_play ? shell.test_play(setup) : 1;
            Core::g_local = Core::kDefaultLocalPlayer;
            if (answer == 0) {
                Close(state);
                return false;
            }
            // The test game may have changed the window's frame size and the local player, so the
            // size, theme and world are set up again from the state's file.
            window.SetGameSize(width, height);
            state.screen_width = width;
            state.screen_height = height;
            Dress(state);
            Editor::BuildWorld(state, true);
            HAL::TextInput::Want(HAL::TextInput::Kind::Text);
            // start was taken before the test game, so the next frame time spans all of it;
            // HeldFrameUs cuts that to 250 ms.
            previous = start;
            continue;
        }

        SDL_Renderer* sdl = window.renderer;
        if (sdl && window.game_frame) {
            SDL_SetRenderTarget(sdl, window.game_frame);
            SDL_RenderSetScale(sdl, 1, 1);
            SDL_RenderSetViewport(sdl, nullptr);
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            DrawFrame(state, sdl);
            // Called before the pointer is drawn, so shots do not contain it.
            if (shell.shot) shell.shot();
            if (!capture) Cursor(window, sdl);
        }

        if (capture && (!shell.script_done || shell.script_done())) {
            // Counts only frames drawn after the script is done. With frames at 3 the third such
            // frame is captured; 0 or 1 takes the first.
            if (--countdown < 1) {
                Rendering::TextRecord::Capture(shell.screenshot, window.game_width, window.game_height);
                if (window.CaptureFrame(shell.screenshot))
                    std::cout << "[App] Wrote screenshot " << shell.screenshot << " (" << window.game_width << "x"
                              << window.game_height << ")" << std::endl;
                Close(state);
                return false;
            }
        }
        window.Present();
        Rendering::TextRecord::NewFrame();
        if (shell.hold) shell.hold(start);
        // Measured from start to start, so the time spent in Present and hold counts towards the
        // next frame.
        previous = start;
    }
}

} // namespace App
