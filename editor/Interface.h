// The editor's interface frame — the walk over every control (Run, both passes), the rectangles it uses
// (Layout, by screen size and tab), the routing of one event (HandleEvent), the panels' text fields
// refreshed from the scenario (LoadFields), the units, diplomacy and messages panels, and the save-as and
// save-changes dialogs. The other panels and the map tools are called through editor/Panels.h and
// editor/Tools.h.
//
// An event reaches, in order: quit, pointer motion and button releases (never a control), an open
// drop-down's list, Escape, then the interface's input pass, and only when no control used it and no
// dialog is open, the map: the minimap, the tools of the open tab, Delete, zoom keys, the wheel.
#pragma once

#include "editor/State.h"
#include "editor/Widgets.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Editor {

inline constexpr std::array<int32_t, 10> kTabStrings = {10010, 10011, 10012, 10013, 10018,
                                                        10019, 10017, 10015, 10016, 10021};
inline constexpr std::array<int32_t, 10> kTabHelp = {30500, 30501, 30502, 30503, 30508,
                                                     30509, 30507, 30505, 30506, 30510};
inline constexpr std::array<int32_t, 5> kMessageTexts = {10806, 10807, 10808, 10809, 10801};
inline constexpr float kZoomStep = 1.1f;
inline constexpr float kZoomOutStep = 0.9090909f;

void Run(State& state, Ui& ui);
void Layout(State& state);
void HandleEvent(State& state, const SDL_Event& event);
void LoadFields(State& state);
std::vector<std::string> Range(int32_t first, int32_t last);
std::vector<std::string> PlayerNames(bool with_nature);

void UnitsPanel(State& state, Ui& ui, At at);
void DiplomacyPanel(State& state, Ui& ui, At at);
void MessagesPanel(State& state, Ui& ui, At at);
void SaveAsDialog(State& state, Ui& ui);
void SaveChangesDialog(State& state, Ui& ui);
SDL_Rect SmallBox(const State& state);

// Zoom by factor about (x, y) at once: target put on the current camera first.
void ZoomAbout(State& state, float factor, float x, float y);

// The ink of player i's text in the diplomacy panel, from its colour slot.
SDL_Color PlayerInk(int32_t player);

} // namespace Editor
