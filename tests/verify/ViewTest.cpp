// The drop-down measure of the interface checks: every choice reached and chosen in its open list.
#include "verify/View.h"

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

TEST(EveryChoiceClickable, ADisabledListReachesNothing) {
    Screens::DropDown d = List(233, 3, 0);
    d.enabled = false;
    EXPECT_FALSE(Verify::EveryChoiceClickable(d));
    d.items.clear();
    EXPECT_TRUE(Verify::EveryChoiceClickable(d));
}

} // namespace
