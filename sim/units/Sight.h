// ECS::Components::Sight — how far an entity sees. Units get it when they are made, buildings when they
// are placed; vision reads it every step and effects that change a unit's line of sight rewrite it.
#pragma once

#include <cstdint>

namespace ECS::Components {

struct Sight {
    int32_t range = 0;        // tiles
    uint8_t unfinished = 0;   // set while a building is unfinished
};

} // namespace ECS::Components
