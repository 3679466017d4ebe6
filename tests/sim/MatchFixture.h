// A small world for the match rules: the rules of tests/sim/fixtures/match_rules.json, the sample unit
// table (for the names "MRKT", "CSTL", "KINGX"), players from a setup, the notice log, the diplomacy table
// and the setup in the context as the world's set-up leaves it.
#pragma once

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/Standing.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MatchTest {

inline bool LoadRules(const std::string& relative) {
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ok = Core::Rules::Load(std::string(FM_SOURCE_DIR) + "/" + relative, &reason);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << reason;
    return ok;
}

// Loaded for every test: other tests of this executable load their own unit tables.
inline void LoadUnitNames() {
    const std::string dir = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadExtractedData(dir + "units.json", dir + "graphics.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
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
        static uint64_t loadedAt = 0;
        ASSERT_TRUE(SimTest::LoadUnlessCurrent(loadedAt, [] {
            if (!LoadRules("tests/sim/fixtures/match_rules.json")) return false;
            LoadUnitNames();
            return !testing::Test::HasFatalFailure();
        }));
        SimTest::Attach(r, nullptr, SimTest::DataNow());
        setup.players[0] = Seat(0);
        setup.players[1] = Seat(1);
        setup.players[2] = Seat(3);
        setup.players[3] = Seat(3);
    }
    // Builds the context from `setup` (call after changing it).
    void Start() {
        ECS::Players::Setup(r, setup);
        ECS::Events::Setup(r);
        ECS::Diplomacy::Setup(r, setup);
        r.Ctx().Emplace<ECS::Standing::WorldSetup>(ECS::Standing::WorldSetup{&setup});
    }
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

    Core::GameSetup setup;
    ECS::Registry r;
};

} // namespace MatchTest
