// ECS::Animals — animals that graze, fly and are herded. Grazers wander round a home point while they
// belong to nature and stand idle, birds fly from one random tile of the map to another, and herdable
// animals go over to the player whose unit comes nearest within their sight. Hunting and the flight of
// wounded prey belong to the combat stage, which asks Prey and sends the prey off with WalkTo.
//
//   Grazer, Flier       the components of grazing animals and birds
//   Unsurveyed          registry context: new entities may need a Grazer or a Flier
//   Update              stage 16: survey, birds, herding, wandering
//   Herdable, Prey      what kind of animal an entity is
//   MayGraze, MayFly    the unit ids that may take up grazing or flying (from the world's tables)
//   WalkTo              an animal's walk to a point
//
// Every draw comes from the world's Core::Random, in visit order.
#pragma once

#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Animals {

// Stage 16: takes up new grazers and birds (when Unsurveyed is set), flies the birds, hands herdable
// animals to the players whose units come near, and lets idle nature's grazers wander. Makes the
// Unsurveyed flag on its first call for a world and keeps its signal connections on Identity and
// Transform made (also in a restored world).
void Update(Registry& registry, Physics::Grid& grid, int ms);
// The entity's rules list a task of action type 107 among their first task-count tasks.
bool Herdable(const Registry& registry, Entity entity);
// Prey: its rules attack with nothing, list a task of action type 6 and none of type 107.
bool Prey(const Registry& registry, Entity entity);
// The global rules of the unit id list a grazing task (action type 6), or an effect command of type 3
// turns it into such a unit (directly or through a chain). False for ids outside the rules.
// Fills data.grazes and data.flies from its rules: the units that graze or fly (a unit an effect upgrades
// a grazer into grazes too). Called once as the world's Data is made.
void Derive(Data& data);
bool MayGraze(const Data& data, int32_t unit);
// The global rules of the unit id list a flying task (action type 10).
bool MayFly(const Data& data, int32_t unit);
// Sends the animal along a route to the point when the point's tile is passable for it; nothing
// otherwise, and nothing for an entity without Transform.
void WalkTo(Registry& registry, Physics::Grid& grid, Entity entity, Components::Vector2D point);

} // namespace ECS::Animals
