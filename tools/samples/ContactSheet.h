// Samples::ContactSheet — one picture of the sample art for a person to look at: a labelled standing
// figure of every unit kind, strips of a few kinds turning and moving, a row per building with its
// looks, stages and ruin, then every icon of each icon sheet, then every cursor, laid out in rows on
// a dark ground, owner-coloured pixels in the first owner's colours.
#pragma once

#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Samples {

struct Labelled {
    std::string label;  // upper-case letters, digits and '-' are drawn; other characters leave a gap
    SlpPicture picture;
};

// The pictures of one building for its row of the sheet: the body over its shadow, its looks by age and
// architecture, the construction stages, the worst damage over the body and the collapse.
struct BuildingCells {
    std::string name;
    SlpPicture body, shadow, damage;
    std::map<std::pair<int32_t, int32_t>, SlpPicture> looks;  // by (architecture, age)
    std::vector<SlpPicture> build, rubble;
};

// Keeps what the row of a building needs from one of its sheets (graphic name and its frames).
void AddBuildingSheet(BuildingCells& cells, const std::string& graphic, const std::vector<SlpPicture>& frames);

struct ContactSheetIn {
    std::vector<Labelled> figures;
    std::vector<std::vector<Labelled>> strips;  // rows of frames: a kind turning, walking, striking, dying
    std::vector<std::vector<SlpPicture>> icon_sheets;
    std::vector<BuildingCells> buildings;  // drawn at half size, a row each
    std::vector<SlpPicture> cursors;
    std::vector<Rgb> palette;  // 256 colours
    int32_t ramp = 0;          // first index of the owner ramp that player pixels take
};

// The screens' pictures: every background, shrunk, and the widget art, enlarged, each in its palette.
struct ScreenSheetIn {
    struct Shown {
        std::string label;
        SlpPicture picture;
        std::vector<Rgb> palette;  // 256 colours
    };
    std::vector<Shown> backgrounds;
    std::vector<SlpPicture> widgets;
    std::vector<Rgb> widget_palette;
};

// The picture as RGBA: width and height set, width x height x 4 bytes.
std::vector<uint8_t> ScreenSheet(const ScreenSheetIn& in, int32_t& width, int32_t& height);

// The picture as RGBA: width and height set, width x height x 4 bytes.
std::vector<uint8_t> ContactSheet(const ContactSheetIn& in, int32_t& width, int32_t& height);

// Draws text with its top-left corner at (x, y) in RGBA pixels of a picture width wide, 3 x 5 letters
// scaled by scale; characters it has no letter for leave a gap.
void DrawLabel(std::vector<uint8_t>& rgba, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
               int32_t scale, Rgb colour);

} // namespace Samples
