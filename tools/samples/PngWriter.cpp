/*
 * Builds a whole PNG in memory: the pixels are laid out as filter-prefixed rows, deflated in one
 * go and wrapped, with the header and end mark, in length-and-checksum chunks.
 */
#include "tools/samples/PngWriter.h"

#include <zlib.h>

namespace Samples {

static void PutU32Big(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

static void Chunk(Bytes& out, const char* type, const Bytes& body) {
    PutU32Big(out, uint32_t(body.size()));
    // The checksum covers the type and body but not the length, so its range starts after the
    // length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32Big(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

Bytes PngBytes(int32_t width, int32_t height, const std::vector<uint8_t>& rgba, std::string& reason) {
    reason.clear();
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        rgba.size() != size_t(width) * size_t(height) * 4) {
        reason = "a picture of a bad size";
        return {};
    }
    // Each row takes one filter byte plus its pixels: a 2 x 2 picture gives 2 * (1 + 8) = 18
    // bytes.
    Bytes raw;
    raw.reserve((size_t(width) * 4 + 1) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const auto* row = rgba.data() + size_t(y) * size_t(width) * 4;
        raw.insert(raw.end(), row, row + size_t(width) * 4);
    }
    // compress2 needs room for the worst case and then overwrites packed_size with the real
    // length, which the resize below relies on.
    uLongf packed_size = compressBound(uLong(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        reason = "compression failed";
        return {};
    }
    packed.resize(packed_size);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutU32Big(header, uint32_t(width));
    PutU32Big(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter method, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

} // namespace Samples
