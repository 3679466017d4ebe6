// HAL::Mp3 — an MPEG audio frame decoder with a frame-at-a-time contract: given the rest of a file, it
// finds the next frame, decodes it and says how many bytes that took. The frame search is our own (the
// layout rules below); the decoding of each found frame is libmpg123's, fed exactly one frame at a time.
//
//   1. Frames     FrameHeader, ParseHeader (pure: no decoder needed)
//   2. Decoder    Decoder, Reset, DecodeFrame
//
// Frame search: an ID3v2 tag at the search start is skipped whole; junk is skipped byte by byte until a
// four-byte header (sync 0xFFE, a known version, layer, bit rate and sample rate; free-format frames are
// not accepted) whose frame lies inside the data and is followed by a header of the same version, layer
// and rate, by a trailing tag ("TAG", "APE", "LYR"), by fewer than four bytes, or by the first of two
// frames of another stream. Every file is hostile: the search never reads outside the data and one call's
// output is bounded (a few frames' samples at most). Main thread (one decoder per user).
#pragma once

#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

namespace HAL::Mp3 {

// ---------------------------------------------------------------------------------------------------
// 1. Frames
// ---------------------------------------------------------------------------------------------------

struct FrameHeader {
    int32_t version = 0;   // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int32_t layer = 0;     // 1..3
    int32_t rate = 0;      // Hz
    int32_t channels = 0;  // 1 or 2
    int32_t bytes = 0;     // the whole frame, header and padding included
};

// The header of the four bytes at data; false for anything that is no usable frame header.
bool ParseHeader(const uint8_t* data, FrameHeader& out);

// ---------------------------------------------------------------------------------------------------
// 2. Decoder
// ---------------------------------------------------------------------------------------------------

// What one DecodeFrame call did. frame_bytes 0: no further frame in the data (the end, or nothing but
// junk); otherwise the bytes to step over (skipped junk or tag, and the frame). samples 0 with
// frame_bytes above 0: the frame gave nothing (an information frame, a frame whose reservoir is missing,
// a damaged frame); pcm then is empty.
struct Frame {
    uint64_t frame_bytes = 0;
    int32_t samples = 0;   // per channel
    int32_t channels = 0;  // of this frame's output, 1 or 2 (0 without samples)
    int32_t rate = 0;      // Hz (0 without samples)
};

// One decoding session over one file. Not copyable; moving hands the session over.
struct Decoder {
    mpg123_handle_struct* handle = nullptr;  // libmpg123's state, made by the first Reset or DecodeFrame
    std::vector<int16_t> pcm;                // the last frame's output: samples x channels values, interleaved
    int32_t channels = 0;                    // the output format of the last samples libmpg123 gave
    int32_t rate = 0;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    Decoder(Decoder&& other) noexcept;
    Decoder& operator=(Decoder&& other) noexcept;
    ~Decoder();
};

// Forgets everything decoded so far, as at the start of a file. False when libmpg123 cannot make a
// decoder (DecodeFrame then finds frames but gives no samples).
bool Reset(Decoder& decoder);

// Finds and decodes the next frame in data[0, size); see Frame. The samples are left in decoder.pcm.
Frame DecodeFrame(Decoder& decoder, const uint8_t* data, uint64_t size);

} // namespace HAL::Mp3
