// App::RunEditor — the shell's loop around the scenario editor. It takes of the launch options only what
// the editor reads (the shell passes them), so it stands below the shell.
#pragma once

#include "platform/Window.h"
#include "render/Renderer.h"

#include <cstdint>
#include <string>

namespace App {

// The editor on path (empty: a new scenario), with its open list when asked, on the tab "--editor-tab"
// gave; false ends the program. Not built yet: says so and answers false.
bool RunEditor(HAL::Window& window, Rendering::Renderer& renderer, const std::string& path, bool open_list,
               int32_t tab);

} // namespace App
