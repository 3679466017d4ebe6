/*
 * Moves a unit task between memory and its data file record, tells whether two tasks match, and
 * turns an action type number into a readable name. The record is a fixed run of fields with no
 * tags or lengths, so its layout depends only on the order of the calls and on gameVersion. The
 * version therefore has to be set before serialising, which the unit header and the action part do
 * for the tasks they hold. Comparison ignores the version, and the name lookup needs no task at
 * all.
 */
#include "deps/tamberutils/src/dat/UnitCommand.h"

#include <map>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
// Internal to this source file, so each source can define its own kSource with its own path.
constexpr const char* kSource = "../deps/tamberutils/src/dat/UnitCommand";
}

// The template argument of each call fixes the width in the file, and the sequence of calls fixes
// the position. Reordering two calls or changing a width shifts the fields that follow, in this
// task and in those after it.
void Task::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    serialize<int16_t>(TaskType);
    serialize<int16_t>(ID);
    serialize<int8_t>(IsDefault);
    serialize<int16_t>(ActionType);
    serialize<int16_t>(ClassID);
    serialize<int16_t>(UnitID);
    serialize<int16_t>(TerrainID);
    serialize<int16_t>(ResourceIn);
    serialize<int16_t>(ResourceMultiplier);
    serialize<int16_t>(ResourceOut);
    serialize<int16_t>(UnusedResource);
    serialize<float>(WorkValue1);
    serialize<float>(WorkValue2);
    serialize<float>(WorkRange);
    serialize<int8_t>(AutoSearchTargets);
    serialize<float>(SearchWaitTime);
    serialize<int8_t>(EnableTargeting);
    serialize<int8_t>(CombatLevelFlag);
    serialize<int16_t>(GatherType);
    serialize<int16_t>(WorkFlag2);
    serialize<int8_t>(TargetDiplomacy);
    serialize<int8_t>(CarryCheck);
    serialize<int8_t>(PickForConstruction);
    serialize<int16_t>(MovingGraphicID);
    serialize<int16_t>(ProceedingGraphicID);
    serialize<int16_t>(WorkingGraphicID);
    serialize<int16_t>(CarryingGraphicID);
    serialize<int16_t>(ResourceGatheringSoundID);
    serialize<int16_t>(ResourceDepositSoundID);
    // The upper bound matters as much as the lower: version 40 stores these 8 bytes, while 25 and
    // 41 end after the 16-bit sound ids. With the wrong version set, the next task would start 8
    // bytes off.
    if (version >= 26 && version <= 40) {
        serialize<uint32_t>(WwiseResourceGatheringSoundID);
        serialize<uint32_t>(WwiseResourceDepositSoundID);
    }
}

// Fields are checked by kind (floats, 16-bit, 8-bit, then 32-bit) and not in file order, so the
// difference printed is the first in this sequence. Two tasks that differ in TaskType and
// WorkRange report WorkRange.
bool Task::compareTo(const Task& other) const {
    TAMBER_COMPARE(SearchWaitTime);
    TAMBER_COMPARE(WorkRange);
    TAMBER_COMPARE(WorkValue1);
    TAMBER_COMPARE(WorkValue2);
    TAMBER_COMPARE(ActionType);
    TAMBER_COMPARE(CarryingGraphicID);
    TAMBER_COMPARE(ClassID);
    TAMBER_COMPARE(GatherType);
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(MovingGraphicID);
    TAMBER_COMPARE(ProceedingGraphicID);
    TAMBER_COMPARE(ResourceDepositSoundID);
    TAMBER_COMPARE(ResourceGatheringSoundID);
    TAMBER_COMPARE(ResourceIn);
    TAMBER_COMPARE(ResourceMultiplier);
    TAMBER_COMPARE(ResourceOut);
    TAMBER_COMPARE(TaskType);
    TAMBER_COMPARE(TerrainID);
    TAMBER_COMPARE(UnitID);
    TAMBER_COMPARE(UnusedResource);
    TAMBER_COMPARE(WorkFlag2);
    TAMBER_COMPARE(WorkingGraphicID);
    TAMBER_COMPARE(AutoSearchTargets);
    TAMBER_COMPARE(CarryCheck);
    TAMBER_COMPARE(CombatLevelFlag);
    TAMBER_COMPARE(EnableTargeting);
    TAMBER_COMPARE(IsDefault);
    TAMBER_COMPARE(PickForConstruction);
    TAMBER_COMPARE(TargetDiplomacy);
    TAMBER_COMPARE(WwiseResourceDepositSoundID);
    TAMBER_COMPARE(WwiseResourceGatheringSoundID);
    return true;
}

// Returns a reference to a string with static storage, so callers may keep it for the life of the
// program without copying.
const std::string& Task::actionTypeName(int16_t actionType) {
    // Built once, on the first call. The keys have gaps, for example 15 to 19 and 112 to 119.
    static const std::map<int16_t, std::string> knownNames = {
        {0, "None"},
        {1, "Move to"},
        {2, "Follow"},
        {3, "Garrison"},
        {4, "Explore"},
        {5, "Gather/Rebuild"},
        {6, "Graze"},
        {7, "Combat"},
        {8, "Shoot"},
        {9, "Attack"},
        {10, "Fly"},
        {11, "Scare/Hunt"},
        {12, "Unload (Boat-Like)"},
        {13, "Guard"},
        {14, "Velmar Siege Tower Ability"},
        {20, "Escape, deleted?"},
        {21, "Make"},
        {100, "Num"},
        {101, "Build"},
        {102, "Make a Unit"},
        {103, "Make a Tech"},
        {104, "Convert"},
        {105, "Heal"},
        {106, "Repair"},
        {107, "Get Auto-converted"},
        {108, "Discovery Artifact"},
        {109, "Retreat to attack range"},
        {110, "Hunt"},
        {111, "Trade"},
        {120, "Generate Wonder Victory"},
        {121, "Deselect when Tasked (Farm)"},
        {122, "Loot"},
        {123, "Housing"},
        {124, "Pack"},
        {125, "Unpack & Attack"},
        {130, "Unknown, offmaptrade 2?"},
        {131, "Off-Map Trade"},
        {132, "Pickup Unit"},
        {133, "Charge Attack"},
        {134, "Transform Unit"},
        {135, "Kidnap Unit"},
        {136, "Deposit Unit"},
        {149, "Shear"},
        {150, "Velmar Regeneration"},
        {151, "Velmar Feitoria Ability"},
        {10000, "Stop"},
        {10001, "About face"},
        {10002, "Wheel"},
    };
    // Static for the same reason as the table: the function returns a reference, and a local
    // string would be gone by then.
    static const std::string unknownString = "Unknown class";
    // find leaves the table alone on a miss: 14 gives its entry, 15 reaches end() and gives the
    // fallback.
    const auto found = knownNames.find(actionType);
    return found == knownNames.end() ? unknownString : found->second;
}

} // namespace tamber
