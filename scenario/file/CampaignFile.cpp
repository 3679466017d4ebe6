/*
 * Reads a campaign's directory and cuts single scenarios out of it. The path functions read the
 * whole file and pass its bytes on; ParseCampaignHead does all the checking, and both
 * ParseCampaign and MemberBytes rely on it. Each member is checked against the file's size and
 * against its neighbours before any of its bytes are copied. Member contents are not looked at
 * here.
 */
#include "scenario/file/CampaignFile.h"

#include "scenario/file/Reader.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Scenario {

namespace {

constexpr const char* kNotCampaign = "not a campaign";
constexpr const char* kDamaged = "the campaign's contents are damaged";
constexpr const char* kPastEnd = "a campaign scenario lies past the end of the file";
constexpr const char* kNoSuchScenario = "the campaign has no such scenario";

// Returns false so that a caller can set the reason and leave in one statement; a null reason is
// allowed.
bool Fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

// A fixed-width text: its bytes up to the first zero byte, or all of them. The caller has checked that
// the field lies inside the bytes.
std::string FieldCampaignFile(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
    const auto begin = bytes.begin() + ptrdiff_t(offset);
    const auto end = std::find(begin, begin + ptrdiff_t(width), uint8_t{0});
    return std::string(begin, end);
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

bool ParseCampaign(const std::vector<uint8_t>& bytes, Campaign& out, std::string* reason) {
    return ParseCampaignHead(bytes, bytes.size(), out, reason);
}

bool ParseCampaignHead(const std::vector<uint8_t>& bytes, uint64_t file_size, Campaign& out, std::string* reason) {
    if (bytes.size() < kCampaignHeader) return Fail(reason, kNotCampaign);
    out.version = FieldCampaignFile(bytes, 0, 4);
    // The field stops at a zero byte, so the length test also refuses a version with one among its
    // four bytes. Any two characters may follow "1.".
    if (out.version.size() != 4 || out.version.compare(0, 2, "1.") != 0) return Fail(reason, kNotCampaign);
    out.name = FieldCampaignFile(bytes, 4, 256);
    const uint32_t n = U32At(bytes, 260);
    // The count is bounded first and the sum taken in 64 bits. Two members need 264 + 2 * 520 =
    // 1304 bytes; past this test every U32At and field read in the loop is in range.
    if (n > kMostMembers || bytes.size() < uint64_t{kCampaignHeader} + uint64_t{kCampaignEntry} * n)
        return Fail(reason, kDamaged);
    out.members.clear();
    out.members.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = kCampaignHeader + size_t{kCampaignEntry} * i;
        CampaignEntry entry;
        entry.size = U32At(bytes, at);
        entry.offset = U32At(bytes, at + 4);
        entry.name = FieldCampaignFile(bytes, at + 8, 255);
        entry.file_name = FieldCampaignFile(bytes, at + 263, 257);
        // Measured against file_size, because bytes may hold the directory alone. The 64-bit sum
        // keeps an offset near 2^32 from wrapping round to a small end.
        if (uint64_t{entry.offset} + entry.size > file_size) return Fail(reason, kPastEnd);
        out.members.push_back(std::move(entry));
    }
    // Two members over the same bytes would be one scenario read twice, or two halves of garbage.
    std::vector<const CampaignEntry*> order;
    order.reserve(n);
    // Empty members cover no bytes and are left out, so one may sit inside another. The pointers
    // stay valid because members no longer grows.
    for (const CampaignEntry& e : out.members)
        if (e.size > 0) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const CampaignEntry* a, const CampaignEntry* b) {
        return a->offset < b->offset;
    });
    // Once sorted by offset, any overlap shows up between some pair of neighbours. A member at
    // 1304 of size 100 ends at 1404: a next one at 1404 passes, at 1403 is refused.
    for (size_t k = 1; k < order.size(); ++k)
        if (uint64_t{order[k - 1]->offset} + order[k - 1]->size > order[k]->offset) return Fail(reason, kDamaged);
    return true;
}

bool LoadCampaign(const std::string& path, Campaign& out, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, kMostCampaignBytes, bytes, reason)) return false;
    // Set after the read, so a file that cannot be read leaves the campaign untouched; parsing
    // does not change the path.
    out.path = path;
    return ParseCampaign(bytes, out, reason);
}

bool MemberBytes(const std::vector<uint8_t>& bytes, int index, std::vector<uint8_t>& out, std::string* reason) {
    Campaign campaign;
    // The whole directory is checked even for one member, so damage in another entry refuses this
    // one too. It also guarantees that the range copied below lies inside bytes.
    if (!ParseCampaign(bytes, campaign, reason)) return false;
    if (index < 0 || size_t(index) >= campaign.members.size()) return Fail(reason, kNoSuchScenario);
    const CampaignEntry& e = campaign.members[size_t(index)];
    out.assign(bytes.begin() + ptrdiff_t(e.offset), bytes.begin() + ptrdiff_t(uint64_t{e.offset} + e.size));
    return true;
}

bool ReadCampaignScenario(const std::string& path, int index, std::vector<uint8_t>& out, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, kMostCampaignBytes, bytes, reason)) return false;
    return MemberBytes(bytes, index, out, reason);
}

} // namespace Scenario
