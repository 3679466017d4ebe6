/*
 * Converts text and numbers between the scenario file's forms and the game's. Both text directions
 * rest on the kHigh table: Utf8 indexes it by byte, Cp1252 searches it for a code point. The
 * number conversions work on bit patterns with integer arithmetic alone, so they do not depend on
 * a floating-point rounding mode.
 */
#include "scenario/file/Encoding.h"

namespace Scenario::Encoding {

namespace {

// Three bytes are enough, since the largest code point in kHigh is 0x2122; 0x20AC comes out as E2
// 82 AC.
void PutCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in) {
        const auto b = uint8_t(ch);
        if (b == 0) break;
        PutCodePoint(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::string Cp1252(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto lead = uint8_t(in[i]);
        size_t length = 1;
        uint32_t value = lead;
        if (lead >= 0xF0) length = 4, value = lead & 0x07;
        else if (lead >= 0xE0) length = 3, value = lead & 0x0F;
        else if (lead >= 0xC0) length = 2, value = lead & 0x1F;
        // A sequence cut off by the end of the text is decoded from the bytes present; i then
        // passes the end and stops the loop.
        for (size_t k = 1; k < length && i + k < in.size(); ++k) value = value << 6 | (uint8_t(in[i + k]) & 0x3F);
        i += length;
        if (value < 0x80 || (value >= 0xA0 && value <= 0xFF)) {
            out += char(value);
            continue;
        }
        char mapped = '?';
        for (size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == value) mapped = char(0x80 + k);
        out += mapped;
    }
    return out;
}

Core::Fixed32 FixedFromBits(uint32_t bits) {
    const int e = int(bits >> 23 & 0xFF);
    if (e == 0 || e == 255) return Core::Fixed32{0};
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int s = e - 118;  // value x 2^32 = m x 2^s
    uint64_t magnitude = 0;
    // At s = 39 the magnitude would reach 2^62, so it saturates. For 1.0, e is 127 and s is 9, and
    // 2^23 << 9 gives raw 2^32.
    if (s > 38) magnitude = 0x3FFFFFFFFFFFFFFFull;
    else if (s >= 0) magnitude = m << s;
    else if (s >= -24) magnitude = m >> -s;
    const auto raw = int64_t(magnitude);
    return Core::Fixed32{bits >> 31 ? -raw : raw};
}

uint32_t BitsFromFixed(Core::Fixed32 value) {
    if (value.raw == 0) return 0;
    // Negating this value below would overflow int64_t.
    if (value.raw == INT64_MIN) return 0xCF000000u;
    const uint32_t sign = value.raw < 0 ? 1u : 0u;
    uint64_t magnitude = value.raw < 0 ? uint64_t(-value.raw) : uint64_t(value.raw);
    const int n = 63 - __builtin_clzll(magnitude);
    // Bit n weighs 2^(n - 32) and the exponent bias is 127, hence 95: raw 2^32 has n = 32 and
    // exponent 127.
    uint32_t exponent = uint32_t(n + 95);
    uint32_t mantissa;
    if (n <= 23) {
        mantissa = uint32_t(magnitude << (23 - n)) & 0x7FFFFFu;
    } else {
        uint64_t keep = magnitude >> (n - 23);
        const uint64_t rest = magnitude & ((uint64_t{1} << (n - 23)) - 1);
        const uint64_t half = uint64_t{1} << (n - 24);
        // On a tie an odd keep goes up and an even one stays: magnitude 0x1000003 gives keep
        // 0x800001 and rest 1, which rounds to 0x800002.
        if (rest > half || (rest == half && (keep & 1))) ++keep;
        if (keep == 0x1000000) keep = 0x800000, ++exponent;  // the carry into the exponent
        mantissa = uint32_t(keep) & 0x7FFFFFu;
    }
    return sign << 31 | exponent << 23 | mantissa;
}

} // namespace Scenario::Encoding
