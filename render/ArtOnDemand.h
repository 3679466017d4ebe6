// Rendering::ArtOnDemand — the units' art placed on the art pages as it is needed rather than all ahead.
// A game starts with a small warm-up (what its first view shows, the standing art of every unit there
// and of the units the local player can make next); a sheet met later is placed the frame it is needed
// while the frame's placing budget lasts (HAL::GraphicCache::PlaceDue). Past the budget, a unit whose
// animation set has another sheet placed is drawn from that one (its standing sheet first, at the
// first frame of its facing) or else, when its whole set changed (a villager taking up a job), from the
// last picture it was drawn with; the sheet it wants waits at the head of the queue for the next frame.
// A unit with nothing that could stand in is placed at once whatever the budget: a unit is never drawn
// as nothing.
// A unit whose sprite has no sheet yet (none of its animation steps has run: a game's first frame) is
// drawn from the sheet of the kind it asks for.
// Between frames the queue is worked off within what the budget left, and one sheet put off at least
// whatever the budget, so a slow machine still gets there: first the sheets put off, then the standing
// art of every unit in the world. Main thread only.
#pragma once

#include "sim/Registry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace ArtOnDemand {

// What stands in for an entity's sheet this frame: art -1 its own sheet (placed, or placed now); else
// the sheet drawn instead: of the entity's animation kind `kind`, or its last picture (kind -1, frame
// and mirrored as drawn then).
struct StandIn {
    int32_t kind = -1;
    int32_t art = -1;
    int32_t frame = -1;
    bool mirrored = false;
};

// The sheet to draw for sprite art of entity e in player's colours (see above).
StandIn For(const ECS::Registry& registry, ECS::Entity e, int32_t art, int32_t player);

// The picture a unit was drawn with this frame, which stands in for it should its whole set change.
void Drawn(ECS::Entity e, int32_t sheet, int32_t frame, bool mirrored, int32_t player);

// The set-up's warm-up for the renderer's first view of width x height frame pixels, and the queue of
// what comes after it set afresh.
void WarmUp(ECS::Simulation& world, const Renderer& renderer, int32_t width, int32_t height);

// Every animation of every entity placed at once (a caller that staged a world and wants none put off).
void WarmAll(ECS::Simulation& world);

// Between frames: the queue worked off while the frame's budget lasts.
void Work();

// The sheets waiting, put off first: (sheet, player).
const std::vector<std::pair<int32_t, int32_t>>& Queue();

// The queue emptied (a new game, the tests).
void Reset();

} // namespace ArtOnDemand
} // namespace Rendering
