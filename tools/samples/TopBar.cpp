#include "tools/samples/TopBar.h"

#include "core/HudLayoutTable.h"
#include "tools/samples/Canvas.h"
#include "tools/samples/Interface.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

namespace Samples {

namespace {

using namespace Ink8;

// Capitals of 5 x 7 font pixels, one row a byte's low five bits, the left pixel the 16-bit.
struct Letter {
    char c;
    std::array<uint8_t, 7> rows;
};
constexpr Letter kLetters[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'C', {14, 17, 16, 16, 16, 17, 14}}, {'E', {31, 16, 16, 30, 16, 16, 31}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 25, 21, 19, 17, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}},
};

int32_t WordWidth(std::string_view word) { return word.empty() ? 0 : int32_t(word.size()) * 6 - 1; }

void DrawWord(SlpPicture& p, int32_t x, int32_t y, std::string_view word, uint8_t colour) {
    for (const char c : word) {
        for (const Letter& l : kLetters) {
            if (l.c != c) continue;
            for (int32_t r = 0; r < 7; ++r)
                for (int32_t k = 0; k < 5; ++k)
                    if (l.rows[size_t(r)] & (16 >> k)) Dot(p, x + k, y + r, Colour(colour));
        }
        x += 6;
    }
}

// A bevelled box, one pixel of edge: raised, or sunk when pressed.
void Box(SlpPicture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t face, bool pressed, int32_t edge) {
    FillRect(p, float(x0), float(y0), float(x1), float(y1), Colour(face));
    const uint8_t hi = pressed ? kButtonDark : kButtonLight, lo = pressed ? kButtonLight : kButtonDark;
    const auto e = float(edge);
    FillRect(p, float(x0), float(y0), float(x1), float(y0) + e, Colour(hi));
    FillRect(p, float(x0), float(y0), float(x0) + e, float(y1), Colour(hi));
    FillRect(p, float(x0), float(y1) - e, float(x1), float(y1), Colour(lo));
    FillRect(p, float(x1) - e, float(y0), float(x1), float(y1), Colour(lo));
}

// Stockpile picture i (wood, food, gold, stone, population) in 16 x 16 pixels from (ox, oy).
void DrawStockpile(SlpPicture& p, int32_t i, float ox, float oy) {
    const Ink dark = Colour(kDark);
    const auto rect = [&](float x0, float y0, float x1, float y1, Ink ink) { FillRect(p, ox + x0, oy + y0, ox + x1, oy + y1, ink); };
    const auto oval = [&](float x, float y, float rx, float ry, Ink ink) { FillEllipse(p, ox + x, oy + y, rx, ry, ink); };
    switch (i) {
    case 0:  // wood: two logs, cut ends showing
        for (const float y : {5.0f, 11.0f}) {
            rect(1, y - 3, 13, y + 3, dark);
            rect(2, y - 2, 12, y + 2, Colour(kWood));
            oval(12.5f, y, 3, 3, dark);
            oval(12.5f, y, 2, 2, Colour(kWoodLight));
        }
        break;
    case 1:  // food: a bunch of berries under a leaf
        oval(9, 3, 4, 2.5f, Colour(kLeafDark));
        oval(9, 3, 3, 1.5f, Colour(kLeaf));
        for (const auto& [x, y] : {std::pair{5.0f, 8.0f}, {11.0f, 8.0f}, {8.0f, 12.0f}}) {
            oval(x, y, 3.5f, 3.5f, dark);
            oval(x, y, 2.5f, 2.5f, Colour(kBerry));
            oval(x - 1, y - 1, 0.6f, 0.6f, Colour(kLinen));
        }
        break;
    case 2:  // gold: a heap of nuggets
        for (const auto& [x, y] : {std::pair{5.0f, 11.0f}, {11.0f, 11.0f}, {8.0f, 6.0f}}) {
            oval(x, y, 4, 3.5f, dark);
            oval(x, y, 3, 2.5f, Colour(kGold));
            oval(x - 1, y - 1, 1.2f, 1, Colour(kLinen));
        }
        break;
    case 3:  // stone: two dressed blocks
        rect(1, 8, 15, 15, dark);
        rect(2, 9, 14, 14, Colour(kStone));
        rect(4, 2, 12, 9, dark);
        rect(5, 3, 11, 8, Colour(kStoneLight));
        rect(8, 9, 9, 14, dark);
        break;
    default:  // population: a standing figure
        oval(8, 3.5f, 3, 3, dark);
        oval(8, 3.5f, 2, 2, Colour(kSkin));
        rect(3, 7, 13, 16, dark);
        rect(4, 8, 12, 15, Colour(kTunic));
        break;
    }
}

} // namespace

std::vector<SlpPicture> StockpileIcons() {
    std::vector<SlpPicture> icons;
    for (int32_t i = 0; i < 5; ++i) {
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        DrawStockpile(p, i, 0, 0);
        icons.push_back(std::move(p));
    }
    return icons;
}

std::vector<SlpPicture> StatPictures() {
    const Ink dark = Colour(kDark);
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 10; ++i) {
        SlpPicture p = BlankPicture(20, 20, 10, 10);
        switch (i) {
        case 0: DrawStockpile(p, 0, 2, 2); break;
        case 1: DrawStockpile(p, 3, 2, 2); break;
        case 2: DrawStockpile(p, 1, 2, 2); break;
        case 3: DrawStockpile(p, 2, 2, 2); break;
        case 4:  // garrison: a tower with a door
            FillRect(p, 4, 4, 16, 19, dark);
            FillRect(p, 5, 5, 15, 18, Colour(kStone));
            for (const float x : {4.0f, 9.0f, 14.0f}) FillRect(p, x, 1, x + 2, 5, dark);
            FillRect(p, 8, 12, 12, 18, Colour(kWoodDark));
            break;
        case 5: break;
        case 6:  // range: a bow and its arrow
            Line(p, 5, 2, 5, 18, 1.5f, Colour(kWoodDark));
            Line(p, 5, 2, 13, 10, 1.5f, Colour(kWood));
            Line(p, 13, 10, 5, 18, 1.5f, Colour(kWood));
            Line(p, 3, 10, 18, 10, 1.2f, dark);
            Line(p, 15, 7, 18, 10, 1.2f, dark);
            Line(p, 15, 13, 18, 10, 1.2f, dark);
            break;
        case 7:  // attack: a sword, point up
            Line(p, 10, 1, 10, 13, 3.5f, dark);
            Line(p, 10, 2, 10, 13, 1.8f, Colour(kSteelLight));
            Line(p, 5, 13, 15, 13, 2.5f, Colour(kGoldDark));
            Line(p, 10, 14, 10, 19, 2.5f, Colour(kWoodDark));
            break;
        case 8: {  // armour: a shield
            const float xs[5] = {3, 17, 17, 10, 3}, ys[5] = {3, 3, 10, 18, 10};
            FillPolygon(p, xs, ys, 5, dark);
            const float ix[5] = {4.5f, 15.5f, 15.5f, 10, 4.5f}, iy[5] = {4.5f, 4.5f, 10, 16, 10};
            FillPolygon(p, ix, iy, 5, Colour(kSteel));
            Line(p, 10, 5, 10, 15, 1.5f, Colour(kSteelLight));
            break;
        }
        default:  // packing: a cart wheel
            FillEllipse(p, 10, 10, 8, 8, dark);
            FillEllipse(p, 10, 10, 6.5f, 6.5f, Colour(kWood));
            FillEllipse(p, 10, 10, 4.5f, 4.5f, dark);
            for (int32_t k = 0; k < 4; ++k) {
                const float a = 0.785398f * float(k);
                Line(p, 10 - 6 * std::cos(a), 10 - 6 * std::sin(a), 10 + 6 * std::cos(a), 10 + 6 * std::sin(a), 1.2f,
                     Colour(kWood));
            }
            FillEllipse(p, 10, 10, 1.5f, 1.5f, Colour(kWoodDark));
            break;
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

SlpPicture StockpileFrame() {
    // The stockpiles' well is the panel art's own; the frame over it only marks where one slot ends and
    // the next begins, with short ticks at its top and bottom, so it never crosses a figure or an icon.
    using namespace Core::Hud;
    int32_t height = 1 << 30;
    for (const Table& t : kBaseTables) height = std::min(height, t[kTopBarHeight] - t[kResourceFrameY] - 1);
    const Table& small = kBaseTables[0];
    const int32_t x0 = small[kResourceFrameX];
    SlpPicture p = BlankPicture(small[kBarButton0X] - x0, height, 0, 0);
    for (int32_t slot = kWoodRight; slot <= kPopulationRight; ++slot) {
        const auto x = float(small[slot] + 2 - x0);
        if (x < 0) continue;
        FillRect(p, x, 0, x + 1, 2, Colour(kPanelLight));
        FillRect(p, x, float(height - 2), x + 1, float(height), Colour(kPanelLight));
    }
    return p;
}

std::vector<SlpPicture> LabelledBarButtons() {
    static constexpr std::string_view kWords[5] = {"MENU", "CHAT", "TECHS", "ALLIES", "GOALS"};
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 10; ++i) {
        SlpPicture p = BlankPicture(50, 17, 0, 0);
        const bool pressed = i % 2 == 1;
        Box(p, 0, 0, 50, 17, kButton, pressed, 2);
        const std::string_view word = kWords[i / 2];
        const int32_t d = pressed ? 1 : 0;
        DrawWord(p, (50 - WordWidth(word)) / 2 + d, 5 + d, word, kTextGold);
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> MinimapButtonPictures() {
    // By frame pair: captions, signal allies, economic map, scores, normal map, combat map, next idle
    // villager, advanced commands.
    static constexpr Symbol kPictures[8] = {Symbol::Scroll, Symbol::GatherPoint, Symbol::Coin, Symbol::Crown,
                                            Symbol::Map,    Symbol::Arrow,       Symbol::Axe,  Symbol::Book};
    std::map<int32_t, IconArt> art;
    for (int32_t i = 0; i < 8; ++i) art[i].symbol = kPictures[i];
    const std::vector<SlpPicture> icons = IconSheet(IconKind::Command, 8, art);
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 16; ++i) {
        SlpPicture p = BlankPicture(25, 25, 0, 0);
        const bool pressed = i % 2 == 1;
        Box(p, 0, 0, 25, 25, pressed ? kPanelLight : kButton, pressed, 2);
        const SlpPicture& icon = icons[size_t(i / 2)];
        // The icon's inside (its bevel left out), shrunk to 19 pixels.
        for (int32_t y = 0; y < 19; ++y)
            for (int32_t x = 0; x < 19; ++x) {
                const size_t from = size_t(2 + y * 32 / 19) * 36 + size_t(2 + x * 32 / 19);
                if (icon.kind[from] == Pixel::Colour) Dot(p, 3 + x, 3 + y, Colour(icon.value[from]));
            }
        frames.push_back(std::move(p));
    }
    return frames;
}

void AddReadingWells(SlpPicture& overlay, int32_t height) {
    using namespace Core::Hud;
    const Table& t = kBaseTables[size_t(BaseIndexForHeight(height))];
    // The stockpiles' well: from the left edge to past the population, above the bar's trim.
    Box(overlay, 2, 2, t[kPopulationRight] + 5, t[kTopBarHeight] - 4, kPanelDark, true, 1);
    // The minimap and its buttons in one well, each button clear of its edges.
    int32_t x0 = t[kMinimapX] - 2, y0 = t[kMinimapY] - 2;
    int32_t x1 = t[kMinimapX] + t[kMinimapWidth] + 2, y1 = t[kMinimapY] + t[kMinimapHeight] + 2;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t bx = t[kMinimapButton0X + 2 * i], by = t[kMinimapButton0Y + 2 * i];
        x0 = std::min(x0, bx - 3), y0 = std::min(y0, by - 3);
        x1 = std::max(x1, bx + 28), y1 = std::max(y1, by + 28);
    }
    Box(overlay, x0, y0, std::min(x1, overlay.width), std::min(y1, overlay.height), kPanelDark, true, 2);
}

} // namespace Samples
