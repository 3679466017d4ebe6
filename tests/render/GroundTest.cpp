#include "render/Ground.h"
#include "sim/map/Grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

namespace Ground = Rendering::Ground;

void Raise(Physics::Grid& g, int x, int y, int level) { g.tiles[size_t(x) + size_t(y) * size_t(g.width)].elevation = level; }

// The world pixel at which the ground at (fx, fy) is drawn.
Ground::Spot Project(const Physics::Grid& g, float fx, float fy) {
    return Ground::Spot{(fx - fy) * 48, (fx + fy) * 24 - Ground::HeightPx(g, fx, fy)};
}

TEST(Ground, FlatGroundIsTheExactInverseOfTheProjection) {
    Physics::Grid g;
    ASSERT_TRUE(g.Resize(16, 12));
    for (int y = -2; y < 14; ++y) {
        for (int x = -2; x < 18; ++x) {
            const Ground::Spot s = Ground::Pick(g, float((x - y) * 48), float((x + y) * 24));
            EXPECT_FLOAT_EQ(s.x, float(x)) << x << "," << y;
            EXPECT_FLOAT_EQ(s.y, float(y)) << x << "," << y;
            EXPECT_EQ(Ground::Light(g, x, y), 0.0f);
            EXPECT_EQ(Ground::HeightPx(g, x + 0.3f, y - 0.4f), 0.0f);
        }
    }
}

TEST(Ground, OneRaisedTileGivesItsCornersAQuarterAndItsCentreThreePixels) {
    Physics::Grid g;
    ASSERT_TRUE(g.Resize(9, 9));
    Raise(g, 4, 4, 1);
    for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {5, 5}, {4, 5}}) EXPECT_FLOAT_EQ(Ground::CornerLevel(g, x, y), 0.25f);
    EXPECT_FLOAT_EQ(Ground::CornerLevel(g, 3, 4), 0.0f);
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, 4, 4), 3.0f);
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, 4.5f, 4), 3.0f);  // on the tile's edge, between two raised corners
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, 5, 4), 1.5f);     // the neighbour's centre: half its corners raised
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, 6, 4), 0.0f);
    EXPECT_FLOAT_EQ(Ground::Light(g, 4, 4), -0.375f);  // top corner: a = b = c = 0, d = 1
    EXPECT_FLOAT_EQ(Ground::Light(g, 5, 4), 0.125f);   // right corner
    EXPECT_FLOAT_EQ(Ground::Light(g, 5, 5), 0.375f);   // bottom corner: the ground falls away
    EXPECT_FLOAT_EQ(Ground::Light(g, 4, 5), -0.125f);  // left corner
}

TEST(Ground, BeyondTheMapTheNearestEdgeTileIsRead) {
    Physics::Grid g;
    ASSERT_TRUE(g.Resize(4, 3));
    Raise(g, 0, 0, 5);
    Raise(g, 3, 2, 2);
    EXPECT_FLOAT_EQ(Ground::CornerLevel(g, 0, 0), 5.0f);  // all four tiles clamp to (0, 0)
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, -10, -10), 60.0f);
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, 1e9f, 1e9f), 24.0f);
    EXPECT_FLOAT_EQ(Ground::HeightPx(g, -1e30f, 2), 0.0f);
    EXPECT_FLOAT_EQ(Ground::CornerLevel(g, 50, 50), 2.0f);
    EXPECT_FLOAT_EQ(Ground::Light(g, -7, -7), 0.0f);
    // Hostile positions read a tile and give an answer, never a crash.
    EXPECT_TRUE(std::isfinite(Ground::HeightPx(g, std::nanf(""), 1)));
    EXPECT_TRUE(std::isfinite(Ground::Pick(g, 1e30f, -1e30f).x));

    // A map without tiles is flat ground everywhere.
    Physics::Grid none;
    ASSERT_TRUE(none.Resize(0, 0));
    EXPECT_EQ(Ground::HeightPx(none, 3, 4), 0.0f);
    EXPECT_EQ(Ground::Light(none, 3, 4), 0.0f);
    EXPECT_FLOAT_EQ(Ground::Pick(none, 96, 48).x, 2.0f);
}

TEST(Ground, LightStaysWithinPlusMinusOneOnRandomSteepGround) {
    std::mt19937 random(9102);
    Physics::Grid g;
    ASSERT_TRUE(g.Resize(24, 24));
    for (int round = 0; round < 20; ++round) {
        const int spread = 1 << (round % 31);
        for (Physics::Tile& t : g.tiles) t.elevation = int32_t(int64_t(random() % uint32_t(2 * spread + 1)) - spread);
        if (round == 19) g.tiles[0].elevation = INT32_MAX, g.tiles[1].elevation = INT32_MIN;
        for (int y = 0; y <= 24; ++y)
            for (int x = 0; x <= 24; ++x) {
                const float l = Ground::Light(g, x, y);
                ASSERT_TRUE(l >= -1 && l <= 1) << l << " at " << x << "," << y;
            }
        EXPECT_TRUE(std::isfinite(Ground::CornerLevel(g, 1, 1)));
    }
}

TEST(Ground, PickFindsTheProjectedPointOnHills) {
    std::mt19937 random(3);
    Physics::Grid g;
    ASSERT_TRUE(g.Resize(32, 32));
    // Smooth hills: neighbouring tiles differ by one level at most.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            Raise(g, x, y, int(std::lround(2 + 2 * std::sin(x * 0.4) * std::cos(y * 0.3))));
    double worst = 0;
    for (int i = 0; i < 2000; ++i) {
        const float fx = 1 + float(random() % 2900) / 100, fy = 1 + float(random() % 2900) / 100;
        const Ground::Spot p = Project(g, fx, fy);
        const Ground::Spot s = Ground::Pick(g, p.x, p.y);
        worst = std::max({worst, double(std::fabs(s.x - fx)), double(std::fabs(s.y - fy))});
    }
    EXPECT_LT(worst, 0.1);
}

// The height is its tile's four corner levels interpolated: the rule written out with CornerLevel, the
// answer compared bit for bit on random ground of every steepness, at points inside, on the edges of and
// far outside small maps (where the clamped reads of neighbouring corners meet).
TEST(Ground, HeightIsTheCornerLevelsInterpolatedEverywhere) {
    auto rule = [](const Physics::Grid& g, float fx, float fy) {
        const float u = fx + 0.5f, v = fy + 0.5f;
        const float hi = float(std::max(g.width, g.height)) + 2;
        auto tile = [&](float w) { return w == w ? int(std::clamp(std::floor(w), -2.0f, hi)) : 0; };
        auto within = [](float w, int i) { const float t = w - float(i); return t == t ? std::clamp(t, 0.0f, 1.0f) : 0.0f; };
        const int ix = tile(u), iy = tile(v);
        const float tx = within(u, ix), ty = within(v, iy);
        const float c00 = Ground::CornerLevel(g, ix, iy), c10 = Ground::CornerLevel(g, ix + 1, iy);
        const float c01 = Ground::CornerLevel(g, ix, iy + 1), c11 = Ground::CornerLevel(g, ix + 1, iy + 1);
        return ((1 - ty) * (c00 * (1 - tx) + c10 * tx) + ty * (c01 * (1 - tx) + c11 * tx)) * Ground::kLevelPx;
    };
    struct Case {
        int w, h, spread;
    };
    std::mt19937 random(58);
    for (const Case c : {Case{1, 1, 3}, Case{2, 5, 1}, Case{7, 3, 8}, Case{16, 16, 2}, Case{5, 5, 1 << 29}}) {
        Physics::Grid g;
        ASSERT_TRUE(g.Resize(c.w, c.h));
        for (Physics::Tile& t : g.tiles) t.elevation = int32_t(int64_t(random() % uint32_t(2 * c.spread + 1)) - c.spread);
        for (int i = 0; i < 3000; ++i) {
            const float fx = float(int(random() % 4000) - 1000) / 100, fy = float(int(random() % 4000) - 1000) / 100;
            const float want = rule(g, fx, fy), got = Ground::HeightPx(g, fx, fy);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << got << " for " << want << " at " << fx << "," << fy
                                                                << " on " << c.w << "x" << c.h;
        }
        for (float edge : {-1e30f, -2.5f, -0.5f, 0.0f, float(c.w) - 0.5f, float(c.w), 1e9f, std::nanf("")}) {
            const float want = rule(g, edge, edge), got = Ground::HeightPx(g, edge, edge);
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << edge;
        }
    }
}

} // namespace
