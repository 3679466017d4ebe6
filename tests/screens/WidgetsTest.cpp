// What the widgets do with clicks and keys: no window needed (fonts without a face measure 0).
#include "screens/kit/Widgets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Screens;

// The button covers x 10 to 39 and y 20 to 59: its left and top edges belong to it, while x 40 and
// y 60 are already outside.
TEST(Widgets, StateOfAndHit) {
    const Button b{{10, 20, 30, 40}, "ok", 0, true, true};
    struct Case {
        int32_t x, y;
        bool held;
        State state;
    };
    // Holding the pointer matters just inside the button: at (40, 30) it is held and the state is
    // still kNormal.
    for (const Case& c : {Case{10, 20, false, kHovered}, Case{39, 59, true, kPressed}, Case{40, 30, true, kNormal},
                          Case{20, 60, false, kNormal}, Case{9, 30, false, kNormal}})
        EXPECT_EQ(StateOf(b, c.x, c.y, c.held), c.state) << c.x << "," << c.y;
    Button off = b;
    off.enabled = false;
    EXPECT_EQ(StateOf(off, 20, 30, true), kDisabled) << "disabled even under a held pointer";
    EXPECT_FALSE(Hit({0, 0, 0, 5}, 0, 0)) << "an empty rectangle holds nothing";
    // The right edge, 2147483700, is past what an int32_t holds. Subtracting in 32 bits would go
    // wrong too: -2147483600 - 2147483600 wraps to 96, which looks like a point inside a width of
    // 100.
    EXPECT_FALSE(Hit({2147483600, 0, 100, 5}, -2147483600, 0)) << "no overflow at the range's end";
}

// A closed box 200 wide and 20 high; the rows of its list are 20 high as well. The selection is
// stored unchecked, so cases can pass one that names no item.
DropDown Drop(int32_t y, int32_t count, int32_t selected) {
    DropDown d;
    d.rect = {100, y, 200, 20};
    for (int32_t i = 0; i < count; ++i) d.items.push_back("item " + std::to_string(i));
    d.selected = selected;
    return d;
}

TEST(Widgets, DropDownOpensWithinTheScreen) {
    struct Case {
        int32_t y, count, selected;
        int32_t top, first, last;  // the open list's top and its shown rows
    };
    // With a screen height of 600, ten rows under y 560 would end at 780, so the list goes up: 560
    // - 10 * 20 = 360. Forty items are cut to 600 / 20 = 30 rows, whose upward top of 560 - 600 =
    // -40 becomes 0. The first row is the selected one, but no later than count - rows: for 50
    // items, selected 45 gives 50 - 30 = 20.
    const Case cases[] = {
        {100, 5, 2, 120, 0, 4},     // below the box
        {560, 10, -1, 360, 0, 9},   // upward
        {560, 40, 3, 0, 3, 32},     // 30 rows fit; the upward top came out negative
        {100, 50, 45, 0, 20, 49},   // from selected, kept on the list
        {100, 50, -1, 0, 0, 29},
        {100, 50, 99, 0, 20, 49},   // a selection past the items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("y " + std::to_string(c.y) + " count " + std::to_string(c.count));
        DropDown d = Drop(c.y, c.count, c.selected);
        ASSERT_TRUE(ClickDropDown(d, 150, c.y + 5, 600));
        // The rows are measured on the open list, so a list that stayed closed ends the test here.
        ASSERT_TRUE(d.open);
        EXPECT_EQ(d.first, c.first);
        EXPECT_EQ(DropDownItemRect(d, c.first, 600).y, c.top);
        EXPECT_EQ(DropDownItemRect(d, c.last, 600).y, c.top + 20 * (c.last - c.first));
        for (int32_t i = c.first; i <= c.last; ++i) {
            const SDL_Rect r = DropDownItemRect(d, i, 600);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.y + r.h, 600) << "item " << i;
        }
    }
}

// One drop-down goes through all the clicks up to the empty list, and each step relies on the
// state left by the one before. The result tells whether the click was used, which is not the same
// as whether the list changed.
TEST(Widgets, DropDownClicks) {
    DropDown d = Drop(100, 5, 0);
    EXPECT_FALSE(ClickDropDown(d, 10, 10, 600)) << "closed, a click elsewhere is not used";
    ASSERT_TRUE(ClickDropDown(d, 150, 105, 600));
    // Index 3 counted from 0: its row starts at 100 + 20 + 3 * 20 = 180, and the click lands one
    // pixel inside it.
    const SDL_Rect third = DropDownItemRect(d, 3, 600);
    EXPECT_TRUE(ClickDropDown(d, third.x + 1, third.y + 1, 600));
    EXPECT_EQ(d.selected, 3);
    EXPECT_FALSE(d.open);
    ClickDropDown(d, 150, 105, 600);
    EXPECT_FALSE(ClickDropDown(d, 10, 10, 600)) << "a click outside closes and is not used";
    EXPECT_FALSE(d.open);
    ClickDropDown(d, 150, 105, 600);
    EXPECT_TRUE(ClickDropDown(d, 290, 105, 600)) << "a click on the box closes and is used";
    EXPECT_FALSE(d.open);
    d.enabled = false;
    EXPECT_FALSE(ClickDropDown(d, 150, 105, 600));
    EXPECT_FALSE(d.open);
    // An empty list opens empty; a first past its items chooses nothing.
    DropDown empty = Drop(100, 0, -5);
    EXPECT_TRUE(ClickDropDown(empty, 150, 105, 600));
    EXPECT_EQ(DropDownRows(empty, 600), 0);
    // The second click on the box closes the list again and leaves even an invalid selection as it
    // was.
    EXPECT_TRUE(ClickDropDown(empty, 150, 105, 600));
    EXPECT_EQ(empty.selected, -5);
    DropDown odd = Drop(100, 5, 1);
    odd.open = true;
    odd.first = 40;
    // The click is 5 pixels below the box, where the first row would be, but with first at 40 of 5
    // items no row is there to choose.
    EXPECT_FALSE(ClickDropDown(odd, 150, 125, 600));
    EXPECT_EQ(odd.selected, 1);
}

TEST(Widgets, ListBoxRowsArrowsAndClicks) {
    // A faceless font gives a pitch of 2: 10 rows in 24 pixels.
    ListBox list{{0, 0, 200, 24}, {"a", "b", "c"}, -1, 0, -1};
    EXPECT_EQ(ListBoxRows(list), 10);
    // y 5 picks row 1 and not 5 / 2 = 2, because the rows start a little below the top of the box.
    EXPECT_TRUE(ClickListBox(list, 195, 5)) << "no arrows with 3 items: the right edge selects";
    EXPECT_EQ(list.selected, 1);
    EXPECT_FALSE(ClickListBox(list, 200, 5));
    // Thirty items no longer fit the 10 rows, so the strip at the right edge now holds arrows, and
    // x 195, which selected before, scrolls.
    list.items.assign(30, "x");
    EXPECT_TRUE(ClickListBox(list, 195, 20));
    EXPECT_EQ(list.top, 1) << "the lower half of the arrow strip scrolls down";
    EXPECT_TRUE(ClickListBox(list, 195, 2));
    // At the top already: the click is still used, but top stays 0 instead of going to -1.
    EXPECT_TRUE(ClickListBox(list, 195, 2));
    EXPECT_EQ(list.top, 0);
    // 30 items less 10 rows: 20 is the last top that still fills the page.
    list.top = 20;
    ClickListBox(list, 195, 20);
    EXPECT_EQ(list.top, 20) << "no further than the last full page";
    // top is still 20 here, so the click meets an empty list with a stale scroll position; it is
    // used, yet selects nothing.
    list.items.clear();
    list.selected = -1;
    EXPECT_TRUE(ClickListBox(list, 10, 10));
    EXPECT_EQ(list.selected, -1);
}

// Builds the event SDL sends for entered text. The bytes are copied into the event's own fixed
// array, so text longer than that is cut, with its terminator kept.
SDL_Event WidgetsTyped(const char* bytes) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", bytes);
    return e;
}
// Backspace comes as a key press, not as text, so it needs an event of its own kind.
SDL_Event Backspace() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    return e;
}

TEST(Widgets, TextFieldHoldsWholeCharacters) {
    struct Case {
        std::string before;
        // Counted in bytes, not characters: "ab" with a limit of 5 takes a two-byte character and
        // a z, 2 + 2 + 1, and is then full.
        size_t limit;
        const char* typed;
        int32_t backspaces;
        std::string after;
    };
    // The literal with \xff is split in two because a hex escape runs on over following hex digits
    // and would swallow the b.
    const Case cases[] = {
        {"abc", 3, "d", 0, "abc"},                          // full
        {"ab", 3, "\xc3\xa9", 0, "ab"},                     // one byte left: a two-byte character refused
        {"ab", 5, "\xc3\xa9z", 0, "ab\xc3\xa9z"},
        {"ab", 4, "\xe2\x82\xac", 0, "ab"},                 // a three-byte character in two bytes of room
        {"", 10, "a\xff" "b\xc3", 0, "ab"},                 // bytes that start no character are dropped
        {"", 10, "\xe2\x82", 0, ""},                        // a cut sequence
        {"a\xc3\xa9", 10, "", 1, "a"},                      // Backspace removes the whole character
        {"a\xe2\x82\xac\xf0\x9f\x98\x80", 20, "", 2, "a"},
        {"", 5, "", 3, ""},
    };
    for (const Case& c : cases) {
        TextField f{{0, 0, 100, 20}, c.before, c.limit, true, 0};
        // True is expected even where the text is refused: an active field uses the event whether
        // or not anything fits. Cases without text send no event.
        if (*c.typed) EXPECT_TRUE(TypeIntoField(f, WidgetsTyped(c.typed)));
        // Backspace in an empty field is used as well and leaves it empty.
        for (int32_t i = 0; i < c.backspaces; ++i) EXPECT_TRUE(TypeIntoField(f, Backspace()));
        EXPECT_EQ(f.text, c.after) << "before '" << c.before << "' typed '" << c.typed << "'";
    }
    TextField idle{{0, 0, 100, 20}, "x", 10, false, 0};
    EXPECT_FALSE(TypeIntoField(idle, WidgetsTyped("y")));
    EXPECT_FALSE(TypeIntoField(idle, Backspace()));
    EXPECT_EQ(idle.text, "x");
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_a;
    idle.active = true;
    // A letter's key press is left alone even by an active field, since its character arrives
    // separately as SDL_TEXTINPUT.
    EXPECT_FALSE(TypeIntoField(idle, other));
}

TEST(Widgets, SlidersAndCaret) {
    // One step is 10 percent above 100: (150 - 100) / 10 = 5. Sizes below 100 give 0 and those
    // above 200 give 10.
    for (const auto& [percent, value] : {std::pair{85, 0}, {86, 0}, {100, 0}, {150, 5}, {200, 10}, {230, 10}, {-50, 0}})
        EXPECT_EQ(SizeSlider({0, 0, 100, 20}, percent).value, value) << percent;
    // The track runs from x 100 to 300 with values 0 to 10, so x 200 gives (200 - 100) * 10 / 200
    // = 5. A pointer 5 pixels beyond either end still counts and gives the end's value; vertically
    // there is no such margin, and y 70 is already outside.
    Slider s{{100, 50, 200, 20}, 7, 10};
    EXPECT_TRUE(DragSlider(s, 95, 55));
    EXPECT_EQ(s.value, 0) << "5 pixels left of the track";
    s.value = 7;
    EXPECT_FALSE(DragSlider(s, 93, 55)) << "7 pixels left does nothing";
    EXPECT_EQ(s.value, 7);
    EXPECT_TRUE(DragSlider(s, 200, 55));
    EXPECT_EQ(s.value, 5);
    EXPECT_TRUE(DragSlider(s, 305, 69));
    EXPECT_EQ(s.value, 10);
    EXPECT_FALSE(DragSlider(s, 200, 70));
    // Working out the value from the position must not divide by this width of 0.
    Slider zero{{0, 0, 0, 10}, 3, 10};
    EXPECT_TRUE(DragSlider(zero, 0, 0)) << "a track of no width";
    EXPECT_EQ(zero.value, 0);
    // The caret is shown for the first 500 ms of each second and hidden for the rest.
    for (const auto& [ms, shown] : {std::pair{0u, true}, {499u, true}, {500u, false}, {999u, false}, {1000u, true}, {1499u, true}})
        EXPECT_EQ(CaretShown(ms), shown) << ms;
}

} // namespace
