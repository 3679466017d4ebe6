/*
 * Condenses the simulation state into one 64-bit number, so that two worlds can be compared by it.
 * Of feeds a running Hash with the entities that have an Identity, then players, market prices and
 * cheat toggles. The result depends on the order of feeding, so entities are first sorted by raw
 * identifier, and adding or moving a feed changes the digest.
 */
#include "sim/world/Digest.h"

#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Players.h"
#include "sim/units/Market.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ECS::Digest {

namespace {

// Takes each value as eight bytes, lowest first by shifting, so the machine's byte order has no
// effect. Each byte is xored in before the multiply, as in FNV-1a.
struct Hash {
    uint64_t value = kStart;
    void Feed(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= kPrime;
        }
    }
    void Unsigned(uint64_t v) { Feed(v); }
    // Sign extension makes -1 feed eight 0xFF bytes.
    void Signed(int32_t v) { Feed(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Raw(Core::Fixed32 v) { Feed(static_cast<uint64_t>(v.raw)); }
};

// Ascending raw identifiers, by a radix sort a byte at a time (stable, so a byte all entities share is
// skipped): the checks take the digest every tick, and a comparison sort of every entity was a third
// of its cost.
void SortByRaw(std::vector<Entity>& order) {
    std::vector<Entity> other(order.size());
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        std::array<size_t, 257> start{};
        for (Entity e : order) ++start[((RawOf(e) >> shift) & 0xFF) + 1];
        // One bucket holding everything means this byte cannot change the order. An empty list
        // also stops here, since its size 0 matches the zero counts.
        if (std::find(start.begin(), start.end(), order.size()) != start.end()) continue;
        // Counts sit one place up, so the sums give each byte value its first index: bytes 2, 1, 2
        // give start[1] = 0 and start[2] = 1, and the two 2s land at 1 and 2 in their old order.
        for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        for (Entity e : order) other[start[(RawOf(e) >> shift) & 0xFF]++] = e;
        order.swap(other);
    }
}

} // namespace

uint64_t Of(const Registry& registry) {
    Hash h;

    if (const Storage<Components::Identity>* ids = registry.FindStorage<Components::Identity>()) {
        std::vector<Entity> order(ids->Entities().begin(), ids->Entities().end());
        SortByRaw(order);
        const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
        const Storage<Components::Health>* healths = registry.FindStorage<Components::Health>();
        const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
        for (Entity e : order) {
            h.Unsigned(RawOf(e));
            h.Signed(ids->Get(e).unit);
            // A component the entity lacks feeds nothing.
            if (const Components::Transform* t = transforms ? transforms->TryGet(e) : nullptr) {
                h.Raw(t->position.x);
                h.Raw(t->position.y);
            }
            if (const Components::Health* hp = healths ? healths->TryGet(e) : nullptr) h.Signed(hp->hitPoints);
            if (const Components::Owner* o = owners ? owners->TryGet(e) : nullptr) h.Unsigned(o->player);
        }
    }

    for (uint8_t p = 0; p < Core::kMaxPlayers; ++p) {
        const Players::Player* player = Players::Find(registry, p);
        if (!player) continue;
        for (int slot = 0; slot < 4; ++slot) h.Raw(Players::Resource(*player, slot));
        // Covers every slot, absent players and p itself included.
        for (uint8_t q = 0; q < Core::kMaxPlayers; ++q) h.Unsigned(Diplomacy::StanceOf(registry, p, q));
        h.Unsigned(Diplomacy::AlliedVictory(registry, p) ? 1 : 0);
    }

    // Absent prices or toggles are fed as their defaults, so creating them unchanged leaves the
    // digest the same.
    const Market::Prices* prices = registry.Ctx().Find<Market::Prices>();
    for (int32_t price : prices ? prices->prices : Market::Prices{}.prices) h.Signed(price);

    const Cheats::Toggles* toggles = registry.Ctx().Find<Cheats::Toggles>();
    const Cheats::Toggles cheats = toggles ? *toggles : Cheats::Toggles{};
    h.Unsigned(cheats.instantBuild);
    h.Unsigned(cheats.commandNature);

    return h.value;
}

} // namespace ECS::Digest
