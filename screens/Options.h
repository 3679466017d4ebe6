// Screens options screen (screen 3): the player's name and preferences from the main menu. The widgets
// are filled from the profile at every opening; OK writes back exactly what the screen shows, saves the
// profile and applies the volumes, then the main menu opens. A profile that cannot be saved keeps the
// screen open under a notice that says why. Cancel and Escape write nothing; the close box quits.
#pragma once

#include "screens/Screens.h"
#include "screens/kit/Preferences.h"
#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"

#include <array>
#include <string>

namespace Screens {

struct OptionsState {
    Theme theme;                 // style 50051
    Theme notice_theme;          // style 50086
    bool themes_made = false;
    TextField name_field{{300, 100, 260, 26}, {}, 32, true, 20};
    std::array<Button, 3> sizes{};
    Preferences::Form form;
    Button ok;
    Button cancel;
    Notice notice;               // the save failure
    std::string folder;          // where OK saves: the pinned profile folder (tests point it elsewhere)
};
OptionsState& Options();

// The rectangle of size button i.
SDL_Rect OptionsSizeRect(int32_t i);
void OpenOptions();
void OptionsEvent(const SDL_Event& event, Request& request);
void DrawOptions(SDL_Renderer* renderer, const Pointer& pointer);
void ResetOptions();

} // namespace Screens
