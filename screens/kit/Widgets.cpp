/*
 * Draws the interface widgets (buttons, drop-downs, list boxes, text fields, sliders, check boxes,
 * notices) and applies clicks, drags and typing to them. The caller owns each widget as a plain
 * record: the draw functions take it const, while the click, drag and type functions change it and
 * report whether they took the input. Most faces are built in the same order, first the shaded
 * background, then a bevel or etched outline, then the text or art, since each layer paints over
 * the last. Drawing and hit testing work out rows from the same helpers, so a change to a layout
 * must suit both. The only state kept between calls is the text input rectangle last given to SDL,
 * which ResetWidgets forgets.
 */
#include "screens/kit/Widgets.h"

#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "screens/kit/ScreenText.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Screens {

namespace {

// The window rectangle last given to SDL for text input. The flag below tells "never sent" from a
// rectangle that happens to be all zero.
SDL_Rect g_input_rect{};
bool g_input_rect_set = false;

// Empty or negative rectangles are skipped here, so callers may pass the leftovers of a small
// widget unchecked. The renderer's draw colour stays changed afterwards.
void FillWidgets(SDL_Renderer* renderer, SDL_Color c, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer, &r);
}

// Ring k of rect: left column and bottom row in low, top row and right column in high, in that order.
void Ring(SDL_Renderer* renderer, const SDL_Rect& r, int32_t k, SDL_Color low, SDL_Color high) {
    // The order decides the corners: the high row covers the top left pixel and the high column
    // the bottom right one, so low keeps only the bottom left. Each side shrinks by 2k, so a ring
    // 20 wide has sides of 16 at k = 2.
    FillWidgets(renderer, low, {r.x + k, r.y + k, 1, r.h - 2 * k});
    FillWidgets(renderer, low, {r.x + k, r.y + r.h - 1 - k, r.w - 2 * k, 1});
    FillWidgets(renderer, high, {r.x + k, r.y + k, r.w - 2 * k, 1});
    FillWidgets(renderer, high, {r.x + r.w - 1 - k, r.y + k, 1, r.h - 2 * k});
}

int32_t FontHeight(int32_t font) { return Rendering::Text::Height(font); }

// The label centred in rect, moved by (dx, dy).
void Label(SDL_Renderer* renderer, const Button& b, int32_t dx, int32_t dy, SDL_Color fill, SDL_Color shadow,
           bool shadowed) {
    // A named object, so that it lives until the function returns and spans the draw call below.
    const Rendering::TextRecord::Box box(b.rect);
    const int32_t x = b.rect.x + (b.rect.w - Rendering::Text::Width(b.font, b.label)) / 2 + dx;
    const int32_t y = b.rect.y + (b.rect.h - FontHeight(b.font)) / 2 + dy;
    if (shadowed) Rendering::Text::DrawShadowed(renderer, b.font, x, y, b.label, fill, shadow);
    else Rendering::Text::Draw(renderer, b.font, x, y, b.label, fill);
}

// Null when the theme names no widget art, the archive is closed or there is no renderer, so every
// caller must test the result. The atlas is asked for in the theme's plain palette, not the shaded
// one.
const HAL::GraphicAtlas* WidgetArt(const Theme& theme) {
    if (theme.button_file <= 0) return nullptr;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (!cache.interface_open || !cache.renderer) return nullptr;
    return cache.GetInterfaceAtlas(uint32_t(theme.button_file), uint32_t(theme.palette_file));
}

// A disabled button gets the etched outline and no arrow at all. Otherwise the arrow moves one
// pixel right and down while pressed.
void DrawArrowButton(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect, bool enabled, bool pressed) {
    DrawShaded(renderer, theme, rect);
    if (!enabled) {
        DrawEtched(renderer, theme, rect);
        return;
    }
    DrawBevel(renderer, theme, rect, pressed);
    const int32_t p = pressed ? 1 : 0;
    const int32_t x0 = rect.x + (rect.w - 10) / 2 + p, y0 = rect.y + (rect.h - 5) / 2 + p;
    // Five rows, each starting one pixel further in and two pixels shorter: 10, 8, 6, 4 and 2
    // wide, which makes a triangle pointing down.
    for (int32_t k = 0; k < 5; ++k) FillWidgets(renderer, theme.ink_text1, {x0 + k, y0 + k, 10 - 2 * k, 1});
}

// Rows of the open list a screen of height shows.
int32_t OpenRows(const DropDown& drop, int32_t screen_height) {
    // A box less than 2 pixels high skips the division, so a zero height cannot divide by zero.
    // With a 600-pixel screen and a 20-pixel box the cap is 30 rows, and an empty list gives 0.
    const int32_t count = int32_t(drop.items.size());
    const int32_t cap = drop.rect.h < 2 ? screen_height : std::max(1, screen_height / drop.rect.h);
    return std::max(0, std::min(count, cap));
}

// An index outside the list gives null, so a selection of -1 simply means that nothing is chosen.
// The pointer is good only until the vector changes.
const std::string* ItemWidgets(const std::vector<std::string>& items, int64_t i) {
    return i >= 0 && i < int64_t(items.size()) ? &items[size_t(i)] : nullptr;
}

} // namespace

// The left and top edges count, the right and bottom do not: x = 10 with w = 5 covers 10 to 14, so
// touching widgets never share a pixel. The sums are 64-bit so that a rectangle near the integer
// limit does not overflow.
bool Hit(const SDL_Rect& r, int32_t x, int32_t y) {
    return x >= r.x && int64_t(x) < int64_t(r.x) + r.w && y >= r.y && int64_t(y) < int64_t(r.y) + r.h;
}

// Disabled wins over the pointer, and a held pointer outside the button leaves it normal. kMarked
// is never returned: a caller that wants a marked button passes that state to DrawButton itself.
State StateOf(const Button& button, int32_t x, int32_t y, bool held) {
    if (!button.enabled) return kDisabled;
    if (!Hit(button.rect, x, y)) return kNormal;
    return held ? kPressed : kHovered;
}

// Up to three nested rings, pairing bevel colours 5 and 0, then 4 and 1, then 3 and 2 from the
// outside in. Pressing only swaps the two colours of each pair, which turns a raised edge into a
// sunken one.
void DrawBevel(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& r, bool pressed) {
    for (int32_t k = 0; k < 3; ++k) {
        // Ring k takes k pixels from each side and needs at least one left, hence 2k + 1. A
        // 4-pixel-high track therefore gets two rings and no third.
        const int32_t need = k == 0 ? 1 : k == 1 ? 3 : 5;
        if (r.w < need || r.h < need) break;
        const SDL_Color dark = theme.bevel[size_t(5 - k)], light = theme.bevel[size_t(k)];
        if (pressed) Ring(renderer, r, k, light, dark);
        else Ring(renderer, r, k, dark, light);
    }
}

// The same colours as the two outer rings of a pressed bevel, for frames that want a thinner edge.
void DrawSunken2(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& r) {
    Ring(renderer, r, 0, theme.bevel[0], theme.bevel[5]);
    Ring(renderer, r, 1, theme.bevel[1], theme.bevel[4]);
}

// Two one-pixel outlines, the second set one pixel inside the first. Unlike a bevel, each outline
// has one colour on all four sides, so the face looks flat.
void DrawEtched(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& r) {
    auto outline = [&](const SDL_Rect& o, SDL_Color c) {
        FillWidgets(renderer, c, {o.x, o.y, o.w, 1});
        FillWidgets(renderer, c, {o.x, o.y + o.h - 1, o.w, 1});
        FillWidgets(renderer, c, {o.x, o.y, 1, o.h});
        FillWidgets(renderer, c, {o.x + o.w - 1, o.y, 1, o.h});
    };
    outline(r, theme.bevel[5]);
    outline({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, theme.bevel[0]);
}

// The point (x, y) is where the frame's hotspot lands, not its top left corner. Missing art or a
// frame number outside the atlas draws nothing.
void DrawButtonArt(SDL_Renderer* renderer, const Theme& theme, int32_t frame, int32_t x, int32_t y) {
    const HAL::GraphicAtlas* art = WidgetArt(theme);
    if (!art || !art->texture || frame < 0 || size_t(frame) >= art->frames.size()) return;
    const HAL::GraphicFrame& f = art->frames[size_t(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    const SDL_Rect dst{x - f.hotspot_x, y - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(renderer, art->texture, &src, &dst);
}

void DrawCloseBox(SDL_Renderer* renderer, const Theme& theme, bool pressed) {
    DrawShaded(renderer, theme, kCloseBox);
    DrawBevel(renderer, theme, kCloseBox, pressed);
    // Pressing moves the letter one pixel to the right only; the bevel shows the rest.
    DrawTextIn(renderer, 7, {kCloseBox.x + (pressed ? 1 : 0), kCloseBox.y, kCloseBox.w, kCloseBox.h}, "X",
               theme.ink_text1, theme.ink_text2, true);
}

// The look comes from state alone and b.enabled is not read here, so the caller passes kDisabled
// for a disabled button, as StateOf does.
void DrawButton(SDL_Renderer* renderer, const Theme& theme, const Button& b, State state) {
    if (!b.visible) return;
    DrawShaded(renderer, theme, b.rect);
    if (state == kDisabled) {
        DrawEtched(renderer, theme, b.rect);
        Label(renderer, b, 0, 0, theme.ink_grey, theme.ink_grey, false);
        return;
    }
    DrawBevel(renderer, theme, b.rect, state == kPressed);
    // Under the pointer a label is lit, neither marked nor plain: left out of the comparison.
    std::optional<Rendering::TextRecord::Choice> choice;
    // Held in an optional declared outside the condition, so that the choice is still alive when
    // the switch below draws the label.
    if (state != kHovered) choice.emplace(state == kMarked || state == kPressed, 0);
    switch (state) {
    case kHovered: Label(renderer, b, 0, 0, theme.ink_focus1, theme.ink_focus2, true); break;
    case kPressed: Label(renderer, b, 1, 1, theme.ink_state1, theme.ink_text2, true); break;
    case kMarked: Label(renderer, b, 0, 0, theme.ink_state1, theme.ink_text2, true); break;
    default: Label(renderer, b, 0, 0, theme.ink_text1, theme.ink_text2, true); break;
    }
}

// At least one row is allowed however tall the box is, and never more than there are items, so an
// empty list has 0 rows. The inner max keeps a zero box height from dividing by zero.
int32_t DropDownRows(const DropDown& drop, int32_t height) {
    return std::min(int32_t(drop.items.size()), std::max(1, height / std::max(1, drop.rect.h)));
}

// The list opens below the box, or above it when it would pass the bottom of the screen. When it
// fits neither way it is pushed up from the bottom edge, but not past 0. With a 600-pixel screen,
// a box at y = 500 of height 20 and 10 items, 520 + 200 passes 600, so the list starts at 300 and
// ends at the box. Item first takes the top row; others are placed relative to it, even if they
// are out of view.
SDL_Rect DropDownItemRect(const DropDown& drop, int32_t item, int32_t screen_height) {
    const int64_t h = drop.rect.h;
    const int64_t list = h * DropDownRows(drop, screen_height);
    int64_t top = int64_t(drop.rect.y) + h;
    if (top + list > screen_height) {
        top = drop.rect.y - list;
        if (top < 0) top = std::max<int64_t>(0, screen_height - list);
    }
    // As wide as the box less its arrow, and never narrower than its widest entry with its margins: a
    // 30-pixel team box would open a list 10 pixels wide, its digits outside its frame.
    int32_t widest = 0;
    for (const std::string& entry : drop.items) widest = std::max(widest, Rendering::Text::Width(drop.font, entry));
    // The 14 is made of the 6 pixels before the text, as drawn in DrawDropDown, and 8 after it.
    const int32_t w = std::max(drop.rect.w - 20, widest + 14);
    return SDL_Rect{drop.rect.x, int(top + h * (int64_t(item) - drop.first)), w, drop.rect.h};
}

// The closed face takes one of three forms: a plain button, an arrow on the left, or an arrow on
// the right. An open list is painted last and covers what is already there, so the drop-down must
// be drawn after any widget its list may overlap.
void DrawDropDown(SDL_Renderer* renderer, const Theme& theme, const DropDown& d, int32_t x, int32_t y, bool held,
                  int32_t screen_height) {
    const std::string* chosen = ItemWidgets(d.items, d.selected);
    const std::string_view text = chosen ? std::string_view(*chosen) : std::string_view();
    const int32_t text_y = d.rect.y + (d.rect.h - FontHeight(d.font)) / 2;
    if (d.button_look) {
        const Rendering::TextRecord::Box box(d.rect);
        DrawShaded(renderer, theme, d.rect);
        DrawBevel(renderer, theme, d.rect, held && Hit(d.rect, x, y));
        if (d.own_ink) DrawText(renderer, d.font, d.rect.x + d.rect.w / 2, text_y, text, d.ink, d.ink, 1, false);
        else DrawText(renderer, d.font, d.rect.x + d.rect.w / 2, text_y, text, theme.ink_text1, theme.ink_text2, 1, true);
    } else if (d.arrow_left) {
        // The arrow is two pixels narrower than it is high, and the text starts 7 pixels after it.
        // This form shades nothing behind the text and keeps its own ink even when disabled.
        const SDL_Rect arrow{d.rect.x, d.rect.y, d.rect.h - 2, d.rect.h};
        DrawArrowButton(renderer, theme, arrow, d.enabled, held && Hit(arrow, x, y));
        const Rendering::TextRecord::Box box({d.rect.x + arrow.w, d.rect.y, d.rect.w - arrow.w, d.rect.h});
        Rendering::Text::Draw(renderer, d.font, d.rect.x + (d.rect.h - 2) + 7, text_y, text, d.arrow_left_ink);
    } else {
        const SDL_Rect area{d.rect.x, d.rect.y, d.rect.w - 20, d.rect.h};
        DrawShaded(renderer, theme, area);
        const Rendering::TextRecord::Box box(area);
        if (d.own_ink) DrawTextIn(renderer, d.font, area, text, d.ink, d.ink, false);
        else if (d.enabled) Rendering::Text::DrawShadowed(renderer, d.font, d.rect.x + 6, text_y, text, theme.ink_text1, theme.ink_text2);
        else Rendering::Text::Draw(renderer, d.font, d.rect.x + 6, text_y, text, theme.ink_grey);
        const SDL_Rect arrow{d.rect.x + d.rect.w - 20, d.rect.y, 20, d.rect.h};
        DrawArrowButton(renderer, theme, arrow, d.enabled, held && Hit(arrow, x, y));
    }
    if (!d.open) return;
    const int32_t rows = OpenRows(d, screen_height);
    // A negative first leaves out the rows before item 0 but still counts them towards the end:
    // first = -2 with 10 rows shows items 0 to 7.
    const int64_t begin = std::max(0, d.first);
    const int64_t end = std::min<int64_t>(int64_t(d.items.size()), int64_t(d.first) + rows);
    for (int64_t i = begin; i < end; ++i) {
        const SDL_Rect r = DropDownItemRect(d, int32_t(i), screen_height);
        FillWidgets(renderer, theme.bevel[5], r);
        Rendering::TextRecord::Cover(r);
        // The pointer's ink wins over the chosen item's here; DrawListBox ranks them the other way
        // round.
        const SDL_Color ink = Hit(r, x, y) ? theme.ink_focus1 : i == d.selected ? theme.ink_state1 : theme.ink_text1;
        const Rendering::TextRecord::Box box(r);
        const Rendering::TextRecord::Choice choice(i == d.selected, 0);
        Rendering::Text::DrawShadowed(renderer, d.font, r.x + 6, r.y + (r.h - FontHeight(d.font)) / 2, d.items[size_t(i)],
                                      ink, theme.ink_text2);
    }
    // One bevel round all the rows, drawn after them because their fills would cover it.
    if (end > begin) {
        const SDL_Rect top = DropDownItemRect(d, int32_t(begin), screen_height);
        DrawBevel(renderer, theme, {top.x, top.y, top.w, int(end - begin) * d.rect.h}, false);
    }
}

// True means the click was used. With the list open, a row is chosen and closes it, a click on the
// box closes it, and a click elsewhere closes it but returns false so that another widget can have
// it. Choosing the item already selected also returns true, so a caller that needs to know of a
// change must compare selected.
bool ClickDropDown(DropDown& d, int32_t x, int32_t y, int32_t screen_height) {
    if (!d.enabled) return false;
    const int32_t count = int32_t(d.items.size());
    const int32_t rows = OpenRows(d, screen_height);
    if (d.open) {
        // The same range and rectangles as in DrawDropDown; the two must change together or clicks
        // land on the wrong row.
        const int64_t begin = std::max(0, d.first);
        const int64_t end = std::min<int64_t>(count, int64_t(d.first) + rows);
        for (int64_t i = begin; i < end; ++i)
            if (Hit(DropDownItemRect(d, int32_t(i), screen_height), x, y)) {
                d.selected = int32_t(i);
                d.open = false;
                return true;
            }
        d.open = false;
        return Hit(d.rect, x, y);
    }
    if (!Hit(d.rect, x, y)) return false;
    d.open = true;
    // The chosen item goes to the top of the list unless that would leave empty rows at the end.
    // With 40 items and 30 rows, item 4 gives first = 4, item 35 gives 10, and no selection gives
    // 0.
    d.first = count <= rows ? 0 : std::min(count - rows, std::max(0, d.selected));
    return true;
}

// A row is the font height plus 2, and 4 pixels of the box are kept for its edges. A 104-pixel box
// with a 14-pixel font holds 100 / 16 = 6 rows; a box too small for one still reports one.
int32_t ListBoxRows(const ListBox& list) {
    const int32_t pitch = std::max(1, FontHeight(list.font) + 2);
    return std::max(1, (list.rect.h - 4) / pitch);
}

void DrawListBox(SDL_Renderer* renderer, const Theme& theme, const ListBox& list, int32_t x, int32_t y) {
    const SDL_Rect& r = list.rect;
    DrawShaded(renderer, theme, r);
    DrawBevel(renderer, theme, r, true);
    const int32_t pitch = std::max(1, FontHeight(list.font) + 2);
    const int32_t rows = ListBoxRows(list);
    const bool overflow = int32_t(list.items.size()) > rows;
    // The 6 is the three-pixel bevel on both sides. The 24 is the arrow column, taken only when
    // there are more items than rows; ClickListBox tests the same strip.
    const int32_t c = r.w - 6 - (overflow ? 24 : 0);
    for (int32_t k = 0; k < rows; ++k) {
        const int64_t i = int64_t(list.top) + k;
        const std::string* item = ItemWidgets(list.items, i);
        if (!item) {
            // With a negative top the rows before item 0 stay blank and the loop goes on; past the
            // last item there is nothing more to draw.
            if (i < 0) continue;
            break;
        }
        const SDL_Rect row{r.x + 3, r.y + 3 + k * pitch, c, pitch};
        if (i == list.selected) FillWidgets(renderer, theme.bevel[5], row);
        // The selected row keeps its ink even under the pointer, to stand out on its filled bar.
        const SDL_Color ink = i == list.selected ? theme.ink_state1 : Hit(row, x, y) ? theme.ink_focus1 : theme.ink_text1;
        const Rendering::TextRecord::Box box(row);
        const Rendering::TextRecord::Choice choice(i == list.selected, i == list.selected ? 1u : 0u);
        Rendering::Text::DrawShadowed(renderer, list.font, r.x + 6, r.y + 4 + k * pitch, *item, ink, theme.ink_text2);
    }
    if (overflow) {
        DrawButtonArt(renderer, theme, kArtUp, r.x + r.w - 22, r.y + 2);
        DrawButtonArt(renderer, theme, kArtDown, r.x + r.w - 22, r.y + r.h - 22);
    }
}

// Any click inside the box is taken, even on an empty row, where the selection stays as it was.
// When the list overflows, the right 24 pixels scroll one row per click, up in the upper half and
// down in the lower, and never select.
bool ClickListBox(ListBox& list, int32_t x, int32_t y) {
    const SDL_Rect& r = list.rect;
    if (!Hit(r, x, y)) return false;
    const int32_t count = int32_t(list.items.size());
    const int32_t rows = ListBoxRows(list);
    if (count > rows && x >= r.x + r.w - 24) {
        if (y < r.y + r.h / 2) list.top = std::max(0, list.top - 1);
        else list.top = std::min(count - rows, list.top + 1);
        return true;
    }
    // Takes off the three-pixel edge that DrawListBox adds. A click on that edge gives -3 to -1,
    // which with a 16-pixel row divides to 0 and so counts as the first visible row.
    const int64_t row = (int64_t(y) - r.y - 3) / (FontHeight(list.font) + 2) + list.top;
    if (row >= 0 && row < count) list.selected = int32_t(row);
    return true;
}

// Shown for the first half of each second and hidden for the other: 0 to 499 ms yes, 500 to 999
// no.
bool CaretShown(uint32_t ms) { return (ms / 500) % 2 == 0; }

// Besides drawing, an active field tells SDL where it is, so that an input method can place its
// window by it. SDL wants window coordinates while the field is in game coordinates, hence the
// mapping.
void DrawTextField(SDL_Renderer* renderer, const Theme& theme, const TextField& f) {
    const SDL_Rect& r = f.rect;
    if (f.active && HAL::g_main && HAL::g_main->window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(HAL::g_main->window, &w, &h);
        const double gw = HAL::g_main->game_width, gh = HAL::g_main->game_height;
        SDL_Rect mapped = r;
        if (gw > 0 && gh > 0) {
            // The smaller ratio keeps the whole game picture in the window, with the spare room
            // split evenly on both sides. For an 800 x 600 game in a 1920 x 1080 window s is 1.8,
            // the picture is 1440 wide with 240 on each side, and x = 100 maps to 240 + 180 = 420.
            const double s = std::min(h / gh, w / gw);
            const double lw = std::round(gw * s), lh = std::round(gh * s);
            mapped = SDL_Rect{int((w - lw) / 2 + std::round(r.x * lw / gw)), int((h - lh) / 2 + std::round(r.y * lh / gh)),
                              int(std::round(r.w * lw / gw)), int(std::round(r.h * lh / gh))};
        }
        // This runs on every draw, so SDL is called only when the rectangle has changed.
        if (!g_input_rect_set || !SDL_RectEquals(&mapped, &g_input_rect)) {
            SDL_SetTextInputRect(&mapped);
            g_input_rect = mapped;
            g_input_rect_set = true;
        }
    }
    DrawShaded(renderer, theme, r);
    DrawBevel(renderer, theme, r, true);
    const int32_t height = FontHeight(f.font);
    const int32_t text_y = r.y + (r.h - height) / 2;
    const Rendering::TextRecord::Box box(r);
    Rendering::Text::DrawShadowed(renderer, f.font, r.x + 6, text_y, f.text, theme.ink_text1, theme.ink_text2);
    // The text starts 6 pixels in, so 7 leaves a one-pixel gap between its end and the caret.
    if (f.active && CaretShown(HAL::Clock::Ticks()))
        FillWidgets(renderer, theme.ink_text1, {r.x + Rendering::Text::Width(f.font, f.text) + 7, text_y + 1, 1, height - 2});
}

namespace {

// The UTF-8 bytes of a code point.
std::string Encode(uint32_t cp) {
    // The lead byte carries the top bits and the length, each further byte six bits: U+00E9 gives
    // C3 A9. TypeIntoField compares the result with the typed bytes.
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace

// True means the event was used, even if the text did not change, as with Backspace in an empty
// field. An inactive field takes nothing.
bool TypeIntoField(TextField& f, const SDL_Event& event) {
    if (!f.active) return false;
    if (event.type == SDL_TEXTINPUT) {
        // The length search stops at the end of the event's array, so the text need not end in a
        // zero byte.
        const std::string_view typed(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
        for (size_t pos = 0; pos < typed.size();) {
            const size_t start = pos;
            const uint32_t cp = Rendering::Text::DecodeNext(typed, pos);
            const std::string_view bytes = typed.substr(start, pos - start);
            // A byte the decoder read as Latin-1 starts no character: it is dropped.
            if (Encode(cp) != bytes) continue;
            // The limit counts bytes, not characters. A character goes in whole or not at all, and
            // the first that does not fit ends the input, so a later, shorter one cannot slip in
            // out of turn.
            if (f.text.size() + bytes.size() > f.limit) break;
            f.text += bytes;
        }
        return true;
    }
    // Removes one whole character: first its continuation bytes, those of the form 10xxxxxx, then
    // the byte that starts it. For C3 A9 the loop takes A9 and the last step C3.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_BACKSPACE) {
        while (!f.text.empty() && (uint8_t(f.text.back()) & 0xC0) == 0x80) f.text.pop_back();
        if (!f.text.empty()) f.text.pop_back();
        return true;
    }
    return false;
}

void DrawSlider(SDL_Renderer* renderer, const Theme& theme, const Slider& s) {
    const SDL_Rect track{s.rect.x, s.rect.y + s.rect.h / 2 - 3, s.rect.w, 6};
    DrawShaded(renderer, theme, track);
    DrawBevel(renderer, theme, track, true);
    // Clamped for drawing only; the slider's own value is left alone.
    const int64_t v = std::min<int64_t>(s.max, std::max(0, s.value));
    // The knob is 12 wide, so its left edge travels the width less 12 and it stays inside the
    // track. At value 5 of 10 on a 120-pixel slider it lies 5 * 108 / 10 = 54 pixels in.
    const SDL_Rect knob{int(s.rect.x + v * (s.rect.w - 12) / std::max(1, s.max)), s.rect.y, 12, s.rect.h};
    DrawShaded(renderer, theme, knob);
    DrawBevel(renderer, theme, knob, false);
}

// Accepts 6 pixels beyond each end, half a knob, so that the end values are easy to reach. Outside
// that area the value is untouched and the result is false.
bool DragSlider(Slider& s, int32_t x, int32_t y) {
    const int64_t rx = s.rect.x, rw = s.rect.w;
    if (!(rx - 6 <= x && x < rx + rw + 6 && s.rect.y <= y && int64_t(y) < int64_t(s.rect.y) + s.rect.h)) return false;
    const int64_t along = std::min<int64_t>(rw, std::max<int64_t>(0, x - rx));
    // Adding half the width rounds to the nearest step: on a 120-pixel slider with max 10, 65
    // pixels along gives 710 / 120 = 5 and 66 gives 720 / 120 = 6.
    s.value = int32_t((along * s.max + rw / 2) / std::max<int64_t>(1, rw));
    return true;
}

// Steps of ten percent from 100 to 200, rounded to the nearest: 104 gives 0, 105 gives 1, 200
// gives 10, and anything above stays at 10. The test for 86 is needed because 85 would divide to
// -1, while 86 to 94 already truncate to 0.
Slider SizeSlider(const SDL_Rect& rect, int32_t percent) {
    return Slider{rect, percent < 86 ? 0 : std::min(10, (percent - 95) / 10), 10};
}

// Turns the value back into percent as value * 10 + 100 and prints fixed ends of 100% and 200%, so
// it suits only a slider with the 0 to 10 range that SizeSlider makes.
void DrawSizeSlider(SDL_Renderer* renderer, const Theme& theme, const Slider& s, std::string_view label) {
    constexpr SDL_Color kBlack{0, 0, 0, 255};
    const SDL_Rect& r = s.rect;
    // The chosen size follows the caption: between the two ends of a 120-pixel track it printed over them.
    const std::string caption = std::string(label) + ": " + std::to_string(int64_t(s.value) * 10 + 100) + "%";
    DrawText(renderer, 20, r.x, r.y - 20, caption, kBlack, kBlack, 0, false);
    DrawSlider(renderer, theme, s);
    DrawText(renderer, 7, r.x, r.y + 24, "100%", kBlack, kBlack, 0, false);
    DrawText(renderer, 7, r.x + r.w, r.y + 24, "200%", kBlack, kBlack, 2, false);
}

void DrawCheckBox(SDL_Renderer* renderer, const Theme& theme, const CheckBox& box, int32_t, int32_t, bool) {
    const SDL_Rect& r = box.rect;
    if (box.bevelled) DrawBevel(renderer, theme, r, true);
    else DrawEtched(renderer, theme, r);
    if (!box.checked) return;
    const HAL::GraphicAtlas* art = WidgetArt(theme);
    if (art && art->texture && art->frames.size() > 2) {
        const HAL::GraphicFrame& f = art->frames[size_t(kArtTick)];
        // Cuts 9 pixels off every side of the frame so that only its middle is drawn, centred in
        // the box: a 30 x 30 frame leaves 12 x 12.
        const int32_t w = f.width - 18, h = f.height - 18;
        if (w > 0 && h > 0) {
            const SDL_Rect src{f.x + 9, f.y + 9, w, h};
            const SDL_Rect dst{r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
            SDL_RenderCopy(renderer, art->texture, &src, &dst);
        }
        // Returns even when nothing was left after the cut; the drawn tick below is only for a
        // theme without usable art.
        return;
    }
    // Two strokes, down to the middle and up to the right. In a 20 x 20 box at the origin they run
    // from (5, 10) to (10, 14) and on to (15, 5).
    const SDL_Color c = theme.ink_text1;
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLine(renderer, r.x + 5, r.y + r.h / 2, r.x + r.w / 2, r.y + r.h - 6);
    SDL_RenderDrawLine(renderer, r.x + r.w / 2, r.y + r.h - 6, r.x + r.w - 5, r.y + 5);
}

// The button is placed once, from the theme given here, so a notice must be opened again if the
// theme or screen size changes. Closing it is left to the caller.
void OpenNotice(Notice& notice, const Theme& theme, std::string message, std::string label) {
    notice.open = true;
    notice.message = std::move(message);
    const Size bg = BackgroundSize(theme);
    notice.button.label = std::move(label);
    notice.button.font = 0;
    notice.button.enabled = true;
    notice.button.visible = true;
    // Centred, with its top 54 pixels above the picture's bottom edge: a 400 x 300 picture at
    // (200, 150) puts it at (328, 396). Without a picture it is centred across the theme's offset
    // point instead.
    notice.button.rect = bg.w > 0 && bg.h > 0
                             ? SDL_Rect{theme.offset_x + (bg.w - 144) / 2, theme.offset_y + bg.h - 54, 144, 30}
                             : SDL_Rect{theme.offset_x - 72, theme.offset_y - 54, 144, 30};
}

void DrawNotice(SDL_Renderer* renderer, const Theme& theme, const Notice& notice, const Pointer& pointer) {
    if (!notice.open) return;
    DrawBackground(renderer, theme);
    const Size bg = BackgroundSize(theme);
    // Views do not own their text, so the message must stay unchanged until the loop below is
    // done.
    std::vector<std::string_view> lines;
    Rendering::Text::Wrap(6, notice.message, bg.w - 48, lines);
    const int32_t lh = Rendering::Text::Height(6);
    // The 102 is 24 pixels above the text, 24 below it and the 54 of the button's strip. A
    // 300-pixel picture with three 16-pixel lines leaves 150, so the text starts 24 + 75 = 99
    // pixels down. Too long a text makes d negative, and the max then keeps the start at 24.
    const int32_t d = bg.h - int32_t(lines.size()) * lh - 102;
    int32_t y = theme.offset_y + 24 + std::max(0, d) / 2;
    for (const std::string_view line : lines) {
        const int32_t x = theme.offset_x + (bg.w - Rendering::Text::Width(6, line)) / 2;
        Rendering::Text::DrawShadowed(renderer, 6, x, y, line, theme.ink_text1, theme.ink_text2);
        y += lh;
    }
    DrawButton(renderer, theme, notice.button, StateOf(notice.button, pointer.x, pointer.y, pointer.held));
}

// Makes the next active field send its rectangle to SDL again, even if it has not moved.
void ResetWidgets() {
    g_input_rect = {};
    g_input_rect_set = false;
}

} // namespace Screens
