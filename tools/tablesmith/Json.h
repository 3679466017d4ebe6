// The JSON writer of tablesmith: the document is printed piece by piece as the records are walked,
// never built in memory; the text gathers in one buffer that goes to the C stream in large writes.
//
//   Out        the buffered stream with its value printers (text, integers, floats) and its error state
//   Seq        one array or object being written, in inline, block or line-led layout
//   Text       the escaping of rules-file names (classic code page to UTF-8)
//   Numbers    the float texts, the same bytes as the C library's printf gives, without its cost
//
// Every value that Out prints is valid JSON: names are escaped and re-encoded, and a float that is
// not finite is written null, so a hostile rules file can't make the document unreadable.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Room that FixedText and GeneralText may fill: a sign, 39 integer digits, a point and 9 decimals.
inline constexpr size_t kFloatRoom = 64;

// The text "%.<decimals>f" gives for `value` widened to double (decimals 0 to 9, others taken as the
// nearest of them), correctly rounded, ties to even, "-" on every value with its sign bit set (so
// -0.0001 at 3 decimals is "-0.000"). Writes at most kFloatRoom bytes at `at` and answers their end.
// `value` must be finite.
char* FixedText(char* at, float value, int decimals);

// The text "%g" gives for `value` widened to double: 6 significant digits, trailing zeros and a bare
// point dropped, the exponent form ("1e+06", "1.5e-05") below 1e-4 and from 1e6 on. Writes at most
// kFloatRoom bytes at `at` and answers their end. `value` must be finite.
char* GeneralText(char* at, float value);

class Out {
public:
    // Bytes gathered before they go to the file in one write.
    static constexpr size_t kBufferSize = size_t{1} << 16;

    // Writes to `file` (not owned), which stays open and must outlive the Out.
    explicit Out(std::FILE* file);
    // Hands what is still buffered to the file (without flushing the file itself).
    ~Out();
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    void raw(std::string_view text) {
        if (text.size() > static_cast<size_t>(end_ - at_)) return spill(text);
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void raw(const char* text) { raw(std::string_view(text)); }
    void raw(char c) {
        if (at_ == end_) drain();
        *at_++ = c;
    }
    // A JSON string of `text` (AppendText).
    void text(std::string_view text);
    // "%d", "%u", "%zu".
    void i(int32_t value) { integer(value); }
    void u(uint32_t value) { integer(value); }
    void z(size_t value) { integer(value); }
    // "%.3f", "%.4f" and "%g" of a float (FixedText, GeneralText); null when it is not finite.
    void f3(float value);
    void f4(float value);
    void g(float value);
    // An integer or null (TruncatedInt, MillisecondsOf).
    void i(std::optional<int32_t> value);
    // The float truncated toward zero ("%d"), saturated, null for NaN.
    void truncated(float value) { i(TruncatedInt(value)); }

    // Whether a write has failed so far (a full disk, a closed pipe). Bytes buffered after a failure
    // are dropped.
    bool failed() const { return failed_ || std::ferror(file_) != 0; }
    // The errno of the first failed write; 0 when none failed or the stream gave no reason.
    int error() const { return error_; }
    // Hands the buffer to the file and flushes it; false when a write failed now or before.
    bool finish();

    // Room for `n` bytes (at most kBufferSize) at the cursor; commit(end) takes what was written there.
    char* reserve(size_t n) {
        if (n > static_cast<size_t>(end_ - at_)) drain();
        return at_;
    }
    void commit(char* end) { at_ = end; }

private:
    template <typename Int> void integer(Int value) {
        constexpr size_t room = 20;  // the digits of 2^64 - 1, or a sign and the digits of -2^31
        char* at = reserve(room);
        commit(std::to_chars(at, at + room, value).ptr);
    }
    void drain();
    void spill(std::string_view text);
    void fail();

    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
    char* at_;
    char* end_;
    bool failed_ = false;
    int error_ = 0;
    std::string scratch_;
};

// One array or object. Items are introduced by item() or by one of the key() calls, which write the
// separator that the layout asks for; close() writes the end. Keys are written "\"key\": ". A Seq
// holds only views of fixed text, so making one costs nothing.
class Seq {
public:
    // '[' or '{' with its items separated by ", " on one line.
    static Seq Inline(Out& out, char open);
    // A top-level section: the opening character and a newline, entries indented by four spaces and
    // separated by ",\n", closed by a newline, two spaces and the closing character.
    static Seq Block(Out& out, char open);
    // Each entry on its own line indented by `indent` spaces (0 to 64), separated by commas, closed by
    // a newline, `indent` - 2 spaces and the closing character.
    static Seq LineLed(Out& out, char open, int indent);

    void item() { separate(); }
    // A key written as it stands (keys are the document's own names, never escaped). Inline, so that
    // the length of a literal is known where it is written.
    void key(std::string_view name) {
        separate();
        if (name.size() > Out::kBufferSize - 4) return longKey(name);
        char* at = out_.reserve(name.size() + 4);
        *at = '"';
        std::memcpy(at + 1, name.data(), name.size());
        std::memcpy(at + 1 + name.size(), "\": ", 3);
        out_.commit(at + name.size() + 4);
    }
    void key(size_t index);     // "%zu"
    void keyId(int32_t id);     // "%d"
    void close() {
        out_.raw(end_);
        out_.raw(close_);
    }

    // A member and its value, for the common kinds.
    void i(std::string_view name, int32_t value) { key(name); out_.i(value); }
    void u(std::string_view name, uint32_t value) { key(name); out_.u(value); }
    void f3(std::string_view name, float value) { key(name); out_.f3(value); }
    void f4(std::string_view name, float value) { key(name); out_.f4(value); }
    void text(std::string_view name, std::string_view value) { key(name); out_.text(value); }

    Out& out() const { return out_; }

private:
    // Writes `open`; `end` is what close() writes before the matching closing character.
    Seq(Out& out, char open, std::string_view first, std::string_view next, std::string_view end);
    void separate() {
        out_.raw(started_ ? next_ : first_);
        started_ = true;
    }
    void longKey(std::string_view name);

    Out& out_;
    std::string_view first_;
    std::string_view next_;
    std::string_view end_;
    char close_;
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
