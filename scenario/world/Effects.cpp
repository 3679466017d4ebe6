/*
 * Carries out the effects of scenario triggers. Carry switches on an effect's kind and hands it to
 * a small function that changes the world directly, issues an order through Orders::Execute, or
 * posts a line for the display. Effects on objects take them from Affected, which uses the
 * effect's own id list if there is one and otherwise searches an area. What must outlast the call
 * (trigger status, locked gates, goals, pending victories) is kept in the State passed in. A kind
 * without a case in Carry does nothing.
 */
#include "scenario/world/Triggers.h"

#include "core/Commands.h"
#include "scenario/file/Reader.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Relics.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Trade.h"
#include "sim/units/Workers.h"
#include "sim/match/Execute.h"

#include <algorithm>

namespace ECS::Triggers {

namespace Detail {
bool ValidPlayer(int32_t p);
bool InArea(const Registry& registry, Entity e, const Scenario::Area& a);
bool Whole(const Scenario::Area& a);
uint8_t TriggerOwnerOf(const Registry& registry, Entity e);
bool Passes(const Registry& registry, Entity e, int32_t unit, int32_t unitClass, int32_t level);
bool IsUnit(const Registry& registry, Entity e);
} // namespace Detail

namespace {

using namespace Detail;
using Core::Fixed32;

// A number that ValidPlayer rejects is shown as 0, so the narrowing cast cannot wrap it into some
// other player.
uint8_t ShownPlayer(int32_t p) { return ValidPlayer(p) ? static_cast<uint8_t>(p) : 0; }

// Fills in just the kind and the trigger. The caller adds the fields its kind needs, and Post sets
// the stamp.
Shown Line(Show kind, int32_t trigger) {
    Shown line;
    line.kind = static_cast<uint8_t>(kind);
    line.trigger_index = trigger;
    return line;
}

// A negative coordinate marks an effect without a point; x and y are then left untouched, so
// callers must test the result before using them.
bool PointOf(const Scenario::Effect& e, Fixed32& x, Fixed32& y) {
    if (e.location_x < 0 || e.location_y < 0) return false;
    x = Fixed32::FromInt(e.location_x);
    y = Fixed32::FromInt(e.location_y);
    return true;
}

Core::EntityId IdOf(Entity e) { return RawOf(e); }

// Gives each affected unit the one order that suits the target object. The branches are tried in
// order and the first that fits wins: attack, gather, trade, garrison, relic, and at last a plain
// move to where the target stands. A target that is present takes precedence over the effect's
// point.
void Task(Registry& registry, Physics::Grid& grid, const State& state, const Scenario::Effect& effect) {
    Fixed32 px, py;
    const bool point = PointOf(effect, px, py);
    const Entity target = effect.location_object >= 0 ? EntityOf(registry, state, effect.location_object) : kNull;
    for (Entity u : Affected(registry, state, effect, true)) {
        // The list was complete before the first order ran, so a unit is checked again in case an
        // earlier order removed it.
        if (!registry.Valid(u) || !registry.Has<Components::Transform>(u)) continue;
        // The order is issued in the name of the unit's own owner. With a list of ids and a
        // negative source player, that can differ from unit to unit.
        const uint8_t o = TriggerOwnerOf(registry, u);
        const Core::EntityId id = IdOf(u);
        // Presence is tested anew for each unit, because an order given earlier in the loop may
        // have used the target up; the remaining units then go to the point, if there is one.
        if (target != kNull && Present(registry, target)) {
            const Core::EntityId t = IdOf(target);
            // Hostility comes first, so a fighter sent at an enemy attacks it even where a later
            // branch would fit too. A unit without Combat falls through to those branches.
            if (registry.Has<Components::Combat>(u) && Combat::Hostile(registry, u, target))
                Orders::Execute(registry, grid, Core::Command{Core::AttackCommand{id, t, o}});
            else if (registry.Has<Components::Resource>(target) && registry.Has<Components::Worker>(u))
                Orders::Execute(registry, grid, Core::Command{Core::GatherCommand{id, t, o}});
            else if (Trade::CanTrade(registry, u, target))
                Orders::Execute(registry, grid, Core::Command{Core::TradeCommand{id, t, o}});
            else if (Garrisons::Accepts(registry, target, u))
                Orders::Execute(registry, grid, Core::Command{Core::GarrisonCommand{id, t, o}});
            else if (Relics::CanFetch(registry, u, target) || Relics::CanDeposit(registry, u, target))
                Orders::Execute(registry, grid, Core::Command{Core::RelicCommand{id, t, o}});
            else if (const Components::Transform* at = registry.TryGet<Components::Transform>(target))
                Orders::Execute(registry, grid, Core::Command{Core::MoveCommand{id, at->position.x, at->position.y, o}});
        } else if (point) {
            // Reached when no target is named or the named one is gone. With neither target nor
            // point the unit keeps what it was doing.
            Orders::Execute(registry, grid, Core::Command{Core::MoveCommand{id, px, py, o}});
        }
    }
}

} // namespace

// Collects the entities an effect acts on, as a list of its own, so callers may kill, remove or
// hand over entities while walking it without disturbing a registry view. An id list excludes the
// area search: unit, class, level and area filters are not applied to listed ids.
std::vector<Entity> Affected(const Registry& registry, const State& state, const Scenario::Effect& effect, bool unitsOnly) {
    std::vector<Entity> out;
    if (!effect.selected.empty()) {
        for (int32_t id : effect.selected) {
            const Entity e = EntityOf(registry, state, id);
            if (!Present(registry, e)) continue;
            // For listed ids a negative source player means any owner. With source player 1, ids
            // belonging to players 1 and 2 are reduced to those of player 1.
            if (effect.source_player >= 0 && TriggerOwnerOf(registry, e) != effect.source_player) continue;
            if (unitsOnly && !IsUnit(registry, e)) continue;
            out.push_back(e);
        }
        // Returns even if no listed entity is left, so an effect whose objects are all gone does
        // not spread to whatever stands in its area.
        return out;
    }
    // Unlike the id list, the search needs a valid source player, and an area that Whole rejects
    // selects nothing rather than the entire map.
    if (!Whole(effect.area) || !ValidPlayer(effect.source_player)) return out;
    // Entities lacking one of these three components are not visited and can be reached by id
    // alone. The cheap owner comparison comes first and drops other players' objects before the
    // costlier tests.
    registry.View<Components::Identity, Components::Owner, Components::Transform>().Each([&](Entity e) {
        if (registry.Get<Components::Owner>(e).player != effect.source_player || !Present(registry, e)) return;
        if (!InArea(registry, e, effect.area)) return;
        if (!Passes(registry, e, effect.unit_id, effect.unit_class, effect.combat_level)) return;
        if (unitsOnly && !IsUnit(registry, e)) return;
        out.push_back(e);
    });
    return out;
}

// Without a Display in the registry's context the line is dropped, so triggers run the same with
// nobody watching.
void Post(Registry& registry, const State& state, Shown line) {
    Display* display = registry.Ctx().Find<Display>();
    if (!display) return;
    line.stamp = state.ticks;
    display->lines.push_back(std::move(line));
    // New lines go to the back, so the excess is cut from the front: one line over the limit drops
    // just the oldest.
    if (display->lines.size() > kDisplayLines)
        display->lines.erase(display->lines.begin(),
                             display->lines.begin() + static_cast<std::ptrdiff_t>(display->lines.size() - kDisplayLines));
}

namespace {

// Narrower than ValidPlayer, since it leaves out player 0: stance, technology and victory effects
// naming 0 are ignored.
bool InPlayers(int32_t p) { return p >= 1 && p <= 8; }

// 1. The stance of the source player toward the target player.
void SetStanceOf(Registry& registry, const Scenario::Effect& e) {
    // Just 0 and 1 are matched; any other stance value counts as Enemy.
    if (InPlayers(e.source_player) && InPlayers(e.target_player))
        Diplomacy::SetStance(registry, static_cast<uint8_t>(e.source_player), static_cast<uint8_t>(e.target_player),
                             e.stance == 0 ? Diplomacy::Stance::Ally
                             : e.stance == 1 ? Diplomacy::Stance::Neutral
                                             : Diplomacy::Stance::Enemy);
}

// 3. A chat line from the source player.
void PostChat(Registry& registry, const State& state, int32_t index, const Scenario::Effect& e) {
    Shown line = Line(Show::Chat, index);
    line.player = ShownPlayer(e.source_player);
    line.string_id = e.string_id;
    // Scenario::Show is a function that gets both the text and its string id, whereas the bare
    // Show above is the enum of line kinds.
    line.text = Scenario::Show(e.text, e.string_id);
    line.sound_file = e.sound_file;
    Post(registry, state, std::move(line));
}

// 4. A sound for the source player.
void PostSound(Registry& registry, const State& state, int32_t index, const Scenario::Effect& e) {
    Shown line = Line(Show::Sound, index);
    line.player = ShownPlayer(e.source_player);
    // File and id are both passed on as they are; choosing between them is left to the reader of
    // the line.
    line.sound_file = e.sound_file;
    line.sound_id = e.sound_id;
    Post(registry, state, std::move(line));
}

// 5. The amount of a resource paid by the source player, at most its stock, to the target player.
void PayTribute(Registry& registry, const Scenario::Effect& e) {
    // A source of 0 gives without paying; a target of 0 receives nothing, though a source still pays.
    if (e.amount <= 0 || e.resource < 0 || !ValidPlayer(e.source_player) || !ValidPlayer(e.target_player)) return;
    Fixed32 q = Fixed32::FromInt(e.amount);
    if (e.source_player != 0) {
        Players::Player* source = Players::Find(registry, static_cast<uint8_t>(e.source_player));
        // If the paying player does not exist, the target gets nothing either.
        if (!source) return;
        const Fixed32 stock = Players::Resource(*source, e.resource);
        // With 30 in stock and an amount of 100, q becomes 30, and that is also what the target
        // receives. A stock below zero counts as 0, so the payment can neither deepen a debt nor
        // turn into a gain.
        q = Fixed32::FromRaw(std::min(q.raw, std::max<int64_t>(stock.raw, 0)));
        Players::AddResource(*source, e.resource, -q);
    }
    if (e.target_player != 0)
        if (Players::Player* target = Players::Find(registry, static_cast<uint8_t>(e.target_player)))
            Players::AddResource(*target, e.resource, q);
}

// 6, 7. The affected gates unlocked (6) or locked (7).
void LockGates(Registry& registry, Physics::Grid& grid, State& state, const Scenario::Effect& e) {
    for (Entity g : Affected(registry, state, e, false)) {
        // Erasing before adding keeps an entity in the list at most once, so a gate locked twice
        // is fully cleared by a single unlock.
        std::erase(state.locked_gates, g);
        if (e.kind == 7) state.locked_gates.push_back(g);
        if (registry.Has<Components::Gate>(g)) Walls::SetLocked(registry, grid, g, e.kind == 7);
    }
}

// 8. The named trigger enabled, its timer started afresh when it was off.
void EnableTrigger(State& state, const Scenario::Effect& e) {
    if (e.trigger_index >= 0 && static_cast<size_t>(e.trigger_index) < state.status.size()) {
        Status& s = state.status[static_cast<size_t>(e.trigger_index)];
        // A trigger that is already on keeps its timer: at 4000 ms it stays at 4000. Otherwise an
        // effect that enables it repeatedly would hold it at the start.
        if (!s.enabled) {
            s.enabled = 1;
            s.timer_ms = 0;
        }
    }
}

// 14. The affected entities killed: buildings destroyed, living ones killed, the rest removed.
void KillAffected(Registry& registry, Physics::Grid& grid, const State& state, const Scenario::Effect& e) {
    for (Entity o : Affected(registry, state, e, false)) {
        // Killing one entity can take others of the list with it, such as those held inside a
        // removed holder.
        if (!registry.Valid(o)) continue;
        if (registry.Has<Components::Building>(o)) {
            Buildings::Destroy(registry, grid, o, true);
        } else if (registry.Has<Components::Health>(o) && registry.Has<Components::Transform>(o)) {
            // Something already at zero hit points is not killed a second time.
            if (registry.Get<Components::Health>(o).hitPoints > 0) Mortality::Kill(registry, grid, o);
        } else {
            ScenarioWorld::Remove(registry, grid, o);
        }
    }
}

// 16. The source player's view moved to the effect's point.
void PostView(Registry& registry, const State& state, int32_t index, const Scenario::Effect& e) {
    if (e.location_x < 0 || e.location_y < 0) return;
    Shown line = Line(Show::View, index);
    line.player = ShownPlayer(e.source_player);
    line.x = e.location_x;
    line.y = e.location_y;
    Post(registry, state, std::move(line));
}

// 17. The affected transports unloaded at the effect's point.
void UnloadAt(Registry& registry, Physics::Grid& grid, const State& state, const Scenario::Effect& e) {
    Fixed32 x, y;
    if (!PointOf(e, x, y)) return;
    for (Entity u : Affected(registry, state, e, true))
        if (Garrisons::IsTransport(registry, u))
            Orders::Execute(registry, grid, Core::Command{Core::UnloadCommand{IdOf(u), x, y, TriggerOwnerOf(registry, u)}});
}

// 18. The affected entities handed to the target player.
void HandOver(Registry& registry, Physics::Grid& grid, const State& state, const Scenario::Effect& e) {
    // The test is ValidPlayer, not InPlayers, so objects can also be handed to player 0.
    if (!ValidPlayer(e.target_player)) return;
    for (Entity o : Affected(registry, state, e, false))
        if (registry.Valid(o)) Allegiance::Change(registry, grid, o, static_cast<uint8_t>(e.target_player));
}

// 19. The affected units patrolling to the effect's point.
void PatrolTo(Registry& registry, Physics::Grid& grid, const State& state, const Scenario::Effect& e) {
    Fixed32 x, y;
    if (!PointOf(e, x, y)) return;
    // Each unit gets a command of its own with a single id, because a command names one player and
    // the units may have different owners.
    for (Entity u : Affected(registry, state, e, true))
        Orders::Execute(registry, grid, Core::Command{Core::PatrolCommand{{IdOf(u)}, x, y, TriggerOwnerOf(registry, u)}});
}

// 20. The instructions shown in their panel place for their time.
void PostInstructions(Registry& registry, const State& state, int32_t index, const Scenario::Effect& e) {
    Shown line = Line(Show::Instructions, index);
    line.string_id = e.string_id;
    line.text = Scenario::Show(e.text, e.string_id);
    line.sound_file = e.sound_file;
    // Negative values become 0. The panel position is clamped the same way when kind 21 clears
    // instructions, so both effects arrive at the same place.
    line.display_time = std::max(e.display_time, 0);
    line.panel_position = std::max(e.panel_position, 0);
    Post(registry, state, std::move(line));
}

} // namespace

// index is the trigger the effect belongs to and ends up in posted lines; effects on another
// trigger name it in e.trigger_index.
void Carry(Registry& registry, Physics::Grid& grid, State& state, int32_t index, const Scenario::Effect& e) {
    switch (e.kind) {
    case 1: SetStanceOf(registry, e); break;
    case 2:
        // A technology the player already has is skipped, so a repeating trigger does not complete
        // it again.
        if (InPlayers(e.source_player) && !Techs::Researched(registry, static_cast<uint8_t>(e.source_player), e.technology))
            Techs::Complete(registry, static_cast<uint8_t>(e.source_player), e.technology, kNull);
        break;
    case 3: PostChat(registry, state, index, e); break;
    case 4: PostSound(registry, state, index, e); break;
    case 5: PayTribute(registry, e); break;
    case 6:
    case 7: LockGates(registry, grid, state, e); break;
    case 8: EnableTrigger(state, e); break;
    case 9:
        // The timer is left standing here; EnableTrigger sets it to zero when the trigger is
        // turned on again.
        if (e.trigger_index >= 0 && static_cast<size_t>(e.trigger_index) < state.status.size())
            state.status[static_cast<size_t>(e.trigger_index)].enabled = 0;
        break;
    case 10:
        // Goals are bits in 32-bit words: goal 70 is bit 6 of word 2, as 70 / 32 = 2 and 70 % 32 =
        // 6. The range check keeps the word index within 0 to 7. This effect sets bits and clears
        // none.
        if (ValidPlayer(e.source_player) && e.ai_goal >= 0 && e.ai_goal <= 255)
            state.goals[static_cast<size_t>(e.source_player)][static_cast<size_t>(e.ai_goal / 32)] |= 1u << (e.ai_goal % 32);
        break;
    case 11: {
        Fixed32 x, y;
        // Placed with facing and variant 0. Place's result is not looked at, so where it can make
        // nothing the effect simply passes.
        if (ValidPlayer(e.source_player) && PointOf(e, x, y) && e.unit_id >= 0)
            ScenarioWorld::Place(registry, grid, e.unit_id, static_cast<uint8_t>(e.source_player), {x, y}, Fixed32{}, 0);
        break;
    }
    case 12: Task(registry, grid, state, e); break;
    case 13:
        // Player p has bit p, so player 3 adds 8 and player 8 needs a ninth bit, more than a
        // uint8_t holds. The win is just noted, so several players named by successive effects are
        // all kept.
        if (InPlayers(e.source_player)) state.pending_victory |= static_cast<uint16_t>(1u << e.source_player);
        break;
    case 14: KillAffected(registry, grid, state, e); break;
    case 15:
        // Removing a holder also removes what is inside it, which may stand later in this same
        // list.
        for (Entity o : Affected(registry, state, e, false))
            if (registry.Valid(o)) ScenarioWorld::Remove(registry, grid, o);
        break;
    case 16: PostView(registry, state, index, e); break;
    case 17: UnloadAt(registry, grid, state, e); break;
    case 18: HandOver(registry, grid, state, e); break;
    case 19: PatrolTo(registry, grid, state, e); break;
    case 20: PostInstructions(registry, state, index, e); break;
    case 21: {
        Shown line = Line(Show::ClearInstructions, index);
        line.panel_position = std::max(e.panel_position, 0);
        Post(registry, state, std::move(line));
        break;
    }
    case 23: Post(registry, state, Line(Show::AdvancedButtons, index)); break;
    default: break;
    }
}

} // namespace ECS::Triggers
