// ECS::Components::Gate — the state of a finished gate: whether it is locked and which art it shows.
// Opening, closing, locking and the gate bytes of the grid are ECS::Walls' (sim/buildings/Walls.h).
#pragma once

#include "sim/BuildingComponents.h"
#include <cstddef>
#include <cstdint>

