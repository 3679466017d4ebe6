// Scenario::LoadCampaign and its neighbours — campaign files (.cpn): a "1.00" header, the campaign's
// name in 256 bytes, a u32 member count (at most kMostMembers), one 520-byte directory entry per member
// (size, offset, name in 255 bytes, file name in 257 bytes) and the members' bytes, each a whole
// scenario file. Texts are bytes as stored, ending at the first zero byte of their field.
//
//   LoadCampaign          a file's header and directory -> Campaign
//   ReadCampaignScenario  one member's bytes, taken through that member's own bounds
//   ParseCampaign         the same reading over bytes already in memory
//   MemberBytes           one member of bytes already in memory
//   LoadScenario          a scenario file (index below 0) or campaign member (0 or more) -> File
//   CampaignBytes         a campaign file made of whole scenario files (members back to back)
//   WriteCampaign         CampaignBytes, into a temporary file beside the target that replaces it
//   StringsOf, ScenarioString   the string ids of the standard campaigns cam1 to cam9
//
// Hostile at the door: a file larger than kMostCampaignBytes, a count above kMostMembers, a directory
// past the end, a member that lies past the end of the file or shares a byte with another member is
// refused with a short reason. (A member may lie over the header and directory: such a member is only
// bytes that fail as a scenario.)
#pragma once

#include "scenario/file/Model.h"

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

// False with the reason: "cannot open the file" (campaign untouched), "not a campaign", "the campaign's
// contents are damaged" (also for two members that share bytes), "a campaign scenario lies past the
// end of the file". A file past kMostCampaignBytes cannot be opened. After another failure than the first the campaign is partly filled and to be discarded.
bool LoadCampaign(const std::string& path, Campaign& out, std::string* reason = nullptr);
bool ParseCampaign(const std::vector<uint8_t>& bytes, Campaign& out, std::string* reason = nullptr);

// Replaces out with member index's bytes; out is only written on success. Beside LoadCampaign's
// reasons: "the campaign has no such scenario".
bool ReadCampaignScenario(const std::string& path, int index, std::vector<uint8_t>& out,
                          std::string* reason = nullptr);
bool MemberBytes(const std::vector<uint8_t>& bytes, int index, std::vector<uint8_t>& out,
                 std::string* reason = nullptr);

// The scenario at path (index below 0) or member index of the campaign at path (0 or more), read by
// Scenario::Read; out is only written on success. The reasons are ReadCampaignScenario's and the
// scenario reader's; a scenario file that cannot be read (or is past Save::kReadLimit) gives
// "cannot open the file".
bool LoadScenario(const std::string& path, int index, File& out, std::string* reason = nullptr);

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
