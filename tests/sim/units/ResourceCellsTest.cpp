// The workers' next resource read from the resource cells against a walk of every resource: the same
// resource (the nearest, the lower entity of two as near) over random layouts, and after resources go,
// run dry or come while a pass goes on.
#include "UnitsWorld.h"

#include "sim/map/Regions.h"
#include "sim/sight/Vision.h"
#include "sim/units/WorkerPass.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using ECS::Systems::WorkerDetail::Pass;
using ECS::Systems::WorkerSystem::Scratch;

// A linear congruential generator whose unsigned state wraps at 32 bits, so a seed gives the same
// draws on every run. All choices share this one state: adding or dropping a draw changes every
// later choice in that world.
struct Random {
    uint32_t seed;
    int Below(int n) {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after very few steps (bit 0 merely
        // alternates), so the low eight are dropped before the remainder is taken. n must be above
        // zero, or this divides by zero.
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    }
    // Both ends are included: Between(0, 0) gives 0, which is how the layout without resources
    // stays empty.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
};

struct Layout {
    const char* what;
    int resources;   // most resources laid
    int spread;      // positions in [-spread / 4, spread + spread / 4)
    bool halves;     // half-tile positions beside whole ones
    int far;         // one resource this many tiles off (thousands: the cells give up their box), or 0
};

// One random world. The scratch lives here rather than in Compare, so what a search leaves in it
// carries over to the next Compare under the same pass number. Destroyed entities stay in the
// resources list, so code that reads their components has to check Valid first.
struct Woods : World {
    Random rng;
    std::vector<Entity> resources, workers;
    Scratch scratch;

    Woods(uint32_t seed) : World(96), rng{seed} {}

    Vector2D Somewhere(const Layout& l) {
        // For a spread of 60 the whole-tile draw runs from -15 to 75, both included, so some
        // positions have negative coordinates.
        const int lo = -l.spread / 4, hi = l.spread + l.spread / 4;
        Vector2D p = At(rng.Between(lo, hi), rng.Between(lo, hi));
        // Raw values carry 32 fraction bits, so 0x80000000 is half a tile. Only x is shifted.
        if (l.halves && rng.Below(2)) p.x = p.x + Fixed32::FromRaw(0x80000000ll);
        return p;
    }
    Entity Lay(const Layout& l) {
        // The two tables are read with the same index and must stay in step. Picks 0 to 5 use
        // them, with trees and bushes listed twice and so twice as likely as either mine; pick 6
        // is a farm.
        static constexpr int32_t kUnits[] = {kTree, kBush, kGoldMine, kStoneMine, kTree, kBush};
        static constexpr uint8_t kKinds[] = {1, 0, 3, 2, 1, 0};
        const int pick = rng.Below(7);
        Entity e = ECS::kNull;
        if (pick == 6) {
            e = ECS::Buildings::Place(r, grid, kFarm, static_cast<uint8_t>(rng.Between(1, 2)), rng.Between(2, 90),
                                      rng.Between(2, 90), rng.Below(4) != 0);
        } else {
            e = ECS::Units::Spawn(r, kUnits[pick], static_cast<uint8_t>(rng.Below(5) == 0 ? rng.Between(1, 2) : 0), Somewhere(l));
            if (e == ECS::kNull) return e;
            r.Remove<Health>(e);
            r.EmplaceOrReplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = kKinds[pick], .amount = 100});
        }
        if (e == ECS::kNull) return e;
        // Dry and dying resources still join the list, so they can also be drawn as a worker's
        // target or as the excluded entity.
        if (rng.Below(8) == 0) r.Get<ECS::Components::Resource>(e).amount = 0;
        if (rng.Below(12) == 0) r.EmplaceOrReplace<Dying>(e);
        resources.push_back(e);
        return e;
    }
    void Make(const Layout& l) {
        const int count = rng.Between(0, l.resources);
        for (int i = 0; i < count; ++i) Lay(l);
        if (l.far != 0) {
            // Placed without a random draw: far = 400 puts this tree at (400, -200), well outside
            // the spread of the others.
            const Entity e = Spawn(kTree, 0, At(l.far, -l.far / 2));
            r.Remove<Health>(e);
            r.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = 1, .amount = 100});
            resources.push_back(e);
        }
        static constexpr VillagerJob kJobs[] = {VillagerJob::Lumberjack, VillagerJob::Forager, VillagerJob::GoldMiner,
                                                VillagerJob::StoneMiner, VillagerJob::Farmer};
        // The six workers alternate between the two villager units and between players 1 and 2, so
        // the searches run for two owners.
        for (int i = 0; i < 6; ++i) {
            const Entity v = Spawn(i % 2 ? kVillagerF : kVillager, static_cast<uint8_t>(1 + i % 2), Somewhere(l));
            Worker& w = r.Get<Worker>(v);
            w.kind = 0;
            w.job = static_cast<uint8_t>(kJobs[rng.Below(5)]);
            // Some hold a farm, so the others' search passes it by.
            if (!resources.empty() && rng.Below(3) == 0) w.target = resources[static_cast<size_t>(rng.Below(static_cast<int>(resources.size())))];
            workers.push_back(v);
        }
    }
    // Both searches for every worker from a few centres; the number that found a resource.
    int Compare(const Layout& l, const std::string& when) {
        Pass pass{r, grid, scratch};
        int found = 0;
        for (Entity v : workers) {
            const Worker& w = r.Get<Worker>(v);
            const uint8_t owner = r.Get<Owner>(v).player;
            for (int k = 0; k < 4; ++k) {
                // The worker's own position comes first, then three random centres, so six workers
                // make 24 searches a call.
                const Vector2D centre = k == 0 ? r.Get<Transform>(v).position : Somewhere(l);
                const Entity excluded =
                    !resources.empty() && rng.Below(3) == 0 ? resources[static_cast<size_t>(rng.Below(static_cast<int>(resources.size())))] : ECS::kNull;
                const Entity walk = pass.NextResourceByWalk(v, w, owner, centre, excluded);
                const Entity cells = pass.NextResource(v, w, owner, centre, excluded);
                // The handles themselves must match, so a tie settled differently fails even
                // though the distance is equal.
                EXPECT_EQ(ECS::RawOf(cells), ECS::RawOf(walk)) << when << ", centre (" << centre.x.raw << ", " << centre.y.raw << ")";
                found += walk != ECS::kNull;
            }
        }
        return found;
    }
};

TEST(ResourceCellsTest, TheCellsFindWhatTheWalkFinds) {
    LoadSampleTables();
    const Layout layouts[] = {
        {"none", 0, 60, false, 0},
        {"a few", 6, 60, false, 0},
        {"woods on whole tiles (ties)", 150, 40, false, 0},
        {"woods on half tiles", 150, 90, true, 0},
        {"across a cell's edge", 40, 16, true, 0},
        {"and one 400 tiles off", 80, 60, false, 400},
        {"and one thousands of tiles off", 80, 60, false, 5000},
    };
    // Without resources a world adds nothing here. The other six layouts allow at most 6 x 12
    // seeds x 4 comparisons x 24 searches = 6912 hits.
    int found = 0;
    for (const Layout& l : layouts) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Woods woods(seed * 7919u);
            woods.Make(l);
            ECS::Vision::Setup(woods.r, 96, 96, seed % 4 == 0 ? Core::Reveal::Normal : Core::Reveal::Explored);
            Pathfinding::Prepare(woods.grid);
            const std::string what = std::string(l.what) + ", seed " + std::to_string(seed);
            // The pass number stays at 1 for the next three comparisons, so the cells have to cope
            // with changes made after they were first read.
            woods.scratch.pass = 1;
            found += woods.Compare(l, what);
            // An empty list would make the draws below call Below(0).
            if (woods.resources.empty()) continue;
            // Within the same pass: some run dry, one goes, others come.
            for (int i = 0; i < 3; ++i) {
                // The same entity can be drawn twice, so fewer than three may run dry.
                const Entity e = woods.resources[static_cast<size_t>(woods.rng.Below(static_cast<int>(woods.resources.size())))];
                if (woods.r.Valid(e) && woods.r.Has<ECS::Components::Resource>(e)) woods.r.Get<ECS::Components::Resource>(e).amount = 0;
            }
            woods.r.Destroy(woods.resources[static_cast<size_t>(woods.rng.Below(static_cast<int>(woods.resources.size())))]);
            found += woods.Compare(l, what + ", after some went");
            for (int i = 0; i < 5; ++i) woods.Lay(l);
            found += woods.Compare(l, what + ", after more came");
            // The next pass reads what moved since.
            for (Entity e : woods.resources)
                if (woods.r.Valid(e) && woods.r.Has<Transform>(e) && !woods.r.Has<Building>(e) && woods.rng.Below(4) == 0)
                    woods.r.Get<Transform>(e).position = woods.Somewhere(l);
            // Positions were written directly, without telling the cells. Only the new number
            // makes the search read them afresh, so it has to change before the next comparison.
            woods.scratch.pass = 2;
            found += woods.Compare(l, what + ", next pass, some moved");
        }
    }
    // The layouts are worth comparing only if many searches find something.
    EXPECT_GT(found, 500);
}

} // namespace
