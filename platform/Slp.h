// HAL::Slp — run-length coded, 8-bit paletted sprite sheets kept as entries of a resource archive. A
// sheet holds frames; each frame decodes into five byte planes (colour, coverage, player, shadow,
// outline) that the graphics cache turns into textures.
//
//   1. Records     SlpFrameHeader, SlpFrame, SlpSheet
//   2. Reading     SlpBase (the validity test), SlpReadHeaders, SlpDecodeFrame
//
// Entry layout, little-endian, offsets from the entry's start: 4 bytes version (first character "4" or
// fourth character "P": not decoded), u32 frame count F (low 16 bits used), 24 bytes comment, then F
// frame records of 32 bytes {u32 command table, u32 outline table, palette, properties, i32 width,
// i32 height, i32 hotspot x, i32 hotspot y}. Per row the outline table holds {u16 left, u16 right}
// (0x8000 in either: an empty row) and the command table a u32 offset of the row's commands.
//
// Every entry is hostile input: every read is bounded by the entry's own bytes, so a damaged sheet never
// reads its neighbour, and frames wider or taller than kSlpMaxSide are refused before anything is
// allocated. Failures are answers (false, an empty list); nothing here logs. Main thread.
#pragma once

#include "platform/Drs.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace HAL {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

// Largest frame width and height, in pixels: larger than any texture a renderer takes, and it keeps
// width x height (at most 2^26) clear of 32-bit overflow and each plane to 64 MiB at worst.
inline constexpr uint32_t kSlpMaxSide = 8192;
inline constexpr uint32_t kSlpHeaderBytes = 32;
inline constexpr uint32_t kSlpFrameRecordBytes = 32;

struct SlpFrameHeader {
    uint32_t command_table = 0;  // entry offsets of the two row tables
    uint32_t outline_table = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
};

// One decoded frame; every plane is width x height bytes, rows top to bottom.
struct SlpFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
    std::vector<uint8_t> colour;    // palette index of each drawn pixel, 0 elsewhere
    std::vector<uint8_t> coverage;  // 255 where a colour or player-colour pixel was drawn
    std::vector<uint8_t> player;    // the stored byte of a player-colour pixel (stored 0 -> 1), else 0
    std::vector<uint8_t> shadow;    // 255 where the frame casts shadow
    std::vector<uint8_t> outline;   // 255 on outline pixels
};

// A valid sheet: its entry's bytes and its frame count.
struct SlpSheet {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t frames = 0;  // 0..65535
};

// ---------------------------------------------------------------------------------------------------
// 2. Reading
// ---------------------------------------------------------------------------------------------------

// Entry slp_id as a sheet, or nothing when it is missing, shorter than 32 x (F + 1) bytes or of a
// rejected version.
std::optional<SlpSheet> SlpBase(const DrsArchive& archive, uint32_t slp_id);

// The frame records of sheet slp_id in frame order; empty when it is no valid sheet.
std::vector<SlpFrameHeader> SlpReadHeaders(const DrsArchive& archive, uint32_t slp_id);

// Decodes frame index of sheet slp_id into frame (its planes reused). False for no sheet, an index past
// the frames, a side above kSlpMaxSide, a row table outside the entry, a command byte that names no
// command, or a count, colour or length byte past the entry's end (a copy whose colours run past it
// included); a failed frame's planes are partly written and to be discarded, and a frame refused for its
// side or its row tables leaves them untouched. A frame of width or height 0 is true with empty planes. Drawing stops at
// the right edge: x advances only by the pixels written, and the rest of a clipped run's data is skipped.
bool SlpDecodeFrame(const DrsArchive& archive, uint32_t slp_id, uint32_t index, SlpFrame& frame);

} // namespace HAL
