// Rendering::EntityRenderer, second pass — draws, after the fog, everything of the frame's draw list
// that stands up from the ground, and what lies over it: the dithered veil over sprites out of sight,
// the tint of placement ghosts, the outlines of sprites hidden behind taller ones, and the health bars
// and group badges above all. Picking answers from the same list, as the last frame left it.
//
//   DrawStanding   the pass; it needs the list of a DrawGroundLevel of the same frame
//   PickAt         the entity whose drawn art covers a point, topmost first
//   PickedByArt    units picked with a 3-pixel tolerance
//   ArtOffset      a building's footprint centre relative to its position
//
// Main thread only.
#pragma once

#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Rendering {

struct Renderer;
struct RenderEntry;

// The silhouettes of hidden sprites the last standing pass drew.
extern int32_t g_outlines_drawn;

namespace EntityRenderer {

void DrawStanding(Renderer& renderer, SDL_Renderer* target);

// x, y: game-frame pixels divided by the zoom. Null when no drawn art of a pickable entity covers it,
// and for any registry but the one the last ground pass drew (another world's ids name other things).
ECS::Entity PickAt(const ECS::Registry& registry, float x, float y);

// Animated, with health, and no building.
bool PickedByArt(const ECS::Registry& registry, ECS::Entity entity);

// The centre of a building's footprint relative to its position, in tiles (a piece asks for its
// whole); 0 for gates and anything that is no building.
void ArtOffset(const ECS::Registry& registry, ECS::Entity entity, float& dx, float& dy);

// Record i of the list is hidden behind a taller standing record drawn after it (the outline test),
// by a walk of the records after it: the plain rule, kept as what the indexed search below must answer.
bool Hidden(const std::vector<RenderEntry>& list, size_t i);
// The tall standing records of a list (more than 64 rows high), by the columns of the frame their
// boxes span, each column in list order.
struct TallIndex {
    static constexpr int32_t kColumns = 16;
    float left = 0, width = 0;  // of a column, in frame pixels; 0: no tall record
    std::array<std::vector<size_t>, kColumns> columns;
    std::pair<int32_t, int32_t> Columns(float x0, float x1) const;  // the first and last a span touches
};
TallIndex IndexTall(const std::vector<RenderEntry>& list);
// Hidden for a list in depth order, searching only the index's columns under record i.
bool Hidden(const std::vector<RenderEntry>& list, const TallIndex& tall, size_t i);

} // namespace EntityRenderer
} // namespace Rendering
