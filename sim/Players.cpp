/*
 * Builds the per-player records at the game's start and answers questions about them afterwards.
 * Setup reads the rules from ECS::Data, so that must be in the context first; it has MakePlayer
 * fill a record for each usable slot and then stores the finished Table. Lookups by player number
 * go through the table and treat an inactive record as missing, while unit rules fall back to the
 * world's. Resource access is bounded by HasSlot, so a bad slot number never reaches the vector.
 */
#include "sim/Data.h"
#include "sim/Players.h"

#include "sim/Components.h"
#include "sim/UnitComponents.h"

#include <algorithm>

namespace ECS::Players {

namespace {

// Food, wood, stone, gold (cost-slot order) by starting-resources level.
std::array<int32_t, 4> StartingStock(uint8_t level) {
    // Level 1, 0 and anything above 4 share the lowest stock.
    switch (level) {
    case 2: return {500, 500, 300, 300};
    case 3: return {1000, 1000, 700, 700};
    case 4: return {20000, 20000, 20000, 20000};
    default: return {200, 200, 200, 100};
    }
}

// The sign is tested before the cast, since -1 as size_t would be huge. StockSlot's -1 therefore
// counts as a missing slot, and its callers need no test of their own.
bool HasSlot(const Player& p, int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < p.resources.size();
}

// The stockpile slot of a type, or -1 for a type that names none.
int StockSlot(Core::ResourceType type) {
    if (static_cast<uint8_t>(type) > 3) return -1;
    return Core::Rules::SlotNumber(Core::Rules::CostSlotOf(type));
}

Player MakePlayer(const std::shared_ptr<const Core::Rules::Tables>& shared, const Core::PlayerSetup& slot,
                  uint8_t number, const Core::Rules::CivRules& civ, size_t slotCount) {
    const Core::Rules::Tables& rules = *shared;
    Player p;
    p.active = 1;
    p.player = number;
    p.civilisation = slot.civilisation;
    p.team = slot.team;

    p.resources.assign(slotCount, Core::Fixed32{});
    // Needs slotCount to be at least the civilisation's own count; Setup ensures this by taking
    // the largest over all civilisations.
    std::copy(civ.resources.begin(), civ.resources.end(), p.resources.begin());

    p.units.shared = shared;
    p.units.own.assign(rules.units.size(), -1);
    // Only the civilisation's units are enabled, whatever the file's flag says.
    std::vector<uint8_t> enabled(rules.units.size(), 0);
    // Ids outside the unit table are skipped, and an id listed twice just sets the same flag
    // again.
    for (int32_t id : civ.enabled)
        if (id >= 0 && static_cast<size_t>(id) < enabled.size()) enabled[static_cast<size_t>(id)] = 1;
    // Edit is called only where the flag differs, so a row that already agrees stays shared
    // instead of being copied for each player.
    for (size_t u = 0; u < enabled.size(); ++u)
        if (rules.units[u].enabled != enabled[u]) p.units.Edit(u).enabled = enabled[u];

    p.art.resize(rules.units.size());
    // Each unit starts out showing its own art.
    for (size_t k = 0; k < p.art.size(); ++k) p.art[k] = static_cast<int32_t>(k);

    p.techs.resize(rules.techs.size());
    for (size_t t = 0; t < rules.techs.size(); ++t) {
        TechState& s = p.techs[t];
        for (Core::Rules::Cost& c : s.costs) c = Core::Rules::Cost{};
        const Core::Rules::TechRules& tech = rules.techs[t];
        // An absent technology keeps its slot, disabled and without prices, so that techs stays
        // indexed by technology id.
        if (!tech.present) { s.state = 3; continue; }
        s.costs = tech.costs;
        s.costCount = tech.cost_count;
        s.researchTime = tech.time;
        // A negative civ leaves the technology open to everyone. One with civ 5 is disabled for a
        // player of civilisation 3, though its prices and time are already filled in.
        if (tech.civ >= 0 && tech.civ != p.civilisation) s.state = 3;
    }
    return p;
}

} // namespace

// The first Edit of an id appends a copy to changed and records its index in own; later calls
// return that same copy. A reference read through operator[] before the first Edit still points at
// the shared row and does not show the change.
Core::Rules::UnitRules& UnitRows::Edit(size_t id) {
    int32_t& k = own[id];
    if (k < 0) {
        k = static_cast<int32_t>(changed.size());
        changed.push_back(shared->units[id]);
    }
    return changed[static_cast<size_t>(k)];
}

void Setup(Registry& registry, const Core::GameSetup& setup) {
    const std::shared_ptr<const Core::Rules::Tables>& shared = ECS::Data::Of(registry).rules;
    const Core::Rules::Tables& rules = *shared;
    size_t slotCount = kMinResourceSlots;
    // Every record gets the same number of slots, whichever civilisation it plays.
    for (const Core::Rules::CivRules& civ : rules.civs) slotCount = std::max(slotCount, civ.resources.size());

    Table table;
    for (int i = 0; i < Core::kMaxPlayers; ++i) {
        const Core::PlayerSetup& slot = setup.players[i];
        if (!slot.present) continue;
        // A gap in the civilisation list answers a default record, which names no civilisation.
        const Core::Rules::CivRules* civ = ECS::Data::Of(registry).Civ(slot.civilisation);
        if (!civ || civ->id != slot.civilisation) continue;
        Player p = MakePlayer(shared, slot, static_cast<uint8_t>(i), *civ, slotCount);
        // Player 0 keeps the stock its civilisation's record gives. For the others slots 0 to 3
        // are overwritten by level, for example 500, 500, 300, 300 at level 2, while the remaining
        // slots keep the civilisation's values.
        if (i >= 1) {
            const std::array<int32_t, 4> stock = StartingStock(setup.starting_resources);
            for (int s = 0; s < 4; ++s) p.resources[s] = Core::Fixed32::FromInt(stock[s]);
        }
        table.players[i] = std::move(p);
    }
    table.populationLimit = setup.population_limit;
    table.rules = shared;
    registry.Ctx().Emplace<Table>(std::move(table));
}

const Player* Find(const Registry& registry, uint8_t player) {
    if (player >= Core::kMaxPlayers) return nullptr;
    const Table* table = registry.Ctx().Find<Table>();
    if (!table || !table->players[player].active) return nullptr;
    return &table->players[player];
}

Player* Find(Registry& registry, uint8_t player) {
    // The const overload does the work so both keep the same tests; the cast only removes the
    // const added on this line.
    return const_cast<Player*>(Find(static_cast<const Registry&>(registry), player));
}

int32_t PopulationLimit(const Registry& registry) {
    const Table* table = registry.Ctx().Find<Table>();
    return table ? table->populationLimit : kDefaultPopulationLimit;
}

Core::Fixed32 Resource(const Player& p, int slot) { return HasSlot(p, slot) ? p.resources[slot] : Core::Fixed32{}; }

void AddResource(Player& p, int slot, Core::Fixed32 amount) {
    if (HasSlot(p, slot)) p.resources[slot] += amount;
}

void SetResource(Player& p, int slot, Core::Fixed32 value) {
    if (HasSlot(p, slot)) p.resources[slot] = value;
}

Core::Fixed32 Resource(const Player& p, Core::Rules::CostSlot slot) {
    return Resource(p, static_cast<int>(Core::Rules::SlotNumber(slot)));
}

int64_t Stock(const Player& p, Core::ResourceType type) {
    const int slot = StockSlot(type);
    return HasSlot(p, slot) ? p.resources[slot].Whole() : 0;
}

void AddStock(Player& p, Core::ResourceType type, int32_t amount) {
    const int slot = StockSlot(type);
    if (HasSlot(p, slot)) p.resources[slot] += Core::Fixed32::FromInt(amount);
}

bool CanPay(const Player& p, const Core::Rules::Cost* costs, int count) {
    for (int i = 0; i < count; ++i) {
        const Core::Rules::Cost& c = costs[i];
        // Pay passes over unpaid entries too, so they neither block a purchase nor cost anything.
        if (!c.paid || c.amount <= 0) continue;
        if (!HasSlot(p, c.resource)) return false;
        // Compared in fixed point, not in whole units: 59.5 in the slot does not cover an amount
        // of 60.
        if (p.resources[c.resource] < Core::Fixed32::FromInt(c.amount)) return false;
    }
    return true;
}

// Makes no check of the stock, so with factor -1 a slot can fall below 0 unless CanPay was asked
// first.
void Pay(Player& p, const Core::Rules::Cost* costs, int count, int factor) {
    for (int i = 0; i < count; ++i) {
        const Core::Rules::Cost& c = costs[i];
        if (!c.paid || c.amount == 0 || !HasSlot(p, c.resource)) continue;
        // Widened before multiplying so that amount x factor cannot overflow 32 bits.
        p.resources[c.resource] += Core::Fixed32::FromInt(static_cast<int64_t>(c.amount) * factor);
    }
}

const Core::Rules::UnitRules* UnitOf(const Registry& registry, uint8_t player, int32_t unit) {
    if (unit < 0) return nullptr;
    if (const Table* table = registry.Ctx().Find<Table>()) return UnitOf(*table, player, unit);
    return ECS::Data::Of(registry).Unit(unit);
}

uint8_t RulesPlayer(const Registry& registry, Entity entity) {
    // RulesOf wins over Owner, so an entity can follow one player's rules while another owns it.
    if (const Components::RulesOf* r = registry.TryGet<Components::RulesOf>(entity)) return r->player;
    if (const Components::Owner* o = registry.TryGet<Components::Owner>(entity)) return o->player;
    return 0;
}

RulesLook::RulesLook(const Registry& r)
    : registry(&r), rulesOf(r.FindStorage<Components::RulesOf>()), owners(r.FindStorage<Components::Owner>()),
      table(r.Ctx().Find<Table>()) {
    // An empty storage answers like a missing one, and dropping it spares Player a lookup per
    // entity. The choice is made once, so a RulesOf added later goes unseen by this object.
    if (rulesOf && rulesOf->Empty()) rulesOf = nullptr;
}

uint8_t RulesLook::Player(Entity entity, const Components::Owner* owner) const {
    if (rulesOf)
        if (const Components::RulesOf* r = rulesOf->TryGet(entity)) return r->player;
    return owner ? owner->player : 0;
}

uint8_t RulesLook::Player(Entity entity) const { return Player(entity, owners ? owners->TryGet(entity) : nullptr); }

int32_t ArtOf(const Registry& registry, uint8_t player, int32_t unit) {
    const Player* p = Find(registry, player);
    if (!p || unit < 0 || static_cast<size_t>(unit) >= p->art.size()) return unit;
    return p->art[unit];
}

void Contribute(Registry& registry, uint8_t player, int32_t unit, uint8_t mask, int sign) {
    Player* p = Find(registry, player);
    // UnitOf alone would not stop here, as it answers the world's rules for an inactive player.
    if (!p) return;
    const Core::Rules::UnitRules* rules = UnitOf(registry, player, unit);
    if (!rules) return;
    const int n = std::min(rules->storage_count, Core::Rules::kMaxStorage);
    for (int i = 0; i < n; ++i) {
        const Core::Rules::UnitStorage& s = rules->storage[i];
        // One shared bit is enough: mode 2 applies under masks 3, 2 and 6, while mode 1 applies
        // under 3 but not under 2 or 6, so such an entry stays after the unit is lost.
        if ((s.mode & mask) == 0 || !HasSlot(*p, s.resource)) continue;
        if (sign == -1) p->resources[s.resource] -= s.amount;
        else p->resources[s.resource] += s.amount;
    }
}

} // namespace ECS::Players
