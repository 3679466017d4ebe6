// The editor's tab panels that Editor::Run walks besides its own three (units, diplomacy, messages): the
// map, terrain, players, victory, options and cinematics panels and the trigger panel with its column.
// Each takes the panel's corner and runs in both passes. The terrain panel is in TerrainPanel.cpp; the others
// are not built yet: each draws and changes nothing.
#pragma once

#include "editor/State.h"
#include "editor/Widgets.h"

namespace Editor {

void MapPanel(State& state, Ui& ui, At at);
void TerrainPanel(State& state, Ui& ui, At at);
void PlayersPanel(State& state, Ui& ui, At at);
void VictoryPanel(State& state, Ui& ui, At at);
void OptionsPanel(State& state, Ui& ui, At at);
void CinematicsPanel(State& state, Ui& ui, At at);
void TriggerPanel(State& state, Ui& ui, At at);

} // namespace Editor
