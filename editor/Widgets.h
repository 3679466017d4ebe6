// Editor widgets — the editor's immediate-mode controls. No control exists as a record: every walk of the
// interface calls one function per control with its rectangle and the value it shows. The same walk is
// the drawing pass (Ui::renderer set, no event) and the input pass (renderer null, one event); a widget
// answers true only in the input pass, when it changed its value (buttons and radios: when clicked).
// What must outlive a pass (the focus, the open drop-down, a pick from it, the help line) is in Ui.
//
//   Ui                 the pass and what outlives it
//   Clicked, Help, Face                 a press taken; the help line under the pointer; one art frame
//   Button, Check, Radio, Label         the simple controls
//   Field, TextBox                      one-line (limit in bytes, whole numbers when numeric) and 4095-byte text
//   Drop, PlayerDrop, ValuedDrop, List  the choosing controls
//   DrawOpenList, PressOpenList         the open drop-down's list over everything, and the press it takes
//   DrawHelp                            the help line over the map view
//
// Main thread only.
#pragma once

#include "screens/kit/Theme.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Editor {

inline constexpr size_t kTextBoxLimit = 4095;
inline constexpr int32_t kClickSound = 50301;

struct Ui {
    SDL_Renderer* renderer = nullptr;  // the drawing pass
    const SDL_Event* event = nullptr;  // the input pass
    bool click_used = false;
    int32_t pointer_x = -1, pointer_y = -1;
    bool pointer_down = false;
    const Screens::Theme* theme = nullptr;
    int32_t font = 0;
    int32_t screen_height = 600;
    int32_t* open_target = nullptr;
    std::vector<std::string> open_items;
    SDL_Rect open_rect{};
    int32_t open_first = 0;
    std::string* focused = nullptr;
    int32_t* picked_target = nullptr;
    int32_t picked_row = -1;
    int32_t hover_help = -1;
};

// The top-left corner of the panel area; panels place their controls from it.
struct At {
    int32_t x = 0;
    int32_t y = 0;
};

struct Valued {
    int32_t string_id = 0;
    int32_t value = 0;
};

bool Clicked(Ui& ui, const SDL_Rect& rect);
void Help(Ui& ui, const SDL_Rect& rect, int32_t string_id);
void Face(Ui& ui, const SDL_Rect& rect, int32_t frame);
bool Button(Ui& ui, const SDL_Rect& rect, const std::string& label, bool enabled, bool selected);
bool Button(Ui& ui, const SDL_Rect& rect, const std::string& label, bool selected);
bool Check(Ui& ui, const SDL_Rect& rect, bool& value);
// The same on a file's byte flag (any value not 0 is set; a flip stores 0 or 1).
bool Check(Ui& ui, const SDL_Rect& rect, uint8_t& value);
bool Radio(Ui& ui, const SDL_Rect& rect, bool selected);
void Label(Ui& ui, const SDL_Rect& rect, const std::string& text);
bool Field(Ui& ui, const SDL_Rect& rect, std::string& text, size_t limit, bool numeric);
bool TextBox(Ui& ui, const SDL_Rect& rect, std::string& text);
bool Drop(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t& value, bool enabled);
bool PlayerDrop(Ui& ui, const SDL_Rect& rect, int32_t& player);
bool ValuedDrop(Ui& ui, const SDL_Rect& rect, const std::array<Valued, 4>& choices, int32_t& value);
bool List(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t& chosen, int32_t& first);

// The rows the open list shows: its first, and how many.
void OpenRows(const Ui& ui, int32_t& first, int32_t& count);
// A press while a list is open: the list closes; true when the press fell on a shown row (then the pick).
bool PressOpenList(Ui& ui, int32_t x, int32_t y);
void DrawOpenList(Ui& ui);
// The hover help's text wrapped over the bottom of the view; nothing for -1.
void DrawHelp(Ui& ui, const SDL_Rect& view);

// The theme's inks, with the defaults when the editor has no theme yet.
const Screens::Theme& ThemeOf(const Ui& ui);

// Strips trailing UTF-8 bytes so one whole character goes; false for an empty text.
bool BackspaceOne(std::string& text);

} // namespace Editor
