// The MP3 frame decoder on hostile bytes: every call steps over bytes inside the input or reports the
// end, each frame's output is bounded and in a format an MP3 frame can have, and the walk always ends.
#include "platform/Mp3.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HAL::Mp3::Decoder decoder;
    HAL::Mp3::Reset(decoder);
    uint64_t at = 0;
    while (at < size) {
        const HAL::Mp3::Frame f = HAL::Mp3::DecodeFrame(decoder, data + at, size - at);
        if (f.frame_bytes == 0) break;
        if (f.frame_bytes > size - at) std::abort();
        at += f.frame_bytes;
        if (f.samples == 0) {
            if (!decoder.pcm.empty()) std::abort();
            continue;
        }
        if (f.channels < 1 || f.channels > 2 || f.rate < 8000 || f.rate > 48000) std::abort();
        if (f.samples > 4 * 1152 || decoder.pcm.size() != size_t(f.samples) * size_t(f.channels)) std::abort();
    }
    return 0;
}
