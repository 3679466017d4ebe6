// The orders of unit abilities: each checks the issuer, stops the unit and hands it to the stage that
// carries the ability out (combat, monks, relics, packing, garrisons, the bell, duties, formations).
#include "sim/units/OrderHandlers.h"

#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/BuildingService.h"
#include "sim/Footprints.h"
#include "sim/Fighting.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"
#include "sim/Registry.h"
#include "sim/movement/Formations.h"
#include "sim/units/Duties.h"
#include "sim/units/Orders.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <vector>

namespace ECS::Orders::Handlers {

namespace {

// Turns player commands into work for the units they name, either by leaving a component on them,
// such as Assaulting or RelicErrand, or by calling the service that does the rest. The ids that
// are to act go through Named and then Commands or Owns before their state is touched. Where a job
// is replaced, DropCurrentJob runs before the new one is written, so that the drop cannot take the
// new job away. Nothing is reported back: a refused order just ends, and in a list a refused unit
// is skipped while the others go on.
constexpr int32_t kPackedClass = 51, kAssaultTask = 125;

bool Listed(const Core::Rules::UnitRules* r, int32_t action) {
    if (!r) return false;
    // The count comes from data, so it is held to the array's size: a count of -1 reads no task,
    // and one above kMaxTasks stops at the last slot.
    const int32_t n = std::clamp<int32_t>(r->task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < n; ++i)
        if (r->tasks[static_cast<size_t>(i)].ActionType == action) return true;
    return false;
}

// An entity without rules counts as not packed, so OnAttack sends it down the ordinary path.
bool IsPackedSiege(const Registry& registry, Entity e) {
    const Core::Rules::UnitRules* r = Combat::DefendingRules(registry, e);
    return r && r->unit_class == kPackedClass;
}

// A unit a duty or a pack order may take: the player's, standing in the world, no building.
bool Dutiable(const Registry& registry, Entity e, uint8_t player) {
    return Commands(registry, e, player) && !registry.Has<Components::Building>(e);
}

// Shared by OnGuard (kind 1) and OnFollow (kind 2); OnPatrol writes kind 0 itself. A list over the
// limit is refused whole, before any unit is stopped.
void GuardOrFollow(Registry& registry, const std::vector<Core::EntityId>& units, Core::EntityId target,
                   uint8_t player, uint8_t kind) {
    if (units.size() > kMaxCommandUnits) return;
    const Entity charge = Named(target);
    for (Core::EntityId id : units) {
        const Entity e = Named(id);
        if (!Dutiable(registry, e, player)) continue;
        DropCurrentJob(registry, e);
        // Tested after the drop, so a unit told to guard itself, or a charge that is no longer
        // alive, still ends its old job and is left without a duty.
        if (e == charge || !Combat::Alive(registry, charge)) continue;
        Components::Duty duty;
        duty.kind = kind;
        duty.target = charge;
        Duties::Begin(registry, e, duty);
    }
}

} // namespace

// The cases are tried in order: packed siege, then conversion, then plain combat. The first two
// return on their own, so a unit never gets two kinds of attack from one order.
void OnAttack(Registry& registry, Physics::Grid&, const Core::AttackCommand& command) {
    const Entity a = Named(command.attacker), t = Named(command.target);
    const uint8_t p = command.player;
    if (!Commands(registry, a, p)) return;
    if (const Components::Building* b = registry.TryGet<Components::Building>(t); b && b->footprintHeld == 0) return;
    if (Packing::Busy(registry, a)) return;
    if (IsPackedSiege(registry, a)) {
        // Refused before the drop, so a packed unit pointed at its own side's entity keeps the job
        // it had.
        if (Owns(registry, t, p)) return;
        DropCurrentJob(registry, a);
        // The unit's state is read again because DropCurrentJob may have changed it. If a test
        // fails, the unit stays stopped: the return below keeps packed siege out of conversion and
        // Engage.
        if (Packing::Packs(registry, a) && IsPackedSiege(registry, a) && !Packing::Busy(registry, a) &&
            Listed(Combat::DefendingRules(registry, a), kAssaultTask) && Combat::Alive(registry, t) &&
            Combat::Hostile(registry, a, t)) {
            registry.Remove<Components::Path>(a);
            registry.EmplaceOrReplace<Components::Assaulting>(a, Components::Assaulting{t, 0, 0});
        }
        return;
    }
    // A monk that cannot convert this target is not refused here; it falls through to the plain
    // attack, which needs a Combat component.
    if (registry.Has<Components::Monk>(a) && Monks::CanConvert(registry, a, t)) {
        DropCurrentJob(registry, a);
        registry.Remove<Components::Path>(a);
        // Asked a second time since the drop works on the same registry. Only then are the target
        // and all three timers set, so a new conversion starts from zero and not from the last
        // one's progress.
        if (Monks::CanConvert(registry, a, t)) {
            Components::Monk& m = registry.Get<Components::Monk>(a);
            m.converting = 1;
            m.ordered = 1;
            m.target = t;
            m.progressMs = 0;
            m.chaseMs = 0;
            m.rollMs = 0;
        }
        registry.Remove<Components::Path>(a);
        return;
    }
    // These refusals, and the stance test below, come before the drop: an order against a dead
    // target, the unit itself or the player's own side leaves the current job running.
    if (!Combat::Alive(registry, t) || t == a || !registry.Has<Components::Combat>(a) || Owns(registry, t, p)) return;
    // Stance 0 towards the target's owner bars the attack. A target without an Owner component has
    // no stance to ask about and passes.
    if (const Components::Owner* o = registry.TryGet<Components::Owner>(t); o && Diplomacy::StanceOf(registry, p, o->player) == 0)
        return;
    DropCurrentJob(registry, a);
    registry.Remove<Components::Path>(a);
    Combat::Engage(registry, a, t, true);
}

// Both the unit and the holder must belong to the issuer. The unit's job is not dropped here;
// Board gets it as it is.
void OnGarrison(Registry& registry, Physics::Grid&, const Core::GarrisonCommand& command) {
    const Entity unit = Named(command.unit), holder = Named(command.holder);
    if (!Commands(registry, unit, command.player) || !Owns(registry, holder, command.player) ||
        !Garrisons::Accepts(registry, holder, unit))
        return;
    Garrisons::Board(registry, unit, holder);
}

void OnUngarrison(Registry& registry, Physics::Grid& grid, const Core::UngarrisonCommand& command) {
    const Entity holder = Named(command.holder);
    if (Owns(registry, holder, command.player)) Garrisons::Eject(registry, grid, holder, false);
}

void OnTownBell(Registry& registry, Physics::Grid& grid, const Core::TownBellCommand& command) {
    const Entity building = Named(command.building);
    if (Owns(registry, building, command.player)) Garrisons::RingBell(registry, grid, building);
}

void OnPatrol(Registry& registry, Physics::Grid&, const Core::PatrolCommand& command) {
    if (command.units.size() > kMaxCommandUnits) return;
    for (Core::EntityId id : command.units) {
        const Entity e = Named(id);
        if (!Dutiable(registry, e, command.player)) continue;
        DropCurrentJob(registry, e);
        Components::Duty duty;
        duty.kind = 0;
        // Each unit patrols from where it stands when the order arrives, with the far end shared:
        // units at x 10 and x 12 sent to x 20 get the legs 10 to 20 and 12 to 20.
        duty.from = registry.Get<Components::Transform>(e).position;
        duty.to = {command.x, command.y};
        Duties::Begin(registry, e, duty);
    }
}

void OnGuard(Registry& registry, Physics::Grid&, const Core::GuardCommand& command) {
    GuardOrFollow(registry, command.units, command.target, command.player, 1);
}

void OnFollow(Registry& registry, Physics::Grid&, const Core::FollowCommand& command) {
    GuardOrFollow(registry, command.units, command.target, command.player, 2);
}

void OnHeal(Registry& registry, Physics::Grid&, const Core::HealCommand& command) {
    const Entity m = Named(command.monk), t = Named(command.target);
    if (!Commands(registry, m, command.player)) return;
    DropCurrentJob(registry, m);
    registry.Remove<Components::Path>(m);
    // The job and path are already gone by now, so a refused heal still halts the unit, unlike
    // OnRelic, which tests first.
    if (!Monks::CanHeal(registry, m, t)) return;
    // CanHeal can pass a unit that has no Monk component yet; it is added here because the Get
    // below needs one.
    if (!registry.Has<Components::Monk>(m)) registry.Emplace<Components::Monk>(m);
    Components::Monk& monk = registry.Get<Components::Monk>(m);
    monk.converting = 0;
    monk.ordered = 1;
    monk.target = t;
    monk.chaseMs = 0;
    registry.Remove<Components::Path>(m);
}

void OnRelic(Registry& registry, Physics::Grid&, const Core::RelicCommand& command) {
    const Entity m = Named(command.monk), t = Named(command.target);
    if (!Commands(registry, m, command.player)) return;
    // Fetching is tried first and wins if both would be allowed. The answer is kept from before
    // the drop and decides which field of the errand holds the target, the other staying kNull.
    const bool fetch = Relics::CanFetch(registry, m, t);
    if (!fetch && !Relics::CanDeposit(registry, m, t)) return;
    DropCurrentJob(registry, m);
    registry.Remove<Components::Path>(m);
    registry.EmplaceOrReplace<Components::RelicErrand>(
        m, fetch ? Components::RelicErrand{t, kNull, 0} : Components::RelicErrand{kNull, t, 0});
}

void OnUnload(Registry& registry, Physics::Grid& grid, const Core::UnloadCommand& command) {
    const Entity transport = Named(command.transport);
    if (Commands(registry, transport, command.player))
        Garrisons::Unload(registry, grid, transport, {command.x, command.y});
}

void OnPack(Registry& registry, Physics::Grid&, const Core::PackCommand& command) {
    if (command.units.size() > kMaxCommandUnits) return;
    for (Core::EntityId id : command.units) {
        const Entity e = Named(id);
        if (!Commands(registry, e, command.player)) continue;
        DropCurrentJob(registry, e);
        Packing::Start(registry, e, command.pack != 0);
    }
}

// Gathers the fit units, takes them out of their old formations, gives them one new group number
// and marches them around their average position.
void OnForm(Registry& registry, Physics::Grid& grid, const Core::FormCommand& command) {
    if (command.units.size() > kMaxCommandUnits || command.formation > Core::Formation::Split) return;
    std::vector<Entity> units;
    for (Core::EntityId id : command.units) {
        const Entity e = Named(id);
        if (!Dutiable(registry, e, command.player) || !registry.Has<Components::Combat>(e)) continue;
        if (const Components::Worker* w = registry.TryGet<Components::Worker>(e); w && w->own_unit == -1) continue;
        const Core::Rules::UnitRules* r = Combat::FightingRules(registry, e);
        // Units without fighting rules or with no speed cannot march, so they are left out.
        if (!r || r->speed.raw <= 0) continue;
        units.push_back(e);
    }
    // Sorting puts equal ids side by side, which std::unique needs, and makes the result
    // independent of the order in the command: 7, 3, 7 becomes 3, 7.
    std::sort(units.begin(), units.end(), [](Entity a, Entity b) { return RawOf(a) < RawOf(b); });
    units.erase(std::unique(units.begin(), units.end()), units.end());
    // Counted after duplicates are gone, so one unit named twice forms nothing. Returning here
    // also leaves existing formations intact.
    if (units.size() < 2) return;
    for (Entity e : units) Formations::Leave(registry, e);
    Formations::Groups* groups = registry.Ctx().Find<Formations::Groups>();
    // The counter is made on first use and starts at 1, so the first group is 1 and the next 2.
    if (!groups) groups = &registry.Ctx().Emplace<Formations::Groups>(Formations::Groups{1});
    const int32_t group = groups->next++;
    // The sums are 64 bits wide so that adding many raw coordinates does not overflow. Raw x
    // values of 100 and 301 give 401 / 2 = 200, the remainder being cut off.
    int64_t sx = 0, sy = 0;
    std::vector<Core::EntityId> sorted;
    for (Entity e : units) {
        if (!registry.Valid(e)) continue;
        registry.EmplaceOrReplace<Components::InFormation>(e, Components::InFormation{.group = group, .formation = command.formation});
        const Components::Vector2D at = registry.Get<Components::Transform>(e).position;
        sx += at.x.raw;
        sy += at.y.raw;
        sorted.push_back(RawOf(e));
    }
    const int64_t n = static_cast<int64_t>(units.size());
    const Components::Vector2D centre{Core::Fixed32::FromRaw(sx / n), Core::Fixed32::FromRaw(sy / n)};
    MarchInFormation(registry, grid, sorted, centre, command.formation, command.player);
}

// Naming a single member is enough to break up its whole group, including members that are not in
// the list.
void OnDisband(Registry& registry, Physics::Grid&, const Core::DisbandCommand& command) {
    if (command.units.size() > kMaxCommandUnits) return;
    std::vector<int32_t> groups;
    for (Core::EntityId id : command.units) {
        const Entity e = Named(id);
        if (!Owns(registry, e, command.player)) continue;
        if (const Components::InFormation* f = registry.TryGet<Components::InFormation>(e)) groups.push_back(f->group);
    }
    if (groups.empty()) return;
    std::vector<Entity> leaving;
    // Members are collected first and removed afterwards, because removing a component while
    // walking its own storage would disturb the walk.
    for (Entity e : registry.Storage<Components::InFormation>())
        if (std::find(groups.begin(), groups.end(), registry.Get<Components::InFormation>(e).group) != groups.end())
            leaving.push_back(e);
    for (Entity e : leaving) registry.Remove<Components::InFormation>(e);
}

} // namespace ECS::Orders::Handlers
