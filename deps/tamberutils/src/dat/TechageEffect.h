// One command of an effect: a kind and four operands, carried between the file, memory and the
// document without meaning of their own. 11 bytes in every game version: Type int8, TargetUnit,
// UnitClassID and AttributeID int16, Amount float.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <cstdint>

namespace tamber {

class EffectCommand : public ISerializable {
public:
    int8_t Type = -1;
    int16_t TargetUnit = -1;
    int16_t UnitClassID = -1;
    int16_t AttributeID = -1;
    float Amount = 0;

    // The 11 bytes in member order, whatever the version.
    void serializeObject() override;
    // Type, TargetUnit, UnitClassID, AttributeID, Amount (a NaN never equals anything).
    bool compareTo(const EffectCommand& other) const;
};

} // namespace tamber
