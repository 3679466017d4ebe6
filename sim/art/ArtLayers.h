// ECS::Walls art layers — turning the art tables into what a building entity draws: the body graphic
// of an architecture by the first age that has one (OwnArt), one graphic spread into its draw layers and
// shadow (Compose), and an extra art entity of a building (PartAt). Walls, gates and finished buildings
// are dressed with these.
#pragma once

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Components { struct Sprite; }

namespace ECS::Walls {

// One sprite of a composed graphic.
struct Layer {
    int32_t slp = -1;
    int32_t frames = 1;      // per frame group, at least 1
    int32_t frameMs = 100;   // the graphic's own frame time; 100 when none is stored
    int32_t drawLayer = 10;  // 10 and above; lower ones are shadows
    int32_t offsetX = 0, offsetY = 0;  // the delta's, in screen pixels
    friend bool operator==(const Layer&, const Layer&) = default;
};

// The art of the first age 1 to 4 whose body graphic is 0 or more; every field -1 when none has one.
Core::ArtTables::BuildingArt OwnArt(const ECS::Data& data, int32_t art, int32_t civilisation);

// Appends graphic g's layers (its deltas, or g alone without any; a delta graphic -1 is g itself) and
// sorts the whole list by draw layer, stably. Deltas outside the graphic table, without an SLP or with no
// angles are passed by; one below draw layer 10 is a shadow and sets shadowSlp when it is still negative;
// a layer repeating an SLP at the same offsets is added once. A negative g adds nothing.
void Compose(const ECS::Data& data, int32_t graphic, std::vector<Layer>& layers, int32_t& shadowSlp);

// A new entity belonging to the building: Transform at the position (previous the same), the sprite, the
// building's Owner (0 without one) and a PartOf naming it.
Entity PartAt(Registry& registry, Entity building, Components::Vector2D position, const Components::Sprite& sprite);

} // namespace ECS::Walls
