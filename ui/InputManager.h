// Core::InputManager — what the player does with mouse and keys in a game: selection, camera motion and
// the orders given by clicks. Its one record for the process lies below, in render/InputRecord.h, as the
// world renderer reads the building being placed and the pointer from it; the interface reads the box.
//
//   Get                                   the record (render/InputRecord.h)
//   ProcessEvent, Update, LookAt,          events, selection and camera
//   MinimapJump, HandleMouseKey
//   UpdateIntent, FrameIntent              what a right click would do now, and the right press
//   GivePendingOrder, LeftClickOrders      the armed order; a left click that acts as a right one
//   RunCommand, HandleHotkey, GameCommand, panel commands, game hotkeys and the idle-unit jumps
//   NextIdleVillager, NextIdleMilitary,
//   GoToQueued
#pragma once

#include "render/InputRecord.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }
namespace Rendering { struct Renderer; }
namespace Rendering::UIRenderer { struct Command; struct QueueEntry; }

namespace Core::InputManager {

// Events, selection and camera.
void ProcessEvent(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer);
void Update(Rendering::Renderer& renderer, float dt_seconds, int32_t frame_w, int32_t frame_h);
void LookAt(Rendering::Renderer& renderer, float tile_x, float tile_y);
void MinimapJump(Rendering::Renderer& renderer, ECS::Simulation& world, int32_t frame_x, int32_t frame_y);
void HandleMouseKey(int32_t code, ECS::Simulation& world, Rendering::Renderer& renderer);

// Right-click intent, decided now.
void UpdateIntent(ECS::Simulation& world, Rendering::Renderer& renderer);
// The frame's right-click intent; once a frame after Update. Decided anew only when the pointer, the
// keys, the view or the world's step changed or input was taken since the last frame, else shown again.
void FrameIntent(ECS::Simulation& world, Rendering::Renderer& renderer);
// Input was taken: the next frame decides its intent anew (ProcessEvent says so itself).
void IntentInputTaken();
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
