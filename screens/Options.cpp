/*
 * Runs the options page on one static OptionsState shared by opening, events and drawing.
 * OpenOptions must come before events, since it places the widgets and copies the profile into the
 * form and the name field. OptionsEvent then edits only those copies, and Apply carries them to
 * the profile when OK is released. DrawOptions reads the same state, so what is shown and what can
 * be hit come from the same rectangles.
 */
#include "screens/Options.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "screens/kit/ScreenText.h"

namespace Screens {

namespace {

constexpr SDL_Color kBlackOptions{0, 0, 0, 255};
constexpr int32_t kClickSoundOptions = 50301;

void Click() { HAL::Audio::Play(kClickSoundOptions); }

void LabelOptions(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, Align align) {
    DrawText(renderer, font, x, y, text, kBlackOptions, kBlackOptions, align, false);
}

// Works on its own copy of the string, turning each line break into one space, so a slider label
// stays on a single line beside its bar.
std::string Blanked(int32_t id) {
    std::string text = Core::Strings::Get(id);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Called from both OpenOptions and DrawOptions. The flag makes repeat calls cheap, and after
// ResetOptions has cleared it whichever runs first builds both themes again.
void MakeThemes(OptionsState& o) {
    if (o.themes_made) return;
    o.theme = MakeTheme(50051, 800, 600, false);
    o.notice_theme = MakeTheme(50086, 800, 600, true);
    o.themes_made = true;
}

// Sets positions and labels only; the values of the form come from Preferences::Fill, which
// OpenOptions calls afterwards.
void Place(OptionsState& o) {
    Preferences::Form& f = o.form;
    f.music.rect = {300, 230, 260, 22};
    f.sound.rect = {300, 280, 260, 22};
    f.scroll.rect = {300, 330, 260, 22};
    f.taunts.rect = {300, 380, 30, 27};
    f.garrison.rect = {300, 415, 30, 27};
    f.two_button.rect = {300, 450, 30, 27};
    f.wide.rect = {300, 485, 30, 27};
    f.selection.rect = {300, 520, 30, 27};
    f.queue.rect = {590, 440, 30, 27};
    f.top_bar.rect = {590, 245, 160, 22};
    f.panel.rect = {590, 315, 160, 22};
    f.text.rect = {590, 385, 160, 22};
    for (int32_t i = 0; i < 3; ++i) {
        Button& b = o.sizes[size_t(i)];
        b.rect = OptionsSizeRect(i);
        b.label = Core::Strings::Get(Preferences::kSizeNames[size_t(i)]);
        b.font = 20;
    }
    o.ok = Button{{37, 551, 160, 35}, "OK", 0, true, true};
    o.cancel = Button{{217, 551, 163, 35}, Core::Strings::Get(4002), 0, true, true};
}

// Writes to the live profile first and to disk second. If the save fails, the return skips Open,
// so the player stays here with the notice up.
void Apply(OptionsState& o) {
    Core::Profile::Options& profile = Core::Profile::Current();
    // An emptied name field keeps the profile's old name instead of storing a blank one.
    if (!o.name_field.text.empty()) profile.name = o.name_field.text;
    Preferences::Store(o.form, profile);
    // Runs before the save, so new volumes take effect even when the file cannot be written.
    Preferences::ApplyVolumes(profile);
    std::string reason;
    if (!Core::Profile::Save(profile, o.folder, &reason)) {
        // The values hold for this run; the player must know they will not outlive it.
        OpenNotice(o.notice, o.notice_theme, Core::Strings::Get(9530) + ": " + reason, Core::Strings::Get(4001));
        return;
    }
    Open(kMainScreen);
}

} // namespace

OptionsState& Options() {
    static OptionsState state;
    return state;
}

// Shared by Place and the release test in OptionsEvent, so the drawn button and its hit area
// agree. Buttons are 130 wide at steps of 140, leaving gaps of 10: the last one, i = 2, spans x
// 580 to 710.
SDL_Rect OptionsSizeRect(int32_t i) { return SDL_Rect{300 + 140 * i, 160, 130, 30}; }

// Refilling everything here is what discards the edits of a visit that ended in Cancel or Escape.
void OpenOptions() {
    OptionsState& o = Options();
    MakeThemes(o);
    Place(o);
    const Core::Profile::Options& profile = Core::Profile::Current();
    o.name_field = TextField{{300, 100, 260, 26}, {}, 32, true, 20};
    // A name longer than the field takes is cut at a whole character.
    for (size_t at = 0; at < profile.name.size();) {
        // Steps over one UTF-8 character: bytes of the form 10xxxxxx continue the one before. With
        // 31 ASCII letters and then a two-byte letter, next becomes 33, which passes the limit of
        // 32, so the field keeps the 31 letters.
        size_t next = at + 1;
        while (next < profile.name.size() && (uint8_t(profile.name[next]) & 0xC0) == 0x80) ++next;
        if (next > o.name_field.limit) break;
        at = next;
        o.name_field.text = profile.name.substr(0, at);
    }
    Preferences::Fill(o.form, profile);
    o.notice = Notice{};
    // Set anew at each opening, so a caller that wants another folder must change it after this
    // call.
    o.folder = Core::Profile::PinnedFolder();
}

void OptionsEvent(const SDL_Event& e, Request& request) {
    OptionsState& o = Options();
    Preferences::Form& f = o.form;
    // An open notice swallows every event, Escape included, until a left release on its own button
    // closes it.
    if (o.notice.open) {
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT &&
            Hit(o.notice.button.rect, e.button.x, e.button.y)) {
            Click();
            o.notice.open = false;
        }
        return;
    }
    // Tested before typing, so Escape never reaches the name field.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
        Open(kMainScreen);
        return;
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) {
        // Backspace takes a whole character; typed bytes stop at the field's 32.
        TypeIntoField(o.name_field, e);
        return;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = e.button.x, y = e.button.y;
        // The last argument tells a fresh press (false) from a drag (true, in the motion branch
        // below).
        if (Preferences::SliderPress(f, x, y, false)) return;
        if (Preferences::ToggleBox(f, x, y, true)) {
            Click();
            return;
        }
        // A press that hits neither a slider nor a box decides the focus: inside the field turns
        // typing on, elsewhere turns it off.
        o.name_field.active = Hit(o.name_field.rect, x, y);
        return;
    }
    // HandleEvent updates the shared held flag before passing the event on, so it is already
    // current here.
    if (e.type == SDL_MOUSEMOTION && S().held) {
        Preferences::SliderPress(f, e.motion.x, e.motion.y, true);
        return;
    }
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = e.button.x, y = e.button.y;
    for (int32_t i = 0; i < 3; ++i)
        if (Hit(OptionsSizeRect(i), x, y)) {
            Click();
            f.size = i;
            // Set on every pick, even of the size that was already marked.
            f.size_chosen = true;
        }
    if (Hit(o.ok.rect, x, y)) {
        Click();
        Apply(o);
    } else if (Hit(o.cancel.rect, x, y)) {
        Click();
        Open(kMainScreen);
    } else if (Hit(kCloseBox, x, y)) {
        // Only leaves the request; the screen stays as it is until the shell takes it.
        request.kind = Request::kQuit;
    }
}

void DrawOptions(SDL_Renderer* renderer, const Pointer& p) {
    OptionsState& o = Options();
    MakeThemes(o);
    const Theme& t = o.theme;
    const Preferences::Form& f = o.form;
    DrawBackground(renderer, t);
    LabelOptions(renderer, 9, 400, 20, Core::Strings::Get(9506), 1);
    LabelOptions(renderer, 20, 280, 104, Core::Strings::Get(9612), 2);
    DrawTextField(renderer, t, o.name_field);
    LabelOptions(renderer, 20, 280, 166, Core::Strings::Get(9521), 2);
    for (int32_t i = 0; i < 3; ++i) {
        const Button& b = o.sizes[size_t(i)];
        State state = StateOf(b, p.x, p.y, p.held);
        // The chosen size shows as marked only while its button would look normal; any other state
        // from StateOf wins, so the button still answers the pointer.
        if (i == f.size && state == kNormal) state = kMarked;
        DrawButton(renderer, t, b, state);
    }
    // Each row holds a slider with the string ids of its label, its low end and its high end. All
    // text is placed from the slider's rectangle, so moving a slider in Place moves its captions
    // too.
    const struct { const Slider* slider; int32_t label, low, high; } rows[] = {
        {&f.music, 9515, 9517, 9516}, {&f.sound, 9514, 9517, 9516}, {&f.scroll, 9518, 9520, 9519}};
    for (const auto& row : rows) {
        const SDL_Rect& r = row.slider->rect;
        LabelOptions(renderer, 20, 280, r.y + 2, Blanked(row.label), 2);
        DrawSlider(renderer, t, *row.slider);
        LabelOptions(renderer, 7, r.x, r.y + 24, Core::Strings::Get(row.low), 0);
        LabelOptions(renderer, 7, r.x + r.w, r.y + 24, Core::Strings::Get(row.high), 2);
    }
    const struct { const CheckBox* box; std::string text; } boxes[] = {
        {&f.taunts, Core::Strings::Get(9526)}, {&f.garrison, Core::Strings::Get(9527)},
        {&f.two_button, Core::Strings::Get(9528)}, {&f.wide, "Widescreen"},
        {&f.selection, "Disable selection limit"}, {&f.queue, "Build queue"}};
    for (const auto& b : boxes) {
        DrawCheckBox(renderer, t, *b.box, p.x, p.y, p.held);
        LabelOptions(renderer, 20, b.box->rect.x + b.box->rect.w + 10, b.box->rect.y + 5, b.text, 0);
    }
    DrawSizeSlider(renderer, t, f.top_bar, "Top bar");
    DrawSizeSlider(renderer, t, f.panel, "Panel");
    DrawSizeSlider(renderer, t, f.text, "Text");
    DrawButton(renderer, t, o.ok, StateOf(o.ok, p.x, p.y, p.held));
    DrawButton(renderer, t, o.cancel, StateOf(o.cancel, p.x, p.y, p.held));
    DrawCloseBox(renderer, t, p.held && Hit(kCloseBox, p.x, p.y));
    // Drawn last so that it covers the widgets it blocks.
    if (o.notice.open) DrawNotice(renderer, o.notice_theme, o.notice, p);
}

void ResetOptions() { Options() = OptionsState{}; }

} // namespace Screens
