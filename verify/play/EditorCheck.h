// What the editor check shares with its tests: a file or campaign member as bytes, one scenario written
// back and compared, the part of two scenarios that differs, and the cliff pieces a world shows.
//
//   ReadBytes    a whole file (index below 0) or a campaign member (0 or more)
//   RoundTrip    read, written, read again and compared inflated, byte for byte; the tallies of the check
//   Difference   the phrase of the first part of two scenarios that differs; empty when none does
//   CliffCells   the world's cliff pieces by file cell, each as its four side links
#pragma once

#include "verify/play/Scenarios.h"

#include "scenario/file/Model.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }

namespace Verify {

bool ReadBytes(const std::string& path, int index, std::vector<uint8_t>& bytes, std::string& reason);

struct RoundTrips {
    int read = 0, identical = 0;
    uint64_t packedByEditor = 0, packedByWriter = 0;
};
void RoundTrip(Verdict& verdict, const std::vector<uint8_t>& bytes, const std::string& name, RoundTrips& tally);

std::string Difference(const Scenario::File& a, const Scenario::File& b);

using Links = std::array<int8_t, 4>;  // sides +cx, +cy, -cx, -cy
std::map<std::pair<int32_t, int32_t>, Links> CliffCells(const ECS::Simulation& world);

} // namespace Verify
