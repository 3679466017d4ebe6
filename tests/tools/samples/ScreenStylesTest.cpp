// The sample screen styles as the screens meet them: every style of the table is in interfac.drs and
// reads through the screens' style reader with a background, a palette and widget art that exist; the
// backgrounds are pictures of their own, never a flat fill; and the screens whose theme is made for the
// frame show at each screen size a picture that covers it.
#include "core/ScreenStyleTable.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Palette.h"
#include "platform/Slp.h"
#include "screens/kit/Theme.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

namespace S = Core::ScreenStyles;

class ScreenStyles : public testing::Test {
protected:
    void SetUp() override {
        HAL::GraphicCache::Get().Reset();
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface(std::string(FM_SAMPLES_DIR) + "/assets/original/Data/interfac.drs"));
    }
    void TearDown() override { HAL::GraphicCache::Get().Reset(); }
    const HAL::DrsArchive& Archive() const { return HAL::GraphicCache::Get().interface_archive; }
    HAL::SlpFrame Frame(uint32_t id, uint32_t index) const {
        HAL::SlpFrame f;
        EXPECT_TRUE(HAL::SlpDecodeFrame(Archive(), id, index, f)) << "picture " << id << " frame " << index;
        return f;
    }
};

TEST_F(ScreenStyles, EveryStyleReadsWithPicturesPaletteAndArt) {
    std::map<uint32_t, S::Picture> pictures;
    for (const S::Picture& p : S::kPictures) pictures[p.id] = p;
    for (const S::Style& row : S::kStyles) {
        SCOPED_TRACE("style " + std::to_string(row.id));
        ASSERT_NE(HAL::DrsEntryOf(Archive(), row.id), nullptr);
        const Screens::Style s = Screens::LoadStyle(row.id);
        for (size_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(uint32_t(s.backgrounds[slot]), row.backgrounds[slot]);
            const auto picture = pictures.find(uint32_t(s.backgrounds[slot]));
            ASSERT_NE(picture, pictures.end());
            const HAL::SlpFrame f = Frame(picture->first, 0);
            EXPECT_EQ(f.width, picture->second.width);
            EXPECT_EQ(f.height, picture->second.height);
            EXPECT_EQ(picture->second.palette, row.palette) << "a picture is drawn in its style's palette";
        }
        EXPECT_EQ(uint32_t(s.palette_file), row.palette);
        std::string palette;
        ASSERT_TRUE(HAL::DrsReadText(Archive(), uint32_t(s.palette_file), palette));
        EXPECT_EQ(HAL::ParsePaletteEntry(palette).size(), 256u);
        EXPECT_EQ(uint32_t(s.button_file), S::kWidgetArt);
        EXPECT_EQ(s.shade_amount, row.shade);
        EXPECT_EQ(s.bevel_colors, row.bevel);
        EXPECT_EQ(s.text_color1.r, row.text1[0]);
    }
    const std::optional<HAL::SlpSheet> sheet = HAL::SlpBase(Archive(), S::kWidgetArt);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->frames, uint32_t(S::kWidgetFrames));
    for (const uint32_t frame : {0u, 2u, 4u, 6u, 8u, 9u, 10u, 11u, 16u}) {
        const HAL::SlpFrame f = Frame(S::kWidgetArt, frame);
        int64_t drawn = 0;
        for (uint8_t c : f.coverage) drawn += c ? 1 : 0;
        EXPECT_GT(drawn, 100) << "widget frame " << frame;
    }
    // A tick shows inside the box where the empty box has none.
    const HAL::SlpFrame empty = Frame(S::kWidgetArt, 0), ticked = Frame(S::kWidgetArt, 2);
    ASSERT_EQ(empty.colour.size(), ticked.colour.size());
    EXPECT_NE(empty.colour, ticked.colour);
}

TEST_F(ScreenStyles, BackgroundsAreTexturedAndOwnTheirFamily) {
    std::map<S::Family, std::vector<std::vector<uint8_t>>> seen;
    for (const S::Picture& p : S::kPictures) {
        SCOPED_TRACE("picture " + std::to_string(p.id));
        const HAL::SlpFrame f = Frame(p.id, 0);
        // Through plain pointers and a table of the 256 indices: a set built from every pixel cost
        // this test seconds where test files are not optimised.
        std::array<bool, 256> used{};
        const uint8_t* const colour = f.colour.data();
        for (size_t i = 0; i < f.colour.size(); ++i) used[colour[i]] = true;
        EXPECT_GT(std::count(used.begin(), used.end(), true), 24) << "a textured picture, not a flat fill";
        int64_t drawn = 0;
        const uint8_t* const coverage = f.coverage.data();
        for (size_t i = 0; i < f.coverage.size(); ++i) drawn += coverage[i] ? 1 : 0;
        EXPECT_EQ(drawn, int64_t(p.width) * p.height) << "no hole where the screen would show through";
        for (const auto& [family, pictures] : seen)
            if (family != p.family)
                for (const std::vector<uint8_t>& other : pictures) EXPECT_NE(other, f.colour) << "shared across families";
        seen[p.family].push_back(f.colour);
    }
}

// The editor and the technology tree make their theme for the frame: at each of the options' screen
// sizes the style's picture for that width covers the frame untiled and draws as its decoded frame, so
// a wide frame never shows a smaller picture repeated, nor nothing where a picture has no texture.
TEST_F(ScreenStyles, ThemesMadeForTheFrameShowAPictureThatCoversIt) {
    const std::string data = std::string(FM_SAMPLES_DIR) + "/assets/original/";
    // A software renderer on a frame of the largest size; the cache lets go of its textures first.
    struct Soft {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1024, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ~Soft() {
            HAL::GraphicCache::Get().Reset();
            if (renderer) SDL_DestroyRenderer(renderer);
            if (surface) SDL_FreeSurface(surface);
        }
    } soft;
    SDL_Renderer* renderer = soft.renderer;
    ASSERT_NE(renderer, nullptr);
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    ASSERT_TRUE(cache.Init(renderer, data + "Data/graphics.drs", data + "interfac_extracted/50500.bina"));
    ASSERT_TRUE(cache.OpenInterface(data + "Data/interfac.drs"));
    std::vector<uint8_t> pixels(size_t(1280) * 1024 * 4);
    for (const uint32_t style : {50055u, 50007u}) {
        std::set<int32_t> shown;
        for (const auto& [w, h] : {std::pair{800, 600}, {1024, 768}, {1280, 1024}}) {
            SCOPED_TRACE("style " + std::to_string(style) + " at " + std::to_string(w) + " x " + std::to_string(h));
            const Screens::Theme theme = Screens::MakeTheme(style, w, h, false);
            shown.insert(theme.background);
            const Screens::Size size = Screens::BackgroundSize(theme);
            EXPECT_FALSE(theme.tiled);
            EXPECT_GE(size.w, w);
            EXPECT_GE(size.h, h);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_RenderClear(renderer);
            Screens::DrawBackground(renderer, theme);
            const SDL_Rect all{0, 0, w, h};
            ASSERT_EQ(SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4), 0);
            const HAL::SlpFrame f = Frame(uint32_t(theme.background), 0);
            const HAL::Palette& palette = cache.InterfacePalette(uint32_t(theme.palette_file));
            ASSERT_FALSE(palette.empty());
            int64_t wrong = 0;
            std::string first;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t* got = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    bool same = x < f.width && y < f.height;
                    if (same) {
                        const size_t i = size_t(y) * size_t(f.width) + size_t(x);
                        const HAL::PaletteColor c = palette[f.colour[i] % palette.size()];
                        same = f.coverage[i] && got[0] == c.r && got[1] == c.g && got[2] == c.b && got[3] == 255;
                    }
                    if (!same && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
                }
            EXPECT_EQ(wrong, 0) << "first at " << first;
        }
        EXPECT_EQ(shown.size(), 3u) << "a picture of its own for each width";
    }
}

} // namespace
