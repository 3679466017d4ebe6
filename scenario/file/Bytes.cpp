/*
 * Supplies scenario readers with bounds-checked values from either a fixed span or a deflate
 * stream inflated on demand. The typed reads go through Take, which asks Need for bytes; Need
 * calls Refill when the window runs short, and Refill draws on Inflation::More. The first failure
 * sticks: later reads give zeros or empty strings, so a caller may read a run of fields and check
 * ok once afterwards.
 */
#include "scenario/file/Bytes.h"

#include "scenario/file/Encoding.h"

#include <algorithm>
#include <cstring>

namespace Scenario {

namespace {

constexpr uint64_t kPiece = uint64_t{256} << 10;       // inflated per refill
// zlib counts its input in a uInt, so a longer input is handed over in slices that fit.
constexpr uint64_t kMostInput = uint64_t{1} << 30;     // compressed bytes handed to zlib at once

} // namespace

Inflation::Inflation(const uint8_t* data, uint64_t size) : in(data), in_left(size) {
    // Negative window bits make zlib expect a bare stream without header or checksum; 15 admits
    // the full 32 KiB window.
    started = inflateInit2(&zs, -15) == Z_OK;
    broken = !started;
}

Inflation::~Inflation() {
    if (started) inflateEnd(&zs);
}

size_t Inflation::More(std::vector<uint8_t>& out, size_t want) {
    if (!CanGo() || want == 0) return 0;
    // One byte past the cap is asked for, so that a body of exactly kMostBody still reads.
    want = size_t(std::min<uint64_t>(want, kMostBody + 1 - produced));
    const size_t old = out.size();
    // Resizing may move the buffer, so next_out is set only afterwards; the unfilled tail is cut
    // off again below.
    out.resize(old + want);
    zs.next_out = out.data() + old;
    zs.avail_out = uInt(want);
    while (zs.avail_out > 0) {
        if (zs.avail_in == 0 && in_left > 0) {
            const uint64_t n = std::min(in_left, kMostInput);
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(n);
            in += n;
            in_left -= n;
        }
        const int code = inflate(&zs, Z_NO_FLUSH);
        if (code == Z_STREAM_END) {
            ended = true;
            break;
        }
        // Z_BUF_ERROR by itself only means that no progress was possible, and the loop may go on;
        // with all input used up it means a truncated stream.
        if (code == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0) {
            broken = true;  // the input ends inside the stream
            break;
        }
        if (code != Z_OK && code != Z_BUF_ERROR) {
            broken = true;
            break;
        }
    }
    const size_t got = want - zs.avail_out;
    if (got == 0 && CanGo()) broken = true;  // no progress and no end: never ask again
    out.resize(old + got);
    produced += got;
    // Only the extra byte asked for above can push the total past the cap, so a body of exactly
    // kMostBody does not set this.
    if (produced > kMostBody) too_large = true;
    return got;
}

void Bytes::Fail(const char* reason) {
    if (!why) why = reason;
    ok = false;
}

bool Bytes::Refill(uint64_t w) {
    if (!source || !window) return false;
    // Drop what has been read; the window then starts at the next byte.
    std::vector<uint8_t>& win = *window;
    if (pos > 0) {
        // This moves the window's bytes, so a pointer from an earlier Take does not outlive a
        // refill.
        win.erase(win.begin(), win.begin() + ptrdiff_t(pos));
        base += pos;
        pos = 0;
    }
    while (win.size() < w && source->CanGo()) {
        // Asking for at least a whole piece keeps small reads from erasing and inflating each
        // time.
        const uint64_t want = std::max<uint64_t>(w - win.size(), kPiece);
        source->More(win, size_t(want));
    }
    // The vector may have reallocated, so the cursor is pointed at it again, even when the refill
    // falls short.
    data = win.data();
    size = win.size();
    if (source->too_large) return false;
    return size >= w;
}

bool Bytes::Need(uint64_t w) {
    if (!ok) return false;
    // Comparing with the remainder avoids the overflow that pos + w could have; pos never exceeds
    // size.
    if (w <= size - pos) return true;
    if (w <= kMostBody + 1 && Refill(w)) return true;
    Fail(source && source->too_large ? kTooLarge : source && source->broken ? kNoInflate : kCutShort);
    return false;
}

const uint8_t* Bytes::Take(uint64_t w) {
    if (!Need(w)) return nullptr;
    const uint8_t* p = data + pos;
    pos += w;
    if (tap) tap->append(reinterpret_cast<const char*>(p), size_t(w));
    return p;
}

uint8_t Bytes::U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
}

uint16_t Bytes::U16() {
    const uint8_t* p = Take(2);
    return p ? uint16_t(p[0] | p[1] << 8) : 0;
}

uint32_t Bytes::U32() {
    const uint8_t* p = Take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}

uint64_t Bytes::U64() {
    const uint8_t* p = Take(8);
    if (!p) return 0;
    uint64_t v = 0;
    // Starts at the highest byte, so the first byte in the file ends up lowest.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::string Bytes::Raw(uint64_t n) {
    std::string out;
    if (!ok) return out;
    // A fixed span knows its end, so an oversized count fails before anything is copied. With a
    // source the end is unknown, and the loop below finds it piece by piece.
    if (!source && n > size - pos) {
        Fail(kCutShort);
        return out;
    }
    while (n > 0) {
        uint64_t here = std::min(n, size - pos);
        if (here == 0) {
            // The window is used up here, so this pulls in at most one piece; a huge count never
            // makes the window grow to match.
            if (!Need(std::min(n, kPiece))) return std::string();
            continue;
        }
        out.append(reinterpret_cast<const char*>(data + pos), size_t(here));
        if (tap) tap->append(reinterpret_cast<const char*>(data + pos), size_t(here));
        pos += here;
        n -= here;
    }
    return out;
}

void Bytes::Skip(uint64_t n) {
    while (ok && n > 0) {
        // Going through Take in pieces keeps the window small and still copies skipped bytes to
        // the tap.
        const uint64_t here = std::min(n, kPiece);
        if (!Take(here)) return;
        n -= here;
    }
}

bool InflateAll(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out, const char** why) {
    Inflation inflation(data, size);
    while (inflation.CanGo()) inflation.More(out, size_t(kPiece));
    if (inflation.too_large) *why = kTooLarge;
    else if (inflation.broken) *why = kNoInflate;
    else return true;
    return false;
}

std::string Str16(Bytes& cursor, uint8_t* stored) {
    const uint16_t count = cursor.U16();
    const std::string raw = cursor.Raw(count);
    if (stored) *stored = cursor.ok && count > 0;
    return cursor.ok ? Encoding::Utf8(raw) : std::string();
}

std::string Str32(Bytes& cursor, uint8_t* stored) {
    const uint32_t count = cursor.U32();
    if (count >= 0x80000000u) {
        cursor.Fail("a string of negative length");
        return std::string();
    }
    const std::string raw = cursor.Raw(count);
    if (stored) *stored = cursor.ok && count > 0;
    return cursor.ok ? Encoding::Utf8(raw) : std::string();
}

std::vector<int32_t> Ints(Bytes& cursor, int64_t count) {
    if (count > 100000 || count < 0) {
        cursor.Fail("an impossible list");
        return {};
    }
    // Zero-filled up front, so stopping early leaves the remaining entries 0 and the list at its
    // full count.
    std::vector<int32_t> out(size_t(count), 0);
    for (auto& v : out) {
        if (!cursor.ok) break;
        v = cursor.I32();
    }
    return out;
}

} // namespace Scenario
