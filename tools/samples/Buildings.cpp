#include "tools/samples/Buildings.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace Samples {

namespace {

using namespace Ink8;

constexpr float kPi = 3.14159265f;


float Unit01(uint32_t r) { return float(r % 1000) / 1000.0f; }

enum class Kind : uint8_t {
    House, TownCentre, TcBack, TcFront, Barracks, Range, Stable, Workshop, Smith, University, Mill, Lumber,
    Mining, Market, Monastery, Dock, Outpost, WatchTower, GuardTower, Keep, BombardTower, Castle, CastleAnnex,
    Palisade, StoneWall, FortWall, TimberGate, StoneGate, GateLeaf, Wonder, Farm, FishTrap, Hall,
};

Kind KindOf(const UnitLook& u) {
    const std::string& n = u.name;
    const auto starts = [&](const char* s) { return n.rfind(s, 0) == 0; };
    switch (u.look) {
    case Look::Farm: return starts("FTRAP") ? Kind::FishTrap : Kind::Farm;
    case Look::Wall: return starts("WALL2") ? Kind::StoneWall : starts("FWALL") ? Kind::FortWall : Kind::Palisade;
    case Look::Gate:
        if (starts("GTLEAF")) return Kind::GateLeaf;
        return n.find("ST") != std::string::npos ? Kind::StoneGate : Kind::TimberGate;
    case Look::Tower:
        if (starts("OUTP")) return Kind::Outpost;
        if (starts("GTOWR")) return Kind::GuardTower;
        if (starts("KEEP")) return Kind::Keep;
        if (starts("BTOWR")) return Kind::BombardTower;
        return Kind::WatchTower;
    case Look::Castle: return Kind::Castle;
    case Look::Wonder: return Kind::Wonder;
    case Look::Dock: return Kind::Dock;
    case Look::House: return Kind::House;
    default: break;
    }
    struct Named {
        const char* prefix;
        Kind kind;
    };
    static const Named kNames[] = {
        {"RTWCBACK", Kind::TcBack}, {"RTWCFRNT", Kind::TcFront}, {"RTWC", Kind::TownCentre},
        {"CSTLANX", Kind::CastleAnnex}, {"BRKS", Kind::Barracks}, {"ARRG", Kind::Range}, {"STBL", Kind::Stable},
        {"SIWS", Kind::Workshop}, {"BLAC", Kind::Smith}, {"UNIV", Kind::University}, {"MILL", Kind::Mill},
        {"SMIL", Kind::Lumber}, {"MCAMP", Kind::Mining}, {"MRKT", Kind::Market}, {"CRCH", Kind::Monastery},
        {"HOUS", Kind::House}, {"DOCK", Kind::Dock},
    };
    for (const Named& k : kNames) {
        if (starts(k.prefix)) return k.kind;
    }
    return Kind::Hall;
}

int32_t FootprintOf(const UnitLook& u, Kind k) {
    if (u.footprint > 0) return std::min(u.footprint, 6);
    switch (k) {
    case Kind::Palisade: case Kind::StoneWall: case Kind::FortWall: case Kind::GateLeaf: case Kind::CastleAnnex:
    case Kind::Outpost: case Kind::WatchTower: case Kind::GuardTower: case Kind::Keep: case Kind::BombardTower:
        return 1;
    case Kind::Castle: case Kind::Market: case Kind::TimberGate: case Kind::StoneGate: return 4;
    case Kind::Wonder: case Kind::TownCentre: return 5;
    default: return 2;
    }
}

// The highest point of a kind above its ground, flags and spires included.
float TallOf(Kind k) {
    switch (k) {
    case Kind::TownCentre: return 160;
    case Kind::Monastery: return 140;
    case Kind::Castle: return 130;
    case Kind::Wonder: return 150;
    case Kind::Keep: case Kind::GuardTower: return 140;
    case Kind::WatchTower: case Kind::BombardTower: return 120;
    case Kind::Outpost: return 80;
    case Kind::Mill: return 110;
    case Kind::Workshop: case Kind::Barracks: case Kind::University: return 100;
    case Kind::Smith: return 96;
    case Kind::Dock: return 90;
    case Kind::StoneGate: case Kind::TimberGate: return 84;
    case Kind::Palisade: case Kind::StoneWall: case Kind::FortWall: case Kind::GateLeaf: return 60;
    case Kind::Farm: case Kind::FishTrap: case Kind::TcFront: return 40;
    default: return 84;
    }
}

// What the walls and roofs are made of: the first age builds in timber and thatch, later ages in the
// architecture's stone and tiles.
struct Mat {
    uint8_t wall_l, wall_r, top, roof_l, roof_r, roof_line, mortar;
    bool timber;
};

Mat MatOf(int32_t architecture, int32_t age, bool rustic) {
    if (age == 0 && rustic) return {kPlasterShade, kPlaster, kPlaster, kThatchDark, kThatch, kWoodDark, kWoodDark, true};
    switch (architecture & 3) {
    case 1: return {kSandstoneDark, kSandstone, kSandstone, kClay, kTile, kTileDark, kSandstoneDark, false};
    case 2: return {kBrickDark, kBrick, kBrick, kTileDark, kTile, kBrickDark, kBrickDark, false};
    case 3: return {kTimber, kWoodLight, kWoodLight, kWoodDark, kWood, kDark, kWoodDark, false};
    default: return {kStone, kStoneLight, kStoneLight, kSlate, kSlateLight, kDark, kMortar, false};
    }
}

// Drawing in the building's own space: a toward the lower right and b toward the lower left, in tiles
// from the footprint's centre, z up in pixels. Nothing rises above cap (a building going up or down).
struct G {
    SlpPicture* p;
    float cx, cy;
    float cap = 1e9f;
    // The main mass, for the scaffolding and the fires.
    float a0 = -0.5f, a1 = 0.5f, b0 = -0.5f, b1 = 0.5f, h = 20;
    float X(float a, float b) const { return cx + (a - b) * 48; }
    float Y(float a, float b, float z) const { return cy + (a + b) * 24 - z; }
};

struct P3 {
    float a, b, z;
};

void Poly(G& g, std::initializer_list<P3> pts, Ink ink) {
    std::array<float, 12> xs{}, ys{};
    int32_t n = 0;
    for (const P3& q : pts) {
        if (n == 12) break;
        xs[size_t(n)] = g.X(q.a, q.b);
        ys[size_t(n)] = g.Y(q.a, q.b, q.z);
        ++n;
    }
    FillPolygon(*g.p, xs.data(), ys.data(), n, ink);
}

void Seg(G& g, P3 from, P3 to, float w, Ink ink) {
    Line(*g.p, g.X(from.a, from.b), g.Y(from.a, from.b, from.z), g.X(to.a, to.b), g.Y(to.a, to.b, to.z), w, ink);
}

// A patch of the face at b (facing the lower left) or at a (facing the lower right).
void FaceB(G& g, float b, float a0, float a1, float z0, float z1, Ink ink) {
    z1 = std::min(z1, g.cap);
    if (z1 <= z0) return;
    Poly(g, {{a0, b, z0}, {a1, b, z0}, {a1, b, z1}, {a0, b, z1}}, ink);
}
void FaceA(G& g, float a, float b0, float b1, float z0, float z1, Ink ink) {
    z1 = std::min(z1, g.cap);
    if (z1 <= z0) return;
    Poly(g, {{a, b0, z0}, {a, b1, z0}, {a, b1, z1}, {a, b0, z1}}, ink);
}

void Block(G& g, float a0, float a1, float b0, float b1, float z0, float z1, uint8_t left, uint8_t right, uint8_t top) {
    const float zt = std::min(z1, g.cap);
    if (zt <= z0) return;
    FaceB(g, b1, a0, a1, z0, zt, Colour(left));
    FaceA(g, a1, b0, b1, z0, zt, Colour(right));
    Poly(g, {{a0, b0, zt}, {a1, b0, zt}, {a1, b1, zt}, {a0, b1, zt}}, Colour(top));
}

// Stone courses or timber framing over the two visible faces of a block.
void Texture(G& g, float a0, float a1, float b0, float b1, float z0, float z1, const Mat& m, uint32_t seed) {
    z1 = std::min(z1, g.cap);
    if (m.timber) {
        const Ink beam = Colour(kWoodDark);
        for (float z : {z0 + 1.0f, z1 - 1.0f, (z0 + z1) * 0.5f}) {
            if (z > z1) continue;
            Seg(g, {a0, b1, z}, {a1, b1, z}, 1.5f, beam);
            Seg(g, {a1, b1, z}, {a1, b0, z}, 1.5f, beam);
        }
        const int32_t na = std::max(2, int32_t((a1 - a0) / 0.35f)), nb = std::max(2, int32_t((b1 - b0) / 0.35f));
        for (int32_t i = 0; i <= na; ++i) {
            const float a = a0 + (a1 - a0) * float(i) / float(na);
            Seg(g, {a, b1, z0}, {a, b1, z1}, 1.5f, beam);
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
    for (float z = z0 + 6; z < z1; z += 6, ++row) {
        Seg(g, {a0, b1, z}, {a1, b1, z}, 1, mortar);
        Seg(g, {a1, b1, z}, {a1, b0, z}, 1, mortar);
        const float top = std::min(z + 6, z1);
        const float shift = (row % 2) * 0.09f + Unit01(VariantHash(seed, uint32_t(row))) * 0.02f;
        for (float a = a0 + 0.09f + shift; a < a1 - 0.04f; a += 0.18f) Seg(g, {a, b1, z}, {a, b1, top}, 1, mortar);
        for (float b = b0 + 0.09f + shift; b < b1 - 0.04f; b += 0.18f) Seg(g, {a1, b, z}, {a1, b, top}, 1, mortar);
    }
}

// A window (dark, with a light sill) or a door on the face at b or at a; centred at c along the face.
void WindowB(G& g, float b, float c, float half, float z0, float z1) {
    FaceB(g, b, c - half - 0.02f, c + half + 0.02f, z0 - 1.5f, z1 + 1, Colour(kWoodDark));
    FaceB(g, b, c - half, c + half, z0, z1, Colour(kWindow));
}
void WindowA(G& g, float a, float c, float half, float z0, float z1) {
    FaceA(g, a, c - half - 0.02f, c + half + 0.02f, z0 - 1.5f, z1 + 1, Colour(kWoodDark));
    FaceA(g, a, c - half, c + half, z0, z1, Colour(kWindow));
}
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
    FaceB(g, b1, a0, a1, z - 3, z, Shade(3));
    FaceA(g, a1, b0, b1, z - 3, z, Shade(5));
}

// A flag of the owner on a pole standing at (a, b, z).
void Flag(G& g, float a, float b, float z, float pole, float wave = 0) {
    if (g.cap < z + pole) return;
    const float x = g.X(a, b), y = g.Y(a, b, z);
    Line(*g.p, x, y, x, y - pole, 1.5f, Colour(kWoodDark));
    const float xs[4] = {x + 1, x + 13, x + 13, x + 1};
    const float ys[4] = {y - pole, y - pole + 2 + wave, y - pole + 8 + wave, y - pole + 9};
    FillPolygon(*g.p, xs, ys, 4, Shade(5));
    Line(*g.p, x + 1, y - pole + 7, x + 13, y - pole + 7 + wave, 1, Shade(2));
    FillEllipse(*g.p, x, y - pole - 1, 1.5f, 1.5f, Colour(kGold));
}

// A banner of the owner hanging on the face at b.
void BannerB(G& g, float b, float c, float half, float z) {
    if (g.cap < z) return;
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
    for (int32_t i = 1; i < rows; ++i) {
        const float t = float(i) / float(rows);
        Seg(g, {e0.a + (r0.a - e0.a) * t, e0.b + (r0.b - e0.b) * t, e0.z + (r0.z - e0.z) * t},
            {e1.a + (r1.a - e1.a) * t, e1.b + (r1.b - e1.b) * t, e1.z + (r1.z - e1.z) * t}, 1, Colour(ink));
    }
}

// A gable roof over the box (a0..a1, b0..b1) at height z, rising rh: its ridge along a (over the middle
// of b) or along b.
void Gable(G& g, float a0, float a1, float b0, float b1, float z, float rh, bool along_a, const Mat& m, float o = 0.08f) {
    if (g.cap < z) return;
    const float am = (a0 + a1) / 2, bm = (b0 + b1) / 2, zt = z + rh;
    if (along_a) {
        if (g.cap < zt) {
            Rafters(g, {a0, b1, z}, {a1, b1, z}, {a0, bm, zt}, {a1, bm, zt});
            return;
        }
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
void Hip(G& g, float a0, float a1, float b0, float b1, float z, float rh, const Mat& m, float o = 0.08f) {
    if (g.cap < z) return;
    const float am = (a0 + a1) / 2, bm = (b0 + b1) / 2, zt = z + rh;
    const float ra = std::max(0.0f, (a1 - a0) - (b1 - b0)) / 2, rb = std::max(0.0f, (b1 - b0) - (a1 - a0)) / 2;
    const P3 r0{am - ra, bm - rb, zt}, r1{am + ra, bm + rb, zt};
    const P3 c00{a0 - o, b0 - o, z - 2}, c10{a1 + o, b0 - o, z - 2}, c11{a1 + o, b1 + o, z - 2}, c01{a0 - o, b1 + o, z - 2};
    if (g.cap < zt) {
        Rafters(g, c01, c11, r0, r1);
        return;
    }
    Poly(g, {c00, c10, r1, r0}, Colour(m.roof_l));
    Poly(g, {c00, c01, r0}, Colour(m.roof_l));
    Poly(g, {c01, c11, r1, r0}, Colour(m.roof_l));
    Poly(g, {c11, c10, r1}, Colour(m.roof_r));
    Courses(g, c01, c11, r0, r1, m.roof_line, 4);
    Seg(g, c11, r1, 1.5f, Colour(m.roof_r));
    Seg(g, r0, r1, 2, Colour(m.roof_r));
}

// Merlons along the two front edges of a flat top at z (and along the back ones).
void Merlons(G& g, float a0, float a1, float b0, float b1, float z, const Mat& m, float size = 0.09f) {
    if (g.cap < z + 5) return;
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
    for (auto dx = int32_t(-r); dx <= int32_t(r); ++dx) {
        const float u = float(dx) / r;
        const float e = r * 0.5f * std::sqrt(std::max(0.0f, 1 - u * u));
        const uint8_t ink = u < -0.35f ? dark : u > 0.35f ? light : mid;
        FillRect(*g.p, x + float(dx) - 0.5f, yt, x + float(dx) + 0.5f, yb + e, Colour(ink));
    }
    FillEllipse(*g.p, x, yt, r, r * 0.5f, Colour(top));
}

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
    Poly(g, {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}}, Colour(kStoneDark));
    Poly(g, {{-e * 0.92f, -e * 0.92f, 0}, {e * 0.92f, -e * 0.92f, 0}, {e * 0.92f, e * 0.92f, 0}, {-e * 0.92f, e * 0.92f, 0}},
         Colour(kYard));
}

void Smoke(G& g, float a, float b, float z, int32_t f) {
    if (g.cap < z) return;
    for (int32_t i = 0; i < 3; ++i) {
        const float up = float(i) * 9 + float(f % 4) * 2;
        FillEllipse(*g.p, g.X(a, b) + float(i) * 3, g.Y(a, b, z + up), 3.5f + float(i), 3 + float(i) * 0.8f, Colour(kGrey + 9 - i));
    }
}

// ----- The kinds -----

void House(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const float h = age > 0 ? 30.0f : 24.0f;
    g.a0 = -0.7f, g.a1 = 0.7f, g.b0 = -0.6f, g.b1 = 0.6f, g.h = h + 24;
    if (age > 1) Block(g, -0.7f, -0.2f, -0.6f, -0.2f, 0, h + 10, m.wall_l, m.wall_r, m.top);  // a back wing
    Block(g, -0.7f, 0.7f, -0.6f, 0.6f, 0, h, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.7f, 0.7f, -0.6f, 0.6f, 0, h, m, seed);
    DoorB(g, 0.6f, 0.25f, 0.12f, 17);
    WindowB(g, 0.6f, -0.3f, 0.1f, 10, 17);
    WindowA(g, 0.7f, 0.0f, 0.1f, 10, 17);
    FaceB(g, 0.61f, -0.44f, -0.41f, 9, 18, Shade(4));  // shutters in the owner's colour
    FaceB(g, 0.61f, -0.19f, -0.16f, 9, 18, Shade(4));
    if (age > 0) WindowA(g, 0.7f, -0.4f, 0.08f, 10, 17);
    Trim(g, -0.7f, 0.7f, -0.6f, 0.6f, h);
    Block(g, -0.35f, -0.2f, -0.45f, -0.3f, h, h + 26, m.wall_l, m.wall_r, kStoneDark);  // the chimney
    Gable(g, -0.7f, 0.7f, -0.6f, 0.6f, h, 22, true, m);
    Block(g, -0.35f, -0.2f, -0.45f, -0.3f, h + 14, h + 28, kBrickDark, kBrick, kDark);
}

void TownCentre(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat stone = MatOf(0, 1, false);
    const Mat& base = age > 0 ? m : stone;
    g.a0 = -1.4f, g.a1 = 1.4f, g.b0 = -1.4f, g.b1 = 1.4f, g.h = 90;
    Block(g, -2.2f, 2.2f, -2.2f, 2.2f, 0, 6, stone.wall_l, stone.wall_r, kStoneLight);  // the plinth
    // Corner towers at the back, the hall, then the porch in front.
    for (const auto& [a, b] : {std::pair{-1.75f, -1.75f}, std::pair{1.75f, -1.75f}, std::pair{-1.75f, 1.75f}}) {
        Block(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 6, 54, base.wall_l, base.wall_r, base.top);
        Texture(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 6, 54, base, seed);
        Hip(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 54, 26, m);
    }
    Block(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 62, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 62, m, seed);
    for (float c : {-0.9f, -0.3f, 0.3f, 0.9f}) {
        WindowB(g, 1.4f, c, 0.1f, 40, 52);
        WindowA(g, 1.4f, c, 0.1f, 40, 52);
    }
    Trim(g, -1.4f, 1.4f, -1.4f, 1.4f, 62);
    Hip(g, -1.4f, 1.4f, -1.4f, 1.4f, 62, 36, m, 0.12f);
    // The bell tower on the roof.
    Block(g, -0.32f, 0.32f, -0.32f, 0.32f, 80, 118, base.wall_l, base.wall_r, base.top);
    FaceB(g, 0.32f, -0.14f, 0.14f, 100, 112, Colour(kWindow));
    FaceA(g, 0.32f, -0.14f, 0.14f, 100, 112, Colour(kWindow));
    if (g.cap >= 104) FillEllipse(*g.p, g.X(0.32f, 0.32f) - 8, g.Y(0.32f, 0.32f, 104), 3, 3, Colour(kGold));
    Hip(g, -0.32f, 0.32f, -0.32f, 0.32f, 118, 22, m, 0.06f);
    Flag(g, 0, 0, 140, 14);
    // The porch: a lean-to roof on posts along the two front sides.
    const float pz = 34;
    for (float t = -1.8f; t <= 1.81f; t += 0.6f) {
        Block(g, t - 0.06f, t + 0.06f, 1.84f, 1.96f, 6, pz, kWoodDark, kWood, kWood);
        Block(g, 1.84f, 1.96f, t - 0.06f, t + 0.06f, 6, pz, kWoodDark, kWood, kWood);
    }
    DoorB(g, 1.4f, 0.0f, 0.22f, 26);
    DoorA(g, 1.4f, 0.0f, 0.22f, 26);
    if (g.cap >= pz + 10) {
        Poly(g, {{-2.0f, 1.4f, pz + 10}, {1.4f, 1.4f, pz + 10}, {2.0f, 2.0f, pz}, {-2.0f, 2.0f, pz}}, Colour(m.roof_l));
        Poly(g, {{1.4f, -2.0f, pz + 10}, {1.4f, 1.4f, pz + 10}, {2.0f, 2.0f, pz}, {2.0f, -2.0f, pz}}, Colour(m.roof_r));
        Courses(g, {-2.0f, 2.0f, pz}, {2.0f, 2.0f, pz}, {-2.0f, 1.4f, pz + 10}, {1.4f, 1.4f, pz + 10}, m.roof_line, 3);
        Courses(g, {2.0f, -2.0f, pz}, {2.0f, 2.0f, pz}, {1.4f, -2.0f, pz + 10}, {1.4f, 1.4f, pz + 10}, m.roof_line, 3);
        FaceB(g, 2.0f, -2.0f, 2.0f, pz - 3, pz, Shade(3));
        FaceA(g, 2.0f, -2.0f, 2.0f, pz - 3, pz, Shade(5));
    }
    Block(g, 1.45f, 1.95f, 1.45f, 1.95f, 6, 48, base.wall_l, base.wall_r, base.top);  // the front tower
    Texture(g, 1.45f, 1.95f, 1.45f, 1.95f, 6, 48, base, seed + 1);
    Hip(g, 1.45f, 1.95f, 1.45f, 1.95f, 48, 24, m);
    Flag(g, 1.7f, 1.7f, 72, 14);
    if (age > 1) {
        Flag(g, -1.75f, 1.75f, 80, 14);
        Flag(g, 1.75f, -1.75f, 80, 14);
    }
}

void TcBack(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -0.5f, g.b1 = 0.5f, g.h = 20;
    Block(g, -0.6f, 0.4f, -0.6f, 0.4f, 0, 16, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.6f, 0.4f, -0.6f, 0.4f, 0, 16, m, seed);
}

void TcFront(G& g) {
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -0.5f, g.b1 = 0.5f, g.h = 10;
    for (int32_t s = 0; s < 3; ++s) {
        const float k = 0.55f - float(s) * 0.12f;
        Block(g, -k, k, -k, k, float(s) * 2, float(s) * 2 + 2, kStone, kStoneLight, kStoneLight);
    }
    for (const auto& [a, b] : {std::pair{0.45f, -0.3f}, std::pair{-0.3f, 0.45f}}) {
        Block(g, a - 0.04f, a + 0.04f, b - 0.04f, b + 0.04f, 0, 22, kWoodDark, kWood, kWood);
        if (g.cap >= 24) FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 24), 3, 3, Colour(kFlame));
    }
}

void Barracks(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const float h = 34;
    g.a0 = -1.2f, g.a1 = 1.2f, g.b0 = -0.8f, g.b1 = 0.8f, g.h = h;
    Block(g, -1.2f, -0.55f, -1.2f, -0.55f, 0, 62, m.wall_l, m.wall_r, m.top);  // the corner tower
    Texture(g, -1.2f, -0.55f, -1.2f, -0.55f, 0, 62, m, seed);
    Merlons(g, -1.2f, -0.55f, -1.2f, -0.55f, 62, m);
    Flag(g, -0.87f, -0.87f, 68, 22, 1);
    Block(g, -1.2f, 1.2f, -0.8f, 0.8f, 0, h, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.2f, -0.8f, 0.8f, 0, h, m, seed + 1);
    Trim(g, -1.2f, 1.2f, -0.8f, 0.8f, h);
    Merlons(g, -1.2f, 1.2f, -0.8f, 0.8f, h, m);
    DoorB(g, 0.8f, 0.4f, 0.2f, 22);
    if (g.cap >= 22) Poly(g, {{0.2f, 0.8f, 22}, {0.6f, 0.8f, 22}, {0.4f, 0.8f, 28}}, Colour(kWoodDark));
    for (float c : {-0.7f, -0.2f}) WindowB(g, 0.8f, c, 0.05f, 14, 26);  // arrow slits
    for (float c : {-0.4f, 0.3f}) WindowA(g, 1.2f, c, 0.04f, 14, 26);
    // Shields of the owner and crossed spears.
    for (float c : {0.85f, 1.05f}) {
        if (g.cap >= 24) FillEllipse(*g.p, g.X(c, 0.8f), g.Y(c, 0.8f, 20), 4, 5, Shade(4));
        if (g.cap >= 24) FillEllipse(*g.p, g.X(c, 0.8f), g.Y(c, 0.8f, 20), 1.5f, 2, Colour(kGold));
    }
    if (g.cap >= 30) {
        Seg(g, {-1.0f, 0.85f, 0}, {-0.6f, 0.85f, 30}, 1.2f, Colour(kWood));
        Seg(g, {-0.6f, 0.85f, 0}, {-1.0f, 0.85f, 30}, 1.2f, Colour(kWood));
    }
    if (age > 0) BannerA(g, 1.2f, -0.1f, 0.12f, h - 2);
}

void Range(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.3f, g.a1 = -0.2f, g.b0 = -1.3f, g.b1 = 1.3f, g.h = 26;
    Block(g, -1.3f, -0.2f, -1.3f, 1.3f, 0, 26, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.3f, -0.2f, -1.3f, 1.3f, 0, 26, m, seed);
    for (float c : {-0.8f, 0.0f, 0.8f}) DoorA(g, -0.2f, c, 0.12f, 16);
    Trim(g, -1.3f, -0.2f, -1.3f, 1.3f, 26);
    Gable(g, -1.3f, -0.2f, -1.3f, 1.3f, 26, 20, false, m);
    Flag(g, -0.75f, 1.3f, 46, 14);
    // Targets in the yard and a fence along it.
    for (const auto& [a, b] : {std::pair{0.7f, -0.8f}, std::pair{0.7f, 0.4f}}) {
        if (g.cap < 24) continue;
        const float x = g.X(a, b), y = g.Y(a, b, 0);
        Line(*g.p, x - 6, y, x - 2, y - 22, 1.5f, Colour(kWoodDark));
        Line(*g.p, x + 6, y, x + 2, y - 22, 1.5f, Colour(kWoodDark));
        FillEllipse(*g.p, x, y - 22, 10, 11, Colour(kThatch));
        FillEllipse(*g.p, x, y - 22, 7, 7.5f, Colour(kLinen));
        FillEllipse(*g.p, x, y - 22, 4, 4.5f, Colour(kBerry));
        FillEllipse(*g.p, x, y - 22, 1.5f, 1.5f, Colour(kGold));
    }
    for (float t = -1.3f; t <= 1.31f; t += 0.325f) Block(g, 1.3f, 1.36f, t, t + 0.06f, 0, 12, kWoodDark, kWood, kWood);
    if (g.cap >= 10) Seg(g, {1.36f, -1.3f, 9}, {1.36f, 1.36f, 9}, 1.5f, Colour(kWood));
}

void Stable(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.2f, g.a1 = 1.0f, g.b0 = -1.0f, g.b1 = 0.5f, g.h = 28;
    Block(g, -1.2f, 1.0f, -1.0f, 0.5f, 0, 28, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.0f, -1.0f, 0.5f, 0, 28, m, seed);
    // The barn door, braced.
    FaceA(g, 1.0f, -0.55f, 0.05f, 0, 22, Colour(kWood));
    if (g.cap >= 22) {
        Seg(g, {1.0f, -0.55f, 0}, {1.0f, 0.05f, 22}, 1.5f, Colour(kWoodDark));
        Seg(g, {1.0f, 0.05f, 0}, {1.0f, -0.55f, 22}, 1.5f, Colour(kWoodDark));
        Seg(g, {1.0f, -0.25f, 0}, {1.0f, -0.25f, 22}, 1.5f, Colour(kWoodDark));
    }
    for (float c : {-0.8f, -0.2f, 0.4f}) WindowB(g, 0.5f, c, 0.08f, 14, 20);
    Trim(g, -1.2f, 1.0f, -1.0f, 0.5f, 28);
    Gable(g, -1.2f, 1.0f, -1.0f, 0.5f, 28, 30, true, m, 0.1f);
    Flag(g, 1.08f, -0.25f, 58, 14);
    // Hay and the paddock fence.
    for (const auto& [a, b] : {std::pair{0.5f, 0.95f}, std::pair{0.85f, 0.9f}}) {
        if (g.cap >= 8) FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 6), 10, 7, Colour(kThatch));
        if (g.cap >= 8) FillEllipse(*g.p, g.X(a, b) + 3, g.Y(a, b, 8), 4, 3, Colour(kGold));
    }
    for (float t = -1.3f; t <= 1.31f; t += 0.43f) Block(g, t, t + 0.06f, 1.3f, 1.36f, 0, 12, kWoodDark, kWood, kWood);
    if (g.cap >= 10) {
        Seg(g, {-1.3f, 1.36f, 9}, {1.36f, 1.36f, 9}, 1.5f, Colour(kWood));
        Seg(g, {-1.3f, 1.36f, 4}, {1.36f, 1.36f, 4}, 1.5f, Colour(kWood));
    }
}

void Workshop(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.2f, g.a1 = 1.2f, g.b0 = -1.2f, g.b1 = 0.5f, g.h = 32;
    // A lifting frame over the roof, then the shed.
    if (g.cap >= 80) {
        Seg(g, {-0.9f, -0.9f, 0}, {-0.3f, -0.3f, 84}, 3, Colour(kWoodDark));
        Seg(g, {0.3f, -0.9f, 0}, {-0.3f, -0.3f, 84}, 3, Colour(kWoodDark));
        Seg(g, {-0.3f, -0.3f, 84}, {0.9f, 0.6f, 60}, 2.5f, Colour(kWood));
        Seg(g, {0.9f, 0.6f, 60}, {0.9f, 0.6f, 36}, 1, Colour(kLinen));
    }
    Block(g, -1.2f, 1.2f, -1.2f, 0.5f, 0, 32, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.2f, -1.2f, 0.5f, 0, 32, m, seed);
    FaceB(g, 0.5f, -0.5f, 0.7f, 0, 26, Colour(kWindow));  // the wide doorway
    FaceB(g, 0.5f, -0.55f, -0.5f, 0, 28, Colour(kWoodDark));
    FaceB(g, 0.5f, 0.7f, 0.75f, 0, 28, Colour(kWoodDark));
    Trim(g, -1.2f, 1.2f, -1.2f, 0.5f, 32);
    Gable(g, -1.2f, 1.2f, -1.2f, 0.5f, 32, 20, false, m);
    Flag(g, 1.25f, 0.5f, 32, 20);
    if (g.cap >= 24) {  // a great wheel leaning at the door
        const float x = g.X(1.0f, 0.95f), y = g.Y(1.0f, 0.95f, 12);
        FillEllipse(*g.p, x, y, 12, 12, Colour(kWoodDark));
        FillEllipse(*g.p, x, y, 9, 9, {Pixel::Clear, 0});
        for (int32_t s = 0; s < 4; ++s) {
            const float t = kPi * float(s) / 4;
            Line(*g.p, x - 10 * std::cos(t), y - 10 * std::sin(t), x + 10 * std::cos(t), y + 10 * std::sin(t), 1.5f, Colour(kWood));
        }
        FillEllipse(*g.p, x, y, 2.5f, 2.5f, Colour(kSteel));
    }
}

void Smith(G& g, const Mat& m, int32_t f, uint32_t seed) {
    g.a0 = -1.0f, g.a1 = 1.0f, g.b0 = -1.0f, g.b1 = 0.6f, g.h = 28;
    Block(g, -0.9f, -0.5f, -0.9f, -0.5f, 0, 70, kStone, kStoneLight, kStoneDark);  // the forge's chimney
    Smoke(g, -0.7f, -0.7f, 76, f);
    Block(g, -1.0f, 1.0f, -1.0f, 0.6f, 0, 28, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.0f, 1.0f, -1.0f, 0.6f, 0, 28, m, seed);
    FaceB(g, 0.6f, 0.0f, 0.6f, 0, 20, Colour(kWindow));
    FaceB(g, 0.6f, 0.1f, 0.5f, 0, 8, Colour(kFire));
    FaceB(g, 0.6f, 0.2f, 0.4f, 0, 5, Colour(kFlame));
    WindowA(g, 1.0f, -0.2f, 0.1f, 12, 20);
    Trim(g, -1.0f, 1.0f, -1.0f, 0.6f, 28);
    Gable(g, -1.0f, 1.0f, -1.0f, 0.6f, 28, 22, true, m);
    Flag(g, 1.05f, 0.65f, 28, 22);
    if (g.cap >= 14) {  // the anvil
        const float x = g.X(0.9f, 1.0f), y = g.Y(0.9f, 1.0f, 0);
        FillRect(*g.p, x - 3, y - 8, x + 3, y, Colour(kSteelDark));
        FillRect(*g.p, x - 8, y - 12, x + 7, y - 8, Colour(kSteelDark));
        FillRect(*g.p, x - 8, y - 12, x + 7, y - 11, Colour(kSteel));
    }
}

void University(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat& w = age > 0 ? m : MatOf(0, 1, false);
    g.a0 = -1.1f, g.a1 = 1.1f, g.b0 = -1.1f, g.b1 = 1.1f, g.h = 34;
    Block(g, -1.1f, 1.1f, -1.1f, 1.1f, 0, 34, w.wall_l, w.wall_r, w.top);
    Texture(g, -1.1f, 1.1f, -1.1f, 1.1f, 0, 34, w, seed);
    for (float c = -0.85f; c <= 0.86f; c += 0.34f) {  // columns
        FaceB(g, 1.11f, c - 0.04f, c + 0.04f, 0, 30, Colour(kStoneLight));
        FaceA(g, 1.11f, c - 0.04f, c + 0.04f, 0, 30, Colour(kWhite));
    }
    Merlons(g, -1.1f, 1.1f, -1.1f, 1.1f, 34, w, 0.06f);
    Trim(g, -1.1f, 1.1f, -1.1f, 1.1f, 34);
    // The drum and its dome.
    Drum(g, 0, 0, 30, 34, 48, w.wall_l, w.wall_r, w.top, w.top);
    if (g.cap >= 80) {
        const float x = g.X(0, 0), y = g.Y(0, 0, 48);
        std::array<float, 25> xs{}, ys{};
        for (int32_t i = 0; i < 25; ++i) {
            const float t = kPi * float(i) / 24;
            xs[size_t(i)] = x + 30 * std::cos(t);
            ys[size_t(i)] = y - 28 * std::sin(t);
        }
        FillEllipse(*g.p, x, y, 30, 15, Colour(kCopperDark));
        FillPolygon(*g.p, xs.data(), ys.data(), 25, Colour(kCopperDark));
        FillEllipse(*g.p, x + 7, y - 10, 19, 15, Colour(kCopper));
        FillEllipse(*g.p, x + 11, y - 17, 5, 4, Colour(kWhite));
        FillRect(*g.p, x - 30, y - 2, x + 30, y + 1, Shade(4));
    }
    Flag(g, 0, 0, 76, 16);
}

void Mill(G& g, const Mat& m, int32_t f, uint32_t seed) {
    g.a0 = -0.45f, g.a1 = 0.45f, g.b0 = -0.45f, g.b1 = 0.45f, g.h = 46;
    (void)seed;
    Drum(g, 0, 0, 24, 0, 46, m.wall_l, m.top, m.wall_r, m.top);
    if (g.cap >= 46) {
        for (float z = 8; z < 46; z += 8) {
            const float x = g.X(0, 0), y = g.Y(0, 0, z);
            Line(*g.p, x - 23, y + 4, x + 23, y + 4, 1, Colour(m.mortar));
        }
        const float x = g.X(0, 0), y = g.Y(0, 0, 0);
        FillRect(*g.p, x - 4, y - 4, x + 4, y + 12, Colour(kWoodDark));
        FillRect(*g.p, x - 3, y - 3, x + 3, y + 11, Colour(kWood));
        FillRect(*g.p, x - 13, y - 30, x - 8, y - 24, Colour(kWindow));
        FillRect(*g.p, x - 14, y - 25, x - 7, y - 24, Shade(4));
        for (int32_t dx = -23; dx <= 23; ++dx) {  // the owner's band under the cap
            const float u = float(dx) / 24;
            const float e = 12 * std::sqrt(std::max(0.0f, 1 - u * u));
            FillRect(*g.p, x + float(dx) - 0.5f, y - 46 + e - 3, x + float(dx) + 0.5f, y - 46 + e, Shade(dx < -8 ? 3 : dx > 8 ? 5 : 4));
        }
    }
    Cone(g, 0, 0, 27, 46, 30, m.roof_l, m.roof_r);
    Flag(g, 0, 0, 76, 10);
    // The sails, turning a little every frame.
    if (g.cap < 60) return;
    const float hx = g.X(0.35f, 0.35f), hy = g.Y(0.35f, 0.35f, 52);
    const float turn = 0.35f + 0.2f * float(f);
    for (int32_t s = 0; s < 4; ++s) {
        const float t = turn + kPi * 0.5f * float(s);
        const float ex = hx + 42 * std::cos(t), ey = hy + 42 * std::sin(t);
        const float nx = -std::sin(t) * 6, ny = std::cos(t) * 6;
        const float xs[4] = {hx + 10 * std::cos(t), ex, ex + nx, hx + 10 * std::cos(t) + nx};
        const float ys[4] = {hy + 10 * std::sin(t), ey, ey + ny, hy + 10 * std::sin(t) + ny};
        FillPolygon(*g.p, xs, ys, 4, Colour(kLinen));
        for (int32_t k = 1; k < 4; ++k) {
            const float u = 10 + 8 * float(k);
            Line(*g.p, hx + u * std::cos(t), hy + u * std::sin(t), hx + u * std::cos(t) + nx, hy + u * std::sin(t) + ny, 1,
                 Colour(kWoodDark));
        }
        Line(*g.p, hx, hy, ex, ey, 2, Colour(kWoodDark));
    }
    FillEllipse(*g.p, hx, hy, 3.5f, 3.5f, Colour(kWoodDark));
}

// An open shed on posts with a lean-to roof, and what the camp keeps in front of it.
void Camp(G& g, const Mat& m, bool wood, uint32_t seed) {
    g.a0 = -0.8f, g.a1 = 0.2f, g.b0 = -0.8f, g.b1 = 0.7f, g.h = 32;
    Block(g, -0.8f, -0.65f, -0.8f, 0.7f, 0, 30, m.wall_l, m.wall_r, m.top);  // the back wall
    Texture(g, -0.8f, -0.65f, -0.8f, 0.7f, 0, 30, m, seed);
    for (const auto& [a, b] : {std::pair{0.15f, -0.8f}, std::pair{0.15f, 0.65f}, std::pair{-0.72f, 0.65f}}) {
        Block(g, a - 0.05f, a + 0.05f, b - 0.05f, b + 0.05f, 0, 26, kWoodDark, kWood, kWood);
    }
    if (wood) {  // a stack of logs
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t i = 0; i < 4 - row; ++i) {
                const float b = -0.55f + float(i) * 0.3f + float(row) * 0.15f;
                if (g.cap < float(row) * 7 + 7) continue;
                const float x0 = g.X(-0.55f, b), y0 = g.Y(-0.55f, b, 4 + float(row) * 7);
                const float x1 = g.X(0.05f, b), y1 = g.Y(0.05f, b, 4 + float(row) * 7);
                Line(*g.p, x0, y0, x1, y1, 7, Colour(kWood));
                FillEllipse(*g.p, x1, y1, 3.5f, 3.5f, Colour(kWoodLight));
                FillEllipse(*g.p, x1, y1, 1.2f, 1.2f, Colour(kWoodDark));
            }
        }
    } else {  // stone and gold heaps, and a cart
        for (int32_t i = 0; i < 7; ++i) {
            const uint32_t r = VariantHash(seed, uint32_t(i));
            const float a = -0.5f + Unit01(r) * 0.5f, b = -0.5f + Unit01(r >> 8) * 1.0f;
            if (g.cap < 8) continue;
            FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 4), 6, 4, Colour(i % 3 == 0 ? kGold : i % 2 ? kStone : kStoneLight));
        }
        if (g.cap >= 12) {
            const float x = g.X(0.55f, 0.2f), y = g.Y(0.55f, 0.2f, 0);
            FillRect(*g.p, x - 10, y - 12, x + 10, y - 5, Colour(kWood));
            FillEllipse(*g.p, x - 3, y - 14, 6, 3, Colour(kGold));
            FillEllipse(*g.p, x - 6, y - 4, 3.5f, 3.5f, Colour(kWoodDark));
            FillEllipse(*g.p, x + 6, y - 4, 3.5f, 3.5f, Colour(kWoodDark));
        }
    }
    if (g.cap >= 34) {
        Poly(g, {{-0.9f, -0.9f, 34}, {0.3f, -0.9f, 24}, {0.3f, 0.8f, 24}, {-0.9f, 0.8f, 34}}, Colour(m.roof_r));
        Courses(g, {0.3f, -0.9f, 24}, {0.3f, 0.8f, 24}, {-0.9f, -0.9f, 34}, {-0.9f, 0.8f, 34}, m.roof_line, 4);
        FaceB(g, 0.8f, -0.9f, 0.3f, 21, 24, Shade(4));
    }
    Flag(g, 0.15f, 0.65f, 26, 18);
    if (g.cap >= 14) {  // the camp's tool
        const float x = g.X(0.6f, -0.5f), y = g.Y(0.6f, -0.5f, 0);
        FillEllipse(*g.p, x, y - 3, 6, 3, Colour(kWood));
        Line(*g.p, x, y - 4, x + 5, y - 18, 2, Colour(kWoodDark));
        if (wood) FillRect(*g.p, x + 3, y - 20, x + 9, y - 15, Colour(kSteel));
        else Line(*g.p, x + 0, y - 18, x + 10, y - 16, 2, Colour(kSteel));
    }
}

void Market(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -0.8f, g.a1 = 0.8f, g.b0 = -0.8f, g.b1 = 0.8f, g.h = 30;
    const auto stall = [&](float a, float b) {
        for (const auto& [da, db] : {std::pair{-0.3f, -0.3f}, std::pair{0.3f, -0.3f}, std::pair{0.3f, 0.3f}, std::pair{-0.3f, 0.3f}}) {
            Block(g, a + da - 0.03f, a + da + 0.03f, b + db - 0.03f, b + db + 0.03f, 0, 22, kWoodDark, kWood, kWood);
        }
        Block(g, a - 0.28f, a + 0.28f, b + 0.05f, b + 0.3f, 0, 9, kWoodDark, kWood, kWoodLight);  // the counter
        for (int32_t i = 0; i < 3; ++i) {
            if (g.cap < 12) break;
            const uint8_t goods[3] = {kBerry, kGold, kLeaf};
            FillEllipse(*g.p, g.X(a - 0.15f + float(i) * 0.15f, b + 0.17f), g.Y(a, b + 0.17f, 11), 3, 2.5f, Colour(goods[i]));
        }
        if (g.cap < 28) return;
        for (int32_t s = 0; s < 4; ++s) {  // a striped awning
            const float t0 = -0.36f + float(s) * 0.18f, t1 = t0 + 0.18f;
            Poly(g, {{a + t0, b - 0.36f, 28}, {a + t1, b - 0.36f, 28}, {a + t1, b + 0.4f, 20}, {a + t0, b + 0.4f, 20}},
                 s % 2 ? Shade(4) : Colour(kLinen));
        }
    };
    stall(-1.35f, -1.35f);
    stall(1.35f, -1.35f);
    stall(-1.35f, 1.35f);
    Block(g, -0.8f, 0.8f, -0.8f, 0.8f, 0, 30, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.8f, 0.8f, -0.8f, 0.8f, 0, 30, m, seed);
    for (float c : {-0.4f, 0.4f}) {
        DoorB(g, 0.8f, c, 0.14f, 20);
        DoorA(g, 0.8f, c, 0.14f, 20);
    }
    Trim(g, -0.8f, 0.8f, -0.8f, 0.8f, 30);
    Hip(g, -0.8f, 0.8f, -0.8f, 0.8f, 30, 26, m, 0.1f);
    Flag(g, 0, 0, 56, 16);
    stall(1.35f, 1.35f);
    if (g.cap >= 10) {  // a well of coins
        FillEllipse(*g.p, g.X(1.0f, 1.9f), g.Y(1.0f, 1.9f, 4), 7, 4, Colour(kGoldDark));
        FillEllipse(*g.p, g.X(1.0f, 1.9f), g.Y(1.0f, 1.9f, 6), 5, 3, Colour(kGold));
    }
}

void Monastery(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat& w = age > 0 ? m : MatOf(0, 1, false);
    g.a0 = -1.2f, g.a1 = 0.6f, g.b0 = -0.55f, g.b1 = 0.55f, g.h = 36;
    Drum(g, -1.2f, 0, 24, 0, 30, w.wall_l, w.wall_r, w.wall_r, w.top);  // the apse
    Block(g, -1.2f, 0.6f, -0.55f, 0.55f, 0, 36, w.wall_l, w.wall_r, w.top);
    Texture(g, -1.2f, 0.6f, -0.55f, 0.55f, 0, 36, w, seed);
    for (float c : {-0.9f, -0.5f, -0.1f, 0.3f}) {  // tall pointed windows
        FaceB(g, 0.55f, c - 0.07f, c + 0.07f, 12, 28, Colour(kWindow));
        if (g.cap >= 32) Poly(g, {{c - 0.07f, 0.55f, 28}, {c + 0.07f, 0.55f, 28}, {c, 0.55f, 33}}, Colour(kWindow));
    }
    Trim(g, -1.2f, 0.6f, -0.55f, 0.55f, 36);
    Gable(g, -1.2f, 0.6f, -0.55f, 0.55f, 36, 26, true, m);
    // The bell tower with its spire and cross.
    const float t0 = 0.6f, t1 = 1.2f;
    Block(g, t0, t1, -0.3f, 0.3f, 0, 84, w.wall_l, w.wall_r, w.top);
    Texture(g, t0, t1, -0.3f, 0.3f, 0, 84, w, seed + 1);
    DoorA(g, t1, 0, 0.12f, 20);
    if (g.cap >= 24) Poly(g, {{t1, -0.12f, 20}, {t1, 0.12f, 20}, {t1, 0, 26}}, Colour(kWoodDark));
    FaceA(g, t1, -0.1f, 0.1f, 62, 76, Colour(kWindow));
    FaceB(g, 0.3f, 0.8f, 1.0f, 62, 76, Colour(kWindow));
    BannerA(g, t1, 0, 0.14f, 56);
    Hip(g, t0, t1, -0.3f, 0.3f, 84, 40, m, 0.04f);
    if (g.cap >= 124) {
        const float x = g.X(0.9f, 0), y = g.Y(0.9f, 0, 124);
        Line(*g.p, x, y, x, y - 14, 2, Colour(kGold));
        Line(*g.p, x - 5, y - 9, x + 5, y - 9, 2, Colour(kGold));
    }
}

void Dock(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.3f, g.a1 = 1.3f, g.b0 = -1.3f, g.b1 = 1.3f, g.h = 12;
    // Piles, the deck of planks, a shed at the back and a crane.
    for (float t = -1.3f; t <= 1.31f; t += 0.52f) {
        Block(g, t - 0.05f, t + 0.05f, 1.3f, 1.4f, -8, 8, kWoodDark, kWood, kWood);
        Block(g, 1.3f, 1.4f, t - 0.05f, t + 0.05f, -8, 8, kWoodDark, kWood, kWood);
    }
    Block(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 10, kWoodDark, kWood, kWoodLight);
    if (g.cap >= 10) {
        for (float t = -1.4f; t < 1.4f; t += 0.2f) Seg(g, {t, -1.4f, 10}, {t, 1.4f, 10}, 1, Colour(kWood));
    }
    Block(g, -1.3f, -0.2f, -1.3f, -0.3f, 10, 34, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.3f, -0.2f, -1.3f, -0.3f, 10, 34, m, seed);
    DoorA(g, -0.2f, -0.8f, 0.14f, 0);
    FaceA(g, -0.2f, -0.95f, -0.65f, 10, 28, Colour(kWindow));
    Trim(g, -1.3f, -0.2f, -1.3f, -0.3f, 34);
    Gable(g, -1.3f, -0.2f, -1.3f, -0.3f, 34, 18, true, m);
    Flag(g, -0.2f, -0.3f, 34, 22, 1);
    if (g.cap >= 70) {
        Seg(g, {0.9f, -0.9f, 10}, {0.9f, -0.9f, 74}, 3, Colour(kWoodDark));
        Seg(g, {0.9f, -0.9f, 72}, {0.9f, 0.7f, 60}, 2.5f, Colour(kWood));
        Seg(g, {0.9f, 0.7f, 60}, {0.9f, 0.7f, 28}, 1, Colour(kLinen));
        Block(g, 0.82f, 0.98f, 0.62f, 0.78f, 18, 28, kWoodDark, kWoodLight, kWoodLight);
    }
    for (int32_t i = 0; i < 3; ++i) {  // barrels
        const float a = 0.2f + float(i) * 0.25f, b = 0.9f;
        if (g.cap < 16) break;
        FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 16), 4, 6, Colour(kBrickDark));
        FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 21), 4, 2, Colour(kWood));
    }
}

// Towers: a square or round shaft, its top and its roof.
void Tower(G& g, Kind k, const Mat& m, int32_t age, uint32_t seed) {
    const Mat stone = age > 0 ? m : MatOf(0, 1, false);
    switch (k) {
    case Kind::Outpost: {
        g.a0 = -0.35f, g.a1 = 0.35f, g.b0 = -0.35f, g.b1 = 0.35f, g.h = 44;
        for (const auto& [a, b] : {std::pair{-0.3f, -0.3f}, std::pair{0.3f, -0.3f}, std::pair{-0.3f, 0.3f}, std::pair{0.3f, 0.3f}}) {
            Block(g, a - 0.04f, a + 0.04f, b - 0.04f, b + 0.04f, 0, 44, kWoodDark, kWood, kWood);
        }
        if (g.cap >= 30) {
            Seg(g, {-0.3f, 0.3f, 4}, {0.3f, 0.3f, 36}, 1.5f, Colour(kWoodDark));
            Seg(g, {0.3f, 0.3f, 4}, {0.3f, -0.3f, 36}, 1.5f, Colour(kWoodDark));
        }
        Block(g, -0.4f, 0.4f, -0.4f, 0.4f, 40, 45, kWoodDark, kWood, kWoodLight);
        if (g.cap >= 56) {
            for (float t : {-0.4f, 0.0f, 0.4f}) {
                Seg(g, {t, 0.4f, 45}, {t, 0.4f, 54}, 1.5f, Colour(kWoodDark));
                Seg(g, {0.4f, t, 45}, {0.4f, t, 54}, 1.5f, Colour(kWoodDark));
            }
            Seg(g, {-0.4f, 0.4f, 54}, {0.4f, 0.4f, 54}, 1.5f, Colour(kWood));
            Seg(g, {0.4f, 0.4f, 54}, {0.4f, -0.4f, 54}, 1.5f, Colour(kWood));
            FillEllipse(*g.p, g.X(0, 0), g.Y(0, 0, 52), 5, 6, Colour(kFire));
            FillEllipse(*g.p, g.X(0, 0), g.Y(0, 0, 53), 2.5f, 3.5f, Colour(kFlame));
        }
        if (age > 0) Hip(g, -0.4f, 0.4f, -0.4f, 0.4f, 62, 14, MatOf(0, 0, true), 0.04f);
        Flag(g, -0.4f, -0.4f, 45, 22);
        return;
    }
    case Kind::BombardTower: {
        g.a0 = -0.4f, g.a1 = 0.4f, g.b0 = -0.4f, g.b1 = 0.4f, g.h = 76;
        Drum(g, 0, 0, 30, 0, 76, stone.wall_l, stone.wall_r, stone.top, stone.top);
        if (g.cap >= 76) {
            const float x = g.X(0, 0), y = g.Y(0, 0, 0);
            for (float z = 10; z < 76; z += 9) Line(*g.p, x - 29, y - z + 8, x + 29, y - z + 8, 1, Colour(stone.mortar));
            for (float dx : {-14.0f, 6.0f}) {
                FillEllipse(*g.p, x + dx, y - 46, 4, 4, Colour(kSteelDark));
                FillEllipse(*g.p, x + dx, y - 46, 2, 2, Colour(kDark));
            }
            FillRect(*g.p, x - 5, y - 6, x + 5, y + 12, Colour(kWoodDark));
            for (int32_t i = 0; i < 9; ++i) {
                const float t = kPi * (0.1f + 0.8f * float(i) / 8);
                const float mx = x - 30 * std::cos(t), my = y - 76 + 15 * std::sin(t);
                FillRect(*g.p, mx - 3, my - 7, mx + 3, my, Colour(i % 2 ? stone.wall_r : stone.wall_l));
            }
            FillRect(*g.p, x - 28, y - 60, x + 28, y - 57, Shade(4));
        }
        if (age > 0) Cone(g, 0, 0, 32, 76, 26, kSlate, kSlateLight);  // later, a roof over the guns
        Flag(g, 0, 0, age > 0 ? 102 : 76, age > 0 ? 12 : 30);
        return;
    }
    default: break;
    }
    const float r = k == Kind::Keep ? 0.44f : k == Kind::GuardTower ? 0.38f : 0.32f;
    const float h = k == Kind::Keep ? 92 : k == Kind::GuardTower ? 84 : 70;
    g.a0 = -r, g.a1 = r, g.b0 = -r, g.b1 = r, g.h = h;
    Block(g, -r, r, -r, r, 0, h, stone.wall_l, stone.wall_r, stone.top);
    Texture(g, -r, r, -r, r, 0, h, stone, seed);
    DoorB(g, r, 0.0f, 0.1f, 16);
    for (float z : {36.0f, 60.0f}) {
        WindowB(g, r, 0.0f, 0.035f, z, z + 10);
        WindowA(g, r, 0.0f, 0.035f, z, z + 10);
    }
    if (k == Kind::WatchTower) {
        Block(g, -r - 0.08f, r + 0.08f, -r - 0.08f, r + 0.08f, h, h + 14, kWoodDark, kWood, kWood);  // a timber hoarding
        FaceB(g, r + 0.08f, -r, r, h + 4, h + 10, Colour(kWindow));
        FaceA(g, r + 0.08f, -r, r, h + 4, h + 10, Colour(kWindow));
        Hip(g, -r - 0.08f, r + 0.08f, -r - 0.08f, r + 0.08f, h + 14, 30, m.timber ? MatOf(0, 1, false) : m, 0.06f);
        Flag(g, 0, 0, h + 44, 14);
    } else {
        Trim(g, -r, r, -r, r, h - 4);
        Block(g, -r - 0.05f, r + 0.05f, -r - 0.05f, r + 0.05f, h, h + 4, stone.wall_l, stone.wall_r, stone.top);
        Merlons(g, -r - 0.05f, r + 0.05f, -r - 0.05f, r + 0.05f, h + 4, stone, 0.07f);
        if (k == Kind::GuardTower) {
            Cone(g, 0, 0, 22, h + 4, 34, m.timber ? kSlate : m.roof_l, m.timber ? kSlateLight : m.roof_r);
            Flag(g, 0, 0, h + 38, 12);
        } else {
            Block(g, -0.15f, 0.15f, -0.15f, 0.15f, h + 4, h + 24, stone.wall_l, stone.wall_r, stone.top);  // a turret
            Merlons(g, -0.15f, 0.15f, -0.15f, 0.15f, h + 24, stone, 0.05f);
            Flag(g, 0, 0, h + 30, 16);
            BannerB(g, r, 0, 0.12f, h - 10);
        }
    }
}

void Castle(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat w = age > 0 ? m : MatOf(0, 1, false);
    const Mat roof = m.timber ? MatOf(0, 1, false) : m;
    g.a0 = -1.6f, g.a1 = 1.6f, g.b0 = -1.6f, g.b1 = 1.6f, g.h = 46;
    const float wall = 46, th = 0.3f;
    const auto tower = [&](float a, float b) {
        Drum(g, a, b, 26, 0, 66, w.wall_l, w.wall_r, w.top, w.top);
        if (g.cap >= 66) {
            const float x = g.X(a, b), y = g.Y(a, b, 66);
            for (int32_t i = 0; i < 7; ++i) {
                const float t = kPi * (0.1f + 0.8f * float(i) / 6);
                const float mx = x - 26 * std::cos(t), my = y + 13 * std::sin(t);
                FillRect(*g.p, mx - 3, my - 6, mx + 3, my, Colour(i % 2 ? w.wall_r : w.wall_l));
            }
        }
        Cone(g, a, b, 28, 70, 34, roof.roof_l, roof.roof_r);
        Flag(g, a, b, 104, 12);
    };
    tower(-1.6f, -1.6f);
    Block(g, -1.6f, 1.6f, -1.6f, -1.6f + th, 0, wall, w.wall_l, w.wall_r, w.top);
    Block(g, -1.6f, -1.6f + th, -1.6f, 1.6f, 0, wall, w.wall_l, w.wall_r, w.top);
    tower(1.6f, -1.6f);
    tower(-1.6f, 1.6f);
    // The keep.
    Block(g, -0.7f, 0.7f, -0.7f, 0.7f, 0, 84, w.wall_l, w.wall_r, w.top);
    Texture(g, -0.7f, 0.7f, -0.7f, 0.7f, 0, 84, w, seed);
    for (float c : {-0.35f, 0.35f}) {
        WindowB(g, 0.7f, c, 0.04f, 56, 70);
        WindowA(g, 0.7f, c, 0.04f, 56, 70);
    }
    BannerB(g, 0.7f, 0, 0.16f, 80);
    BannerA(g, 0.7f, 0, 0.16f, 80);
    Merlons(g, -0.7f, 0.7f, -0.7f, 0.7f, 84, w, 0.1f);
    Flag(g, 0, 0, 90, 26, 1);
    // The front walls with the gatehouse.
    Block(g, 1.6f - th, 1.6f, -1.6f, 1.6f, 0, wall, w.wall_l, w.wall_r, w.top);
    Texture(g, 1.6f - th, 1.6f, -1.6f, 1.6f, 0, wall, w, seed + 1);
    Merlons(g, 1.6f - th, 1.6f, -1.6f, 1.6f, wall, w, 0.1f);
    Block(g, -1.6f, 1.6f, 1.6f - th, 1.6f, 0, wall, w.wall_l, w.wall_r, w.top);
    Texture(g, -1.6f, 1.6f, 1.6f - th, 1.6f, 0, wall, w, seed + 2);
    Merlons(g, -1.6f, 1.6f, 1.6f - th, 1.6f, wall, w, 0.1f);
    Block(g, -0.35f, 0.35f, 1.4f, 1.75f, 0, 58, w.wall_l, w.wall_r, w.top);
    Merlons(g, -0.35f, 0.35f, 1.4f, 1.75f, 58, w, 0.08f);
    FaceB(g, 1.75f, -0.18f, 0.18f, 0, 26, Colour(kWoodDark));
    if (g.cap >= 32) Poly(g, {{-0.18f, 1.75f, 26}, {0.18f, 1.75f, 26}, {0, 1.75f, 34}}, Colour(kWoodDark));
    for (float c : {-0.1f, 0.0f, 0.1f}) FaceB(g, 1.76f, c - 0.01f, c + 0.01f, 0, 26, Colour(kSteelDark));
    FaceB(g, 1.76f, -0.35f, 0.35f, 44, 48, Shade(4));
    tower(1.6f, 1.6f);
}

void CastleAnnex(G& g, const Mat& m, uint32_t seed) {
    (void)seed;
    g.a0 = -0.3f, g.a1 = 0.3f, g.b0 = -0.3f, g.b1 = 0.3f, g.h = 40;
    Drum(g, 0, 0, 16, 0, 40, m.wall_l, m.wall_r, m.top, m.top);
}

// One wall tile: arms toward all four neighbours, so that a line of tiles either way joins up.
void WallTile(G& g, Kind k, const Mat& m, int32_t age, uint32_t seed) {
    if (k == Kind::Palisade) {
        g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -0.5f, g.b1 = 0.5f, g.h = 40;
        std::vector<std::pair<float, float>> stakes;
        for (int32_t i = -2; i <= 2; ++i) {
            stakes.emplace_back(float(i) * 0.22f, 0.0f);
            if (i != 0) stakes.emplace_back(0.0f, float(i) * 0.22f);
        }
        std::sort(stakes.begin(), stakes.end(), [](auto x, auto y) { return x.first + x.second < y.first + y.second; });
        for (const auto& [a, b] : stakes) {
            const float tall = 36 + 5 * Unit01(VariantHash(seed, uint32_t(int32_t((a + b) * 100 + 500) * 7 + int32_t(a * 100))));
            if (g.cap < 4) continue;
            const float top = std::min(tall, g.cap);
            const float x = g.X(a, b), y = g.Y(a, b, 0);
            FillRect(*g.p, x - 5, y - top, x, y + 2, Colour(kWood));
            FillRect(*g.p, x, y - top, x + 5, y + 2, Colour(kWoodLight));
            if (top >= tall) {
                const float xs[3] = {x - 5, x + 5, x};
                const float ys[3] = {y - tall, y - tall, y - tall - 9};
                FillPolygon(*g.p, xs, ys, 3, Colour(kWoodLight));
                Line(*g.p, x - 5, y - tall, x, y - tall - 9, 1, Colour(kWood));
            }
            if (g.cap >= 24) FillRect(*g.p, x - 5, y - 24, x + 5, y - 21, Shade(3));  // the owner's lashing
            if (age > 0 && g.cap >= 12) FillRect(*g.p, x - 5, y - 11, x + 5, y - 8, Colour(kSteelDark));  // iron bands
        }
        return;
    }
    const float t = k == Kind::FortWall ? 0.22f : 0.17f, h = (k == Kind::FortWall ? 46.0f : 38.0f) + (age > 0 ? 6.0f : 0.0f);
    const Mat w = MatOf(0, 1, false);
    const Mat dark{kStoneDark, kStone, kStone, kSlate, kSlateLight, kDark, kMortar, false};
    const Mat& s = k == Kind::FortWall ? dark : w;
    (void)m;
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -t, g.b1 = t, g.h = h;
    const auto arm = [&](float a0, float a1, float b0, float b1) {
        Block(g, a0, a1, b0, b1, 0, h, s.wall_l, s.wall_r, s.top);
        Texture(g, a0, a1, b0, b1, 0, h, s, seed);
        Merlons(g, a0, a1, b0, b1, h, s, 0.08f);
    };
    arm(-t, t, -0.5f, -t);
    arm(-0.5f, 0.5f, -t, t);
    arm(-t, t, t, 0.5f);
    FaceB(g, 0.5f, -t, t, h - 8, h - 5, Shade(4));
    FaceA(g, 0.5f, -t, t, h - 8, h - 5, Shade(5));
}

void Gate(G& g, Kind k, const UnitLook& u, int32_t age, uint32_t seed) {
    const bool stone = k == Kind::StoneGate;
    // Names with B run along a; the others along b.
    const bool along_a = u.name.size() > 2 && u.name[2] == 'B';
    const bool along_a2 = u.name.rfind("GTSTB", 0) == 0;
    const bool a_axis = along_a || along_a2;
    const Mat w = stone ? MatOf(0, 1, false) : Mat{kWoodDark, kWood, kWoodLight, kWoodDark, kWood, kDark, kWoodDark, false};
    const float L = 1.9f, th = 0.22f, h = stone ? 40.0f : 36.0f, th2 = 0.42f;
    const float ht = (stone ? 58.0f : 50.0f) + (age > 0 ? 10.0f : 0.0f);  // later ages raise the gate towers
    const auto box = [&](float s0, float s1, float t0, float t1, float z0, float z1) {
        if (a_axis) {
            Block(g, s0, s1, t0, t1, z0, z1, w.wall_l, w.wall_r, w.top);
            Texture(g, s0, s1, t0, t1, z0, z1, w, seed);
        } else {
            Block(g, t0, t1, s0, s1, z0, z1, w.wall_l, w.wall_r, w.top);
            Texture(g, t0, t1, s0, s1, z0, z1, w, seed);
        }
    };
    const auto merlons = [&](float s0, float s1, float t0, float t1, float z) {
        if (a_axis) Merlons(g, s0, s1, t0, t1, z, w, 0.09f);
        else Merlons(g, t0, t1, s0, s1, z, w, 0.09f);
    };
    if (a_axis) g.a0 = -L, g.a1 = L, g.b0 = -th, g.b1 = th;
    else g.a0 = -th, g.a1 = th, g.b0 = -L, g.b1 = L;
    g.h = ht;
    box(-L, -0.9f, -th, th, 0, h);
    merlons(-L, -0.9f, -th, th, h);
    box(-0.9f, -0.45f, -th2, th2, 0, ht);
    merlons(-0.9f, -0.45f, -th2, th2, ht);
    box(-0.45f, 0.45f, -th, th, 26, h);  // over the gateway
    // The gateway's leaves of timber bound in iron.
    if (a_axis) {
        FaceB(g, th, -0.45f, 0.45f, 0, 26, Colour(kWood));
        for (float c : {-0.3f, 0.0f, 0.3f}) FaceB(g, th + 0.01f, c - 0.015f, c + 0.015f, 0, 26, Colour(kWoodDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 8, 10, Colour(kSteelDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 18, 20, Colour(kSteelDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 30, 34, Shade(4));
    } else {
        FaceA(g, th, -0.45f, 0.45f, 0, 26, Colour(kWood));
        for (float c : {-0.3f, 0.0f, 0.3f}) FaceA(g, th + 0.01f, c - 0.015f, c + 0.015f, 0, 26, Colour(kWoodDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 8, 10, Colour(kSteelDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 18, 20, Colour(kSteelDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 30, 34, Shade(4));
    }
    merlons(-0.45f, 0.45f, -th, th, h);
    box(0.45f, 0.9f, -th2, th2, 0, ht);
    merlons(0.45f, 0.9f, -th2, th2, ht);
    box(0.9f, L, -th, th, 0, h);
    merlons(0.9f, L, -th, th, h);
    if (a_axis) {
        Flag(g, -0.67f, 0, ht + 6, 14);
        Flag(g, 0.67f, 0, ht + 6, 14);
    } else {
        Flag(g, 0, -0.67f, ht + 6, 14);
        Flag(g, 0, 0.67f, ht + 6, 14);
    }
}

void GateLeaf(G& g) {
    g.a0 = -0.1f, g.a1 = 0.1f, g.b0 = -0.4f, g.b1 = 0.4f, g.h = 26;
    Block(g, -0.06f, 0.06f, -0.4f, 0.4f, 0, 26, kWoodDark, kWood, kWoodLight);
    FaceA(g, 0.07f, -0.4f, 0.4f, 8, 10, Colour(kSteelDark));
    FaceA(g, 0.07f, -0.4f, 0.4f, 18, 20, Colour(kSteelDark));
}

void Wonder(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat w = m.timber ? MatOf(1, 1, false) : m;
    g.a0 = -2.2f, g.a1 = 2.2f, g.b0 = -2.2f, g.b1 = 2.2f, g.h = 100;
    const int32_t steps = 4 + std::min(age, 2);
    float z = 0;
    for (int32_t s = 0; s < steps; ++s) {
        const float e = 2.2f - float(s) * 0.32f, rise = 18;
        Block(g, -e, e, -e, e, z, z + rise, w.wall_l, w.wall_r, w.top);
        Texture(g, -e, e, -e, e, z, z + rise, w, seed + uint32_t(s));
        FaceB(g, e, -0.25f, 0.25f, z, z + rise, Colour(w.top));  // the stair
        z += rise;
    }
    const float e = 2.2f - float(steps) * 0.32f;
    Block(g, -e * 0.7f, e * 0.7f, -e * 0.7f, e * 0.7f, z, z + 22, kStoneLight, kWhite, kWhite);
    for (float c = -e * 0.6f; c <= e * 0.6f; c += e * 0.4f) FaceB(g, e * 0.7f, c - 0.03f, c + 0.03f, z, z + 22, Colour(kStone));
    const Mat gold{kGoldDark, kGold, kGold, kGoldDark, kGold, kGoldDark, kGoldDark, false};
    Hip(g, -e * 0.7f, e * 0.7f, -e * 0.7f, e * 0.7f, z + 22, 24, gold, 0.08f);
    Flag(g, -e, e, z - 18, 20);
    Flag(g, e, -e, z - 18, 20);
    Flag(g, e, e, z - 18, 20);
}

void Farm(G& g, int32_t age, uint32_t seed) {
    g.a0 = -1.4f, g.a1 = 1.4f, g.b0 = -1.4f, g.b1 = 1.4f, g.h = 4;
    (void)seed;
    Poly(g, {{-1.45f, -1.45f, 0}, {1.45f, -1.45f, 0}, {1.45f, 1.45f, 0}, {-1.45f, 1.45f, 0}}, Colour(140));
    for (float t = -1.3f; t <= 1.31f; t += 0.2f) Seg(g, {t, -1.4f, 0}, {t, 1.4f, 0}, 1.5f, Colour(143));
    // Young shoots in the first age; later the fields stand ripe and a scarecrow keeps them.
    for (float t = -1.2f; t <= 1.21f; t += 0.2f) Seg(g, {t + 0.05f, -1.35f, 0}, {t + 0.05f, 1.35f, 0}, 1.5f, Colour(age > 0 ? kGold : kLeafLight));
    if (age > 0 && g.cap >= 24) {
        Seg(g, {0.3f, 0.2f, 0}, {0.3f, 0.2f, 24}, 1.5f, Colour(kWoodDark));
        Seg(g, {0.2f, 0.3f, 18}, {0.4f, 0.1f, 18}, 1.5f, Colour(kWoodDark));
        FillEllipse(*g.p, g.X(0.3f, 0.2f), g.Y(0.3f, 0.2f, 26), 3, 3, Colour(kThatch));
        FillRect(*g.p, g.X(0.3f, 0.2f) - 3, g.Y(0.3f, 0.2f, 18), g.X(0.3f, 0.2f) + 3, g.Y(0.3f, 0.2f, 10), Shade(4));
    }
    for (float t = -1.45f; t <= 1.46f; t += 0.58f) {
        Block(g, t - 0.03f, t + 0.03f, 1.42f, 1.48f, 0, 8, kWoodDark, kWood, kWood);
        Block(g, 1.42f, 1.48f, t - 0.03f, t + 0.03f, 0, 8, kWoodDark, kWood, kWood);
    }
    Flag(g, 1.45f, 1.45f, 0, 18);
}

void FishTrap(G& g, int32_t age, uint32_t seed) {
    g.a0 = -1.2f, g.a1 = 1.2f, g.b0 = -1.2f, g.b1 = 1.2f, g.h = 10;
    for (float t = -0.8f; t <= 0.81f; t += 0.2f) {  // the net across the pen
        const float w = std::sqrt(std::max(0.0f, 1.21f - t * t)) * 0.9f;
        Seg(g, {t, -w, 2}, {t, w, 2}, 1, Colour(kLinen));
        Seg(g, {-w, t, 2}, {w, t, 2}, 1, Colour(kLinen));
    }
    if (age > 0) {
        for (int32_t i = 0; i < 4; ++i) {
            const float t = kPi * 0.5f * float(i) + 0.4f;
            FillEllipse(*g.p, g.X(0.6f * std::cos(t), 0.6f * std::sin(t)), g.Y(0.6f * std::cos(t), 0.6f * std::sin(t), 3), 3, 2.5f, Shade(4));
        }
    }
    for (int32_t i = 0; i < 14; ++i) {
        const float t = 2 * kPi * float(i) / 14;
        const float a = 1.1f * std::cos(t), b = 1.1f * std::sin(t);
        const float a2 = 1.1f * std::cos(t + 2 * kPi / 14), b2 = 1.1f * std::sin(t + 2 * kPi / 14);
        Seg(g, {a, b, 6}, {a2, b2, 6}, 1, Colour(kLinen));
        Seg(g, {a, b, -2}, {a, b, 12 + 3 * Unit01(VariantHash(seed, uint32_t(i)))}, 3.5f, Colour(kWoodDark));
    }
    Flag(g, 1.1f, 0, 10, 14);
}

void Hall(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -0.8f, g.a1 = 0.8f, g.b0 = -0.7f, g.b1 = 0.7f, g.h = 30;
    Block(g, -0.8f, 0.8f, -0.7f, 0.7f, 0, 30, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.8f, 0.8f, -0.7f, 0.7f, 0, 30, m, seed);
    DoorB(g, 0.7f, 0.2f, 0.14f, 20);
    WindowA(g, 0.8f, 0.0f, 0.1f, 12, 20);
    Trim(g, -0.8f, 0.8f, -0.7f, 0.7f, 30);
    Gable(g, -0.8f, 0.8f, -0.7f, 0.7f, 30, 22, true, m);
    Flag(g, 0.8f, 0.7f, 30, 16);
}

bool Rustic(Kind k) {
    switch (k) {
    case Kind::Castle: case Kind::Keep: case Kind::GuardTower: case Kind::BombardTower: case Kind::StoneWall:
    case Kind::FortWall: case Kind::StoneGate: case Kind::Wonder: return false;
    default: return true;
    }
}

void Body(G& g, Kind k, const UnitLook& u, int32_t architecture, int32_t age, int32_t f, uint32_t seed) {
    const Mat m = MatOf(architecture, age, Rustic(k));
    switch (k) {
    case Kind::House: House(g, m, age, seed); break;
    case Kind::TownCentre: TownCentre(g, m, age, seed); break;
    case Kind::TcBack: TcBack(g, m, seed); break;
    case Kind::TcFront: TcFront(g); break;
    case Kind::Barracks: Barracks(g, m, age, seed); break;
    case Kind::Range: Range(g, m, seed); break;
    case Kind::Stable: Stable(g, m, seed); break;
    case Kind::Workshop: Workshop(g, m, seed); break;
    case Kind::Smith: Smith(g, m, f, seed); break;
    case Kind::University: University(g, m, age, seed); break;
    case Kind::Mill: Mill(g, m, f, seed); break;
    case Kind::Lumber: Camp(g, m, true, seed); break;
    case Kind::Mining: Camp(g, m, false, seed); break;
    case Kind::Market: Market(g, m, seed); break;
    case Kind::Monastery: Monastery(g, m, age, seed); break;
    case Kind::Dock: Dock(g, m, seed); break;
    case Kind::Outpost: case Kind::WatchTower: case Kind::GuardTower: case Kind::Keep: case Kind::BombardTower:
        Tower(g, k, m, age, seed);
        break;
    case Kind::Castle: Castle(g, m, age, seed); break;
    case Kind::CastleAnnex: CastleAnnex(g, MatOf(architecture, 1, false), seed); break;
    case Kind::Palisade: case Kind::StoneWall: case Kind::FortWall: WallTile(g, k, m, age, seed); break;
    case Kind::TimberGate: case Kind::StoneGate: Gate(g, k, u, age, seed); break;
    case Kind::GateLeaf: GateLeaf(g); break;
    case Kind::Wonder: Wonder(g, m, age, seed); break;
    case Kind::Farm: Farm(g, age, seed); break;
    case Kind::FishTrap: FishTrap(g, age, seed); break;
    case Kind::Hall: Hall(g, m, seed); break;
    }
    // From the second age on, stone buildings stand on a dressed plinth with an owner's band above it.
    if (age > 0 && (k == Kind::Castle || k == Kind::Keep || k == Kind::GuardTower || k == Kind::WatchTower)) {
        FaceB(g, g.b1 + 0.01f, g.a0, g.a1, 0, 6, Colour(kStoneDark));
        FaceA(g, g.a1 + 0.01f, g.b0, g.b1, 0, 6, Colour(kStone));
        FaceB(g, g.b1 + 0.01f, g.a0, g.a1, 6, 8, Shade(3));
        FaceA(g, g.a1 + 0.01f, g.b0, g.b1, 6, 8, Shade(5));
    }
}

bool HasPlot(Kind k) {
    switch (k) {
    case Kind::Palisade: case Kind::StoneWall: case Kind::FortWall: case Kind::GateLeaf: case Kind::Farm:
    case Kind::FishTrap: case Kind::Dock: case Kind::TcBack: case Kind::TcFront: case Kind::CastleAnnex:
    case Kind::TimberGate: case Kind::StoneGate:
        return false;
    default: return true;
    }
}

// Poles and planks round the main mass, up to the height reached.
void Scaffold(G& g, float top) {
    const float o = 0.08f;
    const P3 corners[3] = {{g.a0 - o, g.b1 + o, 0}, {g.a1 + o, g.b1 + o, 0}, {g.a1 + o, g.b0 - o, 0}};
    for (const P3& c : corners) Seg(g, c, {c.a, c.b, top + 8}, 2, Colour(kWoodLight));
    for (float z = 12; z <= top + 1; z += 14) {
        Seg(g, {g.a0 - o, g.b1 + o, z}, {g.a1 + o, g.b1 + o, z}, 2, Colour(kWood));
        Seg(g, {g.a1 + o, g.b1 + o, z}, {g.a1 + o, g.b0 - o, z}, 2, Colour(kWood));
    }
    Seg(g, {g.a0 - o, g.b1 + o, 0}, {g.a1 + o, g.b1 + o, std::min(top, 40.0f)}, 1.2f, Colour(kWoodLight));
}

// A heap of stones and beams on the plot, of size t (0..1).
void Heap(G& g, float t, uint32_t seed) {
    const float ea = (g.a1 - g.a0) * 0.5f, eb = (g.b1 - g.b0) * 0.5f;
    const float ca = (g.a0 + g.a1) * 0.5f, cb = (g.b0 + g.b1) * 0.5f;
    Poly(g, {{ca - ea, cb - eb, 0}, {ca + ea, cb - eb, 0}, {ca + ea, cb + eb, 0}, {ca - ea, cb + eb, 0}}, Colour(kStoneDark));
    const int32_t n = 10 + int32_t(26 * t);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t r = VariantHash(seed, uint32_t(i) + 77);
        const float a = ca + (Unit01(r) - 0.5f) * 2 * ea * 0.9f, b = cb + (Unit01(r >> 10) - 0.5f) * 2 * eb * 0.9f;
        const float rise = (1 - std::fabs(Unit01(r) - 0.5f) * 2) * (1 - std::fabs(Unit01(r >> 10) - 0.5f) * 2) * 16 * t;
        const float x = g.X(a, b), y = g.Y(a, b, rise);
        if (i % 5 == 0) {
            const float dir = Unit01(r >> 20) * kPi;
            Line(*g.p, x - 9 * std::cos(dir), y - 4 * std::sin(dir), x + 9 * std::cos(dir), y + 4 * std::sin(dir), 2.5f, Colour(kDark));
        } else {
            const uint8_t inks[3] = {kStone, kStoneLight, kStoneDark};
            FillEllipse(*g.p, x, y, 4 + 2 * Unit01(r >> 5), 3 + Unit01(r >> 7), Colour(inks[i % 3]));
        }
    }
}

void Flames(G& g, int32_t level, int32_t f, uint32_t seed) {
    for (int32_t i = 0; i < 2 * level; ++i) {
        const uint32_t r = VariantHash(seed, uint32_t(i));
        const float a = g.a0 + (g.a1 - g.a0) * (0.15f + 0.7f * Unit01(r));
        const float b = g.b0 + (g.b1 - g.b0) * (0.15f + 0.7f * Unit01(r >> 10));
        const float z = g.h * (0.3f + 0.6f * Unit01(r >> 20));
        const float x = g.X(a, b), y = g.Y(a, b, z);
        const float flick = 1 + 0.25f * std::sin(float(f + i) * 1.7f);
        FillEllipse(*g.p, x + 2, y - 15 * flick, 4, 3.5f, Colour(kGrey + 8));
        FillEllipse(*g.p, x - 1, y - 21 * flick, 3, 2.5f, Colour(kGrey + 10));
        FillEllipse(*g.p, x, y, 5 * flick, 9 * flick, Colour(kFire));
        FillEllipse(*g.p, x, y + 2, 2.5f, 5 * flick, Colour(kFlame));
    }
}

struct Frame {
    int32_t w, h, hx, hy;
};

Frame FrameOf(int32_t fp, Kind k, bool shadow) {
    const float hw = 48.0f * float(fp), hh = 24.0f * float(fp), tall = TallOf(k);
    const int32_t margin = 16, cast = shadow ? int32_t(tall * 0.9f) : 0;
    Frame r;
    r.w = int32_t(2 * hw) + 3 + 2 * margin + cast;
    r.h = int32_t(2 * hh + tall) + 24 + (shadow ? 0 : 0);
    r.hx = int32_t(hw) + 1 + margin + cast;
    r.hy = r.h - int32_t(hh) - 8;
    return r;
}

} // namespace

bool IsBuilding(Look look) {
    switch (look) {
    case Look::Building: case Look::Wall: case Look::Gate: case Look::Tower: case Look::Farm: case Look::Castle:
    case Look::Wonder: case Look::Dock: case Look::House:
        return true;
    default: return false;
    }
}

SlpPicture DrawBuilding(const UnitLook& u, BuildingSheet sheet, int32_t architecture, int32_t age, int32_t level,
                        int32_t f, int32_t frames, uint32_t seed) {
    const Kind k = KindOf(u);
    const int32_t fp = FootprintOf(u, k);
    const float e = float(fp) * 0.5f;
    const Frame fr = FrameOf(fp, k, sheet == BuildingSheet::Shadow);
    SlpPicture p = BlankPicture(fr.w, fr.h, fr.hx, fr.hy);
    G g{&p, float(fr.hx), float(fr.hy)};
    // A first pass on a scratch picture finds the main mass of the kind.
    {
        SlpPicture scratch = BlankPicture(1, 1, 0, 0);
        G probe{&scratch, 0, 0};
        Body(probe, k, u, architecture, age, 0, seed);
        g.a0 = probe.a0, g.a1 = probe.a1, g.b0 = probe.b0, g.b1 = probe.b1, g.h = probe.h;
    }
    const float progress = frames <= 1 ? 1.0f : float(f) / float(frames - 1);
    switch (sheet) {
    case BuildingSheet::Shadow: {
        // The shadow of the whole mass, cast to the left and back, away from the light.
        if (k == Kind::Farm || k == Kind::FishTrap) {
            // Flat: only the posts cast a shadow.
            FillEllipse(p, g.X(g.a1, g.a1) - 10, g.Y(g.a1, g.a1, 0) - 2, 10, 2.5f, ShadowInk());
            return p;
        }
        const float reach = std::min(g.h + 20, TallOf(k)) * 0.9f;
        const float dx = -reach, dy = -reach * 0.25f;
        const std::array<P3, 4> base = {P3{g.a0, g.b0, 0}, P3{g.a1, g.b0, 0}, P3{g.a1, g.b1, 0}, P3{g.a0, g.b1, 0}};
        std::vector<std::pair<float, float>> pts;
        for (const P3& q : base) {
            pts.emplace_back(g.X(q.a, q.b), g.Y(q.a, q.b, 0));
            pts.emplace_back(g.X(q.a, q.b) + dx, g.Y(q.a, q.b, 0) + dy);
        }
        // The convex hull (gift wrapping over at most eight points).
        std::sort(pts.begin(), pts.end());
        std::vector<std::pair<float, float>> hull;
        const auto cross = [](auto o, auto a, auto b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        for (int32_t pass = 0; pass < 2; ++pass) {
            const size_t start = hull.size();
            for (const auto& q : pts) {
                while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), q) <= 0) hull.pop_back();
                hull.push_back(q);
            }
            hull.pop_back();
            std::reverse(pts.begin(), pts.end());
        }
        std::vector<float> xs, ys;
        for (const auto& q : hull) xs.push_back(q.first), ys.push_back(q.second);
        FillPolygon(p, xs.data(), ys.data(), int32_t(xs.size()), ShadowInk());
        return p;
    }
    case BuildingSheet::Build: {
        // A staked plot, then walls rising in scaffolding, then the roof on its rafters.
        const float t = float(f + 1) / float(frames + 1);
        Plot(g, e * 0.95f);
        for (const P3 c : {P3{-e * 0.9f, -e * 0.9f, 0}, P3{e * 0.9f, -e * 0.9f, 0}, P3{e * 0.9f, e * 0.9f, 0}, P3{-e * 0.9f, e * 0.9f, 0}}) {
            Seg(g, c, {c.a, c.b, 10}, 2, Colour(kWoodLight));
        }
        Seg(g, {-e * 0.9f, e * 0.9f, 8}, {e * 0.9f, e * 0.9f, 8}, 1, Colour(kLinen));
        Seg(g, {e * 0.9f, e * 0.9f, 8}, {e * 0.9f, -e * 0.9f, 8}, 1, Colour(kLinen));
        const float top = t < 0.25f ? 3.0f : (g.h + 30) * (t - 0.15f) / 0.85f;
        g.cap = top;
        Body(g, k, u, architecture, age, 0, seed);
        Scaffold(g, std::min(top, g.h));
        for (int32_t i = 0; i < 3; ++i) {  // lumber and stone waiting on the plot
            const float a = -e * 0.75f + float(i) * 0.18f, b = e * 0.8f;
            Seg(g, {a, b - 0.4f, 2}, {a, b, 2}, 4, Colour(kWood));
        }
        FillEllipse(p, g.X(e * 0.8f, -e * 0.6f), g.Y(e * 0.8f, -e * 0.6f, 3), 6, 4, Colour(kStoneLight));
        FillEllipse(p, g.X(e * 0.75f, -e * 0.45f), g.Y(e * 0.75f, -e * 0.45f, 3), 5, 3, Colour(kStone));
        return p;
    }
    case BuildingSheet::Rubble: {
        // It sinks into its rubble over the frames, in a cloud of dust.
        g.cap = (g.h + 40) * (1 - progress) * (1 - progress);
        Heap(g, 0.3f + 0.7f * progress, seed);
        if (progress < 0.99f) {
            Body(g, k, u, architecture, 0, 0, seed);
            const float x = g.X((g.a0 + g.a1) / 2, (g.b0 + g.b1) / 2), y = g.Y((g.a0 + g.a1) / 2, (g.b0 + g.b1) / 2, 0);
            const float d = 1 - progress;
            FillEllipse(p, x - 10, y - 6, (g.a1 - g.a0) * 30 * d + 4, 10 * d + 3, Colour(kGrey + 9));
            FillEllipse(p, x + 12, y - 12, (g.a1 - g.a0) * 22 * d + 3, 8 * d + 2, Colour(kGrey + 11));
            Heap(g, 0.5f * progress, seed + 5);
        }
        return p;
    }
    case BuildingSheet::Damage: Flames(g, level, f, seed); return p;
    case BuildingSheet::Body: break;
    }
    if (HasPlot(k)) Plot(g, e * 0.95f);
    Body(g, k, u, architecture, age, f, seed);
    return p;
}

} // namespace Samples
