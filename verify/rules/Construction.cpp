// Construction: a crew raises a Town Center from the order to the rubble. Each tick the builders are
// watched: no two sent to one spot, none hammering on the tile lattice, round the far side or on top
// of another, all in the builder's art playing its work; the one called away drops the work. Then the
// building must stand with its art and ground, the crew must have worked together, nobody may be left
// in a job's pose, and the deleted building must free its ground and leave rubble.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/art/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;
namespace A = ECS::Systems::AnimationSystem;

// The standing-villager message; the result line prints it.
char fault_detail[144];

// A crew member and where it stood, in tiles, when the build order was given. The test for walking
// round the site measures against this.
struct Start {
    Entity entity;
    float x, y;
};

// Uses floor and not a cast, so the result stays at or above 0 for negatives too: -0.25 gives
// 0.75.
float Frac(float v) { return v - std::floor(v); }
// True within 0.02 of a whole or half tile: 12.51 is on the lattice, 12.30 is not. The test above
// 0.98 catches values just short of the next whole number. One axis may line up by chance, so the
// caller asks for both.
bool OnLattice(float v) {
    const float f = Frac(v);
    return f < 0.02f || f > 0.98f || std::fabs(f - 0.5f) < 0.02f;
}

// State 4 alone also covers a builder still on its way; the working flag marks the one actually at
// work.
bool Hammers(const C::Worker& w) { return w.state == 4 && w.working != 0; }

// What is carried from tick to tick: the site's centre tile, the first fault found, and the
// largest number seen hammering at once. The crew size must be filled in before the first
// BuilderTests call, as the settled test depends on it.
struct Watch {
    int sx = 0, sy = 0;
    std::vector<Start> starts;
    const char* fault = nullptr;
    int most = 0;
    bool settled = false;
    size_t crew = 0;
};

// The builder tests of one tick: the first message found, or null.
const char* BuilderTests(const ECS::Registry& r, Watch& watch) {
    // The first test compares where builders are sent, so it can catch a clash before anyone
    // arrives. The others look only at workers that are hammering.
    std::vector<Entity> pathed;
    for (Entity e : r.View<C::Path, C::Worker>()) pathed.push_back(e);
    bool same = false;
    for (size_t i = 0; i < pathed.size(); ++i)
        for (size_t j = i + 1; j < pathed.size(); ++j) {
            const C::Worker& a = r.Get<C::Worker>(pathed[i]);
            const C::Worker& b = r.Get<C::Worker>(pathed[j]);
            const C::Path& pa = r.Get<C::Path>(pathed[i]);
            const C::Path& pb = r.Get<C::Path>(pathed[j]);
            // Only two builders of the same site with a destination set are compared; a stale
            // destination from other work would say nothing about the spots given out here.
            if (a.state != 4 || b.state != 4 || a.site != b.site || !pa.destinationSet || !pb.destinationSet) continue;
            const float dx = Tiles(pa.destination.x) - Tiles(pb.destination.x);
            const float dy = Tiles(pa.destination.y) - Tiles(pb.destination.y);
            // 0.0841 is 0.29 squared, so destinations less than 0.29 of a tile apart count as one
            // spot.
            if (dx * dx + dy * dy < 0.0841f) same = true;
        }
    if (same) return "two builders sent to the same spot";

    int count = 0;
    const char* message = nullptr;
    const float cx = static_cast<float>(watch.sx), cy = static_cast<float>(watch.sy);
    for (Entity e : r.View<C::Worker, C::Transform>()) {
        const C::Worker& w = r.Get<C::Worker>(e);
        if (!Hammers(w)) continue;
        ++count;
        const C::Vector2D at = r.Get<C::Transform>(e).position;
        const float px = Tiles(at.x), py = Tiles(at.y);
        const char* place = nullptr;
        if (OnLattice(px) && OnLattice(py)) place = "builder standing on the grid";
        auto start = std::find_if(watch.starts.begin(), watch.starts.end(), [&](const Start& s) { return s.entity == e; });
        if (start != watch.starts.end()) {
            const float ax = start->x - cx, ay = start->y - cy, bx = px - cx, by = py - cy;
            const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
            // The cosine of the angle, seen from the site, between where the builder started and
            // where it stands; below -0.5 is more than 120 degrees round. From (-4, 0), standing
            // at (2, 2) gives -0.71 and fails, while (0, 2.5) gives 0 and passes. The lengths are
            // checked first to avoid dividing by zero.
            if (la > 0 && lb > 0 && (ax * bx + ay * by) / (la * lb) < -0.5f)
                place = "builder walked round to the far side of the site";
        }
        const C::Animation* an = r.TryGet<C::Animation>(e);
        const C::Sprite* sp = r.TryGet<C::Sprite>(e);
        const char* art = nullptr;
        // Each test relies on the ones before it: the component must exist before its art is read,
        // and the work art must be real and differ from idle before it is worth asking whether the
        // sprite shows it.
        if (!an || an->villagerJob != C::VillagerJob::Builder) art = "hammering without the build graphic set";
        else if (an->arts[A::kWork] < 0 || an->frames[A::kWork] < 1) art = "build set has no work animation";
        else if (an->arts[A::kWork] == an->arts[A::kIdle]) art = "work animation is the standing graphic";
        else if (an->requested != A::kWork) art = "hammering but not playing the work animation";
        else if (!sp || sp->art != an->arts[A::kWork]) art = "work animation chosen but not on the sprite";
        if (art) message = art;
        else if (place) message = place;
        else
            for (Entity o : r.View<C::Worker, C::Transform>()) {
                // Going on only with higher ids takes each pair once and keeps a builder from
                // being compared with itself.
                if (ECS::RawOf(o) <= ECS::RawOf(e)) continue;
                const C::Worker& ow = r.Get<C::Worker>(o);
                if (ow.site != w.site || !ow.working) continue;
                const C::Vector2D q = r.Get<C::Transform>(o).position;
                const float dx = Tiles(q.x) - px, dy = Tiles(q.y) - py;
                // A squared distance, so the limit is about 0.14 of a tile.
                if (dx * dx + dy * dy < 0.02f) {
                    message = "two builders stacked on one point";
                    break;
                }
            }
        if (message) break;
    }
    watch.most = std::max(watch.most, count);
    // Two may be missing, one of them the builder called away on purpose: a crew of 6 has settled
    // once 4 hammer together. The size is cast to int first, because an unsigned 1 - 2 would wrap
    // to a huge number.
    if (watch.most >= static_cast<int>(watch.crew) - 2) watch.settled = true;
    return message;
}

// Finds the completed building whose position falls on the site's centre tile. Foundations are
// passed over, so the result stays kNull until the work is done.
Entity Finished(const ECS::Registry& r, int sx, int sy) {
    for (Entity e : r.View<C::Building, C::Transform>()) {
        const C::Vector2D p = r.Get<C::Transform>(e).position;
        if (r.Get<C::Building>(e).complete && (p.x.raw >> 32) == sx && (p.y.raw >> 32) == sy) return e;
    }
    return ECS::kNull;
}

std::string Construction(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    const int32_t townUnit = UnitId(world, "RTWC1X");
    if (ECS::Players::Player* p = ECS::Players::Find(r, 1)) {
        // Makes the Town Center buildable for this player and adds wood, so that neither age nor
        // stock gets in the way of the order.
        if (townUnit >= 0 && static_cast<size_t>(townUnit) < p->units.size())
            p->units.Edit(static_cast<size_t>(townUnit)).enabled = 1;
        ECS::Players::AddStock(*p, Core::ResourceType::Wood, 1000);
    }

    std::vector<Entity> crew;
    for (Entity e : r.View<C::Worker, C::Transform, C::Owner>())
        if (r.Get<C::Owner>(e).player == 1) crew.push_back(e);
    // Sorted by id so that the front of the crew, from which the site is chosen, does not depend
    // on the order the view happens to give.
    std::sort(crew.begin(), crew.end(), [](Entity a, Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    if (crew.empty()) return "no builder";

    const C::Vector2D first = r.Get<C::Transform>(crew.front()).position;
    // Raw 32.32 values: one is a whole tile and d is 0.3. Up to three more villagers are added at
    // offsets (1.3, -0.3), (0.3, 0.7) and (1.3, 0.7) from the first, and a spot off the map or on
    // ground that cannot be walked is left out.
    const int64_t x = first.x.raw, y = first.y.raw, one = int64_t{1} << 32, d = 0x4CCCCCCC;
    if (((x + one + d) >> 32) >= 0) {
        const int64_t points[3][2] = {{x + one + d, y - d}, {x + d, y + one - d}, {x + one + d, y + one - d}};
        for (const auto& pt : points) {
            const int tx = static_cast<int>(pt[0] >> 32), ty = static_cast<int>(pt[1] >> 32);
            if (!g.OnMap(tx, ty) || !g.GetTile(tx, ty).landPassable) continue;
            const Made made = SpawnNamed(world, "VMBAS", 1, {Core::Fixed32::FromRaw(pt[0]), Core::Fixed32::FromRaw(pt[1])}, "");
            if (made) crew.push_back(made.entity);
        }
    }

    Watch watch;
    // Taken after the extra villagers were added, so the settled test counts them as well.
    watch.crew = crew.size();
    const int x0 = static_cast<int>(x >> 32), y0 = static_cast<int>(y >> 32);
    watch.sx = x0;
    watch.sy = y0;
    // The first open five by five east of the crew, in its rows; where the map has none there (wood or a
    // mine in the way), the same search west of it.
    const auto fitsAt = [&](int j) {
        if (j < 0 || y0 - 2 < 0 || j + 4 >= g.width) return false;
        for (int ty = y0 - 2; ty <= y0 + 2; ++ty)
            for (int tx = j; tx <= j + 4; ++tx)
                if (!g.OnMap(tx, ty) || !g.GetTile(tx, ty).landPassable || g.IsBlocked(tx, ty)) return false;
        return true;
    };
    bool placed = false;
    // j is the west edge and the centre lies two tiles further in, so the site is 5 to 19 tiles
    // east of the crew. The western search mirrors this at 5 to 19 tiles the other way. If neither
    // finds room, the site stays on the crew's own tile.
    for (int j = x0 + 3; j <= x0 + 17 && !placed; ++j)
        if (fitsAt(j)) {
            watch.sx = j + 2;
            placed = true;
        }
    for (int j = x0 - 7; j >= x0 - 21 && !placed; --j)
        if (fitsAt(j)) {
            watch.sx = j + 2;
            placed = true;
        }
    const int sx = watch.sx, sy = watch.sy;

    for (Entity m : crew) {
        const C::Vector2D at = r.Get<C::Transform>(m).position;
        // The position is noted before the order goes out, so it is where the builder set off
        // from.
        watch.starts.push_back({m, Tiles(at.x), Tiles(at.y)});
        Give(world, Core::BuildCommand{ECS::RawOf(m), townUnit, sx, sy, 1});
    }

    Entity called = ECS::kNull;
    const char* interruption = nullptr;
    Entity building = ECS::kNull;
    // One pass is one tick: step the world, call one builder away or watch the one already called,
    // test the builders, then look for the finished building. Gives up after 7500 ticks.
    for (int step = 1; step <= 7500 && building == ECS::kNull; ++step) {
        world.Update(ECS::kStepMs);
        if (called == ECS::kNull) {
            // The first worker found working is sent six tiles west, once only. It is looked at
            // from the next tick on, when the move has had an update to take effect, and then
            // every tick until the building is done, so going back to work would be noticed as
            // well.
            for (Entity e : r.View<C::Worker, C::Transform>())
                if (r.Get<C::Worker>(e).working) {
                    const C::Vector2D at = r.Get<C::Transform>(e).position;
                    Give(world, Core::MoveCommand{ECS::RawOf(e), at.x - Core::Fixed32::FromInt(6), at.y, 1});
                    called = e;
                    break;
                }
        } else if (!interruption && r.Valid(called)) {
            const C::Worker* w = r.TryGet<C::Worker>(called);
            const C::Animation* an = r.TryGet<C::Animation>(called);
            if (w && w->working) interruption = "interrupted builder kept working";
            else if (an && an->villagerJob == C::VillagerJob::Builder)
                interruption = "interrupted builder kept the build graphic set";
            else if (an && (an->requested == A::kAttack || an->requested == A::kWork))
                interruption = "interrupted builder plays a work or combat animation";
        }
        // Only the first fault is kept, and testing stops with it. The hammering count stops
        // growing too, which does no harm, since a fault is reported before the settled test is
        // reached.
        if (!watch.fault) watch.fault = BuilderTests(r, watch);
        building = Finished(r, sx, sy);
        // Prints where the first villager stands and what it is doing, as the bare verdict would
        // not tell a blocked path from a lost order.
        if (step == 7500 && building == ECS::kNull) {
            const C::Worker& w = r.Get<C::Worker>(crew.front());
            const C::Vector2D at = r.Get<C::Transform>(crew.front()).position;
            std::printf("  site=(%d,%d) worker=(%.2f,%.2f) state=%d has_target=%d\n", sx, sy,
                        static_cast<double>(Tiles(at.x)), static_cast<double>(Tiles(at.y)), w.state,
                        r.Valid(w.site) ? 1 : 0);
            return "never finished";
        }
    }

    // Four more ticks let the finished building and its crew take on their final state before they
    // are judged.
    for (int i = 0; i < 4; ++i) world.Update(ECS::kStepMs);
    if (!r.Valid(building) || !r.Has<C::Sprite>(building)) return "finished with no art";
    if (!g.IsBlocked(sx, sy)) return "finished but does not take its ground";

    // Stays at 99 if no worker is left. These figures are printed ahead of the verdicts below, so
    // they show up on a failed run too.
    float nearest = 99.0f;
    int within = 0;
    for (Entity e : r.View<C::Worker, C::Transform>()) {
        const C::Vector2D at = r.Get<C::Transform>(e).position;
        const float dx = Tiles(at.x) - static_cast<float>(sx), dy = Tiles(at.y) - static_cast<float>(sy);
        const float dist = std::sqrt(dx * dx + dy * dy);
        nearest = std::min(nearest, dist);
        if (dist < 6.0f) ++within;
    }
    std::printf("  builder stood %.2f tiles from the site centre, %d villagers within reach, %d hammering at once\n",
                static_cast<double>(nearest), within, watch.most);

    if (watch.fault) return watch.fault;
    if (interruption) return interruption;
    if (called == ECS::kNull) return "no builder was ever interrupted";
    if (!watch.settled) return "crew never settled around the site";

    for (Entity e : r.View<C::Worker, C::Transform>()) {
        const C::Path* path = r.TryGet<C::Path>(e);
        // A villager with waypoints still ahead is walking, so its walking pose is right and it is
        // not judged.
        if (path && path->next < path->waypoints.size()) continue;
        const C::Animation* an = r.TryGet<C::Animation>(e);
        // Anyone standing still must be in the idle animation with the plain villager's art;
        // either one left over from the job is a fault.
        if (an && an->requested == A::kIdle && an->villagerJob == C::VillagerJob::Plain) continue;
        const C::Worker& w = r.Get<C::Worker>(e);
        // The text goes into the static buffer because the pointer has to outlive this loop;
        // snprintf cuts it to the buffer's size. A villager with no Animation shows -1 for job and
        // anim.
        std::snprintf(fault_detail, sizeof fault_detail,
                      "villager left standing mid-job (job=%d anim=%d worker_state=%d working=%d)",
                      an ? static_cast<int>(an->villagerJob) : -1, an ? static_cast<int>(an->requested) : -1,
                      static_cast<int>(w.state), w.working ? 1 : 0);
        return fault_detail;
    }

    // One tick is allowed for the delete. After it the entity must be gone and the centre tile
    // open again.
    Give(world, Core::DeleteCommand{ECS::RawOf(building), 1});
    world.Update(ECS::kStepMs);
    if (r.Valid(building)) return "delete left the building standing";
    if (!g.OnMap(sx, sy) || !g.GetTile(sx, sy).landPassable || g.IsBlocked(sx, sy)) return "delete left the ground blocked";
    for (Entity e : r.View<C::Sprite, C::Transform>()) {
        const C::Vector2D p = r.Get<C::Transform>(e).position;
        // The building itself is known to be gone by now, so a sprite on the centre tile is taken
        // as its rubble.
        if ((p.x.raw >> 32) == sx && (p.y.raw >> 32) == sy) return "ok";
    }
    return "no rubble left behind";
}

} // namespace

// The verdict is a std::string, so a message from the static buffer is copied out and outlasts the
// world, which is destroyed before the line is printed.
bool CheckConstruction() {
    std::string verdict;
    {
        ECS::Simulation world;
        verdict = StartGame(world, Core::DefaultSetup()) ? Construction(world) : "no world";
    }
    std::printf("building=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
