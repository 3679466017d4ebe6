// What the reader's sources share (not for callers outside scenario/file).
#pragma once

#include "scenario/file/Bytes.h"
#include "scenario/file/Model.h"

#include <cstdint>

namespace Scenario {

// The memory the trigger records of one file may take. The body's cap alone would still let tiny
// records (an effect of no fields is 16 bytes in the file, about 200 in memory) grow past gigabytes.
inline constexpr uint64_t kMostTriggerMemory = uint64_t{1} << 30;

// The nearest whole number, halves away from zero; NaN gives 0, the ends of the range saturate.
int32_t RoundHalfAway(double v);

// The trigger section and the tail after it, to the end of the body. False with the cursor failed.
bool ReadTriggers(Bytes& in, File& file, int32_t number, uint64_t& budget);

} // namespace Scenario
