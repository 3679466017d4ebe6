// Rendering::Renderer — the game's camera and the owner of one frame's drawing. Render draws the world
// of a frame into the window's game frame at the current zoom (terrain, the ground-level entities, the
// fog, the standing entities, the grid outline) and leaves scale 1 behind; the frame then draws the
// interface over it at scale 1 (UIRenderer::DrawInterface, ui/InterfaceFrame.h), which reads the frame
// size and the camera from here. The passes are in their own headers; this file holds their order.
//
// While the world is drawn, positions are world pixels relative to the camera at zoom 1 and the SDL
// renderer's scale is the zoom: tile (x, y) is centred at ((x - y) x 48, (x + y) x 24). Main thread only.
#pragma once

#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <string>

namespace ECS { struct Simulation; }
namespace HAL { struct Window; }
namespace Physics { struct Grid; }

namespace Rendering {

// The size of the frame being drawn; Render sets it first, the interface layout reads it.
struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
};
extern FrameSize CurrentFrame;

// What the main thread is at, for a sampling profiler's signal handler to read: the world's passes
// (Render), the interface (DrawInterface) or other work.
enum FramePart : int { kOtherWork = 0, kWorldPasses = 1, kInterfacePart = 2 };
inline volatile std::sig_atomic_t g_frame_part = kOtherWork;

// Tests' reset hook: every process-wide record of the world renderer back to its start.
void ResetState();

// One per process, made by the main function and passed to the game loop and the editor.
struct Renderer {
    static constexpr float kZoomOut = 0.4f;
    static constexpr float kZoomIn = 1.25f;

    float camera_x = 0;         // world pixel at the view's top-left corner
    float camera_y = 0;
    float target_x = 0;         // where the camera is heading (the input manager eases it there)
    float target_y = 0;
    float zoom = 1;             // kZoomOut .. kZoomIn; a frame of w x h shows w / zoom x h / zoom pixels
    float target_zoom = 1;
    float view_width = 1600;    // the game frame, set by Render each frame
    float view_height = 900;
    int32_t frames_last_second = 0;
    uint8_t show_fps = 0;
    // The last frame's layers in microseconds (Render, the interface's DrawInterface); cursor and present
    // together (the game loop).
    int64_t terrain_us = 0;
    int64_t ground_us = 0;
    int64_t fog_us = 0;
    int64_t standing_us = 0;
    int64_t interface_us = 0;
    int64_t present_us = 0;
    uint8_t show_grid = 0;      // outline the tiles land units cannot enter
    std::string status;         // one centred line over the world when not empty
    // The part of the game frame the world is drawn in, set by the frame's caller where the interface
    // will paint the rest opaque (UIRenderer::WorldArea); empty: the whole frame. Render uses it for
    // its frame and empties it.
    SDL_Rect world_area{};
    // The part of the game frame the world shows in while Render draws it (world_area, or the whole
    // frame): the passes send nothing wholly outside it. Empty: the whole view.
    SDL_Rect shown_area{};

    // One frame of world at alpha (0 <= alpha < 1, the fraction of the current tick) into the game
    // frame. A world without a map (0 x 0) gets a cleared frame.
    void Render(ECS::Simulation& world, HAL::Window& window, float alpha);

    // Zoom by factor around screen point (sx, sy), which keeps the world point under it; the target
    // always, the zoom and camera too when now is set. The zoom stays within kZoomOut .. kZoomIn.
    void ZoomBy(float factor, float sx, float sy, bool now);
    void ZoomBy(float factor, float sx, float sy) { ZoomBy(factor, sx, sy, false); }
};

// Render scale (zoom, zoom) and viewport (0, 0, ceil(W / zoom), ceil(H / zoom)) for the current target
// of W x H (the output when no target is set). While Render draws the world, a target switched back to
// the game frame gets the world's clip again here: SDL drops the clip with every switch.
void SetZoom(SDL_Renderer* sdl, float zoom);

// Keeps camera and target within the map of map_w x map_h tiles, so the view's centre stays within
// the map's extreme tile centres; zoom and target zoom are first brought into range.
void ClampCamera(Renderer& renderer, int32_t map_w, int32_t map_h);

// A red outline around every tile whose cached land-passable byte is 0, at the current zoom and
// without elevation. Nothing for a map without tiles.
void DrawGridOutline(const Renderer& renderer, const Physics::Grid& grid, SDL_Renderer* sdl);

// The white box-selection outline between start and mouse, when both sides are longer than 2 pixels.
void DrawSelectionBox(SDL_Renderer* sdl, SDL_Point start, SDL_Point mouse);

} // namespace Rendering
