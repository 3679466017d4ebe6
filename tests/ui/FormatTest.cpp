// The formatter of string-table formats: data, so nothing in it may read what was not given.
#include "ui/Format.h"

#include <gtest/gtest.h>

namespace {

using Rendering::Format;

TEST(Format, ConversionsTakeTheArgumentsInOrderAndTheRestIsText) {
    struct Case { const char* format; const char* want; };
    const Case cases[] = {
        {"%d years", "7 years"},
        {"%s wins", "7 wins"},              // a number for %s prints as the number
        {"%d%%", "7%"},
        {"%d and %d", "7 and Ann"},
        {"%d %d %d", "7 Ann %d"},           // a surplus conversion stands as it is
        {"%x %n %5d %ld", "%x %n %5d %ld"}, // any other conversion too, and takes no argument
        {"100%", "100%"},                    // a trailing percent
        {"", ""},
        {"no conversion", "no conversion"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, {7, "Ann"}), c.want) << c.format;
    EXPECT_EQ(Format("%s: %d/%d", {"Ann", 12, int64_t{-3}}), "Ann: 12/-3");
    EXPECT_EQ(Format("%d", {}), "%d");
}

TEST(Format, TheLengthLimitNeverCutsACharacter) {
    EXPECT_EQ(Format("%d", {123456}, 3), "123");
    // "é" is two bytes: a cut inside it drops it whole.
    EXPECT_EQ(Format("ab\xC3\xA9", {}, 3), "ab");
    EXPECT_EQ(Format("ab\xC3\xA9", {}, 4), "ab\xC3\xA9");
    EXPECT_EQ(Format("%s", {"\xE2\x82\xAC\xE2\x82\xAC"}, 5), "\xE2\x82\xAC");
}

} // namespace
