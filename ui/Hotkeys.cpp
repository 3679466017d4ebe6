/*
 * Decides whether a key press means a given hotkey by comparing SDL key events with table entries
 * that hold virtual-key codes. Is walks the table for the entries of a (group, item) and hands
 * each to Matches, which translates the code through KeycodeFor and then compares key and
 * modifiers. A pair may have several entries, and the first that matches is enough.
 */
#include "ui/Hotkeys.h"

#include "core/Strings.h"

#include <cstdio>

namespace Core::Hotkeys {

SDL_Keycode KeycodeFor(int32_t code) {
    if (code >= '0' && code <= '9') return static_cast<SDL_Keycode>(code);
    // SDL names letter keys by their lowercase character, so 'A' (65) becomes 97, 'a'.
    if (code >= 'A' && code <= 'Z') return static_cast<SDL_Keycode>(code + 32);
    if (code >= 112 && code <= 123) return static_cast<SDL_Keycode>(SDLK_F1 + (code - 112));
    switch (code) {
    case 13: return SDLK_RETURN;
    case 32: return SDLK_SPACE;
    case 33: return SDLK_PAGEUP;
    case 34: return SDLK_PAGEDOWN;
    case 36: return SDLK_HOME;
    case 37: return SDLK_LEFT;
    case 38: return SDLK_UP;
    case 39: return SDLK_RIGHT;
    case 40: return SDLK_DOWN;
    case 46: return SDLK_DELETE;
    case 107: return SDLK_KP_PLUS;
    case 109: return SDLK_KP_MINUS;
    case 188: return SDLK_COMMA;
    case 190: return SDLK_PERIOD;
    case 191: return SDLK_SLASH;
    default: return SDLK_UNKNOWN;
    }
}

bool Matches(const SDL_KeyboardEvent& key, const Entry& e) {
    const SDL_Keycode wanted = KeycodeFor(e.key);
    if (wanted == SDLK_UNKNOWN) return false;
    const SDL_Keycode pressed = key.keysym.sym;
    const uint16_t mod = key.keysym.mod;
    const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    // Keypad Enter has a keycode of its own, so it is tested against code 13 directly; comparing
    // it with wanted, which is SDLK_RETURN there, would fail.
    if (pressed == SDLK_KP_ENTER ? e.key != 13 : pressed != wanted) return false;
    if (ctrl != (e.ctrl != 0) || alt != (e.alt != 0)) return false;
    if (e.shift && !shift) return false;
    return true;
}

bool Is(const SDL_KeyboardEvent& key, int32_t group, int32_t item) {
    for (const Entry& e : Table()) {
        if (e.group != group || e.item != item) continue;
        if (KeycodeFor(e.key) == SDLK_UNKNOWN) {
            static bool said = false;
            if (!said) {
                said = true;
                std::fprintf(stderr, "[Hotkeys] No key answers to code %d (group %d, item %d)\n", e.key, e.group,
                             e.item);
            }
            continue;
        }
        if (Matches(key, e)) return true;
    }
    return false;
}

} // namespace Core::Hotkeys
