// Production checks: a Town Center's villager economy from the start of a default game ("production")
// and Train and Research orders spread over several selected buildings ("queuesplit").
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Events.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Population.h"
#include "sim/buildings/Production.h"
#include "sim/match/Execute.h"
#include "sim/match/Techs.h"
#include "sim/units/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;

std::vector<Entity> Arrived(const std::vector<Entity>& before, const std::vector<Entity>& after) {
    std::vector<Entity> out;
    for (Entity e : after)
        if (std::find(before.begin(), before.end(), e) == before.end()) out.push_back(e);
    return out;
}

// Within 0.02 of a whole or half tile: where a unit set down by rounding would stand.
bool OnLatticeProduction(float x) {
    const float f = x - std::floor(x);
    return f < 0.02f || f > 0.98f || std::fabs(f - 0.5f) < 0.02f;
}

// The production check's stepping: every new villager's position is kept, and whether the notice log
// heard of it in the tick it appeared.
struct WatchProduction {
    ECS::Simulation& world;
    // The villagers of the tick before; one that is not in here is new. It has to start with the
    // villagers already standing, or those would count as trained ones.
    std::vector<Entity> seen;
    std::vector<Vector2D> positions;
    int unheard = 0;

    // Updates one tick at a time and looks after each. The notice must carry the log's current
    // tick, so looking only after several ticks would miss the one in which a villager appeared
    // and count it as unheard.
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            world.Update(ECS::kStepMs);
            std::vector<Entity> now = VillagersOf(world.registry, 1);
            for (Entity e : now) {
                if (std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
                const C::Transform* t = world.registry.TryGet<C::Transform>(e);
                // A villager without a Transform still gets an entry, at the zero position, so the
                // number of positions is the number of arrivals.
                positions.push_back(t ? t->position : Vector2D{});
                const ECS::Events::Log* log = ECS::Events::Read(world.registry);
                bool heard = false;
                if (log)
                    for (const ECS::Events::Event& ev : log->events)
                        if (ev.kind == ECS::Events::Kind::Trained && ev.entity == e && ev.tick == log->tick) heard = true;
                if (!heard) ++unheard;
            }
            seen = std::move(now);
        }
    }
};

int64_t FoodProduction(const ECS::Simulation& world) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, 1);
    return p ? ECS::Players::Stock(*p, Core::ResourceType::Food) : 0;
}
// A negative amount takes food away, which is how the check below empties the stock. Without a
// player 1 nothing happens.
void AddFood(ECS::Simulation& world, int64_t amount) {
    if (ECS::Players::Player* p = ECS::Players::Find(world.registry, 1))
        ECS::Players::AddStock(*p, Core::ResourceType::Food, static_cast<int32_t>(amount));
}

const C::ProductionQueue* QueueOf(const ECS::Registry& registry, Entity building) {
    return registry.TryGet<C::ProductionQueue>(building);
}
// No queue and an empty queue both count as 0, so callers need not care which of the two an idle
// building has.
int32_t CountOf(const ECS::Registry& registry, Entity building) {
    const C::ProductionQueue* q = QueueOf(registry, building);
    return q ? q->count : 0;
}

// Runs one game from stage to stage and returns the first failure, or "ok". The stages build on
// each other: the population goes from 4 to 5 with the first villager, 6 once a house is up, 8
// after two more, 9 with the rallied one, then 10 and back to 9 with the cancelled one. A stage
// added in the middle shifts the figures tested after it.
const char* ProductionVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t tc = UnitId(world, "RTWC"), villager = UnitId(world, "VMBAS"), house = UnitId(world, "HOUS");
    Entity T = ECS::kNull;
    for (Entity e : r.View<C::Building, C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == tc && r.Get<C::Owner>(e).player == 1) {
            T = e;
            break;
        }
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, villager);
    if (!rules || T == ECS::kNull || house < 0 || !ECS::Players::Find(r, 1))
        return "no town centre, villager or house in the data";
    // The ticks allowed for one villager: the train time in seconds turned into ticks of 16 ms,
    // with 30 to spare. A train time of 25 would give 1562 + 30 = 1592.
    const int b = rules->train_time * 1000 / 16 + 30;
    int price = 0;
    // Only costs marked as paid and in resource 0 are added, because the sum is compared with what
    // leaves the food stock.
    for (int i = 0; i < std::min(rules->cost_count, Core::Rules::kMaxCosts); ++i)
        if (rules->costs[i].paid && rules->costs[i].resource == 0) price += rules->costs[i].amount;
    WatchProduction watch{world, VillagersOf(r, 1), {}, 0};

    int c = 0;
    for (Entity e : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Owner>(e).player == 1 && !r.Has<C::Building>(e)) ++c;
    if (ECS::Population::Capacity(r, 1) != 5) return "a town centre does not house five";
    if (ECS::Population::Used(r, 1) != c) return "the starting population does not match the starting units";
    if (c != 4) return "the player did not start with three villagers and a scout";

    const int64_t F = FoodProduction(world);
    // Enqueue answers 0 when it takes an order and a reason code when it refuses: 4, 2 and 7 are
    // the ones expected here. The food is compared once, after all three refusals.
    if (ECS::Production::Enqueue(r, T, house, 1) != 4) return "a town centre accepted a unit it does not train";
    if (ECS::Production::Enqueue(r, T, villager, 2) != 2) return "a town centre took an order from another player";
    // The stock is emptied for this one order and then refilled by the same amount, so any
    // difference from F afterwards is a charge made by a refused order.
    AddFood(world, -F);
    const uint8_t poor = ECS::Production::Enqueue(r, T, villager, 1);
    AddFood(world, F);
    if (poor != 7) return "a villager was queued with no food to pay for it";
    if (FoodProduction(world) != F) return "a refused order still charged the player";

    const std::vector<Entity> L0 = VillagersOf(r, 1);
    const int64_t F0 = FoodProduction(world);
    if (ECS::Production::Enqueue(r, T, villager, 1) != 0) return "a town centre refused a villager it can afford";
    // The price must be gone as soon as the order is queued, before any tick has run.
    if (F0 - FoodProduction(world) != price) return "queuing a villager did not charge its dat price";

    watch.Step(b);
    const std::vector<Entity> L5 = VillagersOf(r, 1);
    if (L5.size() != L0.size() + 1) return "no villager came out of the town centre";
    if (CountOf(r, T) != 0) return "the trained villager stayed in the queue";
    if (ECS::Population::Used(r, 1) != c + 1) return "the trained villager is not counted in the population";

    // L5 is longer than L0, so Arrived has at least one entry and front() is valid.
    const Entity v = Arrived(L0, L5).front();
    const C::Transform* vt = r.TryGet<C::Transform>(v);
    const C::Transform* tt = r.TryGet<C::Transform>(T);
    if (!vt || !tt) return "no villager came out of the town centre";
    const float d = Tiles(ECS::Buildings::FootprintBounds(*world.data, tt->position, tc).DistanceFrom(vt->position));
    if (d <= 0) return "a villager was made inside the town centre";
    if (d > 1.5f) return "a villager was made away from the town centre";
    // Both coordinates must lie on the lattice for this to fail, since one alone may land there by
    // chance.
    if (OnLatticeProduction(Tiles(vt->position.x)) && OnLatticeProduction(Tiles(vt->position.y))) return "a villager was made on the grid";
    const C::Animation* anim = r.TryGet<C::Animation>(v);
    if (!anim || anim->villagerJob != C::VillagerJob::Plain) return "a trained villager has no villager graphic set";
    const C::Health* hp = r.TryGet<C::Health>(v);
    if (!hp || hp->maximum != rules->hp) return "a trained villager does not have the dat's hit points";
    if (!r.Has<C::Selectable>(v) || !r.Has<C::Identity>(v)) return "a trained villager cannot be selected";

    // With c at 4 this queues one villager while the population is already 5 of 5. The order must
    // sit in the queue, marked as waiting, and no villager may come out: 4 - c allows none beyond
    // those in L5.
    for (int i = 0; i < 5 - c; ++i) ECS::Production::Enqueue(r, T, villager, 1);
    watch.Step((5 - c) * b);
    if (ECS::Population::Used(r, 1) != 5) return "production did not fill the population to its limit";
    const C::ProductionQueue* q = QueueOf(r, T);
    if (!q || q->count != 1 || !q->waiting) return "production went past the population limit";
    if (VillagersOf(r, 1).size() != L5.size() + static_cast<size_t>(4 - c)) return "more villagers exist than there is room for";

    const int tx = static_cast<int>(tt->position.x.raw >> 32), ty = static_cast<int>(tt->position.y.raw >> 32);
    // Placed unfinished and then completed by a direct call, so that the capacity can be read on
    // both sides of that moment: 5 before, 10 after.
    const Entity H = ECS::Buildings::Place(r, world.grid, house, 1, tx + 8, ty - 8, false);
    if (!r.Valid(H)) return "a house could not be placed";
    if (ECS::Population::Capacity(r, 1) != 5) return "a house still being built already adds room";
    ECS::Buildings::Complete(r, world.grid, H);
    if (ECS::Population::Capacity(r, 1) != 10) return "a finished house does not add five";

    watch.Step(b);
    // The queue is looked up again after the stepping, and having no queue at all passes as an
    // empty one.
    q = QueueOf(r, T);
    if (q && (q->count != 0 || q->waiting)) return "production did not resume once there was room";
    if (ECS::Population::Used(r, 1) != 6) return "the housed villager never came out";

    ECS::Production::Enqueue(r, T, villager, 1);
    ECS::Production::Enqueue(r, T, villager, 1);
    watch.Step(2 * b);
    if (ECS::Population::Used(r, 1) != 8) return "villagers queued into new room did not come out";

    if (watch.unheard >= 1) return "a villager was trained without the event log hearing of it";
    if (watch.positions.size() <= 2) return "too few villagers were trained to compare where they appeared";
    for (size_t i = 0; i < watch.positions.size(); ++i)
        for (size_t j = i + 1; j < watch.positions.size(); ++j) {
            const float dx = Tiles(watch.positions[i].x) - Tiles(watch.positions[j].x);
            const float dy = Tiles(watch.positions[i].y) - Tiles(watch.positions[j].y);
            // 0.16 is 0.4 squared: any two villagers must have appeared at least 0.4 tiles apart,
            // even when they came out at different times.
            if (dx * dx + dy * dy < 0.16f) return "trained villagers were made on top of each other";
        }

    Entity U = ECS::kNull;
    float best = 0;
    // Finds the resource nearest the town centre by squared distance. Resources that are also
    // buildings are passed over.
    for (Entity e : r.View<C::Resource, C::Transform>()) {
        if (r.Has<C::Building>(e)) continue;
        const Vector2D p = r.Get<C::Transform>(e).position;
        const float dx = Tiles(p.x) - Tiles(tt->position.x), dy = Tiles(p.y) - Tiles(tt->position.y);
        const float s = dx * dx + dy * dy;
        if (U == ECS::kNull || s < best) {
            U = e;
            best = s;
        }
    }
    const Entity H2 = ECS::Buildings::Place(r, world.grid, house, 1, tx - 8, ty + 8, true);
    if (!r.Valid(H2) || U == ECS::kNull) return "no house or resource for the rally check";
    const Vector2D up = r.Get<C::Transform>(U).position;
    Give(world, Core::RallyCommand{ECS::RawOf(T), up.x, up.y, ECS::RawOf(U), 1});
    const std::vector<Entity> L1 = VillagersOf(r, 1);
    ECS::Production::Enqueue(r, T, villager, 1);
    watch.Step(b);
    const std::vector<Entity> rallied = Arrived(L1, VillagersOf(r, 1));
    if (rallied.size() != 1) return "the rallied villager never came out";
    const C::Worker* w = r.TryGet<C::Worker>(rallied.front());
    // The rally order names both a place and an entity. A villager that merely walked to the place
    // would not have the entity as its target.
    if (!w || w->target != U) return "a villager rallied onto a resource did not go to work on it";

    const int64_t F1 = FoodProduction(world);
    const int P1 = ECS::Population::Used(r, 1);
    ECS::Production::Enqueue(r, T, villager, 1);
    // Ten ticks are enough for the training to start but far fewer than the b allowed for a whole
    // one. So the cancel hits a villager already under way, and must still give back the whole
    // price and the population slot.
    watch.Step(10);
    q = QueueOf(r, T);
    if (!q || !q->started) return "a villager with room to start did not start";
    if (ECS::Population::Used(r, 1) != P1 + 1) return "a villager in training is not counted in the population";
    if (!ECS::Production::Cancel(r, T, 0, 1)) return "a queued villager could not be cancelled";
    if (FoodProduction(world) != F1) return "cancelling did not refund the full price";
    if (ECS::Population::Used(r, 1) != P1) return "cancelling did not give the population slot back";
    return "ok";
}

} // namespace

bool CheckProduction() {
    ECS::Simulation world;
    const char* verdict = "no town centre, villager or house in the data";
    if (StartGame(world, Core::DefaultSetup())) {
        AddFood(world, 2000);
        verdict = ProductionVerdict(world);
    }
    std::printf("production=%s\n", verdict);
    return std::string(verdict) == "ok";
}

bool CheckQueueSplit() {
    static constexpr int32_t kTechs[3] = {67, 74, 211};
    ECS::Simulation world;
    const char* verdict = "no Barracks placed";
    // Kept outside run so that the printed line shows the last counts even when run returns early.
    int first = 0, second = 0, site = 0, smiths[3] = {0, 0, 0};
    auto run = [&]() -> const char* {
        if (!StartGame(world, Core::DefaultSetup()) || world.starts.empty()) return "no Barracks placed";
        world.Update(ECS::kStepMs);
        ECS::Registry& r = world.registry;
        const auto [sx, sy] = world.starts.front();
        const int32_t brks = UnitId(world, "BRKS");
        // A and B are finished and S is left a foundation, so both the choice of the commanding
        // building and the sharing of orders have one that must be passed over.
        const Entity A = ECS::Buildings::Place(r, world.grid, brks, 1, sx + 8, sy, true);
        const Entity S = ECS::Buildings::Place(r, world.grid, brks, 1, sx, sy + 8, false);
        const Entity B = ECS::Buildings::Place(r, world.grid, brks, 1, sx - 8, sy, true);
        if (brks < 0 || !r.Valid(A) || !r.Valid(S) || !r.Valid(B)) return "no Barracks placed";
        ECS::Players::Player* p = ECS::Players::Find(r, 1);
        if (!p) return "no Barracks placed";
        for (Core::ResourceType t : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Gold,
                                     Core::ResourceType::Stone})
            ECS::Players::AddStock(*p, t, 100000);

        // This also clears whatever was selected before, so the selection is exactly these three.
        for (Entity e : r.View<C::Selectable>())
            r.Get<C::Selectable>(e).selected = (e == A || e == S || e == B) ? 1 : 0;
        const Entity K = ECS::Selection::Commanded(r, 1);
        std::vector<Entity> O;
        ECS::Selection::Alike(r, 1, K, O);
        if (K == S) return "a foundation commands a selection with finished Barracks";
        // Only A, S and B are selected and K is not S, so the two others are expected to include
        // the foundation. It then goes along in the order's list, and the handler has to skip it.
        if (O.size() != 2) return "the other selected Barracks are not found";
        std::vector<Core::EntityId> others;
        for (Entity e : O) others.push_back(ECS::RawOf(e));

        const int32_t spearman = UnitId(world, "SPRMN");
        // Thirty-three orders meet room for thirty, 15 in each Barracks. After order 5 the split
        // must be 3 and 2, either way round; orders 31 to 33 must leave the total at 30.
        for (int i = 1; i <= 33; ++i) {
            // Handled alone: the queues are judged after each order, before any step runs.
            Handle(world, Core::TrainCommand{ECS::RawOf(K), spearman, 1, others});
            first = CountOf(r, A);
            second = CountOf(r, B);
            site = CountOf(r, S);
            if (site > 0) return "a unit went to a foundation";
            if (first + second != std::min(i, 30) || std::abs(first - second) > 1)
                return "units were not shared one to each Barracks in turn";
        }
        if (first != 15 || second != 15) return "the Barracks' queues were not filled";

        ECS::Techs::Complete(r, 1, 101, ECS::kNull);
        const int32_t blac = UnitId(world, "BLAC");
        const Entity M[3] = {ECS::Buildings::Place(r, world.grid, blac, 1, sx - 4, sy - 9, true),
                             ECS::Buildings::Place(r, world.grid, blac, 1, sx, sy - 9, true),
                             ECS::Buildings::Place(r, world.grid, blac, 1, sx + 4, sy - 9, true)};
        // Three different technologies are ordered with M[0] in the lead and the other two listed
        // beside it. No tick runs in between, so the counts show where the handler put them; one
        // that ignored the list would leave M[1] and M[2] at 0.
        for (int32_t tech : kTechs)
            Handle(world, Core::ResearchCommand{ECS::RawOf(M[0]), tech, 1, {ECS::RawOf(M[1]), ECS::RawOf(M[2])}});
        for (int k = 0; k < 3; ++k) smiths[k] = CountOf(r, M[k]);
        for (int k = 0; k < 3; ++k)
            if (smiths[k] != 1) return "technologies were not shared one to each Blacksmith";
        return "ok";
    };
    verdict = run();
    std::printf("queuesplit=%s first=%d second=%d site=%d smiths=%d/%d/%d\n", verdict, first, second, site, smiths[0],
                smiths[1], smiths[2]);
    return std::string(verdict) == "ok";
}

} // namespace Verify
