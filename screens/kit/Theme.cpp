/*
 * Turns the text of a style into a theme and paints the background that theme names. The text is
 * read line by line into a Style, and MakeThemeFrom then picks the background for the screen
 * width, matches the colours to the palette and decides between centring and tiling. Pictures and
 * palettes come from the shared graphic cache, and when one cannot be had the code falls back to
 * defaults or draws nothing. Whole backgrounds and shaded patches are laid from the same origin,
 * so a patch lines up with the picture around it.
 */
#include "screens/kit/Theme.h"

#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "ui/TextRecord.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace Screens {

namespace {

// The line feed is absent because ParseStyle has already split at it; the carriage return is here
// so that lines ending in both read the same.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of one line. Once a number fails to read, every later number on the line is missing too, as
// a stream's reads stop at the first failure.
struct Words {
    // The part of the line not read yet; it is a view, so the line must outlive it.
    std::string_view rest;
    // Stays set once set. Each line gets a new Words, so a bad line does not affect the next.
    bool failed = false;

    // Gives an empty word and sets failed at the end of the line. It does not look at failed
    // itself; Number and Skip do that before calling it.
    std::string_view Word() {
        size_t i = 0;
        while (i < rest.size() && Blank(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !Blank(rest[j])) ++j;
        std::string_view word = rest.substr(i, j - i);
        rest.remove_prefix(j);
        if (word.empty()) failed = true;
        return word;
    }
    // A whole word as a 32-bit integer (a leading + or -), or false.
    bool Number(int32_t& out) {
        if (failed) return false;
        std::string_view word = Word();
        if (failed) return false;
        // from_chars takes a minus sign but not a plus, so the plus is removed first.
        if (!word.empty() && word.front() == '+') word.remove_prefix(1);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The number must use up the whole word and fit in 32 bits: "12x" and "99999999999" both
        // fail, and out is left as it was.
        if (error != std::errc{} || end != word.data() + word.size() || word.empty()) {
            failed = true;
            return false;
        }
        out = value;
        return true;
    }
    // The number, or missing when it does not read.
    int32_t Or(int32_t missing) {
        int32_t value = 0;
        return Number(value) ? value : missing;
    }
    void Skip() {
        if (!failed) Word();
    }
};

// Values outside a byte wrap instead of being clamped: 256 becomes 0 and -1 becomes 255.
uint8_t LowByte(int32_t v) { return uint8_t(uint32_t(v) & 0xFFu); }

// Parts that do not read become 0, along with those after them: "10 x 30" gives red 10, green 0
// and blue 0.
SDL_Color Rgb(Words& words) {
    SDL_Color c{0, 0, 0, 255};
    c.r = LowByte(words.Or(0));
    c.g = LowByte(words.Or(0));
    c.b = LowByte(words.Or(0));
    return c;
}

// The first word selects the setting and an unknown one is ignored. Since style is changed in
// place, a later line for the same setting replaces the earlier value.
void ReadLine(std::string_view line, Style& style) {
    Words words{line};
    const std::string_view key = words.Word();
    if (key.empty()) return;
    // The length test keeps key[10] in range. That character is the slot digit, so
    // "background2_files" fills slot 1, and a character outside 1 to 3 drops the line.
    if (key.size() >= 12 && key.substr(0, 10) == "background" && key.find("_files") != std::string_view::npos) {
        const int32_t slot = key[10] - '1';
        if (slot < 0 || slot > 2) return;
        // Two words stand before the id: "background1_files a b 70" stores 70. If the line ends
        // early, the id reads as 0 and the slot keeps what it had.
        words.Skip();
        words.Skip();
        const int32_t id = words.Or(0);
        if (id > 0) style.backgrounds[size_t(slot)] = id;
    } else if (key == "palette_file") {
        words.Skip();
        const int32_t id = words.Or(0);
        if (id > 0) style.palette_file = id;
    } else if (key == "cursor_file") {
        words.Skip();
        const int32_t id = words.Or(0);
        if (id > 0) style.cursor_file = id;
    } else if (key == "shade_amount") {
        words.Skip();
        int32_t shade = 0;
        // Written only when a number was read, so a broken line keeps the earlier shade while a
        // real 0 still counts. The range is enforced later, in ShadedKey.
        if (words.Number(shade)) style.shade_amount = shade;
    } else if (key == "button_file") {
        words.Skip();
        // Unlike the other file ids, this one is overwritten even when the number is missing or
        // negative, and then becomes 0.
        style.button_file = std::max(0, words.Or(0));
    } else if (key == "background_position") {
        style.background_position = words.Or(0);
    } else if (key == "background_color") {
        style.background_color = LowByte(words.Or(0));
    } else if (key == "bevel_colors") {
        // These are palette indices, not colours; MakeThemeFrom looks them up.
        for (uint8_t& b : style.bevel_colors) b = LowByte(words.Or(0));
    } else if (key == "text_color1") {
        style.text_color1 = Rgb(words);
    } else if (key == "text_color2") {
        style.text_color2 = Rgb(words);
    } else if (key == "focus_color1") {
        style.focus_color1 = Rgb(words);
    } else if (key == "focus_color2") {
        style.focus_color2 = Rgb(words);
    } else if (key == "state_color1") {
        style.state_color1 = Rgb(words);
    } else if (key == "state_color2") {
        style.state_color2 = Rgb(words);
    }
}

// A result that is not null has at least one frame, so callers may read frames[0] directly. Its
// texture can still be null and is tested by them.
const HAL::GraphicAtlas* Picture(uint32_t id, uint32_t key) {
    if (id == 0) return nullptr;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (!cache.interface_open || !cache.renderer) return nullptr;
    const HAL::GraphicAtlas* atlas = cache.GetInterfaceAtlas(id, key);
    if (!atlas || atlas->frames.empty()) return nullptr;
    return atlas;
}

} // namespace

Style ParseStyle(std::string_view text) {
    Style style;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        ReadLine(text.substr(0, end), style);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Done after the last line, so the order of the background lines in the text does not matter.
    // Both larger sizes fall back to the first picture; the third does not try the second.
    if (style.backgrounds[1] == 0) style.backgrounds[1] = style.backgrounds[0];
    if (style.backgrounds[2] == 0) style.backgrounds[2] = style.backgrounds[0];
    return style;
}

// A style that cannot be read gives the default Style without telling the caller, so a theme can
// still be made from it.
Style LoadStyle(uint32_t id) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    std::string text;
    if (!cache.interface_open || !HAL::DrsReadText(cache.interface_archive, id, text)) return Style{};
    return ParseStyle(text);
}

// Picks the palette entry with the smallest squared distance in red, green and blue. With black
// and (100, 100, 100) to choose from, (60, 60, 60) is 10800 from the first and 4800 from the
// second, so it becomes the second. Without a palette the colour returns unchanged, alpha
// included; otherwise alpha is 255.
SDL_Color Snap(const HAL::Palette& palette, SDL_Color colour) {
    if (palette.empty()) return colour;
    int64_t best = -1;
    HAL::PaletteColor pick{};
    for (const HAL::PaletteColor& p : palette) {
        const int64_t dr = int64_t(p.r) - colour.r, dg = int64_t(p.g) - colour.g, db = int64_t(p.b) - colour.b;
        const int64_t d = dr * dr + dg * dg + db * db;
        // The starting -1 lets the first entry in, and the strict comparison keeps the earlier of
        // two equally near ones.
        if (best < 0 || d < best) best = d, pick = p;
    }
    return SDL_Color{pick.r, pick.g, pick.b, 255};
}

const HAL::Palette& StylePalette(int32_t palette_id) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const HAL::Palette none;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    // The upper limit is the 24 bits that ShadedKey leaves for the palette id; a larger id would
    // run into the shade.
    if (palette_id <= 0 || palette_id > 0xFFFFFF) return none;
    // The cache answers an id the archive lacks with the main palette; a style naming one has none.
    if (uint32_t(palette_id) != HAL::kMainPaletteId &&
        (!cache.interface_open || !HAL::DrsEntryOf(cache.interface_archive, uint32_t(palette_id))))
        return none;
    const HAL::Palette& palette = cache.InterfacePalette(uint32_t(palette_id));
    // A short palette counts as none, so callers get either an empty one or one with at least
    // kPaletteColours entries.
    return palette.size() >= HAL::kPaletteColours ? palette : none;
}

// Packs the shade into the top byte and the palette id into the lower 24 bits: shade 50 with
// palette 50500 gives 0x3200C544. A shade of 0 leaves the plain palette id, so such a patch looks
// like the background itself.
uint32_t ShadedKey(const Theme& theme) {
    const uint32_t shade = uint32_t(std::clamp(theme.shade_amount, 0, 100));
    return (shade << 24) | (uint32_t(theme.palette_file) & 0xFFFFFFu);
}

Theme MakeThemeFrom(const Style& style, int32_t width, int32_t height, bool centre) {
    Theme theme;
    // Copies only the Style part; the fields that Theme adds are filled in below, starting from
    // these values.
    static_cast<Style&>(theme) = style;
    // The limits belong to the smaller size: 800 uses the first picture, 801 to 1024 the second,
    // and anything wider the third.
    theme.background = theme.backgrounds[width <= 800 ? 0 : width <= 1024 ? 1 : 2];
    const HAL::Palette& palette = StylePalette(theme.palette_file);
    for (size_t i = 0; i < 6; ++i) {
        // An index the palette does not have gives black, so with no palette all six bevel colours
        // are black.
        const size_t index = theme.bevel_colors[i];
        theme.bevel[i] = index < palette.size() ? SDL_Color{palette[index].r, palette[index].g, palette[index].b, 255}
                                                : SDL_Color{0, 0, 0, 255};
    }
    theme.ink_text1 = Snap(palette, theme.text_color1);
    theme.ink_text2 = Snap(palette, theme.text_color2);
    theme.ink_focus1 = Snap(palette, theme.focus_color1);
    theme.ink_focus2 = Snap(palette, theme.focus_color2);
    theme.ink_state1 = Snap(palette, theme.state_color1);
    theme.ink_state2 = Snap(palette, theme.state_color2);
    theme.ink_grey = Snap(palette, SDL_Color{145, 135, 140, 255});
    theme.width = width;
    theme.height = height;
    // Must come after background and palette_file are set, because BackgroundSize reads both from
    // the theme.
    const Size size = BackgroundSize(theme);
    if (centre) {
        // A 1024 x 768 picture on a 1280 x 1024 screen gets an offset of 128 both ways; a picture
        // larger than the screen gets a negative one and is cut evenly.
        theme.offset_x = (width - size.w) / 2;
        theme.offset_y = (height - size.h) / 2;
    } else {
        // Tiling needs a picture with a known size that falls short of the screen in at least one
        // direction; otherwise one copy is enough.
        theme.tiled = theme.background_position == 2 && size.w > 0 && size.h > 0 && (size.w < width || size.h < height);
    }
    return theme;
}

Theme MakeTheme(uint32_t style_id, int32_t width, int32_t height, bool centre) {
    return MakeThemeFrom(LoadStyle(style_id), width, height, centre);
}

Size BackgroundSize(const Theme& theme) {
    // The size alone: a theme is made for every screen at the start, its picture painted when first drawn.
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    Size size;
    if (theme.background == 0 || !cache.interface_open || !cache.renderer ||
        !cache.InterfaceFrameSize(uint32_t(theme.background), uint32_t(theme.palette_file), size.w, size.h))
        return {};
    return size;
}

void DrawBackground(SDL_Renderer* renderer, const Theme& theme) {
    if (!renderer || theme.background <= 0) return;
    if (theme.tiled) {
        BlitBackground(renderer, theme, uint32_t(theme.palette_file), SDL_Rect{0, 0, theme.width, theme.height});
        Rendering::TextRecord::Cover(SDL_Rect{0, 0, theme.width, theme.height});
        return;
    }
    const HAL::GraphicAtlas* atlas = Picture(uint32_t(theme.background), uint32_t(theme.palette_file));
    if (!atlas || !atlas->texture) return;
    const HAL::GraphicFrame& f = atlas->frames[0];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    // The offset says where the frame's hotspot lands, so the hotspot is subtracted to find the
    // corner. BlitBackground uses the same origin, and the two must stay alike for patches to
    // match.
    const SDL_Rect dst{theme.offset_x - f.hotspot_x, theme.offset_y - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
    Rendering::TextRecord::Cover(dst);
}

namespace {

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// Draws only the part of the background that lies in rect. The key selects the plain or the shaded
// version of the picture. Positions are kept in 64 bits so that adding offsets and sizes cannot
// overflow.
void BlitBackground(SDL_Renderer* renderer, const Theme& theme, uint32_t key, const SDL_Rect& rect) {
    if (!renderer || theme.background <= 0 || rect.w <= 0 || rect.h <= 0) return;
    const HAL::GraphicAtlas* atlas = Picture(uint32_t(theme.background), key);
    if (!atlas || !atlas->texture) return;
    const HAL::GraphicFrame& f = atlas->frames[0];
    const int64_t w = f.width, h = f.height;
    if (w <= 0 || h <= 0) return;
    const int64_t px = int64_t(theme.offset_x) - f.hotspot_x, py = int64_t(theme.offset_y) - f.hotspot_y;
    const int64_t rx0 = rect.x, ry0 = rect.y, rx1 = rx0 + rect.w, ry1 = ry0 + rect.h;
    // One copy of the part of tile (tx, ty) that lies in rect.
    auto copy = [&](int64_t tx, int64_t ty) {
        // Cuts the tile to rect; the source then starts as far into the frame as the cut went into
        // the tile, which keeps the picture in place.
        const int64_t x0 = std::max(rx0, tx), y0 = std::max(ry0, ty);
        const int64_t x1 = std::min(rx1, tx + w), y1 = std::min(ry1, ty + h);
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect src{int(f.x + (x0 - tx)), int(f.y + (y0 - ty)), int(x1 - x0), int(y1 - y0)};
        const SDL_Rect dst{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
        SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
    };
    if (!theme.tiled) {
        copy(px, py);
        return;
    }
    // Starts at the last tile edge at or before the corner of rect. With tiles 256 wide from 0 and
    // a rect from 530 to 770, the first column is at 2 * 256 = 512 and the next at 768 covers the
    // last 2 pixels.
    for (int64_t ty = py + FloorDiv(ry0 - py, h) * h; ty < ry1; ty += h)
        for (int64_t tx = px + FloorDiv(rx0 - px, w) * w; tx < rx1; tx += w) copy(tx, ty);
}

void DrawShaded(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect) {
    BlitBackground(renderer, theme, ShadedKey(theme), rect);
}

} // namespace Screens
