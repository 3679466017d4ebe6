#include "tools/samples/Interface.h"

#include "core/HudLayoutTable.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <string>

namespace Samples {

namespace {

using namespace Ink8;

// Digits of 3 x 5 font pixels, one row a nibble's low three bits, left pixel the 4-bit.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void Bevel(SlpPicture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t face, bool pressed) {
    FillRect(p, float(x0), float(y0), float(x1), float(y1), Colour(face));
    const uint8_t hi = pressed ? kButtonDark : kButtonLight, lo = pressed ? kButtonLight : kButtonDark;
    FillRect(p, float(x0), float(y0), float(x1), float(y0 + 2), Colour(hi));
    FillRect(p, float(x0), float(y0), float(x0 + 2), float(y1), Colour(hi));
    FillRect(p, float(x0), float(y1 - 2), float(x1), float(y1), Colour(lo));
    FillRect(p, float(x1 - 2), float(y0), float(x1), float(y1), Colour(lo));
}

} // namespace

void DrawNumber(SlpPicture& p, int32_t x, int32_t y, int32_t n, int32_t scale, uint8_t colour) {
    const std::string text = std::to_string(n);
    for (size_t d = 0; d < text.size(); ++d) {
        const auto& glyph = kDigits[text[d] - '0'];
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                if (!(glyph[r] & (4 >> c))) continue;
                const int32_t px = x + (int32_t(d) * 4 + c) * scale, py = y + r * scale;
                FillRect(p, float(px), float(py), float(px + scale), float(py + scale), Colour(colour));
            }
        }
    }
}

std::vector<SlpPicture> IconSheet(IconKind kind, int32_t count) {
    std::vector<SlpPicture> sheet;
    for (int32_t i = 0; i < count; ++i) {
        SlpPicture p = BlankPicture(36, 36, 0, 0);
        const auto hue = uint8_t(kHue0 + i % kHues);
        Bevel(p, 0, 0, 36, 36, hue, false);
        // The kind's sign in the upper part: a person, a house, an arrow, a scroll.
        switch (kind) {
        case IconKind::Unit:
            FillEllipse(p, 18, 7, 3.5f, 3.5f, Colour(kSkin));
            FillEllipse(p, 18, 15, 5, 5, Colour(kWhite));
            break;
        case IconKind::Building: {
            FillRect(p, 10, 11, 26, 19, Colour(kWhite));
            const float xs[3] = {8, 28, 18}, ys[3] = {11, 11, 3};
            FillPolygon(p, xs, ys, 3, Colour(kBrick));
            break;
        }
        case IconKind::Command: {
            Line(p, 9, 16, 25, 6, 3, Colour(kWhite));
            const float xs[3] = {27, 20, 24}, ys[3] = {4, 5, 11};
            FillPolygon(p, xs, ys, 3, Colour(kWhite));
            break;
        }
        case IconKind::Research:
            FillRect(p, 9, 4, 27, 18, Colour(kParchment));
            for (int32_t l = 0; l < 3; ++l) FillRect(p, 12, float(7 + 4 * l), 24, float(8 + 4 * l), Colour(kWoodDark));
            break;
        }
        const int32_t digits = int32_t(std::to_string(i).size());
        const int32_t scale = digits > 2 ? 2 : 3;
        DrawNumber(p, 18 - (digits * 4 - 1) * scale / 2, 21, i, scale, kBlack);
        sheet.push_back(std::move(p));
    }
    return sheet;
}

SlpPicture PanelOverlay(int32_t width, int32_t height, int32_t civ) {
    using namespace Core::Hud;
    const Table& t = kBaseTables[size_t(BaseIndexForHeight(height))];
    SlpPicture p = BlankPicture(width, height, 0, 0);
    const int32_t top = t[kTopBarHeight];
    const int32_t bottom = t[kPanelTop];
    const auto trim = uint8_t(kHue0 + civ % kHues);
    FillRect(p, 0, 0, float(width), float(top), Colour(kPanel));
    FillRect(p, 0, float(top - 3), float(width), float(top), Colour(trim));
    FillRect(p, 0, float(bottom), float(width), float(height), Colour(kPanel));
    FillRect(p, 0, float(bottom), float(width), float(bottom + 4), Colour(trim));
    // Stone courses along the bars, so the art reads as a frame.
    for (int32_t x = 0; x < width; x += 40) {
        FillRect(p, float(x), float(bottom + 4), float(x + 1), float(bottom + 10), Colour(kPanelDark));
        FillRect(p, float(x + 20), 0, float(x + 21), float(top - 3), Colour(kPanelDark));
    }
    // Wells where the interface puts the minimap, the unit panel and the fifteen command slots.
    Bevel(p, t[kMinimapX] - 2, t[kMinimapY] - 2, t[kMinimapX] + t[kMinimapWidth] + 2,
          t[kMinimapY] + t[kMinimapHeight] + 2, kPanelDark, true);
    Bevel(p, t[kUnitAreaX], t[kUnitAreaY], t[kUnitAreaX] + t[kUnitAreaWidth], t[kUnitAreaY] + t[kUnitAreaHeight],
          kParchment, true);
    for (int32_t slot = 0; slot < 15; ++slot) {
        const int32_t x = t[kCommandX] + (slot % 5) * t[kCommandColumnPitch];
        const int32_t y = t[kCommandY] + (slot / 5) * t[kCommandRowPitch];
        Bevel(p, x - 1, y - 1, x + 37, y + 37, kPanelDark, true);
    }
    return p;
}

std::vector<SlpPicture> BarButtons() {
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 10; ++i) {
        SlpPicture p = BlankPicture(50, 17, 0, 0);
        Bevel(p, 0, 0, 50, 17, kButton, i % 2 == 1);
        DrawNumber(p, 22, 4, i / 2 + 1, 2, kTextGold);
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> MinimapButtons() {
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 16; ++i) {
        SlpPicture p = BlankPicture(25, 25, 0, 0);
        Bevel(p, 0, 0, 25, 25, kButton, i % 2 == 1);
        FillEllipse(p, 12.5f, 12.5f, 5, 5, Colour(uint8_t(kHue0 + (i / 2) % kHues)));
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> Cursors() {
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 19; ++i) {
        SlpPicture p = BlankPicture(32, 32, 1, 1);
        const float xs[7] = {1, 1, 6, 10, 13, 9, 15};
        const float ys[7] = {1, 20, 15, 23, 22, 14, 14};
        FillPolygon(p, xs, ys, 7, Colour(kBlack));
        const float ix[7] = {3, 3, 6.5f, 10.5f, 11.5f, 7.5f, 11};
        const float iy[7] = {5, 16, 12.5f, 20, 19.5f, 12, 12};
        FillPolygon(p, ix, iy, 7, Colour(i == 0 ? kWhite : uint8_t(kHue0 + i % kHues)));
        if (i > 0) DrawNumber(p, 17, 18, i, 2, kWhite);  // each kind's cursor says which it is
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> StatIcons() {
    const uint8_t colours[10] = {kWood, kStone, kBerry, kGold, kLinen, kGrey, kWoodLight, kSteelLight, kSteel, kWoodDark};
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 10; ++i) {
        SlpPicture p = BlankPicture(20, 20, 10, 10);
        if (i != 5) {
            FillEllipse(p, 10, 10, 8, 8, Colour(kDark));
            FillEllipse(p, 10, 10, 6.5f, 6.5f, Colour(colours[i]));
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> GroupBadges() {
    std::vector<SlpPicture> frames;
    for (int32_t d = 1; d <= 9; ++d) {
        SlpPicture p = BlankPicture(12, 14, 0, 0);
        FillRect(p, 0, 0, 12, 14, Colour(kDark));
        DrawNumber(p, 3, 2, d, 2, kWhite);
        frames.push_back(std::move(p));
    }
    return frames;
}

SlpPicture ResourceFrame() {
    // From the first stockpile to the first bar button, and low enough for every layout's top bar.
    using namespace Core::Hud;
    int32_t height = 1 << 30;
    for (const Table& t : kBaseTables) height = std::min(height, t[kTopBarHeight] - t[kResourceFrameY] - 1);
    const Table& small = kBaseTables[0];
    const int32_t width = small[kBarButton0X] - small[kResourceFrameX];
    SlpPicture p = BlankPicture(width, height, 0, 0);
    Bevel(p, 0, 0, width, height, kPanelLight, true);
    return p;
}

} // namespace Samples
