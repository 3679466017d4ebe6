// Samples::Slp — writes run-length coded sprite sheets in the layout the game's sheet reader decodes.
//
//   1. Pictures     Pixel, SlpPicture: what one frame shows, one kind and one value per pixel
//   2. Commands     one writer per drawing command of the format, for callers that lay rows out themselves
//   3. Sheets       SlpRowCommands (the compact commands of one row), SlpBytes (a whole sheet)
//
// Sheet layout, little-endian: version "2.0N", u32 frame count, 24 bytes of comment, 32-byte frame
// records {command table, outline table, 0, 0, width, height, hotspot x, hotspot y}, then per frame its
// outline table ({u16 left, u16 right} per row, 0x8000 for an empty row), its command table (u32 offset
// of each row's commands) and the rows' commands, each row ended by 0x0F.
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

// ---------------------------------------------------------------------------------------------------
// 1. Pictures
// ---------------------------------------------------------------------------------------------------

enum class Pixel : uint8_t {
    Clear,    // nothing drawn
    Colour,   // value = palette index
    Player,   // value = the shade in the owner's colour ramp; 0 reads back as 1, so shades start at 1
    Shadow,   // value unused
    Outline,  // value unused
};

inline constexpr int32_t kSlpMaxSideOut = 8192;  // the largest side a reader takes

// One frame: width x height pixels, rows top to bottom; kind and value hold width x height bytes.
struct SlpPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspot_x = 0;  // the anchor, in frame pixels; may lie outside the frame
    int32_t hotspot_y = 0;
    std::vector<Pixel> kind;
    std::vector<uint8_t> value;
};

// A clear picture of the size given (sides clamped to 0..kSlpMaxSideOut).
SlpPicture BlankPicture(int32_t width, int32_t height, int32_t hotspot_x, int32_t hotspot_y);

// ---------------------------------------------------------------------------------------------------
// 2. Commands. Each appends one command for n pixels; n must lie in the range given (callers split
// longer runs). The shortest form is taken where the format has two.
// ---------------------------------------------------------------------------------------------------

void SlpCopy(Bytes& out, const uint8_t* colours, uint32_t n);        // 1..4095: short copy below 64
void SlpSkip(Bytes& out, uint32_t n);                                // 1..4095: short skip below 64
void SlpFill(Bytes& out, uint8_t colour, uint32_t n);                // 1..255
void SlpPlayerCopy(Bytes& out, const uint8_t* shades, uint32_t n);   // 1..255
void SlpPlayerFill(Bytes& out, uint8_t shade, uint32_t n);           // 1..255
void SlpShadow(Bytes& out, uint32_t n);                              // 1..255
void SlpOutline(Bytes& out, uint32_t n);                             // 1..255: the one-pixel form for 1
void SlpOutlineSkip(Bytes& out, uint32_t n);                         // 1..255: the one-pixel form for 1
void SlpEndRow(Bytes& out);

// ---------------------------------------------------------------------------------------------------
// 3. Sheets
// ---------------------------------------------------------------------------------------------------

// The commands of row y of a picture (y inside it), from its left margin to its last drawn pixel, with
// the end-of-row byte; left and right receive the row's margins (0x8000 both for a row with nothing
// drawn, whose commands are the end-of-row byte alone). Runs of three equal colours or shades or more
// become fills; other colours are copied; clear gaps become skips.
Bytes SlpRowCommands(const SlpPicture& picture, int32_t y, uint16_t& left, uint16_t& right);

// The sheet of the frames in order; "" in reason on success. Refused (empty bytes and a reason): more
// than 65535 frames, a side below 0 or above kSlpMaxSideOut, planes of the wrong size, a sheet past 4 GiB.
Bytes SlpBytes(const std::vector<SlpPicture>& frames, std::string& reason);

} // namespace Samples
