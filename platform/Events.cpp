// Event translation: every event the loops take from SDL's queue passes through here before any screen,
// dialog, editor or game handler sees it.
#include "platform/Window.h"

namespace HAL {

void Window::TranslateEvent(SDL_Event& event) const {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            RenewConfinement();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_AC_BACK) {
            event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            event.key.keysym.sym = SDLK_ESCAPE;
        }
        break;
    case SDL_MOUSEMOTION: {
        int32_t gx = 0;
        int32_t gy = 0;
        int32_t px = 0;
        int32_t py = 0;
        ToGame(event.motion.x, event.motion.y, gx, gy);
        // The motion is measured in game pixels: the previous position goes through the letterbox too.
        ToGame(event.motion.x - event.motion.xrel, event.motion.y - event.motion.yrel, px, py);
        event.motion.x = gx;
        event.motion.y = gy;
        event.motion.xrel = gx - px;
        event.motion.yrel = gy - py;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ToGame(event.button.x, event.button.y, event.button.x, event.button.y);
        break;
    default:
        break;
    }
}

namespace TextInput {

void Want(Kind kind) {
    const bool wanted = kind != Kind::None;
    if ((SDL_IsTextInputActive() == SDL_TRUE) == wanted) return;
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

} // namespace TextInput

} // namespace HAL
