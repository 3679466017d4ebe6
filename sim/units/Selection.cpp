#include "sim/units/Selection.h"

#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/BuildingComponents.h"

#include <algorithm>

namespace ECS::Selection {

namespace {

bool Unfinished(const Registry& registry, Entity e) {
    const Components::Building* building = registry.TryGet<Components::Building>(e);
    return building && building->complete != 1;
}

} // namespace

Entity Commanded(const Registry& registry, uint8_t player) {
    Entity foundation = kNull;
    Entity answer = kNull;
    // Named Selectable first: on equal sizes it drives.
    for (Entity e : registry.View<Components::Selectable, Components::Owner>()) {
        if (!registry.Get<Components::Selectable>(e).selected || registry.Get<Components::Owner>(e).player != player)
            continue;
        const bool unfinished = Unfinished(registry, e);
        if (foundation == kNull) {
            if (!unfinished) {
                answer = e;
                break;
            }
            foundation = e;
            continue;
        }
        if (!unfinished && UnitOf(registry, e) == UnitOf(registry, foundation)) {
            answer = e;
            break;
        }
    }
    return answer != kNull ? answer : foundation;
}

void Alike(const Registry& registry, uint8_t player, Entity entity, std::vector<Entity>& out) {
    out.clear();
    if (!registry.Has<Components::Building>(entity)) return;
    const int32_t unit = UnitOf(registry, entity);
    for (Entity e : registry.View<Components::Building, Components::Owner, Components::Selectable>()) {
        if (e == entity || !registry.Get<Components::Selectable>(e).selected ||
            registry.Get<Components::Owner>(e).player != player || UnitOf(registry, e) != unit)
            continue;
        out.push_back(e);
    }
    std::reverse(out.begin(), out.end());
}

Entity Inspected(const Registry& registry, uint8_t player) {
    if (const Entity commanded = Commanded(registry, player); commanded != kNull) return commanded;
    const Storage<Components::Selectable>* selectable = registry.FindStorage<Components::Selectable>();
    if (!selectable) return kNull;
    for (Entity e : *selectable)
        if (selectable->Get(e).selected) return e;
    return kNull;
}

} // namespace ECS::Selection
