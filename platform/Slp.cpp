/*
 * Decodes the frames of a sprite sheet held in an archive entry into five byte planes: colour,
 * coverage, player, shadow and outline. SlpBase checks the entry and gives a view of it, HeaderAt
 * reads one frame record from that view, and SlpDecodeFrame checks the frame's tables, clears the
 * planes and starts one Row per non-empty line. Row then follows the command bytes, checking reads
 * against the end of the entry and clipping writes to the frame's width. A bad command fails the
 * whole frame.
 */
#include "platform/Slp.h"

#include <algorithm>
#include <cstring>

namespace HAL {

namespace {

// Built byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order.
uint32_t U32Slp(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16Slp(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Does no checking of its own: index must be below sheet.frames, whose records SlpBase has
// measured against the entry's size. Bytes 8 to 15 of the record are not used.
SlpFrameHeader HeaderAt(const SlpSheet& sheet, uint32_t index) {
    const uint8_t* r = sheet.bytes + kSlpHeaderBytes + kSlpFrameRecordBytes * index;
    return SlpFrameHeader{U32Slp(r), U32Slp(r + 4), static_cast<int32_t>(U32Slp(r + 16)), static_cast<int32_t>(U32Slp(r + 20)),
                          static_cast<int32_t>(U32Slp(r + 24)), static_cast<int32_t>(U32Slp(r + 28))};
}

constexpr uint16_t kEmptyRow = 0x8000;
constexpr uint8_t kEndOfRow = 0x0F;

// One row's command interpreter. Positions are entry offsets; end is the entry's size.
struct Row {
    const uint8_t* bytes;
    uint64_t end;
    uint64_t at;
    // Starts at the row's left margin and never decreases. Skips may carry it past width, after
    // which Visible gives 0 and the remaining commands are read without drawing.
    int64_t x;
    int64_t width;
    uint8_t* colour;  // the row's first pixel in each plane
    uint8_t* coverage;
    uint8_t* player;
    uint8_t* shadow;
    uint8_t* outline;

    // Pixels of a run of n that land inside the frame from x.
    int64_t Visible(int64_t n) const { return x >= width ? 0 : std::min(n, width - x); }

    // The byte at at + ahead, false when it lies past the entry.
    bool Byte(uint64_t ahead, uint8_t& out) const {
        if (at + ahead >= end) return false;
        out = bytes[at + ahead];
        return true;
    }

    // A copy of n data bytes starting at data; false when they run past the entry. The runs are set
    // whole (memcpy, memset): every sheet a game starts with is decoded here, unoptimised in tests.
    bool Copy(uint64_t data, int64_t n, bool players) {
        // The full n is tested, not just the visible part, because the next command lies after all
        // n bytes even when the run is clipped.
        if (data + static_cast<uint64_t>(n) > end) return false;
        const int64_t shown = Visible(n);
        if (shown > 0) {
            std::memcpy(colour + x, bytes + data, static_cast<size_t>(shown));
            std::memset(coverage + x, 255, static_cast<size_t>(shown));
            if (players)
                for (int64_t i = 0; i < shown; ++i) {
                    const uint8_t v = bytes[data + static_cast<uint64_t>(i)];
                    // The plane starts as zeros, so index 0 is stored as 1 to tell a player pixel
                    // from an untouched one. The colour plane keeps the original 0.
                    player[x + i] = v == 0 ? 1 : v;
                }
            x += shown;
        }
        at = data + static_cast<uint64_t>(n);
        return true;
    }

    // Moves only x; the caller moves at past the colour byte, also when nothing is visible.
    void Fill(int64_t n, uint8_t v, bool players) {
        const int64_t shown = Visible(n);
        if (shown <= 0) return;
        std::memset(colour + x, v, static_cast<size_t>(shown));
        std::memset(coverage + x, 255, static_cast<size_t>(shown));
        if (players) std::memset(player + x, v == 0 ? 1 : v, static_cast<size_t>(shown));
        x += shown;
    }

    // Writes the given plane alone: shadow and outline runs leave coverage and colour untouched.
    void Mark(uint8_t* plane, int64_t n) {
        const int64_t shown = Visible(n);
        if (shown <= 0) return;
        std::memset(plane + x, 255, static_cast<size_t>(shown));
        x += shown;
    }

    // The run length of the nibble commands 6, 7, 10 and 11: b >> 4, or the next byte when that is 0.
    // Sets the position of what follows; false when the length byte is missing.
    bool NibbleLength(uint8_t b, int64_t& n, uint64_t& next) const {
        // Byte 0x37 means 3 pixels with what follows at at + 1; bytes 0x07 0x14 mean 20 pixels
        // with what follows at at + 2.
        if (b >> 4) {
            n = b >> 4;
            next = at + 1;
            return true;
        }
        uint8_t count = 0;
        if (!Byte(1, count)) return false;
        n = count;
        next = at + 2;
        return true;
    }

    // Runs commands until the end of the row or of the entry; false when the frame fails.
    bool Run() {
        // Each command that continues the loop moves at forward by at least one byte, so the loop
        // ends even on damaged data.
        while (at < end) {
            const uint8_t b = bytes[at];
            uint8_t next = 0;
            int64_t n = 0;
            uint64_t data = 0;
            // The two short commands keep their length in the upper six bits, so they must be
            // sorted out before the low nibble is looked at: 0x0C copies 3 pixels, 0x15 skips 5.
            switch (b & 3) {
            case 0:
                if (!Copy(at + 1, b >> 2, false)) return false;
                continue;
            case 1:
                x += b >> 2;
                at += 1;
                continue;
            default:
                break;
            }
            switch (b & 0x0F) {
            case 0x2:
                if (!Byte(1, next)) return false;
                // The high nibble counts 256s: 0x12 0x05 copies 261 pixels, and the longest run is
                // 4095.
                if (!Copy(at + 2, (b >> 4) * 256 + next, false)) return false;
                break;
            case 0x3:
                if (!Byte(1, next)) return false;
                x += (b >> 4) * 256 + next;
                at += 2;
                break;
            case 0x6:
                if (!NibbleLength(b, n, data)) return false;
                if (!Copy(data, n, true)) return false;
                break;
            case 0x7:
            case 0xA:
                if (!NibbleLength(b, n, data)) return false;
                // NibbleLength does not promise that a byte follows the length, so the colour byte
                // needs its own test. Command 0xA differs from 0x7 only in also filling the player
                // plane.
                if (data >= end) return false;
                Fill(n, bytes[data], (b & 0x0F) == 0xA);
                at = data + 1;
                break;
            case 0xB:
                if (!NibbleLength(b, n, data)) return false;
                Mark(shadow, n);
                at = data;
                break;
            case 0xE:
                // Here the whole byte selects the command: 0x4E and 0x5E draw outline, 0x6E and
                // 0x7E skip, one pixel or a counted run.
                switch (b) {
                case 0x4E:
                    if (x < width) outline[x] = 255;
                    x += 1;
                    at += 1;
                    break;
                case 0x6E:
                    x += 1;
                    at += 1;
                    break;
                case 0x5E:
                    if (!Byte(1, next)) return false;
                    Mark(outline, next);
                    at += 2;
                    break;
                case 0x7E:
                    if (!Byte(1, next)) return false;
                    x += next;
                    at += 2;
                    break;
                default:
                    return false;
                }
                break;
            default:  // low nibble 15
                // Only 0x0F ends the row well; 0x1F, for example, fails the frame.
                return b == kEndOfRow;
            }
        }
        // Running out of entry between two commands counts as a finished row; running out inside a
        // command does not.
        return true;
    }
};

} // namespace

// The sheet points into the archive's memory and copies nothing, so it is usable only while that
// memory stays in place.
std::optional<SlpSheet> SlpBase(const DrsArchive& archive, uint32_t slp_id) {
    const DrsEntry* entry = DrsEntryOf(archive, slp_id);
    // Summed in 64 bits, since offset plus size could wrap in 32 and pass the test.
    if (!entry || uint64_t{entry->offset} + entry->size > archive.Size()) return std::nullopt;
    if (entry->size < kSlpHeaderBytes) return std::nullopt;
    const uint8_t* bytes = archive.Data() + entry->offset;
    if (bytes[0] == '4' || bytes[3] == 'P') return std::nullopt;
    const uint32_t frames = U32Slp(bytes + 4) & 0xFFFF;
    // One extra record's worth of bytes stands for the header: 3 frames need the size of 4
    // records.
    if (uint64_t{entry->size} < uint64_t{kSlpFrameRecordBytes} * (frames + 1)) return std::nullopt;
    return SlpSheet{bytes, entry->size, frames};
}

// Sizes are passed on as stored, even negative or oversized ones; only SlpDecodeFrame tests them.
// An empty result means a refused sheet or one without frames.
std::vector<SlpFrameHeader> SlpReadHeaders(const DrsArchive& archive, uint32_t slp_id) {
    std::vector<SlpFrameHeader> headers;
    const std::optional<SlpSheet> sheet = SlpBase(archive, slp_id);
    if (!sheet) return headers;
    headers.reserve(sheet->frames);
    for (uint32_t i = 0; i < sheet->frames; ++i) headers.push_back(HeaderAt(*sheet, i));
    return headers;
}

bool SlpDecodeFrame(const DrsArchive& archive, uint32_t slp_id, uint32_t index, SlpFrame& frame) {
    const std::optional<SlpSheet> sheet = SlpBase(archive, slp_id);
    if (!sheet || index >= sheet->frames) return false;
    const SlpFrameHeader header = HeaderAt(*sheet, index);
    // As unsigned, a side of -1 becomes 4294967295, so the single upper limit below also refuses
    // negative sides.
    const auto width = static_cast<uint32_t>(header.width);
    const auto height = static_cast<uint32_t>(header.height);
    if (width > kSlpMaxSide || height > kSlpMaxSide) return false;
    // The frame is written from here on, so after a later false its contents must not be used.
    frame.width = header.width;
    frame.height = header.height;
    frame.hotspot_x = header.hotspot_x;
    frame.hotspot_y = header.hotspot_y;
    const size_t pixels = size_t{width} * height;
    const uint64_t end = sheet->size;
    // Both tables hold four bytes per row: two 16-bit margins in one, a 32-bit command offset in
    // the other.
    const uint64_t table_bytes = uint64_t{4} * height;
    // The tables are checked before the planes are made: a few bytes claiming the largest side must
    // not cost the planes' memory first.
    if (pixels != 0 &&
        (uint64_t{header.outline_table} + table_bytes > end || uint64_t{header.command_table} + table_bytes > end))
        return false;
    for (std::vector<uint8_t>* plane : {&frame.colour, &frame.coverage, &frame.player, &frame.shadow, &frame.outline})
        plane->assign(pixels, 0);
    // A frame with a zero side succeeds with its size and hotspot set and empty planes; its tables
    // are neither tested nor read.
    if (pixels == 0) return true;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* margins = sheet->bytes + header.outline_table + 4 * uint64_t{y};
        const uint16_t left = U16Slp(margins);
        const uint16_t right = U16Slp(margins + 2);
        // Either margin can mark the row empty. Otherwise the right margin is not used: the
        // commands decide where the row stops.
        if (left == kEmptyRow || right == kEmptyRow) continue;
        const uint64_t start = U32Slp(sheet->bytes + header.command_table + 4 * uint64_t{y});
        // A start outside the entry leaves this row blank and decoding goes on, unlike a failure
        // inside Run.
        if (start >= end) continue;
        const size_t row = size_t{y} * width;
        Row r{sheet->bytes, end, start, left, width, frame.colour.data() + row, frame.coverage.data() + row,
              frame.player.data() + row, frame.shadow.data() + row, frame.outline.data() + row};
        if (!r.Run()) return false;
    }
    return true;
}

} // namespace HAL
