#include "tools/samples/Screens.h"

#include "tools/samples/Canvas.h"

#include <algorithm>
#include <cmath>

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
int32_t Texture(int32_t x, int32_t y, uint32_t seed) {
    return (Noise(x, y, 96, seed) * 5 + Noise(x, y, 24, seed + 1) * 3 + Noise(x, y, 4, seed + 2) * 2) / 10;
}

uint8_t Shade(uint8_t first, int32_t shades, int32_t s) { return uint8_t(first + std::clamp(s, 0, shades - 1)); }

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
            const int32_t t = Texture(x, y, seed);
            uint8_t index = 0;
            switch (family) {
            case S::Family::Menu: {
                // Dressed stone: staggered blocks, each of its own tone, with dark mortar.
                const int32_t row = y / 40, bx = (x + (row % 2) * 36) / 72;
                const bool mortar = y % 40 < 2 || (x + (row % 2) * 36) % 72 < 2;
                const int32_t tone = int32_t(Hash(bx, row, seed) % 8u);
                index = mortar ? Shade(R::kGround, R::kGroundShades, 4 + t / 64)
                               : Shade(R::kGround, R::kGroundShades, 14 + tone + t / 16);
                break;
            }
            case S::Family::MainMenu: index = Shade(R::kGround, R::kGroundShades, 12 + t / 10); break;
            case S::Family::Notice:
            case S::Family::Map: index = Shade(R::kCream, R::kCreamShades, 14 + t / 18); break;
            case S::Family::Dialog: {
                // Planks with a grain that runs down them.
                const int32_t plank = x / 46;
                const int32_t grain = Noise(x * 8, y / 3, 32, seed + uint32_t(plank));
                index = x % 46 < 2 ? Shade(R::kGround, R::kGroundShades, 3)
                                   : Shade(R::kGround, R::kGroundShades, 12 + grain / 18 + int32_t(Hash(plank, 0, seed) % 5u));
                break;
            }
            case S::Family::Screen:
            case S::Family::Statistics: {
                // Slate flags with fine joints.
                const bool joint = x % 60 == 0 || y % 60 == 0;
                index = joint ? Shade(R::kGrey, R::kGreyShades, 6) : Shade(R::kGrey, R::kGreyShades, 14 + t / 14);
                break;
            }
            case S::Family::Editor: index = Shade(R::kGround, R::kGroundShades, 12 + t / 12); break;
            case S::Family::Book: index = Shade(R::kGround, R::kGroundShades, 10 + t / 11); break;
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
            Put(p, x, y, Shade(first, shades, v - first - dark));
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
            Put(p, x, y, Shade(R::kFrame, R::kFrameShades, s));
        }
    for (const auto& [cx, cy] : {std::pair{b / 2, b / 2}, {w - 1 - b / 2, b / 2}, {b / 2, h - 1 - b / 2}, {w - 1 - b / 2, h - 1 - b / 2}}) {
        FillDiamond(p, float(cx), float(cy), float(b), float(b), Colour(Shade(R::kFrame, R::kFrameShades, 8)));
        FillDiamond(p, float(cx), float(cy), float(b) - 3, float(b) - 3, Colour(Shade(R::kAccent, R::kAccentShades, 26)));
        FillEllipse(p, float(cx - 1), float(cy - 1), 2, 2, Colour(Shade(R::kFrame, R::kFrameShades, 46)));
    }
}

// The motif of each family, drawn over its ground and inside its border.
void Motif(SlpPicture& p, S::Family family, int32_t b) {
    const float w = float(p.width), h = float(p.height);
    const Ink accent = Colour(Shade(R::kAccent, R::kAccentShades, 24)), accent_dark = Colour(Shade(R::kAccent, R::kAccentShades, 12));
    const Ink metal = Colour(Shade(R::kFrame, R::kFrameShades, 30)), metal_dark = Colour(Shade(R::kFrame, R::kFrameShades, 10));
    switch (family) {
    case S::Family::MainMenu: {
        // Two hanging banners with a shield each, and a lintel across the top.
        FillRect(p, float(b), float(b), w - float(b), float(b) + 26, metal_dark);
        FillRect(p, float(b), float(b) + 4, w - float(b), float(b) + 22, metal);
        for (const float cx : {w * 0.16f, w * 0.84f}) {
            const float xs[] = {cx - 50, cx + 50, cx + 50, cx, cx - 50};
            const float ys[] = {float(b) + 26, float(b) + 26, h * 0.78f, h * 0.70f, h * 0.78f};
            FillPolygon(p, xs, ys, 5, accent_dark);
            const float ix[] = {cx - 42, cx + 42, cx + 42, cx, cx - 42};
            const float iy[] = {float(b) + 30, float(b) + 30, h * 0.76f, h * 0.685f, h * 0.76f};
            FillPolygon(p, ix, iy, 5, accent);
            const float sx[] = {cx - 26, cx + 26, cx + 26, cx, cx - 26};
            const float sy[] = {h * 0.30f, h * 0.30f, h * 0.42f, h * 0.52f, h * 0.42f};
            FillPolygon(p, sx, sy, 5, metal);
            Line(p, cx, h * 0.31f, cx, h * 0.50f, 4, accent_dark);
            Line(p, cx - 24, h * 0.38f, cx + 24, h * 0.38f, 4, accent_dark);
        }
        break;
    }
    case S::Family::Menu:
        // A carved frieze along the top and the bottom.
        for (const float y0 : {float(b) + 6, h - float(b) - 24}) {
            FillRect(p, float(b), y0, w - float(b), y0 + 18, metal_dark);
            for (float x = float(b) + 14; x < w - float(b) - 8; x += 28) FillDiamond(p, x, y0 + 9, 8, 6, accent);
        }
        break;
    case S::Family::Notice:
        // A scroll: rolled ends at the top and the bottom.
        for (const float y0 : {float(b), h - float(b) - 22}) {
            for (int32_t k = 0; k < 22; ++k) {
                const int32_t s = 6 + (k < 11 ? k * 2 : (21 - k) * 2);
                FillRect(p, float(b), y0 + float(k), w - float(b), y0 + float(k) + 1, Colour(Shade(R::kCream, R::kCreamShades, s)));
            }
        }
        break;
    case S::Family::Dialog:
        // Iron corner brackets with rivets.
        for (const auto& [cx, cy, dx, dy] : {std::array<float, 4>{float(b), float(b), 1, 1}, {w - float(b), float(b), -1, 1},
                                             {float(b), h - float(b), 1, -1}, {w - float(b), h - float(b), -1, -1}}) {
            FillRect(p, std::min(cx, cx + dx * 60), std::min(cy, cy + dy * 12), std::max(cx, cx + dx * 60), std::max(cy, cy + dy * 12), metal_dark);
            FillRect(p, std::min(cx, cx + dx * 12), std::min(cy, cy + dy * 60), std::max(cx, cx + dx * 12), std::max(cy, cy + dy * 60), metal_dark);
            for (const float k : {8.f, 30.f, 52.f}) {
                FillEllipse(p, cx + dx * k, cy + dy * 6, 2.5f, 2.5f, metal);
                FillEllipse(p, cx + dx * 6, cy + dy * k, 2.5f, 2.5f, metal);
            }
        }
        break;
    case S::Family::Screen:
        // A faint tree of lines across the slate: the screens of the tree and the statistics.
        for (float x = 120; x < w - 60; x += 180) Line(p, x, float(b) + 20, x, h - float(b) - 20, 2, Colour(Shade(R::kGrey, R::kGreyShades, 9)));
        for (float y = 90; y < h - 60; y += 120) Line(p, float(b) + 20, y, w - float(b) - 20, y, 1, Colour(Shade(R::kGrey, R::kGreyShades, 10)));
        break;
    case S::Family::Statistics: {
        // A parchment table under the figures' rows, framed in iron, with a faint rule under each row.
        FillRect(p, 128, 80, 728, 488, metal_dark);
        FillRect(p, 131, 83, 725, 485, Colour(Shade(R::kCream, R::kCreamShades, 26)));
        for (float y = 83 + 50; y < 480; y += 52) FillRect(p, 134, y, 722, y + 1, Colour(Shade(R::kCream, R::kCreamShades, 16)));
        break;
    }
    case S::Family::Editor: {
        // The map maker's diamond grid and a compass rose.
        const Ink grid = Colour(Shade(R::kGround, R::kGroundShades, 8));
        for (float k = -h; k < w; k += 64) {
            Line(p, k, 0, k + h * 2, h, 1, grid);
            Line(p, k + h * 2, 0, k, h, 1, grid);
        }
        const float cx = w - 90, cy = h - 90;
        FillEllipse(p, cx, cy, 46, 46, metal_dark);
        FillEllipse(p, cx, cy, 42, 42, Colour(Shade(R::kCream, R::kCreamShades, 22)));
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
        const Ink page = Colour(Shade(R::kCream, R::kCreamShades, 24)), page_edge = Colour(Shade(R::kCream, R::kCreamShades, 12));
        FillRect(p, 46, 40, w / 2 - 6, h - 40, page_edge);
        FillRect(p, w / 2 + 6, 40, w - 46, h - 40, page_edge);
        FillRect(p, 50, 44, w / 2 - 8, h - 46, page);
        FillRect(p, w / 2 + 8, 44, w - 50, h - 46, page);
        FillRect(p, w / 2 - 6, 30, w / 2 + 6, h - 30, Colour(Shade(R::kGround, R::kGroundShades, 4)));
        for (float y = 40; y < h - 40; y += 14) FillRect(p, w / 2 - 1, y, w / 2 + 1, y + 6, metal);
        const float rx[] = {w * 0.7f, w * 0.7f + 18, w * 0.7f + 18, w * 0.7f + 9, w * 0.7f};
        const float ry[] = {30, 30, h * 0.5f, h * 0.5f - 12, h * 0.5f};
        FillPolygon(p, rx, ry, 5, accent);
        break;
    }
    case S::Family::Map: {
        // A coast: the sea to the west and south, islands, a compass of dotted routes.
        const Ink sea = Colour(Shade(R::kAccent, R::kAccentShades, 26)), shore = Colour(Shade(R::kCream, R::kCreamShades, 8));
        for (int32_t y = 0; y < p.height; ++y) {
            const float coast = w * 0.22f + 40 * std::sin(float(y) * 0.021f) + 18 * std::sin(float(y) * 0.07f);
            for (int32_t x = 0; x < int32_t(coast); ++x) Put(p, x, y, At(p, x, y) == 0 ? 0 : uint8_t(sea.value + (x + y) % 3));
            FillRect(p, coast, float(y), coast + 3, float(y) + 1, shore);
        }
        for (const auto& [cx, cy, r] : {std::array<float, 3>{w * 0.1f, h * 0.3f, 26}, {w * 0.14f, h * 0.75f, 18}}) {
            FillEllipse(p, cx, cy, r + 3, r * 0.7f + 3, shore);
            FillEllipse(p, cx, cy, r, r * 0.7f, Colour(Shade(R::kCream, R::kCreamShades, 18)));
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
            if (edge < 2) v = sunken ? Shade(R::kGrey, R::kGreyShades, top_left ? 4 : 40) : Shade(R::kFrame, R::kFrameShades, top_left ? 44 : 8);
            else v = sunken ? Shade(R::kGrey, R::kGreyShades, fill) : Shade(R::kFrame, R::kFrameShades, fill);
            Put(p, x0 + x, y0 + y, v);
        }
}

SlpPicture Check(bool ticked, bool pressed) {
    SlpPicture p = BlankPicture(S::kCheckSide, S::kCheckSide, 0, 0);
    Square(p, 9, 9, 20, true, pressed ? 8 : 14);
    if (ticked) {
        const Ink tick = Colour(Shade(R::kGreen, R::kGreenShades, pressed ? 4 : 6));
        Line(p, 13, 19, 17.5f, 24, 3, tick);
        Line(p, 17.5f, 24, 25, 13, 3, tick);
    }
    return p;
}

SlpPicture Radio(bool on, bool pressed) {
    SlpPicture p = BlankPicture(S::kCheckSide, S::kCheckSide, 0, 0);
    FillEllipse(p, 18.5f, 18.5f, 10, 10, Colour(Shade(R::kFrame, R::kFrameShades, 8)));
    FillEllipse(p, 18, 18, 9, 9, Colour(Shade(R::kFrame, R::kFrameShades, 38)));
    FillEllipse(p, 18.5f, 18.5f, 7, 7, Colour(Shade(R::kGrey, R::kGreyShades, pressed ? 8 : 14)));
    if (on) {
        FillEllipse(p, 18.5f, 18.5f, 4.5f, 4.5f, Colour(Shade(R::kYellow, R::kYellowShades, pressed ? 4 : 7)));
        FillEllipse(p, 17.5f, 17.5f, 1.5f, 1.5f, Colour(R::kWhite));
    }
    return p;
}

// An arrow button of 20 x 20 pointing (dx, dy).
SlpPicture Arrow(int32_t dx, int32_t dy, bool pressed) {
    SlpPicture p = BlankPicture(S::kArrowSide, S::kArrowSide, 0, 0);
    Square(p, 0, 0, S::kArrowSide, pressed, pressed ? 14 : 26);
    const float o = pressed ? 1.f : 0.f, c = 9.5f + o;
    const Ink ink = Colour(Shade(R::kCream, R::kCreamShades, 28));
    const float xs[] = {c + float(dx) * 5 - float(dy) * 0, c - float(dx) * 4 + float(dy) * 6, c - float(dx) * 4 - float(dy) * 6};
    const float ys[] = {c + float(dy) * 5, c - float(dy) * 4 + float(dx) * 6, c - float(dy) * 4 - float(dx) * 6};
    FillPolygon(p, xs, ys, 3, ink);
    return p;
}

SlpPicture TreeButton() {
    SlpPicture p = BlankPicture(S::kTreeButtonSide, S::kTreeButtonSide, 0, 0);
    Square(p, 0, 0, S::kTreeButtonSide, false, 24);
    const Ink line = Colour(Shade(R::kCream, R::kCreamShades, 26)), node = Colour(Shade(R::kAccent, R::kAccentShades, 30));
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
    Border(p, b);
    return p;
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
