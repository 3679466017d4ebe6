// Save::ReadBytes — the one way a whole file comes into memory: every file format of the game is parsed
// from a byte image, never piecewise from an open file. It lives in the core so that every reader, down to
// the scenario files, can use it; each kind of file passes its own limit (kReadLimit when it names none).
//
// Hostile at the door: only a regular file is read (a folder, FIFO, socket or device is refused without
// waiting on it), and no file larger than the limit is taken, whatever its size says or however it
// grows while it is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Save {

// Largest file ReadBytes takes unless told otherwise.
inline constexpr uint64_t kReadLimit = uint64_t{256} << 20;

// ReadBytes' reasons, one address each, so that a reader can tell them apart.
inline constexpr char kCannotOpen[] = "the file cannot be opened";
inline constexpr char kNotRegular[] = "not a regular file";
inline constexpr char kTooLarge[] = "the file is too large";
inline constexpr char kWrongKind[] = "not that kind of file";

// Replaces `bytes` with the file's bytes, from the first to the last, and answers true. False, `bytes`
// untouched and *why (when given) the reason, when the path cannot be opened (kCannotOpen), is not a
// regular file (kNotRegular), holds more than `limit` bytes (kTooLarge), or (magic not empty) does not begin
// with magic (kWrongKind: told from its first bytes, before the rest is read). A file that cannot be read to
// its end gives the bytes read, and true.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit = kReadLimit,
               const char** why = nullptr, std::string_view magic = {});

} // namespace Save
