// Save::ReadBytes — the one way a whole file comes into memory: every file format of the game is parsed
// from a byte image, never piecewise from an open file.
//
// Hostile at the door: only a regular file is read (a folder, FIFO, socket or device is refused without
// waiting on it), and no file larger than the limit is taken, whatever its size says or however it
// grows while it is read.
#pragma once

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

} // namespace Save
