// The slide player: the items' phases and stepped fades on a clock the test sets, the planes kept inside
// the canvas, the text's read-back threshold, the narration's lookup and its failures, and the canvas
// drawn through the palette.
#include "screens/Slides.h"

#include "platform/Audio.h"
#include "tests/Picture.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/SlpWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace Sl = Screens::Slides;
namespace fs = std::filesystem;

// Both indices lie below 100, so they can't be mistaken for the values Table gives, and a canvas
// byte tells at once whether it is background, whole picture or blend.
constexpr uint8_t kBack = 3, kPict = 7;

// Blend table entries name their own table: 100 + level table.
uint8_t Table(int32_t table) { return uint8_t(100 + table); }

// Every pixel is opaque, so any point inside the frame can stand for the whole of it.
Samples::SlpPicture Solid(int32_t w, int32_t h, int32_t hx, int32_t hy, uint8_t colour) {
    Samples::SlpPicture p = Samples::BlankPicture(w, h, hx, hy);
    for (size_t i = 0; i < p.kind.size(); ++i) p.kind[i] = Samples::Pixel::Colour, p.value[i] = colour;
    return p;
}

// A show of the test's own in the player's state: a grey palette, a background of kBack, and a sheet
// of a 20 x 10 frame of kPict (hotspot 0, 0) and an 8 x 8 frame of 9 (hotspot 2, 2).
Sl::State& Ready(int32_t fade = 400, int32_t mode = 1) {
    // The player has a single state shared by all tests, so each test starts by resetting it. A
    // reference from an earlier call names the same object.
    Sl::State& s = Sl::S();
    Sl::Reset(s);
    for (int32_t i = 0; i < 256; ++i) s.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    // Each level has a table of 65536 bytes, one for each pair of palette indices. Filling a table
    // with a single value makes a blended pixel show which level was used, whatever the two
    // colours were.
    s.blend.resize(Sl::kBlendBytes);
    for (int32_t k = 0; k < Sl::kBlendLevels; ++k)
        std::fill_n(s.blend.begin() + ptrdiff_t(k) * 65536, 65536, Table(k));
    s.background.assign(Sl::kPlane, kBack);
    // Items are laid into the layer, and the canvas takes them over from there by blend or copy.
    // Starting all three planes alike means that any difference comes from an item.
    s.layer = s.background;
    s.canvas = s.background;
    std::string reason;
    const Samples::Bytes sheet = Samples::SlpBytes({Solid(20, 10, 0, 0, kPict), Solid(8, 8, 2, 2, 9)}, reason);
    const std::string path = fm_test::TestFile("show.slp");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sheet.data()), std::streamsize(sheet.size()));
    // The sheet goes through a real file, so the loader is exercised along with the player.
    EXPECT_TRUE(Sl::LoadSlp(path, s.pictures));
    s.fade = fade;
    s.mode = mode;
    // The show is set running by hand. Advance does nothing once the state is finished, so both
    // flags matter.
    s.active = true;
    s.finished = false;
    return s;
}

// The width and height are left alone, as the player fills them in from the frame when it lays the
// picture down.
Sl::Item Picture(int32_t x, int32_t y, int32_t start, int32_t duration, int32_t frame = 0) {
    Sl::Item it;
    it.kind = Sl::kPicture;
    it.x = x, it.y = y, it.start = start, it.duration = duration, it.index = frame;
    return it;
}

// Planes hold one byte per pixel, row after row. The index isn't checked, so callers must stay
// within the canvas.
uint8_t At(const std::vector<uint8_t>& plane, int32_t x, int32_t y) { return plane[size_t(y) * Sl::kWidth + size_t(x)]; }

struct Moment {
    uint32_t t;
    int32_t phase, level;
    uint8_t canvas;  // at the picture's middle
};

// Only the first item is checked, and only at (110, 105), the middle of the 20 x 10 frame laid at
// (100, 100). A show played through here needs its picture there.
void Play(const std::vector<Moment>& moments) {
    const Sl::State& s = Sl::S();
    for (const Moment& m : moments) {
        Sl::Advance(m.t);
        const Sl::Item& it = s.items[0];
        EXPECT_EQ(it.phase, m.phase) << "at " << m.t;
        EXPECT_EQ(it.level, m.level) << "at " << m.t;
        EXPECT_EQ(At(s.canvas, 110, 105), m.canvas) << "at " << m.t;
    }
}

TEST(SlidesTest, APictureFadesInAndOutInSteps) {
    Sl::State& s = Ready();
    s.items = {Picture(100, 100, 1000, 5000)};
    // A fade of 400 moves in ten steps of 40. Fading in, the level is 1 plus 10 for each full
    // step: 399 after the start makes nine steps, so 91. Fading out it is 99 less 10 a step: 200
    // after the end makes five, so 49. The level divided by 5, rounded down, picks the blend
    // table: 91 gives 18 and 49 gives 9.
    Play({
        {999, Sl::kWaiting, 0, kBack},
        {1000, Sl::kAppearing, 1, kBack},     // stamped, not yet drawn
        {1039, Sl::kAppearing, 1, kBack},
        {1040, Sl::kAppearing, 11, Table(2)},
        {1399, Sl::kAppearing, 91, Table(18)},
        {1400, Sl::kShown, 101, kPict},       // whole
        {5999, Sl::kShown, 101, kPict},
        {6000, Sl::kDisappearing, 99, Table(19)},
        {6200, Sl::kDisappearing, 49, Table(9)},
        {6400, Sl::kDone, 0, kBack},
    });
    // The test never set a size; these came from the frame.
    EXPECT_EQ(s.items[0].w, 20);
    EXPECT_EQ(s.items[0].h, 10);
    EXPECT_EQ(At(s.layer, 110, 105), kBack);  // the layer gave its place back too
}

TEST(SlidesTest, WithoutAFadeTimeItemsShowAndVanishAtOnce) {
    // A fade of 1 is too short to split into ten whole steps and behaves like none: the picture is
    // whole on its first moment and gone on its last.
    for (int32_t fade : {0, 1}) {
        Sl::State& s = Ready(fade);
        s.items = {Picture(100, 100, 1000, 5000)};
        Play({{1000, Sl::kShown, 100, kPict}, {5999, Sl::kShown, 100, kPict}, {6000, Sl::kDone, 0, kBack}});
    }
}

TEST(SlidesTest, AnItemEndingBeforeItsFadeInFadesOutFromThere) {
    Sl::State& s = Ready();
    // The item ends at 1200, before its fade-in would be over at 1400. The fade-out starts at
    // level 99, not at the 21 last reached, and takes its full 400, to 1600.
    s.items = {Picture(100, 100, 1000, 200)};
    Play({{1000, Sl::kAppearing, 1, kBack},
          {1100, Sl::kAppearing, 21, Table(4)},
          {1200, Sl::kDisappearing, 99, Table(19)},
          {1300, Sl::kDisappearing, 79, Table(15)},
          {1600, Sl::kDone, 0, kBack}});
}

TEST(SlidesTest, AnItemWhoseTimeHasPassedGoesStraightToItsFadeOut) {
    Sl::State& s = Ready();
    s.items = {Picture(100, 100, 0, 100)};
    // The first call comes at 500, long after the item's end at 100, so it passes from waiting to
    // fading out without being shown.
    Sl::Advance(500);
    EXPECT_EQ(s.items[0].phase, Sl::kDisappearing);
    EXPECT_EQ(s.items[0].level, 99);
    EXPECT_EQ(At(s.layer, 110, 105), kBack);  // never laid down
}

TEST(SlidesTest, InModeTwoAPictureReplacesTheLastAndItemsFadeOverTheirCommonRectangle) {
    Sl::State& s = Ready(400, 2);
    Sl::Item text;
    text.kind = Sl::kText;  // no renderer: nothing laid, but its rectangle fades with the picture
    text.x = 300, text.y = 300, text.w = 50, text.h = 20, text.start = 2000, text.duration = 1000;
    // The second picture lies 5 pixels to the right of the first, so x = 102 belongs to the first
    // alone and shows what becomes of it.
    s.items = {Picture(100, 100, 0, 1000), Picture(105, 100, 2000, 1000), text};
    Sl::Advance(0);
    Sl::Advance(400);
    EXPECT_EQ(At(s.canvas, 110, 105), kPict);
    Sl::Advance(1000);  // gone from its phase, still drawn
    EXPECT_EQ(s.items[0].phase, Sl::kDisappearing);
    EXPECT_EQ(At(s.canvas, 102, 105), kPict);
    Sl::Advance(2000);  // the layer starts again from the background
    EXPECT_EQ(At(s.layer, 102, 105), kBack);
    EXPECT_EQ(At(s.layer, 110, 105), kPict);
    Sl::Advance(2040);  // one blend from the picture's corner to the text's far one
    EXPECT_EQ(At(s.canvas, 110, 105), Table(2));
    // This point is in neither item. It is blended because the rectangle common to both runs from
    // (105, 100) up to, but not including, (350, 320).
    EXPECT_EQ(At(s.canvas, 200, 200), Table(2));
    EXPECT_EQ(At(s.canvas, 349, 319), Table(2));
    EXPECT_EQ(At(s.canvas, 350, 319), kBack);
    // The column lies left of the common rectangle, so the canvas keeps the old picture here
    // although the layer no longer has it.
    EXPECT_EQ(At(s.canvas, 102, 105), kPict);
    Sl::Advance(2400);
    EXPECT_EQ(At(s.canvas, 110, 105), kPict);
    // With the fade over, the common rectangle is plain layer again, and between the items that is
    // background.
    EXPECT_EQ(At(s.canvas, 200, 200), kBack);
    EXPECT_EQ(s.items[1].phase, Sl::kShown);
    EXPECT_EQ(s.items[2].phase, Sl::kShown);
}

TEST(SlidesTest, TheEndTimeFinishesTheShowAfterDrawingItsLastMoment) {
    Sl::State& s = Ready();
    s.end = 1000;
    s.items = {Picture(100, 100, 0, 5000)};
    // The end time itself still belongs to the show; only a later moment finishes it.
    Sl::Advance(1000);
    EXPECT_FALSE(s.finished);
    Sl::Advance(1001);
    EXPECT_TRUE(s.finished);
    // The picture's fade counts from its start at 0, so by 1001 it is whole, even though the
    // player first saw it at 1000.
    EXPECT_EQ(At(s.canvas, 110, 105), kPict);
    Sl::Advance(9000);  // finished: nothing moves
    // The picture would have ended at 5000, so a player still running would have moved it out of
    // this phase by now.
    EXPECT_EQ(s.items[0].phase, Sl::kShown);
}

TEST(SlidesTest, NothingIsWrittenOutsideThePlanes) {
    Sl::State& s = Ready();
    std::vector<uint8_t> plane(Sl::kPlane, 0);
    int32_t w = 0, h = 0;
    // The 8 x 8 frame's hotspot (2, 2): at (1, 1) its top-left corner is at (-1, -1).
    ASSERT_TRUE(Sl::Stamp(s.pictures, 1, 1, 1, plane, &w, &h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(At(plane, 0, 0), 9);
    // The frame covers -1 to 6 in both directions, so (6, 6) is its last pixel and (7, 7) the
    // first one beyond.
    EXPECT_EQ(At(plane, 6, 6), 9);
    EXPECT_EQ(At(plane, 7, 7), 0);
    // Only 10 of the 20 columns and 5 of the 10 rows fall inside the canvas.
    ASSERT_TRUE(Sl::Stamp(s.pictures, 0, 790, 595, plane));
    EXPECT_EQ(At(plane, 799, 599), kPict);
    EXPECT_EQ(At(plane, 789, 599), 0);
    EXPECT_EQ(plane.size(), Sl::kPlane);
    EXPECT_FALSE(Sl::Stamp(s.pictures, 5, 0, 0, plane));  // no such frame

    // Rectangles hanging over every edge, and ones beyond the canvas.
    const std::vector<uint8_t> fives(Sl::kPlane, 5);
    // The last two would overflow 32 bits if position and size were simply added, and the very
    // last has negative sizes as well. Clipping has to cope with both.
    const std::vector<SDL_Rect> rects = {{-50, -50, 100, 100}, {750, 550, 300, 300}, {900, 0, 10, 10},
                                         {0, -700, 10, 10}, {INT32_MAX - 5, 0, 100, 10}, {INT32_MIN, INT32_MIN, -5, -5}};
    for (const SDL_Rect& r : rects) Sl::Copy(fives, s.canvas, r);
    EXPECT_EQ(At(s.canvas, 0, 0), 5);
    EXPECT_EQ(At(s.canvas, 799, 599), 5);
    // None of the rectangles reaches the middle, so it shows whether a bad one spilled over.
    EXPECT_EQ(At(s.canvas, 400, 300), kBack);
    for (const SDL_Rect& r : rects) Sl::Blend(s, r, 50);
    // Level 50 picks table 10, by the same division by 5 as in the fades.
    EXPECT_EQ(At(s.canvas, 0, 0), Table(10));
    EXPECT_EQ(At(s.canvas, 799, 599), Table(10));
    EXPECT_EQ(At(s.canvas, 400, 300), kBack);
    EXPECT_EQ(Sl::Clip({-50, -50, 100, 100}).w, 50);
    EXPECT_EQ(Sl::Clip({750, 550, 300, 300}).h, 50);
    // A rectangle wholly beyond the edge clips to a width of zero, not to a negative one.
    EXPECT_EQ(Sl::Clip({900, 0, 10, 10}).w, 0);
    EXPECT_EQ(s.canvas.size(), Sl::kPlane);
    // A shorter plane is never written.
    std::vector<uint8_t> short_plane(100, 0);
    // The answer is true although nothing was written: it says that the frame exists, not that
    // pixels were laid.
    EXPECT_TRUE(Sl::Stamp(s.pictures, 0, 0, 0, short_plane));
    Sl::Copy(fives, short_plane, {0, 0, 10, 10});
    EXPECT_EQ(short_plane, std::vector<uint8_t>(100, 0));

    // A picture item partly outside fades in only inside.
    s.items = {Picture(790, -5, 0, 5000)};
    Sl::Advance(0);
    Sl::Advance(400);
    // The picture covers rows -5 to 4 and starts at column 790, so this is its last visible row,
    // and column 789 is just outside.
    EXPECT_EQ(At(s.canvas, 799, 4), kPict);
    EXPECT_EQ(At(s.canvas, 789, 4), kBack);
}

TEST(SlidesTest, TextPixelsFromAlpha128AreLaidInTheNearestColour) {
    Sl::State& s = Ready();
    s.palette[40] = {200, 10, 10};
    s.palette[41] = {200, 10, 10};  // a tie: the first wins
    Sl::Item it;
    it.x = 798, it.y = 10;
    // Entry 40 is off by only 10, 10 and 2, while any grey of the palette is far from so strong a
    // red.
    it.colour = {190, 20, 12, 255};
    // 3 x 2 pixels: alpha 128, 127, 255 / 0, 200, 128; the third column lies outside the canvas.
    const std::vector<uint32_t> argb = {0x80FFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0xC8000000u, 0x80FFFFFFu};
    // Only the alpha decides whether a pixel is laid; its own colour is ignored, so the black one
    // at alpha 200 becomes 40 too. The third column must be cut, because x = 800 in the flat plane
    // is the first byte of the next row.
    Sl::LayPixels(s, it, argb, 3, 2);
    EXPECT_EQ(At(s.layer, 798, 10), 40);
    EXPECT_EQ(At(s.layer, 799, 10), kBack);
    EXPECT_EQ(At(s.layer, 798, 11), kBack);
    EXPECT_EQ(At(s.layer, 799, 11), 40);
    // An empty palette has no nearest entry, and the answer is then 0.
    EXPECT_EQ(Sl::Nearest({}, it.colour), 0);
}

TEST(SlidesTest, NamesAreFoundFolderByFolderInThreeCases) {
    const fs::path a = fm_test::TestFolder() / "a", b = fm_test::TestFolder() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    const auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    const std::vector<std::string> folders = {a.string() + "/", b.string() + "/"};
    EXPECT_EQ(Sl::FindIn(folders, "Intro.MP3"), "");
    // The files are added from the weakest match to the strongest, so each new one must take over
    // from the last. An earlier folder beats a later one, and within a folder lower case comes
    // first, then upper case, then the name as written. This needs a file system that tells cases
    // apart.
    touch(b / "intro.mp3");
    EXPECT_EQ(Sl::FindIn(folders, "Intro.MP3"), b.string() + "/intro.mp3");
    touch(a / "Intro.MP3");
    EXPECT_EQ(Sl::FindIn(folders, "Intro.MP3"), a.string() + "/Intro.MP3");
    touch(a / "INTRO.MP3");
    EXPECT_EQ(Sl::FindIn(folders, "Intro.MP3"), a.string() + "/INTRO.MP3");
    touch(a / "intro.mp3");
    EXPECT_EQ(Sl::FindIn(folders, "Intro.MP3"), a.string() + "/intro.mp3");
    fs::create_directories(a / "sub");
    touch(a / "sub" / "x.mp3");
    // A name with a slash of either kind is refused even where the file exists, as sub/x.mp3 does
    // here. That keeps a lookup inside the listed folders.
    for (const char* name : {"sub/x.mp3", "sub\\x.mp3", "../a/intro.mp3", "..", ""})
        EXPECT_EQ(Sl::FindIn(folders, name), "") << name;

    EXPECT_EQ(Sl::BaseName("a\\b/c.slp"), "c.slp");
    EXPECT_EQ(Sl::BaseName("c.slp"), "c.slp");
    EXPECT_EQ(Sl::BaseName("a/"), "");
    EXPECT_FALSE(Sl::LoadSlp("", Sl::S().pictures));
    EXPECT_FALSE(Sl::LoadSlp((a / "none.slp").string(), Sl::S().pictures));
    // The state is shared, so it may hold a sheet from an earlier test; a failed load must still
    // end with no frames.
    EXPECT_TRUE(Sl::S().pictures.entries.empty());
}

TEST(SlidesTest, ANarrationThatCannotPlayIsDoneAtOnce) {
    HAL::Audio::Close();
    // The result is the same with narration switched off and with it on but no audio device open.
    for (bool on : {false, true}) {
        Sl::State& s = Ready();
        s.narration = on;
        Sl::Item n;
        n.kind = Sl::kNarration;
        n.start = 100;
        // A minute is far longer than the test's clock runs, so the item can't be done just
        // because its time is up.
        n.duration = 60000;
        n.name = "c1s1_beg.mp3";
        Sl::Item mult;
        // This item has nothing to play and follows the clock alone: shown at 100, done at 200,
        // with no fade although the state has a fade time.
        mult.kind = Sl::kMulti;
        mult.start = 100;
        mult.duration = 100;
        s.items = {n, mult};
        Sl::Advance(100);
        EXPECT_EQ(s.items[0].phase, Sl::kDone) << on;
        EXPECT_EQ(s.items[1].phase, Sl::kShown);
        Sl::Advance(200);
        EXPECT_EQ(s.items[1].phase, Sl::kDone);
    }
}

// The player on a renderer: the text through the text renderer and the canvas into the game frame.
class SlidesWindow : public KitTest::KitWindow {
protected:
    // The texture belongs to the window's renderer, so it goes before the base class closes the
    // window. The state outlives the fixture, so both pointers are cleared; other tests count on
    // finding no renderer.
    void TearDown() override {
        Sl::Stop();
        if (Sl::S().texture) SDL_DestroyTexture(Sl::S().texture);
        Sl::S().texture = nullptr;
        Sl::g_renderer = nullptr;
        HAL::Audio::Close();
        KitTest::KitWindow::TearDown();
    }
};

TEST_F(SlidesWindow, ATextIsLaidInItsColourAndTheCanvasDrawnThroughThePalette) {
    Sl::State& s = Ready();
    // This is the palette entry nearest to the text's colour, off by 5, 5 and 10, so laid pixels
    // should carry index 200.
    s.palette[200] = {250, 230, 120};
    Sl::g_renderer = win.renderer;
    Sl::Item text;
    text.kind = Sl::kText;
    text.x = 100, text.y = 300, text.w = 400, text.h = 60;
    text.duration = 10000;
    text.index = 2;
    text.text = "Over the hills and far away";
    text.colour = {255, 235, 110, 255};
    s.items = {text};
    Sl::Advance(0);
    int32_t inked = 0, outside = 0;
    for (int32_t y = 0; y < Sl::kHeight; ++y)
        for (int32_t x = 0; x < Sl::kWidth; ++x) {
            // The box is taken one pixel short on the right and at the bottom, so ink in its last
            // column or row counts as outside.
            const bool in = x >= 100 && x < 499 && y >= 300 && y < 359;
            const uint8_t v = At(s.layer, x, y);
            if (v == 200) in ? ++inked : ++outside;
            else EXPECT_EQ(v, kBack);
        }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(outside, 0);
    Sl::Advance(400);
    EXPECT_EQ(s.items[0].phase, Sl::kShown);

    // Drawn: each canvas index in its palette colour.
    s.canvas[size_t(5) * Sl::kWidth + 5] = 200;
    // The canvas was changed by hand, and Draw fills its texture anew only when this flag is set.
    s.dirty = true;
    Clear();
    Sl::Draw(win.renderer);
    EXPECT_FALSE(s.dirty);
    const fm_test::Picture frame = fm_test::ReadBack(win.renderer, win.game_frame);
    EXPECT_EQ(frame.At(5, 5), fm_test::Argb(250, 230, 120));
    EXPECT_EQ(frame.At(6, 5), fm_test::Argb(kBack, kBack, kBack));
    int32_t text_pixels = 0;
    for (int32_t y = 300; y < 360; ++y)
        for (int32_t x = 100; x < 500; ++x) text_pixels += frame.At(x, y) == fm_test::Argb(250, 230, 120);
    // The count matches what was laid in the layer, so no text pixel was lost or added on the way
    // through canvas and palette into the frame.
    EXPECT_EQ(text_pixels, inked);
    // Without a change the texture is not filled again.
    s.canvas[size_t(5) * Sl::kWidth + 5] = kBack;
    Clear();
    Sl::Draw(win.renderer);
    // The canvas byte is background again, but the flag was left clear, so the frame still shows
    // the colour from the earlier fill.
    EXPECT_EQ(fm_test::ReadBack(win.renderer, win.game_frame).At(5, 5), fm_test::Argb(250, 230, 120));
}

TEST_F(SlidesWindow, TheNarrationPlaysOnTheSecondChannelWhenFoundAndStopsWithTheShow) {
    // SDL reads this when the audio opens, so it must be set first. The dummy driver lets the test
    // run without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(HAL::Audio::Open(fm_test::TestFile("no-sounds.drs")));
    const bool encoded = fs::exists("../assets/original/Sound/campaign/c1s1_beg.mp3");
    Sl::State& s = Ready();
    s.narration = true;
    Sl::Item found, missing, outside;
    found.kind = missing.kind = outside.kind = Sl::kNarration;
    found.name = "C1S1_BEG.MP3";  // found in lower case
    missing.name = "nothing.mp3";
    outside.name = "../campaign/c1s1_beg.mp3";
    s.items = {found, missing, outside};
    Sl::Advance(0);
    EXPECT_EQ(s.items[1].phase, Sl::kDone);
    EXPECT_EQ(s.items[2].phase, Sl::kDone);
    // The two failed lookups don't need the recording, so they are checked before the test gives
    // up.
    if (!encoded) GTEST_SKIP() << "the sample set was built without an MP3 encoder";
    EXPECT_EQ(s.items[0].phase, Sl::kShown);
    EXPECT_TRUE(HAL::Audio::g_device.narration.audible);
    Sl::Advance(999);
    EXPECT_EQ(s.items[0].stamp, 0);  // asked at most once a second
    Sl::Advance(1000);
    // At 999 the stamp was still 0. A full second after it the player looks again, finds the
    // narration running and takes the new time as its stamp.
    EXPECT_EQ(s.items[0].stamp, 1000);
    EXPECT_EQ(s.items[0].phase, Sl::kShown);
    Sl::Stop();
    EXPECT_FALSE(HAL::Audio::g_device.narration.audible);
    EXPECT_FALSE(s.active);
    EXPECT_TRUE(s.finished);
}

} // namespace
