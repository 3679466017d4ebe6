/*
 * Checks the setup record a game starts from, the settling of player colours, and the lookups that
 * turn a map index, tile count, command word or population figure into a setting. Most cases sit
 * in small tables with the input beside the wanted result, and each failure prints the case that
 * caused it. The setup tests work on whole GameSetup values, built by DefaultSetup or by hand,
 * then settled, copied or moved. The lookup tests keep no state between calls, so their rows can
 * be reordered or extended freely.
 */
#include "core/GameSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One occupied entry of a colour case: slot indexes players directly, and colour is the wish
// before settling, -1 when none is asked for.
struct Slot { int slot; bool computer; int colour; };

TEST(GameSetup, DefaultsAndDefaultSetup) {
    const Core::GameSetup s = Core::DefaultSetup();
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.map_script, "Arabia");
    EXPECT_EQ(s.map_tiles, 120);
    EXPECT_EQ(s.population_limit, 75);
    EXPECT_EQ(s.difficulty, 3);
    EXPECT_EQ(s.lock_teams, 1);
    EXPECT_EQ(s.campaign_index, -1);
    EXPECT_STREQ(s.town_centre_unit, "RTWC");
    EXPECT_STREQ(s.scout_unit, "SCOUT");
    EXPECT_STREQ(s.king_unit, "KINGX");
    EXPECT_STREQ(s.castle_unit, "CSTL");
    // Entries 0 to 2 are present with their own civilisations; from 3 on an entry is absent and
    // holds civilisation 1.
    const int civs[3] = {0, 4, 2};
    for (int i = 0; i < Core::kMaxPlayers; ++i) {
        const Core::PlayerSetup& p = s.players[static_cast<size_t>(i)];
        EXPECT_EQ(p.present, i < 3 ? 1 : 0) << i;
        EXPECT_EQ(p.civilisation, i < 3 ? civs[i] : 1) << i;
        EXPECT_EQ(p.colour, -1) << i;
        EXPECT_EQ(p.starting_age, -1) << i;
        EXPECT_EQ(p.computer, 0) << i;
    }
}

// Humans settle first: a colour from 0 to 7 stays even if taken, anything else becomes slot - 1.
// Computers then take the lowest colour no human or earlier computer holds. With humans in slots 1
// and 3 holding 0 and 2, the computer in slot 2 gets 1.
TEST(GameSetup, SettleColours) {
    struct Case { const char* what; std::vector<Slot> in; std::vector<int> want; };
    const Case cases[] = {
        {"two default humans", {{1, false, -1}, {2, false, -1}}, {0, 1}},
        {"humans by slot, then the computer takes the lowest free", {{1, false, -1}, {2, true, -1}, {3, false, -1}}, {0, 1, 2}},
        {"a human keeps a taken colour and the replacement may collide", {{1, false, -1}, {5, false, 0}}, {0, 0}},
        {"a computer's own colour is not kept", {{1, true, 3}}, {0}},
        {"an out-of-range human colour becomes slot - 1", {{4, false, 9}, {6, false, 7}}, {3, 7}},
        {"eight computers", {{1, true, 5}, {2, true, 5}, {3, true, 5}, {4, true, 5}, {5, true, 5}, {6, true, 5}, {7, true, 5}, {8, true, 5}},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"seven humans on one colour, the computer takes the first free", {{1, false, 2}, {2, false, 2}, {3, false, 2}, {4, false, 2}, {5, false, 2}, {6, false, 2}, {7, false, 2}, {8, true, -1}},
         {2, 2, 2, 2, 2, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        Core::GameSetup s;
        // Entry 0 is marked present on purpose: its colour must still be -1 afterwards, so
        // settling has to begin at slot 1.
        s.players[0].present = 1;
        s.players[0].colour = -1;
        for (const Slot& in : c.in) {
            Core::PlayerSetup& p = s.players[static_cast<size_t>(in.slot)];
            p.present = 1;
            p.computer = in.computer ? 1 : 0;
            p.colour = in.colour;
        }
        s.players[7].colour = s.players[7].present ? s.players[7].colour : 4;  // absent slots stay untouched
        Core::SettleColours(s);
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(s.players[static_cast<size_t>(c.in[i].slot)].colour, c.want[i]) << c.what << ", slot " << c.in[i].slot;
        EXPECT_EQ(s.players[0].colour, -1) << c.what;
        if (!s.players[7].present) {
            EXPECT_EQ(s.players[7].colour, 4) << c.what;
        }
    }
}

// The standard promises only a valid state for a moved-from string, so the emptiness asserted here
// is a rule of GameSetup itself. Plain numbers such as the seed keep their values in the source.
TEST(GameSetup, CopyEqualsAndMoveEmptiesTexts) {
    Core::GameSetup s = Core::DefaultSetup();
    s.players[1].name = "Ada of the long valley";
    s.scenario_path = "scenarios/first.scx";
    s.seed = 7;
    const Core::GameSetup copy = s;
    EXPECT_EQ(copy, s);
    // Compares the pointers, not the characters: a copy shares the unit code's text.
    EXPECT_EQ(copy.castle_unit, s.castle_unit);

    Core::GameSetup moved = std::move(s);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(s.map_script.empty());
    EXPECT_TRUE(s.players[1].name.empty());
    EXPECT_TRUE(s.scenario_path.empty());
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.players[1].civilisation, 4);

    Core::GameSetup assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy);
    EXPECT_TRUE(moved.map_script.empty());

    Core::GameSetup other = copy;
    // Must outlive the comparison below, since the setup stores only the pointer.
    const std::string castle = "CSTL";
    other.castle_unit = castle.c_str();  // another pointer to the same text still compares equal
    EXPECT_EQ(other, copy);
    other.difficulty = 0;
    EXPECT_NE(other, copy);
}

TEST(GameSetup, Tables) {
    EXPECT_EQ(Core::kMapScripts.size(), 15u);
    EXPECT_EQ(Core::MapScriptAt(0), "Arabia");
    EXPECT_EQ(Core::MapScriptAt(14), "Team Islands");
    EXPECT_EQ(Core::MapScriptAt(15), "");
    EXPECT_EQ(Core::MapScriptAt(-1), "");
    // Strictly rising order also rules out duplicate limits.
    for (size_t i = 1; i < Core::kPopulationLimits.size(); ++i)
        EXPECT_LT(Core::kPopulationLimits[i - 1], Core::kPopulationLimits[i]);
    ASSERT_NE(Core::MapSizeOf(200), nullptr);
    EXPECT_STREQ(Core::MapSizeOf(200)->define, "LARGE_MAP");
    EXPECT_STREQ(Core::MapSizeOf(220)->name, "large");
    EXPECT_EQ(Core::MapSizeOf(240)->years, 400);
    // One tile more than the default 120 finds no entry, so sizes are matched exactly and not
    // rounded.
    EXPECT_EQ(Core::MapSizeOf(121), nullptr);
}

// One word is offered to every lookup, and a lookup that doesn't know it returns its default: 0
// for resources, reveal and age, 3 for difficulty. Matching is by whole word and case, so
// "hardest" gives 0 and not the 1 of "hard", and "High" changes nothing.
TEST(GameSetup, CommandLineWords) {
    struct Case { const char* word; int resources; int reveal; int age; int difficulty; };
    const Case cases[] = {
        {"low", 1, 0, 0, 3},      {"medium", 2, 0, 0, 3},  {"high", 3, 0, 0, 3},
        {"explored", 0, 1, 0, 3}, {"all", 0, 2, 0, 3},     {"feudal", 0, 0, 1, 3},
        {"castle", 0, 0, 2, 3},   {"imperial", 0, 0, 3, 3}, {"hardest", 0, 0, 0, 0},
        {"hard", 0, 0, 0, 1},     {"moderate", 0, 0, 0, 2}, {"easiest", 0, 0, 0, 4},
        {"", 0, 0, 0, 3},         {"High", 0, 0, 0, 3},     {"standard", 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Core::StartingResourcesFromWord(c.word, false), c.resources) << c.word;
        // With the flag set the result is 4 whatever the word says.
        EXPECT_EQ(Core::StartingResourcesFromWord(c.word, true), 4) << c.word;
        EXPECT_EQ(static_cast<int>(Core::RevealFromWord(c.word)), c.reveal) << c.word;
        EXPECT_EQ(Core::StartingAgeFromWord(c.word), c.age) << c.word;
        EXPECT_EQ(Core::DifficultyFromWord(c.word), c.difficulty) << c.word;
    }
    struct Pop { int64_t count; int limit; };
    // Counts round down to a listed limit and are held between 25 and 1000: 599 gives 500 although
    // 600 is nearer, and -3 gives 25.
    const Pop pops[] = {{80, 75}, {10, 25}, {5000, 1000}, {25, 25}, {-3, 25}, {599, 500}, {600, 600}, {1000, 1000}};
    for (const Pop& p : pops) EXPECT_EQ(Core::PopulationLimitFor(p.count), p.limit) << p.count;
}

} // namespace
