// One entry of the rules file's player colours: the colour values for one player's units,
// outlines, selections, minimap and statistics text. 36 bytes in every version, in two unrelated
// layouts: versions 0 to 15 a 30-byte name, int16 id, int16 resource id, uint8 palette base and
// int8 type; versions 16 and later nine int32 values (PaletteBase stored sixth).
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <cstdint>
#include <string>

namespace tamber {

class PlayerColour : public ISerializable {
public:
    int32_t ID = -1;               // versions 0 to 15: held narrowed to int16 by any operation
    int32_t PaletteBase = 0;       // versions 0 to 15: held narrowed to uint8 by any operation
    int32_t PlayerColorBase = 0;
    int32_t UnitOutlineColor = 0;
    int32_t UnitSelectionColor1 = 0;
    int32_t UnitSelectionColor2 = 0;
    int32_t MinimapColor2 = 0;
    int32_t MinimapColor3 = 0;
    int32_t StatisticsText = -1;
    std::string Name;              // early layout only
    int16_t ResourceID = 0;        // early layout only
    int8_t Type = 1;               // early layout only

    // Width of Name in the early layout (bytes).
    static constexpr size_t kNameSize = 30;

    void serializeObject() override;
    // Every member, whatever the version, in declaration order.
    bool compareTo(const PlayerColour& other) const;
};

} // namespace tamber
