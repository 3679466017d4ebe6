// The games the saved-game tests save: the determinism trace's start (seed 42) with seats 3 and 4
// played by computer players on the standard scripts, driven by tests/determinism/commands.txt, and
// the sample scenario with triggers with seat 2 a computer player; and a world made to restore one.
#pragma once

#include "save/Save.h"
#include "scenario/file/Model.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace save_test {

inline const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";

// The map scripts, and the standard scripts by their text id ("60026-randomgame.per").
inline std::function<bool(uint32_t, std::string&)> Texts() {
    return CommandScript::WithStandardScripts(CommandScript::MapTexts(kData + "/../map_scripts"), kData + "/../ai_scripts");
}

inline bool Tables() {
    static const bool loaded = CommandScript::LoadTables(kData);
    return loaded;
}

inline Core::GameSetup Computers(int tiles = 120) {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = tiles;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (size_t p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    setup.players[3].computer = 1;
    setup.players[4].computer = 1;
    return setup;
}

// The sample scenario with triggers, through the file's bytes as a scenario reaches a game.
inline const Scenario::File& Trials() {
    static const Scenario::File file = [] {
        std::vector<uint8_t> bytes;
        Scenario::File read;
        std::string why;
        EXPECT_TRUE(Scenario::Write(SampleScenarios::Trials(), bytes, &why) && Scenario::Read(bytes, read, &why)) << why;
        return read;
    }();
    return file;
}

inline Core::GameSetup TrialsSetup() {
    Core::GameSetup start = Core::DefaultSetup();
    start.seed = 42;
    start.map_tiles = static_cast<int32_t>(Trials().width);
    start.lock_teams = 0;
    start.players[2].computer = 1;
    return start;
}

// A world ready to start or restore: the texts, and the scenario when `scenario`.
inline std::unique_ptr<ECS::Simulation> Blank(bool scenario = false) {
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = Texts();
    if (scenario) world->scenario = &Trials();
    return world;
}

inline std::unique_ptr<ECS::Simulation> Started(const Core::GameSetup& setup, bool scenario = false) {
    EXPECT_TRUE(Tables()) << "the sample tables do not load";
    auto world = Blank(scenario);
    EXPECT_TRUE(world->Init(setup));
    return world;
}

// The trace's command lines of seats 1 and 2 (3 and 4 are the computers').
inline const std::vector<CommandScript::Line>& Script() {
    static const std::vector<CommandScript::Line> lines = [] {
        std::vector<CommandScript::Line> all, kept;
        EXPECT_TRUE(CommandScript::Read(std::string(FM_SOURCE_DIR) + "/tests/determinism/commands.txt", all));
        for (const CommandScript::Line& line : all)
            if (line.player == 1 || line.player == 2) kept.push_back(line);
        return kept;
    }();
    return lines;
}

// One step, with the script's lines of that step given first.
inline void Step(ECS::Simulation& world, bool script = true) {
    const uint64_t tick = world.tick + 1;
    if (script) {
        for (const CommandScript::Line& line : Script()) {
            if (line.tick != tick) continue;
            EXPECT_TRUE(CommandScript::Give(world, line));
        }
    }
    world.Update(ECS::kStepMs);
}

inline std::vector<uint8_t> Saved(const ECS::Simulation& world) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Save::Write(world, bytes));
    return bytes;
}

// `bytes` read into a blank world; the reason, empty when it was taken.
inline std::string Refusal(const std::vector<uint8_t>& bytes, bool scenario = false) {
    auto world = Blank(scenario);
    std::string why;
    return Save::Read(*world, bytes, &why) ? std::string() : why;
}

} // namespace save_test
