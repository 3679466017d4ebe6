/*
 * Runs the queues in which buildings train units and research technologies. Enqueue and
 * EnqueueTech both go through CheckBuilding, take the price at once and append to the building's
 * ProductionQueue, while Cancel and Abandon give the price back. Update works on the head of a
 * queue: it claims housing for a unit, adds the tick's time and moves finished items into local
 * lists. Units are spawned and technologies completed from those lists once the walk is over,
 * because spawning adds entities to the very storages being walked.
 */
#include "sim/Data.h"
#include "sim/buildings/Production.h"

#include "core/Random.h"
#include "core/RuleTables.h"
#include "sim/CheatToggles.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/Upcalls.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ECS::Production {

using Components::ProductionQueue;
using Components::QueueItem;
using Components::Vector2D;

namespace {

// Slots start at id -1 because 0 passes as a table index, so an empty slot cannot be taken for
// unit 0.
ProductionQueue FreshQueue() {
    ProductionQueue q;
    for (QueueItem& item : q.items) item = QueueItem{.id = -1, .tech = 0};
    return q;
}

// The index must lie in 0 to count - 1. With three items, removing index 1 copies slot 2 into slot
// 1 and leaves count 2; the freed slot keeps its old contents, so slots from count on must not be
// read.
void PopAt(ProductionQueue& q, int32_t index) {
    for (int32_t i = index; i + 1 < q.count; ++i) q.items[static_cast<size_t>(i)] = q.items[static_cast<size_t>(i) + 1];
    --q.count;
    // These three fields describe the head alone. A new head has to begin at zero and claim
    // housing itself, while removing a later item leaves the running one undisturbed.
    if (index == 0) {
        q.progress = 0;
        q.started = 0;
        q.waiting = 0;
    }
}

// The pointer leads into the player's techs vector, so it must not be kept across a change of that
// vector's size.
Players::TechState* StateOf(Players::Player& p, int32_t tech) {
    if (tech < 0 || static_cast<size_t>(tech) >= p.techs.size()) return nullptr;
    return &p.techs[static_cast<size_t>(tech)];
}

// Seconds of the rules as milliseconds, in 64 bits and held to the i32 range: a rules file may give times
// beyond 2 147 483 s.
int32_t Milliseconds(int32_t seconds) {
    // 35 s gives 35 000 ms; 3 000 000 s would give 3 000 000 000 and is held at 2 147 483 647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 1000, INT32_MIN, INT32_MAX));
}

// Progress by one step; true when the item is done.
bool StepQueue(ProductionQueue& q, int32_t duration, int ms) {
    // With 980 of 1000 ms done and a step of 40, progress stops at 1000 and the spare 20 ms are
    // dropped. Because it rests at the duration, a finished unit that cannot come out yet reports
    // done again next tick.
    if (duration <= q.progress + ms) {
        q.progress = duration;
        return true;
    }
    q.progress += ms;
    return false;
}

// A unit that is done and has a spot to appear on.
struct Arrival {
    int32_t unit = -1;
    uint8_t player = 0;
    Vector2D position;
    uint8_t hasRally = 0;
    Vector2D rally;
    Entity rallyTarget = kNull;
};

// A technology that is done.
struct Discovery {
    int32_t tech = -1;
    uint8_t player = 0;
    Entity building = kNull;
};

// A player's population in use and housing, read once per tick on first need.
struct Housing {
    bool filled = false;
    int used = 0;
    int capacity = 0;
};

} // namespace

// The first failing test picks the code, so another player's unfinished building answers NotOwner.
// The unit is written on success only.
uint8_t CheckBuilding(const Registry& registry, Entity building, uint8_t player, int32_t& unit) {
    if (!registry.Valid(building)) return NoBuilding;
    const Components::Building* b = registry.TryGet<Components::Building>(building);
    const Components::Identity* id = registry.TryGet<Components::Identity>(building);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(building);
    if (!b || !id || !owner) return NoBuilding;
    if (owner->player != player) return NotOwner;
    if (b->complete != 1) return Unfinished;
    unit = id->unit;
    return Queued;
}

uint8_t Enqueue(Registry& registry, Entity building, int32_t unit, uint8_t player) {
    int32_t here = -1;
    if (const uint8_t code = CheckBuilding(registry, building, player, here)) return code;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!rules || rules->train_loc != here) return NotMadeHere;
    if (rules->enabled == 0) return NotEnabled;
    if (!registry.Has<ProductionQueue>(building)) registry.Emplace<ProductionQueue>(building, FreshQueue());
    ProductionQueue& q = registry.Get<ProductionQueue>(building);
    if (q.count >= kQueueSize) return Full;
    Players::Player* p = Players::Find(registry, player);
    if (!p || !Players::CanPay(*p, rules->costs.data(), rules->cost_count)) return CannotPay;
    // The last argument is the sign: -1 takes the price, +1 in Cancel returns it. The refusals lie
    // above this line, so a refused order costs nothing.
    Players::Pay(*p, rules->costs.data(), rules->cost_count, -1);
    q.items[static_cast<size_t>(q.count++)] = QueueItem{.id = unit, .tech = 0};
    return Queued;
}

uint8_t EnqueueTech(Registry& registry, Entity building, int32_t tech, uint8_t player) {
    int32_t here = -1;
    if (const uint8_t code = CheckBuilding(registry, building, player, here)) return code;
    const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(tech);
    if (!rules || rules->location != here) return NotMadeHere;
    if (!Upcalls::TechAvailable(registry, player, tech)) return NotEnabled;
    if (!registry.Has<ProductionQueue>(building)) registry.Emplace<ProductionQueue>(building, FreshQueue());
    ProductionQueue& q = registry.Get<ProductionQueue>(building);
    if (q.count >= kQueueSize) return Full;
    Players::Player* p = Players::Find(registry, player);
    // A missing player record and a technology outside the player's table both end as a null
    // state, and so as CannotPay.
    Players::TechState* state = p ? StateOf(*p, tech) : nullptr;
    if (!state || !Players::CanPay(*p, state->costs.data(), state->costCount)) return CannotPay;
    Players::Pay(*p, state->costs.data(), state->costCount, -1);
    state->state = 1;
    q.items[static_cast<size_t>(q.count++)] = QueueItem{.id = tech, .tech = 1};
    return Queued;
}

bool Cancel(Registry& registry, Entity building, int32_t index, uint8_t player) {
    if (!registry.Valid(building)) return false;
    ProductionQueue* q = registry.TryGet<ProductionQueue>(building);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(building);
    if (!q || !owner || owner->player != player) return false;
    if (index < 0 || index >= q->count) return false;
    // Copied, because PopAt shifts the following items over this slot.
    const QueueItem item = q->items[static_cast<size_t>(index)];
    if (Players::Player* p = Players::Find(registry, player)) {
        if (item.tech) {
            if (Players::TechState* state = StateOf(*p, item.id)) {
                Players::Pay(*p, state->costs.data(), state->costCount, +1);
                // Just a state still at 1 goes back to 0; one that has moved on since queueing is
                // left as it is.
                if (state->state == 1) state->state = 0;
            }
        } else if (const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, item.id)) {
            Players::Pay(*p, rules->costs.data(), rules->cost_count, +1);
        }
    }
    PopAt(*q, index);
    return true;
}

void Abandon(Registry& registry, Entity building) {
    if (!registry.Valid(building)) return;
    const ProductionQueue* q = registry.TryGet<ProductionQueue>(building);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(building);
    if (!q || !owner) return;
    const uint8_t player = owner->player;
    // Taking the last item first spares the shifting. Cancel lowers the count in the component q
    // points to, and the break keeps a refused Cancel from looping forever.
    while (q->count > 0)
        if (!Cancel(registry, building, q->count - 1, player)) break;
}

// Update aims at the same time, but puts 0 in its place while Cheats::Aegis holds for the owner.
int32_t DurationMs(const Registry& registry, uint8_t player, const QueueItem& item) {
    if (item.tech) {
        const Players::Player* p = Players::Find(registry, player);
        if (!p || item.id < 0 || static_cast<size_t>(item.id) >= p->techs.size()) return 0;
        return Milliseconds(p->techs[static_cast<size_t>(item.id)].researchTime);
    }
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, item.id);
    return rules ? Milliseconds(rules->train_time) : 0;
}

int32_t WhoEmerges(Registry& registry, uint8_t player, int32_t unit) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    Core::Random* random = registry.Ctx().Find<Core::Random>();
    // This test comes before the draw, so units of other classes leave the generator's sequence
    // where it was.
    if (!rules || rules->unit_class != 4 || !random) return unit;
    if (random->NextInt(2) != 1) return unit;
    const int32_t female = Villagers::UnitId(ECS::Data::Of(registry), Components::VillagerJob::Plain, true);
    return female >= 0 ? female : unit;
}

void Update(Registry& registry, Physics::Grid& grid, int ms) {
    using namespace Components;
    auto view = registry.View<ProductionQueue, Building, Identity, Owner, Transform>();
    // Players who already have a waiting queue count as told, so a second blocked building raises
    // no further notice. The remainder by 9 keeps the player number inside the array.
    std::array<bool, 9> told{};
    for (Entity e : view)
        if (registry.Get<ProductionQueue>(e).waiting) told[registry.Get<Owner>(e).player % 9] = true;

    std::array<Housing, 9> housing{};
    std::vector<Arrival> arrivals;
    std::vector<Discovery> discoveries;
    for (Entity e : view) {
        ProductionQueue& q = registry.Get<ProductionQueue>(e);
        if (q.count < 1 || registry.Get<Building>(e).complete != 1) continue;
        const uint8_t owner = registry.Get<Owner>(e).player;
        // A copy, since PopAt overwrites slot 0 while the id is still needed.
        const QueueItem head = q.items[0];
        const bool instant = Cheats::Aegis(registry, owner);
        if (head.tech) {
            q.started = 1;
            if (!StepQueue(q, instant ? 0 : DurationMs(registry, owner, head), ms)) continue;
            discoveries.push_back({head.id, owner, e});
            PopAt(q, 0);
            continue;
        }
        const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner, head.id);
        if (!rules) {
            // An item without rules could not finish; dropping it lets the next one become the
            // head.
            Cancel(registry, e, 0, owner);
            continue;
        }
        // Housing is checked once, when the unit starts. A started unit goes on even if capacity
        // falls later.
        if (!q.started) {
            Housing& h = housing[owner % 9];
            if (!h.filled) {
                h = {true, Population::Used(registry, owner), Population::Capacity(registry, owner)};
            }
            // The running total is shared by the player's buildings within the tick. With 48 used,
            // room for 50 and three units of cost 1, the first two raise it to 49 and 50, and the
            // third needs 51 and waits.
            const int need = Population::CostOf(*rules) + h.used;
            if (need > h.capacity) {
                if (!q.waiting && !told[owner % 9]) {
                    told[owner % 9] = true;
                    Events::Event notice;
                    notice.kind = Events::Kind::ProductionHalted;
                    notice.entity = e;
                    notice.player = owner;
                    notice.value = head.id;
                    notice.position = registry.Get<Transform>(e).position;
                    // 1 says that the population limit itself is reached, 0 that more housing
                    // could still help.
                    notice.amount = h.capacity >= Players::PopulationLimit(registry) ? 1 : 0;
                    Events::Emit(registry, notice);
                }
                q.waiting = 1;
                continue;
            }
            h.used = need;
            q.started = 1;
            q.waiting = 0;
        }
        if (!StepQueue(q, instant ? 0 : Milliseconds(rules->train_time), ms)) continue;
        const int layer = Navigation::LayerOfUnit(registry, grid, owner, head.id);
        Vector2D spot;
        // With no free spot the item stays at the head, fully done, and looks for a way out again
        // next tick.
        if (!Buildings::WayOut(registry, grid, e, spot, static_cast<uint8_t>(layer))) continue;
        Arrival arrival{head.id, owner, spot, 0, Vector2D{}, kNull};
        if (const RallyPoint* rally = registry.TryGet<RallyPoint>(e)) {
            arrival.hasRally = 1;
            arrival.rally = rally->point;
            arrival.rallyTarget = rally->target;
        }
        arrivals.push_back(arrival);
        PopAt(q, 0);
    }

    for (const Arrival& a : arrivals) {
        const int32_t unit = WhoEmerges(registry, a.player, a.unit);
        const Entity made = Units::Spawn(registry, unit, a.player, a.position);
        if (!registry.Valid(made)) {
            // Paid when queued: a unit that cannot be made is given back, never lost.
            Players::Player* p = Players::Find(registry, a.player);
            const Core::Rules::UnitRules* rules = Players::UnitOf(registry, a.player, a.unit);
            // The refund goes by a.unit, the unit that was paid for, not by the one WhoEmerges
            // picked.
            if (p && rules) Players::Pay(*p, rules->costs.data(), rules->cost_count, +1);
            continue;
        }
        Events::Event notice;
        notice.kind = Events::Kind::Trained;
        notice.entity = made;
        notice.player = a.player;
        const Identity* id = registry.TryGet<Identity>(made);
        // The made entity's own id is preferred, as it may differ from the one asked for.
        notice.value = id ? id->unit : unit;
        notice.position = a.position;
        Events::Emit(registry, notice);
        if (a.hasRally) Orders::FollowRally(registry, grid, made, a.rally, a.rallyTarget);
    }
    for (const Discovery& d : discoveries) Upcalls::TechComplete(registry, d.player, d.tech, d.building);
}

} // namespace ECS::Production
