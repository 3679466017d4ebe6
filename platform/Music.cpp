/*
 * Starts tracks and sounds on the device's music and narration channels and keeps the small state
 * that decides what comes next. Menus, Civ and NextInPlaylist go through Play, which gives up
 * while the device has no id; the shared State carries the mode and the next track number from
 * call to call. SetTauntFolder has to run before PlayScenarioSound can be heard, since it sets the
 * sound folder as well as the taunt table.
 */
#include "platform/Music.h"

#include "core/ConfigManager.h"
#include "platform/Audio.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace Audio::Music {

State& S() {
    static State state;
    return state;
}

bool Play(const std::string& name, bool loop) {
    if (!HAL::Audio::g_device.id) return false;
    return HAL::Audio::StartChannel(HAL::Audio::g_device.music, std::string(kStream) + name, loop);
}

void Menus() {
    if (S().mode == kMenus && HAL::Audio::g_device.id) {
        HAL::Audio::DeviceLock lock;
        if (HAL::Audio::g_device.music.audible) return;  // the theme keeps playing
    }
    // Set whatever Play returns: the mode is kMenus even with a closed device, and a later call
    // then tries the theme again.
    S().mode = kMenus;
    Play("OPEN.MP3", true);
}

void Civ(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(kCivThemes.size())) return;
    S().mode = kOnce;
    Play(kCivThemes[static_cast<size_t>(index)], false);
}

// With next at 5 and MUSIC5.MP3 missing, the first attempt resets next to 1 and the second plays
// MUSIC1.MP3, leaving next at 2. The mode is left as it was.
void NextInPlaylist() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string name = "MUSIC" + std::to_string(S().next) + ".MP3";
        std::error_code error;
        if (fs::exists(std::string(kStream) + name, error) && Play(name, false)) {
            ++S().next;
            return;
        }
        if (S().next == 1) return;  // there is no playable track
        S().next = 1;
    }
}

} // namespace Audio::Music

namespace Audio::Notices {

std::array<std::string, 31> g_taunts;
std::string g_scenario_sounds;

void SetTauntFolder(const std::string& folder) {
    // Without the trimming, parent_path of "x/Taunt/" would be "x/Taunt" and not "x".
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    g_scenario_sounds = (fs::path(trimmed).parent_path() / "Sound" / "scenario").string() + "/";
    // Cleared before the listing, so paths from an earlier folder do not survive a failed one.
    for (std::string& taunt : g_taunts) taunt.clear();

    std::error_code error;
    fs::directory_iterator it(trimmed, error);
    if (error) return;
    std::vector<fs::path> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code kind;
        if (!it->is_directory(kind)) names.push_back(it->path());
    }
    std::sort(names.begin(), names.end());
    for (const fs::path& path : names) {
        const std::string name = path.filename().string();
        if (name.size() <= 2 || name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9' || name[2] != ' ')
            continue;
        // "07 Hello.mp3" gives 0 * 10 + 7 = 7; 00 and 31 to 99 fail the range check, which keeps
        // the index inside the table.
        const int32_t number = (name[0] - '0') * 10 + (name[1] - '0');
        if (number >= 1 && number <= 30) g_taunts[static_cast<size_t>(number)] = path.string();
    }
}

void PlayScenarioSound(const std::string& name) {
    if (name.empty() || g_scenario_sounds.empty()) return;
    // The name comes from a scenario's trigger: it may name a file of the folder, nothing elsewhere.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos || name.find("..") != std::string::npos) {
        std::cerr << "[Audio] Scenario sound name refused: " << name << "\n";
        return;
    }
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!HAL::Audio::g_device.id) return;
    HAL::Audio::StartChannel(HAL::Audio::g_device.narration, g_scenario_sounds + lower + ".mp3", false);
}

bool IsWonder(int32_t unit) {
    if (unit < 0) return false;
    const int32_t wonder = Core::ConfigManager::Get().GetUnitIdByName("WNDR");
    return wonder >= 0 && unit == wonder;
}

} // namespace Audio::Notices
