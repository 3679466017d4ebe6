/*
 * Exercises palette text parsing, palette file loading and shading. The strict parser returns a
 * reason string and leaves the colours it read in the palette, while the file loader turns the
 * same reasons into stderr messages and a false result. The entry parser is lenient and skips
 * lines that hold no colour. Shading is checked against an exhaustive search over the base
 * palette.
 */
#include "platform/Palette.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The count is separate text, so it can disagree with the number of colour lines. Line i reads "i
// i+300 7", which puts green above 255 from the first line on.
std::string Jasc(const std::string& count, int lines) {
    std::string text = "JASC-PAL\r\n0100\r\n" + count + "\r\n";
    for (int i = 0; i < lines; ++i) text += std::to_string(i) + " " + std::to_string(i + 300) + " 7\r\n";
    return text;
}

TEST(JascPalette, CountsLinesAndReasons) {
    // An empty reason means success; colours is the size expected afterwards, on failure too.
    struct Case { const char* name; std::string text; size_t colours; const char* reason; };
    const Case cases[] = {
        {"a full palette", Jasc("256", 256), 256, ""},
        {"leading blanks and trailing text on the count", Jasc("  256 colours", 300), 256, ""},
        {"count 256, only 200 lines", Jasc("256", 200), 200, "only 200 colours"},
        {"one colour is no palette", Jasc("1", 5), 1, "only 1 colours"},
        {"a two-number line ends the reading", Jasc("256", 10) + "1 2\r\n4 5 6\r\n", 10, "only 10 colours"},
        {"count 0", Jasc("0", 3), 0, "no colours"},
        {"no number", Jasc("many", 3), 0, "no colour count"},
        {"count out of range", Jasc("99999999999999999999", 3), 0, "no colour count"},
        {"cut after the version", "JASC-PAL\n0100\n", 0, "no colour count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with three entries, so a case expecting 0 colours also proves that old contents
        // are dropped.
        HAL::Palette palette(3);
        EXPECT_EQ(HAL::ParseJascPalette(c.text, palette), c.reason);
        EXPECT_EQ(palette.size(), c.colours);
    }
    HAL::Palette palette;
    HAL::ParseJascPalette(Jasc("256", 256), palette);
    EXPECT_EQ(palette[5], (HAL::PaletteColor{5, (305 & 0xFF), 7}));
}

TEST(JascPalette, FileFailuresAreSaid) {
    const std::filesystem::path path = fm_test::TestFile("palette.pal");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string text = Jasc("256", 12);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    HAL::Palette palette;
    // One capture spans both loads, so the comparison below also fixes the order of the messages
    // and rules out extra output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HAL::LoadJascPalette(path.string(), palette));
    EXPECT_FALSE(HAL::LoadJascPalette(path.string() + ".none", palette));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[HAL] Palette " + path.string() + ": only 12 colours\n" +
                                                          "[HAL] Cannot open palette: " + path.string() + ".none\n");
    std::filesystem::remove(path);
}

TEST(PaletteEntry, SkipsLinesThatHoldNoColourUpToTheCount) {
    // The count of 3 limits colours, not lines: the text line is skipped, 257 becomes 1, and 10 11
    // 12 would be the fourth colour.
    const HAL::Palette p = HAL::ParsePaletteEntry("JASC-PAL\n0100\n3\n1 2 3\nnot a colour\n4 5 6\n257 8 9\n10 11 12\n");
    EXPECT_EQ(p, (HAL::Palette{{1, 2, 3}, {4, 5, 6}, {1, 8, 9}}));
    EXPECT_TRUE(HAL::ParsePaletteEntry("JASC-PAL\n0100\n").empty());
    EXPECT_TRUE(HAL::ParsePaletteEntry("a\nb\nnone\n1 2 3\n").empty());
}

TEST(ShadePalette, MatchesABruteForceNearestColour) {
    std::mt19937 random(5);
    HAL::Palette base(256);
    for (HAL::PaletteColor& c : base) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    base[9] = base[3];  // a tie: the first in base order wins
    for (int32_t darken : {0, 25, 60, 100}) {
        SCOPED_TRACE(darken);
        const HAL::Palette shaded = HAL::ShadePalette(base, darken);
        ASSERT_EQ(shaded.size(), base.size());
        for (size_t i = 0; i < base.size(); ++i) {
            // Integer division truncates: 255 darkened by 25 gives 255 * 75 / 100 = 191.
            const int tr = int(base[i].r * (100 - darken) / 100), tg = int(base[i].g * (100 - darken) / 100),
                      tb = int(base[i].b * (100 - darken) / 100);
            long best = -1;
            size_t at = 0;
            for (size_t j = 0; j < base.size(); ++j) {
                const long d = long(base[j].r - tr) * (base[j].r - tr) + long(base[j].g - tg) * (base[j].g - tg) +
                               long(base[j].b - tb) * (base[j].b - tb);
                // The strict comparison keeps the lowest index on equal distance; ShadePalette
                // must settle ties between different colours the same way.
                if (best < 0 || d < best) best = d, at = j;
            }
            EXPECT_EQ(shaded[i], base[at]) << i;
        }
    }
    // Darkening by nothing maps every colour to itself, or to an equal colour met earlier.
    const HAL::Palette same = HAL::ShadePalette(base, 0);
    for (size_t i = 0; i < base.size(); ++i) EXPECT_EQ(same[i], base[i]);
}

} // namespace
