#include "tools/samples/TechTreeArt.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

namespace Samples::TechTreeArt {

namespace {

constexpr int32_t kNode = 64;
constexpr uint8_t kGreyInk = Ink8::kGrey;  // + 0..13, dark to light

void Frame(SlpPicture& p, float x0, float y0, float x1, float y1, uint8_t rim, uint8_t fill) {
    FillRect(p, x0, y0, x1, y1, Colour(rim));
    FillRect(p, x0 + 3, y0 + 3, x1 - 3, y1 - 3, Colour(fill));
}

// A node plate: a rim, the icon's ground and a dark band under it for the name.
SlpPicture Node(uint8_t rim, uint8_t fill, uint8_t light, uint8_t band) {
    SlpPicture p = BlankPicture(kNode, kNode, 0, 0);
    Frame(p, 0, 0, kNode, kNode, rim, fill);
    FillRect(p, 3, 3, kNode - 3, 5, Colour(light));
    FillRect(p, 3, 41, kNode - 3, kNode - 3, Colour(band));
    return p;
}

// 0 building, 2 unit, 4 research, each followed by its dim form; 6 the cross of what a civilisation lacks.
std::vector<SlpPicture> NodeFrames() {
    std::vector<SlpPicture> out;
    const uint8_t looks[3][3] = {{kBuildingRim, Ink8::kWood, Ink8::kWoodLight},
                                 {kUnitRim, Ink8::kLeaf, Ink8::kLeafLight},
                                 {kResearchRim, Ink8::kWater, Ink8::kWaterLight}};
    for (const auto& look : looks) {
        out.push_back(Node(look[0], look[1], look[2], Ink8::kDark));
        out.push_back(Node(kDimRim, uint8_t(kGreyInk + 7), uint8_t(kGreyInk + 9), uint8_t(kGreyInk + 1)));
    }
    SlpPicture cross = BlankPicture(kNode, kNode, 0, 0);
    Line(cross, 8, 8, kNode - 8, kNode - 8, 5, Colour(kCross));
    Line(cross, kNode - 8, 8, 8, kNode - 8, 5, Colour(kCross));
    out.push_back(cross);
    return out;
}

// 150 wide: the bands alternate two parchments, with a dark rule where one age ends.
SlpPicture Tile(int32_t cls) {
    const int32_t h = kClassHeight[cls], pitch = kBandPitch[cls];
    SlpPicture p = BlankPicture(150, h, 0, 0);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t band = y / pitch;
        const uint8_t ground = band % 2 == 0 ? Ink8::kParchment : uint8_t(122);
        FillRect(p, 0, float(y), 150, float(y + 1), Colour(y % pitch >= pitch - 3 ? uint8_t(124) : ground));
    }
    // A faint grain, the same in every tile so that tiles meet without seams.
    for (int32_t i = 0; i < h * 3; ++i) {
        const uint32_t v = VariantHash(uint32_t(i), uint32_t(cls));
        const int32_t x = int32_t(v % 150), y = int32_t((v / 150) % uint32_t(h));
        if (y % pitch < pitch - 4) Dot(p, x, y, Colour((y / pitch) % 2 == 0 ? uint8_t(121) : uint8_t(123)));
    }
    return p;
}

struct LegendPlaces {
    int32_t unit_x, building_x, top_y;   // the two sample frames stand above these labels
    int32_t swatch_x;
    int32_t swatch_y[3];                 // available, not yet, not for this civilisation
    int32_t line_x, line_y;
};
constexpr LegendPlaces kPlaces[3] = {
    {45, 135, 550, 188, {593, 615, 637}, 148, 674},
    {50, 150, 814, 200, {855, 878, 901}, 155, 939},
    {35, 115, 430, 167, {470, 492, 514}, 137, 539},
};

void Paste(SlpPicture& to, const SlpPicture& from, int32_t x, int32_t y) {
    for (int32_t j = 0; j < from.height; ++j)
        for (int32_t i = 0; i < from.width; ++i) {
            const size_t k = size_t(j) * size_t(from.width) + size_t(i);
            if (from.kind[k] == Pixel::Colour) Dot(to, x + i, y + j, Colour(from.value[k]));
        }
}

// The legend column: a panel under the chooser and the bonus text, and the marks the legend explains.
SlpPicture Legend(int32_t cls, const std::vector<SlpPicture>& nodes) {
    const int32_t w = kLegendWidth[cls], h = kClassHeight[cls];
    SlpPicture p = BlankPicture(w, h, 0, 0);
    FillRect(p, 0, 0, float(w), float(h), Colour(Ink8::kPanelLight));
    FillRect(p, float(w - 4), 0, float(w), float(h), Colour(Ink8::kPanelDark));
    const LegendPlaces& l = kPlaces[cls];
    Frame(p, 12, 12, float(w - 16), float(l.top_y - 80), Ink8::kPanelDark, Ink8::kParchment);
    Frame(p, 12, float(l.top_y - 76), float(w - 16), float(l.line_y + 30), Ink8::kPanelDark, Ink8::kParchment);
    Paste(p, nodes[2], l.unit_x, l.top_y - 68);
    Paste(p, nodes[0], l.building_x, l.top_y - 68);
    const uint8_t swatches[2] = {kUnitRim, kDimRim};
    for (int32_t i = 0; i < 2; ++i)
        Frame(p, float(l.swatch_x - 18), float(l.swatch_y[i] + 1), float(l.swatch_x), float(l.swatch_y[i] + 19),
              swatches[i], i == 0 ? Ink8::kLeaf : uint8_t(kGreyInk + 7));
    const float cy = float(l.swatch_y[2] + 1);
    Frame(p, float(l.swatch_x - 18), cy, float(l.swatch_x), cy + 18, kDimRim, uint8_t(kGreyInk + 7));
    Line(p, float(l.swatch_x - 16), cy + 2, float(l.swatch_x - 2), cy + 16, 2, Colour(kCross));
    Line(p, float(l.swatch_x - 2), cy + 2, float(l.swatch_x - 16), cy + 16, 2, Colour(kCross));
    FillRect(p, float(l.line_x - 12), float(l.line_y + 2), float(l.line_x - 10), float(l.line_y + 20), Colour(Ink8::kBlack));
    FillRect(p, float(l.line_x - 12), float(l.line_y + 18), float(l.line_x - 2), float(l.line_y + 20), Colour(Ink8::kBlack));
    return p;
}

// 150 wide: a plate for each age's label, lit up to the age reached.
SlpPicture Overlay(int32_t cls, int32_t reached) {
    const int32_t h = kClassHeight[cls], pitch = kBandPitch[cls];
    const int32_t label = cls == 1 ? 25 : 33;
    SlpPicture p = BlankPicture(150, h, 0, 0);
    for (int32_t age = 0; age < 4; ++age) {
        const int32_t mid = age * pitch + pitch / 2 + label;
        const bool lit = age <= reached;
        Frame(p, 10, float(mid - 8), 140, float(mid + 38), lit ? Ink8::kGoldDark : Ink8::kPanelDark,
              lit ? uint8_t(209) : Ink8::kPanelLight);
    }
    return p;
}

SlpPicture Triangle(int32_t w, int32_t h, const float* xs, const float* ys, uint8_t colour) {
    SlpPicture p = BlankPicture(w, h, 0, 0);
    FillPolygon(p, xs, ys, 3, Colour(colour));
    return p;
}

} // namespace

std::map<uint32_t, std::vector<SlpPicture>> Sheets() {
    std::map<uint32_t, std::vector<SlpPicture>> out;
    out[kNodeFrames] = NodeFrames();
    for (int32_t cls = 0; cls < 3; ++cls) out[kBackground].push_back(Tile(cls));
    for (int32_t cls = 0; cls < 3; ++cls) out[kLegend].push_back(Legend(cls, out[kNodeFrames]));
    // Overlays: five reached ages for the classes in the order the screen's first frames name them.
    for (const int32_t cls : {0, 1, 2})
        for (int32_t reached = 0; reached < 5; ++reached) out[kLegend].push_back(Overlay(cls, reached));
    std::vector<SlpPicture>& arrow = out[kChooserArrow];
    for (int32_t i = 0; i < 14; ++i) arrow.push_back(BlankPicture(1, 1, 0, 0));
    const float dx[3] = {0, 12, 6}, dy[3] = {0, 0, 8};
    arrow.push_back(Triangle(12, 8, dx, dy, Ink8::kDark));
    arrow.push_back(Triangle(12, 8, dx, dy, Ink8::kTextGold));
    const float rx[3] = {0, 9, 0}, ry[3] = {0, 8, 16}, lx[3] = {9, 0, 9};
    out[kScrollArrows] = {Triangle(9, 16, rx, ry, Ink8::kTextGold), Triangle(9, 16, lx, ry, Ink8::kTextGold)};
    return out;
}

} // namespace Samples::TechTreeArt
