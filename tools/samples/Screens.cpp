#include "tools/samples/Screens.h"

#include "tools/samples/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Samples {

namespace {

namespace S = Core::ScreenStyles;
namespace R = Core::ScreenStyles::Ramp;

Rgb Mix(Rgb a, Rgb b, int32_t t, int32_t of) {
    auto m = [&](uint8_t x, uint8_t y) { return uint8_t((int32_t(x) * (of - t) + int32_t(y) * t) / of); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// n shades of base: from near black through base (at two thirds) to a pale light.
void Ramp(std::vector<Rgb>& p, uint8_t first, int32_t n, Rgb base) {
    const int32_t mid = n * 2 / 3;
    for (int32_t i = 0; i < n; ++i) {
        p[size_t(first + i)] = i <= mid ? Mix({6, 5, 4}, base, i + 1, mid + 1) : Mix(base, {250, 246, 236}, i - mid, (n - mid) * 5 / 3);
    }
}

struct Hues {
    Rgb ground, frame, accent;
};

Hues HuesOf(uint32_t palette) {
    switch (palette) {
    case S::kGamePalette: return {{112, 74, 42}, {158, 160, 172}, {44, 74, 160}};    // dark wood, iron, royal blue
    case S::kEditorPalette: return {{92, 112, 86}, {196, 124, 72}, {32, 124, 124}};  // moss stone, copper, teal
    case S::kBookPalette: return {{124, 52, 32}, {214, 182, 92}, {40, 72, 146}};     // leather, brass, ink blue
    default: return {{126, 108, 86}, {206, 164, 72}, {156, 32, 30}};                 // sandstone, gold, crimson
    }
}

// A repeatable hash of a lattice point.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise 0..255 with lattice cells of side cell.
int32_t Noise(int32_t x, int32_t y, int32_t cell, uint32_t seed) {
    const int32_t cx = x / cell, cy = y / cell, fx = x % cell, fy = y % cell;
    auto v = [&](int32_t i, int32_t j) { return int32_t(Hash(cx + i, cy + j, seed) & 255u); };
    const int32_t top = v(0, 0) * (cell - fx) + v(1, 0) * fx;
    const int32_t bottom = v(0, 1) * (cell - fx) + v(1, 1) * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

// Three octaves: broad patches, a grain, a speckle.
int32_t ScreenTexture(int32_t x, int32_t y, uint32_t seed) {
    return (Noise(x, y, 96, seed) * 5 + Noise(x, y, 24, seed + 1) * 3 + Noise(x, y, 4, seed + 2) * 2) / 10;
}

uint8_t RampShade(uint8_t first, int32_t shades, int32_t s) { return uint8_t(first + std::clamp(s, 0, shades - 1)); }

void Put(SlpPicture& p, int32_t x, int32_t y, uint8_t index) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const size_t i = size_t(y) * size_t(p.width) + size_t(x);
    p.kind[i] = Pixel::Colour;
    p.value[i] = index;
}
uint8_t At(const SlpPicture& p, int32_t x, int32_t y) { return p.value[size_t(y) * size_t(p.width) + size_t(x)]; }

// The ground of a family over the whole picture.
void Ground(SlpPicture& p, S::Family family, uint32_t seed) {
    const int32_t w = p.width, h = p.height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t t = ScreenTexture(x, y, seed);
            uint8_t index = 0;
            switch (family) {
            case S::Family::Menu: {
                // Dressed stone: staggered blocks, each of its own tone, with dark mortar.
                const int32_t row = y / 40, bx = (x + (row % 2) * 36) / 72;
                const bool mortar = y % 40 < 2 || (x + (row % 2) * 36) % 72 < 2;
                const int32_t tone = int32_t(Hash(bx, row, seed) % 8u);
                index = mortar ? RampShade(R::kGround, R::kGroundShades, 4 + t / 64)
                               : RampShade(R::kGround, R::kGroundShades, 14 + tone + t / 16);
                break;
            }
            case S::Family::MainMenu: index = RampShade(R::kGround, R::kGroundShades, 12 + t / 10); break;
            case S::Family::Notice:
            case S::Family::Credits:
            case S::Family::Map: index = RampShade(R::kCream, R::kCreamShades, 14 + t / 18); break;
            case S::Family::Dialog: {
                // Light oak planks with a grain that runs down them: the dialogs set black text on them
                // as well as white text shadowed in black, so the ground is a middle tone.
                const int32_t plank = x / 46;
                const int32_t grain = Noise(x * 8, y / 3, 32, seed + uint32_t(plank));
                index = x % 46 < 2 ? RampShade(R::kGround, R::kGroundShades, 22)
                                   : RampShade(R::kGround, R::kGroundShades, 36 + grain / 40 + int32_t(Hash(plank, 0, seed) % 3u));
                break;
            }
            case S::Family::Screen:
            case S::Family::Statistics: {
                // Slate flags with fine joints.
                const bool joint = x % 60 == 0 || y % 60 == 0;
                index = joint ? RampShade(R::kGrey, R::kGreyShades, 6) : RampShade(R::kGrey, R::kGreyShades, 14 + t / 14);
                break;
            }
            case S::Family::Editor: index = RampShade(R::kGround, R::kGroundShades, 12 + t / 12); break;
            case S::Family::Book: index = RampShade(R::kGround, R::kGroundShades, 10 + t / 11); break;
            }
            Put(p, x, y, index);
        }
    }
}

// Darkens toward the edges, so the middle where the widgets stand is lit.
void Vignette(SlpPicture& p, uint8_t first, int32_t shades) {
    const int32_t w = p.width, h = p.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t v = At(p, x, y);
            if (v < first || v >= first + shades) continue;
            const int32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const int32_t dark = edge < 60 ? (60 - edge) / 12 : 0;
            Put(p, x, y, RampShade(first, shades, v - first - dark));
        }
}

// A bevelled metal border of width b with studs at the corners.
void Border(SlpPicture& p, int32_t b) {
    const int32_t w = p.width, h = p.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge >= b) continue;
            int32_t s = 26 + int32_t(Hash(x / 3, y / 3, 7) % 5u);
            if (edge < 2 || edge >= b - 2) s = 5;                              // dark outer and inner lines
            else if (edge < b / 2) s += (x < w / 2 && y < h / 2) ? 10 : -8;   // outer half lit from the top left
            else s += (x + y < (w + h) / 2) ? -6 : 8;
            Put(p, x, y, RampShade(R::kFrame, R::kFrameShades, s));
        }
    for (const auto& [cx, cy] : {std::pair{b / 2, b / 2}, {w - 1 - b / 2, b / 2}, {b / 2, h - 1 - b / 2}, {w - 1 - b / 2, h - 1 - b / 2}}) {
        FillDiamond(p, float(cx), float(cy), float(b), float(b), Colour(RampShade(R::kFrame, R::kFrameShades, 8)));
        FillDiamond(p, float(cx), float(cy), float(b) - 3, float(b) - 3, Colour(RampShade(R::kAccent, R::kAccentShades, 26)));
        FillEllipse(p, float(cx - 1), float(cy - 1), 2, 2, Colour(RampShade(R::kFrame, R::kFrameShades, 46)));
    }
}

// A 5 x 7 capital alphabet of our own for the texts drawn into pictures; rows top down, bit 4 leftmost.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'.', {0, 0, 0, 0, 0, 12, 12}},
    {',', {0, 0, 0, 0, 12, 4, 8}},       {'-', {0, 0, 0, 31, 0, 0, 0}},       {'\'', {4, 4, 8, 0, 0, 0, 0}},
};

// One line of capitals centred on cx with its top at y, each font pixel a scale x scale block.
void Letters(SlpPicture& p, std::string_view text, int32_t cx, int32_t y, int32_t scale, uint8_t ink) {
    const int32_t advance = 6 * scale;
    int32_t x = cx - (int32_t(text.size()) * advance - scale) / 2;
    for (const char c : text) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != c) continue;
            for (int32_t row = 0; row < 7; ++row)
                for (int32_t col = 0; col < 5; ++col)
                    if (g.rows[row] & (16 >> col))
                        for (int32_t dy = 0; dy < scale; ++dy)
                            for (int32_t dx = 0; dx < scale; ++dx) Put(p, x + col * scale + dx, y + row * scale + dy, ink);
        }
        x += advance;
    }
}

// The credits: the game's title and its parts, in dark ink on the parchment.
void CreditsText(SlpPicture& p) {
    const int32_t cx = p.width / 2;
    const uint8_t ink = RampShade(R::kGround, R::kGroundShades, 4), accent = RampShade(R::kAccent, R::kAccentShades, 14);
    Letters(p, "FIELDMARCH", cx, 70, 7, accent);
    Letters(p, "A REAL-TIME STRATEGY GAME", cx, 140, 3, ink);
    int32_t y = 210;
    for (const char* line : {"THE WORLD AND ITS RULES", "THE COMPUTER PLAYERS", "THE MAPS AND THE MAP MAKER",
                             "THE SCENARIO EDITOR", "THE MENUS, SOUNDS AND MUSIC", "THE NETWORK GAME"}) {
        Letters(p, line, cx, y, 3, ink);
        y += 36;
    }
    Letters(p, "ALL ART, SOUND AND MUSIC DRAWN", cx, y + 30, 2, ink);
    Letters(p, "BY THE GAME'S OWN TOOLS", cx, y + 52, 2, ink);
}

// The motif of each family, drawn over its ground and inside its border.
void Motif(SlpPicture& p, S::Family family, int32_t b) {
    const float w = float(p.width), h = float(p.height);
    const Ink accent = Colour(RampShade(R::kAccent, R::kAccentShades, 24)), accent_dark = Colour(RampShade(R::kAccent, R::kAccentShades, 12));
    const Ink metal = Colour(RampShade(R::kFrame, R::kFrameShades, 30)), metal_dark = Colour(RampShade(R::kFrame, R::kFrameShades, 10));
    switch (family) {
    case S::Family::MainMenu:
        // A lintel across the top; the signs and the help board are drawn over the border (Signs).
        FillRect(p, float(b), float(b), w - float(b), float(b) + 26, metal_dark);
        FillRect(p, float(b), float(b) + 4, w - float(b), float(b) + 22, metal);
        break;
    case S::Family::Menu:
        // A carved frieze along the top and the bottom.
        for (const float y0 : {float(b) + 6, h - float(b) - 24}) {
            FillRect(p, float(b), y0, w - float(b), y0 + 18, metal_dark);
            for (float x = float(b) + 14; x < w - float(b) - 8; x += 28) FillDiamond(p, x, y0 + 9, 8, 6, accent);
        }
        // A parchment plate at the top for the screens' dark titles.
        FillRect(p, w / 2 - 150, float(b) - 4, w / 2 + 150, float(b) + 30, metal_dark);
        FillRect(p, w / 2 - 146, float(b), w / 2 + 146, float(b) + 26, Colour(RampShade(R::kCream, R::kCreamShades, 24)));
        break;
    case S::Family::Notice:
        // A scroll: rolled ends at the top and the bottom.
        for (const float y0 : {float(b), h - float(b) - 22}) {
            for (int32_t k = 0; k < 22; ++k) {
                const int32_t s = 6 + (k < 11 ? k * 2 : (21 - k) * 2);
                FillRect(p, float(b), y0 + float(k), w - float(b), y0 + float(k) + 1, Colour(RampShade(R::kCream, R::kCreamShades, s)));
            }
        }
        break;
    case S::Family::Credits: CreditsText(p); break;
    case S::Family::Dialog:
        // Iron corner brackets with rivets, on the border itself: a dialog's buttons and text start just
        // inside it, and an arm reaching in would show through their translucent faces.
        for (const auto& [cx, cy, dx, dy] : {std::array<float, 4>{0, 0, 1, 1}, {w, 0, -1, 1}, {0, h, 1, -1}, {w, h, -1, -1}}) {
            const float t = float(b);
            FillRect(p, std::min(cx, cx + dx * 60), std::min(cy, cy + dy * t), std::max(cx, cx + dx * 60), std::max(cy, cy + dy * t), metal_dark);
            FillRect(p, std::min(cx, cx + dx * t), std::min(cy, cy + dy * 60), std::max(cx, cx + dx * t), std::max(cy, cy + dy * 60), metal_dark);
            for (const float k : {t / 2 + 4, 30.f, 52.f}) {
                FillEllipse(p, cx + dx * k, cy + dy * t / 2, 2.f, 2.f, metal);
                FillEllipse(p, cx + dx * t / 2, cy + dy * k, 2.f, 2.f, metal);
            }
        }
        break;
    case S::Family::Screen:
        // A faint tree of lines across the slate: the screens of the tree and the statistics.
        for (float x = 120; x < w - 60; x += 180) Line(p, x, float(b) + 20, x, h - float(b) - 20, 2, Colour(RampShade(R::kGrey, R::kGreyShades, 9)));
        for (float y = 90; y < h - 60; y += 120) Line(p, float(b) + 20, y, w - float(b) - 20, y, 1, Colour(RampShade(R::kGrey, R::kGreyShades, 10)));
        break;
    case S::Family::Statistics: {
        // A parchment table under the figures' rows, framed in iron, with a faint rule under each row.
        FillRect(p, 128, 80, 728, 488, metal_dark);
        FillRect(p, 131, 83, 725, 485, Colour(RampShade(R::kCream, R::kCreamShades, 26)));
        for (float y = 83 + 50; y < 480; y += 52) FillRect(p, 134, y, 722, y + 1, Colour(RampShade(R::kCream, R::kCreamShades, 16)));
        break;
    }
    case S::Family::Editor: {
        // The map maker's diamond grid and a compass rose.
        const Ink grid = Colour(RampShade(R::kGround, R::kGroundShades, 8));
        for (float k = -h; k < w; k += 64) {
            Line(p, k, 0, k + h * 2, h, 1, grid);
            Line(p, k + h * 2, 0, k, h, 1, grid);
        }
        const float cx = w - 90, cy = h - 90;
        FillEllipse(p, cx, cy, 46, 46, metal_dark);
        FillEllipse(p, cx, cy, 42, 42, Colour(RampShade(R::kCream, R::kCreamShades, 22)));
        const float nx[] = {cx, cx + 9, cx, cx - 9};
        const float ny[] = {cy - 40, cy, cy + 40, cy};
        FillPolygon(p, nx, ny, 4, accent);
        const float ex[] = {cx - 40, cx, cx + 40, cx};
        const float ey[] = {cy, cy - 9, cy, cy + 9};
        FillPolygon(p, ex, ey, 4, accent_dark);
        break;
    }
    case S::Family::Book: {
        // An open book: two pages of parchment on the leather, a spine, a ribbon.
        const Ink page = Colour(RampShade(R::kCream, R::kCreamShades, 24)), page_edge = Colour(RampShade(R::kCream, R::kCreamShades, 12));
        FillRect(p, 46, 40, w / 2 - 6, h - 40, page_edge);
        FillRect(p, w / 2 + 6, 40, w - 46, h - 40, page_edge);
        FillRect(p, 50, 44, w / 2 - 8, h - 46, page);
        FillRect(p, w / 2 + 8, 44, w - 50, h - 46, page);
        FillRect(p, w / 2 - 6, 30, w / 2 + 6, h - 30, Colour(RampShade(R::kGround, R::kGroundShades, 4)));
        for (float y = 40; y < h - 40; y += 14) FillRect(p, w / 2 - 1, y, w / 2 + 1, y + 6, metal);
        const float rx[] = {w * 0.7f, w * 0.7f + 18, w * 0.7f + 18, w * 0.7f + 9, w * 0.7f};
        const float ry[] = {30, 30, h * 0.5f, h * 0.5f - 12, h * 0.5f};
        FillPolygon(p, rx, ry, 5, accent);
        break;
    }
    case S::Family::Map: {
        // A coast: the sea to the west and south, islands, a compass of dotted routes.
        const Ink sea = Colour(RampShade(R::kAccent, R::kAccentShades, 26)), shore = Colour(RampShade(R::kCream, R::kCreamShades, 8));
        for (int32_t y = 0; y < p.height; ++y) {
            const float coast = w * 0.22f + 40 * std::sin(float(y) * 0.021f) + 18 * std::sin(float(y) * 0.07f);
            for (int32_t x = 0; x < int32_t(coast); ++x) Put(p, x, y, At(p, x, y) == 0 ? 0 : uint8_t(sea.value + (x + y) % 3));
            FillRect(p, coast, float(y), coast + 3, float(y) + 1, shore);
        }
        for (const auto& [cx, cy, r] : {std::array<float, 3>{w * 0.1f, h * 0.3f, 26}, {w * 0.14f, h * 0.75f, 18}}) {
            FillEllipse(p, cx, cy, r + 3, r * 0.7f + 3, shore);
            FillEllipse(p, cx, cy, r, r * 0.7f, Colour(RampShade(R::kCream, R::kCreamShades, 18)));
        }
        for (float t = 0; t < 1; t += 0.02f)
            FillEllipse(p, w * (0.35f + 0.5f * t), h * (0.25f + 0.5f * t * t), 2, 2, accent_dark);
        break;
    }
    }
}

int32_t BorderWidth(S::Family family, int32_t w, int32_t h) {
    if (family == S::Family::Book) return 16;
    return std::clamp(std::min(w, h) / 40, 8, 18);
}

// A bevelled square of side n inside a frame of side f, from the frame ramp (raised) or the grey one (sunken).
void Square(SlpPicture& p, int32_t x0, int32_t y0, int32_t n, bool sunken, int32_t fill) {
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t edge = std::min({x, y, n - 1 - x, n - 1 - y});
            const bool top_left = x < n - 1 - y;
            uint8_t v = 0;
            if (edge < 2) v = sunken ? RampShade(R::kGrey, R::kGreyShades, top_left ? 4 : 40) : RampShade(R::kFrame, R::kFrameShades, top_left ? 44 : 8);
            else v = sunken ? RampShade(R::kGrey, R::kGreyShades, fill) : RampShade(R::kFrame, R::kFrameShades, fill);
            Put(p, x0 + x, y0 + y, v);
        }
}

SlpPicture Check(bool ticked, bool pressed) {
    SlpPicture p = BlankPicture(S::kCheckSide, S::kCheckSide, 0, 0);
    Square(p, 9, 9, 20, true, pressed ? 8 : 14);
    if (ticked) {
        const Ink tick = Colour(RampShade(R::kGreen, R::kGreenShades, pressed ? 4 : 6));
        Line(p, 13, 19, 17.5f, 24, 3, tick);
        Line(p, 17.5f, 24, 25, 13, 3, tick);
    }
    return p;
}

SlpPicture Radio(bool on, bool pressed) {
    SlpPicture p = BlankPicture(S::kCheckSide, S::kCheckSide, 0, 0);
    FillEllipse(p, 18.5f, 18.5f, 10, 10, Colour(RampShade(R::kFrame, R::kFrameShades, 8)));
    FillEllipse(p, 18, 18, 9, 9, Colour(RampShade(R::kFrame, R::kFrameShades, 38)));
    FillEllipse(p, 18.5f, 18.5f, 7, 7, Colour(RampShade(R::kGrey, R::kGreyShades, pressed ? 8 : 14)));
    if (on) {
        FillEllipse(p, 18.5f, 18.5f, 4.5f, 4.5f, Colour(RampShade(R::kYellow, R::kYellowShades, pressed ? 4 : 7)));
        FillEllipse(p, 17.5f, 17.5f, 1.5f, 1.5f, Colour(R::kWhite));
    }
    return p;
}

// An arrow button of 20 x 20 pointing (dx, dy).
SlpPicture Arrow(int32_t dx, int32_t dy, bool pressed) {
    SlpPicture p = BlankPicture(S::kArrowSide, S::kArrowSide, 0, 0);
    Square(p, 0, 0, S::kArrowSide, pressed, pressed ? 14 : 26);
    const float o = pressed ? 1.f : 0.f, c = 9.5f + o;
    const Ink ink = Colour(RampShade(R::kCream, R::kCreamShades, 28));
    const float xs[] = {c + float(dx) * 5 - float(dy) * 0, c - float(dx) * 4 + float(dy) * 6, c - float(dx) * 4 - float(dy) * 6};
    const float ys[] = {c + float(dy) * 5, c - float(dy) * 4 + float(dx) * 6, c - float(dy) * 4 - float(dx) * 6};
    FillPolygon(p, xs, ys, 3, ink);
    return p;
}

SlpPicture TreeButton() {
    SlpPicture p = BlankPicture(S::kTreeButtonSide, S::kTreeButtonSide, 0, 0);
    Square(p, 0, 0, S::kTreeButtonSide, false, 24);
    const Ink line = Colour(RampShade(R::kCream, R::kCreamShades, 26)), node = Colour(RampShade(R::kAccent, R::kAccentShades, 30));
    Line(p, 18, 9, 18, 18, 2, line);
    Line(p, 9, 18, 27, 18, 2, line);
    Line(p, 9, 18, 9, 26, 2, line);
    Line(p, 27, 18, 27, 26, 2, line);
    for (const auto& [x, y] : {std::pair{18.f, 8.f}, {9.f, 27.f}, {27.f, 27.f}}) {
        FillRect(p, x - 5, y - 4, x + 5, y + 4, line);
        FillRect(p, x - 4, y - 3, x + 4, y + 3, node);
    }
    return p;
}

// Whether frame-local point (x, y) lies on the sign: its box with the corners cut, a point at one end
// for the pointing planks, a notch at the foot of the banner.
bool OnSign(const S::Sign& sign, int32_t x, int32_t y) {
    const int32_t w = sign.w, h = sign.h, c = S::kSignCorner;
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const bool left_cut = sign.shape != S::SignShape::PointLeft, right_cut = sign.shape != S::SignShape::PointRight;
    if (left_cut && x + y < c) return false;
    if (right_cut && (w - 1 - x) + y < c) return false;
    if (sign.shape != S::SignShape::Banner) {
        if (left_cut && x + (h - 1 - y) < c) return false;
        if (right_cut && (w - 1 - x) + (h - 1 - y) < c) return false;
    }
    const int32_t mid = h / 2, dy = std::abs(y - mid);
    if (sign.shape == S::SignShape::PointRight && dy > (w - 1 - x) * 2) return false;
    if (sign.shape == S::SignShape::PointLeft && dy > x * 2) return false;
    if (sign.shape == S::SignShape::Banner) {
        const int32_t notch = y - (h - 18);
        if (notch >= 0 && std::abs(x - w / 2) <= notch * 2) return false;
    }
    return true;
}

// The looks of a sign: at rest (the background's), under the pointer, pressed, and while its sub-menu
// or overlay is open. Dark wood under the labels' light ink in every look; only the edge and the tone change.
enum class SignLook { Rest, Hover, Pressed, Open };

void PaintSign(SlpPicture& p, const S::Sign& sign, int32_t ox, int32_t oy, SignLook look) {
    int32_t wood = 8, edge = 22;
    uint8_t ramp = R::kGround, shades = R::kGroundShades;
    switch (look) {
    case SignLook::Rest: break;
    case SignLook::Hover: wood = 13, edge = 42; break;
    case SignLook::Pressed: wood = 4, edge = 12; break;
    case SignLook::Open: wood = 10, edge = 36, ramp = R::kAccent, shades = R::kAccentShades; break;
    }
    for (int32_t y = 0; y < sign.h; ++y)
        for (int32_t x = 0; x < sign.w; ++x) {
            if (!OnSign(sign, x, y)) continue;
            bool border = false;
            for (int32_t k = 1; k <= 2 && !border; ++k)
                border = !OnSign(sign, x - k, y) || !OnSign(sign, x + k, y) || !OnSign(sign, x, y - k) || !OnSign(sign, x, y + k);
            uint8_t v = 0;
            if (border) v = RampShade(R::kFrame, R::kFrameShades, edge + ((x + y) % 5 == 0 ? 3 : 0));
            else {
                const int32_t grain = Noise(x * 6, y, 12, uint32_t(sign.base)) / 64;  // 0..3, along the plank
                v = RampShade(ramp, shades, wood + grain + (look == SignLook::Pressed && y < 3 ? -2 : 0));
            }
            Put(p, ox + x, oy + y, v);
        }
}

// The main menu's signs at rest with their posts, and the dark board under the help text.
void Signs(SlpPicture& p) {
    const int32_t* board = S::kHelpBoard;
    for (int32_t y = board[1]; y < board[1] + board[3]; ++y)
        for (int32_t x = board[0]; x < board[0] + board[2]; ++x) {
            const int32_t edge = std::min({x - board[0], y - board[1], board[0] + board[2] - 1 - x, board[1] + board[3] - 1 - y});
            Put(p, x, y, edge < 2 ? RampShade(R::kFrame, R::kFrameShades, 18) : RampShade(R::kGround, R::kGroundShades, 5 + ScreenTexture(x, y, 9) / 90));
        }
    for (const S::Sign& sign : S::kSigns) {
        if (sign.shape == S::SignShape::PointRight || sign.shape == S::SignShape::PointLeft) {
            const float cx = float(sign.left + sign.w / 2);
            FillRect(p, cx - 4, float(sign.top + sign.h), cx + 4, float(sign.top + sign.h + 26), Colour(RampShade(R::kGround, R::kGroundShades, 5)));
            FillRect(p, cx - 2, float(sign.top + sign.h), cx + 1, float(sign.top + sign.h + 26), Colour(RampShade(R::kGround, R::kGroundShades, 10)));
        }
        PaintSign(p, sign, sign.left, sign.top, SignLook::Rest);
    }
}

SlpPicture SignFrame(const S::Sign& sign, SignLook look) {
    SlpPicture p = BlankPicture(sign.w, sign.h, sign.x - sign.left, sign.y - sign.top);
    PaintSign(p, sign, 0, 0, look);
    return p;
}

} // namespace

std::vector<Rgb> ScreenPalette(uint32_t id) {
    std::vector<Rgb> p(256);
    const Hues hues = HuesOf(id);
    p[R::kBlack] = {0, 0, 0};
    Ramp(p, R::kGround, R::kGroundShades, hues.ground);
    Ramp(p, R::kFrame, R::kFrameShades, hues.frame);
    Ramp(p, R::kAccent, R::kAccentShades, hues.accent);
    Ramp(p, R::kGrey, R::kGreyShades, {124, 122, 118});
    Ramp(p, R::kCream, R::kCreamShades, {222, 204, 160});
    Ramp(p, R::kYellow, R::kYellowShades, {246, 218, 40});
    Ramp(p, R::kGreen, R::kGreenShades, {60, 170, 50});
    Ramp(p, R::kRed, R::kRedShades, {190, 40, 30});
    p[R::kWhite] = {255, 255, 255};
    return p;
}

SlpPicture Background(const S::Picture& picture) {
    SlpPicture p = BlankPicture(picture.width, picture.height, 0, 0);
    const uint32_t seed = picture.id;
    Ground(p, picture.family, seed);
    if (picture.family == S::Family::Menu || picture.family == S::Family::MainMenu || picture.family == S::Family::Editor ||
        picture.family == S::Family::Book || picture.family == S::Family::Dialog)
        Vignette(p, R::kGround, R::kGroundShades);
    if (picture.family == S::Family::Screen || picture.family == S::Family::Statistics) Vignette(p, R::kGrey, R::kGreyShades);
    const int32_t b = BorderWidth(picture.family, picture.width, picture.height);
    Motif(p, picture.family, b);
    if (picture.id == S::kBriefingPicture) {
        // Black text is set on the briefing's text box: a parchment plate in an iron rim under it.
        FillRect(p, 132, 395, 704, 537, Colour(RampShade(R::kFrame, R::kFrameShades, 10)));
        for (int32_t y = 399; y < 533; ++y)
            for (int32_t x = 136; x < 700; ++x)
                Put(p, x, y, RampShade(R::kCream, R::kCreamShades, 22 + ScreenTexture(x, y, picture.id) / 24));
    }
    Border(p, b);
    if (picture.family == S::Family::MainMenu) Signs(p);
    return p;
}

std::vector<SlpPicture> SignArt() {
    std::vector<SlpPicture> frames(size_t(S::kSignFrames), BlankPicture(1, 1, 0, 0));
    for (const S::Sign& sign : S::kSigns) {
        frames[size_t(sign.base)] = SignFrame(sign, SignLook::Rest);
        frames[size_t(sign.base + 1)] = SignFrame(sign, SignLook::Hover);
        frames[size_t(sign.base + 2)] = SignFrame(sign, SignLook::Pressed);
        if (sign.open >= 0) frames[size_t(sign.open)] = SignFrame(sign, SignLook::Open);
    }
    return frames;
}

std::vector<SlpPicture> WidgetArt() {
    std::vector<SlpPicture> frames;
    frames.push_back(Check(false, false));
    frames.push_back(Check(false, true));
    frames.push_back(Check(true, false));
    frames.push_back(Check(true, true));
    frames.push_back(Radio(false, false));
    frames.push_back(Radio(false, true));
    frames.push_back(Radio(true, false));
    frames.push_back(Radio(true, true));
    frames.push_back(Arrow(0, -1, false));
    frames.push_back(Arrow(0, -1, true));
    frames.push_back(Arrow(0, 1, false));
    frames.push_back(Arrow(0, 1, true));
    frames.push_back(Arrow(-1, 0, false));
    frames.push_back(Arrow(-1, 0, true));
    frames.push_back(Arrow(1, 0, false));
    frames.push_back(Arrow(1, 0, true));
    frames.push_back(TreeButton());
    return frames;
}

} // namespace Samples
