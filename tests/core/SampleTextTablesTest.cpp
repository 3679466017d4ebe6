/*
 * Checks the shipped texts and hotkeys against the numbers that lookups rely on. The fixture loads
 * both files afresh before each case, and a failed load ends the case with the reader's own
 * reason. One case reads texts at fixed ids and in blocks whose length is itself stored as a text.
 * The other finds hotkeys by group and item and follows each row's caption id back into the texts.
 */
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shipped sample data: the texts and shortcuts that the interface and the checks look up by number.
struct SampleTextTables : ::testing::Test {
    Core::Strings::Table texts;
    std::vector<Core::Hotkeys::Entry> hotkeys;
    void SetUp() override {
        const std::string dir = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
        std::string reason;
        ASSERT_TRUE(Core::Strings::LoadFile(texts, dir + "strings.json", &reason)) << reason;
        ASSERT_TRUE(Core::Hotkeys::LoadFile(hotkeys, dir + "hotkeys.json", &reason)) << reason;
    }
    const Core::Hotkeys::Entry* First(int group, int item) const {
        // Rows are searched in file order, so the first of several with the same group and item
        // wins; the pointer refers into hotkeys and is null when none matches.
        for (const Core::Hotkeys::Entry& e : hotkeys)
            if (e.group == group && e.item == item) return &e;
        return nullptr;
    }
};

TEST_F(SampleTextTables, TextsThatOtherPartsReadByNumber) {
    EXPECT_EQ(texts[19732].find("%s") != std::string::npos, true);
    EXPECT_EQ(texts[22406], "201");
    EXPECT_EQ(texts[110], "Arial");
    EXPECT_EQ(texts[30000], "");
    // Entries stand three ids apart: f = 0 reads id 111 and f = 33 reads id 210. A missing or
    // non-numeric text throws here and fails the case.
    for (int f = 0; f < 34; ++f) EXPECT_GT(std::stoi(texts.at(111 + 3 * f)), 0) << "font " << f;
    for (int civ = 0; civ <= 13; ++civ) {
        EXPECT_FALSE(texts[10230 + civ].empty()) << civ;
        // Each civ owns a block of 20 ids that opens with its count: for civ 2, id 4420 holds n
        // and the texts follow from 4421 to 4420 + n.
        const int n = std::stoi(texts.at(4380 + 20 * civ));
        ASSERT_GT(n, 0);
        for (int k = 1; k <= n; ++k) EXPECT_FALSE(texts[4380 + 20 * civ + k].empty()) << civ << " " << k;
    }
    for (int id : {3001, 3035, 3100, 3934, 4905, 4941, 41015, 41061, 41113, 9004, 10807, 34928, 34935, 35928,
                   44706, 44707, 44722, 47018, 9500, 31112, 20101, 42391, 10621, 10650, 30764})
        EXPECT_FALSE(texts[id].empty()) << id;
}

TEST_F(SampleTextTables, HotkeysTheChecksExpect) {
    struct Case { int group, item; const char* letter; int key; };
    // Letter keys carry their upper-case character code, so "C" goes with 67.
    const Case cases[] = {
        {0, 10, "C", 'C'}, {0, 9, "E", 'E'}, {0, 6, "L", 'L'}, {0, 13, "I", 'I'},
        {0, 8, "U", 'U'}, {0, 7, "P", 'P'}, {0, 11, "G", 'G'}, {0, 0, "B", 'B'}, {0, 12, "Del", 46},
    };
    for (const Case& c : cases) {
        const Core::Hotkeys::Entry* e = First(c.group, c.item);
        ASSERT_NE(e, nullptr) << c.group << "," << c.item;
        EXPECT_EQ(e->letter, c.letter);
        EXPECT_EQ(e->key, c.key);
    }
    bool house = false;
    for (const Core::Hotkeys::Entry& e : hotkeys) {
        EXPECT_TRUE(texts.count(e.string)) << "hotkey " << e.group << "," << e.item << " has no caption";
        // A later row with the same caption overwrites the result, so the last one decides; with
        // no such row house stays false and the case fails.
        if (e.group == 3 && texts[e.string] == "Build House") house = e.letter == "E";
    }
    EXPECT_TRUE(house);
    // The range must have no gaps: all 43 items from 20 to 62 need a row.
    for (int item = 20; item <= 62; ++item) EXPECT_NE(First(1, item), nullptr) << item;
    for (int item = 1; item <= 11; ++item) EXPECT_NE(First(12, item), nullptr) << item;
    for (int group : {4, 5, 6, 7, 8, 9, 10, 11, 13}) EXPECT_NE(First(group, 1), nullptr) << group;
    EXPECT_NE(First(4, 6), nullptr);
    EXPECT_NE(First(4, 7), nullptr);
}

} // namespace
