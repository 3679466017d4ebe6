// The movie player in a window of the offscreen driver, on movies written at test time, in a game
// folder of the test's own (the player finds movies relative to the working folder).
#include "../SdlWindow.h"
#include "../TempFolder.h"
#include "tests/platform/MovieFiles.h"

#include "platform/Audio.h"
#include "platform/Movies.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace M = Screens::Movies;

// The fake counter: nanoseconds that pass only when the loop sleeps; scheduled events are pushed as
// their time comes.
struct Scheduled {
    int64_t at_ns;
    SDL_Event event;
};
int64_t g_now = 0;
std::vector<Scheduled> g_schedule;

uint64_t FakeCounter() { return uint64_t(g_now) + 1'000'000'000u; }
uint64_t FakeFrequency() { return 1'000'000'000u; }
void FakeSleep(int64_t ns) {
    g_now += ns;
    for (Scheduled& s : g_schedule)
        if (s.at_ns >= 0 && s.at_ns <= g_now) {
            SDL_PushEvent(&s.event);
            s.at_ns = -1;
        }
}
const M::Clock kFake{FakeCounter, FakeFrequency, FakeSleep};

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    return e;
}
SDL_Event Click(uint8_t button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    return e;
}
SDL_Event Focus(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

struct Summary {
    uint64_t decoded = 0, count = 0;
    double seconds = 0;
    std::string tail;
};

// The summary lines of the output, in order.
std::vector<std::pair<std::string, Summary>> Summaries(const std::string& out) {
    std::vector<std::pair<std::string, Summary>> lines;
    const std::regex line(R"(\[Movies\] (\w+): (\d+) of (\d+) pictures in ([0-9.e+-]+) s([^\n]*)\n)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        Summary s;
        s.decoded = std::stoull((*it)[2]);
        s.count = std::stoull((*it)[3]);
        s.seconds = std::stod((*it)[4]);
        s.tail = (*it)[5];
        lines.emplace_back((*it)[1], s);
    }
    return lines;
}

class Movies : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        g_now = 0;
        g_schedule.clear();
        root_ = fm_test::TestFolder() / "game";
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "assets" / "original" / "avi");
        before_ = fs::current_path();
        fs::current_path(root_ / "run");
    }
    void TearDown() override {
        HAL::Audio::Close();
        fs::current_path(before_);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        fm_test::SdlWindow::TearDown();
    }
    void Make(const std::string& name, const TestMovies::Spec& spec) {
        TestMovies::Write((root_ / "assets" / "original" / "avi" / (name + ".avi")).string(), spec);
    }
    // The three start-up movies, all written alike.
    void MakeStartup(const TestMovies::Spec& spec) {
        for (const char* name : M::kStartup) Make(name, spec);
    }
    void OpenSound() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", fm_test::TestFile("disk.raw").c_str(), 1);
        ASSERT_TRUE(HAL::Audio::Open((root_ / "none.drs").string())) << SDL_GetError();
    }
    // PlayStartup with its standard output and error.
    bool Play(const std::string& name, std::string& out, std::string& err, const M::Clock& clock = kFake) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool closed = M::PlayStartup(win, name, clock);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return closed;
    }
    fs::path root_, before_;
};

TEST_F(Movies, FindTriesTheFourFoldersInOrder) {
    EXPECT_EQ(M::Find("intro"), "");
    fs::create_directories(root_ / "original_game_1999" / "GAME" / "avi");
    std::ofstream(root_ / "original_game_1999" / "GAME" / "avi" / "intro.avi") << "x";
    EXPECT_EQ(M::Find("intro"), "../original_game_1999/GAME/avi/intro.avi");
    fs::create_directories(root_ / "original_game_1999" / "GAME" / "AVI");
    std::ofstream(root_ / "original_game_1999" / "GAME" / "AVI" / "INTRO.AVI") << "x";
    EXPECT_EQ(M::Find("intro"), "../original_game_1999/GAME/AVI/INTRO.AVI");
    std::ofstream(root_ / "assets" / "original" / "avi" / "intro.avi") << "x";
    EXPECT_EQ(M::Find("intro"), "../assets/original/avi/intro.avi");
}

TEST_F(Movies, WithoutMoviesThreeLinesAndNoClose) {
    OpenFrame(640, 480);
    std::string out, err;
    EXPECT_FALSE(Play("", out, err));
    EXPECT_EQ(err, "[Movies] pxlogo.avi not found\n[Movies] tdlogo.avi not found\n[Movies] crown2.avi not found\n");
    EXPECT_TRUE(Summaries(out).empty()) << out;
}

TEST_F(Movies, OnlyIndeo5IsPlayed) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.handler = 0x31345649;  // "IV41"
    Make("old", spec);
    M::Player player;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M::Open(player, M::Find("old"), win.renderer, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Movies] ../assets/original/avi/old.avi is not Indeo 5\n");
    spec.handler = 0x30357669;  // "iv50"
    Make("lower", spec);
    EXPECT_TRUE(M::Open(player, M::Find("lower"), win.renderer, false));
    M::Close(player);
}

TEST_F(Movies, DamagedFilesEndTheirMovieWithALine) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.frames = 8;
    Make("cut", spec);
    const fs::path cut = root_ / "assets" / "original" / "avi" / "cut.avi";
    // The file ends inside its pictures: the index still lists them all.
    fs::resize_file(cut, fs::file_size(cut) * 3 / 5);
    std::ofstream(root_ / "assets" / "original" / "avi" / "junk.avi") << "RIFF\xff\xff\xff\x7f" "AVI LIST";
    std::string out, err;
    EXPECT_FALSE(Play("junk", out, err));
    EXPECT_NE(err.find("[Movies] "), std::string::npos) << err;
    EXPECT_TRUE(Summaries(out).empty());
    EXPECT_FALSE(Play("cut", out, err));
    const auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_LT(lines[0].second.decoded, 8u);
    EXPECT_EQ(lines[0].second.tail, ", skipped, silent");
    EXPECT_NE(err.find("[Movies] cannot read frame "), std::string::npos) << err;
    // A header that promises a picture no movie has is refused before anything is made for it.
    spec.header_width = 100000;
    Make("huge", spec);
    M::Player player;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M::Open(player, M::Find("huge"), win.renderer, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no picture of 100000x48"), std::string::npos);
    EXPECT_EQ(player.texture, nullptr);
}

TEST_F(Movies, TheKeysAndButtonsSkipAsTheySay) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.frames = 30;  // two seconds each
    MakeStartup(spec);
    struct Case {
        const char* name;
        SDL_Event event;
        size_t lines;
        const char* first_tail;
    } cases[] = {
        {"escape skips all", Key(SDLK_ESCAPE), 1, ", skipped all, silent"},
        {"space skips one", Key(SDLK_SPACE), 3, ", skipped, silent"},
        {"return skips one", Key(SDLK_RETURN), 3, ", skipped, silent"},
        {"left click skips one", Click(SDL_BUTTON_LEFT), 3, ", skipped, silent"},
        {"right click skips one", Click(SDL_BUTTON_RIGHT), 3, ", skipped, silent"},
        {"middle click does nothing", Click(SDL_BUTTON_MIDDLE), 3, ", silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_now = 0;
        g_schedule = {{500'000'000, c.event}};
        std::string out, err;
        EXPECT_FALSE(Play("", out, err));
        const auto lines = Summaries(out);
        ASSERT_EQ(lines.size(), c.lines) << out;
        EXPECT_EQ(lines[0].first, "pxlogo");
        EXPECT_EQ(lines[0].second.tail, c.first_tail);
        if (std::string(c.first_tail) == ", silent") EXPECT_EQ(lines[0].second.decoded, 30u);
        else EXPECT_LT(lines[0].second.decoded, 30u);
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].second.tail, ", silent") << lines[i].first;
    }
    g_now = 0;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    g_schedule = {{300'000'000, quit}};
    std::string out, err;
    EXPECT_TRUE(Play("", out, err));
    const auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].second.tail, ", window closed, silent");
}

TEST_F(Movies, TheLoopLastsTheRoundedUpDurationAndExcludesAPause) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.frames = 10;  // 0.67 s at 15 a second: the loop runs one whole second
    Make("short", spec);
    std::string out, err;
    Play("short", out, err);
    auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].second.decoded, 10u);
    EXPECT_GE(lines[0].second.seconds, 1.0);
    EXPECT_LT(lines[0].second.seconds, 1.05);

    // Three seconds of focus loss at 0.3 s: nothing is decoded meanwhile and the time excludes it.
    g_now = 0;
    g_schedule = {{300'000'000, Focus(SDL_WINDOWEVENT_FOCUS_LOST)}, {3'300'000'000, Focus(SDL_WINDOWEVENT_FOCUS_GAINED)}};
    const int64_t start = g_now;
    Play("short", out, err);
    lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].second.decoded, 10u);
    EXPECT_GE(lines[0].second.seconds, 1.0);
    EXPECT_LT(lines[0].second.seconds, 1.05);
    EXPECT_GE(g_now - start, 4'000'000'000);  // the pause itself did pass
}

TEST_F(Movies, AFocusLossFreezesThePicture) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.frames = 15;
    Make("still", spec);
    std::string out, err;
    g_now = 0;
    g_schedule = {{100'000'000, Focus(SDL_WINDOWEVENT_FOCUS_LOST)}};
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    g_schedule.push_back({5'000'000'000, quit});
    EXPECT_TRUE(Play("still", out, err));
    const auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_LE(lines[0].second.decoded, 3u);  // 0.1 s at 15 a second, and the frame after
    EXPECT_LT(lines[0].second.seconds, 0.2);
}

TEST_F(Movies, PicturesFillTheFrameAtTwiceTheirSizeAndCentre) {
    OpenFrame(640, 480);
    struct Case {
        int32_t width, height;
    } cases[] = {{320, 240}, {400, 304}, {64, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TestMovies::Spec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frames = 1;
        Make("still", spec);
        ASSERT_TRUE(M::DrawStill(win, "still", 0));
        // The same picture, decoded here and turned into pixels by the same formula.
        M::Player player;
        ASSERT_TRUE(M::Open(player, M::Find("still"), win.renderer, false));
        ASSERT_TRUE(M::Advance(player, 1));
        std::vector<uint32_t> argb(size_t(c.width) * size_t(c.height));
        HAL::Indeo5::ToArgb(player.picture, argb.data(), c.width * 4);
        M::Close(player);
        const fm_test::Picture frame = GameFrame();
        const int32_t left = (640 - 2 * c.width) / 2, top = (480 - 2 * c.height) / 2;
        int32_t wrong = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const int32_t px = x - left, py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < 2 * c.width && py < 2 * c.height;
                const uint32_t want = inside ? argb[size_t(py / 2) * size_t(c.width) + size_t(px / 2)] : 0xFF000000u;
                wrong += frame.pixels[size_t(y) * 640 + size_t(x)] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Movies, AStillIsDecodedFromTheLastKeyFrameAsPlayingWouldShowIt) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.frames = 8;
    spec.key_every = 3;
    Make("keys", spec);
    M::Player played;
    ASSERT_TRUE(M::Open(played, M::Find("keys"), win.renderer, false));
    for (uint64_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(M::KeyFrameAtOrBefore(played, n), n / 3 * 3);
        ASSERT_TRUE(M::Advance(played, n + 1));
        M::Upload(played);
        M::Draw(win, played);
        const fm_test::Picture want = GameFrame();
        ASSERT_TRUE(M::DrawStill(win, "keys", int32_t(n)));
        EXPECT_TRUE(GameFrame().pixels == want.pixels);
    }
    M::Close(played);
}

TEST_F(Movies, APictureUnlikeTheHeaderShowsBlack) {
    OpenFrame(640, 480);
    TestMovies::Spec spec;
    spec.width = 96;
    spec.height = 64;
    spec.header_width = 64;
    spec.header_height = 48;
    spec.frames = 2;
    Make("odd", spec);
    ASSERT_TRUE(M::DrawStill(win, "odd", 1));
    const fm_test::Picture frame = GameFrame();
    int32_t lit = 0;
    for (uint32_t p : frame.pixels) lit += p != 0xFF000000u;
    EXPECT_EQ(lit, 0);
    EXPECT_FALSE(M::DrawStill(win, "odd", 2));   // no third picture
    EXPECT_FALSE(M::DrawStill(win, "odd", -1));
    EXPECT_FALSE(M::DrawStill(win, "none", 0));
}

TEST_F(Movies, PcmSoundOfSixteenOrEightBitsIsTheClockOtherSoundIsSilent) {
    OpenFrame(640, 480);
    OpenSound();
    struct Case {
        const char* name;
        uint16_t tag, bits;
        bool heard;
    } cases[] = {
        {"s16", 1, 16, true},
        {"u8", 1, 8, true},
        {"four", 1, 4, false},
        {"wide", 1, 24, false},
        {"packed", 2, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMovies::Spec spec;
        spec.frames = 8;  // 0.53 s, the loop one second
        spec.sound = true;
        spec.format_tag = c.tag;
        spec.bits = c.bits;
        Make(c.name, spec);
        std::string out, err;
        Play(c.name, out, err, M::kSdlClock);
        const auto lines = Summaries(out);
        ASSERT_EQ(lines.size(), 1u) << out << err;
        EXPECT_EQ(lines[0].second.decoded, 8u);
        EXPECT_EQ(lines[0].second.tail, c.heard ? "" : ", silent");
        // The counter starts once the first second of sound is queued, which the device may already
        // have begun to play: heard, the sound can be ahead of it by at most its own length.
        EXPECT_GE(lines[0].second.seconds, c.heard ? 1.0 - 0.54 : 1.0);
        EXPECT_EQ(HAL::Audio::g_device.movie_stream, nullptr);  // closed with the movie
    }
}

TEST_F(Movies, WhileSoundIsQueuedItIsTheClock) {
    OpenFrame(640, 480);
    OpenSound();
    TestMovies::Spec spec;
    spec.frames = 8;
    spec.sound = true;
    Make("held", spec);
    // A device that plays nothing holds the sound clock at 0: two seconds on the counter decode the
    // first picture only.
    SDL_PauseAudioDevice(HAL::Audio::g_device.id, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    g_schedule = {{2'000'000'000, quit}};
    std::string out, err;
    EXPECT_TRUE(Play("held", out, err));
    SDL_PauseAudioDevice(HAL::Audio::g_device.id, 0);
    const auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].second.decoded, 1u);
    EXPECT_EQ(lines[0].second.tail, ", window closed");
}

TEST_F(Movies, SoundThatEndsEarlyHandsTheClockBack) {
    OpenFrame(640, 480);
    OpenSound();
    TestMovies::Spec spec;
    spec.frames = 24;  // 1.6 s of pictures, 0.2 s of sound
    spec.sound = true;
    spec.sound_seconds = 0.2;
    Make("brief", spec);
    std::string out, err;
    Play("brief", out, err, M::kSdlClock);
    const auto lines = Summaries(out);
    ASSERT_EQ(lines.size(), 1u) << out << err;
    EXPECT_EQ(lines[0].second.decoded, 24u);
    EXPECT_EQ(lines[0].second.tail, "");
    EXPECT_GE(lines[0].second.seconds, 2.0 - 0.2);  // the loop's two seconds, less the sound's lead
}

} // namespace
