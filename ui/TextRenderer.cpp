/*
 * Turns strings into textured quads: FreeType rasterises a glyph the first time a face needs it,
 * the pixels go into one shared SDL texture (the atlas), and each draw call sends its quads in a
 * single geometry call. Init comes first, since it makes the atlas and opens the base fonts named
 * in the string table. Scaled, Bold and Italic append further faces on demand, and a font id is
 * simply an index into that list, so ids hold until Init or ResetState closes the faces. Measuring
 * goes through the same glyph cache as drawing, so Width and Wrap can also fill the atlas. The
 * state is static and unlocked.
 */
#include "ui/TextRenderer.h"

#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "ui/TextRecord.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <unordered_map>

namespace Rendering::Text {

namespace {

// A cached result, good or bad: ready with w 0 means the glyph was tried and has no pixels to
// show, yet its advance still moves the pen. left and top are the bitmap's offsets from the pen
// and from the baseline.
struct Glyph {
    int32_t x = 0, y = 0, w = 0, h = 0;  // atlas rectangle; w, h 0: nothing to draw
    int32_t left = 0, top = 0;
    int32_t advance = 0;
    bool ready = false;
};

// One font at one size, scale and style. A face whose file did not open stays in the list with ft
// null, which FaceOf reports as no font.
struct Face {
    std::string name;
    int32_t size = 0;
    int32_t percent = 100;
    bool bold = false;
    bool italic = false;
    FT_Face ft = nullptr;
    uint8_t synthetic_bold = 0;
    int32_t pixel_size = 0;
    int32_t ascent = 0, descent = 0;
    int32_t gdi_ascent = 0, gdi_descent = 0;
    int32_t strike_position = 0, strike_thickness = 1;
    // Code points below 256 are looked up by index, the rest in the map; both fill as glyphs are
    // first asked for.
    std::array<Glyph, 256> low{};
    std::unordered_map<uint32_t, Glyph> high;
};

struct State {
    FT_Library library = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string folder;
    std::vector<std::unique_ptr<Face>> faces;  // stable addresses: glyph lookups hold a face across renders
    SDL_Texture* atlas = nullptr;
    SDL_Renderer* atlas_owner = nullptr;
    int32_t atlas_w = kAtlasSide, atlas_h = kAtlasSide;
    // The atlas is filled in rows from the top: shelf_x is the next free column, shelf_top the
    // current row's upper edge and shelf_h its tallest glyph so far, which decides where the next
    // row starts.
    int32_t shelf_x = 0, shelf_top = 0, shelf_h = 0;
    std::vector<uint32_t> scratch;  // one glyph's pixels
    GlyphCounts counts;
    std::set<std::string, std::less<>> placeholders;  // the placeholder texts drawn, each said once
};

State& S() {
    static State state;
    return state;
}

struct Quads {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// One batch reused by every draw call so its storage is kept between texts. Flush leaves it empty,
// which lets Draw treat vertex 0 as its own first.
Quads& Pending() {
    static Quads quads;
    return quads;
}

// A null entry is a style with no file of its own; regular must be given, as FindFile uses it
// unchecked.
struct FaceFiles {
    const char* family;
    const char* regular;
    const char* bold;
    const char* italic;
    const char* bold_italic;
};

constexpr std::array<FaceFiles, 9> kFaceFiles = {{
    {"Georgia", "GEORGIA.TTF", "GEORGIAB.TTF", "GEORGIAI.TTF", "GEORGIAZ.TTF"},
    {"Lucida Blackletter", "LBLACK.TTF", nullptr, nullptr, nullptr},
    {"Lucida Bright", "LBRITE.TTF", "LBRITED.TTF", "LBRITEI.TTF", "LBRITEDI.TTF"},
    {"Lucida Calligraphy", "LCALLIG.TTF", nullptr, nullptr, nullptr},
    {"Arial Narrow", "ARIALN.TTF", "ARIALNB.TTF", "ARIALNI.TTF", "ARIALNBI.TTF"},
    {"Comic Sans MS", "COMIC.TTF", "COMICBD.TTF", nullptr, nullptr},
    {"Papyrus", "PAPYRUS.TTF", nullptr, nullptr, nullptr},
    {"Poor Richard", "POORICH.TTF", nullptr, nullptr, nullptr},
    {"Viner Hand ITC", "VINERITC.TTF", nullptr, nullptr, nullptr},
}};

// Tried in order, the first that opens wins. The first path is relative to the working directory.
constexpr std::array<const char*, 8> kArialRegular = {
    "../fonts/Arial.ttf",
    "/System/Library/Fonts/Supplemental/Arial.ttf",
    "/Library/Fonts/Arial.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/Arial.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/arial.ttf",
    "/usr/share/fonts/TTF/arial.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
};
constexpr std::array<const char*, 8> kArialBold = {
    "../fonts/Arial Bold.ttf",
    "/System/Library/Fonts/Supplemental/Arial Bold.ttf",
    "/Library/Fonts/Arial Bold.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/Arial_Bold.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/arialbd.ttf",
    "/usr/share/fonts/TTF/arialbd.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Bold.ttf",
};

// Classic font numbers 0 .. 35 to font ids; -1: no font.
constexpr std::array<int32_t, 36> kEntry = {0, 1, 8, 9, 2, -1, 7, 3, 6, 4, 5, 6, 10, 11, 12, 13, 14, 15,
                                            16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Point sizes beyond this would only ask FreeType for glyphs larger than the atlas.
constexpr int32_t kMaxPixelSize = 1024;

bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Null for a negative id, one past the list, or a face that did not open. The pointer survives
// later additions, because the list holds pointers to faces and not the faces themselves.
Face* FaceOf(int32_t font) {
    State& s = S();
    if (font < 0 || static_cast<size_t>(font) >= s.faces.size()) return nullptr;
    Face* face = s.faces[static_cast<size_t>(font)].get();
    return face->ft ? face : nullptr;
}

// The file of the face and whether its bold must be made up; empty when there is none.
std::string FindFile(const Face& face, uint8_t& synthetic) {
    synthetic = 0;
    if (face.name == "Arial") {
        if (face.bold) {
            for (const char* path : kArialBold)
                if (Readable(path)) return path;
            // No bold file was found: the search goes on to the regular files, and Render thickens
            // the strokes.
            synthetic = 1;
        }
        for (const char* path : kArialRegular)
            if (Readable(path)) return path;
        return {};
    }
    for (const FaceFiles& files : kFaceFiles) {
        if (face.name != files.family) continue;
        const char* file = files.regular;
        // For bold italic the slant matters more than the weight: without a file for both, the
        // italic one is taken and the bold made up. A family with only a regular file, such as
        // Papyrus, gets that file with synthetic 1.
        if (face.bold && face.italic) {
            if (files.bold_italic) file = files.bold_italic;
            else if (files.italic) file = files.italic, synthetic = 1;
            else synthetic = 1;
        } else if (face.bold) {
            if (files.bold) file = files.bold;
            else synthetic = 1;
        } else if (face.italic) {
            if (files.italic) file = files.italic;
        }
        // Whether the file exists is not tested here; OpenFace finds out when FreeType opens it.
        return S().folder + "/" + file;
    }
    return {};
}

// Big-endian read; past the end of the table it gives 0, so a cut-off table yields zero counts and
// offsets instead of a read out of bounds.
uint16_t U16(const std::vector<uint8_t>& t, size_t at) {
    if (at + 2 > t.size()) return 0;
    return static_cast<uint16_t>((t[at] << 8) | t[at + 1]);
}

// GDI line metrics from the VDMX record for the face's pixel size; false without one.
bool VdmxMetrics(Face& face) {
    FT_ULong length = 0;
    // A null buffer with length 0 only asks for the table's size. The ratio count sits in bytes 4
    // and 5, hence at least 6 bytes.
    if (FT_Load_Sfnt_Table(face.ft, TTAG_VDMX, 0, nullptr, &length) != 0 || length <= 5) return false;
    // The table is copied whole; a font file cannot claim more bytes than it holds, so this is bounded.
    std::vector<uint8_t> t(length);
    if (FT_Load_Sfnt_Table(face.ft, TTAG_VDMX, 0, t.data(), &length) != 0) return false;
    const uint16_t ratios = U16(t, 4);
    for (size_t r = 0; r < ratios; ++r) {
        // After the 6-byte header come 4 bytes per ratio, then a 2-byte group offset per ratio.
        // With 2 ratios, the offset for r = 1 is read at 6 + 8 + 2 = 16. The ratios themselves are
        // not compared: groups are searched in order and the first record for the pixel size wins.
        const size_t group = U16(t, 6 + 4 * size_t(ratios) + 2 * r);
        const size_t records = U16(t, group);
        // A group whose records would run past the table is passed over; the 4 is its own header,
        // the 6 the size of a record.
        if (group + 4 + 6 * records > t.size()) continue;
        for (size_t i = 0; i < records; ++i) {
            const size_t at = group + 4 + 6 * i;
            if (U16(t, at) != face.pixel_size) continue;
            face.gdi_ascent = static_cast<int16_t>(U16(t, at + 2));
            // The record stores the lower bound as a signed height above the baseline, so -3
            // becomes a descent of 3.
            face.gdi_descent = -static_cast<int16_t>(U16(t, at + 4));
            return true;
        }
    }
    return false;
}

// Fills in the face's file, pixel size and line metrics. ft is set only once the size has been
// accepted, so a failure leaves it null and the FreeType face released.
bool OpenFace(Face& face) {
    State& s = S();
    const std::string path = FindFile(face, face.synthetic_bold);
    FT_Face ft = nullptr;
    if (path.empty() || !s.library || FT_New_Face(s.library, path.c_str(), 0, &ft) != 0) {
        std::cerr << "[Text] No face for " << face.name << ' ' << face.size << std::endl;
        return false;
    }
    // Points to whole pixels at 96 per inch, rounded to nearest: 11 points give (1056 + 36) / 72 =
    // 15. The 64-bit type holds even the largest size PointSize can return, times the percentage.
    const int64_t p = (int64_t{face.size} * 96 + 36) / 72;
    const int64_t g = p * face.percent;
    // g is in hundredths of a pixel, and the percentage applies to the already rounded size: 13
    // pixels at 150 percent is 1950, which rounds to 20. Anything under 1.5 pixels becomes 1, so
    // the size never reaches 0.
    const int64_t pixels = g >= 150 ? (g + 50) / 100 : 1;
    face.pixel_size = static_cast<int32_t>(std::min<int64_t>(pixels, kMaxPixelSize));
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(face.pixel_size)) != 0 || !ft->size) {
        FT_Done_Face(ft);
        std::cerr << "[Text] No face for " << face.name << ' ' << face.size << std::endl;
        return false;
    }
    face.ft = ft;
    const int64_t px = face.pixel_size;
    // FreeType marks an OS/2 table that the font lacks with version 0xFFFF.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        const int64_t u = ft->units_per_EM ? ft->units_per_EM : 2048;
        // Font units to pixels, with half an em added to round: 1854 units of 2048 at 16 pixels
        // give (29664 + 1024) / 2048 = 14.
        face.ascent = static_cast<int32_t>((px * os2->usWinAscent + u / 2) / u);
        face.descent = static_cast<int32_t>((px * os2->usWinDescent + u / 2) / u);
        face.strike_position = static_cast<int32_t>((px * os2->yStrikeoutPosition + u / 2) / u);
        face.strike_thickness = std::max<int32_t>(1, static_cast<int32_t>((px * os2->yStrikeoutSize + u / 2) / u));
    } else {
        face.ascent = static_cast<int32_t>(ft->size->metrics.ascender >> 6);
        // The value is negative and in 64ths of a pixel; shifting before negating rounds the depth
        // up, so -200 gives 4 and not 3.
        face.descent = static_cast<int32_t>(-(ft->size->metrics.descender >> 6));
        // No table to say: a third of the ascent is across the lower-case letters.
        face.strike_position = face.ascent / 3;
        face.strike_thickness = std::max<int32_t>(1, face.pixel_size / 14);
    }
    // Without a matching record the GDI metrics equal the plain ones, so callers can use either
    // pair for any open face.
    if (!VdmxMetrics(face)) {
        face.gdi_ascent = face.ascent;
        face.gdi_descent = face.descent;
    }
    return true;
}

int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The pixels the loaded glyph would take once rendered, from its outline's box before any is drawn. At
// least FreeType's own box: its rounding keeps a pixel's centre, this one any part of a pixel.
void PixelBox(const FT_GlyphSlot slot, int64_t& w, int64_t& h) {
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        w = slot->bitmap.width;
        h = slot->bitmap.rows;
    } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        // The control box also encloses the curves' control points, so it can exceed the drawn
        // shape but not fall short of it.
        FT_Outline_Get_CBox(&slot->outline, &box);
        // In 64ths of a pixel, the right edge is rounded up and the left edge down: xMin 10 and
        // xMax 130 touch 3 - 0 = 3 columns.
        w = ((int64_t{box.xMax} + 63) >> 6) - (int64_t{box.xMin} >> 6);
        h = ((int64_t{box.yMax} + 63) >> 6) - (int64_t{box.yMin} >> 6);
    } else {
        // Only the size is known here, not where it starts, so one more pixel is allowed for a
        // shape that straddles a pixel edge.
        w = ((int64_t{slot->metrics.width} + 63) >> 6) + 1;
        h = ((int64_t{slot->metrics.height} + 63) >> 6) + 1;
    }
}

// Whether a w x h glyph finds room where the next one is placed.
bool Fits(const State& s, int64_t w, int64_t h) {
    // These tests mirror the placement in Render, including the one-pixel gap before a new row;
    // change both together.
    if (w > s.atlas_w || h > s.atlas_h) return false;
    if (w + s.shelf_x > s.atlas_w) return int64_t{s.shelf_top} + s.shelf_h + 1 + h <= s.atlas_h;
    return s.shelf_top + h <= s.atlas_h;
}

// Rasterises one glyph into the atlas. ready is set before anything can fail, so GlyphOf keeps a
// failed glyph too and does not try it again until the faces are closed.
Glyph Render(Face& face, uint32_t cp) {
    State& s = S();
    Glyph glyph;
    glyph.ready = true;
    if (!face.ft) return glyph;
    // Loaded without its pixels first: a few bytes of font can ask for glyphs of a billion pixels, which
    // are known by their box and never drawn.
    if (FT_Load_Char(face.ft, cp, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) return glyph;
    const FT_GlyphSlot slot = face.ft->glyph;
    // The advance is rounded from 64ths of a pixel, plus one pixel when the bold is made up, since
    // that widens the ink by a column. It is set before the atlas is looked at, so text that
    // cannot be drawn still measures properly.
    glyph.advance = Clamped(((int64_t{slot->advance.x} + 32) >> 6) + face.synthetic_bold);
    if (!s.atlas) return glyph;
    int64_t box_w = 0, box_h = 0;
    PixelBox(slot, box_w, box_h);
    if (!Fits(s, box_w + face.synthetic_bold, box_h)) {
        // Counts glyphs larger than the atlas as well as those that no longer find room in it.
        ++s.counts.oversize;
        return glyph;
    }
    ++s.counts.rendered;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return glyph;
    const int32_t w = static_cast<int32_t>(bitmap.width) + face.synthetic_bold;
    const int32_t h = static_cast<int32_t>(bitmap.rows);
    if (w > s.atlas_w || h > s.atlas_h) return glyph;
    // The current row is too short for the glyph, so a new one opens below the tallest glyph of
    // the old, with a blank row of pixels between.
    if (w + s.shelf_x > s.atlas_w) {
        s.shelf_top += s.shelf_h + 1;
        s.shelf_x = 0;
        s.shelf_h = 0;
    }
    if (s.shelf_top + h > s.atlas_h) return glyph;
    glyph.x = s.shelf_x;
    glyph.y = s.shelf_top;
    glyph.w = w;
    glyph.h = h;
    // One blank column stays between neighbours, so that sampling at a quad's edge does not pick
    // up the next glyph.
    s.shelf_x += w + 1;
    s.shelf_h = std::max(s.shelf_h, h);

    s.scratch.assign(size_t(w) * size_t(h), 0);
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int32_t i = 0; i < h; ++i) {
        const unsigned char* row = bitmap.buffer + size_t(i) * size_t(pitch);
        for (int32_t j = 0; j < static_cast<int32_t>(bitmap.width); ++j) {
            // Mono bitmaps hold eight pixels a byte, leftmost in the high bit: column 10 is byte
            // 1, mask 0x80 >> 2 = 0x20. Other modes are cut at half coverage, so the ink has no
            // soft edges either way.
            const bool set = mono ? (row[j >> 3] & (0x80 >> (j & 7))) != 0 : row[j] >= 128;
            if (!set) continue;
            // Ink is stored opaque white, so the vertex colour alone decides what is seen and one
            // copy of a glyph serves all colours.
            s.scratch[size_t(i) * size_t(w) + size_t(j)] = 0xFFFFFFFFu;
            // Made-up bold repeats each pixel one to the right. The last column stays in range
            // because w was widened by synthetic_bold.
            if (face.synthetic_bold) s.scratch[size_t(i) * size_t(w) + size_t(j) + 1] = 0xFFFFFFFFu;
        }
    }
    const SDL_Rect rect{glyph.x, glyph.y, w, h};
    SDL_UpdateTexture(s.atlas, &rect, s.scratch.data(), w * 4);
    return glyph;
}

// Renders on first use and returns the cached glyph. The reference outlasts later insertions, as
// an unordered_map does not move its elements, but it ends when the face is closed.
const Glyph& GlyphOf(Face& face, uint32_t cp) {
    if (cp < 256) {
        Glyph& g = face.low[cp];
        if (!g.ready) g = Render(face, cp);
        return g;
    }
    auto it = face.high.find(cp);
    if (it == face.high.end()) it = face.high.emplace(cp, Render(face, cp)).first;
    return it->second;
}

// Past this far from the origin a glyph is on no screen, and a float no longer holds its pixel.
constexpr int64_t kFarthest = int64_t{1} << 24;

// Queues a quad for each inked glyph of the first line; nothing is drawn until Flush. y is the top
// of the line, not the baseline, and the pen is 64 bits wide so that long lines cannot overflow
// it.
void AddGlyphs(Face& face, int64_t x, int64_t y, std::string_view text, SDL_Color colour, Quads& batch) {
    const State& s = S();
    const float aw = static_cast<float>(s.atlas_w), ah = static_cast<float>(s.atlas_h);
    int64_t pen = x;
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t cp = DecodeNext(text, pos);
        if (cp == '\n') break;
        const Glyph& g = GlyphOf(face, cp);
        // A glyph without ink or too far out gets no quad, but the pen still moves on below, so
        // the glyphs after it keep their places.
        if (g.w > 0 && g.h > 0 && pen > -kFarthest && pen < kFarthest && y > -kFarthest && y < kFarthest) {
            // Down from the line's top to the baseline, then up by the bitmap's height above it: y
            // 100, ascent 14 and top 11 put the upper edge at 103.
            const float x0 = static_cast<float>(pen + g.left), y0 = static_cast<float>(y + face.ascent - g.top);
            const float x1 = x0 + static_cast<float>(g.w), y1 = y0 + static_cast<float>(g.h);
            const float u0 = static_cast<float>(g.x) / aw, v0 = static_cast<float>(g.y) / ah;
            const float u1 = static_cast<float>(g.x + g.w) / aw, v1 = static_cast<float>(g.y + g.h) / ah;
            const int base = static_cast<int>(batch.vertices.size());
            batch.vertices.push_back(SDL_Vertex{{x0, y0}, colour, {u0, v0}});
            batch.vertices.push_back(SDL_Vertex{{x1, y0}, colour, {u1, v0}});
            batch.vertices.push_back(SDL_Vertex{{x1, y1}, colour, {u1, v1}});
            batch.vertices.push_back(SDL_Vertex{{x0, y1}, colour, {u0, v1}});
            // Two triangles over the four corners just added; base shifts them past the quads
            // already queued.
            for (int k : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(base + k);
        }
        pen += g.advance;
    }
}

// The first line's width, unclamped: a line of a few thousand glyphs can pass the i32 range.
int64_t LineWidth(Face& face, std::string_view text) {
    int64_t width = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t cp = DecodeNext(text, pos);
        if (cp == '\n') break;
        width += GlyphOf(face, cp).advance;
    }
    return width;
}

// Draws the batch only on the renderer that owns the atlas, as a texture cannot be used with
// another. The batch is emptied either way, so quads that were not drawn cannot turn up in the
// next text.
void Flush(SDL_Renderer* renderer, Quads& batch) {
    State& s = S();
    if (!batch.vertices.empty() && renderer && s.atlas && renderer == s.atlas_owner) {
        SDL_SetTextureColorMod(s.atlas, 255, 255, 255);
        SDL_SetTextureAlphaMod(s.atlas, 255);
        SDL_RenderGeometry(renderer, s.atlas, batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                           batch.indices.data(), static_cast<int>(batch.indices.size()));
    }
    batch.vertices.clear();
    batch.indices.clear();
}

// Finds or opens the given font's family and size in another style or scale. Base fonts are
// searched too, so asking twice, or for a style that is already a base font, returns the existing
// id. If the file does not open the caller gets its own font back.
int32_t Derived(int32_t font, bool bold, bool italic, int32_t percent) {
    State& s = S();
    const Face* given = FaceOf(font);
    if (!given) return font;
    for (size_t i = 0; i < s.faces.size(); ++i) {
        const Face& f = *s.faces[i];
        if (f.ft && f.name == given->name && f.size == given->size && f.percent == percent && f.bold == bold &&
            f.italic == italic)
            return static_cast<int32_t>(i);
    }
    auto face = std::make_unique<Face>();
    face->name = given->name;
    face->size = given->size;
    face->percent = percent;
    face->bold = bold;
    face->italic = italic;
    if (!OpenFace(*face)) return font;
    s.faces.push_back(std::move(face));
    return static_cast<int32_t>(s.faces.size() - 1);
}

// A decimal point size as the C conversion reads it, held within the i32 range.
int32_t PointSize(const std::string& text) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Ends all font ids and glyph references, but leaves the atlas and its shelf position alone; the
// callers reset those, since the glyphs placed there no longer have an owner.
void CloseFaces(State& s) {
    for (auto& face : s.faces)
        if (face->ft) FT_Done_Face(face->ft);
    s.faces.clear();
}

// A string-table entry still holding its stand-in caption ("Hint 3914": a word, a blank, its own id)
// is drawn: said once per text, so an unattended game shows where wording is missing.
void NoteShown(std::string_view text) {
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
    // digits now indexes the first trailing digit: 5 for "Hint 3914", with the blank at 4. At
    // least one character must precede the blank, and nine digits at most keep atoi within range.
    if (digits == text.size() || digits < 2 || text[digits - 1] != ' ' || text.size() - digits > 9) return;
    const int32_t id = std::atoi(std::string(text.substr(digits)).c_str());
    if (Core::Strings::Get(id) != text) return;
    State& s = S();
    if (!s.placeholders.emplace(text).second) return;
    std::cerr << "[Text] a placeholder is shown: \"" << text << "\"" << std::endl;
}

// In the text record's test mode: the ink of the quads from first on, as drawn.
void Note(SDL_Renderer* renderer, int32_t font, std::string_view text, SDL_Color colour, const Quads& batch,
          size_t first) {
    // Must run before Flush, which empties the quads measured here. Starting at first leaves a
    // shadow or outline out of the ink; a text with no quads gives a rectangle of width 0.
    if (!TextRecord::On()) return;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = first; i < batch.vertices.size(); ++i) {
        const SDL_FPoint p = batch.vertices[i].position;
        if (i == first) x0 = x1 = p.x, y0 = y1 = p.y;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const SDL_Rect ink{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
    SDL_Rect clip{};
    // With clipping off, clip keeps width 0, which the record reads as no clip.
    if (renderer && SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
    TextRecord::Add(ink, font, text, colour, renderer ? SDL_GetRenderTarget(renderer) : nullptr, clip);
}

} // namespace

// Reads one UTF-8 code point and moves pos past it. pos must be inside the text; it moves by at
// least one byte, which is what ends the callers' loops. C3 A9 gives (3 << 6) | 0x29 = 233.
uint32_t DecodeNext(std::string_view text, size_t& pos) {
    const uint8_t lead = static_cast<uint8_t>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = -1;
    uint32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07;
    // extra counts the bytes that must follow the lead byte, so the last of them has to lie inside
    // the text. A lone E9 at the end therefore reads as 233.
    if (extra < 0 || pos + size_t(extra) >= text.size()) {
        // Not a lead byte, or the sequence runs past the end: the byte's own (Latin-1) value.
        ++pos;
        return lead;
    }
    // On E2 82 41 the third byte is no continuation: E2 is returned, pos moves by 2, and the next
    // call reads 41 as a letter of its own.
    for (int k = 1; k <= extra; ++k) {
        const uint8_t c = static_cast<uint8_t>(text[pos + size_t(k)]);
        if ((c & 0xC0) != 0x80) {
            // The lead byte and the good continuation bytes before the bad one are used up.
            pos += size_t(k);
            return lead;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    pos += size_t(extra) + 1;
    return cp;
}

// May be called again, for a new renderer or a changed string table. Each call that gets past the
// FreeType start closes all faces, so ids from Scaled, Bold and Italic must be asked for anew.
void Init(SDL_Renderer* renderer, const std::string& fonts_folder) {
    State& s = S();
    if (!s.library && FT_Init_FreeType(&s.library) != 0) {
        s.library = nullptr;
        std::cerr << "[Text] FreeType failed to start" << std::endl;
        return;
    }
    s.renderer = renderer;
    s.folder = fonts_folder;
    // An atlas belongs to the renderer that made it; glyphs placed in an older one are gone with it.
    if (s.atlas && s.atlas_owner != renderer) s.atlas = nullptr;
    if (!s.atlas) {
        CloseFaces(s);
        s.shelf_x = s.shelf_top = s.shelf_h = 0;
        // With no renderer, or no atlas below, the face list stays empty: drawing does nothing and
        // the measures return 0.
        if (!renderer) return;
        s.atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s.atlas_w, s.atlas_h);
        if (!s.atlas) return;
        s.atlas_owner = renderer;
        // Without blending, the empty pixels round each glyph would be drawn as a solid block.
        SDL_SetTextureBlendMode(s.atlas, SDL_BLENDMODE_BLEND);
        HAL::ClearRows(s.atlas, s.atlas_w, s.atlas_h);
    }
    CloseFaces(s);
    // The closed faces held every glyph placed, so the atlas is free again: the used rows are cleared,
    // lest an old glyph's pixels show in the gap beside a new one.
    if (s.shelf_x != 0 || s.shelf_top != 0) {
        HAL::ClearRows(s.atlas, s.atlas_w, std::min(s.atlas_h, s.shelf_top + s.shelf_h));
        s.shelf_x = s.shelf_top = s.shelf_h = 0;
    }
    int32_t open = 0;
    for (int32_t i = 0; i < kBaseFonts; ++i) {
        auto face = std::make_unique<Face>();
        // Three string entries per font: name, size, style. Font 2 reads 116, 117 and 118.
        face->name = Core::Strings::Get(110 + 3 * i);
        face->size = PointSize(Core::Strings::Get(111 + 3 * i));
        const std::string& style = Core::Strings::Get(112 + 3 * i);
        face->bold = style.find('B') != std::string::npos;
        face->italic = style.find('I') != std::string::npos;
        if (!face->name.empty() && face->size > 0 && OpenFace(*face)) ++open;
        // Added even when it did not open, so that a base font's id stays equal to i.
        s.faces.push_back(std::move(face));
    }
    std::cout << "[Text] " << open << " of " << kBaseFonts << " fonts open" << std::endl;
}

// Forgets everything tied to the renderer. The FreeType library stays open for the next Init,
// which must run before text can be drawn again.
void ResetState() {
    State& s = S();
    CloseFaces(s);
    s.renderer = nullptr;
    s.atlas = nullptr;  // ends with its renderer
    s.atlas_owner = nullptr;
    s.shelf_x = s.shelf_top = s.shelf_h = 0;
    s.counts = {};
    s.placeholders.clear();
    s.folder.clear();
    Pending().vertices.clear();
    Pending().indices.clear();
}

void Draw(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color colour) {
    // Comes before the font check, so missing wording is reported even when the font itself is
    // missing.
    NoteShown(text);
    Face* face = FaceOf(font);
    if (!face || text.empty()) return;
    Quads& batch = Pending();
    AddGlyphs(*face, x, y, text, colour, batch);
    Note(renderer, font, text, colour, batch, 0);
    Flush(renderer, batch);
}

void DrawShadowed(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color colour,
                  SDL_Color shadow) {
    NoteShown(text);
    Face* face = FaceOf(font);
    if (!face || text.empty()) return;
    Quads& batch = Pending();
    // The shadow, one pixel left and down, is queued first so that the text covers it. The sums
    // are 64-bit because x - 1 could overflow at the lowest int32_t.
    AddGlyphs(*face, int64_t{x} - 1, int64_t{y} + 1, text, shadow, batch);
    const size_t first = batch.vertices.size();
    AddGlyphs(*face, x, y, text, colour, batch);
    Note(renderer, font, text, colour, batch, first);
    Flush(renderer, batch);
}

void DrawOutlined(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color colour,
                  SDL_Color outline) {
    NoteShown(text);
    Face* face = FaceOf(font);
    if (!face || text.empty()) return;
    Quads& batch = Pending();
    // Eight copies, one for each neighbouring pixel, lie under the text; five inked letters make
    // 45 quads in one batch.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) AddGlyphs(*face, int64_t{x} + dx, int64_t{y} + dy, text, outline, batch);
    const size_t first = batch.vertices.size();
    AddGlyphs(*face, x, y, text, colour, batch);
    Note(renderer, font, text, colour, batch, first);
    Flush(renderer, batch);
}

int32_t Width(int32_t font, std::string_view text) {
    Face* face = FaceOf(font);
    return face ? Clamped(LineWidth(*face, text)) : 0;
}

// Totals since the last ResetState; Init does not zero them.
GlyphCounts Counts() { return S().counts; }

int64_t PlaceholdersShown() { return static_cast<int64_t>(S().placeholders.size()); }

int32_t Height(int32_t font) { const Face* f = FaceOf(font); return f ? f->ascent + f->descent : 0; }
int32_t GdiHeight(int32_t font) { const Face* f = FaceOf(font); return f ? f->gdi_ascent + f->gdi_descent : 0; }
int32_t Ascent(int32_t font) { const Face* f = FaceOf(font); return f ? f->ascent : 0; }
int32_t GdiAscent(int32_t font) { const Face* f = FaceOf(font); return f ? f->gdi_ascent : 0; }
int32_t StrikePosition(int32_t font) { const Face* f = FaceOf(font); return f ? f->strike_position : 0; }
int32_t StrikeThickness(int32_t font) { const Face* f = FaceOf(font); return f ? f->strike_thickness : 0; }
int32_t PixelSize(int32_t font) { const Face* f = FaceOf(font); return f ? f->pixel_size : 0; }
// Includes derived faces and base fonts that did not open, so an id below this count can still
// have no face.
int32_t Count() { return static_cast<int32_t>(S().faces.size()); }

// Breaks text at newlines, and at blanks where a line would pass limit pixels. The lines are views
// into text, which must outlive them. An empty paragraph gives one empty line, and without a face
// widths count as 0.
void Wrap(int32_t font, std::string_view text, int32_t limit, std::vector<std::string_view>& lines) {
    lines.clear();
    Face* face = FaceOf(font);
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view p = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        size_t ls = 0;
        while (true) {
            // Widths add up (no kerning), and every candidate end is an ASCII byte, so a line's width
            // is its pieces' between candidate ends.
            size_t t = ls;
            int64_t width_to_t = 0;
            size_t from = ls;
            bool last = false;
            while (true) {
                const size_t space = p.find(' ', from);
                const size_t m = space == std::string_view::npos ? p.size() : space;
                // t sits on the blank before the word, so the piece measured is that blank plus
                // the word.
                const int64_t width_to_m = width_to_t + (face ? LineWidth(*face, p.substr(t, m - t)) : 0);
                // The first word is taken whatever its width, so every line makes progress. With
                // limit 100, blanks of 5 and words of 40, 50 and 30, the first two reach 95; the
                // third would make 130 and starts the next line.
                if (t > ls && width_to_m > limit) break;
                t = m;
                width_to_t = width_to_m;
                // Reached at the paragraph's end, or when only one blank is left, which is
                // dropped.
                if (m + 1 >= p.size()) {
                    last = true;
                    break;
                }
                from = m + 1;
            }
            lines.push_back(p.substr(ls, t - ls));
            if (last) break;
            ls = t;
            while (ls < p.size() && p[ls] == ' ') ++ls;
            // Only blanks were left after the break; stopping here avoids an empty line at the
            // end.
            if (ls >= p.size()) break;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

// percent is measured against the font's own point size, not its present scale: asking for 200
// from a face at 150 gives 200, not 300.
int32_t Scaled(int32_t font, int32_t percent) {
    const Face* face = FaceOf(font);
    if (!face) return font;
    percent = std::clamp(percent, 25, 400);
    if (percent == face->percent) return font;
    return Derived(font, face->bold, face->italic, percent);
}

// Keeps slant and scale, so Bold, Italic and Scaled can be chained in any order.
int32_t Bold(int32_t font) {
    const Face* face = FaceOf(font);
    if (!face || face->bold) return font;
    return Derived(font, true, face->italic, face->percent);
}

int32_t Italic(int32_t font) {
    const Face* face = FaceOf(font);
    if (!face || face->italic) return font;
    return Derived(font, face->bold, true, face->percent);
}

// Numbers outside the table and those marked -1 fall back to font 11: number 7 gives 3, while 5
// and 40 both give 11.
int32_t GameFont(int32_t number) {
    if (number < 0 || number >= static_cast<int32_t>(kEntry.size())) return 11;
    const int32_t id = kEntry[static_cast<size_t>(number)];
    return id < 0 ? 11 : id;
}

} // namespace Rendering::Text
