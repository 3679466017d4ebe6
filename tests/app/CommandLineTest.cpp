// The command line as a script meets it: "--help" lists the launch code's own table and ends with 0; each
// bad value is said in one "[App] " line naming what the option takes; a run that cannot do what was asked
// ends with a status other than 0.
#include "../TempFolder.h"
#include "Program.h"

#include "app/Launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;

// Runs the program itself with a command line and judges its exit status, standard output and
// standard error. The first test holds the --help text against App::Options(), so an option
// missing from the list fails. The second gives bad values and damaged or missing files, and looks
// for the exact message and status. Games there end by themselves once their map image is written.
TEST(CommandLine, HelpListsEveryOptionOfTheTableAndEndsWithZero) {
    const Ran r = app_test::Run(kRun, "--help");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Usage: fieldmarch [options]\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "[ConfigManager]")) << "nothing is loaded for the list";
    ASSERT_GT(App::Options().size(), 60u);
    for (const App::OptionHelp& option : App::Options()) {
        // Rebuilds the start of the option's line as the list prints it. The space added in the
        // check below keeps a short name such as --map from being satisfied by --map-image.
        std::string head = std::string("  ") + option.name;
        if (option.takes[0]) head += std::string(" ") + option.takes;
        EXPECT_TRUE(Has(r.out, head + " ")) << head;
        EXPECT_TRUE(Has(r.out, option.does)) << option.name;
    }
    const Ran after_a_value = app_test::Run(kRun, "--map --help --map-image '" + fm_test::TestFile("m.bmp") + "'");
    EXPECT_FALSE(Has(after_a_value.out, "Usage:")) << "a value, however it looks, is the option's";
}

TEST(CommandLine, EachBadValueIsOneLineAndARunThatCannotBeMadeFails) {
    const std::string image = fm_test::TestFile("map.bmp");
    const std::string quick = " --map-image '" + image + "'";  // a game that writes its map and ends
    struct Case {
        const char* args;
        const char* line;  // on standard error; the whole line up to its end
        int status;
        int run;  // cases of one run share a process: bad values of different options in one game
    };
    const std::string missing = fm_test::TestFile("missing.gam");
    const Case cases[] = {
        {"--seed -5", "[App] --seed \"-5\": a seed is 0 to 4294967295; read as 0\n", 0, 1},
        {"--seed x", "[App] --seed \"x\": no number (a seed is 0 to 4294967295); read as 0\n", 0, 2},
        {"--seats 12", "[App] --seats \"12\": it takes 2 to 8 seats; read as 8\n", 0, 1},
        {"--seats 1", "[App] --seats \"1\": it takes 2 to 8 seats; read as 2\n", 0, 2},
        {"--size huge", "[App] --size \"huge\": no such map size (it takes tiny (120)", 0, 1},
        {"--bogus", "[App] unknown argument \"--bogus\"; skipped (--help lists the options)\n", 0, 2},
        {"--verify 0", "[App] --verify \"0\": it takes a number of ticks of at least 1; no check runs\n", 3, 3},
        {"--verify -5", "[App] --verify \"-5\": it takes a number of ticks of at least 1; no check runs\n", 3, 4},
        {"--slides nosuch", "[App] --slides nosuch: no such slide show (it takes intro", 1, 5},
    };
    // The upper limit must match the highest run number in the table, or the cases beyond it would
    // not be tried.
    for (int run = 1; run <= 5; ++run) {
        std::string args;
        bool game = true;
        for (const Case& c : cases) {
            if (c.run != run) continue;
            args += std::string(c.args) + " ";
            // Runs with --verify or --slides are not ordinary games, so they get --screenshot
            // instead of --map-image and are not expected to write a map.
            game = game && std::string(c.args).find("--verify") == std::string::npos &&
                   std::string(c.args).find("--slides") == std::string::npos;
        }
        SCOPED_TRACE(args);
        const Ran r = app_test::Run(kRun, args + (game ? quick : std::string(" --screenshot '") + image + "'"));
        for (const Case& c : cases) {
            if (c.run != run) continue;
            SCOPED_TRACE(c.args);
            // One process has one exit status, so cases that share a run must expect the same one.
            EXPECT_EQ(r.status, c.status) << r.err;
            const size_t at = r.err.find(c.line);
            EXPECT_NE(at, std::string::npos) << r.err;
            if (at != std::string::npos) {
                // Searching again from just after the first match proves that the message was not
                // repeated.
                EXPECT_EQ(r.err.find(c.line, at + 1), std::string::npos) << "one line";
            }
        }
        if (game) {
            EXPECT_TRUE(Has(r.out, "[App] Wrote map image ")) << "the bad values do not stop the game";
        }
    }
    const std::string damaged = fm_test::TestFile("damaged.scn");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the program opens it.
    std::ofstream(damaged, std::ios::binary) << "1.18 and then nothing a scenario holds";
    const Ran editor = app_test::Run(kRun, "--editor '" + damaged + "' --screenshot '" + image + "'");
    EXPECT_EQ(editor.status, 1) << editor.err;
    EXPECT_TRUE(Has(editor.err, "[Editor] " + damaged + ": ")) << editor.err;
    // The path was only named and no file was created there, so loading must fail on opening it.
    const Ran load = app_test::Run(kRun, "--load '" + missing + "' --screenshot '" + image + "'");
    EXPECT_EQ(load.status, 1) << load.err;
    EXPECT_TRUE(Has(load.err, "[App] The saved game could not be loaded (cannot open the file)\n")) << load.err;
}

} // namespace
