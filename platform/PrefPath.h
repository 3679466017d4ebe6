// HAL::Platform::PrefPath — the per-user folders where the program keeps what it writes: the profile,
// saved games, scenarios, campaigns and computer-player scripts. SDL names and creates them.
#pragma once

#include <string>
#include <string_view>

namespace HAL::Platform {

// The preference sub-folders the program uses.
inline constexpr std::string_view kProfileFolder = "Profile";    // profile settings, campaign progress
inline constexpr std::string_view kSaveGameFolder = "SaveGame";
inline constexpr std::string_view kScenarioFolder = "Scenario";
inline constexpr std::string_view kCampaignFolder = "Campaign";
inline constexpr std::string_view kAiFolder = "AI";

// The folder of that name under the program's preference folder (organisation "Fieldmarch"), created
// when missing, ending in a separator so file names are appended directly; empty when SDL cannot name
// or create it.
std::string PrefPath(std::string_view name);

// The same folder's name, without leaving it made: it appears when something is first written there
// (Core::Profile::Save makes its folder). Empty when SDL cannot name it.
std::string PrefFolder(std::string_view name);

} // namespace HAL::Platform
