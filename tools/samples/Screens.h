// Samples::Screens — the sample screen styles: the palettes of the screen families, a background picture
// per family and size (a textured ground, a border and a motif of its own), and the widget art (check
// boxes, radio buttons, arrows, the technology-tree button). What is drawn where comes from
// core/ScreenStyleTable.h, which the screens' tests read too.
#pragma once

#include "core/ScreenStyleTable.h"
#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <vector>

namespace Samples {

// The 256 colours of a screen palette (one of Core::ScreenStyles::kPalettes), in the shared ramp layout.
std::vector<Rgb> ScreenPalette(uint32_t id);

// The background picture of a row of Core::ScreenStyles::kPictures.
SlpPicture Background(const Core::ScreenStyles::Picture& picture);

// The main menu's sign art (Core::ScreenStyles::kSignArt): per sign its looks at rest, under the pointer
// and pressed at its base frame and the two after it, and its open look; every other frame a clear pixel.
std::vector<SlpPicture> SignArt();

// The Core::ScreenStyles::kWidgetFrames frames of the widget art.
std::vector<SlpPicture> WidgetArt();

} // namespace Samples
