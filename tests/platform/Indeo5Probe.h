// What the table probes share: the samples one coefficient alone gives through our own transform, the
// blocks of a judged plane, and the dequantisation a probe inverts. A probe decodes crafted frames with
// the judge and reads each block back by finding the coefficient whose samples it shows.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <cstdint>
#include <vector>

#include "platform/Indeo5.h"
#include "tests/platform/Iv50Writer.h"

namespace Iv50Test {

// The samples (+ 128, clamped as the output is) of one n x n block holding coefficient c at raster
// position k alone, made once each by our block decoder with unit quantisers and the identity scan.
class Responses {
public:
    Responses() : decoder_(std::make_unique<HAL::Indeo5::Decoder>()) {
        for (size_t i = 0; i < 64; ++i) ones_[i] = 1, identity_[i] = uint8_t(i);
        HAL::Indeo5::Init(*decoder_);
        HAL::Indeo5::LayOutPlanes(*decoder_, {16, 16, 16, 16});
        HAL::Indeo5::Band& band = decoder_->planes[0].band;
        band.intra_base = ones_.data();
        band.scan = identity_.data();
        band.current = band.buffers[0].data();
        band.reference = band.buffers[1].data();
        band.block_codes.table = &HAL::Indeo5::BuiltInTables()[8];
    }

    const std::vector<uint8_t>& Of(int32_t n, int32_t k, int32_t c) {
        // One number for the key: a tuple's comparisons, unoptimised, were most of a probe's time.
        const uint64_t key = uint64_t(uint8_t(n)) << 40 | uint64_t(uint8_t(k)) << 32 | uint32_t(c);
        auto [it, fresh] = cache_.try_emplace(key);
        if (fresh) it->second = Make(n, k, c);
        return it->second;
    }

private:
    std::vector<uint8_t> Make(int32_t n, int32_t k, int32_t c) {
        namespace T = HAL::Indeo5::Tables;
        HAL::Indeo5::Band& band = decoder_->planes[0].band;
        band.block_size = n;
        TestIv50::BitWriter w;
        const HAL::Indeo5::RunValueMap& map = T::kRunValueMaps[8];
        const int32_t u = TestIv50::Unsigned(c);
        TestIv50::PutCode(w, T::kBlockBooks[0], map.escape);
        TestIv50::PutCode(w, T::kBlockBooks[0], k);
        TestIv50::PutCode(w, T::kBlockBooks[0], u & 63);
        TestIv50::PutCode(w, T::kBlockBooks[0], u >> 6);
        TestIv50::PutCode(w, T::kBlockBooks[0], map.end_of_block);
        w.Align();
        decoder_->bits = {w.bytes.data(), w.bytes.size(), 0};
        int32_t dc = 0;
        std::vector<uint8_t> out(size_t(n * n));
        if (!HAL::Indeo5::DecodeCodedBlock(*decoder_, band, map, true, 1, 0, 0, 0, 0, dc)) return out;
        for (int32_t r = 0; r < n; ++r)
            for (int32_t x = 0; x < n; ++x)
                out[size_t(r * n + x)] = uint8_t(std::clamp(band.current[r * band.pitch + x] + 128, 0, 255));
        return out;
    }

    std::unique_ptr<HAL::Indeo5::Decoder> decoder_;
    std::array<uint16_t, 64> ones_{};
    std::array<uint8_t, 64> identity_{};
    std::map<uint64_t, std::vector<uint8_t>> cache_;  // by n, k and c
};

// The n x n block at (bx, by), in blocks, of a plane of the given width.
inline std::vector<uint8_t> BlockAt(const uint8_t* plane, int32_t width, int32_t n, int32_t bx, int32_t by) {
    std::vector<uint8_t> out(size_t(n * n));
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) out[size_t(r * n + c)] = plane[(by * n + r) * width + bx * n + c];
    return out;
}

// The dequantised coefficient of value v at multiplier m (q >> 9); m below 2 leaves v as it is.
inline int32_t Dequantised(int32_t v, int32_t m) {
    if (m < 2) return v;
    return v * m + (v > 0 ? 1 : -1) * (((m ^ 1) - 1) >> 1);
}

}  // namespace Iv50Test
