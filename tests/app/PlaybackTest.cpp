// A recorded game played back tick by tick as the game loop does, against a recording of the same game
// whose witnesses were kept honestly or tampered with.
#include "app/Game.h"

#include "core/CommandQueue.h"
#include "core/Tables.h"
#include "net/Recording.h"
#include "sim/world/Simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kTicks = 800;  // three witnesses: 256, 512 and 768

struct Replayed : testing::Test {
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        testing::internal::CaptureStdout();
        loaded = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data").required;
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override { Core::CommandQueue::Get().PopAllCommands(); }
    void TearDown() override { Core::CommandQueue::Get().PopAllCommands(); }

    static std::unique_ptr<ECS::Simulation> Started(const Core::GameSetup& setup) {
        auto world = std::make_unique<ECS::Simulation>();
        world->takesProcessQueue = true;
        testing::internal::CaptureStdout();
        const bool started = world->Init(setup);
        testing::internal::GetCapturedStdout();
        return started ? std::move(world) : nullptr;
    }

    // The game recorded as the loop records it, witnesses included.
    static Save::Recording Recorded(const Core::GameSetup& setup) {
        Save::Recording recording;
        recording.setup = setup;
        auto world = Started(setup);
        if (!world) return recording;
        for (uint64_t t = 0; t < kTicks; ++t) {
            Save::TakeTurn(recording, world->tick + 1);
            world->Update(ECS::kStepMs);
            Save::Witness(recording, *world);
        }
        return recording;
    }
};

TEST_F(Replayed, AGameThatPartsFromItsRecordingIsReportedOnceAtTheFirstDifference) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.seed = 42;
    const Save::Recording honest = Recorded(setup);
    ASSERT_EQ(honest.witnesses.size(), 3u);

    const struct { const char* name; std::vector<uint64_t> tampered; std::vector<uint64_t> parted; } cases[] = {
        {"kept honestly", {}, {}},
        {"tampered at 512 and after", {512, 768}, {512}},
        {"tampered at the first witness", {256, 768}, {256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Save::Recording recording = honest;
        for (Save::RecordedDigest& w : recording.witnesses)
            for (const uint64_t t : c.tampered)
                if (w.tick == t) w.digest ^= 0x9e3779b97f4a7c15ull;
        auto world = Started(recording.setup);
        ASSERT_TRUE(world);
        Save::Playback playback;
        std::vector<uint64_t> parted;
        testing::internal::CaptureStderr();
        for (uint64_t t = 0; t < kTicks; ++t)
            if (const uint64_t at = App::Game::PlaybackTick(*world, recording, playback)) parted.push_back(at);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(parted, c.parted);
        const std::string line = "[App] The recording and the game it plays back have parted at tick ";
        size_t lines = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, c.parted.size()) << err;
        if (!c.parted.empty()) {
            EXPECT_NE(err.find(line + std::to_string(c.parted[0]) + "\n"), std::string::npos) << err;
        }
        EXPECT_EQ(world->tick, kTicks) << "playback goes on";
    }
}

} // namespace
