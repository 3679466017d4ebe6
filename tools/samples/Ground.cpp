/*
 * Draws the ground by calculation: coloured terrain tiles, alpha masks for blending terrains, and
 * on/off masks for fog edges. All three place a pixel with TileUV, so distances to the tile's
 * sides and corners are measured in tile units, not screen pixels. TerrainTiles picks a ground
 * kind from the terrain's name and inks one frame per variant. For fog, FogPatterns lists the
 * distinct neighbour patterns, FogMask draws one of them, and the two group builders turn the
 * masks into EdgeShape tables whose slot order follows that list. The only scatter is a position
 * hash, and no state is kept between calls.
 */
#include "tools/samples/Ground.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Samples {

namespace {

using namespace Ink8;

// Position hash that relies on unsigned wrap-around; the same pixel and seed give the same value,
// so tiles repeat from run to run.
uint32_t Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Row r spans two more pixels on each side per step away from the nearer tip, plus one spare: row
// 0 covers columns 47 to 49. Row 24 gives -1 to 97, so callers must bound c themselves.
bool InDiamond(int32_t c, int32_t r) {
    const int32_t m = std::min(r, kTileHeight - 1 - r);
    return r >= 0 && r < kTileHeight && c >= 48 - 2 * m - 1 && c <= 48 + 2 * m + 1;
}

// Tile coordinates of a pixel of the 97 x 49 cell: u along the tile's x, v along its y, each 0..1.
void TileUV(int32_t c, int32_t r, float& u, float& v) {
    // Samples pixel centres, so the middle pixel (48, 24) gives u = v = 0.51, and the far sides
    // run slightly past 1. Pixels outside the diamond give values below 0 or above 1.
    const float a = (float(r) + 0.5f) / 24.0f, b = (float(c) + 0.5f - 48.5f) / 48.0f;
    u = (a + b) / 2;
    v = (a - b) / 2;
}

enum class Ground : uint8_t { Water, Swamp, Sand, Dirt, Grass, Forest, Farm, Stone, Ice, Foundation };

// The first match wins and case counts: a name with "Water" anywhere is water even if it starts
// with "Grass". Names that match nothing become Foundation.
Ground GroundOf(const std::string& n) {
    if (n.find("Water") != std::string::npos) return Ground::Water;
    if (n == "Swamp") return Ground::Swamp;
    if (n == "Beach" || n == "Sand") return Ground::Sand;
    if (n.rfind("Dirt", 0) == 0) return Ground::Dirt;
    if (n.rfind("Grass", 0) == 0) return Ground::Grass;
    if (n.find("Forest") != std::string::npos) return Ground::Forest;
    if (n.rfind("Farm", 0) == 0) return Ground::Farm;
    if (n.rfind("Stone", 0) == 0) return Ground::Stone;
    if (n == "Ice") return Ground::Ice;
    return Ground::Foundation;
}

} // namespace

std::string TerrainVariantsFault(const TerrainIn& t, int32_t variants) {
    if (variants >= 1 && variants <= 64) return {};
    return "terrain " + t.name + " of terrain.json: " + std::to_string(variants) + " tile variants, outside 1..64";
}

// Clears frames before the check, so a fault returns with an empty list rather than old frames.
std::string TerrainTiles(const TerrainIn& t, int32_t variants, std::vector<SlpPicture>& frames) {
    frames.clear();
    if (std::string fault = TerrainVariantsFault(t, variants); !fault.empty()) return fault;
    const Ground g = GroundOf(t.name);
    // The table's minimap colour is the main ink, except for water and swamp, which replace it
    // below.
    uint8_t base = uint8_t(std::clamp(t.minimap, 0, 255)), light = base, dark = base;
    switch (g) {
    case Ground::Water:
        base = t.number == 22 ? kWaterDeep : t.number == 4 ? kShallow : kWater;
        light = t.number == 22 ? kWater : kWaterLight;
        dark = kFoam;
        break;
    case Ground::Swamp: base = kMud, light = kMoss, dark = kWaterDeep; break;
    case Ground::Sand: light = 125, dark = 126; break;
    case Ground::Dirt: light = 132, dark = 134; break;
    case Ground::Grass: light = kLeafLight, dark = kLeafDark; break;
    case Ground::Forest: light = kLeafDark, dark = kWoodDark; break;
    case Ground::Farm: light = 144, dark = 141; break;
    case Ground::Stone: light = kStoneLight, dark = kStoneDark; break;
    case Ground::Ice: light = 150, dark = 149; break;
    case Ground::Foundation: light = kStoneLight, dark = kBrickDark; break;
    }
    const auto seed0 = uint32_t(t.number) * 97u + 11u;
    for (int32_t f = 0; f < variants; ++f) {
        SlpPicture p = BlankPicture(kTileWidth, kTileHeight, 0, 0);
        // Each variant gets its own seed: terrain 4 starts at 399, and its variant 2 uses 399 +
        // 15838 = 16237.
        const uint32_t seed = seed0 + uint32_t(f) * 7919u;
        for (int32_t r = 0; r < kTileHeight; ++r) {
            for (int32_t c = 0; c < kTileWidth; ++c) {
                if (!InDiamond(c, r)) continue;
                float u = 0, v = 0;
                TileUV(c, r, u, v);
                // n is 0 to 999, so the thresholds below are shares per thousand: swamp is 18%
                // dark, then 15% light (180 to 329).
                const uint32_t n = Noise(uint32_t(c), uint32_t(r), seed) % 1000;
                uint8_t ink = base;
                switch (g) {
                case Ground::Water: {
                    // Three whole waves along u and one along v, so opposite sides of a tile meet
                    // in the same phase; f shifts the phase per variant.
                    const float wave = std::sin((u * 3 + v * 1.0f) * 6.2832f + float(f));
                    ink = wave > 0.93f ? dark : wave > 0.55f ? light : base;
                    break;
                }
                case Ground::Swamp: ink = n < 180 ? dark : n < 330 ? light : base; break;
                case Ground::Sand: ink = n < 60 ? dark : n < 140 ? light : base; break;
                case Ground::Dirt: ink = n < 50 ? dark : n < 90 ? light : base; break;
                case Ground::Grass: {
                    // Terrain number 9 gives 40 + 117 % 60 = 97: dark below 97, light from 97 to
                    // 193.
                    const int32_t tufts = 40 + (t.number * 13) % 60;
                    ink = n < uint32_t(tufts) ? dark : n < uint32_t(tufts) * 2 ? light : base;
                    break;
                }
                case Ground::Forest: ink = n < 260 ? light : n < 330 ? dark : base; break;
                case Ground::Farm: {
                    // Eight furrows along u, each dark for its first 30%; every variant moves them
                    // by 0.4 of a furrow.
                    const float furrow = std::fmod((u + 0.05f * float(f)) * 8.0f, 1.0f);
                    ink = furrow < 0.3f ? dark : n < 80 ? light : base;
                    break;
                }
                case Ground::Stone: {
                    const float crack = std::fabs(std::sin(u * 9 + float(f)) + std::sin(v * 7));
                    ink = crack < 0.08f ? dark : n < 100 ? light : base;
                    break;
                }
                case Ground::Ice: {
                    // u - v depends on the column alone, so the streaks run straight down the
                    // tile.
                    const float streak = std::sin((u - v) * 10 + float(f));
                    ink = streak > 0.9f ? light : n < 40 ? dark : base;
                    break;
                }
                case Ground::Foundation: {
                    const bool mortar = std::fmod(u * 6, 1.0f) < 0.1f || std::fmod(v * 6, 1.0f) < 0.1f;
                    ink = mortar ? dark : n < 60 ? light : base;
                    break;
                }
                }
                Dot(p, c, r, Colour(ink));
            }
        }
        frames.push_back(std::move(p));
    }
    return "";
}

std::vector<uint8_t> BlendMasks(int32_t& width, int32_t& height) {
    width = kBlendMasks * kTileWidth;
    height = kBlendModes * kTileHeight;
    // Colour stays white throughout; only the alpha byte is written later.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
    // Per mask: which sides (u = 0 is neighbour 7, u = 1 neighbour 3, v = 0 neighbour 1, v = 1
    // neighbour 5) and which corners (top, right, bottom, left) it covers.
    struct Cover {
        bool u0, u1, v0, v1, top, right, bottom, left;
    };
    const auto cover = [](int32_t m) {
        Cover c{};
        // Bit k stands for neighbour k. Masks 0 to 15 cover one side, four masks each; 16 to 19
        // cover corners; from 20 on the list combines sides, so mask 20 (0x22) covers neighbours 1
        // and 5. The list has 11 entries, so masks must stay below 31.
        const int32_t edges = m < 16 ? (m < 4 ? 0x08 : m < 8 ? 0x02 : m < 12 ? 0x20 : 0x80)
                              : m < 20 ? 0
                                       : std::vector<int32_t>{0x22, 0x88, 0xA0, 0x82, 0x28, 0x0A, 0x2A, 0xA8, 0xA2, 0x8A, 0xAA}[size_t(m - 20)];
        c.u1 = edges & 0x08;
        c.v0 = edges & 0x02;
        c.v1 = edges & 0x20;
        c.u0 = edges & 0x80;
        c.right = m == 16;
        c.bottom = m == 17;
        c.top = m == 18;
        c.left = m == 19;
        return c;
    };
    for (int32_t mode = 0; mode < kBlendModes; ++mode) {
        const float reach = 0.34f + 0.03f * float(mode);
        for (int32_t m = 0; m < kBlendMasks; ++m) {
            const Cover c = cover(m);
            // The four masks of one side differ only in how wavy their edge is, from straight to
            // 0.18. That stays below the smallest reach of 0.34, which keeps the divisor w
            // positive.
            const float wobble = m < 16 ? 0.06f * float(m % 4) : 0.0f;
            for (int32_t r = 0; r < kTileHeight; ++r) {
                for (int32_t col = 0; col < kTileWidth; ++col) {
                    float u = 0, v = 0;
                    TileUV(col, r, u, v);
                    const float w = reach + wobble * std::sin((u + v) * 9.0f + float(mode));
                    float a = 0;
                    const auto side = [&](bool on, float d) {
                        // Fades from full at the side to nothing at distance w; d = 0.1 with w =
                        // 0.4 gives 0.75. Taking the maximum joins overlapping sides without
                        // adding them up.
                        if (on) a = std::max(a, std::clamp(1.0f - d / w, 0.0f, 1.0f));
                    };
                    side(c.u0, u);
                    side(c.u1, 1 - u);
                    side(c.v0, v);
                    side(c.v1, 1 - v);
                    side(c.top, (u + v) * 0.7f);
                    side(c.right, ((1 - u) + v) * 0.7f);
                    side(c.bottom, ((1 - u) + (1 - v)) * 0.7f);
                    side(c.left, (u + (1 - v)) * 0.7f);
                    const size_t at = (size_t(mode * kTileHeight + r) * size_t(width) + size_t(m * kTileWidth + col)) * 4;
                    rgba[at + 3] = uint8_t(std::lround(a * 255));
                }
            }
        }
    }
    return rgba;
}

// Reduces the 256 neighbour combinations to 47. The set yields them in ascending order with 0
// first, and the group builders use that order as slot numbers.
std::vector<uint8_t> FogPatterns() {
    std::set<uint8_t> seen;
    for (int32_t p = 0; p < 256; ++p) {
        int32_t q = p;
        // A covered side already hides the two corners at its ends, so their bits are dropped:
        // 0x99 becomes 0x90.
        if (q & 0x80) q &= ~0x09;
        if (q & 0x40) q &= ~0x0C;
        if (q & 0x20) q &= ~0x06;
        if (q & 0x10) q &= ~0x03;
        seen.insert(uint8_t(q));
    }
    return {seen.begin(), seen.end()};
}

// Returns one byte per pixel, row by row, set where a neighbour in the pattern lies within reach.
std::vector<uint8_t> FogMask(uint8_t pattern, float reach) {
    std::vector<uint8_t> mask(size_t(kEdgeTileWidth) * size_t(kEdgeTileHeight), 0);
    for (int32_t r = 0; r < kEdgeTileHeight; ++r) {
        for (int32_t c = 0; c < kEdgeTileWidth; ++c) {
            const int32_t m = std::min(r, 48 - r);
            if (c < 48 - 2 * m || c > 48 + 2 * m) continue;
            float u = 0, v = 0;
            TileUV(c, r, u, v);
            // A reach of 1.5 or more fills the whole diamond whatever the pattern.
            bool on = reach >= 1.5f;
            // Edge neighbours: 4 (x, y+1), 5 (x+1, y), 6 (x, y-1), 7 (x-1, y); corners 0 (x-1, y+1)
            // left, 1 (x+1, y+1) bottom, 2 (x+1, y-1) right, 3 (x-1, y-1) top.
            on = on || ((pattern & 0x10) && 1 - v < reach) || ((pattern & 0x20) && 1 - u < reach) ||
                 ((pattern & 0x40) && v < reach) || ((pattern & 0x80) && u < reach) ||
                 ((pattern & 0x01) && u + (1 - v) < reach) || ((pattern & 0x02) && (1 - u) + (1 - v) < reach) ||
                 ((pattern & 0x04) && (1 - u) + v < reach) || ((pattern & 0x08) && u + v < reach);
            mask[size_t(r) * kEdgeTileWidth + size_t(c)] = on;
        }
    }
    return mask;
}

// Slot 0 is the full tile and slot 1 stays default. Pattern k fills slots 2k and 2k + 1 alike, so
// pattern 17 (0x14) lands in 34 and 35; 47 patterns need exactly 94 slots.
std::vector<std::vector<EdgeShape>> TileEdgeGroups() {
    const std::vector<uint8_t> patterns = FogPatterns();
    std::vector<EdgeShape> group(94);
    group[0] = EdgeShapeOf(FogMask(0, 2.0f));
    for (size_t k = 1; k < patterns.size() && 2 * k + 1 < group.size(); ++k) {
        group[2 * k] = group[2 * k + 1] = EdgeShapeOf(FogMask(patterns[k], 0.32f));
    }
    return std::vector<std::vector<EdgeShape>>(kEdgeGroups, group);
}

// One slot per pattern with a narrower band; slot 0 stays default because pattern 0 has no
// neighbours.
std::vector<std::vector<EdgeShape>> BlackEdgeGroups() {
    const std::vector<uint8_t> patterns = FogPatterns();
    std::vector<EdgeShape> group(47);
    for (size_t k = 1; k < patterns.size() && k < group.size(); ++k) group[k] = EdgeShapeOf(FogMask(patterns[k], 0.22f));
    return std::vector<std::vector<EdgeShape>>(kEdgeGroups, group);
}

} // namespace Samples
