#include "sim/units/Workers.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/FixedMath.h"
#include "core/RuleTables.h"
#include "sim/Cheats.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/map/StandingSpots.h"
#include "sim/movement/Turning.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Felling.h"
#include "sim/units/Mortality.h"
#include "sim/units/Repairs.h"
#include "sim/units/Resources.h"
#include "sim/units/Villagers.h"

#include <algorithm>

namespace ECS::Systems {

namespace {

using Components::Vector2D;
using Components::VillagerJob;
using Components::Worker;
using Core::Fixed32;
using WorkerSystem::Scratch;

constexpr uint8_t kIdle = 0, kGoing = 1, kGathering = 2, kCarrying = 3, kBuilding = 4, kRepairing = 5;
constexpr int32_t kGatherTask = 5, kHuntTask = 110;
constexpr int32_t kFieldClass = 49;
constexpr int kStep = 16;
constexpr int kGatheredBase = 166;

constexpr Fixed32 kNoSkip = Fixed32::FromInt(-1);
constexpr Fixed32 kOne = Fixed32::FromInt(1);
constexpr Fixed32 kHalf = Fixed32::FromRaw(0x80000000ll);
constexpr Fixed32 kReachSlack = Fixed32::FromRaw(214748364);     // 0.05
constexpr Fixed32 kDefaultWorkRange = Fixed32::FromRaw(429496729);  // 0.1
constexpr Fixed32 kUnruledGain = Fixed32::FromRaw(68719476);     // one unit a second
constexpr Fixed32 kFieldMargin = Fixed32::FromRaw(1288490188);   // 0.3
constexpr Fixed32 kFieldMargins = Fixed32::FromRaw(2576980376);  // 0.6
constexpr Fixed32 kFourTiles = Fixed32::FromInt(4);
constexpr int32_t kMostApproachFailures = 40;
constexpr int64_t kNearFoundation = 89;                        // squared tiles

enum Approach : int { kAtWork = 0, kWalking = 1, kWait = 2, kUnreachable = 3 };

// ---- Small questions ----

uint32_t KeyOf(const Worker& w) {
    if (w.state == kCarrying) return RawOf(w.drop_site);
    if (w.state == kBuilding || w.state == kRepairing) return RawOf(w.site);
    return RawOf(w.target);
}

int32_t FloorTile(Fixed32 v) { return static_cast<int32_t>(v.raw >> 32); }

Buildings::Bounds Grown(Buildings::Bounds b, Fixed32 by) { return {b.minX - by, b.minY - by, b.maxX + by, b.maxY + by}; }
Buildings::Bounds PointBox(Vector2D p) { return {p.x, p.y, p.x, p.y}; }

bool SetPath(Registry& registry, Entity e, Components::Path&& path) {
    if (path.waypoints.empty()) return false;
    registry.EmplaceOrReplace<Components::Path>(e, std::move(path));
    return true;
}

int32_t Tasks(const Core::Rules::UnitRules& rules) { return std::clamp<int32_t>(rules.task_count, 0, Core::Rules::kMaxTasks); }

// A gather or hunt task names a target unit by its id, or, without one, by the class of its global rules.
bool Names(const ECS::Data& data, const Core::Rules::UnitTask& task, int32_t unit) {
    if (task.UnitID >= 0) return task.UnitID == unit;
    if (task.ClassID < 0) return false;
    const Core::Rules::UnitRules* global = data.Unit(unit);
    return global && global->unit_class == task.ClassID;
}

bool GathersOrHunts(const Core::Rules::UnitTask& task) {
    return task.ActionType == kGatherTask || task.ActionType == kHuntTask;
}

const Core::Rules::UnitRules* GathererRules(const Registry& registry, Entity e, const Worker& w) {
    int32_t unit = -1;
    if (w.own_unit >= 0) {
        unit = UnitOf(registry, e);
    } else {
        const Components::Animation* animation = registry.TryGet<Components::Animation>(e);
        const bool female = animation && animation->female != 0;
        unit = Villagers::UnitId(ECS::Data::Of(registry), Villagers::JobOf(w.state, w.kind, w.job), female);
    }
    return Players::UnitOf(registry, Players::RulesPlayer(registry, e), unit);
}

void TakeUp(const Registry& registry, Worker& w, Entity target) {
    w.target = target;
    if (!registry.Valid(target)) return;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w.target_position = t->position;
    if (w.own_unit < 0) {
        bool hunted = false;
        w.job = static_cast<uint8_t>(Villagers::JobForTarget(registry, target, hunted));
    }
}

// ---- Farm fields ----

bool OnField(const Registry& registry, Entity e) {
    if (!registry.Valid(e) || !registry.Has<Components::Identity, Components::Building, Components::Resource>(e)) return false;
    const Core::Rules::UnitRules* global = ECS::Data::Of(registry).Unit(registry.Get<Components::Identity>(e).unit);
    Core::TerrainType ground{};
    return global && global->unit_class == kFieldClass && Buildings::FoundationGround(ECS::Data::Of(registry), *global, ground);
}

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

// Fixed-point product rounded towards minus infinity.
Fixed32 FloorProduct(Fixed32 a, int64_t numerator) {
    const __int128 p = static_cast<__int128>(a.raw) * numerator;
    __int128 q = p / 65536;
    if (p % 65536 != 0 && p < 0) --q;
    return Fixed32::FromRaw(static_cast<int64_t>(q));
}

Vector2D FieldSpot(const Registry& registry, Entity field, Entity worker, uint32_t n) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(field);
    const Buildings::Bounds b = Buildings::FootprintBounds(ECS::Data::Of(registry), t ? t->position : Vector2D{}, UnitOf(registry, field));
    const uint64_t key = (static_cast<uint64_t>(RawOf(worker)) << 32) | RawOf(field);
    const uint64_t h = Mix(key ^ (static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull));
    const Fixed32 width = b.maxX - b.minX, height = b.maxY - b.minY;
    const Fixed32 fx = width < kFieldMargins ? Fixed32{} : FloorProduct(width - kFieldMargins, static_cast<int64_t>(h & 0xFFFF));
    const Fixed32 fy =
        height < kFieldMargins ? Fixed32{} : FloorProduct(height - kFieldMargins, static_cast<int64_t>((h >> 16) & 0xFFFF));
    return {b.minX + kFieldMargin + fx, b.minY + kFieldMargin + fy};
}

bool FarmTaken(const Registry& registry, Entity e, Entity field, bool lowerOnly) {
    if (!registry.Valid(field) || !registry.Has<Components::Building, Components::Resource>(field)) return false;
    const Storage<Worker>* workers = registry.FindStorage<Worker>();
    if (!workers) return false;
    for (Entity other : *workers) {
        if (other == e || (lowerOnly && RawOf(other) >= RawOf(e))) continue;
        const Worker& o = workers->Get(other);
        if (o.target != field) continue;
        if (o.state == kGathering || o.state == kCarrying) return true;
        if (o.state == kGoing && o.on_field && o.field == field) return true;
    }
    return false;
}

// ---- The pass ----

struct Pass {
    Registry& registry;
    Physics::Grid& grid;
    Scratch& s;

    Worker& W(Entity e) { return registry.Get<Worker>(e); }

    int32_t CountAt(const std::vector<std::pair<uint32_t, int32_t>>& counts, Entity site) const {
        const auto it = std::lower_bound(counts.begin(), counts.end(), std::make_pair(RawOf(site), INT32_MIN));
        return it != counts.end() && it->first == RawOf(site) ? std::max(it->second, 1) : 1;
    }

    void Count(std::vector<std::pair<uint32_t, int32_t>>& counts, uint8_t state) {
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

    void BeginCrews() {
        s.order.clear();
        for (Entity e : registry.View<Worker, Components::Transform>()) s.order.push_back(e);
        for (Entity e : s.order) {
            const uint32_t key = KeyOf(W(e));
            s.crews.emplace_back(key, e);
            const size_t index = IndexOf(e);
            if (index >= s.records.size()) s.records.resize(index + 1);
            s.records[index] = {e, key, s.pass};
        }
        std::stable_sort(s.crews.begin(), s.crews.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        s.crewsNow = true;
    }

    void TurnTaken(Entity e) {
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
    void EachMate(Entity e, uint32_t key, Fn&& fn) {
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

    int ApproachGround(Entity e, Vector2D p, Entity t, const Buildings::Bounds& box, Fixed32 reach, bool crews) {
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
                    if (d + d < spacing) crowded = true;
                    s.taken.push_back(at);
                    return;
                }
                const Components::Path* path = registry.TryGet<Components::Path>(mate);
                if (path && path->next < path->waypoints.size())
                    s.taken.push_back(path->destinationSet ? path->destination : path->waypoints.back());
                else s.taken.push_back(at);
            });
        }
        const size_t crewSpots = s.taken.size();
        if (inReach && (!crews || !crowded)) return kAtWork;
        if (Walking(registry, e)) return kWalking;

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
                if (Distance(spot.spot, p) < radius) return kAtWork;
                route = Navigation::Route(registry, grid, e, p, spot.spot, kNull, Fixed32{});
            }
            if (!SetPath(registry, e, std::move(route))) return crewSpots == 0 ? kUnreachable : kWait;
            return kWalking;
        }
        if (!spot.crowded) return inReach ? kAtWork : kUnreachable;
        request.reach = request.reach + spacing;
        const Pathfinding::StandingSpot wider = Pathfinding::FindStandingSpot(grid, request);
        if (wider.found && Distance(wider.spot, p) >= radius)
            SetPath(registry, e, Navigation::Route(registry, grid, e, p, wider.spot, kNull, Fixed32{}));
        return kWait;
    }

    // ---- The next resource ----

    bool TouchesRegion(Entity candidate, int region, uint8_t layer) const {
        const Buildings::Bounds b = Combat::BoxOf(registry, candidate);
        const int c0 = FloorTile(b.minX + Fixed32::FromRaw(0x828F5C28ll)), c1 = FloorTile(b.maxX + Fixed32::FromRaw(0x7D70A3D8ll));
        const int r0 = FloorTile(b.minY + Fixed32::FromRaw(0x828F5C28ll)), r1 = FloorTile(b.maxY + Fixed32::FromRaw(0x7D70A3D8ll));
        for (int row = r0; row <= r1; ++row)
            if (Pathfinding::RegionAt(grid, c0 - 1, row, layer) == region || Pathfinding::RegionAt(grid, c1 + 1, row, layer) == region)
                return true;
        for (int col = c0; col <= c1; ++col)
            if (Pathfinding::RegionAt(grid, col, r0 - 1, layer) == region || Pathfinding::RegionAt(grid, col, r1 + 1, layer) == region)
                return true;
        return false;
    }

    Entity NextResource(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded) {
        const Core::Rules::UnitRules* rules = GathererRules(registry, e, w);
        if (!rules || rules->search_radius.raw <= 0) return kNull;
        const Fixed32 radius = rules->search_radius;
        const int32_t tasks = Tasks(*rules);
        const int region = Navigation::RegionOf(registry, grid, e);
        const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
        bool workedReady = false;
        Entity best = kNull;
        Fixed32 bestDistance;
        for (Entity c : registry.View<Components::Resource, Components::Transform>()) {
            if (c == excluded) continue;
            const Components::Resource& resource = registry.Get<Components::Resource>(c);
            if (resource.amount < 1) continue;
            const Vector2D at = registry.Get<Components::Transform>(c).position;
            const Fixed32 d = Distance(at, centre);
            if (d > radius) continue;
            if (best != kNull && (d > bestDistance || (d == bestDistance && RawOf(c) > RawOf(best)))) continue;
            const int32_t unit = UnitOf(registry, c);
            bool named = false;
            for (int32_t i = 0; i < tasks && !named; ++i) {
                const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
                named = task.AutoSearchTargets && GathersOrHunts(task) && unit >= 0 && Names(ECS::Data::Of(registry), task, unit);
            }
            if (!named || registry.Has<Components::Dying>(c)) continue;
            const uint8_t owner = OwnerOf(registry, c);
            if (registry.Has<Components::Owner>(c) && owner != 0 && owner != player) continue;
            if (const Components::Building* farm = registry.TryGet<Components::Building>(c)) {
                if (farm->complete != 1) continue;
                if (!workedReady) {
                    s.worked.clear();
                    for (Entity other : registry.Storage<Worker>())
                        if (other != e) s.worked.push_back(RawOf(W(other).target));
                    std::sort(s.worked.begin(), s.worked.end());
                    workedReady = true;
                }
                if (std::binary_search(s.worked.begin(), s.worked.end(), RawOf(c))) continue;
            }
            if (!Vision::Explored(registry, player, Components::TileOf(at.x), Components::TileOf(at.y))) continue;
            if (region >= 0 && !TouchesRegion(c, region, layer)) continue;
            best = c;
            bestDistance = d;
        }
        return best;
    }

    // ---- States 0, 1, 3 ----

    void Approach(Entity e) {
        Worker* w = &W(e);
        const uint8_t owner = OwnerOf(registry, e);
        if (!registry.Valid(w->target)) {
            TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, kNull));
            if (!registry.Valid(w->target)) {
                w->state = kIdle;
                return;
            }
            registry.Remove<Components::Path>(e);
        }
        if (const Components::Transform* t = registry.TryGet<Components::Transform>(w->target)) w->target_position = t->position;
        if (FarmTaken(registry, e, w->target, false)) {
            TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, w->target));
            registry.Remove<Components::Path>(e);
            if (!registry.Valid(w->target)) {
                w->state = kIdle;
                return;
            }
        }
        const Entity target = w->target;
        if (registry.Has<Components::Dying>(target)) {
            registry.Remove<Components::Path>(e);
            return;
        }
        if (Combat::Alive(registry, target) && !registry.Has<Components::Building>(target)) {
            const Components::Combat* combat = registry.TryGet<Components::Combat>(e);
            if (!combat) {
                w->state = kIdle;
                return;
            }
            if (combat->target == target) return;
            if (target == w->hunted) {
                w->target = kNull;
                w->hunted = kNull;
                w->state = kIdle;
                return;
            }
            Combat::Engage(registry, e, target, true);
            W(e).hunted = target;
            return;
        }
        if (OnField(registry, target)) {
            FieldApproach(e);
            return;
        }
        Fixed32 reach;
        if (const Core::Rules::UnitRules* rules = GathererRules(registry, e, *w)) {
            for (int32_t i = 0; i < Tasks(*rules); ++i) {
                const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
                if (GathersOrHunts(task)) reach = std::max(reach, task.WorkRange);
            }
        }
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        const int answer = ApproachGround(e, p, target, Combat::BoxOf(registry, target), reach, true);
        w = &W(e);
        if (answer == kAtWork) {
            w->working = 1;
            w->state = kGathering;
            registry.Remove<Components::Path>(e);
        } else if (answer == kUnreachable) {
            w->target = kNull;
            w->state = kIdle;
        }
    }

    void FieldApproach(Entity e) {
        Worker& w = W(e);
        if (w.field != w.target) {
            w.field = w.target;
            w.on_field = 0;
            w.field_spot = FieldSpot(registry, w.target, e, w.field_spots);
        }
        if (Walking(registry, e)) return;
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        if (Distance(p, w.field_spot) <= kHalf) {
            w.on_field = 1;
            w.working = 1;
            w.state = kGathering;
            registry.Remove<Components::Path>(e);
            return;
        }
        if (!SetPath(registry, e, Navigation::Route(registry, grid, e, p, w.field_spot, kNull, Fixed32{}))) {
            W(e).target = kNull;
            W(e).state = kIdle;
        }
    }

    void FarmWalk(Entity e, Fixed32 gain, bool walked) {
        Worker& w = W(e);
        if (walked || !OnField(registry, w.target)) return;
        if (gain + w.field_walk < kOne) {
            w.field_walk += gain;
            return;
        }
        w.field_walk = Fixed32{};
        ++w.field_spots;
        w.field_spot = FieldSpot(registry, w.target, e, w.field_spots);
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        SetPath(registry, e, Navigation::Route(registry, grid, e, p, w.field_spot, kNull, Fixed32{}));
    }

    Fixed32 Gain(const Core::Rules::UnitRules* rules, Entity target) const {
        if (!rules) return kUnruledGain;
        Fixed32 rate = kOne;
        const int32_t unit = UnitOf(registry, target);
        if (unit >= 0) {
            for (int32_t i = 0; i < Tasks(*rules); ++i) {
                const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
                if (!GathersOrHunts(task) || !Names(ECS::Data::Of(registry), task, unit)) continue;
                if (task.WorkValue1.raw > 0) rate = task.WorkValue1;
                break;
            }
        }
        if (rules->work_rate.raw > 0) rate = rate * rules->work_rate;
        const __int128 scaled = static_cast<__int128>(rate.raw) << 36;
        return Fixed32::FromRaw(static_cast<int64_t>(scaled / (static_cast<__int128>(1000) << 32)));
    }

    void Gather(Entity e) {
        Worker* w = &W(e);
        w->site = kNull;
        w->skip_distance = kNoSkip;
        w->approach_failures = 0;
        const uint8_t owner = OwnerOf(registry, e);
        const Components::Resource* held = registry.Valid(w->target) ? registry.TryGet<Components::Resource>(w->target) : nullptr;
        // A target that holds nothing any more (an animal that was eaten away) counts as gone.
        if (!held) {
            w->working = 0;
            TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, kNull));
            w->state = registry.Valid(w->target) ? kGoing : kCarrying;
            return;
        }
        const Entity target = w->target;
        if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w->target_position = t->position;
        const bool walked = Walking(registry, e);
        if (walked && OnField(registry, target)) {
            w->working = 0;
        } else {
            w->working = Turning::Toward(registry, e, w->target_position, kStep) ? 1 : 0;
            if (!w->working) return;
        }
        const Core::Rules::UnitRules* rules = GathererRules(registry, e, *w);
        if (Felling::Standing(registry, target)) {
            if (w->felling != target) {
                w->felling = target;
                w->felling_ms = rules && rules->reload.raw > 0
                                    ? static_cast<int32_t>(std::min<__int128>((static_cast<__int128>(rules->reload.raw) * 1000) >> 32, INT32_MAX)) - kStep
                                    : 2000 - kStep;
                if (w->felling_ms > 0) return;
            } else {
                w->felling_ms -= kStep;
                if (w->felling_ms > 0) return;
            }
            Felling::Fell(registry, target);
            w = &W(e);
        }
        w->felling = kNull;

        const Fixed32 gain = Gain(rules, target);
        w->gather_progress += gain;
        if (Cheats::Aegis(registry, owner)) w->gather_progress += Fixed32::FromInt(int64_t{w->capacity} * 10);
        if (w->gather_progress < kOne) {
            FarmWalk(e, gain, walked);
            return;
        }
        if (FarmTaken(registry, e, target, true)) {
            w->working = 0;
            w->gather_progress = Fixed32{};
            TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, target));
            w->state = registry.Valid(w->target) ? kGoing : kIdle;
            return;
        }
        const int64_t whole = w->gather_progress.Whole();
        w->gather_progress = Fixed32::FromRaw(w->gather_progress.raw & 0xFFFFFFFFll);
        Components::Resource& resource = registry.Get<Components::Resource>(target);
        const uint8_t kind = resource.kind < 4 ? resource.kind : 0;
        const int32_t cap = rules && rules->carry >= 1 ? rules->carry : w->capacity;
        int32_t& carried = w->carried[kind];
        const int64_t room = std::max<int64_t>(0, int64_t{cap} - carried);
        const int32_t take = static_cast<int32_t>(std::max<int64_t>(0, std::min({whole, int64_t{resource.amount}, room})));
        carried += take;
        resource.amount -= take;
        w->kind = kind;
        if (resource.amount <= 0) {
            if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w->target_position = t->position;
            Resources::Exhaust(registry, grid, target);
            w = &W(e);
            TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, target));
            if (w->carried[kind] < cap && registry.Valid(w->target)) {
                w->working = 0;
                w->state = kGoing;
            } else {
                w->state = kCarrying;
            }
            return;
        }
        if (carried < cap) FarmWalk(e, gain, walked);
        else w->state = kCarrying;
    }

    // True when some tile of the site's box grown by one tile lies in the region.
    bool SiteInRegion(const Buildings::Bounds& b, int region, uint8_t layer) const {
        const int x0 = Components::TileOf(b.minX) - 1, x1 = Components::TileOf(b.maxX) + 1;
        const int y0 = Components::TileOf(b.minY) - 1, y1 = Components::TileOf(b.maxY) + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Pathfinding::RegionAt(grid, x, y, layer) == region) return true;
        return false;
    }

    void Deliver(Entity e) {
        Worker* w = &W(e);
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        if (!registry.Valid(w->drop_site)) {
            if (w->drop_ordered) {
                w->drop_ordered = 0;
                w->state = kIdle;
                return;
            }
            const int region = Navigation::RegionOf(registry, grid, e);
            const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
            const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
            Entity best = kNull;
            Fixed32 bestDistance;
            for (Entity site : registry.View<Components::Transform, Components::Building>()) {
                const Components::Identity* id = registry.TryGet<Components::Identity>(site);
                if (!id) continue;
                int k = 0;
                while (k < 4 && !(w->carried[static_cast<size_t>(k)] > 0 &&
                                  DropSites::Accepts(ECS::Data::Of(registry), id->unit, static_cast<Core::ResourceType>(k), w->own_unit)))
                    ++k;
                if (k == 4) continue;
                const Components::Owner* siteOwner = registry.TryGet<Components::Owner>(site);
                if (!owner || !siteOwner || owner->player != siteOwner->player) continue;
                if (registry.Get<Components::Building>(site).complete != 1) continue;
                const Vector2D at = registry.Get<Components::Transform>(site).position;
                if (region >= 0 && !SiteInRegion(Buildings::FootprintBounds(ECS::Data::Of(registry), at, id->unit), region, layer)) continue;
                const Fixed32 d = Distance(p, at);
                if (d > w->skip_distance && (best == kNull || d < bestDistance)) {
                    best = site;
                    bestDistance = d;
                }
            }
            if (best == kNull) {
                w->state = kIdle;
                return;
            }
            w->drop_site = best;
        }
        const Entity site = w->drop_site;
        const Vector2D at = registry.Get<Components::Transform>(site).position;
        const int32_t siteUnit = UnitOf(registry, site);
        const Buildings::Bounds box = registry.Has<Components::Identity>(site) ? Buildings::FootprintBounds(ECS::Data::Of(registry), at, siteUnit)
                                                                               : Grown(PointBox(at), kHalf);
        const int answer = ApproachGround(e, p, site, box, Fixed32{}, false);
        w = &W(e);
        if (answer == kAtWork) {
            registry.Remove<Components::Path>(e);
            Players::Player* player =
                registry.Has<Components::Owner>(e) ? Players::Find(registry, OwnerOf(registry, e)) : nullptr;
            w->drop_site = kNull;
            const bool identified = registry.Has<Components::Identity>(site);
            if (identified) DropSites::Deposit(ECS::Data::Of(registry), siteUnit, *w, player);
            if (!w->drop_ordered) {
                if ((w->own_unit >= 0 || w->job > 1) && !registry.Valid(w->target))
                    TakeUp(registry, *w, NextResource(e, *w, OwnerOf(registry, e), w->target_position, kNull));
                w->state = registry.Valid(w->target) ? kGoing : kIdle;
                return;
            }
            if (identified && w->gather_progress.raw > 0 && w->kind < 4 &&
                DropSites::Accepts(ECS::Data::Of(registry), siteUnit, static_cast<Core::ResourceType>(w->kind), w->own_unit)) {
                if (player) {
                    const int slot = static_cast<int>(Core::Rules::CostSlotOf(static_cast<Core::ResourceType>(w->kind)));
                    Players::AddResource(*player, slot, w->gather_progress);
                    Players::AddResource(*player, slot + kGatheredBase, w->gather_progress);
                }
                w->delivered = static_cast<int32_t>(std::min<int64_t>(int64_t{w->delivered} + w->gather_progress.Whole(), INT32_MAX));
                w->gather_progress = Fixed32{};
            }
            w->drop_ordered = 0;
            w->state = kIdle;
        } else if (answer == kUnreachable) {
            w->drop_site = kNull;
            w->skip_distance = Distance(p, at);
            if (w->drop_ordered) {
                w->drop_ordered = 0;
                w->state = kIdle;
            }
        }
    }

    // ---- Building ----

    Fixed32 WorkReach(Entity e) const {
        const auto& ranges = (*ECS::Data::Of(registry).art).work_ranges;
        const auto it = ranges.find(UnitOf(registry, e));
        return it != ranges.end() && it->second.raw > 0 ? it->second : kDefaultWorkRange;
    }

    void Face(Entity e, Vector2D at) {
        Components::Sprite* sprite = registry.TryGet<Components::Sprite>(e);
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        if (sprite && !(p == at)) sprite->facing = static_cast<uint8_t>(Core::FixedMath::WorldVectorToHeading(at.x - p.x, at.y - p.y));
    }

    // The approach of a builder or repairer to its site: true once it stands at its work. A site it failed
    // to reach more than kMostApproachFailures times running is given up through giveUp.
    bool AtSite(Entity e, Entity site, const Buildings::Bounds& box, void (Pass::*giveUp)(Worker&)) {
        const Vector2D p = registry.Get<Components::Transform>(e).position;
        const int answer = ApproachGround(e, p, site, box, WorkReach(e), true);
        Worker& w = W(e);
        if (answer != kAtWork) {
            w.working = 0;
            if (answer == kUnreachable && ++w.approach_failures > kMostApproachFailures) (this->*giveUp)(w);
            return false;
        }
        w.approach_failures = 0;
        w.working = 1;
        return true;
    }

    void GoIdle(Worker& w) {
        w.site = kNull;
        w.approach_failures = 0;
        w.working = 0;
        w.state = kIdle;
    }

    void Farm(Entity e, Entity resourceEntity) {
        Worker& w = W(e);
        w.working = 0;
        w.state = 0;
        w.site = kNull;
        w.approach_failures = 0;
        w.kind = registry.Get<Components::Resource>(resourceEntity).kind;
        TakeUp(registry, w, resourceEntity);
        w.state = kGoing;
        registry.Remove<Components::Path>(e);
    }

    // Work beside a finished drop site that takes one or two kinds: the nearest resource of those kinds.
    Entity WorkBeside(Entity e, Entity site, const bool (&takes)[4]) {
        const uint8_t owner = OwnerOf(registry, e);
        const Core::Rules::UnitRules* rules =
            Players::UnitOf(registry, Players::RulesPlayer(registry, e), UnitOf(registry, e));
        const Fixed32 radius = rules && rules->search_radius.raw > 0 ? rules->search_radius : kFourTiles;
        const Buildings::Bounds box =
            Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(site).position, UnitOf(registry, site));
        Entity best = kNull;
        Fixed32 bestDistance;
        for (Entity c : registry.View<Components::Resource, Components::Transform>()) {
            const Components::Resource& r = registry.Get<Components::Resource>(c);
            if (r.amount <= 0 || r.kind >= 4 || !takes[r.kind]) continue;
            if (registry.Has<Components::Building>(c) || registry.Has<Components::Combat>(c) || registry.Has<Components::Dying>(c))
                continue;
            const Vector2D at = registry.Get<Components::Transform>(c).position;
            const Fixed32 d = box.DistanceFrom(at);
            if (d > radius) continue;
            if (best != kNull && (d > bestDistance || (d == bestDistance && RawOf(c) > RawOf(best)))) continue;
            bool hunted = false;
            const VillagerJob job = Villagers::JobForTarget(registry, c, hunted);
            if (job != VillagerJob::Forager && job != VillagerJob::GoldMiner && job != VillagerJob::Lumberjack &&
                job != VillagerJob::StoneMiner)
                continue;
            const uint8_t theirs = OwnerOf(registry, c);
            if (theirs != 0 && theirs != owner) continue;
            if (!Vision::Explored(registry, owner, Components::TileOf(at.x), Components::TileOf(at.y))) continue;
            best = c;
            bestDistance = d;
        }
        return best;
    }

    void AfterBuild(Entity e, Entity site) {
        if (registry.Valid(site) && registry.Has<Components::Building, Components::Identity, Components::Transform>(site)) {
            if (registry.Has<Components::Resource>(site)) {
                if (!FarmTaken(registry, e, site, false)) Farm(e, site);
                else GoIdle(W(e));
                return;
            }
            const int32_t unit = UnitOf(registry, site);
            bool takes[4] = {};
            int kinds = 0;
            for (int k = 0; k < 4; ++k) {
                takes[k] = DropSites::Accepts(ECS::Data::Of(registry), unit, static_cast<Core::ResourceType>(k), -1);
                kinds += takes[k] ? 1 : 0;
            }
            if (kinds == 1 || kinds == 2) {
                const Entity work = WorkBeside(e, site, takes);
                if (work != kNull) {
                    Farm(e, work);
                    return;
                }
            }
        }
        if (!registry.Valid(site) || !registry.Has<Components::Resource>(site)) {
            const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
            if (owner) {
                const Vector2D p = registry.Get<Components::Transform>(e).position;
                const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
                Entity best = kNull;
                Fixed32 bestDistance;
                for (Entity f : registry.View<Components::Building, Components::Owner, Components::Identity, Components::Transform>()) {
                    if (f == site || registry.Get<Components::Owner>(f).player != owner->player) continue;
                    const Components::Building& b = registry.Get<Components::Building>(f);
                    if (b.complete || b.progress >= kOne) continue;
                    const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(f).position,
                                                                             registry.Get<Components::Identity>(f).unit);
                    const int64_t dx = std::clamp(tx, FloorTile(box.minX + kOne), FloorTile(box.maxX)) - int64_t{tx};
                    const int64_t dy = std::clamp(ty, FloorTile(box.minY + kOne), FloorTile(box.maxY)) - int64_t{ty};
                    if (dx * dx + dy * dy > kNearFoundation) continue;
                    const Fixed32 d = box.DistanceFrom(p);
                    if (best == kNull || d < bestDistance || (d == bestDistance && RawOf(f) < RawOf(best))) {
                        best = f;
                        bestDistance = d;
                    }
                }
                if (best != kNull) {
                    Worker& w = W(e);
                    w.working = 0;
                    w.site = best;
                    w.approach_failures = 0;
                    registry.Remove<Components::Path>(e);
                    return;
                }
            }
        }
        GoIdle(W(e));
    }

    void Build(Entity e) {
        Worker* w = &W(e);
        w->skip_distance = kNoSkip;
        const Entity site = w->site;
        if (!registry.Valid(site) || !registry.Has<Components::Health, Components::Transform>(site)) {
            AfterBuild(e, kNull);
            return;
        }
        const Components::Building* building = registry.TryGet<Components::Building>(site);
        if (!building || building->complete || building->progress >= kOne) {
            AfterBuild(e, site);
            return;
        }
        const Vector2D at = registry.Get<Components::Transform>(site).position;
        const int32_t unit = UnitOf(registry, site);
        const Buildings::Bounds box =
            registry.Has<Components::Identity>(site) ? Buildings::FootprintBounds(ECS::Data::Of(registry), at, unit) : PointBox(at);
        if (!AtSite(e, site, box, &Pass::GoIdle)) return;
        w = &W(e);
        const uint8_t siteOwner = OwnerOf(registry, site);
        if (!registry.Get<Components::Building>(site).footprintHeld) {
            const int32_t begun = Buildings::Begin(registry, grid, site);
            w = &W(e);
            if (begun == 1) {
                Events::Event event;
                event.kind = Events::Kind::SiteTaken;
                event.entity = site;
                event.other = e;
                event.player = siteOwner;
                event.value = unit;
                event.position = registry.Get<Components::Transform>(e).position;
                Events::Emit(registry, event);
                GoIdle(*w);
                return;
            }
            if (begun == 2) {
                w->working = 0;
                return;
            }
        }
        Face(e, at);

        const Core::Rules::UnitRules* rules = Players::UnitOf(registry, siteOwner, unit);
        if (rules && rules->head_unit >= 0)
            if (const Core::Rules::UnitRules* head = Players::UnitOf(registry, siteOwner, rules->head_unit)) rules = head;
        const int64_t t = rules ? int64_t{std::max(1, rules->train_time)} * 1000 : 1000;
        const int64_t n = CountAt(s.builders, site);

        Components::Building& b = registry.Get<Components::Building>(site);
        const Fixed32 before = b.progress;
        if (Cheats::Aegis(registry, siteOwner)) {
            b.progress += kOne;
        } else {
            const __int128 x = ((static_cast<__int128>(n) + 2) << 32) / 3;
            b.progress += Fixed32::FromRaw(static_cast<int64_t>(x * kStep / (static_cast<__int128>(n) * t)));
        }
        if (b.progress > kOne) b.progress = kOne;
        const Fixed32 after = b.progress;
        if (before.raw == 0 && after.raw > 0) {
            Victory::Begun(registry, site);
            Events::Event event;
            event.kind = Events::Kind::ConstructionBegun;
            event.entity = site;
            event.player = siteOwner;
            event.value = unit;
            event.position = at;
            Events::Emit(registry, event);
        }
        Components::Health& health = registry.Get<Components::Health>(site);
        const Fixed32 most = Fixed32::FromInt(health.maximum);
        const int64_t gained = (after * most).Whole() - (before * most).Whole();
        health.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(int64_t{health.hitPoints} + gained, INT32_MIN, health.maximum));
        if (after >= kOne) AfterBuild(e, site);
    }

    // ---- Repairing ----

    void StopRepair(Worker& w) {
        w.site = kNull;
        w.approach_failures = 0;
        w.repair_progress = Fixed32{};
        w.working = 0;
        w.state = kIdle;
    }

    void Mend(Entity e) {
        Worker* w = &W(e);
        w->skip_distance = kNoSkip;
        const Entity site = w->site;
        if (!Repairs::CanRepair(registry, e, site)) {
            StopRepair(*w);
            return;
        }
        const Vector2D at = registry.Get<Components::Transform>(site).position;
        const int32_t unit = UnitOf(registry, site);
        const bool building = registry.Has<Components::Building>(site);
        Buildings::Bounds box = Grown(PointBox(at), kHalf);
        if (registry.Has<Components::Identity>(site)) {
            if (building) {
                box = Buildings::FootprintBounds(ECS::Data::Of(registry), at, unit);
            } else if (const Core::Rules::UnitRules* r = Players::UnitOf(registry, Players::RulesPlayer(registry, site), unit)) {
                box = {at.x - r->size_x, at.y - r->size_y, at.x + r->size_x, at.y + r->size_y};
            }
        }
        if (!AtSite(e, site, box, &Pass::StopRepair)) return;
        w = &W(e);
        Face(e, at);

        const int64_t n = CountAt(s.repairers, site);
        const uint8_t owner = OwnerOf(registry, e);
        const Core::Rules::UnitRules* repairer =
            Players::UnitOf(registry, owner, Villagers::UnitId(ECS::Data::Of(registry), VillagerJob::Repairer, false));
        const __int128 rate0 = repairer ? static_cast<__int128>(repairer->work_rate.raw) : 0;
        __int128 rate = (rate0 * (n + 1)) / 2;
        if (!building) rate >>= 2;
        rate /= n;
        w->repair_progress = Fixed32::FromRaw(static_cast<int64_t>(static_cast<__int128>(w->repair_progress.raw) + rate * kStep));
        const int64_t u = w->repair_progress.raw / (int64_t{1000} << 32);
        if (u <= 0) return;
        w->repair_progress = Fixed32::FromRaw(w->repair_progress.raw - u * (int64_t{1000} << 32));

        const uint8_t siteOwner = OwnerOf(registry, site);
        Players::Player* payer = Players::Find(registry, siteOwner);
        Components::Health& health = registry.Get<Components::Health>(site);
        Fixed32 price[4] = {};
        const Core::Rules::UnitRules* rules = unit >= 0 ? Players::UnitOf(registry, siteOwner, unit) : nullptr;
        if (rules && health.maximum > 0) {
            const int costs = std::clamp<int>(rules->cost_count, 0, Core::Rules::kMaxCosts);
            for (int i = 0; i < costs; ++i) {
                const Core::Rules::Cost& c = rules->costs[static_cast<size_t>(i)];
                if (!c.paid || c.amount <= 0 || c.resource < 0 || c.resource > 3) continue;
                price[c.resource] = Fixed32::FromRaw(static_cast<int64_t>((static_cast<__int128>(c.amount) << 32) / (2 * int64_t{health.maximum})));
            }
        }
        int64_t mended = 0;
        while (mended < u && health.hitPoints < health.maximum) {
            if (payer) {
                bool affordable = true;
                for (int slot = 0; slot < 4; ++slot)
                    if (price[slot].raw > 0 && Players::Resource(*payer, slot) < price[slot]) affordable = false;
                if (!affordable) break;
                for (int slot = 0; slot < 4; ++slot)
                    if (price[slot].raw > 0) Players::AddResource(*payer, slot, -price[slot]);
            }
            ++health.hitPoints;
            ++mended;
        }
        if (health.hitPoints >= health.maximum) {
            health.carried = Fixed32{};
            Events::Event event;
            event.kind = Events::Kind::RepairFinished;
            event.entity = site;
            event.player = siteOwner;
            event.value = -1;
            event.position = at;
            Events::Emit(registry, event);
            StopRepair(*w);
            return;
        }
        if (mended < u) StopRepair(*w);
    }

    void Step(Entity e) {
        Worker& w = W(e);
        switch (w.state) {
            case kGathering: Gather(e); return;
            case kBuilding: Build(e); return;
            case kRepairing: Mend(e); return;
            default: break;
        }
        w.working = 0;
        w.site = kNull;
        w.approach_failures = 0;
        if (w.state == kCarrying) {
            Deliver(e);
            return;
        }
        w.skip_distance = kNoSkip;
        if (w.state == kGoing) Approach(e);
    }

    void Run() {
        ++s.pass;
        s.crews.clear();
        s.changes.clear();
        BeginCrews();
        Count(s.builders, kBuilding);
        Count(s.repairers, kRepairing);
        for (size_t i = 0; i < s.order.size(); ++i) {
            const Entity e = s.order[i];
            if (!registry.Valid(e) || !registry.Has<Worker, Components::Transform>(e)) continue;
            Step(e);
            TurnTaken(e);
        }
        s.crewsNow = false;
    }
};

} // namespace

namespace WorkerSystem {

void Update(Registry& registry, Physics::Grid& grid, int) {
    Scratch* scratch = registry.Ctx().Find<Scratch>();
    if (!scratch) scratch = &registry.Ctx().Emplace<Scratch>();
    Pass{registry, grid, *scratch}.Run();
}

} // namespace WorkerSystem

} // namespace ECS::Systems
