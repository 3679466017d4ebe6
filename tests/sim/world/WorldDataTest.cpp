// A world runs on the tables it was started on: two worlds on different rules step side by side as each
// steps alone, a load of the process-wide tables between two steps changes nothing in a running world,
// and the world's hash names its media lists too.
#include "sim/Data.h"

#include "core/Media.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int32_t kDataVillager = 83;
constexpr int kSteps = 40;

Core::GameSetup TwoSeats() {
    Core::GameSetup setup;
    setup.seed = 7;
    setup.players[0].present = 1;
    for (int p = 1; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    return setup;
}

// A two-seat game on the flat map of the start, on the given tables (null: the current ones).
std::unique_ptr<ECS::Simulation> DataStarted(std::shared_ptr<const ECS::Data> data) {
    auto world = std::make_unique<ECS::Simulation>();
    testing::internal::CaptureStdout();
    const bool ok = world->BeginStart(TwoSeats(), std::move(data)) && world->FinishStart({{30, 30}, {90, 90}});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    return world;
}

std::vector<uint64_t> Alone(std::shared_ptr<const ECS::Data> data) {
    std::unique_ptr<ECS::Simulation> world = DataStarted(std::move(data));
    std::vector<uint64_t> digests;
    for (int i = 0; i < kSteps; ++i) {
        world->Update(ECS::kStepMs);
        digests.push_back(ECS::Digest::Of(world->registry));
    }
    return digests;
}

class WorldData : public testing::Test {
protected:
    // Every sample table: other suites of the program load unit names of their own.
    void SetUp() override {
        BuildingTest::g_sampleLoaded = false;
        ASSERT_TRUE(BuildingTest::LoadSampleData());
    }
};

TEST_F(WorldData, TwoWorldsOnDifferentRulesStepSideBySideAsEachDoesAlone) {
    const std::shared_ptr<const ECS::Data> sample = ECS::Data::Make(Core::Tables::Current());
    ASSERT_NE(sample->Unit(kDataVillager), nullptr);
    Core::Tables::Set set = Core::Tables::Current();
    auto rules = std::make_shared<Core::Rules::Tables>(*set.rules);
    rules->units[kDataVillager].hp += 7;
    set.rules = rules;
    set.hash = Core::Tables::Fold(set.hash, 1);
    const std::shared_ptr<const ECS::Data> tougher = ECS::Data::Make(set);

    const std::vector<uint64_t> a = Alone(sample), b = Alone(tougher);
    std::unique_ptr<ECS::Simulation> one = DataStarted(sample), two = DataStarted(tougher);
    EXPECT_EQ(one->TablesHash(), sample->hash);
    EXPECT_EQ(two->TablesHash(), tougher->hash);
    EXPECT_NE(one->TablesHash(), two->TablesHash());
    for (int i = 0; i < kSteps; ++i) {
        one->Update(ECS::kStepMs);
        two->Update(ECS::kStepMs);
        ASSERT_EQ(ECS::Digest::Of(one->registry), a[static_cast<size_t>(i)]) << "step " << i + 1;
        ASSERT_EQ(ECS::Digest::Of(two->registry), b[static_cast<size_t>(i)]) << "step " << i + 1;
        EXPECT_NE(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]) << "the villagers' hit points differ";
    }
    // Each player reads the world's own rows.
    EXPECT_EQ(ECS::Players::UnitOf(two->registry, 1, kDataVillager)->hp, tougher->Unit(kDataVillager)->hp);
    EXPECT_EQ(ECS::Players::UnitOf(one->registry, 1, kDataVillager)->hp, sample->Unit(kDataVillager)->hp);
}

TEST_F(WorldData, ARulesLoadBetweenTwoStepsChangesNothingInARunningWorld) {
    const std::vector<uint64_t> alone = Alone(nullptr);
    std::unique_ptr<ECS::Simulation> world = DataStarted(nullptr);
    const uint64_t hash = world->TablesHash();
    EXPECT_EQ(hash, Core::Tables::ContentHash());
    for (int i = 0; i < kSteps; ++i) {
        if (i == kSteps / 2) {
            std::string why;
            testing::internal::CaptureStdout();
            const bool ok = Core::Rules::Load(std::string(FM_SOURCE_DIR) + "/tests/sim/fixtures/victory_rules.json", &why);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(ok) << why;
            ASSERT_NE(Core::Rules::Get().units.size(), world->data->rules->units.size());
        }
        world->Update(ECS::kStepMs);
        ASSERT_EQ(ECS::Digest::Of(world->registry), alone[static_cast<size_t>(i)]) << "step " << i + 1;
    }
    EXPECT_EQ(world->TablesHash(), hash);
    EXPECT_NE(Core::Tables::ContentHash(), hash);
}

// A folder of the test's own under the temporary folder, removed when the test ends however it ends.
struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fm_worlddata_" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(WorldData, PeersWithDifferentMediaListsGetDifferentWorldHashes) {
    const Scratch scratch;
    // The same rules and art; only the sound of one graphic differs.
    const std::string first = scratch.Write("first.json", R"({"graphics": {"65000": {"sound": 1}}})");
    const std::string second = scratch.Write("second.json", R"({"graphics": {"65000": {"sound": 2}}})");
    auto startOn = [](const std::string& media) {
        testing::internal::CaptureStdout();
        const bool ok = Core::Media::Load(media);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << media;
        return DataStarted(nullptr);
    };
    const std::unique_ptr<ECS::Simulation> a = startOn(first);
    const std::unique_ptr<ECS::Simulation> b = startOn(second);
    const std::unique_ptr<ECS::Simulation> c = startOn(first);
    BuildingTest::g_sampleLoaded = false;  // the sample's media are read again by the next test

    EXPECT_EQ(a->data->media->SoundOf(65000), 1);
    EXPECT_EQ(b->data->media->SoundOf(65000), 2);
    EXPECT_EQ(a->data->rules, b->data->rules) << "one load generation's rules, shared";
    EXPECT_NE(a->TablesHash(), b->TablesHash());
    EXPECT_EQ(a->TablesHash(), c->TablesHash()) << "the same lists name the same hash";
}

} // namespace
