#include "deps/tamberutils/src/dat/unit/DamageGraphic.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/DamageGraphic";
}

void DamageGraphic::serializeObject() {
    serialize<int16_t>(GraphicID);
    serialize<int8_t>(DamagePercent);
    serialize<int8_t>(OldApplyMode);
    serialize<int8_t>(ApplyMode);
}

bool DamageGraphic::compareTo(const DamageGraphic& other) const {
    TAMBER_COMPARE(GraphicID);
    TAMBER_COMPARE(DamagePercent);
    TAMBER_COMPARE(OldApplyMode);
    TAMBER_COMPARE(ApplyMode);
    return true;
}

} // namespace tamber::unit
