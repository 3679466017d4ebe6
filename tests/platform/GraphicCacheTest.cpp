/*
 * Checks how SLP sheets become atlases, painted layers and palettes, and what the cache keeps of
 * them. Most tests build an archive in memory, put it straight into a local cache's fields and run
 * without a renderer, so they see placement, coverage and cached failures but no textures. The
 * GraphicCacheDrawn tests use the shared instances with a real renderer and files on disk: Init,
 * then OpenInterface, then the getters, with the textures read back as pixels. The shared cache
 * must be shut down before its window closes.
 */
#include "platform/GraphicCache.h"
#include "tests/SdlWindow.h"
#include "tests/platform/SlpBytes.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using fm_test::ArchiveOf;
using fm_test::Bytes;
using fm_test::SlpFrameBytes;
using fm_test::SlpOf;
using fm_test::SlpRow;

// A frame of width x height whose rows are empty, but for a first row of commands when given.
SlpFrameBytes Frame(int32_t width, int32_t height, Bytes first = {}) {
    // The 0x8000 margins mark a row with nothing drawn, and 0x0F ends a row. A given first row has
    // zero margins instead, so its commands start at column 0. The hotspot is (1, 2). A negative
    // height yields no rows.
    SlpFrameBytes f{width, height, 1, 2, std::vector<SlpRow>(size_t(std::max(height, 0)), SlpRow{0x8000, 0x8000, {0x0F}})};
    if (!first.empty() && height > 0) f.rows[0] = SlpRow{0, 0, first};
    return f;
}

// Red equals the index, so no two entries are alike and a wrong index shows up as a wrong colour.
HAL::Palette GraphicCacheRamp() {
    HAL::Palette p(256);
    for (size_t i = 0; i < p.size(); ++i) p[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    return p;
}

TEST(GraphicAtlas, FiveWideFramesMakeThreeShelves) {
    HAL::GraphicCache cache;
    std::vector<SlpFrameBytes> frames(5, Frame(1000, 10));
    // 0x08 draws two pixels, here colours 1 and 2, and 0x0F ends the row.
    frames[4] = Frame(1000, 10, {0x08, 1, 2, 0x0F});  // two pixels drawn in the last frame
    cache.graphics = ArchiveOf({{9, SlpOf(frames)}});
    const HAL::GraphicAtlas* atlas = cache.GetAtlas(9);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, 2046);
    EXPECT_EQ(atlas->height, 32);
    EXPECT_EQ(atlas->texture, nullptr);
    // One empty pixel separates neighbours. Two frames take 2001 columns and a third would end at
    // 3001, past 2046, so it opens a new shelf. Shelves are 10 + 1 rows apart, and the last one
    // ends at 22 + 10 = 32, the atlas height.
    const int32_t places[5][2] = {{0, 0}, {1001, 0}, {0, 11}, {1001, 11}, {0, 22}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(atlas->frames[i].x, places[i][0]) << i;
        EXPECT_EQ(atlas->frames[i].y, places[i][1]) << i;
        EXPECT_EQ(atlas->frames[i].hotspot_y, 2);
    }
    // One bit per pixel, rounded up to whole bytes.
    EXPECT_EQ(atlas->coverage.size(), size_t(2046 * 32 + 7) / 8);
    EXPECT_TRUE(atlas->Covers(4, 0, 0));
    EXPECT_TRUE(atlas->Covers(4, 1, 0));
    EXPECT_FALSE(atlas->Covers(4, 2, 0));
    EXPECT_FALSE(atlas->Covers(0, 0, 0));
    // A frame number or a column out of range counts as not covered. Column 1000 is just past the
    // frame's right edge.
    EXPECT_FALSE(atlas->Covers(-1, 0, 0));
    EXPECT_FALSE(atlas->Covers(4, 1000, 0));
    EXPECT_FALSE(atlas->Covers(5, 0, 0));
    EXPECT_FALSE(atlas->has_player_pixels);
    // The same pointer shows that the second call was answered from the cache.
    EXPECT_EQ(cache.GetAtlas(9), atlas);
}

TEST(GraphicAtlas, FailuresAreCachedAndNothingDecodesTwice) {
    HAL::GraphicCache cache;
    // Four ways to fail: sheet 1 has only frames of no size, sheet 2 has no frames, sheet 3 is not
    // a readable sheet, and sheet 4 is not in the archive at all. Each leaves an entry marked
    // invalid.
    cache.graphics = ArchiveOf({{1, SlpOf({Frame(0, 0), Frame(0, 0)})}, {2, SlpOf({})}, {3, Bytes(40, '4')}});
    for (uint32_t id : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(cache.GetAtlas(id), nullptr);
        ASSERT_EQ(cache.graphics_atlases.count(id), 1u);
        EXPECT_FALSE(cache.graphics_atlases[id].valid);
    }
    // The cached failure answers even after the sheet was mended in place.
    cache.graphics = ArchiveOf({{1, SlpOf({Frame(2, 2)})}});
    EXPECT_EQ(cache.GetAtlas(1), nullptr);
}

TEST(GraphicAtlas, TallSheetsDoubleTheShelfUnderTheTextureLimit) {
    HAL::GraphicCache cache;
    cache.texture_limit = 4096;
    cache.graphics = ArchiveOf({{5, SlpOf(std::vector<SlpFrameBytes>(20, Frame(1000, 900)))}});
    // A map of its own, so that the GetAtlas calls at the end lay the sheet out afresh instead of
    // finding this atlas.
    std::unordered_map<uint32_t, HAL::GraphicAtlas> map;
    testing::internal::CaptureStderr();
    const HAL::GraphicAtlas* atlas = cache.AtlasFrom(cache.graphics, map, 5u, 5, cache.main_palette, true);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(atlas, nullptr);
    // At 2046 wide, two frames fit a shelf and ten shelves need 9009 rows, above the limit of
    // 4096. Doubled to 4092, four fit and five shelves need 4504. That is still too tall, but
    // another doubling would make the width itself exceed the limit.
    EXPECT_EQ(atlas->width, 4092);
    EXPECT_EQ(atlas->frames[3].x, 3003);
    EXPECT_EQ(atlas->frames[4].y, 901);
    EXPECT_EQ(atlas->height, 5 * 901 - 1);
    EXPECT_EQ(atlas->texture, nullptr);  // still above the limit: frames and coverage, no texture
    EXPECT_EQ(said, "[HAL] No texture takes a 4092x4504 graphic\n");

    // Without a texture nothing is repacked: the sheet stays 2046 wide.
    EXPECT_EQ(cache.GetAtlas(5)->width, 2046);
    EXPECT_EQ(cache.GetAtlas(5)->height, 10 * 901 - 1);
}

TEST(GraphicAtlas, AFrameWiderThanAShelfWidensTheAtlas) {
    HAL::GraphicCache cache;
    Bytes last_pixel = {0x03, uint8_t(2999 & 0xFF)};
    // A long skip: the high four bits of the count go into the command byte and the low eight into
    // the next. 2999 is 0xBB7, so the bytes are 0xB3 0xB7. The single pixel drawn after them lands
    // in column 2999, the frame's last.
    last_pixel[0] = uint8_t((2999 >> 8) << 4 | 3);
    last_pixel.insert(last_pixel.end(), {0x04, 5, 0x0F});
    cache.graphics = ArchiveOf({{6, SlpOf({Frame(10, 2), Frame(3000, 2, last_pixel), Frame(10, 2)})}});
    const HAL::GraphicAtlas* atlas = cache.GetAtlas(6);
    ASSERT_NE(atlas, nullptr);
    // The widest frame sets the width once it exceeds 2046. It fills a shelf alone, so the small
    // frames before and after it get shelves of their own, 2 + 1 rows apart.
    EXPECT_EQ(atlas->width, 3000);
    EXPECT_EQ(atlas->frames[1].y, 3);
    EXPECT_EQ(atlas->frames[2].y, 6);
    EXPECT_TRUE(atlas->Covers(1, 2999, 0));
    EXPECT_FALSE(atlas->Covers(2, 0, 0));  // the next shelf's first bit is clear: nothing ran over
}

TEST(GraphicAtlas, LayoutsBeyondTheBoundAreRefused) {
    HAL::GraphicCache cache;
    // Frames that share one row table: 60 frames of 8192 x 8192 promise a 2^32-pixel sheet.
    SlpFrameBytes tall = Frame(8192, 8192);
    // A sheet with one frame is a 32-byte header, one 32-byte frame record and then the row data.
    // The record is repeated to make 60 frames without storing the rows 60 times.
    Bytes sheet = SlpOf({tall});
    fm_test::SetU32(sheet, 4, 60);
    Bytes records(sheet.begin() + 32, sheet.begin() + 64);
    Bytes grown(sheet.begin(), sheet.begin() + 64);
    for (int i = 1; i < 60; ++i) grown.insert(grown.end(), records.begin(), records.end());
    // The 59 added records push the row data back by 1888 bytes, so the two table offsets at the
    // start of each record must grow by as much.
    const uint32_t shift = 59 * 32;
    grown.insert(grown.end(), sheet.begin() + 64, sheet.end());
    for (int i = 0; i < 60; ++i) {
        const size_t r = 32 + 32 * size_t(i);
        // Reads the old offset from its low three bytes, which is enough because this sheet is far
        // smaller than 2^24 bytes.
        fm_test::SetU32(grown, r, uint32_t(grown[r] | grown[r + 1] << 8 | grown[r + 2] << 16) + shift);
        fm_test::SetU32(grown, r + 4, uint32_t(grown[r + 4] | grown[r + 5] << 8 | grown[r + 6] << 16) + shift);
    }
    cache.graphics = ArchiveOf({{8, grown}});
    // The headers must read well first; otherwise the null atlas could come from a broken sheet
    // and not from the size bound.
    ASSERT_EQ(HAL::SlpReadHeaders(cache.graphics, 8).size(), 60u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.GetAtlas(8), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too large for an atlas"), std::string::npos);
}

TEST(DrawLayer, EachLayerPaintsItsPlane) {
    HAL::GraphicCache cache;
    cache.main_palette = GraphicCacheRamp();
    cache.player_ramps = {16, 24, 32, 40, 48, 56, 64, 72};
    // One row: colour 3, player value 2, shadow, outline.
    cache.graphics = ArchiveOf({{4, SlpOf({Frame(4, 1, {0x04, 3, 0x16, 2, 0x1B, 0x4E, 0x0F})})}});
    const HAL::GraphicAtlas* atlas = cache.GetAtlas(4);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->has_player_pixels);
    struct Case { HAL::Layer layer; int32_t border; int32_t painted_x; uint8_t r, g, b; };
    const HAL::PaletteColor c3 = cache.main_palette[3];
    const HAL::PaletteColor p2 = cache.main_palette[24 + 2];  // player 2: slot 1
    // painted_x includes the border: the outline pixel in column 3 is expected at 4, and with a
    // border of 1 the Whole layer has its colour pixel at 1 and its player pixel at 2.
    const Case cases[] = {
        {HAL::Layer::Colour, 0, 0, c3.r, c3.g, c3.b},
        {HAL::Layer::Player, 0, 1, p2.r, p2.g, p2.b},
        {HAL::Layer::Whole, 1, 1, c3.r, c3.g, c3.b},
        {HAL::Layer::Whole, 1, 2, p2.r, p2.g, p2.b},
        {HAL::Layer::Shadow, 0, 2, 0, 0, 0},
        {HAL::Layer::Outline, 1, 4, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer) * 10 + c.painted_x);
        SDL_Surface* s = cache.DrawLayer(cache.graphics, 4, *atlas, c.layer, 2, cache.main_palette, c.border, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, c.border ? 4 + 2 : 2046);  // a border hugs the frames, none keeps the atlas width
        EXPECT_EQ(s->h, 1 + 2 * c.border);
        // Skips the border's rows by the pitch, which may be wider than the visible row, then goes
        // four bytes per pixel.
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + c.border * s->pitch + c.painted_x * 4;
        EXPECT_EQ(p[0], c.r);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[2], c.b);
        EXPECT_EQ(p[3], 255);
        int opaque = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) opaque += static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] != 0;
        // Counting the opaque pixels shows that the other planes were left out: Whole joins colour
        // and player pixels, the other layers here paint one.
        EXPECT_EQ(opaque, c.layer == HAL::Layer::Whole ? 2 : 1);
        // The surface belongs to the caller, who has to free it.
        SDL_FreeSurface(s);
    }
    // An empty palette gives no surface, and neither does the Coverage layer.
    EXPECT_EQ(cache.DrawLayer(cache.graphics, 4, *atlas, HAL::Layer::Colour, 2, HAL::Palette{}, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache.DrawLayer(cache.graphics, 4, *atlas, HAL::Layer::Coverage, 2, cache.main_palette, 0, nullptr, nullptr), nullptr);
}

TEST(GraphicCachePalettes, PlayerIndicesAndInterfacePalettes) {
    HAL::GraphicCache cache;
    cache.main_palette = GraphicCacheRamp();
    EXPECT_EQ(cache.PaletteIndexForPlayer(2, 4), 36u);  // no ramps: 16 x player + shade
    cache.player_ramps = {100, 110, 120, 130, 140, 150, 160, 170};
    cache.colour_slots[3] = 7;
    struct Case { int32_t player; uint8_t value; uint64_t index; };
    // The result is a ramp's start plus the shade. Player 2 uses the second ramp: 110 + 7 = 117.
    // Player 3 was moved to slot 7: 170 + 2 = 172. Player 0 takes the ramp at 160. Players 20 and
    // -1 are out of range and fall back to the first ramp, and shade 9 is held to 7, giving 107.
    const Case cases[] = {{0, 3, 163}, {20, 9, 107}, {-1, 1, 101}, {3, 2, 172}, {4, 0, 130}, {2, 7, 117}};
    for (const Case& c : cases) EXPECT_EQ(cache.PaletteIndexForPlayer(c.player, c.value), c.index) << c.player;
    // Indices wrap at 256, so 261 reads entry 5. The next check shows white for a cache without a
    // palette.
    EXPECT_EQ(cache.GetPaletteColor(256 + 5), cache.main_palette[5]);
    EXPECT_EQ(HAL::GraphicCache{}.GetPaletteColor(3), (HAL::PaletteColor{255, 255, 255}));

    std::string short_entry = "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n7 8 9\n";
    std::string full_entry = "JASC-PAL\n0100\n256\n";
    for (int i = 0; i < 256; ++i) full_entry += "9 " + std::to_string(i) + " 9\n";
    cache.interface_archive = ArchiveOf({{50531, Bytes(short_entry.begin(), short_entry.end())},
                                         {50532, Bytes(full_entry.begin(), full_entry.end())}});
    EXPECT_EQ(cache.InterfacePalette(50532), cache.main_palette);  // closed archive
    // Drops whatever the lookup on the closed archive may have kept, so the calls below have to
    // look at the archive.
    cache.interface_palettes.clear();
    cache.interface_open = true;
    // Compares addresses: 50500 stands for the main palette itself, although the archive has no
    // such entry.
    EXPECT_EQ(&cache.InterfacePalette(50500), &cache.main_palette);
    EXPECT_EQ(cache.InterfacePalette(77), cache.main_palette);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.InterfacePalette(50531), cache.main_palette);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[HAL] Palette 50531 has only 3 colours; the main palette stands in\n");
    const HAL::Palette& full = cache.InterfacePalette(50532);
    ASSERT_EQ(full.size(), 256u);
    EXPECT_EQ(full[200], (HAL::PaletteColor{9, 200, 9}));
    // The top byte of the id holds the shade and the rest the palette: 25 over 50532. The shaded
    // copy gets an entry of its own, as the address check below shows.
    const HAL::Palette& shaded = cache.InterfacePalette(25u << 24 | 50532);
    EXPECT_EQ(shaded, HAL::ShadePalette(full, 25));
    EXPECT_EQ(&cache.InterfacePalette(25u << 24 | 50532), &shaded);
}

TEST(GraphicCacheInterface, ClosedArchiveCachesNothingAndBothFormsShareAnEntry) {
    HAL::GraphicCache cache;
    cache.main_palette = GraphicCacheRamp();
    cache.interface_archive = ArchiveOf({{30, SlpOf({Frame(3, 1, {0x04, 3, 0x0F})})}});
    // A closed archive must not leave failures behind, or they would go on answering after it is
    // opened.
    EXPECT_EQ(cache.GetInterfaceAtlas(30), nullptr);
    EXPECT_EQ(cache.GetInterfacePlayerLayer(30, 1), nullptr);
    EXPECT_TRUE(cache.interface_atlases.empty());
    EXPECT_TRUE(cache.interface_player_layers.empty());
    cache.interface_open = true;
    testing::internal::CaptureStderr();  // no renderer here: the texture fails, said once
    const HAL::GraphicAtlas* one = cache.GetInterfaceAtlas(30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[HAL] Texture failed: no renderer\n");
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(cache.GetInterfaceAtlas(30, 50500), one);
    EXPECT_EQ(cache.interface_atlases.size(), 1u);
    // The key has the palette in its high 32 bits and the sheet in its low ones. Leaving the
    // palette out means 50500, which is why both calls share one entry.
    EXPECT_EQ(cache.interface_atlases.count(uint64_t{50500} << 32 | 30), 1u);
    // No player pixels: a null layer, cached.
    EXPECT_EQ(cache.GetInterfacePlayerLayer(30, 2), nullptr);
    // The sheet number times 256 plus 2 for this player, 7682. Counting the key tells a cached
    // null from one that was not stored.
    EXPECT_EQ(cache.interface_player_layers.count(30 * 256 + 2), 1u);
}

// The atlas and player layer drawn by a real (headless) renderer and read back.
class GraphicCacheDrawn : public fm_test::SdlWindow {
protected:
    void TearDown() override {
        // The cache goes first: its textures belong to the renderer that the base class then
        // destroys. It is also one instance for the whole process, so the next test must find it
        // empty.
        HAL::GraphicCache::Get().Shutdown();
        fm_test::SdlWindow::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::string Write(const char* name, const std::string& bytes) {
        std::filesystem::create_directories(dir);
        const std::string path = (dir / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    // The RGBA pixels of texture drawn over opaque grey, w x h.
    std::vector<uint8_t> ReadBack(SDL_Texture* texture, int w, int h) {
        // This format lies in memory as R, G, B, A on a little-endian machine, the order in which
        // the checks index the bytes.
        SDL_Texture* target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(win.renderer, target);
        // The grey ground makes unpainted pixels recognisable: where the texture is transparent,
        // 50, 50, 50 comes back.
        SDL_SetRenderDrawColor(win.renderer, 50, 50, 50, 255);
        SDL_RenderClear(win.renderer);
        SDL_Rect r{0, 0, w, h};
        SDL_RenderCopy(win.renderer, texture, &r, &r);
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        EXPECT_EQ(SDL_RenderReadPixels(win.renderer, &r, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4), 0) << SDL_GetError();
        // The pixels have to be read while the target is still set; it is then unset before it is
        // destroyed.
        SDL_SetRenderTarget(win.renderer, nullptr);
        SDL_DestroyTexture(target);
        return pixels;
    }

    // One folder per process: ctest runs the tests of this executable side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fm_graphic_cache_test_" + std::to_string(getpid()));
};

TEST_F(GraphicCacheDrawn, AtlasAndPlayerLayerReadBackInThePaletteColours) {
    Open(64, 64);
    std::string pal = "JASC-PAL\r\n0100\r\n256\r\n";
    // The same colours as GraphicCacheRamp, with the wrap at 256 written out because the file
    // holds decimal text.
    for (int i = 0; i < 256; ++i) pal += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i * 7 % 256) + "\r\n";
    const Bytes graphics = fm_test::DrsOf({{1, SlpOf({Frame(2, 2)})}});
    // Two frames: colours 10 and 200 with a player pixel of value 3 between them; then colour 77.
    const Bytes ui = fm_test::DrsOf({{40, SlpOf({Frame(3, 1, {0x04, 10, 0x16, 3, 0x04, 200, 0x0F}), Frame(1, 1, {0x04, 77, 0x0F})})},
                                     {41, SlpOf({Frame(1, 1, {0x04, 5, 0x0F})})}});
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(cache.Init(win.renderer, Write("g.drs", std::string(graphics.begin(), graphics.end())), Write("p.pal", pal)));
    ASSERT_TRUE(cache.OpenInterface(Write("i.drs", std::string(ui.begin(), ui.end()))));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[HAL] GraphicCache ready: 1 SLPs, 256 palette entries.\n[HAL] Interface archive: 2 files.\n");
    // Set by hand: player 2 takes the ramp at 24, player 3 the one at 32.
    cache.player_ramps = {16, 24, 32};

    const HAL::GraphicAtlas* atlas = cache.GetInterfaceAtlas(40);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->texture, nullptr);
    // Depends on the renderer's page size, so it cannot be a fixed number.
    ASSERT_EQ(atlas->width, std::min(cache.page_side - 2, HAL::kAtlasWidth));
    EXPECT_EQ(atlas->frames[1].x, 4);
    // Five columns take in both frames: 0 to 2 are the first, 3 is the gap and 4 is the second.
    const std::vector<uint8_t> px = ReadBack(atlas->texture, 5, 1);
    const auto expect_at = [&](const std::vector<uint8_t>& p, int x, HAL::PaletteColor c) {
        EXPECT_EQ(p[x * 4 + 0], c.r) << x;
        EXPECT_EQ(p[x * 4 + 1], c.g) << x;
        EXPECT_EQ(p[x * 4 + 2], c.b) << x;
    };
    const HAL::PaletteColor grey{50, 50, 50};
    expect_at(px, 0, cache.main_palette[10]);
    expect_at(px, 1, grey);  // player pixels are left to the player layer
    expect_at(px, 2, cache.main_palette[200]);
    expect_at(px, 3, grey);
    expect_at(px, 4, cache.main_palette[77]);

    SDL_Texture* layer = cache.GetInterfacePlayerLayer(40, 2);
    ASSERT_NE(layer, nullptr);
    const std::vector<uint8_t> lp = ReadBack(layer, 5, 1);
    expect_at(lp, 0, grey);
    // Only the player pixel is painted here: ramp 24 plus value 3 gives palette entry 27.
    expect_at(lp, 1, cache.main_palette[24 + 3]);
    cache.colour_slots[5] = 1;  // player 5 wears player 2's colour
    // Layers are shared by colour and not by player, so player 5 gets player 2's texture. Player 3
    // has another ramp and needs its own.
    EXPECT_EQ(cache.GetInterfacePlayerLayer(40, 5), layer);
    EXPECT_NE(cache.GetInterfacePlayerLayer(40, 3), layer);
    EXPECT_EQ(cache.GetInterfacePlayerLayer(41, 1), nullptr);

    // A shaded interface palette paints the same sheet from its own colours.
    const uint32_t shaded = 40u << 24 | 50500;
    const HAL::GraphicAtlas* dark = cache.GetInterfaceAtlas(40, shaded);
    ASSERT_NE(dark, nullptr);
    ASSERT_NE(dark->texture, nullptr);
    expect_at(ReadBack(dark->texture, 1, 1), 0, cache.InterfacePalette(shaded)[10]);

    // Shutdown releases everything; start-up runs again on the same bytes.
    cache.Shutdown();
    EXPECT_FALSE(cache.ready);
    EXPECT_FALSE(cache.interface_open);
    EXPECT_TRUE(cache.interface_atlases.empty());
    EXPECT_EQ(cache.GetInterfaceAtlas(40), nullptr);
    // Captured only to keep the start-up lines out of the test output; they were compared above.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(cache.Init(win.renderer, (dir / "g.drs").string(), (dir / "p.pal").string()));
    ASSERT_TRUE(cache.OpenInterface((dir / "i.drs").string()));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(cache.GetInterfaceAtlas(40), nullptr);
    EXPECT_NE(cache.GetInterfaceAtlas(40)->texture, nullptr);
}

TEST_F(GraphicCacheDrawn, TextureManagerLoadsOnceAndSaysWhyItFails) {
    Open(16, 16);
    HAL::TextureManager& manager = HAL::TextureManager::Get();
    EXPECT_FALSE(manager.LoadTexture("none", "whatever.png"));  // no renderer yet
    manager.renderer = win.renderer;
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "mask.png").string();
    // Red and green above, blue and a fully transparent pixel below. The 8 passed to the writer is
    // the length of a row in bytes.
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
    ASSERT_NE(stbi_write_png(png.c_str(), 2, 2, 4, pixels, 8), 0);
    ASSERT_TRUE(manager.LoadTexture("mask", png));
    SDL_Texture* first = manager.Find("mask");
    ASSERT_NE(first, nullptr);
    // With the file gone, a second load can succeed only through the texture already held.
    std::filesystem::remove(png);
    EXPECT_TRUE(manager.LoadTexture("mask", png));  // already loaded: the file is not read again
    EXPECT_EQ(manager.Find("mask"), first);
    const std::vector<uint8_t> back = ReadBack(first, 2, 1);
    EXPECT_EQ(back[0], 255);
    // Byte 5 is the green of the second pixel; byte 0 above is the red of the first.
    EXPECT_EQ(back[5], 255);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.LoadTexture("missing", png));
    const std::string said = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 makes this a test of how the message starts. The length
    // check after it makes sure that a reason follows, whatever its wording.
    EXPECT_EQ(said.rfind("[HAL] Unable to load image " + png + "! stb_image Error: ", 0), 0u) << said;
    EXPECT_GT(said.size(), ("[HAL] Unable to load image " + png + "! stb_image Error: \n").size());
    // Closing the window drops the manager's textures with the renderer.
    win.Shutdown();
    EXPECT_EQ(manager.renderer, nullptr);
    EXPECT_EQ(manager.Find("mask"), nullptr);
}

} // namespace
