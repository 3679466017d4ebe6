// Core::Hotkeys::Is — whether a key press means a hotkey (group, item) of the table hotkeys.json filled
// (core/Strings.h). The table names keys by their virtual-key codes; KeycodeFor turns a code into the
// SDL keycode it stands for. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Core::Hotkeys {

struct Entry;

// The SDL keycode of a virtual-key code; SDLK_UNKNOWN for a code no key answers to.
SDL_Keycode KeycodeFor(int32_t code);

// Whether the event's keycode and modifiers match an entry of (group, item) in the process-wide table:
// code 13 also on keypad Enter; Ctrl or the system key held exactly when the entry wants Ctrl, Alt
// exactly when it wants Alt; Shift held when it wants Shift, else either way. An entry with a code no key
// answers to never matches (said once per process on stderr).
bool Is(const SDL_KeyboardEvent& key, int32_t group, int32_t item);

// Whether the event matches this one entry as Is matches it (an entry no key answers to never does).
bool Matches(const SDL_KeyboardEvent& key, const Entry& entry);

} // namespace Core::Hotkeys
