// Routes that leave a unit's tile, set off at once and are shared: a route across the tile a body stands
// in, a hundred attackers all routed within two steps, and a hundred movers of one step sharing a search.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/CombatComponents.h"
#include "sim/UnitService.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/Searched.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {
namespace {

using ECS::Components::Path;
using ECS::Components::Transform;

// Builds a position from whole tile numbers: raw is fixed point with 32 fraction bits, so x = 3
// becomes raw 0x300000000 with no fraction.
Vector2D WholeSetOff(int x, int y) { return {Core::Fixed32{int64_t{x} << 32}, Core::Fixed32{int64_t{y} << 32}}; }

// A unit counts as routed while its Path still has a waypoint ahead. A dead unit, one without a
// Path and one whose waypoints are used up all count as not routed, so callers may pass null
// entities.
bool RoutedSetOff(const ECS::Registry& r, ECS::Entity e) {
    const Path* p = r.Valid(e) ? r.TryGet<Path>(e) : nullptr;
    return p && p->next < p->waypoints.size();
}

// The default world started, no step run; null when it did not start.
std::unique_ptr<ECS::Simulation> StartedSetOff() {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup())) return nullptr;
    return world;
}

// The first (i, j) whose 33 x 15 rectangle, columns i .. i + 32 and rows j - 15 .. j - 1, is open land.
bool FieldSetOff(const Physics::Grid& grid, int& i, int& j) {
    // The search starts at row 16 so that the block's top row, row - 15, is at least 1; a map of
    // 16 rows or fewer has no such row.
    if (grid.height <= 16) return false;
    for (int row = 16; row < grid.height; ++row) {
        int bx = 0, by = 0;
        // Each call offers a single top row, so the returned by adds nothing and j comes from the
        // loop. The last column offered, width - 34, puts the block's right edge at width - 2, one
        // short of the map's edge.
        if (OpenBlock(grid, 33, 15, row - 15, row - 15, 1, grid.width - 34, bx, by)) {
            i = bx;
            j = row;
            return true;
        }
    }
    return false;
}

// A hundred spearmen of player 1 in a 10 x 10 block in the field, each handed to `then` as it is made.
template <class Then>
std::vector<ECS::Entity> Hundred(ECS::Simulation& world, int i, int j, Then then) {
    const int32_t spearman = UnitId(world, "SPRMN");
    std::vector<ECS::Entity> out;
    // Spearman n stands at column i + 1 + n % 10 and row j - 13 + n / 10; n = 37 gives (i + 8, j -
    // 10). A spearman that could not be made is still pushed as a null entity and handed on, so
    // the list has a hundred entries and the callers' counts fall short of 100.
    for (int n = 0; n < 100; ++n) {
        const ECS::Entity e = spearman < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, spearman, 1,
                                                                             WholeSetOff(i + 1 + n % 10, j - 13 + n / 10));
        out.push_back(e);
        then(e);
    }
    return out;
}

} // namespace

// Asks the route search directly, without running a step. The reason starts as the failed start
// and is replaced as each stage is passed; null at the end means the check passed.
bool CheckStep() {
    const char* why = "the world did not start";
    size_t waypoints = 0;
    if (auto world = StartedSetOff()) {
        const Physics::Grid& grid = world->grid;
        int bx = 0, by = 0;
        if (grid.height <= 8 || !OpenBlock(grid, 5, 5, 2, grid.height - 7, 2, grid.width - 7, bx, by)) {
            why = "no open ground";
        } else {
            // The middle of the 5 x 5 block, two tiles of open ground on each side, so the body is
            // the one thing in the way.
            const int64_t i = int64_t{bx + 2} << 32, j = int64_t{by + 2} << 32;
            // In tiles, kBody is about 0.15 and kEnd about 0.45. The body is a square 0.3 wide
            // round the tile's centre, and the two ends lie at opposite corners of the same tile,
            // so the straight line between them runs through the body. An end stays 0.3 clear of
            // the body's edge on each axis.
            constexpr int64_t kBody = 0x26666658, kEnd = 0x73333308;
            const std::vector<Pathfinding::Standing> standing{
                {Core::Fixed32{i - kBody}, Core::Fixed32{j - kBody}, Core::Fixed32{i + kBody}, Core::Fixed32{j + kBody}}};
            const Pathfinding::Route route = Pathfinding::AStar::FindRoute(
                grid, {Core::Fixed32{i + kEnd}, Core::Fixed32{j + kEnd}}, {Core::Fixed32{i - kEnd}, Core::Fixed32{j - kEnd}},
                0, Core::Fixed32{0x19999990}, standing);
            waypoints = route.waypoints.size();
            why = waypoints ? nullptr : "no way across the tile a unit stands on, someone in the straight way";
        }
    }
    std::printf("step=%s waypoints=%zu\n", why ? why : "ok", waypoints);
    return !why;
}

// Counts twice: who has a route after two steps, and who stands near the enemy at the end. The
// first shows that nobody queued for a route, the second that the routes led somewhere.
bool CheckSetOff() {
    const char* why = "the world did not start";
    int routed = 0, near = 0;
    if (auto world = StartedSetOff()) {
        ECS::Registry& r = world->registry;
        int i = 0, j = 0;
        const int32_t spearman = UnitId(*world, "SPRMN");
        const bool field = FieldSetOff(world->grid, i, j);
        const ECS::Entity enemy =
            !field || spearman < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearman, 2, WholeSetOff(i + 30, j - 12));
        if (!field) why = "no open ground";
        else if (!r.Valid(enemy)) why = "the enemy could not be made";
        else {
            if (auto* c = r.TryGet<ECS::Components::Combat>(enemy)) c->stance = 3;
            // Each attack order is given as its soldier is made, so all hundred are waiting when
            // the first step runs.
            const std::vector<ECS::Entity> soldiers = Hundred(*world, i, j, [&](ECS::Entity e) {
                Give(*world, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(enemy), 1});
            });
            // The target walks too, from row j - 12 to row j - 3, so the soldiers have to follow a
            // moving enemy.
            const Vector2D away = WholeSetOff(i + 30, j - 3);
            Give(*world, Core::MoveCommand{ECS::RawOf(enemy), away.x, away.y, 2});
            // Puts the enemy back to full health after a step. Without it a hundred attackers
            // would kill it long before the end, and there would be no position left to measure
            // against.
            auto heal = [&] {
                if (auto* h = r.Valid(enemy) ? r.TryGet<ECS::Components::Health>(enemy) : nullptr) h->hitPoints = h->maximum;
            };
            Step(*world, 2);
            heal();
            // Counted before the long run: later on, soldiers who had waited their turn would have
            // routes as well and the delay would no longer show.
            for (ECS::Entity e : soldiers) routed += RoutedSetOff(r, e) ? 1 : 0;
            for (int t = 0; t < 2480; ++t) {
                world->Update(ECS::kStepMs);
                heal();
            }
            // If the enemy is gone in spite of the healing, near stays 0 and the check fails.
            if (r.Valid(enemy) && r.Has<Transform>(enemy)) {
                const Vector2D at = r.Get<Transform>(enemy).position;
                for (ECS::Entity e : soldiers) {
                    if (!r.Valid(e) || !r.Has<Transform>(e)) continue;
                    const Vector2D p = r.Get<Transform>(e).position;
                    // Raw values are subtracted as integers and only the difference becomes a
                    // float, which keeps the fraction a float would lose on a whole map position.
                    // A raw difference of 0x200000000 gives 2.0 tiles.
                    const float dx = static_cast<float>(p.x.raw - at.x.raw) * 0x1p-32f;
                    const float dy = static_cast<float>(p.y.raw - at.y.raw) * 0x1p-32f;
                    // The foremost soldiers start at column i + 10, twenty columns from the
                    // enemy's, so nobody is within eight tiles without having walked.
                    near += std::hypot(dx, dy) <= 8.0f ? 1 : 0;
                }
            }
            if (routed < 100) why = "soldiers set on one enemy waited their turn for a route rather than all setting off";
            else if (near < 100) why = "soldiers set on one enemy did not all come up to it";
            else why = nullptr;
        }
    }
    std::printf("setoff=%s routed=%d/%d near=%d\n", why ? why : "ok", routed, 100, near);
    return !why;
}

// Gives a hundred separate move orders to one goal and measures the search work of the single step
// that carries them out.
bool CheckSharedWalk() {
    const char* why = "the world did not start";
    int routed = 0;
    long long searched = 0;
    if (auto world = StartedSetOff()) {
        int i = 0, j = 0;
        if (!FieldSetOff(world->grid, i, j)) why = "no open ground";
        else {
            const std::vector<ECS::Entity> soldiers = Hundred(*world, i, j, [](ECS::Entity) {});
            Step(*world, 1);
            const Vector2D goal = WholeSetOff(i + 30, j - 5);
            for (ECS::Entity e : soldiers) Give(*world, Core::MoveCommand{ECS::RawOf(e), goal.x, goal.y, 1});
            // The counter is global and keeps what earlier steps and games added, so only the
            // difference across this one step is used.
            const int64_t before = Pathfinding::g_searched.load();
            Step(*world, 1);
            searched = static_cast<long long>(Pathfinding::g_searched.load() - before);
            for (ECS::Entity e : soldiers) routed += RoutedSetOff(world->registry, e) ? 1 : 0;
            // Routes are judged before the work: soldiers left without a route would keep the
            // count low and pass for sharing. The limit of 1500 comes to 15 a soldier.
            if (routed < 100) why = "soldiers sent to one place together did not all set off";
            else if (searched > 1500) why = "soldiers sent to one place together each searched for a route of their own";
            else why = nullptr;
        }
    }
    std::printf("sharedwalk=%s routed=%d/%d searched=%lld\n", why ? why : "ok", routed, 100, searched);
    return !why;
}

} // namespace Verify
