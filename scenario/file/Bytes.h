// Scenario::Bytes — the read cursor every value of a scenario file is taken through, and the bounded
// raw-deflate inflation that feeds it in pieces.
//
//   Bytes       little-endian reads checked against the end; one sticky failure flag and the first reason
//   Inflation   raw DEFLATE (no zlib or gzip wrapping) inflated piece by piece, never past kMostBody
//   Str16/Str32 a counted run converted by Encoding::Utf8, with the "stored run was not empty" flag
//   Ints        a list of i32 of a count the caller knows
//
// A cursor over a fixed span fails with "the file is cut short" at its end. A cursor fed by an Inflation
// keeps only a window of the body (what the section in hand still needs), so a body costs its records and
// one piece of memory, however large it inflates; a body longer than kMostBody fails with its own reason.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

// The largest inflated body read. Its sections' own limits still allow bodies of many gigabytes.
inline constexpr uint64_t kMostBody = uint64_t{256} << 20;
inline constexpr const char* kCutShort = "the file is cut short";
inline constexpr const char* kNoInflate = "the scenario's data does not inflate";
inline constexpr const char* kTooLarge = "the scenario's data inflates past 256 MiB";

struct Inflation {
    z_stream zs{};
    bool started = false;
    bool ended = false;   // the final block was met
    bool broken = false;  // corrupt or cut-off stream
    bool too_large = false;
    const uint8_t* in = nullptr;
    uint64_t in_left = 0;
    uint64_t produced = 0;  // bytes inflated so far

    Inflation(const uint8_t* data, uint64_t size);
    ~Inflation();
    Inflation(const Inflation&) = delete;
    Inflation& operator=(const Inflation&) = delete;

    // Appends at most `want` further bytes to out (fewer at the stream's end or a failure); the count.
    size_t More(std::vector<uint8_t>& out, size_t want);
    bool CanGo() const { return !ended && !broken && !too_large; }
};

struct Bytes {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;  // offset in data of the next byte
    bool ok = true;
    const char* why = nullptr;

    // Set for an inflated body: data is the window, base its offset in the body.
    Inflation* source = nullptr;
    std::vector<uint8_t>* window = nullptr;
    uint64_t base = 0;
    // When set, every byte taken is also appended here (the kept copies of blocks read field by field).
    std::string* tap = nullptr;

    Bytes() = default;
    Bytes(const uint8_t* d, uint64_t n) : data(d), size(n) {}

    // Sets the reason unless one is set; the cursor stays failed.
    void Fail(const char* reason);
    // True when w more bytes are there (inflating more when fed); otherwise fails.
    bool Need(uint64_t w);
    // The next w bytes (w at most one piece), or null after a failure.
    const uint8_t* Take(uint64_t w);
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64();
    // The next n bytes; empty on failure. Grows with what is there, never by what n promises.
    std::string Raw(uint64_t n);
    void Skip(uint64_t n);
    // Offset of the next byte in the whole input.
    uint64_t Offset() const { return base + pos; }

  private:
    bool Refill(uint64_t w);
};

// Inflates data into out (appending), never past kMostBody. False with kNoInflate or kTooLarge.
bool InflateAll(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out, const char** why);

// A u16 count and that many bytes through Encoding::Utf8. The flag (when given) tells whether the count
// was above 0 and the bytes were there.
std::string Str16(Bytes& cursor, uint8_t* stored = nullptr);
// As Str16 with a u32 count; a count of 2^31 or more fails with "a string of negative length" and leaves
// the flag as it was.
std::string Str32(Bytes& cursor, uint8_t* stored = nullptr);
// count i32 values; a count above 100000 or below 0 fails with "an impossible list". Entries past the end
// of the data are 0.
std::vector<int32_t> Ints(Bytes& cursor, int64_t count);

} // namespace Scenario
