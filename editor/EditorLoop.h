// App::RunEditor — the shell's frame loop around the scenario editor: it loads or makes the scenario, hands
// every event to the editor, advances only the live world's animations, moves the editor's camera (arrow
// keys and the screen's edge, held to the map's diamond), draws the world, the tool previews, the panels'
// bands, the minimap and the interface, and runs test plays through the game loop. It stands below the
// shell, so the shell hands it what it needs of the launch options and of its own loops (EditorShell).
//
//   EditorShell      the frame size, start tab and tile, the unattended capture, and the shell's hooks
//   RunEditor        the loop; false ends the program
//   AnimationMs      what one frame advances the animations by
//   Direction        the camera's direction from the arrow keys and the pointer at the frame's edge
//   MoveCamera       the camera moved by a direction over a frame time
//   ClampToMap       the camera held so the map view's centre stays over the map's diamond
//   DrawFrame        one frame of the editor into the game frame (world, previews, bands, interface)
#pragma once

#include "core/GameSetup.h"
#include "platform/Window.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Editor { struct State; }

namespace App {

struct EditorShell {
    int32_t width = 800;                 // the game frame: the launch size with "--editor", else the profile's
    int32_t height = 600;
    int32_t tab = 0;                     // "--editor-tab": 1 to 10 opens that tab
    int32_t look_x = -1, look_y = -1;    // "--look": both at least 0 centres on that tile
    int32_t frames = 0;                  // frames after the scripted steps before the capture
    std::string screenshot;              // the unattended capture's path; empty for none
    // The test play: the game loop on the setup; its answer (0 ends the program).
    std::function<int32_t(const Core::GameSetup&)> test_play;
    // The next scripted step's two events when one fires this frame; whether every step has fired.
    std::function<bool(SDL_Event&, SDL_Event&)> scripted;
    std::function<bool()> script_done;
    // The picture of the frame just drawn when a scripted "shot:" step asked for one.
    std::function<void()> shot;
    // Sleeps out the rest of the frame's budget from its start.
    std::function<void(std::chrono::steady_clock::time_point)> hold;
    // Whole microseconds between two steady-clock readings held to 0 .. 250 ms.
    int64_t (*frame_time_us)(int64_t previous_ns, int64_t now_ns) = nullptr;
};

// The editor on path (empty: a new scenario), with its open list when asked. False: the window was
// closed, a test play ended the program, or the capture was taken; true: back to the menus (the editor
// was left, or the scenario at path cannot be used: then *refused, when given, is set, after the
// "[Editor] " line that says why).
bool RunEditor(HAL::Window& window, const EditorShell& shell, const std::string& path, bool open_list,
               bool* refused = nullptr);

// 0 with a screenshot path (a capture shows the same frame however long it took), else the frame time in
// whole milliseconds, held to 0 .. 250.
int32_t AnimationMs(int64_t frame_us, bool screenshot);

// -1, 0 or 1 each way: the arrow keys (none while a text field holds the focus; opposite keys cancel),
// plus the pointer within 2 pixels of the frame's edge when it is known, in the window and a mouse.
SDL_Point Direction(const Editor::State& state, const Uint8* keys, bool pointer_in_window);

// 900 world pixels a second at zoom 1 each way of the direction (keys and edge, plus a pad's lean), less
// the touch pan (pixels), over the frame time held to 0 .. 250 ms.
void MoveCamera(Editor::State& state, SDL_FPoint direction, int64_t frame_us, float pan_x, float pan_y);

void ClampToMap(Editor::State& state);

void DrawFrame(Editor::State& state, SDL_Renderer* sdl);

} // namespace App
