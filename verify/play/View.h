// The measures of the view and interface checks that tests reach as well (View.cpp).
#pragma once

#include "screens/kit/Widgets.h"

#include <cstdint>
#include <string>

namespace Verify {

// True when, for every item in order, a click on the closed list opens it, the item's row in the open
// list lies on a 600-pixel-high screen and a click in that row chooses it and closes the list; true for
// a list without items. Works on its own copy.
bool EveryChoiceClickable(Screens::DropDown d);

// The SLP of the unit's standing graphic by data name; -1 when the unit or its graphic is missing.
int32_t StandingSlp(const std::string& name);

} // namespace Verify
