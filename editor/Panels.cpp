#include "editor/Panels.h"

namespace Editor {

void MapPanel(State&, Ui&, At) {}
void PlayersPanel(State&, Ui&, At) {}
void VictoryPanel(State&, Ui&, At) {}
void OptionsPanel(State&, Ui&, At) {}
void CinematicsPanel(State&, Ui&, At) {}
void TriggerPanel(State&, Ui&, At) {}

} // namespace Editor
