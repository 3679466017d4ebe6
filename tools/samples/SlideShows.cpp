/*
 * Paints and scripts a set of narrated slide shows and returns them as named byte buffers; nothing
 * here writes to disk. SlideShowFiles drives most of it: a Theme and a seed go into the painters,
 * which fill a float-colour Image, and Quantised dithers that into the one palette all the shows
 * share before Sheet packs the frames. Painters overwrite what lies below them, so they must run
 * from far to near, with panel and border last. Randomness comes from hashing positions with a
 * seed, never from stored state, so a picture depends only on its arguments. SlideShowNames fixes
 * the order of the shows, and SlideNarrations walks that same order to make one sound for each.
 */
#include "tools/samples/SlideShows.h"

#include "tools/samples/Narration.h"
#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"
#include "tools/samples/WavWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Samples {

namespace {

// ---------------------------------------------------------------------------------------------------
// The palette: black, a 6 x 7 x 6 colour cube, parchment, gold and white.
// ---------------------------------------------------------------------------------------------------

constexpr int32_t kRl = 6, kGl = 7, kBl = 6;
// These three sit directly after the cube, whose 6 * 7 * 6 = 252 colours fill entries 1 to 252.
// Growing any cube side would run into them, and past the end of the 256 entries.
constexpr uint8_t kSlideParchment = 253, kSlideGold = 254, kSlideWhite = 255;

// Entry 0 keeps the zero it was created with, and the cube starts at 1 with blue running fastest,
// then green, then red. Dithered computes the same index, so the two formulas must change
// together. Example: the brightest corner r = 5, g = 6, b = 5 lands on 1 + (5 * 7 + 6) * 6 + 5 =
// 252.
std::vector<Rgb> ShowPalette() {
    std::vector<Rgb> p(256);
    for (int32_t r = 0; r < kRl; ++r)
        for (int32_t g = 0; g < kGl; ++g)
            for (int32_t b = 0; b < kBl; ++b)
                p[size_t(1 + (r * kGl + g) * kBl + b)] =
                    Rgb{uint8_t(r * 255 / (kRl - 1)), uint8_t(g * 255 / (kGl - 1)), uint8_t(b * 255 / (kBl - 1))};
    p[kSlideParchment] = Rgb{238, 222, 170};
    p[kSlideGold] = Rgb{212, 170, 60};
    p[kSlideWhite] = Rgb{255, 255, 255};
    return p;
}

// ---------------------------------------------------------------------------------------------------
// Painting in colour
// ---------------------------------------------------------------------------------------------------

struct Col {
    // Channels run on a 0 to 255 scale but are not held to it: Scale with a factor above 1 can
    // overshoot. Dithered clamps them at the very end, so painters need not.
    float r = 0, g = 0, b = 0;
};
// t is not clamped here; 0 gives a, 1 gives b, and anything outside extrapolates. Callers limit it
// themselves, as Blend does with its alpha.
Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Col Scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// A canvas in row order, black at the start. At does no range check, so every caller must either
// loop within w and h or ask Inside first; Blend does the asking itself and quietly drops pixels
// off the canvas.
struct Image {
    int32_t w = 0, h = 0;
    std::vector<Col> px;
    Image(int32_t width, int32_t height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
    Col& At(int32_t x, int32_t y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void Blend(int32_t x, int32_t y, Col c, float a) {
        if (Inside(x, y)) At(x, y) = Mix(At(x, y), c, std::clamp(a, 0.0f, 1.0f));
    }
};

// Mixes position and seed into 32 bits with unsigned arithmetic, where wrapping is well defined,
// so negative coordinates work too. Painters also use it as a numbered dice: they pass an item's
// index and a small constant, and a different constant gives the same item another, separate draw.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Takes the low 16 bits, so the result covers 0 to 1 with both ends included.
float Lattice(int32_t x, int32_t y, uint32_t seed) { return float(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise, 0..1.
float Noise(float x, float y, uint32_t seed) {
    // floor rather than a plain cast, because a cast rounds negative values towards zero and would
    // make the cells on both sides of 0 share a lattice point.
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    // The smoothstep curve has zero slope at 0 and 1, so neighbouring cells meet without a visible
    // crease. The return line is bilinear interpolation of the four corners, multiplied out.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}
// Adds layers of noise, each about twice as fine and half as strong, then divides by the total
// strength so the result stays within 0 to 1 for any layer count. Four layers weigh 0.5 + 0.25 +
// 0.125 + 0.0625 = 0.9375. At least one octave is needed, or the division is 0 by 0. The step of
// 2.03 instead of 2 keeps the lattices of the layers from lining up.
float Fbm(float x, float y, uint32_t seed, int32_t octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int32_t o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, seed + uint32_t(o) * 101u);
        norm += amp;
        x *= 2.03f, y *= 2.03f, amp *= 0.5f;
    }
    return sum / norm;
}

// ThemeOf fills these by position, ten colours, then the sun's place, then the snow flag, so
// reordering the fields would silently repaint every theme.
struct Theme {
    Col sky_top, sky_low, sun, far, mid, near, water, stone, roof, banner;
    float sun_x, sun_y;  // fractions of the picture
    bool snow;
};

// The campaigns' times and lands: dawn, noon, dusk, winter, desert, night, autumn, storm.
Theme ThemeOf(int32_t campaign) {
    // Campaign numbers start at 1 and cases at 0, so campaign 6 is case 5, the night. The added 8
    // keeps the remainder from going negative for campaign 0, which gives (0 - 1 + 8) % 8 = 7 and
    // takes the default, as campaign 8 does. Campaign 9 wraps round to the first theme.
    switch ((campaign - 1 + 8) % 8) {
    case 0: return {{60, 90, 160}, {250, 190, 140}, {255, 230, 170}, {120, 120, 150}, {70, 110, 70}, {40, 80, 40},
                    {80, 110, 150}, {170, 160, 150}, {150, 50, 40}, {200, 30, 30}, 0.75f, 0.35f, false};
    case 1: return {{50, 110, 200}, {170, 210, 240}, {255, 250, 220}, {110, 140, 170}, {90, 150, 70}, {60, 120, 40},
                    {50, 100, 170}, {190, 185, 170}, {60, 70, 150}, {30, 60, 190}, 0.3f, 0.15f, false};
    case 2: return {{70, 40, 90}, {240, 120, 60}, {255, 180, 80}, {110, 70, 90}, {80, 70, 60}, {50, 40, 35},
                    {120, 70, 70}, {140, 110, 100}, {110, 40, 40}, {220, 160, 30}, 0.5f, 0.42f, false};
    case 3: return {{120, 150, 190}, {220, 230, 240}, {255, 255, 240}, {170, 180, 200}, {200, 210, 225}, {150, 160, 180},
                    {90, 120, 150}, {150, 150, 160}, {70, 60, 80}, {40, 120, 60}, 0.2f, 0.25f, true};
    case 4: return {{90, 140, 200}, {240, 220, 170}, {255, 245, 200}, {200, 160, 110}, {210, 170, 100}, {170, 120, 70},
                    {60, 130, 150}, {220, 190, 140}, {180, 90, 50}, {230, 200, 40}, 0.65f, 0.2f, false};
    case 5: return {{10, 15, 40}, {40, 50, 90}, {230, 230, 250}, {40, 45, 70}, {30, 40, 50}, {20, 25, 30},
                    {30, 40, 70}, {90, 90, 110}, {60, 50, 70}, {160, 160, 200}, 0.8f, 0.2f, false};
    case 6: return {{90, 110, 150}, {230, 180, 120}, {255, 220, 150}, {140, 110, 90}, {170, 110, 50}, {120, 70, 30},
                    {70, 90, 110}, {160, 140, 120}, {120, 50, 30}, {160, 40, 110}, 0.35f, 0.3f, false};
    default: return {{40, 45, 55}, {110, 115, 120}, {200, 205, 210}, {80, 85, 90}, {60, 80, 60}, {40, 55, 40},
                     {60, 70, 80}, {130, 130, 130}, {70, 70, 80}, {200, 90, 20}, 0.5f, 0.1f, false};
    }
}

// Coordinates are cut to whole pixels and the far edges are left out, so rectangles sharing an
// edge neither overlap nor leave a gap. A sliver inside one pixel, such as 10.2 to 10.9, becomes
// 10 to 10 and draws nothing, which matters for details of a castle drawn at a small scale.
void Rect(Image& im, float x0, float y0, float x1, float y1, Col c, float a = 1) {
    for (int32_t y = std::max(0, int32_t(y0)); y < std::min(im.h, int32_t(y1)); ++y)
        for (int32_t x = std::max(0, int32_t(x0)); x < std::min(im.w, int32_t(x1)); ++x) im.Blend(x, y, c, a);
}

// Unlike Rect, the far row and column are included; the distance test then decides each pixel.
// Both radii must be above zero, because the test divides by them.
void Ellipse(Image& im, float cx, float cy, float rx, float ry, Col c, float a = 1) {
    for (int32_t y = std::max(0, int32_t(cy - ry)); y <= std::min(im.h - 1, int32_t(cy + ry)); ++y)
        for (int32_t x = std::max(0, int32_t(cx - rx)); x <= std::min(im.w - 1, int32_t(cx + rx)); ++x) {
            const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
            if (dx * dx + dy * dy <= 1) im.Blend(x, y, c, a);
        }
}

// A triangle with its apex at (ax, ay) over the base from x0 to x1 at y.
void Spire(Image& im, float ax, float ay, float x0, float x1, float y, Col c) {
    for (int32_t py = std::max(0, int32_t(ay)); py < std::min(im.h, int32_t(y)); ++py) {
        // t is 0 at the apex and 1 at the base, so both sides open linearly. The lower limit of 1
        // on the height avoids a division by zero when apex and base share a row. Rows are clipped
        // by the loop, columns pixel by pixel, and x0 must not lie right of x1 or no pixel is
        // drawn.
        const float t = (float(py) - ay) / std::max(1.0f, y - ay);
        for (int32_t px = int32_t(ax + (x0 - ax) * t); px <= int32_t(ax + (x1 - ax) * t); ++px)
            if (im.Inside(px, py)) im.At(px, py) = c;
    }
}

// Stamps a disc every half pixel along the way, close enough for the discs to overlap into a solid
// stroke. They are opaque; a translucent colour would build up where they overlap. The minimum
// length of 1 turns a line with equal ends into a dot instead of a division by zero.
void SlideLine(Image& im, float x0, float y0, float x1, float y1, float width, Col c) {
    const float len = std::max(1.0f, std::hypot(x1 - x0, y1 - y0));
    for (float s = 0; s <= len; s += 0.5f) {
        const float x = x0 + (x1 - x0) * s / len, y = y0 + (y1 - y0) * s / len;
        Ellipse(im, x, y, width / 2, width / 2, c);
    }
}

// Sets every pixel of the canvas, including the part land will cover later, so it must be the
// first painter called.
void Sky(Image& im, const Theme& th, float horizon, uint32_t seed) {
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            // Squaring t holds the upper colour longer: halfway to the horizon only a quarter of
            // the lower colour is mixed in. Below the horizon t stays at 1, so gaps behind the
            // hills show the plain low colour.
            const float t = std::min(1.0f, float(y) / std::max(1.0f, horizon));
            Col c = Mix(th.sky_top, th.sky_low, t * t);
            // A glow around the sun, clouds drifting across.
            const float dx = float(x) - th.sun_x * float(im.w), dy = float(y) - th.sun_y * float(im.h);
            // The glow falls to about 37 percent at 0.14 of the picture's width from the sun, some
            // 113 pixels on an 800 wide canvas. Measuring by width alone keeps it round.
            const float glow = std::exp(-(dx * dx + dy * dy) / (0.02f * float(im.w * im.w)));
            c = Mix(c, th.sun, glow * 0.6f);
            // Dividing x by 90 but y by 30 stretches the noise sideways into long clouds. They
            // fade in above 0.55 and reach their full 70 percent at 0.8, so they have no hard
            // edge.
            const float cloud = Fbm(float(x) / 90.0f, float(y) / 30.0f, seed);
            if (cloud > 0.55f) c = Mix(c, Mix(th.sky_low, Col{255, 255, 255}, 0.5f), std::min(1.0f, (cloud - 0.55f) * 4) * 0.7f);
            im.At(x, y) = c;
        }
    Ellipse(im, th.sun_x * float(im.w), th.sun_y * float(im.h), float(im.w) * 0.035f, float(im.w) * 0.035f, th.sun);
    // Night is recognised by the red of the upper sky, not by a flag. Case 5 of ThemeOf has 10 and
    // the next darkest 40, so a new theme with a red below 20 would get stars as well. The count
    // follows the area: 533 for 800 by 600, 66 for 300 by 200.
    if (th.sky_top.r < 20)  // night: stars
        for (int32_t i = 0; i < im.w * im.h / 900; ++i) {
            const uint32_t hsh = Hash(i, 7, seed);
            // Column and row come from different ends of one hash. The row is limited to the part
            // above the horizon, and the lower limit of 1 prevents a remainder by zero.
            im.Blend(int32_t(hsh % uint32_t(im.w)), int32_t((hsh >> 12) % uint32_t(std::max(1.0f, horizon))),
                     Col{255, 255, 230}, 0.9f);
        }
}

// Land under a ridge line from its height base +- amp; lighter and bluer far away.
void Ridge(Image& im, float base, float amp, float scale, Col colour, uint32_t seed, bool snow, std::vector<float>* top = nullptr) {
    // When asked for, the height of the ridge in every column goes back through top, one entry per
    // pixel of width. Trees and Landscape index it by column to stand things on the ground.
    if (top) top->assign(size_t(im.w), float(im.h));
    for (int32_t x = 0; x < im.w; ++x) {
        // Noise of 0 to 1 becomes an offset of -amp to +amp, and a higher value lifts the ridge,
        // since y grows downwards. scale is the number of pixels per noise cell. Example: base 270
        // and amp 72 keep the ridge between rows 198 and 342.
        const float ridge = base - amp * (Fbm(float(x) / scale, 0.5f, seed, 5) - 0.5f) * 2;
        if (top) (*top)[size_t(x)] = ridge;
        // The land is filled down to the bottom of the picture, not just along the ridge, so a
        // ridge hides all that was painted below its line. That is why ridges go from far to near.
        for (int32_t y = std::max(0, int32_t(ridge)); y < im.h; ++y) {
            const float depth = (float(y) - ridge) / 80.0f;
            const float grain = Fbm(float(x) / 7.0f, float(y) / 5.0f, seed + 9u, 3);
            // The grain swings the brightness from 0.8 to 1.2 while the depth term darkens it by
            // up to 0.25, reached 250 pixels below the ridge. With snow, the first 20 pixels
            // (depth below 0.25) turn nearly white.
            Col c = Scale(colour, 0.8f + 0.4f * grain - std::min(0.25f, depth * 0.08f));
            if (snow && depth < 0.25f) c = Mix(c, Col{245, 245, 250}, 0.8f);
            im.At(x, y) = c;
        }
    }
}

// Covers everything from y0 to the bottom, so the near ridge has to come afterwards to form the
// front shore. Dividing x by 40 and y by 2 draws the noise out into flat ripples, and the few
// highest values catch the sun's colour.
void Water(Image& im, float y0, const Theme& th, uint32_t seed) {
    for (int32_t y = std::max(0, int32_t(y0)); y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            const float streak = Fbm(float(x) / 40.0f, float(y) / 2.0f, seed, 3);
            Col c = Mix(th.water, th.sky_low, 0.25f + 0.35f * streak);
            if (streak > 0.68f) c = Mix(c, th.sun, 0.5f);
            im.At(x, y) = c;
        }
}

// All measures are in units of s around the middle cx and up from ground, so one scale resizes the
// whole castle. The flags reach highest, 168 * s above the ground. Parts painted later cover
// earlier ones, hence the order of wall, towers, gate and weathering.
void SlideCastle(Image& im, float cx, float ground, float s, const Theme& th, uint32_t seed) {
    const Col stone = th.stone, dark = Scale(th.stone, 0.6f);
    Rect(im, cx - 60 * s, ground - 50 * s, cx + 60 * s, ground, stone);
    // Each merlon is 8 wide with a gap of 8. The eighth runs from -60 + 7 * 16 = 52 to 60, flush
    // with the end of the wall; changing the count or the spacing breaks that fit.
    for (int32_t i = 0; i < 8; ++i)  // battlements
        Rect(im, cx - 60 * s + float(i) * 16 * s, ground - 58 * s, cx - 52 * s + float(i) * 16 * s, ground - 50 * s, stone);
    // The middle tower, the tall keep, comes last so that it stands in front of the wall; tx == 0
    // also selects its height of 110 and its lighter stone. The list gives exactly 0.0f, so the
    // float comparison is exact.
    for (float tx : {-70.0f, 70.0f, 0.0f}) {
        const float hgt = tx == 0 ? 110 : 80;
        Rect(im, cx + (tx - 16) * s, ground - hgt * s, cx + (tx + 16) * s, ground, Scale(stone, tx == 0 ? 1.05f : 0.9f));
        Spire(im, cx + tx * s, ground - (hgt + 40) * s, cx + (tx - 20) * s, cx + (tx + 20) * s, ground - hgt * s, th.roof);
        Rect(im, cx + (tx - 3) * s, ground - (hgt - 20) * s, cx + (tx + 3) * s, ground - (hgt - 32) * s, Col{250, 210, 110});
        SlideLine(im, cx + tx * s, ground - (hgt + 40) * s, cx + tx * s, ground - (hgt + 58) * s, std::max(1.0f, s), dark);
        Rect(im, cx + tx * s, ground - (hgt + 58) * s, cx + (tx + 14) * s, ground - (hgt + 50) * s, th.banner);
    }
    Ellipse(im, cx, ground - 12 * s, 12 * s, 16 * s, Scale(stone, 0.35f));  // the gate
    // Weathers the stone by darkening about one in sixteen blocks of 5 by 3 pixels by a tenth. It
    // multiplies what is already there, so it must follow the painting, and it checks Inside
    // because the box may reach past the canvas.
    for (int32_t y = int32_t(ground - 110 * s); y < int32_t(ground); ++y)
        for (int32_t x = int32_t(cx - 90 * s); x < int32_t(cx + 90 * s); ++x)
            if (im.Inside(x, y) && (Hash(x / 5, y / 3, seed) & 15) == 0) im.At(x, y) = Scale(im.At(x, y), 0.9f);
}

// Needs one height per column in top, as Ridge returns it, and a positive step, or the loop would
// not end. About one position in four is left empty so that the row looks natural.
void Trees(Image& im, const std::vector<float>& top, const Theme& th, uint32_t seed, int32_t every) {
    for (int32_t x = 0; x < im.w; x += every) {
        if ((Hash(x, 3, seed) & 3) == 0) continue;
        // The foot is set 4 pixels below the ridge line, which hides the gap a flat base would
        // show on sloping ground. Heights come out between 14 and 29 pixels whatever the size of
        // the picture.
        const float y = top[size_t(x)] + 4;
        const float hgt = 14 + float(Hash(x, 5, seed) % 16);
        Col c = Scale(th.near, 0.6f + float(Hash(x, 9, seed) % 30) / 100.0f);
        if (th.snow) c = Mix(c, Col{230, 235, 240}, 0.3f);
        Spire(im, float(x), y - hgt, float(x) - hgt * 0.35f, float(x) + hgt * 0.35f, y, c);
    }
}

// Draws three ranks from back to front, each lower and a little further right, so that nearer men
// overlap those behind. k runs on across the ranks, which gives every ninth man a banner overall
// rather than per rank. s must be positive, or x would never reach x1.
void Army(Image& im, float x0, float x1, float ground, float s, const Theme& th, uint32_t seed) {
    int32_t k = 0;
    for (float row = 0; row < 3; ++row)
        for (float x = x0 + row * 6; x < x1; x += 11 * s, ++k) {
            const float y = ground + row * 9 * s;
            const Col body = Scale(th.banner, 0.5f + 0.1f * float(Hash(k, 1, seed) % 4));
            Rect(im, x - 2 * s, y - 12 * s, x + 2 * s, y, body);
            Ellipse(im, x, y - 14 * s, 2 * s, 2 * s, Col{220, 180, 150});
            SlideLine(im, x + 3 * s, y - 22 * s, x + 3 * s, y, 1, Col{90, 80, 70});
            if (k % 9 == 0) Rect(im, x + 3 * s, y - 24 * s, x + 12 * s, y - 17 * s, th.banner);
        }
}

// An old map: parchment, a coast, hills, a dotted road to a castle mark, a compass.
void MapPicture(Image& im, const Theme& th, uint32_t seed) {
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            const float n = Fbm(float(x) / 60.0f, float(y) / 60.0f, seed, 5);
            const float stain = Fbm(float(x) / 9.0f, float(y) / 9.0f, seed + 5u, 2);
            Col c = Scale(Col{230, 210, 160}, 0.85f + 0.2f * stain);
            // The blend keeps the coast soft: at n = 0.42 the colour is pure parchment, at 0.37
            // half sea, and from 0.32 down all sea. Hills work the same way from 0.62 upwards.
            if (n < 0.42f) c = Mix(Col{110, 150, 170}, c, std::max(0.0f, (n - 0.32f) * 10));
            else if (n > 0.62f) c = Mix(c, Col{150, 120, 80}, std::min(1.0f, (n - 0.62f) * 6));
            im.At(x, y) = c;
        }
    float px = float(im.w) * 0.15f, py = float(im.h) * 0.8f;
    // Fourteen steps of a twentieth of the width take the road from 0.15 to 0.85 of it, climbing 2
    // to 8 percent of the height each time. Only even steps are drawn, which makes the seven
    // dashes. px and py leave the loop at the road's end, where the castle mark is placed.
    for (int32_t i = 0; i < 14; ++i) {
        const float nx = px + float(im.w) * 0.05f, ny = py - float(im.h) * (0.02f + 0.06f * Lattice(i, 2, seed));
        if (i % 2 == 0) SlideLine(im, px, py, nx, ny, 2.5f, th.banner);
        px = nx, py = ny;
    }
    SlideCastle(im, px, py + 6, 0.18f, th, seed);
    // The compass is a dark disc with a smaller parchment one on top, which leaves a ring, and
    // then the needle; the order makes the ring.
    Ellipse(im, float(im.w) * 0.85f, float(im.h) * 0.2f, 14, 14, Col{120, 90, 50});
    Ellipse(im, float(im.w) * 0.85f, float(im.h) * 0.2f, 11, 11, Col{230, 210, 160});
    SlideLine(im, float(im.w) * 0.85f, float(im.h) * 0.2f - 12, float(im.w) * 0.85f, float(im.h) * 0.2f + 12, 2, Col{120, 40, 30});
}

// A landscape in a picture: sky, far and middle hills, water or not, a castle, trees, an army.
void Landscape(Image& im, const Theme& th, uint32_t seed, bool castle, bool army, bool water) {
    const float h = float(im.h);
    Sky(im, th, h * 0.5f, seed);
    Ridge(im, h * 0.45f, h * 0.12f, float(im.w) * 0.25f, Mix(th.far, th.sky_low, 0.35f), seed + 1, th.snow);
    std::vector<float> mid, nearer;
    Ridge(im, h * 0.58f, h * 0.08f, float(im.w) * 0.3f, th.mid, seed + 2, th.snow, &mid);
    // Water starts at 0.74 of the height, below the lowest point the middle ridge can have (0.58 +
    // 0.08 = 0.66), so the far shore stays visible. The near ridge then drops from 0.78 to 0.86 to
    // leave a strip of water in view.
    if (water) Water(im, h * 0.74f, th, seed + 3);
    Ridge(im, h * (water ? 0.86f : 0.78f), h * 0.06f, float(im.w) * 0.2f, th.near, seed + 4, th.snow, &nearer);
    Trees(im, mid, th, seed + 5, std::max(4, im.w / 90));
    if (castle) {
        // The castle's middle falls between 0.3 and 0.7 of the width. It stands 8 pixels below the
        // middle ridge's line so that its flat base does not float over a slope, and it follows
        // the trees on that ridge, hiding those behind it.
        const float cx = float(im.w) * (0.3f + 0.4f * Lattice(1, 1, seed));
        SlideCastle(im, cx, mid[size_t(std::clamp(int32_t(cx), 0, im.w - 1))] + 8, h / 380.0f, th, seed);
    }
    // The ground of the whole army is taken from one column, a third of the way across, so its
    // ranks stay level even where the ridge is not.
    if (army) Army(im, float(im.w) * 0.08f, float(im.w) * 0.6f, nearer[size_t(im.w / 3)] - 2, h / 260.0f, th, seed);
    Trees(im, nearer, th, seed + 6, std::max(6, im.w / 60));
}

void Border(Image& im, int32_t thick) {
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            // d is the distance to the nearest side, so the pattern follows all four sides and
            // mitres itself at the corners. The outermost and innermost rings are dark; between
            // them the shade repeats over three rings as 1, 0.88 and 0.76.
            const int32_t d = std::min(std::min(x, y), std::min(im.w - 1 - x, im.h - 1 - y));
            if (d >= thick) continue;
            const float shade = d == 0 || d == thick - 1 ? 0.55f : 1.0f - 0.12f * float(d % 3);
            im.At(x, y) = Scale(Col{212, 170, 60}, shade);
        }
}

// A dark panel for the texts, its edge in gold.
void Panel(Image& im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t seed) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!im.Inside(x, y)) continue;
            // Two thin frames, the outer one on the edge and the inner one 3 pixels further in.
            // The inner lines are not cut short, so they run on to the outer frame and cross near
            // the corners.
            const bool edge = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1 || x == x0 + 3 || y == y0 + 3 ||
                              x == x1 - 4 || y == y1 - 4;
            if (edge) {
                im.At(x, y) = Col{200, 160, 60};
                continue;
            }
            const float grain = Fbm(float(x) / 6.0f, float(y) / 6.0f, seed, 2);
            // Darkens the picture already there to 18 percent and mixes in 50 to 70 percent brown,
            // so a trace of the landscape shows through. The panel therefore has to be painted
            // after the landscape, and exactly once.
            im.At(x, y) = Mix(Scale(im.At(x, y), 0.18f), Col{40, 28, 18}, 0.5f + 0.2f * grain);
        }
}

// ---------------------------------------------------------------------------------------------------
// Into the palette
// ---------------------------------------------------------------------------------------------------

constexpr std::array<float, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Ordered dithering: the pixel's place in a repeating 4 by 4 grid sets a threshold between 1/32
// and 31/32, which decides whether a channel rounds up or down. Example: red 128 on 6 levels is
// 2.51, so half of the sixteen places give level 3 and half level 2, and the eye sees the mean.
uint8_t Dithered(Col c, int32_t x, int32_t y) {
    const float th = (kBayer[size_t((y & 3) * 4 + (x & 3))] + 0.5f) / 16.0f;
    const auto level = [&](float v, int32_t n) {
        // 0 and 255 stay exact: the threshold is below 1, so 0 never rises to level 1, and the
        // outer clamp holds the top at n - 1. Both clamps matter, since painters may overshoot
        // 255.
        return std::clamp(int32_t(std::clamp(v, 0.0f, 255.0f) / 255.0f * float(n - 1) + th), 0, n - 1);
    };
    // The index formula of ShowPalette. Results run from 1 to 252, so a picture never contains
    // entry 0 or the three named colours; black in a picture is entry 1.
    return uint8_t(1 + (level(c.r, kRl) * kGl + level(c.g, kGl)) * kBl + level(c.b, kBl));
}

// Every pixel is marked as Colour, so the frame has no see-through parts.
SlpPicture Quantised(const Image& im) {
    SlpPicture p = BlankPicture(im.w, im.h, 0, 0);
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            const size_t i = size_t(y) * size_t(im.w) + size_t(x);
            p.kind[i] = Pixel::Colour;
            p.value[i] = Dithered(im.px[i], x, y);
        }
    return p;
}

// Frames keep the order of images, and the PICT rows of the scripts end in the matching number,
// counted from 0. What SlpBytes reports goes to the caller through reason.
Bytes Sheet(const std::vector<Image>& images, std::string& reason) {
    std::vector<SlpPicture> frames;
    for (const Image& im : images) frames.push_back(Quantised(im));
    return SlpBytes(frames, reason);
}

Bytes RawDeflate(const Bytes& in) {
    z_stream z{};
    Bytes out;
    // The negative window size asks zlib for a bare deflate stream, without the zlib header and
    // checksum, so a reader must inflate it with a negative window size as well. If the set-up
    // fails, the result is empty.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    // deflateBound gives the largest size the output can take, so the single call with Z_FINISH
    // below has room to finish. It must come after deflateInit2, whose settings it uses; the
    // buffer is cut to the real length afterwards.
    out.resize(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---------------------------------------------------------------------------------------------------
// The shows
// ---------------------------------------------------------------------------------------------------

struct Words {
    // The two lines go between double quotes in Script with no escaping, so they must not contain
    // a double quote themselves. The title only reaches the script's first line, the one that
    // starts with a semicolon.
    const char* title;
    const char* begin[2];
    const char* end[2];
};

// Our own tales, one per campaign.
const std::array<Words, kSlideCampaigns> kWords = {{
    {"The Dawn Marches",
     {"At first light the riders of the eastern march gathered below the old keep.",
      "The river fords must be held before the raiders cross them."},
     {"The fords are ours, and the keep's bells ring across the valley.",
      "Yet smoke rises in the north, and the march has little rest."}},
    {"The Blue Banners",
     {"A young lord raised the blue banner over a town that had none.",
      "Stone for walls, timber for ships: the coast must be made safe."},
     {"The harbour wall stands, and the first ships ride at anchor.",
      "Word of the blue banner travels faster than its sails."}},
    {"Embers of the West",
     {"The western kingdom burned its bridges behind the retreating host.",
      "Among the ashes a captain gathers what the fire has left."},
     {"From the embers a new garrison keeps the western gate.",
      "The enemy will find the road longer than it was."}},
    {"The Winter Road",
     {"Snow closed the passes early, and the mountain villages starve.",
      "A convoy must cross the high road before the last thaw."},
     {"The convoy came through, and the hearths of the high villages burn again.",
      "The mountain folk will not forget who came in the snow."}},
    {"Sands of the South",
     {"Beyond the dunes lie wells that no caravan can do without.",
      "Whoever holds the wells holds the southern trade."},
     {"The wells are guarded and the caravans move under our banner.",
      "The merchants of the south now pay their tolls in gold."}},
    {"The Night Watch",
     {"Under a cold moon the watchmen count the fires of an enemy camp.",
      "They must hold the wall until the dawn brings the relief."},
     {"Dawn came, and with it the horns of the relief column.",
      "The night watch goes home, fewer than it set out."}},
    {"Autumn Harvest",
     {"The harvest is ripe, and raiders know it as well as the farmers.",
      "Mills and granaries must be raised before the first frost."},
     {"The granaries are full and the raiders went home hungry.",
      "The valley will keep the winter feast this year."}},
    {"The Storm Coast",
     {"Storm clouds hang over a coast of wrecks and broken towers.",
      "Here the first lessons of command are learned, one at a time."},
     {"The storm has passed, and the tower on the point is rebuilt.",
      "The apprentice of the coast is ready for a greater war."}},
}};

// The missions of the disc's campaigns, each with a show before it and one after its victory: what the
// narrator says of the mission's stakes, then of what the victory won. Campaigns 5 to 7 have one show
// pair of their own tale above.
struct Mission {
    const char* title;
    const char* begin[2];
    const char* end[2];
};

// An entry's place is its mission number, counted from 1, and so part of its file names: the first
// one here becomes c1s1_beg and c1s1_end. Inserting or moving an entry renames every show after
// it. SlideMissions takes its count from the length of the list, so adding one needs no other
// change here.
const std::vector<Mission> kLongRoad = {
    {"The Ford at Harrowmere",
     {"Lady Wren must reach the Abbey of Saint Veyl before the autumn storms.",
      "The Black Barons ride for her in three minutes: lead her west at once."},
     {"The Abbey's gate closes behind Lady Wren, and the Barons ride home empty-handed.",
      "But the Grey Company has seen her face, and the long road is not over."}},
    {"The Mill of Ember Brook",
     {"The Grey Company waits at the Mill of Ember Brook, across the lady's road.",
      "Strike its town centre with the rams before its host marches on her."},
     {"The mill burns, and the Grey Company scatters into the hills.",
      "Lady Wren rides on south with the smoke behind her."}},
    {"The Saltwood",
     {"In the pines of the Saltwood the Grey Company has raised a second hall.",
      "Break it in fifteen minutes, or the storms catch the escort in the trees."},
     {"The hall in the Saltwood is ash, and the pines are quiet again.",
      "Only the Pass of Thorns lies between the lady and the Abbey's lands."}},
    {"The Pass of Thorns",
     {"The Pass of Thorns is narrow, and the Grey Company holds its far end.",
      "Bring the rams up before its host comes down the pass for the lady."},
     {"The pass is open, and the escort's banners fly over the thorn walls.",
      "From the heights the Abbey's towers can be seen at last."}},
    {"The Abbey's Gate",
     {"The Grey Company camps before the Abbey's gate, hoping to starve it.",
      "Harrowmere's spears stand with you: break the camp's town centre."},
     {"The siege is broken, and the monks open the gate to the escort.",
      "Yet the Company's captain has fled to the last of its towns."}},
    {"Saint Veyl",
     {"The Grey Company's last town lies beyond the Abbey's fields.",
      "End the Company, and Lady Wren's road is safe for all who follow her."},
     {"The Grey Company is no more, and Lady Wren kneels in the Abbey of Saint Veyl.",
      "The long road is open, from the northern hills to the sea."}},
};

const std::vector<Mission> kSaltCaravans = {
    {"The Caravan Road",
     {"The Salt Guild needs the River Realm's forts for its caravans.",
      "Dunmoor and Highcliff bar the way: burn both their town centres."},
     {"Dunmoor and Highcliff are beaten, and twenty camels leave the Guild's yard.",
      "The River Realm watches the caravan pass, and counts its salt."}},
    {"The Raiders' Hall",
     {"The Dunmoor raiders have rebuilt their hall on the caravan road.",
      "Strike before their riders come for the Guild's own town."},
     {"The raiders' hall is down, and the road is quiet for a season.",
      "The Guild's merchants sell salt in the hill towns once more."}},
    {"The Toll Fort",
     {"Dunmoor has taken Highcliff's toll fort and doubled the toll.",
      "Break the fort in fifteen minutes, before the next caravan is due."},
     {"The toll fort is broken, and no caravan pays Dunmoor again.",
      "Further south the salt pans of the delta call to the Guild."}},
    {"The Salt Pans",
     {"Among the palms of the delta lie the salt pans the Guild lives by.",
      "Dunmoor's host holds them: drive it off before it marches on your camp."},
     {"The salt pans are the Guild's, and the delta's salt fills the carts.",
      "The marsh road is the last way north the raiders still hold."}},
    {"The Marsh Road",
     {"The marsh road is the shortest way to the northern markets.",
      "Dunmoor's last riders hold it: your rams must reach their hall first."},
     {"The marsh road is open, and the caravans are a day shorter.",
      "Now the River Realm itself begins to fear the Guild."}},
    {"The River Throne",
     {"The River Realm has taken Dunmoor's side against the Guild.",
      "Bring down the throne's town centre and the river is the Guild's."},
     {"The River Throne has fallen, and salt flows freely down the river.",
      "The Salt Guild is the richest power on the water."}},
};

const std::vector<Mission> kHorseLords = {
    {"The High Steppe",
     {"The riders of the high steppe gather under the snow.",
      "Stonebridge bars the way down: burn its hall before its host rides up."},
     {"Stonebridge's hall is burned, and the riders look down on the river.",
      "Between them and the water stand nine cliffs."}},
    {"Cliff Country",
     {"Nine cliffs bar the way from the steppe to the river towns.",
      "Ride round their ends and take both Stonebridge and Kharum."},
     {"Both towns have fallen, and the cliffs are behind the riders.",
      "The river towns tremble at the sound of hooves."}},
    {"The River Towns",
     {"The river towns have called Stonebridge's host back to guard them.",
      "Strike their town centre with the rams before the host marches."},
     {"The river towns open their gates to the steppe.",
      "Only the walled city still holds out."}},
    {"The Walled City",
     {"The walled city has never fallen to riders.",
      "Rams, not arrows, will open it: send them at the town centre at once."},
     {"The walls are breached and the city is taken.",
      "Its lords flee south into the passes."}},
    {"The Southern Passes",
     {"The city's lords hold the southern passes with Stonebridge's last spears.",
      "Break them within fifteen minutes, before the snow closes the passes."},
     {"The passes are clear, and the riders see the southern plains.",
      "One khan alone still refuses the Horse Lords."}},
    {"The Last Khan",
     {"The last khan's tent stands on the southern plain, guarded by all his host.",
      "Strike the tent's town centre; the steppe will have one lord."},
     {"The last khan kneels, and the steppe has one lord.",
      "The Horse Lords ride home with the plains behind them."}},
};

const std::vector<Mission> kIronCoast = {
    {"The Harbour of Gullholm",
     {"The sea lords raid the free towns from their harbour on the coast.",
      "Gullholm's guard stands with you: burn the sea lords' town centre."},
     {"The sea lords' harbour burns, and Gullholm's boats go out again.",
      "But the sea lords want the iron of the hills."}},
    {"The Iron Mines",
     {"The sea lords have seized the iron mines in the hills.",
      "Without iron the free towns' smiths are idle: take the mines' town back."},
     {"The mines are the free towns', and the forges are lit.",
      "The sea lords turn to the lighthouse on the point."}},
    {"The Lighthouse",
     {"Whoever holds the lighthouse sees every ship on the coast.",
      "The sea lords' host marches within three minutes: strike first."},
     {"The lighthouse is the free towns', and its fire guides their ships home.",
      "The sea lords answer by walling the shore."}},
    {"The Sea Wall",
     {"The sea lords build a sea wall in the jungle of the south coast.",
      "Break their town centre before the wall is finished."},
     {"The sea wall stands unfinished, and its builders have fled.",
      "The sea lords' last refuge is their island."}},
    {"The Pirates' Island",
     {"The sea lords' island is a nest of pirates.",
      "Land the rams, break the island's town centre, and the coast is safe."},
     {"The pirates' island is taken, and its ships are burned in the harbour.",
      "Only the crown of the sea lords is left."}},
    {"The Iron Crown",
     {"The sea lords crown a new king in their last town.",
      "Strike the town centre before the crowning is done."},
     {"The iron crown is melted down in the free towns' forge.",
      "The coast belongs to the free towns."}},
};

// Seven entries where the other lists have six. MissionsOf hands this one to campaign 8, not 5, so
// its shows run from c8s1 to c8s7.
const std::vector<Mission> kMarches = {
    {"The Miller's Feud",
     {"Two holds of the marches quarrel over a mill.",
      "The rival's host marches on you in three minutes: strike its hall first."},
     {"The rival hold's hall is burned, and the mill grinds for your hold.",
      "So ends the miller's feud."}},
    {"The Lone Rider",
     {"The king's riders carry his word to the three beacons of the marches.",
      "The beacons must be lit together: a rider on every hill."},
     {"All three beacons burn, and every hold of the marches bars its gates.",
      "The king's word has reached the border."}},
    {"The Stolen Bell",
     {"The rival hold has stolen the chapel bell.",
      "Break its town centre and bring the bell home."},
     {"The bell rings again in your chapel.",
      "The rival hold will think twice before it steals again."}},
    {"The Winter Siege",
     {"Snow lies on the marches, and the rival hold besieges yours.",
      "Break the siege: burn the rival's hall before its host storms yours."},
     {"The siege is broken, and the hold keeps its winter feast.",
      "The snow will cover the tracks of the fleeing rivals."}},
    {"The Two Brothers",
     {"Two brothers rule the two holds, and neither will yield.",
      "Strike the elder brother's hall within fifteen minutes."},
     {"The elder brother yields, and the holds are one.",
      "The brothers ride together at last."}},
    {"The Drowned Ford",
     {"The rival hold has drowned the ford to cut your hold off.",
      "Cross by the hills and burn its town centre."},
     {"The ford is drained, and the road is open again.",
      "Your hold's carts cross to the market in peace."}},
    {"The Last Beacon",
     {"The last beacon of the marches stands in the rival hold's lands.",
      "Take the hold, and the beacon is yours to light."},
     {"The last beacon burns, and the marches are one.",
      "So end the tales of the marches."}},
};

// The missions of campaign c; empty when the disc has no campaign c.
const std::vector<Mission>& MissionsOf(int32_t campaign) {
    // Static so that a reference to it can be returned; the other results refer to lists that live
    // as long as the program, so callers may keep the reference.
    static const std::vector<Mission> none;
    switch (campaign) {
    case 1: return kLongRoad;
    case 2: return kSaltCaravans;
    case 3: return kHorseLords;
    case 4: return kIronCoast;
    case 8: return kMarches;
    default: return none;
    }
}

// The single source of show names: SlideShowNames and SlideShowFiles both build them here, which
// keeps pictures, scripts and sounds matched. Campaign 2, mission 3 after the victory gives
// c2s3_end.
std::string Name(int32_t campaign, int32_t mission, bool end) {
    return "c" + std::to_string(campaign) + "s" + std::to_string(mission) + "_" + (end ? "end" : "beg");
}

// A show's script: two pictures, the title and the narration's two lines, the narration's sound.
std::string Script(const std::string& show, const char* title, const char* const* text) {
    // snprintf cuts the script off at 2047 characters without an error, so much longer texts need
    // a larger buffer. text must point to two strings.
    char s[2048];
    std::snprintf(s, sizeof s,
                  "; %s\r\n"
                  "1 PICT 50 60 300 200 500 11000 0\r\n"
                  "2 PICT 450 60 300 200 2500 9000 1\r\n"
                  "3 TEXT 62 414 676 118 600 11000 2 \"%s\"\r\n"
                  "4 TEXT 70 540 660 36 3500 8000 1 \"%s\" 212 170 60\r\n"
                  "5 SND 0 0 0 0 0 12000 0 %s.mp3\r\n"
                  "6 WND 0 0 0 0 0 12500 0\r\n",
                  title, text[0], text[1], show.c_str());
    return s;
}

std::string Description(const std::string& background, const std::string& palette) {
    // Both names are passed without an extension, and the lines end in CR LF like those of Script.
    // The text colour 238 222 170 is the palette's parchment entry.
    return "; the background of a slide show\r\nbackground1_files " + background + " none\r\npalette_file " + palette +
           "\r\ntext_color1 238 222 170\r\n";
}

Image SlideBackground(int32_t campaign, uint32_t seed) {
    Theme th = ThemeOf(campaign);
    Image im(800, 600);
    // Castle, no army, and water for odd campaigns only. Panel and border follow because each
    // paints over the finished landscape.
    Landscape(im, th, seed, true, false, campaign % 2 == 1);
    Panel(im, 40, 405, 760, 585, seed + 50);
    Border(im, 8);
    return im;
}

// which selects the subject: 0 the map, 1 the army on dry land, anything else the castle by the
// water. Only the theme depends on the campaign; the composition comes from the seed.
Image Vignette(int32_t campaign, int32_t which, uint32_t seed) {
    Theme th = ThemeOf(campaign);
    Image im(300, 200);
    if (which == 0) MapPicture(im, th, seed);
    else if (which == 1) Landscape(im, th, seed, false, true, false);
    else Landscape(im, th, seed, true, false, true);
    Border(im, 5);
    return im;
}

} // namespace

int32_t SlideMissions(int32_t campaign) {
    const size_t n = MissionsOf(campaign).size();
    // A campaign without a mission list still counts as one, so the loops over missions give it
    // one pair of shows. The same answer comes back for campaign numbers that do not exist, so it
    // cannot be used to test for one.
    return n == 0 ? 1 : static_cast<int32_t>(n);
}

std::vector<std::string> SlideShowNames() {
    // The intro comes first, then each mission's show before and after, campaign by campaign.
    // SlideNarrations numbers its seeds along this list, so a mission added in the middle also
    // changes the voices of all later shows.
    std::vector<std::string> names{"intro"};
    for (int32_t c = 1; c <= kSlideCampaigns; ++c)
        for (int32_t m = 1; m <= SlideMissions(c); ++m) {
            names.push_back(Name(c, m, false));
            names.push_back(Name(c, m, true));
        }
    return names;
}

// Builds 20 tables of 256 by 256 bytes, 1,310,720 in all, each answering which palette entry looks
// most like a top colour laid over a bottom one at a given strength. rgb holds three bytes per
// colour and at most 256 colours, since an answer is one byte. Missing entries count as black.
Bytes SlideBlendTables(const std::vector<uint8_t>& rgb) {
    Bytes tables(20 * 65536);
    const size_t n = rgb.size() / 3;
    // Nearest colours through a cube of 32 steps a channel, filled on demand.
    std::vector<int16_t> cube(32 * 32 * 32, -1);
    // The search runs once per cell of 8 levels a channel and is then remembered; -1 marks an
    // unfilled cell because 0 is a real entry. It measures from the middle of the cell, not from
    // the colour asked for, so the answer does not depend on which colour arrives first. On a tie
    // the lower entry wins: blended black becomes entry 0, not its twin at 1.
    const auto nearest = [&](int32_t r, int32_t g, int32_t b) {
        const size_t key = size_t((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
        if (cube[key] < 0) {
            const int32_t qr = (r & ~7) + 4, qg = (g & ~7) + 4, qb = (b & ~7) + 4;
            int64_t best = -1;
            for (size_t i = 0; i < n; ++i) {
                const int64_t dr = rgb[i * 3] - qr, dg = rgb[i * 3 + 1] - qg, db = rgb[i * 3 + 2] - qb;
                const int64_t d = dr * dr + dg * dg + db * db;
                if (best < 0 || d < best) best = d, cube[key] = int16_t(i);
            }
        }
        return uint8_t(cube[key]);
    };
    for (int32_t k = 0; k < 20; ++k)
        for (size_t top = 0; top < 256; ++top)
            for (size_t bottom = 0; bottom < 256; ++bottom) {
                // Table 0 is one part top to nineteen parts bottom, and table 19 is the top colour
                // alone. Example: k = 4 with top 200 and bottom 100 gives (200 * 5 + 100 * 15) /
                // 20 = 125, which is looked up as 124, the middle of its cell.
                const int32_t w = k + 1;  // twentieths of the top colour
                const auto ch = [&](size_t c) {
                    const int32_t t = top < n ? rgb[top * 3 + c] : 0, b = bottom < n ? rgb[bottom * 3 + c] : 0;
                    return (t * w + b * (20 - w)) / 20;
                };
                // The table number is the slowest index, then the top colour, then the bottom one.
                tables[size_t(k) * 65536 + top * 256 + bottom] = nearest(ch(0), ch(1), ch(2));
            }
    return tables;
}

std::vector<SlideFile> SlideShowFiles(std::string& reason) {
    // Cleared first, because sheet below uses an empty reason to mean that nothing has failed yet.
    reason.clear();
    std::vector<SlideFile> files;
    const std::vector<Rgb> palette = ShowPalette();
    files.push_back({"slides.pal", TextBytes(JascPaletteText(palette))});
    std::vector<uint8_t> rgb;
    for (const Rgb& c : palette) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    // Four zero bytes precede the tables, so the stream inflates to 1,310,724 bytes with the first
    // table at offset 4. All shows share one palette, so it is built and compressed once and the
    // same bytes go out under each name.
    Bytes stream{0, 0, 0, 0};
    const Bytes tables = SlideBlendTables(rgb);
    stream.insert(stream.end(), tables.begin(), tables.end());
    const Bytes blend = RawDeflate(stream);

    // Keeps only the first failure, prefixed with its file name, and carries on. The file is added
    // to the list even then, so callers must look at reason before they use the result.
    const auto sheet = [&](const std::string& name, const std::vector<Image>& images) {
        std::string why;
        Bytes bytes = Sheet(images, why);
        if (!why.empty() && reason.empty()) reason = name + ": " + why;
        files.push_back({name, std::move(bytes)});
    };
    for (int32_t c = 1; c <= kSlideCampaigns; ++c) {
        const std::string n = std::to_string(c);
        // Far enough apart that the seeds derived below for one campaign's missions stay clear of
        // the next campaign's.
        const uint32_t seed = uint32_t(c) * 7919u;
        files.push_back({"backgrd" + n + ".sin", TextBytes(Description("media\\backgrd" + n, "media\\slides"))});
        sheet("backgrd" + n + ".slp", {SlideBackground(c, seed)});
        files.push_back({"cam" + n + ".bln", blend});
        const std::vector<Mission>& missions = MissionsOf(c);
        for (int32_t m = 1; m <= SlideMissions(c); ++m)
            for (bool end : {false, true}) {
                const std::string show = Name(c, m, end);
                const Words& words = kWords[size_t(c - 1)];
                // Without a mission list the pointer is null, and both text and title come from
                // the campaign's own tale in kWords. m is 1 at most in that case, and the empty
                // list is never indexed.
                const Mission* mission = missions.empty() ? nullptr : &missions[size_t(m - 1)];
                const char* const* text = mission ? (end ? mission->end : mission->begin) : (end ? words.end : words.begin);
                files.push_back({show + ".mm", TextBytes(Script(show, mission ? mission->title : words.title, text))});
                // Before: the map of the mission and its army; after: the place won and the army home.
                const uint32_t s = seed + uint32_t(m) * 101u + (end ? 31u : 17u);
                sheet(show + ".slp", end ? std::vector<Image>{Vignette(c, 2, s), Vignette(c, 1, s + 1)}
                                         : std::vector<Image>{Vignette(c, 0, s), Vignette(c, 1, s + 1)});
            }
    }
    // The intro: a night background of its own, three pages that replace one another.
    Image back(800, 600);
    // ThemeOf(6) is the night theme, so this background has stars. Unlike the campaign ones it is
    // not made by SlideBackground, so the panel's place is repeated here and must be kept in step
    // with the text rows below.
    Landscape(back, ThemeOf(6), 4242u, true, false, true);
    Panel(back, 40, 405, 760, 585, 99u);
    Border(back, 8);
    files.push_back({"intro.sin", TextBytes(Description("introback", "slides"))});
    sheet("introback.slp", {back});
    files.push_back({"intro.bln", blend});
    // Three frames for the three pages, with the themes of campaigns 8, 1 and 3; the PICT rows
    // below pick them by 0, 1 and 2.
    sheet("intro.slp", {Vignette(8, 0, 501u), Vignette(1, 1, 502u), Vignette(3, 2, 503u)});
    files.push_back({"intro.mm", TextBytes(
        "; the intro: three pages, each a picture and its text\r\n"
        "1 PICT 250 70 300 200 500 4600 0\r\n"
        "2 TEXT 70 440 660 120 500 4600 2 \"Eight lands, eight wars, and one road through them all.\"\r\n"
        "3 PICT 250 70 300 200 5200 4600 1\r\n"
        "4 TEXT 70 440 660 120 5200 4600 2 \"Armies march where once only shepherds walked.\"\r\n"
        "5 PICT 250 70 300 200 9900 5000 2\r\n"
        "6 TEXT 70 440 660 120 9900 5000 2 \"Take up the banner, and the story is yours to tell.\"\r\n"
        "7 SND 0 0 0 0 0 0 0 intro.mp3\r\n"
        "8 WND 0 0 0 0 0 15500 0\r\n")});
    return files;
}

std::vector<SlideFile> SlideNarrations() {
    std::vector<SlideFile> files;
    uint32_t seed = 1;
    for (const std::string& show : SlideShowNames()) {
        // The intro has three pages to speak over and gets the longer sound. The seed grows by one
        // per show, so the intro has 1, c1s1_beg 2 and c1s1_end 3, and no two shows share one. The
        // base name is the one the show's SND row uses.
        const float seconds = show == "intro" ? 14.0f : 11.5f;
        files.push_back({show + ".wav", WavBytes(NarrationVoice(seed++, seconds), kNarrationRate)});
    }
    return files;
}

} // namespace Samples
