// What the reader's sources share (not for callers outside scenario/file).
#pragma once

#include "scenario/file/Bytes.h"
#include "scenario/file/Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

// The memory the trigger records of one file may take. The body's cap alone would still let tiny
// records (an effect of no fields is 16 bytes in the file, about 200 in memory) grow past gigabytes.
inline constexpr uint64_t kMostTriggerMemory = uint64_t{1} << 30;
inline constexpr const char* kTooMuchMemory = "the triggers take more memory than a scenario may";

// The nearest whole number, halves away from zero; NaN gives 0, the ends of the range saturate.
int32_t RoundHalfAway(double v);

// Read with another bound on the trigger records' memory (Read passes kMostTriggerMemory).
bool ReadBounded(const std::vector<uint8_t>& bytes, File& out, std::string* reason, uint64_t trigger_memory);

// The trigger section and the tail after it, to the end of the body. False with the cursor failed.
bool ReadTriggers(Bytes& in, File& file, int32_t number, uint64_t& budget);

} // namespace Scenario
