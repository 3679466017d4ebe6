// A world for the building tests: the whole sample data set loaded into the process-wide tables once
// per program and handed to a world started through Start::ForTest, a grass map, players 1 to 3
// (civilisation 1, all enemies of each other) and helpers for units that stand on a site and for reading
// tiles back.
#pragma once

#include "core/GameSetup.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/match/Effects.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace BuildingTest {

using Core::Fixed32;
using ECS::Entity;
using ECS::Components::Vector2D;
namespace C = ECS::Components;

// Sample unit ids.
inline constexpr int32_t kBarracks = 12, kDock = 45, kFarm = 50, kHouse = 70, kCastle = 82, kTownCentre = 109;
inline constexpr int32_t kFishTrap = 199, kArcher = 4, kDeadFarm = 846, kTownCentreBack = 863;

// Whether the sample tables are in place; a test that changes them without a load clears it.
inline bool g_sampleLoaded = false;

inline std::string SampleData(const char* file) { return std::string(FM_SOURCE_DIR) + "/assets/extracted_data/" + file; }

// Loads every sample table; false when one fails. The files are read again only after some other load
// (other suites of the program put their own rules, names and cards in place) or when a test cleared
// g_sampleLoaded.
inline bool LoadSampleData() {
    static uint64_t loadedAt = 0;
    if (!g_sampleLoaded) loadedAt = 0;
    return SimTest::LoadUnlessCurrent(loadedAt, [] {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Core::Tables::LoadFolder(SampleData("")).all;
        g_sampleLoaded = ok;
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return ok;
    });
}

// Opens every age's buildings and units to the player while the world stays in its age: the sample rules
// gate them by age, and a test about something else wants them at hand.
inline void OpenEveryAge(ECS::Registry& r, uint8_t player) {
    const ECS::Data& data = ECS::Data::Of(r);
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    if (!p) return;
    const int32_t civ = p->civilisation;
    for (int32_t t = 0; t < static_cast<int32_t>(data.rules->techs.size()); ++t) {
        const Core::Rules::TechRules* tech = data.Tech(t);
        if (!tech || tech->location >= 0 || (tech->civ >= 0 && tech->civ != civ)) continue;
        const Core::Rules::Effect* e = data.Effect(tech->effect);
        if (!e || e->commands.empty() ||
            !std::all_of(e->commands.begin(), e->commands.end(),
                         [](const Core::Rules::EffectCommand& c) { return c.type == 2 && c.b != 0; }))
            continue;
        ECS::Effects::Apply(r, player, tech->effect);
    }
}

inline Vector2D At(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

class World : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(LoadSampleData());
        Fresh();
    }
    // An empty world on a flat grass map, started through the tests' one door (Start::ForTest).
    void Fresh() {
        {
            ECS::Simulation fresh;  // a case table sets the world up afresh for every case
            r.Swap(fresh.registry);
        }
        setup = Core::GameSetup{};
        setup.map_tiles = 40;
        setup.players[0].present = 1;
        for (int p = 1; p <= 3; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 1;
        }
        ASSERT_TRUE(ECS::Start::ForTest(*sim, setup, SimTest::DataNow()));
        grid.WalkabilityChanged();
        ECS::Score::Setup(r);
        ECS::Diplomacy::Table table;
        for (auto& row : table.stance) row.fill(3);
        for (int p = 0; p < 9; ++p) table.stance[p][p] = 0;
        r.Ctx().Emplace<ECS::Diplomacy::Table>(table);
    }

    // Gives the world other tables; the players keep the rows they were set up with.
    void Use(Core::Tables::Set set) { SimTest::Attach(r, &grid, ECS::Data::Make(std::move(set))); }

    void Ally(uint8_t a, uint8_t b) {
        ECS::Diplomacy::Table& t = *r.Ctx().Find<ECS::Diplomacy::Table>();
        t.stance[a][b] = t.stance[b][a] = 0;
    }
    ECS::Players::Player& P(uint8_t p) { return *ECS::Players::Find(r, p); }
    Fixed32 Slot(uint8_t p, int slot) { return ECS::Players::Resource(P(p), slot); }

    // A unit standing at the point the way the unit factory leaves one: Transform, Identity, Owner,
    // Animation.
    Entity Body(uint8_t owner, Vector2D at, int32_t unit = kArcher) {
        const Entity e = r.Create();
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        r.Emplace<C::Identity>(e, C::Identity{unit});
        r.Emplace<C::Owner>(e, C::Owner{owner});
        r.Emplace<C::Animation>(e, C::Animation{});
        return e;
    }
    const Physics::Tile& Tile(int x, int y) const { return grid.GetTile(x, y); }
    void SetTerrain(int x0, int y0, int x1, int y1, Core::TerrainType t) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) grid.SetTerrain(x, y, t);
    }
    // The entities whose PartOf names the building.
    std::vector<Entity> Pieces(Entity building) {
        std::vector<Entity> out;
        r.View<C::PartOf>().Each([&](Entity e, C::PartOf& p) {
            if (p.whole == building) out.push_back(e);
        });
        return out;
    }

    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = sim->registry;
    Physics::Grid& grid = sim->grid;
    Core::GameSetup& setup = sim->setup;  // the world's own: a test's change reaches the world
};

} // namespace BuildingTest
