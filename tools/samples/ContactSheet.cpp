/*
 * Composes pictures into one RGBA buffer for viewing, in two layouts: the art sheet and the
 * screens sheet. Each builder first measures its rows to fix the width and height, then allocates
 * the buffer and walks the same rows again to paint, so a spacing or wrapping rule changed in one
 * pass must change in the other. Building pictures are gathered beforehand, one graphic at a time,
 * and a shared helper turns them into the cells that both passes go through. Painting clips at the
 * buffer's edges, so a misjudged size cuts art off rather than writing outside.
 */
#include "tools/samples/ContactSheet.h"

#include <algorithm>

namespace Samples {

namespace {

// 3 x 5 letters, one row a nibble's low three bits, the left pixel the 4-bit.
struct Glyph {
    char c;
    uint8_t rows[5];
};
// Rows run from top to bottom: 'L' is 4 four times, the left column, then 7, the full foot.
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}},
    {'-', {0, 0, 7, 0, 0}},
};

void Put(std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t x, int32_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* px = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
}

// Pastes a picture with its top-left corner at (x, y); shadows darken what lies below.
void Paste(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const SlpPicture& p, int32_t x, int32_t y,
           const ContactSheetIn& in) {
    for (int32_t r = 0; r < p.height; ++r) {
        for (int32_t c = 0; c < p.width; ++c) {
            const size_t i = size_t(r) * size_t(p.width) + size_t(c);
            const int32_t tx = x + c, ty = y + r;
            // Put clips for itself, but the shadow case writes through px directly and needs this
            // test.
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            uint8_t* px = rgba.data() + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
            switch (p.kind[i]) {
            case Pixel::Colour: Put(rgba, width, height, tx, ty, in.palette[p.value[i]]); break;
            // The stored value is an offset into the owner's ramp: ramp 16 and shade 3 take
            // palette entry 19. The clamp keeps the index within the 256 colours that ContactSheet
            // insists on.
            case Pixel::Player: Put(rgba, width, height, tx, ty, in.palette[size_t(std::clamp(in.ramp + p.value[i], 0, 255))]); break;
            case Pixel::Shadow:
                // Halving works on what is already in the buffer, so shadows must be pasted after
                // the ground and before anything that should stay bright.
                for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] / 2);
                break;
            default: break;
            }
        }
    }
}

// Pastes a picture at half size with its top-left corner at (x, y), a pixel kept where any of its four
// drew; shadows darken.
void PasteHalf(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const SlpPicture& p, int32_t x, int32_t y,
               const ContactSheetIn& in) {
    // Steps over whole 2 x 2 blocks, so an odd last row or column is dropped: 7 x 5 becomes 3 x 2,
    // the same size the layout gets by halving width and height.
    for (int32_t r = 0; r + 1 < p.height; r += 2) {
        for (int32_t c = 0; c + 1 < p.width; c += 2) {
            const int32_t tx = x + c / 2, ty = y + r / 2;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            size_t pick = size_t(r) * size_t(p.width) + size_t(c);
            bool found = false;
            // The first solid pixel of the block wins, which keeps one-pixel lines visible. The
            // four indices are fixed before the loop starts, so changing pick inside it does not
            // shift the ones still to be tried.
            for (const size_t i : {pick, pick + 1, pick + size_t(p.width), pick + size_t(p.width) + 1}) {
                if (!found && (p.kind[i] == Pixel::Colour || p.kind[i] == Pixel::Player)) pick = i, found = true;
            }
            // A shadow counts only when none of the four is solid; pick is still the top-left
            // pixel here.
            if (!found) {
                for (const size_t i : {pick, pick + 1, pick + size_t(p.width), pick + size_t(p.width) + 1}) {
                    if (!found && p.kind[i] == Pixel::Shadow) pick = i, found = true;
                }
            }
            if (!found) continue;
            uint8_t* px = rgba.data() + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
            if (p.kind[pick] == Pixel::Colour) Put(rgba, width, height, tx, ty, in.palette[p.value[pick]]);
            else if (p.kind[pick] == Pixel::Player) Put(rgba, width, height, tx, ty, in.palette[size_t(std::clamp(in.ramp + p.value[pick], 0, 255))]);
            else for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] / 2);
        }
    }
}

// A building's row: its cells in order, each one picture or a picture over another (hotspots matched).
std::vector<std::vector<const SlpPicture*>> RowOf(const BuildingCells& b) {
    // The cells hold pointers into b, so b must outlive the row and stay unchanged while it is
    // used. Within a cell the order is the painting order, lowest picture first.
    std::vector<std::vector<const SlpPicture*>> row;
    if (b.body.width > 0) row.push_back({&b.shadow, &b.body});
    std::map<int32_t, int32_t> last_age;
    // Finds the highest age held for each architecture, used below to thin out the looks.
    for (const auto& [key, picture] : b.looks) last_age[key.first] = std::max(last_age[key.first], key.second);
    for (const auto& [key, picture] : b.looks) {
        // Architecture 0 is shown at every age and the others only at their last: looks (0,2),
        // (0,3), (1,2) and (1,3) give three cells, with (1,2) left out.
        if (key.first == 0 || key.second == last_age[key.first]) row.push_back({&picture});
    }
    for (const SlpPicture& stage : b.build) row.push_back({&stage});
    if (b.damage.width > 0 && b.body.width > 0) row.push_back({&b.body, &b.damage});
    if (!b.rubble.empty()) {
        // First, middle and last frame stand for the whole collapse: of 5 frames, 0, 2 and 4. A
        // single frame is shown three times.
        row.push_back({&b.rubble.front()});
        row.push_back({&b.rubble[b.rubble.size() / 2]});
        row.push_back({&b.rubble.back()});
    }
    return row;
}

} // namespace

void AddBuildingSheet(BuildingCells& cells, const std::string& graphic, const std::vector<SlpPicture>& frames) {
    if (frames.empty()) return;
    // The text after the last underscore says which part the sheet is, and the text before the
    // first one names the building. A graphic called HOUSE_A2_E would be named HOUSE and filed as
    // the look for architecture 0, age 2.
    const size_t cut = graphic.rfind('_');
    const std::string what = cut == std::string::npos ? graphic : graphic.substr(cut + 1);
    if (cells.name.empty()) cells.name = graphic.substr(0, graphic.find('_'));
    // Single pictures keep only their first frame, while BUILD and RUBBLE keep them all. A part
    // given twice replaces the earlier one, and an unknown ending is ignored.
    if (what == "BODY") cells.body = frames[0];
    else if (what == "SHADOW") cells.shadow = frames[0];
    else if (what == "DAMAGE3") cells.damage = frames[0];
    else if (what == "BUILD") cells.build = frames;
    else if (what == "RUBBLE") cells.rubble = frames;
    else if (what == "N2" || what == "N5") cells.looks[{0, what[1] - '0'}] = frames[0];  // a piece's two looks
    else if (what.size() == 1 && cut != std::string::npos && cut >= 3 && graphic[cut - 2] == 'A') {
        // A look for one architecture (E, F, M, W) and age (the digit after the A).
        static const std::string kArchitectures = "EFMW";
        // The position in the string is the architecture's number, E 0 to W 3; changing the order
        // would change which one RowOf shows at every age.
        const size_t arch = kArchitectures.find(what[0]);
        if (arch != std::string::npos) cells.looks[{int32_t(arch), graphic[cut - 1] - '0'}] = frames[0];
    }
}

void DrawLabel(std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
               int32_t scale, Rgb colour) {
    for (size_t k = 0; k < text.size(); ++k) {
        const char ch = char(text[k] >= 'a' && text[k] <= 'z' ? text[k] - 32 : text[k]);
        const Glyph* g = nullptr;
        for (const Glyph& each : kGlyphs) {
            if (each.c == ch) g = &each;
        }
        // Skipping the letter still uses up its place, since the position below comes from k.
        if (!g) continue;
        for (int32_t r = 0; r < 5; ++r) {
            for (int32_t c = 0; c < 3; ++c) {
                if (!(g->rows[r] & (4 >> c))) continue;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    for (int32_t dx = 0; dx < scale; ++dx) {
                        // Each letter takes four units, three for itself and one of space, so at
                        // scale 2 the second letter starts 8 pixels along.
                        Put(rgba, width, height, x + (int32_t(k) * 4 + c) * scale + dx, y + r * scale + dy, colour);
                    }
                }
            }
        }
    }
}

std::vector<uint8_t> ContactSheet(const ContactSheetIn& in, int32_t& width, int32_t& height) {
    constexpr int32_t kColumns = 16, kCell = 104, kFigureRow = 120, kIcon = 40, kIconsPerRow = 26;
    const Rgb ground{52, 58, 44}, text{235, 230, 200};
    // Rounds up to whole rows: 17 figures need 2 and none need 0.
    const int32_t figure_rows = (int32_t(in.figures.size()) + kColumns - 1) / kColumns;
    int32_t icon_rows = 0;
    for (const auto& sheet : in.icon_sheets) icon_rows += (int32_t(sheet.size()) + kIconsPerRow - 1) / kIconsPerRow;
    size_t longest = 0;
    for (const auto& strip : in.strips) longest = std::max(longest, strip.size());
    // The fixed columns set a least width of 1664 + 16; a strip widens the sheet from 27 frames
    // on, as 27 * 60 + 80 is 1700.
    width = std::max({kColumns * kCell, kIconsPerRow * kIcon, int32_t(longest) * 60 + 80}) + 16;
    constexpr int32_t kStripCell = 60, kStripRow = 100;
    // Building rows at half size: a cell as wide as its widest picture, a row as tall as its tallest.
    constexpr int32_t kNameColumn = 90;
    int32_t building_height = 0;
    for (const BuildingCells& b : in.buildings) {
        // Adds up the name column and cells with the same 6-pixel gap the painting uses, so the
        // longest building row fits.
        int32_t row_w = kNameColumn, row_h = 0;
        for (const auto& cell : RowOf(b)) {
            int32_t cw = 0, ch = 0;
            for (const SlpPicture* p : cell) cw = std::max(cw, p->width / 2), ch = std::max(ch, p->height / 2);
            row_w += cw + 6;
            row_h = std::max(row_h, ch);
        }
        width = std::max(width, row_w + 16);
        building_height += row_h + 8;
    }
    // The terms follow the steps of y below in order. Each icon sheet counts one row more than it
    // fills, for the blank row after it, and the 48 holds the cursors with their numbers.
    height = 8 + figure_rows * kFigureRow + 8 + int32_t(in.strips.size()) * kStripRow + 8 + building_height + 8 + (icon_rows + int32_t(in.icon_sheets.size())) * kIcon + 8 + 48 + 8;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = ground.r, rgba[i + 1] = ground.g, rgba[i + 2] = ground.b, rgba[i + 3] = 255;
    // Paste indexes the palette with stored bytes unchecked, so a short palette ends here with a
    // plain ground of the full size.
    if (in.palette.size() < 256) return rgba;
    int32_t y = 8;
    for (size_t i = 0; i < in.figures.size(); ++i) {
        const int32_t col = int32_t(i) % kColumns, row = int32_t(i) / kColumns;
        // The picture's hotspot lands on (cx, base), so figures of different sizes stand on one
        // line. Figure 17 is in column 1, row 1, at cx 8 + 104 + 52 = 164 and base 8 + 120 + 80 =
        // 208.
        const int32_t cx = 8 + col * kCell + kCell / 2, base = y + row * kFigureRow + 80;
        const SlpPicture& p = in.figures[i].picture;
        Paste(rgba, width, height, p, cx - p.hotspot_x, base - p.hotspot_y, in);
    }
    // The labels after every figure, so that no ship's wake covers its name.
    for (size_t i = 0; i < in.figures.size(); ++i) {
        const int32_t col = int32_t(i) % kColumns, row = int32_t(i) / kColumns;
        const int32_t cx = 8 + col * kCell + kCell / 2, top = y + row * kFigureRow + 104;
        const std::string& label = in.figures[i].label;
        // A letter is 8 pixels wide at scale 2, so 4 per letter is half the label and centres it
        // under the figure.
        const int32_t half = int32_t(label.size()) * 4;
        // Clears a plate of ground colour two pixels larger than the text on each side, wiping any
        // art that reached down here.
        for (int32_t r = -2; r < 12; ++r) {
            for (int32_t c = -2; c < 2 * half + 2; ++c) Put(rgba, width, height, cx - half + c, top + r, ground);
        }
        DrawLabel(rgba, width, height, cx - half, top, label, 2, text);
    }
    y += figure_rows * kFigureRow + 8;
    for (const auto& strip : in.strips) {
        for (size_t i = 0; i < strip.size(); ++i) {
            const SlpPicture& p = strip[i].picture;
            // The 80 pixels on the left are kept for the strip's label; the width above allows for
            // them.
            const int32_t cx = 8 + 80 + int32_t(i) * kStripCell + kStripCell / 2, base = y + 72;
            Paste(rgba, width, height, p, cx - p.hotspot_x, base - p.hotspot_y, in);
        }
        for (size_t i = 0; i < strip.size(); ++i) {
            // Every label of a strip goes to the same spot, so one labelled frame names the whole
            // row and a second would be drawn over it.
            if (!strip[i].label.empty()) DrawLabel(rgba, width, height, 8, y + 40, strip[i].label, 2, text);
        }
        y += kStripRow;
    }
    y += 8;
    for (const BuildingCells& b : in.buildings) {
        const auto row = RowOf(b);
        int32_t row_h = 0;
        for (const auto& cell : row) {
            for (const SlpPicture* p : cell) row_h = std::max(row_h, p->height / 2);
        }
        int32_t x = 8 + kNameColumn;
        for (const auto& cell : row) {
            // Pictures of a cell share their hotspot; the cell stands on the row's bottom.
            int32_t hx = 0, below = 0, cw = 0;
            for (const SlpPicture* p : cell) {
                // Takes the furthest reach left of the hotspot and below it over the cell's
                // pictures, so that all of them fit once their hotspots are laid on one point.
                hx = std::max(hx, p->hotspot_x / 2);
                below = std::max(below, (p->height - p->hotspot_y) / 2);
                cw = std::max(cw, p->width / 2);
            }
            for (const SlpPicture* p : cell) {
                // That common point is (x + hx, y + row_h - below). A picture 80 high with its
                // hotspot at 60 in a row of 40 has below 10 and starts at 40 - 10 - 30 = 0,
                // filling the row to its bottom. A missing shadow has width 0 and is skipped.
                if (p->width > 0) PasteHalf(rgba, width, height, *p, x + hx - p->hotspot_x / 2, y + row_h - below - p->hotspot_y / 2, in);
            }
            x += cw + 6;
        }
        // Letters at scale 2 are 10 pixels high, so taking off 5 centres the name on the row.
        DrawLabel(rgba, width, height, 8, y + row_h / 2 - 5, b.name, 2, text);
        y += row_h + 8;
    }
    y += 8;
    for (const auto& sheet : in.icon_sheets) {
        for (size_t i = 0; i < sheet.size(); ++i) {
            const int32_t col = int32_t(i) % kIconsPerRow, row = int32_t(i) / kIconsPerRow;
            Paste(rgba, width, height, sheet[i], 8 + col * kIcon, y + row * kIcon, in);
        }
        // Moves past the filled rows and one blank row: 30 icons fill 2 rows and advance y by 120.
        y += ((int32_t(sheet.size()) + kIconsPerRow - 1) / kIconsPerRow + 1) * kIcon;
    }
    y += 8;
    for (size_t i = 0; i < in.cursors.size(); ++i) {
        const SlpPicture& p = in.cursors[i];
        const int32_t x = 8 + int32_t(i) * 48;
        // A plate the size of the frame shows how much of it the cursor leaves clear.
        for (int32_t r = 0; r < p.height; ++r) {
            for (int32_t c = 0; c < p.width; ++c) Put(rgba, width, height, x + c, y + r, {90, 120, 70});
        }
        Paste(rgba, width, height, p, x, y, in);
        DrawLabel(rgba, width, height, x, y + 36, std::to_string(i), 2, text);
    }
    return rgba;
}

namespace {

// p scaled by num / den (nearest pixel) with its top-left at (x, y).
void PasteScaled(std::vector<uint8_t>& rgba, int32_t width, int32_t height, const SlpPicture& p,
                 const std::vector<Rgb>& palette, int32_t x, int32_t y, int32_t num, int32_t den) {
    const int32_t w = p.width * num / den, h = p.height * num / den;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            // Maps each target pixel back to one source pixel, rounding down: at 1/4 target column
            // 3 reads column 12, at 2/1 it reads column 1. Shrinking therefore samples and does
            // not average.
            const size_t i = size_t(r * den / num) * size_t(p.width) + size_t(c * den / num);
            // Only palette colours are painted here; owner shades, shadows and outlines let the
            // ground show through.
            if (p.kind[i] != Pixel::Colour || p.value[i] >= palette.size()) continue;
            Put(rgba, width, height, x + c, y + r, palette[p.value[i]]);
        }
}

} // namespace

std::vector<uint8_t> ScreenSheet(const ScreenSheetIn& in, int32_t& width, int32_t& height) {
    // Backgrounds at a quarter of their size in rows of 480 pixels; then the widget frames at four times.
    constexpr int32_t kRowWidth = 1000, kGap = 12, kLabel = 16;
    width = kRowWidth;
    int32_t x = kGap, y = kGap, row_height = 0;
    struct Place {
        int32_t x, y;
    };
    // Keeps the corners found while measuring, so the painting pass need not repeat the wrapping.
    std::vector<Place> places;
    for (const ScreenSheetIn::Shown& s : in.backgrounds) {
        const int32_t w = s.picture.width / 4, h = s.picture.height / 4 + kLabel;
        // The x > kGap test stops a picture too wide for any row from leaving an empty row before
        // it. Pictures 800 wide shrink to 200 and go four to a row, since a fifth at x 860 would
        // end past 1000.
        if (x + w + kGap > kRowWidth && x > kGap) x = kGap, y += row_height + kGap, row_height = 0;
        places.push_back({x, y});
        x += w + kGap;
        row_height = std::max(row_height, h);
    }
    const int32_t widgets_y = y + row_height + kGap;
    // Allows for frames 38 pixels high drawn at double size, then the number and a gap: 76 + 16 +
    // 12 = 104.
    constexpr int32_t kWidgetRow = 2 * 38 + kLabel + kGap;
    int32_t widget_rows = 1;
    for (int32_t wx = kGap; const SlpPicture& f : in.widgets) {
        // This test and the step after it must match the painting loop below, or the height would
        // be for a different number of rows.
        if (wx + f.width * 2 + kGap > kRowWidth) wx = kGap, ++widget_rows;
        wx += f.width * 2 + 8;
    }
    height = widgets_y + widget_rows * kWidgetRow + kGap;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 40, rgba[i + 1] = 40, rgba[i + 2] = 44, rgba[i + 3] = 255;
    const Rgb text{230, 230, 230};
    for (size_t i = 0; i < in.backgrounds.size(); ++i) {
        const ScreenSheetIn::Shown& s = in.backgrounds[i];
        PasteScaled(rgba, width, height, s.picture, s.palette, places[i].x, places[i].y, 1, 4);
        DrawLabel(rgba, width, height, places[i].x, places[i].y + s.picture.height / 4 + 3, s.label, 2, text);
    }
    int32_t wx = kGap, wy = widgets_y;
    for (size_t i = 0; i < in.widgets.size(); ++i) {
        const SlpPicture& f = in.widgets[i];
        if (wx + f.width * 2 + kGap > kRowWidth) wx = kGap, wy += kWidgetRow;
        PasteScaled(rgba, width, height, f, in.widget_palette, wx, wy, 2, 1);
        // The number sits at a fixed depth whatever the frame's height, so the numbers of a row
        // line up.
        DrawLabel(rgba, width, height, wx, wy + 2 * 38 + 3, std::to_string(i), 2, text);
        wx += f.width * 2 + 8;
    }
    return rgba;
}

} // namespace Samples
