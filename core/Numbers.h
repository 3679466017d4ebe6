// Reading whole numbers out of texts (table keys, profile values), one way for every reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace Core {

// The leading decimal integer of a text, read as the C library's strtol reads one: C blanks, an
// optional sign, digits; the rest is ignored. False without digits. The value saturates at ±2^32, so
// callers tell an i32 from a number beyond it without overflow. `used`, when given, receives the number
// of bytes read up to the last digit, so a caller can tell a whole number from one with a tail.
inline bool LeadingInteger(std::string_view text, int64_t& value, size_t* used = nullptr) {
    constexpr int64_t kCap = int64_t{1} << 32;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(kCap, v * 10 + (text[i] - '0'));
    value = negative ? -v : v;
    if (used) *used = i;
    return true;
}

// The value clamped to the i32 range.
constexpr int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// True and the value clamped to i32 when the whole text is one integer (C blanks before it allowed,
// nothing after it); false for an empty text, a lone sign or any tail.
inline bool WholeInt32Clamped(std::string_view text, int32_t& out) {
    int64_t v = 0;
    size_t used = 0;
    if (!LeadingInteger(text, v, &used) || used != text.size()) return false;
    out = ClampToInt32(v);
    return true;
}

// True and the value when the text leads with an integer that fits an i32.
inline bool LeadingInt32(std::string_view text, int32_t& out) {
    int64_t v = 0;
    if (!LeadingInteger(text, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// What atoi answers, without its undefined overflow: the leading integer clamped to i32, 0 without one.
inline int32_t LeadingInt32OrZero(std::string_view text) {
    int64_t v = 0;
    if (!LeadingInteger(text, v)) return 0;
    return ClampToInt32(v);
}

} // namespace Core
