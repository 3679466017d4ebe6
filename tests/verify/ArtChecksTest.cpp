// The measures of the sprite, page and drawing checks: the sixteen headings in fixed point, the halving
// of a composed chunk, and a page copy judged against its decoded frame with its transparent ring.
#include "verify/play/ArtChecks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Toward, SixteenHeadingsInExactFixedPoint) {
    struct Case {
        int32_t i;
        int64_t cos, sin;
    };
    // value x 2^32 / 1000, truncated towards zero.
    const Case cases[] = {
        {0, 4294967296ll, 0ll},           {1, 3968549781ll, 1644972474ll},   {2, 3036541878ll, 3036541878ll},
        {3, 1644972474ll, 3968549781ll},  {4, 0ll, 4294967296ll},            {5, -1644972474ll, 3968549781ll},
        {6, -3036541878ll, 3036541878ll}, {7, -3968549781ll, 1644972474ll},  {8, -4294967296ll, 0ll},
        {9, -3968549781ll, -1644972474ll}, {10, -3036541878ll, -3036541878ll}, {11, -1644972474ll, -3968549781ll},
        {12, 0ll, -4294967296ll},         {13, 1644972474ll, -3968549781ll}, {14, 3036541878ll, -3036541878ll},
        {15, 3968549781ll, -1644972474ll},
    };
    for (const Case& c : cases) {
        const auto t = Verify::Toward(c.i);
        EXPECT_EQ(t[0].raw, c.cos) << c.i;
        EXPECT_EQ(t[1].raw, c.sin) << c.i;
    }
}

struct Soft {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Soft() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// A 97 x 97 chunk (RGBA8888) of four 48 x 48 blocks of colour, 4 x 4 pixels of blocks scaled up; the
// last row and column empty.
std::vector<uint32_t> Quarters(const uint32_t (&colours)[4]) {
    std::vector<uint32_t> p(97 * 97, 0);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) p[static_cast<size_t>(y) * 97 + static_cast<size_t>(x)] = colours[(y / 48) * 2 + x / 48];
    return p;
}

TEST(Shrunk, HalvesKeepEachBlocksColourAwayFromItsEdges) {
    Soft soft;
    ASSERT_NE(soft.renderer, nullptr);
    const uint32_t colours[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0x80402AFFu};
    const std::vector<uint32_t> chunk = Quarters(colours);
    for (bool chunked : {false, true}) {
        const std::vector<uint32_t> half = Verify::Shrunk(soft.renderer, chunk, chunked);
        ASSERT_EQ(half.size(), 48u * 48u);
        struct Spot {
            int x, y, block;
        };
        const Spot spots[] = {{4, 4, 0}, {20, 3, 0}, {30, 5, 1}, {44, 20, 1}, {5, 30, 2}, {20, 44, 2}, {30, 30, 3}, {44, 44, 3}};
        for (const Spot& s : spots)
            EXPECT_EQ(half[static_cast<size_t>(s.y) * 48 + static_cast<size_t>(s.x)], colours[s.block])
                << (chunked ? "chunked" : "plain") << " at " << s.x << "," << s.y;
    }
}

// Every pixel its own colour: a chunked halving whose last copy is not the unshifted one moves every
// colour by a pixel and no longer matches the plain shrink.
TEST(Shrunk, ChunkedMatchesPlainWhereTheChunkIsOpaque) {
    Soft soft;
    ASSERT_NE(soft.renderer, nullptr);
    std::vector<uint32_t> chunk(97 * 97, 0);
    for (uint32_t y = 0; y < 96; ++y)
        for (uint32_t x = 0; x < 96; ++x) chunk[y * 97 + x] = (x * 2u) << 24 | (y * 2u) << 16 | ((x + y) & 0xFFu) << 8 | 0xFFu;
    const std::vector<uint32_t> plain = Verify::Shrunk(soft.renderer, chunk, false);
    const std::vector<uint32_t> chunked = Verify::Shrunk(soft.renderer, chunk, true);
    ASSERT_EQ(plain.size(), chunked.size());
    int32_t opaque = 0, same = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if ((plain[i] & 0xFFu) != 0xFFu) continue;
        ++opaque;
        if (plain[i] == chunked[i]) ++same;
    }
    EXPECT_EQ(opaque, 48 * 48);
    EXPECT_EQ(same, opaque);
    EXPECT_NE(plain[5 * 48 + 5], plain[5 * 48 + 6]);  // the colours do differ pixel to pixel
}

TEST(Shrunk, AChunkTooSmallGivesNothing) {
    Soft soft;
    ASSERT_NE(soft.renderer, nullptr);
    const std::vector<uint32_t> small(16, 0xFFFFFFFFu);
    const std::vector<uint32_t> half = Verify::Shrunk(soft.renderer, small, true);
    ASSERT_EQ(half.size(), 48u * 48u);
    for (uint32_t v : half) EXPECT_EQ(v, 0u);
}

// A 6 x 6 ABGR8888 page holding a 2 x 2 frame at (2, 2) in palette colour 1 and its ring at (1 .. 4).
struct Page {
    SDL_Texture* texture = nullptr;
    Page(SDL_Renderer* r, bool bleed) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 6, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!s) return;
        SDL_FillRect(s, nullptr, 0);
        auto put = [&](int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t a) {
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, red, green, blue, a);
        };
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 4; ++x) put(x, y, 10, 20, 30, 255);
        if (bleed) put(4, 3, 10, 20, 30, 255);
        texture = SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s);
    }
    ~Page() {
        if (texture) SDL_DestroyTexture(texture);
    }
};

TEST(DrawsAsDecoded, TheRingRoundAFrameMustStayClear) {
    Soft soft;
    ASSERT_NE(soft.renderer, nullptr);
    HAL::SlpFrame decoded;
    decoded.width = decoded.height = 2;
    decoded.colour.assign(4, 1);
    decoded.coverage.assign(4, 255);
    decoded.player.assign(4, 0);
    const HAL::Palette palette = {{0, 0, 0}, {10, 20, 30}, {200, 200, 200}};
    const HAL::GraphicFrame frame{2, 2, 2, 2, 0, 0};
    struct Case {
        const char* what;
        bool bleed;
        HAL::Palette palette;
        bool drawn;
    };
    const Case cases[] = {
        {"a clean page", false, palette, true},
        {"one pixel bleeding into the ring", true, palette, false},
        {"a frame drawn in another colour", false, {{0, 0, 0}, {200, 200, 200}}, false},
    };
    for (const Case& c : cases) {
        Page page(soft.renderer, c.bleed);
        ASSERT_NE(page.texture, nullptr);
        HAL::ArtPlace art;
        art.texture = page.texture;
        EXPECT_EQ(Verify::DrawsAsDecoded(soft.renderer, art, frame, decoded, c.palette, 1), c.drawn) << c.what;
    }
}

} // namespace
