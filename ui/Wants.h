// Rendering::UIRenderer::Wants — what a Unit or Research button still needs before the local player can
// use it: the researches, buildings or age its technology waits for, and the stock it lacks. The help box
// shows it under the button's help; the command runner says it when such a button is clicked.
//
//   Unmet      the technology's prerequisites are not yet met
//   WantsText  "Needs ..." and "Lacks ..." lines, empty when the button can be used
//
// Main thread only.
#pragma once

#include <string>

namespace ECS { struct Simulation; }

namespace Rendering::UIRenderer {

struct Command;

// True for a Research button whose technology the local player cannot research yet for want of another.
bool Unmet(const ECS::Simulation& world, const Command& command);

// The lines that say why the button cannot be used now (each ending in a full stop, joined by newlines);
// empty when nothing is missing, for other kinds and without a player record.
std::string WantsText(const ECS::Simulation& world, const Command& command);

} // namespace Rendering::UIRenderer
