// The program's start-up, choice of mode and shut-down, run as the program itself in game folders of the
// test's own under the offscreen video driver and the disk audio driver.
#include "../TempFolder.h"
#include "Program.h"
#include "../platform/Judge.h"
#include "../platform/MovieFiles.h"

#include "app/start/Start.h"
#include "platform/Indeo5.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::kGame;
using app_test::kTables;
using app_test::Ran;

// A game folder like the build's, its links made one by one so a test can leave some out: "graphics.drs"
// and the other archives of Data, "palette" (interfac_extracted), "fonts".
fs::path StartTree(const std::set<std::string>& without = {}) {
    const fs::path game = fm_test::TestFolder() / "game";
    // The program runs in game/run, so its paths of the form ../assets lead into this tree and not
    // into the build's.
    fs::create_directories(game / "run");
    fs::create_directories(game / "assets" / "original" / "Data");
    // A real folder and not a link, so a test can write movies here without adding them to the
    // sample set.
    fs::create_directories(game / "assets" / "original" / "avi");
    // Making a link throws if its name is taken, so a test that calls StartTree twice must remove
    // the game folder in between.
    fs::create_symlink(kTables, game / "assets" / "extracted_data");
    const fs::path original = kGame / "assets" / "original";
    // The names in `without` are matched against whole file names here; "palette" and "fonts"
    // below are keys for a folder each. A misspelt name leaves nothing out.
    for (const fs::directory_entry& e : fs::directory_iterator(original / "Data"))
        if (!without.count(e.path().filename().string()))
            fs::create_symlink(e.path(), game / "assets" / "original" / "Data" / e.path().filename());
    if (!without.count("palette"))
        fs::create_symlink(original / "interfac_extracted", game / "assets" / "original" / "interfac_extracted");
    // The fonts may be absent from the build as well, and then there is nothing to link.
    if (!without.count("fonts") && fs::exists(kGame / "fonts")) fs::create_symlink(kGame / "fonts", game / "fonts");
    return game / "run";
}

// The menus say so on standard output each time they open; they run until the window is closed.
constexpr const char* kMenus = "[App] Menus open.";
// Every started game says so on standard output; a game without a screenshot runs until its window closes.
constexpr const char* kGameLine = "[Simulation] World initialized.\n";
// The rows that start a game wait for this text before the window is closed, so the game has come
// up by then.
constexpr const char* kGameReady = "[Renderer] Art ready: ";
// The opened editor says so on standard output; it runs until its window closes.
constexpr const char* kEditorLine = "[Editor] Editing ";

TEST(Start, TheSampleSetOpensEverythingInOrderAndEndsCleanly) {
    // With no arguments the program would stay in its menus, so the window is closed as soon as
    // they report themselves.
    const Ran r = app_test::Run(StartTree(), "", {}, kMenus);
    EXPECT_EQ(r.status, 0) << r.err;
    // Each search starts where the last match was found, so a line that is present but printed too
    // early also fails. The assertion stops at the first gap, as later searches would have no
    // valid start.
    size_t at = 0;
    for (const char* line : {"[HAL] Graphics Driver: ", "[HAL] Hardware Accelerated: ", "[HAL] Max Texture Size: ",
                             "[HAL] Window initialized: ", ", game 800x600\n", "[Renderer] Initialized.\n",
                             "[HAL] GraphicCache ready: ", "[HAL] Terrain archive: "}) {
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.out;
        at = found;
    }
    // No movie ships with the sample set: the three are named, then the menus follow.
    EXPECT_TRUE(Has(r.err, "[Movies] pxlogo.avi not found\n[Movies] tdlogo.avi not found\n[Movies] crown2.avi not found\n"))
        << r.err;
    EXPECT_TRUE(Has(r.out, kMenus)) << r.out;
    // This is the counterpart of the failure rows below: with a working driver the sound part has
    // nothing to report.
    EXPECT_FALSE(Has(r.err, "[Audio]")) << r.err;
    EXPECT_TRUE(fs::exists(fm_test::TestFolder() / "disk.raw"));  // the device was open
}

// One broken start: what is left out of the game folder, what is changed in the environment, and
// what must follow. `window` tells whether the window opened before the failure, and a status of 0
// means the loss is tolerated and the menus are reached.
struct Failure {
    const char* name;
    std::set<std::string> without;
    std::map<std::string, std::string> env;
    int status;
    const char* err;
    bool window;
};

// GoogleTest finds this by the argument's type and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

// One program run each, so the runs of the table go in parallel.
class StartFailure : public testing::TestWithParam<Failure> {};

TEST_P(StartFailure, SaysItsLineAndEndsWithItsStatus) {
    const Failure& c = GetParam();
    // Only a run that reaches the menus needs closing. The others end by themselves and never
    // print the line, so they are given nothing to wait for.
    const Ran r = app_test::Run(StartTree(c.without), "", c.env, c.window && c.status == 0 ? kMenus : "");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    EXPECT_EQ(Has(r.out, "[HAL] Window initialized: "), c.window) << r.out;
    // A fatal start must end before any screen is tried, so no complaint of the screens may follow
    // the first one.
    if (c.status != 0) EXPECT_FALSE(Has(r.err, "[Screens]")) << r.err;
    if (c.window && c.status == 0) EXPECT_TRUE(Has(r.out, kMenus)) << r.out;
    if (!c.window) EXPECT_TRUE(Has(r.err, "[App] Failed to initialize window.\n")) << r.err;
}

// GoogleTest takes only letters, digits and underscores in a parameter's name, so "no main
// palette" becomes "no_main_palette". Row names must still differ after this, since duplicates are
// refused. The cast is needed because isalnum is undefined for negative char values.
std::string Named(const char* name) {
    std::string out;
    for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

// Only the graphics archive, the main palette and the video driver are fatal. A missing palette is
// reported with the same line as a missing graphics.drs, and only the missing video driver
// prevents the window. Lost fonts, sounds or audio output leave the program running, with the
// audio faults named on standard error.
INSTANTIATE_TEST_SUITE_P(
    Start, StartFailure,
    testing::Values(
        Failure{"no graphics archive", {"graphics.drs"}, {}, 255, "[App] Failed to open graphics.drs.\n", true},
        Failure{"no main palette", {"palette"}, {}, 255, "[App] Failed to open graphics.drs.\n", true},
        Failure{"no interface or terrain archive, no fonts", {"interfac.drs", "terrain.drs", "fonts"}, {}, 0, "", true},
        Failure{"no sound archive", {"sounds.drs"}, {}, 0, "", true},
        Failure{"an output device that cannot open", {}, {{"SDL_DISKAUDIOFILE", "/nonexistent/folder/disk.raw"}}, 0,
                "[Audio] No output device: ", true},
        Failure{"no audio driver", {}, {{"SDL_AUDIODRIVER", "no-such-driver"}}, 0, "[Audio] No audio: ", true},
        Failure{"no video driver", {}, {{"SDL_VIDEODRIVER", "no-such-driver"}}, 255, "[HAL] SDL_Init failed: ", false}),
    [](const testing::TestParamInfo<Failure>& info) { return Named(info.param.name); });

// One command line and the traces of the mode it must choose; the `not_` lists prove that the
// modes passed over never began. Rows fill the fields by position, so one that sets `env` must
// also give the two before it, as the "--verify 3" row does with an empty close_after.
struct Mode {
    const char* name;
    const char* args;
    int status;
    std::vector<std::string> err;
    std::vector<std::string> not_err;
    const char* out;  // a part of the window line, or "" for no window
    std::vector<std::string> not_out = {};
    const char* close_after = "";  // the window is closed once standard output holds this
    std::map<std::string, std::string> env = {};
};

void PrintTo(const Mode& c, std::ostream* os) { *os << c.name; }

class StartMode : public testing::TestWithParam<Mode> {};

// Several options may stand on one line. The texts found show which mode won, and the texts that
// must be absent show that the others were not started as well.
TEST_P(StartMode, IsTheFirstThatMatches) {
    const Mode& c = GetParam();
    const Ran r = app_test::Run(StartTree(), c.args, c.env, c.close_after);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& part : c.err) EXPECT_TRUE(Has(r.err, part)) << part << "\n" << r.err;
    for (const std::string& part : c.not_err) EXPECT_FALSE(Has(r.err, part)) << part << "\n" << r.err;
    for (const std::string& part : c.not_out) EXPECT_FALSE(Has(r.out, part)) << part << "\n" << r.out;
    // The comparison goes through std::string so that the texts are compared; two const char*
    // would be compared by address.
    if (std::string(c.close_after) == kMenus) EXPECT_TRUE(Has(r.out, kMenus)) << r.out;
    // The game size in the window line is part of the evidence: 800x600 for the menus and 1024x768
    // for a game or the editor. An empty text demands that no window was opened.
    if (*c.out) EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    else EXPECT_FALSE(Has(r.out, "[HAL] Window initialized")) << r.out;
}

// The rows show the order of choice: the slides win over a game, the editor and a movie, and the
// editor wins over a game. The window size still follows the other options, so slides asked for
// together with --game open at 1024x768 and slides alone at 800x600. Port 99999 is refused as a
// number, while port 1 is a valid number whose connection fails; both end with 255 before a window
// opens.
INSTANTIATE_TEST_SUITE_P(Start, StartMode, testing::Values(
        Mode{"a verification run of no ticks fails at once", "--verify 0", 3, {}, {"[Verify]"}, "", {kMenus}},
        Mode{"a verification run of a word fails at once", "--verify many", 3, {"\"many\": no number"}, {}, "", {kMenus}},
        Mode{"a verification run opens no window", "--verify 3", 3, {"[Verify] RSG_VERIFY_ONLY selects no check"},
             {"[Screens]"}, "", {kMenus}, "", {{"RSG_VERIFY_ONLY", "nosuch"}}},
        Mode{"the editor before the game", "--game --editor", 0, {}, {"[Editor]"}, ", game 1024x768", {kGameLine, kMenus},
         kEditorLine},
        Mode{"one game", "--game", 0, {}, {"[Movies]"}, ", game 1024x768", {kMenus}, kGameReady},
        // This folder has no campaign media: the show asked for is not there, which is said in one line, and
        // the run ends with 1.
        Mode{"only the slides", "--slides c2s3_xyz --game --editor --movie intro --screenshot shot.bmp", 1,
         {"[App] --slides c2s3_xyz: no such slide show"}, {"[App] Slide", "[HAL] Cannot open palette"}, ", game 1024x768",
         {kGameLine, kEditorLine, kMenus, "[App] Slides", "[App] Wrote screenshot"}},
        Mode{"a campaign's opening slides", "--slides c4s1_beg", 1, {"[App] --slides c4s1_beg: no such slide show"},
         {"[App] Slide"}, ", game 800x600", {kMenus, "[App] Slides"}},
        Mode{"a show by its plain name", "--slides ending", 1, {"[App] --slides ending: no such slide show"},
         {"[App] Slide"}, ", game 800x600", {"[App] Slides"}},
        Mode{"an unreadable recording", "--game --play nothere.mgl", 0,
         {"[App] Not a recorded game: nothere.mgl (the file cannot be opened)\n"}, {}, ", game 1024x768", {}, kGameReady},
        Mode{"a join address with a bad port", "--join 127.0.0.1:99999", 255,
         {"[Net] Cannot join 127.0.0.1:99999: the port 99999 is beyond 65535.\n"}, {"[Screens]"}, ""},
        Mode{"a lobby that cannot connect", "--join 127.0.0.1:1", 255, {"[Net] "}, {"[Screens]"}, ""},
        Mode{"a named menu plays no movie", "--menu campaign12", 0, {}, {"[Movies]"}, ", game 800x600", {}, kMenus},
        Mode{"a movie without a screenshot is the start-up's one", "--movie intro", 0,
         {"[Movies] intro.avi not found\n"}, {"pxlogo"}, ", game 800x600", {}, kMenus},
        Mode{"no movies", "--no-movies", 0, {}, {"[Movies]"}, ", game 800x600", {}, kMenus}),
    [](const testing::TestParamInfo<Mode>& info) { return Named(info.param.name); });

// The shut-down's SDL calls in order, as the preloaded probe saw them.
std::vector<std::string> ShutDownCalls(const fs::path& run, const std::string& args, const std::string& close_after) {
    const fs::path notes = fm_test::TestFolder() / "probe.txt";
    // Notes left by an earlier run must not count, and a run that makes no noted call has to give
    // an empty list.
    fs::remove(notes);
    // The caller's sanitizer options are kept and one is appended. getenv gives null when the
    // variable is unset, and a string must not be built from null.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The probe comes before the sanitizer's runtime in the list of libraries, which is harmless here.
    const Ran r = app_test::Run(run, args,
                        {{"LD_PRELOAD", FM_SHUTDOWN_PROBE},
                         {"FM_SHUTDOWN_PROBE", notes.string()},
                         {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}},
                        close_after);
    // Other statuses are accepted, because the rows include runs that are meant to fail: "--verify
    // 0" ends with 3 and a missing graphics archive with 255. Only the order of the calls is
    // judged here.
    EXPECT_NE(r.status, -1) << r.err;
    std::vector<std::string> calls;
    std::ifstream in(notes);
    // One call to a line. If the file was never written the loop does not run, and the empty list
    // is what the verification row expects.
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

using Calls = std::vector<std::string>;

// A way to end the program and the exact calls its shut-down must make. An empty close_after is
// for runs that end by themselves.
struct Ending {
    const char* name;
    const char* args;
    std::set<std::string> without;
    Calls calls;
    const char* close_after = "";  // the window is closed once standard output holds this
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

class StartShutDown : public testing::TestWithParam<Ending> {};

TEST_P(StartShutDown, EndsTheSoundBeforeTheWindow) {
    const Ending& c = GetParam();
    const fs::path run = StartTree(c.without);
    // A movie with sound: its stream goes with it, before the device.
    TestMovies::Spec spec;
    // Three frames keep the movie short, so the run soon reaches the menus, whose line closes the
    // window.
    spec.frames = 3;
    spec.sound = true;
    // Written for each row, though only "--movie voiced" plays it.
    TestMovies::Write((run / ".." / "assets" / "original" / "avi" / "voiced.avi").string(), spec);
    // The whole lists are compared, so a call that is missing, extra, repeated or out of order
    // fails the row.
    EXPECT_EQ(ShutDownCalls(run, c.args, c.close_after), c.calls);
}

// "stream" appears only after a movie with sound, and then ahead of the device that plays it. A
// verification run opens neither window nor sound and so has nothing to close. Without
// graphics.drs the start fails with the window already open, so the window and the quit remain.
INSTANTIATE_TEST_SUITE_P(
    Start, StartShutDown,
    testing::Values(Ending{"after a movie with sound", "--movie voiced", {}, {"stream", "device", "window", "quit"}, kMenus},
                    Ending{"after the menus", "", {}, {"device", "window", "quit"}, kMenus},
                    Ending{"after one game", "--game", {}, {"device", "window", "quit"}, kGameReady},
                    // A slide show goes straight to the window's end, whose quit closes the device.
                    Ending{"after a slide show", "--slides c1s1_beg", {}, {"window", "quit"}},
                    Ending{"after a verification run", "--verify 0", {}, {}},
                    Ending{"without the graphics archive", "", {"graphics.drs"}, {"window", "quit"}}),
    [](const testing::TestParamInfo<Ending>& info) { return Named(info.param.name); });

TEST(Start, MuteAndScreenshotRunsOpenNoSound) {
    for (const char* args : {"--mute", "--screenshot shot.bmp"}) {
        SCOPED_TRACE(args);
        // A muted run stays in the menus and has to be closed; a screenshot run ends once its
        // picture is written.
        const Ran r = app_test::Run(StartTree(), args, {}, std::string(args) == "--mute" ? kMenus : "");
        EXPECT_EQ(r.status, 0) << r.err;
        // The disk audio driver creates this file when a device is opened, so its absence shows
        // that none was. The first test of this file checks the opposite case.
        EXPECT_FALSE(fs::exists(fm_test::TestFolder() / "disk.raw"));
        // The second round builds the same tree again, which would throw on the links still there.
        // remove_all deletes the links themselves and does not follow them into the samples.
        fs::remove_all(fm_test::TestFolder() / "game");
    }
}

// Frame n of the movie as ffmpeg decodes it, in the player's colours.
std::vector<uint32_t> JudgedFrame(const std::string& avi, int32_t width, int32_t height, int32_t n) {
    std::vector<uint8_t> yuv;
    // An empty result stands for any failure here; the caller asserts on it before indexing.
    if (!Judge::DecodeYuv410(avi, yuv)) return {};
    HAL::Indeo5::Picture p;
    p.width = width;
    p.height = height;
    // Each chroma plane has a quarter of the width and height, rounded up so that a size not
    // divisible by 4 keeps its last column and row.
    p.chroma_width = (width + 3) / 4;
    p.chroma_height = (height + 3) / 4;
    // For 96 x 64 the luma is 6144 bytes and each chroma plane 24 x 16 = 384, so a frame is 6912
    // bytes and frame 4 starts at 27648.
    const size_t luma = size_t(width) * size_t(height), chroma = size_t(p.chroma_width) * size_t(p.chroma_height);
    const size_t frame = luma + 2 * chroma, at = frame * size_t(n);
    // The whole frame must be there before the planes are cut out, or the iterators below would
    // run past the end.
    if (yuv.size() < at + frame) {
        ADD_FAILURE() << "ffmpeg gave " << yuv.size() / frame << " frames";
        return {};
    }
    // The planes of a frame follow each other as Y, U, V; exchanging the last two would swap the
    // colours.
    p.y.assign(yuv.begin() + at, yuv.begin() + at + luma);
    p.u.assign(yuv.begin() + at + luma, yuv.begin() + at + luma + chroma);
    p.v.assign(yuv.begin() + at + luma + chroma, yuv.begin() + at + frame);
    std::vector<uint32_t> argb(luma);
    // The last argument is the row length in bytes, hence four for each pixel.
    HAL::Indeo5::ToArgb(p, argb.data(), width * 4);
    return argb;
}

TEST(Start, AMovieFrameCaptureIsTheFrameTheJudgeDecodes) {
    FM_NEED_JUDGE();
    const fs::path run = StartTree();
    TestMovies::Spec spec;
    spec.width = 96;
    spec.height = 64;
    spec.frames = 7;
    spec.key_every = 3;
    const fs::path avi = run / ".." / "assets" / "original" / "avi" / "clip.avi";
    TestMovies::Write(avi.string(), spec);
    const fs::path shot = fm_test::TestFolder() / "shot.bmp";
    // Frame 0 needs nothing before it. Frame 4 is no multiple of key_every, so it is only right if
    // the frames it builds on were decoded too.
    for (int32_t n : {0, 4}) {
        SCOPED_TRACE(n);
        const Ran r = app_test::Run(run, "--movie clip:" + std::to_string(n) + " --screenshot '" + shot.string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        SDL_Surface* loaded = SDL_LoadBMP(shot.c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* bmp = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(bmp, nullptr);
        EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string() + " (" + std::to_string(bmp->w) + "x" +
                                   std::to_string(bmp->h) + ")\n"))
            << r.out;
        const std::vector<uint32_t> want = JudgedFrame(avi.string(), spec.width, spec.height, n);
        ASSERT_FALSE(want.empty());
        // The movie is shown at twice its size in the middle of the capture. In an 800x600 one, 96
        // x 64 becomes 192 x 128 with its corner at (304, 236).
        const int32_t left = (bmp->w - 2 * spec.width) / 2, top = (bmp->h - 2 * spec.height) / 2;
        int32_t wrong = 0;
        for (int32_t y = 0; y < bmp->h; ++y)
            for (int32_t x = 0; x < bmp->w; ++x) {
                const int32_t px = x - left, py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < 2 * spec.width && py < 2 * spec.height;
                // Halving maps each block of 2 x 2 screen pixels to one movie pixel: px 0 and 1
                // both read column 0. Everything around the movie must be black.
                const uint32_t expected = inside ? want[size_t(py / 2) * size_t(spec.width) + size_t(px / 2)] : 0xFF000000u;
                const uint32_t got = static_cast<const uint32_t*>(bmp->pixels)[size_t(y) * size_t(bmp->pitch / 4) + size_t(x)];
                // The alpha byte is forced on, since only the colours of the capture are being
                // compared.
                wrong += (got | 0xFF000000u) != expected;
            }
        SDL_FreeSurface(bmp);
        EXPECT_EQ(wrong, 0);
        // With the old file gone, the next round can only load its own capture, and the failing
        // runs below start without one.
        fs::remove(shot);
    }
    // No such movie, no such frame: status 1 and no file.
    for (const char* movie : {"nothere:0", "clip:7", "clip:-1"}) {
        // The clip has frames 0 to 6, so 7 is the first beyond the end and -1 lies before the
        // start.
        SCOPED_TRACE(movie);
        const Ran r = app_test::Run(run, std::string("--movie ") + movie + " --screenshot '" + shot.string() + "'");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_FALSE(fs::exists(shot));
    }
}

TEST(Start, TheMenuNamesTheirScreens) {
    using K = App::NamedScreen;
    // What a menu name must turn into; `clicks` is how many clicks are to follow once the screen
    // is open. An unknown name falls back to screen 1. The campaign rows probe the digit: 3 and 9
    // are taken, while 0, two digits, a letter, nothing and ':', the character right after '9',
    // all fall back.
    struct Case {
        const char* menu;
        K::Kind kind;
        int32_t number;
        bool tutorial;
        size_t clicks;
    } cases[] = {
        {"options", K::kScreen, 3, false, 0},       {"history", K::kScreen, 6, false, 0},
        {"multiplayer", K::kMultiplayer, 1, false, 0}, {"loading", K::kScreen, 8, false, 0},
        {"campaigns", K::kScreen, 9, false, 0},     {"aftermath", K::kAftermath, 1, false, 0},
        {"scenarios", K::kScreen, 11, false, 0},    {"learn", K::kCampaignMap, 8, true, 0},
        {"custom", K::kScreen, 14, false, 0},       {"credits", K::kScreen, 7, false, 0},
        {"campaign3", K::kCampaignMap, 3, false, 0}, {"campaign9", K::kCampaignMap, 9, false, 0},
        {"campaign12", K::kScreen, 1, false, 0},    {"campaign0", K::kScreen, 1, false, 0},
        {"campaign:", K::kScreen, 1, false, 0},     {"campaignx", K::kScreen, 1, false, 0},
        {"campaign", K::kScreen, 1, false, 0},      {"nonsense", K::kScreen, 1, false, 0},
        {"single", K::kScreen, 1, false, 1},        {"setup", K::kScreen, 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        const App::NamedScreen named = App::ScreenNamed(c.menu);
        EXPECT_EQ(named.kind, c.kind);
        EXPECT_EQ(named.number, c.number);
        EXPECT_EQ(named.tutorial, c.tutorial);
        EXPECT_EQ(named.clicks.size(), c.clicks);
    }
    // These modes share the first click and differ only in the height of the second, 50 apart.
    struct Second {
        const char* menu;
        int32_t y;
    } seconds[] = {{"setup", 160}, {"regicide", 210}, {"deathmatch", 260}};
    for (const Second& s : seconds) {
        const App::NamedScreen named = App::ScreenNamed(s.menu);
        // An assertion and not an expectation, because the lines below index both clicks.
        ASSERT_EQ(named.clicks.size(), 2u) << s.menu;
        EXPECT_EQ(named.clicks[0].x, 370);
        EXPECT_EQ(named.clicks[0].y, 100);
        EXPECT_EQ(named.clicks[1].x, 600);
        EXPECT_EQ(named.clicks[1].y, s.y);
    }
}

// A recording may name what a network welcome may, or a scenario of this machine's own folders, as a game
// started from them records it; no other path, however it is written.
TEST(Start, ARecordingNamesOnlyAScenarioOfTheOwnFolders) {
    // The program's folders for user data are looked up through this variable, so the test points
    // it into its own folder and does not depend on the user's.
    setenv("XDG_DATA_HOME", fm_test::TestFile("xdg").c_str(), 1);
    struct Case {
        std::string path;
        bool taken;
    };
    // The refused paths include one that begins in the scenario folder and climbs out of it, and
    // one in a folder below it. The last row gives its length explicitly: built from the bare
    // literal, the string would stop at the zero byte and be the accepted "skirmish.scn".
    const Case cases[] = {
        {"", true},
        {"skirmish.scn", true},
        {"maps/bay.scx", true},
        {"../assets/scenario/skirmish.scn", true},
        {"../assets/original/Campaign/cam1.cpn", true},
        {"/etc/passwd", false},
        {"../../../../etc/passwd", false},
        {"../assets/scenario/../../../secret.scn", false},
        {"../assets/scenario/deeper/x.scn", false},
        {"C:/maps/x.scn", false},
        {std::string("skirmish.scn\0/etc/passwd", 25), false},
    };
    // Null means that the path may be used; otherwise the function gives the reason as text.
    for (const Case& c : cases) EXPECT_EQ(App::RecordedScenarioProblem(c.path) == nullptr, c.taken) << c.path;

    Save::Recording recording;
    recording.setup = Core::DefaultSetup();
    recording.setup.scenario_path = "/etc/passwd";
    recording.seat = 1;
    const std::string path = fm_test::TestFile("far.mgl");
    // Writing does not judge the path, so the bad recording is made successfully and the refusal
    // has to come from reading it.
    ASSERT_TRUE(Save::WriteRecording(recording, path));
    Save::Recording back;
    std::string told;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(App::ReadPlayback(path, back, told));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(err, "[App] Not a recorded game: " + path + " (a scenario path leaves the scenario folder)\n")) << err;
    // The reason is given twice: on standard error for the log and in `told` for the caller to
    // show.
    EXPECT_TRUE(Has(told, "(a scenario path leaves the scenario folder)")) << told;
    // Only the path changes and the same file is overwritten, so the earlier refusal can be due to
    // nothing else in the recording.
    recording.setup.scenario_path = "../assets/scenario/skirmish.scn";
    ASSERT_TRUE(Save::WriteRecording(recording, path));
    EXPECT_TRUE(App::ReadPlayback(path, back, told));
    EXPECT_EQ(back.setup.scenario_path, "../assets/scenario/skirmish.scn");
    unsetenv("XDG_DATA_HOME");
}

} // namespace
