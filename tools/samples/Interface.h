// Samples::Interface — the sample interface art: the panel overlays (one per base layout and
// civilisation offset), bar and minimap buttons, the cursor sheet, the resource frame, stat icons,
// control-group badges, and icon sheets where every icon number shows its own number on its own colour.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <vector>

namespace Samples {

enum class IconKind : uint8_t { Unit, Building, Command, Research };

// A sheet of count icons of 36 x 36; icon i shows the number i over a background hue and a sign of
// its kind.
std::vector<SlpPicture> IconSheet(IconKind kind, int32_t count);

// The overlay of a base layout (frame width x height) for civilisation offset civ (0..12): the top bar
// and the bottom panel drawn, the world view between them clear.
SlpPicture PanelOverlay(int32_t width, int32_t height, int32_t civ);

std::vector<SlpPicture> BarButtons();      // 10 frames of 50 x 17, odd frames the pressed look
std::vector<SlpPicture> MinimapButtons();  // 16 frames of 25 x 25, odd frames the pressed look
std::vector<SlpPicture> Cursors();         // 19 frames of 32 x 32, hotspot at the point
std::vector<SlpPicture> StatIcons();       // 10 frames: wood, stone, food, gold, garrison, -, range, attack, armour, packing
std::vector<SlpPicture> GroupBadges();     // 9 frames: the digits 1 to 9
SlpPicture ResourceFrame();                // the box behind the top bar's stockpiles

// Draws the decimal number n with its top-left corner at (x, y), each font pixel scale x scale.
void DrawNumber(SlpPicture& p, int32_t x, int32_t y, int32_t n, int32_t scale, uint8_t colour);

} // namespace Samples
