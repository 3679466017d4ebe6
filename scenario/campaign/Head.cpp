/*
 * Reads a campaign file in two steps: the fixed header, which gives the member count, then header
 * and table together, which go to the parser. The member bytes stay on disk.
 */
#include "scenario/campaign/Head.h"

#include <filesystem>
#include <fstream>

namespace Scenario {

namespace {

bool Fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

// A short read sets the stream's fail state and so returns false; the buffer has been resized by
// then and its content must not be used.
bool ReadAt(std::ifstream& in, uint64_t offset, size_t count, std::vector<uint8_t>& out) {
    out.resize(count);
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(count));
    return bool(in);
}

} // namespace

bool LoadCampaignHead(const std::string& path, Campaign& out, std::string* reason) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error) return Fail(reason, "cannot open the file");
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) return Fail(reason, "cannot open the file");
    if (size > kMostCampaignBytes) return Fail(reason, "the file is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(reason, "cannot open the file");
    std::vector<uint8_t> head;
    if (size < kCampaignHeader || !ReadAt(in, 0, kCampaignHeader, head)) return Fail(reason, "not a campaign");
    // The count is little-endian and follows the 4-byte version and the 256-byte name.
    const uint32_t count = uint32_t(head[260]) | uint32_t(head[261]) << 8 | uint32_t(head[262]) << 16 |
                           uint32_t(head[263]) << 24;
    // Worked out in 64 bits, so a huge count cannot wrap to a small table size.
    const uint64_t table = uint64_t{kCampaignHeader} + uint64_t{kCampaignEntry} * count;
    // A count past the limit or a table past the end: the parse below gives its reason.
    if (count <= kMostMembers && table <= size && !ReadAt(in, 0, size_t(table), head))
        return Fail(reason, "cannot open the file");
    out.path = path;
    return ParseCampaignHead(head, size, out, reason);
}

} // namespace Scenario
