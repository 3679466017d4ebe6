/*
 * Carries preference values between the profile and the widgets that edit them, and from the
 * profile to the sound device. Fill comes first, then SliderPress and ToggleBox change the form as
 * the mouse acts, and Store writes the form back. ApplyVolumes reads the profile and not the form,
 * so a moved slider is heard only after Store.
 */
#include "screens/kit/Preferences.h"

#include "platform/Audio.h"

#include <algorithm>

namespace Screens::Preferences {

// Width and height must match as a pair: 1024 x 768 gives 1, while 1280 x 720 gives -1 although
// its width is known.
int32_t SizeIndex(int32_t width, int32_t height) {
    for (size_t i = 0; i < kW.size(); ++i)
        if (kW[i] == width && kH[i] == height) return int32_t(i);
    return -1;
}

void Fill(Form& f, const Core::Profile::Options& p) {
    f.size = SizeIndex(p.screen_width, p.screen_height);
    // Cleared on each fill, so a profile with a size such as 1920 x 1080 keeps it through Store
    // unless a size button is used.
    f.size_chosen = false;
    // A hand-edited profile may hold anything: a widget shows only what its range can.
    f.music.value = std::clamp(p.music_volume, 0, 10), f.music.max = 10;
    f.sound.value = std::clamp(p.sound_volume, 0, 10), f.sound.max = 10;
    f.scroll.value = std::clamp(p.scroll_speed, 0, 10), f.scroll.max = 10;
    f.taunts.checked = p.audio_taunts != 0;
    f.garrison.checked = p.one_click_garrison != 0;
    f.two_button.checked = p.two_button_mouse != 0;
    f.wide.checked = p.widescreen != 0;
    f.selection.checked = p.no_selection_limit != 0;
    f.queue.checked = p.production_queue != 0;
    for (CheckBox* b : {&f.taunts, &f.garrison, &f.two_button, &f.wide, &f.selection, &f.queue}) b->bevelled = true;
    // SizeSlider returns a whole new slider, so the old rectangle is handed in to survive the
    // assignment.
    f.top_bar = SizeSlider(f.top_bar.rect, p.top_bar_size);
    f.panel = SizeSlider(f.panel.rect, p.panel_size);
    f.text = SizeSlider(f.text.rect, p.text_size);
}

// Values that Fill clamped are written back clamped: a music volume of 15 becomes 10 even if its
// slider was not touched.
void Store(const Form& f, Core::Profile::Options& p) {
    // The range test guards the array index, as size may be -1.
    if (f.size_chosen && f.size >= 0 && f.size < 3) {
        p.screen_width = kW[size_t(f.size)];
        p.screen_height = kH[size_t(f.size)];
    }
    p.music_volume = f.music.value;
    p.sound_volume = f.sound.value;
    p.scroll_speed = f.scroll.value;
    p.audio_taunts = f.taunts.checked;
    p.one_click_garrison = f.garrison.checked;
    p.two_button_mouse = f.two_button.checked;
    p.widescreen = f.wide.checked;
    p.no_selection_limit = f.selection.checked;
    p.production_queue = f.queue.checked;
    // The size sliders count steps of ten from 100, so a value of 5 is stored as 150.
    p.top_bar_size = 100 + 10 * f.top_bar.value;
    p.panel_size = 100 + 10 * f.panel.value;
    p.text_size = 100 + 10 * f.text.value;
}

// Multiplying before dividing keeps the whole-number result useful: 7 gives 1792 / 10 = 179,
// whereas 7 / 10 first would give 0.
int32_t MusicLevel(int32_t music_volume) { return std::clamp(music_volume, 0, 10) * 256 / 10; }

void ApplyVolumes(const Core::Profile::Options& p) {
    HAL::Audio::SetVolume(float(std::clamp(p.sound_volume, 0, 10)) / 10.0f);
    HAL::Audio::Device& device = HAL::Audio::g_device;
    // Held until the function returns, so the music volume below is written under the lock; the
    // order of these two lines matters.
    HAL::Audio::DeviceLock lock;
    device.music.volume = MusicLevel(p.music_volume);
}

// A press stops at the first slider that takes it. A drag goes on through all six, and the result
// tells whether at least one took it.
bool SliderPress(Form& f, int32_t x, int32_t y, bool drag) {
    bool took = false;
    for (Slider* s : {&f.music, &f.sound, &f.scroll, &f.top_bar, &f.panel, &f.text}) {
        if (!DragSlider(*s, x, y)) continue;
        took = true;
        if (!drag) return true;
    }
    return took;
}

bool ToggleBox(Form& f, int32_t x, int32_t y, bool with_wide) {
    for (CheckBox* b : {&f.taunts, &f.garrison, &f.two_button, &f.wide, &f.selection, &f.queue}) {
        // Without the widescreen box on show its rectangle must not react, so it is passed over
        // before the hit test.
        if (b == &f.wide && !with_wide) continue;
        if (!Hit(b->rect, x, y)) continue;
        b->checked = !b->checked;
        return true;
    }
    return false;
}

} // namespace Screens::Preferences
