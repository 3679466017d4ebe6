// A world for the tests of units and orders: the sample rules, unit names, graphics and interface cards,
// players 1 and 2 (enemies) with nature, the notice log, the cheat toggles and a grass map; units are
// made by Units::Spawn, as the game makes them. Image() hashes what the orders may change, far beyond the
// world digest, so a refused command can be told from one that changed a path, a stance or a queue.
#pragma once

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/world/Digest.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Relics.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Packing.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Duties.h"
#include "sim/units/Orders.h"
#include "sim/units/Trade.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"
#include "sim/match/Execute.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace UnitsTest {

using Core::Fixed32;
using ECS::Entity;
using ECS::Components::Vector2D;

// Sample unit ids.
inline constexpr int32_t kVillager = 83, kVillagerF = 800, kFishingShip = 13, kSpearman = 74, kBarracks = 12;
inline constexpr int32_t kKnight = 38, kCavalry = 283, kBombard = 36, kMonk = 125, kWolf = 829, kDeer = 827;
inline constexpr int32_t kTree = 833, kGoldMine = 831, kStoneMine = 832, kBush = 830, kSheep = 826, kFish = 835;
inline constexpr int32_t kFarm = 50, kRelic = 837, kLumberjack = 811, kForager = 805, kArcher = 4;

inline Vector2D At(int64_t x, int64_t y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// Asked for by every test: other tests of the executable may have put their own tables in place (the
// files are read again only after such a load).
inline void LoadSampleTables() {
    static uint64_t loadedAt = 0;
    std::string why;
    const bool ok = SimTest::LoadUnlessCurrent(loadedAt, [&why] {
        const std::string dir = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
        testing::internal::CaptureStdout();
        const bool rules = Core::Rules::Load(dir + "rules.json", &why);
        const bool names = rules && Core::ConfigManager::Get().LoadExtractedData(dir + "units.json", dir + "graphics.json", &why);
        const bool cards = names && Core::ConfigManager::Get().LoadInterfaceData(dir + "interface.json", &why);
        testing::internal::GetCapturedStdout();
        return rules && names && cards;
    });
    ASSERT_TRUE(ok) << why;
}

struct World {
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = sim->registry;
    Physics::Grid& grid = sim->grid;

    explicit World(int size = 48) : World(SimTest::DataNow(), size) {}
    // A world on the given tables.
    explicit World(std::shared_ptr<const ECS::Data> data, int size = 48) {
        Core::GameSetup setup;
        setup.map_tiles = size;
        for (int p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        EXPECT_TRUE(ECS::Start::ForTest(*sim, setup, std::move(data)));
        ECS::Cheats::TogglesOf(r);
    }

    // Gives the world the process-wide tables as they stand now (a test loaded one after the world was
    // made); the players keep the rows they were set up with.
    void Retable() {
        sim->data = SimTest::DataNow();
        SimTest::Attach(r, &grid, sim->data);
    }

    Entity Spawn(int32_t unit, uint8_t player, int64_t x = 10, int64_t y = 10) {
        const Entity e = ECS::Units::Spawn(r, unit, player, At(x, y));
        EXPECT_NE(e, ECS::kNull) << "unit " << unit;
        return e;
    }
    Entity Spawn(int32_t unit, uint8_t player, Vector2D at) {
        const Entity e = ECS::Units::Spawn(r, unit, player, at);
        EXPECT_NE(e, ECS::kNull) << "unit " << unit;
        return e;
    }
    // A finished building (as placement will leave it): Identity, Owner, Transform, Health, Building.
    Entity Building(int32_t unit, uint8_t player, int64_t x = 30, int64_t y = 30) {
        const Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{unit});
        r.Emplace<ECS::Components::Owner>(e, ECS::Components::Owner{player});
        r.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{At(x, y), At(x, y)});
        r.Emplace<ECS::Components::Health>(e, ECS::Components::Health{1000, 1000, Fixed32{}});
        ECS::Components::Building b;
        b.complete = 1;
        b.progress = Fixed32::FromInt(1);
        r.Emplace<ECS::Components::Building>(e, b);
        return e;
    }
    // A map object holding a resource, owned by nature.
    Entity Resource(int32_t unit, uint8_t kind, int64_t x = 20, int64_t y = 20) {
        const Entity e = Spawn(unit, 0, x, y);
        r.Emplace<ECS::Components::Resource>(e, ECS::Components::Resource{.kind = kind, .amount = 100});
        return e;
    }
    void CommandNature(uint8_t player, bool on) {
        uint16_t& mask = ECS::Cheats::TogglesOf(r).commandNature;
        mask = static_cast<uint16_t>(on ? (mask | (1u << player)) : (mask & ~(1u << player)));
    }
    // Takes the unit off the map into the holder, as a garrison leaves it.
    void PutInside(Entity unit, Entity holder) {
        r.Remove<ECS::Components::Transform>(unit);
        r.Remove<ECS::Components::Path>(unit);
        ECS::Components::Garrisoned inside;
        inside.holder = holder;
        r.Emplace<ECS::Components::Garrisoned>(unit, inside);
        ECS::Components::Garrison* garrison = r.TryGet<ECS::Components::Garrison>(holder);
        if (!garrison) garrison = &r.Emplace<ECS::Components::Garrison>(holder);
        garrison->inside.push_back(unit);
    }
    // A walk under way towards (x, y).
    void GiveWalk(Entity unit, int64_t x, int64_t y) {
        ECS::Components::Path path;
        path.waypoints = {At(x, y)};
        path.destination = At(x, y);
        path.destinationSet = 1;
        r.EmplaceOrReplace<ECS::Components::Path>(unit, path);
    }
    void Run(const Core::Command& command) { ECS::Orders::Execute(r, grid, command); }
    // The step's navigation stage: traffic index rebuilt and shared walks emptied.
    void BeginStep() { ECS::Navigation::Survey(r, grid); }
    Vector2D Position(Entity e) const { return r.Get<ECS::Components::Transform>(e).position; }
    Core::Rules::UnitRules& RulesCopy(int32_t unit, uint8_t player = 1) {
        return r.Ctx().Find<ECS::Players::Table>()->players[player].units.Edit(static_cast<size_t>(unit));
    }

    // The digest, then which entities each storage holds, then the values the orders write.
    uint64_t Image() const {
        uint64_t h = ECS::Digest::Of(r);
        auto mix = [&h](uint64_t v) {
            for (int i = 0; i < 8; ++i) {
                h ^= (v >> (8 * i)) & 0xFF;
                h *= ECS::Digest::kPrime;
            }
        };
        auto fix = [&](Fixed32 f) { mix(static_cast<uint64_t>(f.raw)); };
        auto point = [&](Vector2D v) { fix(v.x); fix(v.y); };
        auto id = [&](Entity e) { mix(ECS::RawOf(e)); };
        r.EachStorage([&](uint32_t, std::string_view name, std::span<const Entity> entities) {
            if (entities.empty()) return;
            for (char c : name) mix(static_cast<uint8_t>(c));
            for (Entity e : entities) id(e);
        });
        using namespace ECS::Components;
        for (Entity e : r.Entities()) {
            id(e);
            if (const Path* p = r.TryGet<Path>(e)) {
                for (Vector2D w : p->waypoints) point(w);
                mix(p->next); point(p->destination); mix(p->destinationSet); fix(p->speedCap); id(p->target); mix(p->sent);
            }
            if (const Combat* c = r.TryGet<Combat>(e)) {
                mix(c->state); mix(c->stance); id(c->target); mix(c->ordered); mix(static_cast<uint32_t>(c->strikeMs)); mix(c->startKept);
            }
            if (const Worker* w = r.TryGet<Worker>(e)) {
                mix(w->working); mix(w->state); mix(w->kind); mix(w->job); id(w->target); id(w->hunted); id(w->site);
                point(w->target_position); mix(w->drop_ordered); fix(w->repair_progress); mix(static_cast<uint32_t>(w->approach_failures));
            }
            if (const Waypoints* q = r.TryGet<Waypoints>(e)) {
                mix(q->count); fix(q->speed_cap);
                for (Vector2D v : q->points) point(v);
            }
            if (const RallyPoint* rally = r.TryGet<RallyPoint>(e)) { point(rally->point); id(rally->target); }
            if (const Interrupted* memo = r.TryGet<Interrupted>(e)) { id(memo->target); id(memo->site); }
            if (const Health* health = r.TryGet<Health>(e)) mix(static_cast<uint32_t>(health->maximum));
        }
        return h;
    }
};

} // namespace UnitsTest
