// The body compressor: exact bytes for the small inputs whose streams can be worked out by hand, the
// literals and matches it chooses (read back by a fixed-code token reader of the test's own), and zlib's
// raw inflation giving back every kind of input.
#include "scenario/file/Deflate.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) { return Scenario::Deflate(in.data(), in.size()); }

// zlib's raw inflation; false unless the stream ends exactly at its last byte.
bool Inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t expected) {
    out.assign(expected + 1, 0);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(packed.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    const int code = inflate(&zs, Z_FINISH);
    const bool whole = code == Z_STREAM_END && zs.avail_in == 0;
    out.resize(out.size() - zs.avail_out);
    inflateEnd(&zs);
    return whole;
}

// One literal (distance 0, length 1, the byte in `literal`) or one match, with the input position.
struct Token {
    size_t at = 0;
    int literal = -1;
    int length = 0;
    int distance = 0;
};

// Reads back a stream of one final fixed-code block as tokens (RFC 1951, 3.2.6).
class TokenReader {
  public:
    explicit TokenReader(const std::vector<uint8_t>& s) : s_(s) {}

    bool Read(std::vector<Token>& tokens) {
        if (Bit() != 1 || Bits(2) != 1) return false;
        static const int kLengthBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int kDistanceBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        size_t at = 0;
        for (;;) {
            if (bit_ > s_.size() * 8) return false;
            const int symbol = Symbol();
            if (symbol < 0) return false;
            if (symbol < 256) {
                tokens.push_back({at++, symbol, 1, 0});
                continue;
            }
            if (symbol == 256) return bit_ <= s_.size() * 8 && (s_.size() * 8 - bit_) < 8;
            const int k = symbol - 257;
            if (k > 28) return false;
            const int extra = k == 28 ? 0 : (k < 8 ? 0 : (k - 4) / 4);
            const int length = kLengthBase[k] + Bits(extra);
            const int d = Huffman(5);
            if (d > 29) return false;
            const int distance = kDistanceBase[d] + Bits(d < 4 ? 0 : (d - 2) / 2);
            tokens.push_back({at, -1, length, distance});
            at += size_t(length);
        }
    }

  private:
    const std::vector<uint8_t>& s_;
    size_t bit_ = 0;
    int Bit() {
        const size_t byte = bit_ / 8;
        const int b = byte < s_.size() ? s_[byte] >> (bit_ % 8) & 1 : 0;
        ++bit_;
        return b;
    }
    int Bits(int n) {
        int v = 0;
        for (int k = 0; k < n; ++k) v |= Bit() << k;
        return v;
    }
    int Huffman(int n) {  // a code of n bits, most significant first
        int v = 0;
        for (int k = 0; k < n; ++k) v = v << 1 | Bit();
        return v;
    }
    int Symbol() {
        int code = Huffman(7);
        if (code <= 0x17) return 256 + code;
        code = code << 1 | Bit();
        if (code >= 0x30 && code <= 0xBF) return code - 0x30;
        if (code >= 0xC0 && code <= 0xC7) return 280 + code - 0xC0;
        code = code << 1 | Bit();
        if (code >= 0x190 && code <= 0x1FF) return 144 + code - 0x190;
        return -1;
    }
};

std::vector<Token> Tokens(const std::vector<uint8_t>& in) {
    std::vector<Token> tokens;
    EXPECT_TRUE(TokenReader(Deflate(in)).Read(tokens));
    return tokens;
}

TEST(ScenarioDeflate, SmallInputsGiveTheirExactStreams) {
    const struct {
        const char* input;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"", {0x03, 0x00}},
        {"a", {0x4B, 0x04, 0x00}},
        {"abc", {0x4B, 0x4C, 0x4A, 0x06, 0x00}},
        {"abcabcabc", {0x4B, 0x4C, 0x4A, 0x86, 0x20, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(Deflate(Bytes(c.input)), c.stream) << '"' << c.input << '"';
}

TEST(ScenarioDeflate, ChoosesTheLiteralsAndMatchesOfItsRules) {
    // A run: one literal, then the longest matches at distance 1; the last two bytes ride in a match.
    const auto run = Tokens(std::vector<uint8_t>(1000, 'z'));
    ASSERT_EQ(run.size(), 5u);
    EXPECT_EQ(run[0].literal, 'z');
    const int lengths[] = {258, 258, 258, 225};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(run[size_t(k) + 1].length, lengths[k]);
        EXPECT_EQ(run[size_t(k) + 1].distance, 1);
    }

    // The look-ahead: the match of 3 at the second "abc" gives way to the match of 5 one byte later.
    const auto lazy = Tokens(Bytes("bcdefXabcYabcdef"));
    ASSERT_EQ(lazy.size(), 12u);
    for (size_t k = 0; k < 11; ++k) EXPECT_EQ(lazy[k].literal, "bcdefXabcYa"[k]) << k;
    EXPECT_EQ(lazy[11].length, 5);
    EXPECT_EQ(lazy[11].distance, 11);

    // Bytes 144 and up cost nine bits, so a stream of them grows by an eighth and the block's ten bits.
    std::vector<uint8_t> high(112);
    for (size_t k = 0; k < high.size(); ++k) high[k] = uint8_t(255 - k);
    EXPECT_EQ(Deflate(high).size(), (112 * 9 + 10 + 7) / 8);
}

TEST(ScenarioDeflate, ReachesBackAtMost32767Bytes) {
    for (const size_t back : {size_t{32767}, size_t{32768}}) {
        std::mt19937 random(7);
        const std::string marker = "QWERTYUI";
        std::vector<uint8_t> in(marker.begin(), marker.end());
        while (in.size() < back) in.push_back(uint8_t('a' + random() % 26));
        in.insert(in.end(), marker.begin(), marker.end());
        const auto tokens = Tokens(in);
        const Token* at = nullptr;
        for (const auto& t : tokens)
            if (t.at == back) at = &t;
        ASSERT_NE(at, nullptr) << back;
        if (back == 32767) {
            EXPECT_EQ(at->length, 8);
            EXPECT_EQ(at->distance, 32767);
        } else {
            for (const auto& t : tokens)
                if (t.at >= back) {
                    EXPECT_EQ(t.literal, in[t.at]) << "position " << t.at;
                }
        }
    }
}

TEST(ScenarioDeflate, ZlibInflatesEveryKindOfInputBackExactly) {
    std::mt19937 random(69);
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<uint8_t> noise(1 << 20);
    for (auto& b : noise) b = uint8_t(random());
    inputs.push_back(noise);
    inputs.push_back(std::vector<uint8_t>(1 << 20, 0));
    std::string text;
    const char* const words[] = {"the ", "knight ", "rides ", "to ", "castle ", "gate ", "and ", "keep, "};
    while (text.size() < (1u << 20)) text += words[random() % 8];
    inputs.push_back(Bytes(text));
    // Long repeats with short changes and a window's worth of distance between them.
    std::vector<uint8_t> mixed;
    for (int k = 0; mixed.size() < 300000; ++k) {
        const size_t from = mixed.size() > 40000 ? mixed.size() - 32000 - size_t(k % 800) : 0;
        for (int j = 0; j < 400; ++j) mixed.push_back(mixed.size() > 40000 && j % 97 ? mixed[from + size_t(j)] : uint8_t(random()));
    }
    inputs.push_back(mixed);
    for (size_t n = 0; n < 40; ++n) inputs.push_back(std::vector<uint8_t>(noise.begin(), noise.begin() + ptrdiff_t(n)));

    for (const auto& in : inputs) {
        const auto packed = Deflate(in);
        std::vector<uint8_t> out;
        ASSERT_TRUE(Inflate(packed, out, in.size())) << in.size() << " bytes";
        ASSERT_EQ(out, in) << in.size() << " bytes";
        EXPECT_LE(packed.size(), in.size() + in.size() / 8 + 3) << in.size() << " bytes";
        EXPECT_EQ(Deflate(in), packed) << "the same input gave another stream";
    }
}

} // namespace
