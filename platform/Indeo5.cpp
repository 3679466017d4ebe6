// The block-level machinery of the decoder: bits, codes, run/value maps, planes, blocks, prediction.
#include <algorithm>
#include <cstring>

#include "platform/Indeo5.h"

namespace HAL::Indeo5 {

// Turns the bits of a band into 16-bit samples, one block at a time. Read and ReadVlc both take
// their bits from Window and then move the shared position; the prefix codes are looked up in
// 8192-entry tables that BuildVlc fills. DecodeCodedBlock maps symbols to runs and values, scales
// them, writes the inverse slant transform into the band's current buffer and, for inter blocks,
// has Predict add the reference samples. LayOutPlanes must have sized the buffers and the band's
// current and reference pointers must be set before any block is decoded.
uint64_t Window(const Bits& bits) {
    const uint64_t byte = bits.position >> 3;
    if (byte >= bits.size) return 0;
    uint64_t w = 0;
    const uint64_t n = std::min<uint64_t>(8, bits.size - byte);
    if (n == 8) {
        uint8_t b[8];
        std::memcpy(b, bits.data + byte, 8);
        for (int i = 0; i < 8; ++i) w |= uint64_t(b[i]) << (8 * i);  // little-endian on every host
    } else {
        for (uint64_t i = 0; i < n; ++i) w |= uint64_t(bits.data[byte + i]) << (8 * i);
    }
    return w >> (bits.position & 7);
}

uint32_t Read(Bits& bits, int32_t n) {
    if (n <= 0) return 0;
    // The mask is made in 64 bits, so n = 32 is still a defined shift.
    const uint32_t v = uint32_t(Window(bits) & ((uint64_t(1) << n) - 1));
    // The position moves on even beyond the data, which is how callers find truncation afterwards
    // with PastEnd.
    bits.position += uint64_t(n);
    return v;
}

int32_t ReadVlc(Bits& bits, const VlcTable& table) {
    const uint16_t entry = table[Window(bits) & 8191];
    // Stored lengths are at least 1, so an entry below 256 can only be a hole in the table. Entry
    // 0x0305 consumes 3 bits and gives symbol 5.
    if (entry < 256) return -1;
    bits.position += entry >> 8;
    return entry & 255;
}

bool BuildVlc(const Codebook& codebook, VlcTable& table) {
    table.assign(8192, 0);
    if (codebook.rows <= 0) return true;
    int32_t symbol = 0;
    for (int32_t i = 0; i < codebook.rows && i < 16; ++i) {
        const int32_t extra = codebook.extra[size_t(i)];
        const bool last = i == codebook.rows - 1;
        // The last row needs no closing zero bit, since no longer run of ones exists. With rows =
        // 3 and extra = {0, 1, 1} the lengths are 1, 3 and 3, which gives five symbols.
        const int32_t length = i + extra + (last ? 0 : 1);
        if (length > 13) return false;
        // A single row without extra bits would have a code of no length. It is stored as one bit,
        // so that the entry is not taken for a hole and reading it makes progress.
        const int32_t stored = length == 0 ? 1 : length;
        for (int32_t j = 0; j < (1 << extra); ++j) {
            uint32_t pattern = (1u << i) - 1;  // i one-bits, then the zero bit (already 0)
            const int32_t prefix = i + (last ? 0 : 1);
            // The stream is read from the lowest bit up, so the index is mirrored: its top bit
            // goes right after the prefix.
            for (int32_t t = 0; t < extra; ++t) pattern |= uint32_t((j >> (extra - 1 - t)) & 1) << (prefix + t);
            const uint16_t entry = uint16_t(stored << 8 | symbol);
            // Every 13-bit window whose low bits equal the code gets the entry; a 3-bit code fills
            // 1024 of them.
            for (uint32_t e = pattern; e < 8192; e += 1u << stored) table[e] = entry;
            // The symbol has only the low byte of an entry, so the table ends after symbol 255 and
            // later rows are not looked at.
            if (++symbol > 255) return true;
        }
    }
    return true;
}

const std::array<VlcTable, 16>& BuiltInTables() {
    static const std::array<VlcTable, 16> tables = [] {
        std::array<VlcTable, 16> t;
        for (size_t i = 0; i < 8; ++i) {
            BuildVlc(Tables::kMacroblockBooks[i], t[i]);
            BuildVlc(Tables::kBlockBooks[i], t[8 + i]);
        }
        return t;
    }();
    return tables;
}

// The chosen pointer leads either into the shared static tables or to custom_table inside choice
// itself, so a copied HuffChoice would still point into its source.
bool ReadHuffChoice(Bits& bits, bool coded, bool block_codes, HuffChoice& choice, std::string& error) {
    const VlcTable* set = &BuiltInTables()[block_codes ? 8 : 0];
    if (!coded) {
        choice.table = set + 7;
        return true;
    }
    const int32_t selector = int32_t(Read(bits, 3));
    if (selector < 7) {
        choice.table = set + selector;
        return true;
    }
    Codebook book;
    book.rows = int32_t(Read(bits, 4));
    if (book.rows == 0) {
        error = "empty custom codebook";
        return false;
    }
    for (int32_t i = 0; i < book.rows; ++i) book.extra[size_t(i)] = uint8_t(Read(bits, 4));
    // An unchanged custom codebook keeps its table. The comparison covers all 16 extras, which
    // works because the unread ones stay zero.
    if (!choice.custom_valid || !(book == choice.custom_codebook)) {
        choice.custom_codebook = book;
        choice.custom_valid = BuildVlc(book, choice.custom_table);
        if (!choice.custom_valid) {
            // The failed build may have left a partly filled table, so the remembered codebook is
            // dropped and the next custom one is built afresh.
            choice.custom_codebook.rows = 0;
            error = "invalid custom codebook";
            return false;
        }
    }
    choice.table = &choice.custom_table;
    return true;
}

void Init(Decoder& d) {
    for (Plane& p : d.planes) {
        p = Plane{};
        p.band.map = 8;
    }
    d.layout = {};
    d.layout_valid = false;
    // Fresh copies are taken because Correct changes these maps in place.
    d.maps = Tables::kRunValueMaps;
    d.mb_codes = HuffChoice{};
    d.bits = {};
    d.frame_type = d.previous_frame_type = d.frame_number = d.frame_flags = d.group_flags = 0;
    d.waiting_for_key = true;
    d.buffer_switch = d.current_index = 0;
    d.reference_index = 1;
    d.error.clear();
}

void LayOutPlanes(Decoder& d, const Layout& layout) {
    for (int32_t p = 0; p < 3; ++p) {
        Plane& plane = d.planes[size_t(p)];
        // Chroma sizes round up: a width of 322 gives 81 chroma samples, with pitches of 336 and
        // 88.
        plane.width = p == 0 ? layout.width : (layout.width + 3) / 4;
        plane.height = p == 0 ? layout.height : (layout.height + 3) / 4;
        Band& b = plane.band;
        // This also drops the tiles, sample pointers and macroblock size, so the next band
        // descriptor counts as a change and the tiles are built again.
        b = Band{};
        b.plane = p;
        b.width = plane.width;
        b.height = plane.height;
        const int32_t align = p == 0 ? 16 : 8;
        b.pitch = (b.width + align - 1) / align * align;
        b.aligned_height = (b.height + align - 1) / align * align;
        for (auto& buffer : b.buffers) buffer.assign(size_t(b.pitch) * size_t(b.aligned_height), 0);
    }
}

void Correct(RunValueMap& map, const Band& band, bool reverse) {
    for (int32_t n = 0; n < band.correction_count; ++n) {
        // Pairs may share a symbol, so undoing must run backwards. Pairs (1,2), (2,3) turn A B C
        // into B C A; swapping (2,3) first and then (1,2) brings A B C back.
        const int32_t i = reverse ? band.correction_count - 1 - n : n;
        const uint8_t a = band.corrections[size_t(2 * i)], b = band.corrections[size_t(2 * i + 1)];
        std::swap(map.runs[a], map.runs[b]);
        std::swap(map.values[a], map.values[b]);
        // The XOR moves the marker along with its swapped entry: with a = 5 and b = 9, 5 ^ 12 is
        // 9. Equal symbols change nothing.
        if (map.end_of_block == a || map.end_of_block == b) map.end_of_block ^= uint8_t(a ^ b);
        if (map.escape == a || map.escape == b) map.escape ^= uint8_t(a ^ b);
    }
}

bool Predict(Decoder& d, Band& band, int32_t offset, int32_t mv_x, int32_t mv_y, int32_t interpolation, bool add) {
    const int32_t n = band.block_size, pitch = band.pitch;
    const int64_t ref = int64_t(offset) + mv_x + int64_t(mv_y) * pitch;
    // The last offset at which an n x n block still fits. For a 16 x 16 buffer and n = 8 it is 256
    // - 112 - 8 = 136, which is row 8, column 8.
    const int64_t limit = int64_t(pitch) * band.aligned_height - int64_t(n - 1) * pitch - n;
    // Half-sample interpolation reads one more row or column, so the reference position has to
    // stop that much earlier.
    const int64_t ref_limit = limit - ((interpolation & 2) ? pitch : 0) - ((interpolation & 1) ? 1 : 0);
    if (offset < 0 || ref < 0 || offset > limit || ref > ref_limit) {
        d.error = "motion vector outside the reference";
        return false;
    }
    const int16_t* r = band.reference + ref;
    int16_t* c = band.current + offset;
    for (int32_t y = 0; y < n; ++y, r += pitch, c += pitch) {
        for (int32_t x = 0; x < n; ++x) {
            int32_t v;
            switch (interpolation) {
                case 0: v = r[x]; break;
                // The averages round down, also below zero: 3 and 4 give 3, while -3 and -4 give
                // -4.
                case 1: v = (r[x] + r[x + 1]) >> 1; break;
                case 2: v = (r[x] + r[x + pitch]) >> 1; break;
                default: v = (r[x] + r[x + 1] + r[x + pitch] + r[x + pitch + 1]) >> 2; break;
            }
            c[x] = add ? int16_t(uint16_t(c[x]) + uint16_t(v)) : int16_t(v);
        }
    }
    return true;
}

namespace {

inline void Butterfly(int32_t& a, int32_t& b) {
    const int32_t s = a + b, t = a - b;
    a = s;
    b = t;
}
inline void Reflect(int32_t& a, int32_t& b) {
    // Roughly 5a/4 + b/2 and a/2 - 5b/4. Both are worked out from the old values before either is
    // stored; 8 and 4 become 12 and -1.
    const int32_t s = a + ((a + 2 * b + 2) >> 2), t = ((2 * a - b + 2) >> 2) - b;
    a = s;
    b = t;
}
inline void Part4(int32_t a, int32_t b, int32_t& out_a, int32_t& out_b) {
    out_a = b + ((4 * a - b + 4) >> 3);
    out_b = a + ((-a - 4 * b + 4) >> 3);
}

// Eight points of the inverse slant transform, x[i * stride] in, y[i * stride] out.
inline void Slant8(const int32_t* x, int32_t* y, int32_t stride) {
    int32_t t1, t2, t3, t4, t5, t6, t7, t8;
    Part4(x[1 * stride], x[3 * stride], t4, t5);
    t1 = x[0];
    Butterfly(t1, t5);
    t2 = x[4 * stride];
    t6 = x[5 * stride];
    Butterfly(t2, t6);
    t7 = x[7 * stride];
    t3 = x[6 * stride];
    Butterfly(t7, t3);
    t8 = x[2 * stride];
    Butterfly(t4, t8);
    Butterfly(t1, t2);
    Reflect(t4, t3);
    Butterfly(t5, t6);
    Reflect(t8, t7);
    Butterfly(t1, t4);
    Butterfly(t2, t3);
    Butterfly(t5, t8);
    Butterfly(t6, t7);
    // With only x[0] set, all eight outputs equal x[0]; Blocks relies on this for its flat fill.
    y[0] = t1; y[1 * stride] = t2; y[2 * stride] = t3; y[3 * stride] = t4;
    y[4 * stride] = t5; y[5 * stride] = t6; y[6 * stride] = t7; y[7 * stride] = t8;
}

inline void Slant4(const int32_t* x, int32_t* y, int32_t stride) {
    int32_t t1 = x[0], t2 = x[2 * stride], t4 = x[1 * stride], t3 = x[3 * stride];
    Butterfly(t1, t2);
    Reflect(t4, t3);
    Butterfly(t1, t4);
    Butterfly(t2, t3);
    y[0] = t1; y[1 * stride] = t2; y[2 * stride] = t3; y[3 * stride] = t4;
}

// Columns with a flag, then rows; a zero row stores zeros, others round as (y + 1) >> 1.
void InverseSlant(int32_t n, const int32_t* in, const bool* columns, int16_t* out, int32_t pitch) {
    int32_t tmp[64];
    for (int32_t c = 0; c < n; ++c) {
        // A column may be skipped only when it is all zeros, so the caller has to flag each one
        // that holds a nonzero coefficient.
        if (!columns[c]) {
            for (int32_t r = 0; r < n; ++r) tmp[r * n + c] = 0;
        } else if (n == 8) {
            Slant8(in + c, tmp + c, 8);
        } else {
            Slant4(in + c, tmp + c, 4);
        }
    }
    for (int32_t r = 0; r < n; ++r, out += pitch) {
        const int32_t* row = tmp + r * n;
        bool zero = true;
        for (int32_t c = 0; c < n; ++c) zero = zero && row[c] == 0;
        if (zero) {
            for (int32_t c = 0; c < n; ++c) out[c] = 0;
            continue;
        }
        int32_t y[8];
        if (n == 8) Slant8(row, y, 1); else Slant4(row, y, 1);
        for (int32_t c = 0; c < n; ++c) out[c] = int16_t((y[c] + 1) >> 1);
    }
}

// Unfolds an unsigned code into a signed one: 0, 1, 2, 3, 4 become 0, 1, -1, 2, -2.
inline int32_t Signed(int32_t v) { return v & 1 ? (v + 1) / 2 : -v / 2; }

}  // namespace

bool DecodeCodedBlock(Decoder& d, Band& band, const RunValueMap& map, bool intra, int32_t scale, int32_t offset,
                      int32_t mv_x, int32_t mv_y, int32_t interpolation, int32_t& dc) {
    const int32_t n = band.block_size, pitch = band.pitch;
    if (offset < 0 || int64_t(pitch) * band.aligned_height - offset < int64_t(n - 1) * pitch + n) {
        d.error = "block outside the band";
        return false;
    }
    int32_t coefficients[64] = {};
    bool columns[8] = {};
    const uint16_t* base = intra ? band.intra_base : band.inter_base;
    const VlcTable& table = *band.block_codes.table;
    // Runs count from the previous coefficient, so starting at -1 lets a first run of 1 land on
    // scan position 0.
    int32_t position = -1, sym = -1;
    for (;;) {
        sym = ReadVlc(d.bits, table);
        if (sym < 0) {
            d.error = "bad block code";
            return false;
        }
        if (sym == map.end_of_block) break;
        int32_t run, value;
        if (sym == map.escape) {
            const int32_t r = ReadVlc(d.bits, table);
            const int32_t lo = r < 0 ? -1 : ReadVlc(d.bits, table);
            const int32_t hi = lo < 0 ? -1 : ReadVlc(d.bits, table);
            if (hi < 0) {
                d.error = "bad escape code";
                return false;
            }
            run = r + 1;
            // The low part fills the bottom 6 bits: lo = 5 and hi = 1 make 69, which unfolds to
            // 35.
            value = Signed(lo | hi << 6);
        } else {
            run = map.runs[size_t(sym)];
            value = map.values[size_t(sym)];
        }
        position += run;
        if (position < 0 || position >= n * n) break;
        const int32_t k = band.scan[position];
        const int32_t q = scale * base[k];
        if (q >= 1024) {
            const int32_t m = q >> 9;
            // The value is scaled and pushed away from zero by a rounding term. For q = 2048, m is
            // 4 and the term 2, so 3 becomes 14 and -3 becomes -14. Below 1024 the factor would be
            // at most 1, so the value stays.
            value = value * m + (value > 0 ? 1 : -1) * ((((m ^ 1) - 1)) >> 1);
        }
        coefficients[k] = value;
        if (value != 0) columns[k % n] = true;
    }
    // A block without a single coefficient, or a run leading outside the block, is an error.
    if (position < 0 || (position >= n * n && sym != map.end_of_block)) {
        d.error = "corrupt block";
        return false;
    }
    if (intra) {
        // The intra DC is coded as a difference from the previous intra block, after scaling. The
        // sum can be nonzero where the coded difference is zero, hence the extra column flag.
        dc += coefficients[0];
        coefficients[0] = dc;
        if (dc != 0) columns[0] = true;
    }
    // The transform overwrites the samples, so it must come before the prediction is added.
    InverseSlant(n, coefficients, columns, band.current + offset, pitch);
    if (intra) return true;
    return Predict(d, band, offset, mv_x, mv_y, interpolation, true);
}

void ToArgb(const Picture& p, uint32_t* pixels, int32_t pitch) {
    for (int32_t r = 0; r < p.height; ++r) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + int64_t(r) * pitch);
        const int32_t cr = std::min(r >> 2, p.chroma_height - 1);
        for (int32_t c = 0; c < p.width; ++c) {
            const int32_t cc = std::min(c >> 2, p.chroma_width - 1);
            const int32_t y = p.y[size_t(r) * size_t(p.width) + size_t(c)];
            const int32_t u = p.u[size_t(cr) * size_t(p.chroma_width) + size_t(cc)] - 128;
            const int32_t v = p.v[size_t(cr) * size_t(p.chroma_width) + size_t(cc)] - 128;
            // 16.16 fixed point with one half already added for rounding: 1188176 is 16 x 76309 -
            // 32768. With neutral chroma, luma 16 gives 0 and 235 gives 255.
            const int32_t base = 76309 * y - 1188176;
            const int32_t red = std::clamp((base + 104597 * v) >> 16, 0, 255);
            const int32_t green = std::clamp((base - 53279 * v - 25675 * u) >> 16, 0, 255);
            const int32_t blue = std::clamp((base + 132201 * u) >> 16, 0, 255);
            row[c] = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        }
    }
}

}  // namespace HAL::Indeo5
