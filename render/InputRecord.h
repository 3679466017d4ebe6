// Core::InputManager::Record — what the player is doing with mouse and keys in a game, as one record for
// the process, made on first use and kept between games. The input manager (ui/InputManager.h) writes
// it; it sits below the interface because the world renderer reads the building being placed and the
// pointer from it (render/Placement.h).
//
//   PendingOrder   the order the next world click gives
//   Record, Get    the record
#pragma once

#include "sim/Registry.h"

#include <cstdint>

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

} // namespace Core::InputManager
