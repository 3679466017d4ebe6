#include "editor/EditorLoop.h"

#include <cstdio>

namespace App {

bool RunEditor(HAL::Window&, Rendering::Renderer&, const std::string&, bool, int32_t) {
    std::fprintf(stderr, "[App] The scenario editor is not built yet.\n");
    return false;
}

} // namespace App
