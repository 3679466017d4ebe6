// Samples::TopBar — the sample art a player reads the top bar and the minimap's corner by: a plain well
// under the stockpile figures (no ornament behind a number), an icon per stockpile, bar buttons labelled
// with what they open, and minimap buttons with a picture of what they do, set in one well with the
// minimap so none sits on a frame.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <vector>

namespace Samples {

// The interface's stockpile icons (ui/InterfaceFrame.h kStockpileIconSlp).
inline constexpr uint32_t kStockpileIcons = 53011;

// 5 frames of 16 x 16: wood, food, gold, stone, population (the top bar's slot order).
std::vector<SlpPicture> StockpileIcons();
// The unit panel's stat icons, 10 frames of 20 x 20 on their centres: wood, stone, food, gold, garrison,
// (none), range, attack, armour, packing, each a picture of what its row counts.
std::vector<SlpPicture> StatPictures();
// The resource frame: short ticks between the stockpile slots at its top and bottom, clear elsewhere;
// the stockpiles' well lies in the panel art (AddReadingWells).
SlpPicture StockpileFrame();
// 10 frames of 50 x 17, odd frames the pressed look: frame 0 the game menu, 2 chat, 4 the technology
// tree, 6 diplomacy, 8 objectives, each a word.
std::vector<SlpPicture> LabelledBarButtons();
// 16 frames of 25 x 25, odd frames the pressed (or lit) look, a picture per button's frame pair.
std::vector<SlpPicture> MinimapButtonPictures();
// The overlay of a base layout (frame height h) with the stockpiles' well over the top bar's left part
// and one well round the minimap and its eight buttons.
void AddReadingWells(SlpPicture& overlay, int32_t height);

} // namespace Samples
