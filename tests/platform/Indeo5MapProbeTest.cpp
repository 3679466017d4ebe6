// The run/value maps, checked against the judge the way they were recovered: inter frames over a flat
// picture, each luma block one symbol of a map and the end of the block, decoded by ffmpeg; each block
// shows the one (position, value) whose dequantised coefficient gives its samples. Then whole streams
// that use the maps' last entries, judged byte for byte. With FM_PRINT_RECOVERED=1 in the environment
// the probe also prints what it observed, as the maps were first made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "tests/platform/Indeo5Probe.h"
#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
namespace T = HAL::Indeo5::Tables;

// The probe's quantiser indexes, each covering what another cannot. At 0 a value is its coefficient,
// but an 8 x 8 block of DC alone shows about half of it, so v and v + 1 can give the same samples. At
// 8 the inter DC multiplier is 2 (27 x 38 = 1026): each 8-bit value has samples of its own and none
// clips. At 23 positions far along the scan are told apart, while a DC value beyond about 50 clips at
// the output (its multiplier is 5). A symbol is read as the one (position, value) all three agree on.
constexpr int32_t kMapQuants[] = {0, 8, 23};
constexpr size_t kPicture = 64 * 64 + 2 * 16 * 16;

const HAL::Indeo5::RunValueMap& Standard(int32_t map) { return T::kRunValueMaps[size_t(map)]; }

// The luma blocks of a 64 x 64 inter frame hold symbols first .. first + 63 of the map, one each.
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
            for (int32_t b = 0; p == 0 && b < 4; ++b) {
                const int32_t symbol = first + mb * 4 + b;
                // The map's own end and escape symbols stand for nothing: their blocks stay uncoded.
                if (symbol == Standard(map).end_of_block || symbol == Standard(map).escape) continue;
                m.coded = uint8_t(m.coded | 1 << b);
                m.blocks.push_back({{TestIv50::Symbol(symbol)}});
            }
            tile.mbs.push_back(m);
        }
        f.bands[p].tiles = {tile};
    }
    return f;
}

// (run, value) of every symbol of every map as the judge decodes it; run 0 where no single one fits.
struct SeenMaps {
    uint8_t runs[9][256] = {};
    int8_t values[9][256] = {};
};

SeenMaps ProbeMaps() {
    SeenMaps seen;
    Responses responses;
    // Candidates of each symbol as (scan position, value), narrowed by every quantiser.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> candidates(9 * 256);
    std::vector<bool> started(9 * 256, false);
    TestIv50::Frame flat;
    flat.width = flat.height = 64;
    FillTiles(flat, [](int32_t, int32_t, int32_t) { return TestIv50::Mb{}; });
    for (int32_t quant : kMapQuants) {
        // The block every (position, value) of the 8-bit range gives at this quantiser.
        std::map<std::vector<uint8_t>, std::vector<std::pair<int32_t, int32_t>>> blocks;
        for (int32_t position = 0; position < 64; ++position) {
            const int32_t k = T::kZigzag8x8[position];
            const int32_t product = T::kBaseQuant8x8Inter[0][k] * T::kScaleQuant8x8Inter[0][quant];
            for (int32_t v = -128; v < 128; ++v)
                if (v != 0) blocks[responses.Of(8, k, Dequantised(v, product >= 1024 ? product >> 9 : 1))].push_back({position, v});
        }
        std::vector<std::vector<uint8_t>> frames;
        for (int32_t map = 0; map < 9; ++map)
            for (int32_t first = 0; first < 256; first += 64) {
                frames.push_back(TestIv50::Encode(flat));
                frames.push_back(TestIv50::Encode(MapProbeFrame(map, first, quant)));
            }
        const std::vector<uint8_t> yuv = JudgeAll(frames, 64, 64, "maps_" + std::to_string(quant));
        if (yuv.size() != kPicture * frames.size()) {
            ADD_FAILURE() << "the judge gave " << yuv.size() << " bytes";
            return seen;
        }
        for (int32_t map = 0; map < 9; ++map)
            for (int32_t symbol = 0; symbol < 256; ++symbol) {
                const int32_t mb = symbol % 64 / 4, b = symbol % 4;
                const uint8_t* y = yuv.data() + kPicture * (size_t(map * 4 + symbol / 64) * 2 + 1);
                const auto found = blocks.find(BlockAt(y, 64, 8, (mb % 4) * 2 + b % 2, (mb / 4) * 2 + b / 2));
                const std::vector<std::pair<int32_t, int32_t>> now =
                    found == blocks.end() ? std::vector<std::pair<int32_t, int32_t>>{} : found->second;
                std::vector<std::pair<int32_t, int32_t>>& c = candidates[size_t(map * 256 + symbol)];
                if (!started[size_t(map * 256 + symbol)]) {
                    c = now;
                    started[size_t(map * 256 + symbol)] = true;
                    continue;
                }
                std::vector<std::pair<int32_t, int32_t>> both;
                for (auto pv : c)
                    if (std::find(now.begin(), now.end(), pv) != now.end()) both.push_back(pv);
                c = both;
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

TEST(Indeo5MapProbeTest, RunValueMapsAgreeWithTheJudge) {
    FM_NEED_JUDGE();
    // What the quantiser comment above relies on.
    ASSERT_EQ(T::kBaseQuant8x8Inter[0][0] * T::kScaleQuant8x8Inter[0][8] >> 9, 2);
    const SeenMaps seen = ProbeMaps();
    if (std::getenv("FM_PRINT_RECOVERED")) {
        for (int32_t map = 0; map < 9; ++map) {
            std::printf("map %d runs:", map);
            for (int32_t s = 0; s < 256; ++s) std::printf(" %d", seen.runs[map][s]);
            std::printf("\nmap %d values:", map);
            for (int32_t s = 0; s < 256; ++s) std::printf(" %d", seen.values[map][s]);
            std::printf("\n");
        }
    }
    for (int32_t map = 0; map < 9; ++map)
        for (int32_t s = 0; s < 256; ++s) {
            if (s == Standard(map).end_of_block || s == Standard(map).escape) continue;
            EXPECT_EQ(Standard(map).runs[size_t(s)], seen.runs[map][s]) << "map " << map << " symbol " << s;
            EXPECT_EQ(Standard(map).values[size_t(s)], seen.values[map][s]) << "map " << map << " symbol " << s;
        }
}

// Symbols from..255 of a map that stand for a coefficient, ordered so that their values alternate in
// sign: as intra DC differences they keep the DC within reach of the output.
std::vector<int32_t> Tail(int32_t map, int32_t from) {
    std::vector<int32_t> up, down, out;
    for (int32_t s = from; s < 256; ++s) {
        if (s == Standard(map).end_of_block || s == Standard(map).escape) continue;
        (Standard(map).values[size_t(s)] > 0 ? up : down).push_back(s);
    }
    for (size_t i = 0; i < std::max(up.size(), down.size()); ++i) {
        if (i < up.size()) out.push_back(up[i]);
        if (i < down.size()) out.push_back(down[i]);
    }
    return out;
}

// Gives every coded block of a band's tiles, in stream order, the tokens make(block number) returns.
void Recode(TestIv50::Frame& f, int32_t plane, const std::function<std::vector<TestIv50::Token>(size_t)>& make) {
    size_t n = 0;
    for (TestIv50::Tile& t : f.bands[plane].tiles)
        for (TestIv50::Mb& mb : t.mbs)
            for (TestIv50::Block& b : mb.blocks) b.tokens = make(n++);
}

// Codes every macroblock of a band of an inter frame: four blocks in luma, one in chroma.
void CodeAll(TestIv50::Frame& f, int32_t plane) {
    for (TestIv50::Tile& t : f.bands[plane].tiles)
        for (TestIv50::Mb& mb : t.mbs) {
            mb.coded = plane == 0 ? 15 : 1;
            mb.blocks.assign(plane == 0 ? 4 : 1, {});
        }
}

// A block whose symbol lands at the given scan position: an escape first moves the position to just
// before it (a position below the symbol's run is where the run alone takes it).
std::vector<TestIv50::Token> Placed(const HAL::Indeo5::RunValueMap& map, int32_t symbol, int32_t position) {
    std::vector<TestIv50::Token> tokens;
    const int32_t run = map.runs[size_t(symbol)];
    if (position >= run) tokens.push_back(TestIv50::Escape(position - run + 1, position % 2 ? 2 : -3));
    tokens.push_back(TestIv50::Symbol(symbol));
    return tokens;
}

void UseMap(TestIv50::Frame& f, int32_t plane, int32_t map) {
    f.bands[plane].flags |= 0x40;
    f.bands[plane].map = map;
}

struct TailCase {
    const char* what;
    std::function<std::vector<TestIv50::Frame>()> frames;
};

TEST(Indeo5MapProbeTest, StreamsUsingTheMapsLastEntriesDecodeAsTheJudgeDoes) {
    FM_NEED_JUDGE();
    const std::vector<int32_t> tail4 = Tail(4, 150), tail6 = Tail(6, 218);
    auto cycle = [](const std::vector<int32_t>& symbols, size_t i) { return symbols[i % symbols.size()]; };
    const std::vector<TailCase> cases = {
        {"map 4 from symbol 150 as the DC differences of a key frame's luma, map 6 from 218 as its chroma's",
         [&] {
             TestIv50::Frame key = DcKeyFrame(64, 64, 5);
             UseMap(key, 0, 4);
             Recode(key, 0, [&](size_t i) { return std::vector{TestIv50::Symbol(cycle(tail4, i))}; });
             for (int32_t p : {1, 2}) {
                 UseMap(key, p, 6);
                 Recode(key, p, [&](size_t i) { return std::vector{TestIv50::Symbol(cycle(tail6, i + size_t(p)))}; });
             }
             std::vector<TestIv50::Frame> frames;
             for (int32_t quant : {0, 9, 23}) {
                 for (TestIv50::Band& b : key.bands) b.global_quant = quant;
                 frames.push_back(key);
             }
             return frames;
         }},
        {"tail symbols of map 4 after an escape, at scan positions 0 to 63 of inter luma blocks",
         [&] {
             const TestIv50::Frame key = DcKeyFrame(64, 64, 6);
             std::vector<TestIv50::Frame> frames = {key};
             for (int32_t quant : {0, 8, 15, 23}) {
                 TestIv50::Frame f = InterFrame(key, uint32_t(quant), {});
                 CodeAll(f, 0);
                 UseMap(f, 0, 4);
                 for (TestIv50::Band& b : f.bands) b.global_quant = quant;
                 Recode(f, 0, [&](size_t i) { return Placed(Standard(4), cycle(tail4, i + size_t(quant)), int32_t(i)); });
                 frames.push_back(f);
             }
             return frames;
         }},
        {"two and three tail symbols in a row, map 6 in luma and map 4 in chroma of inter frames",
         [&] {
             const TestIv50::Frame key = DcKeyFrame(64, 64, 7);
             std::vector<TestIv50::Frame> frames = {key};
             for (int32_t quant : {0, 12}) {
                 TestIv50::Frame f = InterFrame(key, 11, {});
                 for (int32_t p = 0; p < 3; ++p) CodeAll(f, p);
                 UseMap(f, 0, 6);
                 Recode(f, 0, [&](size_t i) {
                     std::vector<TestIv50::Token> tokens;
                     for (size_t j = 0; j < 2 + i % 2; ++j) tokens.push_back(TestIv50::Symbol(cycle(tail6, 3 * i + j)));
                     return tokens;
                 });
                 for (int32_t p : {1, 2}) {
                     UseMap(f, p, 4);
                     Recode(f, p, [&](size_t i) {
                         return std::vector{TestIv50::Symbol(cycle(tail4, 2 * i + size_t(p))),
                                            TestIv50::Symbol(cycle(tail4, 2 * i + size_t(p) + 7))};
                     });
                 }
                 for (TestIv50::Band& b : f.bands) b.global_quant = quant;
                 frames.push_back(f);
             }
             return frames;
         }},
        {"corrections that swap tail entries of map 6 with its first ones, the end of block among them",
         [&] {
             const TestIv50::Frame key = DcKeyFrame(64, 64, 8);
             TestIv50::Frame f = InterFrame(key, 12, {});
             CodeAll(f, 0);
             UseMap(f, 0, 6);
             f.bands[0].flags |= 0x10;
             f.bands[0].corrections = {{0, 218}, {2, 230}, {255, 3}, {219, 221}};
             // After the swaps 230 ends a block and 2, 0 and 3 stand for entries 230, 218 and 255.
             HAL::Indeo5::RunValueMap corrected = Standard(6);
             for (auto [a, b] : f.bands[0].corrections) std::swap(corrected.runs[a], corrected.runs[b]);
             const std::vector<int32_t> symbols = {0, 2, 3, 218, 219, 221, 255, 226, 251};
             Recode(f, 0, [&](size_t i) { return Placed(corrected, cycle(symbols, i), int32_t(i % 5)); });
             return std::vector{key, f};
         }},
        {"the stream once refused for symbol 150 of map 4",
         [] {
             TestIv50::Frame key = DcKeyFrame(64, 48, 1);
             UseMap(key, 2, 4);
             key.bands[2].tiles[0].mbs[1].blocks[0].tokens = {TestIv50::Symbol(150)};
             return std::vector{key};
         }},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TestIv50::Frame> frames = c.frames();
        std::vector<std::vector<uint8_t>> encoded;
        for (const TestIv50::Frame& f : frames) encoded.push_back(TestIv50::Encode(f));
        ExpectSameAsJudge(encoded, frames[0].width, frames[0].height, "tail");
    }
}

// How many pictures the judge makes of the frames, when it may refuse some of them.
size_t JudgedPictures(const std::vector<std::vector<uint8_t>>& frames, int32_t width, int32_t height) {
    const std::string path = SaveMovie(frames, width, height, "refused"), raw = path + ".yuv";
    std::string out;
    Judge::Run("ffmpeg -v error -y -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt yuv410p '" + raw +
                   "' 2>&1",
               out);
    std::ifstream in(raw, std::ios::binary | std::ios::ate);
    const size_t bytes = in ? size_t(in.tellg()) : 0;
    std::remove(path.c_str());
    std::remove(raw.c_str());
    const size_t picture = size_t(width * height + 2 * ((width + 3) / 4) * ((height + 3) / 4));
    return bytes / picture;
}

// A run that takes the position past the block's end is no wrap-around and no dropped symbol: both
// decoders refuse the frame, ours as a corrupt block.
TEST(Indeo5MapProbeTest, ARunPastTheBlocksEndLosesTheFrameInBothDecoders) {
    FM_NEED_JUDGE();
    const std::vector<std::pair<const char*, TestIv50::Block>> cases = {
        {"an escape to the last position, then one more", {{TestIv50::Escape(64, 3), TestIv50::Escape(1, 1)}}},
        {"three symbols of map 6 whose runs add up to 75",
         {{TestIv50::Symbol(237), TestIv50::Symbol(239), TestIv50::Symbol(237)}}},
    };
    for (const auto& [what, block] : cases) {
        SCOPED_TRACE(what);
        const TestIv50::Frame good = DcKeyFrame(64, 48, 1);
        TestIv50::Frame bad = good;
        UseMap(bad, 0, 6);
        bad.bands[0].tiles[0].mbs[0].blocks[0] = block;
        const std::vector<std::vector<uint8_t>> frames = {TestIv50::Encode(good), TestIv50::Encode(bad)};
        const OurRun ours = DecodeAll(frames);
        EXPECT_EQ(ours.outcomes[0], Outcome::Picture);
        EXPECT_EQ(ours.outcomes[1], Outcome::Failed);
        EXPECT_EQ(ours.errors[1], "corrupt block");
        EXPECT_EQ(JudgedPictures(frames, 64, 48), 1u);
    }
}

}  // namespace
