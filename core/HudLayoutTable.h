// Core::Hud — the interface's layout numbers for the three base frames of the interface art (800 x 600,
// 1024 x 768, 1280 x 1024), as plain constants. The interface lays itself out from them and the sample
// generator draws its panel art where they put the fields, so the two never drift apart.
#pragma once

#include <array>
#include <cstdint>

namespace Core::Hud {

inline constexpr int kFieldCount = 73;

// Field indices. Top-bar fields are in top-bar pixels, the rest in bottom-panel pixels.
enum Field : int {
    kWidth = 0,
    kHeight = 1,
    kPanelArt = 2,
    kTopBarHeight = 3,
    kPanelTop = 4,
    kWoodRight = 5,
    kFoodRight = 6,
    kGoldRight = 7,
    kStoneRight = 8,
    kPopulationRight = 9,
    kNumbersY = 10,
    kAgeY = 11,
    kAgeLeft = 12,
    kAgeRight = 13,
    kBarButton0X = 14,
    kBarButton0Y = 15,
    kBarButton1X = 16,
    kBarButton1Y = 17,
    kBarButton2X = 18,
    kBarButton2Y = 19,
    kBarButton3X = 20,
    kBarButton3Y = 21,
    kBarButton4X = 22,
    kBarButton4Y = 23,
    kResourceFrameX = 24,
    kResourceFrameY = 25,
    kCommandX = 26,
    kCommandY = 27,
    kCommandColumnPitch = 28,
    kCommandRowPitch = 29,
    kUnitNameX = 30,
    kUnitNameY = 31,
    kPortraitX = 32,
    kPortraitY = 33,
    kHitPointsX = 34,
    kHitPointsY = 35,
    kStatIconX = 36,
    kStatIconY = 37,
    kStatTextX = 38,
    kStatTextY = 39,
    kStatRowPitch = 40,
    kOwnerX = 41,
    kOwnerY = 42,
    kOwnerPitch = 43,
    kUnitAreaX = 44,
    kUnitAreaY = 45,
    kUnitAreaWidth = 46,
    kUnitAreaHeight = 47,
    kMinimapX = 48,
    kMinimapY = 49,
    kMinimapWidth = 50,
    kMinimapHeight = 51,
    kMinimapButtonSlp = 52,
    kMinimapButton0X = 53,
    kMinimapButton0Y = 54,
    kMinimapButton1X = 55,
    kMinimapButton1Y = 56,
    kMinimapButton2X = 57,
    kMinimapButton2Y = 58,
    kMinimapButton3X = 59,
    kMinimapButton3Y = 60,
    kMinimapButton4X = 61,
    kMinimapButton4Y = 62,
    kMinimapButton5X = 63,
    kMinimapButton5Y = 64,
    kMinimapButton6X = 65,
    kMinimapButton6Y = 66,
    kMinimapButton7X = 67,
    kMinimapButton7Y = 68,
    kHelpBoxX = 69,
    kHelpBoxY = 70,
    kHelpBoxWidth = 71,
    kHelpBoxHeight = 72,
};

using Table = std::array<int32_t, kFieldCount>;

// By frame height: up to 600 rows, up to 768 rows, above.
inline constexpr std::array<Table, 3> kBaseTables = {{
    {{800, 600, 51101, 25, 455, 75, 152, 229, 306, 383, 5, 5, 384, 507, 506, 3,
      566, 3, 626, 3, 686, 3, 745, 3, 86, 4, 5, 465, 41, 41, 224, 469,
      226, 490, 266, 524, 225, 539, 267, 542, 20, 360, 501, 20, 218, 471, 285, 124,
      511, 465, 265, 133, 50789, 516, 477, 516, 554, 719, 477, 749, 477, 768, 499, 768,
      542, 719, 565, 748, 563, 3, 362, 422, 90}},
    {{1024, 768, 51121, 25, 593, 75, 152, 229, 306, 383, 5, 5, 384, 722, 721, 4,
      781, 4, 841, 4, 901, 4, 960, 4, 86, 4, 37, 624, 41, 41, 301, 621,
      303, 639, 344, 673, 301, 688, 343, 691, 20, 436, 650, 20, 295, 623, 375, 124,
      690, 600, 322, 163, 50788, 716, 614, 715, 719, 928, 612, 955, 606, 964, 631, 963,
      709, 922, 729, 950, 733, 4, 475, 540, 115}},
    {{1280, 1024, 51141, 32, 806, 75, 152, 229, 306, 383, 11, 5, 521, 843, 978, 6,
      1038, 6, 1098, 6, 1158, 6, 1217, 6, 86, 10, 44, 845, 41, 41, 354, 832,
      356, 850, 397, 884, 354, 899, 396, 902, 20, 489, 861, 20, 348, 834, 375, 124,
      870, 818, 390, 197, 50790, 887, 829, 886, 956, 1148, 826, 1187, 826, 1210, 856, 1211,
      946, 1145, 979, 1186, 975, 5, 650, 675, 153}},
}};

inline constexpr std::array<int32_t, 3> kBaseWidths = {800, 1024, 1280};
inline constexpr std::array<int32_t, 3> kBaseHeights = {600, 768, 1024};
// The row between the top part and the bottom part of the frame, by base table.
inline constexpr std::array<int32_t, 3> kSplitRows = {240, 309, 419};

// 1 for the fields that move right by the extra width of a frame wider than its base.
inline constexpr std::array<uint8_t, kFieldCount> kWidened = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0,
    0,
};

inline constexpr int32_t kBarButtonWidth = 50;
inline constexpr int32_t kBarButtonHeight = 17;

// The base table for a frame height (0 or less: by width instead).
constexpr int BaseIndexForHeight(int32_t height) { return height <= 600 ? 0 : height <= 768 ? 1 : 2; }
constexpr int BaseIndexForWidth(int32_t width) { return width <= 800 ? 0 : width <= 1024 ? 1 : 2; }

} // namespace Core::Hud
