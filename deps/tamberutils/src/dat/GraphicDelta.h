// A graphic drawn together with another one, at an offset: 16 bytes in every version.
#pragma once

#include <cstdint>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

class GraphicDelta : public ISerializable {
public:
    int16_t GraphicID = -1;  // the graphic shown with the owner
    int16_t Padding1 = 0;
    int32_t SpritePtr = 0;
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;
    int16_t DisplayAngle = -1;
    int16_t Padding2 = 0;

    void serializeObject() override;  // the members in order
    bool compareTo(const GraphicDelta& other) const;
};

} // namespace tamber
