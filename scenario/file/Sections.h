// What the reader's and the writer's sources share (not for callers outside scenario/file).
#pragma once

#include "scenario/file/Bytes.h"
#include "scenario/file/Model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Scenario {

// The memory the trigger records of one file may take. The body's cap alone would still let tiny
// records (an effect of no fields is 16 bytes in the file, about 200 in memory) grow past gigabytes.
inline constexpr uint64_t kMostTriggerMemory = uint64_t{1} << 30;
inline constexpr const char* kTooMuchMemory = "the triggers take more memory than a scenario may";

// The nearest whole number, halves away from zero; NaN gives 0, the ends of the range saturate.
int32_t RoundHalfAway(double v);

// Read with another bound on the trigger records' memory (Read passes kMostTriggerMemory).
bool ReadBounded(const std::vector<uint8_t>& bytes, File& out, std::string* reason, uint64_t trigger_memory);

// The trigger section and the tail after it, to the end of the body. False with the cursor failed.
bool ReadTriggers(Bytes& in, File& file, int32_t number, uint64_t& budget);

// The garrison written for a holder whose id is 0. A "1.18" file stores "held by nobody" as 0, so the
// holder 0 that "1.21" and "1.22" files can name needs a value of its own; no object id reaches 2^31.
inline constexpr uint32_t kHolderZero = 0x80000000u;

// What the reader would refuse to inflate is not written either.
inline constexpr const char* kBodyTooLarge = "a scenario body larger than 256 MiB";

// The writer's byte sink: little-endian appends, and one sticky failure with the first reason.
struct Out {
    std::string bytes;
    const char* why = nullptr;

    bool Ok() const { return why == nullptr; }
    void Fail(const char* reason) {
        if (!why) why = reason;
    }
    void U8(uint32_t v) { bytes += char(v & 0xFF); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v) { U32(uint32_t(v)), U32(uint32_t(v >> 32)); }
    void Raw(std::string_view run) { bytes.append(run); }
    // run cut to, or padded with zero bytes to, exactly n bytes
    void Fixed(std::string_view run, size_t n) {
        bytes.append(run.substr(0, n));
        if (run.size() < n) bytes.append(n - run.size(), '\0');
    }
};

// A u16 count and the bytes; a run longer than 65535 bytes fails.
void Str16(Out& out, std::string_view run);
// A u32 count and the bytes; a run of 2^31 bytes or more fails (the reader takes that count as negative).
void Str32(Out& out, std::string_view run);
// Encoding::Cp1252 of a UTF-8 text, then Str16; no terminator.
void Bare16(Out& out, const std::string& text);
// A text as the file stores it: Cp1252 and one zero byte; an empty text gives no bytes, or one zero byte
// when bare_nul is set.
std::string Stored(const std::string& text, bool bare_nul);

// The trigger section and everything after it, to the end of the body.
void WriteTriggers(Out& out, const File& file);
// Exactly n i32: the list when it holds n, else 0, 1, ..., n - 1.
void Order(Out& out, const std::vector<int32_t>& list, uint32_t n);

} // namespace Scenario
