// Core::InputManager::Intent — what the hints and armed orders (ui/Intent.cpp) and the right press's
// cases (ui/RightClick.cpp) share. Not for other callers.
//
//   kReach, Cursor        how near a point counts as on it; the cursors a right click shows
//   InSquare, HalfFoot, Footprint, InsideFootprint   the point tests of the cases
//   Shoots, OutOfReach    a building's shot; why a unit cannot reach its target
//   Answered              the voice and flash that answer an order
//   NearPoint             the entities close to a point, the one walk of positions a decision makes
//   DeadFarmAt, HintAt    an exhausted own farm under a point; the hint at a spot
//   EntityAtPoint, ArmedUnits, ArmedMonks, Ids   the armed orders' pieces
#pragma once

#include "sim/Registry.h"
#include "ui/InputParts.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Core::InputManager::Intent {

inline constexpr float kReach = 0.75f;
inline constexpr float kReach2 = kReach * kReach;
inline constexpr SDL_Color kWhite{255, 255, 255, 255};

enum Cursor : uint8_t {
    kPlain = 0, kAttack = 1, kWork = 2, kMonk = 3, kGarrison = 4, kBoard = 5, kBuild = 6,
    kPatrol = 7, kFollow = 8, kGuard = 9, kFlare = 10, kUnload = 11, kGatherPoint = 12,
};

Core::EntityId Id(ECS::Entity e);
void Push(Core::Command&& command);
bool Valid(const ECS::Registry& registry, ECS::Entity e);
bool InSquare(float ex, float ey, float px, float py, float half);
// Half the footprint of a building's interface card when it is positive; else fallback.
float HalfFoot(const ECS::Simulation& world, ECS::Entity e, float fallback);
int32_t Footprint(const ECS::Simulation& world, ECS::Entity e);
bool InsideFootprint(const ECS::Simulation& world, ECS::Entity e, float px, float py);
bool Shoots(const ECS::Simulation& world, ECS::Entity e);
// The string id that tells why the unit cannot reach the target, 0 when it can.
int32_t OutOfReach(const ECS::Simulation& world, ECS::Entity unit, ECS::Entity target);
bool GarrisonKey();
void Answered(ECS::Simulation& world, ECS::Entity unit, uint8_t kind, ECS::Entity target);

// Candidates of the point searches: entities whose position lies close to a point (within the widest
// reach any search asks for of their kind), with their squared distance from it.
struct Near {
    ECS::Entity entity = ECS::kNull;
    float d2 = 0;
    bool building = false;
};
// In Transform order; empty for a point that is not finite.
std::vector<Near> NearPoint(const ECS::Simulation& world, float px, float py);

struct DeadFarm {
    int32_t farm = -1;
    int32_t tile_x = 0, tile_y = 0;
};
// The remains of an exhausted own farm whose footprint holds (x, y), of the candidates near it.
std::optional<DeadFarm> DeadFarmAt(const ECS::Simulation& world, const std::vector<Near>& near, float x, float y);
// The hint at a spot: a dead farm to sow again, else what the hovered entity is; fallback when neither.
// near: NearPoint of the spot's ground point.
int32_t HintAt(const ECS::Simulation& world, const Parts::ClickSpot& spot, const std::vector<Near>& near,
               int32_t fallback);

// The entity an armed order at the point is for, of the candidates near it (NearPoint), or of the world.
ECS::Entity EntityAtPoint(const ECS::Simulation& world, const std::vector<Near>& near, float x, float y);
ECS::Entity EntityAtPoint(const ECS::Simulation& world, float x, float y);
std::vector<Core::EntityId> Ids(const std::vector<ECS::Entity>& list);
std::vector<ECS::Entity> ArmedUnits(const ECS::Registry& registry, PendingOrder order);
std::vector<ECS::Entity> ArmedMonks(const ECS::Registry& registry, PendingOrder order,
                                    const std::vector<ECS::Entity>& units, ECS::Entity target);

} // namespace Core::InputManager::Intent
