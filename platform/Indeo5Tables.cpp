// The codec's standard tables, as far as the decoder holds them. An entry not held is a run of
// kUnknownRun (run/value maps) or a codebook marked not held; the decoder refuses a stream at the
// first use of such an entry.
#include "platform/Indeo5.h"

namespace HAL::Indeo5::Tables {
namespace {

constexpr RunValueMap MakeMap(uint8_t end_of_block, uint8_t escape) {
    RunValueMap m{};
    m.end_of_block = end_of_block;
    m.escape = escape;
    for (auto& r : m.runs) r = kUnknownRun;
    m.runs[end_of_block] = 0;
    m.runs[escape] = 0;
    return m;
}

constexpr std::array<RunValueMap, 9> MakeMaps() {
    std::array<RunValueMap, 9> maps{MakeMap(5, 2),  MakeMap(0, 38), MakeMap(2, 11),
                                    MakeMap(0, 35), MakeMap(0, 34), MakeMap(2, 33),
                                    MakeMap(2, 13), MakeMap(2, 38), MakeMap(4, 11)};
    const uint8_t runs[6] = {1, 1, 0, 1, 1, 0};
    const int8_t values[6] = {1, -1, 0, 2, -2, 0};
    for (int i = 0; i < 6; ++i) {
        maps[0].runs[size_t(i)] = runs[i];
        maps[0].values[size_t(i)] = values[i];
    }
    return maps;
}

// The 8 x 8 zigzag: anti-diagonals, alternating direction, starting rightwards.
constexpr std::array<uint8_t, 64> MakeZigzag() {
    std::array<uint8_t, 64> z{};
    int i = 0;
    for (int d = 0; d < 15; ++d) {
        for (int k = 0; k < 8; ++k) {
            const int row = d % 2 ? k : d - k;
            const int col = d - row;
            if (row < 0 || row > 7 || col < 0 || col > 7) continue;
            z[size_t(i++)] = uint8_t(row * 8 + col);
        }
    }
    return z;
}
constexpr std::array<uint8_t, 64> kZigzag = MakeZigzag();

}  // namespace

const std::array<RunValueMap, 9> kRunValueMaps = MakeMaps();

const std::array<Codebook, 8> kBlockBooks = {
    Codebook{10, {1, 2, 3, 4, 4, 7, 5, 5, 4, 1}},
};
const std::array<Codebook, 8> kMacroblockBooks = {
    Codebook{8, {0, 4, 5, 4, 4, 4, 6, 6}},
};
const std::array<bool, 8> kBlockBookHeld = {true};
const std::array<bool, 8> kMacroblockBookHeld = {true};

const uint8_t kPictureSizes[15][2] = {
    {160, 120}, {80, 60}, {40, 30}, {176, 120}, {88, 60}, {88, 72}, {44, 36}, {60, 45},
    {160, 60},  {176, 60}, {20, 15}, {22, 18},  {0, 0},   {0, 0},   {0, 0},
};

const uint8_t kZigzag8x8[64] = {
#define Z(i) kZigzag[i], kZigzag[i + 1], kZigzag[i + 2], kZigzag[i + 3], kZigzag[i + 4], kZigzag[i + 5], kZigzag[i + 6], kZigzag[i + 7]
    Z(0), Z(8), Z(16), Z(24), Z(32), Z(40), Z(48), Z(56),
#undef Z
};
const uint8_t kDirectScan4x4[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// Quantisers. A coefficient is dequantised through q = scale x base only as q >> 9 (and whether q
// reaches 1024), so a stream shows each product only to within 512. The entries not given outright
// (the first and last values of the luma matrices and scale rows are) were recovered by probing
// ffmpeg as a black box: for every quantiser index 0..23 and every position, one intra key frame and
// one inter frame over a flat picture with a single escape-coded coefficient (values 3 and 7) in each
// block; each block of the decoded samples gives the multiplier q >> 9 whose inverse transform
// matches it. Solving the products for the unknown bases and scales left, for some entries, a small
// range of equally good values (at most 4 apart): every value of such a range gives every product the
// same q >> 9 at all 24 quantiser indexes, so all decode every stream alike; the smallest is kept.
// Only the first matrix and row of each luma table are used; the other four are not held.
// Indeo5TablesTest repeats the probe and checks every product against the judge.
const uint16_t kBaseQuant8x8Intra[5][64] = {
    {26, 46, 54, 66, 70, 74, 78, 90, 46, 50, 61, 66, 70, 77, 86, 106,
     54, 61, 61, 67, 74, 84, 100, 114, 66, 66, 67, 74, 81, 98, 108, 122,
     70, 70, 74, 81, 94, 100, 114, 142, 74, 77, 84, 98, 100, 110, 134, 166,
     77, 86, 100, 108, 114, 134, 154, 202, 90, 106, 114, 122, 142, 166, 202, 254},
};
const uint16_t kBaseQuant8x8Inter[5][64] = {
    {38, 58, 62, 70, 74, 78, 82, 90, 58, 62, 64, 70, 74, 78, 86, 94,
     62, 64, 70, 72, 76, 82, 90, 98, 70, 70, 72, 74, 78, 86, 94, 101,
     74, 74, 76, 78, 82, 90, 98, 106, 78, 78, 82, 86, 90, 94, 101, 110,
     82, 86, 90, 94, 98, 101, 106, 114, 90, 94, 98, 101, 106, 110, 114, 118},
};
const uint16_t kBaseQuant4x4Intra[16] = {30, 62, 74, 82, 62, 74, 82, 94, 74, 82, 94, 122, 82, 94, 122, 146};
const uint16_t kBaseQuant4x4Inter[16] = {30, 62, 74, 82, 62, 74, 82, 86, 74, 82, 86, 94, 82, 86, 94, 102};

const uint8_t kScaleQuant8x8Intra[5][24] = {
    {11, 14, 16, 18, 20, 22, 23, 24, 26, 28, 30, 32, 34, 36, 39, 40, 42, 45, 47, 49, 52, 55, 57, 60},
};
const uint8_t kScaleQuant8x8Inter[5][24] = {
    {11, 17, 19, 20, 21, 22, 24, 26, 27, 29, 32, 34, 35, 37, 40, 42, 46, 50, 53, 57, 61, 65, 68, 74},
};
const uint8_t kScaleQuant4x4Intra[24] = {1, 11, 11, 13, 13, 13, 14, 15, 15, 17, 19, 19, 21, 22, 22, 22, 25, 26, 26, 28, 29, 30, 31, 32};
const uint8_t kScaleQuant4x4Inter[24] = {11, 13, 13, 14, 17, 17, 18, 19, 19, 21, 22, 22, 24, 25, 26, 26, 28, 28, 30, 31, 32, 33, 34, 35};

}  // namespace HAL::Indeo5::Tables
