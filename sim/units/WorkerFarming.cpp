/*
 * Lets a farmer hold a field and wander over it while gathering. FieldApproach leads the worker to
 * a spot picked by FieldSpot and starts the gathering there; from then on FarmWalk moves it to a
 * new spot for each unit gathered while standing. FarmTaken tells whether another worker holds the
 * field, judged by that worker's target, state and on_field flag.
 */
#include "sim/units/WorkerPass.h"

#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"
#include "sim/units/Resources.h"

namespace ECS::Systems::WorkerDetail {

// ---- Farm fields ----

bool OnField(const Registry& registry, Entity e) {
    if (!registry.Valid(e) || !registry.Has<Components::Identity, Components::Building, Components::Resource>(e)) return false;
    const Core::Rules::UnitRules* global = ECS::Data::Of(registry).Unit(registry.Get<Components::Identity>(e).unit);
    Core::TerrainType ground{};
    return global && global->unit_class == kFieldClass && Buildings::FoundationGround(ECS::Data::Of(registry), *global, ground);
}

namespace {

// Unsigned arithmetic wraps, so the result depends on the input alone; zero stays zero.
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
    // Division rounds towards zero, so a negative product with a remainder is one too high: -1 /
    // 65536 gives 0 and becomes -1.
    if (p % 65536 != 0 && p < 0) --q;
    return Fixed32::FromRaw(static_cast<int64_t>(q));
}

} // namespace

Vector2D FieldSpot(const Registry& registry, Entity field, Entity worker, uint32_t n) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(field);
    const Buildings::Bounds b = Buildings::FootprintBounds(ECS::Data::Of(registry), t ? t->position : Vector2D{}, UnitOf(registry, field));
    const uint64_t key = (static_cast<uint64_t>(RawOf(worker)) << 32) | RawOf(field);
    // The same worker, field and number n give the same spot each time, so a spot needs no stored
    // random state. Counting n up moves the worker on.
    const uint64_t h = Mix(key ^ (static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull));
    const Fixed32 width = b.maxX - b.minX, height = b.maxY - b.minY;
    // The low 16 bits of the hash choose the place across and the next 16 the place down, as a
    // fraction below 1: 0x8000 is halfway. A field narrower than the margins gets no offset.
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
        // With lowerOnly set, only workers with a lower raw id count, so of two on one field
        // exactly one yields.
        if (other == e || (lowerOnly && RawOf(other) >= RawOf(e))) continue;
        const Worker& o = workers->Get(other);
        if (o.target != field) continue;
        if (o.state == kGathering || o.state == kCarrying) return true;
        // A farmer coming back from a delivery keeps its field through on_field; one on its first
        // way there does not hold it yet.
        if (o.state == kGoing && o.on_field && o.field == field) return true;
    }
    return false;
}

void Pass::FieldApproach(Entity e) {
    Worker& w = W(e);
    // A new field clears on_field, or the worker would seem to hold it before arriving.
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

void Pass::FarmWalk(Entity e, Fixed32 gain, bool walked) {
    Worker& w = W(e);
    if (walked || !OnField(registry, w.target)) return;
    // Only gain from steps spent standing counts. With 0.3 a step the sums are 0.3, 0.6 and 0.9,
    // and the fourth step moves the worker on; the excess is dropped.
    if (gain + w.field_walk < kOne) {
        w.field_walk += gain;
        return;
    }
    w.field_walk = Fixed32{};
    ++w.field_spots;
    w.field_spot = FieldSpot(registry, w.target, e, w.field_spots);
    const Vector2D p = registry.Get<Components::Transform>(e).position;
    // A route that fails does not change the state, so the farmer goes on gathering.
    SetPath(registry, e, Navigation::Route(registry, grid, e, p, w.field_spot, kNull, Fixed32{}));
}

} // namespace ECS::Systems::WorkerDetail
