// The codec's standard tables, as far as the decoder holds them. An entry not held is 0 (quantiser
// matrices and scale rows), a run of kUnknownRun (run/value maps) or a codebook marked not held; the
// decoder refuses a stream at the first use of such an entry.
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

const uint16_t kBaseQuant8x8Intra[5][64] = {
    {26, 46, 54, 66, 70, 74, 78, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 202, 254},
};
const uint16_t kBaseQuant8x8Inter[5][64] = {
    {38, 58, 62, 70, 74, 78, 82, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 114, 118},
};
const uint16_t kBaseQuant4x4Intra[16] = {30, 62, 74, 82, 62, 74, 82, 94, 74, 82, 94, 122, 82, 94, 122, 146};
const uint16_t kBaseQuant4x4Inter[16] = {30, 62, 74, 82, 62, 74, 82, 86, 74, 82, 86, 94, 82, 86, 94, 102};

const uint8_t kScaleQuant8x8Intra[5][24] = {
    {11, 14, 16, 18, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 55, 57, 60},
};
const uint8_t kScaleQuant8x8Inter[5][24] = {
    {11, 17, 19, 20, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65, 68, 74},
};
const uint8_t kScaleQuant4x4Intra[24] = {1, 11, 11, 13, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 31, 32};
const uint8_t kScaleQuant4x4Inter[24] = {11, 13, 13, 14, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33, 34, 35};

}  // namespace HAL::Indeo5::Tables
