#include "sim/buildings/Buildings.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/combat/Garrisons.h"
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

bool Doorstep(const Registry&, const Physics::Grid&, Entity, Components::Vector2D&, uint8_t) { return false; }

bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain) {
    if (rules.foundation_terrain < 0) return false;
    terrain = rules.foundation_terrain;
    return true;
}

} // namespace ECS::Buildings
