// The slide loop in a headless window: skipped, closed, captured in 10 ms steps, played to its end time,
// or never begun; and the built program playing the sample shows, its captures judged by what the
// picture shows and its narration by what reached the disk audio driver.
#include "app/Loops.h"
#include "app/SlideFiles.h"

#include "Program.h"
#include "SlideMedia.h"
#include "platform/Slp.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace Sl = Screens::Slides;
namespace Sf = App::SlideFiles;
namespace fs = std::filesystem;
using app_test::Has;

// Holds the times the loop handed to the show, in order. Record fills it while the fixture has it
// installed in Sf::g_slide_clock, and the tests read it as the count and moments of the frames. It
// outlives each test, so SetUp clears it, and a test with several runs clears it between them.
std::vector<uint32_t>& SlideLoopSteps() {
    static std::vector<uint32_t> steps;
    return steps;
}
void Record(uint32_t t) {
    SlideLoopSteps().push_back(t);
    // The time must still reach the real Advance; with the note alone the show would stand still
    // and never end.
    Sl::Advance(t);
}
// A clock 50 ms further on at every reading.
std::chrono::steady_clock::time_point Hurried() {
    // Kept between calls and not reset, so time only moves forward, even from one run to the next.
    static std::chrono::steady_clock::time_point at;
    at += std::chrono::milliseconds(50);
    return at;
}

class SlideLoop : public slide_test::MediaOn<fm_test::SdlWindow> {
protected:
    void SetUp() override {
        // The base comes first: it makes the media folder and changes the working directory to
        // game/run, from which the player's relative path leads to it.
        MediaOn::SetUp();
        Open(800, 600);
        SlideLoopSteps().clear();
        // Only the advance function is replaced here; the time stays real unless a test also swaps
        // `now`.
        Sf::g_slide_clock = {Sf::kSteadySlideClock.now, &Record};
        // Opening a window can queue events of its own. Without the flush a run could read those
        // before the event a test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        Sf::g_slide_clock = Sf::kSteadySlideClock;
        Sl::Stop();
        // A texture belongs to its renderer, so it goes before the base takes the window down.
        // Both pointers are then cleared, because they are globals that the next test would find
        // dangling.
        if (Sl::S().texture) SDL_DestroyTexture(Sl::S().texture);
        Sl::S().texture = nullptr;
        Sl::g_renderer = nullptr;
        MediaOn::TearDown();
    }
    // RunSlides with its standard output.
    bool Run(const std::string& name, int32_t slide, std::string& out, const App::Launch& launch = {}) {
        // GoogleTest allows one capture of standard output at a time, so nothing may return
        // between this line and the matching Get.
        testing::internal::CaptureStdout();
        const bool answer = App::RunSlides(win, Sl::Show{name, 0}, launch, slide);
        out = testing::internal::GetCapturedStdout();
        return answer;
    }
    void Push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
    }
};

// Both entries last until 60000 ms. No test waits a minute, so a run of this script ends by input,
// by closing or by a capture.
constexpr const char* kLong = "1 PICT 100 100 0 0 0 60000 0\n2 WND 0 0 0 0 0 60000 0\n";

TEST_F(SlideLoop, AClickInTheFirstFrameEndsTheShowAtTheSecond) {
    Show("tale", 0, kLong);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // The same check for a left click and for Escape. The lambda is called on the spot because the
    // key event needs its union member filled in field by field.
    for (const SDL_Event& e : {click, [] {
             SDL_Event key{};
             key.type = SDL_KEYDOWN;
             key.key.keysym.sym = SDLK_ESCAPE;
             return key;
         }()}) {
        SlideLoopSteps().clear();
        Push(e);
        std::string out;
        // True means the program goes on after the show. The slide of -1 asks for no particular
        // moment, so the loop runs in real time.
        EXPECT_TRUE(Run("tale", -1, out));
        EXPECT_EQ(out, "[App] Slides tale\n[App] Slides over\n");
        EXPECT_EQ(SlideLoopSteps().size(), 1u);  // the first frame was still drawn
        EXPECT_FALSE(Sl::S().active);
        EXPECT_EQ(win.game_width, 800);
    }
}

// Unlike a click, a quit is obeyed before the first frame: no step is recorded, "Slides over" is
// not printed, and the false answer tells the caller to stop.
TEST_F(SlideLoop, ClosingTheWindowAnswersFalseAtOnce) {
    Show("tale", 0, kLong);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    std::string out;
    EXPECT_FALSE(Run("tale", -1, out));
    EXPECT_EQ(out, "[App] Slides tale\n");
    EXPECT_TRUE(SlideLoopSteps().empty());
    EXPECT_FALSE(Sl::S().active);
}

TEST_F(SlideLoop, ACaptureAdvancesInStepsOf10AndDrawsOnce) {
    Show("tale", 0, kLong);
    App::Launch launch;
    launch.screenshot = fm_test::TestFile("shot.bmp");
    struct Case {
        int32_t slide;
        std::vector<uint32_t> steps;
    };
    // The steps go up to the last multiple of 10 not beyond the moment asked for: 25 gives 0, 10,
    // 20, while 30 is itself reached. The moment 0 still gets its one step.
    for (const Case& c : {Case{25, {0, 10, 20}}, Case{0, {0}}, Case{30, {0, 10, 20, 30}}}) {
        SlideLoopSteps().clear();
        std::string out;
        EXPECT_FALSE(Run("tale", c.slide, out, launch));
        EXPECT_EQ(SlideLoopSteps(), c.steps) << c.slide;
        EXPECT_TRUE(Has(out, "[App] Wrote screenshot " + launch.screenshot + " (800x600)\n")) << out;
    }
    // Once faded in (500 ms), the picture drawn through the palette: index 7 of the grey one.
    std::string out;
    // 509 is rounded down in the same way, so the last step is exactly 500, the first moment at
    // which the fade is complete.
    EXPECT_FALSE(Run("tale", 509, out, launch));
    EXPECT_EQ(SlideLoopSteps().back(), 500u);
    const fm_test::Picture frame = GameFrame();
    // The 40 x 30 picture stands at (100, 100), so (120, 110) is inside it and (300, 300) shows
    // the background of index 3. The fixture's blend tables hold only 100 to 119, so a pixel still
    // being blended could not come out as 7.
    EXPECT_EQ(frame.At(120, 110), fm_test::Argb(7, 7, 7));
    EXPECT_EQ(frame.At(300, 300), fm_test::Argb(3, 3, 3));
    // A capture that cannot be written says nothing and still ends the run.
    launch.screenshot = (fm_test::TestFolder() / "none" / "shot.bmp").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Run("tale", 0, out, launch));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Has(out, "[App] Wrote screenshot"));
}

TEST_F(SlideLoop, AShowOfTimedEntriesOnlyPlaysToItsEndTime) {
    // The entries end at 100 and 700 ms; the later one decides when the show is over.
    Show("tale", 0, "1 MULT 0 0 0 0 0 100 0\n2 WND 0 0 0 0 0 700 0\n");
    // At 50 ms a reading, 700 ms are only 14 readings, so the test need not wait for real time.
    Sf::g_slide_clock.now = &Hurried;
    std::string out;
    EXPECT_TRUE(Run("tale", -1, out));
    EXPECT_EQ(out, "[App] Slides tale\n[App] Slides over\n");
    ASSERT_FALSE(SlideLoopSteps().empty());
    // The end time itself still belongs to the show: the loop stops after the first step beyond
    // 700, and the step before that one was not yet beyond it.
    EXPECT_GT(SlideLoopSteps().back(), 700u);
    EXPECT_LE(SlideLoopSteps()[SlideLoopSteps().size() - 2], 700u);
}

TEST_F(SlideLoop, AShowThatCannotBePreparedIsSkippedSilently) {
    Show("tale", 0, kLong);
    // Show with campaign 0 wrote the blend tables under the show's own name. Without them the
    // preparation fails, and the answer is still true so that the program carries on.
    fs::remove(media / "tale.bln");
    std::string out;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Run("tale", 100, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out, "");
    EXPECT_TRUE(SlideLoopSteps().empty());
    EXPECT_FALSE(Sl::S().active);
}

// ---------------------------------------------------------------------------------------------------
// The built program on the sample shows
// ---------------------------------------------------------------------------------------------------

using app_test::kRun;
const fs::path kMedia = app_test::kGame / "assets" / "original" / "Campaign" / "media";

// A capture as rows of pixels without padding. At drops the alpha byte so colours compare as
// 0xRRGGBB, and it checks no bounds: callers first assert the width, since a failed load leaves
// the shot empty.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu; }
};

Shot SlideLoopCapture(int32_t at) {
    const std::string path = fm_test::TestFile("shot" + std::to_string(at) + ".bmp");
    const app_test::Ran r = app_test::Run(kRun, "--slides c1s1_beg:" + std::to_string(at) + " --screenshot '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Slides c1s1_beg\n")) << r.out;
    Shot shot;
    SDL_Surface* raw = SDL_LoadBMP(path.c_str());
    if (!raw) return shot;
    // A BMP loads in whatever format it was stored in; after the conversion each pixel is one
    // 32-bit word. The rows are stepped by pitch, which may be more than four times the width.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    shot.w = s->w, shot.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            shot.px.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch))[x]);
    SDL_FreeSurface(s);
    return shot;
}

TEST(SampleSlides, ACaptureShowsThePictureAndTextOfItsMoment) {
    ASSERT_TRUE(fs::exists(kMedia / "c1s1_beg.mm"));
    // What the script places: the first picture at (50, 60), the first text in (62, 414, 676, 118).
    HAL::DrsArchive sheet;
    // The expected pixels come straight from the sheet and the palette file, so the capture is
    // compared with the source art and not with another capture.
    ASSERT_TRUE(Sl::LoadSlp((kMedia / "c1s1_beg.slp").string(), sheet));
    HAL::SlpFrame picture;
    ASSERT_TRUE(HAL::SlpDecodeFrame(sheet, 1, 0, picture));
    HAL::Palette palette;
    std::ifstream pal(kMedia / "slides.pal");
    std::string text((std::istreambuf_iterator<char>(pal)), std::istreambuf_iterator<char>());
    HAL::ParseJascPalette(text, palette);
    ASSERT_EQ(palette.size(), 256u);
    const auto colour = [&](uint8_t i) { return uint32_t(palette[i].r) << 16 | uint32_t(palette[i].g) << 8 | palette[i].b; };

    const Shot late = SlideLoopCapture(1500), early = SlideLoopCapture(0);
    ASSERT_EQ(late.w, 800);
    ASSERT_EQ(early.w, 800);
    int32_t same = 0, shown = 0;
    // Every third pixel both ways, about one in nine, is enough to notice a shifted, scaled or
    // wrongly coloured picture.
    for (int y = 0; y < picture.height; y += 3)
        for (int x = 0; x < picture.width; x += 3) {
            ++shown;
            same += late.At(50 + x, 60 + y) == colour(picture.colour[size_t(y) * size_t(picture.width) + size_t(x)]);
        }
    EXPECT_EQ(same, shown);  // the picture whole, in its own colours
    const uint32_t ink = 0xEEDEAA;  // text_color1 238 222 170
    // Counts pixels of exactly the text colour inside the text's rectangle: 62 + 676 = 738 and 414
    // + 118 = 532 are the exclusive ends.
    const auto inked = [&](const Shot& s) {
        int32_t n = 0;
        for (int y = 414; y < 532; ++y)
            for (int x = 62; x < 738; ++x) n += s.At(x, y) == ink;
        return n;
    };
    EXPECT_GT(inked(late), 500);
    EXPECT_EQ(inked(early), 0);
    // At 0 ms only the background: the picture's rectangle differs from the picture.
    int32_t differs = 0;
    for (int y = 0; y < picture.height; y += 3)
        for (int x = 0; x < picture.width; x += 3) differs += early.At(50 + x, 60 + y) != late.At(50 + x, 60 + y);
    // Half is enough, because single pixels of the picture may happen to match the background.
    EXPECT_GT(differs, shown / 2);
}

TEST(SampleSlides, APlayedShowIsHeardNarrating) {
    if (!fs::exists(app_test::kGame / "assets" / "original" / "Sound" / "campaign" / "c1s1_beg.mp3"))
        GTEST_SKIP() << "the sample set was built without an MP3 encoder";
    // About two seconds of the show, then Space.
    std::string clicks;
    // The moves only let time pass while the narration plays; the key then skips the rest, so the
    // run ends by itself.
    for (int i = 0; i < 26; ++i) clicks += "move:400,300;";
    clicks += "key:space";
    const app_test::Ran r = app_test::Run(kRun, "--slides c1s1_beg --clicks '" + clicks + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Slides c1s1_beg\n[App] Slides over\n")) << r.out;
    std::ifstream raw(fm_test::TestFolder() / "disk.raw", std::ios::binary);
    std::vector<int16_t> samples;
    int16_t v = 0;
    while (raw.read(reinterpret_cast<char*>(&v), 2)) samples.push_back(v);
    // Loudness in 50 ms windows: syllables and the gaps between words, not silence and not one tone.
    std::vector<double> loud;
    // 50 ms of 44100 Hz stereo are 44100 x 2 x 0.05 = 4410 samples. A shorter rest at the end is
    // left out, as its mean would not compare.
    for (size_t at = 0; at + 4410 <= samples.size(); at += 4410) {
        double sum = 0;
        for (size_t i = at; i < at + 4410; ++i) sum += double(samples[i]) * samples[i];
        loud.push_back(std::sqrt(sum / 4410));
    }
    // More than ten windows also make the start at the fifth one, two lines below, valid.
    ASSERT_GT(loud.size(), 10u) << samples.size();
    const double most = *std::max_element(loud.begin(), loud.end());
    // The first four windows, 200 ms, are passed over: silence before the first word would
    // otherwise meet the quiet limit by itself.
    const double least = *std::min_element(loud.begin() + 4, loud.end());
    EXPECT_GT(most, 1000.0);
    // A steady tone would be about equally loud in each window; speech falls below a third of its
    // peak between words.
    EXPECT_LT(least, most / 3);
}

} // namespace
