#include "tools/samples/DialogArt.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"
#include "tools/samples/TopBar.h"

namespace Samples {

namespace {

using namespace Ink8;

// A bevelled box: raised, or sunk when pressed.
void Box(SlpPicture& p, float x0, float y0, float x1, float y1, uint8_t face, bool pressed, float edge) {
    FillRect(p, x0, y0, x1, y1, Colour(face));
    const uint8_t hi = pressed ? kButtonDark : kButtonLight, lo = pressed ? kButtonLight : kButtonDark;
    FillRect(p, x0, y0, x1, y0 + edge, Colour(hi));
    FillRect(p, x0, y0, x0 + edge, y1, Colour(hi));
    FillRect(p, x0, y1 - edge, x1, y1, Colour(lo));
    FillRect(p, x1 - edge, y0, x1, y1, Colour(lo));
}

// A picture copied into p, every pixel grown to scale x scale, its top-left at (x, y).
void Stamp(SlpPicture& p, const SlpPicture& from, int32_t x, int32_t y, int32_t scale) {
    for (int32_t fy = 0; fy < from.height; ++fy)
        for (int32_t fx = 0; fx < from.width; ++fx) {
            const size_t at = size_t(fy * from.width + fx);
            if (from.kind[at] == Pixel::Clear) continue;
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx) Dot(p, x + fx * scale + dx, y + fy * scale + dy, Ink{from.kind[at], from.value[at]});
        }
}

} // namespace

std::vector<SlpPicture> ObjectiveTabs() {
    std::vector<SlpPicture> frames;
    for (int32_t i = 0; i < 4; ++i) {
        SlpPicture p = BlankPicture(116, 63, 0, 0);
        const bool pressed = i % 2 == 1;
        // A tab hangs from the dialog's lower edge: its top corners square, its lower ones cut.
        const float xs[] = {0, 116, 116, 106, 10, 0}, ys[] = {0, 0, 53, 63, 63, 53};
        FillPolygon(p, xs, ys, 6, Colour(pressed ? kButtonDark : kButtonLight));
        const float ix[] = {3, 113, 113, 104, 12, 3}, iy[] = {3, 3, 51, 60, 60, 51};
        FillPolygon(p, ix, iy, 6, Colour(i < 2 ? kPanel : kPanelDark));
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> TributeColumns() {
    // The stockpile icons run wood, food, gold, stone; the columns' frames run wood, gold, food, stone.
    const std::vector<SlpPicture> icons = StockpileIcons();
    const int32_t order[4] = {0, 2, 1, 3};
    std::vector<SlpPicture> frames;
    for (const int32_t icon : order) {
        SlpPicture p = BlankPicture(34, 30, 0, 0);
        FillRect(p, 0, 0, 34, 30, Shade(5));
        Box(p, 2, 2, 32, 28, kPanelDark, true, 1);
        Stamp(p, icons[size_t(icon)], 9, 7, 1);
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> PlayerBadge() {
    // The plate behind the name: a dark rim round a face in the player's colour, dark enough for white.
    SlpPicture p = BlankPicture(110, 25, 0, 0);
    FillRect(p, 0, 0, 110, 25, Colour(kDark));
    FillRect(p, 1, 1, 109, 24, Shade(1));
    FillRect(p, 2, 2, 108, 23, Shade(2));
    return {std::move(p)};
}

} // namespace Samples
