/*
 * Passes one angle's three frame-and-sound groups through the stream and compares two such
 * records. One field list serves reading and writing, so its order is the byte layout. The version
 * must be set first, because it selects between the layouts.
 */
#include "deps/tamberutils/src/dat/GraphicAttackSound.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/GraphicAttackSound";
}

void GraphicAngleSound::serializeObject()
{
    const int v = static_cast<int>(gameVersion);
    // Both bounds are inclusive: 26 and 40 take the long form, while 25 and 41 take the short one.
    if (v >= 26 && v <= 40) {
        serialize<int16_t>(FrameNum);
        serialize<int16_t>(SoundID);
        serialize<uint32_t>(WwiseSoundID);
        serialize<int16_t>(FrameNum2);
        serialize<uint32_t>(WwiseSoundID2);
        serialize<int16_t>(SoundID2);
        serialize<int16_t>(FrameNum3);
        serialize<uint32_t>(WwiseSoundID3);
        serialize<int16_t>(SoundID3);
    } else {
        // The Wwise ids stay out of this layout, so a read leaves them as they were, yet compareTo
        // still looks at them.
        serialize<int16_t>(FrameNum);
        serialize<int16_t>(SoundID);
        serialize<int16_t>(FrameNum2);
        serialize<int16_t>(SoundID2);
        serialize<int16_t>(FrameNum3);
        serialize<int16_t>(SoundID3);
    }
}

bool GraphicAngleSound::compareTo(const GraphicAngleSound& other) const
{
    TAMBER_COMPARE(FrameNum);
    TAMBER_COMPARE(FrameNum2);
    TAMBER_COMPARE(FrameNum3);
    TAMBER_COMPARE(SoundID);
    TAMBER_COMPARE(SoundID2);
    TAMBER_COMPARE(SoundID3);
    TAMBER_COMPARE(WwiseSoundID);
    TAMBER_COMPARE(WwiseSoundID2);
    TAMBER_COMPARE(WwiseSoundID3);
    return true;
}

} // namespace tamber
