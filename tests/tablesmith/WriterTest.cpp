// The document writer: names always come out as valid JSON holding the right characters, numbers in
// their fixed forms, non-finite floats as null, and the three layouts byte for byte.
#include "tests/tablesmith/Capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using tablesmith::Out;
using tablesmith::Seq;
using tablesmith_test::Capture;

namespace {

// AppendText adds the surrounding quotes as well as the escaped text, so the result is a complete
// JSON string that a parser takes as it stands.
std::string Escaped(std::string_view text) {
    std::string s;
    tablesmith::AppendText(s, text);
    return s;
}

TEST(Text, EscapesAndDecodesTheClassicCodePage) {
    // The inputs are std::string rather than char pointers so that a case may hold a NUL: the
    // explicit length of 5 keeps that input whole, where a C string would stop after three
    // characters.
    struct Case {
        std::string raw;
        std::string written;  // exact bytes between the quotes
        std::string decoded;  // what a JSON reader makes of them (UTF-8)
    };
    const Case cases[] = {
        {"Knight", "Knight", "Knight"},
        {"a\tb\"c\xE9", "a\\u0009b\\\"c\xC3\xA9", "a\tb\"c\xC3\xA9"},
        {"back\\slash", "back\\\\slash", "back\\slash"},
        {std::string("nul\0x", 5), "nul\\u0000x", std::string("nul\0x", 5)},
        {"\x1F\x7F", "\\u001f\x7F", "\x1F\x7F"},
        {"\x80", "\xE2\x82\xAC", "\xE2\x82\xAC"},                 // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\x9F\xA0\xFF", "\xC5\xB8\xC2\xA0\xC3\xBF", "\xC5\xB8\xC2\xA0\xC3\xBF"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string json = Escaped(c.raw);
        EXPECT_EQ(json, "\"" + c.written + "\"") << c.written;
        EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), c.decoded) << c.written;
    }
}

TEST(Text, EveryByteGivesValidJson) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const nlohmann::json parsed = nlohmann::json::parse(Escaped(all));
    const std::string back = parsed.get<std::string>();
    // The ASCII half comes back as it was; every byte above it becomes one code point.
    EXPECT_EQ(back.substr(0, 128), all.substr(0, 128));
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 and leaving out 0x80
    // counts lead bytes alone: C3 A9 adds one, for C3, since A9 & 0xC0 is 0x80.
    size_t codePoints = 0;
    for (const char c : back) codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(codePoints, 256u);
}

TEST(Numbers, FloatFormsAndNonFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string text = Capture([&](Out& out) {
        Seq list = Seq::Inline(out, '[');
        // Five values in three forms make fifteen entries. JSON has no number for NaN or the
        // infinities, so nine of them are null.
        for (const float v : {1.25f, -0.5f, nan, inf, -inf}) {
            list.item();
            out.f3(v);
            list.item();
            out.f4(v);
            list.item();
            out.g(v);
        }
        list.item();
        // The g form switches to an exponent at a million, as printf's %g does with its six
        // digits, while 200 stays plain; JSON allows 1e+06.
        out.g(1e6f);
        list.item();
        out.g(200.0f);
        list.close();
    });
    EXPECT_EQ(text,
              "[1.250, 1.2500, 1.25, -0.500, -0.5000, -0.5, null, null, null, null, null, null, null, null, null, "
              "1e+06, 200]");
    EXPECT_TRUE(nlohmann::json::accept(text));
}

TEST(Numbers, TruncationIsDefinedForEveryFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::optional<int32_t> expected;
    };
    // Casting a NaN or a float outside the int32 range is undefined in C++, so the ends are pinned
    // down. Floats just below 2^31 lie 128 apart, so 2147483648 - 128 = 2147483520 is the last
    // that converts plainly; 2^31 itself already clamps, while -2^31 fits exactly.
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {2147483520.0f, 2147483520},    // the largest float below 2^31
        {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {-3e9f, INT32_MIN},
        {1e30f, INT32_MAX},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(tablesmith::TruncatedInt(c.value), c.expected) << c.value;
}

TEST(Numbers, MillisecondsRoundInSinglePrecision) {
    EXPECT_EQ(tablesmith::MillisecondsOf(0.0004f), 0);   // 0.4 + 0.5 truncates to 0
    EXPECT_EQ(tablesmith::MillisecondsOf(0.0005f), 1);
    EXPECT_EQ(tablesmith::MillisecondsOf(0.07f), 70);
    EXPECT_EQ(tablesmith::MillisecondsOf(-0.0012f), 0);  // -0.7 truncates toward zero
    // -2 + 0.5 = -1.5, which truncates toward zero to -1.
    EXPECT_EQ(tablesmith::MillisecondsOf(-0.002f), -1);
    EXPECT_EQ(tablesmith::MillisecondsOf(1e9f), INT32_MAX);
    // Oracle: the same arithmetic written out in float.
    for (int k = 0; k < 2000; ++k) {
        // The largest k gives about 0.634 s, or 634 ms, so the plain cast below stays in range and
        // is defined.
        const float s = static_cast<float>(k) * 0.000317f;
        const float ms = s * 1000.0f + 0.5f;
        EXPECT_EQ(tablesmith::MillisecondsOf(s), static_cast<int32_t>(ms)) << s;
    }
}

TEST(Layout, InlineBlockAndLineLed) {
    const auto entries = [](Seq seq, int n) {
        for (int k = 0; k < n; ++k) seq.i(k == 0 ? "a" : "b", k);
        seq.close();
    };
    struct Case {
        std::function<Seq(Out&)> open;
        int entries;
        std::string expected;
    };
    // An empty Block keeps a blank line before its bracket, an empty LineLed does not. The number
    // given to LineLed is the entries' indent, and the closing bracket sits two columns less: 4
    // gives 2, 6 gives 4.
    const Case cases[] = {
        {[](Out& o) { return Seq::Inline(o, '{'); }, 0, "{}"},
        {[](Out& o) { return Seq::Inline(o, '{'); }, 2, "{\"a\": 0, \"b\": 1}"},
        {[](Out& o) { return Seq::Block(o, '{'); }, 0, "{\n\n  }"},
        {[](Out& o) { return Seq::Block(o, '{'); }, 2, "{\n    \"a\": 0,\n    \"b\": 1\n  }"},
        {[](Out& o) { return Seq::LineLed(o, '{', 4); }, 0, "{\n  }"},
        {[](Out& o) { return Seq::LineLed(o, '{', 4); }, 2, "{\n    \"a\": 0,\n    \"b\": 1\n  }"},
        {[](Out& o) { return Seq::LineLed(o, '[', 6); }, 1, "[\n      \"a\": 0\n    ]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Capture([&](Out& out) { entries(c.open(out), c.entries); }), c.expected);
    }
    EXPECT_EQ(Capture([](Out& out) {
                  Seq s = Seq::Inline(out, '{');
                  // Keys may be given as numbers but come out quoted, as JSON requires. key writes
                  // the name alone and the value follows through out. 4000000000 is above
                  // INT32_MAX, so a signed form could not hold it.
                  s.key(size_t{7});
                  out.u(4000000000u);
                  s.keyId(-3);
                  out.z(12);
                  s.close();
              }),
              "{\"7\": 4000000000, \"-3\": 12}");
}

} // namespace
