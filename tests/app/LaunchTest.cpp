// The command line into the launch options.
#include "app/Launch.h"

#include "core/Costs.h"
#include "core/Profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using App::Launch;

// What one command line led to: the options as parsed, and everything the parser wrote to standard
// error meanwhile.
struct Parsed {
    Launch launch;
    std::string err;
};

// Runs the parser over a fresh default Launch, so no case sees the options of another. The program
// name goes in front because argv[0] is not an argument. The argv pointers lead into the strings
// of args, which is why args is completed before the pointers are taken and is not changed
// afterwards. Settings the parser keeps outside Launch, such as the profile name, outlive the
// call, and the tests that touch them put them back.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "fieldmarch");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p{App::MakeLaunch(), {}};
    testing::internal::CaptureStderr();
    App::ParseFlags(static_cast<int>(argv.size()), argv.data(), p.launch);
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

// The slot as the seat filling leaves it.
void ExpectFilled(const Core::PlayerSetup& p, int slot, bool computer) {
    // A filled seat has the civilisation one above its slot, so slot 3 gets 4, while colour and
    // starting age stay at -1. The slot is printed with each check because callers run this over
    // several seats.
    EXPECT_EQ(p.present, 1) << slot;
    EXPECT_EQ(p.computer, computer ? 1 : 0) << slot;
    EXPECT_EQ(p.civilisation, slot + 1) << slot;
    EXPECT_EQ(p.team, 0) << slot;
    EXPECT_EQ(p.name, "") << slot;
    EXPECT_EQ(p.colour, -1) << slot;
    EXPECT_EQ(p.starting_age, -1) << slot;
}

TEST(ParseFlags, EdgeCases) {
    const Core::GameSetup def = Core::DefaultSetup();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(const Parsed&)> check;
    };
    // Each row is parsed on its own. Numbers outside a table are brought to an entry of it, as
    // population 260 gives 250, 0 gives 25 and 5000 gives 1000, whereas an unknown word leaves a
    // fallback, as size "huge" leaves 120 tiles.
    const Case cases[] = {
        {"no arguments", {}, [&](const Parsed& p) {
             const Launch& l = p.launch;
             EXPECT_EQ(l.game, 0);
             EXPECT_EQ(l.fullscreen, 1);
             EXPECT_EQ(l.vsync, 1);
             EXPECT_EQ(l.resizable, 1);
             EXPECT_EQ(l.title, "Fieldmarch");
             EXPECT_EQ(l.width, Core::Profile::Current().screen_width);
             EXPECT_EQ(l.height, Core::Profile::Current().screen_height);
             EXPECT_EQ(l.frames, 30);
             EXPECT_EQ(l.look_x, -1);
             EXPECT_EQ(l.players, 2);
             EXPECT_EQ(l.seats, 2);
             EXPECT_TRUE(l.clicks.empty());
             // Comparing the whole setup with the default, changed in one field, also catches a
             // parser that alters a field no other check names.
             Core::GameSetup want = def;
             want.players[2].computer = 1;  // nobody hosts or joins: the second seat is a computer
             EXPECT_TRUE(l.setup == want);
             EXPECT_EQ(p.err, "");
         }},
        {"resolution by width", {"--resolution", "1280"}, [](const Parsed& p) {
             // The width alone picks the screen size, and the height of 1024 comes with it.
             EXPECT_EQ(p.launch.width, 1280);
             EXPECT_EQ(p.launch.height, 1024);
         }},
        {"resolution written out", {"--resolution", "800x600"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.width, 800);
             EXPECT_EQ(p.launch.height, 600);
         }},
        {"resolution of no screen size", {"--resolution", "1920x1080"}, [](const Parsed& p) {
             // A refused size leaves the width and height the profile holds, and the refusal
             // quotes the value as it was typed.
             EXPECT_EQ(p.launch.width, Core::Profile::Current().screen_width);
             EXPECT_EQ(p.launch.height, Core::Profile::Current().screen_height);
             EXPECT_NE(p.err.find("[App] --resolution \"1920x1080\""), std::string::npos) << p.err;
         }},
        {"population between limits", {"--population", "260"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.population_limit, 250); }},
        {"population 0", {"--population", "0"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.population_limit, 25); }},
        {"population above the table", {"--population", "5000"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.population_limit, 1000); }},
        {"population of 30 digits", {"--population", "123456789012345678901234567890"},
         [](const Parsed& p) { EXPECT_EQ(p.launch.setup.population_limit, 1000); }},
        {"population of -30 digits", {"--population", "-123456789012345678901234567890"},
         [](const Parsed& p) { EXPECT_EQ(p.launch.setup.population_limit, 25); }},
        {"unknown size", {"--size", "huge"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.setup.map_tiles, 120);
             EXPECT_NE(p.err.find("--size \"huge\""), std::string::npos);
         }},
        {"known size", {"--size", "giant"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.map_tiles, 240); }},
        {"unknown difficulty", {"--difficulty", "easy"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.difficulty, 3); }},
        {"hardest", {"--difficulty", "hardest"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.difficulty, 0); }},
        {"unknown age", {"--age", "dark"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.starting_age, 0); }},
        {"castle age", {"--age", "castle"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.starting_age, 2); }},
        {"editor then game", {"--editor", "--game"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.editor, 1);
             EXPECT_EQ(p.launch.game, 1);
             // The file after --editor is optional: "--game" is read as the next flag here, not as
             // a file name, while "bay.scx" in the next case is taken.
             EXPECT_EQ(p.launch.editor_file, "");
         }},
        {"editor with a file", {"--editor", "bay.scx", "--game"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.editor, 1);
             EXPECT_EQ(p.launch.editor_file, "bay.scx");
             EXPECT_EQ(p.launch.game, 1);
         }},
        {"editor last", {"--editor"}, [](const Parsed& p) { EXPECT_EQ(p.launch.editor, 1); }},
        {"steps closer", {"--step-frames", "2"}, [](const Parsed& p) { EXPECT_EQ(p.launch.step_frames, 2); }},
        {"picture after game time", {"--shot-after", "45"}, [](const Parsed& p) { EXPECT_EQ(p.launch.shot_after, 45); }},
        {"unattended clock", {"--speed", "400"}, [](const Parsed& p) { EXPECT_EQ(p.launch.speed, 400); }},
        {"unattended clock too fast", {"--speed", "1000"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.speed, App::kFastestThrough);
             EXPECT_EQ(p.err, "[App] --speed \"1000\": it takes 100 to 800 percent; read as 800\n");
         }},
        {"unattended clock too slow", {"--speed", "50"}, [](const Parsed& p) {
             // Too slow a speed is raised to the lower limit and not refused, so 50 runs as 100,
             // and the message tells the value used.
             EXPECT_EQ(p.launch.speed, 100);
             EXPECT_NE(p.err.find("read as 100\n"), std::string::npos) << p.err;
         }},
        {"campaign member", {"--scenario", "camp.cpn:2"}, [&](const Parsed& p) {
             // The option keeps its text whole, member number included, and a game is still asked
             // for although the file cannot be opened. That failure is told on standard error.
             EXPECT_EQ(p.launch.scenario, "camp.cpn:2");
             EXPECT_EQ(p.launch.game, 1);
             EXPECT_EQ(p.err, "[App] --scenario camp.cpn:2: cannot open the file\n");
             EXPECT_EQ(p.launch.setup.scenario_path, def.scenario_path);  // the preset falls back unchanged
         }},
        {"players 12 with a host", {"--players", "12", "--host", "2300"}, [](const Parsed& p) {
             const Launch& l = p.launch;
             EXPECT_EQ(l.host_port, 2300);
             EXPECT_EQ(l.game, 1);
             // With a host the second seat waits for a person, so its computer flag is 0. Asking
             // for 12 players fills the slots up to 8, also with people.
             EXPECT_EQ(l.setup.players[2].computer, 0);
             for (int s = 3; s <= 8; ++s) ExpectFilled(l.setup.players[static_cast<size_t>(s)], s, false);
         }},
        {"four seats", {"--seats", "4"}, [](const Parsed& p) {
             const Launch& l = p.launch;
             // Nobody hosts or joins here, so the added seats 3 and 4 go to computers and slot 5
             // stays empty. Asking for seats does not by itself start a game.
             EXPECT_EQ(l.setup.players[2].computer, 1);
             ExpectFilled(l.setup.players[3], 3, true);
             ExpectFilled(l.setup.players[4], 4, true);
             EXPECT_EQ(l.setup.players[5].present, 0);
             EXPECT_EQ(l.game, 0);
         }},
        {"four seats joining", {"--seats", "4", "--join", "10.0.0.2:2300"}, [](const Parsed& p) {
             const Launch& l = p.launch;
             EXPECT_EQ(l.join, "10.0.0.2:2300");
             EXPECT_EQ(l.game, 1);
             // When joining, --seats fills nothing: slots 3 and 4 stay absent, and the second seat
             // is not given to a computer.
             EXPECT_EQ(l.setup.players[2].computer, 0);
             EXPECT_EQ(l.setup.players[3].present, 0);
             EXPECT_EQ(l.setup.players[4].present, 0);
         }},
        {"screenshot alone", {"--screenshot", "shot.bmp"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.screenshot, "shot.bmp");
             // A screenshot with no menu named implies a game, and it turns the default fullscreen
             // off.
             EXPECT_EQ(p.launch.game, 1);
             EXPECT_EQ(p.launch.fullscreen, 0);
         }},
        {"screenshot of a menu, fullscreen asked before", {"--fullscreen", "--windowed", "--screenshot", "s.bmp", "--menu", "options"},
         [](const Parsed& p) {
             // Naming a menu keeps the screenshot from implying a game, even though --menu comes
             // after it on the command line.
             EXPECT_EQ(p.launch.game, 0);
             EXPECT_EQ(p.launch.menu, "options");
             EXPECT_EQ(p.launch.fullscreen, 1);
         }},
        {"death match then resources", {"--deathmatch", "--resources", "low"}, [](const Parsed& p) {
             // Flags apply in the order given, so the later "low" replaces the resources that
             // --deathmatch chose, while the death match itself stays on.
             EXPECT_EQ(p.launch.setup.death_match, 1);
             EXPECT_EQ(p.launch.setup.starting_resources, 1);
         }},
        {"resources then death match", {"--resources", "low", "--deathmatch"}, [](const Parsed& p) {
             // In the other order --deathmatch comes last and sets the resources to 4, overriding
             // the 1 that "low" stands for.
             EXPECT_EQ(p.launch.setup.starting_resources, 4);
         }},
        {"seed past 32 bits", {"--seed", "4294967296"}, [](const Parsed& p) {
             // 4294967296 is one more than 32 unsigned bits hold. The refused value leaves seed 0,
             // not the 42 a run without a valid --seed flag has.
             EXPECT_EQ(p.launch.setup.seed, 0u);
             EXPECT_NE(p.err.find("--seed \"4294967296\""), std::string::npos);
         }},
        {"largest seed", {"--seed", "4294967295"}, [](const Parsed& p) { EXPECT_EQ(p.launch.setup.seed, 4294967295u); }},
        {"number past i32", {"--train", "99999999999", "--hurt", " -12abc"}, [](const Parsed& p) {
             // 99999999999 does not fit 32 signed bits, so it is told and 0 is left. In " -12abc"
             // the leading space is skipped and reading stops at the first letter, which gives
             // -12.
             EXPECT_EQ(p.launch.train, 0);
             EXPECT_EQ(p.launch.hurt, -12);  // as atoi reads it
             EXPECT_NE(p.err.find("--train \"99999999999\": the number is out of range"), std::string::npos) << p.err;
         }},
        {"negative frame width", {"--frame-width", "-5"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.frame_width, 0);
             EXPECT_NE(p.err.find("--frame-width \"-5\": not a width; it takes a number of pixels, such as 1920"),
                       std::string::npos) << p.err;
         }},
        {"refusals name what is taken", {"--size", "240", "--resolution", "1920x1080", "--frame-width", "wide"},
         [](const Parsed& p) {
             // Three bad values in one command line are each told: a refusal does not stop the
             // parsing, and the messages list the values that would be taken.
             EXPECT_EQ(p.launch.frame_width, 0);
             EXPECT_NE(p.err.find("no such map size (it takes tiny (120), small (144)"), std::string::npos) << p.err;
             EXPECT_NE(p.err.find("no such screen size (it takes 800x600, 1024x768, 1280x1024)"), std::string::npos)
                 << p.err;
             EXPECT_NE(p.err.find("--frame-width \"wide\": not a width"), std::string::npos) << p.err;
         }},
        {"a frame width", {"--frame-width", "1920"}, [](const Parsed& p) { EXPECT_EQ(p.launch.frame_width, 1920); }},
        {"movie and slides split at the first colon", {"--movie", "intro:12:3", "--slides", "camp1"}, [](const Parsed& p) {
             // "intro:12:3" splits into "intro" and "12:3", and the number is read up to the
             // second colon, giving 12. Without a colon, as in "camp1", the slide is 0.
             EXPECT_EQ(p.launch.movie, "intro");
             EXPECT_EQ(p.launch.movie_frame, 12);
             EXPECT_EQ(p.launch.slides, "camp1");
             EXPECT_EQ(p.launch.slide, 0);
         }},
        {"a value is taken whatever it looks like", {"--map", "--seed", "5"}, [](const Parsed& p) {
             // A flag that needs a value takes the next argument even when it looks like a flag.
             // Here --map swallows "--seed", so the "5" stands alone and the seed keeps its
             // default of 42.
             EXPECT_EQ(p.launch.setup.map_script, "--seed");
             EXPECT_EQ(p.launch.setup.seed, 42u);  // "5" is an unknown argument
         }},
        {"a missing value does nothing", {"--frames"}, [](const Parsed& p) {
             // The flag frames_given tells an explicit --frames from the default of 30, so a flag
             // ignored for want of a value must leave it at 0.
             EXPECT_EQ(p.launch.frames, 30);
             EXPECT_EQ(p.launch.frames_given, 0);
             EXPECT_EQ(p.err, "[App] --frames needs a value; ignored\n");
         }},
        {"look needs two", {"--look", "4"}, [](const Parsed& p) { EXPECT_EQ(p.launch.look_x, -1); }},
        {"look", {"--look", "4", "9", "--zoom", "1.5"}, [](const Parsed& p) {
             EXPECT_EQ(p.launch.look_x, 4);
             EXPECT_EQ(p.launch.look_y, 9);
             // 1.5 has an exact binary form, so comparing the floats for equality is sound here.
             EXPECT_EQ(p.launch.zoom, 1.5f);
         }},
        {"spawns add up, the last frames win", {"--spawn", "a", "--spawn", "b", "--frames", "3", "--frames", "7"},
         [](const Parsed& p) {
             // Each --spawn is appended in order, while a repeated --frames overwrites.
             // frames_given is a mark and not a count, so it is 1 after two of them.
             EXPECT_EQ(p.launch.spawns, (std::vector<std::string>{"a", "b"}));
             EXPECT_EQ(p.launch.frames, 7);
             EXPECT_EQ(p.launch.frames_given, 1);
         }},
        {"stress drops what came before it", {"--size", "tiny", "--stress", "--seed", "9"}, [](const Parsed& p) {
             // --stress puts a setup of its own in place, so the earlier "tiny" is lost and the
             // map has 240 tiles. The seed comes after it and is kept.
             const Core::GameSetup& s = p.launch.setup;
             EXPECT_EQ(p.launch.stress, 1);
             EXPECT_EQ(p.launch.game, 1);
             EXPECT_EQ(s.map_tiles, 240);
             EXPECT_EQ(s.map_script, "Coastal");
             EXPECT_EQ(s.seed, 9u);
             EXPECT_EQ(s.population_limit, 200);
             // All eight slots are computers, the first included, and each civilisation equals its
             // slot number, unlike the seat filling, which gives slot + 1.
             for (int slot = 1; slot <= 8; ++slot) {
                 EXPECT_EQ(s.players[static_cast<size_t>(slot)].computer, 1) << slot;
                 EXPECT_EQ(s.players[static_cast<size_t>(slot)].civilisation, slot) << slot;
             }
         }},
        {"build pages", {"--build-menu", "economy"}, [](const Parsed& p) { EXPECT_EQ(p.launch.build_page, 2); }},
        {"no ai, ai only", {"--no-ai", "--ai-only"}, [](const Parsed& p) {
             // The two flags touch different seats: --ai-only makes the first seat a computer and
             // does not undo what --no-ai did to the second.
             EXPECT_EQ(p.launch.setup.players[2].computer, 0);
             EXPECT_EQ(p.launch.setup.players[1].computer, 1);
         }},
        {"unknown arguments are skipped", {"--bogus", "x", "--mute"}, [](const Parsed& p) {
             // Both "--bogus" and the loose "x" are passed over, and parsing goes on to reach
             // --mute.
             EXPECT_EQ(p.launch.mute, 1);
             EXPECT_NE(p.err.find("unknown argument \"--bogus\""), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        // The trace names the row in a failure, since the checks inside the lambdas do not all
        // print which case they belong to.
        SCOPED_TRACE(c.what);
        c.check(Parse(c.args));
    }
}

// The part after the last colon counts as a member number only if it is all digits. In
// "C:\\maps\\one.scx" the only colon belongs to the drive, and "a:2b" ends in a letter, so both
// stay whole with index -1. "C:\\camp.cpn:12" has two colons and splits at the second, giving 12.
TEST(ParseFlags, ScenarioValueSplitsAtItsLastColon) {
    struct Case { const char* value; const char* path; int32_t index; };
    const Case cases[] = {
        {"camp.cpn:2", "camp.cpn", 2},
        {"C:\\maps\\one.scx", "C:\\maps\\one.scx", -1},
        {"C:\\camp.cpn:12", "C:\\camp.cpn", 12},
        {"one.scx:", "one.scx:", -1},
        {"one.scx", "one.scx", -1},
        {"a:2b", "a:2b", -1},
    };
    for (const Case& c : cases) {
        std::string path;
        // No case expects 7, so an index the function left unwritten would show, also where the
        // answer is -1.
        int32_t index = 7;
        App::SplitScenario(c.value, path, index);
        EXPECT_EQ(path, c.path) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
    // The same values through the whole parser: the message quotes the value unsplit, and a game
    // is asked for even though the file does not open.
    for (const char* value : {"C:\\maps\\one.scx", "one.scx:"}) {
        const Parsed p = Parse({"--scenario", value});
        EXPECT_EQ(p.err, std::string("[App] --scenario ") + value + ": cannot open the file\n");
        EXPECT_EQ(p.launch.game, 1);
    }
}

// The name is stored in the shared profile and not in Launch. It is cut at the line break, so
// "Ann\nsound_volume 0" leaves "Ann" and a message, while a space within the name is kept.
TEST(ParseFlags, NameGoesIntoTheProfileOnOneLine) {
    Core::Profile::Options& profile = Core::Profile::Current();
    // The profile is shared by the whole process, so the name is saved here and put back at the
    // end. The checks between are EXPECTs, which do not leave the test early and skip the
    // restoring.
    const std::string before = profile.name;
    Parsed p = Parse({"--name", "Ann\nsound_volume 0"});
    EXPECT_EQ(profile.name, "Ann");
    EXPECT_NE(p.err.find("--name"), std::string::npos);
    p = Parse({"--name", "Bo Lind"});
    EXPECT_EQ(profile.name, "Bo Lind");
    EXPECT_EQ(p.err, "");
    profile.name = before;
}

TEST(ParseFlags, PerfSwitchesTheStepTiming) {
    // The switch is global and could still be on from elsewhere. Clearing it first means the 1
    // below can only come from --perf, and clearing it at the end keeps the timing out of later
    // tests.
    Core::Costs::Get().on = 0;
    const Parsed p = Parse({"--perf"});
    EXPECT_EQ(p.launch.perf, 1);
    EXPECT_EQ(Core::Costs::Get().on, 1);
    Core::Costs::Get().on = 0;
}

} // namespace
