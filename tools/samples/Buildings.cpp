/*
 * Draws one frame of a building's body, construction, damage, rubble or shadow sheet. DrawBuilding
 * sorts the look and name into a Kind, sizes the picture from that kind's footprint and height,
 * and runs Body once on a throwaway picture to learn the main mass. That mass, kept in G, steers
 * the scaffolding, flames, heap and shadow, so the probe has to come before them. G also carries
 * the height cap, with which construction and rubble frames cut the same drawing short instead of
 * needing drawings of their own. Scattered stones and fires are placed by hashes of the seed, so
 * they keep their places from frame to frame.
 */
#include "tools/samples/Buildings.h"

#include "tools/samples/BuildingKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Samples {

namespace {

using namespace BuildingKit;

// The look decides first; the name refines it or, for a look with no case of its own, picks the
// kind through the prefix table. A castle annex is therefore found only under such a look, since
// Look::Castle returns before the table is read. A name that nothing matches ends as a Hall.
Kind KindOf(const UnitLook& u) {
    const std::string& n = u.name;
    const auto starts = [&](const char* s) { return n.rfind(s, 0) == 0; };
    switch (u.look) {
    case Look::Farm: return starts("FTRAP") ? Kind::FishTrap : Kind::Farm;
    case Look::Wall: return starts("WALL2") ? Kind::StoneWall : starts("FWALL") ? Kind::FortWall : Kind::Palisade;
    case Look::Gate:
        if (starts("GTLEAF")) return Kind::GateLeaf;
        // Unlike the prefixes, ST counts anywhere in the name. The leaf has to be ruled out first,
        // because it would otherwise end up as one of the two whole gates.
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
    // The first match wins, so a longer prefix must stand before a shorter one it begins with:
    // with RTWC on top, RTWCBACK and RTWCFRNT would both come out as a whole TownCentre.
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
    // A footprint given by the look wins but is held to 6 tiles, which bounds the picture's size.
    // Zero or less falls back to the kind's own width.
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
    // FrameOf leaves this much room above the footprint and the shadow's reach is capped by it, so
    // a kind drawn well above its number here would lose its top. Raise the number along with the
    // drawing.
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

bool Rustic(Kind k) {
    switch (k) {
    case Kind::Castle: case Kind::Keep: case Kind::GuardTower: case Kind::BombardTower: case Kind::StoneWall:
    case Kind::FortWall: case Kind::StoneGate: case Kind::Wonder: return false;
    default: return true;
    }
}

// Serves the probe, the finished building, its construction and its collapse alike, so a change to
// a kind shows in all of them. Only the smith and the mill receive f; the other kinds look the
// same in every body frame.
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
    // The annex takes the materials of age 1 whatever age is asked for, so it looks alike in every
    // age.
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
        // These strips come after the switch so that they cover the foot of walls already drawn,
        // and the 0.01 tile sets them just in front of the two faces.
        FaceB(g, g.b1 + 0.01f, g.a0, g.a1, 0, 6, Colour(kStoneDark));
        FaceA(g, g.a1 + 0.01f, g.b0, g.b1, 0, 6, Colour(kStone));
        FaceB(g, g.b1 + 0.01f, g.a0, g.a1, 6, 8, Shade(3));
        FaceA(g, g.a1 + 0.01f, g.b0, g.b1, 6, 8, Shade(5));
    }
}

// Asked for the Body sheet only. The Build sheet lays a plot under every kind, so a wall or a dock
// has one while it is being built and loses it once finished.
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
    // The left, front and right corners, in that order. The back corner at (a0, b0) gets no pole
    // because the mass hides it.
    const P3 corners[3] = {{g.a0 - o, g.b1 + o, 0}, {g.a1 + o, g.b1 + o, 0}, {g.a1 + o, g.b0 - o, 0}};
    for (const P3& c : corners) Seg(g, c, {c.a, c.b, top + 8}, 2, Colour(kWoodLight));
    // The extra 1 admits a plank up to a pixel above the top: a top of 39.5 gets planks at 12, 26
    // and 40.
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
    // The count grows from 17 pieces at t = 0.3 to 36 at t = 1. A piece's place depends only on
    // seed and i, so a larger t lifts the earlier pieces and adds new ones instead of reshuffling
    // the heap between frames.
    const int32_t n = 10 + int32_t(26 * t);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t r = VariantHash(seed, uint32_t(i) + 77);
        const float a = ca + (Unit01(r) - 0.5f) * 2 * ea * 0.9f, b = cb + (Unit01(r >> 10) - 0.5f) * 2 * eb * 0.9f;
        // Uses the same two random numbers as a and b, so height follows position: a piece in the
        // middle rises the full 16 * t pixels, while one at the rim stays on the ground.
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
    // Each level adds two fires. f enters the flicker but not the hash, so the fires stay put
    // across frames and a higher level keeps those of the lower one. Their size swings between
    // 0.75 and 1.25, with i shifting the phase so that they do not pulse together.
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

// Sizes the picture and sets its anchor, the footprint's centre on the ground. A house of 2 tiles
// gets 96 + 84 + 24 = 204 rows with the anchor at row 204 - 48 - 8 = 148, leaving room for the
// front half of the footprint below it and for the back half and the walls above. A shadow falls
// to the left, so its 75 extra columns also move the anchor from 113 to 188.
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
        // Frame 0, no cap and the real seed give the same mass for each frame of a sheet, so
        // scaffolding, flames and shadow do not shift while it plays.
        Body(probe, k, u, architecture, age, 0, seed);
        g.a0 = probe.a0, g.a1 = probe.a1, g.b0 = probe.b0, g.b1 = probe.b1, g.h = probe.h;
    }
    // A single frame counts as the end of the animation, which also avoids a division by zero: a
    // rubble sheet of one frame shows just the finished heap.
    const float progress = frames <= 1 ? 1.0f : float(f) / float(frames - 1);
    switch (sheet) {
    case BuildingSheet::Shadow: {
        // The shadow of the whole mass, cast to the left and back, away from the light.
        if (k == Kind::Farm || k == Kind::FishTrap) {
            // Flat: only the posts cast a shadow.
            FillEllipse(p, g.X(g.a1, g.a1) - 10, g.Y(g.a1, g.a1, 0) - 2, 10, 2.5f, ShadowInk());
            return p;
        }
        // FrameOf widens a shadow picture by TallOf(k) * 0.9, so the same limit here keeps the
        // shadow within its left edge. A house with a mass 40 high casts 60 * 0.9 = 54 pixels left
        // and 13.5 up.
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
        // Each pass walks the sorted points and drops those that do not turn outward, which makes
        // one half of the outline; the reversal sends the second pass back the other way. start
        // keeps a pass from eating into the half before it, and the last point of each half is
        // popped because the other half begins with it.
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
        // t never reaches 0 or 1: nine frames run from 0.1 to 0.9. Below a quarter only a 3 pixel
        // footing shows, then the cap climbs past the main mass to let the roof in. With h = 50, t
        // = 0.3 gives 80 * 0.15 / 0.85 = 14 pixels and t = 0.9 gives 71.
        const float top = t < 0.25f ? 3.0f : (g.h + 30) * (t - 0.15f) / 0.85f;
        // Set only now, because the stakes and cords above stand 10 and 8 pixels high and would
        // exceed the lowest cap of 3.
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
        // The cap falls with the square of what is left: with h = 60, five frames give 100, 56,
        // 25, 6 and 0. The last frame therefore skips the body and its dust and keeps only the
        // heap. Before that, a second heap from another seed goes over the foot of the sinking
        // walls.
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
    // Only the flames are drawn, on a blank picture with the same size and anchor as the body's,
    // so that the sheet can be laid over it.
    case BuildingSheet::Damage: Flames(g, level, f, seed); return p;
    case BuildingSheet::Body: break;
    }
    if (HasPlot(k)) Plot(g, e * 0.95f);
    Body(g, k, u, architecture, age, f, seed);
    return p;
}

} // namespace Samples
