/*
 * Turns a graphic's name and id into its full set of pictures. DrawGraphic reads the action from
 * the name's last word and the look from the id, then goes through each stored angle and, within
 * it, each frame. Buildings are passed to DrawBuilding, and other looks go to a painter chosen by
 * a switch. The painters here keep nothing between calls: they work outward from the picture's
 * hotspot, and pose comes from the facing and the frame number. Variety between trees, cliffs and
 * unlisted units comes from VariantHash. A graphic that cannot be drawn gives an error text, and
 * success gives an empty string.
 */
#include "tools/samples/Art.h"

#include "tools/samples/Buildings.h"
#include "tools/samples/Canvas.h"
#include "tools/samples/Figures.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <cmath>

namespace Samples {

namespace {

// The graphics drawn as tall banners: sheets whose atlas is taller than a 2048-pixel texture.
constexpr int32_t kTallBanners[2] = {1237, 4338};

using namespace Ink8;

constexpr float kArtPi = 3.14159265f;

// What a sheet shows. Body is the end state of Die, which the painters draw as a death at full
// progress. Body2 is a building's body whose level packs architecture and age.
enum class Action : uint8_t {
    Stand, Walk, Die, Attack, Work, Carry, Body, Rubble, Build, Shadow, Damage, Body2, Felled, Fly, Burst,
    Cliff, Flap, Glide, Marker, FlagWave,
};

// Matches the text after the last underscore, or the whole name if it has none, against the table
// exactly: a name ending in _DAMAGE2 gives Damage with level 2. On false, action is left as it was
// and level is 0.
bool ActionOf(const std::string& name, int32_t id, Action& action, int32_t& level) {
    const size_t cut = name.rfind('_');
    const std::string s = cut == std::string::npos ? name : name.substr(cut + 1);
    level = 0;
    struct Word {
        const char* word;
        Action action;
        int32_t level;
    };
    // N2 and N5 are both standing sheets, told apart by level 0 and 1, which DrawGraphic hands to
    // DrawBuilding as the age.
    static const Word kWords[] = {
        {"STAND", Action::Stand, 0}, {"WALK", Action::Walk, 0}, {"DIE", Action::Die, 0},
        {"ATTACK", Action::Attack, 0}, {"WORK", Action::Work, 0}, {"CARRY", Action::Carry, 0},
        {"BODY", Action::Body, 0}, {"RUBBLE", Action::Rubble, 0}, {"BUILD", Action::Build, 0},
        {"SHADOW", Action::Shadow, 0}, {"DAMAGE1", Action::Damage, 1}, {"DAMAGE2", Action::Damage, 2},
        {"DAMAGE3", Action::Damage, 3}, {"FELLED", Action::Felled, 0}, {"FLY", Action::Fly, 0},
        {"BURST", Action::Burst, 0}, {"CLIFF", Action::Cliff, 0}, {"FLAP", Action::Flap, 0},
        {"GLIDE", Action::Glide, 0}, {"N2", Action::Stand, 0}, {"N5", Action::Stand, 1},
        {"MARKER", Action::Marker, 0}, {"FLAG", Action::FlagWave, 0},
    };
    for (const Word& w : kWords) {
        if (s == w.word) {
            action = w.action;
            level = w.level;
            return true;
        }
    }
    // A building's body for one architecture and age: its id says which.
    if (id >= 30000 && (s == "E" || s == "F" || s == "M" || s == "W")) {
        action = Action::Body2;
        // Id 30047 gives level 7, which DrawGraphic splits into architecture 1 and age 3; the same
        // id divided by 20 there gives unit 2.
        level = (id - 30000) % 20;  // 4 x architecture + age slot
        return true;
    }
    return false;
}


// Where a thing faces: stored angle a of n, as a screen direction (dx right, dy down).
struct Facing {
    float dx = 0;
    float dy = 1;
};

// Angle 0 faces down the screen and rising angles turn towards the right: of 8, angle 2 gives (1,
// 0) and angle 4 gives (0, -1), away from the viewer. A graphic with a single angle faces down and
// right.
Facing FacingOf(int32_t a, int32_t n) {
    if (n <= 1) return {0.7f, 0.7f};
    const float t = 2 * kArtPi * float(a) / float(n);
    return {std::sin(t), std::cos(t)};
}

// Local drawing: origin at the feet, y up; a die progress squashes the figure onto the ground.
struct Body {
    // Borrowed from the caller; the struct only draws into it.
    SlpPicture* p;
    float ox, oy;        // the feet in frame pixels
    float sx = 1, sy = 1;
    float X(float x) const { return ox + x * sx; }
    // Rows grow downward while local y grows upward, hence the minus. With the feet on row 60, a
    // height of 20 lands on row 40, or on row 52 when sy has been squashed to 0.4.
    float Y(float y) const { return oy - y * sy; }
    void Ellipse(float x, float y, float rx, float ry, Ink ink) const { FillEllipse(*p, X(x), Y(y), rx * sx, ry * sy, ink); }
    void Stroke(float x0, float y0, float x1, float y1, float w, Ink ink) const {
        // Line width follows the horizontal scale alone, up to 1.5, so a figure squashed in height
        // keeps its stroke width.
        Line(*p, X(x0), Y(y0), X(x1), Y(y1), w * std::min(sx, 1.5f), ink);
    }
    // The y values change places because the larger local y is the upper edge in picture rows.
    void Rect(float x0, float y0, float x1, float y1, Ink ink) const { FillRect(*p, X(x0), Y(y1), X(x1), Y(y0), ink); }
};

// Goes from 0 on the first frame to 1 on the last: frame 2 of 5 gives 0.5. A single frame counts
// as finished.
float Progress(int32_t f, int32_t frames) { return frames <= 1 ? 1.0f : float(f) / float(frames - 1); }
// One sine wave over the sheet. It divides by frames, not frames - 1, so that the last frame leads
// into the first without repeating it: 4 frames give 0, 1, 0, -1. A single frame stays at rest.
float Cycle(int32_t f, int32_t frames) { return frames <= 1 ? 0.0f : std::sin(2 * kArtPi * float(f) / float(frames)); }

// An action with no motion of its own, such as Fly or Build, makes a figure stand rather than
// fail.
Motion MotionOf(Action a) {
    switch (a) {
    case Action::Walk: return Motion::Walk;
    case Action::Attack: return Motion::Attack;
    case Action::Work: return Motion::Work;
    case Action::Carry: return Motion::Carry;
    case Action::Die: return Motion::Die;
    case Action::Body: return Motion::Body;
    default: return Motion::Stand;
    }
}

// People and riders, each kind in its own gear.
void Person(SlpPicture& p, const UnitLook& u, bool mounted, Action action, Facing face, int32_t f, int32_t frames) {
    Gear g = GearOf(u.name, u.female);
    // Both assignments belong to the if. Cavalry whose gear names no mount gets a horse at scale
    // 1; gear that has a mount keeps its own mount and scale.
    if (mounted && g.mount == Mount::None) g.mount = Mount::Horse, g.scale = 1.0f;
    DrawFigure(p, g, MotionOf(action), {face.dx, face.dy}, f, frames);
}

// The riderless animals.
void Beast(SlpPicture& p, const UnitLook& u, Action action, Facing face, int32_t f, int32_t frames,
           float scale) {
    Body b{&p, float(p.hotspot_x), float(p.hotspot_y), scale, scale};
    if (action == Action::Die || action == Action::Body) {
        // The corpse is the last dying frame: at t = 1 the height is down to 0.4 of the scale and
        // the width up to 1.3, so the Die sheet ends where the Body sheet stands.
        const float t = action == Action::Body ? 1.0f : Progress(f, frames);
        b.sy = scale * (1 - 0.6f * t);
        b.sx = scale * (1 + 0.3f * t);
    }
    // The first matching name below replaces both colours; a name that matches none keeps those of
    // a horse.
    uint8_t hide = kHorse, dark = kHorseDark;
    const std::string& n = u.name;
    if (n.find("ELEF") != std::string::npos) hide = kGrey + 8, dark = kGrey + 4;
    else if (n.find("CAM") != std::string::npos) hide = 123, dark = 124;
    else if (n.find("SHEEP") != std::string::npos) hide = kWool, dark = kGrey + 9;
    else if (n.find("DEER") != std::string::npos) hide = 126, dark = kLeather;
    else if (n.find("BOAR") != std::string::npos) hide = kHorseDark, dark = kDark;
    else if (n.find("WOLF") != std::string::npos) hide = kGrey + 6, dark = kGrey + 2;
    // Foreshortening: the half-length is 16 seen from the side and 6 seen head-on. Engines, carts
    // and ships shorten the same way.
    const float len = 6 + 10 * std::fabs(face.dx);
    const float dir = face.dx >= 0 ? 1.0f : -1.0f;
    const float gait = action == Action::Walk ? 4 * Cycle(f, frames) : 0;
    FillEllipse(p, b.ox, b.oy, (len + 6) * scale, 5 * scale, ShadowInk());
    // Legs 0 and 1 are at the left end of the body, 2 and 3 at the right. Odd and even legs swing
    // in opposite directions, so the pair at each end scissors as the animal walks. The feet move
    // and the tops stay fixed.
    for (int32_t leg = 0; leg < 4; ++leg) {
        const float lx = (leg < 2 ? -1.0f : 1.0f) * len * 0.7f + (leg % 2 ? 2.0f : -2.0f);
        const float sw = (leg % 2 ? gait : -gait);
        b.Stroke(lx, 12, lx + sw, 0, 2.5f, Colour(dark));
    }
    b.Ellipse(0, 16, len + 3, 7, Colour(hide));
    // Attacking and working drop the head from 22 to the body's own height of 16 and nod it by up
    // to 3 either way.
    const float head_y = action == Action::Attack || action == Action::Work ? 16 + 3 * Cycle(f, frames) : 22;
    b.Ellipse(dir * (len + 4), head_y, 5, 4, Colour(hide));
    b.Ellipse(dir * (len + 7), head_y - 1, 1.2f, 1.2f, Colour(kDark));
    if (n.find("SHEEP") != std::string::npos) b.Rect(dir * (len + 1) - 1, 16, dir * (len + 1) + 2, 20, Shade(4));
}

// The body is drawn 40 above the hotspot while the shadow stays on it, which is what makes the
// bird look airborne. Gliding holds the wings nearly level; otherwise the wing tips beat between
// heights 36 and 52.
void Bird(SlpPicture& p, Action action, Facing face, int32_t f, int32_t frames) {
    Body b{&p, float(p.hotspot_x), float(p.hotspot_y), 1, 1};
    const float flap = action == Action::Glide ? 0.2f : Cycle(f, frames);
    const float dir = face.dx >= 0 ? 1.0f : -1.0f;
    FillEllipse(p, b.ox, b.oy, 6, 2, ShadowInk());
    b.Ellipse(0, 40, 7, 3, Colour(kHorseDark));
    b.Stroke(0, 40, -14, 44 + 8 * flap, 3, Colour(kLeather));
    b.Stroke(0, 40, 14, 44 + 8 * flap, 3, Colour(kLeather));
    b.Ellipse(dir * 7, 41, 2.5f, 2, Colour(kLinen));
}

// Engines by name: what they are and how far upgraded (longer, steel-bound, owner-marked).
struct EngineKind {
    enum Kind : uint8_t { Ram, Cannon, Bolt, Arm, Trebuchet } kind;
    // Runs from 0 to 2. For the trebuchet it is a state, not an upgrade: 0 is packed on its wagon
    // and any other value is set up.
    int32_t tier;
};

// Listed names must match in full. Others are sorted by a part of the name, and what is left
// becomes a plain throwing arm, so no name is refused. An unlisted ram takes its tier from a hash
// of its name's length.
EngineKind EngineOf(const std::string& n) {
    struct Named {
        const char* name;
        EngineKind kind;
    };
    static const Named kEngines[] = {
        {"BTRAM", {EngineKind::Ram, 0}},   {"CPRAM", {EngineKind::Ram, 1}},    {"SGRAM", {EngineKind::Ram, 2}},
        {"BCANN", {EngineKind::Cannon, 0}}, {"SCRPN", {EngineKind::Bolt, 0}},   {"HSCRP", {EngineKind::Bolt, 1}},
        {"MANGO", {EngineKind::Arm, 0}},   {"ONAGR", {EngineKind::Arm, 1}},    {"SGONA", {EngineKind::Arm, 2}},
        {"PTREB", {EngineKind::Trebuchet, 0}}, {"TREBU", {EngineKind::Trebuchet, 1}},
    };
    for (const Named& e : kEngines) {
        if (n == e.name) return e.kind;
    }
    if (n.find("RAM") != std::string::npos) return {EngineKind::Ram, int32_t(VariantHash(uint32_t(n.size())) % 3)};
    if (n.find("CANN") != std::string::npos) return {EngineKind::Cannon, 1};
    if (n.find("SCRP") != std::string::npos) return {EngineKind::Bolt, 2};
    if (n.find("TREB") != std::string::npos) return {EngineKind::Trebuchet, 1};
    return {EngineKind::Arm, 0};
}

void Engine(SlpPicture& p, const UnitLook& u, Action action, Facing face, int32_t f, int32_t frames) {
    Body b{&p, float(p.hotspot_x), float(p.hotspot_y), 1, 1};
    float squash = 1;
    if (action == Action::Die || action == Action::Body) squash = 1 - 0.6f * (action == Action::Body ? 1 : Progress(f, frames));
    // Only height is squashed, down to 0.4 for a wreck, so the engine keeps its length. The ground
    // shadow is painted straight onto the picture and is not squashed.
    b.sy = squash;
    const EngineKind e = EngineOf(u.name);
    // Half-length: 20 from the side and 10 head-on at tier 0, with 2.5 more for each tier, so a
    // tier 2 engine seen from the side reaches 25.
    const float len = 10 + 10 * std::fabs(face.dx) + 2.5f * float(e.tier);
    const float dir = face.dx >= 0 ? 1.0f : -1.0f;
    // One whole turn of the wheels over the walk sheet, so the last frame rolls on into the first.
    const float roll = action == Action::Walk ? kArtPi * 2 * float(f) / float(std::max(frames, 1)) : 0;
    FillEllipse(p, b.ox, b.oy, len + 8, 6, ShadowInk());
    b.Rect(-len, 6, len, 18, Colour(kWood));
    b.Rect(-len, 15, len, 18, Colour(kWoodDark));
    // One steel band per tier, 2 wide and 6 apart, counted from the left end.
    for (int32_t t = 0; t < e.tier; ++t) b.Rect(-len + 3 + float(t) * 6, 6, -len + 5 + float(t) * 6, 18, Colour(kSteel));
    // The hub is set as high as the wheel's radius, so a wheel of any tier just touches the ground
    // at y = 0.
    const float wheel = 5 + 0.8f * float(e.tier);
    for (float wx : {-len + 4, len - 4}) {
        b.Ellipse(wx, wheel, wheel, wheel, Colour(kWoodDark));
        b.Stroke(wx - wheel * std::cos(roll), wheel - wheel * std::sin(roll), wx + wheel * std::cos(roll),
                 wheel + wheel * std::sin(roll), 1.2f, Colour(kWood));  // a spoke that turns as it rolls
        b.Ellipse(wx, wheel, 1.5f, 1.5f, Colour(kSteel));
    }
    // Stays 0 except in an attack, where it climbs to 1 by the last frame. Each kind below turns
    // it into its own movement.
    const float act = action == Action::Attack ? Progress(f, frames) : 0;
    switch (e.kind) {
    case EngineKind::Ram: {
        // FillPolygon takes picture pixels, not local coordinates, so the corners of the roof go
        // through X and Y by hand. That also makes the roof squash with the rest.
        const float xs[3] = {b.X(-len - 2), b.X(len + 2), b.X(0)};
        const float ys[3] = {b.Y(18), b.Y(18), b.Y(32 + 2.0f * float(e.tier))};
        FillPolygon(p, xs, ys, 3, Colour(e.tier == 2 ? kSteel : kWoodLight));
        if (e.tier >= 1) {
            b.Stroke(-len * 0.5f, 20, len * 0.5f, 20, 2, Colour(kSteelDark));
            b.Stroke(-len * 0.25f, 25, len * 0.25f, 25, 2, Colour(kSteelDark));
        }
        if (e.tier == 2) b.Stroke(-len * 0.7f, 19, len * 0.7f, 19, 1.5f, Shade(4));
        // Half a sine wave: the ram starts and ends drawn in and reaches 6 further out at
        // mid-attack, so a repeated attack does not jump.
        const float thrust = 6 * std::sin(kArtPi * act);
        b.Stroke(0, 12, dir * (len + 8 + thrust), 12, 4 + float(e.tier), Colour(kSteelDark));
        b.Ellipse(dir * (len + 8 + thrust), 12, 3 + float(e.tier) * 0.5f, 3, Colour(kSteel));
        break;
    }
    case EngineKind::Cannon:
        b.Stroke(-dir * 4, 20 - 2 * act, dir * (len + 10), 24, 6, Colour(kSteelDark));
        b.Ellipse(-dir * 4, 20, 4, 4, Colour(kSteelDark));
        // The flash comes early and smoke follows, growing to the end. With 5 frames act is 0,
        // 0.25, 0.5, 0.75 and 1: frame 1 flashes, and frames 2 to 4 smoke from 3 by 2 up to 6 by
        // 4. With 3 frames act goes from 0 to 0.5, so no flash is drawn.
        if (act > 0.1f && act < 0.4f) b.Ellipse(dir * (len + 14), 24, 5, 4, Colour(kFlash));
        if (act >= 0.4f) b.Ellipse(dir * (len + 16), 26, 6 * act, 4 * act, Colour(kGrey + 10));
        break;
    case EngineKind::Bolt: {
        b.Stroke(-dir * len, 22, dir * (len + 6), 24, 2.5f, Colour(kWoodDark));
        // As with the ram, a half sine draws the bow's tips back by up to 3 and lets them go again
        // by the last frame.
        const float pull = 3 * std::sin(kArtPi * act);
        const float arm = 9 + 3 * float(e.tier);
        b.Stroke(dir * len * 0.4f, 24, dir * (len * 0.4f - pull), 24 + arm, 2, Colour(e.tier ? kSteel : kWood));
        b.Stroke(dir * len * 0.4f, 24, dir * (len * 0.4f - pull), 24 - arm * 0.3f, 2, Colour(e.tier ? kSteel : kWood));
        b.Stroke(-dir * len * 0.6f, 25, dir * (len + 8), 25, 1.2f, Colour(kSteelLight));  // the bolt
        break;
    }
    case EngineKind::Arm: {
        // The throwing arm: back at rest, up when it throws.
        const float a = kArtPi * (0.15f + 0.6f * act);
        const float reach = 22 + 3 * float(e.tier);
        b.Stroke(0, 18, -dir * reach * std::cos(a), 18 + reach * std::sin(a), 3 + float(e.tier) * 0.5f, Colour(kWoodDark));
        if (e.tier >= 1) b.Stroke(-dir * 4, 18, -dir * 4, 27, 3, Colour(kSteel));
        b.Ellipse(-dir * reach * std::cos(a), 18 + reach * std::sin(a), 3.5f + float(e.tier), 3.5f + float(e.tier), Colour(kStone));
        if (e.tier == 2) b.Rect(-len, 18, len, 20, Shade(4));
        break;
    }
    case EngineKind::Trebuchet:
        if (e.tier == 0) {  // packed: the beam lies on the wagon
            b.Stroke(-len - 6, 21, len + 6, 23, 4, Colour(kWoodDark));
            b.Rect(-dir * len, 18, -dir * (len - 8), 26, Colour(kStoneDark));
        } else {
            b.Stroke(-8, 18, 0, 50, 3, Colour(kWoodDark));
            b.Stroke(8, 18, 0, 50, 3, Colour(kWoodDark));
            // The beam turns from 18 to 144 degrees about a pivot at height 50. The tip is 26 from
            // the pivot and the weight 10 on the opposite side; using the same angle for both
            // keeps the beam one straight line.
            const float a = kArtPi * (0.1f + 0.7f * act);
            const float tip_x = -dir * 26 * std::cos(a), tip_y = 50 + 26 * std::sin(a);
            b.Stroke(dir * 10 * std::cos(a), 50 - 10 * std::sin(a), tip_x, tip_y, 2.5f, Colour(kWood));
            b.Rect(dir * 10 * std::cos(a) - 4, 50 - 10 * std::sin(a) - 8, dir * 10 * std::cos(a) + 4, 50 - 10 * std::sin(a), Colour(kStoneDark));
            b.Stroke(tip_x, tip_y, tip_x, tip_y - 8, 1, Colour(kLinen));
        }
        break;
    }
    b.Stroke(-dir * len, 18, -dir * len, 34, 1.5f, Colour(kWoodDark));
    b.Rect(-dir * len, 28, -dir * len + dir * 9, 34, Shade(4));  // the owner's pennant
}

// Ships by name: hull size, masts, oars and what they carry on deck.
struct ShipKind {
    // Scales the hull, masts and sails. The counts below say how many of each thing Boat draws,
    // and the defaults are a bare ship with one mast, so ShipOf sets only what differs.
    float k = 1;
    int32_t masts = 1, oars = 0, ports = 0, shields = 0, barrels = 0, fires = 0, crates = 0;
    bool dragon = false, striped = false, net = false;
};

ShipKind ShipOf(const std::string& n) {
    ShipKind s;
    if (n == "FSHSP") s.k = 0.7f, s.net = true;
    else if (n == "COGXX") s.k = 0.75f, s.crates = 2, s.striped = true;
    else if (n == "XPORT") s.k = 0.9f, s.crates = 3;
    else if (n == "SGALY") s.k = 0.85f, s.oars = 3;
    else if (n == "GALLY") s.k = 0.95f, s.oars = 4, s.striped = true;
    else if (n == "GALON") s.k = 1.05f, s.masts = 2, s.oars = 4;
    else if (n == "CANGA") s.k = 1.0f, s.masts = 2, s.ports = 3;
    else if (n == "ECANG") s.k = 1.1f, s.masts = 2, s.ports = 5, s.striped = true;
    else if (n == "LNGBT") s.k = 0.9f, s.dragon = true, s.shields = 3, s.striped = true;
    else if (n == "ELGBT") s.k = 1.0f, s.dragon = true, s.shields = 5, s.striped = true, s.oars = 3;
    else if (n == "RMSHP") s.k = 0.85f, s.barrels = 2;
    else if (n == "HDSHP") s.k = 0.95f, s.barrels = 4;
    else if (n == "FRGAL") s.k = 0.9f, s.fires = 1, s.oars = 3;
    else if (n == "FFSHP") s.k = 1.0f, s.fires = 2, s.oars = 4;
    else {
        // An unlisted ship is made up from its name's length and first letter: a scale of 0.8 to
        // 1.0, one or two masts and up to 3 oars.
        const uint32_t h = VariantHash(uint32_t(n.size()), uint32_t(n.empty() ? 0 : n[0]));
        s.k = 0.8f + 0.05f * float(h % 5), s.masts = 1 + int32_t(h >> 4) % 2, s.oars = int32_t(h >> 6) % 4;
    }
    return s;
}

void Boat(SlpPicture& p, const UnitLook& u, Action action, Facing face, int32_t f, int32_t frames) {
    Body b{&p, float(p.hotspot_x), float(p.hotspot_y), 1, 1};
    const ShipKind s = ShipOf(u.name);
    const float k = s.k;
    // A dying ship goes down instead of flattening, 14 pixels by the end. The hull polygon adds
    // sink to picture rows and the fittings subtract it from local heights; the two agree because
    // sy is 1 here.
    float sink = 0;
    if (action == Action::Die || action == Action::Body) sink = 14 * (action == Action::Body ? 1 : Progress(f, frames));
    // Before scaling, a ship seen from the side is 40 long and 9 wide, and one seen head-on is 14
    // long and 17 wide.
    const float len = (14 + 26 * std::fabs(face.dx)) * k, wide = (9 + 8 * std::fabs(face.dy)) * k;
    // Zero when the ship faces straight along or across the screen. At a facing of (0.7, 0.7) it
    // is about 3.9 before scaling, which lowers the point at the right end and raises the left end
    // by as much.
    const float tilt = face.dx * face.dy * 8 * k;
    // Moves only the foam, which widens and narrows by a pixel each way; the hull stays still.
    const float bob = action == Action::Walk || action == Action::Stand ? Cycle(f, frames) : 0;
    FillEllipse(p, b.ox, b.oy + 2, len + 4 + bob, wide + 2, Colour(kFoam));
    const float xs[6] = {b.X(-len), b.X(-len * 0.6f), b.X(len * 0.6f), b.X(len + 6 * k), b.X(len * 0.6f), b.X(-len * 0.6f)};
    const float ys[6] = {b.Y(4 + tilt) + sink, b.Y(-wide * 0.6f) + sink, b.Y(-wide * 0.6f) + sink, b.Y(6 - tilt) + sink,
                         b.Y(12) + sink, b.Y(12) + sink};
    FillPolygon(p, xs, ys, 6, Colour(kWood));
    b.Rect(-len * 0.6f, 10 - sink, len * 0.6f, 13 - sink, Colour(kWoodDark));
    const float stroke = action == Action::Walk ? 3 * Cycle(f, frames) : 0;
    for (int32_t i = 0; i < s.oars; ++i) {
        // Spaces the oars evenly: 3 oars on a half-length of 40 sit at -18, 0 and 18. The max
        // stops a lone oar from dividing by zero and leaves it at the left end. Ports and shields
        // are spaced the same way.
        const float x = -len * 0.45f + float(i) * len * 0.9f / float(std::max(1, s.oars - 1));
        b.Stroke(x, 6 - sink, x + stroke, -4 - sink, 1.2f, Colour(kWoodLight));
    }
    for (int32_t i = 0; i < s.ports; ++i) {
        const float x = -len * 0.4f + float(i) * len * 0.8f / float(std::max(1, s.ports - 1));
        b.Rect(x - 1.5f, 6 - sink, x + 1.5f, 9 - sink, Colour(kDark));
    }
    for (int32_t i = 0; i < s.shields; ++i) {
        const float x = -len * 0.5f + float(i) * len / float(std::max(1, s.shields - 1));
        b.Ellipse(x, 11 - sink, 2.5f, 2.5f, Shade(i % 2 ? 3 : 6));
    }
    if (s.dragon) {
        b.Stroke(len + 5 * k, 6 - sink, len + 9 * k, 18 - sink, 2.5f, Colour(kWoodDark));
        b.Ellipse(len + 10 * k, 19 - sink, 3, 2, Colour(kWoodDark));
    }
    // Past this depth the masts, sails and deck load are gone. The Body sheet, at 14, therefore
    // shows only the sunken hull with its sides, and a dying ship loses its rigging towards the
    // end.
    if (sink >= 12) return;
    for (int32_t i = 0; i < s.crates; ++i) b.Rect(-len * 0.5f + float(i) * 7, 13 - sink, -len * 0.5f + float(i) * 7 + 5, 18 - sink, Colour(kWoodLight));
    for (int32_t i = 0; i < s.barrels; ++i) b.Ellipse(-len * 0.45f + float(i) * 6, 15 - sink, 2.6f, 3, Colour(kBrickDark));
    // The flames run one frame ahead of the other cycles and swell and shrink by up to 0.3 of
    // their size.
    const float flick = 1 + 0.3f * Cycle(f + 1, frames);
    for (int32_t i = 0; i < s.fires; ++i) {
        const float x = len * 0.7f - float(i) * 8;
        b.Rect(x - 2, 13 - sink, x + 2, 16 - sink, Colour(kSteelDark));
        b.Ellipse(x, 19 - sink, 2.5f * flick, 3.5f * flick, Colour(kFire));
    }
    const float wave = action == Action::Walk ? 2 * Cycle(f, frames) : 0;
    for (int32_t m = 0; m < s.masts; ++m) {
        // A single mast stands in the middle. Of two, the first is the taller and stands left of
        // centre, the second right of it.
        const float mx = s.masts == 1 ? 0 : (m == 0 ? -len * 0.35f : len * 0.3f);
        const float tall = (m == 0 ? 50 : 42) * k;
        b.Stroke(mx, 12 - sink, mx, tall - sink, 2, Colour(kWoodDark));
        // The edge at the mast stays put and only the free edge takes the wave, so the sail fills
        // and slackens as the ship moves.
        const float sx[4] = {b.X(mx + 2), b.X(mx + 2 + 20 * k + wave), b.X(mx + 2 + 20 * k + wave), b.X(mx + 2)};
        const float sy[4] = {b.Y(tall - 2 - sink), b.Y(tall - 6 - sink), b.Y(20 - sink), b.Y(16 - sink)};
        FillPolygon(p, sx, sy, 4, Shade(5));
        if (s.striped) b.Rect(mx + 2, 27 - sink, mx + 2 + 20 * k + wave, 31 - sink, Colour(kWhite));
    }
    if (s.net) b.Stroke(-len, 8, -len - 6, -2, 1, Colour(kLinen));  // the net
}

// Loaded and empty carts differ only in the shade of the cover. DrawGraphic passes loaded for a
// name that ends in F.
void CartArt(SlpPicture& p, Action action, Facing face, int32_t f, int32_t frames, bool loaded) {
    Body b{&p, float(p.hotspot_x), float(p.hotspot_y), 1, 1};
    if (action == Action::Die || action == Action::Body) b.sy = 1 - 0.5f * (action == Action::Body ? 1 : Progress(f, frames));
    const float len = 9 + 8 * std::fabs(face.dx);
    const float dir = face.dx >= 0 ? 1.0f : -1.0f;
    FillEllipse(p, b.ox, b.oy, len + 14, 5, ShadowInk());
    b.Ellipse(dir * (len + 8), 12, 8, 6, Colour(kHorse));  // the beast that pulls it
    b.Ellipse(dir * (len + 15), 17, 3.5f, 3, Colour(kHorse));
    b.Rect(-len, 6, len, 16, Colour(kWood));
    b.Ellipse(-len * 0.3f, 16, len * 0.95f, 9, Shade(loaded ? 6 : 4));
    b.Ellipse(0, 5, 5, 5, Colour(kWoodDark));
}

// Isometric box: a building body of footprint diamond half-width hw, wall height h.
void Box(SlpPicture& p, float cx, float cy, float hw, float hh, float h, uint8_t wall_left, uint8_t wall_right) {
    // Two walls that meet at the near corner, hh below the side corners. No top is drawn: CliffArt
    // covers it with a diamond of the same half sizes, raised by h.
    const float lx[4] = {cx - hw, cx, cx, cx - hw};
    const float ly[4] = {cy, cy + hh, cy + hh - h, cy - h};
    FillPolygon(p, lx, ly, 4, Colour(wall_left));
    const float rx[4] = {cx, cx + hw, cx + hw, cx};
    const float ry[4] = {cy + hh, cy, cy - h, cy + hh - h};
    FillPolygon(p, rx, ry, 4, Colour(wall_right));
}

void TreeArt(SlpPicture& p, const UnitLook& u, Action action, int32_t f) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    // Frames are different trees, not steps of a movement: the frame number seeds the lean, from
    // -3 to 3, and the size of a round crown, from 20 to 24.
    const uint32_t r = VariantHash(uint32_t(f) + 17, uint32_t(u.name.size()));
    const float wobble = float(r % 7) - 3;
    const std::string& n = u.name;
    FillEllipse(p, cx - 6, cy, 16, 6, ShadowInk());
    // Both cases show a stump; only a felled tree also has its trunk lying beside it. The return
    // keeps the standing trunk and crown off.
    if (action == Action::Felled || u.look == Look::Stump) {
        FillEllipse(p, cx, cy - 3, 7, 4, Colour(kWood));
        FillEllipse(p, cx, cy - 5, 5, 2.5f, Colour(kWoodLight));
        if (action == Action::Felled) Line(p, cx + 4, cy - 2, cx + 40, cy - 10, 6, Colour(kWoodDark));
        return;
    }
    FillRect(p, cx - 3, cy - 30, cx + 3, cy, Colour(kWoodDark));
    if (n.find("TREEP") != std::string::npos || n.find("TREES") != std::string::npos) {
        const bool snow = n.find("TREES") != std::string::npos;
        // Each tier starts 16 above the one before but is 26 tall, so they overlap by 10. Drawing
        // from the bottom up puts the narrower upper tiers in front.
        for (int32_t tier = 0; tier < 3; ++tier) {
            const float base = cy - 18 - float(tier) * 16, half = 18 - float(tier) * 4;
            const float xs[3] = {cx - half + wobble * 0.3f, cx + half, cx + wobble * 0.5f};
            const float ys[3] = {base, base, base - 26};
            FillPolygon(p, xs, ys, 3, Colour(tier == 1 ? kPineDark : kPine));
            if (snow) FillEllipse(p, cx + wobble * 0.5f, base - 22, 4, 3, Colour(kSnow));
        }
    } else if (n.find("PTREE") != std::string::npos || n.find("TREED") != std::string::npos) {
        Line(p, cx, cy, cx + wobble, cy - 56, 4, Colour(kWood));
        for (int32_t leaf = 0; leaf < 6; ++leaf) {
            // Six leaves, 60 degrees apart, around the top of the leaning trunk. The smaller
            // vertical reach flattens the circle, and the extra 6 makes the tips droop.
            const float a = kArtPi * float(leaf) / 3.0f;
            Line(p, cx + wobble, cy - 56, cx + wobble + 22 * std::cos(a), cy - 56 + 10 * std::sin(a) + 6, 4,
                 Colour(n.find("TREED") != std::string::npos ? 108 : kLeaf));
        }
    } else {
        const bool jungle = n.find("TREEJ") != std::string::npos;
        const float size = 20 + float(r % 5);
        FillEllipse(p, cx + wobble, cy - 44, size, size * 0.85f, Colour(jungle ? kLeafDark : kLeaf));
        FillEllipse(p, cx + wobble - 7, cy - 50, size * 0.5f, size * 0.45f, Colour(kLeafLight));
        FillEllipse(p, cx + wobble + 8, cy - 36, size * 0.45f, size * 0.35f, Colour(kLeafDark));
    }
}

void Pile(SlpPicture& p, Look look, int32_t f, int32_t frames) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    // Shrinks from 1 to 0.4 and not to zero, so a nearly used up resource can still be seen.
    const float left = 1.0f - 0.6f * Progress(f, frames);  // later frames: a smaller pile
    FillEllipse(p, cx - 4, cy, 30 * left + 4, 10 * left + 2, ShadowInk());
    switch (look) {
    case Look::Gold:
    case Look::Stone:
        for (int32_t i = 0; i < 6; ++i) {
            // The hash takes the piece's number and the look but not the frame, so each piece
            // keeps its direction and slides inward as the pile shrinks, instead of jumping about.
            const uint32_t r = VariantHash(uint32_t(i) + 5, uint32_t(look));
            const float x = cx + (float(r % 40) - 20) * left, y = cy - 6 - float((r >> 8) % 14) * left;
            FillEllipse(p, x, y, 10 * left + 2, 7 * left + 2, Colour(i % 2 ? kStone : kStoneLight));
            FillEllipse(p, x + 2, y - 1, 3, 2, Colour(look == Look::Gold ? kGold : kGrey + 11));
        }
        break;
    case Look::Forage:
        FillEllipse(p, cx, cy - 10, 18, 11, Colour(kLeaf));
        // Eleven berries while the bush is full and fewer later; the + 1 keeps at least one. Each
        // berry's place depends on its number alone, so those left stay where they were. The bush
        // itself does not shrink.
        for (int32_t i = 0; i < int32_t(10 * left) + 1; ++i) {
            const uint32_t r = VariantHash(uint32_t(i) + 40);
            FillEllipse(p, cx + float(r % 30) - 15, cy - 4 - float((r >> 8) % 14), 2, 2, Colour(kBerry));
        }
        break;
    case Look::Fish:
        FillEllipse(p, cx, cy, 20, 8, Colour(kWaterLight));
        FillEllipse(p, cx, cy - 2, 9, 4, Colour(kSteelLight));
        {
            const float xs[3] = {cx + 8, cx + 15, cx + 15};
            const float ys[3] = {cy - 2, cy - 7, cy + 3};
            FillPolygon(p, xs, ys, 3, Colour(kSteelLight));
        }
        break;
    default: // relic or artifact: a golden casket
        FillRect(p, cx - 9, cy - 14, cx + 9, cy - 2, Colour(kGold));
        FillRect(p, cx - 9, cy - 18, cx + 9, cy - 14, Colour(kGoldDark));
        FillRect(p, cx - 2, cy - 12, cx + 2, cy - 6, Colour(kWhite));
        break;
    }
}

void FlagArt(SlpPicture& p, int32_t f, int32_t frames, bool star) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    const float wave = 3 * Cycle(f, frames);
    FillEllipse(p, cx, cy, 5, 2, ShadowInk());
    Line(p, cx, cy, cx, cy - 40, 2, Colour(kWoodDark));
    const float xs[4] = {cx + 1, cx + 20, cx + 20, cx + 1};
    // Only the two free corners take the wave, as the others are fixed to the mast. The star sits
    // about halfway along the cloth and so moves by half the wave.
    const float ys[4] = {cy - 40, cy - 38 + wave, cy - 26 + wave, cy - 28};
    FillPolygon(p, xs, ys, 4, Shade(4));
    if (star) FillEllipse(p, cx + 10, cy - 33 + wave * 0.5f, 3, 3, Colour(kFlash));
}

// A tall banner on its mast, its long pennant rippling down the frames: the sheets taller than one
// texture page.
void TallBannerArt(SlpPicture& p, int32_t f, int32_t frames) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    // A row counted from the picture's top edge, not a height above the hotspot. With the hotspot
    // on row 392 the mast is 386 pixels long.
    const float top = 6;
    FillEllipse(p, cx, cy, 8, 3, ShadowInk());
    Line(p, cx, cy, cx, top, 3, Colour(kWoodDark));
    for (int32_t band = 0; band < 8; ++band) {
        // Bands are 44 apart and 38 tall at the mast, so the eighth ends on row 356, above the
        // foot. Shifting each band by 3 frames makes the ripple travel along the banner. At its
        // widest the cloth reaches column 112 of 120.
        const float y0 = top + 4 + float(band) * 44, wave = 6 * Cycle(f + band * 3, frames);
        const float xs[4] = {cx + 2, cx + 90 + wave, cx + 90 + wave, cx + 2};
        const float ys[4] = {y0, y0 + 4, y0 + 34, y0 + 38};
        FillPolygon(p, xs, ys, 4, band % 2 ? Shade(4) : Colour(kFlash));
    }
}

void MissileArt(SlpPicture& p, const UnitLook& u, Action action, Facing face, int32_t f, int32_t frames) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    const bool stone = u.name == "TRBST" || u.name == "MNGST";
    // Tested before the stones, so a stone and an arrow burst into the same spreading dust.
    if (action == Action::Burst) {
        const float t = Progress(f, frames);
        FillEllipse(p, cx, cy, 4 + 14 * t, 3 + 7 * t, Colour(kGrey + 8));
        FillEllipse(p, cx, cy, 2 + 8 * t, 2 + 4 * t, Colour(kStoneLight));
        return;
    }
    if (stone) {
        FillEllipse(p, cx, cy, u.name == "TRBST" ? 6 : 4, u.name == "TRBST" ? 6 : 4, Colour(kStone));
        return;
    }
    const float len = 10;
    // The shaft is centred on the hotspot and its head lies in the direction of flight. The
    // vertical part is halved to match ground that is drawn half as tall as it is wide.
    Line(p, cx - face.dx * len, cy - face.dy * len * 0.5f, cx + face.dx * len, cy + face.dy * len * 0.5f, 1.5f, Colour(kWood));
    FillEllipse(p, cx + face.dx * len, cy + face.dy * len * 0.5f, 1.5f, 1.5f, Colour(kSteelDark));
}

void CliffArt(SlpPicture& p, int32_t f) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    // As with trees, each frame is another variant: the frame number picks a height from 26 to 37
    // here and scatters the stones on top below.
    const uint32_t r = VariantHash(uint32_t(f) + 300);
    const float rise = 26 + float(r % 12);
    Box(p, cx, cy, 48, 24, rise, kClay, 132);
    FillDiamond(p, cx, cy - rise, 48, 24, Colour(135));
    for (int32_t i = 0; i < 5; ++i) {
        const uint32_t q = VariantHash(uint32_t(f), uint32_t(i));
        FillEllipse(p, cx + float(q % 60) - 30, cy - rise + float((q >> 8) % 16) - 8, 6, 3, Colour(kStoneDark));
    }
}

void MarkerArt(SlpPicture& p, int32_t f, int32_t frames) {
    const auto cx = float(p.hotspot_x), cy = float(p.hotspot_y);
    const float t = 1.0f - 0.7f * Progress(f, frames);
    FillDiamond(p, cx, cy, 18 * t, 9 * t, Colour(kFlash));
    // Painting clear pixels over the middle turns the filled diamond into a ring. At its smallest,
    // t = 0.3, the outside is 5.4 by 2.7 and the hole 2.4 by 1.2, so the hole's size stays
    // positive.
    FillDiamond(p, cx, cy, 18 * t - 3, 9 * t - 1.5f, {Pixel::Clear, 0});
}

// A picture's width and height, then its hotspot, the point from which the painters measure.
struct Size {
    int32_t w, h, hx, hy;
};

Size SizeOf(Look look, Action action) {
    switch (look) {
    case Look::Villager: case Look::Infantry: case Look::Archer: case Look::Monk: case Look::King:
        // People who are dying or dead get a wider, lower picture, since they end up lying down.
        return action == Action::Die || action == Action::Body ? Size{80, 64, 36, 56} : Size{56, 68, 28, 60};
    case Look::Cavalry: return {96, 80, 48, 70};
    case Look::Animal: return {72, 56, 36, 48};
    case Look::Bird: return {48, 64, 24, 60};
    case Look::Siege: return {104, 80, 52, 70};
    case Look::Ship: return {128, 96, 64, 70};
    case Look::Cart: return {96, 56, 48, 48};
    case Look::Tree: case Look::Stump: return {112, 112, 48, 104};
    case Look::Gold: case Look::Stone: case Look::Forage: case Look::Fish: case Look::Relic: return {72, 48, 36, 40};
    case Look::Flag: return {40, 56, 12, 50};
    case Look::Missile: return {40, 32, 20, 16};
    case Look::Cliff: return {104, 100, 52, 72};
    default: return {64, 64, 32, 56};
    }
}

} // namespace

// Stores just over half a turn: 8 angles give 5 pictures and 16 give 9. The remaining facings
// differ from these only in the sign of dx, so they are mirror images. FacingOf must still be
// given the full count, or the stored angles would spread over a whole turn.
int32_t StoredAngles(int32_t angles) { return angles > 1 ? angles / 2 + 1 : 1; }

// Pictures are ordered by angle and then by frame, so frame f of angle a is at a * g.frames + f.
// Whatever frames held before is dropped, and it is empty whenever an error is returned.
std::string DrawGraphic(const GraphicIn& g, const std::map<int32_t, UnitLook>& units, bool shadow_sheet,
                        std::vector<SlpPicture>& frames) {
    frames.clear();
    const std::string which = "graphic " + std::to_string(g.id) + " of graphics.json";
    // The lower bounds keep the divisions by frames and angles valid; the upper ones cap a graphic
    // at 33 stored angles of 256 frames, 8448 pictures.
    if (g.frames < 1 || g.frames > 256 || g.angles < 1 || g.angles > 64) {
        return which + ": " + std::to_string(g.frames) + " frames and " + std::to_string(g.angles) +
               " angles, outside what the generator draws";
    }
    Action action = Action::Stand;
    int32_t level = 0;
    if (!ActionOf(g.name, g.id, action, level)) return which + ": no art for the action of \"" + g.name + "\"";
    // Replaces the action only after the name has been read, so a shadow sheet's name must still
    // end in a known word.
    if (shadow_sheet) action = Action::Shadow;
    UnitLook u;
    // The ids tested one by one here lie below 10000, where unit ids begin, so their looks are set
    // by hand. 2961 is drawn as a marker whatever action its name gave.
    if (g.id == 2961) {
        u.look = Look::Flag;
        action = Action::Marker;
    } else if (g.id == 2962) {
        u.look = Look::Flag;
    } else if (g.id == kTallBanners[0] || g.id == kTallBanners[1]) {
        u.look = Look::Flag;
        // This name is a tag for the loop below, where it selects the 120 by 400 picture and
        // TallBannerArt.
        u.name = "BANNER";
    } else if (g.id == 4479) {
        u.look = Look::Gold;
    } else if (g.id == 4652) {
        u.look = Look::Tree;
        // Matches none of the name tests in TreeArt and so gets the round crown; its length also
        // feeds the hash there.
        u.name = "FOAK";
    } else if (g.id >= 10000) {
        // Each unit owns 20 ids in each range: 10045 and 30045 both belong to unit 2. The slot
        // within the 20 does not matter here, as the action came from the name.
        const int32_t unit = (g.id - (g.id >= 30000 ? 30000 : 10000)) / 20;
        const auto it = units.find(unit);
        if (it == units.end()) return which + ": unit " + std::to_string(unit) + " is in no table the generator reads";
        u = it->second;
    } else {
        return which + ": the id names no unit";
    }
    // Without this, a unit whose name ends in MARKER would be drawn as if it were standing.
    if (action == Action::Marker && u.look != Look::Flag) return which + ": a marker of a unit";

    const int32_t stored = StoredAngles(g.angles);
    const bool building = IsBuilding(u.look);
    for (int32_t a = 0; a < stored; ++a) {
        const Facing face = FacingOf(a, g.angles);
        for (int32_t f = 0; f < g.frames; ++f) {
            SlpPicture p;
            if (building) {
                // The level means different things by action: architecture and age packed together
                // for Body2, age alone for a standing building, and the degree of damage for a
                // damaged one. The raw level is passed on as well.
                const int32_t architecture = action == Action::Body2 ? level / 4 : 0;
                const int32_t age = action == Action::Body2 ? level % 4 : (action == Action::Stand ? level : 0);
                const BuildingSheet sheet = action == Action::Shadow ? BuildingSheet::Shadow
                                            : action == Action::Build ? BuildingSheet::Build
                                            : action == Action::Damage ? BuildingSheet::Damage
                                            : action == Action::Rubble ? BuildingSheet::Rubble
                                                                       : BuildingSheet::Body;
                // Buildings are finished here: they skip the size table, the common shadow and the
                // outline below.
                frames.push_back(DrawBuilding(u, sheet, architecture, age, level, f, g.frames, uint32_t(g.id)));
                continue;
            }
            const bool tall = u.name == "BANNER";
            const Size s = tall ? Size{120, 400, 16, 392} : SizeOf(u.look, action);
            p = BlankPicture(s.w, s.h, s.hx, s.hy);
            if (action == Action::Shadow) {
                // One plain ellipse, sized from the picture, serves as the shadow for every angle
                // and frame of a graphic. It gets no outline.
                FillEllipse(p, float(s.hx) - 6, float(s.hy), float(s.w) * 0.35f, float(s.h) * 0.12f, ShadowInk());
                frames.push_back(std::move(p));
                continue;
            }
            switch (u.look) {
            case Look::Villager: case Look::Infantry: case Look::Archer: case Look::Monk: case Look::King:
                Person(p, u, false, action, face, f, g.frames);
                break;
            case Look::Cavalry: Person(p, u, true, action, face, f, g.frames); break;
            case Look::Animal: Beast(p, u, action, face, f, g.frames, u.name.find("SHEEP") != std::string::npos ? 0.75f : 0.9f); break;
            case Look::Bird: Bird(p, action, face, f, g.frames); break;
            case Look::Siege: Engine(p, u, action, face, f, g.frames); break;
            case Look::Ship: Boat(p, u, action, face, f, g.frames); break;
            case Look::Cart: CartArt(p, action, face, f, g.frames, u.name.back() == 'F'); break;
            case Look::Tree: case Look::Stump: TreeArt(p, u, action, f); break;
            case Look::Gold: case Look::Stone: case Look::Forage: case Look::Fish: case Look::Relic:
                Pile(p, u.look, f, g.frames);
                break;
            case Look::Flag:
                if (tall) TallBannerArt(p, f, g.frames);
                else if (action == Action::Marker) MarkerArt(p, f, g.frames);
                else FlagArt(p, f, g.frames, u.name.find("FLARE") != std::string::npos);
                break;
            case Look::Missile: MissileArt(p, u, action, face, f, g.frames); break;
            case Look::Cliff: CliffArt(p, f); break;
            case Look::Remains: {
                // Remains of what the name says, lying still.
                UnitLook dead = u;
                // A search that may only match at position 0 is a prefix test, so an ending on the
                // name does not matter.
                if (u.name.rfind("FARM", 0) == 0 || u.name.rfind("FTRAP", 0) == 0) {
                    FillDiamond(p, float(s.hx), float(s.hy) - 8, 30, 15, Colour(141));
                } else if (u.name.rfind("BOAR", 0) == 0 || u.name.rfind("DEER", 0) == 0) {
                    Beast(p, dead, Action::Body, face, f, g.frames, 0.9f);
                } else {
                    // Drops the last two characters, so the gear is looked up under the name
                    // without its ending; the figure is then drawn as a body.
                    dead.name = u.name.substr(0, u.name.size() - 2);
                    Person(p, dead, false, Action::Body, face, f, g.frames);
                }
                break;
            }
            default: return which + ": no art for this unit";
            }
            // Has to come after all the painting of a picture. Missiles, cliffs and flags, markers
            // and tall banners included, go without an outline.
            if (u.look != Look::Missile && u.look != Look::Cliff && u.look != Look::Flag) AddOutline(p);
            frames.push_back(std::move(p));
        }
    }
    return "";
}

} // namespace Samples
