// Reading style resources and snapping colours: no window, no archive.
#include "screens/kit/Theme.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Screens::ParseStyle;
using Screens::Style;

// SDL_Color is a C struct without an == of its own, so the four channels are compared one by one.
// Alpha counts too: a colour read from three numbers must come out with 255.
bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(Style, LinesOfEveryKey) {
    struct Case {
        // ParseStyle gets this as a C string, so a case's text ends at its first zero byte; zero
        // bytes inside the text are tried in the next test.
        const char* text;
        // A plain function pointer: the lambdas below convert to it because they capture nothing.
        void (*check)(const Style&);
    };
    const Case cases[] = {
        {"background1_files a b 50100\n", [](const Style& s) {
             // The id is the third word after the key; a and b are passed over.
             EXPECT_EQ(s.backgrounds[0], 50100);
             EXPECT_EQ(s.backgrounds[1], 50100) << "only the first background: used at every width";
             EXPECT_EQ(s.backgrounds[2], 50100);
         }},
        {"background1_files a b 7\nbackground2_files a b 8\nbackground3_files a b 9\n", [](const Style& s) {
             EXPECT_EQ(s.backgrounds, (std::array<int32_t, 3>{7, 8, 9}));
         }},
        {"background1_files a b 7\nbackground4_files a b 8\n", [](const Style& s) {
             EXPECT_EQ(s.backgrounds, (std::array<int32_t, 3>{7, 7, 7})) << "digit 4 names no slot";
         }},
        {"background1_files a b 7\nbackground2_files a b 0\n", [](const Style& s) {
             EXPECT_EQ(s.backgrounds[1], 7) << "id 0 leaves slot 1 to be filled from slot 0";
         }},
        {"background_files a b 7\nbackground1_file a b 7\n", [](const Style& s) {
             // The first key lacks the digit and the second the final s, so neither sets slot 0,
             // and there is no id to copy into the other slots.
             EXPECT_EQ(s.backgrounds[0], 0) << "too short, or no _files";
         }},
        {"shade_amount 40\n", [](const Style& s) { EXPECT_EQ(s.shade_amount, 50); }},
        {"shade_amount x 40\n", [](const Style& s) { EXPECT_EQ(s.shade_amount, 40); }},
        {"button_file x -5\n", [](const Style& s) { EXPECT_EQ(s.button_file, 0); }},
        {"button_file x 50700\n", [](const Style& s) { EXPECT_EQ(s.button_file, 50700); }},
        {"palette_file x -5\n", [](const Style& s) { EXPECT_EQ(s.palette_file, 50500); }},
        {"palette_file x 50521\ncursor_file x 51001\n", [](const Style& s) {
             EXPECT_EQ(s.palette_file, 50521);
             EXPECT_EQ(s.cursor_file, 51001);
         }},
        {"text_color1 10 20\n", [](const Style& s) { EXPECT_TRUE(Same(s.text_color1, {10, 20, 0, 255})); }},
        {"focus_color2 256 257 -1\n", [](const Style& s) { EXPECT_TRUE(Same(s.focus_color2, {0, 1, 255, 255})); }},
        {"state_color1 1 2 3\nstate_color1 4 5 6\n", [](const Style& s) {
             EXPECT_TRUE(Same(s.state_color1, {4, 5, 6, 255})) << "a later line overwrites";
         }},
        {"bevel_colors 1 2 3 4 5 6\nbackground_color 300\nbackground_position 1\n", [](const Style& s) {
             EXPECT_EQ(s.bevel_colors, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
             // The number is cut to a byte: 300 - 256 = 44.
             EXPECT_EQ(s.background_color, 44);
             EXPECT_EQ(s.background_position, 1);
         }},
        {"bevel_colors 1 2 x 4 5 6\n", [](const Style& s) {
             EXPECT_EQ(s.bevel_colors, (std::array<uint8_t, 6>{1, 2, 0, 0, 0, 0})) << "reading stops at the bad number";
         }},
        {"text_color1 99999999999999999999 5 5\nshade_amount x 99999999999\n", [](const Style& s) {
             // Twenty digits overflow even 64 bits. Reading stops there as it does at a word, so
             // the two 5s behind it do not become green and blue.
             EXPECT_TRUE(Same(s.text_color1, {0, 0, 0, 255})) << "an overflowing number is missing";
             // 99999999999 fits 64 bits but not 32: the default stays, rather than a wrapped
             // value.
             EXPECT_EQ(s.shade_amount, 50);
         }},
        {"Text_color1 1 2 3\n\n   \nunknown 5\n", [](const Style& s) {
             EXPECT_TRUE(Same(s.text_color1, Style{}.text_color1)) << "keys compare exactly";
         }},
        {"text_color2 9 9 9\r\nbevel_colors\t1\t2\t3\t4\t5\t6", [](const Style& s) {
             // The carriage return before the line feed does not spoil the last 9.
             EXPECT_TRUE(Same(s.text_color2, {9, 9, 9, 255}));
             EXPECT_EQ(s.bevel_colors[5], 6) << "the last line needs no line feed";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(ParseStyle(c.text));
    }
}

TEST(Style, EmptyAndBinaryTextGiveTheDefaults) {
    const Style d;
    // The length 28 is spelled out because a string built from the literal alone would end at its
    // first zero byte and be empty. The key inside it stands behind binary bytes and sets nothing.
    for (const std::string& text : {std::string(), std::string("\0\0\xff\xfe background1_files a b 5", 28),
                                    std::string(100000, '\n')}) {
        const Style s = ParseStyle(text);
        EXPECT_EQ(s.backgrounds, d.backgrounds);
        // Written as numbers, these expectations pin the default values themselves, which a
        // comparison with d would not.
        EXPECT_EQ(s.palette_file, 50500);
        EXPECT_EQ(s.shade_amount, 50);
        EXPECT_TRUE(Same(s.focus_color1, {202, 207, 1, 255}));
    }
}

TEST(Snap, NearestAndLowestOnATie) {
    HAL::Palette palette(8, HAL::PaletteColor{200, 200, 200});
    palette[3] = {10, 0, 0};
    palette[7] = {30, 0, 0};
    palette[5] = {100, 100, 100};
    // Red 20 is 10 away from both red 10 and red 30. The alpha of 7 is not kept: a palette colour
    // comes back with 255.
    EXPECT_TRUE(Same(Screens::Snap(palette, {20, 0, 0, 7}), {10, 0, 0, 255})) << "entries 3 and 7 tie: 3 wins";
    EXPECT_TRUE(Same(Screens::Snap(palette, {90, 95, 110, 255}), {100, 100, 100, 255}));
    // Here alpha passes through as well, 4 and not 255.
    EXPECT_TRUE(Same(Screens::Snap({}, {1, 2, 3, 4}), {1, 2, 3, 4})) << "no palette: the colour itself";
}

} // namespace
