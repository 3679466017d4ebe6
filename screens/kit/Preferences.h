// Screens::Preferences — the player's preferences as widgets, shared by the options screen and the
// in-game options dialog: the profile read into a form (values clamped to what a widget can show), the
// form written back into the exact fields it shows, and the volumes applied to the sound device at once.
// Main thread only.
#pragma once

#include "core/Profile.h"
#include "screens/kit/Widgets.h"

#include <array>
#include <cstdint>

namespace Screens::Preferences {

// The three screen sizes the size buttons offer, and their labels.
inline constexpr std::array<int32_t, 3> kW{800, 1024, 1280};
inline constexpr std::array<int32_t, 3> kH{600, 768, 1024};
inline constexpr std::array<int32_t, 3> kSizeNames{9522, 9523, 9524};

struct Form {
    int32_t size = -1;          // the size button shown marked; -1 when the profile's size is none of the three
    bool size_chosen = false;   // a size button was released on: only then is the size written
    Slider music, sound, scroll;
    CheckBox taunts, garrison, two_button, wide, selection, queue;
    Slider top_bar, panel, text;
};

// The button of a profile width: only an exact match marks one.
int32_t SizeIndex(int32_t width, int32_t height);

// The form's values from the profile; the rectangles stay as they are.
void Fill(Form& form, const Core::Profile::Options& profile);

// The fields the form shows written into the profile; the size only when a button was chosen.
void Store(const Form& form, Core::Profile::Options& profile);

// The music channels' volume (0..256) for a music_volume of 0..10.
int32_t MusicLevel(int32_t music_volume);

// The sound-effect and music volumes of the profile given to the sound device (under its lock).
void ApplyVolumes(const Core::Profile::Options& profile);

// Press (pressed) or drag of the left button: the six sliders in order, the first taking the point ends
// it (a drag offers it to all). True when a slider took it.
bool SliderPress(Form& form, int32_t x, int32_t y, bool drag);
// The first check box under the point flips; true when one did. with_wide: the screen's widescreen box.
bool ToggleBox(Form& form, int32_t x, int32_t y, bool with_wide);

} // namespace Screens::Preferences
