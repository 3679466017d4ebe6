// The immediate-mode widgets in the input pass (null renderer): a used press, typing rules, the text box's
// limit, the drop-down's open list and pick, the list's rows, wheel and scroll bar.
#include "tests/editor/EditorFixture.h"

#include "editor/Widgets.h"
#include "screens/kit/Widgets.h"
#include "ui/TextRenderer.h"

#include <string>
#include <vector>

namespace {

using editor_test::Key;
using editor_test::Pass;
using editor_test::Press;
using editor_test::Typed;
using editor_test::Wheel;

struct WidgetsTest : testing::Test {
    void SetUp() override { ASSERT_TRUE(editor_test::LoadTables()); }
    Editor::Ui ui;
};

TEST_F(WidgetsTest, APressOneWidgetUsedIsSeenByNoLaterOne) {
    const SDL_Rect rect{10, 10, 100, 30};
    bool a = false, b = false;
    const SDL_Event press = Press(20, 20);
    Pass(ui, press, [&](Editor::Ui& u) {
        a = Editor::Button(u, rect, "a", false);
        b = Editor::Button(u, rect, "b", false);
        return true;
    });
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(ui.click_used);
    // A disabled button takes nothing, so the next one gets the press.
    Pass(ui, press, [&](Editor::Ui& u) {
        a = Editor::Button(u, rect, "a", false, false);
        b = Editor::Button(u, rect, "b", false);
        return true;
    });
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    // A right press and a press outside are no clicks.
    EXPECT_FALSE(Pass(ui, Press(20, 20, SDL_BUTTON_RIGHT), [&](Editor::Ui& u) { return Editor::Button(u, rect, "a", false); }));
    EXPECT_FALSE(Pass(ui, Press(110, 20), [&](Editor::Ui& u) { return Editor::Button(u, rect, "a", false); }));
}

TEST_F(WidgetsTest, ANumericFieldTakesDigitsUpToItsLimitAndAMinusOnlyFirst) {
    const SDL_Rect rect{0, 0, 90, 20};
    std::string text;
    const auto field = [&](const SDL_Event& e) {
        return Pass(ui, e, [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 6, true); });
    };
    EXPECT_FALSE(field(Typed("1")));  // not focused yet
    EXPECT_FALSE(field(Press(5, 5)));
    EXPECT_EQ(ui.focused, &text);
    struct Case {
        const char* typed;
        const char* after;
        bool changed;
    };
    for (const Case& c : {Case{"-", "-", true}, Case{"-", "-", false}, Case{"1a2b", "-12", true}, Case{"x", "-12", false},
                          Case{"3-4", "-1234", true}, Case{"56789", "-12345", true}, Case{"7", "-12345", false}}) {
        EXPECT_EQ(field(Typed(c.typed)), c.changed) << c.typed;
        EXPECT_EQ(text, c.after) << c.typed;
    }
    text = "123456";
    EXPECT_FALSE(field(Typed("7")));
    EXPECT_EQ(text, "123456");
    // Return drops the focus; typing then goes nowhere.
    EXPECT_FALSE(field(Key(SDLK_RETURN)));
    EXPECT_EQ(ui.focused, nullptr);
    EXPECT_FALSE(field(Typed("1")));
}

TEST_F(WidgetsTest, BackspaceTakesAWholeCharacter) {
    std::string text = "a\xC3\xA9";  // "a" and a two-byte character
    ui.focused = &text;
    const SDL_Rect rect{0, 0, 90, 20};
    EXPECT_TRUE(Pass(ui, Key(SDLK_BACKSPACE), [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 64, false); }));
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(ui.click_used);
    EXPECT_TRUE(Pass(ui, Key(SDLK_BACKSPACE), [&](Editor::Ui& u) { return Editor::TextBox(u, rect, text); }));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(Pass(ui, Key(SDLK_BACKSPACE), [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 64, false); }));
    // A typed character the limit would cut goes whole or not at all.
    text = "abc";
    Pass(ui, Typed("\xC3\xA9"), [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 4, false); });
    EXPECT_EQ(text, "abc");
}

TEST_F(WidgetsTest, TypedBytesThatAreNoCharacterAreDropped) {
    std::string text;
    ui.focused = &text;
    const SDL_Rect rect{0, 0, 300, 100};
    // A stray continuation byte, a lone lead byte and an overlong form around whole characters.
    EXPECT_TRUE(Pass(ui, Typed("a\x80" "b\xC3\xC0\xAF" "c\xC3\xA9"),
                     [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 64, false); }));
    EXPECT_EQ(text, "abc\xC3\xA9");
    EXPECT_FALSE(Pass(ui, Typed("\xFF"), [&](Editor::Ui& u) { return Editor::Field(u, rect, text, 64, false); }));
    text.clear();
    EXPECT_TRUE(Pass(ui, Typed("x\xFE\xE2\x82y"), [&](Editor::Ui& u) { return Editor::TextBox(u, rect, text); }));
    EXPECT_EQ(text, "xy");
}

TEST_F(WidgetsTest, ATextBoxIsFullAt4095Bytes) {
    std::string text(4094, 'x');
    ui.focused = &text;
    const SDL_Rect rect{0, 0, 300, 100};
    const auto box = [&](const SDL_Event& e) { return Pass(ui, e, [&](Editor::Ui& u) { return Editor::TextBox(u, rect, text); }); };
    EXPECT_TRUE(box(Key(SDLK_RETURN)));
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(box(Typed("yz")));
    EXPECT_EQ(text.size(), 4095u);
    // A character the limit would cut goes whole or not at all.
    text.resize(4094);
    EXPECT_TRUE(box(Typed("\xC3\xA9")));
    EXPECT_EQ(text.size(), 4094u);
    text.push_back('\n');
    EXPECT_TRUE(box(Key(SDLK_KP_ENTER)));
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.back(), '\n');
    // Tab keeps the focus in a text box.
    box(Key(SDLK_TAB));
    EXPECT_EQ(ui.focused, &text);
}

TEST_F(WidgetsTest, ADropOpensOnItsLastPageAndTakesItsPickOnce) {
    std::vector<std::string> items;
    for (int i = 0; i < 40; ++i) items.push_back("item " + std::to_string(i));
    const SDL_Rect rect{100, 100, 150, 22};
    int32_t value = 99;  // past the end: an empty box that still opens
    const auto drop = [&](const SDL_Event& e) {
        return Pass(ui, e, [&](Editor::Ui& u) { return Editor::Drop(u, rect, items, value, true); });
    };
    EXPECT_FALSE(drop(Press(110, 110)));
    ASSERT_EQ(ui.open_target, &value);
    int32_t first = 0, count = 0;
    Editor::OpenRows(ui, first, count);
    EXPECT_EQ(first + count, 40);  // the last page
    EXPECT_GT(count, 0);

    // A press outside every row closes the list and picks nothing.
    EXPECT_FALSE(Editor::PressOpenList(ui, 700, 5));
    EXPECT_EQ(ui.open_target, nullptr);
    EXPECT_EQ(ui.picked_target, nullptr);
    EXPECT_EQ(value, 99);

    value = -1;
    drop(Press(110, 110));
    Editor::OpenRows(ui, first, count);
    EXPECT_EQ(first, 0);
    // The press on the list's third row becomes the pick, which the drop takes in the same press's pass.
    Screens::DropDown shape;
    shape.rect = rect;
    shape.items = items;
    const SDL_Rect row = Screens::DropDownItemRect(shape, 2, ui.screen_height);
    ASSERT_TRUE(Editor::PressOpenList(ui, row.x + 3, row.y + 3));
    EXPECT_TRUE(drop(Press(row.x + 3, row.y + 3)));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(ui.picked_target, nullptr);
    EXPECT_EQ(ui.open_target, nullptr);  // the same press did not reopen it
    // The same row again changes nothing: the list now opens on the chosen row.
    drop(Press(110, 110));
    EXPECT_EQ(ui.open_first, 2);
    shape.first = ui.open_first;
    const SDL_Rect again = Screens::DropDownItemRect(shape, 2, ui.screen_height);
    ASSERT_TRUE(Editor::PressOpenList(ui, again.x + 3, again.y + 3));
    EXPECT_FALSE(drop(Press(again.x + 3, again.y + 3)));
    EXPECT_EQ(value, 2);
    // Disabled: it never opens.
    EXPECT_FALSE(Pass(ui, Press(110, 110), [&](Editor::Ui& u) { return Editor::Drop(u, rect, items, value, false); }));
    EXPECT_EQ(ui.open_target, nullptr);
}

TEST_F(WidgetsTest, APlayerDropShowsAPlayerPastEightAsEight) {
    const SDL_Rect rect{10, 10, 150, 22};
    int32_t player = 12;
    Pass(ui, Press(20, 20), [&](Editor::Ui& u) { return Editor::PlayerDrop(u, rect, player); });
    ASSERT_EQ(ui.open_target, &player);
    EXPECT_EQ(player, 12);  // only shown clamped
    int32_t first = 0, count = 0;
    Editor::OpenRows(ui, first, count);
    EXPECT_LE(first, 8);
    EXPECT_GT(first + count, 8);
    EXPECT_EQ(ui.open_items.size(), 9u);
    // Picking row 8 is no change from the shown 8; row 3 is.
    ui.picked_target = &player;
    ui.picked_row = 8;
    EXPECT_FALSE(Pass(ui, Press(0, 0), [&](Editor::Ui& u) { return Editor::PlayerDrop(u, rect, player); }));
    ui.picked_target = &player;
    ui.picked_row = 3;
    EXPECT_TRUE(Pass(ui, Press(0, 0), [&](Editor::Ui& u) { return Editor::PlayerDrop(u, rect, player); }));
    EXPECT_EQ(player, 3);
}

TEST_F(WidgetsTest, AListPicksRowsScrollsByWheelOnlyOverItAndByItsBar) {
    const int32_t lh = std::max(1, Rendering::Text::GdiHeight(ui.font));  // 1 without fonts
    const SDL_Rect rect{0, 0, 200, 100};
    const int32_t rows = (rect.h - 4) / lh;
    std::vector<std::string> few = {"a", "b", "c"};
    int32_t chosen = -1, first = 0;
    const auto list = [&](const std::vector<std::string>& items, const SDL_Event& e) {
        return Pass(ui, e, [&](Editor::Ui& u) { return Editor::List(u, rect, items, chosen, first); });
    };
    const int32_t row1 = 2 + lh + lh / 2;
    // No bar: a press at the right edge still picks the row.
    EXPECT_TRUE(list(few, Press(198, row1)));
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(list(few, Press(50, row1)));  // the chosen row again
    EXPECT_TRUE(ui.click_used);
    EXPECT_FALSE(list(few, Press(50, 2 + 4 * lh + lh / 2)));  // below the items
    EXPECT_EQ(chosen, 1);

    std::vector<std::string> many;
    for (int i = 0; i < 6 * rows; ++i) many.push_back(std::to_string(i));
    ui.pointer_x = 300;  // outside
    ui.pointer_y = 10;
    list(many, Wheel(-1));
    EXPECT_EQ(first, 0);
    ui.pointer_x = 50;
    list(many, Wheel(-2));
    EXPECT_EQ(first, 6);
    list(many, Wheel(5));
    EXPECT_EQ(first, 0);
    // The bar: the down arrow, the track below the thumb (a page), the up arrow.
    list(many, Press(190, rect.h - 5));
    EXPECT_EQ(first, 1);
    list(many, Press(190, rect.h - 25));
    EXPECT_EQ(first, 1 + rows);
    list(many, Press(190, 5));
    EXPECT_EQ(first, rows);
    EXPECT_EQ(chosen, 1);  // the bar never picks
    // A first row past the end comes back within the items on any pass.
    first = 10000;
    list(many, Typed("x"));
    EXPECT_EQ(first, 5 * rows);
}

TEST_F(WidgetsTest, ChecksRadiosAndValuedDrops) {
    const SDL_Rect rect{0, 0, 20, 20};
    bool on = false;
    uint8_t flag = 5;
    EXPECT_TRUE(Pass(ui, Press(5, 5), [&](Editor::Ui& u) { return Editor::Check(u, rect, on); }));
    EXPECT_TRUE(on);
    EXPECT_TRUE(Pass(ui, Press(5, 5), [&](Editor::Ui& u) { return Editor::Check(u, rect, flag); }));
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(Pass(ui, Press(5, 5), [&](Editor::Ui& u) { return Editor::Radio(u, rect, true); }));

    const std::array<Editor::Valued, 4> choices = {{{10701, 0}, {10702, 1}, {10703, 3}, {10704, 3}}};
    int32_t stance = 3;  // the last entry holding it is shown
    Pass(ui, Press(5, 5), [&](Editor::Ui& u) { return Editor::ValuedDrop(u, SDL_Rect{0, 0, 150, 22}, choices, stance); });
    ASSERT_EQ(ui.open_target, &stance);
    EXPECT_EQ(stance, 3);
    ui.open_target = nullptr;
    ui.picked_target = &stance;
    ui.picked_row = 1;
    EXPECT_TRUE(Pass(ui, Press(5, 5), [&](Editor::Ui& u) { return Editor::ValuedDrop(u, SDL_Rect{0, 0, 150, 22}, choices, stance); }));
    EXPECT_EQ(stance, 1);
}

} // namespace
