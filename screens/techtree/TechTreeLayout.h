// Screens::TechTreeLayout::Build — one civilisation's tree turned into a picture plan: columns in a fixed
// building order (some buildings take several), a grid of five ages by five slots in each into which the
// building's units and researches and their follow-on chains go, pixel positions for every node, the
// tops of the age bands, the plan's size and the thin rectangles that connect the nodes. A pure
// function of the tree, the metrics and the viewer.
#pragma once

#include "screens/techtree/TechTreeData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Screens::TechTreeLayout {

struct Metrics {
    int32_t node_size = 64;
    int32_t origin_x = 490;  // where the plan starts
    int32_t margin = 150;    // added at its right end
    float scale = 1.0f;      // of the age bands and node rows
};

struct Viewer {
    int32_t civ = -1;                             // shown
    int32_t player_civ = -1;                      // the watching player's; -1 outside a game
    const std::vector<uint8_t>* player = nullptr;  // research states (3 researched) in the player's own view
};

enum NodeKind : int32_t { kNoNode = 0, kBuildingNode = 1, kUnitNode = 3, kResearchNode = 4, kPassage = 6 };

struct Node {
    int32_t id = -1;
    int32_t kind = kNoNode;
    int32_t status = kEmpty;
    int32_t line_mode = 0;
    int32_t location = -1;
    int32_t age = -1;
    int32_t x = -1;
    int32_t y = -1;              // -1: not placed
    uint8_t linked = 0;
    int32_t parent = -1;
    int32_t parent_age = -1;     // index 0..4 of the parent's cell
    int32_t parent_slot = -1;
    bool operator==(const Node&) const = default;
};

inline constexpr int32_t kAges = 5;
inline constexpr int32_t kSlots = 5;

struct Column {
    int32_t building = -1;
    int32_t age = -1;
    int32_t location = 0;
    uint8_t main = 0;            // the one column of the building that shows its node
    uint8_t has_followers = 0;
    std::array<int32_t, 5> followers{-1, -1, -1, -1, -1};
    Node node;
    int32_t x = 0;
    std::array<Node, kAges * kSlots> cells{};  // age index x 5 + slot
    int32_t first_age = 0;
    int32_t first_slot = 0;
    bool operator==(const Column&) const = default;
};

// Two opposite corners; the rectangle between them, both included, is filled.
struct LineRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const LineRect&) const = default;
};

struct Plan {
    std::vector<Column> columns;
    std::array<int32_t, 6> age_top{};  // where band k ends, k = 1..5
    int32_t age_count = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<LineRect> lines;
    bool operator==(const Plan&) const = default;
};

// The building order of the columns: kChainB, then kChainA.
inline constexpr std::array<int32_t, 10> kChainA{109, 621, 49, 103, 209, 584, 562, 84, 68, 50};
inline constexpr std::array<int32_t, 18> kChainB{87, 12, 101, 276, 45, 199, 598, 79, 234,
                                                 235, 236, 72, 487, 117, 155, 104, 82, 70};

Plan Build(const Tree& tree, const Metrics& metrics, const Viewer& viewer);

} // namespace Screens::TechTreeLayout
