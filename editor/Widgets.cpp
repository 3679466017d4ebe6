/*
 * Immediate-mode controls for the editor: the same calls run once to draw and once to handle an
 * event, and ui.renderer tells the passes apart. With a renderer set, the controls paint
 * themselves and report no change; without one they read ui.event, and the first control to take
 * it sets ui.click_used so that later ones ignore it. Controls have no objects of their own:
 * keyboard focus and the open drop-down are remembered as the address of the caller's value, which
 * must therefore stay put between passes. An open list is drawn and pressed apart from its
 * control, and a picked row waits in ui until the owning control runs again in an input pass.
 */
#include "editor/Widgets.h"

#include "core/Strings.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Widgets.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <string_view>

namespace Editor {

namespace {

bool InsideWidgets(const SDL_Rect& rect, int32_t x, int32_t y) { return Screens::Hit(rect, x, y); }

bool PointerIn(const Ui& ui, const SDL_Rect& rect) { return InsideWidgets(rect, ui.pointer_x, ui.pointer_y); }

void Fill(SDL_Renderer* renderer, const SDL_Rect& rect, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer, &rect);
}

// Without a theme the shading and the bevels are left out, while shadowed text still gets its
// colours from ThemeOf.
void Background(const Ui& ui, const SDL_Rect& rect) {
    if (ui.theme) Screens::DrawShaded(ui.renderer, *ui.theme, rect);
}

void Bevel(const Ui& ui, const SDL_Rect& rect, bool pressed) {
    if (ui.theme) Screens::DrawBevel(ui.renderer, *ui.theme, rect, pressed);
}

void Shadowed(const Ui& ui, int32_t x, int32_t y, std::string_view text, SDL_Color ink) {
    const Screens::Theme& t = ThemeOf(ui);
    Rendering::Text::DrawShadowed(ui.renderer, ui.font, x, y, text, ink, t.ink_text2);
}

// The open drop-down as the kit's record, for its row geometry.
Screens::DropDown OpenShape(const Ui& ui) {
    Screens::DropDown d;
    d.rect = ui.open_rect;
    d.items = ui.open_items;
    d.first = ui.open_first;
    d.font = ui.font;
    return d;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The typed text through the menus' field, which keeps whole UTF-8 characters within the limit; whether
// any went in.
bool TypeText(std::string& text, size_t limit, const SDL_Event& e) {
    Screens::TextField field;
    // The string is moved out and back rather than replaced, so the caller's object keeps its
    // address and ui.focused still matches it.
    field.text = std::move(text);
    field.limit = limit;
    field.active = true;
    const size_t before = field.text.size();
    Screens::TypeIntoField(field, e);
    text = std::move(field.text);
    return text.size() != before;
}

} // namespace

// The fallback is built once, on first use, and takes its ink colours from the default theme's own
// text, focus and state colours. The reference points either at the caller's theme or at this
// static, so it doesn't dangle after the call.
const Screens::Theme& ThemeOf(const Ui& ui) {
    static const Screens::Theme kDefault = [] {
        Screens::Theme t;
        t.ink_text1 = t.text_color1;
        t.ink_text2 = t.text_color2;
        t.ink_focus1 = t.focus_color1;
        t.ink_state1 = t.state_color1;
        t.ink_grey = SDL_Color{128, 128, 128, 255};
        return t;
    }();
    return ui.theme ? *ui.theme : kDefault;
}

// Removes one whole UTF-8 character by popping bytes until one outside 0x80..0xBF, the
// continuation range, has gone. For "aé" (61 C3 A9) it pops A9, goes on, pops C3 and stops,
// leaving "a". The empty test in the loop ends it on text made of continuation bytes alone. False
// means there was nothing to remove.
bool BackspaceOne(std::string& text) {
    if (text.empty()) return false;
    unsigned char last = 0;
    do {
        last = static_cast<unsigned char>(text.back());
        text.pop_back();
    } while (last >= 0x80 && last <= 0xBF && !text.empty());
    return true;
}

// Takes a left press inside the rectangle at most once per event. Where controls overlap, the one
// called first gets it, so call order decides priority. In a drawing pass it is false whatever the
// event.
bool Clicked(Ui& ui, const SDL_Rect& rect) {
    if (ui.renderer || !ui.event || ui.click_used) return false;
    const SDL_Event& e = *ui.event;
    if (e.type != SDL_MOUSEBUTTONDOWN || e.button.button != SDL_BUTTON_LEFT) return false;
    if (!InsideWidgets(rect, e.button.x, e.button.y)) return false;
    ui.click_used = true;
    return true;
}

// Notes the help string while drawing; when several rectangles hold the pointer, the last one
// drawn wins. DrawHelp reads the result, so it has to come after these calls.
void Help(Ui& ui, const SDL_Rect& rect, int32_t string_id) {
    if (ui.renderer && PointerIn(ui, rect)) ui.hover_help = string_id;
}

// Draws one frame of the theme's button art at its own size, centred in the rectangle and never
// scaled. A missing theme, atlas or texture, or a frame number out of range, draws nothing.
void Face(Ui& ui, const SDL_Rect& rect, int32_t frame) {
    if (!ui.renderer || !ui.theme || ui.theme->button_file <= 0) return;
    const HAL::GraphicAtlas* art = HAL::GraphicCache::Get().GetInterfaceAtlas(
        static_cast<uint32_t>(ui.theme->button_file), static_cast<uint32_t>(ui.theme->palette_file));
    if (!art || !art->texture || frame < 0 || static_cast<size_t>(frame) >= art->frames.size()) return;
    const HAL::GraphicFrame& f = art->frames[static_cast<size_t>(frame)];
    SDL_Rect src{f.x, f.y, f.width, f.height};
    SDL_Rect dst{rect.x + (rect.w - f.width) / 2, rect.y + (rect.h - f.height) / 2, f.width, f.height};
    // Wider or higher than the rectangle: the same amount off both sides, the frame at the edge.
    if (f.width > rect.w) {
        // A 30-pixel frame in a 20-pixel rectangle gives cut 5, so source columns 5 to 24 are
        // shown. With an odd excess such as 25 in 20, cut is 2 and the spare pixel is lost on the
        // right.
        const int32_t cut = (f.width - rect.w) / 2;
        src.x += cut;
        src.w = rect.w;
        dst.x = rect.x;
        dst.w = rect.w;
    }
    if (f.height > rect.h) {
        const int32_t cut = (f.height - rect.h) / 2;
        src.y += cut;
        src.h = rect.h;
        dst.y = rect.y;
        dst.h = rect.h;
    }
    if (src.w <= 0 || src.h <= 0) return;
    SDL_RenderCopy(ui.renderer, art->texture, &src, &dst);
}

bool Button(Ui& ui, const SDL_Rect& rect, const std::string& label, bool enabled, bool selected) {
    if (ui.renderer) {
        if (!ui.theme) return false;
        Screens::Button b{rect, label, ui.font, enabled, true};
        Screens::State state = Screens::StateOf(b, ui.pointer_x, ui.pointer_y, ui.pointer_down);
        // A selected button stays drawn as pressed wherever the pointer is, but a disabled one
        // keeps its disabled look.
        if (selected && state != Screens::kDisabled) state = Screens::kPressed;
        Screens::DrawButton(ui.renderer, *ui.theme, b, state);
        return false;
    }
    // Testing enabled first leaves the press unused when the button is disabled, so a control
    // called later can still take it.
    return enabled && Clicked(ui, rect);
}

// With four arguments the last bool is the selected state, not enabled; the button is then always
// enabled.
bool Button(Ui& ui, const SDL_Rect& rect, const std::string& label, bool selected) {
    return Button(ui, rect, label, true, selected);
}

bool Check(Ui& ui, const SDL_Rect& rect, bool& value) {
    if (ui.renderer) {
        Background(ui, rect);
        Face(ui, rect, value ? 2 : 0);
        Bevel(ui, rect, value);
        return false;
    }
    if (!Clicked(ui, rect)) return false;
    value = !value;
    return true;
}

// The byte is written only when a click flips it. A stored 5 is shown as set and stays 5 until
// clicked, when it becomes 0; the next click makes it 1.
bool Check(Ui& ui, const SDL_Rect& rect, uint8_t& value) {
    bool set = value != 0;
    if (!Check(ui, rect, set)) return false;
    value = set ? 1 : 0;
    return true;
}

// Only reports the press, even on a choice already selected; moving the selection is left to the
// caller.
bool Radio(Ui& ui, const SDL_Rect& rect, bool selected) {
    if (ui.renderer) {
        Background(ui, rect);
        Face(ui, rect, selected ? 6 : 4);
        Bevel(ui, rect, selected);
        return false;
    }
    return Clicked(ui, rect);
}

void Label(Ui& ui, const SDL_Rect& rect, const std::string& text) {
    if (!ui.renderer || text.empty()) return;
    const Rendering::TextRecord::Box box(rect);
    Shadowed(ui, rect.x + 5, rect.y, text, ThemeOf(ui).ink_text1);
}

// Returns true only when the text itself changed. Gaining focus by a click, or giving it up with
// Tab or Enter, returns false although the event is used.
bool Field(Ui& ui, const SDL_Rect& rect, std::string& text, size_t limit, bool numeric) {
    if (ui.renderer) {
        if (!ui.theme) return false;
        Screens::TextField field;
        field.rect = rect;
        field.text = text;
        field.limit = limit;
        field.font = ui.font;
        field.active = ui.focused == &text;
        Screens::DrawTextField(ui.renderer, *ui.theme, field);
        return false;
    }
    if (Clicked(ui, rect)) {
        ui.focused = &text;
        return false;
    }
    if (ui.focused != &text || ui.click_used || !ui.event) return false;
    const SDL_Event& e = *ui.event;
    if (e.type == SDL_TEXTINPUT) {
        ui.click_used = true;
        if (!numeric) return TypeText(text, limit, e);
        bool appended = false;
        for (const char* p = e.text.text; *p; ++p) {
            const char c = *p;
            // Input is filtered character by character: "-1a2" typed into an empty field leaves
            // "-12", and a later minus is dropped because the text is no longer empty. Digits and
            // the minus are single bytes, so cutting at the limit can't split a character.
            if (IsDigit(c)) {
                if (text.size() >= limit) break;
                text.push_back(c);
                appended = true;
            } else if (c == '-' && text.empty() && limit > 0) {
                text.push_back(c);
                appended = true;
            }
        }
        return appended;
    }
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_BACKSPACE) {
            ui.click_used = true;
            return BackspaceOne(text);
        }
        if (key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            ui.focused = nullptr;
            ui.click_used = true;
            return false;
        }
    }
    return false;
}

// A multi-line field without a scroll position: it shows the tail of the wrapped text, and typing
// and Backspace work at the end. Enter adds a line break here instead of dropping the focus.
bool TextBox(Ui& ui, const SDL_Rect& rect, std::string& text) {
    if (ui.renderer) {
        Background(ui, rect);
        Bevel(ui, rect, true);
        std::vector<std::string_view> lines;
        Rendering::Text::Wrap(ui.font, text, std::max(10, rect.w - 12), lines);
        const int32_t lh = std::max(1, Rendering::Text::Height(ui.font));
        const int32_t visible = std::max(1, (rect.h - 6) / lh);
        const int32_t count = static_cast<int32_t>(lines.size());
        const int32_t first = std::max(0, count - visible);
        const SDL_Color ink = ThemeOf(ui).ink_text1;
        const Rendering::TextRecord::Box box(rect);
        for (int32_t k = 0; first + k < count && k < visible; ++k)
            Shadowed(ui, rect.x + 6, rect.y + 3 + k * lh, lines[static_cast<size_t>(first + k)], ink);
        if (ui.focused == &text && Screens::CaretShown(HAL::Clock::Ticks())) {
            const int32_t last_w = count > 0 ? Rendering::Text::Width(ui.font, lines.back()) : 0;
            // With no lines the row comes out as -1, and the max below puts the caret back on the
            // first line.
            const int32_t row = std::min(visible - 1, count - 1 - first);
            const int32_t y = std::max(rect.y + 3, rect.y + 3 + lh * row) + 1;
            Fill(ui.renderer, SDL_Rect{rect.x + 6 + last_w + 1, y, 1, std::max(1, lh - 2)}, ink);
        }
        return false;
    }
    if (Clicked(ui, rect)) {
        ui.focused = &text;
        return false;
    }
    if (ui.focused != &text || ui.click_used || !ui.event) return false;
    const SDL_Event& e = *ui.event;
    if (e.type == SDL_TEXTINPUT) {
        ui.click_used = true;
        TypeText(text, kTextBoxLimit, e);
        return true;
    }
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_BACKSPACE) {
            ui.click_used = true;
            return BackspaceOne(text);
        }
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            ui.click_used = true;
            // The line break counts towards the limit, so it goes in only while at least one byte
            // is free.
            if (text.size() <= kTextBoxLimit - 1) text.push_back('\n');
            return true;
        }
    }
    return false;
}

// The closed part of a drop-down. A click only copies the items and the rectangle into ui and
// opens the list; value changes in a later input pass, once PressOpenList has left a picked row
// for this same address. While drawing, a value outside the items leaves the text area blank.
bool Drop(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t& value, bool enabled) {
    const int32_t count = static_cast<int32_t>(items.size());
    const SDL_Rect text_area{rect.x, rect.y, rect.w - 20, rect.h};
    const SDL_Rect arrow{rect.x + rect.w - 20, rect.y, 20, rect.h};
    if (ui.renderer) {
        const Screens::Theme& t = ThemeOf(ui);
        Background(ui, text_area);
        if (value >= 0 && value < count) {
            const std::string& text = items[static_cast<size_t>(value)];
            const int32_t y = rect.y + (rect.h - Rendering::Text::Height(ui.font)) / 2;
            const Rendering::TextRecord::Box box(text_area);
            if (enabled) Shadowed(ui, text_area.x + 6, y, text, t.ink_text1);
            else Rendering::Text::Draw(ui.renderer, ui.font, text_area.x + 6, y, text, t.ink_grey);
        }
        const bool pressed = ui.pointer_down && PointerIn(ui, arrow);
        Background(ui, arrow);
        Face(ui, arrow, pressed ? 11 : 10);
        if (ui.theme) {
            if (enabled) Screens::DrawBevel(ui.renderer, *ui.theme, arrow, pressed);
            else Screens::DrawEtched(ui.renderer, *ui.theme, arrow);
        }
        // The owner of the open list refreshes its rectangle at each draw, so the list follows a
        // control that has moved, and copies the items again when their number differs.
        if (ui.open_target == &value) {
            if (ui.open_items.size() != items.size()) ui.open_items = items;
            ui.open_rect = rect;
        }
        return false;
    }
    // The pick is cleared before it is checked, so it is consumed once even if it is out of range
    // or the row already chosen. Returning here also keeps the current event from opening the list
    // again.
    if (ui.picked_target == &value) {
        ui.picked_target = nullptr;
        if (ui.picked_row >= 0 && ui.picked_row < count && ui.picked_row != value) {
            value = ui.picked_row;
            return true;
        }
        return false;
    }
    if (enabled && Clicked(ui, rect)) {
        ui.open_target = &value;
        ui.open_items = items;
        ui.open_rect = rect;
        ui.focused = nullptr;
        Screens::DropDown d;
        d.rect = rect;
        d.items = items;
        const int32_t rows = Screens::DropDownRows(d, ui.screen_height);
        // Starts at the current row but not so late that rows go unused: with 9 items, 5 rows and
        // value 7 it starts at 4, showing 4 to 8. A negative value, or a list that fits whole,
        // starts at 0.
        ui.open_first = std::max(0, std::min(value, count - rows));
    }
    return false;
}

// Shows the player number as a row. An out-of-range number such as 12 appears as row 8 but is put
// back afterwards, so drawing or an unrelated event doesn't alter the caller's data.
bool PlayerDrop(Ui& ui, const SDL_Rect& rect, int32_t& player) {
    // Nine entries, one for each row 0 to 8 allowed by the clamp below; the two must stay in step.
    // The texts are fetched on the first call and kept from then on.
    static const std::vector<std::string> kItems = [] {
        std::vector<std::string> items{Core::Strings::Get(10102)};
        for (int32_t id = 10341; id <= 10348; ++id) items.push_back(Core::Strings::Get(id));
        return items;
    }();
    // Drop keeps its identity by the address of the value, so the clamped value stands in it for the call.
    const int32_t before = player;
    player = std::clamp(player, 0, 8);
    const bool changed = Drop(ui, rect, kItems, player, true);
    if (!changed) player = before;
    return changed;
}

// Lets Drop work on row numbers while the caller stores arbitrary values. During the call value
// holds the row, because Drop knows it by address; afterwards it gets either the picked choice's
// value or its old one. With choices 0, 10, 20, 30 and value 20, row 2 is shown, and picking row 3
// stores 30.
bool ValuedDrop(Ui& ui, const SDL_Rect& rect, const std::array<Valued, 4>& choices, int32_t& value) {
    std::vector<std::string> items;
    int32_t shown = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        items.push_back(Core::Strings::Get(choices[i].string_id));
        // A value that matches no choice shows row 0 but is still restored unchanged; if two
        // choices share a value, the later row is shown.
        if (choices[i].value == value) shown = static_cast<int32_t>(i);
    }
    const int32_t before = value;
    value = shown;
    const bool changed = Drop(ui, rect, items, value, true);
    value = changed ? choices[static_cast<size_t>(value)].value : before;
    return changed;
}

// A scrolling list whose chosen row and scroll position both belong to the caller. The geometry is
// worked out before the passes split, so presses are tested against the same rectangles that are
// drawn. Only a new chosen row returns true; scrolling changes first and returns false.
bool List(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t& chosen, int32_t& first) {
    const int32_t count = static_cast<int32_t>(items.size());
    const int32_t lh = std::max(1, Rendering::Text::GdiHeight(ui.font));
    const int32_t rows = std::max(1, (rect.h - 4) / lh);
    const int32_t max_first = std::max(0, count - rows);
    // Runs in both passes, so a scroll position left too far down by a shortened list is corrected
    // in the caller's variable before it is used as an index.
    first = std::clamp(first, 0, max_first);
    const bool bar = count > rows;
    const SDL_Rect area = bar ? SDL_Rect{rect.x, rect.y, rect.w - 20, rect.h} : rect;
    const int32_t bx = rect.x + rect.w - 20;
    const SDL_Rect up{bx, rect.y, 20, 20};
    const SDL_Rect down{bx, rect.y + rect.h - 20, 20, 20};
    const SDL_Rect track{bx, rect.y + 20, 20, std::max(0, rect.h - 40)};
    // The thumb's share of the track matches the visible share of the rows, with at least 8 pixels
    // to grab. With 20 items, 5 rows and a 64-pixel track it is 16 high; at the last position,
    // first 15, it sits 15 * 48 / 15 = 48 pixels down and so ends flush with the track. The bar
    // test also keeps the division by count - rows away from zero.
    const int32_t thumb_h = bar ? std::max(8, rows * track.h / std::max(1, count)) : 0;
    const int32_t thumb_y = bar ? track.y + std::min(first, count - rows) * (track.h - thumb_h) / (count - rows) : 0;
    const SDL_Rect thumb{bx, thumb_y, 20, thumb_h};

    if (ui.renderer) {
        const Screens::Theme& t = ThemeOf(ui);
        Background(ui, area);
        Bevel(ui, area, true);
        for (int32_t k = 0; first + k < count && k < rows; ++k) {
            const SDL_Rect row{area.x + 3, area.y + 2 + k * lh, area.w - 6, lh};
            const int32_t i = first + k;
            SDL_Color ink = t.ink_text1;
            if (i == chosen) {
                Fill(ui.renderer, row, t.bevel[5]);
                ink = t.ink_state1;
            } else if (PointerIn(ui, row)) {
                ink = t.ink_focus1;
            }
            const Rendering::TextRecord::Box box(row);
            const Rendering::TextRecord::Choice choice(i == chosen, i == chosen ? 1u : 0u);
            Shadowed(ui, row.x + 2, row.y, items[static_cast<size_t>(i)], ink);
        }
        if (bar) {
            for (int32_t b = 0; b < 2; ++b) {
                const SDL_Rect& r = b == 0 ? up : down;
                const bool pressed = ui.pointer_down && PointerIn(ui, r);
                Background(ui, r);
                Face(ui, r, (b == 0 ? 8 : 10) + (pressed ? 1 : 0));
                if (pressed) Bevel(ui, r, true);
            }
            Background(ui, track);
            Bevel(ui, track, true);
            Background(ui, thumb);
            Bevel(ui, thumb, false);
        }
        return false;
    }
    if (ui.click_used || !ui.event) return false;
    const SDL_Event& e = *ui.event;
    if (e.type == SDL_MOUSEWHEEL) {
        // The wheel is placed by the pointer position kept in ui, whereas a press is placed by the
        // coordinates in its event. One notch moves three rows.
        if (!PointerIn(ui, rect)) return false;
        first = std::clamp(first - 3 * e.wheel.y, 0, max_first);
        ui.click_used = true;
        return false;
    }
    if (e.type != SDL_MOUSEBUTTONDOWN || e.button.button != SDL_BUTTON_LEFT || !InsideWidgets(rect, e.button.x, e.button.y))
        return false;
    ui.click_used = true;
    const int32_t px = e.button.x, py = e.button.y;
    // Right of the rows is the scroll bar: the arrows move one row, the track above or below the
    // thumb moves a page, and a press on the thumb does nothing.
    if (bar && px >= area.x + area.w) {
        if (InsideWidgets(up, px, py)) first -= 1;
        else if (InsideWidgets(down, px, py)) first = std::min(max_first, first + 1);
        else if (InsideWidgets(thumb, px, py)) {
        } else if (py >= thumb.y + thumb.h) first = std::min(max_first, first + rows);
        else first -= rows;
        // The upward steps subtract freely and rely on this to stop at 0; the downward ones are
        // already capped at max_first.
        first = std::max(0, first);
        return false;
    }
    const int32_t row = (py - area.y - 2) / lh + first;
    // The offset needs its own sign test because integer division rounds towards zero: one pixel
    // above the first row, -1 / 16 gives 0 and would otherwise count as a hit on that row.
    if (py - area.y - 2 < 0 || row < 0 || row >= count || row == chosen) return false;
    chosen = row;
    return true;
}

// Gives the first shown row and how many follow it, never running past the items: 9 items from row
// 6 give at most 3. An empty list gives 0 and 0. Pressing and drawing both use it, so they agree
// on the rows.
void OpenRows(const Ui& ui, int32_t& first, int32_t& count) {
    const Screens::DropDown d = OpenShape(ui);
    const int32_t items = static_cast<int32_t>(ui.open_items.size());
    first = std::clamp(ui.open_first, 0, std::max(0, items - 1));
    count = std::max(0, std::min(Screens::DropDownRows(d, ui.screen_height), items - first));
}

bool PressOpenList(Ui& ui, int32_t x, int32_t y) {
    int32_t* target = ui.open_target;
    // The list closes on this press wherever it lands; outside the rows nothing is picked and the
    // result is false. The address is kept aside just to label the pick, and isn't read through
    // here.
    ui.open_target = nullptr;
    if (!target) return false;
    const Screens::DropDown d = OpenShape(ui);
    int32_t first = 0, count = 0;
    OpenRows(ui, first, count);
    for (int32_t k = 0; k < count; ++k) {
        if (!InsideWidgets(Screens::DropDownItemRect(d, first + k, ui.screen_height), x, y)) continue;
        ui.picked_target = target;
        ui.picked_row = first + k;
        return true;
    }
    return false;
}

// Belongs after the controls in the drawing pass: the rows then lie on top of them, and the owning
// Drop has already refreshed the rectangle and items used here.
void DrawOpenList(Ui& ui) {
    if (!ui.renderer || !ui.open_target) return;
    const Screens::Theme& t = ThemeOf(ui);
    const Screens::DropDown d = OpenShape(ui);
    int32_t first = 0, count = 0;
    OpenRows(ui, first, count);
    if (count <= 0) return;
    SDL_Rect all{};
    for (int32_t k = 0; k < count; ++k) {
        const SDL_Rect row = Screens::DropDownItemRect(d, first + k, ui.screen_height);
        // The rows' rectangles are joined into one, starting from the first, so that a single
        // bevel can frame the whole list at the end.
        if (k == 0) all = row;
        else SDL_UnionRect(&all, &row, &all);
        Fill(ui.renderer, row, t.bevel[5]);
        Rendering::TextRecord::Cover(row);
        const int32_t y = row.y + (row.h - Rendering::Text::Height(ui.font)) / 2;
        const Rendering::TextRecord::Box box(row);
        Shadowed(ui, row.x + 6, y, ui.open_items[static_cast<size_t>(first + k)],
                 PointerIn(ui, row) ? t.ink_focus1 : t.ink_text1);
    }
    Bevel(ui, all, false);
}

// A negative hover_help means no help to show. The text is wrapped into the bottom 54 pixels of
// the view, with a 9-pixel margin at each side.
void DrawHelp(Ui& ui, const SDL_Rect& view) {
    if (!ui.renderer || ui.hover_help < 0) return;
    const Screens::Theme& t = ThemeOf(ui);
    Screens::DrawWrapped(ui.renderer, 6, view.x + 9, view.y + view.h - 54, view.w - 18, Core::Strings::Get(ui.hover_help),
                         t.ink_text1, t.ink_text2, true);
}

} // namespace Editor
