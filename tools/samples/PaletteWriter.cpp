/*
 * Builds the palette text in memory, taking the count from the list itself so that header and
 * lines agree.
 */
#include "tools/samples/PaletteWriter.h"

namespace Samples {

std::string JascPaletteText(const std::vector<Rgb>& colours) {
    std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
    for (const Rgb& c : colours) {
        text += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
    }
    return text;
}

} // namespace Samples
