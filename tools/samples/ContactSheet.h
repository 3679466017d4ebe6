// Samples::ContactSheet — one picture of the sample art for a person to look at: a labelled standing
// figure of every unit kind, strips of a few kinds turning and moving, then every icon of each icon sheet, then every cursor, laid out in rows on
// a dark ground, owner-coloured pixels in the first owner's colours.
#pragma once

#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

struct Labelled {
    std::string label;  // upper-case letters, digits and '-' are drawn; other characters leave a gap
    SlpPicture picture;
};

struct ContactSheetIn {
    std::vector<Labelled> figures;
    std::vector<std::vector<Labelled>> strips;  // rows of frames: a kind turning, walking, striking, dying
    std::vector<std::vector<SlpPicture>> icon_sheets;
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
