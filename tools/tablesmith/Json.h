// The JSON writer of tablesmith: the document is printed piece by piece onto a C stream as the records
// are walked, never built in memory.
//
//   Out        the stream with its value printers (text, integers, floats) and its error state
//   Seq        one array or object being written, in inline, block or line-led layout
//   Text       the escaping of rules-file names (classic code page to UTF-8)
//
// Every value that Out prints is valid JSON: names are escaped and re-encoded, and a float that is
// not finite is written null, so a hostile rules file can't make the document unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tablesmith {

// Appends `text` as a JSON string (quotes included) to `into`: bytes 0x00 to 0x1F as "\u00xx", a quote
// or backslash with a backslash before it, other ASCII bytes as they are, bytes 0x80 and up decoded as
// code page 1252 (its five unassigned bytes as the code point of the same value) and written as UTF-8.
void AppendText(std::string& into, std::string_view text);

// Float converted to int32 by truncation toward zero; NaN gives nothing, values beyond the int32 range
// (infinities included) give the nearest end of the range.
std::optional<int32_t> TruncatedInt(float value);

// Milliseconds of a duration in seconds: value x 1000 + 0.5 in single precision, truncated as above.
std::optional<int32_t> MillisecondsOf(float seconds);

class Out {
public:
    // Writes to `file` (not owned), which stays open.
    explicit Out(std::FILE* file) : file_(file) {}

    void raw(const char* text) { std::fputs(text, file_); }
    void raw(char c) { std::fputc(c, file_); }
    // A JSON string of `text` (AppendText).
    void text(std::string_view text);
    // "%d", "%u", "%zu".
    void i(int32_t value) { std::fprintf(file_, "%d", static_cast<int>(value)); }
    void u(uint32_t value) { std::fprintf(file_, "%u", static_cast<unsigned>(value)); }
    void z(size_t value) { std::fprintf(file_, "%zu", value); }
    // "%.3f", "%.4f" and "%g" of a float; null when it is not finite.
    void f3(float value);
    void f4(float value);
    void g(float value);
    // An integer or null (TruncatedInt, MillisecondsOf).
    void i(std::optional<int32_t> value);
    // The float truncated toward zero ("%d"), saturated, null for NaN.
    void truncated(float value) { i(TruncatedInt(value)); }

    // Whether a write has failed so far (a full disk, a closed pipe).
    bool failed() const { return std::ferror(file_) != 0; }
    // Flushes the stream; false when a write failed now or before.
    bool finish();

    std::FILE* file() const { return file_; }

private:
    void number(const char* format, float value);

    std::FILE* file_;
    std::string scratch_;
};

// One array or object. Items are introduced by item() or by one of the key() calls, which write the
// separator that the layout asks for; close() writes the end. Keys are written "\"key\": ".
class Seq {
public:
    // '[' or '{' with its items separated by ", " on one line.
    static Seq Inline(Out& out, char open);
    // A top-level section: the opening character and a newline, entries indented by four spaces and
    // separated by ",\n", closed by a newline, two spaces and the closing character.
    static Seq Block(Out& out, char open);
    // Each entry on its own line indented by `indent` spaces, separated by commas, closed by a newline,
    // `indent` - 2 spaces and the closing character.
    static Seq LineLed(Out& out, char open, int indent);

    void item();
    void key(const char* name);
    void key(size_t index);     // "%zu"
    void keyId(int32_t id);     // "%d"
    void close();

    // A member and its value, for the common kinds.
    void i(const char* name, int32_t value) { key(name); out_.i(value); }
    void u(const char* name, uint32_t value) { key(name); out_.u(value); }
    void f3(const char* name, float value) { key(name); out_.f3(value); }
    void f4(const char* name, float value) { key(name); out_.f4(value); }
    void text(const char* name, std::string_view value) { key(name); out_.text(value); }

    Out& out() const { return out_; }

private:
    Seq(Out& out, const char* open, std::string first, std::string next, std::string end);
    void separate();

    Out& out_;
    std::string first_;
    std::string next_;
    std::string end_;
    bool started_ = false;
};

// An inline array of the values, each "%d" (int8 and int16 widened with their sign).
template <typename Range> void IntArray(Out& out, const Range& values) {
    Seq list = Seq::Inline(out, '[');
    for (const auto value : values) {
        list.item();
        out.i(static_cast<int32_t>(value));
    }
    list.close();
}

} // namespace tablesmith
