// A test-side writer of the movies' video frames: a least-significant-bit-first bit packer and the frame
// syntax the decoder reads (picture header, group header with an explicit or a table size, band
// descriptors, band headers with corrections, map number and code selectors including custom codebooks,
// tiles with byte sizes, macroblock information, blocks). It writes what a frame description says and
// decides nothing a test would want to vary.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Indeo5.h"

namespace TestIv50 {

using HAL::Indeo5::Codebook;

struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    void Put(uint32_t value, int32_t n) {
        for (int32_t i = 0; i < n; ++i, ++position) {
            if (position / 8 >= bytes.size()) bytes.push_back(0);
            if ((value >> i) & 1) bytes[position / 8] |= uint8_t(1u << (position % 8));
        }
    }
    void Align() {
        position = (position + 7) & ~uint64_t(7);
        bytes.resize(position / 8);
    }
    void Append(const BitWriter& aligned) {  // this and aligned both end on whole bytes
        bytes.insert(bytes.end(), aligned.bytes.begin(), aligned.bytes.end());
        position += aligned.bytes.size() * 8;
    }
};

// Writes symbol number `symbol` of the codebook in stream order; false when the book has no such code.
inline bool PutCode(BitWriter& w, const Codebook& book, int32_t symbol) {
    for (int32_t i = 0; i < book.rows; ++i) {
        const int32_t extra = book.extra[size_t(i)];
        if (symbol >= (1 << extra)) {
            symbol -= 1 << extra;
            continue;
        }
        w.Put((1u << i) - 1, i);
        if (i != book.rows - 1) w.Put(0, 1);
        for (int32_t t = extra - 1; t >= 0; --t) w.Put(uint32_t(symbol >> t) & 1, 1);
        return true;
    }
    return false;
}

// The code value whose signed reading is v.
inline int32_t Unsigned(int32_t v) { return v > 0 ? 2 * v - 1 : -2 * v; }

// One block code: a map symbol, or (symbol < 0) an escape with its run and value.
struct Token {
    int32_t symbol = -1;
    int32_t run = 1, value = 0;
};
inline Token Escape(int32_t run, int32_t value) { return {-1, run, value}; }
inline Token Symbol(int32_t s) { return {s, 0, 0}; }

struct Block {
    std::vector<Token> tokens;
    bool end_of_block = true;  // append the map's end-of-block symbol
};

struct Mb {
    bool empty = false;
    bool inter = false;     // written unless the type is inherited or the frame is a key frame
    uint8_t coded = 0;      // coded block bits
    int32_t delta = 0;      // written when the band's syntax asks for a code
    int32_t dmv_y = 0, dmv_x = 0;  // vector differences, written for inter macroblocks not inheriting
    std::vector<Block> blocks;     // one per coded block, in order
};

struct Tile {
    bool empty = false;
    bool no_size = false;
    int32_t size_error = 0;  // added to the byte size written
    std::vector<Mb> mbs;
};

struct Band {
    uint8_t flags = 0x80;  // custom block codes: a selector is written
    std::vector<std::pair<uint8_t, uint8_t>> corrections;  // written when flags & 0x10
    int32_t correction_count = -1;                         // -1: corrections.size()
    int32_t map = 8;                                       // written when flags & 0x40
    int32_t selector = 0;
    Codebook custom;   // selector 7
    const Codebook* codes = nullptr;  // when set, the symbols are written in this book, not the selector's
    int32_t global_quant = 0;
    std::vector<Tile> tiles;
};

struct Frame {
    int32_t type = 0, number = 0;
    uint8_t group_flags = 0;
    int32_t tile_size_code = 0;  // group flags bit 6
    int32_t size_code = 15;
    int32_t width = 0, height = 0;
    bool half_vectors = false;
    int32_t luma_mb_bit = 0, luma_block_bit = 0, chroma_mb_bit = 1, chroma_block_bit = 1;
    bool extended_transform = false;
    int32_t end_marker = 0;
    uint8_t frame_flags = 0x40;  // custom macroblock codes: a selector is written
    int32_t mb_selector = 0;
    Codebook mb_custom;
    const Codebook* mb_codes = nullptr;  // when set, the macroblock codes are written in this book
    Band bands[3];
    // What the macroblock syntax depends on, as the decoder will see it.
    int32_t mb_size[3] = {16, 4, 4}, block_size[3] = {8, 4, 4};
};

inline const Codebook& BookOf(int32_t selector, const Codebook& custom, bool block) {
    return selector == 7 ? custom
                         : (block ? HAL::Indeo5::Tables::kBlockBooks : HAL::Indeo5::Tables::kMacroblockBooks)[size_t(selector)];
}

inline void PutChoice(BitWriter& w, int32_t selector, const Codebook& custom) {
    w.Put(uint32_t(selector), 3);
    if (selector != 7) return;
    w.Put(uint32_t(custom.rows), 4);
    for (int32_t i = 0; i < custom.rows; ++i) w.Put(custom.extra[size_t(i)], 4);
}

inline std::vector<uint8_t> Encode(const Frame& f) {
    BitWriter w;
    w.Put(0x1F, 5);
    w.Put(uint32_t(f.type), 3);
    w.Put(uint32_t(f.number), 8);
    if (f.type == 0) {
        w.Put(f.group_flags, 8);
        if (f.group_flags & 1) w.Put(0, 16);
        if (f.group_flags & 0x40) w.Put(uint32_t(f.tile_size_code), 2);
        w.Put(0, 3);
        w.Put(uint32_t(f.size_code), 4);
        if (f.size_code == 15) {
            w.Put(uint32_t(f.height), 13);
            w.Put(uint32_t(f.width), 13);
        }
        w.Put(f.half_vectors, 1);
        w.Put(uint32_t(f.luma_mb_bit), 1);
        w.Put(uint32_t(f.luma_block_bit), 1);
        w.Put(f.extended_transform, 1);
        w.Put(uint32_t(f.end_marker), 2);
        w.Put(f.half_vectors, 1);
        w.Put(uint32_t(f.chroma_mb_bit), 1);
        w.Put(uint32_t(f.chroma_block_bit), 1);
        w.Put(0, 1);
        w.Put(0, 2);
        if (f.group_flags & 8) w.Put(0, 4);
        w.Align();
        w.Put(0, 24);
        w.Align();
    }
    if (f.type != 4) {
        w.Put(f.frame_flags, 8);
        if (f.frame_flags & 1) w.Put(0, 24);
        if (f.frame_flags & 0x10) w.Put(0, 16);
        if (f.frame_flags & 0x20) w.Put(0, 8);
        if (f.frame_flags & 0x40) PutChoice(w, f.mb_selector, f.mb_custom);
        w.Put(0, 3);
    }
    w.Align();
    if (f.type == 4) return w.bytes;
    const Codebook& mb_book = f.mb_codes                 ? *f.mb_codes
                              : (f.frame_flags & 0x40) ? BookOf(f.mb_selector, f.mb_custom, false)
                                                       : HAL::Indeo5::Tables::kMacroblockBooks[7];
    for (int32_t p = 0; p < 3; ++p) {
        const Band& b = f.bands[p];
        w.Put(b.flags, 8);
        if (f.frame_flags & 0x80) w.Put(0, 24);
        HAL::Indeo5::RunValueMap map = HAL::Indeo5::Tables::kRunValueMaps[size_t((b.flags & 0x40) ? b.map : 8)];
        if (b.flags & 0x10) {
            w.Put(uint32_t(b.correction_count >= 0 ? b.correction_count : int32_t(b.corrections.size())), 8);
            for (auto [x, y] : b.corrections) {
                w.Put(x, 8);
                w.Put(y, 8);
                std::swap(map.runs[x], map.runs[y]);
                if (map.end_of_block == x || map.end_of_block == y) map.end_of_block ^= uint8_t(x ^ y);
                if (map.escape == x || map.escape == y) map.escape ^= uint8_t(x ^ y);
            }
        }
        if (b.flags & 0x40) w.Put(uint32_t(b.map), 3);
        if (b.flags & 0x80) PutChoice(w, b.selector, b.custom);
        w.Put(0, 1);
        w.Put(uint32_t(b.global_quant), 5);
        if (b.flags & 0x20) {
            w.Align();
            w.Put(0, 8);
        }
        w.Align();
        const Codebook& book = b.codes              ? *b.codes
                               : (b.flags & 0x80) ? BookOf(b.selector, b.custom, true)
                                                  : HAL::Indeo5::Tables::kBlockBooks[7];
        const bool inherit_mv = b.flags & 2, deltas = b.flags & 4;
        const bool inherit_q = deltas ? (b.flags & 8) != 0 : true;
        const bool has_ref = p > 0;
        const bool deltas_from_codes = p == 0 && (f.frame_flags & 8);
        uint64_t start = w.position;
        for (const Tile& t : b.tiles) {
            if (t.empty) {
                w.Put(1, 1);
                continue;
            }
            BitWriter c;  // the tile's content, from a byte boundary
            for (const Mb& mb : t.mbs) {
                if (mb.empty) {
                    c.Put(1, 1);
                    if (deltas_from_codes) PutCode(c, mb_book, Unsigned(mb.delta));
                    continue;
                }
                c.Put(0, 1);
                if (!(inherit_mv && has_ref) && f.type != 0) c.Put(mb.inter, 1);
                c.Put(mb.coded, f.mb_size[p] != f.block_size[p] ? 4 : 1);
                if (deltas && !inherit_q && (mb.coded != 0 || deltas_from_codes))
                    PutCode(c, mb_book, Unsigned(mb.delta));
                if (mb.inter && !(inherit_mv && has_ref)) {
                    PutCode(c, mb_book, Unsigned(mb.dmv_y));
                    PutCode(c, mb_book, Unsigned(mb.dmv_x));
                }
            }
            c.Align();
            for (const Mb& mb : t.mbs) {
                for (const Block& blk : mb.blocks) {
                    for (const Token& tok : blk.tokens) {
                        if (tok.symbol >= 0) {
                            PutCode(c, book, tok.symbol);
                            continue;
                        }
                        const int32_t u = Unsigned(tok.value);
                        PutCode(c, book, map.escape);
                        PutCode(c, book, tok.run - 1);
                        PutCode(c, book, u & 63);
                        PutCode(c, book, u >> 6);
                    }
                    if (blk.end_of_block) PutCode(c, book, map.end_of_block);
                }
            }
            c.Align();
            const uint64_t here = w.position + 2;
            const uint64_t short_end = ((here + 8 + 7) & ~uint64_t(7)) + c.position;
            const bool wide = (short_end - start) / 8 + uint64_t(t.size_error) >= 255;
            const uint64_t header_end = ((here + (wide ? 32 : 8) + 7) & ~uint64_t(7));
            const uint32_t size = uint32_t((header_end + c.position - start) / 8 + uint64_t(int64_t(t.size_error)));
            w.Put(0, 1);
            if (t.no_size) {
                w.Put(0, 1);
            } else {
                w.Put(1, 1);
                if (wide) {
                    w.Put(255, 8);
                    w.Put(size, 24);
                } else {
                    w.Put(size, 8);
                }
            }
            w.Align();
            w.Append(c);
            start += 8 * uint64_t(size);
        }
        w.Align();
    }
    return w.bytes;
}

// The macroblock grid of one band's tiles, as the decoder lays it out: macroblocks per tile.
inline std::vector<int32_t> TileMbCounts(int32_t width, int32_t height, int32_t tile_w, int32_t tile_h, int32_t mb) {
    std::vector<int32_t> counts;
    for (int32_t y = 0; y < height; y += tile_h)
        for (int32_t x = 0; x < width; x += tile_w)
            counts.push_back(((std::min(tile_w, width - x) + mb - 1) / mb) * ((std::min(tile_h, height - y) + mb - 1) / mb));
    return counts;
}

}  // namespace TestIv50
