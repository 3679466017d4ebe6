// The kit's fixtures: the game folder's fonts over the sample string table, and a headless 800 x 600
// frame whose interface archive is one of the test's own, with pictures of known sizes and colours.
#pragma once

#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "tests/SdlWindow.h"
#include "tests/TempFolder.h"
#include "tools/samples/DrsWriter.h"
#include "tools/samples/SlpWriter.h"
#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace KitTest {

inline std::filesystem::path GameDir() { return FM_GAME_DIR; }
inline std::filesystem::path SampleArt() { return GameDir() / "assets" / "original"; }

struct FontState {
    Core::Strings::Table saved;
    std::filesystem::path before;
};
inline FontState& Fonts() {
    static FontState state;
    return state;
}

// The base fonts of the sample string table on the game folder's faces.
inline bool GameFonts(SDL_Renderer* renderer) {
    FontState& s = Fonts();
    s.saved = Core::Strings::Texts();
    s.before = std::filesystem::current_path();
    if (!Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"))
        return false;
    std::filesystem::current_path(GameDir() / "run");
    Rendering::Text::ResetState();
    Rendering::Text::Init(renderer);
    return Rendering::Text::Height(0) > 0;
}
inline void EndFonts() {
    FontState& s = Fonts();
    Rendering::Text::ResetState();
    if (!s.before.empty()) std::filesystem::current_path(s.before);
    Core::Strings::Texts() = s.saved;
}

// Palette indices the test pictures are drawn with, and what the fixture's styles name.
inline constexpr uint32_t kFull = 100;     // 800 x 600, hotspot 0, 0
inline constexpr uint32_t kSmall = 101;    // 640 x 480
inline constexpr uint32_t kOffset = 102;   // 64 x 32, hotspot (10, 5)
inline constexpr uint32_t kArt = 110;      // 17 widget art frames of 36 x 36
inline constexpr uint32_t kEmpty = 111;    // a sheet whose one frame is 0 x 0
inline constexpr uint32_t kPalette = 200;  // a second palette (the main one reversed)

// The palette index of test picture pixel (x, y): bands of 8 pixels, never index 0.
inline uint8_t Band(int32_t x, int32_t y) { return uint8_t(16 + ((x / 8) * 3 + (y / 8) * 5) % 200); }

inline Samples::SlpPicture Banded(int32_t w, int32_t h, int32_t hx, int32_t hy) {
    Samples::SlpPicture p = Samples::BlankPicture(w, h, hx, hy);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            p.kind[size_t(y * w + x)] = Samples::Pixel::Colour;
            p.value[size_t(y * w + x)] = Band(x, y);
        }
    return p;
}

inline Samples::Bytes Text(const std::string& s) { return Samples::Bytes(s.begin(), s.end()); }

class KitWindow : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        ASSERT_TRUE(InitCache((SampleArt() / "Data" / "graphics.drs").string(),
                              (SampleArt() / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface(Archive()));
        ASSERT_TRUE(GameFonts(win.renderer));
    }
    void TearDown() override {
        EndFonts();
        fm_test::SdlWindow::TearDown();
    }

    // Styles 1 to 9 are the test's: id -> text.
    virtual std::vector<std::pair<uint32_t, std::string>> Styles() const {
        return {
            {1, "background1_files a b 100\nbevel_colors 10 11 12 13 14 15\nbutton_file x 110\n"},
            {2, "background1_files a b 101\nbackground_position 2\n"},
            {3, "background1_files a b 102\nbackground_position 0\n"},
            {4, "background1_files a b 101\npalette_file x 200\nbevel_colors 1 2 3 4 5 255\n"},
            {5, "background1_files a b 999\npalette_file x 4242\nbevel_colors 1 2 3 4 5 6\ntext_color1 1 2 3\n"},
            {6, "background1_files a b 111\n"},
        };
    }

    std::string Archive() {
        std::string reason;
        std::vector<Samples::SlpPicture> art;
        for (int32_t i = 0; i < 17; ++i) {
            Samples::SlpPicture f = Samples::BlankPicture(36, 36, 0, 0);
            for (size_t k = 0; k < f.kind.size(); ++k) f.kind[k] = Samples::Pixel::Colour, f.value[k] = uint8_t(220 + i);
            art.push_back(f);
        }
        Samples::DrsTableIn slp{Samples::DrsKind("slp "), {}};
        slp.entries.push_back({kFull, Samples::SlpBytes({Banded(800, 600, 0, 0)}, reason)});
        slp.entries.push_back({kSmall, Samples::SlpBytes({Banded(640, 480, 0, 0)}, reason)});
        slp.entries.push_back({kOffset, Samples::SlpBytes({Banded(64, 32, 10, 5)}, reason)});
        slp.entries.push_back({kArt, Samples::SlpBytes(art, reason)});
        slp.entries.push_back({kEmpty, Samples::SlpBytes({Samples::BlankPicture(0, 0, 0, 0)}, reason)});
        Samples::DrsTableIn text{Samples::DrsKind("bina"), {}};
        for (const auto& [id, style] : Styles()) text.entries.push_back({id, Text(style)});
        const HAL::Palette& main = HAL::GraphicCache::Get().main_palette;
        std::string pal = "JASC-PAL\n0100\n256\n";
        for (size_t i = 0; i < 256; ++i) {
            const HAL::PaletteColor c = i < main.size() ? main[255 - i] : HAL::PaletteColor{};
            pal += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
        }
        text.entries.push_back({kPalette, Text(pal)});
        const Samples::Bytes bytes = Samples::DrsBytes({slp, text}, reason);
        EXPECT_EQ(reason, "");
        const std::string path = fm_test::TestFile("interfac.drs");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // The frame cleared to a colour no test picture has, for drawing into.
    void Clear() {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
    }
    uint32_t MainColour(uint8_t index) const { return fm_test::Argb(HAL::GraphicCache::Get().main_palette[index]); }
};

inline constexpr uint32_t kCleared = fm_test::Argb(1, 2, 3);

} // namespace KitTest
