// A world started on a campaign's member (assets/campaign/sample.cpn) plays on that member's own map,
// read through the setup's path and index as the game starts it; a member the campaign lacks is said
// and played as the empty map of the setup's size.
#include "core/GameSetup.h"
#include "scenario/file/Reader.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/world/Simulation.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kSample = std::string(FM_SOURCE_DIR) + "/assets/campaign/sample.cpn";

struct Started {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    bool ok = false;
    std::string said;
    explicit Started(int index) {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_tiles = 72;  // the empty map's size, so that it shows
        setup.scenario_path = kSample;
        setup.campaign_index = index;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ok = world->Init(setup);
        testing::internal::GetCapturedStdout();
        said = testing::internal::GetCapturedStderr();
    }
};

class CampaignStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

TEST_F(CampaignStart, EveryMemberStartsOnItsOwnMap) {
    for (int index : {0, 1}) {
        Scenario::File member;
        std::string why;
        ASSERT_TRUE(Scenario::Load(kSample, index, member, &why)) << index << ": " << why;
        const Scenario::File turned = ECS::ScenarioWorld::Turned(member);
        Started s(index);
        ASSERT_TRUE(s.ok) << index << ": " << s.said;
        EXPECT_EQ(s.said.find("unreadable"), std::string::npos) << index << ": " << s.said;
        const Physics::Grid& grid = s.world->grid;
        ASSERT_EQ(grid.width, int(turned.width)) << index;
        ASSERT_EQ(grid.height, int(turned.height)) << index;
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                const size_t k = size_t(x + y * grid.width);
                ASSERT_EQ(grid.tiles[k].elevation, turned.elevation[k]) << index << " at " << x << "," << y;
            }
    }
    // The two members are maps of their own, so neither start can pass for the other.
    EXPECT_NE(Started(0).world->grid.height, Started(1).world->grid.height);
}

TEST_F(CampaignStart, AMissingMemberIsSaidAndPlaysTheEmptyMap) {
    Started s(2);
    ASSERT_TRUE(s.ok) << s.said;
    EXPECT_NE(s.said.find("unreadable: the campaign has no such scenario"), std::string::npos) << s.said;
    EXPECT_EQ(s.world->grid.width, 72);
    EXPECT_EQ(s.world->grid.height, 72);
}

} // namespace
