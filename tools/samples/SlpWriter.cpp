/*
 * Turns pictures of one kind and one value per pixel into run-length coded sheet bytes. SlpBytes
 * checks the frames, then walks each row through RowCommandsInto, which splits it into runs of one
 * kind and hands colour and shade runs to Paint; the small Slp writers append the command bytes. A
 * frame's commands gather in a side buffer until its margins and row offsets are in place. The
 * writers don't check their counts, so the splitting above them must keep each count within what
 * its command holds.
 */
#include "tools/samples/SlpWriter.h"

#include <algorithm>

namespace Samples {

// The planes are sized from the clamped sides, so the result passes the size checks of SlpBytes
// even for arguments out of range.
SlpPicture BlankPicture(int32_t width, int32_t height, int32_t hotspot_x, int32_t hotspot_y) {
    SlpPicture p;
    p.width = std::clamp(width, 0, kSlpMaxSideOut);
    p.height = std::clamp(height, 0, kSlpMaxSideOut);
    p.hotspot_x = hotspot_x;
    p.hotspot_y = hotspot_y;
    p.kind.assign(size_t(p.width) * size_t(p.height), Pixel::Clear);
    p.value.assign(p.kind.size(), 0);
    return p;
}

// The forms whose count sits in the high nibble, or in the next byte when the nibble is 0.
static void NibbleCount(Bytes& out, uint8_t low, uint32_t n) {
    // A count of 0 must not come here: a nibble of 0 tells the reader to take the next byte as the
    // count. With low 0x7, 15 gives F7 alone and 20 gives 07 14.
    if (n <= 15) {
        out.push_back(uint8_t(n << 4 | low));
    } else {
        out.push_back(low);
        out.push_back(uint8_t(n));
    }
}

void SlpCopy(Bytes& out, const uint8_t* colours, uint32_t n) {
    if (n < 64) {
        out.push_back(uint8_t(n << 2));
    } else {
        // The count has 12 bits, the upper four in the high nibble: 300 is 0x12C, written as 12
        // 2C. Past 4095 the cast would drop bits while all n colours still followed.
        out.push_back(uint8_t((n >> 8) << 4 | 0x2));
        out.push_back(uint8_t(n));
    }
    out.insert(out.end(), colours, colours + n);
}

void SlpSkip(Bytes& out, uint32_t n) {
    if (n < 64) {
        out.push_back(uint8_t(n << 2 | 0x1));
    } else {
        out.push_back(uint8_t((n >> 8) << 4 | 0x3));
        out.push_back(uint8_t(n));
    }
}

void SlpFill(Bytes& out, uint8_t colour, uint32_t n) {
    NibbleCount(out, 0x7, n);
    out.push_back(colour);
}

void SlpPlayerCopy(Bytes& out, const uint8_t* shades, uint32_t n) {
    NibbleCount(out, 0x6, n);
    out.insert(out.end(), shades, shades + n);
}

void SlpPlayerFill(Bytes& out, uint8_t shade, uint32_t n) {
    NibbleCount(out, 0xA, n);
    out.push_back(shade);
}

void SlpShadow(Bytes& out, uint32_t n) { NibbleCount(out, 0xB, n); }

void SlpOutline(Bytes& out, uint32_t n) {
    if (n == 1) {
        out.push_back(0x4E);
    } else {
        out.push_back(0x5E);
        out.push_back(uint8_t(n));
    }
}

void SlpOutlineSkip(Bytes& out, uint32_t n) {
    if (n == 1) {
        out.push_back(0x6E);
    } else {
        out.push_back(0x7E);
        out.push_back(uint8_t(n));
    }
}

void SlpEndRow(Bytes& out) { out.push_back(0x0F); }

// Colours or shades [from, to) of one row: equal runs of three or more as fills, the rest as copies.
static void Paint(Bytes& out, const uint8_t* v, int32_t from, int32_t to, bool player) {
    // A shade copy has one count byte, a colour copy 12 bits; flush cuts longer stretches into
    // pieces of this size.
    const uint32_t copy_max = player ? 255 : 4095;
    int32_t literal = from;  // start of the pending copy
    const auto flush = [&](int32_t end) {
        while (literal < end) {
            const auto n = uint32_t(std::min<int32_t>(end - literal, int32_t(copy_max)));
            if (player) SlpPlayerCopy(out, v + literal, n);
            else SlpCopy(out, v + literal, n);
            literal += int32_t(n);
        }
    };
    int32_t x = from;
    while (x < to) {
        int32_t equal = 1;
        while (x + equal < to && v[x + equal] == v[x]) ++equal;
        // A shorter run stays in the pending copy. For 5 5 9 9 9 9 the pair only moves x to 2;
        // then the four 9s flush a copy of 5 5 and become one fill.
        if (equal >= 3) {
            flush(x);
            for (int32_t left = equal; left > 0;) {
                const auto n = uint32_t(std::min(left, 255));
                if (player) SlpPlayerFill(out, v[x], n);
                else SlpFill(out, v[x], n);
                left -= int32_t(n);
            }
            x += equal;
            literal = x;
        } else {
            x += equal;
        }
    }
    flush(to);
}

// Appends: a sheet writes all its rows into one buffer, as a vector a row cost most of the
// generator's allocations.
static void RowCommandsInto(Bytes& out, const SlpPicture& p, int32_t y, uint16_t& left, uint16_t& right) {
    const Pixel* kind = p.kind.data() + size_t(y) * size_t(p.width);
    const uint8_t* value = p.value.data() + size_t(y) * size_t(p.width);
    int32_t first = 0;
    while (first < p.width && kind[first] == Pixel::Clear) ++first;
    if (first == p.width) {
        left = right = 0x8000;
        SlpEndRow(out);
        return;
    }
    // The scan down needs no bounds check, as pixel first is drawn. Clear pixels outside first to
    // last become margins, not skips: a row of 10 drawn from 2 to 6 has left 2 and right 3.
    int32_t last = p.width - 1;
    while (kind[last] == Pixel::Clear) --last;
    left = uint16_t(first);
    right = uint16_t(p.width - 1 - last);
    int32_t x = first;
    while (x <= last) {
        const Pixel k = kind[x];
        int32_t end = x + 1;
        while (end <= last && kind[end] == k) ++end;
        for (int32_t at = x; at < end;) {
            const int32_t n = end - at;
            switch (k) {
            case Pixel::Clear: {
                const int32_t m = std::min(n, 4095);
                SlpSkip(out, uint32_t(m));
                at += m;
                break;
            }
            case Pixel::Colour:
            case Pixel::Player:
                Paint(out, value, at, end, k == Pixel::Player);
                at = end;
                break;
            case Pixel::Shadow: {
                const int32_t m = std::min(n, 255);
                SlpShadow(out, uint32_t(m));
                at += m;
                break;
            }
            case Pixel::Outline: {
                const int32_t m = std::min(n, 255);
                SlpOutline(out, uint32_t(m));
                at += m;
                break;
            }
            }
        }
        x = end;
    }
    SlpEndRow(out);
}

Bytes SlpRowCommands(const SlpPicture& p, int32_t y, uint16_t& left, uint16_t& right) {
    Bytes out;
    RowCommandsInto(out, p, y, left, right);
    return out;
}

Bytes SlpBytes(const std::vector<SlpPicture>& frames, std::string& reason) {
    reason.clear();
    if (frames.size() > 0xFFFF) {
        reason = std::to_string(frames.size()) + " frames, more than a sheet holds";
        return {};
    }
    for (size_t f = 0; f < frames.size(); ++f) {
        const SlpPicture& p = frames[f];
        // Negative sides count as 0 here, so the conversion can't wrap; the test below still
        // refuses them. The planes must match because the row walk indexes them unchecked.
        const size_t area = size_t(std::max(p.width, 0)) * size_t(std::max(p.height, 0));
        if (p.width < 0 || p.height < 0 || p.width > kSlpMaxSideOut || p.height > kSlpMaxSideOut ||
            p.kind.size() != area || p.value.size() != area) {
            reason = "frame " + std::to_string(f) + " has a bad size";
            return {};
        }
    }
    Bytes b;
    PutText(b, "2.0N");
    PutU32(b, uint32_t(frames.size()));
    PutText(b, "Fieldmarch sample art");
    // Pads the comment to byte 32 and reserves zeroed records, filled in once a frame's offsets
    // are known.
    b.resize(32 + 32 * frames.size(), 0);
    Bytes commands;
    std::vector<size_t> starts;
    for (size_t f = 0; f < frames.size(); ++f) {
        const SlpPicture& p = frames[f];
        const size_t record = 32 + 32 * f;
        // In a sheet of one frame with two rows, the outline table starts at 64, the command table
        // at 72 and the commands at 80.
        const size_t outline = b.size();
        commands.clear();
        starts.clear();
        for (int32_t y = 0; y < p.height; ++y) {
            uint16_t l = 0, r = 0;
            // Relative to this frame's commands, since base is known only after both tables are
            // laid out.
            starts.push_back(commands.size());
            RowCommandsInto(commands, p, y, l, r);
            PutU16(b, l);
            PutU16(b, r);
        }
        const size_t table = b.size();
        b.resize(table + 4 * size_t(p.height), 0);
        const size_t base = b.size();
        for (int32_t y = 0; y < p.height; ++y) {
            // The table may stay unfinished: such a frame's commands also push the size past the
            // limit, and the check below then returns no bytes.
            if (base + starts[size_t(y)] > 0xFFFFFFFFull) break;
            SetU32(b, table + 4 * size_t(y), uint32_t(base + starts[size_t(y)]));
        }
        b.insert(b.end(), commands.begin(), commands.end());
        if (b.size() > 0xFFFFFFFFull) {
            reason = "the sheet would pass 4 GiB";
            return {};
        }
        SetU32(b, record, uint32_t(table));
        SetU32(b, record + 4, uint32_t(outline));
        SetU32(b, record + 16, uint32_t(p.width));
        SetU32(b, record + 20, uint32_t(p.height));
        SetU32(b, record + 24, uint32_t(p.hotspot_x));
        SetU32(b, record + 28, uint32_t(p.hotspot_y));
    }
    return b;
}

} // namespace Samples
