// Unit tasks: one task of a unit (what it does, to what, with which resources, graphics and sounds), held
// in the unit headers' task lists and in the action part of older and of the C15-C17 dialects. 59 bytes in
// the file, 67 in versions 26 to 40 (the two 32-bit sound ids). Action types have display names.
#pragma once

#include <cstdint>
#include <string>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

class Task : public ISerializable {
public:
    ~Task() override = default;

    // the record's bytes by the current operation; 59 bytes, plus 8 in versions 26 to 40
    void serializeObject() override;
    // true when every field equals other's, the 32-bit ids included in every version; else prints the first
    // difference
    bool compareTo(const Task& other) const;
    // display name of an action type; "Unknown class" for a key the table lacks (negative ones included)
    static const std::string& actionTypeName(int16_t actionType);

    int16_t TaskType = 1;
    int16_t ID = -1;
    int8_t IsDefault = 0;
    int16_t ActionType = 0;
    int16_t ClassID = -1;
    int16_t UnitID = -1;
    int16_t TerrainID = -1;
    int16_t ResourceIn = -1;
    int16_t ResourceMultiplier = -1;
    int16_t ResourceOut = -1;
    int16_t UnusedResource = -1;
    float WorkValue1 = 0;
    float WorkValue2 = 0;
    float WorkRange = 0;
    int8_t AutoSearchTargets = 0;
    float SearchWaitTime = 0;
    int8_t EnableTargeting = 0;
    int8_t CombatLevelFlag = 0;
    int16_t GatherType = 0;
    int16_t WorkFlag2 = 0;
    int8_t TargetDiplomacy = 0;
    int8_t CarryCheck = 0;
    int8_t PickForConstruction = 0;
    int16_t MovingGraphicID = -1;
    int16_t ProceedingGraphicID = -1;
    int16_t WorkingGraphicID = -1;
    int16_t CarryingGraphicID = -1;
    int16_t ResourceGatheringSoundID = -1;
    int16_t ResourceDepositSoundID = -1;
    uint32_t WwiseResourceGatheringSoundID = 0;
    uint32_t WwiseResourceDepositSoundID = 0;
};

} // namespace tamber
