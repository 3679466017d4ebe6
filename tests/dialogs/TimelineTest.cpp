// The timeline's layout and drawing: sample columns and the samples dropped to fit, band heights, the
// light line, the marks, the axis ticks, the names, the cache's key, and what the drawn panel shows.
#include "tests/dialogs/StatisticsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace {

using namespace StatsTest;
namespace A = Achievements;
using Kind = ECS::Timeline::Kind;

// Marks with the sizes of the sample picture's frames: 16 x 16 each.
A::MarkArt Icons() {
    A::MarkArt art;
    art.sizes.assign(14, SDL_Point{16, 16});
    return art;
}

// A world of players 1 and 2 with n samples each of the counts given.
void Grow(ECS::Simulation& world, size_t n, ECS::Timeline::Sample one, ECS::Timeline::Sample two) {
    Seat(world, {1, 2});
    Line(world, 1).samples.assign(n, one);
    Line(world, 2).samples.assign(n, two);
}

// Each pixel column's height of a player's runs (light and dark) and where its top lies.
struct Column {
    int32_t top = INT32_MAX, bottom = -1, light = 0;
};
std::vector<Column> Columns(const A::Layout& layout, size_t j) {
    std::vector<Column> out(800);
    for (int k = 0; k < 2; ++k)
        for (const SDL_Rect& r : layout.runs[j][size_t(k)])
            for (int32_t x = r.x; x < r.x + r.w; ++x) {
                Column& c = out[size_t(x)];
                c.top = std::min(c.top, r.y), c.bottom = std::max(c.bottom, r.y + r.h);
                if (k == 0) c.light += r.h;
            }
    return out;
}

TEST(TimelineLayout, TenSamplesAreColumnsSixtyEightOrNinePixelsApartBlendedBetween) {
    ECS::Simulation world;
    Grow(world, 10, Sample(10, 0), Sample(10, 0));
    // Player 1 grows from a half to three quarters of all units at the last sample.
    Line(world, 1).samples[9] = Sample(30, 0);
    A::Layout layout;
    ASSERT_TRUE(A::Build(layout, world, Icons()));
    ASSERT_EQ(layout.width, 10);
    EXPECT_FLOAT_EQ(layout.pixels_per_sample, 68.9f);
    for (int32_t c = 1; c < 10; ++c) {
        const int32_t d = layout.At(0, c).x - layout.At(0, c - 1).x;
        EXPECT_TRUE(d == 68 || d == 69) << c << ": " << d;
    }
    EXPECT_EQ(layout.At(0, 0).x, A::kGraphLeft);
    // Between the last two columns player 1's band grows a little every pixel, from 174 to 261.
    const std::vector<Column> band = Columns(layout, 0);
    const int32_t x8 = layout.At(0, 8).x, x9 = layout.At(0, 9).x;
    EXPECT_EQ(band[size_t(x8)].bottom - band[size_t(x8)].top, 174);
    EXPECT_EQ(band[size_t(x9)].bottom - band[size_t(x9)].top, 261);
    int32_t previous = 0;
    for (int32_t x = x8; x < x9; ++x) {
        const int32_t h = band[size_t(x)].bottom - band[size_t(x)].top;
        EXPECT_GE(h, previous) << x;
        previous = h;
    }
    EXPECT_GT(band[size_t((x8 + x9) / 2)].bottom - band[size_t((x8 + x9) / 2)].top, 200);
    EXPECT_LT(band[size_t((x8 + x9) / 2)].bottom - band[size_t((x8 + x9) / 2)].top, 235);
    // The last column runs on to the graph's last pixel.
    EXPECT_GE(band[size_t(A::kGraphRight)].bottom, 0);
    EXPECT_LT(band[size_t(A::kGraphRight + 1)].bottom, 0);
}

TEST(TimelineLayout, AThousandSamplesFitSixHundredEightyNineColumnsKeepingEverySampleWithAnEvent) {
    ECS::Simulation world;
    Grow(world, 1000, Sample(5, 5), Sample(7, 3));
    // Events on a run of samples that dropping would otherwise thin.
    std::set<int32_t> carried;
    for (int32_t s = 100; s < 140; ++s) carried.insert(s);
    for (int32_t s : {0, 1, 2, 500, 997, 998, 999}) carried.insert(s);
    for (auto it = carried.rbegin(); it != carried.rend(); ++it) Line(world, 2).events.push_back(Event(Kind::CastleFinished, *it));
    A::Layout layout;
    A::Build(layout, world, Icons());
    ASSERT_EQ(layout.width, 689);
    std::set<int32_t> shown;
    for (int32_t c = 0; c < layout.width; ++c) {
        shown.insert(layout.At(0, c).sample);
        EXPECT_EQ(layout.At(0, c).x, A::kGraphLeft + c);
        if (c > 0) EXPECT_GT(layout.At(0, c).sample, layout.At(0, c - 1).sample);
    }
    for (int32_t s : carried) EXPECT_TRUE(shown.count(s)) << s;
    // The drops are spread over the whole game: the last sample still has its column.
    EXPECT_EQ(layout.At(0, layout.width - 1).sample, 999);
    size_t events = 0;
    for (const A::Mark& m : layout.marks) events += m.kind == int32_t(Kind::CastleFinished);
    EXPECT_EQ(events, carried.size());
}

TEST(TimelineLayout, BandHeightsTheTwoPixelMinimumTheLightLineAndTheBottomLine) {
    struct Case {
        const char* what;
        size_t samples;
        ECS::Timeline::Sample one, two;
        int32_t light_one;  // light pixels of player 1 in the first pixel column
    };
    const Case cases[] = {
        {"one unit among a thousand, one-pixel columns", 1000, Sample(0, 1), Sample(600, 399), 1},
        {"one unit among a thousand, blended", 10, Sample(0, 1), Sample(600, 399), 2},
        {"soldiers only, one-pixel columns", 1000, Sample(0, 40), Sample(30, 30), 1},
        {"soldiers only, blended", 10, Sample(0, 40), Sample(30, 30), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ECS::Simulation world;
        Grow(world, c.samples, c.one, c.two);
        A::Layout layout;
        A::Build(layout, world, Icons());
        const A::Cell& first = layout.At(0, 0);
        if (ECS::Timeline::Sample(c.one) == Sample(0, 1)) EXPECT_EQ(first.height, 2);
        const std::vector<Column> one = Columns(layout, 0), two = Columns(layout, 1);
        EXPECT_EQ(one[A::kGraphLeft].light, c.light_one);
        EXPECT_EQ(one[A::kGraphLeft].top, A::kGraphTop);
        // The last band always reaches the bottom line, in every pixel column of the graph.
        for (int32_t x = A::kGraphLeft; x <= A::kGraphRight; ++x) {
            ASSERT_EQ(two[size_t(x)].bottom, A::kGraphTop + A::kGraphHeight) << x;
            ASSERT_EQ(two[size_t(x)].top, one[size_t(x)].bottom) << x;
        }
    }
}

TEST(TimelineLayout, TicksEveryFiftySevenColumnsOrEveryColumnOfAShortGame) {
    ECS::Simulation world;
    Grow(world, 689, Sample(3, 3), Sample(3, 3));
    A::Layout layout;
    A::Build(layout, world, Icons());
    std::vector<int32_t> ticks;
    for (const A::Mark& m : layout.marks)
        if (m.kind == A::kTickKind) ticks.push_back(m.x - A::kGraphLeft);
    ASSERT_GE(ticks.size(), 12u);
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], int32_t(i) * 57);
    // With 10 samples every column is a tick.
    ECS::Simulation short_game;
    Grow(short_game, 10, Sample(3, 3), Sample(3, 3));
    A::Build(layout, short_game, Icons());
    EXPECT_EQ(std::count_if(layout.marks.begin(), layout.marks.end(), [](const A::Mark& m) { return m.kind == A::kTickKind; }), 10);
}

TEST(TimelineLayout, WhichEventsBecomeMarksAndWhichGetAnIcon) {
    ECS::Simulation world;
    Grow(world, 20, Sample(20, 20), Sample(20, 20));
    std::vector<ECS::Timeline::Event>& events = Line(world, 1).events;
    events = {Event(Kind::PutOut, 20),  // noted after the last sample: not shown yet
              Event(Kind::Battle, 12, 0), Event(Kind::Battle, 11, 1), Event(Kind::CastleFinished, 10),
              Event(Kind::SecondAge, 5)};
    A::Layout layout;
    A::Build(layout, world, Icons());
    std::vector<A::Mark> marks;
    for (const A::Mark& m : layout.marks)
        if (m.kind != A::kTickKind) marks.push_back(m);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].kind, 0);
    EXPECT_EQ(marks[0].sample, 5);
    EXPECT_TRUE(marks[0].with_icon);
    EXPECT_EQ(marks[1].kind, 6);
    EXPECT_FALSE(marks[1].with_icon);  // castles never get an icon
    EXPECT_EQ(marks[2].kind, 11);
    EXPECT_EQ(marks[2].sample, 11);
    EXPECT_TRUE(marks[2].with_icon);
    EXPECT_EQ(marks[2].icon_y, marks[2].height / 2 + marks[2].top - 8);
    // The next sample brings the player-out mark in.
    Line(world, 1).samples.push_back(Sample(20, 20));
    Line(world, 2).samples.push_back(Sample(20, 20));
    ++world.tick;
    A::Build(layout, world, Icons());
    EXPECT_TRUE(std::any_of(layout.marks.begin(), layout.marks.end(), [](const A::Mark& m) { return m.kind == 20; }));
    // A band too thin for the icon keeps the mark without it; no art, no icons.
    ECS::Simulation thin;
    Grow(thin, 20, Sample(1, 0), Sample(500, 500));
    Line(thin, 1).events = {Event(Kind::ThirdAge, 3)};
    A::Build(layout, thin, Icons());
    const auto age = std::find_if(layout.marks.begin(), layout.marks.end(), [](const A::Mark& m) { return m.kind == 1; });
    ASSERT_NE(age, layout.marks.end());
    EXPECT_FALSE(age->with_icon);
    A::Build(layout, world, A::MarkArt{});
    for (const A::Mark& m : layout.marks) EXPECT_FALSE(m.with_icon);
}

TEST(TimelineLayout, TheCacheFollowsTheWorldsMapAndTickNotItsAddress) {
    A::Layout layout;
    std::optional<ECS::Simulation> world;
    world.emplace();
    Grow(*world, 10, Sample(10, 0), Sample(10, 0));
    EXPECT_TRUE(A::Build(layout, *world, Icons()));
    EXPECT_FALSE(A::Build(layout, *world, Icons()));
    const int32_t before = layout.At(0, 0).height;
    const ECS::Simulation* address = &*world;
    world.reset();
    world.emplace();
    ASSERT_EQ(&*world, address);
    Grow(*world, 10, Sample(30, 0), Sample(10, 0));
    EXPECT_TRUE(A::Build(layout, *world, Icons()));
    EXPECT_NE(layout.At(0, 0).height, before);
    ++world->tick;
    EXPECT_TRUE(A::Build(layout, *world, Icons()));
    EXPECT_EQ(layout.builds, 3);
}

TEST(TimelineLayout, HostileTimelinesNeitherCrashNorIndexPastATable) {
    // No players, no table, samples of the largest counts, events far outside the samples.
    A::Layout layout;
    ECS::Simulation none;
    A::Build(layout, none, Icons());
    EXPECT_TRUE(layout.players.empty());
    EXPECT_FALSE(layout.has_data);
    ECS::Simulation no_table;
    Seat(no_table, {1, 2}, true, false);
    A::Build(layout, no_table, Icons());
    EXPECT_FALSE(layout.has_data);
    EXPECT_EQ(layout.width, 1);
    ECS::Simulation wild;
    Grow(wild, 3000, 0xFFFFFFFFu, 0);
    Line(wild, 2).samples.resize(5);
    Line(wild, 1).events = {Event(Kind::Battle, INT32_MAX, 1), Event(Kind::SecondAge, -5), Event(Kind(200), 4)};
    A::Build(layout, wild, Icons());
    EXPECT_EQ(layout.width, 689);
    for (int32_t c = 0; c < layout.width; ++c) {
        EXPECT_GE(layout.At(0, c).height, 0);
        EXPECT_LE(layout.At(0, c).top + layout.At(0, c).height, A::kGraphTop + A::kGraphHeight);
    }
}

// --- The drawn panel ---------------------------------------------------------------------------------

class TimelinePicture : public Screen {};

TEST_F(TimelinePicture, BandsInThePlayersColoursFillTheGraphInTheirOrder) {
    ECS::Simulation world;
    Grow(world, 40, Sample(10, 10), Sample(20, 20));
    Line(world, 1).events = {Event(Kind::SecondAge, 20)};
    Clear();
    A::DrawTimeline(win.renderer, Theme(), world, SDL_Point{0, 0});
    const fm_test::Picture p = GameFrame();
    const A::Shades one = A::Shade(1), two = A::Shade(2);
    const uint32_t light1 = Snapped(one.light), dark1 = Snapped(one.dark), light2 = Snapped(two.light), dark2 = Snapped(two.dark);
    ASSERT_NE(dark1, dark2);
    // Player 1's third of the graph above player 2's two thirds, in light over dark.
    const SDL_Rect top{100, A::kGraphTop, 600, 100}, bottom{100, 300, 600, 100};
    EXPECT_GT(fm_test::ShareOf(p, top, {light1, dark1}), 0.9);
    EXPECT_GT(fm_test::ShareOf(p, bottom, {light2, dark2}), 0.9);
    EXPECT_GT(fm_test::ShareOf(p, SDL_Rect{A::kGraphLeft, A::kGraphTop, 689, 348}, {light1, dark1, light2, dark2}), 0.9);
    // The age mark's black line across player 1's band at its column.
    const uint32_t black = Snapped(A::kBlack);
    const int32_t x = A::TimelineLayout().At(0, 20).x;
    EXPECT_GT(fm_test::CountOf(p, SDL_Rect{x, A::kGraphTop, 1, 100}, black), 60);
    // ... and its icon over the band, centred on the line.
    const auto age = std::find_if(A::TimelineLayout().marks.begin(), A::TimelineLayout().marks.end(),
                                  [](const A::Mark& m) { return m.kind == 0; });
    ASSERT_NE(age, A::TimelineLayout().marks.end());
    ASSERT_TRUE(age->with_icon);
    const SDL_Rect icon{age->icon_x, age->icon_y, 16, 16};
    EXPECT_LT(fm_test::ShareOf(p, icon, {light1, dark1, light2, dark2}), 0.5);
    EXPECT_GT(fm_test::ShareOf(Keep(p), SDL_Rect{icon.x - 20, icon.y, 16, 16}, {light1, dark1}), 0.9);
    // Nothing of the bands outside the graph's frame.
    EXPECT_EQ(fm_test::ShareOf(p, SDL_Rect{0, 0, 800, A::kGraphTop - 1}, {light1, dark1, light2, dark2}), 0.0);
    EXPECT_EQ(fm_test::ShareOf(p, SDL_Rect{A::kGraphRight + 2, 0, 40, 600}, {light1, dark1, light2, dark2}), 0.0);
}

TEST_F(TimelinePicture, APlayerWithNoUnitsInTheFirstColumnHasNoNameLabel) {
    ECS::Simulation world;
    Grow(world, 10, Sample(10, 10), Sample(10, 10));
    Line(world, 1).samples[0] = 0;
    Clear();
    A::DrawTimeline(win.renderer, Theme(), world, SDL_Point{0, 0});
    const fm_test::Picture p = GameFrame();
    const uint32_t black = Snapped(A::kBlack);
    const A::Cell& second = A::TimelineLayout().At(1, 0);
    ASSERT_GT(second.height, 0);
    const int32_t y = second.top + (second.height - 32) / 2;
    // Player 2's name in black beside its band; nothing in black above it where player 1's would be.
    EXPECT_GT(fm_test::CountOf(p, SDL_Rect{66, y, 170, 32}, black), 10);
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{66, A::kGraphTop + 1, 170, y - A::kGraphTop - 2}, black), 0);
}

} // namespace
