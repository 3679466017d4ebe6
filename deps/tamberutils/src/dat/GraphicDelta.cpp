/*
 * Reads or writes a graphic's companion record through one fixed field list and compares two
 * records member by member; no step depends on the version.
 */
#include "deps/tamberutils/src/dat/GraphicDelta.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/GraphicDelta";
}

void GraphicDelta::serializeObject()
{
    serialize<int16_t>(GraphicID);
    // Padding is carried and compared like real data, which keeps SpritePtr at byte 4 and the
    // total at 2+2+4+2+2+2+2 = 16.
    serialize<int16_t>(Padding1);
    serialize<int32_t>(SpritePtr);
    serialize<int16_t>(OffsetX);
    serialize<int16_t>(OffsetY);
    serialize<int16_t>(DisplayAngle);
    serialize<int16_t>(Padding2);
}

bool GraphicDelta::compareTo(const GraphicDelta& other) const
{
    TAMBER_COMPARE(GraphicID);
    TAMBER_COMPARE(Padding1);
    TAMBER_COMPARE(SpritePtr);
    TAMBER_COMPARE(OffsetX);
    TAMBER_COMPARE(OffsetY);
    TAMBER_COMPARE(DisplayAngle);
    TAMBER_COMPARE(Padding2);
    return true;
}

} // namespace tamber
