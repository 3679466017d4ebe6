// The menu loop and the lobby wait: the join address read, the credits' music, and the built program
// driven through its menus (a named screen captured, a game started from the setup screen, two processes
// meeting on loopback before any window).
#include "app/Frame.h"
#include "app/Loops.h"
#include "app/Menus.h"
#include "platform/Music.h"
#include "screens/Screens.h"
#include "tests/SdlWindow.h"
#include "tests/app/Program.h"
#include "tests/save/Games.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

TEST(MenusLoop, AJoinAddressGivesHostAndPortOrIsRefused) {
    struct Case {
        const char* address;
        bool ok;
        const char* host;
        int32_t port;
    };
    for (const Case& c : {Case{"host:27016", true, "host", 27016}, Case{"somewhere", true, "somewhere", 27015},
                          Case{"host:", true, "host", 0}, Case{"::1:27020", true, "::1", 27020},
                          Case{"host:65535", true, "host", 65535}, Case{"host:99999", false, "", 0},
                          Case{"host:-1", false, "", 0}, Case{"host:abc", false, "", 0},
                          Case{"host:12x", false, "", 0}, Case{"host:4294967297", false, "", 0}}) {
        SCOPED_TRACE(c.address);
        std::string host, why;
        int32_t port = -7;
        EXPECT_EQ(App::SplitJoinAddress(c.address, host, port, why), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(MenusLoop, OnlyAKnownRefusalIsShownAsTheHostsReason) {
    for (const uint32_t known : {9673u, 9699u, 9665u, 9670u}) EXPECT_EQ(App::RefusalMessage(known, 9617), int32_t(known));
    // Any other number a host sends would name an unrelated string.
    for (const uint32_t other : {0u, 1u, 9617u, 9674u, 50001u, 65535u, 0xFFFFFFFFu})
        EXPECT_EQ(App::RefusalMessage(other, 9617), 9617) << other;
    EXPECT_EQ(App::RefusalMessage(0, 9673), 9673);
}

TEST(MenusLoop, TheCreditsPlayTheirTrackOnceAndTheMenusComeBack) {
    Audio::Music::S().mode = Audio::Music::kMenus;
    EXPECT_EQ(App::MusicForScreen(Screens::kMainScreen, Screens::kMainScreen), Screens::kMainScreen);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus) << "no change, no new track";
    App::MusicForScreen(Screens::kMainScreen, Screens::kCreditsScreen);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kOnce) << "the credits' track, once";
    App::MusicForScreen(Screens::kCreditsScreen, Screens::kCreditsScreen);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kOnce) << "staying on the credits starts nothing";
    App::MusicForScreen(Screens::kCreditsScreen, Screens::kMainScreen);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus);
    App::MusicForScreen(Screens::kMainScreen, Screens::kSetupScreen);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus);
    Audio::Music::S() = Audio::Music::State{};
}

// The screen loop in-process: a stray request of another kind is dropped, a continue answers true.
class ScreenLoop : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        Screens::ResetState();
        App::g_script = App::Script{};
    }
    void TearDown() override {
        Screens::ResetState();
        fm_test::SdlWindow::TearDown();
    }
};

TEST_F(ScreenLoop, OnlyContinueAndQuitEndIt) {
    App::Launch launch = App::MakeLaunch();
    launch.screenshot = fm_test::TestFile("screen.bmp");
    launch.frames = 3;
    Screens::S().request.kind = Screens::Request::kNewGame;
    EXPECT_FALSE(App::RunScreen(win, launch)) << "the capture ends it; the new game was dropped";
    EXPECT_EQ(Screens::S().request.kind, Screens::Request::kNone);
    EXPECT_TRUE(fs::exists(launch.screenshot));
    Screens::S().request.kind = Screens::Request::kContinue;
    EXPECT_TRUE(App::RunScreen(win, launch));
    Screens::S().request.kind = Screens::Request::kQuit;
    EXPECT_FALSE(App::RunScreen(win, launch));
}

using app_test::kRun;

TEST(MenusLoop, ANamedMenuWithAScreenshotEndsWithAQuit) {
    const std::string shot = fm_test::TestFile("menu.bmp");
    const Ran r = app_test::Run(kRun, "--menu setup --screenshot '" + shot + "' --frames 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Menus open.\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (800x600)")) << r.out;
    EXPECT_FALSE(Has(r.out, "[Simulation] World initialized.")) << "the capture quits, nothing starts";
    EXPECT_TRUE(fs::exists(shot));
}

// Single player, standard game, the map Baltic and two opponents, Start: the game that starts is that one.
TEST(MenusLoop, TheSetupScreenStartsTheGameItShows) {
    const std::string shot = fm_test::TestFile("game.bmp");
    const Ran r = app_test::Run(kRun, "--menu single --clicks '600,160;700,151;650,215;700,122;650,165;100,565' "
                                      "--screenshot '" + shot + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[MapGenerator] Generated \"Baltic\" for 3 players.")) << r.out;
    EXPECT_TRUE(Has(r.out, "[Simulation] World initialized.")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (1024x768)")) << r.out;
}

// A saved game chosen from the saved-game list reaches the game's loader: one saved by this test on its own
// load of the tables is refused as a save of other tables, in one "[App] " line, and the menus open again.
TEST(MenusLoop, ASavedGameChosenFromTheListGoesToTheLoader) {
    ASSERT_TRUE(save_test::Tables());
    auto world = save_test::Started(save_test::Computers());
    for (int i = 0; i < 5; ++i) save_test::Step(*world, false);
    const std::vector<uint8_t> bytes = save_test::Saved(*world);
    const fs::path folder = fm_test::TestFolder() / "xdg" / "Fieldmarch" / "SaveGame";
    fs::create_directories(folder);
    std::ofstream(folder / "kept.gam", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string shot = fm_test::TestFile("loaded.bmp");
    const Ran r = app_test::Run(kRun, "--menu single --clicks '600,440;100,565' --screenshot '" + shot + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "[App] The saved game could not be loaded (")) << r.err;
    const size_t first = r.out.find("[App] Menus open.");
    EXPECT_NE(r.out.find("[App] Menus open.", first + 1), std::string::npos) << "the menus again\n" << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (800x600)")) << r.out;
}

// One run of the program in its own folder, closed once it has written `until` (ended after 60 s
// whatever it waits for); what it wrote.
std::string RunFor60(const std::string& name, const std::string& args, const std::string& until) {
    const Ran r = app_test::Run(kRun, args, {}, until, 60, fm_test::TestFolder() / name);
    return r.out + r.err;
}

// The first line holding the text, empty when none does.
std::string LineWith(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    if (at == std::string::npos) return {};
    const size_t begin = text.rfind('\n', at), end = text.find('\n', at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
}

// Host and guest meet on loopback before any window and play the verification suite's first step
// alike. Each is closed once it has hashed that step: the rest of the suite only kept both busy until
// they were ended a minute later.
TEST(MenusLoop, AHostAndAGuestMeetBeforeAnyWindow) {
    constexpr const char* kStepped = " ticks=1 hash=";
    // A port of this process's own: another test run on the same machine may hold a fixed one.
    const std::string port = std::to_string(28000 + getpid() % 1000);
    fm_test::TestFolder();  // made here, before the host's thread asks for it
    std::string host;
    std::thread hosting([&] { host = RunFor60("host", "--host " + port + " --players 2 --verify 1", kStepped); });
    // The guest sets out once the host listens: a start-up under the sanitizers on a busy machine takes
    // longer than any fixed wait.
    const fs::path host_folder = fm_test::TestFolder() / "host";
    for (int i = 0; i < 500; ++i) {
        if (Has(app_test::Slurp(host_folder / "out") + app_test::Slurp(host_folder / "err"), "[Net] Waiting for players"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string guest = RunFor60("guest", "--join 127.0.0.1:" + port + " --verify 1", kStepped);
    hosting.join();
    EXPECT_TRUE(Has(host, "[Net] Waiting for players (port " + port + ")")) << host;
    EXPECT_TRUE(Has(host, "[Net] Playing seat 1 of 2")) << host;
    EXPECT_TRUE(Has(guest, "[Net] Playing seat 2 of 2")) << guest;
    const std::string stepped = LineWith(host, kStepped);
    EXPECT_FALSE(stepped.empty()) << host;
    EXPECT_EQ(LineWith(guest, kStepped), stepped) << "the seats' first steps differ";
}

} // namespace
