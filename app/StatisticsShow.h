// The statistics screen shown by the game loop itself, for the start options `--achievements` and
// `--achievements-end`, while the in-game dialogs do not open it: the screen's state, the pointer it
// last saw, and its answers turned into the loop's. Once the dialogs open their statistics dialog the
// loop's own copy stays closed.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }

namespace App::Game::StatisticsShow {

// Opens the screen on the page (clamped to 1..6).
void Open(int32_t page);
bool IsOpen();
// The event for the open screen: true when it took it (always, while open); leave or again set
// to_menus or restart and close the screen.
bool HandleEvent(const SDL_Event& event, int32_t width, int32_t height, bool& to_menus, bool& restart);
// The screen over the whole frame while open; over and local from the game-over notice.
void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height);
// Closed, back to its start values.
void Reset();

} // namespace App::Game::StatisticsShow
