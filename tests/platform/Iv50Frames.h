// Whole frames for the video tests and the benchmark, made with the test writer: key frames whose blocks
// carry DC differences, and inter frames whose vectors keep every block inside its planes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "tests/platform/Iv50Writer.h"

namespace Iv50Test {

// Plane sizes and the tile grid of a picture, as the decoder makes them.
struct Geometry {
    int32_t width[3], height[3];
    std::vector<int32_t> mbs[3];  // macroblocks per tile
};

inline Geometry GeometryOf(const TestIv50::Frame& f) {
    Geometry g;
    int32_t w = f.width, h = f.height;
    if (f.size_code != 15) {
        w = 4 * HAL::Indeo5::Tables::kPictureSizes[f.size_code][0];
        h = 4 * HAL::Indeo5::Tables::kPictureSizes[f.size_code][1];
    }
    const int32_t tile = (f.group_flags & 0x40) ? 64 << f.tile_size_code : 0;
    for (int32_t p = 0; p < 3; ++p) {
        g.width[p] = p == 0 ? w : (w + 3) / 4;
        g.height[p] = p == 0 ? h : (h + 3) / 4;
        const int32_t tw = tile ? (p == 0 ? tile : (tile + 3) / 4) : g.width[p];
        const int32_t th = tile ? (p == 0 ? tile : (tile + 3) / 4) : g.height[p];
        g.mbs[p] = TestIv50::TileMbCounts(g.width[p], g.height[p], tw, th, f.mb_size[p]);
    }
    return g;
}

// Fills every tile of the frame with macroblocks made by make(plane, tile, macroblock index).
template <typename Make>
void FillTiles(TestIv50::Frame& f, Make make) {
    const Geometry g = GeometryOf(f);
    for (int32_t p = 0; p < 3; ++p) {
        f.bands[p].tiles.clear();
        for (size_t t = 0; t < g.mbs[p].size(); ++t) {
            TestIv50::Tile tile;
            for (int32_t m = 0; m < g.mbs[p][t]; ++m) tile.mbs.push_back(make(p, int32_t(t), m));
            f.bands[p].tiles.push_back(tile);
        }
    }
}

inline int32_t BlocksPerMb(const TestIv50::Frame& f, int32_t p) { return f.mb_size[p] == f.block_size[p] ? 1 : 4; }

// An intra macroblock whose blocks carry only a DC difference each.
inline TestIv50::Mb DcMacroblock(int32_t blocks, std::mt19937& rng, int32_t spread) {
    TestIv50::Mb mb;
    mb.coded = uint8_t((1 << blocks) - 1);
    std::uniform_int_distribution<int32_t> dc(-spread, spread);
    for (int32_t b = 0; b < blocks; ++b) mb.blocks.push_back({{TestIv50::Escape(1, dc(rng))}});
    return mb;
}

inline TestIv50::Frame DcKeyFrame(int32_t width, int32_t height, uint32_t seed, int32_t spread = 12) {
    TestIv50::Frame f;
    f.width = width;
    f.height = height;
    std::mt19937 rng(seed);
    FillTiles(f, [&](int32_t p, int32_t, int32_t) { return DcMacroblock(BlocksPerMb(f, p), rng, spread); });
    return f;
}


// Options of an inter frame made over a key frame's layout.
struct InterOptions {
    int32_t type = 1;
    bool chroma_inherits = true;  // chroma bands take the luma vectors (scaled) and types
    int32_t residual = 0;         // > 0: every luma block carries a DC residual within +-residual
    int32_t max_vector = 4;       // components within +-max_vector (half samples with half vectors)
    int32_t empty_every = 0;      // > 0: every this many luma macroblocks are empty
};

// An inter frame whose luma vectors keep every block inside its planes, with its chroma following.
inline TestIv50::Frame InterFrame(const TestIv50::Frame& key, uint32_t seed, const InterOptions& o) {
    TestIv50::Frame f = key;
    f.type = o.type;
    f.number = key.number + 1;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> vec(-o.max_vector, o.max_vector), res(-o.residual, o.residual);
    const Geometry g = GeometryOf(f);
    const int32_t tile = (f.group_flags & 0x40) ? 64 << f.tile_size_code : 0;
    const int32_t tw = tile ? tile : g.width[0], th = tile ? tile : g.height[0];
    f.bands[1].flags = f.bands[2].flags = o.chroma_inherits ? 0x82 : 0x80;
    for (int32_t p = 0; p < 3; ++p) {
        f.bands[p].tiles.clear();
        const int32_t size = f.mb_size[p];
        const int32_t ptw = p == 0 ? tw : (tile ? (tile + 3) / 4 : g.width[p]);
        const int32_t pth = p == 0 ? th : (tile ? (tile + 3) / 4 : g.height[p]);
        for (int32_t ty = 0; ty < g.height[p]; ty += pth) {
            for (int32_t tx = 0; tx < g.width[p]; tx += ptw) {
                TestIv50::Tile t;
                int32_t acc_x = 0, acc_y = 0, n = 0;
                for (int32_t y = ty; y < std::min(ty + pth, g.height[p]); y += size) {
                    for (int32_t x = tx; x < std::min(tx + ptw, g.width[p]); x += size, ++n) {
                        TestIv50::Mb mb;
                        mb.inter = true;
                        if (p > 0 && o.chroma_inherits) {
                            t.mbs.push_back(mb);  // type and vector inherited, nothing coded
                            continue;
                        }
                        if (p == 0 && o.empty_every > 0 && n % o.empty_every == 0) {
                            mb.empty = true;
                            t.mbs.push_back(mb);
                            continue;
                        }
                        int32_t vx = vec(rng), vy = vec(rng);
                        if (x == 0) vx = std::abs(vx);
                        if (y == 0) vy = std::abs(vy);
                        if (x + size >= g.width[p]) vx = -std::abs(vx);
                        if (y + size >= g.height[p]) vy = -std::abs(vy);
                        mb.dmv_x = vx - acc_x;
                        mb.dmv_y = vy - acc_y;
                        acc_x = vx;
                        acc_y = vy;
                        if (p == 0 && o.residual > 0) {
                            mb.coded = uint8_t((1 << BlocksPerMb(f, p)) - 1);
                            for (int32_t b = 0; b < BlocksPerMb(f, p); ++b)
                                mb.blocks.push_back({{TestIv50::Escape(1, res(rng))}});
                        }
                        t.mbs.push_back(mb);
                    }
                }
                f.bands[p].tiles.push_back(t);
            }
        }
    }
    return f;
}

}  // namespace Iv50Test
