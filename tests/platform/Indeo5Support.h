// What the video tests share: frames made with the test writer, movies of them judged by ffmpeg, and
// our decoder run over the same frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Indeo5.h"
#include "tests/platform/AviWriter.h"
#include "tests/platform/Iv50Writer.h"
#include "tests/platform/Judge.h"

namespace Iv50Test {

using HAL::Indeo5::Outcome;
using HAL::Indeo5::Picture;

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

// Decodes the frames with our decoder; one picture per frame that gave one.
struct OurRun {
    std::vector<Picture> pictures;
    std::vector<Outcome> outcomes;
    std::vector<std::string> errors;
};

inline OurRun DecodeAll(const std::vector<std::vector<uint8_t>>& frames) {
    auto d = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*d);
    OurRun run;
    Picture picture;
    for (const auto& bytes : frames) {
        const Outcome o = HAL::Indeo5::Decode(*d, bytes.data(), bytes.size(), picture);
        run.outcomes.push_back(o);
        run.errors.push_back(d->error);
        if (o == Outcome::Picture) run.pictures.push_back(picture);
    }
    return run;
}

// The judge's decoding of the frames as a movie, one yuv410p picture each.
inline std::vector<uint8_t> JudgeAll(const std::vector<std::vector<uint8_t>>& frames, int32_t width,
                                     int32_t height, const std::string& tag) {
    TestAvi::Movie m;
    m.width = width;
    m.height = height;
    for (const auto& f : frames) m.packets.push_back({0, "dc", f});
    const std::string path = Judge::TempPath(tag) + ".avi";
    TestAvi::Save(path, TestAvi::Write(m));
    std::vector<uint8_t> yuv;
    Judge::DecodeYuv410(path, yuv);
    std::remove(path.c_str());
    return yuv;
}

// Our picture laid out as the judge writes yuv410p: Y, then U, then V.
inline std::vector<uint8_t> Yuv410(const Picture& p) {
    std::vector<uint8_t> out = p.y;
    out.insert(out.end(), p.u.begin(), p.u.end());
    out.insert(out.end(), p.v.begin(), p.v.end());
    return out;
}

// Every picture of ours equals the judge's picture of the same index, plane by plane.
inline void ExpectSameAsJudge(const std::vector<std::vector<uint8_t>>& frames, int32_t width, int32_t height,
                              const std::string& tag) {
    const OurRun ours = DecodeAll(frames);
    for (size_t i = 0; i < ours.outcomes.size(); ++i)
        ASSERT_NE(ours.outcomes[i], Outcome::Failed) << "frame " << i << ": " << ours.errors[i];
    const std::vector<uint8_t> judged = JudgeAll(frames, width, height, tag);
    ASSERT_FALSE(ours.pictures.empty());
    const size_t size = Yuv410(ours.pictures[0]).size();
    ASSERT_EQ(judged.size(), size * ours.pictures.size()) << "pictures the judge gave";
    for (size_t i = 0; i < ours.pictures.size(); ++i) {
        const std::vector<uint8_t> mine = Yuv410(ours.pictures[i]);
        const std::vector<uint8_t> theirs(judged.begin() + long(i * size), judged.begin() + long((i + 1) * size));
        const Picture& p = ours.pictures[i];
        const size_t ys = p.y.size(), cs = p.u.size();
        auto first_difference = [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k)
                if (mine[k] != theirs[k]) return long(k - from);
            return -1l;
        };
        EXPECT_EQ(first_difference(0, ys), -1) << "Y of picture " << i;
        EXPECT_EQ(first_difference(ys, ys + cs), -1) << "U of picture " << i;
        EXPECT_EQ(first_difference(ys + cs, ys + 2 * cs), -1) << "V of picture " << i;
    }
}

}  // namespace Iv50Test

namespace Iv50Test {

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
