// Scenario::WriteCampaign and its neighbours — campaign files (.cpn) written, and the standard
// campaigns' strings. The format and its reader (LoadCampaign, ReadCampaignScenario, ParseCampaign,
// MemberBytes) are in scenario/file/CampaignFile.h, beside the scenario reader; Scenario::Load
// (scenario/file/Reader.h) reads a scenario file or a campaign member.
//
//   CampaignBytes         a campaign file made of whole scenario files (members back to back)
//   WriteCampaign         CampaignBytes, into a temporary file beside the target that replaces it
//   StringsOf, ScenarioString   the string ids of the standard campaigns cam1 to cam9
#pragma once

#include "scenario/file/CampaignFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

// What the writer is given: one member as a whole scenario file.
struct CampaignScenario {
    std::string name;
    std::string file_name;
    std::vector<uint8_t> bytes;
    friend bool operator==(const CampaignScenario&, const CampaignScenario&) = default;
};

// String ids: book label, title, book description, name of the first member; all -1 for a campaign
// that is not standard.
struct CampaignStrings {
    int32_t label = -1;
    int32_t title = -1;
    int32_t description = -1;
    int32_t first_member = -1;
    friend bool operator==(const CampaignStrings&, const CampaignStrings&) = default;
};

// Names are cut to what their fields hold with a closing zero byte: 255 bytes of the campaign's name,
// 254 of a member's, 256 of a file name. More than 4 GiB of members do not fit the format: the answer
// is then empty.
std::vector<uint8_t> CampaignBytes(const std::string& name, const std::vector<CampaignScenario>& members);

// False when the bytes cannot be made or written; whatever was at path is then left as it was.
bool WriteCampaign(const std::string& path, const std::string& name, const std::vector<CampaignScenario>& members);

// The standard campaign number (1 to 9) of a name "cam<digit>" in any case, else 0.
int CampaignNumber(const Campaign& campaign);

CampaignStrings StringsOf(const Campaign& campaign);

// Member index's name id in a standard campaign, else -1.
int32_t ScenarioString(const Campaign& campaign, int index);

} // namespace Scenario
