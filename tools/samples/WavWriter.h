// Samples::Wav — writes sounds as RIFF WAVE files of 16-bit signed PCM, one channel.
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <vector>

namespace Samples {

// A "RIFF" file with a 16-byte "fmt " chunk (PCM, 1 channel, rate samples a second, 16 bits) and a
// "data" chunk of the samples, little-endian. rate 1..192000 (clamped).
Bytes WavBytes(const std::vector<int16_t>& samples, uint32_t rate);

} // namespace Samples
