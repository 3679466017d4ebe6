// Scenario::LoadCampaign and its neighbours — the directory of campaign files (.cpn): a "1.00" header,
// the campaign's name in 256 bytes, a u32 member count (at most kMostMembers), one 520-byte directory
// entry per member (size, offset, name in 255 bytes, file name in 257 bytes) and the members' bytes, each
// a whole scenario file. Texts are bytes as stored, ending at the first zero byte of their field. Read
// here, beside the scenario reader, so that Scenario::Load takes a campaign member as it takes a scenario;
// the writer and the standard campaigns' strings are in scenario/campaign/Campaign.h.
//
//   LoadCampaign          a file's header and directory -> Campaign
//   ReadCampaignScenario  one member's bytes, taken through that member's own bounds
//   ParseCampaign         the same reading over bytes already in memory
//   MemberBytes           one member of bytes already in memory
//
// Hostile at the door: a file larger than kMostCampaignBytes, a count above kMostMembers, a directory
// past the end, a member that lies past the end of the file or shares a byte with another member is
// refused with a short reason. (A member may lie over the header and directory: such a member is only
// bytes that fail as a scenario.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Scenario {

inline constexpr uint32_t kMostMembers = 1000;
inline constexpr uint64_t kMostCampaignBytes = uint64_t{256} << 20;
inline constexpr uint32_t kCampaignHeader = 264;  // version, name, count
inline constexpr uint32_t kCampaignEntry = 520;

struct CampaignEntry {
    std::string name;
    std::string file_name;
    uint32_t offset = 0;
    uint32_t size = 0;
    friend bool operator==(const CampaignEntry&, const CampaignEntry&) = default;
};

struct Campaign {
    std::string path;  // where it was loaded from
    std::string version;
    std::string name;
    std::vector<CampaignEntry> members;  // directory order
    friend bool operator==(const Campaign&, const Campaign&) = default;
};

// False with the reason: "cannot open the file" (campaign untouched; also for what is no regular file),
// "the file is too large" (past kMostCampaignBytes, campaign untouched), "not a campaign", "the
// campaign's contents are damaged" (also for two members that share bytes), "a campaign scenario lies
// past the end of the file". After another failure than the first two the campaign is partly filled and
// to be discarded.
bool LoadCampaign(const std::string& path, Campaign& out, std::string* reason = nullptr);
bool ParseCampaign(const std::vector<uint8_t>& bytes, Campaign& out, std::string* reason = nullptr);
// The same over the header and directory alone (bytes from the start of a file of file_size bytes).
bool ParseCampaignHead(const std::vector<uint8_t>& bytes, uint64_t file_size, Campaign& out,
                       std::string* reason = nullptr);

// Replaces out with member index's bytes; out is only written on success. Beside LoadCampaign's
// reasons: "the campaign has no such scenario".
bool ReadCampaignScenario(const std::string& path, int index, std::vector<uint8_t>& out,
                          std::string* reason = nullptr);
bool MemberBytes(const std::vector<uint8_t>& bytes, int index, std::vector<uint8_t>& out,
                 std::string* reason = nullptr);

} // namespace Scenario
