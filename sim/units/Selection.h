// ECS::Components::Selectable — what the interface may select. The selected flag is the interface's; the
// three values are the selection code's own, written as {1, 1, 0} for units, {2, 1, 0} for foundations
// and buildings and {1, 0, 0} for carcasses and map objects. The second value above 0 marks a body that
// holds its ground (building doorsteps keep clear of those).
#pragma once

#include <cstdint>

namespace ECS::Components {

struct Selectable {
    uint8_t selected = 0;
    int32_t kind = 0;
    int32_t holdsGround = 0;
    int32_t value = 0;
};

} // namespace ECS::Components
