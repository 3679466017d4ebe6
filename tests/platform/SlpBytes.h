// SLP fixtures: a sheet assembled from rows of raw command bytes, and an encoder from five planes to
// commands, written from the command table alone so that it shares nothing with the decoder.
#pragma once

#include "platform/Slp.h"
#include "tests/platform/ArchiveBytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fm_test {

struct SlpRow {
    uint16_t left = 0;
    uint16_t right = 0;
    Bytes commands;  // including the end-of-row byte when the row has one
};

struct SlpFrameBytes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
    std::vector<SlpRow> rows;  // height of them
};

// A sheet: version "2.0N", frame records, then each frame's outline table, command table and commands.
inline Bytes SlpOf(const std::vector<SlpFrameBytes>& frames, const char version[4] = "2.0N") {
    Bytes b(version, version + 4);
    PutU32(b, uint32_t(frames.size()));
    b.resize(32, 0);
    const size_t records = b.size();
    b.resize(records + 32 * frames.size(), 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        const SlpFrameBytes& frame = frames[f];
        const size_t r = records + 32 * f;
        const auto outline = uint32_t(b.size());
        for (const SlpRow& row : frame.rows) {
            PutU16(b, row.left);
            PutU16(b, row.right);
        }
        const auto table = uint32_t(b.size());
        b.resize(b.size() + 4 * frame.rows.size(), 0);
        for (size_t y = 0; y < frame.rows.size(); ++y) {
            SetU32(b, table + 4 * y, uint32_t(b.size()));
            b.insert(b.end(), frame.rows[y].commands.begin(), frame.rows[y].commands.end());
        }
        SetU32(b, r, table);
        SetU32(b, r + 4, outline);
        SetU32(b, r + 16, uint32_t(frame.width));
        SetU32(b, r + 20, uint32_t(frame.height));
        SetU32(b, r + 24, uint32_t(frame.hotspot_x));
        SetU32(b, r + 28, uint32_t(frame.hotspot_y));
    }
    return b;
}

// What a pixel is, for the encoder: each pixel is exactly one kind.
enum class Kind : uint8_t { Clear, Colour, Player, Shadow, Outline };

// Encodes planes (as a decoder would produce them) into rows of commands, using every run form: short
// and long copies and skips, fills, player copies and fills, shadows, single and long outlines.
inline SlpFrameBytes EncodeFrame(const HAL::SlpFrame& p) {
    SlpFrameBytes out{p.width, p.height, p.hotspot_x, p.hotspot_y, {}};
    const auto kind = [&](size_t i) {
        if (p.player[i]) return Kind::Player;
        if (p.coverage[i]) return Kind::Colour;
        if (p.shadow[i]) return Kind::Shadow;
        if (p.outline[i]) return Kind::Outline;
        return Kind::Clear;
    };
    for (int32_t y = 0; y < p.height; ++y) {
        const size_t row = size_t(y) * p.width;
        int32_t left = 0;
        while (left < p.width && kind(row + left) == Kind::Clear) ++left;
        SlpRow r;
        if (left == p.width) {
            r.left = r.right = 0x8000;
            r.commands = {0x0F};
            out.rows.push_back(r);
            continue;
        }
        int32_t last = p.width - 1;
        while (kind(row + last) == Kind::Clear) --last;
        r.left = uint16_t(left);
        r.right = uint16_t(p.width - 1 - last);
        int32_t x = left;
        while (x <= last) {
            const Kind k = kind(row + x);
            int32_t n = 1;
            const auto same = [&](int32_t at) {
                if (kind(row + at) != k) return false;
                return k != Kind::Player || p.player[row + at] == p.player[row + x];
            };
            while (x + n <= last && same(x + n)) ++n;
            Bytes& c = r.commands;
            if (k == Kind::Clear) {
                if (n <= 63) c.push_back(uint8_t(n << 2 | 1));
                else { n = std::min(n, 4095); c.push_back(uint8_t((n >> 8) << 4 | 3)); c.push_back(uint8_t(n)); }
            } else if (k == Kind::Colour) {
                int32_t equal = 1;
                while (equal < n && p.colour[row + x + equal] == p.colour[row + x]) ++equal;
                if (equal >= 3) {
                    n = std::min(equal, 255);
                    if (n <= 15) c.push_back(uint8_t(n << 4 | 7));
                    else { c.push_back(0x07); c.push_back(uint8_t(n)); }
                    c.push_back(p.colour[row + x]);
                } else {
                    if (n <= 63) c.push_back(uint8_t(n << 2));
                    else { n = std::min(n, 4095); c.push_back(uint8_t((n >> 8) << 4 | 2)); c.push_back(uint8_t(n)); }
                    for (int32_t i = 0; i < n; ++i) c.push_back(p.colour[row + x + i]);
                }
            } else if (k == Kind::Player) {
                // Runs of one player value: a fill from three on, else a copy of the stored bytes.
                n = std::min(n, 255);
                const uint8_t stored = p.player[row + x];
                if (n >= 3) {
                    if (n <= 15) c.push_back(uint8_t(n << 4 | 0xA));
                    else { c.push_back(0x0A); c.push_back(uint8_t(n)); }
                    c.push_back(stored);
                } else {
                    if (n <= 15) c.push_back(uint8_t(n << 4 | 6));
                    else { c.push_back(0x06); c.push_back(uint8_t(n)); }
                    for (int32_t i = 0; i < n; ++i) c.push_back(stored);
                }
            } else if (k == Kind::Shadow) {
                n = std::min(n, 255);
                if (n <= 15) c.push_back(uint8_t(n << 4 | 0xB));
                else { c.push_back(0x0B); c.push_back(uint8_t(n)); }
            } else {
                if (n == 1) c.push_back(0x4E);
                else { n = std::min(n, 255); c.push_back(0x5E); c.push_back(uint8_t(n)); }
            }
            x += n;
        }
        r.commands.push_back(0x0F);
        out.rows.push_back(r);
    }
    return out;
}

} // namespace fm_test
