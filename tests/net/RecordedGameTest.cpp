// A whole headless game recorded, written, read back and replayed into a fresh world: the game of the
// determinism trace (four seats, seed 42, 120 tiles, tests/determinism/commands.txt), as far as tick 2048.
#include "net/Recording.h"
#include "sim/world/Simulation.h"
#include "tests/TempFolder.h"
#include "tools/digest-trace/CommandScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr uint64_t kLast = 2048;
const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";

Core::GameSetup TraceSetup() {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (size_t p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
        setup.players[p].name = "Seat " + std::to_string(p);
    }
    return setup;
}

std::unique_ptr<ECS::Simulation> Started(const Core::GameSetup& setup) {
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = CommandScript::MapTexts(kData + "/../map_scripts");
    EXPECT_TRUE(world->Init(setup));
    return world;
}

// The game as the game loop records it, as far as tick `last`: the turn before each step, the witness
// after it. Each test records no further than it replays, as each runs in a process of its own.
std::unique_ptr<Save::Recording> Recorded(uint64_t last) {
    auto recorded = std::make_unique<Save::Recording>();
    if (!CommandScript::LoadTables(kData)) {
        ADD_FAILURE() << "the sample tables do not load";
        return recorded;
    }
    std::vector<CommandScript::Line> script;
    if (!CommandScript::Read(std::string(FM_SOURCE_DIR) + "/tests/determinism/commands.txt", script)) {
        ADD_FAILURE() << "the command script does not read";
        return recorded;
    }
    recorded->setup = TraceSetup();
    auto world = Started(recorded->setup);
    size_t next = 0;
    for (uint64_t tick = 1; tick <= last; ++tick) {
        for (; next < script.size() && script[next].tick <= tick; ++next)
            EXPECT_TRUE(CommandScript::Give(*world, script[next]));
        Save::TakeTurn(*recorded, world->tick + 1, world->inbox);
        world->Update(ECS::kStepMs);
        Save::Witness(*recorded, *world);
    }
    return recorded;
}

// Plays the recording into a fresh world as far as tick `last`; the tick at which it parted, 0 when
// every witness held.
uint64_t Played(const Save::Recording& rec, uint64_t last, size_t* compared = nullptr) {
    auto world = Started(rec.setup);
    Save::Playback playback;
    for (uint64_t tick = 1; tick <= last; ++tick) {
        world->inbox.PushCommand(Core::ResignCommand{1});  // what the viewer does is dropped
        Save::Replay(rec, playback.position, world->tick + 1, world->inbox);
        world->Update(ECS::kStepMs);
        if (Save::Compare(rec, playback, *world) != 0) return playback.parted;
    }
    if (compared) *compared = playback.witness;
    return 0;
}

TEST(RecordedGame, ReadBackFromItsFileItReplaysWithEveryWitnessMatching) {
    const auto recorded = Recorded(kLast);
    ASSERT_FALSE(recorded->turns.empty());
    ASSERT_EQ(recorded->witnesses.size(), kLast / Save::kWitnessEvery);
    const std::string path = Save::RecordingPath(fm_test::TestFolder().string(), recorded->setup.players[1].name,
                                                 Save::LocalStamp());
    ASSERT_TRUE(Save::WriteRecording(*recorded, path));
    Save::Recording back;
    ASSERT_TRUE(Save::ReadRecording(path, back));
    ASSERT_EQ(back.turns.size(), recorded->turns.size());
    size_t compared = 0;
    EXPECT_EQ(Played(back, kLast, &compared), 0u);
    EXPECT_EQ(compared, recorded->witnesses.size());
}

TEST(RecordedGame, OneAlteredCommandPartsTheReplayAtTheNextWitness) {
    // The first scout's walk (tick 60) sent elsewhere: by tick 256 the scout stands somewhere else.
    const auto recorded = Recorded(2 * Save::kWitnessEvery);
    ASSERT_EQ(recorded->witnesses.size(), 2u);
    Save::Recording altered = *recorded;
    Core::MoveCommand* walk = nullptr;
    for (Save::RecordedTurn& turn : altered.turns)
        for (Core::Command& c : turn.commands)
            if (!walk && turn.tick == 60) walk = std::get_if<Core::MoveCommand>(&c);
    ASSERT_NE(walk, nullptr);
    walk->x = walk->x + Core::Fixed32::FromInt(6);
    EXPECT_EQ(Played(altered, 2 * Save::kWitnessEvery), 256u);
}

} // namespace
