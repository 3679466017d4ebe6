/*
 * Paints the defensive buildings, the wonder, farms, fish traps and a hall as stacked solids, one
 * function per building. Each function first fills in the extents and height on g, then paints
 * from the far corner (low a and b) to the near one (high a and b), because later paint covers
 * earlier paint. Order therefore stands in for a depth test, and moving a call changes what hides
 * what. Shapes painted straight onto the picture compare their height with g.cap first, so a low
 * cap leaves them out. Age switches materials, roofs and heights, and seed varies surface patterns
 * and stake heights.
 */
#include "tools/samples/BuildingKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Samples::BuildingKit {

// Towers: a square or round shaft, its top and its roof.
void Tower(G& g, Kind k, const Mat& m, int32_t age, uint32_t seed) {
    // In the first age the shaft ignores the given material and takes the fixed stone one. The
    // roofs further down still read m, so walls and roof can differ.
    const Mat stone = age > 0 ? m : MatOf(0, 1, false);
    switch (k) {
    case Kind::Outpost: {
        g.a0 = -0.35f, g.a1 = 0.35f, g.b0 = -0.35f, g.b1 = 0.35f, g.h = 44;
        // The far leg comes first and the near leg (0.3, 0.3) last, so nearer legs overlap farther
        // ones.
        for (const auto& [a, b] : {std::pair{-0.3f, -0.3f}, std::pair{0.3f, -0.3f}, std::pair{-0.3f, 0.3f}, std::pair{0.3f, 0.3f}}) {
            Block(g, a - 0.04f, a + 0.04f, b - 0.04f, b + 0.04f, 0, 44, kWoodDark, kWood, kWood);
        }
        // The two braces share the foot of the near corner region, on the b = 0.3 and a = 0.3
        // sides, which are the two sides facing the viewer.
        if (g.cap >= 30) {
            Seg(g, {-0.3f, 0.3f, 4}, {0.3f, 0.3f, 36}, 1.5f, Colour(kWoodDark));
            Seg(g, {0.3f, 0.3f, 4}, {0.3f, -0.3f, 36}, 1.5f, Colour(kWoodDark));
        }
        Block(g, -0.4f, 0.4f, -0.4f, 0.4f, 40, 45, kWoodDark, kWood, kWoodLight);
        if (g.cap >= 56) {
            // Rail posts stand along the two near edges only. At t = 0.4 both calls land on the
            // corner (0.4, 0.4), which paints the same post twice.
            for (float t : {-0.4f, 0.0f, 0.4f}) {
                Seg(g, {t, 0.4f, 45}, {t, 0.4f, 54}, 1.5f, Colour(kWoodDark));
                Seg(g, {0.4f, t, 45}, {0.4f, t, 54}, 1.5f, Colour(kWoodDark));
            }
            Seg(g, {-0.4f, 0.4f, 54}, {0.4f, 0.4f, 54}, 1.5f, Colour(kWood));
            Seg(g, {0.4f, 0.4f, 54}, {0.4f, -0.4f, 54}, 1.5f, Colour(kWood));
            FillEllipse(*g.p, g.X(0, 0), g.Y(0, 0, 52), 5, 6, Colour(kFire));
            FillEllipse(*g.p, g.X(0, 0), g.Y(0, 0, 53), 2.5f, 3.5f, Colour(kFlame));
        }
        // The roof starts at 62, clear of the rail at 54 and of the fire, whose ellipse centred at
        // 52 with radius 6 ends at 58.
        if (age > 0) Hip(g, -0.4f, 0.4f, -0.4f, 0.4f, 62, 14, MatOf(0, 0, true), 0.04f);
        Flag(g, -0.4f, -0.4f, 45, 22);
        return;
    }
    case Kind::BombardTower: {
        g.a0 = -0.4f, g.a1 = 0.4f, g.b0 = -0.4f, g.b1 = 0.4f, g.h = 76;
        Drum(g, 0, 0, 30, 0, 76, stone.wall_l, stone.wall_r, stone.top, stone.top);
        // The trim below is placed in pixels from the centre of the base, not through the solid
        // helpers, so one test against the full height of 76 covers it all. A lower cap leaves a
        // bare drum.
        if (g.cap >= 76) {
            const float x = g.X(0, 0), y = g.Y(0, 0, 0);
            // Eight mortar lines, from z = 10 to z = 73. They reach 29 pixels to each side, one
            // short of the drum's radius of 30, so they stay inside its outline.
            for (float z = 10; z < 76; z += 9) Line(*g.p, x - 29, y - z + 8, x + 29, y - z + 8, 1, Colour(stone.mortar));
            for (float dx : {-14.0f, 6.0f}) {
                FillEllipse(*g.p, x + dx, y - 46, 4, 4, Colour(kSteelDark));
                FillEllipse(*g.p, x + dx, y - 46, 2, 2, Colour(kDark));
            }
            // The door runs below the centre line of the base, since the near rim of the round
            // foot lies up to 15 pixels lower on the picture.
            FillRect(*g.p, x - 5, y - 6, x + 5, y + 12, Colour(kWoodDark));
            for (int32_t i = 0; i < 9; ++i) {
                // The nine blocks follow only the near half of the rim, from 0.1 pi to 0.9 pi. For
                // i = 4 the angle is pi / 2, so the block stands at x and y - 61, the lowest point
                // of the rim. The ends sit about 28.5 pixels to the left and right.
                const float t = kPi * (0.1f + 0.8f * float(i) / 8);
                const float mx = x - 30 * std::cos(t), my = y - 76 + 15 * std::sin(t);
                FillRect(*g.p, mx - 3, my - 7, mx + 3, my, Colour(i % 2 ? stone.wall_r : stone.wall_l));
            }
            FillRect(*g.p, x - 28, y - 60, x + 28, y - 57, Shade(4));
        }
        if (age > 0) Cone(g, 0, 0, 32, 76, 26, kSlate, kSlateLight);  // later, a roof over the guns
        // With a roof the flag stands on the cone's tip, 76 + 26 = 102. Without one it stands on
        // the platform at 76 and gets a longer pole.
        Flag(g, 0, 0, age > 0 ? 102 : 76, age > 0 ? 12 : 30);
        return;
    }
    // The square towers leave the switch here and share the shaft below. A kind not named there
    // would take the smallest shaft and the keep's turreted top.
    default: break;
    }
    // Half-width and height grow together: 0.32 and 70 for the watch tower, 0.38 and 84 for the
    // guard tower, 0.44 and 92 for the keep.
    const float r = k == Kind::Keep ? 0.44f : k == Kind::GuardTower ? 0.38f : 0.32f;
    const float h = k == Kind::Keep ? 92 : k == Kind::GuardTower ? 84 : 70;
    g.a0 = -r, g.a1 = r, g.b0 = -r, g.b1 = r, g.h = h;
    Block(g, -r, r, -r, r, 0, h, stone.wall_l, stone.wall_r, stone.top);
    Texture(g, -r, r, -r, r, 0, h, stone, seed);
    DoorB(g, r, 0.0f, 0.1f, 16);
    // The upper windows end at 70, exactly the height of the lowest shaft, so a shorter tower or a
    // higher window would put them above the wall.
    for (float z : {36.0f, 60.0f}) {
        WindowB(g, r, 0.0f, 0.035f, z, z + 10);
        WindowA(g, r, 0.0f, 0.035f, z, z + 10);
    }
    if (k == Kind::WatchTower) {
        Block(g, -r - 0.08f, r + 0.08f, -r - 0.08f, r + 0.08f, h, h + 14, kWoodDark, kWood, kWood);  // a timber hoarding
        // The slits lie on the hoarding's faces, 0.08 out from the shaft, so their plane must
        // change together with the overhang.
        FaceB(g, r + 0.08f, -r, r, h + 4, h + 10, Colour(kWindow));
        FaceA(g, r + 0.08f, -r, r, h + 4, h + 10, Colour(kWindow));
        // A timber material is swapped for the fixed one here. The tip is at h + 14 + 30 = h + 44,
        // which is the flag's foot below.
        Hip(g, -r - 0.08f, r + 0.08f, -r - 0.08f, r + 0.08f, h + 14, 30, m.timber ? MatOf(0, 1, false) : m, 0.06f);
        Flag(g, 0, 0, h + 44, 14);
    } else {
        Trim(g, -r, r, -r, r, h - 4);
        // A lip 0.05 wider than the shaft carries the battlements. Its top at h + 4 is the base
        // for everything that follows in this branch.
        Block(g, -r - 0.05f, r + 0.05f, -r - 0.05f, r + 0.05f, h, h + 4, stone.wall_l, stone.wall_r, stone.top);
        Merlons(g, -r - 0.05f, r + 0.05f, -r - 0.05f, r + 0.05f, h + 4, stone, 0.07f);
        if (k == Kind::GuardTower) {
            // The cone goes over the merlons just painted and tapers to h + 4 + 34 = h + 38, where
            // the flag stands. Timber buildings get slate instead of their own roof colours.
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

// Builds the castle strictly from back to front: far tower, far walls, side towers, keep, near
// walls with the gatehouse, near tower. Walls and roofs choose their materials separately, as the
// first age forces stone walls while a timber material only replaces the roof.
void Castle(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat w = age > 0 ? m : MatOf(0, 1, false);
    const Mat roof = m.timber ? MatOf(0, 1, false) : m;
    g.a0 = -1.6f, g.a1 = 1.6f, g.b0 = -1.6f, g.b1 = 1.6f, g.h = 46;
    const float wall = 46, th = 0.3f;
    // One corner tower, called four times at different depths. The rim blocks need a cap of 66,
    // the height of the drum. The cone runs from 70 to 104, and the flag starts at its tip.
    const auto tower = [&](float a, float b) {
        Drum(g, a, b, 26, 0, 66, w.wall_l, w.wall_r, w.top, w.top);
        if (g.cap >= 66) {
            const float x = g.X(a, b), y = g.Y(a, b, 66);
            for (int32_t i = 0; i < 7; ++i) {
                // Seven blocks along the near half of the rim. The 13 beside the 26 flattens the
                // circle to half its height, matching the slanted view.
                const float t = kPi * (0.1f + 0.8f * float(i) / 6);
                const float mx = x - 26 * std::cos(t), my = y + 13 * std::sin(t);
                FillRect(*g.p, mx - 3, my - 6, mx + 3, my, Colour(i % 2 ? w.wall_r : w.wall_l));
            }
        }
        Cone(g, a, b, 28, 70, 34, roof.roof_l, roof.roof_r);
        Flag(g, a, b, 104, 12);
    };
    // The far corner must come before the two far walls, whose ends meet in it, and all three
    // before the keep that stands in front of them.
    tower(-1.6f, -1.6f);
    Block(g, -1.6f, 1.6f, -1.6f, -1.6f + th, 0, wall, w.wall_l, w.wall_r, w.top);
    Block(g, -1.6f, -1.6f + th, -1.6f, 1.6f, 0, wall, w.wall_l, w.wall_r, w.top);
    tower(1.6f, -1.6f);
    tower(-1.6f, 1.6f);
    // The keep.
    Block(g, -0.7f, 0.7f, -0.7f, 0.7f, 0, 84, w.wall_l, w.wall_r, w.top);
    // The keep uses the plain seed and the two near walls use seed + 1 and seed + 2, so the three
    // textures do not start from the same value.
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
    // The gatehouse steps out from the wall face at 1.6 to 1.75. The gate, its arch and its bars
    // must use planes at or beyond 1.75 to lie on its front.
    Block(g, -0.35f, 0.35f, 1.4f, 1.75f, 0, 58, w.wall_l, w.wall_r, w.top);
    Merlons(g, -0.35f, 0.35f, 1.4f, 1.75f, 58, w, 0.08f);
    FaceB(g, 1.75f, -0.18f, 0.18f, 0, 26, Colour(kWoodDark));
    if (g.cap >= 32) Poly(g, {{-0.18f, 1.75f, 26}, {0.18f, 1.75f, 26}, {0, 1.75f, 34}}, Colour(kWoodDark));
    // The bars use plane 1.76, a hair in front of the gate at 1.75, and are painted after it.
    for (float c : {-0.1f, 0.0f, 0.1f}) FaceB(g, 1.76f, c - 0.01f, c + 0.01f, 0, 26, Colour(kSteelDark));
    FaceB(g, 1.76f, -0.35f, 0.35f, 44, 48, Shade(4));
    // The nearest tower comes last because it covers the corner where both near walls end.
    tower(1.6f, 1.6f);
}

// A single plain drum. It takes no age, so it shows the given material as it is, without the
// first-age switch to stone that the castle makes.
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
        // Five stakes run along a and four along b, as the shared middle one is added once. The
        // outermost sit at 0.44, so the next tile's first stake at 0.56 follows after a gap of
        // 0.12.
        for (int32_t i = -2; i <= 2; ++i) {
            stakes.emplace_back(float(i) * 0.22f, 0.0f);
            if (i != 0) stakes.emplace_back(0.0f, float(i) * 0.22f);
        }
        // A greater a + b is nearer to the viewer, so sorting by the sum makes each nearer stake
        // overlap the farther ones.
        std::sort(stakes.begin(), stakes.end(), [](auto x, auto y) { return x.first + x.second < y.first + y.second; });
        for (const auto& [a, b] : stakes) {
            // The height is 36 plus up to about 5, hashed from the seed and the position. Both a +
            // b and a go into the key, because (0.22, 0) and (0, 0.22) have the same sum. Adding
            // 500 keeps the key positive for stakes at negative positions.
            const float tall = 36 + 5 * Unit01(VariantHash(seed, uint32_t(int32_t((a + b) * 100 + 500) * 7 + int32_t(a * 100))));
            if (g.cap < 4) continue;
            // A stake is cut off at the cap and gets its point only once it has its full height.
            // With a cap of 20 and a height of 38 it shows 20 units of flat-topped wood, no
            // lashing, and in later ages the iron band.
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
    // Walls have fixed palettes, dark for the fort wall and plain stone otherwise, and the given
    // material is not used. The reference s points at one of these two locals, and arm reads it.
    const Mat dark{kStoneDark, kStone, kStone, kSlate, kSlateLight, kDark, kMortar, false};
    const Mat& s = k == Kind::FortWall ? dark : w;
    (void)m;
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -t, g.b1 = t, g.h = h;
    const auto arm = [&](float a0, float a1, float b0, float b1) {
        Block(g, a0, a1, b0, b1, 0, h, s.wall_l, s.wall_r, s.top);
        Texture(g, a0, a1, b0, b1, 0, h, s, seed);
        Merlons(g, a0, a1, b0, b1, h, s, 0.08f);
    };
    // Far arm, the full run along a, then the near arm. The short arms stop at the edge of the
    // long one, so the pieces meet without overlapping and the nearest is on top.
    arm(-t, t, -0.5f, -t);
    arm(-0.5f, 0.5f, -t, t);
    arm(-t, t, t, 0.5f);
    // Owner stripes on the two near end faces, in neighbouring shades so that the two sides stay
    // distinct.
    FaceB(g, 0.5f, -t, t, h - 8, h - 5, Shade(4));
    FaceA(g, 0.5f, -t, t, h - 8, h - 5, Shade(5));
}

// Builds the gate once in terms of s along the wall and t across it, and the helpers below map
// these to a and b. The parts run from low s to high s, which is back to front on either axis.
void Gate(G& g, Kind k, const UnitLook& u, int32_t age, uint32_t seed) {
    const bool stone = k == Kind::StoneGate;
    // Names with B run along a; the others along b.
    const bool along_a = u.name.size() > 2 && u.name[2] == 'B';
    // A name starting with GTSTB has S as its third letter, so the test above misses it and this
    // prefix test catches it.
    const bool along_a2 = u.name.rfind("GTSTB", 0) == 0;
    const bool a_axis = along_a || along_a2;
    const Mat w = stone ? MatOf(0, 1, false) : Mat{kWoodDark, kWood, kWoodLight, kWoodDark, kWood, kDark, kWoodDark, false};
    const float L = 1.9f, th = 0.22f, h = stone ? 40.0f : 36.0f, th2 = 0.42f;
    const float ht = (stone ? 58.0f : 50.0f) + (age > 0 ? 10.0f : 0.0f);  // later ages raise the gate towers
    // Swaps the two pairs of bounds when the gate runs along b, so callers never need to know the
    // direction. The merlons helper must swap in the same way or the battlements would leave the
    // walls.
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
    // The beam begins at 26, the height of the leaves, so the opening is exactly filled by them.
    box(-0.45f, 0.45f, -th, th, 26, h);  // over the gateway
    // The gateway's leaves of timber bound in iron.
    if (a_axis) {
        // The boards lie on the wall's near face and the iron and seams 0.01 in front. The owner's
        // band at 30 to 34 is on the beam, above the leaves.
        FaceB(g, th, -0.45f, 0.45f, 0, 26, Colour(kWood));
        for (float c : {-0.3f, 0.0f, 0.3f}) FaceB(g, th + 0.01f, c - 0.015f, c + 0.015f, 0, 26, Colour(kWoodDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 8, 10, Colour(kSteelDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 18, 20, Colour(kSteelDark));
        FaceB(g, th + 0.01f, -0.45f, 0.45f, 30, 34, Shade(4));
    } else {
        // The same leaves for a gate along b, on the face that looks toward a. Any change to the
        // measures above belongs here too.
        FaceA(g, th, -0.45f, 0.45f, 0, 26, Colour(kWood));
        for (float c : {-0.3f, 0.0f, 0.3f}) FaceA(g, th + 0.01f, c - 0.015f, c + 0.015f, 0, 26, Colour(kWoodDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 8, 10, Colour(kSteelDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 18, 20, Colour(kSteelDark));
        FaceA(g, th + 0.01f, -0.45f, 0.45f, 30, 34, Shade(4));
    }
    merlons(-0.45f, 0.45f, -th, th, h);
    // The near tower is deeper than the wall, 0.42 against 0.22, so it is painted after the leaves
    // that it may overlap.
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

// One separate leaf, 26 high like the gate's opening, with its iron bands at the same heights as
// on the closed gate. The bands sit at 0.07, just outside the face at 0.06.
void GateLeaf(G& g) {
    g.a0 = -0.1f, g.a1 = 0.1f, g.b0 = -0.4f, g.b1 = 0.4f, g.h = 26;
    Block(g, -0.06f, 0.06f, -0.4f, 0.4f, 0, 26, kWoodDark, kWood, kWoodLight);
    FaceA(g, 0.07f, -0.4f, 0.4f, 8, 10, Colour(kSteelDark));
    FaceA(g, 0.07f, -0.4f, 0.4f, 18, 20, Colour(kSteelDark));
}

void Wonder(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat w = m.timber ? MatOf(1, 1, false) : m;
    g.a0 = -2.2f, g.a1 = 2.2f, g.b0 = -2.2f, g.b1 = 2.2f, g.h = 100;
    // Four steps in the first age, five in the second and six from then on. The limit matters: six
    // steps leave a half-width of 2.2 - 1.92 = 0.28 for the shrine, while a seventh would make it
    // negative.
    const int32_t steps = 4 + std::min(age, 2);
    float z = 0;
    // Each step is 18 high and 0.32 narrower on every side than the one below. z carries the
    // height reached so far, and the shrine starts from its final value: 72 after four steps, 108
    // after six.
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

// Paints a flat field first, then what stands on it. The seed is unused, so two farms of the same
// age look alike.
void Farm(G& g, int32_t age, uint32_t seed) {
    g.a0 = -1.4f, g.a1 = 1.4f, g.b0 = -1.4f, g.b1 = 1.4f, g.h = 4;
    (void)seed;
    Poly(g, {{-1.45f, -1.45f, 0}, {1.45f, -1.45f, 0}, {1.45f, 1.45f, 0}, {-1.45f, 1.45f, 0}}, Colour(140));
    // The bound of 1.31 leaves room for rounding in the repeated additions, so the last furrow at
    // 1.3 is not lost.
    for (float t = -1.3f; t <= 1.31f; t += 0.2f) Seg(g, {t, -1.4f, 0}, {t, 1.4f, 0}, 1.5f, Colour(143));
    // Young shoots in the first age; later the fields stand ripe and a scarecrow keeps them.
    for (float t = -1.2f; t <= 1.21f; t += 0.2f) Seg(g, {t + 0.05f, -1.35f, 0}, {t + 0.05f, 1.35f, 0}, 1.5f, Colour(age > 0 ? kGold : kLeafLight));
    if (age > 0 && g.cap >= 24) {
        Seg(g, {0.3f, 0.2f, 0}, {0.3f, 0.2f, 24}, 1.5f, Colour(kWoodDark));
        // The arms run from (0.2, 0.3) to (0.4, 0.1). Their a + b stays 0.5, so both ends have the
        // same depth.
        Seg(g, {0.2f, 0.3f, 18}, {0.4f, 0.1f, 18}, 1.5f, Colour(kWoodDark));
        FillEllipse(*g.p, g.X(0.3f, 0.2f), g.Y(0.3f, 0.2f, 26), 3, 3, Colour(kThatch));
        FillRect(*g.p, g.X(0.3f, 0.2f) - 3, g.Y(0.3f, 0.2f, 18), g.X(0.3f, 0.2f) + 3, g.Y(0.3f, 0.2f, 10), Shade(4));
    }
    // Six posts on each of the two near sides, from -1.45 to 1.45 in steps of 0.58. They come
    // after the crops and so stand in front of them.
    for (float t = -1.45f; t <= 1.46f; t += 0.58f) {
        Block(g, t - 0.03f, t + 0.03f, 1.42f, 1.48f, 0, 8, kWoodDark, kWood, kWood);
        Block(g, 1.42f, 1.48f, t - 0.03f, t + 0.03f, 0, 8, kWoodDark, kWood, kWood);
    }
    Flag(g, 1.45f, 1.45f, 0, 18);
}

void FishTrap(G& g, int32_t age, uint32_t seed) {
    g.a0 = -1.2f, g.a1 = 1.2f, g.b0 = -1.2f, g.b1 = 1.2f, g.h = 10;
    for (float t = -0.8f; t <= 0.81f; t += 0.2f) {  // the net across the pen
        // Half the chord of a circle of radius 1.1 (1.21 is its square), cut to 0.9 to stay off
        // the piles. At t = 0 it gives 0.99 and at t = 0.8 about 0.68. The max keeps the root from
        // a negative number.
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
    // Fourteen piles on the ring, each roped to the next, and the last rope closes the ring at the
    // full turn. The piles start at -2, below ground level, and their tops vary with the seed.
    for (int32_t i = 0; i < 14; ++i) {
        const float t = 2 * kPi * float(i) / 14;
        const float a = 1.1f * std::cos(t), b = 1.1f * std::sin(t);
        const float a2 = 1.1f * std::cos(t + 2 * kPi / 14), b2 = 1.1f * std::sin(t + 2 * kPi / 14);
        Seg(g, {a, b, 6}, {a2, b2, 6}, 1, Colour(kLinen));
        Seg(g, {a, b, -2}, {a, b, 12 + 3 * Unit01(VariantHash(seed, uint32_t(i)))}, 3.5f, Colour(kWoodDark));
    }
    Flag(g, 1.1f, 0, 10, 14);
}

// Follows the usual order for a roofed block: walls, texture, openings, trim and then the gable,
// which rises from the wall top at 30 and so must use the same height.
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

} // namespace Samples::BuildingKit
