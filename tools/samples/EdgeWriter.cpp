/*
 * Turns tile masks into spans and packs groups of span lists into one byte table. EdgeTableBytes
 * first lays down the group offsets and a zeroed slot for each shape, then appends the span lists
 * and fills each slot as its list begins, since a list's offset is known only then.
 */
#include "tools/samples/EdgeWriter.h"

namespace Samples {

EdgeShape EdgeShapeOf(const std::vector<uint8_t>& mask) {
    EdgeShape shape;
    for (int32_t r = 0; r < kEdgeTileHeight; ++r) {
        for (int32_t c = 0; c < kEdgeTileWidth; ++c) {
            const auto at = [&](int32_t col) { return mask[size_t(r) * kEdgeTileWidth + size_t(col)] != 0; };
            if (!at(c)) continue;
            int32_t e = c;
            while (e + 1 < kEdgeTileWidth && at(e + 1)) ++e;
            shape.push_back({uint8_t(r), uint8_t(c), uint8_t(e)});
            // The loop's own ++c then steps past the run: set columns 3 to 5 give one span {r, 3,
            // 5} and the scan goes on at 6.
            c = e;
        }
    }
    return shape;
}

Bytes EdgeTableBytes(const std::vector<std::vector<EdgeShape>>& groups, std::string& reason) {
    reason.clear();
    if (groups.size() != size_t(kEdgeGroups)) {
        reason = std::to_string(groups.size()) + " groups, not 17";
        return {};
    }
    Bytes b(4 * size_t(kEdgeGroups), 0);
    std::vector<size_t> shape_tables;
    for (size_t g = 0; g < groups.size(); ++g) {
        SetU32(b, 4 * g, uint32_t(b.size()));
        shape_tables.push_back(b.size());
        b.resize(b.size() + 4 * groups[g].size(), 0);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        for (size_t s = 0; s < groups[g].size(); ++s) {
            const EdgeShape& shape = groups[g][s];
            // No list can begin at offset 0, because the group offsets fill bytes 0 to 67, so 0 is
            // free to mean empty.
            if (shape.empty()) continue;  // offset 0: an empty shape
            SetU32(b, shape_tables[g] + 4 * s, uint32_t(b.size()));
            for (const EdgeSpan& span : shape) {
                if (span.row == 0xFF) {
                    reason = "a span in row 255, which ends a list";
                    return {};
                }
                b.push_back(span.row);
                b.push_back(span.first);
                b.push_back(span.last);
            }
            b.push_back(0xFF);
        }
    }
    return b;
}

} // namespace Samples
