// App::LoadData — every process-wide data table, read once at start-up before the command line and any
// window, in one fixed order; then the game-data archive (computer-player and map scripts) into the
// graphics cache. Paths are relative to the working folder.
//
//   LoadData      the whole start-up read; false when a required table is missing
//   LoadDoctrine  ai.json's "fishing" record into AI::Doctrine (the one reader of that file)
#pragma once

#include <string>
#include <string_view>

namespace App {

inline constexpr const char* kDataFolder = "../assets/extracted_data/";
inline constexpr const char* kGameDataPath = "../assets/original/Data/gamedata.drs";

// True when units.json with graphics.json and rules.json were read. Without the first two it writes
// "[App] Failed to load unit definitions." and reads nothing further; without the rules "[App] Failed to
// load the game rules." and reads none of the later tables. Every other table that is missing or
// unreadable is reported by its reader and stays as far as it was read.
bool LoadData();

// Reads the file's "fishing" record: its "maps" appended to AI::Doctrine::g_fishing_maps (letters only,
// upper case), "dock_water_tiles" (default 0) into g_dock_water. A file that cannot be opened says
// "[AI] Cannot open <path>"; one that stops on a fault keeps what was read and says why in one line.
void LoadDoctrine(const std::string& path);

// LoadDoctrine of a document's text; path only names it in the line of a fault.
void ReadDoctrine(std::string_view json, const std::string& path);

} // namespace App
