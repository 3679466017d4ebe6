/*
 * Keeps the map's flares in a context log and times them by the notice log's tick. Setup works out
 * the lifetime for players' flares once, and Add clears out the expired ones. Between two Adds
 * expired flares stay in the list, so a reader has to ask Live of each.
 */
#include "sim/Flares.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Events.h"

#include <algorithm>
#include <climits>

namespace ECS::Flares {

void Setup(Registry& registry) {
    Log& log = registry.Ctx().Emplace<Log>();
    // The world's Data must be in the context by now; otherwise the empty Data answers and the
    // lifetime is 7000.
    log.lifetime = Lifetime(ECS::Data::Of(registry), ECS::Data::Of(registry).art->GetUnitIdByName("FLARE"));
}

const Log* Read(const Registry& registry) { return registry.Ctx().Find<Log>(); }
Log* Find(Registry& registry) { return registry.Ctx().Find<Log>(); }

bool Live(const Flare& flare, uint64_t tick) {
    // Testing the start first keeps the unsigned subtraction below from wrapping.
    if (tick < flare.start || flare.lifetime <= 0) return false;
    const uint64_t elapsed = tick - flare.start;
    // Past this many ticks no 32-bit lifetime is left; also keeps the product from overflowing.
    if (elapsed > static_cast<uint64_t>(INT32_MAX) / kTickMs) return false;
    return static_cast<int64_t>(elapsed) * kTickMs < flare.lifetime;
}

bool Add(Registry& registry, Flare flare) {
    Log* log = Find(registry);
    if (!log) return false;
    const uint64_t tick = Events::TickOf(registry);
    std::erase_if(log->flares, [tick](const Flare& f) { return !Live(f, tick); });
    flare.start = tick;
    log->flares.push_back(flare);
    return true;
}

int32_t Lifetime(const ECS::Data& data, int32_t unit) {
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    if (!rules || rules->decay.raw <= 0) return kDefaultLifetime;
    // Holds the count to the array's size, so the loop cannot read past it.
    const int count = std::clamp(rules->storage_count, 0, static_cast<int>(rules->storage.size()));
    for (int i = 0; i < count; ++i) {
        const Core::Rules::UnitStorage& s = rules->storage[i];
        if (s.resource != 12) continue;
        // The Fixed32 product and quotient, carried in 128 bits so that hostile rules cannot wrap them.
        const __int128 product = static_cast<__int128>(s.amount.raw) * 1000;
        // An amount of 14 with a decay of 2 gives 14000 / 2 = 7000 ms.
        const __int128 quotient = (product * (static_cast<__int128>(1) << 32)) / rules->decay.raw;
        const __int128 whole = quotient >> 32;
        return static_cast<int32_t>(std::clamp<__int128>(whole, INT32_MIN, INT32_MAX));
    }
    return kDefaultLifetime;
}

} // namespace ECS::Flares
