/*
 * Runs the animals' part of a step: birds fly from one random tile to another, grazers stray
 * around a home point, and herdable ones pass to players whose units come near. Update first
 * surveys newly made entities for grazers and birds, then moves the birds, settles ownership and
 * lets unowned grazers wander. Derive prepares the per-unit marks that spare the survey from
 * reading every entity's rules. The survey, the flights and the wandering draw from one random
 * stream kept in the registry's context, so the order of draws is part of the result. Movement
 * itself is handed over as a Path component built by Navigation.
 */
#include "sim/combat/Animals.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/FixedMath.h"
#include "core/Random.h"
#include "core/RuleTables.h"
#include "core/Tables.h"
#include "core/Threads.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/BuildingComponents.h"
#include "sim/combat/Combat.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <span>
#include <array>
#include <utility>
#include <vector>

namespace ECS::Animals {

using Components::Vector2D;
using Core::Fixed32;
using Core::Rules::UnitRules;

namespace {

// ActionType values that Lists looks for among a unit's tasks; one unit may list several of them,
// as Prey takes into account.
constexpr int32_t kGrazes = 6, kFlies = 10, kHerded = 107;
constexpr int32_t kBucket = 8;   // tiles per side of a herding bucket
constexpr int32_t kFlightLift = 216;
constexpr Fixed32 kLeash = Fixed32::FromInt(2);

// round(1024 sin(k x 22.5 degrees)); the cosine is the same four places on.
constexpr std::array<int32_t, 16> kSin = {0, 392, 724, 946, 1024, 946, 724, 392,
                                          0, -392, -724, -946, -1024, -946, -724, -392};
// Four places of 22.5 degrees make the 90 between sine and cosine, and the mask wraps the index.
// Cos(14) reads kSin[18 & 15], which is kSin[2] = 724, the cosine of 315 degrees times 1024.
constexpr int32_t Cos(int k) { return kSin[static_cast<size_t>((k + 4) & 15)]; }

const UnitRules* RulesOf(const Registry& registry, Entity e) { return ECS::Combat::DefendingRules(registry, e); }

// Holds the count from the rules data to 0 .. kMaxTasks, so that loops over a unit's tasks cannot
// run past that limit.
int32_t TaskCount(const UnitRules& r) { return std::clamp<int32_t>(r.task_count, 0, Core::Rules::kMaxTasks); }

// An entity without rules lists nothing, so callers may pass the result of RulesOf unchecked.
bool Lists(const UnitRules* r, int32_t action) {
    if (!r) return false;
    for (int32_t i = 0; i < TaskCount(*r); ++i)
        if (r->tasks[static_cast<size_t>(i)].ActionType == action) return true;
    return false;
}

// Ids below zero or past the end of the set count as not marked, which also makes an empty set
// answer no for any id.
bool InSet(const std::vector<uint8_t>& set, int32_t unit) {
    return unit >= 0 && static_cast<size_t>(unit) < set.size() && set[static_cast<size_t>(unit)];
}

// Construction hook that only raises the flag. The survey has to wait for the next Update, because
// an entity whose Identity has just been made may still lack its Transform.
void MarkUnsurveyed(Registry& registry, Entity, void*) {
    if (Unsurveyed* u = registry.Ctx().Find<Unsurveyed>()) u->flag = 1;
}

// Orders candidates by distance, then by the lower raw entity id, so the winner does not depend on
// the order in which buckets are visited. The kNull test comes first because bestD means nothing
// until a candidate has been taken.
bool Before(Fixed32 d, Entity e, Fixed32 bestD, Entity best) {
    return best == kNull || d < bestD || (d == bestD && RawOf(e) < RawOf(best));
}

// Overwrites the walking slot of the entity's animation, since a bird is drawn from that slot in
// both flight phases. A graphic outside the table leaves id and slp at -1 with no frames and one
// angle.
void ShowFlight(Registry& registry, Entity e, int32_t graphic) {
    Components::Animation* a = registry.TryGet<Components::Animation>(e);
    if (!a) return;
    constexpr size_t kWalking = 1;
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    int32_t id = -1, slp = -1, frames = 0, angles = 1;
    if (graphic >= 0 && static_cast<size_t>(graphic) < config.graphic_table.size()) {
        const Core::ArtTables::UnitGraphic& g = config.graphic_table[static_cast<size_t>(graphic)];
        id = g.slp < 0 ? -1 : graphic;
        slp = g.slp;
        frames = g.frame_count;
        angles = std::max(1, g.angle_count);
    }
    // The frame time must end up positive, so a missing graphic or a time of zero or less falls
    // back to 80 ms.
    int32_t ms = graphic >= 0 ? config.GetFrameMs(graphic, 80) : 80;
    if (ms <= 0) ms = 80;
    a->graphics[kWalking] = id;
    a->arts[kWalking] = slp;
    a->frames[kWalking] = frames;
    a->angles[kWalking] = angles;
    a->frameMs[kWalking] = ms;
    // The slot now holds other art, so the animation is asked to begin anew instead of going on
    // from a frame of the old one.
    a->restart = 1;
}

// Whether any entity the survey below walks has an id that can ever graze or fly: read from the ids'
// own storage, the other storages asked only for such ids. When none has, the survey takes nobody up.
bool AnyToTakeUp(const Registry& registry, const Data& kinds) {
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    const Storage<Components::Transform>* places = registry.FindStorage<Components::Transform>();
    if (!identities || !places) return false;
    const Storage<Components::Grazer>* grazers = registry.FindStorage<Components::Grazer>();
    const Storage<Components::Flier>* fliers = registry.FindStorage<Components::Flier>();
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    // Entities() and Values() are read by the same index: ids[i] belongs to entities[i].
    const std::span<const Entity> entities = identities->Entities();
    const std::span<const Components::Identity> ids = identities->Values();
    for (size_t i = 0; i < entities.size(); ++i) {
        if (!InSet(kinds.grazes, ids[i].unit) && !InSet(kinds.flies, ids[i].unit)) continue;
        const Entity e = entities[i];
        // These exclusions must match those of the view in TakeUpGrazing. Leaving out an entity
        // that the view would visit could end the survey early and leave that entity without its
        // component.
        if (!places->Contains(e) || (grazers && grazers->Contains(e)) || (fliers && fliers->Contains(e)) ||
            (buildings && buildings->Contains(e)))
            continue;
        return true;
    }
    return false;
}

void TakeUpGrazing(Registry& registry, Core::Random& random) {
    Unsurveyed* flag = registry.Ctx().Find<Unsurveyed>();
    // A missing flag starts at 1, so the first call surveys the entities that were made before the
    // hooks were connected.
    if (!flag) flag = &registry.Ctx().Emplace<Unsurveyed>(Unsurveyed{1});
    // Connect is idempotent, so a world that came by its context in any way ends up connected once.
    registry.OnConstruct<Components::Identity>().Connect(&MarkUnsurveyed);
    registry.OnConstruct<Components::Transform>().Connect(&MarkUnsurveyed);
    if (flag->flag != 1) return;
    // Cleared before the survey. The Grazer and Flier components added below do not raise it
    // again, because the hooks hang on Identity and Transform alone.
    flag->flag = 0;
    const Data& kinds = Data::Of(registry);
    if (!AnyToTakeUp(registry, kinds)) return;
    // Gathered first and given their components after the walk, because the view excludes the very
    // components that are added.
    std::vector<Entity> grazers, birds;
    auto view = registry.View<Components::Identity, Components::Transform>(
        Exclude<Components::Grazer, Components::Flier, Components::Building>);
    view.Each([&](Entity e, Components::Identity& id, Components::Transform&) {
        // The ids that can ever graze or fly are known from the rules; only those read the entity's rules.
        const bool grazes = InSet(kinds.grazes, id.unit), flies = InSet(kinds.flies, id.unit);
        if (!grazes && !flies) return;
        const UnitRules* r = RulesOf(registry, e);
        // The entity's own rules decide here, the marks having only narrowed the field. A unit
        // that lists both tasks becomes a grazer and not a flier.
        if (grazes && Lists(r, kGrazes)) grazers.push_back(e);
        else if (flies && Lists(r, kFlies)) birds.push_back(e);
    });
    for (Entity e : birds) {
        registry.Emplace<Components::Flier>(e);
        if (Components::Sprite* s = registry.TryGet<Components::Sprite>(e)) s->lift = kFlightLift;
    }
    for (Entity e : grazers) {
        const Vector2D home = registry.Get<Components::Transform>(e).position;
        // The first wait is 4000 to 11999 ms, drawn per animal so that a herd made together does
        // not set off together. The place where the animal was taken up becomes its home.
        const int32_t wait = 4000 + static_cast<int32_t>(random.NextInt(8000));
        registry.Emplace<Components::Grazer>(e, Components::Grazer{home, wait, 0});
    }
}

// The flights FlyBirds is about to search, foreseen on a copy of its random state (a flight to a tile
// its layer cannot reach from where the bird is taken to find no way), and searched ahead on the pool:
// a step in which many birds take off (the first of every game) does not wait on their long searches
// one after another. A flight foreseen wrongly is searched in turn as before; the routes are the same
// either way. True when a plan was made.
bool FlightsAhead(Registry& registry, const Physics::Grid& grid, Core::Random random) {
    // Searching ahead pays only with a second thread. The size test also matches FlyBirds, which
    // draws no destination on a map this small.
    if (Core::Threads::Count() < 2 || grid.width <= 2 || grid.height <= 2) return false;
    std::vector<std::pair<Entity, Vector2D>> flights;
    auto view = registry.View<Components::Flier, Components::Transform, Components::Identity>(Exclude<Components::Dying>);
    view.Each([&](Entity e, Components::Flier& f, Components::Transform& t, Components::Identity&) {
        if (!RulesOf(registry, e)) return;
        if (f.phase == 0) {
            // With a width of 100, NextInt gives 0 to 98 and the tile lies in 1 to 99. Both draws
            // must mirror FlyBirds, x before y, or each later bird's foreseen flight would be
            // wrong.
            const int32_t x = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.width - 1))) + 1;
            const int32_t y = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.height - 1))) + 1;
            const uint8_t lb = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
            const int from = Pathfinding::RegionAt(grid, Components::TileOf(t.position.x), Components::TileOf(t.position.y), lb);
            // FlyBirds leaves the phase length undrawn when no route is found, so a flight
            // expected to fail returns before that draw. A negative start region tells nothing
            // about reachability, so the region test is then skipped.
            if (!grid.Passable(lb, x, y) || (from >= 0 && Pathfinding::RegionAt(grid, x, y, lb) != from)) return;
            flights.emplace_back(e, Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)});
            // Stands for the phase length FlyBirds draws after a successful take-off; the value is
            // dropped, only the state of the copy matters.
            random.NextInt(10);
            return;
        }
        // Repeats the countdown of FlyBirds without storing it: 16 ms left becomes 0 and costs one
        // draw for the turn, while 20 ms left becomes 4 and costs none.
        if ((f.phaseMs > 0 ? f.phaseMs - 16 : f.phaseMs) <= 0) random.NextInt(10);
    });
    if (flights.size() < 2) return false;
    Navigation::SearchAhead(registry, grid, flights);
    return true;
}

void FlyBirds(Registry& registry, Physics::Grid& grid, Core::Random& random) {
    const bool ahead = FlightsAhead(registry, grid, random);
    // Drops the routes searched ahead when FlyBirds ends, by whichever way it leaves, so that none
    // outlives the step it was planned for.
    struct Forget {
        Registry& registry;
        bool on;
        ~Forget() {
            if (on) Navigation::ForgetAhead(registry);
        }
    } forget{registry, ahead};
    auto view = registry.View<Components::Flier, Components::Transform, Components::Identity>(Exclude<Components::Dying>);
    view.Each([&](Entity e, Components::Flier& f, Components::Transform& t, Components::Identity&) {
        const UnitRules* r = RulesOf(registry, e);
        if (!r) return;
        // g1 is shown in phase 1 and g2 in phase 2. The loop has no break, so the last flying task
        // listed supplies both; a negative id falls back to the standing graphic.
        int32_t g1 = -1, g2 = -1;
        for (int32_t i = 0; i < TaskCount(*r); ++i) {
            const Core::Rules::UnitTask& task = r->tasks[static_cast<size_t>(i)];
            if (task.ActionType != kFlies) continue;
            g1 = task.MovingGraphicID;
            g2 = task.ProceedingGraphicID;
        }
        if (g1 < 0) g1 = r->standing;
        if (g2 < 0) g2 = r->standing;
        if (f.phaseMs > 0) f.phaseMs -= 16;
        const bool walking = Walking(registry, e);
        // Swaps phases 1 and 2 and draws a new length of 5 to 14 whole seconds. Only the graphic
        // changes; the bird keeps its path.
        auto turn = [&] {
            f.phase = f.phase == 1 ? 2 : 1;
            f.phaseMs = (static_cast<int32_t>(random.NextInt(10)) + 5) * 1000;
            ShowFlight(registry, e, f.phase == 1 ? g1 : g2);
        };
        // Phase 0 means the bird has no destination yet. When no route is found it stays in phase
        // 0 and draws another tile on the next step.
        if (f.phase == 0) {
            if (grid.width <= 2 || grid.height <= 2) return;
            const int32_t x = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.width - 1))) + 1;
            const int32_t y = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(grid.height - 1))) + 1;
            Components::Path path = Navigation::Route(registry, grid, e, t.position,
                                                      Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, kNull, Fixed32{});
            if (path.waypoints.empty()) return;
            registry.EmplaceOrReplace<Components::Path>(e, std::move(path));
            f.phase = 1;
            f.phaseMs = (static_cast<int32_t>(random.NextInt(10)) + 5) * 1000;
            ShowFlight(registry, e, g1);
            return;
        }
        if (f.phaseMs <= 0) turn();
        // The path has run out, so the next step picks a new destination. This comes after the
        // turn, whose draw is taken even on the step of arrival, as FlightsAhead expects.
        if (!walking) {
            f.phase = 0;
            ShowFlight(registry, e, g1);
        }
    });
}

struct Claimant {
    Entity entity = kNull;
    Vector2D at;
    uint8_t owner = 0;
};

// The claimants of one step in buckets of 8 x 8 tiles, each bucket's list in claimant order; only the
// buckets some grazer of the step looks into are filled.
struct Buckets {
    int32_t w = 1, h = 1;
    std::vector<std::vector<Claimant>> cells;
    std::vector<uint8_t> wanted;
    // Places off the map fall into the border buckets: with two buckets per side, tile 19 gives 19
    // / 8 = 2 and is held to 1. Claimants and search ranges go through the same clamp, so they
    // still meet there.
    int32_t Cell(Fixed32 c, int32_t size) const {
        const int32_t tile = Components::TileOf(c);
        return tile < 0 ? 0 : std::min(tile / kBucket, size - 1);
    }
};

// The view hands each unit's place and owner over with it: most units stand in no wanted bucket, and
// looking their place up again cost as much as the walk over them.
void CollectClaimants(const Registry& registry, Buckets& b) {
    auto take = [&](Entity e, const Components::Transform& t, const Components::Owner& o) {
        const Vector2D at = t.position;
        const size_t cell = static_cast<size_t>(b.Cell(at.y, b.h) * b.w + b.Cell(at.x, b.w));
        // Needs the wanted marks set beforehand; a unit outside the wanted buckets is dropped
        // before the dearer tests below.
        if (!b.wanted[cell]) return;
        const uint8_t owner = o.player;
        // Units of owner 0 claim nothing, and neither do buildings, the dead or herdable animals,
        // so a herd cannot pull other animals over to its owner.
        if (owner == 0 || registry.Has<Components::Building>(e) || !ECS::Combat::Alive(registry, e) || Herdable(registry, e))
            return;
        b.cells[cell].push_back({e, at, owner});
    };
    registry.View<const Components::Combat, const Components::Transform, const Components::Owner>().Each(
        [&](Entity e, const Components::Combat&, const Components::Transform& t, const Components::Owner& o) { take(e, t, o); });
    // Workers that also have Combat were taken by the first view; excluding them here lists each
    // unit once.
    registry.View<const Components::Worker, const Components::Transform, const Components::Owner>(Exclude<Components::Combat>)
        .Each([&](Entity e, const Components::Worker&, const Components::Transform& t, const Components::Owner& o) {
            take(e, t, o);
        });
}

struct Grazing {
    Entity entity;
    Vector2D at;
    Fixed32 reach;             // a rival this near takes it
    Fixed32 keep;              // its owner's unit this near keeps it
    uint8_t player;
    int32_t x0, x1, y0, y1;  // the buckets it looks into
};

// Decides ownership in stages: gather the animals due, mark the buckets they look into, fill those
// with claimants, judge each animal, then apply the claims.
void Herd(Registry& registry, const Physics::Grid& grid) {
    const Events::Log* log = Events::Read(registry);
    if (!log) return;
    const uint32_t tick = static_cast<uint32_t>(log->tick);
    Buckets buckets;
    // Rounded up so that a partial bucket at the edge counts: 100 tiles need 13 buckets.
    buckets.w = std::max(1, (grid.width + kBucket - 1) / kBucket);
    buckets.h = std::max(1, (grid.height + kBucket - 1) / kBucket);
    std::vector<Grazing> due;
    auto view = registry.View<Components::Grazer, Components::Transform, Components::Owner>();
    view.Each([&](Entity e, Components::Grazer&, Components::Transform& t, Components::Owner& o) {
        // Spreads the work over eight steps by entity id. An animal with raw id 13 is judged at
        // ticks 3, 11, 19 and so on.
        if ((tick + RawOf(e)) % 8 != 0) return;
        const UnitRules* r = RulesOf(registry, e);
        if (!r || !Herdable(registry, e) || !ECS::Combat::Alive(registry, e)) return;
        const Fixed32 reach = r->los;
        // A herder that steps a few tiles off has not given its animal up.
        const Fixed32 keep = reach + reach + reach;
        const Vector2D p = t.position;
        // The bucket range spans keep and not reach, since the owner's units must be found at the
        // larger distance. With a sight of 4 tiles a rival claims within 4, while the owner holds
        // within 12.
        due.push_back({e, p, reach, keep, o.player, buckets.Cell(p.x - keep, buckets.w), buckets.Cell(p.x + keep, buckets.w),
                       buckets.Cell(p.y - keep, buckets.h), buckets.Cell(p.y + keep, buckets.h)});
    });
    if (due.empty()) return;
    const size_t cells = static_cast<size_t>(buckets.w) * static_cast<size_t>(buckets.h);
    buckets.cells.resize(cells);
    buckets.wanted.assign(cells, 0);
    for (const Grazing& g : due)
        for (int32_t by = g.y0; by <= g.y1; ++by)
            for (int32_t bx = g.x0; bx <= g.x1; ++bx) buckets.wanted[static_cast<size_t>(by * buckets.w + bx)] = 1;
    CollectClaimants(registry, buckets);
    std::vector<std::pair<Entity, uint8_t>> claimed;
    for (const Grazing& g : due) {
        Entity best = kNull;
        Fixed32 bestD;
        uint8_t bestOwner = 0;
        bool kept = false;
        for (int32_t by = g.y0; by <= g.y1 && !kept; ++by)
            for (int32_t bx = g.x0; bx <= g.x1 && !kept; ++bx)
                for (const Claimant& c : buckets.cells[static_cast<size_t>(by * buckets.w + bx)]) {
                    const Fixed32 dx = c.at.x - g.at.x, dy = c.at.y - g.at.y;
                    // A test per axis first, which spares the square root for claimants in the
                    // corners of the bucket range.
                    if (Fixed32::FromRaw(dx.raw < 0 ? -dx.raw : dx.raw) > g.keep ||
                        Fixed32::FromRaw(dy.raw < 0 ? -dy.raw : dy.raw) > g.keep)
                        continue;
                    const Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
                    if (d > g.keep) continue;
                    // One unit of the owner outweighs any rival, however near: with a sight of 4,
                    // an owner's unit 11 tiles away beats a rival at 1 tile. An animal of owner 0
                    // is never kept, as no claimant has that owner.
                    if (c.owner == g.player) {  // its owner's unit keeps it
                        kept = true;
                        break;
                    }
                    if (d > g.reach) continue;
                    if (Before(d, c.entity, bestD, best)) {
                        best = c.entity;
                        bestD = d;
                        bestOwner = c.owner;
                    }
                }
        if (!kept && best != kNull) claimed.emplace_back(g.entity, bestOwner);
    }
    // Applied only after each due animal has been judged. Claimants of the animal's own player end
    // the search, so a claim here really changes the owner.
    for (const auto& [e, owner] : claimed) {
        Components::Owner& o = registry.Get<Components::Owner>(e);
        const uint8_t old = o.player;
        o.player = owner;
        // The walk it was on belonged to its former state, so the animal stops where it changes
        // hands.
        registry.Remove<Components::Path>(e);
        Events::Event notice;
        notice.kind = Events::Kind::AnimalClaimed;
        notice.entity = e;
        notice.player = owner;
        // The former owner travels in value, which is why it is read before the new one is
        // written.
        notice.value = old;
        notice.position = registry.Get<Components::Transform>(e).position;
        Events::Emit(registry, notice);
    }
}

void Wander(Registry& registry, Physics::Grid& grid, Core::Random& random) {
    std::vector<std::pair<Entity, Vector2D>> steps;
    auto view = registry.View<Components::Grazer, Components::Transform>();
    view.Each([&](Entity e, Components::Grazer& g, Components::Transform& t) {
        // While fleeing time remains, the wander timer stands still and the animal takes no step
        // of its own.
        if (g.fleeMs > 0) {
            g.fleeMs -= 16;
            return;
        }
        // Owned animals stay where their player leaves them. Herd runs before this, so an animal
        // claimed in the same step is already held back.
        if (Walking(registry, e) || registry.Has<Components::Dying>(e) || OwnerOf(registry, e) != 0) return;
        if (const Components::Combat* c = registry.TryGet<Components::Combat>(e); c && c->state != 0) return;
        g.wanderMs -= 16;
        if (g.wanderMs >= 1) return;
        // Renewed before the walk is tried, so a blocked target costs a whole wait. At 16 ms a
        // step, 4000 to 11999 ms last 250 to 750 counted steps.
        g.wanderMs = 4000 + static_cast<int32_t>(random.NextInt(8000));
        const int k = static_cast<int>(random.NextInt(16));
        const Vector2D p = t.position;
        const Vector2D step{p.x + Fixed32::FromRaw(int64_t{Cos(k)} * 3 * (int64_t{1} << 20)),
                            p.y + Fixed32::FromRaw(int64_t{kSin[static_cast<size_t>(k)]} * 3 * (int64_t{1} << 20))};
        Vector2D target = step;
        // A step ending more than 2 tiles from home is replaced by one halfway back. With home at
        // (10, 10) and the animal at (11.8, 10), a step past x = 12 becomes a walk to (10.9, 10).
        if (Distance(step, g.home) > kLeash)
            target = {p.x + Fixed32::FromRaw((g.home.x - p.x).raw / 2), p.y + Fixed32::FromRaw((g.home.y - p.y).raw / 2)};
        steps.emplace_back(e, target);
    });
    // Routes are set after the walk over the view, in the order the steps were drawn.
    for (const auto& [e, target] : steps) WalkTo(registry, grid, e, target);
}

} // namespace

// Asks whether the id can ever graze, so it may hold for a unit whose present rules do not list
// the task.
bool MayGraze(const Data& data, int32_t unit) { return InSet(data.grazes, unit); }

bool MayFly(const Data& data, int32_t unit) { return InSet(data.flies, unit); }

bool Herdable(const Registry& registry, Entity entity) { return Lists(RulesOf(registry, entity), kHerded); }

// True for grazers without any attack that are not herded; a unit listing both the grazing and the
// herded task is not prey.
bool Prey(const Registry& registry, Entity entity) {
    const UnitRules* r = RulesOf(registry, entity);
    return r && r->attack_count <= 0 && Lists(r, kGrazes) && !Lists(r, kHerded);
}

// Leaves the entity's present path untouched when it has no place, cannot stand at the point or
// finds no route, so callers get no sign of failure.
void WalkTo(Registry& registry, Physics::Grid& grid, Entity entity, Vector2D point) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(entity);
    if (!t || !Navigation::CanStand(registry, grid, entity, point)) return;
    Components::Path path = Navigation::Route(registry, grid, entity, t->position, point, kNull, Fixed32{});
    if (!path.waypoints.empty()) registry.EmplaceOrReplace<Components::Path>(entity, std::move(path));
}

void Update(Registry& registry, Physics::Grid& grid, int) {
    Core::Random* random = registry.Ctx().Find<Core::Random>();
    if (!random) random = &registry.Ctx().Emplace<Core::Random>();
    TakeUpGrazing(registry, *random);
    FlyBirds(registry, grid, *random);
    Herd(registry, grid);
    Wander(registry, grid, *random);
}

// Needs d.rules to be set. Marks that are too wide cost only a look at the entity's rules later,
// while a missing mark would make the survey pass the entity over.
void Derive(Data& d) {
    const Core::Rules::Tables& tables = *d.rules;
    const size_t n = tables.units.size();
    d.grazes.assign(n, 0);
    d.flies.assign(n, 0);
    for (size_t u = 0; u < n; ++u) {
        const Core::Rules::UnitRules& r = tables.units[u];
        if (!r.present) continue;
        d.grazes[u] = Lists(&r, kGrazes);
        d.flies[u] = Lists(&r, kFlies);
    }
    auto in = [&](int32_t id) { return id >= 0 && static_cast<size_t>(id) < n; };
    // Carries the grazing mark from c.b to c.a until a pass adds nothing. If 7 grazes and the
    // commands are (5, 6) then (6, 7), the first pass marks 6, the second 5, and the third ends
    // the loop. Marks are never taken back, so commands that form a circle end too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Core::Rules::Effect& effect : tables.effects)
            for (const Core::Rules::EffectCommand& c : effect.commands) {
                if (c.type != 3 || !in(c.a) || !in(c.b)) continue;
                if (d.grazes[static_cast<size_t>(c.b)] && !d.grazes[static_cast<size_t>(c.a)]) {
                    d.grazes[static_cast<size_t>(c.a)] = 1;
                    grew = true;
                }
            }
    }
}

} // namespace ECS::Animals
