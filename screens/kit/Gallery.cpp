/*
 * Builds a fixed set of widgets and paints them on two pages, so the same input gives the same
 * layout. MakeGallery only fills in the data; DrawGallery and DrawGalleryNotice then read it
 * without changing it. The position of a button in its list doubles as the state it is drawn in,
 * so building and drawing must agree on that order. DrawGallery also returns where each button
 * label lies and in which ink, so that a caller can compare the picture with it.
 */
#include "screens/kit/Gallery.h"

#include "screens/kit/ScreenText.h"
#include "ui/TextRenderer.h"

namespace Screens {

namespace {

std::vector<std::string> Numbered(const char* stem, int32_t n) {
    std::vector<std::string> items;
    for (int32_t i = 1; i <= n; ++i) items.push_back(std::string(stem) + " " + std::to_string(i));
    return items;
}

// Centres the measured label in the button. A label wider than its button gets a negative margin
// and starts to the left of it.
SDL_Rect LabelRect(const Button& b) {
    const int32_t w = Rendering::Text::Width(b.font, b.label), h = Rendering::Text::Height(b.font);
    return {b.rect.x + (b.rect.w - w) / 2, b.rect.y + (b.rect.h - h) / 2, w, h};
}

} // namespace

// The theme given here is that of the notice page: it supplies the ink of the left arrow and is
// the one the notice is opened with.
Gallery MakeGallery(const Theme& notice_theme) {
    Gallery g;
    const char* labels[] = {"Normal", "Hovered", "Pressed", "Disabled", "Chosen"};
    // The index is the State the button will be drawn in, so only the button at kDisabled is built
    // disabled. A step of 150 for a width of 140 leaves gaps of 10, and the last button ends at
    // 630 + 140 = 770, inside the 800 pixels.
    for (int32_t i = 0; i < 5; ++i) g.buttons.push_back({{30 + i * 150, 40, 140, 32}, labels[i], 0, i != kDisabled, true});
    const std::vector<std::string> sizes = {"Tiny", "Small", "Medium", "Normal", "Large", "Giant"};
    // The variants below are copies of this one and share its items and selection, so each differs
    // only in its place and the feature it shows.
    DropDown plain{{30, 100, 220, 24}, sizes, 3};
    DropDown off = plain;
    off.rect.y = 134;
    off.enabled = false;
    DropDown left = plain;
    left.rect = {280, 100, 220, 24};
    left.arrow_left = true;
    left.arrow_left_ink = notice_theme.ink_text1;
    DropDown look = plain;
    look.rect = {280, 134, 220, 24};
    look.button_look = true;
    DropDown own = plain;
    own.rect = {530, 100, 240, 24};
    own.own_ink = true;
    own.ink = SDL_Color{250, 226, 60, 255};
    // Kept apart from the others near the bottom: the box ends at y 524, which leaves 76 pixels of
    // the page beneath it.
    DropDown open{{530, 500, 240, 24}, Numbered("Map", 8), 2, true};
    g.drops = {plain, off, left, look, own, open};
    g.lists.push_back({{30, 180, 220, 110}, {"Aldric", "Brenna", "Cedric"}, 1, 0, 0});
    g.lists.push_back({{280, 180, 220, 110}, Numbered("Saved game", 30), 4, 2, 0});
    g.fields.push_back({{30, 320, 220, 26}, "Fieldmarch", 24, true, 0});
    g.fields.push_back({{30, 356, 220, 26}, "Idle field", 24, false, 0});
    g.slider = {{280, 320, 220, 20}, 6, 10};
    g.size = SizeSlider({280, 400, 220, 20}, 150);
    g.boxes.push_back({{530, 180, 24, 24}, false, true});
    g.boxes.push_back({{570, 180, 24, 24}, true, true});
    g.boxes.push_back({{610, 180, 24, 24}, false, false});
    g.boxes.push_back({{650, 180, 24, 24}, true, false});
    g.panel = {530, 230, 240, 150};
    g.panel_text = "Panel text wraps inside its box. Every screen's notices, briefings and histories are laid out "
                   "this way, line after line with the classic spacing.";
    OpenNotice(g.notice, notice_theme, "The game could not be saved: the folder is full. Free some room and try again.", "OK");
    return g;
}

// Expects a gallery from MakeGallery: the first two lists are read without a check, and each
// button index must be a valid State.
std::vector<GalleryLabel> DrawGallery(SDL_Renderer* renderer, const Theme& theme, const Gallery& g) {
    std::vector<GalleryLabel> labels;
    DrawBackground(renderer, theme);
    DrawCloseBox(renderer, theme, false);
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        const Button& b = g.buttons[i];
        const State state = State(i);
        DrawButton(renderer, theme, b, state);
        // This chain must follow the inks the buttons are drawn with, since the returned labels
        // are what a picture is compared with. Pressed and marked share one ink, and the normal
        // state falls through to the plain text ink.
        const SDL_Color ink = state == kDisabled ? theme.ink_grey
                              : state == kHovered ? theme.ink_focus1
                              : state == kPressed || state == kMarked ? theme.ink_state1
                                                                      : theme.ink_text1;
        SDL_Rect r = LabelRect(b);
        // A pressed button's label sits one pixel further right and down, so its rectangle moves
        // as well.
        if (state == kPressed) ++r.x, ++r.y;
        labels.push_back({r, ink, b.label});
    }
    // The open list last, over whatever lies under it.
    for (size_t i = 0; i < g.drops.size(); ++i)
        if (!g.drops[i].open) DrawDropDown(renderer, theme, g.drops[i], -1, -1, false, 600);
    const ListBox& shortlist = g.lists[0];
    // The point (40, 185) lies just inside the top of the short list, while the second list gets
    // (-1, -1), a point off the page.
    DrawListBox(renderer, theme, shortlist, shortlist.rect.x + 10, shortlist.rect.y + 5);
    DrawListBox(renderer, theme, g.lists[1], -1, -1);
    for (const TextField& f : g.fields) DrawTextField(renderer, theme, f);
    DrawSlider(renderer, theme, g.slider);
    DrawSizeSlider(renderer, theme, g.size, "Text size");
    for (const CheckBox& b : g.boxes) DrawCheckBox(renderer, theme, b, -1, -1, false);
    // The shaded background fills the whole panel, so the sunken edge and the text have to come
    // after it or they would be painted over.
    DrawShaded(renderer, theme, g.panel);
    DrawSunken2(renderer, theme, g.panel);
    // With an inset of 2 the lines wrap at 240 - 4 - 12 = 224 pixels and start at x = 530 + 2 + 5
    // = 537.
    DrawPanelText(renderer, 0, g.panel, g.panel_text, 0, 0, true, Ink{2, theme.ink_text1, theme.ink_text2}, 0, 2);
    DrawText(renderer, 1, 400, 560, "Fieldmarch widgets", theme.ink_text1, theme.ink_text2, 1, true);
    // The point is taken from the rectangle of item 0, five pixels below its top, so it follows
    // the list wherever the widget code places it.
    for (const DropDown& d : g.drops)
        if (d.open) DrawDropDown(renderer, theme, d, d.rect.x + 30, DropDownItemRect(d, 0, 600).y + 5, false, 600);
    return labels;
}

// Paints no background through DrawBackground itself; everything on this page comes from the one
// DrawNotice call.
void DrawGalleryNotice(SDL_Renderer* renderer, const Theme& notice_theme, const Gallery& g) {
    DrawNotice(renderer, notice_theme, g.notice, Pointer{-1, -1, false});
}

} // namespace Screens
