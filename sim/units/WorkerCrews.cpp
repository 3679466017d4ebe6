/*
 * Keeps track of which workers share a target and finds each of them a place to stand there.
 * BeginCrews lists the workers by crew key for the pass, TurnTaken adds those whose key changed
 * during it, and EachMate reads both lists. ApproachGround uses the mates' places and the standing
 * traffic to answer whether a worker is at work, walking, waiting or unable to get there. Count
 * and CountAt supply the crew sizes that building and repairing divide by. The lists live in the
 * shared scratch s, so BeginCrews has to run before the others rely on them.
 */
#include "sim/units/WorkerPass.h"

#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/map/Grid.h"
#include "sim/map/StandingSpots.h"

#include <algorithm>

namespace ECS::Systems::WorkerDetail {

// ---- Crews ----

int32_t Pass::CountAt(const std::vector<std::pair<uint32_t, int32_t>>& counts, Entity site) const {
    // Pairing the id with INT32_MIN finds the first entry for the site whatever its count. The
    // answer is at least 1, because a worker that arrived after the count was made still works
    // there, and callers divide by it.
    const auto it = std::lower_bound(counts.begin(), counts.end(), std::make_pair(RawOf(site), INT32_MIN));
    return it != counts.end() && it->first == RawOf(site) ? std::max(it->second, 1) : 1;
}

// Tallies the working members of s.order in the given state by site. Sorting brings equal sites
// together so they can be merged in place: sites 7, 9, 7 become (7, 2) and (9, 1), in the order
// CountAt searches.
void Pass::Count(std::vector<std::pair<uint32_t, int32_t>>& counts, uint8_t state) {
    counts.clear();
    for (Entity e : s.order) {
        const Worker& w = W(e);
        if (w.state == state && w.working) counts.emplace_back(RawOf(w.site), 1);
    }
    std::sort(counts.begin(), counts.end());
    size_t out = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (out > 0 && counts[out - 1].first == counts[i].first) ++counts[out - 1].second;
        else counts[out++] = counts[i];
    }
    counts.resize(out);
}

void Pass::BeginCrews() {
    s.order.clear();
    for (Entity e : registry.View<Worker, Components::Transform>()) s.order.push_back(e);
    for (Entity e : s.order) {
        const uint32_t key = KeyOf(W(e));
        s.crews.emplace_back(key, e);
        const size_t index = IndexOf(e);
        if (index >= s.records.size()) s.records.resize(index + 1);
        // The record holds the key under which the worker was filed. The pass number tells it from
        // a record left by an earlier pass, and the entity from another one at the same index.
        s.records[index] = {e, key, s.pass};
    }
    // EachMate finds a crew by binary search, so the list must be sorted by key.
    std::stable_sort(s.crews.begin(), s.crews.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    s.crewsNow = true;
}

// Files a worker again when its key no longer matches its record, or when it has no record from
// this pass. Its old entry in s.crews stays, and EachMate skips it by comparing the current key.
void Pass::TurnTaken(Entity e) {
    if (!registry.Valid(e) || !registry.Has<Worker>(e)) return;
    const uint32_t key = KeyOf(W(e));
    const size_t index = IndexOf(e);
    if (index < s.records.size()) {
        const Scratch::Record& r = s.records[index];
        if (r.entity == e && r.key == key && r.pass == s.pass) return;
    }
    s.changes.emplace_back(key, e);
}

template <class Fn>
void Pass::EachMate(Entity e, uint32_t key, Fn&& fn) {
    auto visit = [&](Entity mate) {
        if (mate == e || !registry.Valid(mate) || !registry.Has<Worker, Components::Transform>(mate)) return;
        if (KeyOf(W(mate)) != key) return;
        fn(mate);
    };
    auto it = std::lower_bound(s.crews.begin(), s.crews.end(), key, [](const auto& p, uint32_t k) { return p.first < k; });
    for (; it != s.crews.end() && it->first == key; ++it) visit(it->second);
    for (size_t i = 0; i < s.changes.size(); ++i)
        if (s.changes[i].first == key) visit(s.changes[i].second);
}

// ---- Approach ----

int Pass::ApproachGround(Entity e, Vector2D p, Entity t, const Buildings::Bounds& box, Fixed32 reach, bool crews) {
    // Reach is measured from the edge of the worker's body, while spacing is the distance between
    // the centres of two bodies that just touch.
    const Fixed32 radius = Navigation::RadiusOf(registry, e);
    const Fixed32 spacing = radius + radius;
    const bool inReach = Grown(box, radius).DistanceFrom(p) <= reach + kReachSlack;
    s.taken.clear();
    bool crowded = false;
    if (crews) {
        EachMate(e, KeyOf(W(e)), [&](Entity mate) {
            const Vector2D at = registry.Get<Components::Transform>(mate).position;
            if (W(mate).working) {
                const Fixed32 d = Distance(at, p);
                // Crowded means a working mate nearer than one radius: with a radius of 0.2 the
                // spacing is 0.4, and a mate 0.15 away gives 0.3, which is less.
                if (d + d < spacing) crowded = true;
                s.taken.push_back(at);
                return;
            }
            const Components::Path* path = registry.TryGet<Components::Path>(mate);
            // A mate on its way claims the place it is heading for, so two workers do not choose
            // the same spot.
            if (path && path->next < path->waypoints.size())
                s.taken.push_back(path->destinationSet ? path->destination : path->waypoints.back());
            else s.taken.push_back(at);
        });
    }
    // Taken before other bodies are added, so a route that fails below can be put down to mates or
    // to the ground itself.
    const size_t crewSpots = s.taken.size();
    if (inReach && (!crews || !crowded)) return kAtWork;
    if (Walking(registry, e)) return kWalking;

    // s.room runs parallel to s.taken, one clearance for each place, so the two must grow
    // together.
    s.room.assign(s.taken.size(), spacing);
    const Navigation::Traffic* traffic = Navigation::TrafficOf(registry);
    if (crews && traffic && traffic->width > 0 && traffic->height > 0) {
        const Buildings::Bounds near = Grown(box, reach + radius + spacing + spacing + spacing);
        const int left = std::max(Components::TileOf(near.minX), 0);
        const int right = std::min(Components::TileOf(near.maxX), traffic->width - 1);
        const int top = std::max(Components::TileOf(near.minY), 0);
        const int bottom = std::min(Components::TileOf(near.maxY), traffic->height - 1);
        for (int row = top; row <= bottom && left <= right; ++row) {
            const size_t base = static_cast<size_t>(row) * static_cast<size_t>(traffic->width);
            // Bodies are stored cell by cell along a row, so one index range covers the row from
            // left to right. Cells reach past the searched box, hence the position check on each
            // body.
            const int begin = traffic->first[base + static_cast<size_t>(left)];
            const int end = traffic->first[base + static_cast<size_t>(right) + 1];
            for (int i = begin; i < end; ++i) {
                const Navigation::Body& b = traffic->bodies[static_cast<size_t>(i)];
                if (b.entity == e || b.entity == t || b.moving) continue;
                if (b.position.x < near.minX || b.position.x > near.maxX || b.position.y < near.minY ||
                    b.position.y > near.maxY)
                    continue;
                s.taken.push_back(b.position);
                s.room.push_back(std::max(spacing, radius + b.radius));
            }
        }
    }

    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    request.from = p;
    request.reach = radius + reach;
    request.spacing = spacing;
    // The request points into s.taken and s.room, which must stay unchanged until the second
    // search is done.
    request.taken = s.taken.empty() ? nullptr : s.taken.data();
    request.takenCount = s.taken.size();
    request.clearances = s.room.empty() ? nullptr : s.room.data();
    request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
    const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
    if (spot.found) {
        Components::Path route;
        if (!inReach) {
            route = Navigation::Route(registry, grid, e, p, spot.spot, t, reach);
        } else {
            // The worker already reaches its target and is only crowded: a better spot less than a
            // radius away is not worth a walk, so it works where it stands.
            if (Distance(spot.spot, p) < radius) return kAtWork;
            route = Navigation::Route(registry, grid, e, p, spot.spot, kNull, Fixed32{});
        }
        if (SetPath(registry, e, std::move(route))) return kWalking;
        return crewSpots == 0 ? kUnreachable : WaitOrGiveUp(e);
    }
    // With no spot found and no crowd to blame, waiting would not help.
    if (!spot.crowded) return inReach ? kAtWork : kUnreachable;
    // All places are taken, so the worker queues one body width further out. It waits even while
    // walking there, and the next call looks for a place at the target again.
    request.reach = request.reach + spacing;
    const Pathfinding::StandingSpot wider = Pathfinding::FindStandingSpot(grid, request);
    if (wider.found && Distance(wider.spot, p) >= radius &&
        !SetPath(registry, e, Navigation::Route(registry, grid, e, p, wider.spot, kNull, Fixed32{})))
        return WaitOrGiveUp(e);
    return kWait;
}

// A search that found no way while mates work the target: they may stand in the way and move on, so the
// worker waits, but each such search counts as a failed approach and past the limit the target is given
// up. Without the count a spot no search reaches was searched for again every step for the rest of a game.
int Pass::WaitOrGiveUp(Entity e) {
    Worker& w = W(e);
    return ++w.approach_failures > kMostApproachFailures ? kUnreachable : kWait;
}

} // namespace ECS::Systems::WorkerDetail
