// Scenario::Read and its neighbours — scenario files (.scn, .scx) of versions "1.14" to "1.22" into a
// Scenario::File. A file is its version text, a u32 header length H, H header bytes, and the body as one
// raw DEFLATE stream, inflated in pieces as the sections are read (player data, map and objects, player
// settings, triggers and tail); a body that inflates past kMostBody (256 MiB) is refused.
//
//   Read     file bytes -> File; false with the first failure's short reason (the record is then partly
//            filled and to be discarded)
//   Load     a scenario file (campaign index below 0) or a campaign's member (0 or more) -> Read
//   ReadWhole  a whole file through Save::ReadBytes, under a limit, with the readers' reasons
//   Expand   the first H + 8 bytes followed by the inflated body
//   Show     the string table's text of an id when it has one, else the stored text
//   VersionNumber  the number a version text selects (1120 to 1160), 0 for a text the reader does not know
#pragma once

#include "scenario/file/Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

// 1120 ("1.14" to "1.16"), 1130 ("1.17", "1.18"), 1135 ("1.19"), 1140 ("1.20", "1.21"), 1160 ("1.22");
// 0 otherwise.
int32_t VersionNumber(const std::string& version);

bool Read(const std::vector<uint8_t>& bytes, File& out, std::string* reason = nullptr);

// A scenario file larger than this is not read.
inline constexpr uint64_t kMostScenarioBytes = uint64_t{64} << 20;

// The scenario file at path (index below 0, at most kMostScenarioBytes) or member index of the campaign
// at path (0 or more, through Scenario::ReadCampaignScenario), read by Read; out is only written on
// success. The reasons are ReadWhole's, ReadCampaignScenario's and Read's.
bool Load(const std::string& path, int index, File& out, std::string* reason = nullptr);

// Replaces out with the file's bytes; false with "cannot open the file" (missing, or no regular file) or
// "the file is too large" (past limit, also when it grows past it while read), out untouched.
bool ReadWhole(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string* reason = nullptr);

// An empty inflated body is accepted here. out is only written on success.
bool Expand(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, std::string* reason = nullptr);

// The process-wide string table's text for id (when id >= 0 and the text is not empty), else stored.
std::string Show(const std::string& stored, int32_t id);

} // namespace Scenario
