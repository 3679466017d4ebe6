// Rendering — the unit panel and the selection cards of the bottom panel, in the panel's logical space.
//
// Does nothing yet: the unit panel and the cards are still to come, so no cards are ever built.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }

namespace Rendering {
namespace UIRenderer {

// The cards of the selection, at most room of them; how many were built.
inline int32_t BuildSelectionCards(ECS::Simulation&, int32_t /*room*/) { return 0; }

} // namespace UIRenderer

inline void DrawUnitPanel(ECS::Simulation&, SDL_Renderer*, int32_t /*logical_width*/, int32_t /*height*/) {}
inline void DrawSelectionCards(ECS::Simulation&, SDL_Renderer*, int32_t /*logical_width*/, int32_t /*height*/) {}

} // namespace Rendering
