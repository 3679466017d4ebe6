/*
 * Moves trade units between two sites by a small amount of state kept in each unit's Trader
 * component. Start fills in home, destination and the active flag; from then on Update works out
 * the next goal afresh on each step from the load and from which sites still stand. A trader that
 * reaches the destination stores the result of Pay and takes its loaded form; at home the stored
 * gold goes to the owner's record and the base form returns. Walking itself is left to a Path
 * component, which Update adds when a route is needed and removes when its target is no longer the
 * goal.
 */
#include "sim/Data.h"
#include "sim/units/Trade.h"

#include "core/FixedMath.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/Footprints.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/units/Units.h"

#include <algorithm>

namespace ECS::Trade {

namespace {
// Raw values carry 32 fraction bits, so 0x400000000 is 4 times 2^32.
constexpr int64_t kFreeGap = 0x400000000ll;                  // 4 tiles
constexpr Core::Fixed32 kDistanceBonus = Core::Fixed32::FromRaw(1288490188);  // 0.3
constexpr Core::Fixed32 kRate = Core::Fixed32::FromRaw(1975684956);           // 0.46
constexpr Core::Fixed32 kBase = Core::Fixed32::FromRaw(0x80000000ll);         // 0.5

// A site without a Transform or Identity doesn't stop the call: the footprint is then taken at the
// default position or for unit -1. Callers that need a real site check it first.
Components::Vector2D Centre(const Registry& registry, Entity site) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(site);
    const Components::Identity* id = registry.TryGet<Components::Identity>(site);
    const Buildings::Bounds b = Buildings::FootprintBounds(ECS::Data::Of(registry), t ? t->position : Components::Vector2D{}, id ? id->unit : -1);
    // Halving toward zero, as the raw division does.
    return {Core::Fixed32::FromRaw((b.minX.raw + b.maxX.raw) / 2), Core::Fixed32::FromRaw((b.minY.raw + b.maxY.raw) / 2)};
}

constexpr int32_t kTradeTask = 111;
constexpr int kGold = 3, kTradeProfit = 101, kGoldGathered = 169;
constexpr int32_t kMostRetries = 7;
constexpr Core::Fixed32 kArrived = Core::Fixed32::FromRaw(0xE6666666ll);   // 0.9 tile
// One raw step under kArrived, so a gap equal to this slack still passes the strict less-than test
// for arrival in Update.
constexpr Core::Fixed32 kSlack = Core::Fixed32::FromRaw(0xE6666665ll);     // just below it
// Added to the unit's size_x to form the reach of the standing spot search; a size_x of 0.2 gives
// a reach of 0.5.
constexpr Core::Fixed32 kStandoff = Core::Fixed32::FromRaw(0x4CCCCCCCll);  // 0.3

// Rules are looked up for the unit's owner, so two players can get different rules for the same
// unit id. The result is null without an Identity, and callers must test it.
const Core::Rules::UnitRules* RulesOf(const Registry& registry, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    return id ? Players::UnitOf(registry, OwnerOf(registry, e), id->unit) : nullptr;
}

// The first trade task of the unit's rules; null when it has none.
const Core::Rules::UnitTask* TradeTask(const Core::Rules::UnitRules* rules) {
    if (!rules) return nullptr;
    // The count comes from data, so it is held within the fixed task array before it is used as a
    // loop bound.
    const int32_t count = std::clamp<int32_t>(rules->task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < count; ++i)
        if (rules->tasks[static_cast<size_t>(i)].ActionType == kTradeTask) return &rules->tasks[static_cast<size_t>(i)];
    return nullptr;
}

// Gives -1 when there are no rules or no trade task. IsSite refuses negative units, so that -1
// makes the later site tests and searches fail without a check of their own.
int32_t SiteUnit(const Registry& registry, Entity e) {
    const Core::Rules::UnitTask* task = TradeTask(RulesOf(registry, e));
    return task ? task->UnitID : -1;
}

// The unit that walks with the trade task's carrying graphic and has the trade unit's class; -1 none.
int32_t LoadedForm(const Registry& registry, Entity e) {
    const Core::Rules::UnitRules* rules = RulesOf(registry, e);
    const Core::Rules::UnitTask* task = TradeTask(rules);
    // A task is found only through non-null rules, so this test also covers the use of rules in
    // the loop below.
    if (!task || task->CarryingGraphicID < 0) return -1;
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const std::vector<Core::Rules::UnitRules>& units = (*ECS::Data::Of(registry).rules).units;
    for (size_t u = 0; u < units.size(); ++u) {
        const Core::Rules::UnitRules& r = units[u];
        // The unit's present form is skipped, so a loaded unit doesn't find itself. Of several
        // matches the lowest index wins, which keeps the choice the same on each run.
        if (static_cast<int32_t>(u) == (id ? id->unit : -1) || !r.present) continue;
        if (r.unit_class == rules->unit_class && r.walking == task->CarryingGraphicID) return static_cast<int32_t>(u);
    }
    return -1;
}

// The negative unit and the validity of the entity are tested before any component is read, so a
// null or stale entity, such as an old home, simply gives false.
bool IsSite(const Registry& registry, Entity e, int32_t unit) {
    if (unit < 0 || !registry.Valid(e)) return false;
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    return b && b->complete && id && id->unit == unit && Combat::Alive(registry, e);
}

bool OwnSite(const Registry& registry, Entity site, int32_t unit, uint8_t owner) {
    return IsSite(registry, site, unit) && OwnerOf(registry, site) == owner;
}

// Distance runs from the point to the centre of the footprint, not to its edge. At equal distance
// the lower raw entity id wins, so the answer doesn't depend on the order in which the view hands
// out entities. With no match the result is kNull.
Entity NearestOwn(const Registry& registry, uint8_t player, int32_t unit, Components::Vector2D q) {
    Entity best = kNull;
    Core::Fixed32 bestDistance;
    for (Entity e : registry.View<Components::Transform, Components::Owner, Components::Building>()) {
        if (registry.Get<Components::Owner>(e).player != player || !IsSite(registry, e, unit)) continue;
        const Components::Vector2D c = Centre(registry, e);
        const Core::Fixed32 dx = c.x - q.x, dy = c.y - q.y;
        const Core::Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
        if (best == kNull || d < bestDistance || (d == bestDistance && RawOf(e) < RawOf(best))) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

// A negative unit leaves the form alone, so a trader whose rules offer no loaded form carries its
// gold in the shape it has.
void Turn(Registry& registry, Entity e, int32_t unit) {
    if (unit < 0) return;
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!id || id->unit != unit) Units::Become(registry, e, unit);
}

// The difference of two 64-bit raws can overflow 64 bits, hence the wider type. Centres 7 tiles
// apart on an axis give 3; centres 3 tiles apart give 0, not -1.
int64_t Gap(Core::Fixed32 a, Core::Fixed32 b) {
    const __int128 d = static_cast<__int128>(a.raw) - b.raw;
    const __int128 gap = (d < 0 ? -d : d) - kFreeGap;
    return static_cast<int64_t>(std::clamp<__int128>(gap, 0, INT64_MAX));
}
} // namespace

// The distance enters twice, so long trips pay more than proportionally. With centres 34 tiles
// apart on x, level on y and a grid 100 wide, d is 30, and (0.3 + 0.3) x 30 x 0.46 + 0.5 gives
// about 8.78 gold. Two valid sites within 4 tiles on both axes still pay the base of 0.5.
Core::Fixed32 Pay(const Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    if (!registry.Valid(a) || !registry.Valid(b)) return {};
    const Components::Vector2D ca = Centre(registry, a), cb = Centre(registry, b);
    const Core::Fixed32 dx = Core::Fixed32::FromRaw(Gap(ca.x, cb.x)), dy = Core::Fixed32::FromRaw(Gap(ca.y, cb.y));
    const Core::Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
    const Core::Fixed32 w = Core::Fixed32::FromInt(grid.width > 0 ? grid.width : 1);
    return (d / w + kDistanceBonus) * d * kRate + kBase;
}

bool CanTrade(const Registry& registry, Entity unit, Entity target) {
    if (!Combat::Alive(registry, unit) || registry.Has<Components::Building>(unit)) return false;
    const int32_t site = SiteUnit(registry, unit);
    if (site < 0 || !IsSite(registry, target, site)) return false;
    const Components::Owner* theirs = registry.TryGet<Components::Owner>(target);
    const uint8_t mine = OwnerOf(registry, unit);
    if (!theirs || theirs->player == 0 || theirs->player == mine) return false;
    // The search starts at the unit's own position, but here just the existence of a home matters;
    // Start picks the home itself.
    return NearestOwn(registry, mine, site, registry.Get<Components::Transform>(unit).position) != kNull;
}

void Start(Registry& registry, Physics::Grid&, Entity unit, Entity target) {
    if (!registry.Valid(unit)) return;
    const int32_t site = SiteUnit(registry, unit);
    Components::Trader& trader = registry.Has<Components::Trader>(unit) ? registry.Get<Components::Trader>(unit)
                                                                         : registry.Emplace<Components::Trader>(unit);
    // Recorded only while negative, so an order given to a trader already in its loaded form
    // doesn't store that form as the one to return to.
    if (trader.baseUnit < 0) {
        const Components::Identity* id = registry.TryGet<Components::Identity>(unit);
        trader.baseUnit = id ? id->unit : -1;
    }
    const uint8_t owner = OwnerOf(registry, unit);
    if (!OwnSite(registry, trader.home, site, owner)) {
        const Components::Transform* at = registry.TryGet<Components::Transform>(unit);
        trader.home = NearestOwn(registry, owner, site, at ? at->position : Components::Vector2D{});
    }
    trader.destination = target;
    trader.active = 1;
    trader.retries = 0;
    // Without the old path, the next Update plans a route from where the unit stands to the goal
    // it then chooses.
    registry.Remove<Components::Path>(unit);
}

// For each trader the steps run in a fixed order: secure a home, choose the goal, drop a path to
// another goal, keep walking while waypoints remain, then either handle the arrival or plan a
// route. Later steps rely on the goal having passed the site test in this same step.
void Update(Registry& registry, Physics::Grid& grid, int) {
    for (Entity e : registry.View<Components::Trader, Components::Transform>()) {
        Components::Trader& trader = registry.Get<Components::Trader>(e);
        if (!trader.active || !Combat::Alive(registry, e)) continue;
        const Core::Rules::UnitRules* rules = RulesOf(registry, e);
        if (!rules) continue;
        const int32_t site = SiteUnit(registry, e);
        const uint8_t owner = OwnerOf(registry, e);
        const Components::Vector2D p = registry.Get<Components::Transform>(e).position;
        if (!OwnSite(registry, trader.home, site, owner)) {
            // A lost home is replaced by the own site nearest to the trader's present position.
            // Gold already loaded keeps its amount, even though the new home may be nearer or
            // farther.
            trader.home = NearestOwn(registry, owner, site, p);
            if (trader.home == kNull) {
                trader.gold = {};
                trader.loaded = 0;
                trader.active = 0;
                const int32_t base = trader.baseUnit;
                registry.Remove<Components::Path>(e);
                Turn(registry, e, base);
                continue;
            }
        }
        // A destination that has passed to the trader's own player no longer counts, just like one
        // that was destroyed.
        const bool goesOn = IsSite(registry, trader.destination, site) && OwnerOf(registry, trader.destination) != owner;
        // Only an empty trader with a standing destination goes outward; a loaded one, or one with
        // nowhere to go, heads home.
        const Entity goal = goesOn && !trader.loaded ? trader.destination : trader.home;
        const Components::Path* path = registry.TryGet<Components::Path>(e);
        // A partner destroyed on the way out turns the trader round at once, not at its ruins.
        if (path && path->target != goal) {
            registry.Remove<Components::Path>(e);
            path = nullptr;
        }
        // Arrival is not tested while waypoints remain, so passing close to the goal on the way
        // doesn't load or deliver.
        if (path && path->next < path->waypoints.size()) {
            trader.retries = 0;
            continue;
        }
        if (Navigation::GapAt(registry, e, p, goal) < kArrived) {
            trader.retries = 0;
            if (goal == trader.home) {
                if (trader.loaded) {
                    if (Players::Player* record = Players::Find(registry, owner)) {
                        Players::AddResource(*record, kGold, trader.gold);
                        Players::AddResource(*record, kTradeProfit, trader.gold);
                        Players::AddResource(*record, kGoldGathered, trader.gold);
                    }
                    Events::Event event;
                    event.kind = Events::Kind::TradeDelivered;
                    event.entity = e;
                    event.other = trader.home;
                    event.player = owner;
                    event.value = -1;
                    event.position = p;
                    // The amount is in hundredths: 8.5 gold gives 850. The product is formed in
                    // 128 bits before the shift and then clamped, so a huge sum can't wrap round.
                    event.amount = static_cast<int32_t>(std::clamp<__int128>(
                        (static_cast<__int128>(trader.gold.raw) * 100) >> 32, INT32_MIN, INT32_MAX));
                    Events::Emit(registry, event);
                    trader.loaded = 0;
                    trader.gold = {};
                    const int32_t base = trader.baseUnit;
                    Turn(registry, e, base);
                }
                // Reached with or without a delivery, so an empty trader that came home for lack
                // of a destination stops here too. Otherwise it stays active, and the next step
                // chooses the destination again.
                if (!goesOn) registry.Get<Components::Trader>(e).active = 0;
            } else {
                // The pay is fixed at loading, from the home and destination of that moment, and
                // isn't worked out again on delivery.
                trader.gold = Pay(registry, grid, trader.home, trader.destination);
                trader.loaded = 1;
                Turn(registry, e, LoadedForm(registry, e));
            }
            continue;
        }
        Pathfinding::ApproachRequest request;
        const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(goal).position,
                                                                 registry.Get<Components::Identity>(goal).unit);
        request.min = {box.minX, box.minY};
        request.max = {box.maxX, box.maxY};
        request.from = p;
        request.reach = rules->size_x + kStandoff;
        request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        bool routed = false;
        // A missing standing spot and an empty route both leave routed false, so both count as one
        // failed attempt.
        if (spot.found) {
            Components::Path route = Navigation::Route(registry, grid, e, p, spot.spot, goal, kSlack);
            if (!route.waypoints.empty()) {
                registry.EmplaceOrReplace<Components::Path>(e, std::move(route));
                routed = true;
            }
        }
        // Fetched again because the component storage may have changed since the reference at the
        // top of the loop was taken.
        Components::Trader& now = registry.Get<Components::Trader>(e);
        // Failures count only in a row, as a found route sets them back to 0. Seven failures leave
        // the trader active and the eighth stops it; its gold and load are kept, so a later Start
        // can still bring them home.
        if (routed) {
            now.retries = 0;
        } else if (++now.retries > kMostRetries) {
            now.active = 0;
        }
    }
}

} // namespace ECS::Trade
