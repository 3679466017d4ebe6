// ECS::Resources — resource objects: trees, mines, forage, farms and carcasses.
#pragma once

#include <cstdint>

namespace ECS::Components {

struct Resource {
    uint8_t kind = 0;     // Core::ResourceType
    int32_t amount = 0;   // whole units left
};

} // namespace ECS::Components
