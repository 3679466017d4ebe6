// Scenario::LoadCampaignHead — a campaign file's header and member table without its members' bytes:
// the first 264 + 520 x count bytes, with LoadCampaign's refusals (the file's size stands in for the
// members' bounds). For lists that show many campaigns and open one.
#pragma once

#include "scenario/file/CampaignFile.h"

#include <string>

namespace Scenario {

bool LoadCampaignHead(const std::string& path, Campaign& out, std::string* reason = nullptr);

} // namespace Scenario
