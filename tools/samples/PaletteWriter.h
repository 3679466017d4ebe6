// Samples::Palette — writes JASC-PAL palette text: the mark "JASC-PAL", the version "0100", the colour
// count, then one "r g b" line per colour, every line ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The text of a palette of the colours in order (any count; the game takes only 256).
std::string JascPaletteText(const std::vector<Rgb>& colours);

} // namespace Samples
