/*
 * Keeps units at their standing tasks: kind 0 patrols, kind 1 guards, and any other kind follows.
 * Begin stores the task, and Update then looks at each unit with a Duty and decides whether it
 * should walk, fight, wait or stop. During the walk over the view, decisions are collected in
 * three lists; afterwards ended duties are removed, routes are made and fights are started, in
 * that order. The Duty stays in place during a fight, so the unit picks it up again once its
 * Combat state is back to 0.
 */
#include "sim/units/Duties.h"

#include "core/FixedMath.h"
#include "sim/EntityFacts.h"
#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/movement/Navigation.h"

#include <utility>
#include <vector>

namespace ECS::Duties {

using Components::Vector2D;
using Core::Fixed32;

namespace {

constexpr Fixed32 kTurn = Fixed32::FromRaw(0x80000000);      // 0.5 tile
constexpr Fixed32 kThreat = Fixed32::FromRaw(0x600000000);   // 6.0 tiles
constexpr Fixed32 kNear = Fixed32::FromRaw(0x280000000);     // 2.5 tiles
constexpr Fixed32 kClose = Fixed32::FromRaw(0x180000000);    // 1.5 tiles
constexpr int32_t kReplanMs = 500;

// The nearest living fighter hostile to the guard whose attack is aimed at the charge, within 6 tiles
// of the guard; null none.
Entity ThreatTo(const Registry& registry, Entity guard, Vector2D at, Entity charge) {
    Entity best = kNull;
    Fixed32 bestD;
    for (Entity w : registry.View<Components::Combat>()) {
        // The cheap test on the target comes first and drops most fighters that are not after this
        // charge before life and hostility are asked.
        if (registry.Get<Components::Combat>(w).target != charge || !ECS::Combat::Alive(registry, w) ||
            !ECS::Combat::Hostile(registry, guard, w))
            continue;
        const Fixed32 d = Distance(at, registry.Get<Components::Transform>(w).position);
        if (d > kThreat) continue;
        // Equal distances go to the lower raw id, so the choice does not depend on the order of
        // the view.
        if (best == kNull || d < bestD || (d == bestD && RawOf(w) < RawOf(best))) {
            best = w;
            bestD = d;
        }
    }
    return best;
}

} // namespace

void Begin(Registry& registry, Entity entity, const Components::Duty& duty) {
    if (!registry.Has<Components::Transform>(entity)) return;
    // An old Path would make a patrol wait until that walk is over before starting its own.
    registry.Remove<Components::Path>(entity);
    registry.EmplaceOrReplace<Components::Duty>(entity, duty);
}

void Update(Registry& registry, Physics::Grid& grid, int) {
    using namespace Components;
    std::vector<Entity> ended;
    std::vector<std::pair<Entity, Vector2D>> moves;
    std::vector<std::pair<Entity, Entity>> engagements;
    auto view = registry.View<Duty, Transform>();
    view.Each([&](Entity e, Duty& duty, Transform& t) {
        if (!ECS::Combat::Alive(registry, e)) {
            ended.push_back(e);
            return;
        }
        // This leaves before the countdown is touched, so a fight does not use up replanning time.
        if (const Components::Combat* c = registry.TryGet<Components::Combat>(e); c && c->state != 0) return;
        const bool walking = Walking(registry, e);
        if (duty.kind == 0) {
            if (walking) return;
            Vector2D goal = duty.outbound == 1 ? duty.to : duty.from;
            // The goal flips when the unit stands within half a tile of it. A patrol halted
            // midway, for instance by a fight, is farther away and gets a route to the same end
            // again.
            if (Distance(t.position, goal) <= kTurn) {
                duty.outbound = duty.outbound == 1 ? 0 : 1;
                goal = duty.outbound == 1 ? duty.to : duty.from;
            }
            moves.emplace_back(e, goal);
            return;
        }
        if (!ECS::Combat::Alive(registry, duty.target) || !registry.Has<Transform>(duty.target)) {
            ended.push_back(e);
            return;
        }
        // A guard without Combat skips this and behaves like a follower.
        if (duty.kind == 1 && registry.Has<Components::Combat>(e)) {
            const Entity threat = ThreatTo(registry, e, t.position, duty.target);
            if (threat != kNull) {
                engagements.emplace_back(e, threat);
                return;
            }
        }
        // Each update takes 16 off, so a countdown of 500 stands at 4 after 31 updates and falls
        // below 1 on the 32nd.
        duty.countdown -= 16;
        const Vector2D charge = registry.Get<Transform>(duty.target).position;
        const Fixed32 d = Distance(t.position, charge);
        bool plan = false;
        // The gap between 1.5 and 2.5 tiles prevents constant starting and stopping. At 2.0 tiles
        // a standing unit stays put while a walking one goes on, and at 1.5 or less the walk is
        // cut off.
        if (d <= kNear) {
            if (walking && d <= kClose) registry.Remove<Path>(e);
            else if (walking && duty.countdown < 1) plan = true;
        } else {
            // A standing unit beyond 2.5 tiles plans at once, whatever the countdown says.
            plan = duty.countdown < 1 || !walking;
        }
        if (!plan) return;
        // No plan is made at 1.5 tiles or less, so the division below has a divisor above 1.5 and
        // k stays below 1. With the charge at x 10 and the unit at x 14, k is 1.5 / 4 = 0.375 and
        // the goal x is 11.5. The shifted numerator needs more than 64 bits, hence the 128-bit
        // step.
        duty.countdown = kReplanMs;
        // The point 1.5 tiles from the charge on the unit's side.
        const Fixed32 k = Fixed32::FromRaw(static_cast<int64_t>((static_cast<__int128>(kClose.raw) << 32) / d.raw));
        moves.emplace_back(e, Vector2D{charge.x + (t.position.x - charge.x) * k, charge.y + (t.position.y - charge.y) * k});
    });
    for (Entity e : ended) registry.Remove<Duty>(e);
    for (const auto& [e, goal] : moves) {
        const Transform* t = registry.TryGet<Transform>(e);
        if (!t) continue;
        Path path = Navigation::Route(registry, grid, e, t->position, goal, kNull, Fixed32{});
        // An empty route leaves the present Path, if there is one, untouched.
        if (!path.waypoints.empty()) registry.EmplaceOrReplace<Path>(e, std::move(path));
    }
    for (const auto& [e, w] : engagements) ECS::Combat::Engage(registry, e, w, true);
}

} // namespace ECS::Duties
