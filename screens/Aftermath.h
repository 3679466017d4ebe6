// Screens aftermath — screen 13 after a scenario game: the scenario's victory or loss text in a scrolled
// panel, and Continue (request kind 7). The game loop opens it through Screens::OpenAftermath.
#pragma once

#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <string>

namespace Screens {

struct Request;

namespace Campaigns {

struct Aftermath {
    Theme theme;  // 50052
    std::string text;
    int32_t scroll = 0;
    Button go_on;
};
Aftermath& TheAftermath();

// The lines past one panel page, the most the text scrolls.
int32_t AftermathMaxScroll(const Aftermath& aftermath);
void InitAftermath();
void AftermathEvent(const SDL_Event& event, Request& request);
void DrawAftermath(SDL_Renderer* renderer, const Pointer& pointer);
void ResetAftermath();

} // namespace Campaigns
} // namespace Screens
