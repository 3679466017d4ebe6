// Screens widgets — push buttons, drop-down lists, list boxes, one-line text fields, sliders, check boxes
// and a modal notice, with the bevelled frames that give them their look. Each widget is a plain record
// its screen owns; free operations draw it every frame from the record and the theme, and interpret a
// click or a key. The pointer is passed in: no widget keeps pointer state. Main thread only.
//
//   1. Records     Pointer, State, Button, DropDown, ListBox, TextField, Slider, CheckBox, Notice
//   2. Frames      DrawBevel, DrawSunken2, DrawEtched, DrawButtonArt, DrawCloseBox
//   3. Widgets     the draw and click operations of each widget
#pragma once

#include "screens/kit/Theme.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Screens {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

struct Pointer {
    int32_t x = 0;
    int32_t y = 0;
    bool held = false;  // the left button is down
};

// How a button is drawn.
enum State : int32_t { kNormal = 0, kHovered = 1, kPressed = 2, kDisabled = 3, kMarked = 4 };

struct Button {
    SDL_Rect rect{};
    std::string label;
    int32_t font = 0;
    bool enabled = true;
    bool visible = true;
};

struct DropDown {
    SDL_Rect rect{};                  // its height is also one row of the open list
    std::vector<std::string> items;
    int32_t selected = -1;            // outside the items: an empty box
    bool open = false;
    bool enabled = true;
    int32_t font = 0;
    int32_t first = 0;                // first item shown while open
    bool arrow_left = false;          // arrow at the left, the text beside it in arrow_left_ink
    SDL_Color arrow_left_ink{0, 0, 0, 255};
    bool button_look = false;         // the whole box a push button with centred text
    bool own_ink = false;             // centred text in ink instead of the theme's
    SDL_Color ink{0, 0, 0, 255};
};

struct ListBox {
    SDL_Rect rect{};
    std::vector<std::string> items;
    int32_t selected = -1;
    int32_t top = 0;                  // first row shown
    int32_t font = 0;
};

struct TextField {
    SDL_Rect rect{};
    std::string text;                 // always whole UTF-8 characters
    size_t limit = 0;                 // bytes the text may reach
    bool active = false;              // has the keyboard
    int32_t font = 0;
};

struct Slider {
    SDL_Rect rect{};
    int32_t value = 0;
    int32_t max = 0;
};

struct CheckBox {
    SDL_Rect rect{};
    bool checked = false;
    bool bevelled = false;            // a sunken bevel; else an etched frame
};

struct Notice {
    bool open = false;
    std::string message;
    Button button;
};

inline constexpr SDL_Rect kCloseBox{782, 4, 15, 15};
// Frames of the widget art.
inline constexpr int32_t kArtTick = 2;
inline constexpr int32_t kArtUp = 8;
inline constexpr int32_t kArtDown = 10;

// x <= px < x + w and y <= py < y + h.
bool Hit(const SDL_Rect& rect, int32_t x, int32_t y);
State StateOf(const Button& button, int32_t x, int32_t y, bool held);

// ---------------------------------------------------------------------------------------------------
// 2. Frames
// ---------------------------------------------------------------------------------------------------

void DrawBevel(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect, bool pressed);
void DrawSunken2(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect);
void DrawEtched(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect);
// One frame of the theme's widget art with its hotspot at (x, y); nothing without that frame.
void DrawButtonArt(SDL_Renderer* renderer, const Theme& theme, int32_t frame, int32_t x, int32_t y);
void DrawCloseBox(SDL_Renderer* renderer, const Theme& theme, bool pressed);

// ---------------------------------------------------------------------------------------------------
// 3. Widgets
// ---------------------------------------------------------------------------------------------------

void DrawButton(SDL_Renderer* renderer, const Theme& theme, const Button& button, State state);

// Rows an open list shows in height.
int32_t DropDownRows(const DropDown& drop, int32_t height);
// An item's rectangle in the open list, which opens upward when it would pass the screen's bottom; as
// wide as the box less its arrow or as its widest entry and 14 pixels of margin, whichever is more.
SDL_Rect DropDownItemRect(const DropDown& drop, int32_t item, int32_t screen_height);
void DrawDropDown(SDL_Renderer* renderer, const Theme& theme, const DropDown& drop, int32_t x, int32_t y, bool held,
                  int32_t screen_height);
// True when the click was used (it opened, chose or closed on the box).
bool ClickDropDown(DropDown& drop, int32_t x, int32_t y, int32_t screen_height);

int32_t ListBoxRows(const ListBox& list);
void DrawListBox(SDL_Renderer* renderer, const Theme& theme, const ListBox& list, int32_t x, int32_t y);
// True for any click inside the box.
bool ClickListBox(ListBox& list, int32_t x, int32_t y);

void DrawTextField(SDL_Renderer* renderer, const Theme& theme, const TextField& field);
// Whether the caret shows at ms since start: the first half of every second.
bool CaretShown(uint32_t ms);
// Typed text and Backspace; true when the field took the event. A character goes in whole or not at all,
// and bytes that are no UTF-8 character are dropped.
bool TypeIntoField(TextField& field, const SDL_Event& event);

void DrawSlider(SDL_Renderer* renderer, const Theme& theme, const Slider& slider);
bool DragSlider(Slider& slider, int32_t x, int32_t y);
// A slider for a size in percent: steps of 10 percent from 100 to 200.
Slider SizeSlider(const SDL_Rect& rect, int32_t percent);
void DrawSizeSlider(SDL_Renderer* renderer, const Theme& theme, const Slider& slider, std::string_view label);

void DrawCheckBox(SDL_Renderer* renderer, const Theme& theme, const CheckBox& box, int32_t x, int32_t y, bool held);

void OpenNotice(Notice& notice, const Theme& theme, std::string message, std::string label);
void DrawNotice(SDL_Renderer* renderer, const Theme& theme, const Notice& notice, const Pointer& pointer);

// Tests' reset hook: forgets the text-input rectangle last given to the platform.
void ResetWidgets();

} // namespace Screens
