/*
 * Paints the everyday buildings, from houses and the town centre to camps, market, monastery and
 * dock, one function per building and none calling another. Each sets the extents on g and then
 * paints far parts before near ones, since later paint covers earlier paint. Walls are followed by
 * texture, openings, trim and roof, and goods or tools in front come near the end. Details painted
 * straight onto the picture compare their height with g.cap and are skipped when it is too low.
 * Where a function takes an age it changes size, material or ornament, and the frame number f
 * moves only the smithy's smoke and the mill's sails.
 */
#include "tools/samples/BuildingKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Samples::BuildingKit {

// Paints a house that is 6 units taller after the first age and gains a second side window then.
// Everything above the walls is measured from h, so chimney, trim and roof rise with it.
void House(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const float h = age > 0 ? 30.0f : 24.0f;
    g.a0 = -0.7f, g.a1 = 0.7f, g.b0 = -0.6f, g.b1 = 0.6f, g.h = h + 24;
    // The wing lies within the main block's own footprint and is painted first, so the walls and
    // the roof go over all but what rises past them.
    if (age > 1) Block(g, -0.7f, -0.2f, -0.6f, -0.2f, 0, h + 10, m.wall_l, m.wall_r, m.top);  // a back wing
    Block(g, -0.7f, 0.7f, -0.6f, 0.6f, 0, h, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.7f, 0.7f, -0.6f, 0.6f, 0, h, m, seed);
    DoorB(g, 0.6f, 0.25f, 0.12f, 17);
    WindowB(g, 0.6f, -0.3f, 0.1f, 10, 17);
    WindowA(g, 0.7f, 0.0f, 0.1f, 10, 17);
    // The window spans -0.4 to -0.2 along a. The shutters lie 0.01 beyond each side of it and 0.01
    // in front of the wall, so a moved window needs moved shutters.
    FaceB(g, 0.61f, -0.44f, -0.41f, 9, 18, Shade(4));  // shutters in the owner's colour
    FaceB(g, 0.61f, -0.19f, -0.16f, 9, 18, Shade(4));
    if (age > 0) WindowA(g, 0.7f, -0.4f, 0.08f, 10, 17);
    Trim(g, -0.7f, 0.7f, -0.6f, 0.6f, h);
    Block(g, -0.35f, -0.2f, -0.45f, -0.3f, h, h + 26, m.wall_l, m.wall_r, kStoneDark);  // the chimney
    Gable(g, -0.7f, 0.7f, -0.6f, 0.6f, h, 22, true, m);
    // The chimney is painted twice. The gable has just covered the first pass, so the brick top
    // from h + 14 up is added again and seems to come out through the roof.
    Block(g, -0.35f, -0.2f, -0.45f, -0.3f, h + 14, h + 28, kBrickDark, kBrick, kDark);
}

void TownCentre(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const Mat stone = MatOf(0, 1, false);
    // The towers and belfry use plain stone in the first age, while the hall and all roofs use the
    // given material from the start. The reference needs the local stone to stay in scope.
    const Mat& base = age > 0 ? m : stone;
    g.a0 = -1.4f, g.a1 = 1.4f, g.b0 = -1.4f, g.b1 = 1.4f, g.h = 90;
    // The plinth is 6 high, which is why the hall, towers and porch posts all start at z = 6.
    Block(g, -2.2f, 2.2f, -2.2f, 2.2f, 0, 6, stone.wall_l, stone.wall_r, kStoneLight);  // the plinth
    // Corner towers at the back, the hall, then the porch in front.
    for (const auto& [a, b] : {std::pair{-1.75f, -1.75f}, std::pair{1.75f, -1.75f}, std::pair{-1.75f, 1.75f}}) {
        Block(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 6, 54, base.wall_l, base.wall_r, base.top);
        Texture(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 6, 54, base, seed);
        // The tower roof ends at 54 + 26 = 80, the height at which the later flags are planted.
        Hip(g, a - 0.3f, a + 0.3f, b - 0.3f, b + 0.3f, 54, 26, m);
    }
    Block(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 62, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 62, m, seed);
    for (float c : {-0.9f, -0.3f, 0.3f, 0.9f}) {
        // Four windows on each near side, at heights of 40 to 52. That is just below the line
        // where the porch roof meets the wall at 44 at its top, so the porch later covers their
        // lower part.
        WindowB(g, 1.4f, c, 0.1f, 40, 52);
        WindowA(g, 1.4f, c, 0.1f, 40, 52);
    }
    Trim(g, -1.4f, 1.4f, -1.4f, 1.4f, 62);
    // The main roof rises from 62 to 98. The belfry begins at 80, below that peak, so it looks set
    // into the slope and not balanced on the tip.
    Hip(g, -1.4f, 1.4f, -1.4f, 1.4f, 62, 36, m, 0.12f);
    // The bell tower on the roof.
    Block(g, -0.32f, 0.32f, -0.32f, 0.32f, 80, 118, base.wall_l, base.wall_r, base.top);
    FaceB(g, 0.32f, -0.14f, 0.14f, 100, 112, Colour(kWindow));
    FaceA(g, 0.32f, -0.14f, 0.14f, 100, 112, Colour(kWindow));
    if (g.cap >= 104) FillEllipse(*g.p, g.X(0.32f, 0.32f) - 8, g.Y(0.32f, 0.32f, 104), 3, 3, Colour(kGold));
    // The belfry's roof ends at 118 + 22 = 140, where the flag starts.
    Hip(g, -0.32f, 0.32f, -0.32f, 0.32f, 118, 22, m, 0.06f);
    Flag(g, 0, 0, 140, 14);
    // The porch: a lean-to roof on posts along the two front sides.
    const float pz = 34;
    // Seven posts on each near side, up to the eaves at pz. They are painted before the porch
    // roof, which then covers their heads.
    for (float t = -1.8f; t <= 1.81f; t += 0.6f) {
        Block(g, t - 0.06f, t + 0.06f, 1.84f, 1.96f, 6, pz, kWoodDark, kWood, kWood);
        Block(g, 1.84f, 1.96f, t - 0.06f, t + 0.06f, 6, pz, kWoodDark, kWood, kWood);
    }
    DoorB(g, 1.4f, 0.0f, 0.22f, 26);
    DoorA(g, 1.4f, 0.0f, 0.22f, 26);
    // One test for the whole porch roof, at its highest line, pz + 10 = 44. Below that cap only
    // the posts are painted.
    if (g.cap >= pz + 10) {
        // The two slopes fall from 44 at the wall to 34 at the outer edge. They share the line
        // from (1.4, 1.4) to (2.0, 2.0), so changing one corner in only one of them opens a gap.
        Poly(g, {{-2.0f, 1.4f, pz + 10}, {1.4f, 1.4f, pz + 10}, {2.0f, 2.0f, pz}, {-2.0f, 2.0f, pz}}, Colour(m.roof_l));
        Poly(g, {{1.4f, -2.0f, pz + 10}, {1.4f, 1.4f, pz + 10}, {2.0f, 2.0f, pz}, {2.0f, -2.0f, pz}}, Colour(m.roof_r));
        Courses(g, {-2.0f, 2.0f, pz}, {2.0f, 2.0f, pz}, {-2.0f, 1.4f, pz + 10}, {1.4f, 1.4f, pz + 10}, m.roof_line, 3);
        Courses(g, {2.0f, -2.0f, pz}, {2.0f, 2.0f, pz}, {1.4f, -2.0f, pz + 10}, {1.4f, 1.4f, pz + 10}, m.roof_line, 3);
        // The owner's edge takes a different shade on each side, so the corner between the two
        // eaves stays visible.
        FaceB(g, 2.0f, -2.0f, 2.0f, pz - 3, pz, Shade(3));
        FaceA(g, 2.0f, -2.0f, 2.0f, pz - 3, pz, Shade(5));
    }
    Block(g, 1.45f, 1.95f, 1.45f, 1.95f, 6, 48, base.wall_l, base.wall_r, base.top);  // the front tower
    Texture(g, 1.45f, 1.95f, 1.45f, 1.95f, 6, 48, base, seed + 1);
    // This roof ends at 48 + 24 = 72, which is the flag's foot. The tower is nearest to the viewer
    // and so covers the porch corner behind it.
    Hip(g, 1.45f, 1.95f, 1.45f, 1.95f, 48, 24, m);
    Flag(g, 1.7f, 1.7f, 72, 14);
    // From the third age the two side towers fly flags as well, planted on their roof tips at 80.
    if (age > 1) {
        Flag(g, -1.75f, 1.75f, 80, 14);
        Flag(g, 1.75f, -1.75f, 80, 14);
    }
}

// Paints only a low textured block, shifted 0.1 toward the far corner.
void TcBack(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -0.5f, g.b1 = 0.5f, g.h = 20;
    Block(g, -0.6f, 0.4f, -0.6f, 0.4f, 0, 16, m.wall_l, m.wall_r, m.top);
    Texture(g, -0.6f, 0.4f, -0.6f, 0.4f, 0, 16, m, seed);
}

// Three shallow steps with half-widths of 0.55, 0.43 and 0.31, each 2 high. They end at 6, the
// height of the town centre's plinth. Two torches stand on the near sides.
void TcFront(G& g) {
    g.a0 = -0.5f, g.a1 = 0.5f, g.b0 = -0.5f, g.b1 = 0.5f, g.h = 10;
    for (int32_t s = 0; s < 3; ++s) {
        const float k = 0.55f - float(s) * 0.12f;
        Block(g, -k, k, -k, k, float(s) * 2, float(s) * 2 + 2, kStone, kStoneLight, kStoneLight);
    }
    for (const auto& [a, b] : {std::pair{0.45f, -0.3f}, std::pair{-0.3f, 0.45f}}) {
        Block(g, a - 0.04f, a + 0.04f, b - 0.04f, b + 0.04f, 0, 22, kWoodDark, kWood, kWood);
        // The flame sits 2 above the post's top at 22, so it waits for a cap of 24, while the post
        // is handled by the block helper.
        if (g.cap >= 24) FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 24), 3, 3, Colour(kFlame));
    }
}

void Barracks(G& g, const Mat& m, int32_t age, uint32_t seed) {
    const float h = 34;
    g.a0 = -1.2f, g.a1 = 1.2f, g.b0 = -0.8f, g.b1 = 0.8f, g.h = h;
    // The tower reaches into the hall's footprint and is painted first, so the hall covers its
    // lower part and only the rest up to 62 stands out.
    Block(g, -1.2f, -0.55f, -1.2f, -0.55f, 0, 62, m.wall_l, m.wall_r, m.top);  // the corner tower
    Texture(g, -1.2f, -0.55f, -1.2f, -0.55f, 0, 62, m, seed);
    Merlons(g, -1.2f, -0.55f, -1.2f, -0.55f, 62, m);
    Flag(g, -0.87f, -0.87f, 68, 22, 1);
    Block(g, -1.2f, 1.2f, -0.8f, 0.8f, 0, h, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.2f, -0.8f, 0.8f, 0, h, m, seed + 1);
    Trim(g, -1.2f, 1.2f, -0.8f, 0.8f, h);
    Merlons(g, -1.2f, 1.2f, -0.8f, 0.8f, h, m);
    DoorB(g, 0.8f, 0.4f, 0.2f, 22);
    // The pointed top of the door spans 0.2 to 0.6, the centre 0.4 plus and minus the door's
    // half-width of 0.2, and starts at the door's height of 22.
    if (g.cap >= 22) Poly(g, {{0.2f, 0.8f, 22}, {0.6f, 0.8f, 22}, {0.4f, 0.8f, 28}}, Colour(kWoodDark));
    for (float c : {-0.7f, -0.2f}) WindowB(g, 0.8f, c, 0.05f, 14, 26);  // arrow slits
    for (float c : {-0.4f, 0.3f}) WindowA(g, 1.2f, c, 0.04f, 14, 26);
    // Shields of the owner and crossed spears.
    for (float c : {0.85f, 1.05f}) {
        if (g.cap >= 24) FillEllipse(*g.p, g.X(c, 0.8f), g.Y(c, 0.8f, 20), 4, 5, Shade(4));
        if (g.cap >= 24) FillEllipse(*g.p, g.X(c, 0.8f), g.Y(c, 0.8f, 20), 1.5f, 2, Colour(kGold));
    }
    if (g.cap >= 30) {
        // The spears stand at b = 0.85, slightly out from the wall at 0.8. They swap ends between
        // ground and tip, which makes the cross.
        Seg(g, {-1.0f, 0.85f, 0}, {-0.6f, 0.85f, 30}, 1.2f, Colour(kWood));
        Seg(g, {-0.6f, 0.85f, 0}, {-1.0f, 0.85f, 30}, 1.2f, Colour(kWood));
    }
    // After the first age a banner hangs on the side wall, 2 below the top so that it stays under
    // the battlements.
    if (age > 0) BannerA(g, 1.2f, -0.1f, 0.12f, h - 2);
}

// The building fills only the far strip up to a = -0.2. The rest of the plot is the yard, so the
// doors are on the side facing a, toward the targets.
void Range(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.3f, g.a1 = -0.2f, g.b0 = -1.3f, g.b1 = 1.3f, g.h = 26;
    Block(g, -1.3f, -0.2f, -1.3f, 1.3f, 0, 26, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.3f, -0.2f, -1.3f, 1.3f, 0, 26, m, seed);
    for (float c : {-0.8f, 0.0f, 0.8f}) DoorA(g, -0.2f, c, 0.12f, 16);
    Trim(g, -1.3f, -0.2f, -1.3f, 1.3f, 26);
    // With false the ridge runs along b, the long side here. The flag shows it: it stands at the
    // middle of the width and at the near end, at 26 + 20 = 46.
    Gable(g, -1.3f, -0.2f, -1.3f, 1.3f, 26, 20, false, m);
    Flag(g, -0.75f, 1.3f, 46, 14);
    // Targets in the yard and a fence along it.
    for (const auto& [a, b] : {std::pair{0.7f, -0.8f}, std::pair{0.7f, 0.4f}}) {
        // The whole target is skipped below a cap of 24. Its rings go from the largest to the
        // smallest because each one covers the middle of the last.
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
    // The rail ends at 1.36 and not 1.3, since the last post starts at 1.3 and is 0.06 wide.
    if (g.cap >= 10) Seg(g, {1.36f, -1.3f, 9}, {1.36f, 1.36f, 9}, 1.5f, Colour(kWood));
}

// Paints the barn with its ridge along a, then hay and a fence on the strip left free toward b.
void Stable(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -1.2f, g.a1 = 1.0f, g.b0 = -1.0f, g.b1 = 0.5f, g.h = 28;
    Block(g, -1.2f, 1.0f, -1.0f, 0.5f, 0, 28, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.0f, -1.0f, 0.5f, 0, 28, m, seed);
    // The barn door, braced.
    FaceA(g, 1.0f, -0.55f, 0.05f, 0, 22, Colour(kWood));
    // The braces cross the door from corner to corner, with an upright at its middle, -0.25. They
    // use the door's own plane and so must follow it.
    if (g.cap >= 22) {
        Seg(g, {1.0f, -0.55f, 0}, {1.0f, 0.05f, 22}, 1.5f, Colour(kWoodDark));
        Seg(g, {1.0f, 0.05f, 0}, {1.0f, -0.55f, 22}, 1.5f, Colour(kWoodDark));
        Seg(g, {1.0f, -0.25f, 0}, {1.0f, -0.25f, 22}, 1.5f, Colour(kWoodDark));
    }
    for (float c : {-0.8f, -0.2f, 0.4f}) WindowB(g, 0.5f, c, 0.08f, 14, 20);
    Trim(g, -1.2f, 1.0f, -1.0f, 0.5f, 28);
    // The ridge runs along a and peaks at 28 + 30 = 58. The flag stands there, 0.08 beyond the
    // wall, over the roof's overhang of 0.1.
    Gable(g, -1.2f, 1.0f, -1.0f, 0.5f, 28, 30, true, m, 0.1f);
    Flag(g, 1.08f, -0.25f, 58, 14);
    // Hay and the paddock fence.
    for (const auto& [a, b] : {std::pair{0.5f, 0.95f}, std::pair{0.85f, 0.9f}}) {
        if (g.cap >= 8) FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 6), 10, 7, Colour(kThatch));
        if (g.cap >= 8) FillEllipse(*g.p, g.X(a, b) + 3, g.Y(a, b, 8), 4, 3, Colour(kGold));
    }
    // Seven posts, the last at about 1.28. Two rails at heights 9 and 4 join them, painted after
    // the posts so that they cross in front.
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
        // The jib leaves the point where both legs meet, at 84, and slopes down to 60 above the
        // near side. The rope hangs from its end to 36, just above the shed's walls at 32.
        Seg(g, {-0.3f, -0.3f, 84}, {0.9f, 0.6f, 60}, 2.5f, Colour(kWood));
        Seg(g, {0.9f, 0.6f, 60}, {0.9f, 0.6f, 36}, 1, Colour(kLinen));
    }
    Block(g, -1.2f, 1.2f, -1.2f, 0.5f, 0, 32, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.2f, 1.2f, -1.2f, 0.5f, 0, 32, m, seed);
    FaceB(g, 0.5f, -0.5f, 0.7f, 0, 26, Colour(kWindow));  // the wide doorway
    // A post on each side frames the doorway, starting exactly where the dark opening ends and
    // reaching 2 higher.
    FaceB(g, 0.5f, -0.55f, -0.5f, 0, 28, Colour(kWoodDark));
    FaceB(g, 0.5f, 0.7f, 0.75f, 0, 28, Colour(kWoodDark));
    Trim(g, -1.2f, 1.2f, -1.2f, 0.5f, 32);
    Gable(g, -1.2f, 1.2f, -1.2f, 0.5f, 32, 20, false, m);
    Flag(g, 1.25f, 0.5f, 32, 20);
    if (g.cap >= 24) {  // a great wheel leaning at the door
        const float x = g.X(1.0f, 0.95f), y = g.Y(1.0f, 0.95f, 12);
        FillEllipse(*g.p, x, y, 12, 12, Colour(kWoodDark));
        FillEllipse(*g.p, x, y, 9, 9, {Pixel::Clear, 0});
        // Four lines through the hub give eight spokes. A half turn of angles is enough, since
        // each line reaches 10 pixels both ways.
        for (int32_t s = 0; s < 4; ++s) {
            const float t = kPi * float(s) / 4;
            Line(*g.p, x - 10 * std::cos(t), y - 10 * std::sin(t), x + 10 * std::cos(t), y + 10 * std::sin(t), 1.5f, Colour(kWood));
        }
        FillEllipse(*g.p, x, y, 2.5f, 2.5f, Colour(kSteel));
    }
}

// Paints the chimney and smoke first, so that the shed and its roof cover the chimney's foot. The
// frame number goes only to the smoke, so the rest is the same in every frame.
void Smith(G& g, const Mat& m, int32_t f, uint32_t seed) {
    g.a0 = -1.0f, g.a1 = 1.0f, g.b0 = -1.0f, g.b1 = 0.6f, g.h = 28;
    Block(g, -0.9f, -0.5f, -0.9f, -0.5f, 0, 70, kStone, kStoneLight, kStoneDark);  // the forge's chimney
    // The smoke is centred on the chimney at (-0.7, -0.7) and starts 6 above its top at 70.
    Smoke(g, -0.7f, -0.7f, 76, f);
    Block(g, -1.0f, 1.0f, -1.0f, 0.6f, 0, 28, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.0f, 1.0f, -1.0f, 0.6f, 0, 28, m, seed);
    // Opening, fire and flame lie on the same plane and get smaller each time. Only their order
    // keeps the bright core visible.
    FaceB(g, 0.6f, 0.0f, 0.6f, 0, 20, Colour(kWindow));
    FaceB(g, 0.6f, 0.1f, 0.5f, 0, 8, Colour(kFire));
    FaceB(g, 0.6f, 0.2f, 0.4f, 0, 5, Colour(kFlame));
    WindowA(g, 1.0f, -0.2f, 0.1f, 12, 20);
    Trim(g, -1.0f, 1.0f, -1.0f, 0.6f, 28);
    Gable(g, -1.0f, 1.0f, -1.0f, 0.6f, 28, 22, true, m);
    Flag(g, 1.05f, 0.65f, 28, 22);
    if (g.cap >= 14) {  // the anvil
        const float x = g.X(0.9f, 1.0f), y = g.Y(0.9f, 1.0f, 0);
        // Foot, body and a highlight one pixel high along the body's top edge. The highlight has
        // the body's colour beneath it, so it comes last.
        FillRect(*g.p, x - 3, y - 8, x + 3, y, Colour(kSteelDark));
        FillRect(*g.p, x - 8, y - 12, x + 7, y - 8, Colour(kSteelDark));
        FillRect(*g.p, x - 8, y - 12, x + 7, y - 11, Colour(kSteel));
    }
}

void University(G& g, const Mat& m, int32_t age, uint32_t seed) {
    // In the first age the walls are plain stone whatever material is given. If MatOf returns by
    // value, binding to a const reference keeps the temporary alive for the whole function.
    const Mat& w = age > 0 ? m : MatOf(0, 1, false);
    g.a0 = -1.1f, g.a1 = 1.1f, g.b0 = -1.1f, g.b1 = 1.1f, g.h = 34;
    Block(g, -1.1f, 1.1f, -1.1f, 1.1f, 0, 34, w.wall_l, w.wall_r, w.top);
    Texture(g, -1.1f, 1.1f, -1.1f, 1.1f, 0, 34, w, seed);
    // Six columns on each near side, on a plane 0.01 out from the wall. The bound of 0.86 absorbs
    // rounding so that the last one at 0.85 is painted.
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
        // Twenty-five points from right to left along the upper half of an ellipse, 30 wide each
        // way and 28 high. For i = 12 the angle is pi / 2, giving the top at y - 28. The polygon's
        // closing edge is flat, and the ellipse painted before it rounds the lower side.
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
    // The flag's foot is the top of the dome, 48 + 28 = 76.
    Flag(g, 0, 0, 76, 16);
}

// Paints the round body, its details and cap, and then the sails in front. The frame number
// changes only the sails.
void Mill(G& g, const Mat& m, int32_t f, uint32_t seed) {
    g.a0 = -0.45f, g.a1 = 0.45f, g.b0 = -0.45f, g.b1 = 0.45f, g.h = 46;
    (void)seed;
    Drum(g, 0, 0, 24, 0, 46, m.wall_l, m.top, m.wall_r, m.top);
    if (g.cap >= 46) {
        // Five mortar lines, at 8, 16, 24, 32 and 40. Each is moved 4 pixels down toward the near
        // side of the curve.
        for (float z = 8; z < 46; z += 8) {
            const float x = g.X(0, 0), y = g.Y(0, 0, z);
            Line(*g.p, x - 23, y + 4, x + 23, y + 4, 1, Colour(m.mortar));
        }
        const float x = g.X(0, 0), y = g.Y(0, 0, 0);
        FillRect(*g.p, x - 4, y - 4, x + 4, y + 12, Colour(kWoodDark));
        FillRect(*g.p, x - 3, y - 3, x + 3, y + 11, Colour(kWood));
        FillRect(*g.p, x - 13, y - 30, x - 8, y - 24, Colour(kWindow));
        FillRect(*g.p, x - 14, y - 25, x - 7, y - 24, Shade(4));
        // The band is painted one pixel column at a time so that it can follow the curved rim. The
        // rim is an ellipse of 24 by 12: in the middle e is 12, at the edges, dx = 23, only about
        // 3.4. The max guards the root, and the shade changes from left to right to make the wall
        // look round.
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
    // Each frame adds 0.2 radians. The four sails are a quarter turn apart, so the picture comes
    // close to repeating after eight frames, as 8 x 0.2 = 1.6 against pi / 2 = 1.57.
    const float turn = 0.35f + 0.2f * float(f);
    for (int32_t s = 0; s < 4; ++s) {
        const float t = turn + kPi * 0.5f * float(s);
        const float ex = hx + 42 * std::cos(t), ey = hy + 42 * std::sin(t);
        // A step of 6 pixels at right angles to the arm. It puts the cloth on one side of the arm
        // only, from 10 pixels off the hub to the tip at 42.
        const float nx = -std::sin(t) * 6, ny = std::cos(t) * 6;
        const float xs[4] = {hx + 10 * std::cos(t), ex, ex + nx, hx + 10 * std::cos(t) + nx};
        const float ys[4] = {hy + 10 * std::sin(t), ey, ey + ny, hy + 10 * std::sin(t) + ny};
        FillPolygon(*g.p, xs, ys, 4, Colour(kLinen));
        // Three battens across the cloth, at 18, 26 and 34 pixels from the hub.
        for (int32_t k = 1; k < 4; ++k) {
            const float u = 10 + 8 * float(k);
            Line(*g.p, hx + u * std::cos(t), hy + u * std::sin(t), hx + u * std::cos(t) + nx, hy + u * std::sin(t) + ny, 1,
                 Colour(kWoodDark));
        }
        // The arm goes over the cloth's edge, and the hub after the loop covers the place where
        // all four arms meet.
        Line(*g.p, hx, hy, ex, ey, 2, Colour(kWoodDark));
    }
    FillEllipse(*g.p, hx, hy, 3.5f, 3.5f, Colour(kWoodDark));
}

// An open shed on posts with a lean-to roof, and what the camp keeps in front of it.
void Camp(G& g, const Mat& m, bool wood, uint32_t seed) {
    // Wall and posts come first, then the stores, then the roof over them, and last the tool in
    // front. The wood flag chooses both the stores and the tool's head.
    g.a0 = -0.8f, g.a1 = 0.2f, g.b0 = -0.8f, g.b1 = 0.7f, g.h = 32;
    Block(g, -0.8f, -0.65f, -0.8f, 0.7f, 0, 30, m.wall_l, m.wall_r, m.top);  // the back wall
    Texture(g, -0.8f, -0.65f, -0.8f, 0.7f, 0, 30, m, seed);
    for (const auto& [a, b] : {std::pair{0.15f, -0.8f}, std::pair{0.15f, 0.65f}, std::pair{-0.72f, 0.65f}}) {
        Block(g, a - 0.05f, a + 0.05f, b - 0.05f, b + 0.05f, 0, 26, kWoodDark, kWood, kWood);
    }
    if (wood) {  // a stack of logs
        for (int32_t row = 0; row < 3; ++row) {
            // Rows of four, three and two logs. Each row moves by 0.15, half the spacing of 0.3,
            // so its logs rest between those below. A row appears once the cap reaches its top: 7,
            // 14 or 21.
            for (int32_t i = 0; i < 4 - row; ++i) {
                const float b = -0.55f + float(i) * 0.3f + float(row) * 0.15f;
                if (g.cap < float(row) * 7 + 7) continue;
                const float x0 = g.X(-0.55f, b), y0 = g.Y(-0.55f, b, 4 + float(row) * 7);
                const float x1 = g.X(0.05f, b), y1 = g.Y(0.05f, b, 4 + float(row) * 7);
                Line(*g.p, x0, y0, x1, y1, 7, Colour(kWood));
                // The cut end is painted at the log's near end, a = 0.05, after the log itself, so
                // the round face stays on top.
                FillEllipse(*g.p, x1, y1, 3.5f, 3.5f, Colour(kWoodLight));
                FillEllipse(*g.p, x1, y1, 1.2f, 1.2f, Colour(kWoodDark));
            }
        }
    } else {  // stone and gold heaps, and a cart
        for (int32_t i = 0; i < 7; ++i) {
            // One hash serves both coordinates, with the shifted bits used for b so that a and b
            // are not tied together. The heaps fall within -0.5 to 0 along a and -0.5 to 0.5 along
            // b.
            const uint32_t r = VariantHash(seed, uint32_t(i));
            const float a = -0.5f + Unit01(r) * 0.5f, b = -0.5f + Unit01(r >> 8) * 1.0f;
            if (g.cap < 8) continue;
            // Heaps 0, 3 and 6 are gold, 1 and 5 stone, 2 and 4 light stone.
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
        // The roof slopes from 34 over the back wall to 24 at the open side. It is painted after
        // the stores because it hangs over them, and the course lines must use the same four
        // corners.
        Poly(g, {{-0.9f, -0.9f, 34}, {0.3f, -0.9f, 24}, {0.3f, 0.8f, 24}, {-0.9f, 0.8f, 34}}, Colour(m.roof_r));
        Courses(g, {0.3f, -0.9f, 24}, {0.3f, 0.8f, 24}, {-0.9f, -0.9f, 34}, {-0.9f, 0.8f, 34}, m.roof_line, 4);
        FaceB(g, 0.8f, -0.9f, 0.3f, 21, 24, Shade(4));
    }
    Flag(g, 0.15f, 0.65f, 26, 18);
    if (g.cap >= 14) {  // the camp's tool
        const float x = g.X(0.6f, -0.5f), y = g.Y(0.6f, -0.5f, 0);
        FillEllipse(*g.p, x, y - 3, 6, 3, Colour(kWood));
        Line(*g.p, x, y - 4, x + 5, y - 18, 2, Colour(kWoodDark));
        // A wood camp shows a block-shaped axe head, any other camp a thin bar across the handle.
        if (wood) FillRect(*g.p, x + 3, y - 20, x + 9, y - 15, Colour(kSteel));
        else Line(*g.p, x + 0, y - 18, x + 10, y - 16, 2, Colour(kSteel));
    }
}

void Market(G& g, const Mat& m, uint32_t seed) {
    g.a0 = -0.8f, g.a1 = 0.8f, g.b0 = -0.8f, g.b1 = 0.8f, g.h = 30;
    // Paints one stall around the centre (a, b): posts, counter, goods and then the awning over
    // them. It is a helper because the stalls have to be painted at different points in the order.
    const auto stall = [&](float a, float b) {
        for (const auto& [da, db] : {std::pair{-0.3f, -0.3f}, std::pair{0.3f, -0.3f}, std::pair{0.3f, 0.3f}, std::pair{-0.3f, 0.3f}}) {
            Block(g, a + da - 0.03f, a + da + 0.03f, b + db - 0.03f, b + db + 0.03f, 0, 22, kWoodDark, kWood, kWood);
        }
        Block(g, a - 0.28f, a + 0.28f, b + 0.05f, b + 0.3f, 0, 9, kWoodDark, kWood, kWoodLight);  // the counter
        for (int32_t i = 0; i < 3; ++i) {
            // The cap is the same for all three goods, so the loop can stop at once.
            if (g.cap < 12) break;
            const uint8_t goods[3] = {kBerry, kGold, kLeaf};
            FillEllipse(*g.p, g.X(a - 0.15f + float(i) * 0.15f, b + 0.17f), g.Y(a, b + 0.17f, 11), 3, 2.5f, Colour(goods[i]));
        }
        // This leaves only the stall helper, not the market. The posts and counter are already
        // painted, and just the awning is missing.
        if (g.cap < 28) return;
        for (int32_t s = 0; s < 4; ++s) {  // a striped awning
            // Four stripes of 0.18 from -0.36 to 0.36, each starting where the last one ended.
            // Linen and the owner's colour alternate.
            const float t0 = -0.36f + float(s) * 0.18f, t1 = t0 + 0.18f;
            Poly(g, {{a + t0, b - 0.36f, 28}, {a + t1, b - 0.36f, 28}, {a + t1, b + 0.4f, 20}, {a + t0, b + 0.4f, 20}},
                 s % 2 ? Shade(4) : Colour(kLinen));
        }
    };
    // The far stall and the two at the sides go before the hall. The fourth stands nearest and is
    // painted after it.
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
    // The roof ends at 30 + 26 = 56, the flag's foot.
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
    // The drum is centred on the nave's far end wall and painted before the nave, so only the part
    // reaching past that wall remains visible.
    Drum(g, -1.2f, 0, 24, 0, 30, w.wall_l, w.wall_r, w.wall_r, w.top);  // the apse
    Block(g, -1.2f, 0.6f, -0.55f, 0.55f, 0, 36, w.wall_l, w.wall_r, w.top);
    Texture(g, -1.2f, 0.6f, -0.55f, 0.55f, 0, 36, w, seed);
    for (float c : {-0.9f, -0.5f, -0.1f, 0.3f}) {  // tall pointed windows
        FaceB(g, 0.55f, c - 0.07f, c + 0.07f, 12, 28, Colour(kWindow));
        // The point sits directly on the window's top edge at 28 and has the same width, so both
        // parts read as one opening.
        if (g.cap >= 32) Poly(g, {{c - 0.07f, 0.55f, 28}, {c + 0.07f, 0.55f, 28}, {c, 0.55f, 33}}, Colour(kWindow));
    }
    Trim(g, -1.2f, 0.6f, -0.55f, 0.55f, 36);
    Gable(g, -1.2f, 0.6f, -0.55f, 0.55f, 36, 26, true, m);
    // The bell tower with its spire and cross.
    const float t0 = 0.6f, t1 = 1.2f;
    // The tower starts at a = 0.6, where the nave ends, and is nearer to the viewer, so it is
    // painted after the nave's gable.
    Block(g, t0, t1, -0.3f, 0.3f, 0, 84, w.wall_l, w.wall_r, w.top);
    Texture(g, t0, t1, -0.3f, 0.3f, 0, 84, w, seed + 1);
    DoorA(g, t1, 0, 0.12f, 20);
    if (g.cap >= 24) Poly(g, {{t1, -0.12f, 20}, {t1, 0.12f, 20}, {t1, 0, 26}}, Colour(kWoodDark));
    FaceA(g, t1, -0.1f, 0.1f, 62, 76, Colour(kWindow));
    // The belfry opening is centred on a = 0.9, the middle of the tower from 0.6 to 1.2, at the
    // same heights as the one on the other side.
    FaceB(g, 0.3f, 0.8f, 1.0f, 62, 76, Colour(kWindow));
    BannerA(g, t1, 0, 0.14f, 56);
    Hip(g, t0, t1, -0.3f, 0.3f, 84, 40, m, 0.04f);
    // The spire ends at 84 + 40 = 124, and the cross stands on that point, so the cap has to reach
    // it.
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
        // The piles start at -8, below ground level, and end at 8. The deck from 6 to 10 is
        // painted next and hides their heads.
        Block(g, t - 0.05f, t + 0.05f, 1.3f, 1.4f, -8, 8, kWoodDark, kWood, kWood);
        Block(g, 1.3f, 1.4f, t - 0.05f, t + 0.05f, -8, 8, kWoodDark, kWood, kWood);
    }
    Block(g, -1.4f, 1.4f, -1.4f, 1.4f, 6, 10, kWoodDark, kWood, kWoodLight);
    if (g.cap >= 10) {
        for (float t = -1.4f; t < 1.4f; t += 0.2f) Seg(g, {t, -1.4f, 10}, {t, 1.4f, 10}, 1, Colour(kWood));
    }
    // The shed stands on the deck, so its walls start at 10. The dark doorway below starts at the
    // same height.
    Block(g, -1.3f, -0.2f, -1.3f, -0.3f, 10, 34, m.wall_l, m.wall_r, m.top);
    Texture(g, -1.3f, -0.2f, -1.3f, -0.3f, 10, 34, m, seed);
    DoorA(g, -0.2f, -0.8f, 0.14f, 0);
    FaceA(g, -0.2f, -0.95f, -0.65f, 10, 28, Colour(kWindow));
    Trim(g, -1.3f, -0.2f, -1.3f, -0.3f, 34);
    Gable(g, -1.3f, -0.2f, -1.3f, -0.3f, 34, 18, true, m);
    Flag(g, -0.2f, -0.3f, 34, 22, 1);
    // The crane is all or nothing. The mast rises to 74 and the jib drops from 72 to 60 toward the
    // near side. The rope ends at 28, exactly the top of the hanging crate, which stays 8 above
    // the deck.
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
        // The lid is centred 5 above the middle of the barrel and painted after it, which gives
        // the barrel an open-looking top.
        FillEllipse(*g.p, g.X(a, b), g.Y(a, b, 21), 4, 2, Colour(kWood));
    }
}


} // namespace Samples::BuildingKit
