#include "tools/tablesmith/Json.h"

#include <cmath>

namespace tablesmith {

namespace {

// Code points of the bytes 0x80 to 0x9F in code page 1252; the unassigned five keep their own value.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& into, uint32_t cp) {
    if (cp < 0x800) {
        into += static_cast<char>(0xC0 | (cp >> 6));
        into += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        into += static_cast<char>(0xE0 | (cp >> 12));
        into += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

void AppendText(std::string& into, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    into += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
            into += "\\u00";
            into += kHex[b >> 4];
            into += kHex[b & 0xF];
        } else if (b == '"' || b == '\\') {
            into += '\\';
            into += c;
        } else if (b < 0x80) {
            into += c;
        } else {
            AppendUtf8(into, b < 0xA0 ? kHigh[b - 0x80] : b);
        }
    }
    into += '"';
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

void Out::text(std::string_view text) {
    scratch_.clear();
    AppendText(scratch_, text);
    std::fwrite(scratch_.data(), 1, scratch_.size(), file_);
}

void Out::number(const char* format, float value) {
    if (!std::isfinite(value)) {
        raw("null");
        return;
    }
    std::fprintf(file_, format, static_cast<double>(value));
}

void Out::f3(float value) { number("%.3f", value); }
void Out::f4(float value) { number("%.4f", value); }
void Out::g(float value) { number("%g", value); }

void Out::i(std::optional<int32_t> value) {
    if (value)
        i(*value);
    else
        raw("null");
}

bool Out::finish() {
    const bool flushed = std::fflush(file_) == 0;
    return flushed && !failed();
}

Seq::Seq(Out& out, const char* open, std::string first, std::string next, std::string end)
    : out_(out), first_(std::move(first)), next_(std::move(next)), end_(std::move(end)) {
    out_.raw(open);
}

Seq Seq::Inline(Out& out, char open) {
    return Seq(out, open == '[' ? "[" : "{", "", ", ", open == '[' ? "]" : "}");
}

Seq Seq::Block(Out& out, char open) {
    return Seq(out, open == '[' ? "[\n" : "{\n", "    ", ",\n    ", open == '[' ? "\n  ]" : "\n  }");
}

Seq Seq::LineLed(Out& out, char open, int indent) {
    const std::string lead(static_cast<size_t>(indent), ' ');
    const std::string own(static_cast<size_t>(indent > 2 ? indent - 2 : 0), ' ');
    return Seq(out, open == '[' ? "[" : "{", "\n" + lead, ",\n" + lead, "\n" + own + (open == '[' ? "]" : "}"));
}

void Seq::separate() {
    out_.raw(started_ ? next_.c_str() : first_.c_str());
    started_ = true;
}

void Seq::item() { separate(); }

void Seq::key(const char* name) {
    separate();
    out_.raw('"');
    out_.raw(name);
    out_.raw("\": ");
}

void Seq::key(size_t index) {
    separate();
    std::fprintf(out_.file(), "\"%zu\": ", index);
}

void Seq::keyId(int32_t id) {
    separate();
    std::fprintf(out_.file(), "\"%d\": ", static_cast<int>(id));
}

void Seq::close() {
    out_.raw(end_.c_str());
}

} // namespace tablesmith
