#include "tools/samples/disc/Disc.h"

#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "tools/samples/Bytes.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace SampleDisc {

namespace {

// The scenario's bytes, read back and written again: the two must be the same file (the editor check
// writes every scenario of the disc back and wants its own bytes).
std::string Bytes(const std::string& name, const Scenario::File& file, std::vector<uint8_t>& out) {
    std::string why;
    if (!Scenario::Write(file, out, &why)) return name + " not written: " + why;
    Scenario::File again;
    if (!Scenario::Read(out, again, &why)) return name + " written is unreadable: " + why;
    std::vector<uint8_t> rewritten, a, b;
    if (!Scenario::Write(again, rewritten, &why)) return name + " read back not written: " + why;
    if (!Scenario::Expand(out, a, &why) || !Scenario::Expand(rewritten, b, &why)) return name + " does not inflate: " + why;
    if (rewritten != out || a != b) return name + " written again is not the file written";
    return {};
}

} // namespace

std::string Write(const std::string& samples) {
    const std::filesystem::path root(samples);
    std::vector<uint8_t> bytes;
    std::vector<Campaign> campaigns;
    try {
        if (std::string why = Bytes("DEMO.SCN", Demo(), bytes); !why.empty()) return why;
        campaigns = Campaigns();
    } catch (const std::exception& e) {
        return e.what();
    }
    if (std::string why = Samples::WriteFileReplacing((root / kDemoPath).string(), bytes); !why.empty()) return why;
    for (const Campaign& c : campaigns) {
        std::vector<Scenario::CampaignScenario> members;
        for (const Member& m : c.members) {
            std::vector<uint8_t> member;
            if (std::string why = Bytes(m.stem, m.file, member); !why.empty()) return why;
            members.push_back({m.stem, m.stem + ".scn", std::move(member)});
        }
        std::vector<uint8_t> file = Scenario::CampaignBytes(c.name, members);
        if (file.empty()) return c.name + " does not fit a campaign file";
        if (c.name == "cam1") {
            // The first campaign's name field keeps what an older, longer name left after the zero byte,
            // as the classic campaign tool did (the editor check clears it before comparing).
            static const char kLeftover[] = "aign one, the long road (draft)";
            std::memcpy(file.data() + 4 + c.name.size() + 1, kLeftover, sizeof kLeftover - 1);
        }
        const std::string path = (root / kCampaignFolder / (c.name + ".cpn")).string();
        if (std::string why = Samples::WriteFileReplacing(path, file); !why.empty()) return why;
    }
    return {};
}

} // namespace SampleDisc
