// The document writer: names always come out as valid JSON holding the right characters, numbers in
// their fixed forms, non-finite floats as null, and the three layouts byte for byte.
#include "tests/tools/tablesmith/Capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

using tablesmith::Out;
using tablesmith::Seq;
using tablesmith_test::Capture;

namespace {

std::string Escaped(std::string_view text) {
    std::string s;
    tablesmith::AppendText(s, text);
    return s;
}

TEST(Text, EscapesAndDecodesTheClassicCodePage) {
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

TEST(Text, EscapesFoundAtEveryPlaceOfALongName) {
    // Plain runs are copied a word at a time: each byte that needs more than a copy, put at every
    // offset of a name longer than two words, comes out escaped, its plain neighbours (bytes next to
    // the ones that need escaping) as they are.
    const std::string plain = " !#[]~\x7F" "0123456789abcdefghij";
    struct Case {
        char raw;
        std::string written;
    };
    const Case cases[] = {
        {'"', "\\\""}, {'\\', "\\\\"}, {'\x00', "\\u0000"}, {'\x1F', "\\u001f"},
        {'\x80', "\xE2\x82\xAC"}, {'\xE9', "\xC3\xA9"}, {'\xFF', "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        for (size_t at = 0; at <= plain.size(); ++at) {
            std::string raw = plain;
            raw.insert(at, 1, c.raw);
            const std::string expected = "\"" + plain.substr(0, at) + c.written + plain.substr(at) + "\"";
            EXPECT_EQ(Escaped(raw), expected) << c.written << " at " << at;
        }
    }
    EXPECT_EQ(Escaped(plain), "\"" + plain + "\"");
}

TEST(Text, EveryByteGivesValidJson) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const nlohmann::json parsed = nlohmann::json::parse(Escaped(all));
    const std::string back = parsed.get<std::string>();
    // The ASCII half comes back as it was; every byte above it becomes one code point.
    EXPECT_EQ(back.substr(0, 128), all.substr(0, 128));
    size_t codePoints = 0;
    for (const char c : back) codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(codePoints, 256u);
}

TEST(Numbers, FloatFormsAndNonFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string text = Capture([&](Out& out) {
        Seq list = Seq::Inline(out, '[');
        for (const float v : {1.25f, -0.5f, nan, inf, -inf}) {
            list.item();
            out.f3(v);
            list.item();
            out.f4(v);
            list.item();
            out.g(v);
        }
        list.item();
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

// The C library's own text of a float widened to double: the oracle of the float printers.
std::string Printf(const char* format, int decimals, float value) {
    char text[128];
    const int n = std::snprintf(text, sizeof text, format, decimals, static_cast<double>(value));
    return std::string(text, static_cast<size_t>(n));
}

std::string Fixed(float value, int decimals) {
    char text[tablesmith::kFloatRoom];
    return std::string(text, tablesmith::FixedText(text, value, decimals));
}

std::string General(float value) {
    char text[tablesmith::kFloatRoom];
    return std::string(text, tablesmith::GeneralText(text, value));
}

// The printers agree with printf on `value`: "%g" and "%.<d>f" for every d in `decimals`. Answers how
// many disagreed, each one reported.
int Disagreements(float value, std::initializer_list<int> decimals = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    int wrong = 0;
    for (const int d : decimals) {
        const std::string expected = Printf("%.*f", d, value);
        if (Fixed(value, d) != expected) {
            ADD_FAILURE() << std::hexfloat << value << " at " << d << " decimals: " << Fixed(value, d)
                          << ", printf " << expected;
            ++wrong;
        }
    }
    const std::string expected = Printf("%.*g", 6, value);
    if (General(value) != expected) {
        ADD_FAILURE() << std::hexfloat << value << " %g: " << General(value) << ", printf " << expected;
        ++wrong;
    }
    return wrong;
}

TEST(Numbers, FloatTextsAreThoseOfPrintf) {
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float least = std::numeric_limits<float>::min();
    // The forms themselves, so that the oracle can't hide a fault it shares.
    struct Case {
        float value;
        std::string f3, f4, g;
    };
    const Case cases[] = {
        {0.0f, "0.000", "0.0000", "0"},
        {-0.0f, "-0.000", "-0.0000", "-0"},
        {-0.0004f, "-0.000", "-0.0004", "-0.0004"},   // the sign stays on a value that rounds to zero
        {0.0625f, "0.062", "0.0625", "0.0625"},       // an exact tie goes to the even digit
        {0.1875f, "0.188", "0.1875", "0.1875"},
        {0.03125f, "0.031", "0.0312", "0.03125"},
        {2.5f, "2.500", "2.5000", "2.5"},
        {1e6f, "1000000.000", "1000000.0000", "1e+06"},
        {999999.5f, "999999.500", "999999.5000", "1e+06"},  // rounds up into the exponent form
        {123456.0f, "123456.000", "123456.0000", "123456"},
        {1234567.0f, "1234567.000", "1234567.0000", "1.23457e+06"},
        {0.0001f, "0.000", "0.0001", "0.0001"},
        {0.00001f, "0.000", "0.0000", "1e-05"},
        {1.5e-5f, "0.000", "0.0000", "1.5e-05"},
        {tiny, "0.000", "0.0000", "1.4013e-45"},
        {-max, "-340282346638528859811704183484516925440.000", "-340282346638528859811704183484516925440.0000",
         "-3.40282e+38"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fixed(c.value, 3), c.f3) << c.f3;
        EXPECT_EQ(Fixed(c.value, 4), c.f4) << c.f4;
        EXPECT_EQ(General(c.value), c.g) << c.g;
    }
    // Decimal counts beyond 0 to 9 are taken as the nearest of them.
    EXPECT_EQ(Fixed(2.5f, -3), "2");
    EXPECT_EQ(Fixed(0.1f, 12), "0.100000001");
    // Edges of the float range and of the integer path (10^18 / 10^d), ties at every decimal count,
    // and values whose decimal text sits just beside a rounding step.
    std::vector<float> edges = {tiny, least, std::nextafter(least, 0.0f), max, 0.5f, 1.5f, 0.05f, 0.005f,
                                0.0005f, 0.00005f, 9.9999995e-5f, 0.099999994f, 9.5f, 99.5f, 999.9995f,
                                16777216.0f, 16777215.0f, 4294967296.0f, 1e9f, 1e15f, 1e18f, 9.2233720e18f};
    for (int d = 0; d <= 9; ++d) {
        const float limit = static_cast<float>(1e18 / std::pow(10.0, d));
        edges.insert(edges.end(), {limit, std::nextafter(limit, 0.0f), std::nextafter(limit, max)});
    }
    for (int shift = 1; shift <= 24; ++shift)
        for (const int k : {1, 3, 5, 7, 12345})
            edges.push_back(std::ldexp(static_cast<float>(k), -shift));
    for (int e = -45; e <= 38; ++e) {
        const float power = std::pow(10.0f, static_cast<float>(e));
        if (power == 0.0f || !std::isfinite(power)) continue;
        edges.insert(edges.end(), {power, std::nextafter(power, 0.0f), std::nextafter(power, max)});
    }
    int wrong = 0;
    for (const float v : edges) wrong += Disagreements(v) + Disagreements(-v);
    EXPECT_EQ(wrong, 0);
}

TEST(Numbers, FloatTextsAreThoseOfPrintfOnDrawnValues) {
    // Deterministic draws of three kinds: any finite bit pattern, values of the scale rules files
    // hold (hundredths up to a million), and dyadic fractions, which are exact ties at some decimal;
    // each at the document's 3 and 4 decimals, one drawn decimal count and "%g". FM_FLOAT_DRAWS sets
    // the draws of each kind for a longer sweep (the default keeps the sanitizer run short).
    const char* asked = std::getenv("FM_FLOAT_DRAWS");
    const long draws = asked != nullptr ? std::atol(asked) : 50000;
    uint32_t x = 2463534242u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    int wrong = 0;
    for (long k = 0; k < draws && wrong < 20; ++k) {
        const int d = static_cast<int>(next() % 10);
        float bits = 0.0f;
        const uint32_t pattern = next();
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::isfinite(bits)) wrong += Disagreements(bits, {3, 4, d});
        const auto hundredths = static_cast<int32_t>(next() % 200000001u) - 100000000;
        wrong += Disagreements(static_cast<float>(hundredths) / 100.0f, {3, 4, d});
        const float dyadic = std::ldexp(static_cast<float>(next() % (1u << 24)), -static_cast<int>(next() % 40));
        wrong += Disagreements(next() % 2 == 0 ? dyadic : -dyadic, {3, 4, d});
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Numbers, TruncationIsDefinedForEveryFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::optional<int32_t> expected;
    };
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
    EXPECT_EQ(tablesmith::MillisecondsOf(-0.002f), -1);
    EXPECT_EQ(tablesmith::MillisecondsOf(1e9f), INT32_MAX);
    // Oracle: the same arithmetic written out in float.
    for (int k = 0; k < 2000; ++k) {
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
                  s.key(size_t{7});
                  out.u(4000000000u);
                  s.keyId(-3);
                  out.z(12);
                  s.close();
              }),
              "{\"7\": 4000000000, \"-3\": 12}");
}

TEST(Buffer, EverythingComesOutWholeAndInOrder) {
    // Pieces that fill the buffer exactly, cross its end, exceed it whole, and a name whose escaped
    // form alone is larger than the buffer; the expected text is built without the writer's buffer.
    const size_t size = Out::kBufferSize;
    const std::string big(3 * size + 17, 'x');
    const std::string controls(size / 6 + 1, '\x01');
    std::string expected;
    const std::string text = Capture([&](Out& out) {
        for (int k = 0; k < 20000; ++k) {
            out.i(-k);
            out.raw(' ');
            expected += std::to_string(-k) + ' ';
            if (k % 2999 == 0) {
                out.raw(big);
                expected += big;
            }
            if (k % 4999 == 0) {
                out.text(controls);
                tablesmith::AppendText(expected, controls);
            }
        }
        out.raw(std::string(size, 'y'));
        expected += std::string(size, 'y');
    });
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

TEST(Buffer, RefusedWritesAreReportedWithTheirReason) {
    struct Case {
        const char* what;
        size_t bytes;
        bool failedBeforeFinish;  // the buffer went to the file (and failed) before finish()
    };
    const Case cases[] = {
        {"less than the buffer", 100, false},
        {"several buffers", 5 * Out::kBufferSize, true},
    };
    for (const Case& c : cases) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        {
            Out out(full);
            out.raw(std::string(c.bytes, 'z'));
            EXPECT_EQ(out.failed(), c.failedBeforeFinish) << c.what;
            EXPECT_FALSE(out.finish()) << c.what;
            EXPECT_TRUE(out.failed()) << c.what;
            EXPECT_EQ(out.error(), ENOSPC) << c.what;
        }
        std::fclose(full);
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    {
        Out out(sink);
        out.raw(std::string(5 * Out::kBufferSize, 'z'));
        EXPECT_TRUE(out.finish());
        EXPECT_EQ(out.error(), 0);
    }
    std::fclose(sink);
}

} // namespace
