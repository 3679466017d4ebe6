// Samples::DialogArt — the pictures the in-game dialogs draw beside their screen styles: the objectives'
// two tabs, the diplomacy dialog's four tribute columns (each showing the resource it sends) and the
// player badge of a diplomacy row, whose colour is the player's.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <vector>

namespace Samples {

inline constexpr uint32_t kObjectiveTabs = 53005;
inline constexpr uint32_t kTributeColumns = 50732;
inline constexpr uint32_t kPlayerBadge = 50746;

// 4 frames of 116 x 63: 0 the objectives tab, 2 the hints tab, each with its pressed look after it.
std::vector<SlpPicture> ObjectiveTabs();
// 4 frames of 34 x 30 in a player-coloured rim: 0 wood, 1 gold, 2 food, 3 stone.
std::vector<SlpPicture> TributeColumns();
// 1 frame of 110 x 25: the plate under a row's player name, in the player's colour.
std::vector<SlpPicture> PlayerBadge();

} // namespace Samples
