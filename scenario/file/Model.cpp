/*
 * Gives conditions and effects a numbered view of their members, names their kinds, and compares
 * the kept file data. The Field switches tie a position in the file record to a struct member, so
 * a reader can fill a record in a plain loop over i. The name lookups are bounded by the size of
 * their tables, and a kind outside them is still given a printable name.
 */
#include "scenario/file/Model.h"

#include <bit>
#include <tuple>

namespace Scenario {

namespace {

constexpr const char* kConditionNames[] = {
    "None", "Bring Object to Area", "Bring Object to Object", "Own Objects", "Own Fewer Objects",
    "Objects in Area", "Destroy Object", "Capture Object", "Accumulate Attribute", "Research Technology",
    "Timer", "Object Selected", "AI Signal", "Player Defeated", "Object Has Target", "Object Visible",
    "Object Not Visible", "Researching Technology", "Units Garrisoned", "Difficulty Level",
};

constexpr const char* kEffectNames[] = {
    "None", "Change Diplomacy", "Research Technology", "Send Chat", "Play Sound", "Send Tribute",
    "Unlock Gate", "Lock Gate", "Activate Trigger", "Deactivate Trigger", "AI Script Goal", "Create Object",
    "Task Object", "Declare Victory", "Kill Object", "Remove Object", "Change View", "Unload",
    "Change Ownership", "Patrol", "Display Instructions", "Clear Instructions", "Freeze Unit",
    "Use Advanced Buttons",
};

// Everything but the two stored version numbers, which compare by bit pattern.
auto Members(const Kept& k) {
    // A new member of Kept has to be added to this list, or two records that differ in it alone
    // would compare as equal.
    return std::tie(k.header_kind, k.header_extra, k.header_bare_nul, k.seat_tail_byte, k.seat_tail_word,
                    k.seat_tail_long, k.seat_tail_records, k.map_flag, k.map_width, k.map_height, k.map_word,
                    k.map_bytes, k.victory_extra, k.disables_extra, k.unit_sections, k.settings_count,
                    k.files_present, k.block_present, k.block, k.included_files, k.slots, k.settings);
}

} // namespace

// The case numbers are the stored order and must not be shifted: a record of 13 fields fills cases
// 0 to 12, ending with area.y1, and leaves the last three members at -1.
int32_t& Field(Condition& c, int i) {
    switch (i) {
    case 0: return c.amount;
    case 1: return c.resource;
    case 2: return c.object;
    case 3: return c.target_object;
    case 4: return c.unit_id;
    case 5: return c.player;
    case 6: return c.technology;
    case 7: return c.timer;
    case 8: return c.reserved;
    case 9: return c.area.x0;
    case 10: return c.area.y0;
    case 11: return c.area.x1;
    case 12: return c.area.y1;
    case 13: return c.unit_class;
    case 14: return c.combat_level;
    // An index outside the range is not detected; it lands on this last member, so callers check i
    // first.
    default: return c.ai_signal;
    }
}

// Returns a reference, so the caller assigns through it. A record of 16 fields ends with
// location_y and leaves the area unset.
int32_t& Field(Effect& e, int i) {
    switch (i) {
    case 0: return e.ai_goal;
    case 1: return e.amount;
    case 2: return e.resource;
    case 3: return e.stance;
    case 4: return e.selected_count;
    case 5: return e.location_object;
    case 6: return e.unit_id;
    case 7: return e.source_player;
    case 8: return e.target_player;
    case 9: return e.technology;
    case 10: return e.string_id;
    case 11: return e.sound_id;
    case 12: return e.display_time;
    case 13: return e.trigger_index;
    case 14: return e.location_x;
    case 15: return e.location_y;
    case 16: return e.area.x0;
    case 17: return e.area.y0;
    case 18: return e.area.x1;
    case 19: return e.area.y1;
    case 20: return e.unit_class;
    case 21: return e.combat_level;
    default: return e.panel_position;
    }
}

const char* ConditionName(int32_t kind) {
    // The test for a negative kind has to come first, as the kind is used directly as an index.
    return kind >= 0 && kind < int32_t(std::size(kConditionNames)) ? kConditionNames[kind] : "Unknown";
}

const char* EffectName(int32_t kind) {
    return kind >= 0 && kind < int32_t(std::size(kEffectNames)) ? kEffectNames[kind] : "Unknown";
}

bool operator==(const Kept& a, const Kept& b) {
    // Comparing bits makes a NaN version equal to itself and tells -0 from +0, which the float
    // operator would not.
    return std::bit_cast<uint32_t>(a.body_version) == std::bit_cast<uint32_t>(b.body_version) &&
           std::bit_cast<uint64_t>(a.trigger_version) == std::bit_cast<uint64_t>(b.trigger_version) &&
           Members(a) == Members(b);
}

} // namespace Scenario
