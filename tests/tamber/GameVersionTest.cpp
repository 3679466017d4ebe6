/*
 * Checks how version texts become version numbers, which game family a number belongs to and what
 * each version is called. Parsing problems show only as version 0 plus a message, so the tests
 * capture the output streams along with the result. Numbers outside the known range are also
 * passed in, to pin how they are handled.
 */
#include "deps/tamberutils/src/core/GameVersion.h"

#include <gtest/gtest.h>

#include <set>

using tamber::Game;
using tamber::GameVersion;

namespace {

TEST(GameVersions, VersionTextsNameTheirDialects) {
    struct Case { const char* text; int version; const char* err; const char* out; };
    // A malformed text is reported on stderr, a well-formed but unknown one on stdout. The major
    // digit is printed as its distance from '0', so 'X' gives 88 - 48 = 40 and '!' gives 33 - 48 =
    // -15. Numbers are not contiguous: 5.7 is 20 but 5.8 is 24.
    const Case cases[] = {
        {"VER 3.9", 9, "", ""},
        {"VER 4.0", 10, "", ""},
        {"VER 4.5", 15, "", ""},
        {"VER 5.7", 20, "", ""},
        {"VER 5.8", 24, "", ""},
        {"VER 5.9", 25, "", ""},
        {"VER 6.0", 26, "", ""},
        {"VER 6.1", 27, "", ""},
        {"VER 6.9", 35, "", ""},
        {"VER 7.0", 36, "", ""},
        {"VER 7.4", 40, "", ""},
        {"VER 7.5", 0, "", "Unknown game version VER 7.5\n"},
        {"VER 3.8", 0, "", "Unknown game version VER 3.8\n"},
        {"VER 5.6", 0, "", "Unknown game version VER 5.6\n"},
        {"VER 4.6", 0, "", "Unknown game version VER 4.6\n"},
        {"VER 5.70", 0, "Invalid length of version, 8 vs expected 7\n", ""},
        {"VER 57", 0, "Invalid length of version, 6 vs expected 7\n", ""},
        {"VER X.7", 0, "Invalid major version '40' (X) in name VER X.7\n", ""},
        {"VER !.7", 0, "Invalid major version '-15' (!) in name VER !.7\n", ""},
        {"VER 5.a", 0, "Invalid minor version in name VER 5.a\n", ""},
        {"abcd6_1", 27, "", ""}, // only positions 4 and 6 matter
    };
    for (const Case& c : cases) {
        // GoogleTest allows one capture per stream at a time, so both must be collected before the
        // next case starts.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const GameVersion got = tamber::gameVersionFromString(c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tamber::versionNumber(got), c.version) << c.text;
        EXPECT_EQ(err, c.err) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(GameVersions, NoTextNamesTheClassicDialect) {
    std::string text = "VER 0.0";
    // Tries all 100 digit pairs from 0.0 to 9.9.
    for (char ma = '0'; ma <= '9'; ++ma)
        for (char mi = '0'; mi <= '9'; ++mi) {
            text[4] = ma;
            text[6] = mi;
            testing::internal::CaptureStdout();
            EXPECT_NE(tamber::gameVersionFromString(text), GameVersion::Classic) << text;
            // Fetching the text ends the capture, which the next pass needs; the messages
            // themselves are dropped.
            testing::internal::GetCapturedStdout();
        }
}

TEST(GameVersions, FamiliesAndNames) {
    struct Case { int version; Game game; };
    // The pairs 7 and 8, 20 and 21, 40 and 41 sit on either side of each family border. Negative
    // numbers fall into the first family and large ones into the last.
    const Case families[] = {{-3, Game::FirstGame}, {0, Game::FirstGame}, {7, Game::FirstGame}, {8, Game::ClassicGame},
                             {20, Game::ClassicGame}, {21, Game::LaterGame}, {40, Game::LaterGame}, {41, Game::SpinOffGame},
                             {99, Game::SpinOffGame}};
    for (const Case& c : families)
        EXPECT_EQ(tamber::gameOf(static_cast<GameVersion>(c.version)), c.game) << c.version;

    EXPECT_EQ(tamber::versionName(static_cast<GameVersion>(-1)), "Invalid game version -1");
    EXPECT_EQ(tamber::versionName(static_cast<GameVersion>(43)), "Unknown game version 43");
    EXPECT_EQ(tamber::versionName(GameVersion::None), "None");
    EXPECT_EQ(tamber::versionName(GameVersion::Test), "Test");
    // A set drops duplicates, so two versions sharing a name would leave it smaller than the
    // number of versions.
    std::set<std::string> names;
    for (int v = 0; v <= tamber::kLastGameVersion; ++v) names.insert(tamber::versionName(static_cast<GameVersion>(v)));
    EXPECT_EQ(names.size(), size_t(tamber::kLastGameVersion + 1)) << "every dialect has its own name";
}

} // namespace
