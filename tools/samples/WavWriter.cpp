/*
 * Builds a whole WAV file in memory: a 44-byte header with sizes worked out from the sample count,
 * then the samples.
 */
#include "tools/samples/WavWriter.h"

#include <algorithm>

namespace Samples {

Bytes WavBytes(const std::vector<int16_t>& samples, uint32_t rate) {
    rate = std::clamp<uint32_t>(rate, 1, 192000);
    const auto data = uint32_t(samples.size() * 2);
    Bytes b;
    b.reserve(44 + data);
    PutText(b, "RIFF");
    PutU32(b, 36 + data);
    // 36 is the 44-byte header less the RIFF tag and this field, which the size leaves out.
    PutText(b, "WAVE");
    PutText(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, 1);         // PCM
    PutU16(b, 1);         // one channel
    PutU32(b, rate);
    PutU32(b, rate * 2);  // bytes a second
    PutU16(b, 2);         // bytes a sample frame
    PutU16(b, 16);
    PutText(b, "data");
    PutU32(b, data);
    for (int16_t s : samples) PutU16(b, uint16_t(s));
    return b;
}

} // namespace Samples
