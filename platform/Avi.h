// HAL::Avi — the movie file reader: opens a RIFF AVI file and turns it into an index the movie player
// plays from. It reads headers and indexes only; chunk contents are read later through the open stream.
//
//   1. File      the video stream's header, the sound format and the position and size of every chunk
//   2. Open      fills a File from a path: "hdrl", "movi" (entering "rec " lists) and "idx1"; an index
//                that is missing or does not fit the "movi" list is replaced by walking the list, which
//                refuses lists nested deeper than kMostNestedLists
//   3. Read      one chunk's bytes through the stream
//
// Only one RIFF "AVI " form is understood (no extension forms). Numbers are little-endian; a
// four-character code is the 32-bit little-endian value of its bytes. Every size read from the file is
// clamped to the file's end before anything is allocated for it, so a damaged file never asks for more
// memory than the file holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace HAL::Avi {

// The four-character code of four characters, as compared against the file's.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// One chunk of the "movi" list.
struct Chunk {
    uint64_t position = 0;  // file offset of the chunk's data, just after its 8-byte header
    uint32_t size = 0;      // data bytes, as the file gives them (may run past a truncated file's end)
    friend bool operator==(const Chunk&, const Chunk&) = default;
};

struct File {
    std::ifstream stream;              // open after a successful Open; the player reads chunks through it
    uint32_t handler = 0;              // codec code of the video stream ("IV50" for the movies played)
    int32_t width = 0, height = 0;     // picture size from the video format
    uint32_t rate = 0, scale = 1;      // rate / scale frames a second; scale 1 when the header says 0
    uint32_t microseconds_per_frame = 0;  // from the main header; kept, not used for timing
    std::vector<Chunk> frames;         // one per video frame, in play order
    int32_t format_tag = 0, channels = 0, sample_rate = 0, bits_per_sample = 0, block_align = 0;
    std::vector<Chunk> audio;          // one per audio chunk, in play order; empty unless PCM (tag 1)
    uint64_t audio_bytes = 0;          // sum of the audio chunks' sizes; 0 unless PCM
    uint32_t largest = 0;              // largest kept chunk's size, at most the bytes the file holds
    uint64_t end = 0;                  // usable end of the file: min(file size, RIFF size + 8)
};

// The context of one Open: the File being filled and each stream's kind in "strl" order.
struct Parse {
    File* file = nullptr;
    std::vector<int32_t> kinds;  // 1 video ("vids"), 2 audio ("auds"), 0 anything else
};

// Fills file from path; false with error set to a text that names the path. Closes and resets the
// file first. The stream stays open on success.
bool Open(const std::string& path, File& file, std::string& error);

// Resizes bytes to the chunk's size and reads its data; false when the chunk runs past the file's end
// (nothing is allocated then) or the read fails. A chunk of size 0 reads nothing and succeeds.
bool Read(File& file, const Chunk& chunk, std::vector<uint8_t>& bytes);

// Clears the stream's error state, seeks to position and reads n bytes; true when the read succeeded.
bool ReadAt(std::ifstream& stream, uint64_t position, void* buffer, uint64_t n);

// 1 for a video chunk id ("NNdb"/"NNdc" of a listed video stream), 2 for audio ("NNwb"), else 0.
int32_t KindOf(const Parse& parse, uint32_t id);

// "rec " lists nested deeper than this make a file unusable; real movies nest one.
inline constexpr size_t kMostNestedLists = 64;

// Lists the chunks between two file positions, entering "rec " lists; stops quietly on a read failure.
// False when the lists nest deeper than kMostNestedLists (what was listed before stays).
bool Walk(Parse& parse, uint64_t from, uint64_t to);

}  // namespace HAL::Avi
