#include "scenario/file/Deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace Scenario {

namespace {

constexpr int32_t kWindow = 32768;
constexpr int32_t kFarthest = 32767;  // the format would allow 32768; we never reach it
constexpr int32_t kLongest = 258;
constexpr int32_t kGoodEnough = 128;  // a match this long ends the search and skips the look-ahead
constexpr int32_t kMostLinks = 255;

constexpr std::array<int32_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int32_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int32_t, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                   33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int32_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr uint32_t Reversed(uint32_t code, int bits) {
    uint32_t out = 0;
    for (int b = 0; b < bits; ++b) out |= (code >> b & 1u) << (bits - 1 - b);
    return out;
}

// A code put into the stream in one go: its bits (least significant first) and how many.
struct Code {
    uint32_t bits = 0;
    int32_t count = 0;
};

// The fixed literal/length code, handed over bit-reversed so that its most significant bit goes first.
constexpr Code FixedCode(int symbol) {
    if (symbol < 144) return {Reversed(0x30u + uint32_t(symbol), 8), 8};
    if (symbol < 256) return {Reversed(0x190u + uint32_t(symbol - 144), 9), 9};
    if (symbol < 280) return {Reversed(uint32_t(symbol - 256), 7), 7};
    return {Reversed(0xC0u + uint32_t(symbol - 280), 8), 8};
}

struct Tables {
    std::array<Code, 256> literal{};
    std::array<Code, kLongest + 1> length{};  // symbol and extra bits of lengths 3 to 258
    std::array<uint32_t, 30> distance{};      // the 5-bit distance codes, bit-reversed
    constexpr Tables() {
        for (int b = 0; b < 256; ++b) literal[size_t(b)] = FixedCode(b);
        for (uint32_t d = 0; d < 30; ++d) distance[d] = Reversed(d, 5);
        for (int32_t l = 3; l <= kLongest; ++l) {
            int k = 28;
            if (l < kLongest) {
                k = 27;
                while (kLengthBase[size_t(k)] > l) --k;
            }
            const Code symbol = FixedCode(257 + k);
            length[size_t(l)] = {symbol.bits | uint32_t(l - kLengthBase[size_t(k)]) << symbol.count,
                                 symbol.count + kLengthExtra[size_t(k)]};
        }
    }
};
constexpr Tables kTables;

// The largest code whose base is at most d (1 to 32767): codes pair up per power of two above 4.
inline Code DistanceCode(int32_t d) {
    const uint32_t x = uint32_t(d - 1);
    int code = int(x);
    if (x >= 4) {
        const int top = std::bit_width(x) - 1;
        code = 2 * top + int(x >> (top - 1) & 1u);
    }
    return {kTables.distance[size_t(code)] | uint32_t(d - kDistanceBase[size_t(code)]) << 5, 5 + kDistanceExtra[size_t(code)]};
}

// LSB-first bit packing. The accumulator is wider than one code needs, so whole words go out at once;
// the bytes are those of packing byte by byte. The buffer is left uninitialised and sized for the worst
// case (nine bits a byte: no match costs more than the literals it replaces by more than a bit in three),
// so pages are touched only as the stream reaches them and nothing is copied while it grows.
struct Bits {
    std::unique_ptr<uint8_t[]> out;
    size_t capacity;
    size_t used = 0;
    uint64_t held = 0;
    int32_t count = 0;

    explicit Bits(size_t n) : out(new uint8_t[n]), capacity(n) {}

    void Room() {
        if (used + 16 <= capacity) return;
        const size_t bigger = std::max(capacity * 2, used + 16);
        std::unique_ptr<uint8_t[]> grown(new uint8_t[bigger]);
        std::memcpy(grown.get(), out.get(), used);
        out = std::move(grown);
        capacity = bigger;
    }
    void Put(uint32_t value, int32_t bits) {
        held |= uint64_t(value) << count;
        count += bits;
        if (count >= 32) {
            Room();
            uint8_t* const bytes = out.get();
            for (int k = 0; k < 4; ++k) bytes[used++] = uint8_t(held >> (8 * k));
            held >>= 32;
            count -= 32;
        }
    }
    std::vector<uint8_t> Finish() {
        Room();
        while (count > 0) {
            out[used++] = uint8_t(held);
            held >>= 8;
            count -= 8;
        }
        return std::vector<uint8_t>(out.get(), out.get() + used);
    }
};

// Equal bytes of a and b from the start, at most max.
inline int32_t Common(const uint8_t* a, const uint8_t* b, int32_t max) {
    int32_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (k + 8 <= max) {
            uint64_t x, y;
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x != y) return k + std::countr_zero(x ^ y) / 8;
            k += 8;
        }
    }
    while (k < max && a[k] == b[k]) ++k;
    return k;
}

struct Match {
    int32_t length = 0;
    int32_t distance = 0;
};

class Compressor {
  public:
    Compressor(const uint8_t* data, int32_t n)
        : data_(data), n_(n), heads_(new int32_t[kWindow]), chain_(new int32_t[kWindow]) {
        std::fill_n(heads_.get(), kWindow, -1);
        std::fill_n(chain_.get(), kWindow, -1);
    }

    std::vector<uint8_t> Run() {
        Bits bits(size_t(n_) + size_t(n_) / 8 + 64);
        bits.Put(1, 1);  // the final block
        bits.Put(1, 2);  // fixed Huffman codes
        int32_t i = 0;
        while (i < n_) {
            if (i + 2 >= n_) {
                Literal(bits, i++);
                continue;
            }
            const int32_t h = Hash(i);
            const Match found = Search(i, h);
            if (found.length <= 2) {
                Literal(bits, i);
                Insert(i++, h);
                continue;
            }
            Insert(i, h);
            if (found.length < kGoodEnough && i + 3 < n_ && Search(i + 1, Hash(i + 1)).length > found.length) {
                Literal(bits, i++);
                continue;
            }
            const Code length = kTables.length[size_t(found.length)];
            bits.Put(length.bits, length.count);
            const Code distance = DistanceCode(found.distance);
            bits.Put(distance.bits, distance.count);
            const int32_t end = std::min(i + found.length, n_ - 2);
            for (int32_t q = i + 1; q < end; ++q) Insert(q, Hash(q));
            i += found.length;
        }
        bits.Put(0, 7);  // end of block
        return bits.Finish();
    }

  private:
    const uint8_t* data_;
    int32_t n_;
    std::unique_ptr<int32_t[]> heads_;
    std::unique_ptr<int32_t[]> chain_;
    // The same tables through plain pointers: the file may be compiled unoptimised, where each
    // unique_ptr index was a call and the searches took most of a scenario's writing.
    int32_t* const heads = heads_.get();
    int32_t* const chain = chain_.get();

    int32_t Hash(int32_t p) const {
        const uint32_t three = uint32_t(data_[p]) | uint32_t(data_[p + 1]) << 8 | uint32_t(data_[p + 2]) << 16;
        return int32_t((three * 2654435761u) >> 17);
    }
    void Insert(int32_t p, int32_t h) {
        chain[size_t(p & (kWindow - 1))] = heads[size_t(h)];
        heads[size_t(h)] = p;
    }
    void Literal(Bits& bits, int32_t p) const {
        const Code code = kTables.literal[data_[p]];
        bits.Put(code.bits, code.count);
    }

    // The longest earlier repeat of the bytes at p (hash h); among equal lengths the nearest. Repeats of
    // one or two bytes are never used, so candidates start at a length of 2 to beat: the longest one and
    // where the search stops are the same as when counting from 0.
    Match Search(int32_t p, int32_t h) const {
        const int32_t max = std::min(n_ - p, kLongest);
        int32_t c = heads[size_t(h)];
        if (c < 0 || p - c > kFarthest) return {};
        Match best{2, 0};
        const uint8_t* here = data_ + p;
        for (int32_t links = 0;;) {
            if (data_[c + best.length] == here[best.length]) {
                const int32_t length = Common(data_ + c, here, max);
                if (length > best.length) {
                    best = {length, p - c};
                    if (length >= kGoodEnough || length == max) break;
                }
            }
            const int32_t next = chain[size_t(c & (kWindow - 1))];
            // A later position in the slot means the chain was overwritten there.
            if (next >= c || next < 0 || ++links > kMostLinks || p - next > kFarthest) break;
            c = next;
        }
        return best.length > 2 ? best : Match{};
    }
};

} // namespace

std::vector<uint8_t> Deflate(const uint8_t* data, uint64_t size) {
    if (size >= uint64_t{1} << 31) throw std::length_error("Deflate takes fewer than 2^31 bytes");
    return Compressor(data, int32_t(size)).Run();
}

} // namespace Scenario
