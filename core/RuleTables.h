// Core::Rules, the records — the game rules as one value: terrain restrictions, unit slots, technology
// slots, effects and civilisations, and the reader that builds them from the text of a rules.json. A
// world holds its own tables (ECS::Data); the process-wide copy the loader fills is in core/Rules.h,
// which the simulation never includes.
//
//   Cost slots       CostSlot (0 food, 1 wood, 2 stone, 3 gold, 4 population room) and its conversion
//                    from Core::ResourceType (0 food, 1 wood, 2 gold, 3 stone); never mix the two
//   Records          Cost, ClassAmount, UnitStorage, DamageGraphic, UnitAnnex, UnitTask, UnitRules,
//                    UnitText, TechRules, TechText, EffectCommand, Effect, CivRules, Tables
//   Lookups          UnitIn, TechIn, EffectIn, CivIn, TechLabelIn (null / default for an absent id)
//   Helpers          ClassValue, IsBuilding
//   Parse            text into a Tables
//
// Ids that key the lists are bounded by kMaxId: a file naming a larger one is refused, so a hostile key
// never makes a list grow past kMaxId + 1 slots.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Core::Rules {

// ---- Cost slots --------------------------------------------------------------------------------------

// The rules' numbering of the player's first resource slots (costs, storage, effect slots). Further slot
// numbers exist (ages, statistics); a Cost carries any of them as its plain i16.
enum class CostSlot : int16_t { Food = 0, Wood = 1, Stone = 2, Gold = 3, PopulationRoom = 4 };

// The stockpile slot of one of the four resource types: food 0, wood 1, gold 3, stone 2.
constexpr CostSlot CostSlotOf(ResourceType t) {
    switch (t) {
    case ResourceType::Food: return CostSlot::Food;
    case ResourceType::Wood: return CostSlot::Wood;
    case ResourceType::Gold: return CostSlot::Gold;
    case ResourceType::Stone: return CostSlot::Stone;
    }
    return CostSlot::Food;
}
// The resource type stored in a slot number; nothing for population room and every slot above 3.
constexpr std::optional<ResourceType> ResourceTypeOf(int slot) {
    switch (slot) {
    case 0: return ResourceType::Food;
    case 1: return ResourceType::Wood;
    case 2: return ResourceType::Stone;
    case 3: return ResourceType::Gold;
    default: return std::nullopt;
    }
}
// The slot number of a cost slot, as the records store it.
constexpr int16_t SlotNumber(CostSlot s) { return static_cast<int16_t>(s); }

// ---- Records -----------------------------------------------------------------------------------------

inline constexpr int kMaxCosts = 3;
inline constexpr int kMaxClassAmounts = 12;
inline constexpr int kMaxStorage = 3;
inline constexpr int kMaxDamageGraphics = 4;
inline constexpr int kMaxAnnexes = 4;
inline constexpr int kMaxTasks = 16;
inline constexpr int kMaxRequired = 6;
// Largest unit, technology, effect or civilisation id a file may name.
inline constexpr int32_t kMaxId = 65535;

// A price entry: resource slot (-1 in an entry not in use), whole amount, paid 1 when taken from the
// stock (0: a requirement such as population room).
struct Cost {
    int16_t resource = -1;
    int16_t amount = 0;
    uint8_t paid = 0;
    Core::Pad<1> pad0 = {};
};
// True when the entry names the cost slot.
constexpr bool Names(const Cost& c, CostSlot s) { return c.resource == SlotNumber(s); }

// One attack or armour entry: the class it applies to and its amount.
struct ClassAmount {
    int16_t unit_class = 0;
    int16_t amount = 0;
};

// A resource the unit holds or grants: slot, amount, and the mode bits that say when it counts
// (the file's third value; created or placed 1|2, completed 4, lost 2).
struct UnitStorage {
    int16_t resource = -1;
    Core::Pad<6> pad0 = {};
    Fixed32 amount;
    uint8_t mode = 0;
    Core::Pad<7> pad1 = {};
};

struct DamageGraphic {
    int16_t graphic = -1;
    uint8_t damage_percent = 0;
    uint8_t apply_mode = 0;
};

// One piece of a multi-piece building: its unit and its offset in tiles.
struct UnitAnnex {
    int32_t unit = -1;
    Core::Pad<4> pad0 = {};
    Fixed32 dx;
    Fixed32 dy;
};

// One thing a unit can do (gather, build, convert, heal ...), as the action Parts read it.
struct UnitTask {
    int32_t ActionType = 0;
    int32_t ClassID = -1;
    int32_t UnitID = -1;
    int32_t ResourceIn = -1;
    Fixed32 WorkRange;          // tiles
    Fixed32 WorkValue1;
    int32_t ResourceOut = -1;
    int32_t CarryingGraphicID = -1;
    uint8_t AutoSearchTargets = 0;
    Core::Pad<3> pad0 = {};
    int32_t MovingGraphicID = -1;
    int32_t ProceedingGraphicID = -1;
    Core::Pad<4> pad1 = {};
};

// Sound ids of a unit's events; -1 none.
struct UnitSounds {
    int16_t select = -1, dying = -1, train = -1, damage = -1, attack = -1, move = -1, construction = -1;
};

// How a projectile flies and hits.
struct MissileBehaviour {
    uint8_t type = 0, smart = 0, hit = 0, vanish = 0, area = 0;
};

// One unit slot. Graphic, unit and technology ids are -1 for none; Fixed32 distances are in tiles.
struct UnitRules {
    uint8_t present = 0;                 // 1 for a slot the file fills
    Core::Pad<3> pad0 = {};
    int32_t type = 0;                    // 70 living unit, 80 building
    int32_t unit_class = -1;
    int32_t hp = 1;
    Fixed32 los;
    int32_t garrison = 0;                // capacity
    Core::Pad<4> pad1 = {};
    Fixed32 size_x, size_y;
    Fixed32 speed;                       // tiles per second
    Fixed32 rotation;
    uint8_t enabled = 0;                 // the file's flag; players take their civilisation's list instead
    uint8_t hide_in_editor = 0;
    uint8_t hero = 0;
    uint8_t can_be_built_on = 0;
    int32_t dead_unit = -1;
    int32_t dying_graphic = -1;
    int32_t standing = -1;
    int32_t walking = -1;
    int32_t terrain_restriction = 0;     // row of Tables::terrain_restrictions
    std::array<int32_t, 2> placement_side_terrain{-1, -1};
    std::array<int32_t, 2> placement_terrain{-1, -1};
    int32_t hill_mode = 0;
    int32_t fog_visibility = 0;
    int32_t interaction = 0;
    int32_t obstruction = 2;
    int32_t combat_level = 0;
    int32_t minimap_mode = 0;
    int32_t carry = 0;
    Core::Pad<4> pad2 = {};
    Fixed32 decay;                       // resource lost per second
    std::array<UnitStorage, kMaxStorage> storage{};
    int32_t storage_count = 0;
    std::array<DamageGraphic, kMaxDamageGraphics> damage_graphics{};
    int32_t damage_graphic_count = 0;
    UnitSounds sounds;
    Core::Pad<2> pad3 = {};
    Fixed32 search_radius;
    Fixed32 work_rate;
    std::array<ClassAmount, kMaxClassAmounts> attacks{};
    int32_t attack_count = 0;
    std::array<ClassAmount, kMaxClassAmounts> armours{};
    int32_t armour_count = 0;
    int32_t base_armour = 1000;          // against classes the armour list lacks
    int32_t terrain_defense = -1;
    Fixed32 max_range, min_range;
    Fixed32 blast_width;
    int32_t blast_level = 0;
    Core::Pad<4> pad4 = {};
    Fixed32 reload;                      // seconds between attacks
    int32_t projectile = -1;
    int32_t accuracy = 0;                // percent
    Fixed32 dispersion;
    int32_t frame_delay = 0;
    Core::Pad<4> pad5 = {};
    std::array<Fixed32, 3> displacement{};
    int32_t attack_graphic = -1;
    MissileBehaviour missile;
    Core::Pad<7> pad6 = {};
    Fixed32 missile_arc;
    std::array<Cost, kMaxCosts> costs{};
    Core::Pad<2> pad7 = {};
    int32_t cost_count = 0;
    int32_t train_time = 0;              // whole seconds
    int32_t train_loc = -1;              // unit id of the building that trains it
    int32_t button = 0;
    Core::Pad<4> pad8 = {};
    Fixed32 missiles;                    // projectiles per shot
    int32_t max_missiles = 0;
    Core::Pad<4> pad9 = {};
    std::array<Fixed32, 3> missile_area{};
    int32_t secondary_projectile = -1;
    int32_t garrison_graphic = -1;
    int32_t construction_graphic = -1;
    int32_t tech = -1;
    int32_t head_unit = -1;
    int32_t stack_unit = -1;
    int32_t transform_unit = -1;
    int32_t foundation_terrain = -1;     // terrain number laid under the building
    int32_t garrison_type = 0;           // bit mask of unit kinds it admits
    Core::Pad<4> pad10 = {};
    Fixed32 garrison_heal;               // hit points per second
    int32_t adjacent_mode = 0;
    Core::Pad<4> pad11 = {};
    std::array<Fixed32, 2> clearance{};
    std::array<UnitAnnex, kMaxAnnexes> annexes{};
    int32_t annex_count = 0;
    int32_t icon = -1;
    std::array<UnitTask, kMaxTasks> tasks{};
    int32_t task_count = 0;
    Core::Pad<4> pad12 = {};
};

// A unit's texts: the internal name (as units.json "name") and the label.
struct UnitText {
    std::string name;
    std::string label;
};

// One technology slot.
struct TechRules {
    uint8_t present = 0;
    std::array<int32_t, kMaxRequired> required{};  // prerequisite technology ids
    int32_t required_listed = 0;                   // entries of required in use
    int32_t required_count = 0;                    // how many of them must be researched
    std::array<Cost, kMaxCosts> costs{};
    int32_t cost_count = 0;
    int32_t civ = -1;                              // the only civilisation that may research it; -1 all
    int32_t location = -1;                         // unit id of the building that researches it
    int32_t time = 0;                              // seconds
    int32_t effect = -1;
    int32_t type = 0;
    int32_t icon = -1;
    int32_t button = 0;
};

struct TechText {
    std::string name;
    std::string label;
    std::string help;
};

// One command of an effect; the meaning of a, b, c and d depends on the type.
struct EffectCommand {
    int32_t type = 0;
    int32_t a = 0, b = 0, c = 0;
    Fixed32 d;              // the fifth value through thousandths
    int32_t d_whole = 0;    // the fifth value rounded half away from zero
};

struct Effect {
    uint8_t present = 0;
    std::vector<EffectCommand> commands;
};

// One civilisation; an unfilled slot has id 0, no name, tech_tree and team_bonus -1 and empty lists.
struct CivRules {
    int32_t id = 0;
    std::string name;
    int32_t tech_tree = -1;             // effect applied to its players at game start
    int32_t team_bonus = -1;            // effect given to its team
    std::vector<Fixed32> resources;     // starting value of resource slot i
    std::vector<int32_t> enabled;       // unit ids it may build
};

// The seven lists of the rules, in file order where the file gives one, else indexed by id.
struct Tables {
    std::vector<std::vector<int32_t>> terrain_restrictions;  // row r, value per terrain number; > 0 may stand
    std::vector<UnitRules> units;
    std::vector<UnitText> unit_texts;                        // parallel to units
    std::vector<TechRules> techs;
    std::vector<TechText> tech_texts;                        // parallel to techs
    std::vector<Effect> effects;
    std::vector<CivRules> civs;
};

// ---- Lookups in given tables ----------------------------------------------------------------------

// The unit slot of an id; null for id < 0, past the end, or a slot the file did not fill.
const UnitRules* UnitIn(const Tables& tables, int32_t id);
// The technology slot of an id; null under the same three conditions.
const TechRules* TechIn(const Tables& tables, int32_t id);
// The effect of an id; null under the same three conditions.
const Effect* EffectIn(const Tables& tables, int32_t id);
// The civilisation of an id; null for id < 0 or past the end; a gap answers its default record.
const CivRules* CivIn(const Tables& tables, int32_t id);
// The label of a technology; a shared empty text for id < 0 or past the end.
const std::string& TechLabelIn(const Tables& tables, int32_t id);

// The amount of the first of the first count entries whose class is unit_class, else fallback;
// count is clamped to [0, kMaxClassAmounts].
int32_t ClassValue(const std::array<ClassAmount, kMaxClassAmounts>& list, int32_t count, int32_t unit_class,
                   int32_t fallback);
// True for type 80 unless the class is 51 or 54 (packed and set-up siege engines).
bool IsBuilding(const UnitRules& unit);

// Builds tables from the text of a rules.json into out, leaving the process-wide tables alone. False with
// a reason for a document that does not parse, a value of the wrong type, an id key without digits or
// beyond 32 bits, an id above kMaxId, or an array shorter than the values it must hold.
bool Parse(std::string_view text, Tables& out, std::string* reason = nullptr);

} // namespace Core::Rules
