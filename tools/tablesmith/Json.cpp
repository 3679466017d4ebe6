#include "tools/tablesmith/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

namespace tablesmith {

namespace {

// Code points of the bytes 0x80 to 0x9F in code page 1252; the unassigned five keep their own value.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The longest text a name of `size` bytes escapes to: every byte as "\u00xx", and the quotes.
constexpr size_t EscapedRoom(size_t size) { return 6 * size + 2; }

// Writes the JSON form of the one byte `c` at `at` (at most six bytes); answers the end.
char* EscapeByte(char* at, char c) {
    static const char kHex[] = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
        *at++ = c;
    } else if (b < 0x20) {
        std::memcpy(at, "\\u00", 4);
        at[4] = kHex[b >> 4];
        at[5] = kHex[b & 0xF];
        at += 6;
    } else if (b < 0x80) {
        *at++ = '\\';
        *at++ = c;
    } else {
        const uint32_t cp = b < 0xA0 ? kHigh[b - 0x80] : b;
        if (cp < 0x800) {
            *at++ = static_cast<char>(0xC0 | (cp >> 6));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *at++ = static_cast<char>(0xE0 | (cp >> 12));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return at;
}

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether one of the eight bytes in `w` is more than copied: below 0x20, 0x80 and up, a quote or a
// backslash. The zero-byte tests may flag a byte beside one that matches, never miss one, and only
// the answer for the whole word is used.
bool NeedsEscape(uint64_t w) {
    const auto anyZero = [](uint64_t v) { return (v - kEachByte) & ~v & kHighBits; };
    const uint64_t control = (w - 0x20 * kEachByte) & ~w & kHighBits;
    return ((w & kHighBits) | control | anyZero(w ^ ('"' * kEachByte)) | anyZero(w ^ ('\\' * kEachByte))) != 0;
}

// Writes the JSON string of `text` at `at` (at most EscapedRoom(text.size()) bytes); answers the end.
// Names are mostly plain ASCII: eight bytes at a time are copied while none needs escaping.
char* Escape(char* at, std::string_view text) {
    *at++ = '"';
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from != end) {
        if (end - from >= 8) {
            uint64_t word;
            std::memcpy(&word, from, 8);
            if (!NeedsEscape(word)) {
                std::memcpy(at, from, 8);
                at += 8;
                from += 8;
                continue;
            }
        }
        const char* const stop = from + std::min<ptrdiff_t>(8, end - from);
        for (; from != stop; ++from) at = EscapeByte(at, *from);
    }
    *at++ = '"';
    return at;
}

constexpr double kScale[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr uint64_t kUnit[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// FixedText with its decimals known where it is compiled, so that the divisions by powers of ten
// become multiplications.
template <int Decimals> char* Fixed(char* at, float value) {
    // A float times 10^d is exact in double for d <= 9 (24 bits of mantissa times at most 21 bits of
    // 5^d), so rounding the product to an integer (ties to even, as printf does) rounds the decimal
    // text correctly. Products from 10^18 on leave this integer path; to_chars does those few exactly.
    const double scaled = std::fabs(static_cast<double>(value)) * kScale[Decimals];
    if (!(scaled < 1e18))
        return std::to_chars(at, at + kFloatRoom, static_cast<double>(value), std::chars_format::fixed, Decimals).ptr;
    uint64_t n = static_cast<uint64_t>(std::rint(scaled));
    if (std::signbit(value)) *at++ = '-';
    at = std::to_chars(at, at + 20, n / kUnit[Decimals]).ptr;
    if constexpr (Decimals == 0) return at;
    *at = '.';
    n %= kUnit[Decimals];
    for (int k = Decimals; k > 0; --k) {
        at[k] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return at + Decimals + 1;
}

} // namespace

void AppendText(std::string& into, std::string_view text) {
    const size_t start = into.size();
    into.resize(start + EscapedRoom(text.size()));
    char* end = Escape(into.data() + start, text);
    into.resize(static_cast<size_t>(end - into.data()));
}

char* FixedText(char* at, float value, int decimals) {
    switch (std::clamp(decimals, 0, 9)) {
    case 0: return Fixed<0>(at, value);
    case 1: return Fixed<1>(at, value);
    case 2: return Fixed<2>(at, value);
    case 3: return Fixed<3>(at, value);
    case 4: return Fixed<4>(at, value);
    case 5: return Fixed<5>(at, value);
    case 6: return Fixed<6>(at, value);
    case 7: return Fixed<7>(at, value);
    case 8: return Fixed<8>(at, value);
    default: return Fixed<9>(at, value);
    }
}

char* GeneralText(char* at, float value) {
    return std::to_chars(at, at + kFloatRoom, static_cast<double>(value), std::chars_format::general, 6).ptr;
}

std::optional<int32_t> TruncatedInt(float value) {
    if (std::isnan(value)) return std::nullopt;
    // Both bounds are exact in float; the cast is defined only strictly inside them.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> MillisecondsOf(float seconds) {
    const float ms = seconds * 1000.0f + 0.5f;
    return TruncatedInt(ms);
}

Out::Out(std::FILE* file)
    : file_(file), buffer_(new char[kBufferSize]), at_(buffer_.get()), end_(buffer_.get() + kBufferSize) {}

Out::~Out() { drain(); }

void Out::drain() {
    const size_t size = static_cast<size_t>(at_ - buffer_.get());
    at_ = buffer_.get();
    if (failed_ || size == 0) return;
    errno = 0;
    if (std::fwrite(buffer_.get(), 1, size, file_) != size) fail();
}

void Out::spill(std::string_view text) {
    while (!text.empty()) {
        if (at_ == end_) drain();
        const size_t part = std::min(text.size(), static_cast<size_t>(end_ - at_));
        std::memcpy(at_, text.data(), part);
        at_ += part;
        text.remove_prefix(part);
    }
}

void Out::fail() {
    if (failed_) return;
    failed_ = true;
    error_ = errno;
}

void Out::text(std::string_view text) {
    if (EscapedRoom(text.size()) <= kBufferSize) {
        commit(Escape(reserve(EscapedRoom(text.size())), text));
        return;
    }
    scratch_.clear();
    AppendText(scratch_, text);
    raw(scratch_);
}

void Out::f3(float value) {
    if (!std::isfinite(value)) return raw("null");
    commit(Fixed<3>(reserve(kFloatRoom), value));
}

void Out::f4(float value) {
    if (!std::isfinite(value)) return raw("null");
    commit(Fixed<4>(reserve(kFloatRoom), value));
}

void Out::g(float value) {
    if (!std::isfinite(value)) return raw("null");
    commit(GeneralText(reserve(kFloatRoom), value));
}

void Out::i(std::optional<int32_t> value) {
    if (value)
        i(*value);
    else
        raw("null");
}

bool Out::finish() {
    drain();
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) fail();
    return !failed_;
}

Seq::Seq(Out& out, char open, std::string_view first, std::string_view next, std::string_view end)
    : out_(out), first_(first), next_(next), end_(end), close_(open == '[' ? ']' : '}') {
    out_.raw(open);
}

Seq Seq::Inline(Out& out, char open) { return Seq(out, open, "", ", ", ""); }

Seq Seq::Block(Out& out, char open) {
    Seq seq(out, open, "    ", ",\n    ", "\n  ");
    out.raw('\n');
    return seq;
}

Seq Seq::LineLed(Out& out, char open, int indent) {
    // Separators and ends are views into this: a comma, a newline and up to 64 spaces.
    static constexpr std::string_view kLead =
        ",\n                                                                ";
    static_assert(kLead.size() == 2 + 64);
    const auto lead = static_cast<size_t>(std::clamp(indent, 0, 64));
    const size_t own = lead > 2 ? lead - 2 : 0;
    return Seq(out, open, kLead.substr(1, 1 + lead), kLead.substr(0, 2 + lead), kLead.substr(1, 1 + own));
}

void Seq::longKey(std::string_view name) {
    out_.raw('"');
    out_.raw(name);
    out_.raw("\": ");
}

void Seq::key(size_t index) {
    separate();
    char* at = out_.reserve(24);
    *at = '"';
    at = std::to_chars(at + 1, at + 21, index).ptr;
    std::memcpy(at, "\": ", 3);
    out_.commit(at + 3);
}

void Seq::keyId(int32_t id) {
    separate();
    char* at = out_.reserve(15);
    *at = '"';
    at = std::to_chars(at + 1, at + 12, id).ptr;
    std::memcpy(at, "\": ", 3);
    out_.commit(at + 3);
}

} // namespace tablesmith
