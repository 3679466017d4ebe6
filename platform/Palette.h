// HAL palettes — the 8-bit colour tables sprites are painted from.
//
//   1. PaletteColor and Palette
//   2. JASC-PAL     LoadJascPalette (a file), ParseJascPalette (its text)
//   3. Interface    ParsePaletteEntry (a text entry of the interface archive), ShadePalette
//
// A usable palette has all kPaletteColours colours: every sprite byte indexes it, so a shorter one would
// paint the upper indices from the wrong colours. Failures are answers; LoadJascPalette writes one "[HAL] "
// line for each failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace HAL {

// ---------------------------------------------------------------------------------------------------
// 1. PaletteColor and Palette
// ---------------------------------------------------------------------------------------------------

struct PaletteColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const PaletteColor&) const = default;
};

using Palette = std::vector<PaletteColor>;

inline constexpr size_t kPaletteColours = 256;  // fewer colours than this make no usable palette

// ---------------------------------------------------------------------------------------------------
// 2. JASC-PAL
// ---------------------------------------------------------------------------------------------------

// Reads the text of a JASC-PAL file: lines 1 and 2 (mark and version) are not tested; line 3 is the
// count (leading blanks, then an int; trailing text ignored); then up to count lines "r g b", each value
// kept to its low 8 bits, stopping at the end or at the first line without three integers. palette is
// emptied first and keeps what was read. The answer: "" on success, else the reason ("no colour count",
// "no colours", "only N colours").
std::string ParseJascPalette(std::string_view text, Palette& palette);

// ParseJascPalette on the file at path; false with one "[HAL] " line: "Cannot open palette: " path, or
// "Palette " path ": " the reason.
bool LoadJascPalette(const std::string& path, Palette& palette);

// ---------------------------------------------------------------------------------------------------
// 3. Interface palettes
// ---------------------------------------------------------------------------------------------------

// A palette text entry: lines split at line feeds, lines 0 and 1 skipped, line 2 the count (its leading
// integer), then every later line holding "%d %d %d" is a colour (low 8 bits) until count are read;
// other lines are skipped. The colours read, possibly none.
Palette ParsePaletteEntry(std::string_view text);

// base shaded to (100 - darken) %: colour i becomes the first base colour nearest (in squared RGB
// distance) to (r * k / 100, g * k / 100, b * k / 100), k = 100 - darken, divisions truncating toward 0.
// The same length as base. darken is the top byte of a shaded palette id, 0..255 (k may go negative).
Palette ShadePalette(const Palette& base, int32_t darken);

} // namespace HAL
