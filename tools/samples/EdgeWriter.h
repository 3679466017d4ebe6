// Samples::Edges — writes the fog renderer's edge tables: 17 groups, each a list of shapes, each shape a
// list of spans of mask pixels inside the 97 x 49 tile. Layout, little-endian: 17 u32 group offsets; at
// each group offset one u32 per shape (the offset of its span list, 0 for an empty shape); each span list
// holds three bytes per span {row, first column, last column} and ends with 0xFF in the row position.
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

inline constexpr int32_t kEdgeGroups = 17;
inline constexpr int32_t kEdgeTileWidth = 97;   // columns 0..96
inline constexpr int32_t kEdgeTileHeight = 49;  // rows 0..48

struct EdgeSpan {
    uint8_t row = 0;    // below 0xFF, which ends a list
    uint8_t first = 0;  // first column
    uint8_t last = 0;   // last column, inclusive
    bool operator==(const EdgeSpan&) const = default;
};

using EdgeShape = std::vector<EdgeSpan>;

// The spans of a mask of kEdgeTileWidth x kEdgeTileHeight bytes (non-zero = set), row by row, one span per
// run of set pixels.
EdgeShape EdgeShapeOf(const std::vector<uint8_t>& mask);

// The table of the groups in order (each group the same number of shapes is usual, not required); ""
// in reason on success. Refused (empty bytes and a reason): a group count other than 17, a span whose
// row is 0xFF.
Bytes EdgeTableBytes(const std::vector<std::vector<EdgeShape>>& groups, std::string& reason);

} // namespace Samples
