// Rendering — the fog's edge tables (TileEdge.Dat, BlkEdge.Dat) and the mask atlas drawn from them.
//
// A table file: 17 group offsets (u32, little-endian, from the file's start); each group n shape-list
// offsets (0: an empty list); each list runs of (row, first column, last column) bytes ended by a row
// of 0xFF. Every group must be well-formed; only group 0 is drawn.
//
// The mask atlas: 12 x 8 cells of 99 x 51 pixels, each shape 97 x 49 one pixel in from its cell's
// corner. Cell 0 the whole tile, cells 1-46 the fog edges, 47 empty, 48-93 the black edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Rendering {

inline constexpr int32_t kEdgeGroups = 17;
inline constexpr int32_t kFogLists = 94;
inline constexpr int32_t kBlackLists = 47;
inline constexpr int32_t kMaskAtlasWidth = 1188;
inline constexpr int32_t kMaskAtlasHeight = 408;
inline constexpr int32_t kMaskCellWidth = 99;
inline constexpr int32_t kMaskCellHeight = 51;
inline constexpr int32_t kMaskColumns = 12;
inline constexpr int32_t kShapes = 47;
// Edge tables longer than this are not taken (the classic ones are a few hundred kilobytes).
inline constexpr size_t kEdgeTableLimit = size_t{4} << 20;

// One run of mask pixels.
struct EdgeSpan {
    uint8_t row = 0;    // 0 .. 48
    uint8_t first = 0;  // first column
    uint8_t last = 0;   // last column, inclusive
};

// A table read and checked: its bytes and the offsets of group 0's lists (0: empty).
struct EdgeTable {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> lists;
};

// Checks every group and list of bytes with lists_per_group lists a group. "" and out filled on
// success, else why: an offset whose four bytes lie past the end, a list offset at or past the end, a
// list that reaches the end before its 0xFF, a file above kEdgeTableLimit.
std::string ReadEdgeTable(std::vector<uint8_t> bytes, int32_t lists_per_group, EdgeTable& out);

// The spans of list i of group 0 into spans (emptied first); nothing for an empty or unknown list.
void ListSpans(const EdgeTable& table, int32_t list, std::vector<EdgeSpan>& spans);

// The shape index of an eight-bit neighbour pattern, 0 .. 46 (bits 0-3 corners, 4-7 edges; a corner
// beside a set edge drops out).
int32_t ShapeIndex(uint8_t pattern);
// The reduced pattern of shape index s (0 .. 46).
uint8_t ShapePattern(int32_t shape);

// Paints spans into the shape area of cell in pixels (kMaskAtlasWidth x kMaskAtlasHeight): rows above
// 48, first columns beyond min(last, 96) are skipped; columns past 96 are cut.
void PaintMask(std::vector<uint32_t>& pixels, int32_t cell, const std::vector<EdgeSpan>& spans);

// The atlas pixels: from both tables when given (both non-null), else cell 0 as a plain diamond.
std::vector<uint32_t> MaskAtlasPixels(const EdgeTable* fog, const EdgeTable* black);

} // namespace Rendering
