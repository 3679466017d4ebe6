// Damage graphics: one entry of a unit's list, a graphic shown from a damage percentage on. 5 bytes in
// every game version; the unit stores the list's count.
#pragma once

#include <cstdint>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber::unit {

class DamageGraphic : public ISerializable {
public:
    ~DamageGraphic() override = default;

    // GraphicID, DamagePercent, OldApplyMode, ApplyMode
    void serializeObject() override;
    // true when every member is equal; else prints the first difference
    bool compareTo(const DamageGraphic& other) const;

    int16_t GraphicID = -1;
    int8_t DamagePercent = 0;
    int8_t OldApplyMode = 0;
    int8_t ApplyMode = 0;
};

} // namespace tamber::unit
