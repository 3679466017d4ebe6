/*
 * Builds a campaign image in memory as header, member table and member bytes, and hands it whole
 * to the file writer. The table comes before the bytes it points at, so its offsets are worked out
 * from the members' sizes alone. Separately, a campaign's four-character name yields a number from
 * which string ids are computed.
 */
#include "scenario/campaign/Campaign.h"

#include "net/Files.h"

#include <algorithm>
#include <cctype>

namespace Scenario {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

// The text's first `most` bytes, then zero bytes to `width` in all.
void PutField(std::vector<uint8_t>& out, const std::string& text, size_t most, size_t width) {
    const size_t n = std::min(text.size(), most);
    out.insert(out.end(), text.begin(), text.begin() + ptrdiff_t(n));
    // The width must be at least `most`, or this unsigned difference wraps.
    out.insert(out.end(), width - n, uint8_t{0});
}

} // namespace

std::vector<uint8_t> CampaignBytes(const std::string& name, const std::vector<CampaignScenario>& members) {
    uint64_t total = kCampaignHeader + uint64_t{kCampaignEntry} * members.size();
    for (const CampaignScenario& m : members) total += m.bytes.size();
    // The sum is kept in 64 bits, so it is still exact here; past this test the 32-bit casts of
    // count, sizes and offsets lose nothing.
    if (members.size() > UINT32_MAX || total > UINT32_MAX) return {};
    std::vector<uint8_t> out;
    out.reserve(size_t(total));
    out.insert(out.end(), {'1', '.', '0', '0'});
    PutField(out, name, 255, 256);
    PutU32(out, uint32_t(members.size()));
    // With a 264-byte header and 520-byte entries, two members put the first at 264 + 1040 = 1304;
    // if it has 100 bytes, the second starts at 1404.
    uint32_t offset = uint32_t(kCampaignHeader + uint64_t{kCampaignEntry} * members.size());
    for (const CampaignScenario& m : members) {
        PutU32(out, uint32_t(m.bytes.size()));
        PutU32(out, offset);
        PutField(out, m.name, 254, 255);
        PutField(out, m.file_name, 256, 257);
        offset += uint32_t(m.bytes.size());
    }
    for (const CampaignScenario& m : members) out.insert(out.end(), m.bytes.begin(), m.bytes.end());
    return out;
}

bool WriteCampaign(const std::string& path, const std::string& name, const std::vector<CampaignScenario>& members) {
    const std::vector<uint8_t> bytes = CampaignBytes(name, members);
    return !bytes.empty() && Save::WriteBytes(path, bytes);
}

int CampaignNumber(const Campaign& campaign) {
    const std::string& n = campaign.name;
    if (n.size() != 4) return 0;
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    if (lower(n[0]) != 'c' || lower(n[1]) != 'a' || lower(n[2]) != 'm') return 0;
    if (n[3] < '1' || n[3] > '9') return 0;
    return n[3] - '0';
}

CampaignStrings StringsOf(const Campaign& campaign) {
    const int32_t n = CampaignNumber(campaign);
    if (n == 0) return {};
    const auto m = int32_t(campaign.members.size());
    // The title's id follows the last member's name: cam2 with three members has names 34959 to
    // 34961 and title 34962.
    return {34898 + 30 * n, 34899 + 30 * n + m, 35898 + 30 * n, 34899 + 30 * n};
}

int32_t ScenarioString(const Campaign& campaign, int index) {
    const int32_t n = CampaignNumber(campaign);
    if (n == 0 || index < 0 || size_t(index) >= campaign.members.size()) return -1;
    return 34899 + 30 * n + index;
}

} // namespace Scenario
