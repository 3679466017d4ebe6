// Scenario::Write and Scenario::Save — a Scenario::File as a version "1.18" file (body version 1.2,
// trigger version 1.6), whatever version it was read from. What the data model holds comes from the
// data model, everything else from Scenario::Kept, so an unchanged "1.18" scenario gives back the header
// and inflated body it was read from byte for byte; the body is compressed by Scenario::Deflate.
//
//   Write   File -> the whole file's bytes; false with a short reason for what a "1.18" file cannot
//           hold (out is then untouched)
//   Save    Write, into a temporary file beside the target that replaces it only once complete
//
// What a rewrite of another version loses: the sixth text and its string id; the body and trigger
// version numbers (unless they were 1.2 and 1.6); the kept stockpile words 0 to 3 of players 1 to 8,
// which take the players' stockpiles; kept id arrays cut or filled with -1 to 30, 30 and 20 entries;
// the fifth word that "1.19" and "1.22" victory blocks end in; order lists of the wrong length, which
// become identity orders; and an effect's missing selected ids, written as -1. A holder of id 0 is
// written as the garrison 0x80000000, which the reader takes back as 0 in every version.
#pragma once

#include "scenario/file/Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

bool Write(const File& file, std::vector<uint8_t>& out, std::string* reason = nullptr);

// Failures leave whatever was at path as it was.
bool Save(const std::string& path, const File& file, std::string* reason = nullptr);

} // namespace Scenario
