// The common head of terrains and terrain borders, and the 6-byte frame record both use for their art.
#pragma once

#include <cstdint>
#include <string>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

// One graphic of a terrain or border: frame count, angle count and shape id (three int16, 6 bytes).
class FrameData : public ISerializable {
public:
    int16_t FrameCount = 0;
    int16_t AngleCount = 0;
    int16_t ShapeID = 0;

    void serializeObject() override;  // the three int16 in member order, every version
    bool compareTo(const FrameData& other) const;  // FrameCount, AngleCount, ShapeID
};

// Members shared by terrains and borders. Each derived record serialises them itself, in its own order.
class SharedTerrain : public ISerializable {
public:
    int8_t Flag1 = 0;
    int8_t Flag2 = 0;
    std::string Name;
    std::string Name2;  // also the file name of the record's SLP art when not empty
    int32_t SLP = -1;
    int32_t Spare1 = 0;
    int32_t SoundID = -1;
    uint8_t MinimapColors[3]{};
    int8_t IsAnimated = 0;
    int16_t AnimationFrames = 0;
    int16_t PauseFrames = 0;
    float Interval = 0;
    float Pause = 0;
    int16_t Spare2 = 0;
    int16_t Spare3 = 0;
    float Spare4 = 0;
    int8_t Spare5 = 0;
    int8_t Spare6 = 0;

    virtual std::size_t getNameSize() = 0;  // fixed width in bytes of Name and Name2
};

} // namespace tamber
