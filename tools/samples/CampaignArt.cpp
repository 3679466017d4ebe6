/*
 * Makes the art of the campaign screens and the layout tables that go with it: miniatures of eight
 * campaigns for the book, and for each campaign a landscape with its markers. MapPlace ties the
 * two together, giving Landscape its road and ruins and LayoutText its rectangles from the same
 * campaign and place numbers, so picture and table agree without passing data between them. Sheets
 * copies each background it is handed and appends the drawn frames in a fixed order. Colours go
 * through the ramp helpers, which hold a shade within its own ramp.
 */
#include "tools/samples/CampaignArt.h"

#include "core/ScreenStyleTable.h"
#include "tools/samples/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Samples::CampaignArt {

namespace {

namespace R = Core::ScreenStyles::Ramp;

constexpr int32_t kMiniW = 160, kMiniH = 90;  // drawn at this size, kept at kSlotW x kSlotH
constexpr int32_t kSlotW = 110, kSlotH = 64;
constexpr int32_t kMarker = 40;

// Clamping keeps a shade from running into a neighbouring ramp: with 8 shades, an s of 12 gives
// first + 7 and a negative s gives first.
uint8_t Tone(uint8_t first, int32_t shades, int32_t s) { return uint8_t(first + std::clamp(s, 0, shades - 1)); }
Ink Cream(int32_t s) { return Colour(Tone(R::kCream, R::kCreamShades, s)); }
Ink Green(int32_t s) { return Colour(Tone(R::kGreen, R::kGreenShades, s)); }
Ink Grey(int32_t s) { return Colour(Tone(R::kGrey, R::kGreyShades, s)); }
Ink Sea(int32_t s) { return Colour(Tone(R::kAccent, R::kAccentShades, s)); }
Ink Brown(int32_t s) { return Colour(Tone(R::kGround, R::kGroundShades, s)); }
Ink Metal(int32_t s) { return Colour(Tone(R::kFrame, R::kFrameShades, s)); }
Ink Red(int32_t s) { return Colour(Tone(R::kRed, R::kRedShades, s)); }
Ink Gold(int32_t s) { return Colour(Tone(R::kYellow, R::kYellowShades, s)); }

struct Point {
    int32_t x = 0, y = 0;
};

// Book slots: a column of four on each page, the picture with its label to the right, above the
// description panel.
Point BookSlot(int32_t m) { return {m < 4 ? 58 : 414, 56 + (m % 4) * 72}; }

// Map places: a winding road of nine, three rows snaking across the map, each campaign's own.
Point MapPlace(int32_t n, int32_t i) {
    // Odd rows run from right to left, so the road goes on where the row above ended: places 3, 4
    // and 5 take columns 2, 1 and 0, and place 6 starts the next row at column 0.
    const int32_t row = i / 3, col = row % 2 ? 2 - i % 3 : i % 3;
    const uint32_t h = VariantHash(uint32_t(n) * 31u + uint32_t(i), 7u);
    // The jitter is at most 15 pixels across and 20 down on a grid of 190 by 135. Neighbours thus
    // stay at least 160 apart in x or 95 in y, and the 40 pixel markers cannot overlap.
    const int32_t jx = int32_t(h % 31u) - 15, jy = int32_t((h >> 8) % 41u) - 20;
    const int32_t shift = (n % 2) ? 0 : 120;  // even campaigns' roads run further east
    return {110 + shift + col * 190 + jx, 110 + row * 135 + jy};
}

void Mountain(SlpPicture& p, float cx, float base, float w, float h) {
    const float xs[] = {cx - w, cx, cx + w};
    const float ys[] = {base, base - h, base};
    FillPolygon(p, xs, ys, 3, Grey(18));
    const float sx[] = {cx, cx + w, cx + w * 0.2f};
    const float sy[] = {base - h, base, base};
    FillPolygon(p, sx, sy, 3, Grey(9));
    // At 0.72 of the height the slopes are 0.28 of the half width from the middle, so the cap's
    // lower corners lie exactly on them.
    const float cap_x[] = {cx - w * 0.28f, cx, cx + w * 0.28f};
    const float cap_y[] = {base - h * 0.72f, base - h, base - h * 0.72f};
    FillPolygon(p, cap_x, cap_y, 3, Grey(44));
}

void Tree(SlpPicture& p, float x, float y, int32_t tone) {
    FillRect(p, x - 1, y, x + 2, y + 7, Brown(6));
    FillEllipse(p, x, y - 3, 7, 8, Green(std::clamp(tone, 0, 7)));
    FillEllipse(p, x - 2, y - 5, 3, 3, Green(7));
}

// A landscape of campaign n over the parchment: a sea on one side, a mountain range, forests, a river
// and the road between the places, with a ruin at every place.
void Landscape(SlpPicture& p, int32_t n) {
    const float w = float(p.width), h = float(p.height);
    // The choices below follow from n and hashes of it, so a campaign gets the same country on
    // each run. Later steps paint over earlier ones, which is why the road comes after the sea and
    // the river it may cross.
    const uint32_t seed = VariantHash(uint32_t(n), 90u);
    // The sea: west, east, south or north by campaign.
    const int32_t side = int32_t(seed % 4u);
    // The outer 20 pixels are left alone, so the sea never covers the parchment's edge.
    for (int32_t y = 20; y < p.height - 20; ++y) {
        for (int32_t x = 20; x < p.width - 20; ++x) {
            // The shoreline's wobble is measured along the coast: from x for a southern or
            // northern sea, from y for a western or eastern one. The two sines add up to at most
            // 42, so a western sea ends between x = 28 and x = 112.
            const float wave = 30 * std::sin(float(side == 2 || side == 3 ? x : y) * 0.017f + float(n)) +
                               12 * std::sin(float(side == 2 || side == 3 ? x : y) * 0.061f);
            bool sea = false;
            switch (side) {
            case 0: sea = float(x) < 70 + wave; break;
            case 1: sea = float(x) > w - 90 + wave; break;
            case 2: sea = float(y) > h - 150 + wave && x > 300; break;
            default: sea = float(y) < 95 + wave && x > 260; break;
            }
            // The divisions give each block of 6 by 4 pixels one hash, so the tone changes in
            // flecks between 20 and 23 and not at every pixel.
            if (sea) Dot(p, x, y, Sea(20 + int32_t(VariantHash(uint32_t(x / 6), uint32_t(y / 4)) % 4u)));
        }
    }
    // A mountain range along a diagonal of the campaign's own.
    const float mx0 = w * (0.2f + 0.1f * float(seed % 3u)), my0 = h * (0.35f + 0.05f * float((seed >> 4) % 4u));
    // Peaks stand 52 pixels apart with every other one 18 lower. One bit of the seed decides
    // whether the range drops 9 pixels or climbs 6 from peak to peak.
    for (int32_t k = 0; k < 7; ++k) {
        const uint32_t v = VariantHash(seed, uint32_t(k));
        Mountain(p, mx0 + float(k) * 52, my0 + float(k % 2) * 18 + float(k) * ((seed & 16u) ? 9.0f : -6.0f),
                 26 + float(v % 12u), 40 + float((v >> 5) % 26u));
    }
    // Forests.
    for (int32_t f = 0; f < 5; ++f) {
        const uint32_t v = VariantHash(seed + 3u, uint32_t(f));
        const float cx = 80 + float(v % 620u), cy = 130 + float((v >> 10) % 380u);
        for (int32_t t = 0; t < 14; ++t) {
            const uint32_t u = VariantHash(v, uint32_t(t));
            Tree(p, cx + float(int32_t(u % 70u) - 35), cy + float(int32_t((u >> 8) % 40u) - 20), 2 + int32_t(u % 4u));
        }
    }
    // A river from the top to the sea side.
    float rx = w * (0.3f + 0.08f * float(n % 5)), ry = 30;
    // Each piece starts where the last one ended, so the bends leave no gaps, and the fixed step
    // of 12 down makes the loop end.
    while (ry < h - 40) {
        const float nx = rx + 26 * std::sin(ry * 0.02f + float(n)), ny = ry + 12;
        Line(p, rx, ry, nx, ny, 5, Sea(14));
        rx = nx, ry = ny;
    }
    // The road through the places, then a ruin at each.
    for (int32_t i = 0; i + 1 < kPlaces; ++i) {
        // MapPlace returns a marker's top left corner, so half a marker is added here and for the
        // ruins to reach its centre.
        const Point a = MapPlace(n, i), b = MapPlace(n, i + 1);
        // About 25 dots to a stretch: over 190 pixels they stand 7.6 apart and are 4 wide, so the
        // road reads as a dotted line.
        for (float t = 0; t <= 1; t += 0.04f)
            FillEllipse(p, float(a.x + kMarker / 2) + t * float(b.x - a.x), float(a.y + kMarker / 2) + t * float(b.y - a.y),
                        2, 2, Brown(12));
    }
    for (int32_t i = 0; i < kPlaces; ++i) {
        const Point a = MapPlace(n, i);
        const float cx = float(a.x + kMarker / 2), cy = float(a.y + kMarker / 2);
        FillEllipse(p, cx, cy + 10, 14, 5, Grey(20));
        FillRect(p, cx - 9, cy - 4, cx - 4, cy + 10, Grey(26));
        FillRect(p, cx + 3, cy, cx + 8, cy + 10, Grey(26));
    }
}

// The campaign's miniature: a sky over a ground of its own with an emblem; lit when under the pointer.
SlpPicture Miniature(int32_t m, bool lit) {
    // Painted in layers: a 4 pixel frame, a 3 pixel border, then the scene from 7 pixels in with
    // its horizon at row 60. m % 8 picks both the sky and ground and the emblem, so the table and
    // the switch must stay in step.
    SlpPicture p = BlankPicture(kMiniW, kMiniH, 0, 0);
    const Ink frame = lit ? Gold(6) : Metal(20);
    FillRect(p, 0, 0, kMiniW, kMiniH, frame);
    FillRect(p, 4, 4, kMiniW - 4, kMiniH - 4, Metal(lit ? 40 : 8));
    struct Scene {
        Ink sky, ground;
    };
    const std::array<Scene, 8> scenes{{{Cream(28), Green(3)}, {Cream(20), Brown(30)}, {Sea(36), Green(5)},
                                       {Grey(38), Sea(18)}, {Red(6), Brown(20)}, {Sea(40), Grey(16)},
                                       {Cream(14), Green(1)}, {Gold(2), Green(4)}}};
    const Scene& s = scenes[size_t(m % 8)];
    FillRect(p, 7, 7, kMiniW - 7, 60, s.sky);
    FillRect(p, 7, 60, kMiniW - 7, kMiniH - 7, s.ground);
    const float cx = kMiniW / 2.0f;
    switch (m % 8) {
    case 0: {  // a road to a far abbey
        const float xs[] = {cx - 10, cx + 10, cx + 40, cx - 40};
        const float ys[] = {60, 60, float(kMiniH - 7), float(kMiniH - 7)};
        FillPolygon(p, xs, ys, 4, Cream(10));
        FillRect(p, cx - 12, 34, cx + 12, 60, Grey(30));
        FillRect(p, cx - 4, 22, cx + 4, 34, Grey(36));
        break;
    }
    case 1:  // a caravan of camels
        for (int32_t k = 0; k < 4; ++k) {
            const float x = 30 + float(k) * 32;
            FillEllipse(p, x, 66, 11, 6, Brown(8));
            FillEllipse(p, x + 10, 58, 3, 5, Brown(8));
            FillRect(p, x - 7, 70, x - 5, 80, Brown(6));
            FillRect(p, x + 5, 70, x + 7, 80, Brown(6));
        }
        break;
    case 2:  // riders on the steppe below cliffs
        Mountain(p, 45, 60, 34, 40);
        Mountain(p, 120, 60, 40, 32);
        for (int32_t k = 0; k < 3; ++k) FillEllipse(p, 50 + float(k) * 35, 75, 10, 5, Brown(4));
        break;
    case 3: {  // a ship off an iron shore
        const float hx[] = {cx - 34, cx + 34, cx + 22, cx - 22};
        const float hy[] = {62, 62, 76, 76};
        FillPolygon(p, hx, hy, 4, Brown(6));
        const float sx[] = {cx - 2, cx - 2, cx + 30};
        const float sy[] = {18, 58, 58};
        FillPolygon(p, sx, sy, 3, Cream(30));
        break;
    }
    case 4:  // a burning keep
        FillRect(p, cx - 22, 30, cx + 22, 60, Grey(12));
        FillEllipse(p, cx, 24, 16, 10, Gold(4));
        break;
    case 5:  // islands
        FillEllipse(p, 50, 64, 26, 8, Green(3));
        FillEllipse(p, 120, 70, 20, 6, Green(5));
        break;
    case 6:  // a crown
        for (int32_t k = 0; k < 3; ++k) {
            const float xs[] = {cx - 30 + float(k) * 20, cx - 20 + float(k) * 20, cx - 10 + float(k) * 20};
            const float ys[] = {50, 24, 50};
            FillPolygon(p, xs, ys, 3, Gold(5));
        }
        FillRect(p, cx - 30, 48, cx + 30, 58, Gold(3));
        break;
    default:  // a beacon on a hill of the marches
        FillEllipse(p, cx, 70, 60, 20, Green(6));
        FillRect(p, cx - 3, 32, cx + 3, 56, Brown(6));
        FillEllipse(p, cx, 28, 9, 9, Red(5));
        break;
    }
    // Kept smaller than drawn, nearest pixel.
    SlpPicture small = BlankPicture(kSlotW, kSlotH, 0, 0);
    for (int32_t y = 0; y < kSlotH; ++y)
        for (int32_t x = 0; x < kSlotW; ++x) {
            // Integer scaling keeps the source inside the larger picture: column 109 reads 109 *
            // 160 / 110 = 158 and row 63 reads 88. Kind and value are copied together because a
            // pixel needs both, and colour numbers could not be averaged.
            const size_t from = size_t(y * kMiniH / kSlotH) * size_t(kMiniW) + size_t(x * kMiniW / kSlotW);
            const size_t to = size_t(y) * size_t(kSlotW) + size_t(x);
            small.kind[to] = p.kind[from];
            small.value[to] = p.value[from];
        }
    return small;
}

// A place marker: a banner on a disc, bright with a gold ring when lit.
SlpPicture Marker(int32_t m, bool lit) {
    SlpPicture p = BlankPicture(kMarker, kMarker, 0, 0);
    const float c = kMarker / 2.0f;
    FillEllipse(p, c, c, c - 1, c - 1, lit ? Gold(7) : Brown(4));
    FillEllipse(p, c, c, c - 5, c - 5, lit ? Cream(30) : Cream(22));
    FillRect(p, c - 8, 8, c - 5, kMarker - 8, Brown(4));
    const float fx[] = {c - 5, c + 11, c - 5};
    const float fy[] = {9, 15, 21};
    FillPolygon(p, fx, fy, 3, lit ? Gold(5) : Red(4 + m % 3));
    return p;
}

} // namespace

std::string LayoutText(uint32_t id) {
    std::string t;
    auto line = [&t](int32_t idx, int32_t x, int32_t y, int32_t w, int32_t h, int32_t lx, int32_t ly, int32_t lw,
                     int32_t lh) {
        // One line holds nine numbers: an index counted from 1, the picture's rectangle and the
        // label's rectangle. The space after the last number is turned into the line's end.
        for (const int32_t v : {idx, x, y, w, h, lx, ly, lw, lh}) t += std::to_string(v) + " ";
        t.back() = '\n';
    };
    if (id == kBookLayout) {
        for (int32_t m = 0; m < 8; ++m) {
            const Point s = BookSlot(m);
            line(m + 1, s.x, s.y, kSlotW, kSlotH, s.x + kSlotW + 8, s.y + 18, 212, 32);
        }
        return t;
    }
    // The map layouts follow the book's id, one for each campaign from 1 to 8. An id just below
    // kBookLayout wraps round and comes out negative, so the check below answers it with an empty
    // text too.
    const int32_t n = int32_t(id - kBookLayout);
    if (n < 1 || n > 8) return {};
    for (int32_t i = 0; i < kPlaces; ++i) {
        const Point s = MapPlace(n, i);
        // The label reaches 66 pixels past the marker on both sides and so stays centred: at x =
        // 110 it spans 44 to 216, whose middle, 130, is also the marker's.
        line(i + 1, s.x, s.y, kMarker, kMarker, s.x - 66, s.y + kMarker + 2, kMarker + 132, 64);
    }
    return t;
}

std::map<uint32_t, std::vector<SlpPicture>> Sheets(const std::map<uint32_t, SlpPicture>& backgrounds) {
    std::map<uint32_t, std::vector<SlpPicture>> sheets;
    if (const auto book = backgrounds.find(kBookPicture); book != backgrounds.end()) {
        // Frame 0 is the background, then each slot takes four: plain, lit and two blanks of one
        // pixel. Slot m starts at frame 1 + 4 * m, so slot 2 has its plain picture at 9 and its
        // lit one at 10. The maps below keep the same order.
        std::vector<SlpPicture>& frames = sheets[kBookPicture];
        frames.push_back(book->second);
        for (int32_t m = 0; m < 8; ++m) {
            frames.push_back(Miniature(m, false));
            frames.push_back(Miniature(m, true));
            frames.push_back(BlankPicture(1, 1, 0, 0));
            frames.push_back(BlankPicture(1, 1, 0, 0));
        }
    }
    for (int32_t n = 1; n <= 8; ++n) {
        const auto map = backgrounds.find(kFirstMapPicture + uint32_t(n));
        // A map without a background gets no sheet at all, not an empty one.
        if (map == backgrounds.end()) continue;
        std::vector<SlpPicture>& frames = sheets[map->first];
        frames.push_back(map->second);
        // Paints on the copy just added, so the caller's background stays as it was. It is
        // finished before more frames are pushed, which may move the pictures in the vector.
        Landscape(frames.back(), n);
        for (int32_t m = 0; m < kPlaces; ++m) {
            frames.push_back(Marker(m, false));
            frames.push_back(Marker(m, true));
            frames.push_back(BlankPicture(1, 1, 0, 0));
            frames.push_back(BlankPicture(1, 1, 0, 0));
        }
    }
    return sheets;
}

} // namespace Samples::CampaignArt
