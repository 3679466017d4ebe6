// GameDialogs options dialog (dialog 2): the player's preferences during a game. Its controls are read
// from the profile at every opening and only OK writes them back, saves the profile and applies the
// volumes; a changed width is left in State::size_changed for the game loop, which resizes the frame.
// A profile that cannot be saved keeps the dialog open under a notice saying why.
#pragma once

#include "dialogs/GameDialogs.h"
#include "screens/kit/Preferences.h"

#include <string>

namespace GameDialogs {

struct OptionsForm {
    Screens::Preferences::Form form;
    Screens::Notice notice;   // the save failure
    int32_t width_before = 0; // the profile's width at the opening
    std::string folder;       // where OK saves: the pinned profile folder (tests point it elsewhere)
};
OptionsForm& Options();

void OpenOptionsDialog();
// The controls' rectangles for the frame size (the dialog's origin moves with it).
void PlaceOptionsDialog(int32_t w, int32_t h);
void DrawOptionsDialog(SDL_Renderer* renderer, int32_t w, int32_t h);
void OptionsDialogEvent(State& s, const SDL_Event& e);
// The size button i's rectangle, OK (i 3) and Cancel (i 4), for the frame size.
SDL_Rect OptionsButtonRect(int32_t w, int32_t h, int32_t i);

} // namespace GameDialogs
