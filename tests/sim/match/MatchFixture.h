// A small world for the match rules, started through Start::ForTest: the rules of
// tests/sim/match/fixtures/match_rules.json and the sample unit table (for the names "MRKT", "CSTL", "KINGX")
// built in memory, players from a setup, the notice log, the diplomacy table and the setup in the context
// as the world's set-up leaves it.
#pragma once

#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MatchTest {

// The rules of fixtures/match_rules.json and the sample unit and graphic tables, built in memory once per
// program; null (with the reason as a test failure) when one does not parse.
inline std::shared_ptr<const ECS::Data> MatchData() {
    static const std::shared_ptr<const ECS::Data> made = []() -> std::shared_ptr<const ECS::Data> {
        SimTest::Built tables;
        tables.RulesText(SimTest::SourceText("tests/sim/match/fixtures/match_rules.json"));
        tables.NamesText(SimTest::SourceText("assets/extracted_data/units.json"),
                         SimTest::SourceText("assets/extracted_data/graphics.json"));
        if (testing::Test::HasFailure()) return nullptr;
        return tables.Data();
    }();
    return made;
}

inline Core::PlayerSetup Seat(int32_t civilisation, uint8_t team = 0, uint8_t computer = 0) {
    Core::PlayerSetup s;
    s.present = 1;
    s.civilisation = civilisation;
    s.team = team;
    s.computer = computer;
    return s;
}

class World : public testing::Test {
protected:
    void SetUp() override {
        matchData = MatchData();
        ASSERT_TRUE(matchData);
        sim->TakeSetup(setup, matchData);
        setup.players[0] = Seat(0);
        setup.players[1] = Seat(1);
        setup.players[2] = Seat(3);
        setup.players[3] = Seat(3);
    }
    // Starts the world on `setup` through the tests' one door (call again after changing it).
    void Start() { ASSERT_TRUE(ECS::Start::ForTest(*sim, setup, matchData)); }
    ECS::Players::Player& P(uint8_t p) { return *ECS::Players::Find(r, p); }
    Core::Fixed32 Slot(uint8_t p, int slot) { return ECS::Players::Resource(P(p), slot); }
    void SetSlot(uint8_t p, int slot, Core::Fixed32 v) { ECS::Players::SetResource(P(p), slot, v); }
    std::vector<ECS::Events::Event> Notices() { return ECS::Events::Read(r)->events; }
    ECS::Entity Thing(int32_t unit, uint8_t owner) {
        const ECS::Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, unit);
        r.Emplace<ECS::Components::Owner>(e, owner);
        return e;
    }

    std::shared_ptr<const ECS::Data> matchData;
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = sim->registry;
    Core::GameSetup& setup = sim->setup;  // the world's own: a change reaches the next Start()
};

} // namespace MatchTest
