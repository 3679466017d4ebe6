#include "sim/units/Selection.h"

#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/BuildingComponents.h"

#include <algorithm>
#include <span>

namespace ECS::Selection {

namespace {

bool Unfinished(const Registry& registry, Entity e) {
    const Components::Building* building = registry.TryGet<Components::Building>(e);
    return building && building->complete != 1;
}

// The entity a player commands, from a walk that calls visit(entity, its Selectable, its Owner) for each
// in the order of a view over both, until visit answers true.
template <class Walk>
Entity CommandedIn(const Registry& registry, uint8_t player, Walk walk) {
    Entity foundation = kNull;
    Entity answer = kNull;
    walk([&](Entity e, const Components::Selectable& selectable, const Components::Owner& owner) {
        if (!selectable.selected || owner.player != player) return false;
        const bool unfinished = Unfinished(registry, e);
        if (foundation == kNull) {
            if (!unfinished) {
                answer = e;
                return true;
            }
            foundation = e;
            return false;
        }
        if (!unfinished && UnitOf(registry, e) == UnitOf(registry, foundation)) {
            answer = e;
            return true;
        }
        return false;
    });
    return answer != kNull ? answer : foundation;
}

} // namespace

Entity Commanded(const Registry& registry, uint8_t player) {
    const Storage<Components::Selectable>* selectables = registry.FindStorage<Components::Selectable>();
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    if (!selectables || !owners) return kNull;
    // The walk of a view over both (named Selectable first: on equal sizes it drives), from the driver's
    // last packed entity to its first; driven by the selectables, only a selected one's owner is looked up.
    if (selectables->Size() <= owners->Size())
        return CommandedIn(registry, player, [&](auto visit) {
            const std::span<const Entity> entities = selectables->Entities();
            const std::span<const Components::Selectable> values = selectables->Values();
            for (size_t i = entities.size(); i > 0; --i) {
                if (!values[i - 1].selected) continue;
                const Components::Owner* owner = owners->TryGet(entities[i - 1]);
                if (owner && visit(entities[i - 1], values[i - 1], *owner)) return;
            }
        });
    return CommandedIn(registry, player, [&](auto visit) {
        const auto view = registry.View<const Components::Selectable, const Components::Owner>();
        for (Entity e : view)
            if (visit(e, view.Get<const Components::Selectable>(e), view.Get<const Components::Owner>(e))) return;
    });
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
