/*
 * Draws the in-game options dialog and turns its mouse events into edits of one shared
 * OptionsForm. Opening fills the form from the current profile, events then change only the form,
 * and the OK button passes it to Apply, the one place here that stores it in the profile and
 * saves. Drawing and event handling both place the controls again first, so what is seen and what
 * is hit use the same rectangles even after the frame size changes. While the save notice is open
 * it takes over the event handling.
 */
#include "dialogs/OptionsDialog.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "screens/kit/ScreenText.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <string>

namespace GameDialogs {

namespace {

constexpr uint32_t kStyleOptionsDialog = 50018;
constexpr SDL_Color kBlackOptionsDialog{0, 0, 0, 255};

const Screens::Theme& Frame(int32_t w, int32_t h) { return GameDialogTheme(kStyleOptionsDialog, w, h); }

// Replaces line breaks with spaces in a copy of the string, so that a slider's caption stays on
// one line beside its slider.
std::string Blanked(int32_t id) {
    std::string text = Core::Strings::Get(id);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

void Label(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, Screens::Align align) {
    Screens::DrawText(renderer, font, x, y, text, kBlackOptionsDialog, kBlackOptionsDialog, align, false);
}

// The form has to be stored before the volumes are applied, because they are read from the
// profile. The width is compared before saving, so a failed save still lets the new size take
// effect in this run. Moving width_before along keeps a second OK from reporting the same change:
// 800 to 1024 sets size_changed once, and another OK at 1024 leaves the flag as it is.
void Apply(State& s, OptionsForm& o) {
    Core::Profile::Options& profile = Core::Profile::Current();
    Screens::Preferences::Store(o.form, profile);
    Screens::Preferences::ApplyVolumes(profile);
    if (profile.screen_width != o.width_before) s.size_changed = true;
    o.width_before = profile.screen_width;
    std::string reason;
    if (!Core::Profile::Save(profile, o.folder, &reason)) {
        // The values hold for this run; the player must know they will not outlive it.
        Screens::OpenNotice(o.notice, MenuTheme(FrameW(), FrameH()), Core::Strings::Get(9530) + ": " + reason,
                            Core::Strings::Get(4001));
        // Leaving s.dialog untouched keeps this dialog current, so the notice has something to
        // stand over.
        return;
    }
    s.dialog = kGameMenu;
}

} // namespace

// The form is built at the first call and lives until the program ends. Opening, drawing and
// events all work on this same object, so a change made by one is seen by the others.
OptionsForm& Options() {
    static OptionsForm form;
    return form;
}

SDL_Rect OptionsButtonRect(int32_t w, int32_t h, int32_t i) {
    const Screens::Theme& t = Frame(w, h);
    const int32_t x = t.offset_x, y = t.offset_y;
    // The size buttons are 120 wide at steps of 130, which leaves 10 pixels between them: i = 1
    // starts at x + 380. Drawing and hit testing both ask here, so a button can be moved in one
    // place.
    if (i < 3) return SDL_Rect{x + 250 + 130 * i, y + 82, 120, 28};
    return SDL_Rect{x + (i == 3 ? 187 : 347), y + 382, 140, 30};
}

// Writes only rectangles, never the values the controls hold, so it can run on every frame and
// event without losing what the player has set.
void PlaceOptionsDialog(int32_t w, int32_t h) {
    const Screens::Theme& t = Frame(w, h);
    const int32_t x = t.offset_x, y = t.offset_y;
    Screens::Preferences::Form& f = Options().form;
    f.music.rect = {x + 250, y + 135, 260, 22};
    f.sound.rect = {x + 250, y + 180, 260, 22};
    f.scroll.rect = {x + 250, y + 225, 260, 22};
    f.taunts.rect = {x + 250, y + 263, 30, 27};
    f.garrison.rect = {x + 250, y + 291, 30, 27};
    f.two_button.rect = {x + 250, y + 319, 30, 27};
    f.selection.rect = {x + 250, y + 347, 30, 27};
    f.wide.rect = {};  // the dialog has no widescreen switch
    f.top_bar.rect = {x + 530, y + 155, 120, 22};
    f.panel.rect = {x + 530, y + 225, 120, 22};
    f.text.rect = {x + 530, y + 295, 120, 22};
    f.queue.rect = {x + 505, y + 340, 30, 27};
}

void OpenOptionsDialog() {
    OptionsForm& o = Options();
    const Core::Profile::Options& profile = Core::Profile::Current();
    PlaceOptionsDialog(FrameW(), FrameH());
    Screens::Preferences::Fill(o.form, profile);
    // A notice left from an earlier opening would otherwise still cover the dialog and swallow its
    // events.
    o.notice = Screens::Notice{};
    // Taken at each opening, since Apply decides from it whether the width has changed.
    o.width_before = profile.screen_width;
    o.folder = Core::Profile::PinnedFolder();
}

void DrawOptionsDialog(SDL_Renderer* renderer, int32_t w, int32_t h) {
    PlaceOptionsDialog(w, h);
    const Screens::Theme& t = Frame(w, h);
    const OptionsForm& o = Options();
    const Screens::Preferences::Form& f = o.form;
    const State& s = S();
    const int32_t x = t.offset_x, y = t.offset_y;
    Screens::DrawBackground(renderer, t);
    // The frame's plate: its studded border is 16 pixels wide.
    const Screens::Size plate = Screens::BackgroundSize(t);
    // The box leaves out the 16 pixel border on both sides, hence 32 off the width and height. The
    // object is named so that it lives to the end of the function, past all the drawing below.
    const Rendering::TextRecord::Box inside({x + 16, y + 16, plate.w - 32, plate.h - 32});
    DrawTitle(renderer, t, kStyleOptionsDialog, 9274);
    Label(renderer, 20, x + 230, y + 88, Core::Strings::Get(9521), 2);
    for (int32_t i = 0; i < 3; ++i) {
        Screens::Button b;
        b.rect = OptionsButtonRect(w, h, i);
        b.label = Core::Strings::Get(Screens::Preferences::kSizeNames[size_t(i)]);
        b.font = 20;
        Screens::State state = Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held);
        // Only an idle button is shown as marked, so the chosen size still reacts visibly to the
        // pointer and to a press.
        if (i == f.size && state == Screens::kNormal) state = Screens::kMarked;
        Screens::DrawButton(renderer, t, b, state);
    }
    const struct { const Screens::Slider* slider; int32_t label, low, high; } rows[] = {
        {&f.music, 9515, 9517, 9516}, {&f.sound, 9514, 9517, 9516}, {&f.scroll, 9518, 9520, 9519}};
    for (const auto& row : rows) {
        // Captions and end labels are placed from the slider's own rectangle, so they follow when
        // PlaceOptionsDialog moves it.
        const SDL_Rect& r = row.slider->rect;
        Label(renderer, 20, x + 230, r.y + 2, Blanked(row.label), 2);
        Screens::DrawSlider(renderer, t, *row.slider);
        Label(renderer, 7, r.x, r.y + 24, Core::Strings::Get(row.low), 0);
        Label(renderer, 7, r.x + r.w, r.y + 24, Core::Strings::Get(row.high), 2);
    }
    const struct { const Screens::CheckBox* box; std::string text; } boxes[] = {
        {&f.taunts, Core::Strings::Get(9526)}, {&f.garrison, Core::Strings::Get(9527)},
        {&f.two_button, Core::Strings::Get(9528)}, {&f.selection, "Disable selection limit"},
        {&f.queue, "Build queue"}};
    for (const auto& b : boxes) {
        Screens::DrawCheckBox(renderer, t, *b.box, s.pointer_x, s.pointer_y, s.held);
        Label(renderer, 20, b.box->rect.x + b.box->rect.w + 10, b.box->rect.y + 5, b.text, 0);
    }
    Screens::DrawSizeSlider(renderer, t, f.top_bar, "Top bar");
    Screens::DrawSizeSlider(renderer, t, f.panel, "Panel");
    Screens::DrawSizeSlider(renderer, t, f.text, "Text");
    for (int32_t i = 3; i < 5; ++i) {
        Screens::Button b;
        b.rect = OptionsButtonRect(w, h, i);
        b.label = Core::Strings::Get(i == 3 ? 4001 : 4002);
        Screens::State state = Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held);
        // OK has the hovered look even while the pointer is elsewhere, which sets it apart from
        // Cancel.
        if (i == 3 && state == Screens::kNormal) state = Screens::kHovered;
        Screens::DrawButton(renderer, t, b, state);
    }
    // Drawn last so that it covers the controls. It takes the menu theme, the same one Apply
    // opened it with.
    if (o.notice.open)
        Screens::DrawNotice(renderer, MenuTheme(w, h), o.notice, Screens::Pointer{s.pointer_x, s.pointer_y, s.held});
}

void OptionsDialogEvent(State& s, const SDL_Event& e) {
    OptionsForm& o = Options();
    const int32_t w = FrameW(), h = FrameH();
    PlaceOptionsDialog(w, h);
    Screens::Preferences::Form& f = o.form;
    const auto click = [] { HAL::Audio::Play(int32_t(kClick)); };
    if (o.notice.open) {
        // The notice stands over the dialog until its button is released on.
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT &&
            Screens::Hit(o.notice.button.rect, e.button.x, e.button.y)) {
            click();
            o.notice.open = false;
        }
        // Every event ends here while the notice is open, so no control beneath it can change, not
        // even from the release that closes it.
        return;
    }
    // Motion counts only while the button is held, and the last argument tells a drag (true) from
    // a fresh press (false).
    if (e.type == SDL_MOUSEMOTION && s.held) {
        Screens::Preferences::SliderPress(f, e.motion.x, e.motion.y, true);
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        // The sliders get the press first and a box is tried only if none of them took it. The
        // click sounds for a toggled box but not for a slider.
        if (!Screens::Preferences::SliderPress(f, e.button.x, e.button.y, false) &&
            Screens::Preferences::ToggleBox(f, e.button.x, e.button.y, false))
            click();
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        const int32_t px = e.button.x, py = e.button.y;
        // Buttons act on release. A size is only noted in the form here; the profile keeps its old
        // width until OK.
        for (int32_t i = 0; i < 3; ++i)
            if (Screens::Hit(OptionsButtonRect(w, h, i), px, py)) {
                click();
                f.size = i;
                f.size_chosen = true;
            }
        if (Screens::Hit(OptionsButtonRect(w, h, 3), px, py)) {
            click();
            Apply(s, o);
        } else if (Screens::Hit(OptionsButtonRect(w, h, 4), px, py)) {
            click();
            // Cancel needs no undoing: the profile was not written, and the next opening fills the
            // form from it again.
            s.dialog = kGameMenu;
        }
    }
}

} // namespace GameDialogs
