// Samples::CampaignArt — the campaign book's and maps' pictures and their layout resources. The book's
// sheet holds its background and, per campaign m (0..7), a miniature at frames 4m + 1 (at rest) and
// 4m + 2 (under the pointer); each map's sheet holds a landscape of its own and, per place m, a marker
// at 4m + 1 (open) and 4m + 2 (under the pointer, or won on the tutorial map). Every place is painted
// into the landscape as a faint ruin, so a place still locked shows as such beneath the missing marker.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Samples::CampaignArt {

inline constexpr uint32_t kBookPicture = 52116;
inline constexpr uint32_t kFirstMapPicture = 52120;  // + N for the map of campaign N
inline constexpr uint32_t kBookLayout = 50344;       // + N for the map of campaign N
inline constexpr int32_t kPlaces = 9;

// Layout resource text (50344 the book, 50344 + N the map of campaign N), in the resource's line format.
std::string LayoutText(uint32_t id);

// The sheets to replace (or add) in the interface archive, the first frame of each the background the
// generator already drew for that picture.
std::map<uint32_t, std::vector<SlpPicture>> Sheets(const std::map<uint32_t, SlpPicture>& backgrounds);

} // namespace Samples::CampaignArt
