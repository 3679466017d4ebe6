// The save dialog: the saved games already in the folder, a name field, and Save handing the name to the
// game loop, which writes the file. The name becomes part of a path, so only a plain file stem is taken.

#include "dialogs/DialogParts.h"

#include "core/Strings.h"
#include "net/Files.h"
#include "platform/Audio.h"
#include "screens/kit/Folders.h"
#include "ui/TextRenderer.h"

#include <cstring>

namespace GameDialogs {

namespace {

constexpr uint32_t kStyle = 50018;
// What the file systems refuse in a name besides control characters.
constexpr const char* kRefused = "/\\:*?\"<>|";

struct Layout {
    SDL_Rect list, name, save, cancel;
};

Layout Of(const Screens::Theme& t) {
    const int32_t x = t.offset_x, y = t.offset_y;
    return {{x + 45, y + 82, 585, 220}, {x + 45, y + 318, 585, 26}, {x + 187, y + 382, 140, 30}, {x + 347, y + 382, 140, 30}};
}

void Place(State& s, const Layout& l) {
    s.saves.rect = l.list;
    s.save_name.rect = l.name;
}

// Whether a character (its UTF-8 bytes) may follow the name typed so far.
bool MayFollow(std::string_view name, std::string_view ch) {
    if (ch.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        if (c < 0x20 || c == 0x7F || std::strchr(kRefused, c) != nullptr) return false;
        if (name.empty() && (c == ' ' || c == '.')) return false;
        if (c == '.' && !name.empty() && name.back() == '.') return false;
    }
    return true;
}

void Hand(State& s) {
    HAL::Audio::Play(static_cast<int32_t>(kClick));
    s.save_target = s.save_name.text;
    s.dialog = kNone;
    s.result = kSave;
}

// The text cut to limit bytes, never inside a character.
std::string Cut(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

} // namespace

void OpenSave(State& s, const std::string& folder) {
    s.saves = Screens::ListBox{};
    s.saves.font = 20;
    for (const std::string& path : Screens::FilesIn(folder, {".gam"}))
        s.saves.items.push_back(Screens::ShownName(Screens::StemOf(path)));
    s.save_name.active = true;
    s.save_name.font = 20;
    s.save_name.limit = kSaveNameLimit;
}

bool SaveNameOk(std::string_view name) {
    if (name.empty()) return false;
    const std::string whole(name);
    return Save::FileNamePart(whole, 64) == whole;
}

void DrawSave(SDL_Renderer* renderer, int32_t w, int32_t h) {
    State& s = S();
    const Screens::Theme& theme = GameDialogTheme(kStyle, w, h);
    const Layout l = Of(theme);
    Place(s, l);
    Screens::DrawBackground(renderer, theme);
    DrawTitle(renderer, theme, kStyle, 9411);
    Screens::DrawListBox(renderer, theme, s.saves, s.pointer_x, s.pointer_y);
    Screens::DrawTextField(renderer, theme, s.save_name);
    Screens::Button save, cancel;
    save.rect = l.save;
    save.label = Core::Strings::Get(9272);
    save.enabled = SaveNameOk(s.save_name.text);
    cancel.rect = l.cancel;
    cancel.label = Core::Strings::Get(9275);
    for (const Screens::Button* b : {&save, &cancel})
        Screens::DrawButton(renderer, theme, *b, Screens::StateOf(*b, s.pointer_x, s.pointer_y, s.held));
}

bool SaveEvent(State& s, const SDL_Event& e) {
    const Layout l = Of(GameDialogTheme(kStyle, FrameW(), FrameH()));
    Place(s, l);
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
        if (SaveNameOk(s.save_name.text)) Hand(s);
        return true;
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
        s.dialog = kNone;
        return true;
    }
    if (e.type == SDL_TEXTINPUT) {
        // Each character is let through only where the name stays a plain stem; the field then keeps
        // the limit and drops what is no UTF-8.
        const std::string_view typed(e.text.text, strnlen(e.text.text, sizeof e.text.text));
        std::string kept;
        for (size_t pos = 0; pos < typed.size();) {
            const size_t start = pos;
            Rendering::Text::DecodeNext(typed, pos);
            const std::string_view ch = typed.substr(start, pos - start);
            if (MayFollow(s.save_name.text + kept, ch)) kept += ch;
        }
        SDL_Event filtered = e;
        std::memset(filtered.text.text, 0, sizeof filtered.text.text);
        std::memcpy(filtered.text.text, kept.data(), kept.size());
        Screens::TypeIntoField(s.save_name, filtered);
        return true;
    }
    if (Screens::TypeIntoField(s.save_name, e)) return true;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        if (Screens::ClickListBox(s.saves, e.button.x, e.button.y)) {
            if (s.saves.selected >= 0 && static_cast<size_t>(s.saves.selected) < s.saves.items.size())
                s.save_name.text = Cut(s.saves.items[static_cast<size_t>(s.saves.selected)], s.save_name.limit);
            return true;
        }
        return false;
    }
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        if (Screens::Hit(l.save, e.button.x, e.button.y) && SaveNameOk(s.save_name.text)) {
            Hand(s);
            return true;
        }
        if (Screens::Hit(l.cancel, e.button.x, e.button.y)) {
            HAL::Audio::Play(static_cast<int32_t>(kClick));
            s.dialog = kNone;
            return true;
        }
    }
    return false;
}

} // namespace GameDialogs
