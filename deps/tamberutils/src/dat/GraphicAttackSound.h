// Up to three sounds tied to frames of one angle of a graphic: 12 bytes, or 24 with the 32-bit sound ids
// of versions 26 to 40.
#pragma once

#include <cstdint>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

class GraphicAngleSound : public ISerializable {
public:
    int16_t FrameNum = -1;
    int16_t SoundID = -1;
    uint32_t WwiseSoundID = 0;
    int16_t FrameNum2 = -1;
    int16_t SoundID2 = -1;
    uint32_t WwiseSoundID2 = 0;
    int16_t FrameNum3 = -1;
    int16_t SoundID3 = -1;
    uint32_t WwiseSoundID3 = 0;

    // Versions 26 to 40 keep the first triple's 32-bit id after its sound number, the other two before.
    void serializeObject() override;
    bool compareTo(const GraphicAngleSound& other) const;
};

} // namespace tamber
