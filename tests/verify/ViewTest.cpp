// The drop-down measure of the interface checks: every choice reached and chosen in its open list.
#include "verify/play/View.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Screens::DropDown List(int32_t y, int32_t items, int32_t selected, int32_t row = 21) {
    Screens::DropDown d;
    d.rect = SDL_Rect{615, y, 166, row};
    for (int32_t i = 0; i < items; ++i) d.items.push_back(std::to_string(i));
    d.selected = selected;
    return d;
}

TEST(EveryChoiceClickable, ListsOnTheSetupScreen) {
    struct Case {
        const char* what;
        int32_t y, items, selected, row;
        bool clickable;
    };
    const Case cases[] = {
        {"no items", 233, 0, -1, 21, true},
        {"the 19 population limits", 233, 19, 2, 21, true},
        {"the 16 map types", 146, 16, 0, 21, true},
        // The open list scrolls to the chosen item, so a long list still reaches every row.
        {"more rows than the screen holds", 146, 40, 0, 21, true},
        // A row taller than the screen: its open list ends below 600.
        {"a row past the screen's bottom", 0, 2, 0, 601, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verify::EveryChoiceClickable(List(c.y, c.items, c.selected, c.row)), c.clickable) << c.what;
}

// The setup screen's two lists on 600 pixels: Map Type's 16 rows fit below its box, Population's 19
// do not and lie above it, pushed down to end at the screen's bottom.
TEST(EveryChoiceClickable, SetupListsOpenBelowAndAbove) {
    struct Case {
        const char* what;
        int32_t y, items, selected;
        int32_t firstTop, lastTop;
    };
    const Case cases[] = {
        {"Map Type opens below", 146, 16, 0, 167, 167 + 15 * 21},
        {"Population opens above", 233, 19, 2, 201, 201 + 18 * 21},
    };
    for (const Case& c : cases) {
        Screens::DropDown d = List(c.y, c.items, c.selected);
        ASSERT_TRUE(Screens::ClickDropDown(d, d.rect.x + 2, d.rect.y + 2, 600)) << c.what;
        ASSERT_TRUE(d.open) << c.what;
        EXPECT_EQ(d.first, 0) << c.what;
        const SDL_Rect first = Screens::DropDownItemRect(d, 0, 600);
        const SDL_Rect last = Screens::DropDownItemRect(d, c.items - 1, 600);
        EXPECT_EQ(first.y, c.firstTop) << c.what;
        EXPECT_EQ(last.y, c.lastTop) << c.what;
        EXPECT_LE(last.y + last.h, 600) << c.what;
        EXPECT_EQ(first.x, 615) << c.what;
        EXPECT_EQ(first.w, 146) << c.what;
        EXPECT_EQ(first.h, 21) << c.what;
        ASSERT_TRUE(Screens::ClickDropDown(d, last.x + 2, last.y + last.h / 2, 600)) << c.what;
        EXPECT_EQ(d.selected, c.items - 1) << c.what;
        EXPECT_FALSE(d.open) << c.what;
    }
}

TEST(EveryChoiceClickable, ADisabledListReachesNothing) {
    Screens::DropDown d = List(233, 3, 0);
    d.enabled = false;
    EXPECT_FALSE(Verify::EveryChoiceClickable(d));
    d.items.clear();
    EXPECT_TRUE(Verify::EveryChoiceClickable(d));
}

} // namespace
