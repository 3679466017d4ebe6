// ECS::Players — one record per player slot beside the entities: whether the player takes part, its
// civilisation and team, its resource slots (stockpile, population counters, age, statistics), its own
// view of the unit rules (shared with the world's, with a copy of each row an effect changes), the art its units show and the state of every
// technology for it. The records live in the registry-context object Table, built at the game's start.
//
//   Slots         the resource numbers the match rules themselves read or write
//   TechState, Player, Table
//   UnitRows      a player's unit rules: the world's rows shared, changed rows copied
//   Setup         builds the table from the setup and the world's rules (ECS::Data)
//   Find, PopulationLimit, UnitOf, RulesPlayer, ArtOf          lookups
//   Resource, AddResource, SetResource                         any slot by number
//   Resource(CostSlot) / Stock(ResourceType), AddStock          the stockpile, typed
//   CanPay, Pay, Contribute                                    costs and storage entries
//
// Two numberings of the stockpile exist and must never be mixed: the rules' cost slots
// (Core::Rules::CostSlot: 0 food, 1 wood, 2 stone, 3 gold) and the gatherers' Core::ResourceType
// (0 food, 1 wood, 2 gold, 3 stone). Both are enum classes, so each typed helper takes only its own;
// Core::Rules::CostSlotOf turns a type into its slot.
//
// Every operation answers a fixed default instead of failing: a missing table or inactive record gives
// null, 0 or 75; a slot, unit or technology index outside its vector is ignored by writers and answered
// with 0, null or the input id by readers.
#pragma once

#include "core/Fixed32.h"
#include "core/GameSetup.h"
#include "core/Padding.h"
#include "core/RuleTables.h"
#include "core/Types.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace ECS::Components { struct Owner; struct RulesOf; }

namespace ECS::Players {

// Resource numbers with a meaning for the match rules (the data gives every other slot its meaning).
namespace Slots {
inline constexpr int kFood = 0, kWood = 1, kStone = 2, kGold = 3;
inline constexpr int kHousing = 4;            // free population room
inline constexpr int kAge = 6;                // whole part 0 to 3
inline constexpr int kPopulation = 11;        // population in use
inline constexpr int kButtonTechs = 21;       // technologies researched through a building button
inline constexpr int kAgeTech0 = 58, kAgeTech1 = 25, kAgeTech2 = 23, kAgeTech3 = 24;
inline constexpr int kVillagers = 37;
inline constexpr int kStartingVillagers = 84;
inline constexpr int kResearchCostModifier = 85;  // 0 or less counts as 1.0
inline constexpr int kTechSpending = 99;
inline constexpr int kSharedSight = 183;          // above 0: sees what non-allied players see
} // namespace Slots

// Fewest resource slots an active player has.
inline constexpr size_t kMinResourceSlots = 256;
// Population limit answered without a table.
inline constexpr int32_t kDefaultPopulationLimit = 75;

// The standing of one technology for one player; prices and time start as the rules' and are changed
// per player by effects and spies, and production pays and refunds from these.
struct TechState {
    uint8_t state = 0;  // 0 not researched, 1 queued, 2 researched, 3 disabled
    Core::Pad<1> pad0 = {};
    std::array<Core::Rules::Cost, Core::Rules::kMaxCosts> costs{};
    int32_t costCount = 0;     // 0 to 3
    int32_t researchTime = 0;  // seconds
};

// A player's unit rules by unit id: the world's rows, shared, and the player's own copy of each row an
// effect (or its civilisation's list of enabled units) changed. Reading never copies; Edit copies the
// row on its first change. References stay valid while rows are added.
struct UnitRows {
    std::shared_ptr<const Core::Rules::Tables> shared;  // the world's rules
    std::vector<int32_t> own;                           // by unit id: index into changed; -1 shared
    std::deque<Core::Rules::UnitRules> changed;

    size_t size() const { return own.size(); }
    const Core::Rules::UnitRules& operator[](size_t id) const {
        const int32_t k = own[id];
        return k < 0 ? shared->units[id] : changed[static_cast<size_t>(k)];
    }
    // The player's own row of the id, copied from the shared one first; id must be below size().
    Core::Rules::UnitRules& Edit(size_t id);
    // Rows the player holds a copy of.
    size_t Changed() const { return changed.size(); }
};

struct Player {
    uint8_t active = 0;        // 0: every lookup treats the record as missing
    uint8_t player = 0;        // own number 0 to 8
    int32_t civilisation = 0;
    uint8_t team = 0;          // 0 no team
    std::vector<Core::Fixed32> resources;         // by resource number
    UnitRows units;                               // the unit rules as they stand for this player
    std::vector<int32_t> art;                     // unit id whose art each unit id shows
    std::vector<TechState> techs;                 // by technology id
    uint8_t firstPercentage = 100;                // 0 to 100
    uint8_t secondPercentage = 100;               // 0 to 100
};

// A value: copying it copies every record deeply.
struct Table {
    std::array<Player, Core::kMaxPlayers> players{};  // 0 is nature
    int32_t populationLimit = kDefaultPopulationLimit;
    std::shared_ptr<const Core::Rules::Tables> rules;  // the world's rules, for a player without a record
};

// Builds the table from the setup and Core::Rules and puts it into the context, replacing any.
void Setup(Registry& registry, const Core::GameSetup& setup);

// The active record of player 0 to 8; null above 8, without a table or for an inactive record.
const Player* Find(const Registry& registry, uint8_t player);
Player* Find(Registry& registry, uint8_t player);
// The table's population limit; 75 without a table.
int32_t PopulationLimit(const Registry& registry);

// Slot value; 0 for a negative slot or one past the end.
Core::Fixed32 Resource(const Player& p, int slot);
// Adds to / sets the slot; nothing for a negative slot or one past the end.
void AddResource(Player& p, int slot, Core::Fixed32 amount);
void SetResource(Player& p, int slot, Core::Fixed32 value);
// The cost slot's value (rules numbering: stone 2, gold 3); 0 for a missing slot.
Core::Fixed32 Resource(const Player& p, Core::Rules::CostSlot slot);
// Whole units (rounded towards minus infinity) of a stockpile resource (gatherers' numbering: gold 2,
// stone 3); 0 for a type above 3 or a missing slot.
int64_t Stock(const Player& p, Core::ResourceType type);
// Adds whole units to a stockpile resource; nothing for a type above 3 or a missing slot.
void AddStock(Player& p, Core::ResourceType type, int32_t amount);

// True when the player holds every one of the first count entries that is flagged paid with an amount
// above 0 (slot value >= amount whole units); such an entry naming a missing slot gives false. Other
// entries are not looked at; count 0 or less gives true. costs must hold count entries.
bool CanPay(const Player& p, const Core::Rules::Cost* costs, int count);
// For each of the first count entries flagged paid with a non-zero amount and an existing slot, adds
// amount x factor whole units (factor -1 pays, 1 refunds; negative amounts apply too).
void Pay(Player& p, const Core::Rules::Cost* costs, int count, int factor);

// The rules of the player's units of that id: null for a negative id; for an active record its own
// rows (null past their end or for a slot not present); otherwise (above 8, no table, inactive) the
// world's rules.
const Core::Rules::UnitRules* UnitOf(const Registry& registry, uint8_t player, int32_t unit);
// Inline: the fighting and walking passes ask it of every entity they meet.
inline const Core::Rules::UnitRules* UnitOf(const Table& table, uint8_t player, int32_t unit) {
    if (unit < 0) return nullptr;
    if (player < Core::kMaxPlayers && table.players[player].active) {
        const UnitRows& units = table.players[player].units;
        if (static_cast<size_t>(unit) >= units.size() || !units[static_cast<size_t>(unit)].present) return nullptr;
        return &units[static_cast<size_t>(unit)];
    }
    return table.rules ? Core::Rules::UnitIn(*table.rules, unit) : nullptr;
}
// The player whose rules apply to an entity: its RulesOf player, else its Owner, else 0.
uint8_t RulesPlayer(const Registry& registry, Entity entity);
// RulesPlayer and UnitOf with their storages and table found once, for a walk over many entities that
// adds and drops none of those components and changes no player's rules.
struct RulesLook {
    explicit RulesLook(const Registry& registry);
    // RulesPlayer, given the entity's Owner as already found (null: it has none).
    uint8_t Player(Entity entity, const Components::Owner* owner) const;
    uint8_t Player(Entity entity) const;
    // UnitOf; the last (player, unit) asked is remembered, since entities made together stand together
    // in the storages.
    const Core::Rules::UnitRules* Unit(uint8_t player, int32_t unit) const {
        if (!seen || player != lastPlayer || unit != lastUnit) {
            seen = true;
            lastPlayer = player;
            lastUnit = unit;
            last = table ? UnitOf(*table, player, unit) : UnitOf(*registry, player, unit);
        }
        return last;
    }

    const Registry* registry = nullptr;
    const Storage<Components::RulesOf>* rulesOf = nullptr;  // null or empty: no entity has one
    const Storage<Components::Owner>* owners = nullptr;
    const Table* table = nullptr;

private:
    mutable bool seen = false;
    mutable uint8_t lastPlayer = 0;
    mutable int32_t lastUnit = 0;
    mutable const Core::Rules::UnitRules* last = nullptr;
};
// The player's art id for a unit id; the id itself without a record, for a negative id or one past
// the art table.
int32_t ArtOf(const Registry& registry, uint8_t player, int32_t unit);

// Applies the storage entries of the player's rules for the unit whose mode shares a bit with mask:
// taken off with sign -1, added with any other sign; entries naming a missing slot are skipped.
// Nothing without a record or rules. Callers pass 3 (created, placed), 4 (completed) and with sign -1
// 2 or 6 (lost, removed; 6 for a completed building).
void Contribute(Registry& registry, uint8_t player, int32_t unit, uint8_t mask, int sign);

} // namespace ECS::Players
