// Moving part of the unit types that move (type 30 and up, not 90): walking and running graphics,
// rotation, tracking unit and, from version 18, the turning values. 17 bytes in versions 0 to 17, 37 in
// 18 to 36 and 41 to 42, 41 in 37 to 40 (MinCollisionSizeMultiplier).
#pragma once

#include <cstdint>
#include <limits>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber::unit {

class Moving : public ISerializable {
public:
    ~Moving() override = default;

    // the part's bytes for the version its unit handed down
    void serializeObject() override;
    // true when every member is equal, those the version does not store included; else prints the first
    // difference
    bool compareTo(const Moving& other) const;

    // Declared so the part packs into 56 bytes; serializeObject gives the file's order.
    int8_t OldSizeClass = 0;
    int16_t WalkingGraphic = -1;
    int16_t RunningGraphic = -1;
    int16_t TrackingUnit = -1;
    float RotationSpeed = 0;
    int8_t TrackingUnitMode = 0;
    int8_t OldMoveAlgorithm = 0;
    float TrackingUnitDensity = 0;
    float TurnRadius = 0; // versions 18 and later, as are the four after it
    float TurnRadiusSpeed = std::numeric_limits<float>::max();
    float MaxYawPerSecondMoving = std::numeric_limits<float>::max();
    float StationaryYawRevolutionTime = 0;
    float MaxYawPerSecondStationary = std::numeric_limits<float>::max();
    float MinCollisionSizeMultiplier = 1.0f; // versions 37 to 40
};

} // namespace tamber::unit
