// Core::InputManager — what the player does with mouse and keys in a game: selection, camera motion and
// the orders given by clicks. One record for the process, made on first use and kept between games;
// the renderer reads the box being dragged, the building being placed and the cursor from it.
//
//   Get                                   the record
//   ProcessEvent, Update, LookAt,          events, selection and camera
//   MinimapJump, HandleMouseKey
//   UpdateIntent                           what a right click would do now, and the right press
//   GivePendingOrder, LeftClickOrders      the armed order; a left click that acts as a right one
//   RunCommand, HandleHotkey, GameCommand, panel commands, game hotkeys and the idle-unit jumps
//   NextIdleVillager, NextIdleMilitary,
//   GoToQueued
#pragma once

#include "sim/Registry.h"

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }
namespace Rendering { struct Renderer; }
namespace Rendering::UIRenderer { struct Command; struct QueueEntry; }

namespace Core::InputManager {

// The order the next world click gives, armed by panel commands and hotkeys.
enum class PendingOrder : uint8_t {
    None = 0,
    Patrol = 1,
    Guard = 2,
    Follow = 3,
    Garrison = 4,
    Repair = 5,
    Flare = 6,
    Convert = 7,
    Heal = 8,
    Unload = 9,
    GatherPoint = 10,
};

struct Record {
    uint8_t box_active = 0;
    uint8_t minimap_drag = 0;
    int32_t box_x = 0, box_y = 0;     // box start in unzoomed frame pixels
    int32_t press_x = 0, press_y = 0; // box start in frame pixels
    int32_t mouse_x = -1, mouse_y = -1;
    uint8_t mouse_inside = 0;
    uint8_t scroll_left = 0, scroll_right = 0, scroll_up = 0, scroll_down = 0;
    int32_t zoom_key = 0; // SDL keycode 45, 61 or 43 whose repeats keep zooming; 0 none
    uint8_t placing = 0;
    int32_t place_unit = -1;
    uint8_t wall_started = 0;
    int32_t wall_x = 0, wall_y = 0;
    PendingOrder pending = PendingOrder::None;
    int32_t frame_w = 1024, frame_h = 768;
    uint8_t cursor = 0;
    ECS::Entity last_idle_villager = ECS::kNull;
    int32_t last_group = 0;
    uint32_t last_group_ticks = 0;
    ECS::Entity last_goto = ECS::kNull;
    ECS::Entity last_queued = ECS::kNull;
    uint8_t queue_press = 0;
    ECS::Entity last_idle_military = ECS::kNull;
};

// The process-wide record.
inline Record& Get() {
    static Record record;
    return record;
}

// Events, selection and camera.
void ProcessEvent(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer);
void Update(Rendering::Renderer& renderer, float dt_seconds, int32_t frame_w, int32_t frame_h);
void LookAt(Rendering::Renderer& renderer, float tile_x, float tile_y);
void MinimapJump(Rendering::Renderer& renderer, ECS::Simulation& world, int32_t frame_x, int32_t frame_y);
void HandleMouseKey(int32_t code, ECS::Simulation& world, Rendering::Renderer& renderer);

// Right-click intent; once a frame after Update.
void UpdateIntent(ECS::Simulation& world, Rendering::Renderer& renderer);
// The armed order at a map point (tiles); disarms it.
void GivePendingOrder(ECS::Simulation& world, float tile_x, float tile_y);
// Whether a left click at a game-frame point gives an order (the one-button mouse's right click).
bool LeftClickOrders(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t frame_x, int32_t frame_y);

// Panel commands and game hotkeys. count is 5 with Shift held, else 1.
void RunCommand(ECS::Simulation& world, const Rendering::UIRenderer::Command& command, int32_t count);
bool HandleHotkey(const SDL_Event& key_event, ECS::Simulation& world, Rendering::Renderer& renderer);
bool GameCommand(int32_t item, ECS::Simulation& world, Rendering::Renderer& renderer);
void NextIdleVillager(ECS::Simulation& world, Rendering::Renderer& renderer);
void NextIdleMilitary(ECS::Simulation& world, Rendering::Renderer& renderer);
void GoToQueued(ECS::Simulation& world, Rendering::Renderer& renderer,
                const Rendering::UIRenderer::QueueEntry& entry);

} // namespace Core::InputManager

namespace Core::Input {

// True while a selection box is dragged, with its start and the mouse, in frame pixels.
inline bool DraggedBox(SDL_Point& start, SDL_Point& mouse) {
    const InputManager::Record& r = InputManager::Get();
    if (!r.box_active) return false;
    start = {r.press_x, r.press_y};
    mouse = {r.mouse_x, r.mouse_y};
    return true;
}

} // namespace Core::Input
