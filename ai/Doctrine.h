// AI::Doctrine — what the computer players take from ai.json beyond their scripts. So far the fishing
// record only, which the water checks read; filled once at start-up, read-only afterwards.
//
//   g_fishing_maps   the map names fishing is planned on, letters only and in upper case (BLACKFOREST)
//   g_dock_water     water tiles a dock wants around it; 0 when the file gives none
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AI::Doctrine {

inline std::vector<std::string> g_fishing_maps;
inline int32_t g_dock_water = 0;

} // namespace AI::Doctrine
