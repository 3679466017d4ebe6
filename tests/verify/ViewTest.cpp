// The drop-down measure of the interface checks: every choice reached and chosen in its open list.
#include "verify/View.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Screens::DropDown List(int32_t y, int32_t items, int32_t selected) {
    Screens::DropDown d;
    d.rect = SDL_Rect{615, y, 166, 21};
    for (int32_t i = 0; i < items; ++i) d.items.push_back(std::to_string(i));
    d.selected = selected;
    return d;
}

TEST(EveryChoiceClickable, ListsOnTheSetupScreen) {
    struct Case {
        const char* what;
        int32_t y, items, selected;
        bool clickable;
    };
    const Case cases[] = {
        {"no items", 233, 0, -1, true},
        {"the 19 population limits", 233, 19, 2, true},
        {"the 16 map types", 146, 16, 0, true},
        // 40 rows of 21 pixels cannot all stand on 600: the open list scrolls and its last rows fall below.
        {"more rows than the screen holds", 146, 40, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Verify::EveryChoiceClickable(List(c.y, c.items, c.selected)), c.clickable) << c.what;
}

TEST(EveryChoiceClickable, ADisabledListReachesNothing) {
    Screens::DropDown d = List(233, 3, 0);
    d.enabled = false;
    EXPECT_FALSE(Verify::EveryChoiceClickable(d));
    d.items.clear();
    EXPECT_TRUE(Verify::EveryChoiceClickable(d));
}

} // namespace
