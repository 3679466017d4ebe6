// Edge tables on hostile bytes: the reader either refuses or hands back exactly its count of lists,
// every list's spans lie inside the file, and the atlas painted from them touches only shape areas.
#include "render/EdgeTables.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t lists = (data[0] & 1) ? Rendering::kFogLists : Rendering::kBlackLists;
    std::vector<uint8_t> bytes(data + 1, data + size);
    Rendering::EdgeTable table;
    const std::string why = Rendering::ReadEdgeTable(bytes, lists, table);
    if (!why.empty()) {
        if (!table.lists.empty()) std::abort();
        return 0;
    }
    if (table.lists.size() != size_t(lists)) std::abort();
    std::vector<Rendering::EdgeSpan> spans;
    for (int32_t i = 0; i < lists; ++i) {
        Rendering::ListSpans(table, i, spans);
        if (spans.size() * 3 > table.bytes.size()) std::abort();
    }
    const std::vector<uint32_t> px = Rendering::MaskAtlasPixels(&table, &table);
    if (px.size() != size_t(Rendering::kMaskAtlasWidth) * Rendering::kMaskAtlasHeight) std::abort();
    // The one-pixel frame of every cell: its first and last rows and columns.
    const auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * Rendering::kMaskAtlasWidth + size_t(x)]; };
    for (int32_t y = 0; y < Rendering::kMaskAtlasHeight; ++y)
        for (int32_t x = 0; x < Rendering::kMaskAtlasWidth; x += Rendering::kMaskCellWidth)
            if (at(x, y) || at(x + Rendering::kMaskCellWidth - 1, y)) std::abort();
    for (int32_t y = 0; y < Rendering::kMaskAtlasHeight; y += Rendering::kMaskCellHeight)
        for (int32_t x = 0; x < Rendering::kMaskAtlasWidth; ++x)
            if (at(x, y) || at(x, y + Rendering::kMaskCellHeight - 1)) std::abort();
    return 0;
}
