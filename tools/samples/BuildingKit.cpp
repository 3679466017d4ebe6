/*
 * Draws the parts of small buildings, from walls, openings and roofs to towers and smoke, as
 * flat-coloured shapes on the surface g.p. Points given as ground position a, b and height z go
 * through g.X and g.Y, and what is painted later covers what came before, so callers must work
 * from back to front and put walls down before their details. g.cap is the height built so far:
 * walls are cut off at it, pitched roofs show bare rafters until it reaches their ridge, and many
 * ornaments wait until it reaches a height of their own. Blocks paint just the face at the larger
 * b, the face at the larger a, and the top.
 */
#include "tools/samples/BuildingKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Samples::BuildingKit {



// The rustic set applies at age 0 only and wins over the architecture. Otherwise the low two bits
// choose, so any integer is accepted: 5 gives case 1, and 4 falls to the default as 0 does.
Mat MatOf(int32_t architecture, int32_t age, bool rustic) {
    if (age == 0 && rustic) return {kPlasterShade, kPlaster, kPlaster, kThatchDark, kThatch, kWoodDark, kWoodDark, true};
    switch (architecture & 3) {
    case 1: return {kSandstoneDark, kSandstone, kSandstone, kClay, kTile, kTileDark, kSandstoneDark, false};
    case 2: return {kBrickDark, kBrick, kBrick, kTileDark, kTile, kBrickDark, kBrickDark, false};
    case 3: return {kTimber, kWoodLight, kWoodLight, kWoodDark, kWood, kDark, kWoodDark, false};
    default: return {kStone, kStoneLight, kStoneLight, kSlate, kSlateLight, kDark, kMortar, false};
    }
}



// Projects the points in the order given, so they must run around the outline. It does not look at
// g.cap; callers clip or test the height first.
void Poly(G& g, std::initializer_list<P3> pts, Ink ink) {
    std::array<float, 12> xs{}, ys{};
    int32_t n = 0;
    for (const P3& q : pts) {
        // The arrays hold 12 points; further ones are dropped rather than written past the end.
        if (n == 12) break;
        xs[size_t(n)] = g.X(q.a, q.b);
        ys[size_t(n)] = g.Y(q.a, q.b, q.z);
        ++n;
    }
    FillPolygon(*g.p, xs.data(), ys.data(), n, ink);
}

// The width w goes to Line unprojected, and g.cap is not applied, so a caller has to limit the
// heights itself.
void Seg(G& g, P3 from, P3 to, float w, Ink ink) {
    Line(*g.p, g.X(from.a, from.b), g.Y(from.a, from.b, from.z), g.X(to.a, to.b), g.Y(to.a, to.b, to.z), w, ink);
}

// A patch of the face at b (facing the lower left) or at a (facing the lower right).
void FaceB(G& g, float b, float a0, float a1, float z0, float z1, Ink ink) {
    // Clipping here lets callers pass the finished height. With z0 = 10, z1 = 30 and a cap of 18
    // the patch spans 10 to 18; with a cap of 10 or less nothing is drawn.
    z1 = std::min(z1, g.cap);
    if (z1 <= z0) return;
    Poly(g, {{a0, b, z0}, {a1, b, z0}, {a1, b, z1}, {a0, b, z1}}, ink);
}
// Same clipping as FaceB, but a is fixed and the patch runs along b.
void FaceA(G& g, float a, float b0, float b1, float z0, float z1, Ink ink) {
    z1 = std::min(z1, g.cap);
    if (z1 <= z0) return;
    Poly(g, {{a, b0, z0}, {a, b1, z0}, {a, b1, z1}, {a, b0, z1}}, ink);
}

// The top is laid at the clipped height, so a half-built block still looks closed. The shades are
// palette indices, for the b1 face, the a1 face and the top in turn.
void Block(G& g, float a0, float a1, float b0, float b1, float z0, float z1, uint8_t left, uint8_t right, uint8_t top) {
    const float zt = std::min(z1, g.cap);
    if (zt <= z0) return;
    FaceB(g, b1, a0, a1, z0, zt, Colour(left));
    FaceA(g, a1, b0, b1, z0, zt, Colour(right));
    Poly(g, {{a0, b0, zt}, {a1, b0, zt}, {a1, b1, zt}, {a0, b1, zt}}, Colour(top));
}

// Stone courses or timber framing over the two visible faces of a block.
void Texture(G& g, float a0, float a1, float b0, float b1, float z0, float z1, const Mat& m, uint32_t seed) {
    // The lines below go through Seg, which does not clip, so the height is limited here. Pass the
    // same box as the Block beneath, already drawn.
    z1 = std::min(z1, g.cap);
    if (m.timber) {
        const Ink beam = Colour(kWoodDark);
        // Rails near the foot, near the top and halfway. As z1 is already clipped, the upper two
        // rise with the building.
        for (float z : {z0 + 1.0f, z1 - 1.0f, (z0 + z1) * 0.5f}) {
            if (z > z1) continue;
            Seg(g, {a0, b1, z}, {a1, b1, z}, 1.5f, beam);
            Seg(g, {a1, b1, z}, {a1, b0, z}, 1.5f, beam);
        }
        // Bays are about 0.35 wide, with at least two per face: a face 1.5 long gets 4 bays and so
        // 5 posts.
        const int32_t na = std::max(2, int32_t((a1 - a0) / 0.35f)), nb = std::max(2, int32_t((b1 - b0) / 0.35f));
        for (int32_t i = 0; i <= na; ++i) {
            const float a = a0 + (a1 - a0) * float(i) / float(na);
            Seg(g, {a, b1, z0}, {a, b1, z1}, 1.5f, beam);
            // Braces go in every other bay, here the even ones and on the other face the odd ones.
            // The i < na test matters because the last post has no bay after it.
            if (i < na && i % 2 == 0) Seg(g, {a, b1, z0}, {a + (a1 - a0) / float(na), b1, (z0 + z1) * 0.5f}, 1, beam);
        }
        for (int32_t i = 0; i <= nb; ++i) {
            const float b = b0 + (b1 - b0) * float(i) / float(nb);
            Seg(g, {a1, b, z0}, {a1, b, z1}, 1.5f, beam);
            if (i < nb && i % 2 == 1) Seg(g, {a1, b, z0}, {a1, b + (b1 - b0) / float(nb), (z0 + z1) * 0.5f}, 1, beam);
        }
        return;
    }
    const Ink mortar = Colour(m.mortar);
    int32_t row = 0;
    // Courses are 6 high and the first line sits one course up: from 0 to 20 they fall at 6, 12
    // and 18, and the joints of the last stop at 20.
    for (float z = z0 + 6; z < z1; z += 6, ++row) {
        Seg(g, {a0, b1, z}, {a1, b1, z}, 1, mortar);
        Seg(g, {a1, b1, z}, {a1, b0, z}, 1, mortar);
        const float top = std::min(z + 6, z1);
        // Odd rows move by 0.09, half the 0.18 joint spacing, so joints do not line up from row to
        // row. The seeded term adds a slight irregularity.
        const float shift = (row % 2) * 0.09f + Unit01(VariantHash(seed, uint32_t(row))) * 0.02f;
        for (float a = a0 + 0.09f + shift; a < a1 - 0.04f; a += 0.18f) Seg(g, {a, b1, z}, {a, b1, top}, 1, mortar);
        for (float b = b0 + 0.09f + shift; b < b1 - 0.04f; b += 0.18f) Seg(g, {a1, b, z}, {a1, b, top}, 1, mortar);
    }
}

// A window (dark, with a light sill) or a door on the face at b or at a; centred at c along the face.
void WindowB(G& g, float b, float c, float half, float z0, float z1) {
    // The frame goes first and is larger on all sides, so the pane painted over it leaves a
    // border. FaceB clips both, so a window can appear partly built.
    FaceB(g, b, c - half - 0.02f, c + half + 0.02f, z0 - 1.5f, z1 + 1, Colour(kWoodDark));
    FaceB(g, b, c - half, c + half, z0, z1, Colour(kWindow));
}
void WindowA(G& g, float a, float c, float half, float z0, float z1) {
    FaceA(g, a, c - half - 0.02f, c + half + 0.02f, z0 - 1.5f, z1 + 1, Colour(kWoodDark));
    FaceA(g, a, c - half, c + half, z0, z1, Colour(kWindow));
}
// Doors start at height 0, so they suit walls standing on the ground. The seam down the middle
// waits for the cap to reach z1, since Seg would draw it above an unfinished door.
void DoorB(G& g, float b, float c, float half, float z1) {
    FaceB(g, b, c - half - 0.03f, c + half + 0.03f, 0, z1 + 2, Colour(kWoodDark));
    FaceB(g, b, c - half, c + half, 0, z1, Colour(kWood));
    if (g.cap >= z1) Seg(g, {c, b, 0}, {c, b, z1}, 1, Colour(kWoodDark));
}
void DoorA(G& g, float a, float c, float half, float z1) {
    FaceA(g, a, c - half - 0.03f, c + half + 0.03f, 0, z1 + 2, Colour(kWoodDark));
    FaceA(g, a, c - half, c + half, 0, z1, Colour(kWood));
    if (g.cap >= z1) Seg(g, {a, c, 0}, {a, c, z1}, 1, Colour(kWoodDark));
}

// The owner's band under the eaves of both visible faces.
void Trim(G& g, float a0, float a1, float b0, float b1, float z) {
    // The band covers the 3 units below z and is clipped like any wall patch, so z should be the
    // wall's top.
    FaceB(g, b1, a0, a1, z - 3, z, Shade(3));
    FaceA(g, a1, b0, b1, z - 3, z, Shade(5));
}

// A flag of the owner on a pole standing at (a, b, z).
void Flag(G& g, float a, float b, float z, float pole, float wave) {
    // All or nothing: the flag appears once the cap reaches the top of the pole. The pole length
    // serves both as height here and as a screen distance below.
    if (g.cap < z + pole) return;
    const float x = g.X(a, b), y = g.Y(a, b, z);
    Line(*g.p, x, y, x, y - pole, 1.5f, Colour(kWoodDark));
    const float xs[4] = {x + 1, x + 13, x + 13, x + 1};
    // Screen y grows downward, so subtracting goes up. Only the free end takes wave; the edge at
    // the pole stays put.
    const float ys[4] = {y - pole, y - pole + 2 + wave, y - pole + 8 + wave, y - pole + 9};
    FillPolygon(*g.p, xs, ys, 4, Shade(5));
    Line(*g.p, x + 1, y - pole + 7, x + 13, y - pole + 7 + wave, 1, Shade(2));
    FillEllipse(*g.p, x, y - pole - 1, 1.5f, 1.5f, Colour(kGold));
}

// A banner of the owner hanging on the face at b.
void BannerB(G& g, float b, float c, float half, float z) {
    if (g.cap < z) return;
    // Hangs down from z: with z = 40 the sides end at 24 and the point at 19, so the wall needs 21
    // units below z. The small steps in b set the cloth and then its gold patch just in front of
    // the wall.
    Poly(g, {{c - half, b + 0.01f, z}, {c + half, b + 0.01f, z}, {c + half, b + 0.01f, z - 16}, {c, b + 0.01f, z - 21},
             {c - half, b + 0.01f, z - 16}},
         Shade(4));
    Poly(g, {{c - half * 0.4f, b + 0.02f, z - 4}, {c + half * 0.4f, b + 0.02f, z - 4}, {c + half * 0.4f, b + 0.02f, z - 12},
             {c - half * 0.4f, b + 0.02f, z - 12}},
         Colour(kGold));
}
void BannerA(G& g, float a, float c, float half, float z) {
    if (g.cap < z) return;
    Poly(g, {{a + 0.01f, c - half, z}, {a + 0.01f, c + half, z}, {a + 0.01f, c + half, z - 16}, {a + 0.01f, c, z - 21},
             {a + 0.01f, c - half, z - 16}},
         Shade(6));
    Poly(g, {{a + 0.02f, c - half * 0.4f, z - 4}, {a + 0.02f, c + half * 0.4f, z - 4}, {a + 0.02f, c + half * 0.4f, z - 12},
             {a + 0.02f, c - half * 0.4f, z - 12}},
         Colour(kGold));
}

// Rafters where the roof is still open.
void Rafters(G& g, P3 e0, P3 e1, P3 r0, P3 r1) {
    // Seven rafters, both ends included. Heights come from e0 and r0 alone, so eave and ridge must
    // each be level; if r0 equals r1 the rafters meet in one point.
    for (int32_t i = 0; i <= 6; ++i) {
        const float t = float(i) / 6.0f;
        const P3 e{e0.a + (e1.a - e0.a) * t, e0.b + (e1.b - e0.b) * t, e0.z};
        const P3 r{r0.a + (r1.a - r0.a) * t, r0.b + (r1.b - r0.b) * t, r0.z};
        Seg(g, e, r, 1.5f, Colour(kWoodLight));
    }
    Seg(g, r0, r1, 2, Colour(kWoodLight));
}

// Lines across a roof slope from its eave (e0, e1) toward its ridge (r0, r1): tile rows or thatch.
void Courses(G& g, P3 e0, P3 e1, P3 r0, P3 r1, uint8_t ink, int32_t rows) {
    // Starting at 1 and stopping before rows leaves out the eave and the ridge: 5 rows give 4
    // lines, at 0.2, 0.4, 0.6 and 0.8 of the way up.
    for (int32_t i = 1; i < rows; ++i) {
        const float t = float(i) / float(rows);
        Seg(g, {e0.a + (r0.a - e0.a) * t, e0.b + (r0.b - e0.b) * t, e0.z + (r0.z - e0.z) * t},
            {e1.a + (r1.a - e1.a) * t, e1.b + (r1.b - e1.b) * t, e1.z + (r1.z - e1.z) * t}, 1, Colour(ink));
    }
}

// A gable roof over the box (a0..a1, b0..b1) at height z, rising rh: its ridge along a (over the middle
// of b) or along b.
void Gable(G& g, float a0, float a1, float b0, float b1, float z, float rh, bool along_a, const Mat& m, float o) {
    if (g.cap < z) return;
    const float am = (a0 + a1) / 2, bm = (b0 + b1) / 2, zt = z + rh;
    if (along_a) {
        // Between the eaves and the ridge only the nearer slope's rafters are drawn; the covering
        // appears at once when the cap reaches zt.
        if (g.cap < zt) {
            Rafters(g, {a0, b1, z}, {a1, b1, z}, {a0, bm, zt}, {a1, bm, zt});
            return;
        }
        // Far slope, then the wall triangle, then the near slope, whose overhang o and eave 2
        // units lower must cover the wall's edge. The other branch keeps this order.
        Poly(g, {{a0 - o, b0 - o, z - 2}, {a1 + o, b0 - o, z - 2}, {a1 + o, bm, zt}, {a0 - o, bm, zt}}, Colour(m.roof_l));
        Poly(g, {{a1, b0, z}, {a1, b1, z}, {a1, bm, zt}}, Colour(m.wall_r));
        Poly(g, {{a0 - o, b1 + o, z - 2}, {a1 + o, b1 + o, z - 2}, {a1 + o, bm, zt}, {a0 - o, bm, zt}}, Colour(m.roof_l));
        Courses(g, {a0 - o, b1 + o, z - 2}, {a1 + o, b1 + o, z - 2}, {a0 - o, bm, zt}, {a1 + o, bm, zt}, m.roof_line, 5);
        Seg(g, {a1 + o, b1 + o, z - 2}, {a1 + o, bm, zt}, 1.5f, Colour(m.roof_r));
        Seg(g, {a0 - o, bm, zt}, {a1 + o, bm, zt}, 2, Colour(m.roof_r));
    } else {
        if (g.cap < zt) {
            Rafters(g, {a1, b0, z}, {a1, b1, z}, {am, b0, zt}, {am, b1, zt});
            return;
        }
        Poly(g, {{a0 - o, b0 - o, z - 2}, {a0 - o, b1 + o, z - 2}, {am, b1 + o, zt}, {am, b0 - o, zt}}, Colour(m.roof_l));
        Poly(g, {{a0, b1, z}, {a1, b1, z}, {am, b1, zt}}, Colour(m.wall_l));
        Poly(g, {{a1 + o, b0 - o, z - 2}, {a1 + o, b1 + o, z - 2}, {am, b1 + o, zt}, {am, b0 - o, zt}}, Colour(m.roof_r));
        Courses(g, {a1 + o, b0 - o, z - 2}, {a1 + o, b1 + o, z - 2}, {am, b0 - o, zt}, {am, b1 + o, zt}, m.roof_line, 5);
        Seg(g, {a1 + o, b1 + o, z - 2}, {am, b1 + o, zt}, 1.5f, Colour(m.roof_l));
        Seg(g, {am, b0 - o, zt}, {am, b1 + o, zt}, 2, Colour(m.roof_line));
    }
}

// A hipped (four-sided) roof; a square one is a pyramid.
void Hip(G& g, float a0, float a1, float b0, float b1, float z, float rh, const Mat& m, float o) {
    if (g.cap < z) return;
    const float am = (a0 + a1) / 2, bm = (b0 + b1) / 2, zt = z + rh;
    // At most one of these is above zero. A 4 by 2 box gives ra = 1 and rb = 0, a ridge 2 long
    // over the middle; a square gives 0 for both, so r0 and r1 coincide.
    const float ra = std::max(0.0f, (a1 - a0) - (b1 - b0)) / 2, rb = std::max(0.0f, (b1 - b0) - (a1 - a0)) / 2;
    const P3 r0{am - ra, bm - rb, zt}, r1{am + ra, bm + rb, zt};
    const P3 c00{a0 - o, b0 - o, z - 2}, c10{a1 + o, b0 - o, z - 2}, c11{a1 + o, b1 + o, z - 2}, c01{a0 - o, b1 + o, z - 2};
    if (g.cap < zt) {
        Rafters(g, c01, c11, r0, r1);
        return;
    }
    // The two rear slopes come first so that the front ones cover them.
    Poly(g, {c00, c10, r1, r0}, Colour(m.roof_l));
    Poly(g, {c00, c01, r0}, Colour(m.roof_l));
    Poly(g, {c01, c11, r1, r0}, Colour(m.roof_l));
    Poly(g, {c11, c10, r1}, Colour(m.roof_r));
    Courses(g, c01, c11, r0, r1, m.roof_line, 4);
    Seg(g, c11, r1, 1.5f, Colour(m.roof_r));
    Seg(g, r0, r1, 2, Colour(m.roof_r));
}

// Merlons along the two front edges of a flat top at z (and along the back ones).
void Merlons(G& g, float a0, float a1, float b0, float b1, float z, const Mat& m, float size) {
    if (g.cap < z + 5) return;
    // Back edges are done before the front ones, which may overlap them. Gaps are as wide as
    // merlons: from 0 to 1 with size 0.2 they start at 0, 0.4 and 0.8. The half-size margin drops
    // a last one that would stick out by half its width or more.
    for (float a = a0; a < a1 - size * 0.5f; a += size * 2) {
        Block(g, a, a + size, b0, b0 + size, z, z + 6, m.wall_l, m.wall_r, m.top);
    }
    for (float b = b0; b < b1 - size * 0.5f; b += size * 2) {
        Block(g, a0, a0 + size, b, b + size, z, z + 6, m.wall_l, m.wall_r, m.top);
    }
    for (float a = a0; a < a1 - size * 0.5f; a += size * 2) {
        Block(g, a, a + size, b1 - size, b1, z, z + 6, m.wall_l, m.wall_r, m.top);
    }
    for (float b = b0; b < b1 - size * 0.5f; b += size * 2) {
        Block(g, a1 - size, a1, b, b + size, z, z + 6, m.wall_l, m.wall_r, m.top);
    }
}

// A round tower or drum at (a, b): shaded across, with its top seen from above.
void Drum(G& g, float a, float b, float r, float z0, float z1, uint8_t dark, uint8_t mid, uint8_t light, uint8_t top) {
    z1 = std::min(z1, g.cap);
    if (z1 <= z0) return;
    const float x = g.X(a, b), yb = g.Y(a, b, z0), yt = g.Y(a, b, z1);
    // Built from one-pixel columns, so r is in screen units, unlike a and b. Each column reaches
    // down to the lower edge of an ellipse half as high as wide: for r = 10 and dx = -6, u is
    // -0.6, the shade is dark and the column ends 4 below the centre line.
    for (auto dx = int32_t(-r); dx <= int32_t(r); ++dx) {
        const float u = float(dx) / r;
        const float e = r * 0.5f * std::sqrt(std::max(0.0f, 1 - u * u));
        const uint8_t ink = u < -0.35f ? dark : u > 0.35f ? light : mid;
        FillRect(*g.p, x + float(dx) - 0.5f, yt, x + float(dx) + 0.5f, yb + e, Colour(ink));
    }
    // Painted last to hide the straight upper ends of the columns.
    FillEllipse(*g.p, x, yt, r, r * 0.5f, Colour(top));
}

// Shown only when the cap reaches the tip, with no open stage. A dark left and a light right
// triangle share the upright middle edge, and the base ellipse rounds the bottom; r is in screen
// units, as for Drum.
void Cone(G& g, float a, float b, float r, float z, float rise, uint8_t dark, uint8_t light) {
    if (g.cap < z + rise) return;
    const float x = g.X(a, b), y = g.Y(a, b, z);
    FillEllipse(*g.p, x, y, r, r * 0.5f, Colour(dark));
    const float lx[3] = {x - r, x, x};
    const float ly[3] = {y, y - rise, y + r * 0.5f};
    FillPolygon(*g.p, lx, ly, 3, Colour(dark));
    const float rx[3] = {x + r, x, x};
    FillPolygon(*g.p, rx, ly, 3, Colour(light));
}

// The plot under a building: trodden earth and a stone edge.
void Plot(G& g, float e) {
    // Centred on the origin with half-side e. The earth, at 0.92 of the size, leaves the stone
    // showing as a rim. It ignores the cap and must be drawn before whatever stands on it.
    Poly(g, {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}}, Colour(kStoneDark));
    Poly(g, {{-e * 0.92f, -e * 0.92f, 0}, {e * 0.92f, -e * 0.92f, 0}, {e * 0.92f, e * 0.92f, 0}, {-e * 0.92f, e * 0.92f, 0}},
         Colour(kYard));
}

// The frame number f repeats every 4 steps, lifting the puffs by 0, 2, 4 or 6. For f = 5 they sit
// 2, 11 and 20 above z, each larger and further right than the one below.
void Smoke(G& g, float a, float b, float z, int32_t f) {
    if (g.cap < z) return;
    for (int32_t i = 0; i < 3; ++i) {
        const float up = float(i) * 9 + float(f % 4) * 2;
        FillEllipse(*g.p, g.X(a, b) + float(i) * 3, g.Y(a, b, z + up), 3.5f + float(i), 3 + float(i) * 0.8f, Colour(kGrey + 9 - i));
    }
}

} // namespace Samples::BuildingKit
