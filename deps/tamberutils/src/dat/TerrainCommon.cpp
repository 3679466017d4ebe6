/*
 * Serialises and compares the frame record that border runs are made of; the three fields are
 * independent of the version, so a record has one fixed size.
 */
#include "deps/tamberutils/src/dat/TerrainCommon.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TerrainCommon";
}

void FrameData::serializeObject()
{
    serialize<int16_t>(FrameCount);
    serialize<int16_t>(AngleCount);
    serialize<int16_t>(ShapeID);
}

bool FrameData::compareTo(const FrameData& other) const
{
    TAMBER_COMPARE(FrameCount);
    TAMBER_COMPARE(AngleCount);
    TAMBER_COMPARE(ShapeID);
    return true;
}

} // namespace tamber
