// The sample data's campaign (assets/campaign/sample.cpn): two small scenarios of the test builder,
// written by the game's own scenario writer. FM_RECORD_SAMPLE_CAMPAIGN=1 writes it anew.
#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "tests/scenario/file/Builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The path points into the source tree, so recording replaces the sample file there and not a
// copy.
const std::string kSample = std::string(FM_SOURCE_DIR) + "/assets/campaign/sample.cpn";

// The builder's bytes are read and written once more, so what is stored is the game writer's form
// of the scenario and not the builder's. Failures are only recorded, since a function with a
// return value cannot use ASSERT.
std::vector<uint8_t> WrittenScenario(const fm_test::scenario::Recipe& r) {
    Scenario::File file;
    std::string why;
    if (!Scenario::Read(fm_test::scenario::Build(r).file, file, &why)) ADD_FAILURE() << why;
    std::vector<uint8_t> bytes;
    if (!Scenario::Write(file, bytes, &why)) ADD_FAILURE() << why;
    return bytes;
}

TEST(SampleCampaign, HoldsTwoScenariosOfTheGamesOwnWriter) {
    // Only the exact value \"1\" records; unset or anything else leaves the file alone. The checks
    // below then run on the newly written file as well.
    if (const char* record = std::getenv("FM_RECORD_SAMPLE_CAMPAIGN"); record && std::string(record) == "1") {
        fm_test::scenario::Recipe first;
        first.version = "1.18", first.body = 120, first.trigger = 16, first.canonical = true;
        first.width = 24, first.height = 24, first.triggers = 1;
        // The second recipe starts as a copy, so version and format settings stay equal and only
        // the size, units and triggers differ.
        fm_test::scenario::Recipe second = first;
        second.width = 32, second.height = 28, second.units_per_list = 5, second.triggers = 3;
        ASSERT_TRUE(Scenario::WriteCampaign(kSample, "Fieldmarch sample",
                                            {{"1. The ford", "ford.scn", WrittenScenario(first)},
                                             {"2. The hill", "hill.scn", WrittenScenario(second)}}));
    }
    Scenario::Campaign c;
    std::string why;
    ASSERT_TRUE(Scenario::LoadCampaign(kSample, c, &why)) << why;
    EXPECT_EQ(c.name, "Fieldmarch sample");
    ASSERT_EQ(c.members.size(), 2u);
    EXPECT_EQ(c.members[0].file_name, "ford.scn");
    EXPECT_EQ(c.members[1].file_name, "hill.scn");
    // The widths differ, so members in the wrong order would be noticed.
    const uint32_t widths[] = {24, 32};
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> member;
        ASSERT_TRUE(Scenario::ReadCampaignScenario(kSample, i, member, &why)) << why;
        Scenario::File file;
        ASSERT_TRUE(Scenario::Read(member, file, &why)) << why;
        EXPECT_EQ(file.version, "1.18");
        EXPECT_EQ(file.width, widths[i]);
        std::vector<uint8_t> again;
        ASSERT_TRUE(Scenario::Write(file, again, &why)) << why;
        // Reading a member and writing it again must give the same bytes. If the writer's output
        // changes, this fails until the sample is recorded anew.
        EXPECT_EQ(again, member) << "member " << i << " is the writer's own output";
    }
}

} // namespace
