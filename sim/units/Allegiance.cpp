/*
 * Hands entities from one player to another. Capture finds nature's entities that a player can see
 * and passes each to Change, which does the whole transfer in one call. Change settles what
 * belongs to the old owner first, then switches the owner, books the entity for the new one,
 * clears running activities and finally posts OwnerChanged. It calls itself for the passengers of
 * a carrying unit, so their events come before the carrier's own.
 */
#include "sim/units/Allegiance.h"

#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Registry.h"
#include "sim/movement/Formations.h"
#include "sim/sight/Vision.h"
#include "sim/units/Duties.h"
#include "sim/units/Orders.h"
#include "sim/units/Selection.h"
#include "sim/units/Trade.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"

#include <utility>
#include <vector>

namespace ECS::Allegiance {

void Change(Registry& registry, Physics::Grid& grid, Entity e, uint8_t owner) {
    Components::Owner* current = registry.TryGet<Components::Owner>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    // A call for the present owner does nothing, so shares are not booked twice and no event is
    // posted.
    if (!current || !id || current->player == owner) return;
    const uint8_t old = current->player;
    const int32_t unit = id->unit;
    // The same share is taken from the old owner and given to the new one: 2 for a unit or an
    // unfinished building, 6 for a building whose complete is 1.
    uint8_t share = 2;
    const bool building = registry.Has<Components::Building>(e);
    if (building) {
        Production::Abandon(registry, e);  // refunds the old owner: it runs before the owner changes
        // A building's garrison is put out and not converted, unlike the passengers of a unit
        // further down.
        Garrisons::Eject(registry, grid, e, false);
        registry.Remove<Components::RallyPoint>(e);
        if (registry.Get<Components::Building>(e).complete == 1) share = 6;
    }
    Players::Contribute(registry, old, unit, share, -1);
    // Looked up again instead of written through current, because the calls above have had the
    // registry in hand since that pointer was taken.
    registry.Get<Components::Owner>(e).player = owner;
    Formations::Leave(registry, e);
    Players::Contribute(registry, owner, unit, share, +1);
    // RulesOf keeps the first former owner through later changes. A unit of player 2 taken by 3
    // gets RulesOf{2}, still has it when 4 takes it, and loses it when 2 gets it back.
    if (const Components::RulesOf* rules = registry.TryGet<Components::RulesOf>(e)) {
        if (rules->player == owner) registry.Remove<Components::RulesOf>(e);
    } else {
        registry.Emplace<Components::RulesOf>(e, Components::RulesOf{old});
    }
    if (building) {
        // Pieces get the new owner directly, without shares or events of their own, since the
        // building as a whole has been booked.
        std::vector<Entity> pieces;
        registry.View<Components::PartOf, Components::Owner>().Each([&](Entity piece) {
            if (registry.Get<Components::PartOf>(piece).whole == e) pieces.push_back(piece);
        });
        for (Entity piece : pieces) registry.Get<Components::Owner>(piece).player = owner;
    } else if (const Components::Garrison* g = registry.TryGet<Components::Garrison>(e)) {
        // A copy, because the nested Change calls may alter the holder's list while it is being
        // walked.
        const std::vector<Entity> inside = g->inside;
        for (Entity passenger : inside)
            if (registry.Valid(passenger)) Change(registry, grid, passenger, owner);
    }
    registry.Remove<Components::Path>(e);
    registry.Remove<Components::Duty>(e);
    registry.Remove<Components::Boarding>(e);
    registry.Remove<Components::Landing>(e);
    if (const Components::Trader* trader = registry.TryGet<Components::Trader>(e)) {
        // Read before the removal, which ends the life of the component trader points to.
        const int32_t base = trader->baseUnit;
        registry.Remove<Components::Trader>(e);
        if (base >= 0 && base != unit) Units::Become(registry, e, base);
    }
    // State 0 is idle for Duties too; a target kept here could now be a unit of the new owner's
    // side.
    if (Components::Combat* c = registry.TryGet<Components::Combat>(e)) {
        c->state = 0;
        c->target = kNull;
        c->ordered = 0;
        c->strikeMs = -1;
        c->startKept = 0;
    }
    if (Components::Worker* w = registry.TryGet<Components::Worker>(e)) {
        w->working = 0;
        w->state = 0;
    }
    if (Components::Selectable* s = registry.TryGet<Components::Selectable>(e)) s->selected = 0;
    Events::Event changed;
    changed.kind = Events::Kind::OwnerChanged;
    changed.entity = e;
    changed.player = owner;
    // The event carries both sides: player is the new owner, value the old one.
    changed.value = old;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(e)) changed.position = t->position;
    changed.amount = 0;
    Events::Emit(registry, changed);
}

void Capture(Registry& registry, Physics::Grid& grid) {
    // Captures are gathered first and carried out after the walk, since Change writes owners and
    // removes components.
    std::vector<std::pair<Entity, uint8_t>> taken;
    registry.View<Components::Capturable, Components::Transform, Components::Owner>().Each([&](Entity e) {
        if (registry.Get<Components::Owner>(e).player != 0) return;
        const Components::Vector2D at = registry.Get<Components::Transform>(e).position;
        const int x = Components::TileOf(at.x), y = Components::TileOf(at.y);
        // The lowest player number wins when several see the tile: if 3 and 5 both do, 3 takes it.
        for (uint8_t i = 1; i <= 8; ++i) {
            if (!Players::Find(registry, i) || !Vision::Visible(registry, i, x, y)) continue;
            taken.emplace_back(e, i);
            return;
        }
    });
    for (const auto& [e, player] : taken) {
        // Removed before the change, so the entity is not captured a second time.
        registry.Remove<Components::Capturable>(e);
        Change(registry, grid, e, player);
    }
}

} // namespace ECS::Allegiance
