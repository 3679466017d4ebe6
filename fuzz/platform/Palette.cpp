// Palette texts on hostile bytes: the JASC reader keeps at most its count of colours and fails exactly
// when it has fewer than 256; the entry reader never reads more than its count; a shaded palette has the
// base's length and only the base's colours.
#include "platform/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HAL::Palette palette;
    const std::string reason = HAL::ParseJascPalette(text, palette);
    if (reason.empty() != (palette.size() >= HAL::kPaletteColours)) std::abort();
    const HAL::Palette entry = HAL::ParsePaletteEntry(text);
    if (entry.size() > size) std::abort();
    HAL::Palette base(entry.begin(), entry.begin() + std::min<size_t>(entry.size(), 64));
    const int32_t darken = size ? data[0] : 0;
    const HAL::Palette shaded = HAL::ShadePalette(base, darken);
    if (shaded.size() != base.size()) std::abort();
    for (const HAL::PaletteColor& c : shaded)
        if (std::find(base.begin(), base.end(), c) == base.end()) std::abort();
    return 0;
}
