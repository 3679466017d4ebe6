/*
 * Answers a slide-show call with one stderr line and false, without drawing anything.
 */
#include "app/Loops.h"

#include <cstdio>

namespace App {

bool RunSlides(HAL::Window&, const Screens::Slides::Show& show, const Launch&, int32_t) {
    std::fprintf(stderr, "[App] Slide shows are not built yet: %s is not shown.\n", show.name.c_str());
    return false;
}

} // namespace App
