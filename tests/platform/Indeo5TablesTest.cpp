// The standard tables the decoder holds, checked against the judge the way they were recovered: frames
// of single-coefficient blocks, decoded by ffmpeg, each block read back by finding the coefficient whose
// inverse transform gives the judge's samples. With FM_PRINT_RECOVERED=1 in the environment the tests
// also print what they observed, as the tables were first made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
namespace T = HAL::Indeo5::Tables;

bool Printing() { return std::getenv("FM_PRINT_RECOVERED") != nullptr; }

// The samples (+ 128, clamped) of one n x n block holding coefficient c at raster position k alone.
class Responses {
public:
    const std::vector<uint8_t>& Of(int32_t n, int32_t k, int32_t c) {
        auto [it, fresh] = cache_.try_emplace({n, k, c});
        if (fresh) it->second = Make(n, k, c);
        return it->second;
    }

private:
    static std::vector<uint8_t> Make(int32_t n, int32_t k, int32_t c) {
        // Our own block decoder with unit quantisers and the identity scan places c at k unchanged.
        static const std::array<uint16_t, 64> ones = [] { std::array<uint16_t, 64> a; a.fill(1); return a; }();
        static const std::array<uint8_t, 64> identity = [] {
            std::array<uint8_t, 64> a;
            for (size_t i = 0; i < 64; ++i) a[i] = uint8_t(i);
            return a;
        }();
        auto d = std::make_unique<HAL::Indeo5::Decoder>();
        HAL::Indeo5::Init(*d);
        HAL::Indeo5::LayOutPlanes(*d, {16, 16, 16, 16});
        HAL::Indeo5::Band& band = d->planes[0].band;
        band.block_size = n;
        band.intra_base = ones.data();
        band.scan = identity.data();
        band.current = band.buffers[0].data();
        band.reference = band.buffers[1].data();
        band.block_codes.table = &HAL::Indeo5::BuiltInTables()[8];
        TestIv50::BitWriter w;
        const HAL::Indeo5::RunValueMap& map = T::kRunValueMaps[8];
        const int32_t u = TestIv50::Unsigned(c);
        TestIv50::PutCode(w, T::kBlockBooks[0], map.escape);
        TestIv50::PutCode(w, T::kBlockBooks[0], k);
        TestIv50::PutCode(w, T::kBlockBooks[0], u & 63);
        TestIv50::PutCode(w, T::kBlockBooks[0], u >> 6);
        TestIv50::PutCode(w, T::kBlockBooks[0], map.end_of_block);
        w.Align();
        d->bits = {w.bytes.data(), w.bytes.size(), 0};
        int32_t dc = 0;
        std::vector<uint8_t> out(size_t(n * n));
        if (!HAL::Indeo5::DecodeCodedBlock(*d, band, map, true, 1, 0, 0, 0, 0, dc)) return out;
        for (int32_t r = 0; r < n; ++r)
            for (int32_t x = 0; x < n; ++x)
                out[size_t(r * n + x)] = uint8_t(std::clamp(band.current[r * band.pitch + x] + 128, 0, 255));
        return out;
    }
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<uint8_t>> cache_;
};

// The n x n block at (bx, by) in blocks of a plane of the given width.
std::vector<uint8_t> BlockAt(const uint8_t* plane, int32_t width, int32_t n, int32_t bx, int32_t by) {
    std::vector<uint8_t> out(size_t(n * n));
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) out[size_t(r * n + c)] = plane[(by * n + r) * width + bx * n + c];
    return out;
}

// The dequantised coefficient of value v at multiplier m (q >> 9); m below 2 leaves v as it is.
int32_t Dequantised(int32_t v, int32_t m) {
    if (m < 2) return v;
    return v * m + (v > 0 ? 1 : -1) * (((m ^ 1) - 1) >> 1);
}

// Which multipliers m (1 standing for "below 2") make value v at raster k give the judge's block.
std::vector<int32_t> MultipliersSeen(Responses& responses, const std::vector<uint8_t>& block, int32_t n, int32_t k,
                                     int32_t v) {
    std::vector<int32_t> seen;
    for (int32_t m = 1; m < 160; ++m)
        if (responses.Of(n, k, Dequantised(v, m)) == block) seen.push_back(m);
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
                        MultipliersSeen(responses, BlockAt(plane, width, n, at.bx, at.by), n, at.k, value);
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
    if (Printing()) {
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

// Run/value maps: one inter frame over a flat key frame per 64 symbols of a map, each luma block coded
// with that single symbol and the end of the block, at two quantisers; a symbol's block shows the one
// (position, value) whose dequantised coefficient gives its samples at both.
constexpr int32_t kMapQuants[] = {0, 23};
constexpr int32_t kValueReach = 512;

TestIv50::Frame MapProbeFrame(int32_t map, int32_t first, int32_t quant) {
    TestIv50::Frame f;
    f.width = f.height = 64;
    f.type = 1;
    for (int32_t p = 0; p < 3; ++p) {
        f.bands[p].global_quant = quant;
        f.bands[p].flags = p == 0 ? (map == 8 ? 0x80 : 0xC0) : 0x82;
        f.bands[p].map = map;
        TestIv50::Tile tile;
        for (int32_t mb = 0; mb < 16; ++mb) {
            TestIv50::Mb m;
            m.inter = true;
            if (p == 0) {
                m.coded = 15;
                for (int32_t b = 0; b < 4; ++b) {
                    int32_t symbol = first + mb * 4 + b;
                    const HAL::Indeo5::RunValueMap& standard = T::kRunValueMaps[size_t(map)];
                    // The map's own end and escape symbols stand for nothing: their blocks stay empty.
                    if (symbol == standard.end_of_block || symbol == standard.escape)
                        m.blocks.push_back({{}, true}), m.blocks.back().tokens.clear();
                    else
                        m.blocks.push_back({{TestIv50::Symbol(symbol)}});
                }
                // An empty first block would be a corrupt one: blocks holding nothing are left uncoded.
                for (int32_t b = 3; b >= 0; --b)
                    if (m.blocks[size_t(b)].tokens.empty()) {
                        m.coded = uint8_t(m.coded & ~(1 << b));
                        m.blocks.erase(m.blocks.begin() + b);
                    }
            }
            tile.mbs.push_back(m);
        }
        f.bands[p].tiles = {tile};
    }
    return f;
}

// (run, value) of every symbol of every map as the judge decodes it; run 0 where it was not seen.
struct SeenMaps {
    uint8_t runs[9][256] = {};
    int8_t values[9][256] = {};
};

SeenMaps ProbeMaps() {
    SeenMaps seen;
    Responses responses;
    // Candidates of each symbol as (scan position, value), narrowed by each quantiser.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> candidates(9 * 256);
    std::vector<bool> started(9 * 256, false);
    auto flat_key = [] {
        TestIv50::Frame f;
        f.width = f.height = 64;
        FillTiles(f, [](int32_t, int32_t, int32_t) { return TestIv50::Mb{}; });
        return f;
    };
    const TestIv50::Frame flat = flat_key();
    for (int32_t quant : kMapQuants) {
        // The block every (position, value) gives at this quantiser, through the held inter tables.
        std::map<std::vector<uint8_t>, std::vector<std::pair<int32_t, int32_t>>> blocks;
        for (int32_t position = 0; position < 64; ++position) {
            const int32_t k = T::kZigzag8x8[position];
            const int32_t product = T::kBaseQuant8x8Inter[0][k] * T::kScaleQuant8x8Inter[0][quant];
            for (int32_t v = -kValueReach; v < kValueReach; ++v) {
                if (v == 0) continue;
                const int32_t c = Dequantised(v, product >= 1024 ? product >> 9 : 1);
                blocks[responses.Of(8, k, c)].push_back({position, v});
            }
        }
        std::vector<std::vector<uint8_t>> frames;
        for (int32_t map = 0; map < 9; ++map)
            for (int32_t first = 0; first < 256; first += 64) {
                frames.push_back(TestIv50::Encode(flat));
                frames.push_back(TestIv50::Encode(MapProbeFrame(map, first, quant)));
            }
        const std::vector<uint8_t> yuv = JudgeAll(frames, 64, 64, "maps_" + std::to_string(quant));
        const size_t picture = 64 * 64 + 2 * 16 * 16;
        if (yuv.size() != picture * frames.size()) {
            ADD_FAILURE() << "the judge gave " << yuv.size() << " bytes";
            return seen;
        }
        for (int32_t map = 0; map < 9; ++map) {
            for (int32_t first = 0; first < 256; first += 64) {
                const size_t frame = size_t(map * 4 + first / 64) * 2 + 1;
                const uint8_t* y = yuv.data() + picture * frame;
                for (int32_t i = 0; i < 64; ++i) {
                    const int32_t symbol = first + i, mb = i / 4, b = i % 4;
                    const std::vector<uint8_t> block = BlockAt(y, 64, 8, (mb % 4) * 2 + b % 2, (mb / 4) * 2 + b / 2);
                    const auto found = blocks.find(block);
                    std::vector<std::pair<int32_t, int32_t>>& c = candidates[size_t(map * 256 + symbol)];
                    const std::vector<std::pair<int32_t, int32_t>> now =
                        found == blocks.end() ? std::vector<std::pair<int32_t, int32_t>>{} : found->second;
                    // A quantiser whose samples no candidate gives (coefficients so large that the
                    // judge's arithmetic leaves ours) narrows nothing.
                    if (now.empty()) continue;
                    if (!started[size_t(map * 256 + symbol)]) {
                        c = now;
                        started[size_t(map * 256 + symbol)] = true;
                    } else {
                        std::vector<std::pair<int32_t, int32_t>> both;
                        for (auto pv : c)
                            if (std::find(now.begin(), now.end(), pv) != now.end()) both.push_back(pv);
                        c = both;
                    }
                }
            }
        }
    }
    for (int32_t map = 0; map < 9; ++map)
        for (int32_t symbol = 0; symbol < 256; ++symbol) {
            const auto& c = candidates[size_t(map * 256 + symbol)];
            if (c.size() != 1) continue;
            seen.runs[map][symbol] = uint8_t(c[0].first + 1);
            seen.values[map][symbol] = int8_t(c[0].second);
        }
    return seen;
}

TEST(Indeo5TablesTest, RunValueMapsAgreeWithTheJudge) {
    FM_NEED_JUDGE();
    const SeenMaps seen = ProbeMaps();
    if (Printing()) {
        for (int32_t map = 0; map < 9; ++map) {
            std::printf("map %d runs:", map);
            for (int32_t s = 0; s < 256; ++s) std::printf(" %d", seen.runs[map][s]);
            std::printf("\nmap %d values:", map);
            for (int32_t s = 0; s < 256; ++s) std::printf(" %d", seen.values[map][s]);
            std::printf("\n");
        }
    }
    int32_t held = 0;
    for (int32_t map = 0; map < 9; ++map) {
        const HAL::Indeo5::RunValueMap& m = T::kRunValueMaps[size_t(map)];
        for (int32_t s = 0; s < 256; ++s) {
            if (s == m.end_of_block || s == m.escape || m.runs[size_t(s)] == HAL::Indeo5::kUnknownRun) continue;
            ++held;
            EXPECT_EQ(m.runs[size_t(s)], seen.runs[map][s]) << "map " << map << " symbol " << s;
            EXPECT_EQ(m.values[size_t(s)], seen.values[map][s]) << "map " << map << " symbol " << s;
        }
    }
    EXPECT_GT(held, 0);
}

}  // namespace
