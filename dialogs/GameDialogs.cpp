#include "dialogs/GameDialogs.h"

#include "platform/Audio.h"

#include <cstdio>

namespace GameDialogs {

State& S() {
    static State state;
    return state;
}

void Reset() { S() = State{}; }

bool HandleEvent(const SDL_Event&, ECS::Simulation&) { return false; }

void Draw(SDL_Renderer*, ECS::Simulation&, int32_t, int32_t) {}

void Open(Dialog dialog) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "[Dialogs] The in-game dialogs are not built yet: dialog %d stays closed.\n",
                 static_cast<int>(dialog));
}

int32_t GameOver(bool victory, bool local) {
    State& s = S();
    if (s.over_text != 0) return s.over_text;
    s.over_text = victory ? 9004 : 9005;
    s.over_time = SDL_GetTicks();
    s.over_local = local;
    HAL::Audio::Play(victory ? 50320 : 50321);
    return s.over_text;
}

} // namespace GameDialogs
