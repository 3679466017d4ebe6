/*
 * Turns the text of a palette into colours and derives darkened copies of a palette. Both parsers
 * walk the text through NextLine, which keeps its place in a cursor owned by the caller, and hand
 * each line to the strtol-based number readers. They part ways on a bad colour line:
 * ParseJascPalette stops there and gives a reason, ParsePaletteEntry goes on to the next line.
 * LoadJascPalette only adds the file reading and the messages.
 */
#include "platform/Palette.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace HAL {

namespace {

// The next line of text from at, without its line feed (a carriage return before it is trailing text to
// the number readers). False at the end of the text.
bool NextLine(std::string_view text, size_t& at, std::string& line) {
    // A final line feed does not produce an extra empty line: "a\n" yields "a", then false. A
    // blank line inside the text is an empty line with true.
    if (at >= text.size()) return false;
    const size_t end = text.find('\n', at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    line.assign(text.substr(at, stop - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

// Three integers at the start of line, blanks between; each kept to its low 8 bits.
bool ThreeIntegers(const std::string& line, PaletteColor& colour) {
    long values[3];
    const char* at = line.c_str();
    for (long& value : values) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        value = std::strtol(at, &end, 10);
        if (end == at || errno == ERANGE) return false;
        at = end;
    }
    // Reached only with all three numbers read, so a failed line leaves colour as it was. The mask
    // wraps rather than clamps: 256 becomes 0, -1 becomes 255.
    colour = PaletteColor{static_cast<uint8_t>(values[0] & 0xFF), static_cast<uint8_t>(values[1] & 0xFF),
                          static_cast<uint8_t>(values[2] & 0xFF)};
    return true;
}

// The leading integer of line (blanks first); false when there is none or it does not fit an int.
bool LeadingInt(const std::string& line, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(line.c_str(), &end, 10);
    return end != line.c_str() && errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

} // namespace

std::string ParseJascPalette(std::string_view text, Palette& palette) {
    palette.clear();
    size_t at = 0;
    std::string line;
    long count = 0;
    // The results of the two skips can be ignored: if the text ends here, the third read fails too
    // and gives the reason.
    NextLine(text, at, line);
    NextLine(text, at, line);
    if (!NextLine(text, at, line) || !LeadingInt(line, count)) return "no colour count";
    if (count <= 0) return "no colours";
    PaletteColor colour;
    // The count is tested first, so no line past it is read. It reserves nothing, so a huge count
    // costs no memory.
    while (static_cast<long>(palette.size()) < count && NextLine(text, at, line) && ThreeIntegers(line, colour))
        palette.push_back(colour);
    if (palette.empty()) return "no colours";
    if (palette.size() < kPaletteColours) return "only " + std::to_string(palette.size()) + " colours";
    return "";
}

bool LoadJascPalette(const std::string& path, Palette& palette) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "[HAL] Cannot open palette: %s\n", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::string reason = ParseJascPalette(text.str(), palette);
    if (reason.empty()) return true;
    std::fprintf(stderr, "[HAL] Palette %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

Palette ParsePaletteEntry(std::string_view text) {
    Palette palette;
    size_t at = 0;
    std::string line;
    long count = 0;
    for (int skipped = 0; skipped < 2; ++skipped)
        if (!NextLine(text, at, line)) return palette;
    if (!NextLine(text, at, line)) return palette;
    // LeadingInt writes count even when it refuses an out-of-range number, so it is put back to 0
    // and no colours are read.
    if (!LeadingInt(line, count)) count = 0;
    PaletteColor colour;
    while (static_cast<long>(palette.size()) < count && NextLine(text, at, line))
        if (ThreeIntegers(line, colour)) palette.push_back(colour);
    return palette;
}

Palette ShadePalette(const Palette& base, int32_t darken) {
    // With darken 40, k is 60 and a red of 200 aims at 120. Above 100, k and the targets turn
    // negative, hence the signed arithmetic.
    const int32_t k = 100 - darken;
    Palette shaded(base.size());
    for (size_t i = 0; i < base.size(); ++i) {
        const int32_t tr = base[i].r * k / 100;
        const int32_t tg = base[i].g * k / 100;
        const int32_t tb = base[i].b * k / 100;
        int64_t best = INT64_MAX;
        for (const PaletteColor& c : base) {
            const int64_t dr = c.r - tr;
            const int64_t dg = c.g - tg;
            const int64_t db = c.b - tb;
            const int64_t d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index among equally near colours.
            if (d < best) {
                best = d;
                shaded[i] = c;
            }
        }
    }
    return shaded;
}

} // namespace HAL
