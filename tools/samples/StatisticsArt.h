// Samples::StatisticsArt — the pictures of the statistics screen and its timeline, drawn in the game
// screens' palette (Core::ScreenStyles::kGamePalette): the colour badges (one frame per colour slot), the
// timeline's background tile, the six tabs (selected and not), the marks (age, battle, wonder and
// player-out icons, and the team-leader flag, winner star and best-figure diamond), the button and the
// team shields.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Samples {

inline constexpr uint32_t kStatBadges = 50762, kStatTile = 50763, kStatTabs = 50765, kStatMarks = 50766;
inline constexpr uint32_t kStatButton = 50768, kStatTeams = 50769;

// Every picture by its interface-archive id.
std::map<uint32_t, std::vector<SlpPicture>> StatisticsArt();

} // namespace Samples
