#include "sim/buildings/Buildings.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/combat/Garrisons.h"
#include "sim/terrain/Navigation.h"
#include "sim/terrain/StandingSpots.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"

#include <vector>

namespace ECS::Buildings {

void Complete(Registry&, Physics::Grid&, Entity) {}

void Destroy(Registry& registry, Physics::Grid&, Entity e, bool) {
    if (!registry.Valid(e)) return;
    Score::Removed(registry, e);
    if (Storage<Components::Worker>* workers = registry.FindStorage<Components::Worker>()) {
        workers->Each([e](Entity, Components::Worker& w) {
            if (w.target != e) return;
            w.target = kNull;
            w.state = 0;
        });
    }
    if (const Components::Garrison* g = registry.TryGet<Components::Garrison>(e)) {
        const std::vector<Entity> inside = g->inside;
        for (Entity unit : inside)
            if (registry.Valid(unit)) registry.Destroy(unit);
    }
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (id) {
        const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
        const Components::Building* b = registry.TryGet<Components::Building>(e);
        Players::Contribute(registry, owner ? owner->player : 0, id->unit, b && b->complete == 1 ? 6 : 2, -1);
    }
    std::vector<Entity> pieces;
    if (Storage<Components::PartOf>* parts = registry.FindStorage<Components::PartOf>()) {
        parts->Each([&](Entity piece, Components::PartOf& p) {
            if (p.whole == e) pieces.push_back(piece);
        });
    }
    for (Entity piece : pieces) registry.Destroy(piece);
    registry.Destroy(e);
}

bool Doorstep(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
              uint8_t layer) {
    if (!registry.Valid(building)) return false;
    const Components::Identity* id = registry.TryGet<Components::Identity>(building);
    const Components::Transform* at = registry.TryGet<Components::Transform>(building);
    if (!id || !at) return false;
    const Bounds box = FootprintBounds(at->position, id->unit);
    // Halved towards zero on the raw values.
    const Components::Vector2D centre{Core::Fixed32::FromRaw((box.minX.raw + box.maxX.raw) / 2),
                                      Core::Fixed32::FromRaw((box.minY.raw + box.maxY.raw) / 2)};
    std::vector<Components::Vector2D> taken;
    registry.View<Components::Selectable, Components::Transform>().Each(
        [&](Entity, const Components::Selectable& s, const Components::Transform& t) {
            if (s.holdsGround > 0 && box.DistanceFrom(t.position) <= Core::Fixed32::FromInt(3)) taken.push_back(t.position);
        });
    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    // Towards the front of the building on screen, where x and y grow.
    request.from = {centre.x + Core::Fixed32::FromInt(8), centre.y + Core::Fixed32::FromInt(8)};
    request.reach = Core::Fixed32::FromRaw(0x73333333);    // 0.45 tile
    request.spacing = Core::Fixed32::FromRaw(0x8ccccccc);  // 0.55 tile
    request.taken = taken.empty() ? nullptr : taken.data();
    request.takenCount = taken.size();
    request.layer = layer;
    const Pathfinding::StandingSpot found = Pathfinding::FindStandingSpot(grid, request);
    if (!found.found) return false;
    out = found.spot;
    return true;
}

bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain) {
    if (rules.foundation_terrain < 0) return false;
    terrain = rules.foundation_terrain;
    return true;
}

} // namespace ECS::Buildings
