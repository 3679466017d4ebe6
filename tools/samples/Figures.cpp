/*
 * Paints animated people and riders from simple shapes, one frame per call. GearOf turns an
 * internal name into a set of gear; DrawFigure takes that gear with a motion, a heading and a
 * frame number and paints the shadow, then the mount if there is one, then the person. Each pose
 * is computed afresh from the frame number, so frames can be drawn in any order. The parts above
 * the shadow go through a Pen, which places, turns and flattens them. Later shapes cover earlier
 * ones, so the order of the calls decides what stands in front.
 */
#include "tools/samples/Figures.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <cmath>

namespace Samples {

namespace {

using namespace Ink8;

constexpr float kFigurePi = 3.14159265f;

// The gear of the sample rules' people and riders by internal name.
struct Named {
    // Compared whole with the key GearOf makes, so a villager is listed once, in the four-letter
    // form without the M or F.
    const char* name;
    Gear gear;
};

// An accent of 0 means none, and the code that reads it then uses a colour of its own or leaves
// the detail out, so palette index 0 cannot serve as an accent. The scale stays at Gear's default
// here, while Rider and Worker set it to 1.
Gear Foot(Helm h, Weapon w, Shield s, Armour a, bool cape = false, bool crest = false, uint8_t accent = 0) {
    Gear g;
    g.helm = h, g.weapon = w, g.shield = s, g.armour = a, g.cape = cape, g.crest = crest, g.accent = accent;
    return g;
}

// Starts from Foot without a cape, then adds the mount. The mount is what sends DrawFigure down
// its mounted path, and barding and accent go on to dress the animal in DrawMount.
Gear Rider(Mount m, Helm h, Weapon w, Shield s, Armour a, bool barding, bool crest = false, uint8_t accent = 0) {
    Gear g = Foot(h, w, s, a, false, crest, accent);
    g.mount = m, g.barding = barding, g.scale = 1.0f;
    return g;
}

// Villagers start without a shield and in Cloth, which GearOf swaps for Dress when asked for a
// female one. The tool also stands for the job: DrawLoad reads it to choose what is carried home.
Gear Worker(Helm h, Weapon tool, uint8_t accent = 0) {
    Gear g = Foot(h, tool, Shield::None, Armour::Cloth, false, false, accent);
    g.villager = true, g.scale = 1.0f;
    return g;
}

// The rows are built by function calls, so the table may not be filled yet while other files'
// static objects are being set up; GearOf must not be called from there. The first row that
// matches a name wins.
const Named kGear[] = {
    // Villagers by job: the hat and the tool tell the job.
    {"VBAS", Worker(Helm::Hair, Weapon::Knife)},
    {"VBLD", Worker(Helm::Cap, Weapon::Hammer, kBrick)},
    {"VFAR", Worker(Helm::Straw, Weapon::Hoe)},
    {"VFOR", Worker(Helm::Hood, Weapon::Basket, kLeaf)},
    {"VGLD", Worker(Helm::Cap, Weapon::Pick, kGold)},
    {"VMIN", Worker(Helm::Cap, Weapon::Pick, kStoneDark)},
    {"VHUN", Worker(Helm::Feather, Weapon::Javelin, kLeather)},
    {"VLUM", Worker(Helm::Hood, Weapon::Axe, kBerry)},
    {"VSHE", Worker(Helm::Straw, Weapon::Crook, kWool)},
    {"VFIS", Worker(Helm::Kettle, Weapon::Rod, kWaterLight)},
    {"VREP", Worker(Helm::Cap, Weapon::Mallet, kSteel)},
    // Foot soldiers.
    {"SPRMN", Foot(Helm::Cap, Weapon::Club, Shield::Buckler, Armour::Leather)},
    {"MANAR", Foot(Helm::Round, Weapon::Sword, Shield::Round, Armour::Mail)},
    {"LSWRD", Foot(Helm::Nasal, Weapon::Sword, Shield::Kite, Armour::Mail)},
    {"THSWD", Foot(Helm::Nasal, Weapon::GreatSword, Shield::None, Armour::Plate)},
    {"CHAMP", Foot(Helm::Great, Weapon::GreatSword, Shield::None, Armour::Plate, true)},
    {"PKEMN", Foot(Helm::Round, Weapon::Spear, Shield::Round, Armour::Leather)},
    {"PIKEM", Foot(Helm::Kettle, Weapon::Pike, Shield::None, Armour::Mail)},
    {"HUSKR", Foot(Helm::Nasal, Weapon::Axe, Shield::Tower, Armour::Mail)},
    {"EHUSK", Foot(Helm::Nasal, Weapon::Axe, Shield::Tower, Armour::Plate, true, true)},
    {"TKNIT", Foot(Helm::Great, Weapon::Club, Shield::Kite, Armour::Plate, false, true)},
    {"ETKNI", Foot(Helm::Great, Weapon::GreatSword, Shield::Kite, Armour::Plate, true, true)},
    {"WOADR", Foot(Helm::Wild, Weapon::GreatSword, Shield::None, Armour::Bare)},
    {"EWOAD", Foot(Helm::Wild, Weapon::GreatSword, Shield::None, Armour::Bare, true)},
    {"TAXMN", Foot(Helm::Cap, Weapon::ThrowingAxe, Shield::None, Armour::Leather)},
    {"ETAXM", Foot(Helm::Round, Weapon::ThrowingAxe, Shield::Buckler, Armour::Mail)},
    {"SAMUR", Foot(Helm::Kabuto, Weapon::Katana, Shield::None, Armour::Plate)},
    {"ESAMU", Foot(Helm::Kabuto, Weapon::Katana, Shield::None, Armour::Plate, true, true)},
    {"BERSK", Foot(Helm::Horned, Weapon::GreatAxe, Shield::None, Armour::Fur)},
    {"EBERS", Foot(Helm::Horned, Weapon::GreatAxe, Shield::Round, Armour::Fur, true)},
    {"HDSQD", Foot(Helm::Hood, Weapon::Sword, Shield::None, Armour::Leather, true)},
    {"KINGX", Foot(Helm::Crown, Weapon::Sword, Shield::None, Armour::Robe, true)},
    // Missile soldiers.
    {"ARCHR", Foot(Helm::Hood, Weapon::Bow, Shield::None, Armour::Leather, false, false, kLeafDark)},
    {"CROSS", Foot(Helm::Kettle, Weapon::Crossbow, Shield::None, Armour::Mail)},
    {"ARBAL", Foot(Helm::Round, Weapon::Crossbow, Shield::Tower, Armour::Plate)},
    {"SKRMS", Foot(Helm::Cap, Weapon::Javelin, Shield::Buckler, Armour::Cloth)},
    {"ESKRM", Foot(Helm::Round, Weapon::Javelin, Shield::Kite, Armour::Leather)},
    {"LNGBW", Foot(Helm::Feather, Weapon::LongBow, Shield::None, Armour::Leather, false, false, kLeaf)},
    {"ELGBW", Foot(Helm::Feather, Weapon::LongBow, Shield::None, Armour::Mail, true, false, kGold)},
    {"CHUKN", Foot(Helm::Nasal, Weapon::Repeater, Shield::None, Armour::Leather)},
    {"ECHUK", Foot(Helm::Nasal, Weapon::Repeater, Shield::None, Armour::Plate, false, true)},
    {"HCANN", Foot(Helm::Kettle, Weapon::Gun, Shield::None, Armour::Cloth)},
    {"JANNI", Foot(Helm::Tall, Weapon::Gun, Shield::None, Armour::Cloth)},
    {"EJANN", Foot(Helm::Tall, Weapon::Gun, Shield::None, Armour::Mail, true)},
    // Monks.
    {"MONKX", Foot(Helm::Tonsure, Weapon::Staff, Shield::None, Armour::Robe)},
    {"MONKR", Foot(Helm::Tonsure, Weapon::Relic, Shield::None, Armour::Robe)},
    // Riders.
    {"SCOUT", Rider(Mount::Horse, Helm::Cap, Weapon::Sword, Shield::None, Armour::Leather, false)},
    {"LTCAV", Rider(Mount::Horse, Helm::Round, Weapon::Spear, Shield::Buckler, Armour::Leather, false)},
    {"KNGHT", Rider(Mount::Horse, Helm::Great, Weapon::Lance, Shield::Kite, Armour::Plate, true)},
    {"CVLRY", Rider(Mount::Horse, Helm::Great, Weapon::Lance, Shield::Kite, Armour::Plate, true, true)},
    {"PALDN", Rider(Mount::Horse, Helm::Great, Weapon::Sword, Shield::Kite, Armour::Plate, true, true, kGold)},
    {"CATAP", Rider(Mount::Horse, Helm::Nasal, Weapon::Club, Shield::Round, Armour::Mail, true)},
    {"ECATA", Rider(Mount::Horse, Helm::Nasal, Weapon::Club, Shield::Round, Armour::Plate, true, true, kGold)},
    {"CAMEL", Rider(Mount::Camel, Helm::Turban, Weapon::Spear, Shield::None, Armour::Cloth, false)},
    {"HCAML", Rider(Mount::Camel, Helm::Round, Weapon::Spear, Shield::Round, Armour::Mail, true)},
    {"MAMEL", Rider(Mount::Camel, Helm::Turban, Weapon::Scimitar, Shield::None, Armour::Leather, false, false, kBerry)},
    {"EMAME", Rider(Mount::Camel, Helm::Turban, Weapon::Scimitar, Shield::Round, Armour::Mail, true, false, kGold)},
    {"WELEF", Rider(Mount::Elephant, Helm::Turban, Weapon::Spear, Shield::None, Armour::Cloth, true)},
    {"EWELE", Rider(Mount::Elephant, Helm::Round, Weapon::Spear, Shield::None, Armour::Plate, true, true, kGold)},
    {"CVRCH", Rider(Mount::Horse, Helm::Hood, Weapon::Bow, Shield::None, Armour::Leather, false)},
    {"HCVAR", Rider(Mount::Horse, Helm::Round, Weapon::Bow, Shield::None, Armour::Mail, true)},
    {"MANGU", Rider(Mount::Horse, Helm::Fur, Weapon::Bow, Shield::None, Armour::Fur, false)},
    {"EMANG", Rider(Mount::Horse, Helm::Fur, Weapon::LongBow, Shield::None, Armour::Fur, false, true)},
};

// The 32-bit FNV-1a hash; its multiplication is meant to wrap, which uint32_t defines. Each char
// passes through uint8_t so that a negative one does not spread its sign bits over the hash. Horse
// coats and the gear of unlisted names are derived from it, so changing it changes how they look.
uint32_t NameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Unit-local drawing: origin at the feet, y up, turned by an angle about a pivot (for falling) and
// scaled; every shape becomes a polygon so that turning it costs nothing extra.
struct Pen {
    // Borrowed, not owned. The drawing methods are const and still paint, because only the pointer
    // is const, not the picture.
    SlpPicture* p;
    // The origin in picture pixels, and the pixels per figure unit.
    float ox, oy, s;
    float turn = 0, px = 0, py = 0;  // turn about (px, py), radians, positive toward +x
    float tx = 0, ty = 0;            // then moved
    float squash = 1;                // lying figures flatten into the ground's perspective
    // Turns a point about the pivot, moves it, then scales it into picture pixels; y is subtracted
    // because picture rows grow downward. With a quarter turn about the feet, (0, 10) lands at
    // (10, 0), so a positive turn tips the head toward +x. The squash is applied after the turn,
    // so it flattens height on screen however the figure lies.
    void At(float x, float y, float& fx, float& fy) const {
        const float c = std::cos(turn), sn = std::sin(turn);
        const float lx = x - px, ly = y - py;
        const float rx = px + lx * c + ly * sn + tx, ry = py - lx * sn + ly * c + ty;
        fx = ox + rx * s;
        fy = oy - ry * s * squash;
    }
    // The corner arrays hold 24 points and further ones are dropped. The largest shape passed in
    // here is Ellipse's, with 16.
    void Poly(const float* xs, const float* ys, int32_t n, Ink ink) const {
        float fx[24], fy[24];
        n = std::min(n, 24);
        for (int32_t i = 0; i < n; ++i) At(xs[i], ys[i], fx[i], fy[i]);
        FillPolygon(*p, fx, fy, n, ink);
    }
    // Sixteen corners through Poly instead of a call to FillEllipse, so that the shape tips over
    // with the rest of a falling figure.
    void Ellipse(float x, float y, float rx, float ry, Ink ink) const {
        float xs[16], ys[16];
        for (int32_t i = 0; i < 16; ++i) {
            const float a = 2 * kFigurePi * float(i) / 16.0f;
            xs[i] = x + rx * std::cos(a);
            ys[i] = y + ry * std::sin(a);
        }
        Poly(xs, ys, 16, ink);
    }
    // Widens the line by w / 2 to each side along its normal: from (0, 0) to (10, 0) with w = 2,
    // the corners lie at y = 1 and y = -1. The ends are square and stop at the given points.
    void Stroke(float x0, float y0, float x1, float y1, float w, Ink ink) const {
        const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        // A line without length has no direction and len is a divisor below, so it becomes a dot
        // as wide as the stroke.
        if (len < 0.01f) return Ellipse(x0, y0, w / 2, w / 2, ink);
        const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
        const float xs[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
        const float ys[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
        Poly(xs, ys, 4, ink);
    }
    void Rect(float x0, float y0, float x1, float y1, Ink ink) const {
        const float xs[4] = {x0, x1, x1, x0};
        const float ys[4] = {y0, y0, y1, y1};
        Poly(xs, ys, 4, ink);
    }
};

struct V2 {
    float x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
// A vector too short to have a direction gives straight up, which avoids a division by zero and
// leaves a held weapon upright.
V2 Unit(V2 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y);
    return l < 1e-4f ? V2{0, 1} : V2{a.x / l, a.y / l};
}
// A quarter turn anticlockwise with y up: (1, 0) becomes (0, 1). For a weapon held upright it
// gives (-1, 0), so one-sided parts such as an axe's blade then lie to the left on screen.
V2 Perp(V2 a) { return {-a.y, a.x}; }

// A looping swing between -1 and 1. It divides by frames, not frames - 1, so the last frame leads
// into the first without a repeated pose: with 8 frames, frame 2 gives 1, frame 6 gives -1 and a
// frame 8 would be 0 again.
float Cycle(int32_t f, int32_t frames) { return frames <= 1 ? 0.0f : std::sin(2 * kFigurePi * float(f) / float(frames)); }
// 0 at the first frame, 1 halfway, back to 0: a strike's wind-up and blow.
float Phase(int32_t f, int32_t frames) {
    // With 8 frames, frame 2 gives 0.5, frame 4 gives 1 and frame 6 gives 0.5 again, so a blow
    // returns the way it came.
    return frames <= 1 ? 0.0f : 0.5f - 0.5f * std::cos(2 * kFigurePi * float(f) / float(frames));
}
// Runs once from 0 to 1 for motions that end instead of looping, so it divides by frames - 1 and
// the last frame reaches 1. A single frame counts as finished, which also keeps the divisor from
// being zero.
float Progress(int32_t f, int32_t frames) { return frames <= 1 ? 1.0f : float(f) / float(frames - 1); }

// Cuts, Thrusts, Aims and Bows choose the pose in DrawPerson, and no weapon is in two of them.
// Staff, rod, basket and crook have branches of their own there. A new weapon needs a place in one
// of these groups or its own branch, besides its case in DrawHeld, or the hand stays still through
// a strike.
bool Cuts(Weapon w) {
    switch (w) {
    case Weapon::Sword: case Weapon::GreatSword: case Weapon::Axe: case Weapon::GreatAxe: case Weapon::Club:
    case Weapon::Katana: case Weapon::Scimitar: case Weapon::Hammer: case Weapon::Hoe: case Weapon::Pick:
    case Weapon::Knife: case Weapon::Mallet: case Weapon::ThrowingAxe:
        return true;
    default: return false;
    }
}
bool Thrusts(Weapon w) { return w == Weapon::Spear || w == Weapon::Pike || w == Weapon::Lance || w == Weapon::Javelin; }
bool Aims(Weapon w) { return w == Weapon::Crossbow || w == Weapon::Repeater || w == Weapon::Gun; }
bool Bows(Weapon w) { return w == Weapon::Bow || w == Weapon::LongBow; }

// A weapon or tool held at hand h pointing along d (unit), in the pose a strike phase gives.
void DrawHeld(const Pen& pen, const Gear& g, V2 h, V2 d, V2 aim, float phase, bool attacking) {
    const Ink steel = Colour(kSteelLight), wood = Colour(kWood), dark = Colour(kWoodDark);
    // Points sideways from the weapon, so guards, blades and hooks turn with d. The staff, basket
    // and relic ignore d, and the bows, crossbows and gun take their direction from aim.
    const V2 n = Perp(d);
    const auto line = [&](V2 a, V2 b, float w, Ink ink) { pen.Stroke(a.x, a.y, b.x, b.y, w, ink); };
    const auto blob = [&](V2 c, float rx, float ry, Ink ink) { pen.Ellipse(c.x, c.y, rx, ry, ink); };
    switch (g.weapon) {
    case Weapon::None: break;
    case Weapon::Sword:
        line(h, h + d * 14, 2.2f, steel);
        line(h + n * 3, h + n * -3, 1.5f, Colour(kGoldDark));
        break;
    case Weapon::GreatSword:
        // A negative distance along d lies behind the hand, so the grip is partway up the weapon
        // and not at its very end.
        line(h + d * -3, h + d * 20, 2.8f, steel);
        line(h + n * 4, h + n * -4, 1.8f, Colour(kSteelDark));
        break;
    case Weapon::Katana:
        line(h + d * -3, h + d * 16, 1.6f, Colour(kSteel));
        blob(h, 1.5f, 1.5f, Colour(kGold));
        break;
    case Weapon::Scimitar: {
        // Two straight pieces make the curve: the blade is 1.5 units to the side after 8 units and
        // 4.5 after 14.
        const V2 mid = h + d * 8 + n * 1.5f;
        line(h, mid, 2.2f, steel);
        line(mid, h + d * 14 + n * 4.5f, 2.2f, steel);
        break;
    }
    case Weapon::Knife: line(h, h + d * 6, 1.6f, steel); break;
    case Weapon::Club:
        line(h, h + d * 12, 2.5f, dark);
        blob(h + d * 12, 3, 3, Colour(kSteelDark));
        break;
    case Weapon::Axe: case Weapon::ThrowingAxe: {
        // The two axes differ only in the length of the handle. The blade is on the n side alone,
        // while the great axe below mirrors its blade with side.
        const float len = g.weapon == Weapon::Axe ? 14.0f : 9.0f;
        line(h + d * -2, h + d * len, 2, wood);
        const V2 t = h + d * len;
        const float xs[4] = {t.x, t.x + n.x * 5 + d.x * 3, t.x + n.x * 5 - d.x * 3, t.x - d.x * 3};
        const float ys[4] = {t.y, t.y + n.y * 5 + d.y * 3, t.y + n.y * 5 - d.y * 3, t.y - d.y * 3};
        pen.Poly(xs, ys, 4, steel);
        break;
    }
    case Weapon::GreatAxe: {
        line(h + d * -4, h + d * 18, 2.4f, dark);
        const V2 t = h + d * 16;
        for (float side : {1.0f, -1.0f}) {
            const float xs[3] = {t.x + d.x * 4, t.x + n.x * 6 * side, t.x - d.x * 4};
            const float ys[3] = {t.y + d.y * 4, t.y + n.y * 6 * side, t.y - d.y * 4};
            pen.Poly(xs, ys, 3, steel);
        }
        break;
    }
    case Weapon::Hammer: case Weapon::Mallet: {
        line(h + d * -2, h + d * 11, 2, wood);
        const V2 t = h + d * 11;
        line(t + n * -3, t + n * 3, 4, g.weapon == Weapon::Hammer ? Colour(kSteelDark) : Colour(kWoodLight));
        break;
    }
    case Weapon::Hoe: {
        line(h + d * -6, h + d * 16, 1.8f, wood);
        const V2 t = h + d * 16;
        line(t, t + n * 5, 2.2f, Colour(kSteelDark));
        break;
    }
    case Weapon::Pick: {
        line(h + d * -3, h + d * 13, 2, wood);
        const V2 t = h + d * 13;
        line(t + n * -5 + d * -2, t + n * 5 + d * -2, 2, Colour(kSteelDark));
        // The dot on one point of the pick hints at what is mined; DrawLoad reads the same accent
        // to choose between gold and stone.
        if (g.accent) blob(t + n * 6 + d * -3, 1.5f, 1.5f, Colour(g.accent));
        break;
    }
    case Weapon::Crook: {
        line(h + d * -10, h + d * 20, 1.6f, dark);
        const V2 t = h + d * 20;
        line(t, t + n * 3 + d * 2, 1.6f, dark);
        line(t + n * 3 + d * 2, t + n * 5, 1.6f, dark);
        break;
    }
    case Weapon::Rod: {
        line(h + d * -4, h + d * 24, 1.2f, Colour(kWoodLight));
        const V2 t = h + d * 24;
        // The line hangs straight down from the tip however the rod leans, and its end rises from
        // y = -2 to 0 as phase goes from 0 to 1.
        line(t, {t.x, -2 + 2 * phase}, 0.8f, Colour(kWhite));
        break;
    }
    case Weapon::Basket:
        blob(h, 4.5f, 3.5f, Colour(kWoodLight));
        pen.Rect(h.x - 4, h.y + 0.5f, h.x + 4, h.y + 1.5f, dark);
        blob({h.x - 1.5f, h.y + 3}, 1.2f, 1.2f, Colour(kBerry));
        blob({h.x + 1.5f, h.y + 3.2f}, 1.2f, 1.2f, Colour(kBerry));
        break;
    case Weapon::Staff:
        // The foot stays at y = 1 while the top rises with phase from 46 to 52. DrawPerson lifts
        // the hand by the same 6 units, so the two must be changed together to keep the hand at
        // the same distance from the top.
        line({h.x, 1}, {h.x, 46 + 6 * phase}, 1.8f, dark);
        blob({h.x, 47 + 6 * phase}, 2.5f, 2.5f, Colour(kGold));
        break;
    case Weapon::Relic:
        pen.Rect(h.x - 5, h.y - 3, h.x + 5, h.y + 4, Colour(kGold));
        pen.Rect(h.x - 5, h.y + 4, h.x + 5, h.y + 6, Colour(kGoldDark));
        break;
    case Weapon::Spear: case Weapon::Pike: case Weapon::Lance: case Weapon::Javelin: {
        // The reach of the shaft behind and in front of the hand: 16 and 30 for a pike, so 46 in
        // all, but 6 and 16 for a javelin, so 22. The point adds 5 more.
        const float back = g.weapon == Weapon::Pike ? 16.0f : g.weapon == Weapon::Javelin ? 6.0f : 10.0f;
        const float front = g.weapon == Weapon::Pike ? 30.0f : g.weapon == Weapon::Lance ? 26.0f :
                            g.weapon == Weapon::Javelin ? 16.0f : 22.0f;
        line(h + d * -back, h + d * front, g.weapon == Weapon::Javelin ? 1.3f : 1.8f,
             g.weapon == Weapon::Lance ? Colour(kWoodLight) : wood);
        const V2 t = h + d * front;
        const float xs[3] = {t.x + n.x * 2, t.x + d.x * 5, t.x - n.x * 2};
        const float ys[3] = {t.y + n.y * 2, t.y + d.y * 5, t.y - n.y * 2};
        pen.Poly(xs, ys, 3, steel);
        if (g.weapon == Weapon::Lance) {
            // A pennon in the player's colour, fixed 6 units short of the shaft's end and trailing
            // back to one side.
            const V2 q = h + d * (front - 6);
            line(q, q + n * -4 + d * -3, 3, Shade(5));
        }
        break;
    }
    case Weapon::Bow: case Weapon::LongBow: {
        const float half = g.weapon == Weapon::LongBow ? 14.0f : 10.0f;
        // Drawn: the bow upright before the body, the string pulled back toward the shoulder.
        const V2 axis = attacking ? Perp(aim) : V2{0, 1};
        const V2 belly = attacking ? aim : Unit({aim.x, 0.0001f + 0 * aim.y});
        const V2 c = attacking ? h + aim * 5 : h;
        const V2 top = c + axis * half, bottom = c + axis * -half, mid = c + belly * 4;
        line(top, mid, 1.8f, dark);
        line(mid, bottom, 1.8f, dark);
        // In a strike the bow is held 5 units ahead of the hand and the string comes back by 5 *
        // phase, so at full draw its middle meets the hand. At rest phase is 0 and the string runs
        // straight from tip to tip.
        const V2 pull = c + belly * (-5 * phase);
        line(top, pull, 0.8f, Colour(kWhite));
        line(pull, bottom, 0.8f, Colour(kWhite));
        if (attacking && phase > 0.3f) line(pull, pull + aim * 14, 1, Colour(kWoodLight));
        break;
    }
    case Weapon::Crossbow: case Weapon::Repeater: case Weapon::Gun: {
        // Out of action the weapon is carried slanting upward to aim's side.
        const V2 a = attacking ? aim : Unit({aim.x * 0.7f, 0.7f});
        // Only the rear end kicks back, by up to 2 units; the front end s1 keeps its place.
        const float recoil = attacking ? -2 * phase : 0;
        const V2 s0 = h + a * (-6 + recoil), s1 = h + a * (g.weapon == Weapon::Gun ? 14 : 9);
        line(s0, s1, g.weapon == Weapon::Gun ? 2.2f : 2.6f, g.weapon == Weapon::Gun ? Colour(kSteelDark) : wood);
        if (g.weapon == Weapon::Gun) {
            line(s0, h + a * 1, 3, dark);
            // With 8 frames, phase is about 0.85, 1 and 0.85 at frames 3, 4 and 5 but 0.5 at
            // frames 2 and 6, so the flash lasts three frames around the peak.
            if (attacking && phase > 0.75f) blob(s1 + a * 3, 3, 2.5f, Colour(kFlash));
        } else {
            const V2 p = Perp(a);
            line(s1 + p * -6, s1 + p * 6, 1.8f, Colour(kSteelDark));
            if (g.weapon == Weapon::Repeater) pen.Rect(h.x - 2, h.y + 2, h.x + 3, h.y + 6, Colour(kWoodLight));
        }
        break;
    }
    }
}

// The width squeezes a shield sideways only, as if it were seen at an angle, and the heights stay
// fixed. Layers go from the largest inward, each leaving a rim of the one before it.
void DrawShield(const Pen& pen, Shield s, V2 c, float width) {
    switch (s) {
    case Shield::None: break;
    case Shield::Round:
        pen.Ellipse(c.x, c.y, 6.5f * width, 6.5f, Shade(3));
        pen.Ellipse(c.x, c.y, 4.5f * width, 4.5f, Shade(5));
        pen.Ellipse(c.x, c.y, 1.6f * width, 1.6f, Colour(kGold));
        break;
    case Shield::Kite: {
        const float w = 5 * width;
        const float xs[5] = {c.x - w, c.x + w, c.x + w, c.x, c.x - w};
        const float ys[5] = {c.y + 7, c.y + 7, c.y - 2, c.y - 10, c.y - 2};
        pen.Poly(xs, ys, 5, Shade(3));
        pen.Rect(c.x - 0.8f, c.y - 7, c.x + 0.8f, c.y + 6, Colour(kWhite));
        pen.Rect(c.x - w + 1, c.y + 2.5f, c.x + w - 1, c.y + 4, Colour(kWhite));
        break;
    }
    case Shield::Tower:
        pen.Rect(c.x - 5 * width, c.y - 9, c.x + 5 * width, c.y + 9, Colour(kWoodDark));
        pen.Rect(c.x - 4 * width, c.y - 8, c.x + 4 * width, c.y + 8, Shade(4));
        pen.Rect(c.x - 4 * width, c.y - 1, c.x + 4 * width, c.y + 1, Colour(kSteel));
        break;
    case Shield::Buckler:
        pen.Ellipse(c.x, c.y, 3.5f * width, 3.5f, Colour(kSteel));
        pen.Ellipse(c.x, c.y, 1.2f * width, 1.2f, Colour(kSteelDark));
        break;
    }
}

// The head at (x, y), its headgear, and the face where the figure faces the viewer.
void DrawHead(const Pen& pen, const Gear& g, bool female, float x, float y, Heading face) {
    const float r = 4.5f;
    const float side = face.dx >= 0 ? 1.0f : -1.0f;
    // A negative dy points away from the viewer. DrawPerson and DrawMount use the same limit, and
    // the three must agree, or a face could show on a figure whose cape is painted as seen from
    // behind.
    const bool back = face.dy < -0.35f;
    const uint8_t accent = g.accent ? g.accent : kLeather;
    // Painted before the head so that only the part below and behind it stays visible.
    if (female) pen.Ellipse(x - face.dx * 1.5f, y - 3, 3.5f, 5, Colour(kHair));  // long hair behind
    pen.Ellipse(x, y, r, r, Colour(kSkin));
    if (back) {
        pen.Ellipse(x, y + 0.5f, r, r - 0.5f, Colour(kHair));
    } else {
        const float ex = face.dx * 2.2f;
        // Close to profile a single eye is drawn. Otherwise there are two, starting 1.3 units to
        // either side of a point that slides with the heading.
        if (std::fabs(face.dx) < 0.8f) {
            pen.Rect(x + ex - 2.5f, y + 0.5f, x + ex - 1.3f, y + 1.7f, Colour(kDark));
            pen.Rect(x + ex + 1.3f, y + 0.5f, x + ex + 2.5f, y + 1.7f, Colour(kDark));
        } else {
            pen.Rect(x + ex, y + 0.5f, x + ex + side * 1.2f, y + 1.7f, Colour(kDark));
        }
        pen.Ellipse(x + face.dx * 4, y - 0.5f, 1.2f, 1.2f, Colour(kSkinDark));  // the nose
    }
    // The lower edge stays at y - 0.8 whatever the lift, since centre and radius grow together,
    // and only the top rises: from y + 4.8 at lift 0 to y + 6 at lift 0.6.
    const auto dome = [&](uint8_t c, float lift) { pen.Ellipse(x, y + 2 + lift, r + 0.6f, 2.8f + lift, Colour(c)); };
    switch (g.helm) {
    case Helm::Bare: break;
    case Helm::Hair: pen.Ellipse(x, y + 3, r, 2.2f, Colour(female ? kHair : kHorseDark)); break;
    case Helm::Straw:
        pen.Ellipse(x, y + 2.5f, 8.5f, 2, Colour(kThatch));
        pen.Ellipse(x, y + 4, 4, 2.5f, Colour(kThatch));
        pen.Rect(x - 4, y + 2.6f, x + 4, y + 3.4f, Colour(g.accent ? g.accent : kLeather));
        break;
    case Helm::Cap: dome(accent, 0); break;
    case Helm::Hood:
        // The hood is larger than the head and covers the face painted above, so a patch of skin
        // opens it again unless the figure faces away.
        pen.Ellipse(x, y + 1, r + 1.5f, r + 1.2f, Colour(accent));
        if (!back) pen.Ellipse(x + face.dx * 1.5f, y - 0.3f, 3, 3.2f, Colour(kSkin));
        break;
    case Helm::Kettle:
        pen.Ellipse(x, y + 2.5f, 8, 1.8f, Colour(g.accent ? g.accent : kSteel));
        pen.Ellipse(x, y + 4, 4.5f, 2.8f, Colour(kSteel));
        break;
    case Helm::Round: dome(kSteel, 0.6f); break;
    case Helm::Nasal: {
        const float xs[4] = {x - r - 0.5f, x + r + 0.5f, x + 1, x - 1};
        const float ys[4] = {y + 1.5f, y + 1.5f, y + 6.5f, y + 6.5f};
        pen.Poly(xs, ys, 4, Colour(kSteel));
        if (!back) pen.Rect(x + face.dx * 2.5f - 0.6f, y - 2, x + face.dx * 2.5f + 0.6f, y + 2, Colour(kSteelDark));
        break;
    }
    case Helm::Great:
        // The helm hides the whole face, so the eye slit has to be painted on top, and only where
        // the front is in view.
        pen.Rect(x - r - 0.5f, y - r, x + r + 0.5f, y + r + 1, Colour(kSteelLight));
        pen.Rect(x - r - 0.5f, y + r + 0.2f, x + r + 0.5f, y + r + 1.2f, Colour(kSteelDark));
        if (!back) pen.Rect(x - 3.5f + face.dx * 1.5f, y + 0.4f, x + 3.5f + face.dx * 1.5f, y + 1.4f, Colour(kDark));
        break;
    case Helm::Horned:
        dome(kSteelDark, 0.4f);
        for (float s : {-1.0f, 1.0f}) {
            pen.Stroke(x + s * 4, y + 3, x + s * 7, y + 6, 1.6f, Colour(kLinen));
            pen.Stroke(x + s * 7, y + 6, x + s * 6.5f, y + 10, 1.3f, Colour(kLinen));
        }
        break;
    case Helm::Turban:
        pen.Ellipse(x, y + 3.2f, r + 1.8f, 3.4f, Colour(kWhite));
        pen.Ellipse(x + 1, y + 4.5f, 1.6f, 1.3f, Colour(g.accent ? g.accent : kBerry));
        break;
    case Helm::Kabuto:
        dome(kDark, 0.5f);
        pen.Stroke(x - r - 2, y + 1, x - r + 0.5f, y + 3, 2, Colour(kDark));
        pen.Stroke(x + r + 2, y + 1, x + r - 0.5f, y + 3, 2, Colour(kDark));
        pen.Stroke(x - 3, y + 9, x, y + 6, 1.2f, Colour(kGold));
        pen.Stroke(x + 3, y + 9, x, y + 6, 1.2f, Colour(kGold));
        break;
    case Helm::Fur: {
        pen.Ellipse(x, y + 3, r + 1.5f, 3, Colour(kHorseDark));
        const float xs[3] = {x - 3, x + 3, x};
        const float ys[3] = {y + 4, y + 4, y + 10};
        pen.Poly(xs, ys, 3, Colour(kBrick));
        break;
    }
    case Helm::Feather:
        dome(kLeafDark, 0);
        pen.Stroke(x - side * 2, y + 4, x - side * 8, y + 9, 1.4f, Colour(g.accent ? g.accent : kBerry));
        break;
    case Helm::Crown:
        pen.Rect(x - 4, y + 2.5f, x + 4, y + 5, Colour(kGold));
        for (float s : {-3.0f, 0.0f, 3.0f}) pen.Rect(x + s - 0.7f, y + 5, x + s + 0.7f, y + 7, Colour(kGold));
        break;
    case Helm::Tonsure:
        pen.Ellipse(x, y + 2.2f, r + 0.3f, 2, Colour(kHorseDark));
        pen.Ellipse(x, y + 3.5f, 2.5f, 1.2f, Colour(kSkin));
        break;
    case Helm::Wild:
        for (int32_t i = -2; i <= 2; ++i) {
            // Five tufts fan out, their roots 1.8 units apart and their tips 3.2. The middle one
            // reaches y + 8 and the outer two y + 6.
            pen.Stroke(x + float(i) * 1.8f, y + 3, x + float(i) * 3.2f, y + 8 - std::fabs(float(i)), 1.6f, Colour(kFire));
        }
        break;
    case Helm::Tall:
        pen.Rect(x - 3.8f, y + 2, x + 3.8f, y + 11, Colour(kWhite));
        pen.Stroke(x, y + 10, x - side * 4, y + 4, 2.4f, Colour(kWhite));
        pen.Rect(x - 4.2f, y + 2, x + 4.2f, y + 3.4f, Colour(kGold));
        break;
    }
    // Painted after the helm so that it rises over any of them, in the player's colour, and swept
    // back from the way the face points.
    if (g.crest) {
        pen.Stroke(x, y + r + 1, x - side * 3, y + r + 6, 2.4f, Shade(6));
        pen.Stroke(x - side * 3, y + r + 6, x - side * 7, y + r + 4, 2, Shade(6));
    }
}

// The torso and legs, in the gear's body armour.
void DrawBody(const Pen& pen, const Gear& g, bool female, float width, float bob, float stride, Heading face,
              float legs_fold) {
    const bool soldier = !g.villager;
    Ink legs = Colour(soldier ? kSteelDark : kLeather);
    // The later test wins: bare or fur armour shows skin, then a robe, a dress or a female figure
    // puts leather in its place.
    if (g.armour == Armour::Bare || g.armour == Armour::Fur) legs = Colour(kSkinDark);
    if (g.armour == Armour::Robe || g.armour == Armour::Dress || female) legs = Colour(kLeather);
    const float hip = 2.4f * width;
    // A rider's fold of 0.75 leaves 16 * 0.25 = 4 units of leg, so the feet end at y = 12, just
    // below the hips at 16. On foot the fold is 0 and the feet stand at y = 0.
    const float leg_len = 16 * (1 - legs_fold);
    for (float s : {-1.0f, 1.0f}) {
        // The sign s sends the two legs opposite ways. Only the hips move with bob, so the feet do
        // not hop with the body. For a heading toward the viewer the forward foot moves down the
        // picture, shortened by 0.4 for the slanted view.
        const float step = s * stride;
        pen.Stroke(s * hip, 16 + bob, s * hip + step * face.dx, -step * face.dy * 0.4f + (16 - leg_len), 3,
                   legs);
        pen.Ellipse(s * hip + step * face.dx + face.dx * 1.2f, -step * face.dy * 0.4f + (16 - leg_len), 2, 1.2f,
                    Colour(kDark));
    }
    const float top = 32 + bob, w = 6.2f * width;
    const auto torso = [&](Ink ink) { pen.Ellipse(0, 24 + bob, w, 9.5f, ink); };
    switch (g.armour) {
    case Armour::Cloth:
        // Soldiers in cloth wear the player's colour over the whole torso; villagers get a plain
        // tunic and show the player by the belt alone.
        if (soldier) {
            torso(Shade(4));
            pen.Ellipse(-1.5f * width, 27 + bob, 2.5f * width, 3.5f, Shade(6));
        } else {
            pen.Ellipse(0, 25 + bob, w, 8, Colour(kTunic));
            pen.Rect(-w, 19 + bob, w, 21.5f + bob, Shade(4));  // the belt in the owner's colour
        }
        break;
    case Armour::Leather:
        torso(Shade(4));
        pen.Ellipse(0, 26 + bob, w * 0.75f, 6, Colour(kLeather));
        pen.Rect(-w, 18 + bob, w, 20 + bob, Colour(kWoodDark));
        break;
    case Armour::Mail:
        torso(Colour(kSteel));
        pen.Rect(-w * 0.45f, 15 + bob, w * 0.45f, top - 1, Shade(4));
        break;
    case Armour::Plate:
        torso(Colour(kSteelLight));
        pen.Ellipse(0, 27 + bob, w * 0.7f, 4.5f, Colour(kWhite));
        pen.Rect(-w, 14 + bob, w, 19 + bob, Shade(4));
        break;
    case Armour::Robe: {
        const float xs[4] = {-5 * width, 5 * width, 8.5f * width, -8.5f * width};
        const float ys[4] = {top, top, 1, 1};
        // KINGX is the one robed figure in kGear with a sword, so the weapon is enough to give it
        // a different robe from the monks.
        pen.Poly(xs, ys, 4, Colour(g.weapon == Weapon::Sword ? kBerry : kLeather));
        pen.Stroke(-4 * width, top - 1, 3 * width, 16, 2.4f, Shade(6));
        break;
    }
    // GearOf puts Dress on female villagers, and their dress is painted after the switch, where it
    // also covers the upper legs.
    case Armour::Dress: break;
    case Armour::Bare:
        torso(Colour(kSkin));
        // Slanting bands painted on the skin show the player's colour, as this torso has no cloth
        // to carry it.
        for (int32_t i = 0; i < 3; ++i) pen.Stroke(-w + 1, 20 + float(i) * 4 + bob, w - 1, 22 + float(i) * 4 + bob, 1.3f, Shade(2));
        pen.Rect(-w, 15 + bob, w, 19 + bob, Colour(kLeather));
        break;
    case Armour::Fur:
        torso(Shade(4));
        pen.Ellipse(0, 28 + bob, w + 1, 5, Colour(kHorseDark));
        break;
    }
    if (female && g.villager) {
        const float xs[4] = {-5 * width, 5 * width, 8 * width, -8 * width};
        const float ys[4] = {top, top, 3, 3};
        pen.Poly(xs, ys, 4, Colour(kLinen));
        pen.Stroke(-4 * width, top - 2, 4 * width, 18, 2.5f, Shade(4));  // apron band
    }
}

// The load a villager carries home, by the tool of the job.
void DrawLoad(const Pen& pen, const Gear& g, float x, float bob) {
    // The weapon field tells the job, so a new gathering tool needs a case here. Tools without
    // one, such as the hammer and the knife, get the plain sack of the default.
    switch (g.weapon) {
    case Weapon::Axe:
        for (int32_t i = 0; i < 3; ++i) pen.Stroke(x - 7, 27 + float(i) * 3 + bob, x + 7, 29 + float(i) * 3 + bob, 2.6f, Colour(i % 2 ? kWood : kWoodLight));
        break;
    case Weapon::Pick:
        pen.Ellipse(x, 30 + bob, 5.5f, 4.5f, Colour(kLeather));
        // Gold and stone miners hold the same pick, and the accent set in kGear tells them apart.
        pen.Ellipse(x, 33 + bob, 3.5f, 2.5f, Colour(g.accent == kGold ? kGold : kStoneLight));
        break;
    case Weapon::Hoe:
        for (int32_t i = -2; i <= 2; ++i) pen.Stroke(x + float(i), 24 + bob, x + float(i) * 2, 38 + bob, 1.4f, Colour(kThatch));
        break;
    case Weapon::Basket: pen.Ellipse(x, 30 + bob, 5, 4, Colour(kBerry)); break;
    case Weapon::Javelin: case Weapon::Crook: pen.Ellipse(x, 30 + bob, 6, 3.5f, Colour(kEmber)); break;
    case Weapon::Rod:
        pen.Ellipse(x, 30 + bob, 6, 2.5f, Colour(kSteelLight));
        pen.Ellipse(x + 5, 30 + bob, 2, 2.5f, Colour(kSteelLight));
        break;
    default: pen.Ellipse(x, 30 + bob, 5, 5, Colour(kLinen)); break;
    }
}

// A person standing on the ground at the pen's origin: everything but the shadow.
void DrawPerson(const Pen& pen, const Gear& g, bool female, Motion motion, Heading face, int32_t f, int32_t frames,
                float legs_fold, bool mounted) {
    const bool walking = motion == Motion::Walk || motion == Motion::Carry;
    const float cyc = walking ? Cycle(f, frames) : 0;
    // A rider's legs stay still, since DrawMount moves the animal's legs instead.
    const float stride = mounted ? 0 : 4.5f * cyc;
    // Walking bobs with each step; standing breathes, one pixel up for half the cycle.
    const float bob = walking ? 1.2f * std::fabs(cyc) : motion == Motion::Stand && Cycle(f, frames) > 0.3f ? 0.9f : 0.0f;
    // A figure is narrower from the side: 0.72 in profile, and 1 when a unit heading points
    // straight toward or away from the viewer.
    const float width = 0.72f + 0.28f * std::fabs(face.dy);
    const bool acting = motion == Motion::Attack || motion == Motion::Work;
    const float phase = acting ? Phase(f, frames) : 0;
    // The right hand (weapon) and left hand (shield): screen x and depth (positive toward the viewer).
    const float shoulder = 6.5f * width;
    // Facing the viewer (dx 0, dy 1), the right hand is at x = -6.5 * 1.35, about -8.8, on the
    // left of the screen, as it would be for someone facing us. Facing right (dx 1, dy 0), it is
    // at x = 3 with depth 1, on the near side of the body.
    const float rx = -face.dy * shoulder * 1.35f + face.dx * 3, rdepth = face.dx;
    const float lx = face.dy * shoulder * 1.2f + face.dx * 2, ldepth = -face.dx;
    const float arm_swing = walking ? 2.5f * cyc : 0;
    // The direction of a strike on screen. A heading almost straight toward or away from the
    // viewer would leave the weapon nearly without length sideways, so it is pushed 0.6 toward the
    // weapon hand: facing the viewer gives (-0.6, -0.45), which Unit makes (-0.8, -0.6). This also
    // keeps the x part from being zero.
    const V2 aim = Unit({face.dx + (std::fabs(face.dx) < 0.3f ? (rx >= 0 ? 0.6f : -0.6f) : 0.0f), -0.45f * face.dy});
    // The weapon's direction and the hand's place in the pose of the motion.
    V2 hand{rx + arm_swing * face.dx, 23 + bob};
    // The resting pose, nearly upright and leaning a little to aim's side. The branches below
    // replace it, and their order matters: those for a figure in action come before the ones that
    // hold the same weapon at rest.
    V2 dir = Unit({aim.x * 0.35f, 1});
    const bool attacking = motion == Motion::Attack || (motion == Motion::Work && Bows(g.weapon));
    if (acting && Cuts(g.weapon)) {
        // The angle is measured from straight up toward aim: -35 degrees at phase 0, 37.5 at 0.5
        // and 110 at 1, where the weapon has passed aim and points a little beyond it. Meanwhile
        // the hand drops 6 units and moves 3 forward.
        const float a = (-35 + 145 * phase) * kFigurePi / 180;  // raised behind, then down in front
        dir = Unit(V2{0, 1} * std::cos(a) + aim * std::sin(a));
        hand = hand + V2{0, 6 * (1 - phase)} + aim * (3 * phase);
    } else if (acting && Thrusts(g.weapon)) {
        // The point swings down from nearly upright to lie along aim at phase 1. The 0.3 gives it
        // a slight forward lean from the start, while the hand pushes up to 7 units ahead.
        dir = Unit(V2{0, 1} * (1 - phase) + aim * (0.3f + phase));
        hand = hand + aim * (7 * phase) + V2{0, 4};
    } else if (Aims(g.weapon) && motion != Motion::Stand && motion != Motion::Die && motion != Motion::Body && !walking) {
        // Lifts the hand from 23 to 28, so that the weapon is fired from about shoulder height.
        hand = hand + V2{0, 5};
    } else if (Bows(g.weapon) && attacking) {
        hand = hand + V2{0, 5};
    } else if (g.weapon == Weapon::Staff && acting) {
        // The same 6 units as the staff's top in DrawHeld.
        hand = hand + V2{0, 6 * phase};
    } else if (g.weapon == Weapon::Rod) {
        dir = Unit(V2{0, 1} + aim * 1.6f);
    } else if (g.weapon == Weapon::Basket && acting) {
        // The hand dips by 8 units at the middle of the cycle, as if reaching down to pick, and
        // comes back up by its end.
        hand = hand + V2{0, -8 * phase} + aim * 3;
    } else if (Thrusts(g.weapon) || g.weapon == Weapon::Crook) {
        dir = {0, 1};  // held upright
    } else if (Cuts(g.weapon) && g.villager) {
        // The minus sign leans the tool backward, away from aim. Soldiers with cutting weapons
        // skip this branch and keep the resting pose.
        dir = Unit({-aim.x * 0.9f, 1});  // a tool rests on the shoulder
        hand = hand + V2{0, 3};
    }
    if (Aims(g.weapon) && (acting || motion == Motion::Stand)) dir = aim;
    const V2 shield_at{lx + face.dx * 2.5f - arm_swing * face.dx, 24 + bob};
    const float shield_width = 0.5f + 0.5f * std::fabs(face.dx) + 0.3f * std::fabs(face.dy);
    const bool back = face.dy < -0.35f;
    // Weapon first, then the hand over it, so the fingers seem to close round the grip. It is a
    // lambda because it runs either before or after the body, depending on which side the hand is
    // on.
    const auto held = [&]() {
        DrawHeld(pen, g, hand, dir, aim, phase, attacking && (Aims(g.weapon) || Bows(g.weapon)));
        pen.Ellipse(hand.x, hand.y, 1.7f, 1.7f, Colour(kSkin));
    };
    // Behind the body: the cape when the figure faces us, what the far hand holds, the load when facing us.
    if (g.cape && !back) {
        // The lower hem trails opposite the heading, and in a walk it also sways by up to 2 units.
        const float flow = walking ? 2 * cyc : 0;
        const float xs[4] = {-6 * width, 6 * width, 7 * width - face.dx * 6 + flow, -7 * width - face.dx * 6 + flow};
        const float ys[4] = {32 + bob, 32 + bob, 8, 8};
        pen.Poly(xs, ys, 4, Shade(2));
    }
    // Each hand is painted once, before or after the body: the two limits here and at the end are
    // exact opposites and must stay so, or an item would be painted twice or left out. Facing
    // right, ldepth is -1 and the shield goes behind the body, while rdepth is 1 and the weapon
    // goes in front.
    if (ldepth < -0.3f) DrawShield(pen, g.shield, shield_at, shield_width);
    if (rdepth < -0.3f) held();
    // The load rides on the back, so the body covers part of it when the figure faces us; seen
    // from behind, it is painted after the body and the cape.
    if (motion == Motion::Carry && !back) DrawLoad(pen, g, -face.dx * 6, bob);
    DrawBody(pen, g, female, width, bob, stride, face, legs_fold);
    // Seen from behind, the cape covers the body but must come before the head, which would
    // otherwise vanish under its upper edge.
    if (g.cape && back) {
        const float xs[4] = {-6.5f * width, 6.5f * width, 7.5f * width, -7.5f * width};
        const float ys[4] = {32 + bob, 32 + bob, 9 + (walking ? std::fabs(cyc) : 0), 9};
        pen.Poly(xs, ys, 4, Shade(2));
    }
    if (motion == Motion::Carry && back) DrawLoad(pen, g, -face.dx * 3, bob);
    DrawHead(pen, g, female, face.dx * 1.2f, 38 + bob, face);
    // The glow grows with phase and is left out below 0.4, where it would be a mere speck.
    if (g.weapon == Weapon::Staff && acting && phase > 0.4f) {
        pen.Ellipse(hand.x, 52, 4 * phase, 1.5f * phase, Colour(kFlash));  // the blessing's glow
    }
    if (ldepth >= -0.3f) DrawShield(pen, g.shield, shield_at, shield_width);
    if (rdepth >= -0.3f) held();
}

// A horse's coat comes from the hash of the full name, so a kind keeps the same coat in all its
// frames and motions. The result is also stored for figures on foot, where nothing reads it.
uint8_t HideOf(const std::string& name, Mount m) {
    if (m == Mount::Camel) return 123;
    if (m == Mount::Elephant) return uint8_t(kGrey + 8);
    static const uint8_t kHides[4] = {kHorse, kHorseDark, uint8_t(kGrey + 11), kLeather};
    return kHides[NameHash(name) % 4];
}

void DrawMount(const Pen& pen, const Gear& g, Motion motion, Heading face, int32_t f,
               int32_t frames, float fold) {
    const bool walking = motion == Motion::Walk;
    const float cyc = walking ? Cycle(f, frames) : 0;
    // A hide of 0 means unset, for gear that did not come through GearOf.
    const uint8_t hide = g.hide ? g.hide : kHorse;
    const uint8_t dark = g.mount == Mount::Elephant ? uint8_t(kGrey + 5) : g.mount == Mount::Camel ? 124 : kHorseDark;
    const float big = g.mount == Mount::Elephant ? 1.35f : 1.0f;
    // The body shortens as the animal turns toward or away from us: a horse's half length is 16
    // side-on and 4 end-on. An elephant's is 1.35 times as much, so 21.6 side-on.
    const float half = (4 + 12 * std::fabs(face.dx)) * big;  // the body's half length on screen
    const float dir = face.dx >= 0 ? 1.0f : -1.0f;
    // Folding shortens the legs and lets the body down with them. A standing horse has legs of 13
    // and its body at 13 + 5 = 18; at DrawFigure's largest fold of 0.7 that becomes 3.9 and 8.9.
    const float leg = (g.mount == Mount::Camel ? 17.0f : g.mount == Mount::Elephant ? 13.0f : 13.0f) * (1 - fold);
    const float body_y = leg + 5 * big;
    const bool back = face.dy < -0.35f, front = face.dy > 0.35f;
    // The head and neck at the front end: to the side in profile, low in front when it faces us,
    // hidden behind the rider when it faces away.
    const float head_x = dir * (half + 5 * big) * std::fabs(face.dx);
    const float head_y = body_y + (g.mount == Mount::Camel ? 16 : 8) - (front ? 4 : 0) +
                         (motion == Motion::Attack ? 2 * Cycle(f, frames) : 0);
    // Kept as a lambda because the head goes behind the body when the animal faces away and in
    // front of it otherwise.
    const auto head = [&]() {
        pen.Stroke(dir * half * 0.6f * std::fabs(face.dx), body_y + 2, head_x, head_y, 5 * big, Colour(hide));
        if (g.mount == Mount::Elephant) {
            pen.Ellipse(head_x, head_y, 6, 6, Colour(hide));
            pen.Ellipse(head_x - dir * 4, head_y, 4, 6, Colour(dark));  // the ear
            // Uses Cycle directly and not cyc, so the trunk sways in other motions too and not
            // only in a walk.
            const float sway = 2 * Cycle(f, frames);
            pen.Stroke(head_x + dir * 3, head_y - 2, head_x + dir * 5 + sway, head_y - 14, 3, Colour(hide));
            pen.Stroke(head_x + dir * 3, head_y - 3, head_x + dir * 8, head_y - 5, 1.5f, Colour(kWhite));
        } else {
            pen.Ellipse(head_x + dir * 2 * std::fabs(face.dx), head_y, 3.5f + 1.5f * std::fabs(face.dx), 3, Colour(hide));
            if (g.mount == Mount::Horse) pen.Stroke(head_x - dir * 2, head_y + 1, head_x - dir * 6, head_y - 5, 2, Colour(kDark));
        }
        if (!back) pen.Ellipse(head_x + dir * 3 * std::fabs(face.dx), head_y + 1, 0.9f, 0.9f, Colour(kDark));
    };
    if (back) head();
    for (int32_t i = 0; i < 4; ++i) {
        const float end = i < 2 ? 1.0f : -1.0f;  // front pair, back pair
        // A side-on horse has its front legs at 16 * 0.75 = 12, moved 0.8 to either side, so at
        // 11.2 and 12.8. End-on, the pairs draw together and the two legs of a pair stand further
        // apart.
        const float lx = end * dir * half * 0.75f + (i % 2 ? 2.0f : -2.0f) * (0.4f + std::fabs(face.dy));
        const float depth = end * face.dy * 3;
        // Legs 0 and 3 swing together and against 1 and 2, so each front leg moves with the back
        // leg of the other side, as in a trot.
        const float swing = (i == 0 || i == 3 ? cyc : -cyc) * 5;
        pen.Stroke(lx, body_y - 2, lx + swing * face.dx, -depth * 0.5f - swing * face.dy * 0.3f, 2.6f * big,
                   Colour(dark));
    }
    pen.Ellipse(0, body_y, half + 5 * big, 6.5f * big, Colour(hide));
    if (g.mount == Mount::Camel) pen.Ellipse(-dir * 2, body_y + 6, 5, 4, Colour(hide));
    if (g.barding) {
        // Painted over the hide and a little smaller, so a rim of the animal still shows round its
        // cloth.
        pen.Ellipse(0, body_y - 1, half + 4 * big, 5.5f * big, Shade(4));
        pen.Rect(-half - 3 * big, body_y - 7 * big, half + 3 * big, body_y - 4 * big, Shade(3));
        if (g.accent) pen.Rect(-half - 3 * big, body_y - 8 * big, half + 3 * big, body_y - 7 * big, Colour(g.accent));
    } else {
        pen.Rect(-3, body_y + 1, 3, body_y + 6, Shade(4));  // saddle cloth
    }
    if (back) pen.Stroke(-dir * (half + 3) * std::fabs(face.dx), body_y + 2, -dir * (half + 3) * std::fabs(face.dx), body_y - 8, 2, Colour(dark));
    if (!back) head();
    if (g.mount == Mount::Elephant) {
        // The box spans 25.75 to 33.75 on a standing elephant. DrawFigure seats the rider's hips
        // at 34, level with its rim, and paints the rider afterwards, so the two heights belong
        // together.
        pen.Rect(-8, body_y + 6, 8, body_y + 14, Shade(3));  // the howdah
        pen.Rect(-8, body_y + 13, 8, body_y + 15, Colour(kGold));
    }
}

} // namespace

// Finds the gear for an internal name, or makes some up from the name's hash, so it gives a usable
// result for any name, an empty one included. The same name and flag give the same gear each time,
// which keeps the frames of one kind alike.
Gear GearOf(const std::string& name, bool female) {
    std::string key = name;
    // Male and female villager names share one row: VMLUM and VFLUM both become VLUM, and letters
    // after the fifth are dropped. The length test leaves a four-letter name such as VMIN as it
    // is.
    if (key.size() >= 5 && key[0] == 'V' && (key[1] == 'M' || key[1] == 'F')) key = "V" + key.substr(2, 3);
    const auto finish = [&](Gear g) {
        // Works on a copy, so the table keeps its Cloth. Dress is also how DrawFigure later learns
        // that the villager is female.
        if (female && g.villager) g.armour = Armour::Dress;
        // Takes the full name, not the shortened key.
        g.hide = HideOf(name, g.mount);
        return g;
    };
    for (const Named& n : kGear) {
        if (key == n.name) return finish(n.gear);
    }
    // A name the table lacks: gear picked by the name's hash, so two such kinds hardly ever match.
    const uint32_t h = NameHash(name);
    Gear g;
    // Each choice reads the hash from a different bit upward, so that they vary more or less
    // independently. The 1 + skips value 0 for helm and weapon. The numbers are cast straight to
    // the enums, so reordering an enum changes these figures, and the divisors must not exceed the
    // values it has.
    g.helm = Helm(1 + h % 17);
    g.weapon = Weapon(1 + (h >> 5) % 18);
    g.shield = Shield((h >> 10) % 5);
    g.armour = Armour((h >> 13) % 4);
    g.cape = (h >> 16) & 1;
    g.crest = (h >> 17) & 1;
    return finish(g);
}

// Paints one frame with the feet at the picture's hotspot, which must be set beforehand. It paints
// over what is there and clears nothing, so the caller starts with a blank picture.
void DrawFigure(SlpPicture& p, const Gear& g, Motion motion, Heading face, int32_t f, int32_t frames) {
    Pen pen{&p, float(p.hotspot_x), float(p.hotspot_y), g.scale};
    const bool dying = motion == Motion::Die || motion == Motion::Body;
    // How far the fall has gone: 0 for the living, rising to 1 over the frames of Die. Body stays
    // at 1, so it matches the last frame of Die and the change from one to the other does not
    // jump.
    const float t = motion == Motion::Body ? 1.0f : dying ? Progress(f, frames) : 0.0f;
    const float fall_dir = face.dx > 0.1f ? -1.0f : 1.0f;  // falls backward, away from where it faced
    const float shadow_len = g.mount == Mount::None ? 10.0f : g.mount == Mount::Elephant ? 26.0f : 20.0f;
    // Painted first so that everything else covers it, and straight onto the picture, so it stays
    // flat on the ground while the pen turns. It lengthens by 10 units as the figure comes to lie
    // down.
    FillEllipse(p, pen.ox, pen.oy, (shadow_len + 10 * t) * g.scale, 4 * g.scale, ShadowInk());
    // No flag for this is passed in, so it is read back from the Dress that GearOf put on.
    const bool female = g.villager && g.armour == Armour::Dress;
    if (g.mount == Mount::None) {
        // A fall: the figure tips over about its feet and ends lying on the ground.
        pen.turn = fall_dir * t * 1.45f;
        pen.squash = 1 - 0.45f * t;
        // Slides the figure back against its fall so that it ends up centred on the hotspot:
        // falling left, the head goes to about x = -38 and the feet stay at 0, and the shift of 20
        // makes that -18 and 20.
        pen.tx = -fall_dir * 20 * t;
        // Comes before the person, so the body lies on top. The pen is already turned here, so
        // these coordinates tip over with the figure.
        if (t > 0.55f) pen.Ellipse(fall_dir * 16, 4, 8 * t, 3 * t, Colour(kEmber));
        DrawPerson(pen, g, female, motion, face, f, frames, 0.0f, false);
        return;
    }
    // The pen has not been turned, so the mount sinks upright on its folding legs instead of
    // tipping over.
    DrawMount(pen, g, motion, face, f, frames, 0.7f * t);
    // The rider sits with its hips on the mount's back, and is thrown off when the mount falls.
    const float hips = g.mount == Mount::Camel ? 29.0f : g.mount == Mount::Elephant ? 34.0f : 22.0f;
    // A copy, so that the rider can turn and move apart from the mount.
    Pen rider = pen;
    // A rider tips about the hips, at 16 in DrawPerson's measure, where a person on foot tips
    // about the feet.
    rider.py = 16;
    // On a horse the rider is raised by 22 - 16 = 6 units, which puts the hips at 22. By the end
    // of the fall 6 * 0.4 = 2.4 is left, as the mount's back has sunk too.
    rider.ty = (hips - 16) * (1 - 0.6f * t);
    rider.turn = fall_dir * t * 1.4f;
    rider.tx = fall_dir * 8 * t;
    rider.squash = 1 - 0.3f * t;
    // While the mount walks the rider is posed as standing, which keeps the arms from swinging and
    // the body from bobbing as if on foot. Other motions pass through, so the rider strikes and
    // falls on the same frames as the mount.
    DrawPerson(rider, g, false, motion == Motion::Walk ? Motion::Stand : motion, face, f, frames, 0.75f, true);
}

} // namespace Samples
