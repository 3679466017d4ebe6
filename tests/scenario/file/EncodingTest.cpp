// The code page against Python's own cp1252 codec (run at test time), the float conversions against
// exact 128-bit integer arithmetic, and the cursor's reads at the end of its data.
#include "scenario/file/Bytes.h"
#include "scenario/file/Encoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using Scenario::Encoding::BitsFromFixed;
using Scenario::Encoding::Cp1252;
using Scenario::Encoding::FixedFromBits;
using Scenario::Encoding::Utf8;

// Python's decoding of each byte 0x01 to 0xFF as hex UTF-8, "-" where the codec has no character.
std::vector<std::string> PythonTable() {
    const char* script =
        "python3 -c \"import sys\n"
        "for b in range(1, 256):\n"
        "    try: print(bytes([b]).decode('cp1252').encode('utf-8').hex())\n"
        "    except UnicodeDecodeError: print('-')\"";
    std::vector<std::string> rows;
    FILE* pipe = popen(script, "r");
    if (!pipe) return rows;
    char line[64];
    while (fgets(line, sizeof line, pipe)) {
        std::string row(line);
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
        rows.push_back(row);
    }
    pclose(pipe);
    return rows;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (char c : bytes) out += digits[uint8_t(c) >> 4], out += digits[uint8_t(c) & 15];
    return out;
}

TEST(ScenarioEncoding, EveryByteAgreesWithPythonsCodePage) {
    const std::vector<std::string> python = PythonTable();
    ASSERT_EQ(python.size(), 255u) << "python3 with its cp1252 codec is needed";
    // The five bytes the code page leaves unassigned stand for the code point of their own value.
    const std::map<int, std::string> unassigned = {{0x81, "c281"}, {0x8D, "c28d"}, {0x8F, "c28f"}, {0x90, "c290"}, {0x9D, "c29d"}};
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, char(b));
        const std::string& want = python[size_t(b) - 1] == "-" ? unassigned.at(b) : python[size_t(b) - 1];
        EXPECT_EQ(Hex(Utf8(byte)), want) << "byte " << b;
        // And back: every byte's UTF-8 returns to the byte.
        EXPECT_EQ(Cp1252(Utf8(byte)), byte) << "byte " << b;
    }
    EXPECT_EQ(Utf8(std::string(1, '\0')), "");
}

TEST(ScenarioEncoding, TextEdgeCases) {
    const std::pair<std::string, std::string> utf8[] = {
        {std::string("A\0B", 3), "A"}, {std::string("\0A", 2), ""}, {"\x80", "\xE2\x82\xAC"},
        {"\xE9", "\xC3\xA9"}, {std::string("ab\0\0", 4), "ab"}, {"", ""},
    };
    for (const auto& [in, out] : utf8) EXPECT_EQ(Utf8(in), out) << Hex(in);
    const std::pair<std::string, std::string> cp[] = {
        {"\xE2\x82\xAC", "\x80"}, {"\xC2\x80", "?"}, {"\xE4\xB8\xAD", "?"}, {"\xC3", "\x03"},
        {std::string("A\0B", 3), std::string("A\0B", 3)}, {"\xF0\x9F\x98\x80", "?"}, {"\xC5\xB8", "\x9F"},
        {"\x80", "?"},  // a stray continuation byte is one byte of its own value
    };
    for (const auto& [in, out] : cp) EXPECT_EQ(Cp1252(in), out) << Hex(in);
}

using Int128 = __int128;

// value x 2^32 of a finite float, exactly: m x 2^k.
void Exact(uint32_t bits, Int128& m, int& k) {
    const int e = int(bits >> 23 & 0xFF);
    m = (bits & 0x7FFFFF) | (e ? 0x800000 : 0);
    k = (e ? e : 1) - 150 + 32;
    if (bits >> 31) m = -m;
}

// The fixed-point value FixedFromBits must give: value x 2^32 truncated toward zero, checked by the
// defining inequalities |raw| x 2^-k <= |m| < (|raw| + 1) x 2^-k rather than by a shift.
void CheckFromBits(uint32_t bits) {
    const int e = int(bits >> 23 & 0xFF);
    const int64_t raw = FixedFromBits(bits).raw;
    if (e == 0 || e == 255) {
        EXPECT_EQ(raw, 0) << std::hex << bits;
        return;
    }
    Int128 m;
    int k;
    Exact(bits, m, k);
    const Int128 magnitude = m < 0 ? -m : m;
    const Int128 got = raw < 0 ? -Int128(raw) : Int128(raw);
    if (raw != 0 && (raw < 0) != (m < 0)) ADD_FAILURE() << "sign of " << std::hex << bits;
    if (e >= 157) {
        EXPECT_EQ(got, Int128(0x3FFFFFFFFFFFFFFF)) << std::hex << bits;
    } else if (k >= 0) {
        EXPECT_TRUE(got == magnitude << k) << std::hex << bits;
    } else if (-k < 100) {
        const int s = -k;
        EXPECT_TRUE((got << s) <= magnitude && magnitude < ((got + 1) << s)) << std::hex << bits;
    } else {
        EXPECT_EQ(raw, 0) << std::hex << bits;
    }
}

// The float BitsFromFixed must give: the nearest float to raw / 2^32, ties to the even mantissa,
// checked on the exact distances to the float and its neighbours.
void CheckToBits(int64_t raw) {
    const uint32_t bits = BitsFromFixed(Core::Fixed32{raw});
    if (raw == 0) {
        EXPECT_EQ(bits, 0u);
        return;
    }
    // Every value at the scale 2^-40 (each float here has k >= -40).
    auto value = [](uint32_t b) {
        Int128 m;
        int k;
        Exact(b, m, k);
        return m << (k + 40);
    };
    const Int128 t = Int128(raw) << 40;
    auto distance = [&](uint32_t b) {
        const Int128 v = value(b);
        return v > t ? v - t : t - v;
    };
    // The float and its neighbours one mantissa step nearer to and further from zero.
    const Int128 here = distance(bits), further = distance(bits + 1), nearer = distance(bits - 1);
    EXPECT_TRUE(here <= further && here <= nearer) << raw;
    if (here == further || here == nearer) EXPECT_EQ(bits & 1, 0u) << "a tie goes to the even mantissa: " << raw;
    // The hardware's own conversion agrees (int64 to float rounds to nearest even, the scale is exact).
    EXPECT_EQ(bits, std::bit_cast<uint32_t>(std::ldexp(float(raw), -32))) << raw;
}

TEST(ScenarioEncoding, FloatBitsToFixedIsExactTruncation) {
    for (uint32_t e = 0; e < 256; ++e)  // every exponent, the mantissa's ends and middle, both signs
        for (uint32_t mantissa : {0u, 1u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu, 0x123457u})
            for (uint32_t sign : {0u, 1u}) CheckFromBits(sign << 31 | e << 23 | mantissa);
    std::mt19937 random(68);
    for (int i = 0; i < 200000; ++i) CheckFromBits(uint32_t(random()));
    const std::pair<float, int64_t> fixed[] = {
        {1.0f, int64_t{1} << 32}, {-1.5f, -(int64_t{3} << 31)}, {INFINITY, 0}, {0x1p30f, 0x3FFFFFFFFFFFFFFF},
        {0x1p-11f, int64_t{1} << 21}, {0x1p-34f, 0}, {-0.0f, 0}, {NAN, 0},
    };
    for (const auto& [f, raw] : fixed) EXPECT_EQ(FixedFromBits(std::bit_cast<uint32_t>(f)).raw, raw) << f;
}

TEST(ScenarioEncoding, FixedToFloatBitsRoundsToNearestEven) {
    for (int n = 0; n < 63; ++n)  // every highest bit, with the bits below it at their ends and a tie
        for (int64_t below : {int64_t{0}, int64_t{1}, (int64_t{1} << n) - 1, n > 24 ? int64_t{1} << (n - 24) : 0,
                              n > 24 ? (int64_t{3} << (n - 24)) : 0})
            for (int sign : {1, -1}) {
                const int64_t raw = (int64_t{1} << n) | (below & ((int64_t{1} << n) - 1));
                CheckToBits(sign * raw);
            }
    std::mt19937_64 random(68);
    for (int i = 0; i < 200000; ++i) {
        const int64_t raw = int64_t(random() >> (random() % 63));
        CheckToBits(i % 2 ? raw : -raw);
    }
    EXPECT_EQ(BitsFromFixed(Core::Fixed32{INT64_MIN}), std::bit_cast<uint32_t>(-0x1p31f));
    const int64_t two23 = int64_t{1} << 55;  // 2^23 as raw
    EXPECT_EQ(BitsFromFixed(Core::Fixed32{two23 + (int64_t{1} << 31)}), std::bit_cast<uint32_t>(0x1p23f));
    EXPECT_EQ(BitsFromFixed(Core::Fixed32{two23 + (int64_t{3} << 31)}), std::bit_cast<uint32_t>(0x1p23f + 2));
    EXPECT_EQ(BitsFromFixed(Core::Fixed32{two23 + (int64_t{3} << 30)}), std::bit_cast<uint32_t>(0x1p23f + 1));
    // Back and forth gives the same bits from 2^-9 up to (not including) 2^30.
    std::mt19937 floats(7);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t e = 118 + floats() % (157 - 118), bits = (floats() & 0x807FFFFFu) | e << 23;
        EXPECT_EQ(BitsFromFixed(FixedFromBits(bits)), bits) << std::hex << bits;
    }
}

TEST(ScenarioBytes, ReadsAtTheEndFailOnceWithTheFirstReason) {
    const uint8_t data[] = {1, 2, 3, 4, 5, 6};
    Scenario::Bytes in(data, sizeof data);
    EXPECT_EQ(in.U32(), 0x04030201u);
    EXPECT_EQ(in.U32(), 0u);  // two bytes before the end
    EXPECT_FALSE(in.ok);
    EXPECT_STREQ(in.why, "the file is cut short");
    EXPECT_EQ(in.pos, 4u);
    const std::string text = Scenario::Str32(in);
    EXPECT_EQ(text, "");
    EXPECT_STREQ(in.why, "the file is cut short");

    const uint8_t negative[] = {0, 0, 0, 0x80, 'a'};
    Scenario::Bytes n(negative, sizeof negative);
    uint8_t flag = 7;
    EXPECT_EQ(Scenario::Str32(n, &flag), "");
    EXPECT_STREQ(n.why, "a string of negative length");
    EXPECT_EQ(flag, 7);

    const uint8_t lone[] = {1, 0, 0};
    Scenario::Bytes s(lone, sizeof lone);
    EXPECT_EQ(Scenario::Str16(s, &flag), "");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(flag, 1);
}

TEST(ScenarioBytes, ListsAreBoundedAndFilledWithZerosPastTheEnd) {
    std::vector<uint8_t> data(400000, 0xFF);
    Scenario::Bytes whole(data.data(), data.size());
    EXPECT_EQ(Scenario::Ints(whole, 100000).size(), 100000u);
    EXPECT_TRUE(whole.ok);
    Scenario::Bytes over(data.data(), data.size());
    EXPECT_TRUE(Scenario::Ints(over, 100001).empty());
    EXPECT_STREQ(over.why, "an impossible list");
    Scenario::Bytes below(data.data(), data.size());
    EXPECT_TRUE(Scenario::Ints(below, -1).empty());
    EXPECT_STREQ(below.why, "an impossible list");
    const uint8_t six[] = {7, 0, 0, 0, 8, 0};
    Scenario::Bytes short_list(six, sizeof six);
    EXPECT_EQ(Scenario::Ints(short_list, 3), (std::vector<int32_t>{7, 0, 0}));
    EXPECT_STREQ(short_list.why, "the file is cut short");
}

} // namespace
