#include "platform/GraphicCache.h"
#include "tests/SdlWindow.h"
#include "tests/platform/SlpBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using fm_test::Argb;
using fm_test::ArchiveOf;
using fm_test::Bytes;
using fm_test::Picture;
using fm_test::SlpFrameBytes;
using fm_test::SlpOf;
using Page = HAL::GraphicCache::Page;
using Span = HAL::GraphicCache::Span;
using Pool = HAL::GraphicCache::Pool;

Page Empty(int32_t w, int32_t h) { return Page{nullptr, w, h, {Span{0, 0, w}}}; }

// The skyline covers the page width in order, without gaps, equal neighbours or tops below the page.
void ExpectSound(const Page& page) {
    ASSERT_FALSE(page.skyline.empty());
    int32_t x = 0;
    for (size_t i = 0; i < page.skyline.size(); ++i) {
        const Span& s = page.skyline[i];
        EXPECT_EQ(s.x, x) << i;
        EXPECT_GT(s.width, 0) << i;
        EXPECT_LE(s.y, page.height) << i;
        if (i) {
            EXPECT_NE(s.y, page.skyline[i - 1].y) << i;
        }
        x = s.x + s.width;
    }
    EXPECT_EQ(x, page.width);
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ArtFit, PacksTheWorkedExample) {
    Page page = Empty(1024, 1024);
    SDL_Rect r{};
    ASSERT_TRUE(HAL::GraphicCache::Fit(page, 100, 50, r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    ASSERT_TRUE(HAL::GraphicCache::Fit(page, 100, 50, r));
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 0);
    ASSERT_EQ(page.skyline.size(), 2u);
    EXPECT_EQ(page.skyline[0].x, 0);
    EXPECT_EQ(page.skyline[0].y, 50);
    EXPECT_EQ(page.skyline[0].width, 200);
    EXPECT_EQ(page.skyline[1].x, 200);
    EXPECT_EQ(page.skyline[1].y, 0);
    EXPECT_EQ(page.skyline[1].width, 824);
    // From x 200 it would stick out of the page, so it goes under the first two.
    ASSERT_TRUE(HAL::GraphicCache::Fit(page, 1000, 10, r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 50);
    ExpectSound(page);
}

TEST(ArtFit, TheLowestTopWinsAndEqualTopsGoLeft) {
    Page page{nullptr, 1024, 1024, {Span{0, 300, 400}, Span{400, 100, 200}, Span{600, 20, 424}}};
    SDL_Rect r{};
    ASSERT_TRUE(HAL::GraphicCache::Fit(page, 150, 10, r));
    EXPECT_EQ(r.x, 600);  // the lowest top, though two spans lie further left
    EXPECT_EQ(r.y, 20);
    ExpectSound(page);

    Page level{nullptr, 512, 512, {Span{0, 40, 100}, Span{100, 60, 100}, Span{200, 40, 312}}};
    ASSERT_TRUE(HAL::GraphicCache::Fit(level, 50, 10, r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 40);
    // A block that spans several spans rests on the highest of them.
    Page steps{nullptr, 512, 512, {Span{0, 10, 100}, Span{100, 30, 412}}};
    ASSERT_TRUE(HAL::GraphicCache::Fit(steps, 150, 10, r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 30);
    ExpectSound(steps);
}

TEST(ArtFit, BlocksAsWideAsThePageFitAndOneMoreColumnDoesNot) {
    struct Case {
        int32_t w, h;
        bool fits;
    };
    for (const Case c : {Case{1024, 10, true}, Case{1025, 10, false}, Case{1024, 1024, true}, Case{10, 1025, false},
                         Case{0, 10, false}, Case{10, 0, false}, Case{-5, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Page page = Empty(1024, 1024);
        SDL_Rect r{};
        EXPECT_EQ(HAL::GraphicCache::Fit(page, c.w, c.h, r), c.fits);
        ExpectSound(page);
        for (const Span& s : page.skyline) EXPECT_LE(int64_t{s.x} + s.width, 1024);
        if (c.fits) {
            ASSERT_EQ(page.skyline.size(), 1u);
            EXPECT_EQ(page.skyline[0].y, c.h);
        }
    }
    Page none{nullptr, 64, 64, {}};
    SDL_Rect r{};
    EXPECT_FALSE(HAL::GraphicCache::Fit(none, 1, 1, r));
}

TEST(ArtFit, RandomSequencesStayInsideThePageAndNeverOverlap) {
    std::mt19937 random(48);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int32_t side = 64 << (round % 4);
        Page page = Empty(side, side);
        std::vector<SDL_Rect> placed;
        for (int i = 0; i < 400; ++i) {
            const int32_t w = 1 + int32_t(random() % uint32_t(side / 3 + 1));
            const int32_t h = 1 + int32_t(random() % uint32_t(side / 3 + 1));
            SDL_Rect r{};
            if (!HAL::GraphicCache::Fit(page, w, h, r)) continue;
            EXPECT_EQ(r.w, w);
            EXPECT_EQ(r.h, h);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= side && r.y + r.h <= side);
            for (const SDL_Rect& other : placed) ASSERT_FALSE(Overlap(r, other));
            placed.push_back(r);
        }
        EXPECT_GT(placed.size(), 3u);
        ExpectSound(page);
    }
}

// A frame of w x h filled with one colour index, or with player pixels of value player.
SlpFrameBytes Filled(int32_t w, int32_t h, uint8_t colour, uint8_t player = 0, bool shadow = false) {
    HAL::SlpFrame p;
    p.width = w;
    p.height = h;
    const size_t n = size_t(w) * size_t(h);
    p.colour.assign(n, 0), p.coverage.assign(n, 0), p.player.assign(n, 0), p.shadow.assign(n, 0), p.outline.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (shadow && i % 2) {
            p.shadow[i] = 255;
            continue;
        }
        p.coverage[i] = 255;
        if (player) p.player[i] = player;
        else p.colour[i] = colour;
    }
    return fm_test::EncodeFrame(p);
}

HAL::Palette Ramp() {
    HAL::Palette p(256);
    for (size_t i = 0; i < p.size(); ++i) p[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return p;
}

uint32_t Colour(uint8_t index) { return Argb(index, uint8_t(255 - index), uint8_t(index * 7)); }

class ArtPages : public fm_test::SdlWindow {
protected:
    // The cache on the test's renderer with small pages, so that pages fill and grow quickly.
    void Start(int32_t first, int32_t page, int32_t largest, int32_t textures,
               const std::vector<std::pair<uint32_t, Bytes>>& sheets) {
        Open(64, 64);
        cache.renderer = win.renderer;
        cache.render_targets = SDL_RenderTargetSupported(win.renderer);
        ASSERT_TRUE(cache.render_targets);
        cache.first_page_side = first;
        cache.page_side = page;
        cache.largest_page_side = largest;
        cache.texture_limit = textures;
        cache.main_palette = Ramp();
        cache.graphics = ArchiveOf(sheets);
    }

    // Every pixel of texture, static or target, copied unblended.
    Picture Pixels(SDL_Texture* texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        SDL_Texture* target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(win.renderer, target);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 0);
        SDL_RenderClear(win.renderer);
        SDL_BlendMode mode{};
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(win.renderer, texture, nullptr, nullptr);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderTarget(win.renderer, nullptr);
        Picture p = Read(target);
        SDL_DestroyTexture(target);
        return p;
    }

    // The sheet of w x h at (x, y) has colour inside and a transparent ring around it.
    static void ExpectSheet(const Picture& page, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        EXPECT_EQ(fm_test::CountOf(page, SDL_Rect{x, y, w, h}, colour), int64_t{w} * h);
        const SDL_Rect ring{x - 1, y - 1, w + 2, h + 2};
        EXPECT_EQ(fm_test::CountOf(page, ring, 0), fm_test::Within(page, ring).w * fm_test::Within(page, ring).h - int64_t{w} * h);
    }

    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
};

TEST_F(ArtPages, GrownPagesKeepTheirSheetsAndOldPlacesDrawUntilPresent) {
    std::vector<std::pair<uint32_t, Bytes>> sheets;
    for (uint32_t id = 1; id <= 12; ++id) sheets.emplace_back(id, SlpOf({Filled(30, 30, uint8_t(id * 10))}));
    Start(64, 128, 256, 4096, sheets);
    const HAL::ArtPlace first = cache.Art(1, 1);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 1);
    ASSERT_EQ(cache.pools[0].size(), 1u);
    EXPECT_EQ(cache.pools[0][0].width, 64);
    uint32_t id = 2;
    for (; id <= 12 && cache.retired.empty(); ++id) ASSERT_NE(cache.Art(id, 1).texture, nullptr);
    ASSERT_FALSE(cache.retired.empty()) << "no page grew";
    EXPECT_EQ(cache.pools[0].size(), 1u);  // grown in place, no second page
    EXPECT_EQ(cache.pools[0][0].width, 128);  // a square page doubles its width first
    EXPECT_EQ(cache.pools[0][0].height, 64);
    ExpectSound(cache.pools[0][0]);

    // The stored place follows the grown page; the one fetched before still names the old texture.
    const HAL::ArtPlace now = cache.Art(1, 1);
    EXPECT_EQ(now.texture, cache.pools[0][0].texture);
    EXPECT_NE(now.texture, first.texture);
    EXPECT_EQ(now.x, first.x);
    EXPECT_EQ(now.y, first.y);
    ExpectSheet(Pixels(first.texture), first.x, first.y, 30, 30, Colour(10));
    const Picture grown = Pixels(now.texture);
    for (uint32_t done = 1; done < id; ++done) {
        SCOPED_TRACE(done);
        const HAL::ArtPlace p = cache.Art(done, 1);
        ASSERT_EQ(p.texture, now.texture);
        ExpectSheet(grown, p.x, p.y, 30, 30, Colour(uint8_t(done * 10)));
    }
    ASSERT_TRUE(win.SetGameSize(64, 64));
    win.Present();
    EXPECT_TRUE(cache.retired.empty());
    ExpectSheet(Pixels(cache.Art(1, 1).texture), first.x, first.y, 30, 30, Colour(10));
}

// A pool's first page made ahead for what is to be placed takes it all without growing (a growth in play
// is a texture as large as both pages and a copy in one frame); made at a size a page reaches by growing,
// never past the pool's side, and only for an empty pool that the first side could not hold.
TEST_F(ArtPages, APageReservedAheadHoldsWhatComesWithoutGrowing) {
    struct Case {
        const char* name;
        int64_t area;
        bool placed_first;  // a sheet placed before the reserve
        int32_t width, height;  // the pool's first page after the reserve; 0 x 0: none
    };
    // Twelve sheets of 30 x 30 take 12 x 32 x 32 = 12 288 pixels with their borders.
    const Case cases[] = {
        {"twice what the sheets take", 2 * 12288, false, 256, 128},
        {"more than the pool's side holds", 1000000, false, 256, 256},
        {"what the first side holds", 4096, false, 0, 0},
        {"a pool with a page already", 2 * 12288, true, 64, 64},
    };
    std::vector<std::pair<uint32_t, Bytes>> sheets;
    for (uint32_t id = 1; id <= 12; ++id) sheets.emplace_back(id, SlpOf({Filled(30, 30, uint8_t(id * 10))}));
    Start(64, 128, 256, 4096, sheets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.placed_first) ASSERT_NE(cache.Art(1, 1).texture, nullptr);
        cache.ReservePage(HAL::GraphicCache::Pool::Art, c.area);
        if (c.width == 0) {
            EXPECT_TRUE(cache.pools[0].empty());
        } else {
            ASSERT_EQ(cache.pools[0].size(), 1u);
            EXPECT_EQ(cache.pools[0][0].width, c.width);
            EXPECT_EQ(cache.pools[0][0].height, c.height);
        }
        if (c.area > 12288 && !c.placed_first) {
            for (uint32_t id = 1; id <= 12; ++id) ASSERT_NE(cache.Art(id, 1).texture, nullptr) << id;
            EXPECT_TRUE(cache.retired.empty()) << "a page grew";
            EXPECT_EQ(cache.pools[0].size(), 1u);
            const Picture page = Pixels(cache.pools[0][0].texture);
            for (uint32_t id = 1; id <= 12; ++id) {
                const HAL::ArtPlace p = cache.Art(id, 1);
                ExpectSheet(page, p.x, p.y, 30, 30, Colour(uint8_t(id * 10)));
            }
        }
        EXPECT_EQ(cache.PlaceArea(1), 32 * 32);
        cache.Shutdown();  // keeps the renderer and the archive
    }
}

// A texture cleared by bands of rows is transparent to its last row, the last band a part one; a band
// count of rows only is cleared when asked for fewer.
TEST_F(ArtPages, ClearedRowsReadTransparentThroughTheLastPartBand) {
    Start(64, 64, 64, 4096, {});
    constexpr int32_t kW = 300, kH = 1000;  // bands of 873 rows: one whole, one part
    SDL_Texture* t = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kW, kH);
    ASSERT_NE(t, nullptr);
    const std::vector<uint32_t> paint(size_t(kW) * kH, 0xFF3366CCu);
    for (const int32_t rows : {kH, 10}) {
        SCOPED_TRACE(rows);
        SDL_UpdateTexture(t, nullptr, paint.data(), kW * 4);
        HAL::ClearRows(t, kW, rows);
        const Picture p = Pixels(t);
        EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{0, 0, kW, rows}, 0), int64_t{kW} * rows);
        EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{0, rows, kW, kH - rows}, 0), 0);
    }
    SDL_DestroyTexture(t);
}

TEST_F(ArtPages, RandomSheetsLandInsideTheirPagesTwoPixelsApart) {
    std::mt19937 random(4807);
    std::vector<std::pair<uint32_t, Bytes>> sheets;
    std::vector<std::pair<int32_t, int32_t>> sizes(1);
    for (uint32_t id = 1; id <= 160; ++id) {
        const int32_t w = 1 + int32_t(random() % 50), h = 1 + int32_t(random() % 50);
        sizes.emplace_back(w, h);
        sheets.emplace_back(id, SlpOf({Filled(w, h, uint8_t(id))}));
    }
    Start(64, 128, 256, 4096, sheets);
    for (uint32_t id = 1; id < sizes.size(); ++id) ASSERT_NE(cache.Art(id, 1).texture, nullptr) << id;
    EXPECT_FALSE(cache.retired.empty());
    EXPECT_GT(cache.pools[0].size(), 1u);
    std::map<SDL_Texture*, const Page*> pages;
    std::map<SDL_Texture*, Picture> pictures;
    for (const Page& page : cache.pools[0]) {
        pages[page.texture] = &page;
        pictures[page.texture] = Pixels(page.texture);
    }
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> placed;
    for (uint32_t id = 1; id < sizes.size(); ++id) {
        SCOPED_TRACE(id);
        const HAL::ArtPlace p = cache.Art(id, 1);
        ASSERT_EQ(pages.count(p.texture), 1u);
        const Page& page = *pages[p.texture];
        const auto [w, h] = sizes[id];
        EXPECT_TRUE(p.x >= 1 && p.y >= 1 && p.x + w + 1 <= page.width && p.y + h + 1 <= page.height);
        ExpectSheet(pictures[p.texture], p.x, p.y, w, h, Colour(uint8_t(id)));
        // Grown by one pixel each, two sheets still do not touch: two transparent pixels between them.
        const SDL_Rect wide{p.x - 1, p.y - 1, w + 2, h + 2};
        for (const auto& [texture, other] : placed)
            if (texture == p.texture) {
                ASSERT_FALSE(Overlap(wide, other));
            }
        placed.emplace_back(p.texture, wide);
    }
}

TEST_F(ArtPages, TallSheetsAreCutIntoBandsAlongTheirShelves) {
    // Shelves of 62 columns hold three 20-wide frames: four shelves at rows 0, 26, 52 and 78.
    std::vector<SlpFrameBytes> frames;
    for (uint8_t i = 0; i < 11; ++i) frames.push_back(Filled(20, 25, uint8_t(10 + i)));
    Start(64, 64, 64, 4096, {{7, SlpOf(frames)}});
    const HAL::GraphicAtlas* atlas = cache.GetAtlas(7);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->frames[6].y, 52);
    const HAL::ArtPlace place = cache.Art(7, 1);
    ASSERT_NE(place.bands, nullptr);
    ASSERT_EQ(place.bands->size(), 2u);
    const HAL::ArtBand& top = (*place.bands)[0];
    const HAL::ArtBand& low = (*place.bands)[1];
    EXPECT_EQ(top.first_row, 0);
    EXPECT_EQ(low.first_row, 52);
    EXPECT_EQ(place.texture, top.texture);
    EXPECT_EQ(place.x, top.x);
    EXPECT_EQ(place.y, top.y_offset);
    for (int32_t f : {0, 4, 6, 10}) {
        SCOPED_TRACE(f);
        const HAL::GraphicFrame& g = atlas->frames[size_t(f)];
        const HAL::ArtBand& band = f < 6 ? top : low;
        ASSERT_NE(band.texture, nullptr);
        const SDL_Rect on = place.On(SDL_Rect{g.x, g.y, g.width, g.height});
        EXPECT_EQ(on.x, g.x + band.x);
        EXPECT_EQ(on.y, g.y + band.y_offset);
        ExpectSheet(Pixels(band.texture), on.x, on.y, 20, 25, Colour(uint8_t(10 + f)));
    }
    // Without bands, or above the first band, the place's own offset.
    const HAL::ArtPlace plain{top.texture, 5, 9, nullptr};
    EXPECT_EQ(plain.On(SDL_Rect{1, 2, 3, 4}).x, 6);
    EXPECT_EQ(plain.On(SDL_Rect{1, 2, 3, 4}).y, 11);
}

TEST_F(ArtPages, SheetsBeyondThePagesGetTheirOwnTextureAndBeyondTheLimitNothing) {
    Start(64, 64, 64, 128,
          {{1, SlpOf({Filled(10, 10, 40)})}, {2, SlpOf({Filled(20, 100, 50)})}, {3, SlpOf({Filled(20, 200, 60)})},
           {4, SlpOf({Filled(300, 10, 70)})}, {5, SlpOf({Filled(62, 62, 80)})}, {6, SlpOf({Filled(63, 10, 90)})}});
    const HAL::ArtPlace before = cache.Art(1, 1);
    ASSERT_NE(before.texture, nullptr);

    // One frame taller than a page, within the texture limit: a band on a texture of its own.
    const HAL::ArtPlace own = cache.Art(2, 1);
    ASSERT_NE(own.texture, nullptr);
    ASSERT_EQ(cache.dedicated.size(), 1u);
    EXPECT_EQ(own.texture, cache.dedicated[0]);
    ExpectSheet(Pixels(own.texture), own.x, own.y, 20, 100, Colour(50));

    // Beyond the texture limit, tall or wide: an empty place, one line, kept so it is not tried again.
    struct Case {
        uint32_t id;
        const char* line;
    };
    for (const Case c : {Case{3, "[HAL] No texture takes a 22x202 block: "}, Case{4, "[HAL] No texture takes a 302x12 block: "}}) {
        SCOPED_TRACE(c.id);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cache.Art(c.id, 1).texture, nullptr);
        EXPECT_EQ(cache.Art(c.id, 2).texture, nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(c.line), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A sheet as wide as a page with its border fits it; one column more goes to a texture of its own.
    const HAL::ArtPlace full = cache.Art(5, 1);
    EXPECT_EQ(cache.dedicated.size(), 1u);
    EXPECT_NE(full.texture, cache.dedicated[0]);
    cache.Art(6, 1);
    EXPECT_EQ(cache.dedicated.size(), 2u);
    // Nothing placed before is lost.
    EXPECT_EQ(cache.Art(1, 1).texture, before.texture);
    ExpectSheet(Pixels(before.texture), before.x, before.y, 10, 10, Colour(40));
    for (const Page& page : cache.pools[0]) ExpectSound(page);
}

TEST_F(ArtPages, ColourSlotsShareArtAndArtWithoutPlayerPixelsHasOnePlace) {
    Start(64, 64, 64, 4096,
          {{1, SlpOf({Filled(8, 8, 0, 3)})}, {2, SlpOf({Filled(8, 8, 33)})}, {3, SlpOf({Filled(8, 8, 20, 0, true)})}});
    cache.player_ramps = {100, 110, 120, 130, 140, 150, 160, 170};
    cache.colour_slots[3] = 1;  // player 3 takes player 2's slot
    const HAL::ArtPlace p1 = cache.Art(1, 1), p2 = cache.Art(1, 2), p3 = cache.Art(1, 3);
    ASSERT_NE(p1.texture, nullptr);
    EXPECT_TRUE(p2.texture == p3.texture && p2.x == p3.x && p2.y == p3.y);
    EXPECT_FALSE(p1.texture == p2.texture && p1.x == p2.x && p1.y == p2.y);
    EXPECT_EQ(cache.art_places.size(), 2u);
    const Picture page = Pixels(p2.texture);
    ExpectSheet(page, p1.x, p1.y, 8, 8, Argb(cache.GetPaletteColor(cache.PaletteIndexForPlayer(1, 3))));
    ExpectSheet(page, p2.x, p2.y, 8, 8, Argb(cache.GetPaletteColor(cache.PaletteIndexForPlayer(2, 3))));

    const HAL::ArtPlace n1 = cache.Art(2, 1), n7 = cache.Art(2, 7), n0 = cache.Art(2, 0);
    EXPECT_TRUE(n1.texture == n7.texture && n1.x == n7.x && n1.y == n7.y && n0.x == n1.x && n0.y == n1.y);
    EXPECT_EQ(cache.art_places.size(), 3u);
    EXPECT_EQ(cache.art_places.count(2u << 8), 1u);

    // Shadow and outline layers go to pools of their own, kept by sheet; no layer, no texture.
    const HAL::ArtPlace shadow = cache.Shadow(3);
    ASSERT_NE(shadow.texture, nullptr);
    ASSERT_EQ(cache.pools[1].size(), 1u);
    EXPECT_EQ(shadow.texture, cache.pools[1][0].texture);
    EXPECT_EQ(fm_test::CountOf(Pixels(shadow.texture), SDL_Rect{shadow.x, shadow.y, 8, 8}, Argb(0, 0, 0)), 32);
    EXPECT_EQ(cache.Outline(3).texture, nullptr);
    EXPECT_EQ(cache.outline_places.count(3), 1u);
    EXPECT_TRUE(cache.pools[2].empty());

    // A sheet the archive lacks: empty, and nothing kept for it.
    EXPECT_EQ(cache.Art(999, 1).texture, nullptr);
    EXPECT_EQ(cache.art_places.size(), 3u);
    EXPECT_EQ(cache.Shadow(999).texture, nullptr);
}

TEST_F(ArtPages, ShutdownForgetsPagesAndPlaces) {
    Start(64, 64, 64, 4096, {{1, SlpOf({Filled(8, 8, 9)})}});
    ASSERT_NE(cache.Art(1, 1).texture, nullptr);
    cache.Shutdown();
    EXPECT_TRUE(cache.art_places.empty());
    EXPECT_TRUE(cache.pools[0].empty());
    EXPECT_TRUE(cache.band_lists.empty());
    ASSERT_NE(cache.Art(1, 1).texture, nullptr);  // painted again on the next request
    EXPECT_EQ(cache.pools[0].size(), 1u);
}

} // namespace
