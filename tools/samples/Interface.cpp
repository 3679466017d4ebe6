/*
 * Draws the interface art of the sample set in code: icon sheets, the panel overlay, mouse cursors
 * and group number badges. Small helpers paint palette colours into a picture, and later shapes
 * cover earlier ones, so the order of calls within a drawing matters. The two lookup functions
 * turn a command frame or a technology name into a symbol, and icons and cursor signs share one
 * symbol painter. IconSheet puts a shrunken sprite or a symbol on a bevelled background and keeps
 * its icons distinct where it can. PanelOverlay takes its positions from the HUD layout tables, so
 * its wells follow the same numbers as the layout.
 */
#include "tools/samples/Interface.h"

#include "core/HudLayoutTable.h"

#include "tools/samples/Canvas.h"
#include "tools/samples/SamplePalette.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace Samples {

namespace {

using namespace Ink8;

// Digits of 3 x 5 font pixels, one row a nibble's low three bits, left pixel the 4-bit.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Paints the face first, then four edges 2 pixels thick over it. Light on the top and left with
// dark on the bottom and right looks raised; pressed swaps the two and looks sunken, which is how
// the panel's wells are made. The bottom and right edges come last, so they win the corners they
// share with the others.
void Bevel(SlpPicture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t face, bool pressed) {
    FillRect(p, float(x0), float(y0), float(x1), float(y1), Colour(face));
    const uint8_t hi = pressed ? kButtonDark : kButtonLight, lo = pressed ? kButtonLight : kButtonDark;
    FillRect(p, float(x0), float(y0), float(x1), float(y0 + 2), Colour(hi));
    FillRect(p, float(x0), float(y0), float(x0 + 2), float(y1), Colour(hi));
    FillRect(p, float(x0), float(y1 - 2), float(x1), float(y1), Colour(lo));
    FillRect(p, float(x1 - 2), float(y0), float(x1), float(y1), Colour(lo));
}

} // namespace

// Each digit is 3 font pixels wide and the next starts 4 further on, which leaves a gap of one.
// With x = 3 and scale 2, the first digit covers x 3 to 9 and a second would start at 11. The
// number must not be negative, because every character is used as an index counted from '0'.
void DrawNumber(SlpPicture& p, int32_t x, int32_t y, int32_t n, int32_t scale, uint8_t colour) {
    const std::string text = std::to_string(n);
    for (size_t d = 0; d < text.size(); ++d) {
        const auto& glyph = kDigits[text[d] - '0'];
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                // The mask 4 >> c walks from the left pixel to the right one. The second row of
                // the digit 1 is 6, binary 110, so its left and middle pixels are set and the
                // right one is skipped.
                if (!(glyph[r] & (4 >> c))) continue;
                const int32_t px = x + (int32_t(d) * 4 + c) * scale, py = y + r * scale;
                FillRect(p, float(px), float(py), float(px + scale), float(py + scale), Colour(colour));
            }
        }
    }
}

namespace {

// The corners may run either way round; callers in this code pass both directions.
void Tri(SlpPicture& p, float x0, float y0, float x1, float y1, float x2, float y2, Ink ink) {
    const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    FillPolygon(p, xs, ys, 3, ink);
}

void ArrowHead(SlpPicture& p, float x0, float y0, float x1, float y1, float size, Ink ink) {
    const float dx = x1 - x0, dy = y1 - y0, l = std::sqrt(dx * dx + dy * dy) + 1e-4f;
    const float ux = dx / l, uy = dy / l;
    Line(p, x0, y0, x1 - ux * size * 0.8f, y1 - uy * size * 0.8f, 2.5f, ink);
    Tri(p, x1, y1, x1 - ux * size - uy * size * 0.6f, y1 - uy * size + ux * size * 0.6f,
        x1 - ux * size + uy * size * 0.6f, y1 - uy * size - ux * size * 0.6f, ink);
}

// A standing person made of a head, a body and two legs. The point (x, y) is near the middle, not
// at the feet: with k = 1 the head's top is about 11.6 above it and the legs end 9 below it.
void Figure(SlpPicture& p, float x, float y, float k, Ink ink) {
    FillEllipse(p, x, y - 9 * k, 2.6f * k, 2.6f * k, ink);
    FillEllipse(p, x, y - 1 * k, 3.2f * k, 5 * k, ink);
    Line(p, x - 1.5f * k, y + 3 * k, x - 2.5f * k, y + 9 * k, 1.8f * k, ink);
    Line(p, x + 1.5f * k, y + 3 * k, x + 2.5f * k, y + 9 * k, 1.8f * k, ink);
}

// The point (x, y) is the middle of a pole 22 pixels long, and the cloth flies to the right from
// its top. Callers that want a base or a cross beside the pole have to allow for that offset.
void IconFlag(SlpPicture& p, float x, float y, Ink cloth) {
    Line(p, x, y + 11, x, y - 11, 2, Colour(kWoodDark));
    const float xs[4] = {x + 1, x + 12, x + 10, x + 1}, ys[4] = {y - 11, y - 8, y - 3, y - 3};
    FillPolygon(p, xs, ys, 4, cloth);
}

// The shackle is three lines: left leg, right leg and bar. Opening raises the bar and the whole
// left leg by 5, while the right leg keeps its foot on the body and only grows longer. With cy =
// 16 the left leg's foot is at y 15 when closed and at y 10 when open, clear of the body.
void Padlock(SlpPicture& p, float cx, float cy, bool open) {
    FillRect(p, cx - 7, cy - 1, cx + 7, cy + 10, Colour(kGold));
    FillEllipse(p, cx, cy + 4, 1.6f, 1.6f, Colour(kDark));
    const float lift = open ? 5.0f : 0.0f;
    Line(p, cx - 5, cy - 1 - lift, cx - 5, cy - 7 - lift, 2.2f, Colour(kSteel));
    Line(p, cx + 5, cy - 1, cx + 5, cy - 7 - lift, 2.2f, Colour(kSteel));
    Line(p, cx - 5, cy - 7 - lift, cx + 5, cy - 7 - lift, 2.2f, Colour(kSteel));
}

// The fifth corner repeats the first, so the polygon's closing edge has no length. The strokes of
// a rung bell are mirrored by the sign s and reach 14 pixels to either side, which still fits a
// 36-pixel icon when cx is 18.
void Bell(SlpPicture& p, float cx, float cy, bool rung) {
    const float xs[5] = {cx - 3, cx + 3, cx + 8, cx - 8, cx - 3}, ys[5] = {cy - 9, cy - 9, cy + 6, cy + 6, cy - 9};
    FillPolygon(p, xs, ys, 5, Colour(kGold));
    FillEllipse(p, cx, cy + 8, 2.2f, 2.2f, Colour(kGoldDark));
    if (rung) {
        for (float s : {-1.0f, 1.0f}) {
            Line(p, cx + s * 10, cy - 6, cx + s * 13, cy - 8, 1.5f, Colour(kWhite));
            Line(p, cx + s * 10, cy, cx + s * 14, cy, 1.5f, Colour(kWhite));
        }
    }
}

// Dots are given in steps of 4.5 pixels from the icon's centre at (18, 18), so a column of -3
// lands at x 4.5. The array arrives as a bare pointer, so n has to match the number of pairs in
// it.
void Formation(SlpPicture& p, const int8_t (*dots)[2], int32_t n, uint8_t colour) {
    for (int32_t i = 0; i < n; ++i) FillEllipse(p, 18 + dots[i][0] * 4.5f, 18 + dots[i][1] * 4.5f, 2.2f, 2.2f, Colour(colour));
}

} // namespace

// Maps a frame number of the command sheet to its symbol. Several frames share one symbol, such as
// 9 and 53. A number without a case gives Symbol::Count, which IconSheet takes to mean that no
// symbol was chosen and replaces with one computed from the frame number.
Symbol CommandSymbol(int32_t frame) {
    switch (frame) {
    case 0: return Symbol::Cancel;
    case 2: return Symbol::Ungarrison;
    case 3: return Symbol::Stop;
    case 6: return Symbol::Patrol;
    case 7: return Symbol::Guard;
    case 8: return Symbol::Follow;
    case 9: case 53: return Symbol::Aggressive;
    case 10: case 52: return Symbol::Defensive;
    case 11: case 51: return Symbol::StandGround;
    case 50: case 54: return Symbol::NoAttack;
    case 12: return Symbol::Pack;
    case 13: return Symbol::Unpack;
    case 14: return Symbol::Convert;
    case 15: return Symbol::Heal;
    case 17: return Symbol::Unload;
    case 18: return Symbol::Wood;
    case 19: return Symbol::Food;
    case 20: return Symbol::Gold;
    case 21: return Symbol::Stone;
    case 30: return Symbol::BuildTown;
    case 31: return Symbol::BuildFort;
    case 33: return Symbol::Repair;
    case 39: return Symbol::Disband;
    case 40: case 65: return Symbol::LineUp;
    case 43: case 66: return Symbol::Box;
    case 63: case 68: return Symbol::Staggered;
    case 62: case 67: return Symbol::Flank;
    case 45: return Symbol::GatherPoint;
    case 46: return Symbol::ClearPoint;
    case 47: return Symbol::Unlock;
    case 48: return Symbol::Lock;
    case 49: return Symbol::Bell;
    case 61: return Symbol::BellRung;
    case 58: return Symbol::Crown;
    case 59: return Symbol::Delete;
    case 64: return Symbol::BackToWork;
    default: return Symbol::Count;
    }
}

// Picks a symbol by searching the lower-cased name for known words. Matches count inside longer
// words too: Wheelbarrow contains wheel and gets the wheel. A name with none of the words gives
// Symbol::Count.
Symbol ResearchSymbol(const std::string& name) {
    std::string n;
    // The cast matters for accented Latin-1 letters: where char is signed they are negative, and
    // std::tolower is undefined for negative values other than EOF.
    for (char c : name) n.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    const auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    struct Word {
        const char* word;
        Symbol symbol;
    };
    // The words must be in lower case, since only the name is folded and the comparison itself is
    // exact.
    static const Word kWords[] = {
        {"age", Symbol::Age}, {"fletching", Symbol::Arrow}, {"bodkin", Symbol::Arrow}, {"bracer", Symbol::Arrow},
        {"ballistics", Symbol::Arrow}, {"heated shot", Symbol::Arrow}, {"armor", Symbol::Armour},
        {"forging", Symbol::Anvil}, {"casting", Symbol::Anvil}, {"furnace", Symbol::Anvil}, {"plow", Symbol::Wheat},
        {"collar", Symbol::Wheat}, {"crop", Symbol::Wheat}, {"husbandry", Symbol::Wheat}, {"mill", Symbol::Wheat},
        {"axe", Symbol::Axe}, {"saw", Symbol::Axe}, {"lumber", Symbol::Axe}, {"mining", Symbol::Pick},
        {"stone cutting", Symbol::Pick}, {"wheel", Symbol::Wheel}, {"cart", Symbol::Wheel}, {"watch", Symbol::Eye},
        {"patrol", Symbol::Eye}, {"tracking", Symbol::Eye}, {"spies", Symbol::Eye}, {"loom", Symbol::Spool},
        {"coinage", Symbol::Coin}, {"banking", Symbol::Coin}, {"guilds", Symbol::Coin}, {"printing", Symbol::Book},
        {"illumination", Symbol::Book}, {"sanctity", Symbol::Cross}, {"faith", Symbol::Cross},
        {"fervor", Symbol::Cross}, {"redemption", Symbol::Cross}, {"atonement", Symbol::Cross},
        {"shipwright", Symbol::Ship}, {"careening", Symbol::Ship}, {"dock", Symbol::Ship},
        {"cartography", Symbol::Map}, {"masonry", Symbol::Wall}, {"architecture", Symbol::Wall},
        {"hoardings", Symbol::Tower}, {"murder", Symbol::Tower}, {"chemistry", Symbol::Flask},
        {"sappers", Symbol::Shovel}, {"engineers", Symbol::Hammer}, {"conscription", Symbol::Scroll},
        {"squires", Symbol::Follow}, {"built", Symbol::Hammer}, {"buildings", Symbol::Hammer},
    };
    // The first row that matches wins, so the table's order is part of the result: a new short
    // word placed early can take names away from rows further down.
    for (const Word& w : kWords) {
        if (has(w.word)) return w.symbol;
    }
    return Symbol::Count;
}

namespace {

// Draws a command's symbol (or the age's crown) centred in a 36 x 36 icon; false for any other symbol.
bool DrawCommandSymbol(SlpPicture& p, Symbol s) {
    // Coordinates in these cases are absolute within the 36 x 36 icon, whose outer 2 pixels belong
    // to the bevel when IconSheet draws it.
    const Ink white = Colour(kWhite), dark = Colour(kDark), steel = Colour(kSteelLight), red = Colour(kBerry);
    switch (s) {
    case Symbol::Cancel: Line(p, 9, 9, 27, 27, 4, red); Line(p, 27, 9, 9, 27, 4, red); break;
    case Symbol::BuildTown:  // the town's buildings: a house and the builder's hammer
        FillRect(p, 6, 17, 22, 30, Colour(kPlaster));
        Tri(p, 4, 17, 24, 17, 14, 7, Colour(kThatch));
        FillRect(p, 12, 22, 16, 30, Colour(kWoodDark));
        Line(p, 20, 31, 30, 19, 3, Colour(kWood));
        Line(p, 25, 15, 33, 22, 5, Colour(kSteelDark));
        break;
    case Symbol::BuildFort:  // the military buildings: a crenellated keep under a red banner
        FillRect(p, 9, 13, 27, 31, Colour(kStone));
        for (float x : {9.0f, 15.0f, 21.0f}) FillRect(p, x, 9, x + 4, 13, Colour(kStone));
        FillRect(p, 15, 22, 21, 31, dark);
        Line(p, 18, 9, 18, 2, 1.5f, Colour(kWoodDark));
        Tri(p, 18, 2, 27, 4, 18, 7, red);
        break;
    case Symbol::Repair:  // mending: a cracked wall course and a hammer across it
        for (int32_t c = 0; c < 3; ++c) FillRect(p, 4 + 10.0f * float(c), 22, 12 + 10.0f * float(c), 30, Colour(kBrick));
        Line(p, 14, 22, 18, 30, 1.5f, dark);
        Line(p, 8, 19, 22, 6, 3, Colour(kWood));
        Line(p, 18, 4, 28, 13, 6, steel);
        break;
    case Symbol::Ungarrison:
        FillRect(p, 6, 12, 18, 28, Colour(kStone));
        Tri(p, 5, 12, 19, 12, 12, 5, Colour(kBrick));
        ArrowHead(p, 14, 22, 31, 22, 6, white);
        break;
    // An octagon of radius 12 around the centre. The half step in the angle puts the corners at
    // 22.5, 67.5 degrees and so on, so flat sides rather than points face up, down, left and
    // right. The first corner is at about (29.1, 22.6).
    case Symbol::Stop: {
        float xs[8], ys[8];
        for (int32_t i = 0; i < 8; ++i) {
            const float a = 3.14159265f * (float(i) + 0.5f) / 4;
            xs[i] = 18 + 12 * std::cos(a), ys[i] = 18 + 12 * std::sin(a);
        }
        FillPolygon(p, xs, ys, 8, red);
        FillRect(p, 10, 16, 26, 20, white);
        break;
    }
    case Symbol::Patrol: ArrowHead(p, 7, 12, 29, 12, 6, white); ArrowHead(p, 29, 24, 7, 24, 6, white); break;
    case Symbol::Guard:
        Tri(p, 9, 8, 27, 8, 18, 30, Colour(kSteel));
        FillRect(p, 9, 8, 27, 16, Colour(kSteel));
        Line(p, 18, 9, 18, 26, 2, Colour(kGold));
        break;
    case Symbol::Follow:
        // Three footprints climb to the right, the middle one raised by 3 more to suggest left and
        // right feet: their centres are (9, 25), (17, 16) and (25, 13).
        for (int32_t i = 0; i < 3; ++i) {
            FillEllipse(p, 9 + 8.0f * float(i), 25 - 6.0f * float(i) + (i % 2 ? -3.0f : 0.0f), 2.5f, 3.5f, white);
        }
        ArrowHead(p, 10, 12, 28, 6, 5, white);
        break;
    case Symbol::Aggressive:
        Line(p, 8, 28, 28, 8, 3, steel); Line(p, 8, 8, 28, 28, 3, steel);
        FillRect(p, 6, 26, 12, 30, Colour(kGoldDark)); FillRect(p, 24, 26, 30, 30, Colour(kGoldDark));
        break;
    case Symbol::Defensive:
        FillEllipse(p, 18, 18, 11, 12, Colour(kWood));
        FillEllipse(p, 18, 18, 4, 4, Colour(kGold));
        break;
    case Symbol::StandGround: IconFlag(p, 14, 18, white); FillRect(p, 8, 28, 22, 31, Colour(kStone)); break;
    case Symbol::NoAttack:
        Line(p, 10, 26, 26, 10, 3, steel);
        FillEllipse(p, 18, 18, 12, 12, {Pixel::Clear, 0});
        Line(p, 8, 8, 28, 28, 3, red);
        Line(p, 10, 26, 26, 10, 3, steel);
        break;
    case Symbol::Pack: FillRect(p, 8, 12, 28, 28, Colour(kWood)); Line(p, 8, 20, 28, 20, 2, dark); ArrowHead(p, 18, 4, 18, 14, 5, white); break;
    case Symbol::Unpack: FillRect(p, 8, 16, 28, 30, Colour(kWood)); ArrowHead(p, 18, 16, 18, 4, 5, white); break;
    // The halo is a flat ellipse with a smaller Clear one painted over it. The order makes the
    // ring, and the hole holds Clear pixels rather than the icon's background colour.
    case Symbol::Convert:
        Figure(p, 18, 19, 1.2f, white);
        FillEllipse(p, 18, 6, 8, 2.5f, Colour(kFlash));
        FillEllipse(p, 18, 6, 5, 1.2f, {Pixel::Clear, 0});
        break;
    case Symbol::Heal: FillRect(p, 14, 6, 22, 30, red); FillRect(p, 6, 14, 30, 22, red); break;
    case Symbol::Unload:
        // The temporary arrays live until the end of the full expression, so the pointers from
        // data() stay valid for the whole call. They must not be stored in variables and used in a
        // later statement.
        FillPolygon(p, std::array<float, 4>{4, 32, 27, 9}.data(), std::array<float, 4>{22, 22, 30, 30}.data(), 4, Colour(kWood));
        ArrowHead(p, 18, 4, 18, 20, 6, white);
        break;
    case Symbol::Wood:
        for (int32_t i = 0; i < 3; ++i) {
            Line(p, 6, 14 + 6.0f * float(i), 28, 10 + 6.0f * float(i), 5, Colour(i % 2 ? kWoodLight : kWood));
            FillEllipse(p, 28, 10 + 6.0f * float(i), 2.5f, 2.5f, Colour(kWoodLight));
        }
        break;
    case Symbol::Food:
        FillEllipse(p, 16, 20, 9, 7, Colour(kBerry));
        Line(p, 22, 16, 30, 8, 3, Colour(kLinen));
        FillEllipse(p, 30, 8, 2.5f, 2.5f, Colour(kLinen));
        break;
    case Symbol::Gold:
        // Three overlapping nuggets in a heap, with centres (11, 22), (18, 14) and (25, 22). The
        // stone symbol uses the same layout and differs in its colours and in lacking the
        // highlight.
        for (int32_t i = 0; i < 3; ++i) FillEllipse(p, 11 + 7.0f * float(i), i == 1 ? 14 : 22, 6, 5, Colour(kGold));
        FillEllipse(p, 12, 20, 2, 1.5f, white);
        break;
    case Symbol::Stone:
        for (int32_t i = 0; i < 3; ++i) FillEllipse(p, 11 + 7.0f * float(i), i == 1 ? 14 : 22, 6, 5, Colour(i == 1 ? kStoneLight : kStone));
        break;
    case Symbol::Disband:
        // Six arrows point outwards, 60 degrees apart, each running from 3 to 13 pixels from the
        // centre so that the middle stays open.
        for (int32_t i = 0; i < 6; ++i) {
            const float a = 3.14159265f * float(i) / 3;
            ArrowHead(p, 18 + 3 * std::cos(a), 18 + 3 * std::sin(a), 18 + 13 * std::cos(a), 18 + 13 * std::sin(a), 4, white);
        }
        break;
    // Four dots stand in front and three behind them, set in the gaps: the front row lies at y 18
    // and the rear one at y 27.
    case Symbol::LineUp: { static const int8_t d[][2] = {{-3, 0}, {-1, 0}, {1, 0}, {3, 0}, {-2, 2}, {0, 2}, {2, 2}}; Formation(p, d, 7, kWhite); break; }
    case Symbol::Box: { static const int8_t d[][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}}; Formation(p, d, 8, kWhite); break; }
    case Symbol::Staggered: { static const int8_t d[][2] = {{-3, -2}, {-1, 0}, {1, -2}, {3, 0}, {-3, 2}, {1, 2}}; Formation(p, d, 6, kWhite); break; }
    case Symbol::Flank: { static const int8_t d[][2] = {{-3, -1}, {-3, 1}, {-2, 0}, {3, -1}, {3, 1}, {2, 0}}; Formation(p, d, 6, kWhite); break; }
    case Symbol::GatherPoint: IconFlag(p, 13, 18, Colour(kGold)); break;
    case Symbol::ClearPoint: IconFlag(p, 11, 18, Colour(kGold)); Line(p, 18, 20, 30, 32, 3, red); Line(p, 30, 20, 18, 32, 3, red); break;
    case Symbol::Unlock: Padlock(p, 18, 16, true); break;
    case Symbol::Lock: Padlock(p, 18, 16, false); break;
    case Symbol::Bell: Bell(p, 18, 17, false); break;
    case Symbol::BellRung: Bell(p, 18, 17, true); break;
    case Symbol::Crown:
    // Both symbols share one crown; only the spikes differ, reaching up to y 6 for an age and to y
    // 9 for the command. That keeps the two pictures from being identical on equal backgrounds.
    case Symbol::Age:
        FillRect(p, 8, 18, 28, 26, Colour(kGold));
        for (float x : {9.0f, 18.0f, 27.0f}) Tri(p, x - 4, 18, x + 4, 18, x, s == Symbol::Age ? 6 : 9, Colour(kGold));
        FillEllipse(p, 18, 22, 2, 2, red);
        break;
    case Symbol::Delete:
        FillEllipse(p, 18, 15, 9, 9, white);
        FillRect(p, 13, 21, 23, 28, white);
        FillEllipse(p, 14.5f, 15, 2.5f, 2.8f, dark); FillEllipse(p, 21.5f, 15, 2.5f, 2.8f, dark);
        break;
    case Symbol::BackToWork:
        Figure(p, 12, 19, 1.0f, white);
        Line(p, 20, 28, 28, 10, 2.5f, Colour(kWood));
        Line(p, 24, 8, 32, 12, 3, steel);
        break;
    // Returning false without having drawn anything is what lets DrawSymbol hand the symbol to
    // DrawResearchSymbol. A command symbol added to the enumeration needs a case here, or it falls
    // through to that function.
    default: return false;
    }
    return true;
}

// Draws a technology's symbol centred in a 36 x 36 icon; nothing for any other symbol.
void DrawResearchSymbol(SlpPicture& p, Symbol s) {
    const Ink white = Colour(kWhite), dark = Colour(kDark), steel = Colour(kSteelLight);
    switch (s) {
    case Symbol::Arrow: ArrowHead(p, 6, 30, 28, 8, 7, steel); Line(p, 6, 30, 10, 26, 4, Colour(kBerry)); break;
    case Symbol::Armour:
        FillEllipse(p, 18, 18, 10, 12, Colour(kSteel));
        FillRect(p, 6, 9, 30, 14, Colour(kSteel));
        Line(p, 18, 8, 18, 29, 1.5f, Colour(kSteelDark));
        break;
    case Symbol::Anvil:
        FillRect(p, 8, 12, 28, 18, Colour(kSteelDark));
        Tri(p, 28, 12, 34, 12, 28, 16, Colour(kSteelDark));
        FillRect(p, 14, 18, 22, 28, Colour(kSteelDark));
        FillRect(p, 10, 27, 26, 31, Colour(kSteelDark));
        FillEllipse(p, 20, 9, 3, 2, Colour(kFire));
        break;
    case Symbol::Wheat:
        // The three stalks fan out because their tops are spaced 6 apart and their feet only 4:
        // the left one runs from (14, 31) to (12, 8).
        for (int32_t i = -1; i <= 1; ++i) {
            Line(p, 18 + 4.0f * float(i), 31, 18 + 6.0f * float(i), 8, 1.6f, Colour(kThatch));
            FillEllipse(p, 18 + 6.0f * float(i), 10, 2.5f, 5, Colour(kThatch));
        }
        break;
    case Symbol::Axe:
        Line(p, 10, 30, 24, 8, 3, Colour(kWood));
        Tri(p, 21, 8, 31, 6, 28, 18, steel);
        break;
    case Symbol::Pick:
        Line(p, 10, 30, 22, 10, 3, Colour(kWood));
        Line(p, 10, 8, 32, 14, 3, steel);
        break;
    case Symbol::Wheel:
        FillEllipse(p, 18, 18, 12, 12, Colour(kWoodDark));
        // Clearing the inner disc leaves a rim 3 pixels thick. The spokes have to follow, or this
        // step would wipe them out.
        FillEllipse(p, 18, 18, 9, 9, {Pixel::Clear, 0});
        // Each line crosses the whole wheel, so four of them at 45-degree steps over half a turn
        // give eight spokes.
        for (int32_t i = 0; i < 4; ++i) {
            const float a = 3.14159265f * float(i) / 4;
            Line(p, 18 - 10 * std::cos(a), 18 - 10 * std::sin(a), 18 + 10 * std::cos(a), 18 + 10 * std::sin(a), 2, Colour(kWood));
        }
        break;
    case Symbol::Eye:
        FillEllipse(p, 18, 18, 13, 7, white);
        FillEllipse(p, 18, 18, 5, 5, Colour(kWaterDeep));
        FillEllipse(p, 18, 18, 2, 2, dark);
        break;
    case Symbol::Spool:
        FillRect(p, 10, 8, 26, 11, Colour(kWood)); FillRect(p, 10, 25, 26, 28, Colour(kWood));
        FillRect(p, 13, 11, 23, 25, Colour(kLinen));
        for (int32_t i = 0; i < 4; ++i) Line(p, 13, 13 + 3.0f * float(i), 23, 14 + 3.0f * float(i), 1, Colour(kTunic));
        break;
    case Symbol::Coin:
        FillEllipse(p, 14, 20, 8, 8, Colour(kGoldDark)); FillEllipse(p, 21, 15, 8, 8, Colour(kGold));
        FillRect(p, 20, 11, 22, 19, Colour(kGoldDark));
        break;
    case Symbol::Book:
        FillRect(p, 7, 9, 29, 28, Colour(kBrickDark)); FillRect(p, 9, 10, 27, 26, Colour(kParchment));
        Line(p, 18, 10, 18, 26, 1.5f, Colour(kBrickDark));
        for (int32_t i = 0; i < 3; ++i) FillRect(p, 11, 13 + 4.0f * float(i), 16, 14 + 4.0f * float(i), dark);
        break;
    case Symbol::Ship:
        FillPolygon(p, std::array<float, 4>{4, 32, 27, 9}.data(), std::array<float, 4>{22, 22, 30, 30}.data(), 4, Colour(kWood));
        Line(p, 18, 22, 18, 5, 2, Colour(kWoodDark));
        Tri(p, 19, 6, 19, 20, 29, 18, white);
        break;
    case Symbol::Tower:
        FillRect(p, 12, 10, 24, 31, Colour(kStoneLight));
        for (float x : {12.0f, 16.5f, 21.0f}) FillRect(p, x, 6, x + 3, 10, Colour(kStoneLight));
        FillRect(p, 16, 14, 20, 19, dark);
        break;
    case Symbol::Wall:
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                // Odd courses are shifted by 4, half a stone, so the upright joints do not line
                // up. Stones are 8 x 4 on a pitch of 9 x 5, which leaves joints of one pixel; the
                // widest course ends at x 35.
                const float x = 5 + 9.0f * float(c) + (r % 2 ? 4.0f : 0.0f);
                FillRect(p, x, 9 + 5.0f * float(r), x + 8, 13 + 5.0f * float(r), Colour(kStone));
            }
        }
        break;
    case Symbol::Flask:
        FillRect(p, 15, 6, 21, 14, Colour(kGrey + 12));
        // This triangle and the next share the edge from (15, 13) to (29, 30) and together form
        // the flask's body, widening from 15..21 at the neck to 7..29 at the base. The contents
        // are painted last, over both.
        Tri(p, 15, 13, 21, 13, 29, 30, Colour(kGrey + 12));
        Tri(p, 15, 13, 7, 30, 29, 30, Colour(kGrey + 12));
        FillRect(p, 9, 23, 27, 30, Colour(kFire));
        break;
    case Symbol::Scroll:
        FillRect(p, 9, 8, 27, 28, Colour(kParchment));
        FillEllipse(p, 9, 8, 3, 3, Colour(kWoodLight)); FillEllipse(p, 27, 28, 3, 3, Colour(kWoodLight));
        for (int32_t l = 0; l < 4; ++l) FillRect(p, 12, 12 + 4.0f * float(l), 24, 13 + 4.0f * float(l), Colour(kWoodDark));
        break;
    case Symbol::Cross: FillRect(p, 16, 5, 20, 31, Colour(kGold)); FillRect(p, 9, 11, 27, 15, Colour(kGold)); break;
    case Symbol::Hammer:
        Line(p, 10, 30, 22, 14, 3, Colour(kWood));
        Line(p, 16, 8, 28, 18, 6, Colour(kSteelDark));
        break;
    case Symbol::Map:
        FillRect(p, 6, 8, 30, 28, Colour(kParchment));
        FillEllipse(p, 14, 16, 6, 4, Colour(kLeaf)); FillEllipse(p, 24, 22, 5, 3, Colour(kLeaf));
        Line(p, 10, 24, 26, 12, 1, Colour(kBerry));
        break;
    case Symbol::Shovel:
        Line(p, 10, 6, 20, 22, 2.5f, Colour(kWood));
        FillEllipse(p, 22, 26, 6, 5, steel);
        break;
    // Symbol::Count also ends here, so DrawSymbol called with it leaves the picture as it was.
    default: break;
    }
}

// Draws a symbol centred in a 36 x 36 icon.
void DrawSymbol(SlpPicture& p, Symbol s) {
    // Some symbols serve both uses: ResearchSymbol can return Follow, which the command painter
    // draws. Trying that painter first covers such cases without a second copy of the drawing.
    if (!DrawCommandSymbol(p, s)) DrawResearchSymbol(p, s);
}

// The sprite's drawn part shrunk (or kept) into the icon's well, centred, nearest-neighbour.
void Shrink(SlpPicture& icon, const SlpPicture& art) {
    // The box starts inside out, with its minimum past the far edge and its maximum at -1, so the
    // first drawn pixel sets all four sides. Only Colour and Player pixels count, so empty margins
    // and other kinds of pixel do not make the figure smaller.
    int32_t x0 = art.width, y0 = art.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < art.height; ++y) {
        for (int32_t x = 0; x < art.width; ++x) {
            const Pixel k = art.kind[size_t(y) * size_t(art.width) + size_t(x)];
            if (k != Pixel::Colour && k != Pixel::Player) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    // No pixel was counted, so the icon keeps its bare background.
    if (x1 < x0) return;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1, room = 30;
    const int32_t side = std::max(w, h);
    // One factor for both axes keeps the proportions, and it never falls below 1, so small sprites
    // are not enlarged. A drawn part of 60 x 45 gives k = 2 and an output of 30 x 22, placed from
    // (3, 7) to be centred on (18, 18).
    const float k = side > room ? float(side) / float(room) : 1.0f;  // source pixels per icon pixel
    const auto ow = int32_t(float(w) / k), oh = int32_t(float(h) / k);
    const int32_t ox = 18 - ow / 2, oy = 18 - oh / 2;
    for (int32_t y = 0; y < oh; ++y) {
        for (int32_t x = 0; x < ow; ++x) {
            // Adding k / 2 samples the middle of the source block instead of its corner: with k =
            // 2, icon column 0 reads source column 1 and column 29 reads 59. With k = 1 the half
            // is cut off and pixels are copied one to one. The minimum guards against rounding
            // past the box.
            const int32_t sx = x0 + std::min(w - 1, int32_t(float(x) * k + k / 2));
            const int32_t sy = y0 + std::min(h - 1, int32_t(float(y) * k + k / 2));
            const size_t from = size_t(sy) * size_t(art.width) + size_t(sx);
            // Gaps within the figure are skipped, so the bevelled background shows through them.
            // Drawn pixels carry over both kind and value, which keeps Player pixels distinct from
            // plain colours.
            if (art.kind[from] != Pixel::Colour && art.kind[from] != Pixel::Player) continue;
            Dot(icon, ox + x, oy + y, {art.kind[from], art.value[from]});
        }
    }
}

} // namespace

// Returns exactly count icons, with icon i at position i. The art map may be sparse: a sprite with
// a width above zero is preferred, then the entry's symbol, then a computed one.
std::vector<SlpPicture> IconSheet(IconKind kind, int32_t count, const std::map<int32_t, IconArt>& art) {
    std::vector<SlpPicture> sheet;
    const int32_t symbols = int32_t(Symbol::Count);
    for (int32_t i = 0; i < count; ++i) {
        // Backgrounds by kind: stone for units, sky for buildings, parchment hues for the rest; a clash
        // with an earlier icon moves the background on to the next hue.
        const auto found = art.find(i);
        // Shift 0 uses the kind's own colour, and shifts 1 to kHues visit every hue once, starting
        // from one that depends on i. The icon is redrawn from scratch on each try because the
        // background lies under the art.
        for (int32_t shift = 0; shift <= kHues; ++shift) {
            SlpPicture p = BlankPicture(36, 36, 0, 0);
            const uint8_t base = kind == IconKind::Unit ? kPanelLight : kind == IconKind::Building ? kShallow :
                                 kind == IconKind::Command ? kPanelDark : kWoodDark;
            const auto back = shift == 0 ? base : uint8_t(kHue0 + (i + shift) % kHues);
            Bevel(p, 0, 0, 36, 36, back, false);
            if (found != art.end() && found->second.sprite.width > 0) {
                Shrink(p, found->second.sprite);
            } else {
                Symbol s = found != art.end() ? found->second.symbol : Symbol::Count;
                if (s == Symbol::Count) s = Symbol((i * 7 + int32_t(kind) * 3) % symbols);
                DrawSymbol(p, s);
            }
            bool clash = false;
            // Two icons clash only when every pixel agrees in both kind and value, so the same
            // symbol on another background passes. Each try is compared with the whole sheet so
            // far, and the work grows with the square of the count.
            for (const SlpPicture& q : sheet) clash = clash || (q.kind == p.kind && q.value == p.value);
            // The last shift is accepted even if it clashes, so each index always adds one icon
            // and later ones keep their positions. The break is needed as well, or the same index
            // would add further icons.
            if (!clash || shift == kHues) {
                sheet.push_back(std::move(p));
                break;
            }
        }
    }
    return sheet;
}

// Draws the frame around the play area for one screen size and civilisation. The area between the
// two bars is never filled and keeps the blank picture's pixels. The wells come last, so they
// cover any joints and motifs that fall under them.
SlpPicture PanelOverlay(int32_t width, int32_t height, int32_t civ) {
    using namespace Core::Hud;
    // The table is chosen by height alone; the width only decides how far the bars and their
    // repeated patterns run.
    const Table& t = kBaseTables[size_t(BaseIndexForHeight(height))];
    SlpPicture p = BlankPicture(width, height, 0, 0);
    const int32_t top = t[kTopBarHeight];
    const int32_t bottom = t[kPanelTop];
    // Civilisations beyond the number of hues share trim colours again. The index must not be
    // negative, since the remainder would then be negative too and point below the first hue.
    const auto trim = uint8_t(kHue0 + civ % kHues);
    FillRect(p, 0, 0, float(width), float(top), Colour(kPanel));
    // The trim lies on the edge facing the play area: the lowest 3 rows of the top bar, and the
    // first 4 rows of the bottom one.
    FillRect(p, 0, float(top - 3), float(width), float(top), Colour(trim));
    FillRect(p, 0, float(bottom), float(width), float(height), Colour(kPanel));
    FillRect(p, 0, float(bottom), float(width), float(bottom + 4), Colour(trim));
    // Stone courses along the bars, so the art reads as a frame.
    for (int32_t x = 0; x < width; x += 40) {
        // Joints repeat every 40 pixels, and those of the top bar are shifted by 20. Both stop at
        // the trim instead of crossing it.
        FillRect(p, float(x), float(bottom + 4), float(x + 1), float(bottom + 10), Colour(kPanelDark));
        FillRect(p, float(x + 20), 0, float(x + 21), float(top - 3), Colour(kPanelDark));
    }
    // The civilisation's motif repeated along both bars.
    for (int32_t x = 10; x + 10 < width; x += 40) {
        // In the top bar the motif is centred on the height and raised by 1 to allow for the trim.
        // In the bottom bar it sits 10 below the edge, so even the tallest one stays clear of the
        // 4 rows of trim.
        const auto cx = float(x), ty = float(top) / 2 - 1, by = float(bottom) + 10;
        for (const float cy : {ty, by}) {
            const Ink ink = Colour(trim), dark = Colour(kPanelDark);
            switch (civ) {
            case 0: FillEllipse(p, cx, cy, 3, 3, ink); break;
            case 1: FillDiamond(p, cx, cy, 4, 4, ink); break;
            case 2: FillRect(p, cx - 4, cy - 1, cx + 4, cy + 1, ink); FillRect(p, cx - 1, cy - 4, cx + 1, cy + 4, ink); break;
            case 3: Tri(p, cx - 4, cy + 3, cx + 4, cy + 3, cx, cy - 4, ink); break;
            case 4: Line(p, cx - 5, cy + 2, cx, cy - 2, 1.5f, ink); Line(p, cx, cy - 2, cx + 5, cy + 2, 1.5f, ink); break;
            case 5:
                Line(p, cx - 4, cy, cx + 4, cy, 1.5f, ink); Line(p, cx - 3, cy - 3, cx + 3, cy + 3, 1.5f, ink);
                Line(p, cx - 3, cy + 3, cx + 3, cy - 3, 1.5f, ink);
                break;
            case 6: FillRect(p, cx - 3, cy - 3, cx + 3, cy + 3, ink); FillRect(p, cx - 1, cy - 1, cx + 1, cy + 1, dark); break;
            case 7: Line(p, cx - 4, cy - 3, cx, cy + 1, 1.5f, ink); Line(p, cx, cy + 1, cx + 4, cy - 3, 1.5f, ink); break;
            case 8: FillEllipse(p, cx - 3, cy, 2, 2, ink); FillEllipse(p, cx + 3, cy, 2, 2, ink); break;
            case 9: FillEllipse(p, cx, cy, 4, 4, ink); FillEllipse(p, cx, cy, 2, 2, dark); break;
            // The dark disc is shifted 2 right and 1 up, which leaves a crescent of the trim
            // colour on the left.
            case 10: FillEllipse(p, cx, cy, 4, 4, ink); FillEllipse(p, cx + 2, cy - 1, 3.5f, 3.5f, dark); break;
            case 11: Line(p, cx - 5, cy - 3, cx + 5, cy + 3, 1.5f, ink); Line(p, cx - 5, cy + 3, cx + 5, cy - 3, 1.5f, ink); break;
            // Every index from 12 up shares this motif, so only the trim hue can tell those
            // civilisations apart.
            default: FillDiamond(p, cx, cy, 5, 3, ink); FillDiamond(p, cx, cy, 2, 1, dark); break;
            }
        }
    }
    // Wells where the interface puts the minimap, the unit panel and the fifteen command slots.
    Bevel(p, t[kMinimapX] - 2, t[kMinimapY] - 2, t[kMinimapX] + t[kMinimapWidth] + 2,
          t[kMinimapY] + t[kMinimapHeight] + 2, kPanelDark, true);
    Bevel(p, t[kUnitAreaX], t[kUnitAreaY], t[kUnitAreaX] + t[kUnitAreaWidth], t[kUnitAreaY] + t[kUnitAreaHeight],
          kParchment, true);
    // Slots fill row by row, five to a row: slot 7 falls in column 2 of row 1. Each well reaches
    // one pixel beyond a 36 x 36 icon on all sides, so an icon placed at (x, y) leaves a sunken
    // rim visible.
    for (int32_t slot = 0; slot < 15; ++slot) {
        const int32_t x = t[kCommandX] + (slot % 5) * t[kCommandColumnPitch];
        const int32_t y = t[kCommandY] + (slot / 5) * t[kCommandRowPitch];
        Bevel(p, x - 1, y - 1, x + 37, y + 37, kPanelDark, true);
    }
    return p;
}

// Returns 19 frames of 32 x 32 pixels; the position in the list is the cursor's number, so cases
// must not be reordered.
std::vector<SlpPicture> Cursors() {
    std::vector<SlpPicture> frames;
    const Ink black = Colour(kBlack), white = Colour(kWhite);
    // The plain arrow, its point on the hotspot; other cursors add their sign beside it or replace it.
    const auto arrow = [&](SlpPicture& p, Ink fill) {
        const float xs[7] = {1, 1, 6, 10, 13, 9, 15};
        const float ys[7] = {1, 20, 15, 23, 22, 14, 14};
        // The black shape goes down first and a smaller one inside it takes the fill colour,
        // leaving a dark outline that shows on light and dark ground alike.
        FillPolygon(p, xs, ys, 7, black);
        const float ix[7] = {3, 3, 6.5f, 10.5f, 11.5f, 7.5f, 11};
        const float iy[7] = {5, 16, 12.5f, 20, 19.5f, 12, 12};
        FillPolygon(p, ix, iy, 7, fill);
    };
    // A sign drawn at 3/4 of icon size in the cursor's lower right.
    const auto sign = [&](SlpPicture& p, Symbol s) {
        // The symbol is painted on a blank picture of its own, without a bevel, so only the symbol
        // itself reaches the cursor.
        SlpPicture icon = BlankPicture(36, 36, 0, 0);
        DrawSymbol(icon, s);
        for (int32_t y = 0; y < 24; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                // The factor 3/2 in whole numbers reads rows and columns 0, 1, 3, 4, 6 and so on
                // up to 34, dropping every third, to bring 36 pixels down to 24. Placed from (8,
                // 8), the sign ends at 31, the frame's last row and column.
                const size_t from = size_t(y * 3 / 2) * 36 + size_t(x * 3 / 2);
                // Copying only Colour pixels lets the arrow show through wherever the sign is
                // empty or has a cleared hole.
                if (icon.kind[from] != Pixel::Colour) continue;
                Dot(p, 8 + x, 8 + y, {icon.kind[from], icon.value[from]});
            }
        }
    };
    for (int32_t i = 0; i < 19; ++i) {
        SlpPicture p = BlankPicture(32, 32, 1, 1);
        switch (i) {
        case 0: arrow(p, white); break;
        case 1:  // busy: an hourglass
            arrow(p, white);
            // The two triangles meet at (23, 20), the hourglass's waist, and the black bars cap
            // them above and below.
            Tri(p, 16, 12, 30, 12, 23, 20, Colour(kGold));
            Tri(p, 16, 28, 30, 28, 23, 20, Colour(kGold));
            FillRect(p, 15, 10, 31, 12, black); FillRect(p, 15, 28, 31, 30, black);
            break;
        case 2:  // help: a question mark
            arrow(p, white);
            FillEllipse(p, 23, 15, 6, 5, Colour(kWaterLight));
            // Clearing the middle turns the disc into a ring, and the next rectangle opens that
            // ring at the lower left to form the hook. The stem and the dot are added afterwards,
            // so no clearing touches them.
            FillEllipse(p, 23, 15, 3, 2.5f, {Pixel::Clear, 0});
            FillRect(p, 17, 14, 20, 17, {Pixel::Clear, 0});
            FillRect(p, 22, 19, 25, 24, Colour(kWaterLight));
            FillRect(p, 22, 26, 25, 29, Colour(kWaterLight));
            break;
        case 3: arrow(p, Colour(kThatch)); sign(p, Symbol::Axe); break;  // work
        case 4:  // attack: a sword, its point on the hotspot
            // The wider black line lies under the blade as its outline, so it has to be drawn
            // first. The guard and the grip then cover the blade's lower end.
            Line(p, 2, 2, 22, 22, 4, black);
            Line(p, 2, 2, 21, 21, 2, Colour(kSteelLight));
            Line(p, 16, 26, 26, 16, 3.5f, Colour(kGoldDark));
            Line(p, 22, 22, 29, 29, 3.5f, Colour(kWoodDark));
            break;
        case 5: arrow(p, Colour(kFlash)); sign(p, Symbol::Convert); break;  // monk
        case 6:  // forbidden
            FillEllipse(p, 14, 14, 12, 12, Colour(kBerry));
            FillEllipse(p, 14, 14, 8.5f, 8.5f, {Pixel::Clear, 0});
            Line(p, 6, 6, 22, 22, 3.5f, Colour(kBerry));
            break;
        case 7: arrow(p, white); sign(p, Symbol::Hammer); break;  // build
        case 8:  // move: four arrow heads
            // A quarter turn per step gives right, down, left and up, since y grows downwards.
            // Each arrow runs from 3 to 14 pixels from (16, 16).
            for (int32_t d = 0; d < 4; ++d) {
                const float a = 3.14159265f * float(d) / 2, c = std::cos(a), s = std::sin(a);
                ArrowHead(p, 16 + 3 * c, 16 + 3 * s, 16 + 14 * c, 16 + 14 * s, 5, white);
            }
            break;
        case 9: arrow(p, white); sign(p, Symbol::Guard); break;
        case 10:  // flare: a burst
            for (int32_t r = 0; r < 8; ++r) {
                const float a = 3.14159265f * float(r) / 4;
                Line(p, 16, 16, 16 + 14 * std::cos(a), 16 + 14 * std::sin(a), 2, Colour(kFlash));
            }
            // The disc is drawn after the eight rays to cover the spot where they cross.
            FillEllipse(p, 16, 16, 4, 4, Colour(kFire));
            break;
        case 11: arrow(p, white); sign(p, Symbol::Follow); break;
        case 12:  // scroll: a double arrow
            ArrowHead(p, 16, 16, 2, 2, 7, white);
            ArrowHead(p, 16, 16, 30, 30, 7, white);
            break;
        case 13:  // text: an I-beam
            FillRect(p, 9, 2, 19, 4, black); FillRect(p, 9, 26, 19, 28, black); FillRect(p, 13, 2, 15, 28, black);
            break;
        case 14: arrow(p, white); sign(p, Symbol::Tower); break;  // garrison
        case 15: arrow(p, white); sign(p, Symbol::Unload); break;
        case 16: arrow(p, white); sign(p, Symbol::Ship); break;  // board
        case 17: arrow(p, Colour(kSteel)); sign(p, Symbol::Anvil); break;  // repair
        default: arrow(p, Colour(kGold)); sign(p, Symbol::GatherPoint); break;  // patrol, gather point
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

// Frame 0 shows the digit 1 and frame 8 the digit 9, so a group's badge is found at its number
// less one.
std::vector<SlpPicture> GroupBadges() {
    std::vector<SlpPicture> frames;
    for (int32_t d = 1; d <= 9; ++d) {
        SlpPicture p = BlankPicture(12, 14, 0, 0);
        FillRect(p, 0, 0, 12, 14, Colour(kDark));
        // At scale 2 a digit is 6 x 10 pixels, so starting at (3, 2) centres it in the 12 x 14
        // badge with margins of 3 and 2. A second digit would not fit.
        DrawNumber(p, 3, 2, d, 2, kWhite);
        frames.push_back(std::move(p));
    }
    return frames;
}

} // namespace Samples
