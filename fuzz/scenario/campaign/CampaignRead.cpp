// The campaign directory reader and the progress book reader on arbitrary bytes. A directory that
// reads names members inside the bytes, each of which reads through its bounds, and written again from
// its names and members it reads back the same; a book read from any text and written again reads back
// the same records, however its names are made.
#include "scenario/campaign/Campaign.h"
#include "scenario/campaign/Progress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Scenario::Campaign campaign;
    if (Scenario::ParseCampaign(bytes, campaign)) {
        std::vector<Scenario::CampaignScenario> members;
        for (size_t i = 0; i < campaign.members.size(); ++i) {
            const Scenario::CampaignEntry& e = campaign.members[i];
            if (uint64_t{e.offset} + e.size > size) std::abort();
            std::vector<uint8_t> member;
            if (!Scenario::MemberBytes(bytes, int(i), member) || member.size() != e.size) std::abort();
            members.push_back({e.name, e.file_name, std::move(member)});
        }
        Scenario::Campaign again;
        if (!Scenario::ParseCampaign(Scenario::CampaignBytes(campaign.name, members), again)) std::abort();
        // A field read whole (no closing zero) is written one byte shorter.
        if (again.name != campaign.name.substr(0, 255) || again.members.size() != members.size()) std::abort();
        for (size_t i = 0; i < members.size(); ++i)
            if (again.members[i].name != members[i].name.substr(0, 254) ||
                again.members[i].file_name != members[i].file_name.substr(0, 256) ||
                again.members[i].size != members[i].bytes.size())
                std::abort();
    }
    const Scenario::Progress::Book book =
        Scenario::Progress::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& r : book)
        if (r.unlocked < 1) std::abort();
    if (Scenario::Progress::Parse(Scenario::Progress::Text(book)) != book) std::abort();
    return 0;
}
