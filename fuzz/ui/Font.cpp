// Fonts from hostile bytes: the base fonts at the string table's sizes and styles, all in one face read
// from the input, measure, wrap and draw, and so do a derived size and the made-up bold and italic. The
// renderer draws into a small software surface; its atlas is the real one, kept across inputs (reopening
// the fonts frees it). Runs from the repository's root, where the string table is.
#include "core/Strings.h"
#include "fuzz/core/ScratchFile.h"
#include "ui/TextRenderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace Text = Rendering::Text;

// Every base font named by the string table is set in the one family whose file is the input; the
// family has no bold or italic files, so both are made from it.
bool Ready() {
    static const bool ready = [] {
        if (!Core::Strings::Load("assets/extracted_data/strings.json")) {
            std::fprintf(stderr, "[Fuzz] run from the repository's root: the string table is missing\n");
            return false;
        }
        Core::Strings::Table& t = Core::Strings::Texts();
        for (int32_t i = 0; i < Text::kBaseFonts; ++i)
            if (!Core::Strings::Get(110 + 3 * i).empty()) t[110 + 3 * i] = "Papyrus";
        // A line a font for every input is all noise here.
        std::cout.setstate(std::ios::badbit);
        std::cerr.setstate(std::ios::badbit);
        return true;
    }();
    return ready;
}

void Check(int32_t font, SDL_Renderer* renderer, std::string_view text) {
    const int32_t width = Text::Width(font, text);
    if (Text::Width(font, std::string(text) + "\nW") != width) std::abort();
    if (Text::Width(font, "") != 0) std::abort();
    Text::Width(font, std::string(4000, 'W'));  // a line whose advances may add past the i32 range
    std::vector<std::string_view> lines;
    Text::Wrap(font, text, width / 3, lines);
    if (lines.empty()) std::abort();
    const char* at = text.data();
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        if (line.data() < at || line.data() + line.size() > text.data() + text.size()) std::abort();
        at = line.data() + line.size();
    }
    Text::Draw(renderer, font, 2, 2, text);
    Text::DrawOutlined(renderer, font, -(width / 2), 4, text, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    (void)(Text::Height(font) + Text::GdiHeight(font) + Text::StrikePosition(font) + Text::StrikeThickness(font));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 96, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    static SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer || !Ready()) return 0;
    FuzzCore::ScratchFile("PAPYRUS.TTF", data, size);
    Text::Init(renderer, FuzzCore::ScratchFolder().string());
    // The base font and the derived size come from the input's last bytes, so the seeds choose too.
    const uint8_t pick = size > 0 ? data[size - 1] : 0, scale = size > 1 ? data[size - 2] : 0;
    const int32_t base = pick % Text::kBaseFonts;
    const int32_t percent = 25 + scale * 375 / 255;
    static const std::string text = "The quick brown fox, 0123456789! caf\xC3\xA9 \xE9t\xE9 \xE2\x82\xAC \xF0\x9F\x98\x80 jumps";
    for (const int32_t font : {base, Text::Scaled(base, percent), Text::Bold(base), Text::Italic(Text::Bold(base))})
        Check(font, renderer, text);
    return 0;
}
