/*
 * Checks an edge-table file, turns eight-bit neighbour patterns into shape numbers, and paints run
 * lists into one mask atlas. ReadEdgeTable checks the groups and their lists, then keeps the bytes
 * and group 0's offsets; ListSpans decodes a list from those, PaintMask fills a cell with it, and
 * MaskAtlasPixels runs the two over both tables. The shape numbering is a separate lookup, built
 * on first use and shared by ShapeIndex and ShapePattern.
 */
#include "render/EdgeTables.h"

#include "platform/Drs.h"

#include <algorithm>
#include <array>
#include <map>

namespace Rendering {

namespace {

// Whether the list at offset ends with 0xFF inside the file; memo keeps lists shared by many groups to
// one walk.
bool ListEnds(const std::vector<uint8_t>& bytes, uint32_t offset, std::map<uint32_t, bool>& memo) {
    if (offset >= bytes.size()) return false;
    const auto known = memo.find(offset);
    if (known != memo.end()) return known->second;
    bool ok = false;
    // The walk goes in steps of three, so 0xFF ends a list just where a row byte is due; as a
    // column byte it is plain data.
    for (size_t p = offset; p < bytes.size(); p += 3) {
        if (bytes[p] == 0xFF) {
            ok = true;
            break;
        }
        if (bytes.size() - p < 3) break;
    }
    memo.emplace(offset, ok);
    return ok;
}

struct ShapeTable {
    std::array<uint8_t, 256> index{};
    std::array<uint8_t, kShapes> pattern{};
};

// Each edge bit removes the two corner bits beside it: 0x13 has edge 0x10 and corners 0 and 1, so
// it becomes 0x10. The 256 patterns reduce to 47 different ones, which is kShapes.
uint8_t Reduced(uint8_t p) {
    if (p & 0x80) p &= uint8_t(~0x09);
    if (p & 0x40) p &= uint8_t(~0x0C);
    if (p & 0x20) p &= uint8_t(~0x06);
    if (p & 0x10) p &= uint8_t(~0x03);
    return p;
}

const ShapeTable& Shapes() {
    static const ShapeTable table = [] {
        ShapeTable t;
        std::array<bool, 256> reduced{};
        for (int p = 0; p < 256; ++p) reduced[Reduced(uint8_t(p))] = true;
        std::array<uint8_t, 256> position{};
        int n = 0;
        for (int p = 0; p < 256; ++p)
            if (reduced[p] && n < kShapes) {
                // Numbers follow the reduced patterns in rising order: 0x00 to 0x0F take 0 to 15
                // and 0x10 takes 16, so 0x13 is also shape 16.
                position[p] = uint8_t(n);
                t.pattern[n++] = uint8_t(p);
            }
        for (int p = 0; p < 256; ++p) t.index[p] = position[Reduced(uint8_t(p))];
        return t;
    }();
    return table;
}

} // namespace

std::string ReadEdgeTable(std::vector<uint8_t> bytes, int32_t lists_per_group, EdgeTable& out) {
    if (lists_per_group <= 0) return "no lists";
    if (bytes.size() > kEdgeTableLimit) return "too long";
    std::map<uint32_t, bool> memo;
    std::vector<uint32_t> first;
    for (int32_t g = 0; g < kEdgeGroups; ++g) {
        uint32_t group = 0;
        if (!HAL::ReadU32(bytes, uint64_t(g) * 4, group)) return "group offset past the end";
        for (int32_t i = 0; i < lists_per_group; ++i) {
            uint32_t list = 0;
            if (!HAL::ReadU32(bytes, uint64_t(group) + uint64_t(i) * 4, list)) return "list offset past the end";
            if (list != 0 && !ListEnds(bytes, list, memo)) return "list runs past the end";
            if (g == 0) first.push_back(list);
        }
    }
    // out is first touched after the last check, so a failed read leaves its old contents in
    // place.
    out.bytes = std::move(bytes);
    out.lists = std::move(first);
    return "";
}

void ListSpans(const EdgeTable& table, int32_t list, std::vector<EdgeSpan>& spans) {
    spans.clear();
    if (list < 0 || size_t(list) >= table.lists.size()) return;
    const uint32_t offset = table.lists[size_t(list)];
    if (offset == 0) return;
    const std::vector<uint8_t>& b = table.bytes;
    for (size_t p = offset; p < b.size() && b[p] != 0xFF && b.size() - p >= 3; p += 3)
        spans.push_back(EdgeSpan{b[p], b[p + 1], b[p + 2]});
}

int32_t ShapeIndex(uint8_t pattern) { return Shapes().index[pattern]; }

uint8_t ShapePattern(int32_t shape) {
    return shape >= 0 && shape < kShapes ? Shapes().pattern[size_t(shape)] : 0;
}

void PaintMask(std::vector<uint32_t>& pixels, int32_t cell, const std::vector<EdgeSpan>& spans) {
    if (cell < 0 || cell >= kMaskColumns * 8 || pixels.size() < size_t(kMaskAtlasWidth) * kMaskAtlasHeight) return;
    // Cell 13 is column 1, row 1, so its shape starts at (100, 52).
    const int32_t ox = (cell % kMaskColumns) * kMaskCellWidth + 1;
    const int32_t oy = (cell / kMaskColumns) * kMaskCellHeight + 1;
    for (const EdgeSpan& s : spans) {
        const int32_t last = std::min<int32_t>(s.last, 96);
        if (s.row > 48 || s.first > last) continue;
        uint32_t* row = pixels.data() + size_t(oy + s.row) * kMaskAtlasWidth + size_t(ox);
        std::fill(row + s.first, row + last + 1, 0xFFFFFFFFu);
    }
}

std::vector<uint32_t> MaskAtlasPixels(const EdgeTable* fog, const EdgeTable* black) {
    std::vector<uint32_t> pixels(size_t(kMaskAtlasWidth) * kMaskAtlasHeight, 0);
    std::vector<EdgeSpan> spans;
    if (fog && black) {
        ListSpans(*fog, 0, spans);
        PaintMask(pixels, 0, spans);
        for (int32_t k = 1; k < kShapes; ++k) {
            // Fog shape k is in the odd list 2k + 1, so k = 46 reads list 93, the last of 94;
            // black shape k is in list k.
            ListSpans(*fog, 2 * k + 1, spans);
            PaintMask(pixels, k, spans);
            ListSpans(*black, k, spans);
            PaintMask(pixels, 47 + k, spans);
        }
        return pixels;
    }
    for (int32_t r = 0; r <= 48; ++r) {
        // Row 0 is column 48 alone, row 10 runs from 28 to 68, and row 24 is the full 0 to 96.
        const int32_t m = std::min(r, 48 - r);
        spans.push_back(EdgeSpan{uint8_t(r), uint8_t(48 - 2 * m), uint8_t(48 + 2 * m)});
    }
    PaintMask(pixels, 0, spans);
    return pixels;
}

} // namespace Rendering
