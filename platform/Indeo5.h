// HAL::Indeo5 — our own decoder of the movies' video ("IV50"): the non-scalable subset of the format,
// one band per plane, luma in 8 x 8 blocks with the 8 x 8 slant transform and zigzag scan, chroma at a
// quarter of the luma width and height in 4 x 4 blocks, whole- and half-sample motion vectors.
//
//   1. Bits, VlcTable, Codebook, HuffChoice   the bit reader (least significant bit first) and the
//                                             prefix codes of blocks and macroblocks
//   2. RunValueMap, Correct                   what a block code stands for, and a band's changes to it
//   3. Band, Tile, MacroBlock, Decoder        the decoder's state: three planes of two sample buffers
//   4. DecodeCodedBlock, Predict              one block: codes, dequantisation, DC prediction, inverse
//                                             slant transform; motion-compensated prediction
//   5. Decode, ToArgb                         one frame of a movie into a Picture; a Picture as pixels
//
// Failures are answers: a false result or Outcome::Failed with the reason in the decoder's error text.
// Nothing reads or writes outside a band buffer; reads past the end of a frame's data give zero bits.
// Samples are 16-bit signed values centred on 0; the output adds 128.
//
// Every standard codebook and run/value map of the codec is held: block and macroblock codebooks 0-7
// and run/value maps 0-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace HAL::Indeo5 {

// The bit reader over one frame's bytes: bit n of the stream is bit (n mod 8) of byte n / 8.
struct Bits {
    const uint8_t* data = nullptr;
    uint64_t size = 0;      // bytes
    uint64_t position = 0;  // bits from the start; may pass the end, where zeros are read
};

// The next bits without consuming them: at least 57 valid, zeros past the end.
uint64_t Window(const Bits& bits);
// The next n (0..32) bits as a number, least significant first, consumed.
uint32_t Read(Bits& bits, int32_t n);
// Rounds the position up to a whole byte.
inline void Align(Bits& bits) { bits.position = (bits.position + 7) & ~uint64_t(7); }
// True when the position is beyond the data's end.
inline bool PastEnd(const Bits& bits) { return bits.position > bits.size * 8; }

// A prefix code: row i holds 2^extra[i] codes, each i one-bits, a zero bit unless i is the last row,
// then extra[i] bits of the index within the row, most significant first.
struct Codebook {
    int32_t rows = 0;  // 0..16
    std::array<uint8_t, 16> extra{};
    friend bool operator==(const Codebook&, const Codebook&) = default;
};

// Indexed by the next 13 bits; an entry is (code length << 8) | symbol, length 0: no valid code.
using VlcTable = std::vector<uint16_t>;

// One symbol, or -1 for an invalid code (nothing consumed then).
int32_t ReadVlc(Bits& bits, const VlcTable& table);
// Builds the table of a codebook; false when a code of the first 256 would be longer than 13 bits.
bool BuildVlc(const Codebook& codebook, VlcTable& table);

// The code table a band's blocks or a frame's macroblocks use.
struct HuffChoice {
    const VlcTable* table = nullptr;
    Codebook custom_codebook;  // the last custom codebook received
    bool custom_valid = false;  // custom_table matches custom_codebook
    VlcTable custom_table;
};

// Reads which table to use (3 selector bits, 7 = a custom codebook follows) when coded, else standard
// table 7 of the set; false with error set for an empty or invalid custom codebook.
bool ReadHuffChoice(Bits& bits, bool coded, bool block_codes, HuffChoice& choice, std::string& error);

// What each block code symbol stands for: run runs[s], value values[s].
struct RunValueMap {
    uint8_t end_of_block = 0;
    uint8_t escape = 0;
    std::array<uint8_t, 256> runs{};
    std::array<int8_t, 256> values{};
    friend bool operator==(const RunValueMap&, const RunValueMap&) = default;
};

struct Layout {
    int32_t width = 0, height = 0, tile_width = 0, tile_height = 0;
    friend bool operator==(const Layout&, const Layout&) = default;
};

struct MacroBlock {
    int16_t x = 0, y = 0;   // position in the band
    int32_t offset = 0;     // y x pitch + x
    uint8_t type = 0;       // 0 intra, 1 inter
    uint8_t coded_blocks = 0;  // bit 0 for the first block
    int8_t quant_delta = 0;
    int8_t mv_x = 0, mv_y = 0;  // half samples with half-sample vectors, else whole samples
};

struct Tile {
    int32_t x = 0, y = 0, width = 0, height = 0;  // samples of its band
    int32_t mb_size = 0;                            // the band's when the tile was made
    std::vector<MacroBlock> macroblocks;            // row by row
    const MacroBlock* reference = nullptr;          // the luma tile of the same index; null in luma
};

struct Band {
    int32_t plane = 0;           // 0 Y, 1 V, 2 U
    int32_t width = 0, height = 0;
    int32_t pitch = 0, aligned_height = 0;  // rounded up to 16 (luma) or 8 (chroma)
    int32_t mb_size = 0, block_size = 0;
    bool half_vectors = false, inherit_mv = false, inherit_quant = false, quant_deltas = false;
    int32_t global_quant = 0;    // 0..31
    int32_t correction_count = 0;  // 0..61
    std::array<uint8_t, 122> corrections{};  // pairs of symbol numbers
    int32_t map = 8;             // run/value map number 0..8
    HuffChoice block_codes;
    const uint16_t* intra_base = nullptr;
    const uint16_t* inter_base = nullptr;
    const uint8_t* intra_scale = nullptr;
    const uint8_t* inter_scale = nullptr;
    const uint8_t* scan = nullptr;
    std::array<std::vector<int16_t>, 2> buffers;  // pitch x aligned height each
    int16_t* current = nullptr;
    int16_t* reference = nullptr;
    std::vector<Tile> tiles;
};

struct Plane {
    int32_t width = 0, height = 0;
    Band band;
};

struct Decoder {
    std::array<Plane, 3> planes;  // Y, V, U
    Layout layout;
    bool layout_valid = false;
    std::array<RunValueMap, 9> maps;  // the standard maps, changed only inside a band
    HuffChoice mb_codes;
    Bits bits;
    int32_t frame_type = 0, previous_frame_type = 0, frame_number = 0, frame_flags = 0, group_flags = 0;
    bool waiting_for_key = true;
    int32_t buffer_switch = 0, current_index = 0, reference_index = 1;
    std::string error;  // why the last frame failed
};

// The decoded picture: rows packed, samples + 128 clamped to 0..255.
struct Picture {
    int32_t width = 0, height = 0;  // luma samples; 0 before the first picture
    int32_t chroma_width = 0, chroma_height = 0;
    std::vector<uint8_t> y, u, v;   // u from plane 2, v from plane 1
};

enum class Outcome { Picture, Unchanged, Failed };

// Resets the decoder for a new stream: waiting for a key frame, standard run/value maps.
void Init(Decoder& decoder);
// Sizes the three planes for a layout and clears their buffers.
void LayOutPlanes(Decoder& decoder, const Layout& layout);
// Swaps the band's correction pairs in the map (in reverse order when reverse); twice restores it.
void Correct(RunValueMap& map, const Band& band, bool reverse);
// One block from the reference buffer into the current one at offset (stored, or added when add);
// interpolation 0 whole, 1 horizontal half, 2 vertical half, 3 both.
bool Predict(Decoder& decoder, Band& band, int32_t offset, int32_t mv_x, int32_t mv_y, int32_t interpolation,
             bool add);
// One coded block: codes, dequantisation, DC prediction (intra), inverse transform, prediction (inter).
bool DecodeCodedBlock(Decoder& decoder, Band& band, const RunValueMap& map, bool intra, int32_t scale,
                      int32_t offset, int32_t mv_x, int32_t mv_y, int32_t interpolation, int32_t& dc);
// One frame's bytes: a new picture, no change (an empty chunk or a null frame), or a failure.
Outcome Decode(Decoder& decoder, const uint8_t* data, uint64_t size, Picture& picture);
// Writes width x height 0xFFRRGGBB pixels, rows pitch bytes apart.
void ToArgb(const Picture& picture, uint32_t* pixels, int32_t pitch);

// The codec's standard tables. Of the luma quantiser matrices and scale rows only the first is held
// (and used).
namespace Tables {
extern const std::array<RunValueMap, 9> kRunValueMaps;
extern const std::array<Codebook, 8> kBlockBooks, kMacroblockBooks;
extern const uint8_t kPictureSizes[15][2];  // units of 4 samples
extern const uint8_t kZigzag8x8[64];
extern const uint8_t kDirectScan4x4[16];
extern const uint16_t kBaseQuant8x8Intra[5][64], kBaseQuant8x8Inter[5][64];
extern const uint16_t kBaseQuant4x4Intra[16], kBaseQuant4x4Inter[16];
extern const uint8_t kScaleQuant8x8Intra[5][24], kScaleQuant8x8Inter[5][24];
extern const uint8_t kScaleQuant4x4Intra[24], kScaleQuant4x4Inter[24];
}  // namespace Tables

// The 16 tables of the standard codebooks: 0..7 macroblock books, 8..15 block books; made once.
const std::array<VlcTable, 16>& BuiltInTables();

}  // namespace HAL::Indeo5
