// ECS::Resources — resource objects: trees, mines, forage, farms and carcasses.
#pragma once

#include <cstdint>

namespace ECS::Components {

struct Resource {
    uint8_t kind = 0;     // Core::ResourceType
    int32_t amount = 0;   // whole units left
};

// On a felled tree that still holds wood: the frame of its felled graphic shown.
struct Felled {
    int32_t frame = 0;
};

} // namespace ECS::Components
