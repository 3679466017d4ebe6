// Crowds, pockets and herding: villagers sent together at a sheep kill it quickly and take food only
// from within reach; eight at one sheep share it without standing on each other or giving up; two sent
// at a deer no walk reaches give it up.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/Fighting.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/UnitService.h"
#include "sim/combat/Animals.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;

// Player 1's villagers proper (not ships or carts), in view order over Worker and Owner (and Transform).
std::vector<ECS::Entity> Villagers(const ECS::Registry& r, bool placed) {
    // The two views differ in whom they leave out: with placed set, a villager without a Transform
    // is skipped, otherwise it is listed too. Callers take the first entries as their crew, so the
    // order of this list decides who is sent.
    std::vector<ECS::Entity> out;
    auto take = [&](ECS::Entity e) {
        if (r.Get<Owner>(e).player == 1 && r.Get<Worker>(e).own_unit == -1) out.push_back(e);
    };
    if (placed)
        for (ECS::Entity e : r.View<Worker, Owner, Transform>()) take(e);
    else
        for (ECS::Entity e : r.View<Worker, Owner>()) take(e);
    return out;
}

// Starts from a limit of 1000 and keeps a candidate only when it is strictly nearer, so of two
// sheep at the same distance the one seen first wins. A sheep 1000 or more away is passed over,
// and kNull comes back when nothing qualifies.
ECS::Entity NearestSheep(const ECS::Registry& r, Vector2D from) {
    ECS::Entity sheep = ECS::kNull;
    Core::Fixed32 best = Core::Fixed32::FromInt(1000);
    for (ECS::Entity e : r.View<Transform, Identity>()) {
        if (!ECS::Animals::Herdable(r, e)) continue;
        const Core::Fixed32 d = Shore::Apart(r.Get<Transform>(e).position, from);
        if (d < best) {
            best = d;
            sheep = e;
        }
    }
    return sheep;
}

// A missing player 1 reads as no food, so callers can compare two readings without testing for the
// player.
int64_t FoodCrowds(const ECS::Registry& r) {
    const ECS::Players::Player* p = ECS::Players::Find(r, 1);
    return p ? ECS::Players::Stock(*p, Core::ResourceType::Food) : 0;
}

void GatherCrowds(ECS::Simulation& world, ECS::Entity v, ECS::Entity target) {
    Give(world, Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(target), 1});
}

// Sends the first three villagers at the sheep nearest to the first of them, then runs a fixed
// number of steps. The loop does not stop at the kill, because the reach rule and the food coming
// home are judged afterwards as well.
const char* Herding(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const std::vector<ECS::Entity> crew = Villagers(r, true);
    if (crew.size() < 3) return "no villagers";
    const ECS::Entity sheep = NearestSheep(r, r.Get<Transform>(crew[0]).position);
    if (sheep == ECS::kNull) return "no sheep";
    for (int i = 0; i < 3; ++i) GatherCrowds(world, crew[static_cast<size_t>(i)], sheep);
    // The baseline is read before the first step, so food handed in during the run shows as a rise
    // above it.
    const int64_t food = FoodCrowds(r);
    int killed = -1;
    bool home = false;
    for (int n = 0; n < 5580; ++n) {
        world.Update(ECS::kStepMs);
        // The kill is taken as the first step after which the sheep's handle is no longer valid.
        // Later steps leave the number alone, since killed is then no longer negative.
        if (killed < 0 && !r.Valid(sheep)) killed = n;
        for (int i = 0; i < 3; ++i) {
            const ECS::Entity v = crew[static_cast<size_t>(i)];
            const Worker* w = r.Valid(v) ? r.TryGet<Worker>(v) : nullptr;
            // The box below comes from the worker's current target, not from the sheep handle, so
            // the rule still applies after that handle has gone stale. State 2 with working set is
            // a villager taking food at this moment; one still walking is not measured.
            if (!w || w->state != 2 || !w->working || !r.Valid(w->target)) continue;
            ECS::Buildings::Bounds box = ECS::Combat::BoxOf(r, w->target);
            const Core::Fixed32 radius = ECS::Navigation::RadiusOf(r, v);
            // Growing the box by the villager's radius turns a distance from its centre into a gap
            // from its edge. With a radius of 0.2, a box from 10 to 11 becomes 9.8 to 11.2, so a
            // villager centred at 9.7 is 0.1 away and passes. The limit is just under 0.2 of a
            // tile.
            box.minX = box.minX - radius;
            box.minY = box.minY - radius;
            box.maxX = box.maxX + radius;
            box.maxY = box.maxY + radius;
            if (box.DistanceFrom(r.Get<Transform>(v).position).raw > 0x33333332) return "a shepherd took food from out of reach";
        }
        // Once set, this stays set, so a later fall in the stock cannot undo it.
        if (FoodCrowds(r) > food) home = true;
    }
    // The step index has to be 1240 or lower. A sheep that outlives the whole run leaves killed at
    // -1 and fails here too.
    if (killed < 0 || killed >= 1241) return "the villagers did not kill the sheep";
    if (!home) return "no food came home from the sheep";
    return "ok";
}

// Makes the crew up to eight and sends it at one sheep, then watches three things: how many work
// at once, whether a pair stays overlapped, and whether someone has gone idle by the end. A player
// who starts with more than eight has them all sent, but pairs are compared among the first eight.
const char* Crowd(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> crew = Villagers(r, false);
    if (crew.empty()) return "no villagers";
    const int32_t vm = UnitId(world, "VMBAS");
    // Newcomers appear on the first villager's own position, so they begin stacked. The loop also
    // guarantees the eight entries that the pair check indexes.
    while (crew.size() < 8) {
        const ECS::Entity e = vm < 0 ? ECS::kNull : ECS::Units::Spawn(r, vm, 1, r.Get<Transform>(crew[0]).position);
        if (!r.Valid(e)) return "no villagers";
        crew.push_back(e);
    }
    const ECS::Entity sheep = NearestSheep(r, r.Get<Transform>(crew[0]).position);
    if (sheep == ECS::kNull) return "no sheep";
    for (ECS::Entity v : crew) GatherCrowds(world, v, sheep);
    // One radius is the limit between two centres. Villagers of equal size just touch at two
    // radii, so being nearer than one means deep overlap and not mere crowding.
    const Core::Fixed32 reach = ECS::Navigation::RadiusOf(r, crew[0]);
    // Holds, for i below j, how many samples in a row found that pair too close. The other half of
    // the table stays unused.
    std::array<std::array<int, 8>, 8> pairs{};
    int most = 0;
    bool worked = false;
    for (int t = 0; t < 2480; ++t) {
        world.Update(ECS::kStepMs);
        int atWork = 0;
        for (ECS::Entity v : crew)
            if (const Worker* w = r.TryGet<Worker>(v); w && w->working) ++atWork;
        worked = worked || atWork > 0;
        most = atWork > most ? atWork : most;
        // Samples are taken every 62 steps, and not before someone has worked, so the stacked
        // start and the walk over are not held against the crew.
        if (!worked || t % 62 != 0) continue;
        for (size_t i = 0; i < 8; ++i)
            for (size_t j = i + 1; j < 8; ++j) {
                const Transform* a = r.TryGet<Transform>(crew[i]);
                const Transform* b = r.TryGet<Transform>(crew[j]);
                const bool close = a && b && Shore::Apart(a->position, b->position) < reach;
                // One sample apart resets the count. Close at steps 620 and 682 but apart at 744
                // goes 1, 2, 0 and passes; close at all three reaches 3 and fails. A villager
                // without a Transform counts as apart.
                pairs[i][j] = close ? pairs[i][j] + 1 : 0;
                if (pairs[i][j] >= 3) return "two villagers at one sheep stayed over each other";
            }
    }
    // This is the peak number working in the same step, so at least three must have been at it
    // together, not one after another.
    if (most <= 2) return "too few villagers got to work on the sheep";
    // Waiting for room is allowed, but state 0 means the villager dropped the job. One that no
    // longer has a Worker is skipped.
    for (ECS::Entity v : crew)
        if (const Worker* w = r.TryGet<Worker>(v); w && w->state == 0)
            return "a villager with no room at the sheep gave up rather than stand by";
    return "ok";
}

// Finds a deer whose map region differs from the villagers' own, sends two villagers at it and
// expects both to be idle and without that target at the end.
const char* Pocket(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> crew = Villagers(r, false);
    if (crew.size() < 2) return "no villagers";
    crew.resize(2);
    const Transform* t = r.TryGet<Transform>(crew[0]);
    if (!t) return "no villagers";
    const int home = Pathfinding::RegionAt(world.grid, TileOf(t->position.x), TileOf(t->position.y), 0);
    const int32_t deerUnit = UnitId(world, "DEERX");
    ECS::Entity deer = ECS::kNull;
    for (ECS::Entity e : r.View<Identity, Transform, Resource>()) {
        // The test for a negative deerUnit keeps a failed name lookup from matching an entity
        // whose unit is also negative.
        if (r.Get<Identity>(e).unit != deerUnit || deerUnit < 0) continue;
        const Vector2D p = r.Get<Transform>(e).position;
        const int region = Pathfinding::RegionAt(world.grid, TileOf(p.x), TileOf(p.y), 0);
        // A negative region is no region at all, so such a deer is not used as proof of being cut
        // off. The first match in view order is taken, not the nearest.
        if (region >= 0 && region != home) {
            deer = e;
            break;
        }
    }
    // A map without such a deer fails the check, so the rule cannot pass untested.
    if (deer == ECS::kNull) return "no deer out of reach on the map";
    for (ECS::Entity v : crew) GatherCrowds(world, v, deer);
    for (int step = 0; step < 2480; ++step) world.Update(ECS::kStepMs);
    for (ECS::Entity v : crew) {
        const Worker* w = r.TryGet<Worker>(v);
        // Both conditions matter: an idle villager that still holds the deer as its target has not
        // let go of it.
        if (!w || w->state != 0 || w->target == deer) return "a villager sent at a deer no walk reaches did not give it up";
    }
    return "ok";
}

template <const char* (*Check)(ECS::Simulation&)>
bool RunCrowds(const char* name) {
    // Each check gets a world of its own, so nothing one does to the map or the units carries over
    // to the next. One step runs before the check looks at the world, and if the game does not
    // start the first message stands.
    auto world = std::make_unique<ECS::Simulation>();
    const char* message = "the world did not start";
    if (StartGame(*world, Core::DefaultSetup())) {
        world->Update(ECS::kStepMs);
        message = Check(*world);
    }
    std::printf("%s=%s\n", name, message);
    // The comparison through string_view is by text; comparing the two pointers would depend on
    // where the literals are stored.
    return message == std::string_view("ok");
}

} // namespace

bool CheckHerding() { return RunCrowds<Herding>("herding"); }
bool CheckCrowd() { return RunCrowds<Crowd>("crowd"); }
bool CheckPocket() { return RunCrowds<Pocket>("pocket"); }

} // namespace Verify
