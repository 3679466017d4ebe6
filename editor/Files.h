// Editor files — what the editor does with whole scenarios: the new one, saving, the editor menu with its
// seven commands, the open list over the three scenario folders, the test play through "editor-test.scn",
// and the follow-up of the save-changes question.
//
//   NewFile          144 x 144 tiles of terrain 0, eight players
//   NameAccepted     whether a typed save-as name is a plain file stem (no folder, no "..", no controls)
//   SaveTo           the scenario written to a path through the writer's temporary file
//   ReadForEditing   a scenario read and checked to fit the grid
//   NewScenario, Open, Perform, ShowOpenList, TestPlay   the menu's commands
//   DrawMenuDialog, DrawOpen                              the two dialogs, in both passes
//   Strings          texts of string ids
//   TestPath         the user's scenario folder's "editor-test.scn"
//
// A failure never loses the edited scenario: a save that fails leaves the file, path and modified flag
// (and whatever was on disk) as they were; an open that fails leaves everything as it was.
#pragma once

#include "editor/State.h"
#include "editor/Widgets.h"
#include "scenario/file/Model.h"
#include "screens/kit/Folders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Editor {

inline constexpr size_t kSaveAsLimit = 64;
inline constexpr const char* kTestFile = Screens::kTestPlayFile;

Scenario::File NewFile();
bool NameAccepted(const std::string& name);
bool SaveTo(State& state, const std::string& path, bool remember);
void NewScenario(State& state);
// The scenario at path into file; false, file untouched, with one "[Editor] " line when it cannot be read
// or its map does not fit the grid.
bool ReadForEditing(const std::string& path, Scenario::File& file);
// Reads the scenario at path into the editor (built, fields loaded); false with notice 9423 and one
// "[Editor] " line when it cannot be read or its map does not fit the grid.
bool Open(State& state, const std::string& path);
void Perform(State& state, int32_t after);
bool ShowOpenList(State& state);
void TestPlay(State& state);
void DrawMenuDialog(State& state, Ui& ui);
void DrawOpen(State& state, Ui& ui);
std::vector<std::string> Strings(const std::vector<int32_t>& ids);
std::string TestPath();
// The scenario folder + name + ".scn".
std::string SaveAsPath(const std::string& name);
// The dialog box of the menu and the open list for the state's screen.
SDL_Rect MenuBox(const State& state);

} // namespace Editor
