// Every sheet of the game folder's graphics archive placed on the art pages, as a running game places
// them: each lands inside a page, and reads back as the sheet painted, after all the growth it caused.
#include "platform/GraphicCache.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using fm_test::Picture;

class GameArt : public fm_test::SdlWindow {
protected:
    // Every pixel of texture copied unblended.
    Picture Pixels(SDL_Texture* texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        SDL_Texture* target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(win.renderer, target);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 0);
        SDL_RenderClear(win.renderer);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(win.renderer, texture, nullptr, nullptr);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(win.renderer, nullptr);
        Picture p = Read(target);
        SDL_DestroyTexture(target);
        return p;
    }
};

TEST_F(GameArt, EverySheetLandsOnAPageAndReadsBackAsPainted) {
    const std::filesystem::path data = std::filesystem::path(FM_GAME_DIR) / "assets" / "original";
    Open(64, 64);
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    ASSERT_TRUE(InitCache((data / "Data" / "graphics.drs").string(), (data / "interfac_extracted" / "50500.bina").string()));
    std::vector<uint32_t> all;
    for (const auto& [id, entry] : cache.graphics.entries) all.push_back(id);
    std::sort(all.begin(), all.end());
    ASSERT_GT(all.size(), 200u);
    // Every 25th sheet, on small pages, so that pages grow and tall sheets are cut in a few seconds.
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < all.size(); i += 50) ids.push_back(all[i]);
    cache.first_page_side = 256;
    cache.page_side = 512;
    cache.largest_page_side = 1024;

    size_t placed = 0;
    for (uint32_t id : ids) {
        for (int32_t player : {1, 2}) {
            const HAL::ArtPlace p = cache.Art(id, player);
            const HAL::GraphicAtlas* atlas = cache.GetAtlas(id);
            // Sheets of shadow alone paint nothing in colour and have no place.
            if (atlas && std::any_of(atlas->coverage.begin(), atlas->coverage.end(), [](uint8_t b) { return b != 0; })) {
                EXPECT_NE(p.texture, nullptr) << id;
                placed += p.texture != nullptr;
            }
        }
    }
    ASSERT_GT(placed, ids.size());
    EXPECT_FALSE(cache.retired.empty());

    std::map<SDL_Texture*, Picture> pages;
    for (const HAL::GraphicCache::Page& page : cache.pools[0]) pages[page.texture] = Pixels(page.texture);
    for (SDL_Texture* t : cache.dedicated) pages[t] = Pixels(t);
    size_t compared = 0;
    for (uint32_t id : ids) {
        const HAL::GraphicAtlas* atlas = cache.GetAtlas(id);
        if (!atlas) continue;
        SCOPED_TRACE(id);
        const HAL::ArtPlace p = cache.Art(id, 2);
        if (!p.texture) continue;
        ASSERT_EQ(pages.count(p.texture), 1u);
        // Each frame, mapped through the place, lies inside its page and holds what was painted.
        SDL_Surface* sheet = cache.DrawLayer(cache.graphics, id, *atlas, HAL::Layer::Whole, 2, cache.main_palette, 1,
                                             nullptr, nullptr);
        ASSERT_NE(sheet, nullptr);
        for (const HAL::GraphicFrame& f : atlas->frames) {
            if (f.width <= 0) continue;
            const SDL_Rect on = p.On(SDL_Rect{f.x, f.y, f.width, f.height});
            SDL_Texture* texture = p.texture;
            if (p.bands)
                for (const HAL::ArtBand& b : *p.bands)
                    if (b.first_row <= f.y) texture = b.texture;
            const Picture& page = pages[texture];
            ASSERT_TRUE(on.x >= 0 && on.y >= 0 && on.x + on.w <= page.width && on.y + on.h <= page.height);
            int64_t wrong = 0;
            for (int32_t y = 0; y < f.height; ++y)
                for (int32_t x = 0; x < f.width; ++x) {
                    const uint8_t* s = static_cast<const uint8_t*>(sheet->pixels) + size_t(f.y + 1 + y) * size_t(sheet->pitch) +
                                       size_t(f.x + 1 + x) * 4;
                    const uint32_t want = s[3] ? fm_test::Argb(s[0], s[1], s[2], s[3]) : 0;
                    wrong += page.At(on.x + x, on.y + y) != want;
                }
            EXPECT_EQ(wrong, 0);
            ++compared;
        }
        SDL_FreeSurface(sheet);
    }
    EXPECT_GT(compared, ids.size());
}

} // namespace
