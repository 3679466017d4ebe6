/*
 * Holds the one statistics screen of the game loop in a function-local static that the functions
 * here share. HandleEvent records the pointer and turns the screen's answers into flags for the
 * loop; Draw, which gets no event, uses the recorded pointer and refreshes the game-over facts
 * each time.
 */
#include "app/StatisticsShow.h"

#include "dialogs/GameDialogs.h"
#include "dialogs/Statistics.h"
#include "sim/world/Simulation.h"

namespace App::Game::StatisticsShow {

namespace {

struct Shown {
    bool open = false;
    Achievements::State state;
    int32_t x = 0, y = 0;
    bool held = false;
};
Shown& S() {
    static Shown shown;
    return shown;
}

} // namespace

void Open(int32_t page) {
    S().open = true;
    Achievements::Open(S().state, page);
}

bool IsOpen() { return S().open; }

bool HandleEvent(const SDL_Event& event, int32_t width, int32_t height, bool& to_menus, bool& restart) {
    Shown& s = S();
    if (!s.open) return false;
    if (event.type == SDL_MOUSEMOTION) s.x = event.motion.x, s.y = event.motion.y;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        s.x = event.button.x, s.y = event.button.y;
        if (event.button.button == SDL_BUTTON_LEFT) s.held = event.type == SDL_MOUSEBUTTONDOWN;
    }
    switch (Achievements::HandleEvent(s.state, event, width, height)) {
    // Each answer only raises its flag and never clears one, so the caller must start both at
    // false. The event that closes the screen still counts as taken.
    case Achievements::Answer::kClose: s.open = false; break;
    case Achievements::Answer::kLeave: s.open = false, to_menus = true; break;
    case Achievements::Answer::kAgain: s.open = false, restart = true; break;
    default: break;
    }
    return true;
}

void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height) {
    Shown& s = S();
    if (!s.open) return;
    const GameDialogs::State& dialogs = GameDialogs::S();
    s.state.over = dialogs.over_text != 0;
    s.state.campaign = !world.setup.scenario_path.empty() && world.setup.campaign_index >= 0;
    // While the game runs a restart is offered regardless; once it is over, dialogs.over_local
    // decides.
    s.state.restart = s.state.over ? dialogs.over_local : true;
    Achievements::Draw(renderer, world, width, height, s.state, s.x, s.y, s.held);
}

void Reset() { S() = Shown{}; }

} // namespace App::Game::StatisticsShow
