// Rendering::UIRenderer — the interface frame: the clock, the countdown panels, the scores, the bottom
// panel and the top bar, each drawn in frame pixels at scale 1; the clock and the scores decide
// themselves whether they are shown.
//
// Does nothing yet: the interface frame is still to come.
#pragma once

#include <SDL.h>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace UIRenderer {

inline void DrawClock(ECS::Simulation&, SDL_Renderer*) {}
inline void DrawCountdowns(ECS::Simulation&, SDL_Renderer*) {}
inline void DrawScores(ECS::Simulation&, SDL_Renderer*) {}
inline void DrawBottomPanel(ECS::Simulation&, Renderer&, SDL_Renderer*) {}
inline void DrawTopBar(ECS::Simulation&, SDL_Renderer*) {}

} // namespace UIRenderer
} // namespace Rendering
