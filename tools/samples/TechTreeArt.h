// Samples::TechTreeArt — the technology tree's pictures: the node frames, the background tile with its
// age bands, the legend column with its marks, the age overlays, the chooser's arrow and the scroll
// arrows. The band pitch of each height class is the one the sample tree lays out (seven pixels and two
// node rows, scaled), so the bands of the tile lie where the screen puts its ages.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Samples::TechTreeArt {

inline constexpr uint32_t kNodeFrames = 50339, kBackground = 50341, kLegend = 50342;
inline constexpr uint32_t kChooserArrow = 50606, kScrollArrows = 53004;

// The height classes by frame of the background and legend: 0 up to 768, 1 above, 2 up to 600.
inline constexpr int32_t kClassHeight[3] = {768, 1200, 600};
inline constexpr int32_t kBandPitch[3] = {193, 257, 151};
inline constexpr int32_t kLegendWidth[3] = {345, 450, 340};

// The frames' main colours (palette indices), which the screen's picture checks look for.
inline constexpr uint8_t kBuildingRim = 85, kUnitRim = 113, kResearchRim = 151, kDimRim = 2 + 2;
inline constexpr uint8_t kCross = 120;

// Every picture of the tree by its interface-archive id.
std::map<uint32_t, std::vector<SlpPicture>> Sheets();

} // namespace Samples::TechTreeArt
