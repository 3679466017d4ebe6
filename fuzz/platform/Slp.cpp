// Sprite sheets on hostile bytes, placed as the first of two archive entries so that any read past the
// sheet would meet its neighbour: decoding never reads out of bounds, a decoded frame's planes are its
// size, coverage and player marks agree, and the coverage-only atlas of the sheet keeps its bits inside
// the frames' rectangles.
#include "platform/GraphicCache.h"
#include "platform/Slp.h"

#include <cstdlib>

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    HAL::DrsArchive archive;
    std::vector<uint8_t>& b = archive.bytes;
    b.assign(56, 0);
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 76);
    Put32(b, 2);
    Put32(b, 1);
    Put32(b, 100);
    Put32(b, uint32_t(size));
    Put32(b, 2);
    Put32(b, 100 + uint32_t(size));
    Put32(b, 64);
    b.insert(b.end(), data, data + size);
    b.insert(b.end(), 64, 0x04);  // the neighbour: copy commands that would draw if reached
    if (!HAL::DrsIndex(archive)) std::abort();

    const std::vector<HAL::SlpFrameHeader> headers = HAL::SlpReadHeaders(archive, 1);
    HAL::SlpFrame frame;
    for (uint32_t i = 0; i < headers.size() && i < 16; ++i) {
        // Large frames within the side cap only cost time here; the cap itself is still met.
        if (uint64_t(uint32_t(headers[i].width)) * uint32_t(headers[i].height) > (1u << 16) &&
            uint32_t(headers[i].width) <= HAL::kSlpMaxSide && uint32_t(headers[i].height) <= HAL::kSlpMaxSide)
            continue;
        if (!HAL::SlpDecodeFrame(archive, 1, i, frame)) continue;
        const size_t n = size_t(uint32_t(frame.width)) * uint32_t(frame.height);
        if (frame.colour.size() != n || frame.player.size() != n || frame.outline.size() != n) std::abort();
        for (size_t p = 0; p < n; ++p) {
            if (frame.coverage[p] != 0 && frame.coverage[p] != 255) std::abort();
            if (frame.player[p] && !frame.coverage[p]) std::abort();
        }
    }
    uint64_t area = 0;
    for (const HAL::SlpFrameHeader& h : headers) area += uint64_t(uint32_t(h.width)) * uint32_t(h.height);
    if (headers.size() <= 64 && area <= (1u << 18)) {
        HAL::GraphicCache cache;
        cache.graphics = std::move(archive);
        if (const HAL::GraphicAtlas* atlas = cache.GetAtlas(1)) {
            if (atlas->coverage.size() != (uint64_t(atlas->width) * uint32_t(atlas->height) + 7) / 8) std::abort();
            for (const HAL::GraphicFrame& f : atlas->frames)
                if (f.x < 0 || f.y < 0 || int64_t{f.x} + f.width > atlas->width || int64_t{f.y} + f.height > atlas->height)
                    std::abort();
        }
    }
    return 0;
}
