// Which rows of the interface art need drawing: those a part paints opaque from edge to edge (the world
// beneath need not be drawn) and those that hold any paint at all (the clear rows between the bars need
// no copy). A small art frame whose coverage is set by hand, laid out by pieces as the widening lays it.
#include "ui/InterfaceFrame.h"

#include "platform/GraphicCache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Rendering::ArtPiece;
using Rendering::OpaqueRows;
using Rendering::PaintedRows;
using Runs = std::vector<std::pair<int32_t, int32_t>>;

// An art frame of rows drawn as strings ('#' painted, '.' not) at (1, 2) of a 6-wide atlas.
HAL::GraphicAtlas Art(const std::vector<std::string>& rows) {
    HAL::GraphicAtlas atlas;
    const int32_t w = int32_t(rows[0].size()), h = int32_t(rows.size());
    atlas.width = 6;
    atlas.height = h + 2;
    atlas.frames.push_back(HAL::GraphicFrame{1, 2, w, h, 0, 0});
    atlas.coverage.assign((size_t(atlas.width) * size_t(atlas.height) + 7) / 8, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (rows[size_t(y)][size_t(x)] == '#') {
                const size_t bit = size_t(2 + y) * size_t(atlas.width) + size_t(1 + x);
                atlas.coverage[bit / 8] |= uint8_t(1u << (bit % 8));
            }
    atlas.valid = true;
    return atlas;
}

ArtPiece Same(int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy) {
    return ArtPiece{SDL_Rect{x, y, w, h}, SDL_Rect{dx, dy, w, h}};
}

TEST(ArtRows, OpaqueRowsCountFromTheirEdgeToTheFirstRowWithAGap) {
    const HAL::GraphicAtlas art = Art({"....", "####", "#.##", "####", "####"});
    const std::vector<ArtPiece> whole = {Same(0, 0, 4, 5, 0, 0)};
    struct Case {
        const char* what;
        std::vector<ArtPiece> pieces;
        int32_t w, h;
        bool top;
        int32_t rows;
    };
    const std::vector<Case> cases = {
        {"bottom: two full rows, then the gap in row 2", whole, 4, 5, false, 2},
        {"top: row 0 is empty", whole, 4, 5, true, 0},
        {"a frame narrower than the art needs only its columns", whole, 1, 5, false, 4},
        {"a frame wider than the art leaves columns unpainted", whole, 5, 5, false, 0},
        {"two pieces side by side fill the width", {Same(0, 3, 2, 2, 0, 3), Same(2, 3, 2, 2, 2, 3)}, 4, 5, false, 2},
        {"a piece shifted right leaves column 0 bare", {Same(0, 3, 4, 2, 1, 3)}, 5, 5, false, 0},
        {"a piece drawn over the gap closes it", {Same(0, 0, 4, 5, 0, 0), Same(0, 3, 4, 1, 0, 2)}, 4, 5, false, 4},
        {"a stretched piece is not counted", {Same(0, 0, 4, 5, 0, 0), ArtPiece{{0, 3, 1, 1}, {0, 2, 4, 1}}}, 4, 5, false, 2},
        {"no rows in an empty frame", whole, 0, 5, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OpaqueRows(art, c.pieces, c.w, c.h, c.top), c.rows) << c.what;
}

TEST(ArtRows, ArtWithPlayerPixelsOrWithoutCoverageHidesNothing) {
    HAL::GraphicAtlas art = Art({"####", "####"});
    const std::vector<ArtPiece> whole = {Same(0, 0, 4, 2, 0, 0)};
    EXPECT_EQ(OpaqueRows(art, whole, 4, 2, true), 2);
    // The interface leaves its player-colour pixels transparent, though they are covered.
    art.has_player_pixels = true;
    EXPECT_EQ(OpaqueRows(art, whole, 4, 2, true), 0);
    art.has_player_pixels = false;
    art.coverage.clear();
    EXPECT_EQ(OpaqueRows(art, whole, 4, 2, true), 0);
}

TEST(ArtRows, PaintedRowsAreTheRunsOfRowsWithPaintWithinTheColumnsCopied) {
    const HAL::GraphicAtlas art = Art({"#...", "....", "..#.", ".##.", "....", "...#"});
    struct Case {
        const char* what;
        SDL_Rect from;
        Runs runs;
    };
    const std::vector<Case> cases = {
        {"the whole frame: three runs, the clear rows skipped", {0, 0, 4, 6}, {{0, 1}, {2, 2}, {5, 1}}},
        {"rows counted from the rectangle's top", {0, 2, 4, 4}, {{0, 2}, {3, 1}}},
        {"paint outside the columns does not count", {1, 0, 2, 6}, {{2, 2}}},
        {"a clear rectangle has no runs", {0, 4, 4, 1}, {}},
        {"past the frame's edge nothing is painted", {3, 4, 4, 4}, {{1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(PaintedRows(art, c.from), c.runs) << c.what;
}

} // namespace
