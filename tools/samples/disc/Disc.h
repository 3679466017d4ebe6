// SampleDisc — the synthetic disc of the sample data set: the demonstration scenario and five campaigns
// at the classic paths, made in memory on the sample rules' unit ids and written by the game's own
// scenario and campaign writers (discgen runs this at build time). What the verification suite's scenario,
// editor and object-art checks read of these files is met here by generation; each such fact is marked
// with the check that reads it.
//
//   Demo        DEMO.SCN: five realms on a 168-tile map, the human's walled town, a border warning
//   Campaigns   cam1, cam2, cam3, cam4 and cam8 in the checks' order, each with its members
//   Write       every file under a samples folder, each scenario written, read back and written again
//               (a difference fails the build)
#pragma once

#include "scenario/file/Model.h"

#include <string>
#include <utility>
#include <vector>

namespace SampleDisc {

struct Member {
    std::string stem;  // the member's name; its file name is the stem with ".scn"
    Scenario::File file;
};

struct Campaign {
    std::string name;  // the stored file name, "cam1" ...
    std::vector<Member> members;
};

Scenario::File Demo();

// The five campaigns with their trigger totals made to the disc's (the demonstration scenario's triggers
// counted in).
std::vector<Campaign> Campaigns();

// Paths under the samples folder.
inline constexpr const char* kDemoPath = "original_game_1999/GOODIES/DEMO.SCN";
inline constexpr const char* kCampaignFolder = "assets/original/Campaign";

// Writes DEMO.SCN and cam1.cpn, cam2.cpn, cam3.cpn, cam4.cpn and cam8.cpn under `samples`, making the
// folders; the first failure's reason, or empty.
std::string Write(const std::string& samples);

} // namespace SampleDisc
