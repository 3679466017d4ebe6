// ECS::Felling — standing trees, which must be felled before they are gathered.
#pragma once

#include "sim/Trees.h"
#include "sim/Registry.h"

namespace ECS::Felling {

// Turns a tree (class 15 with a dying graphic) into a felled one: Felled {frame}, frame = (tile x + tile y)
// mod the felled graphic's frames (1 when unknown), and its sprite shows that frame of the graphic. It keeps
// its Resource. Nothing for anything that is not such a tree.
void Fell(Registry& registry, Entity entity);

} // namespace ECS::Felling
