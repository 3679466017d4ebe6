// Text tests without a window: SDL's software renderer draws into a surface, so glyphs, widths and
// pixels are real. The fonts are the game folder's (DejaVu Sans under the names the text renderer looks
// for first), found from the game's working folder, which the fixture enters for each test.
#pragma once

#include "core/Strings.h"
#include "tests/TempFolder.h"
#include "ui/TextRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace UiTest {

inline std::string GameFonts() { return std::string(FM_GAME_DIR) + "/fonts"; }

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        saved_texts = Core::Strings::Texts();
        before = std::filesystem::current_path();
        std::filesystem::current_path(std::string(FM_GAME_DIR) + "/run");
        surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 96, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        Rendering::Text::ResetState();
    }
    void TearDown() override {
        Rendering::Text::ResetState();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        std::filesystem::current_path(before);
        Core::Strings::Texts() = saved_texts;
    }

    // Base fonts from (name, size, style) triples; the other ids get no name.
    void Fonts(const std::vector<std::array<std::string, 3>>& fonts, const std::string& folder = "none") {
        Core::Strings::Table& t = Core::Strings::Texts();
        for (int32_t i = 0; i < Rendering::Text::kBaseFonts; ++i)
            for (int32_t k = 0; k < 3; ++k) t.erase(110 + 3 * i + k);
        for (size_t i = 0; i < fonts.size(); ++i)
            for (int32_t k = 0; k < 3; ++k) t[110 + 3 * int32_t(i) + k] = fonts[i][size_t(k)];
        Rendering::Text::Init(sdl, folder);
    }

    void Clear() {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
    }
    // Pixels of the surface as 0xAARRGGBB.
    std::vector<uint32_t> Pixels() {
        SDL_RenderFlush(sdl);
        std::vector<uint32_t> out(size_t(surface->w) * size_t(surface->h));
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), surface->w * 4);
        return out;
    }
    // The bounding box of the pixels of one colour; w 0 when there are none.
    SDL_Rect Box(uint32_t colour) {
        const std::vector<uint32_t> p = Pixels();
        int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (p[size_t(y) * size_t(surface->w) + size_t(x)] == colour) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    int64_t Count(uint32_t colour) {
        int64_t n = 0;
        for (uint32_t c : Pixels()) n += c == colour;
        return n;
    }

    Core::Strings::Table saved_texts;
    std::filesystem::path before;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
};

} // namespace UiTest
