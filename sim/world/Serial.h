// ECS::WorldSerial — a number naming one world's registry among every world the process has made, for
// code beside the step that keeps a list about one world between calls (the frame's draw list, which
// the pointer picks from) and must tell whether a registry is still the one its list was built from.
// Entity ids cannot tell: a world made after another hands out the same ids, often at the same
// address. The number lives in the registry's context, so it goes with the world and travels with a
// context swapped in from a saved game; numbers are never handed out twice. Never world state: the
// step, the digest and saved games leave it alone.
//
//   WorldSerial   the context object
//   SerialOf      the registry's number, made on first asking
//   SerialIn      the same for a registry read only; 0 when it was never asked
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace ECS {

struct WorldSerial {
    uint64_t value = 0;
};

uint64_t SerialOf(Registry& registry);
uint64_t SerialIn(const Registry& registry);

} // namespace ECS
