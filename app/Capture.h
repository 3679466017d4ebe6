// Capture and test flags: a scene staged in a freshly started world for screenshots and unattended
// checks — a building, units, a walled corner with gates, a selection with its orders, a small battle,
// the camera and a page of the command panel — each only when its option was given.
#pragma once

#include "app/Launch.h"

#include <cstdint>

namespace ECS { struct Simulation; }

namespace App {

// Applies the options in their fixed order; each step may move the view tile, which the game then
// centres the camera on.
void ApplyCaptureFlags(ECS::Simulation& world, const Launch& launch, int32_t& view_x, int32_t& view_y);

} // namespace App
