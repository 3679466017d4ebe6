#include <gtest/gtest.h>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;

TEST(Indeo5PictureTest, DcOnlyKeyFramesMatchTheJudge) {
    FM_NEED_JUDGE();
    struct Case {
        const char* name;
        int32_t width, height, size_code;
    } cases[] = {
        {"small", 64, 48, 15},
        {"odd", 321, 241, 15},
        {"explicit_640x480", 640, 480, 15},
        {"table_640x480", 640, 480, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            TestIv50::Frame f = DcKeyFrame(c.width, c.height, seed);
            f.size_code = c.size_code;
            f.number = int32_t(seed);
            if (c.size_code != 15) FillTiles(f, [&](int32_t p, int32_t, int32_t) {
                static std::mt19937 rng(seed);
                return DcMacroblock(BlocksPerMb(f, p), rng, 12);
            });
            frames.push_back(TestIv50::Encode(f));
        }
        ExpectSameAsJudge(frames, c.width, c.height, c.name);
    }
}

}  // namespace
