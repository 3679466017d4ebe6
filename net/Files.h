// Save::WriteBytes — the counterpart for writing of Save::ReadBytes (core/Files.h, the one bounded reader
// of whole files, included here for the readers above), and the safe file-name part of a typed name.
#pragma once

#include "core/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Save {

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
