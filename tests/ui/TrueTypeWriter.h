// The smallest TrueType font the text renderer opens: head, hhea, maxp, cmap (format 4), loca (long),
// glyf and hmtx, each glyph one filled rectangle without instructions. Tests build hostile fonts with it
// (a tiny em, outlines or advances far past any screen), and the font fuzz target's seeds are its fonts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace UiTest::TrueType {

struct Glyph {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the rectangle in font units; x0 == x1: no outline
    uint16_t advance = 0;
};

struct Font {
    uint16_t units_per_em = 1000;
    int16_t ascent = 800, descent = -200;
    std::vector<Glyph> glyphs;             // glyph 0 is the missing-character glyph
    std::map<uint16_t, uint16_t> chars;    // character code -> glyph
};

namespace Detail {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
inline uint32_t Sum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4)
        for (size_t k = 0; k < 4; ++k) sum += uint32_t(i + k < t.size() ? t[i + k] : 0) << (24 - 8 * k);
    return sum;
}

} // namespace Detail

inline std::vector<uint8_t> Write(const Font& font) {
    using Detail::Put16;
    using Detail::Put32;
    const auto n = uint16_t(font.glyphs.size());
    int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    uint16_t widest = 0;
    std::vector<uint8_t> glyf, loca, hmtx;
    for (const Glyph& g : font.glyphs) {
        Put32(loca, uint32_t(glyf.size()));
        Put16(hmtx, g.advance);
        Put16(hmtx, uint32_t(uint16_t(g.x0)));
        widest = std::max(widest, g.advance);
        if (g.x0 == g.x1) continue;
        x_min = std::min(x_min, g.x0), y_min = std::min(y_min, g.y0);
        x_max = std::max(x_max, g.x1), y_max = std::max(y_max, g.y1);
        Put16(glyf, 1);  // one contour
        for (int16_t v : {g.x0, g.y0, g.x1, g.y1}) Put16(glyf, uint16_t(v));
        Put16(glyf, 3);  // its last point
        Put16(glyf, 0);  // no instructions
        for (int k = 0; k < 4; ++k) glyf.push_back(1);  // on the curve, long coordinates
        // Clockwise from the lower left, as deltas.
        for (int32_t dx : {int32_t(g.x0), 0, g.x1 - g.x0, 0}) Put16(glyf, uint16_t(int16_t(dx)));
        for (int32_t dy : {int32_t(g.y0), g.y1 - g.y0, 0, g.y0 - g.y1}) Put16(glyf, uint16_t(int16_t(dy)));
    }
    Put32(loca, uint32_t(glyf.size()));

    std::vector<uint8_t> head;
    Put32(head, 0x00010000);
    Put32(head, 0x00010000);
    Put32(head, 0);           // checksum adjustment
    Put32(head, 0x5F0F3CF5);
    Put16(head, 0x000B);
    Put16(head, font.units_per_em);
    for (int k = 0; k < 4; ++k) Put32(head, 0);  // created, modified
    for (int16_t v : {x_min, y_min, x_max, y_max}) Put16(head, uint16_t(v));
    Put16(head, 0);           // style
    Put16(head, 8);           // smallest readable size
    Put16(head, 2);
    Put16(head, 1);           // long offsets
    Put16(head, 0);

    std::vector<uint8_t> hhea;
    Put32(hhea, 0x00010000);
    Put16(hhea, uint16_t(font.ascent));
    Put16(hhea, uint16_t(font.descent));
    Put16(hhea, 0);
    Put16(hhea, widest);
    Put16(hhea, uint16_t(x_min));
    Put16(hhea, 0);
    Put16(hhea, uint16_t(x_max));
    Put16(hhea, 1);           // upright caret
    for (int k = 0; k < 7; ++k) Put16(hhea, 0);
    Put16(hhea, n);

    std::vector<uint8_t> maxp;
    Put32(maxp, 0x00010000);
    Put16(maxp, n);
    Put16(maxp, 4);
    Put16(maxp, 1);
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, 2);
    for (int k = 0; k < 8; ++k) Put16(maxp, 0);

    // Format 4, one segment a character and the closing one.
    std::vector<uint8_t> cmap;
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, 1);
    Put32(cmap, 12);
    const auto segments = uint16_t(font.chars.size() + 1);
    uint16_t search = 1, selector = 0;
    while (search * 2 <= segments) search = uint16_t(search * 2), ++selector;
    std::vector<uint8_t> sub;
    Put16(sub, 4);
    Put16(sub, 16 + 8 * uint32_t(segments));
    Put16(sub, 0);
    Put16(sub, 2 * uint32_t(segments));
    Put16(sub, 2 * uint32_t(search));
    Put16(sub, selector);
    Put16(sub, 2 * uint32_t(segments - search));
    for (const auto& [code, glyph] : font.chars) Put16(sub, code);
    Put16(sub, 0xFFFF);
    Put16(sub, 0);
    for (const auto& [code, glyph] : font.chars) Put16(sub, code);
    Put16(sub, 0xFFFF);
    for (const auto& [code, glyph] : font.chars) Put16(sub, uint16_t(glyph - code));
    Put16(sub, 1);
    for (uint16_t k = 0; k < segments; ++k) Put16(sub, 0);
    cmap.insert(cmap.end(), sub.begin(), sub.end());

    const std::vector<std::pair<std::string, const std::vector<uint8_t>*>> tables = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
    std::vector<uint8_t> out;
    Put32(out, 0x00010000);
    Put16(out, uint32_t(tables.size()));
    Put16(out, 64);  // search range of 7 tables: 4 x 16
    Put16(out, 2);
    Put16(out, uint32_t(tables.size()) * 16 - 64);
    uint32_t at = 12 + 16 * uint32_t(tables.size());
    for (const auto& [tag, t] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        Put32(out, Detail::Sum(*t));
        Put32(out, at);
        Put32(out, uint32_t(t->size()));
        at += (uint32_t(t->size()) + 3) & ~3u;
    }
    for (const auto& [tag, t] : tables) {
        out.insert(out.end(), t->begin(), t->end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

// The letters A..Z and a..z, all on glyph 1.
inline Font Letters(uint16_t units_per_em, Glyph letter) {
    Font f;
    f.units_per_em = units_per_em;
    f.ascent = int16_t(std::min<int32_t>(32767, units_per_em * 4 / 5));
    f.descent = int16_t(-units_per_em / 5);
    f.glyphs = {Glyph{0, 0, 0, 0, uint16_t(units_per_em / 2)}, letter};
    for (char c = 'A'; c <= 'Z'; ++c) f.chars[uint16_t(c)] = 1;
    for (char c = 'a'; c <= 'z'; ++c) f.chars[uint16_t(c)] = 1;
    return f;
}

} // namespace UiTest::TrueType
