// ECS::Cheats — the typed phrases of a game that allows cheats. Only the switches the digest and the
// other parts consult are here yet.
#pragma once

#include <cstdint>

namespace ECS::Cheats {

// Registry context, made all zero the first time a cheat needs it; bit p for player p.
struct Toggles {
    uint16_t instantBuild = 0;
    uint16_t commandNature = 0;
};

} // namespace ECS::Cheats
