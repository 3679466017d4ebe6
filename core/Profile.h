// Core::Profile — the local player's preferences (name, screen size, volumes, speeds, interface options,
// recently joined network games), kept in profile.txt of the preference folder "Profile": one line per
// setting, the key, one blank, the value. Never reaches the simulation; each peer uses its own.
//
// Until the platform layer answers the preference folder, callers pass the folder in; an empty folder
// means the working folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Core::Profile {

// The game loop's speed for game_speed 0, 1, 2; larger indices run at 200, negative ones at 100.
inline constexpr std::array<int32_t, 3> kGameSpeedPercent = {100, 150, 200};
inline constexpr size_t kMaxRecentGames = 10;

struct RecentGame {
    std::string name;     // may contain blanks
    std::string address;  // contains none
    friend bool operator==(const RecentGame&, const RecentGame&) = default;
};

struct Options {
    std::string name;
    int32_t screen_width = 1024;   // with the height one of 800x600, 1024x768, 1280x1024
    int32_t screen_height = 768;
    int32_t music_volume = 7;
    int32_t sound_volume = 8;
    int32_t scroll_speed = 5;
    int32_t game_speed = 1;        // index into kGameSpeedPercent
    uint8_t two_button_mouse = 1;
    uint8_t one_click_garrison = 0;
    uint8_t audio_taunts = 1;
    int32_t graphics_detail = 2;
    uint8_t no_selection_limit = 1;
    uint8_t production_queue = 1;
    uint8_t widescreen = 0;
    int32_t top_bar_size = 100;    // percent, 100..200
    int32_t panel_size = 100;      // percent, 100..200
    int32_t text_size = 100;       // percent, 100..200
    int32_t connection = 1;        // value of the multiplayer menu's chosen connection entry
    std::vector<RecentGame> recent_games;  // newest first, at most kMaxRecentGames

    friend bool operator==(const Options&, const Options&) = default;
};

// profile.txt inside the folder (a separator is added when missing); "profile.txt" for an empty folder.
std::string FilePath(std::string_view folder);

// The options from the folder's profile.txt; no file reads as an empty one. Sizes clamped to 100..200,
// screen sizes outside the three allowed pairs become 1024x768, an empty name takes USER, else USERNAME, else "Player".
Options Load(std::string_view folder);

// Parses the text of a profile file (what Load does after reading it), environment fallback included.
Options Parse(std::string_view text);

// The file text that Save writes, keys in their fixed order.
std::string Format(const Options& options);

// Writes the whole profile: a temporary file beside it, then renamed over it, so a failed or interrupted
// save keeps the old profile. False (with reason, and a "[ConfigManager] " line on stderr) when it failed.
bool Save(const Options& options, std::string_view folder, std::string* reason = nullptr);

// The process-wide options. The folder is given once, at start-up: the first call that names one pins
// it and loads its profile.txt ("." names the working folder). A later call naming another folder is an
// error, said on standard error ("[Profile] "), and answers the pinned folder's options. A call naming
// no folder answers the options as they are; before any folder was given those are the defaults (no
// file read, nothing pinned), which the first folder's load then replaces.
Options& Current(std::string_view folder = {});
// The pinned folder; empty until a folder was given.
std::string PinnedFolder();

} // namespace Core::Profile
