// Machines of a network game on 127.0.0.1 for the session tests: a session, optionally a world, and
// the loops that pump them until something holds. Real kernel sockets throughout.
#pragma once

#include "net/Session.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fm_net_test {

inline const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";

// Pumps every session until done() holds or the wall time runs out; false on time-out.
inline bool PumpUntil(const std::vector<Net::Session*>& sessions, const std::function<bool()>& done,
                      int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (Net::Session* s : sessions) Net::Pump(*s);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A small generated game for the lobby's players: the rows' seats on 120 tiles.
inline Core::GameSetup LobbySetup() {
    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    return setup;
}

// One machine: its session and world, and the script lines of its own seat.
struct Machine {
    Net::Session session;
    std::unique_ptr<ECS::Simulation> world;
    std::vector<CommandScript::Line> script;  // own seat's lines
    size_t next = 0;
    uint64_t turns_done = 0;

    void StartWorld(const std::vector<CommandScript::Line>& all) {
        world = std::make_unique<ECS::Simulation>();
        world->mapTexts = CommandScript::MapTexts(kData + "/../map_scripts");
        ASSERT_TRUE(world->Init(session.setup));
        for (const CommandScript::Line& line : all)
            if (line.player == session.seat) script.push_back(line);
    }

    // One frame: pump, give the script's due commands to the session, run every tick the lock-step allows
    // (at most max_ticks).
    void Frame(int max_ticks = 8) {
        Net::Pump(session);
        for (; next < script.size() && script[next].tick <= world->tick + 1; ++next) {
            ASSERT_TRUE(CommandScript::Give(*world, script[next]));
            for (Core::Command& c : world->inbox.PopAllCommands()) session.outgoing.push_back(std::move(c));
        }
        std::vector<Core::Command> orders;
        for (int i = 0; i < max_ticks && Net::NextTick(session, orders); ++i) {
            for (Core::Command& c : orders) world->inbox.PushCommand(std::move(c));
            world->Update(ECS::kStepMs);
            Net::TickDone(session, world->registry);
        }
    }
};

inline const std::vector<CommandScript::Line>& Script() {
    static const std::vector<CommandScript::Line> lines = [] {
        std::vector<CommandScript::Line> out;
        EXPECT_TRUE(CommandScript::Read(std::string(FM_SOURCE_DIR) + "/tests/determinism/commands.txt", out));
        return out;
    }();
    return lines;
}

} // namespace fm_net_test
