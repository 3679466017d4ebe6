// ECS::Components::Sight — how far an entity sees, for every owned unit and building. Units get it when
// they are made, buildings when they are placed; ECS::Vision reads it every step.
#pragma once

#include <cstdint>

namespace ECS::Components {

struct Sight {
    int32_t range = 0;        // tiles; negative sees nothing
    uint8_t unfinished = 0;   // set while a building is unfinished: it sees its own footprint only
};

} // namespace ECS::Components
