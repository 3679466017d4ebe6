/*
 * Gathers touch and pad input in one shared state between frames. Note adds each event's share to
 * it; TakePinch and TakePan hand the sums out and reset them, so a second take in the same frame
 * finds nothing. The pad functions read the one open controller directly and answer neutrally
 * without it.
 */
#include "platform/Gestures.h"

#include <cstdlib>

namespace HAL {

namespace {

constexpr int kDeadZone = 8000;  // of 32767: a stick at rest never drifts the camera

struct Gestures {
    float pinch = 1;
    float centre_x = 0, centre_y = 0;
    float pan_x = 0, pan_y = 0;
    float last_x = 0, last_y = 0;
    bool gesturing = false;
    bool mouse = true;
    SDL_GameController* pad = nullptr;
};

Gestures& G() {
    static Gestures g;
    return g;
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    const int v = SDL_GameControllerGetAxis(pad, axis);
    if (std::abs(v) < kDeadZone) return 0;
    const float span = 32767.0f - float(kDeadZone);
    // The lean starts from zero at the dead zone's edge, so there is no jump there: 20000 gives
    // 12000 / 24767, about 0.48.
    const float lean = (float(std::abs(v)) - float(kDeadZone)) / span;
    return v < 0 ? -lean : lean;
}

} // namespace

namespace Touch {

void Note(const SDL_Event& e) {
    Gestures& g = G();
    switch (e.type) {
    case SDL_FINGERDOWN: g.mouse = false; break;
    case SDL_FINGERUP: g.gesturing = false; break;
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; counting those would turn a finger back into
        // a mouse.
        if (e.motion.which != SDL_TOUCH_MOUSEID) g.mouse = true;
        break;
    case SDL_MULTIGESTURE: {
        if (e.mgesture.numFingers < 2) break;
        int w = 0, h = 0;
        if (SDL_Window* window = SDL_GetMouseFocus()) SDL_GetWindowSize(window, &w, &h);
        const float x = e.mgesture.x * float(w), y = e.mgesture.y * float(h);
        // dDist is the change of the fingers' distance in parts of the touch surface.
        g.pinch *= 1 + 2 * e.mgesture.dDist;
        g.centre_x = x;
        g.centre_y = y;
        // A gesture's first event has no earlier centre to measure from, so it adds no pan;
        // otherwise the view would jump from where the last gesture ended.
        if (g.gesturing) {
            g.pan_x += x - g.last_x;
            g.pan_y += y - g.last_y;
        }
        g.last_x = x;
        g.last_y = y;
        g.gesturing = true;
        g.mouse = false;
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index, but in the removal event it is an instance id, hence the
        // different comparison below. Later pads are ignored while one is open.
        if (!g.pad) g.pad = SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g.pad)) == e.cdevice.which) {
            SDL_GameControllerClose(g.pad);
            g.pad = nullptr;
        }
        break;
    default: break;
    }
}

float TakePinch(float& centre_x, float& centre_y) {
    Gestures& g = G();
    const float factor = g.pinch;
    centre_x = g.centre_x;
    centre_y = g.centre_y;
    // Pinches multiply between takes, so the neutral value is 1, not 0.
    g.pinch = 1;
    return factor;
}

void TakePan(float& x, float& y) {
    Gestures& g = G();
    x = g.pan_x;
    y = g.pan_y;
    g.pan_x = g.pan_y = 0;
}

bool PointerIsMouse() { return G().mouse; }

} // namespace Touch

namespace Pad {

bool Start() { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

void Stop() {
    Gestures& g = G();
    // Quitting the subsystem frees every pad, so the handle must not outlive it.
    if (g.pad) SDL_GameControllerClose(g.pad);
    g.pad = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Connected() { return G().pad != nullptr && SDL_GameControllerGetAttached(G().pad); }

bool ZoomMode() { return Connected() && SDL_GameControllerGetButton(G().pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }

SDL_FPoint Lean(SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
    if (!Connected()) return SDL_FPoint{0, 0};
    return SDL_FPoint{Axis(G().pad, x), Axis(G().pad, y)};
}

} // namespace Pad

} // namespace HAL
