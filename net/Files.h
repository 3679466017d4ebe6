// Save::ReadBytes — the one way a whole file comes into memory: every file format of the game is parsed
// from a byte image, never piecewise from an open file. Save::WriteBytes — its counterpart for writing.
//
// Hostile at the door: only a regular file is read (a folder, FIFO, socket or device is refused without
// waiting on it), and no file larger than the limit is taken, whatever its size says or however it
// grows while it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Save {

// Largest file ReadBytes takes unless told otherwise.
inline constexpr uint64_t kReadLimit = uint64_t{256} << 20;

// Replaces `bytes` with the file's bytes, from the first to the last, and answers true. False, `bytes`
// untouched and *why (when given) the reason, when the path cannot be opened, is not a regular file, or
// holds more than `limit` bytes. A file that cannot be read to its end gives the bytes read, and true.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit = kReadLimit,
               const char** why = nullptr);

// Writes the bytes as the whole file at `path`, through "<path>.partial" and a rename, so that a failed
// or interrupted write leaves the old file as it was and no partial file behind. True once in place.
bool WriteBytes(const std::string& path, const uint8_t* data, size_t size);
inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteBytes(path, bytes.data(), bytes.size());
}

// A name a player typed, made safe as part of a file name in a folder of the game's: path separators,
// "..", control bytes and the characters some file systems refuse removed, cut to `most` bytes never
// inside a UTF-8 sequence, blanks and dots trimmed from both ends; empty when nothing is left.
std::string FileNamePart(const std::string& name, size_t most);

} // namespace Save
