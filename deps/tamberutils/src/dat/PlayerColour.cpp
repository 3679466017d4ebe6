/*
 * Carries one player colour through the stream in one of two layouts and compares two entries. The
 * version picks the layout, so it has to be set before serializeObject runs.
 */
#include "deps/tamberutils/src/dat/PlayerColour.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/PlayerColour";
}

void PlayerColour::serializeObject() {
    if (gameVersion < GameVersion::ClassicPreview) {
        serialize<std::string>(Name, kNameSize);
        // The early file field is 16 bits wide but ID has 32, so a local copy goes through the
        // stream and is stored back. An ID of 70000 would become 4464.
        int16_t id = static_cast<int16_t>(ID);
        serialize<int16_t>(id);
        ID = id;
        serialize<int16_t>(ResourceID);
        // Same detour for an unsigned byte: 300 turns into 44, and -1 into 255.
        uint8_t palette = static_cast<uint8_t>(PaletteBase);
        serialize<uint8_t>(palette);
        PaletteBase = palette;
        serialize<int8_t>(Type);
        return;
    }
    // Nine values of 4 bytes give the same 36 bytes as the early form's 30+2+2+1+1.
    serialize<int32_t>(ID);
    serialize<int32_t>(PlayerColorBase);
    serialize<int32_t>(UnitOutlineColor);
    serialize<int32_t>(UnitSelectionColor1);
    serialize<int32_t>(UnitSelectionColor2);
    serialize<int32_t>(PaletteBase);
    serialize<int32_t>(MinimapColor2);
    serialize<int32_t>(MinimapColor3);
    serialize<int32_t>(StatisticsText);
}

bool PlayerColour::compareTo(const PlayerColour& other) const {
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(PaletteBase);
    TAMBER_COMPARE(PlayerColorBase);
    TAMBER_COMPARE(UnitOutlineColor);
    TAMBER_COMPARE(UnitSelectionColor1);
    TAMBER_COMPARE(UnitSelectionColor2);
    TAMBER_COMPARE(MinimapColor2);
    TAMBER_COMPARE(MinimapColor3);
    TAMBER_COMPARE(StatisticsText);
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE(ResourceID);
    TAMBER_COMPARE(Type);
    return true;
}

} // namespace tamber
