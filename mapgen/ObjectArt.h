// Core::MapGenerator::PlaceObjectArt — dressing a map object (tree, mine, animal, relic, any object a map
// script or a scenario places) for play and for drawing. The caller has made the entity and given it its
// Transform; this adds the rest from the object's art record and the unit's tables.
#pragma once

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/Random.h"
#include "sim/Registry.h"

namespace Core::MapGenerator {

// For an art record of a unit (unit 0 or more): Identity, Selectable {0, 1, 0, 0}, Health from the
// interface card when it is a living unit (type 70) with hit points, Owner 0 (nature) and, when the
// rules can fight (an attack and a reload above 0), a fresh Combat; those present are overwritten.
// Always: a fresh Sprite of the art. A still picture (fewer than 2 frames) shows a drawn variant of
// angleCount (one draw); an animation runs from a drawn frame and faces a drawn eighth of the circle
// when it has facings (two draws), and gets an Animation whose idle art is the object art (a living
// unit's set comes from its art name). A minimap colour of 1 or more becomes a MinimapMarker.
void PlaceObjectArt(ECS::Registry& registry, ECS::Entity entity, const ArtTables::ObjectArt& art,
                    Random& random);

} // namespace Core::MapGenerator
