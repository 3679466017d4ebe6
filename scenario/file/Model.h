// Scenario::File — one whole scenario in memory: the texts and version numbers of its file, its nine
// players (nature and eight) with their objects, the victory settings, the map, the triggers, and
// (Scenario::Kept) everything else the file held, so that a rewrite reproduces the inflated body.
//
//   File        the scenario; a plain value, deep-copied, compared member by member
//   Text        one of the six scenario texts with its string id
//   Bitmap      the instructions map (8-bit paletted)
//   Player      one of nine players; index 0 is nature
//   Unit        one placed object, its position both as raw 32.32 and as the file's float bits
//   Victory     the victory settings
//   Kept        what the game does not use but a rewrite must give back (header, slots 9 to 16, blocks)
//   Trigger     a trigger with its Conditions and Effects; Area is a tile rectangle
//   ConditionName, EffectName   the names of the kinds ("Unknown" outside the tables)
//
// Texts are UTF-8 in memory; members of type "bytes" hold raw file bytes, never converted. In conditions
// and effects every number is an i32 and -1 means not set.
#pragma once

#include "core/Fixed32.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

using ByteRun = std::string;  // raw file bytes, never converted

// Tile rectangle of two opposite corners in either order; any negative corner means no area.
struct Area {
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    friend bool operator==(const Area&, const Area&) = default;
};

// A condition: kind 0 to 19 and 16 fields (the file record's order), -1 when not set.
struct Condition {
    int32_t kind = 0;
    int32_t amount = -1;         // 0
    int32_t resource = -1;       // 1
    int32_t object = -1;         // 2: scenario object id
    int32_t target_object = -1;  // 3
    int32_t unit_id = -1;        // 4
    int32_t player = -1;         // 5
    int32_t technology = -1;     // 6
    int32_t timer = -1;          // 7: seconds
    int32_t reserved = -1;       // 8
    Area area;                   // 9 to 12
    int32_t unit_class = -1;     // 13
    int32_t combat_level = -1;   // 14
    int32_t ai_signal = -1;      // 15
    friend bool operator==(const Condition&, const Condition&) = default;
};
inline constexpr int kConditionFields = 16;

// An effect: kind 0 to 23, 23 fields (the file record's order), then its texts and acted-on objects.
struct Effect {
    int32_t kind = 0;
    int32_t ai_goal = -1;          // 0
    int32_t amount = -1;           // 1
    int32_t resource = -1;         // 2
    int32_t stance = -1;           // 3
    int32_t selected_count = -1;   // 4: as stored
    int32_t location_object = -1;  // 5
    int32_t unit_id = -1;          // 6
    int32_t source_player = -1;    // 7
    int32_t target_player = -1;    // 8
    int32_t technology = -1;       // 9
    int32_t string_id = -1;        // 10
    int32_t sound_id = -1;         // 11
    int32_t display_time = -1;     // 12: seconds
    int32_t trigger_index = -1;    // 13
    int32_t location_x = -1;       // 14: tile
    int32_t location_y = -1;       // 15
    Area area;                     // 16 to 19
    int32_t unit_class = -1;       // 20
    int32_t combat_level = -1;     // 21
    int32_t panel_position = -1;   // 22
    std::string text;
    std::string sound_file;
    std::vector<int32_t> selected;  // scenario object ids
    uint8_t text_bare_nul = 0;      // the file held bytes that decode to an empty text
    uint8_t sound_bare_nul = 0;
    friend bool operator==(const Effect&, const Effect&) = default;
};
inline constexpr int kEffectFields = 23;

// Field i (the file record's order) of a condition or effect; i must lie in [0, 16[ or [0, 23[.
int32_t& Field(Condition& condition, int i);
int32_t& Field(Effect& effect, int i);
inline int32_t Field(const Condition& condition, int i) { return Field(const_cast<Condition&>(condition), i); }
inline int32_t Field(const Effect& effect, int i) { return Field(const_cast<Effect&>(effect), i); }

struct Trigger {
    uint8_t enabled = 1;
    uint8_t looping = 0;
    int32_t description_id = -1;  // string id shown instead of description when the table has it
    uint8_t objective = 0;
    int32_t objective_order = 0;
    int32_t spare = 0;
    std::string description;
    std::string name;
    std::vector<Effect> effects;
    std::vector<int32_t> effect_order;  // empty or one index per effect
    std::vector<Condition> conditions;
    std::vector<int32_t> condition_order;
    friend bool operator==(const Trigger&, const Trigger&) = default;
};

// "None" to "Difficulty Level" for 0 to 19, "Unknown" otherwise.
const char* ConditionName(int32_t kind);
// "None" to "Use Advanced Buttons" for 0 to 23, "Unknown" otherwise.
const char* EffectName(int32_t kind);

struct Text {
    std::string text;
    int32_t string_id = -1;
    uint8_t bare_nul = 0;  // stored as a non-empty run that decodes to nothing
    friend bool operator==(const Text&, const Text&) = default;
};

struct Bitmap {
    int32_t width = 0, height = 0;  // pixels
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> pixels;    // palette indices as stored
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

struct Unit {
    Core::Fixed32 x, y, z;  // tiles
    int32_t id = -1;        // scenario object id
    int32_t type = -1;      // rules unit id
    uint8_t state = 0;
    Core::Fixed32 rotation;  // radians
    int32_t frame = 0;
    int32_t garrison = -1;  // id of the holder, -1 when none
    uint32_t x_bits = 0, y_bits = 0, z_bits = 0, rotation_bits = 0;  // float32 patterns as read
    friend bool operator==(const Unit&, const Unit&) = default;
};

struct Player {
    uint8_t active = 0;
    uint8_t human = 0;
    int32_t civ = 0;
    std::string name;
    int32_t name_id = -1;
    std::array<int32_t, 4> stockpiles{};  // food, wood, stone, gold
    int32_t age = 0;
    std::array<uint8_t, 9> stances{};     // towards players 0 to 8, as stored
    uint8_t allied_victory = 0;
    int32_t colour = 0;
    Core::Fixed32 camera_x, camera_y;
    std::vector<int32_t> disabled_techs, disabled_units, disabled_buildings;
    std::string ai_name;
    ByteRun ai_script;
    uint8_t ai_type = 0;
    std::vector<Unit> units;
    friend bool operator==(const Player&, const Player&) = default;
};

struct Victory {
    int32_t mode = 0;
    uint8_t conquest = 1;
    int32_t relics = 0;
    int32_t explored = 0;  // percent of the map
    uint8_t all_conditions = 0;
    int32_t score = 0;
    int32_t time = 0;
    friend bool operator==(const Victory&, const Victory&) = default;
};

struct Kept {
    // One of the file's sixteen player slots; slots 8 to 15 hold players the game does not have.
    struct Slot {
        ByteRun raw_name;  // the 256 stored name bytes
        uint32_t seat_extra = 4;
        std::string name2, name3;
        ByteRun blob1, blob2;
        std::array<uint32_t, 6> stockpiles{};
        std::array<uint32_t, 2> resource_extra{};
        ByteRun diplomacy_bytes;  // 720 bytes
        std::vector<int32_t> disabled_techs, disabled_units, disabled_buildings;  // whole stored arrays
        // Only meaningful for slots 8 to 15:
        int32_t name_id = -1;
        uint32_t active = 0, human = 0, civ = 0;
        std::string ai_name;
        ByteRun ai_script;
        uint8_t ai_type = 0;
        uint32_t allied_victory = 0;
        int32_t age = -1;
        std::array<uint32_t, 3> disabled_counts{};
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    struct Settings {
        ByteRun raw_name;
        uint16_t word1 = 0, word2 = 0;
        ByteRun tail;  // from the victory version to the record's end, as stored
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    uint32_t header_kind = 2;
    uint32_t header_extra = 0;
    float body_version = 1.2f;     // compared by bit pattern
    double trigger_version = 1.6;  // compared by bit pattern
    uint8_t header_bare_nul = 0;
    uint8_t seat_tail_byte = 1;
    uint16_t seat_tail_word = 0;
    uint32_t seat_tail_long = 0;
    ByteRun seat_tail_records;  // whole 28-byte records
    uint32_t map_flag = 0, map_width = 0, map_height = 0;
    uint16_t map_word = 1;
    ByteRun map_bytes;  // the instructions map's header, palette and pixels as stored
    std::array<uint32_t, 3> victory_extra{};
    std::array<uint32_t, 2> disables_extra{};
    uint32_t unit_sections = 9;
    uint32_t settings_count = 9;
    uint32_t files_present = 1;
    uint32_t block_present = 0;
    ByteRun block;
    ByteRun included_files;
    std::array<Slot, 16> slots;
    std::array<Settings, 8> settings;
};
bool operator==(const Kept& a, const Kept& b);

struct File {
    std::string version;               // "1.14" to "1.22"
    int32_t body_version_hundredths = 0;
    int32_t trigger_version_tenths = 0;
    uint32_t save_time = 0;            // seconds since 1970
    std::string header_instructions;
    uint32_t header_players = 0;
    uint32_t next_unit_id = 0;
    std::string name;                  // the file name stored in the body
    std::array<Text, 6> texts;         // instructions, hints, victory, loss, text 4, text 5
    std::array<std::string, 4> cinematics;
    Bitmap instructions_map;
    std::array<Player, 9> players;     // 0 nature, 1 to 8 the players
    Victory victory;
    uint8_t all_techs = 0;
    int32_t view_x = -1, view_y = -1;  // tile
    uint32_t width = 0, height = 0;    // tiles
    std::vector<uint8_t> terrain;      // tile (x, y) at x + y * width
    std::vector<uint8_t> elevation;
    uint8_t trigger_byte = 0;
    std::vector<Trigger> triggers;
    std::vector<int32_t> trigger_order;
    Kept kept;
    friend bool operator==(const File&, const File&) = default;
};

} // namespace Scenario
