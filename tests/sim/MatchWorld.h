// A small match for the tests of victory, score, chat and cheats: the rules and unit names of
// fixtures/victory_*.json built in memory, a world whose context holds what a started game holds (players, notices,
// diplomacy, chat, victory, score and timeline, the setup), and helpers that place plain units and
// buildings without the subsystems that would normally make them.
#pragma once

#include "core/GameSetup.h"
#include "sim/match/Chat.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MatchWorld {

// Unit ids of the fixture.
inline constexpr int32_t kVillager = 0, kMilitia = 1, kKing = 2, kHouse = 3, kWall = 4, kFarm = 5;
inline constexpr int32_t kSpire = 6, kCobra = 7, kMonk = 8, kSheep = 9, kCastle = 82, kTownCentre = 109;
inline constexpr int32_t kWonder = 276, kRelic = 285;

// The fixture's tables, built in memory once per program; null (with the reason as a test failure) when
// one does not parse.
inline std::shared_ptr<const ECS::Data> Tables() {
    static const std::shared_ptr<const ECS::Data> made = []() -> std::shared_ptr<const ECS::Data> {
        SimTest::Built tables;
        tables.RulesText(SimTest::SourceText("tests/sim/fixtures/victory_rules.json"));
        tables.NamesText(SimTest::SourceText("tests/sim/fixtures/victory_units.json"),
                         SimTest::SourceText("tests/sim/fixtures/victory_graphics.json"));
        if (testing::Test::HasFailure()) return nullptr;
        return tables.Data();
    }();
    return made;
}

// Asked for by every test: the tables are there.
inline void LoadTables() { ASSERT_TRUE(Tables()); }

// Players 1 to `players` present with civilisation 1 and no team, nature in slot 0.
inline Core::GameSetup SetupOf(int players) {
    Core::GameSetup setup;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= players; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    setup.starting_resources = 0;
    return setup;
}

struct World {
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = sim->registry;
    Physics::Grid& grid = sim->grid;

    // Every player an enemy of every other, allied victory off, teams locked.
    explicit World(const Core::GameSetup& setup) {
        EXPECT_TRUE(ECS::Start::ForTest(*sim, setup, Tables()));
        ECS::Diplomacy::Table table;
        for (auto& row : table.stance) row.fill(3);
        for (int p = 0; p < 9; ++p) table.stance[p][p] = 0;
        table.locked = 1;
        r.Ctx().Emplace<ECS::Diplomacy::Table>(table);
        ECS::Chat::Setup(r);
        ECS::Victory::Setup(r, setup);
        ECS::Score::Setup(r);
    }

    ECS::Diplomacy::Table& Diplomacy() { return *r.Ctx().Find<ECS::Diplomacy::Table>(); }
    // Mutual allies; with shared victory when `together`.
    void Ally(uint8_t a, uint8_t b, bool together) {
        Diplomacy().stance[a][b] = Diplomacy().stance[b][a] = 0;
        Diplomacy().alliedVictory[a] = Diplomacy().alliedVictory[b] = together ? 1 : 0;
    }

    ECS::Players::Player& Player(uint8_t p) { return *ECS::Players::Find(r, p); }
    Core::Fixed32 Slot(uint8_t p, int slot) { return ECS::Players::Resource(Player(p), slot); }
    void SetSlot(uint8_t p, int slot, int64_t whole) {
        ECS::Players::SetResource(Player(p), slot, Core::Fixed32::FromInt(whole));
    }

    // A standing entity with Identity, Owner, Transform and Health (hit points 10).
    ECS::Entity Unit(uint8_t owner, int32_t unit, int x = 10, int y = 10) {
        const ECS::Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{unit});
        r.Emplace<ECS::Components::Owner>(e, ECS::Components::Owner{owner});
        const ECS::Components::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)};
        r.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
        r.Emplace<ECS::Components::Health>(e, ECS::Components::Health{10, 10, Core::Fixed32{}});
        return e;
    }
    ECS::Entity Building(uint8_t owner, int32_t unit, bool complete = true) {
        const ECS::Entity e = Unit(owner, unit);
        ECS::Components::Building b;
        b.complete = complete ? 1 : 0;
        b.progress = complete ? Core::Fixed32::FromInt(1) : Core::Fixed32{};
        b.footprintHeld = complete ? 0 : 1;  // an unfinished one is under way; see Planned for a bare plan
        r.Emplace<ECS::Components::Building>(e, b);
        return e;
    }

    // A site placed but begun by no builder.
    ECS::Entity Planned(uint8_t owner, int32_t unit) {
        const ECS::Entity e = Building(owner, unit, false);
        r.Get<ECS::Components::Building>(e).footprintHeld = 0;
        return e;
    }

    const ECS::Victory::State& Victory() { return *ECS::Victory::Read(r); }
    void Step() { ECS::Victory::Update(r, grid, ECS::kStepMs); }
    // Steps until the game is over or `limit` steps ran; the number of steps run.
    int StepUntilOver(int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (Victory().gameOver) return n;
        }
        return limit + 1;
    }
    int Notices(ECS::Events::Kind kind, uint8_t player) {
        int n = 0;
        for (const ECS::Events::Event& e : ECS::Events::Read(r)->events)
            n += e.kind == kind && e.player == player ? 1 : 0;
        return n;
    }
};

} // namespace MatchWorld
