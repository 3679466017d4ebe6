// Screens::FilesIn, FilesInFolders, ScenariosDir, SavedGamesDir — the folder routines every file list of the menus, the
// dialogs and the editor shares, and ShownName, the form of a file name that is safe to draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Screens {

// The full paths of the regular files in folder whose lower-cased extension is one of extensions (each
// given lower-case with its dot), sorted byte-wise. A symbolic link counts only when it names a regular
// file inside the same folder; FIFOs, devices and sub-folders never count. A missing or unreadable
// folder gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder, const std::vector<std::string>& extensions);

// FilesIn of each folder in turn, skipping empty names and folders that resolve to one already read (a
// user folder fallen back to an installed one), and any path listed before.
std::vector<std::string> FilesInFolders(const std::vector<std::string>& folders, const std::vector<std::string>& extensions);

// The preference folder "Scenario", or "../assets/original/Scenario/" when it cannot be made.
std::string ScenariosDir();
// The editor's scratch copy for a test play, in ScenariosDir: no scenario a player chooses.
inline constexpr const char* kTestPlayFile = "editor-test.scn";
// The preference folder "SaveGame", or "../assets/original/SaveGame/" when it cannot be made.
std::string SavedGamesDir();

// A file name as a list shows it: control characters and bytes that are not valid UTF-8 become U+FFFD.
std::string ShownName(std::string_view name);

// The last extension of path's file name, with its dot, lower-cased; empty when the name has none or
// only begins with its dot.
std::string LowerExtension(std::string_view path);

// The file name of path without its folder and its last extension.
std::string StemOf(std::string_view path);

} // namespace Screens
