/*
 * Passes the movement part of a unit through serialize in the file's order, with the version
 * deciding where it ends, and compares two such parts. gameVersion must be set before
 * serializeObject runs.
 */
#include "deps/tamberutils/src/dat/unit/Moving.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Moving";
}

void Moving::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    serialize<int16_t>(WalkingGraphic);
    serialize<int16_t>(RunningGraphic);
    serialize<float>(RotationSpeed);
    serialize<int8_t>(OldSizeClass);
    serialize<int16_t>(TrackingUnit);
    serialize<int8_t>(TrackingUnitMode);
    serialize<float>(TrackingUnitDensity);
    serialize<int8_t>(OldMoveAlgorithm);
    // Below version 18 the turning fields are not touched and keep what they held, yet compareTo
    // still looks at them.
    if (version < 18) return;
    serialize<float>(TurnRadius);
    serialize<float>(TurnRadiusSpeed);
    serialize<float>(MaxYawPerSecondMoving);
    serialize<float>(StationaryYawRevolutionTime);
    serialize<float>(MaxYawPerSecondStationary);
    // The upper bound matters as much as the lower: with these four bytes in version 41,
    // everything after them would be misplaced.
    if (version >= 37 && version <= 40) serialize<float>(MinCollisionSizeMultiplier);
}

bool Moving::compareTo(const Moving& other) const {
    // Floats, then 16-bit, then 8-bit members; the order only decides which difference is
    // reported.
    TAMBER_COMPARE(MaxYawPerSecondMoving);
    TAMBER_COMPARE(MaxYawPerSecondStationary);
    TAMBER_COMPARE(MinCollisionSizeMultiplier);
    TAMBER_COMPARE(RotationSpeed);
    TAMBER_COMPARE(StationaryYawRevolutionTime);
    TAMBER_COMPARE(TrackingUnitDensity);
    TAMBER_COMPARE(TurnRadius);
    TAMBER_COMPARE(TurnRadiusSpeed);
    TAMBER_COMPARE(RunningGraphic);
    TAMBER_COMPARE(TrackingUnit);
    TAMBER_COMPARE(WalkingGraphic);
    TAMBER_COMPARE(OldMoveAlgorithm);
    TAMBER_COMPARE(OldSizeClass);
    TAMBER_COMPARE(TrackingUnitMode);
    return true;
}

} // namespace tamber::unit
