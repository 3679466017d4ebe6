/*
 * Moves the five values of an effect command to or from the file in one fixed order and compares
 * two commands value by value.
 */
#include "deps/tamberutils/src/dat/TechageEffect.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TechageEffect";
}

// The calls are the layout: Amount starts at byte 7, after 1 + 2 + 2 + 2.
void EffectCommand::serializeObject() {
    serialize<int8_t>(Type);
    serialize<int16_t>(TargetUnit);
    serialize<int16_t>(UnitClassID);
    serialize<int16_t>(AttributeID);
    serialize<float>(Amount);
}

bool EffectCommand::compareTo(const EffectCommand& other) const {
    TAMBER_COMPARE(Type);
    TAMBER_COMPARE(TargetUnit);
    TAMBER_COMPARE(UnitClassID);
    TAMBER_COMPARE(AttributeID);
    TAMBER_COMPARE(Amount);
    return true;
}

} // namespace tamber
