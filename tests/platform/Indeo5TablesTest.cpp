// The quantiser tables the decoder holds, checked against the judge the way they were recovered: frames
// of single-coefficient blocks, decoded by ffmpeg, each block read back by finding the coefficient whose
// inverse transform gives the judge's samples. With FM_PRINT_RECOVERED=1 in the environment the test
// also prints what it observed, as the tables were first made. The run/value maps are probed the same
// way in Indeo5MapProbeTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "tests/platform/Indeo5Probe.h"
#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
namespace T = HAL::Indeo5::Tables;

bool Indeo5TablesPrinting() { return std::getenv("FM_PRINT_RECOVERED") != nullptr; }

// The blocks of value v at raster k under every multiplier 1..159, found once for all the quantisers
// that probe them (looking each up in the responses again was most of a probe's time, unoptimised).
class Candidates {
public:
    explicit Candidates(Responses& responses) : responses_(responses) {}
    const std::vector<const std::vector<uint8_t>*>& Of(int32_t n, int32_t k, int32_t v) {
        const uint64_t key = uint64_t(uint8_t(n)) << 40 | uint64_t(uint8_t(k)) << 32 | uint32_t(v);
        auto [it, fresh] = rows_.try_emplace(key);
        if (fresh)
            for (int32_t m = 1; m < 160; ++m) it->second.push_back(&responses_.Of(n, k, Dequantised(v, m)));
        return it->second;
    }

private:
    Responses& responses_;
    std::map<uint64_t, std::vector<const std::vector<uint8_t>*>> rows_;
};

// Which multipliers m (1 standing for "below 2") make value v at raster k give the judge's block.
std::vector<int32_t> MultipliersSeen(Candidates& candidates, const std::vector<uint8_t>& block, int32_t n, int32_t k,
                                     int32_t v) {
    std::vector<int32_t> seen;
    const std::vector<const std::vector<uint8_t>*>& blocks = candidates.Of(n, k, v);
    for (int32_t m = 1; m < 160; ++m)
        if (*blocks[size_t(m - 1)] == block) seen.push_back(m);
    return seen;
}

// One probe per (quantiser, scan position): key frames for intra, inter frames over a flat key frame
// for inter. Luma probes fill the 64 blocks of a 64 x 64 picture, chroma probes the 16 blocks of each
// 16 x 16 chroma plane; a DC probe is the last block of its band, so no other block inherits its DC.
struct Observed {
    // multiplier[intra][quantiser][raster position]: 0 unknown, 1 below 2, else q >> 9
    int32_t luma[2][24][64] = {}, chroma[2][24][16] = {};
};

// Two values per probe: a multiplier is the one both agree on (one value alone can round two
// multipliers to the same samples).
constexpr int32_t kValues[] = {3, 7};

TestIv50::Frame ProbeFrame(bool intra, int32_t quant, int32_t value) {
    TestIv50::Frame f;
    f.width = f.height = 64;
    f.type = intra ? 0 : 1;
    for (int32_t p = 0; p < 3; ++p) {
        f.bands[p].global_quant = quant;
        if (!intra && p > 0) f.bands[p].flags = 0x82;  // chroma follows the luma macroblocks' types
        TestIv50::Tile tile;
        const int32_t blocks = p == 0 ? 64 : 16;
        for (int32_t mb = 0; mb < 16; ++mb) {
            TestIv50::Mb m;
            m.inter = !intra;
            m.coded = p == 0 ? 15 : 1;
            for (int32_t b = 0; b < (p == 0 ? 4 : 1); ++b) {
                const int32_t index = p == 0 ? mb * 4 + b : mb;
                const int32_t position = (index + 1) % blocks;
                m.blocks.push_back({{TestIv50::Escape(position + 1, value)}});
            }
            tile.mbs.push_back(m);
        }
        f.bands[p].tiles = {tile};
    }
    return f;
}

// The raster position of a probe block and where it lies in its plane.
struct ProbePlace {
    int32_t k, bx, by;
};
ProbePlace PlaceOf(int32_t plane, int32_t index) {
    const int32_t blocks = plane == 0 ? 64 : 16;
    const int32_t position = (index + 1) % blocks;
    if (plane == 0) {
        const int32_t mb = index / 4, b = index % 4;
        return {T::kZigzag8x8[position], (mb % 4) * 2 + b % 2, (mb / 4) * 2 + b / 2};
    }
    return {T::kDirectScan4x4[position], index % 4, index / 4};
}

Observed Probe() {
    Observed o;
    Responses responses;
    Candidates candidates(responses);
    // Candidate multipliers as bit sets, narrowed by each value.
    std::vector<std::vector<bool>> luma(2 * 24 * 64, std::vector<bool>(160, true)),
        chroma(2 * 24 * 16, std::vector<bool>(160, true));
    for (int32_t value : kValues)
    for (int32_t intra = 0; intra < 2; ++intra) {
        TestIv50::Frame flat;
        flat.width = flat.height = 64;
        FillTiles(flat, [](int32_t, int32_t, int32_t) { return TestIv50::Mb{}; });
        std::vector<std::vector<uint8_t>> frames;
        for (int32_t q = 0; q < 24; ++q) {
            if (!intra) frames.push_back(TestIv50::Encode(flat));
            frames.push_back(TestIv50::Encode(ProbeFrame(intra, q, value)));
        }
        const std::vector<uint8_t> yuv = JudgeAll(frames, 64, 64, intra ? "intra" : "inter");
        const size_t picture = 64 * 64 + 2 * 16 * 16;
        if (yuv.size() != picture * frames.size()) {
            ADD_FAILURE() << "the judge gave " << yuv.size() << " bytes";
            return o;
        }
        for (int32_t q = 0; q < 24; ++q) {
            const uint8_t* base = yuv.data() + picture * size_t(intra ? q : 2 * q + 1);
            for (int32_t p = 0; p < 3; ++p) {
                const int32_t n = p == 0 ? 8 : 4, width = p == 0 ? 64 : 16;
                const uint8_t* plane = base + (p == 0 ? 0 : p == 2 ? 64 * 64 : 64 * 64 + 256);  // V is plane 1
                for (int32_t index = 0; index < (p == 0 ? 64 : 16); ++index) {
                    const ProbePlace at = PlaceOf(p, index);
                    const std::vector<int32_t> seen =
                        MultipliersSeen(candidates, BlockAt(plane, width, n, at.bx, at.by), n, at.k, value);
                    std::vector<bool>& set = p == 0 ? luma[size_t((intra * 24 + q) * 64 + at.k)]
                                                    : chroma[size_t((intra * 24 + q) * 16 + at.k)];
                    for (int32_t m = 0; m < 160; ++m)
                        if (std::find(seen.begin(), seen.end(), m) == seen.end()) set[size_t(m)] = false;
                }
            }
        }
    }
    auto only = [](const std::vector<bool>& set) {
        int32_t found = 0;
        for (int32_t m = 1; m < 160; ++m) {
            if (!set[size_t(m)]) continue;
            if (found) return 0;  // still ambiguous
            found = m;
        }
        return found;
    };
    for (int32_t intra = 0; intra < 2; ++intra)
        for (int32_t q = 0; q < 24; ++q) {
            for (int32_t k = 0; k < 64; ++k) o.luma[intra][q][k] = only(luma[size_t((intra * 24 + q) * 64 + k)]);
            for (int32_t k = 0; k < 16; ++k) o.chroma[intra][q][k] = only(chroma[size_t((intra * 24 + q) * 16 + k)]);
        }
    return o;
}

int32_t HeldMultiplier(const uint16_t* base, const uint8_t* scale, int32_t q, int32_t k) {
    if (base[k] == 0 || scale[q] == 0) return 0;
    const int32_t product = base[k] * scale[q];
    return product >= 1024 ? product >> 9 : 1;
}

TEST(Indeo5TablesTest, QuantiserTablesAgreeWithTheJudgeAtEveryPositionAndQuantiser) {
    FM_NEED_JUDGE();
    const Observed o = Probe();
    if (Indeo5TablesPrinting()) {
    for (int32_t intra = 0; intra < 2; ++intra) {
        for (int32_t q = 0; q < 24; ++q) {
            std::printf("%s q%2d luma:", intra ? "intra" : "inter", q);
            for (int32_t k = 0; k < 64; ++k) std::printf(" %d", o.luma[intra][q][k]);
            std::printf("\n%s q%2d chroma:", intra ? "intra" : "inter", q);
            for (int32_t k = 0; k < 16; ++k) std::printf(" %d", o.chroma[intra][q][k]);
            std::printf("\n");
        }
    }
    }
    const uint16_t* luma_base[2] = {T::kBaseQuant8x8Inter[0], T::kBaseQuant8x8Intra[0]};
    const uint8_t* luma_scale[2] = {T::kScaleQuant8x8Inter[0], T::kScaleQuant8x8Intra[0]};
    const uint16_t* chroma_base[2] = {T::kBaseQuant4x4Inter, T::kBaseQuant4x4Intra};
    const uint8_t* chroma_scale[2] = {T::kScaleQuant4x4Inter, T::kScaleQuant4x4Intra};
    int32_t held = 0;
    for (int32_t intra = 0; intra < 2; ++intra) {
        for (int32_t q = 0; q < 24; ++q) {
            for (int32_t k = 0; k < 64; ++k) {
                const int32_t mine = HeldMultiplier(luma_base[intra], luma_scale[intra], q, k);
                ASSERT_NE(o.luma[intra][q][k], 0) << "luma intra " << intra << " q " << q << " k " << k;
                if (mine == 0) continue;
                ++held;
                EXPECT_EQ(mine, o.luma[intra][q][k]) << "luma intra " << intra << " q " << q << " k " << k;
            }
            for (int32_t k = 0; k < 16; ++k) {
                const int32_t mine = HeldMultiplier(chroma_base[intra], chroma_scale[intra], q, k);
                ASSERT_NE(o.chroma[intra][q][k], 0) << "chroma intra " << intra << " q " << q << " k " << k;
                if (mine == 0) continue;
                ++held;
                EXPECT_EQ(mine, o.chroma[intra][q][k]) << "chroma intra " << intra << " q " << q << " k " << k;
            }
        }
    }
    EXPECT_GT(held, 0);
}

}  // namespace
