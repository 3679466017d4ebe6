#include "tools/samples/StatisticsArt.h"

#include "core/ScreenStyleTable.h"
#include "tools/samples/Canvas.h"

#include <algorithm>
#include <array>

namespace Samples {

namespace {

namespace R = Core::ScreenStyles::Ramp;

uint8_t Of(uint8_t first, int32_t shades, int32_t s) { return uint8_t(first + std::clamp(s, 0, shades - 1)); }
uint8_t Frame(int32_t s) { return Of(R::kFrame, R::kFrameShades, s); }
uint8_t Grey(int32_t s) { return Of(R::kGrey, R::kGreyShades, s); }
uint8_t Ground(int32_t s) { return Of(R::kGround, R::kGroundShades, s); }
uint8_t Accent(int32_t s) { return Of(R::kAccent, R::kAccentShades, s); }
uint8_t Cream(int32_t s) { return Of(R::kCream, R::kCreamShades, s); }
uint8_t Yellow(int32_t s) { return Of(R::kYellow, R::kYellowShades, s); }
uint8_t Green(int32_t s) { return Of(R::kGreen, R::kGreenShades, s); }
uint8_t Red(int32_t s) { return Of(R::kRed, R::kRedShades, s); }

// A one-pixel frame round the rectangle, light on the top and left, dark on the bottom and right.
void Bevel(SlpPicture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t light, uint8_t dark) {
    FillRect(p, float(x0), float(y0), float(x1), float(y0 + 1), Colour(light));
    FillRect(p, float(x0), float(y0), float(x0 + 1), float(y1), Colour(light));
    FillRect(p, float(x0), float(y1 - 1), float(x1), float(y1), Colour(dark));
    FillRect(p, float(x1 - 1), float(y0), float(x1), float(y1), Colour(dark));
}

// The colour of each slot's badge, nearest the players' colours the screens' palette holds.
constexpr std::array<uint8_t, 8> kSlotColours{R::kAccent + 30, R::kRed + 5, R::kGreen + 5, R::kYellow + 5,
                                              R::kAccent + 44, R::kAccent + 12, R::kGrey + 32, R::kGround + 40};

std::vector<SlpPicture> Badges() {
    std::vector<SlpPicture> frames;
    for (int32_t slot = 0; slot < 8; ++slot) {
        // A hanging banner with a pointed foot; one pip per slot number so slots of near colours differ.
        SlpPicture p = BlankPicture(20, 40, 0, 0);
        const float xs[] = {0, 20, 20, 10, 0};
        const float ys[] = {0, 0, 34, 40, 34};
        FillPolygon(p, xs, ys, 5, Colour(Frame(8)));
        const float ix[] = {2, 18, 18, 10, 2};
        const float iy[] = {2, 2, 32, 37, 32};
        FillPolygon(p, ix, iy, 5, Colour(kSlotColours[size_t(slot)]));
        for (int32_t k = 0; k <= slot; ++k) {
            const int32_t x = 5 + (k % 2) * 7, y = 5 + (k / 2) * 7;
            FillRect(p, float(x), float(y), float(x + 3), float(y + 3), Colour(Cream(30)));
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

// A dark wood tile with a faint lattice, distinct from the screen's background.
std::vector<SlpPicture> Tile() {
    SlpPicture p = BlankPicture(64, 64, 0, 0);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t h = VariantHash(uint32_t(x / 2), uint32_t(y / 2));
            const bool lattice = x % 32 == 0 || y % 32 == 0;
            Dot(p, x, y, Colour(lattice ? Ground(8) : Ground(12 + int32_t(h % 3u))));
        }
    return {p};
}

// A tab: a trapezoid open at the bottom, raised and bright when selected, sunk and dark when not. Its
// art is placed 16 pixels above the tab's label, under the buttons' lower edge: those rows stay clear.
SlpPicture TabPicture(bool selected) {
    SlpPicture p = BlankPicture(100, 82, 0, 0);
    const float top = selected ? 16.0f : 21.0f;
    const float xs[] = {0, 10, 90, 100};
    const float ys[] = {82, top, top, 82};
    FillPolygon(p, xs, ys, 4, Colour(selected ? Frame(40) : Frame(12)));
    const float ix[] = {3, 12, 88, 97};
    const float iy[] = {82, top + 3, top + 3, 82};
    FillPolygon(p, ix, iy, 4, Colour(selected ? Accent(26) : Grey(10)));
    if (selected) FillRect(p, 12, top + 3, 88, top + 6, Colour(Accent(36)));
    return p;
}

// Frames 0..13; icons drawn from their top-left corner (hotspot 0, 0).
std::vector<SlpPicture> Marks() {
    std::vector<SlpPicture> frames;
    const auto disc = [](uint8_t ring, uint8_t fill, int32_t pips) {
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        FillEllipse(p, 7.5f, 7.5f, 8, 8, Colour(ring));
        FillEllipse(p, 7.5f, 7.5f, 6, 6, Colour(fill));
        for (int32_t k = 0; k < pips; ++k) FillRect(p, float(4 + 3 * k), 5, float(6 + 3 * k), 11, Colour(R::kBlack));
        return p;
    };
    // 0-2 the three ages: a cream disc with one, two, three bars.
    for (int32_t age = 1; age <= 3; ++age) frames.push_back(disc(Frame(6), Cream(26), age));
    {   // 3 a battle: two crossed blades on red.
        SlpPicture p = disc(Red(2), Red(6), 0);
        Line(p, 3, 3, 13, 13, 2, Colour(R::kWhite));
        Line(p, 13, 3, 3, 13, 2, Colour(R::kWhite));
        frames.push_back(std::move(p));
    }
    {   // 4 the team leader: a blue pennant on a staff.
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        FillRect(p, 1, 0, 3, 16, Colour(Frame(40)));
        const float xs[] = {3, 16, 3};
        const float ys[] = {1, 5, 10};
        FillPolygon(p, xs, ys, 3, Colour(Accent(36)));
        frames.push_back(std::move(p));
    }
    {   // 5 the winner: a gold star.
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        const float xs[] = {8, 10, 16, 11, 13, 8, 3, 5, 0, 6};
        const float ys[] = {0, 6, 6, 9, 16, 12, 16, 9, 6, 6};
        FillPolygon(p, xs, ys, 10, Colour(Yellow(5)));
        frames.push_back(std::move(p));
    }
    {   // 6 the best figure: a red diamond.
        SlpPicture p = BlankPicture(12, 12, 0, 0);
        const float xs[] = {6, 12, 6, 0};
        const float ys[] = {0, 6, 12, 6};
        FillPolygon(p, xs, ys, 4, Colour(Red(7)));
        frames.push_back(std::move(p));
    }
    {   // 7 a wonder built: a golden step pyramid.
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        for (int32_t k = 0; k < 4; ++k) FillRect(p, float(2 * k), float(12 - 4 * k), float(16 - 2 * k), float(16 - 4 * k), Colour(Yellow(4 + k % 2)));
        frames.push_back(std::move(p));
    }
    {   // 8 a wonder destroyed: the pyramid greyed and struck through.
        SlpPicture p = BlankPicture(16, 16, 0, 0);
        for (int32_t k = 0; k < 4; ++k) FillRect(p, float(2 * k), float(12 - 4 * k), float(16 - 2 * k), float(16 - 4 * k), Colour(Grey(20 + 4 * k)));
        Line(p, 1, 1, 15, 15, 2, Colour(Red(6)));
        frames.push_back(std::move(p));
    }
    {   // 9 a player out: a black disc with a white cross.
        SlpPicture p = disc(Grey(30), R::kBlack, 0);
        Line(p, 4, 4, 12, 12, 2, Colour(R::kWhite));
        Line(p, 12, 4, 4, 12, 2, Colour(R::kWhite));
        frames.push_back(std::move(p));
    }
    // 10-13 the rarer events: discs of their own colours.
    frames.push_back(disc(Frame(6), Green(5), 0));
    frames.push_back(disc(Frame(6), Green(2), 0));
    frames.push_back(disc(Frame(6), Grey(36), 0));
    frames.push_back(disc(Frame(6), Accent(20), 0));
    return frames;
}

std::vector<SlpPicture> Button() {
    std::vector<SlpPicture> frames;
    for (const bool down : {false, true}) {
        SlpPicture p = BlankPicture(137, 40, 0, 0);
        FillRect(p, 0, 0, 137, 40, Colour(down ? Grey(8) : Grey(16)));
        Bevel(p, 0, 0, 137, 40, down ? Grey(2) : Grey(40), down ? Grey(40) : Grey(2));
        Bevel(p, 1, 1, 136, 39, down ? Grey(6) : Grey(30), down ? Grey(30) : Grey(6));
        frames.push_back(std::move(p));
    }
    return frames;
}

std::vector<SlpPicture> TeamShields() {
    std::vector<SlpPicture> frames;
    const std::array<uint8_t, 5> fills{Red(4), Accent(24), Green(4), Yellow(3), Grey(10)};
    for (size_t t = 0; t < fills.size(); ++t) {
        SlpPicture p = BlankPicture(34, 24, 0, 0);
        const float xs[] = {0, 34, 34, 17, 0};
        const float ys[] = {0, 0, 16, 24, 16};
        FillPolygon(p, xs, ys, 5, Colour(Frame(10)));
        const float ix[] = {2, 32, 32, 17, 2};
        const float iy[] = {2, 2, 15, 21, 15};
        FillPolygon(p, ix, iy, 5, Colour(fills[t]));
        frames.push_back(std::move(p));
    }
    return frames;
}

} // namespace

std::map<uint32_t, std::vector<SlpPicture>> StatisticsArt() {
    std::map<uint32_t, std::vector<SlpPicture>> art;
    art[kStatBadges] = Badges();
    art[kStatTile] = Tile();
    for (int32_t i = 0; i < 6; ++i) {
        art[kStatTabs].push_back(TabPicture(true));
        art[kStatTabs].push_back(TabPicture(false));
    }
    art[kStatMarks] = Marks();
    art[kStatButton] = Button();
    art[kStatTeams] = TeamShields();
    return art;
}

} // namespace Samples
