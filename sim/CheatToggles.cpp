/*
 * Tests one player's bit in the cheat masks held in the registry context.
 */
#include "sim/CheatToggles.h"

namespace ECS::Cheats {

namespace {

// The modulo keeps the shift within 16 bits: player 17 tests bit 1.
uint16_t Bit(uint8_t p) { return static_cast<uint16_t>(1u << (p % 16)); }

} // namespace

bool Aegis(const Registry& registry, uint8_t player) {
    const Toggles* t = registry.Ctx().Find<Toggles>();
    return t && (t->instantBuild & Bit(player));
}

bool CommandsNature(const Registry& registry, uint8_t player) {
    const Toggles* t = registry.Ctx().Find<Toggles>();
    return t && (t->commandNature & Bit(player));
}

} // namespace ECS::Cheats
