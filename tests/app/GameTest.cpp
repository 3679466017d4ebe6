// The parts of a game in the window that need no window: game time, the speed keys, the game size, the
// view tile, the advance, the setup's seats, the selection reports, the screenshot countdown and the names
// of the files a game writes; the interface state a game starts from and the dialogs the top bar asks for.
#include "../TempFolder.h"

#include "app/Game.h"
#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/HudLayoutTable.h"
#include "core/Profile.h"
#include "dialogs/GameDialogs.h"
#include "platform/Window.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"
#include "sim/units/Selection.h"
#include "ui/Alerts.h"
#include "ui/InputManager.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "ui/Minimap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace App::Game;

// --- Game time ------------------------------------------------------------------------------------------

struct Frame {
    // Doubles as the test's name once the generator below has turned its spaces and signs into
    // underscores, so two rows must still differ after that change; gtest refuses duplicate names.
    const char* name;
    int64_t previous_ns, now_ns;  // the two clock readings
    // In percent: 100 adds the frame's time as it is, 200 adds it twice.
    int32_t speed;
    bool local;
    // 0 stands for no dialog; the rows show that dialog 2 freezes a local game while dialog 10
    // lets it run.
    int32_t dialog;
    bool paused;
    // Microseconds, as is the expected value, while the clock readings above are nanoseconds.
    int64_t accumulator;          // before
    int64_t expected;             // after the frame's time is added, before any tick
};

// gtest finds this by its argument's type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const Frame& f, std::ostream* os) { *os << f.name; }

class GameTime : public testing::TestWithParam<Frame> {};

// Follows one frame through three steps: the two readings become capped microseconds, ClockRuns
// decides whether game time moves, and Accumulate scales and adds. For 5000000 and 21000000 ns
// that is 16000 us, and at 150 % 24000 us are added.
TEST_P(GameTime, AddsTheCappedFrameAtTheSpeed) {
    const Frame& f = GetParam();
    const int64_t us = FrameTimeUs(f.previous_ns, f.now_ns);
    // The range is checked apart from the sum because a frozen row would hide a wrong frame time:
    // its accumulator stays the same whatever was measured.
    EXPECT_GE(us, 0);
    EXPECT_LE(us, kMaxFrameUs);
    EXPECT_EQ(Accumulate(f.accumulator, us, f.speed, ClockRuns(f.local, f.dialog, f.paused)), f.expected);
}

// The stall row passes 2000000 us, is cut to 250000 and doubled to 500000. In the last row the
// plain difference of the two readings does not fit in an int64_t, so the cap has to hold without
// relying on that subtraction.
INSTANTIATE_TEST_SUITE_P(
    Game, GameTime,
    testing::Values(Frame{"a two-second stall at 200 adds a quarter second twice", 0, 2000000000, 200, true, 0, false, 0, 500000},
                    Frame{"16 ms at 150", 5000000, 21000000, 150, true, 0, false, 0, 24000},
                    Frame{"the options dialog freezes a local game", 0, 16000000, 100, true, 2, false, 700, 700},
                    Frame{"the one-line chat does not", 0, 16000000, 100, true, 10, false, 700, 16700},
                    Frame{"a pause freezes a local game", 0, 16000000, 100, true, 0, true, 700, 700},
                    Frame{"a network game runs under a dialog and a pause", 0, 16000000, 100, false, 1, true, 0, 16000},
                    Frame{"a clock stepping back adds nothing", 9000000000, 1000000, 100, true, 0, false, 4000, 4000},
                    Frame{"a clock reading far apart is held to the cap", INT64_MIN, INT64_MAX, 100, true, 0, false, 0, 250000}),
    [](const testing::TestParamInfo<Frame>& p) {
        // Test names may hold only letters, digits and underscores. The cast matters because
        // isalnum is undefined for a negative char.
        std::string n;
        for (const char* c = p.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

// Accumulate has to refuse a negative time by itself, whatever FrameTimeUs promises. INT64_MIN is
// in the list because multiplying it by the speed before looking at its sign would overflow.
TEST(Game, ANegativeFrameTimeChangesNothing) {
    for (const int64_t us : {int64_t{-1}, int64_t{-250000}, INT64_MIN}) EXPECT_EQ(Accumulate(1234, us, 200, true), 1234) << us;
}

// A clock the ticks move on: each tick takes tick_ns.
struct TickBench {
    // Nanoseconds, moved by the ticks alone, so the time limit is met at exact values and the
    // machine's speed plays no part.
    int64_t now = 0;
    int64_t tick_ns = 0;
    int64_t ticks = 0;
    // Both functions capture this, so the bench must outlive them and must not be moved while they
    // are in use.
    std::function<void()> Tick() { return [this] { now += tick_ns, ++ticks; }; }
    std::function<int64_t()> Clock() { return [this] { return now; }; }
};

// The accumulator and what is left of it are microseconds, with 16000 to a tick; the cost of a
// tick is in nanoseconds.
struct Backlog {
    const char* name;
    int64_t accumulator;
    int64_t tick_ns;
    int64_t ticks;      // expected run
    int64_t left;       // expected accumulator afterwards
};

// The time is looked at after each tick, and only more than 25 ms stops the run. Ticks of 10 ms
// reach 10, 20 and 30 ms, so three run; ticks of 12.5 ms stand at exactly 25 after two, so a third
// still runs. If a whole tick is still owed at the stop, the accumulator is set to kHeldBacklog; a
// smaller rest, such as 5, is kept.
TEST(Game, LocalTicksCatchUpFor25MsAndThenDropTheBacklog) {
    const Backlog cases[] = {
        {"nothing owed", 15999, 1000000, 0, 15999},
        {"one tick and 8000 left", 24000, 1000000, 1, 8000},
        {"a fast backlog runs whole", 5 * 16000 + 7, 1000000, 5, 7},
        {"slow ticks stop once 25 ms have passed", 10 * 16000, 10000000, 3, kHeldBacklog},
        {"exactly 25 ms is not yet too long", 10 * 16000, 12500000, 3, kHeldBacklog},
        {"one slow tick with another owed holds the backlog", 2 * 16000 + 5, 30000000, 1, kHeldBacklog},
        {"one slow tick with none owed keeps its rest", 16000 + 5, 30000000, 1, 5},
    };
    for (const Backlog& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each row, so that its clock and its count start from zero.
        TickBench bench;
        bench.tick_ns = c.tick_ns;
        // A copy, since RunLocalTicks writes what is left back into its argument.
        int64_t acc = c.accumulator;
        EXPECT_EQ(RunLocalTicks(acc, bench.Tick(), bench.Clock()), c.ticks);
        // The returned count is held against the calls really made, so a wrong return value cannot
        // pass on its own.
        EXPECT_EQ(bench.ticks, c.ticks);
        EXPECT_EQ(acc, c.left);
    }
}

// --- Speed -------------------------------------------------------------------------------------------------

TEST(Game, SpeedKeysStepBetweenTheThreeSpeedsOnlyInALocalGame) {
    int32_t speed = 100;
    std::vector<int32_t> seen;
    // Each result is the next key's starting speed. Item 21 steps up and 22 steps down, and the
    // third press of each shows that the ends hold: 200 stays 200 and 100 stays 100.
    for (const int32_t item : {21, 21, 21, 22, 22, 22}) seen.push_back(speed = SpeedAfterKey(speed, item, true));
    EXPECT_EQ(seen, (std::vector<int32_t>{150, 200, 200, 150, 100, 100}));
    // In a network game neither key changes the speed, from whichever of the three it starts.
    for (const int32_t start : {100, 150, 200})
        for (const int32_t item : {21, 22}) EXPECT_EQ(SpeedAfterKey(start, item, false), start);
    // An item that is not a speed key leaves the speed alone, even in a local game.
    EXPECT_EQ(SpeedAfterKey(150, 20, true), 150);
}

TEST(Game, TheAskedSpeedTakesOverOnceTheStepsAreGivenInALocalGameOnly) {
    // An asked speed counts from 100 up to and including kFastestThrough. One outside that range
    // is ignored, not pulled to the nearest end: 99 leaves 150 as it was, and one above the limit
    // leaves 100. An asked 0 means that no speed was asked for.
    const struct { int32_t speed, asked; bool local; int32_t after; } cases[] = {
        {100, 0, true, 100},   {200, 0, true, 200},     {100, 400, true, 400},  {200, 100, true, 100},
        {100, kFastestThrough, true, kFastestThrough},  {100, kFastestThrough + 1, true, 100},
        {150, 99, true, 150},  {100, -400, true, 100},  {100, 400, false, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeedOnceThrough(c.speed, c.asked, c.local), c.after)
            << c.speed << " asked " << c.asked << (c.local ? "" : " networked");
}

TEST(Game, TheStartSpeedFollowsTheProfileUnlessAScreenshotIsTaken) {
    // Index 0, 1 and 2 give 100, 150 and 200. A lower index is held to 100 and a higher one to
    // 200, so a damaged profile value still gives a playable speed; with a screenshot the index
    // does not count at all.
    const struct { bool shot; int32_t index; int32_t speed; } cases[] = {
        {false, -1, 100}, {false, 0, 100}, {false, 1, 150}, {false, 2, 200}, {false, 3, 200}, {false, 99, 200},
        {true, 2, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(StartSpeed(c.shot, c.index), c.speed) << c.index << (c.shot ? " shot" : "");
}

// --- Size, view and advance ----------------------------------------------------------------------------------

TEST(Game, TheFrameWidthTakesTheOptionThenWidescreenThenTheScreenAndStaysWithinTheTextureLimit) {
    App::Launch launch;
    launch.game = 1;
    launch.width = 1280;
    launch.height = 720;
    Core::Profile::Options profile;
    // Differs from the launch's 1280 x 720, so a size taken from the wrong place shows up in the
    // result.
    profile.screen_width = 800;
    profile.screen_height = 600;
    const struct { const char* name; int32_t frame_width; bool wide; int32_t width; bool held; } cases[] = {
        {"no option", 0, false, 1280, false},
        {"no option, widescreen", 0, true, 1600, false},
        {"1000", 1000, false, 1000, false},
        {"1000 beats widescreen", 1000, true, 1000, false},
        {"beyond the textures", 100000, false, 16384, true},
        {"at the limit", 16384, false, 16384, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch.frame_width = c.frame_width;
        launch.widescreen = c.wide;
        // Starts as the opposite of what is expected, so the check fails if GameWidth leaves the
        // flag unwritten. It must be written on both outcomes.
        bool held = !c.held;
        EXPECT_EQ(GameHeight(launch, profile), 720);
        // 1600 is the width widescreen would give and 16384 the texture limit. A width equal to
        // the limit is not reported as held; 100000 is cut to 16384 and is.
        EXPECT_EQ(GameWidth(launch, profile, 1600, 16384, &held), c.width);
        EXPECT_EQ(held, c.held);
    }
    // Without "--game" the profile's screen counts, and its widescreen option too.
    launch.game = 0;
    launch.frame_width = 0;
    launch.widescreen = 0;
    EXPECT_EQ(GameHeight(launch, profile), 600);
    EXPECT_EQ(GameWidth(launch, profile, 1066, 16384), 800);
    profile.widescreen = 1;
    EXPECT_EQ(GameWidth(launch, profile, 1066, 16384), 1066);
}

TEST(Game, TheViewStartsOnTheLocalSeatsStartAmongThePresentSeats) {
    Core::GameSetup setup;
    // Every seat is emptied first, so that the three set below are the only ones present.
    for (auto& p : setup.players) p.present = 0;
    for (const int seat : {1, 2, 4}) setup.players[seat].present = 1;
    // One start for each present seat in seat order, not indexed by seat number: seats 1, 2 and 4
    // take entries 0, 1 and 2, so seat 4 looks at 30,31.
    const std::vector<std::pair<int, int>> starts = {{10, 11}, {20, 21}, {30, 31}};
    // Seats 3 and 8 are absent, 0 has no start, and 9 lies past the last seat; all four fall back
    // to the middle of the 120 x 100 map, 60,50.
    const struct { uint8_t local; std::pair<int32_t, int32_t> view; } cases[] = {
        {1, {10, 11}}, {2, {20, 21}}, {4, {30, 31}}, {3, {60, 50}}, {8, {60, 50}}, {0, {60, 50}}, {9, {60, 50}},
    };
    for (const auto& c : cases) EXPECT_EQ(ViewTile(setup, starts, 120, 100, c.local), c.view) << int(c.local);
    // A present seat beyond the start tiles looks at the centre too.
    EXPECT_EQ(ViewTile(setup, {{10, 11}}, 121, 99, 4), (std::pair<int32_t, int32_t>{60, 49}));
}

TEST(Game, TheAdvanceRunsWholeTicksOfItsSeconds) {
    // A tick is 16 ms and a part of one is dropped: 1000 / 16 is 62.5, so one second gives 62
    // ticks, while 60 seconds give exactly 3750. The largest input needs its milliseconds in 64
    // bits, and a negative one gives no ticks.
    const struct { int32_t seconds; int64_t ticks; } cases[] = {{1, 62}, {0, 0}, {-3, 0}, {60, 3750}, {INT32_MAX, int64_t{INT32_MAX} * 1000 / 16}};
    for (const auto& c : cases) EXPECT_EQ(AdvanceTicks(c.seconds), c.ticks) << c.seconds;
}

// --- The setup ------------------------------------------------------------------------------------------------

TEST(Game, ALocalGameAllowsCheatsAndTheLocalSeatTakesTheProfileName) {
    // In each row, had is the seat's name before the call and named the one after it. The
    // profile's name goes only to a human local seat without a name, while cheats are switched on
    // in a local game whoever sits there.
    const struct { const char* name; bool local_game; uint8_t local; bool computer; const char* had; const char* profile;
                   const char* named; uint8_t cheats; } cases[] = {
        {"a local game", true, 1, false, "", "Ada", "Ada", 1},
        {"a network game keeps its setup", false, 1, false, "", "Ada", "Ada", 0},
        {"a named seat keeps its name", true, 1, false, "Bo", "Ada", "Bo", 1},
        {"a computer seat keeps none", true, 1, true, "", "Ada", "", 1},
        {"an empty profile name", true, 1, false, "", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Core::GameSetup setup = Core::DefaultSetup();
        // Cleared first, so that a 1 afterwards can only come from SeatSetup, and the network row
        // can show that it was left alone.
        setup.cheats = 0;
        setup.players[c.local].computer = c.computer;
        setup.players[c.local].name = c.had;
        SeatSetup(setup, c.profile, c.local, c.local_game);
        EXPECT_EQ(setup.players[c.local].name, c.named);
        EXPECT_EQ(setup.cheats, c.cheats);
        // The profile name must not spill over to a seat other than the local one.
        EXPECT_TRUE(setup.players[2].name.empty());
    }
    // A local player beyond the seats names no one.
    Core::GameSetup setup = Core::DefaultSetup();
    // Index 9 is one past the last of the nine seats, so SeatSetup has to check the range before
    // it touches the array.
    SeatSetup(setup, "Ada", 9, true);
    for (const auto& p : setup.players) EXPECT_TRUE(p.name.empty());
}

TEST(Game, TheColourTableHoldsTheSeatsThenNothing) {
    Core::GameSetup setup = Core::DefaultSetup();
    // Seat 8 wraps round to colour 0, which tells a real entry of 0 apart from the -1 that fills
    // places 9 to 15.
    for (size_t i = 0; i < setup.players.size(); ++i) setup.players[i].colour = static_cast<int32_t>(i % 8);
    const std::array<int32_t, 16> table = ColourTable(setup);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(table[i], i < 9 ? static_cast<int32_t>(i % 8) : -1) << i;
}

// --- Selection reports ------------------------------------------------------------------------------------------

TEST(Game, ASelectionIsReportedOnceWhenItChangesAndDeselectingReportsAnEmptyList) {
    ECS::Registry registry;
    std::vector<ECS::Entity> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(registry.Create());
        registry.Emplace<ECS::Components::Selectable>(units.back());
    }
    auto select = [&](std::set<size_t> which) {
        // Sets the flag of every unit, so naming a new group also deselects those left out of it.
        for (size_t i = 0; i < units.size(); ++i) registry.Get<ECS::Components::Selectable>(units[i]).selected = which.count(i);
    };
    // The list as last reported, kept by the caller. SelectionChanged compares the present
    // selection with it and overwrites it when they differ, so the same vector must be passed each
    // time.
    std::vector<ECS::Entity> last;
    EXPECT_FALSE(SelectionChanged(registry, last)) << "nothing selected at the start";
    select({3, 1});
    ASSERT_TRUE(SelectionChanged(registry, last));
    EXPECT_EQ(last, (std::vector<ECS::Entity>{units[1], units[3]})) << "ascending";
    EXPECT_FALSE(SelectionChanged(registry, last)) << "unchanged";
    // Two units again, but different ones: comparing only the number selected would miss this
    // change.
    select({1, 2});
    ASSERT_TRUE(SelectionChanged(registry, last));
    EXPECT_EQ(last, (std::vector<ECS::Entity>{units[1], units[2]}));
    // Deselecting all is a change like the others and is reported once with an empty list; the
    // next call finds empty against empty and reports nothing.
    select({});
    ASSERT_TRUE(SelectionChanged(registry, last));
    EXPECT_TRUE(last.empty());
    EXPECT_FALSE(SelectionChanged(registry, last));
}

// --- The screenshot ----------------------------------------------------------------------------------------------

TEST(Game, TheScreenshotIsTakenOnTheFrameTheCountdownRunsOut) {
    // A count of zero or below is due on the first frame, just like 1. INT32_MIN is there because
    // counting down from it would overflow.
    const struct { int32_t frames; int32_t frame; } cases[] = {{30, 30}, {1, 1}, {0, 1}, {-4, 1}, {INT32_MIN, 1}};
    for (const auto& c : cases) {
        int32_t countdown = c.frames;
        int32_t frame = 0;
        while (frame < 100 && !ScreenshotDue(countdown, false)) ++frame;
        // The loop counts the calls that were not due, so the frame that was due is one more. Its
        // limit of 100 keeps a countdown that never ends from hanging the test.
        EXPECT_EQ(frame + 1, c.frame) << c.frames;
    }
    // While scripted steps remain the countdown waits.
    int32_t countdown = 1;
    // The countdown already stands at its last frame, yet five calls with steps remaining use none
    // of it up, so the first call without steps is due.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(ScreenshotDue(countdown, true));
    EXPECT_TRUE(ScreenshotDue(countdown, false));
}

TEST(Game, AScreenshotThatWaitsForGameTimeIsDueOnceTheClockReachesIt) {
    // The clock need only reach the time, not equal it: in steps of 16 ms it goes from 44992 to
    // 45008 and never reads 45000. The rows of 2000000000 seconds fail if the seconds are turned
    // into milliseconds in 32 bits.
    const struct { int64_t ms; int32_t seconds; bool due; } cases[] = {
        {0, 0, true},          {0, -3, true},         {44999, 45, false}, {45000, 45, true},
        {45016, 45, true},     {0, 1, false},         {int64_t{2000000000} * 1000, 2000000000, true},
        {1999999999999, 2000000000, false},
    };
    for (const auto& c : cases) EXPECT_EQ(GameTimeReached(c.ms, c.seconds), c.due) << c.ms << " ms, " << c.seconds << " s";
}

// --- Files a game writes --------------------------------------------------------------------------------------

// True when path names a file directly inside folder whose name holds no control character.
bool InsideAndClean(const fs::path& folder, const std::string& path) {
    const fs::path p(path);
    // Compares the paths as text, without resolving links or dots, so the folder must be spelt as
    // it was when the path was made.
    if (p.parent_path() != folder) return false;
    // Needed beside the parent check: the path "folder/.." has folder as its parent and yet leads
    // out of it.
    for (const fs::path& part : p.lexically_relative(folder))
        if (part == "..") return false;
    // Read as unsigned, because with a signed char the bytes of a UTF-8 letter would be negative
    // and count as control characters.
    for (const unsigned char c : p.filename().string())
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

TEST(Game, RecordingNamesStayInTheFolderAndTakeNoNameAlreadyThere) {
    const fs::path folder = fm_test::TestFolder() / "SaveGame";
    fs::create_directories(folder);
    const std::string stamp = "2026-12-16 104512";
    // An empty start matches any name, so those rows leave open how the seat name is cleaned and
    // check only that the result stays in the folder. When nothing usable remains, as with
    // "../..", "Player" takes the name's place.
    const struct { const char* name; std::string seat; const char* starts; } cases[] = {
        {"separators and dots", "a/../b", ""},
        {"an empty name", "", "Player - "},
        {"a control character", std::string("Ann\x01\nBo"), ""},
        {"only dots and separators", "../..", "Player - "},
        {"a plain name", "Ada", "Ada - 2026-12-16 104512"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Core::GameSetup setup = Core::DefaultSetup();
        setup.players[2].name = c.seat;
        const std::string path = RecordingFile(folder.string(), setup, 2, stamp);
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(InsideAndClean(folder, path)) << path;
        EXPECT_TRUE(fs::path(path).filename().string().starts_with(c.starts)) << path;
        EXPECT_TRUE(path.ends_with(".mgl")) << path;
    }
    // Two games ending in one second: the second takes a suffix, the first file stays.
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].name = "Ada";
    const std::string first = RecordingFile(folder.string(), setup, 1, stamp);
    // RecordingFile only chooses a name, so the test has to create the file itself. The temporary
    // stream closes at the end of this statement, and the next call finds the name taken.
    std::ofstream(first) << "first";
    const std::string second = RecordingFile(folder.string(), setup, 1, stamp);
    EXPECT_NE(first, second);
    EXPECT_TRUE(InsideAndClean(folder, second)) << second;
    // The number goes before the extension, so the second file still ends in ".mgl".
    EXPECT_TRUE(second.ends_with(" (2).mgl")) << second;
}

TEST(Game, SaveNamesStayInTheFolder) {
    const fs::path folder = fm_test::TestFolder() / "SaveGame";
    fs::create_directories(folder);
    for (const std::string& typed : {std::string("../../etc/x"), std::string("a\\b"), std::string("\x1b[2J"), std::string(""),
                                    std::string("my game")}) {
        // The folder is passed with a closing slash here, unlike for RecordingFile. The typed text
        // may climb out with "..", hold a backslash or an escape byte, or be empty, and each must
        // still give one plain file name.
        const std::string path = SaveFile(folder.string() + "/", typed);
        EXPECT_TRUE(InsideAndClean(folder, path)) << path;
        EXPECT_TRUE(path.ends_with(".gam")) << path;
    }
}

// --- A game's start and the top bar ------------------------------------------------------------------------

TEST(Game, AFreshGameDropsThePreviousGamesInterfaceStateAndCountsTheGame) {
    Rendering::HudStateRecord& hud = Rendering::HudState();
    // The record is shared by the whole process, so a copy is put back at the end for the tests
    // that follow.
    const Rendering::HudStateRecord kept = hud;
    // The second round dirties everything again, showing that the reset works for each new game
    // and that the serial rises by one every time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // From here to the queued command, each piece of state gets a value that differs from its
        // fresh one; otherwise the checks after the reset would pass without it.
        hud.command_page = 2;
        hud.command_entity = 7;
        hud.pressed_bar_button = 3;
        GameDialogs::S().dialog = GameDialogs::kDiplomacy;
        GameDialogs::S().result = GameDialogs::kSave;
        GameDialogs::S().paused = true;
        Rendering::Markers().push_back(Rendering::Marker{});
        Rendering::Flashes()[3].active = 1;
        Rendering::Alerts::Ring().events_heard = 99;
        Rendering::Alerts::Ring().alerts[1].active = true;
        Rendering::Messages::Post("from the last game", Rendering::Messages::kWhite);
        Rendering::Messages::S().events_heard = 40;
        // A command left in the queue would otherwise be carried into the next game, here a
        // resignation.
        Core::CommandQueue::Get().PushCommand(Core::ResignCommand{2});
        const uint32_t serial = Rendering::UIRenderer::GameSerial();

        FreshInterface();

        EXPECT_EQ(Rendering::UIRenderer::GameSerial(), serial + 1);
        EXPECT_EQ(hud.command_page, 0);
        EXPECT_EQ(hud.command_entity, -1);
        EXPECT_EQ(hud.pressed_bar_button, -1);
        EXPECT_EQ(GameDialogs::S().dialog, GameDialogs::kNone);
        EXPECT_EQ(GameDialogs::S().result, GameDialogs::kNoResult);
        EXPECT_FALSE(GameDialogs::S().paused);
        EXPECT_TRUE(Rendering::Markers().empty());
        EXPECT_EQ(Rendering::Flashes()[3].active, 0);
        EXPECT_EQ(Rendering::Alerts::Ring().events_heard, 0u);
        EXPECT_FALSE(Rendering::Alerts::Ring().alerts[1].active);
        EXPECT_TRUE(Rendering::Messages::S().lines.empty());
        EXPECT_EQ(Rendering::Messages::S().events_heard, 0u);
        EXPECT_TRUE(Core::CommandQueue::Get().PopAllCommands().empty());
    }
    hud = kept;
}

TEST(Game, EachTopBarButtonAsksForItsDialogOnce) {
    // In the order of the buttons on the bar: entry i is the dialog that button i asks for.
    const GameDialogs::Dialog asked[] = {GameDialogs::kObjectives, GameDialogs::kTechTree, GameDialogs::kChatTo,
                                         GameDialogs::kDiplomacy, GameDialogs::kGameMenu};
    // Clicked on the bar as the player does: through the input manager, on the middle of each button.
    Core::InputManager::Record& input = Core::InputManager::Get();
    const Core::InputManager::Record kept = input;
    // What earlier tests leave (a main window, the profile's bar sizes, an armed placement, the layout
    // cache) would change where the press lands: the test starts from a fresh state and puts it back.
    HAL::Window* const main_window = HAL::g_main;
    HAL::g_main = nullptr;
    Core::Profile::Options& profile = Core::Profile::Current();
    const Core::Profile::Options kept_profile = profile;
    profile = Core::Profile::Options{};
    Rendering::ResetInterfaceState();
    // The layout of a width is chosen by the frame's height.
    const Rendering::FrameSize kept_frame = Rendering::CurrentFrame;
    // Must come before LayoutFor below, which would otherwise choose by the height of the frame an
    // earlier test left.
    Rendering::CurrentFrame = {800, 600};
    input = Core::InputManager::Record{};
    input.frame_w = 800;
    input.frame_h = 600;
    const Rendering::UIRenderer::HudSpace top = Rendering::UIRenderer::TopSpace(800, 600);
    const Rendering::HudLayout layout = Rendering::LayoutFor(top.width);
    ECS::Simulation world;
    Rendering::Renderer renderer;
    Rendering::HudState().pressed_bar_button = -1;
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The layout holds the x and y of the buttons in turn, so button i lies 2 * i entries
        // after the first. Half the button's size leads to its middle, clear of any doubt at the
        // edges.
        const float cx = float(layout[Core::Hud::kBarButton0X + 2 * i] + Core::Hud::kBarButtonWidth / 2);
        const float cy = float(layout[Core::Hud::kBarButton0Y + 2 * i] + Core::Hud::kBarButtonHeight / 2);
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        // The layout counts in its own units; the scale turns them into the frame's pixels, in
        // which the mouse event is given.
        press.button.x = static_cast<int32_t>(cx * top.scale);
        press.button.y = static_cast<int32_t>(cy * top.scale);
        Core::InputManager::ProcessEvent(press, world, renderer);
        // The press leaves the button's number in pressed_bar_button. Taking the request turns it
        // into a dialog and sets the field back to -1, so a second call finds nothing.
        EXPECT_EQ(TakePanelRequest(), asked[i]);
        EXPECT_EQ(Rendering::HudState().pressed_bar_button, -1);
        EXPECT_EQ(TakePanelRequest(), GameDialogs::kNone) << "a request is taken once";
    }
    // The checks in the loop are EXPECT, which carries on after a failure, so these lines still
    // run and the shared state is put back.
    input = kept;
    HAL::g_main = main_window;
    profile = kept_profile;
    Rendering::CurrentFrame = kept_frame;

    // The buttons are 0 to 4, so 5 is the first number past them and -1 means that none was
    // pressed. Any number outside the range gives no dialog instead of reading beyond a table.
    for (const int32_t request : {-1, 5, -2, 1000, INT32_MIN, INT32_MAX}) EXPECT_EQ(PanelDialog(request), GameDialogs::kNone) << request;
}

} // namespace
