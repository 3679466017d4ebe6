// The picture-level bitstream: picture and group headers, band headers, tiles, macroblocks, blocks.
#include <algorithm>
#include <cstring>

#include "platform/Indeo5.h"

namespace HAL::Indeo5 {
namespace {

// Takes the bytes of one frame down through picture, group, band and tile headers to finished
// samples. Decode chooses the buffer to write and the one to predict from, then runs DecodeBand on
// Y, V and U in that order, because chroma macroblocks can inherit types, vectors and quantiser
// deltas from luma ones. A coded tile is parsed in two passes, MacroblockInfo for its macroblock
// fields and then Blocks for the samples, while EmptyTile does both jobs for a tile without data.
// The functions share the one bit position in the decoder, so the order of reads is the format
// itself. A failure leaves its text in the decoder and travels up as false.
inline int32_t SignedIndeo5Decode(int32_t v) { return v & 1 ? (v + 1) / 2 : -v / 2; }

bool Fail(Decoder& d, const char* text) {
    d.error = text;
    return false;
}

// Reads one luma or chroma band descriptor into the band; sets changed when its sizes change.
bool ReadBandDescriptor(Decoder& d, Band& band, bool luma, bool& changed) {
    Bits& bits = d.bits;
    band.half_vectors = Read(bits, 1) != 0;
    const bool mb_bit = Read(bits, 1) != 0;
    const int32_t block = 8 >> Read(bits, 1);
    if (luma && block == 4) return Fail(d, "4x4 luma blocks are not supported");
    if (!luma && block == 8) return Fail(d, "block size does not match the transform");
    // With the bit set a macroblock is a single block, otherwise it is 2 x 2 blocks, so luma
    // macroblocks are 8 or 16 samples wide and chroma ones 4 or 8.
    const int32_t mb = mb_bit ? block : 2 * block;
    // The flag is only ever raised here, so one flag can gather the changes of several
    // descriptors. New sizes mean that the tiles no longer fit and must be rebuilt.
    if (band.mb_size != mb || band.block_size != block) {
        band.mb_size = mb;
        band.block_size = block;
        changed = true;
    }
    if (Read(bits, 1)) return Fail(d, "extended transform info is not supported");
    if (luma) {
        band.scan = Tables::kZigzag8x8;
        band.intra_base = Tables::kBaseQuant8x8Intra[0];
        band.inter_base = Tables::kBaseQuant8x8Inter[0];
        band.intra_scale = Tables::kScaleQuant8x8Intra[0];
        band.inter_scale = Tables::kScaleQuant8x8Inter[0];
    } else {
        band.scan = Tables::kDirectScan4x4;
        band.intra_base = Tables::kBaseQuant4x4Intra;
        band.inter_base = Tables::kBaseQuant4x4Inter;
        band.intra_scale = Tables::kScaleQuant4x4Intra;
        band.inter_scale = Tables::kScaleQuant4x4Inter;
    }
    if (Read(bits, 2) != 0) return Fail(d, "band descriptor end marker missing");
    return true;
}

bool BuildTiles(Decoder& d) {
    // Luma has to come first, since the chroma tiles look up their luma partners by index.
    for (int32_t p = 0; p < 3; ++p) {
        Band& band = d.planes[size_t(p)].band;
        // Rounded up just like the plane sizes, so a luma tile as wide as the picture gives a
        // chroma tile as wide as its plane.
        const int32_t tw = p == 0 ? d.layout.tile_width : (d.layout.tile_width + 3) / 4;
        const int32_t th = p == 0 ? d.layout.tile_height : (d.layout.tile_height + 3) / 4;
        band.tiles.clear();
        const std::vector<Tile>& luma = d.planes[0].band.tiles;
        for (int32_t y = 0; y < band.height; y += th) {
            for (int32_t x = 0; x < band.width; x += tw) {
                Tile t;
                t.x = x;
                t.y = y;
                t.width = std::min(tw, band.width - x);
                t.height = std::min(th, band.height - y);
                t.mb_size = band.mb_size;
                // Macroblocks cut by the tile's edge count in full: a tile 40 samples wide with
                // 16-sample macroblocks has 3 columns.
                const int32_t count = ((t.width + band.mb_size - 1) / band.mb_size) *
                                      ((t.height + band.mb_size - 1) / band.mb_size);
                t.macroblocks.assign(size_t(count), MacroBlock{});
                if (p > 0) {
                    const size_t index = band.tiles.size();
                    // Equal macroblock counts let the later code use one index for a chroma
                    // macroblock and its luma reference without another check.
                    if (index >= luma.size() || luma[index].macroblocks.size() != t.macroblocks.size())
                        return Fail(d, "chroma tiles do not match luma");
                    // The pointer leads into the luma tile's own vector, so luma tiles must not be
                    // rebuilt or resized without rebuilding the chroma tiles too.
                    t.reference = luma[index].macroblocks.data();
                }
                band.tiles.push_back(std::move(t));
            }
        }
    }
    return true;
}

bool GroupHeader(Decoder& d) {
    Bits& bits = d.bits;
    d.group_flags = int32_t(Read(bits, 8));
    if (d.group_flags & 1) bits.position += 16;
    if (d.group_flags & 0x20) return Fail(d, "locked streams are not supported");
    int32_t tile_size = 0;
    if (d.group_flags & 0x40) {
        // The two bits give 64, 128, 256 or 512, and the last is refused.
        tile_size = 64 << Read(bits, 2);
        if (tile_size > 256) return Fail(d, "tile size out of range");
    }
    if (Read(bits, 2) != 0 || Read(bits, 1) != 0) return Fail(d, "the scalable (wavelet) mode is not supported");
    const uint32_t code = Read(bits, 4);
    int32_t width, height;
    if (code == 15) {
        // An explicit size gives the height before the width. The other codes, 0 to 14, index the
        // table of sizes.
        height = int32_t(Read(bits, 13));
        width = int32_t(Read(bits, 13));
    } else {
        width = 4 * Tables::kPictureSizes[code][0];
        height = 4 * Tables::kPictureSizes[code][1];
    }
    if (width < 1 || width > 4096 || height < 1 || height > 4096) return Fail(d, "picture size out of range");
    if (d.group_flags & 2) return Fail(d, "YV12 pictures are not supported");
    // Without a tile size, one tile covers the whole picture.
    const Layout layout{width, height, tile_size ? tile_size : width, tile_size ? tile_size : height};
    bool changed = false;
    // While waiting for a key frame the planes are laid out again even at the same size, which
    // clears whatever an earlier failure left in the buffers.
    if (!d.layout_valid || !(layout == d.layout) || d.waiting_for_key) {
        LayOutPlanes(d, layout);
        d.layout = layout;
        d.layout_valid = true;
        changed = true;
    }
    Band& luma = d.planes[0].band;
    Band& v = d.planes[1].band;
    Band& u = d.planes[2].band;
    if (!ReadBandDescriptor(d, luma, true, changed)) return false;
    if (!ReadBandDescriptor(d, v, false, changed)) return false;
    // Only one chroma descriptor is read; U takes its settings from V.
    u.half_vectors = v.half_vectors;
    u.scan = v.scan;
    u.intra_base = v.intra_base;
    u.inter_base = v.inter_base;
    u.intra_scale = v.intra_scale;
    u.inter_scale = v.inter_scale;
    // After a new layout the U sizes are 0, so this also notices a fresh band.
    if (u.mb_size != v.mb_size || u.block_size != 4) {
        u.mb_size = v.mb_size;
        u.block_size = 4;
        changed = true;
    }
    if (changed && !BuildTiles(d)) {
        d.layout_valid = false;  // tiles are half built: the next key frame lays everything out again
        return false;
    }
    if (d.group_flags & 8) {
        if (Read(bits, 3) != 0) return Fail(d, "alignment bits are not zero");
        if (Read(bits, 1)) bits.position += 24;
    }
    Align(bits);
    // Together with the flag read next this steps over 24 bits.
    bits.position += 23;
    if (Read(bits, 1)) {
        do {
            // Extension words of 16 bits follow each other for as long as their top bit is set.
            if (PastEnd(bits)) return Fail(d, "truncated GOP extension");
        } while (Read(bits, 16) & 0x8000);
        if (PastEnd(bits)) return Fail(d, "truncated GOP extension");
    }
    Align(bits);
    if (PastEnd(bits)) return Fail(d, "truncated group header");
    // Cleared only once the whole header has been read, so a broken key frame cannot open the way
    // for inter frames.
    d.waiting_for_key = false;
    return true;
}

inline int32_t ScaleVector(int32_t v, int32_t scale) {
    // Divides by 2^scale to the nearest, with halves going away from zero: at scale 1, 5 becomes 3
    // and -5 becomes -3.
    return scale == 0 ? v : (v + (v > 0 ? 1 : 0) + scale - 1) >> scale;
}

// A macroblock code through the frame's macroblock table; false when invalid.
bool MacroblockCode(Decoder& d, int32_t& value, const char* bad) {
    const int32_t code = ReadVlc(d.bits, *d.mb_codes.table);
    if (code < 0) {
        d.error = bad;
        return false;
    }
    value = SignedIndeo5Decode(code);
    return true;
}

bool MacroblockInfo(Decoder& d, Band& band, Tile& tile) {
    Bits& bits = d.bits;
    const MacroBlock* ref = tile.reference;
    // Luma tiles have no reference. The quantiser part asks for quant_deltas as well, because
    // DecodeBand sets inherit_quant whenever no deltas are coded.
    if (!ref && (band.inherit_mv || (band.quant_deltas && band.inherit_quant)))
        return Fail(d, "inheritance without a reference band");
    // The macroblock sizes 16, 8 and 4 count as 2, 1 and 0 here, so the result is 0 to 2: 16
    // against 8 halves the vectors, 16 against 4 quarters them.
    const int32_t mv_scale = (d.planes[0].band.mb_size >> 3) - (band.mb_size >> 3);
    const bool deltas_from_codes = band.plane == 0 && (d.frame_flags & 8);
    const bool key = d.frame_type == 0;
    const int32_t s = band.half_vectors ? 1 : 0;
    const int32_t size = band.mb_size;
    // Vectors are coded as differences from the last coded vector of the same tile. Macroblocks
    // that are empty or inherit their vector leave the sums alone.
    int32_t acc_x = 0, acc_y = 0;
    size_t i = 0;
    for (int32_t y = tile.y; y < tile.y + tile.height; y += size) {
        for (int32_t x = tile.x; x < tile.x + tile.width; x += size, ++i) {
            MacroBlock& mb = tile.macroblocks[i];
            const MacroBlock* r = ref ? ref + i : nullptr;
            mb.x = int16_t(x);
            mb.y = int16_t(y);
            mb.offset = y * band.pitch + x;
            if (Read(bits, 1)) {
                if (key) return Fail(d, "empty macroblock in a key frame");
                // An empty macroblock is pure prediction: inter, no coded blocks, and a zero
                // vector unless it is inherited.
                mb.type = 1;
                mb.coded_blocks = 0;
                int32_t delta = 0;
                // Under this frame flag even an empty luma macroblock carries a quantiser code,
                // which must be consumed to stay in step with the stream.
                if (deltas_from_codes && !MacroblockCode(d, delta, "bad macroblock code")) return false;
                mb.quant_delta = int8_t(delta);
                mb.mv_x = mb.mv_y = 0;
                if (band.inherit_mv && r) {
                    mb.mv_x = int8_t(ScaleVector(r->mv_x, mv_scale));
                    mb.mv_y = int8_t(ScaleVector(r->mv_y, mv_scale));
                }
            } else {
                if (band.inherit_mv && r)
                    mb.type = r->type;
                else
                    mb.type = key ? 0 : uint8_t(Read(bits, 1));
                mb.coded_blocks = uint8_t(Read(bits, band.mb_size != band.block_size ? 4 : 1));
                int32_t delta = 0;
                if (band.quant_deltas) {
                    if (band.inherit_quant && r) {
                        delta = r->quant_delta;
                    } else if (!band.inherit_quant && (mb.coded_blocks != 0 || deltas_from_codes)) {
                        if (!MacroblockCode(d, delta, "bad macroblock code")) return false;
                    }
                }
                mb.quant_delta = int8_t(delta);
                mb.mv_x = mb.mv_y = 0;
                if (mb.type == 1) {
                    if (band.inherit_mv && r) {
                        mb.mv_x = int8_t(ScaleVector(r->mv_x, mv_scale));
                        mb.mv_y = int8_t(ScaleVector(r->mv_y, mv_scale));
                    } else {
                        int32_t dy, dx;
                        // The vertical difference comes first in the stream.
                        if (!MacroblockCode(d, dy, "bad motion vector code") ||
                            !MacroblockCode(d, dx, "bad motion vector code"))
                            return false;
                        // The sums wrap like signed bytes: 120 + 20 becomes -116.
                        acc_y = int8_t(acc_y + dy);
                        acc_x = int8_t(acc_x + dx);
                        mb.mv_x = int8_t(acc_x);
                        mb.mv_y = int8_t(acc_y);
                    }
                }
            }
            if (mb.type == 1) {
                const int64_t pitch = band.pitch;
                // The first and last sample the prediction would touch, as positions in the
                // buffer. Shifting down for the first and up for the last takes in the neighbour
                // needed by half samples: a vector of -3 half samples spans from -2 to -1 whole
                // ones.
                const int64_t first = x + (mb.mv_x >> s) + (int64_t(y) + (mb.mv_y >> s)) * pitch;
                const int64_t last = (int64_t(y) + size - 1 + ((mb.mv_y + s) >> s)) * pitch + x + size - 1 +
                                     ((mb.mv_x + s) >> s);
                if (first < 0 || last >= pitch * band.aligned_height)
                    return Fail(d, "motion vector outside the reference");
            }
        }
    }
    return true;
}

// The block offsets of a macroblock: one block, or four in raster order.
inline int32_t BlockCount(const Band& band) { return band.mb_size == band.block_size ? 1 : 4; }
inline int32_t BlockOffset(const Band& band, int32_t offset, int32_t b) {
    const int32_t n = band.block_size;
    // Bit 0 of b picks the column and bit 1 the row. With 8 x 8 blocks and a pitch of 336, block 3
    // starts 8 + 2688 samples after the macroblock.
    return offset + (b & 1) * n + (b >> 1) * n * band.pitch;
}

// Halves a half-sample vector into whole samples and an interpolation; checks it against the band.
bool SplitVector(Decoder& d, const Band& band, const MacroBlock& mb, int32_t& vx, int32_t& vy, int32_t& interp) {
    vx = mb.mv_x;
    vy = mb.mv_y;
    interp = 0;
    int32_t cx = 0, cy = 0;
    if (band.half_vectors) {
        interp = ((vy & 1) << 1) | (vx & 1);
        cx = vx & 1;
        cy = vy & 1;
        // The shift rounds down and the remaining bit is always a positive half: -3 becomes -2
        // plus one half, which is -1.5.
        vx >>= 1;
        vy >>= 1;
    }
    // Each edge is tested by itself, with the extra interpolated column or row included. Predict
    // checks only the linear position, which would not notice a vector running off one side into
    // the neighbouring row.
    if (mb.x + vx < 0 || mb.x + vx + band.mb_size + cx > band.pitch || mb.y + vy < 0 ||
        mb.y + vy + band.mb_size + cy > band.aligned_height)
        return Fail(d, "motion vector outside the band");
    return true;
}

bool Blocks(Decoder& d, Band& band, Tile& tile, const RunValueMap& map) {
    // One running DC per tile, carried through its intra blocks in order; inter blocks neither use
    // nor change it. Starting from 0 keeps tiles independent of each other.
    int32_t dc = 0;
    const int32_t n = band.block_size;
    const int64_t area = int64_t(band.pitch) * band.aligned_height;
    for (MacroBlock& mb : tile.macroblocks) {
        // The scale rows have 24 entries while the global quantiser alone can reach 31, so the sum
        // is clamped: 20 + 7 uses entry 23.
        const int32_t qi = std::clamp(mb.quant_delta + band.global_quant, 0, 23);
        const bool intra = mb.type == 0;
        const int32_t scale = (intra ? band.intra_scale : band.inter_scale)[qi];
        int32_t vx = 0, vy = 0, interp = 0;
        if (!intra && !SplitVector(d, band, mb, vx, vy, interp)) return false;
        for (int32_t b = 0; b < BlockCount(band); ++b) {
            const int32_t offset = BlockOffset(band, mb.offset, b);
            if (mb.coded_blocks & (1 << b)) {
                if (!DecodeCodedBlock(d, band, map, intra, scale, offset, vx, vy, interp, dc)) return false;
                continue;
            }
            // DecodeCodedBlock makes this check for coded blocks; the fill below writes directly
            // and needs its own.
            if (area - offset < int64_t(n - 1) * band.pitch + n) return Fail(d, "block outside the band");
            if (!intra) {
                // Without coded coefficients there is no residual, so the prediction is stored
                // instead of added.
                if (!Predict(d, band, offset, vx, vy, interp, false)) return false;
            } else {
                // An intra block without codes repeats the running DC. The flat value is what the
                // inverse transform gives for a block holding only that DC, for example 21 becomes
                // 11.
                const int16_t fill = int16_t((dc + 1) >> 1);
                for (int32_t r = 0; r < n; ++r)
                    std::fill_n(band.current + offset + r * band.pitch, n, fill);
            }
        }
    }
    return true;
}

// The macroblocks are filled in although the tile carries no data, because chroma tiles decoded
// later may inherit from them.
bool EmptyTile(Decoder& d, Band& band, Tile& tile) {
    const bool clear_first = band.plane == 0 && !band.quant_deltas;
    const int32_t mv_scale = (d.planes[0].band.mb_size >> 3) - (band.mb_size >> 3);
    const int32_t s = band.half_vectors ? 1 : 0;
    bool moved = false;
    size_t i = 0;
    for (int32_t y = tile.y; y < tile.y + tile.height; y += band.mb_size) {
        for (int32_t x = tile.x; x < tile.x + tile.width; x += band.mb_size, ++i) {
            MacroBlock& mb = tile.macroblocks[i];
            mb.x = int16_t(x);
            mb.y = int16_t(y);
            mb.offset = y * band.pitch + x;
            mb.type = 1;
            mb.coded_blocks = 0;
            // In the other cases the vector and quantiser delta of the last decoded frame stay in
            // place unless they are inherited below.
            if (clear_first) {
                mb.quant_delta = int8_t(band.global_quant);
                mb.mv_x = mb.mv_y = 0;
            }
            if (tile.reference) {
                const MacroBlock& r = tile.reference[i];
                if (band.inherit_quant) mb.quant_delta = r.quant_delta;
                if (band.inherit_mv) {
                    mb.mv_x = int8_t(ScaleVector(r.mv_x, mv_scale));
                    mb.mv_y = int8_t(ScaleVector(r.mv_y, mv_scale));
                    const int32_t vx = mb.mv_x, vy = mb.mv_y;
                    // The same edge test as in SplitVector, with vx & s as the extra half-sample
                    // column.
                    if (x + (vx >> s) < 0 || x + (vx >> s) + band.mb_size + (vx & s) > band.pitch ||
                        y + (vy >> s) < 0 || y + (vy >> s) + band.mb_size + (vy & s) > band.aligned_height)
                        return Fail(d, "motion vector outside the band");
                }
            }
            moved = moved || mb.mv_x != 0 || mb.mv_y != 0;
        }
    }
    // Vectors count here only when they are inherited; vectors left from an earlier frame do not
    // move the tile.
    if (band.inherit_mv && moved) {
        for (MacroBlock& mb : tile.macroblocks) {
            int32_t vx, vy, interp;
            if (!SplitVector(d, band, mb, vx, vy, interp)) return false;
            for (int32_t b = 0; b < BlockCount(band); ++b)
                if (!Predict(d, band, BlockOffset(band, mb.offset, b), vx, vy, interp, false)) return false;
        }
        return true;
    }
    for (int32_t r = 0; r < tile.height; ++r) {
        const size_t at = size_t(tile.y + r) * size_t(band.pitch) + size_t(tile.x);
        // With no motion the tile is the same area of the reference, copied row by row.
        std::memcpy(band.current + at, band.reference + at, size_t(tile.width) * sizeof(int16_t));
    }
    return true;
}

bool Tiles(Decoder& d, Band& band, const RunValueMap& map) {
    Bits& bits = d.bits;
    // The position is byte-aligned here, since DecodeBand aligns before the call.
    uint64_t start = bits.position;
    for (Tile& tile : band.tiles) {
        // The macroblock vector was sized for the tile's own mb_size; walking it with another size
        // would run the index out of step with it.
        if (tile.mb_size != band.mb_size) return Fail(d, "macroblock size changed without a new layout");
        if (Read(bits, 1)) {
            if (!EmptyTile(d, band, tile)) return false;
            // The start stays where it is, so the bits of empty tiles count towards the size of
            // the next coded one. Two empty tiles and the header of a third can share the same
            // first byte.
            continue;
        }
        uint32_t size = 0;
        if (Read(bits, 1)) {
            size = Read(bits, 8);
            // A size byte of 255 is an escape to a 24-bit size.
            if (size == 255) size = Read(bits, 24);
        }
        Align(bits);
        if (size == 0) return Fail(d, "tile of no size");
        if (!MacroblockInfo(d, band, tile)) return false;
        Align(bits);
        if (PastEnd(bits)) return Fail(d, "truncated macroblock info");
        if (!Blocks(d, band, tile, map)) return false;
        Align(bits);
        if (PastEnd(bits)) return Fail(d, "truncated tile");
        // The stated size covers the tile's header bits too, and must match what was consumed.
        // This catches a tile whose codes went astray but still decoded.
        if ((bits.position - start) / 8 != size) return Fail(d, "tile size mismatch");
        start += 8 * uint64_t(size);
    }
    return true;
}

bool DecodeBand(Decoder& d, Band& band) {
    Bits& bits = d.bits;
    const uint32_t flags = Read(bits, 8);
    if (flags & 1) return Fail(d, "empty band");
    if (d.frame_flags & 0x80) bits.position += 24;
    band.correction_count = 0;
    band.inherit_mv = flags & 2;
    band.quant_deltas = flags & 4;
    // Without deltas of its own the band counts as inheriting, which lets EmptyTile copy the luma
    // deltas.
    band.inherit_quant = band.quant_deltas ? (flags & 8) != 0 : true;
    if (flags & 0x10) {
        const int32_t count = int32_t(Read(bits, 8));
        // 61 pairs fill the 122 bytes of corrections exactly.
        if (count > 61) return Fail(d, "too many run/value corrections");
        band.correction_count = count;
        for (int32_t i = 0; i < 2 * count; ++i) band.corrections[size_t(i)] = uint8_t(Read(bits, 8));
    }
    // Three bits reach maps 0 to 7; map 8 is the one used when none is named.
    band.map = (flags & 0x40) ? int32_t(Read(bits, 3)) : 8;
    if (!ReadHuffChoice(bits, flags & 0x80, true, band.block_codes, d.error)) return false;
    if (Read(bits, 1)) bits.position += 16;
    band.global_quant = int32_t(Read(bits, 5));
    if (flags & 0x20) {
        Align(bits);
        // Skips a chain of chunks, each a length byte and that many bytes, up to a length of 0.
        for (uint32_t n; (n = Read(bits, 8)) != 0 && !PastEnd(bits);) bits.position += 8 * uint64_t(n);
    }
    Align(bits);
    if (PastEnd(bits)) return Fail(d, "truncated band header");
    RunValueMap& map = d.maps[size_t(band.map)];
    Correct(map, band, false);
    // The result is kept instead of returned at once, because the corrections must be undone after
    // a failure as well. The map is shared by the whole decoder, and a left-over swap would spoil
    // later bands that use it.
    const bool ok = Tiles(d, band, map);
    Correct(map, band, true);
    Align(bits);
    return ok;
}

}  // namespace

Outcome Decode(Decoder& d, const uint8_t* data, uint64_t size, Picture& picture) {
    d.error.clear();
    if (size == 0) return Outcome::Unchanged;
    Bits& bits = d.bits;
    // Only the pointer is kept, so the data has to stay in place until the call returns.
    bits = Bits{data, size, 0};
    if (Read(bits, 5) != 0x1F) {
        d.error = "no picture start code";
        return Outcome::Failed;
    }
    // Saved before the new type is read, since the buffer choice below depends on what the
    // previous frame was.
    d.previous_frame_type = d.frame_type;
    d.frame_type = int32_t(Read(bits, 3));
    if (d.frame_type > 4) {
        d.frame_type = 0;
        d.error = "invalid frame type";
        return Outcome::Failed;
    }
    d.frame_number = int32_t(Read(bits, 8));
    if (d.frame_type == 0 && !GroupHeader(d)) {
        // The header may have changed some bands and not others, so nothing but a new key frame is
        // accepted after this.
        d.waiting_for_key = true;
        return Outcome::Failed;
    }
    if (d.frame_type == 2) {
        d.frame_type = 1;
        d.error = "scalable inter frame in a stream that is not scalable";
        return Outcome::Failed;
    }
    if (d.frame_type != 4) {
        d.frame_flags = int32_t(Read(bits, 8));
        if (d.frame_flags & 1) bits.position += 24;
        if (d.frame_flags & 0x10) bits.position += 16;
        if (d.frame_flags & 0x20) {
            for (uint32_t n; (n = Read(bits, 8)) != 0 && !PastEnd(bits);) bits.position += 8 * uint64_t(n);
        }
        if (!ReadHuffChoice(bits, d.frame_flags & 0x40, false, d.mb_codes, d.error)) return Outcome::Failed;
        bits.position += 3;
    }
    Align(bits);
    if (PastEnd(bits)) {
        d.error = "truncated picture header";
        return Outcome::Failed;
    }
    // A good key frame has already cleared the flag in GroupHeader, so only other frame types can
    // stop here.
    if (d.waiting_for_key) {
        d.error = "no key frame yet";
        return Outcome::Failed;
    }
    // Buffers change roles only after a frame of type 0 or 1. If type 1 wrote buffer 1, a type 3
    // frame then reads 1 and writes 0, and a following type 1 frame again reads 1 and writes over
    // 0. So a type 3 picture is not the reference of the next type 1 frame.
    if (d.previous_frame_type == 0 || d.previous_frame_type == 1) {
        d.reference_index = d.buffer_switch;
        d.buffer_switch = 1 - d.buffer_switch;
        d.current_index = d.buffer_switch;
    }
    switch (d.frame_type) {
        case 0:
            d.buffer_switch = 0;
            d.current_index = 0;
            d.reference_index = 1;
            break;
        case 1:
            d.current_index = d.buffer_switch;
            d.reference_index = 1 - d.buffer_switch;
            break;
        case 4:
            // The switch above has already happened if it was due, and the next frame will see 4
            // as the previous type and not switch again.
            if (d.planes[0].band.current) return Outcome::Unchanged;
            d.error = "null frame before any picture";
            return Outcome::Failed;
        default:
            break;
    }
    for (Plane& plane : d.planes) {
        Band& band = plane.band;
        // Set anew for each frame, since the two buffers trade places and a new layout replaces
        // them.
        band.current = band.buffers[size_t(d.current_index)].data();
        band.reference = band.buffers[size_t(d.reference_index)].data();
        // A failed band ends the call before the picture is touched, so the caller keeps the
        // previous one intact.
        if (!DecodeBand(d, band)) return Outcome::Failed;
    }
    const Plane& y = d.planes[0];
    const Plane& v = d.planes[1];
    const Plane& u = d.planes[2];
    if (picture.width != y.width || picture.height != y.height) {
        picture.width = y.width;
        picture.height = y.height;
        picture.chroma_width = v.width;
        picture.chroma_height = v.height;
        picture.y.assign(size_t(y.width) * size_t(y.height), 0);
        picture.u.assign(size_t(v.width) * size_t(v.height), 128);
        picture.v.assign(size_t(v.width) * size_t(v.height), 128);
    }
    auto write = [](const Band& band, std::vector<uint8_t>& out) {
        for (int32_t r = 0; r < band.height; ++r) {
            // Band rows are pitch samples apart and picture rows are packed, so the alignment
            // padding is left out here.
            const int16_t* in = band.current + size_t(r) * size_t(band.pitch);
            uint8_t* o = out.data() + size_t(r) * size_t(band.width);
            for (int32_t c = 0; c < band.width; ++c) o[c] = uint8_t(std::clamp(in[c] + 128, 0, 255));
        }
    };
    write(y.band, picture.y);
    write(v.band, picture.v);
    write(u.band, picture.u);
    return Outcome::Picture;
}

}  // namespace HAL::Indeo5
