/*
 * Checks the campaign file format from both sides: campaigns are built in memory, written, parsed
 * and read back member by member, and damaged copies must be refused with an exact reason. The
 * tests pin the layout by absolute offsets: a 264-byte header with the member count at 260, then
 * one 520-byte entry per member, then the members' bytes. Small helpers patch single fields of a
 * good file, so each bad case differs from it in a known way. The last test covers the string
 * numbers that go with a campaign's name.
 */
#include "scenario/campaign/Campaign.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives n bytes counting up from `first`, wrapping after 255. Neighbouring bytes differ, so a
// member read from a wrong offset does not compare equal.
Bytes Filled(size_t n, uint8_t first) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
    return b;
}

// The stream closes when the function returns, so the whole file is on disk before a caller opens
// the path.
std::string Written(const std::string& name, const Bytes& bytes) {
    const std::string path = fm_test::TestFile(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Writes the lowest byte first, whatever the byte order of the machine, and overwrites in place:
// the four bytes at `at` must already exist. U32At reads the same order back.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

uint32_t U32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The members hold 1 to 10 and 100 to 119. They share no value and differ in length, so a mix-up
// of the two shows.
std::vector<Scenario::CampaignScenario> TwoMembers() {
    return {{"First", "first.scn", Filled(10, 1)}, {"Second", "second.scn", Filled(20, 100)}};
}

TEST(CampaignFile, WrittenMembersLieBackToBackAndReadBack) {
    const auto members = TwoMembers();
    const Bytes bytes = Scenario::CampaignBytes("My campaign", members);
    // The header takes 264 bytes and the two entries 2 * 520, so the data starts at 1304; 10 and
    // 20 bytes of members bring the file to 1334.
    ASSERT_EQ(bytes.size(), 1334u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "1.00");
    EXPECT_EQ(U32At(bytes, 260), 2u);
    EXPECT_EQ(U32At(bytes, 264), 10u);
    EXPECT_EQ(U32At(bytes, 268), 1304u);
    // The second entry starts at 264 + 520 = 784. Its offset, 1314, is the first member's 1304
    // plus its 10 bytes.
    EXPECT_EQ(U32At(bytes, 784), 20u);
    EXPECT_EQ(U32At(bytes, 788), 1314u);

    const std::string path = fm_test::TestFile("two.cpn");
    ASSERT_TRUE(Scenario::WriteCampaign(path, "My campaign", members));
    Scenario::Campaign c;
    std::string why;
    ASSERT_TRUE(Scenario::LoadCampaign(path, c, &why)) << why;
    EXPECT_EQ(c.path, path);
    EXPECT_EQ(c.version, "1.00");
    EXPECT_EQ(c.name, "My campaign");
    ASSERT_EQ(c.members.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(c.members[i].name, members[i].name);
        EXPECT_EQ(c.members[i].file_name, members[i].file_name);
        EXPECT_EQ(c.members[i].size, members[i].bytes.size());
        Bytes member;
        ASSERT_TRUE(Scenario::ReadCampaignScenario(path, int(i), member, &why)) << why;
        EXPECT_EQ(member, members[i].bytes);
    }
    // The new file is made under this name first; nothing of it may remain after a successful
    // write.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
}

TEST(CampaignFile, LongNamesAreCutToTheirFieldsWithAClosingZero) {
    const std::string long_name(300, 'n');
    std::vector<Scenario::CampaignScenario> members{{long_name, std::string(300, 'f'), Filled(3, 0)}};
    const Bytes bytes = Scenario::CampaignBytes(long_name, members);
    Scenario::Campaign c;
    ASSERT_TRUE(Scenario::ParseCampaign(bytes, c));
    // The three limits differ because each field keeps one byte for the closing zero: the campaign
    // name has 256 bytes, a member's name 255 and its file name 257.
    EXPECT_EQ(c.name, std::string(255, 'n'));
    ASSERT_EQ(c.members.size(), 1u);
    EXPECT_EQ(c.members[0].name, std::string(254, 'n'));
    EXPECT_EQ(c.members[0].file_name, std::string(256, 'f'));
    EXPECT_EQ(bytes[4 + 255], 0);
    EXPECT_EQ(bytes[264 + 8 + 254], 0);
    // Within an entry the name starts at 8 and the file name at 8 + 255 = 263. The last byte of
    // the file name is then 263 + 256 = 519, the end of the 520-byte entry.
    EXPECT_EQ(bytes[264 + 263 + 256], 0);
}

TEST(CampaignFile, HostileTablesAreRefusedWithTheirReasons) {
    const Bytes good = Scenario::CampaignBytes("c", TwoMembers());
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // One byte less than the header, so the length alone must refuse it.
    cases.push_back({"263 bytes", Bytes(good.begin(), good.begin() + 263), "not a campaign"});
    {
        Bytes b = good;
        b[3] = 0;  // "1.0" and a zero byte
        cases.push_back({"version 1.0", b, "not a campaign"});
        b = good;
        b[0] = '2';
        cases.push_back({"version 2.00", b, "not a campaign"});
    }
    {
        // Long enough for 1001 entries, and still more than the format allows.
        Bytes b = good;
        b.resize(264 + 520 * 1001 + 10);
        PutU32(b, 260, 1001);
        cases.push_back({"1001 members", b, "the campaign's contents are damaged"});
        b = good;
        // Three entries would need 264 + 3 * 520 = 1824 bytes, and the file has 1334.
        PutU32(b, 260, 3);
        cases.push_back({"a directory past the end", b, "the campaign's contents are damaged"});
        b = Bytes(good.begin(), good.begin() + 264);
        PutU32(b, 260, 0xFFFFFFFFu);
        cases.push_back({"a count of 2^32 - 1", b, "the campaign's contents are damaged"});
    }
    {
        Bytes b = good;
        PutU32(b, 264 + 520, 21);  // offset + size = length + 1
        cases.push_back({"one byte past the end", b, "a campaign scenario lies past the end of the file"});
        b = good;
        // The sum 0xFFFFFFF0 + 20 wraps to 4 in 32 bits, which would look like a place inside the
        // file; the check must not add in 32 bits.
        PutU32(b, 264 + 520 + 4, 0xFFFFFFF0u);  // an offset whose 32-bit sum with the size wraps
        cases.push_back({"a wrapping offset", b, "a campaign scenario lies past the end of the file"});
        b = good;
        PutU32(b, 264 + 520 + 4, 1313);  // the second member starts on the first one's last byte
        cases.push_back({"overlapping members", b, "the campaign's contents are damaged"});
        b = good;
        PutU32(b, 264 + 520 + 4, 1304);  // both members at one offset
        cases.push_back({"two members at one offset", b, "the campaign's contents are damaged"});
    }
    for (const Case& c : cases) {
        Scenario::Campaign campaign;
        std::string why;
        EXPECT_FALSE(Scenario::ParseCampaign(c.bytes, campaign, &why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
        // The single byte 7 is a marker that shows whether a failed read touched the output.
        Bytes member{7};
        why.clear();
        // Member 0 is asked for even where only the second entry is damaged: one bad entry refuses
        // the whole file. `why` was cleared before, so the reason must come from this call and not
        // from the parse.
        EXPECT_FALSE(Scenario::ReadCampaignScenario(Written("bad.cpn", c.bytes), 0, member, &why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
        EXPECT_EQ(member, Bytes{7}) << c.what << ": a failed read leaves the output as it was";
    }
}

TEST(CampaignFile, WhatTheTableAllowsAtItsEdges) {
    // A header alone, with the version and name at the front and zeros after them. The zeros end
    // the name and also give a count of 0.
    Bytes empty(264, 0);
    std::copy_n("1.00name", 8, empty.begin());
    Scenario::Campaign c;
    std::string why;
    ASSERT_TRUE(Scenario::ParseCampaign(empty, c, &why)) << why;
    EXPECT_EQ(c.name, "name");
    EXPECT_TRUE(c.members.empty());
    Bytes member;
    EXPECT_FALSE(Scenario::MemberBytes(empty, 0, member, &why));
    EXPECT_EQ(why, "the campaign has no such scenario");

    // A member over the header itself, and an empty member at the very end, are inside the file.
    Bytes b = Scenario::CampaignBytes("c", TwoMembers());
    // Entry 0 now covers bytes 0 to 263 and entry 1 is empty at offset 1334, the file's length. An
    // offset equal to the length is allowed as long as the size is 0.
    PutU32(b, 264, 264);
    PutU32(b, 268, 0);
    PutU32(b, 784, 0);
    PutU32(b, 788, uint32_t(b.size()));
    ASSERT_TRUE(Scenario::ParseCampaign(b, c, &why)) << why;
    ASSERT_TRUE(Scenario::MemberBytes(b, 0, member, &why)) << why;
    EXPECT_EQ(member, Bytes(b.begin(), b.begin() + 264));
    ASSERT_TRUE(Scenario::MemberBytes(b, 1, member, &why)) << why;
    EXPECT_TRUE(member.empty());
    for (int index : {-1, 2}) {
        EXPECT_FALSE(Scenario::MemberBytes(b, index, member, &why)) << index;
        EXPECT_EQ(why, "the campaign has no such scenario");
    }
}

TEST(CampaignFile, TooManyMembersAreWrittenButNotRead) {
    // The members are empty, so the count is what decides: 1000 is read, 1001 is not. The writer
    // sets no such limit, so a caller can make a file that cannot be loaded.
    std::vector<Scenario::CampaignScenario> members(1001, {"m", "m.scn", {}});
    const Bytes bytes = Scenario::CampaignBytes("big", members);
    Scenario::Campaign c;
    std::string why;
    EXPECT_FALSE(Scenario::ParseCampaign(bytes, c, &why));
    EXPECT_EQ(why, "the campaign's contents are damaged");
    members.resize(1000);
    EXPECT_TRUE(Scenario::ParseCampaign(Scenario::CampaignBytes("big", members), c, &why)) << why;
}

TEST(CampaignFile, WhatCannotBeOpenedIsSaidSoAndLeavesTheCampaign) {
    Scenario::Campaign c;
    c.name = "kept";
    std::string why;
    EXPECT_FALSE(Scenario::LoadCampaign(fm_test::TestFile("absent.cpn"), c, &why));
    EXPECT_EQ(why, "cannot open the file");
    EXPECT_EQ(c.name, "kept");
    EXPECT_TRUE(c.path.empty());
    // A folder exists but is no file, and must give the same reason as an absent one rather than
    // pass as an empty campaign.
    EXPECT_FALSE(Scenario::LoadCampaign(fm_test::TestFolder().string(), c, &why)) << "a folder";
    EXPECT_EQ(why, "cannot open the file");
    Bytes member;
    EXPECT_FALSE(Scenario::ReadCampaignScenario(fm_test::TestFile("absent.cpn"), 0, member, &why));
    EXPECT_EQ(why, "cannot open the file");
}

TEST(CampaignFile, AFailedWriteKeepsTheOldFile) {
    const std::string path = fm_test::TestFile("kept.cpn");
    ASSERT_TRUE(Scenario::WriteCampaign(path, "old", TwoMembers()));
    // The temporary file's place is taken by a folder, so the new file cannot be made.
    std::filesystem::create_directory(path + ".partial");
    // The failure comes before the old file is touched, so the load below still finds the old name
    // and both members.
    EXPECT_FALSE(Scenario::WriteCampaign(path, "new", {}));
    Scenario::Campaign c;
    ASSERT_TRUE(Scenario::LoadCampaign(path, c));
    EXPECT_EQ(c.name, "old");
    EXPECT_EQ(c.members.size(), 2u);
    // The writer does not create missing parent folders; it reports failure.
    EXPECT_FALSE(Scenario::WriteCampaign((fm_test::TestFolder() / "no" / "such.cpn").string(), "x", {}));
}

TEST(CampaignStrings, StandardCampaignsByTheirName) {
    struct Case {
        const char* name;
        int number;
    };
    // The number is the digit 1 to 9 after "cam" in either letter case, and only if nothing
    // follows it. Everything else, \"cam0\" included, gives 0.
    for (const Case& c : {Case{"cam1", 1}, Case{"CAM1", 1}, Case{"Cam1", 1}, Case{"cAm9", 9}, Case{"cam0", 0},
                          Case{"cam10", 0}, Case{"camp", 0}, Case{"cam1 ", 0}, Case{"cm1", 0}, Case{"", 0}}) {
        Scenario::Campaign campaign;
        campaign.name = c.name;
        EXPECT_EQ(Scenario::CampaignNumber(campaign), c.number) << '"' << c.name << '"';
    }
    Scenario::Campaign cam1;
    cam1.name = "cam1";
    // The member count bounds ScenarioString: index 5 is the last with a string and index 6 gives
    // -1.
    cam1.members.resize(6);
    EXPECT_EQ(Scenario::StringsOf(cam1), (Scenario::CampaignStrings{34928, 34935, 35928, 34929}));
    EXPECT_EQ(Scenario::ScenarioString(cam1, 0), 34929);
    // Scenario strings count up from the last of the four values above: 34929 + 5 = 34934.
    EXPECT_EQ(Scenario::ScenarioString(cam1, 5), 34934);
    EXPECT_EQ(Scenario::ScenarioString(cam1, 6), -1);
    EXPECT_EQ(Scenario::ScenarioString(cam1, -1), -1);
    // The copy keeps its six members, so the -1 results come from the name alone.
    Scenario::Campaign own = cam1;
    own.name = "Our own";
    EXPECT_EQ(Scenario::StringsOf(own), (Scenario::CampaignStrings{-1, -1, -1, -1}));
    EXPECT_EQ(Scenario::ScenarioString(own, 0), -1);
}

} // namespace
