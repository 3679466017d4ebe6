// App::RunEditor — the shell's loop around the scenario editor.
#pragma once

#include "app/Launch.h"
#include "platform/Window.h"
#include "render/Renderer.h"

#include <string>

namespace App {

// The editor on path (empty: a new scenario), with its open list when asked; false ends the program.
// Not built yet: says so and answers false.
bool RunEditor(HAL::Window& window, Rendering::Renderer& renderer, const Launch& launch, const std::string& path,
               bool open_list);

} // namespace App
