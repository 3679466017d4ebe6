/*
 * Reads whether a player is out from one bit per player in the victory state.
 */
#include "sim/match/Standing.h"

#include "sim/match/Victory.h"

namespace ECS::Standing {


bool Defeated(const Registry& registry, uint8_t player) {
    const Victory::State* state = Victory::Read(registry);
    return state && player <= 8 && (state->defeated >> player & 1u) != 0;
}

} // namespace ECS::Standing
