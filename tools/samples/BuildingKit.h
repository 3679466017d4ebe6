// Samples::BuildingKit — what the building drawings share: the kinds of building, the materials of an
// architecture and age, the building's own drawing space and the strokes drawn in it (faces, blocks, roofs,
// windows, flags, towers), and the drawing of each kind (BuildingKinds.cpp: the town's, BuildingForts.cpp:
// towers, castles, walls, gates and the rest). Internal to the building art.
#pragma once

#include "tools/samples/Art.h"
#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <initializer_list>

namespace Samples::BuildingKit {

using namespace Ink8;

inline constexpr float kPi = 3.14159265f;

inline float Unit01(uint32_t r) { return float(r % 1000) / 1000.0f; }

enum class Kind : uint8_t {
    House, TownCentre, TcBack, TcFront, Barracks, Range, Stable, Workshop, Smith, University, Mill, Lumber,
    Mining, Market, Monastery, Dock, Outpost, WatchTower, GuardTower, Keep, BombardTower, Castle, CastleAnnex,
    Palisade, StoneWall, FortWall, TimberGate, StoneGate, GateLeaf, Wonder, Farm, FishTrap, Hall,
};

// What the walls and roofs are made of: the first age builds in timber and thatch, later ages in the
// architecture's stone and tiles.
struct Mat {
    uint8_t wall_l, wall_r, top, roof_l, roof_r, roof_line, mortar;
    bool timber;
};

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

// ----- Strokes -----
Mat MatOf(int32_t architecture, int32_t age, bool rustic);
void Poly(G& g, std::initializer_list<P3> pts, Ink ink);
void Seg(G& g, P3 from, P3 to, float w, Ink ink);
// A patch of the face at b (facing the lower left) or at a (facing the lower right).
void FaceB(G& g, float b, float a0, float a1, float z0, float z1, Ink ink);
void FaceA(G& g, float a, float b0, float b1, float z0, float z1, Ink ink);
void Block(G& g, float a0, float a1, float b0, float b1, float z0, float z1, uint8_t left, uint8_t right, uint8_t top);
// Stone courses or timber framing over the two visible faces of a block.
void Texture(G& g, float a0, float a1, float b0, float b1, float z0, float z1, const Mat& m, uint32_t seed);
// A window (dark, with a light sill) or a door on the face at b or at a; centred at c along the face.
void WindowB(G& g, float b, float c, float half, float z0, float z1);
void WindowA(G& g, float a, float c, float half, float z0, float z1);
void DoorB(G& g, float b, float c, float half, float z1);
void DoorA(G& g, float a, float c, float half, float z1);
// The owner's band under the eaves of both visible faces.
void Trim(G& g, float a0, float a1, float b0, float b1, float z);
// A flag of the owner on a pole standing at (a, b, z).
void Flag(G& g, float a, float b, float z, float pole, float wave = 0);
// A banner of the owner hanging on the face at b.
void BannerB(G& g, float b, float c, float half, float z);
void BannerA(G& g, float a, float c, float half, float z);
// Rafters where the roof is still open.
void Rafters(G& g, P3 e0, P3 e1, P3 r0, P3 r1);
// Lines across a roof slope from its eave (e0, e1) toward its ridge (r0, r1): tile rows or thatch.
void Courses(G& g, P3 e0, P3 e1, P3 r0, P3 r1, uint8_t ink, int32_t rows);
// A gable roof over the box (a0..a1, b0..b1) at height z, rising rh: its ridge along a (over the middle
// of b) or along b.
void Gable(G& g, float a0, float a1, float b0, float b1, float z, float rh, bool along_a, const Mat& m, float o = 0.08f);
// A hipped (four-sided) roof; a square one is a pyramid.
void Hip(G& g, float a0, float a1, float b0, float b1, float z, float rh, const Mat& m, float o = 0.08f);
// Merlons along the two front edges of a flat top at z (and along the back ones).
void Merlons(G& g, float a0, float a1, float b0, float b1, float z, const Mat& m, float size = 0.09f);
// A round tower or drum at (a, b): shaded across, with its top seen from above.
void Drum(G& g, float a, float b, float r, float z0, float z1, uint8_t dark, uint8_t mid, uint8_t light, uint8_t top);
void Cone(G& g, float a, float b, float r, float z, float rise, uint8_t dark, uint8_t light);
// The plot under a building: trodden earth and a stone edge.
void Plot(G& g, float e);
void Smoke(G& g, float a, float b, float z, int32_t f);

// ----- The kinds -----
void House(G& g, const Mat& m, int32_t age, uint32_t seed);
void TownCentre(G& g, const Mat& m, int32_t age, uint32_t seed);
void TcBack(G& g, const Mat& m, uint32_t seed);
void TcFront(G& g);
void Barracks(G& g, const Mat& m, int32_t age, uint32_t seed);
void Range(G& g, const Mat& m, uint32_t seed);
void Stable(G& g, const Mat& m, uint32_t seed);
void Workshop(G& g, const Mat& m, uint32_t seed);
void Smith(G& g, const Mat& m, int32_t f, uint32_t seed);
void University(G& g, const Mat& m, int32_t age, uint32_t seed);
void Mill(G& g, const Mat& m, int32_t f, uint32_t seed);
// An open shed on posts with a lean-to roof, and what the camp keeps in front of it.
void Camp(G& g, const Mat& m, bool wood, uint32_t seed);
void Market(G& g, const Mat& m, uint32_t seed);
void Monastery(G& g, const Mat& m, int32_t age, uint32_t seed);
void Dock(G& g, const Mat& m, uint32_t seed);
// Towers: a square or round shaft, its top and its roof.
void Tower(G& g, Kind k, const Mat& m, int32_t age, uint32_t seed);
void Castle(G& g, const Mat& m, int32_t age, uint32_t seed);
void CastleAnnex(G& g, const Mat& m, uint32_t seed);
// One wall tile: arms toward all four neighbours, so that a line of tiles either way joins up.
void WallTile(G& g, Kind k, const Mat& m, int32_t age, uint32_t seed);
void Gate(G& g, Kind k, const UnitLook& u, int32_t age, uint32_t seed);
void GateLeaf(G& g);
void Wonder(G& g, const Mat& m, int32_t age, uint32_t seed);
void Farm(G& g, int32_t age, uint32_t seed);
void FishTrap(G& g, int32_t age, uint32_t seed);
void Hall(G& g, const Mat& m, uint32_t seed);

} // namespace Samples::BuildingKit
