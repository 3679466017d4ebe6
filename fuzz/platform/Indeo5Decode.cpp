// Feeds arbitrary bytes to the video decoder as a stream of frames: the first two bytes of each frame
// give its length. No crash, no read or write outside the buffers, and the run/value maps always come
// back to the standard ones.
#include <cstdint>
#include <memory>

#include "platform/Indeo5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto decoder = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*decoder);
    HAL::Indeo5::Picture picture;
    for (size_t at = 0; at + 2 <= size;) {
        const size_t n = std::min<size_t>(size - at - 2, size_t(data[at] | data[at + 1] << 8));
        HAL::Indeo5::Decode(*decoder, data + at + 2, n, picture);
        if (decoder->maps != HAL::Indeo5::Tables::kRunValueMaps) __builtin_trap();
        if (picture.y.size() != size_t(picture.width) * size_t(picture.height)) __builtin_trap();
        at += 2 + n;
    }
    return 0;
}
