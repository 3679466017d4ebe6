// A small world for the motion tests, started through Start::ForTest on a few units' rules built in
// memory: a grass map, players 1 and 2, and units made the way the unit factory makes them (Transform,
// Identity, Owner, Sprite, Animation, Path).
#pragma once

#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace MotionTest {

using Core::Fixed32;
using ECS::Entity;
using ECS::Components::Vector2D;

// The ids index the unit rules table that World builds in memory.
inline constexpr int32_t kWalker = 1;    // speed 1.0, radius 0.2, hand to hand
inline constexpr int32_t kArcher = 2;    // speed 1.0, radius 0.2, shoots
inline constexpr int32_t kPost = 3;      // speed 0
inline constexpr int32_t kShip = 4;      // turns slowly: rotation 0.1 s per step
// This is the size of the rules table and not a unit: ids 1 to 4 get rules and id 0 is left
// without. A new id has to raise it, because the constructor both sizes the table and ends its
// fill loop with it.
inline constexpr int32_t kUnits = 5;

inline Vector2D At(double x, double y) { return {Core::FromDecimal(x), Core::FromDecimal(y)}; }

struct World {
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    // Both references point into the Simulation that sim owns on the heap. Members are initialised
    // in declaration order, so sim has to stay above them.
    ECS::Registry& registry = sim->registry;
    Physics::Grid& grid = sim->grid;

    explicit World(int width = 24, int height = 24) {
        auto rules = std::make_shared<Core::Rules::Tables>();
        rules->units.resize(kUnits);
        for (int32_t u = 1; u < kUnits; ++u) {
            Core::Rules::UnitRules& r = rules->units[static_cast<size_t>(u)];
            r.present = 1;
            r.type = 70;
            r.speed = Fixed32::FromInt(1);
            r.size_x = r.size_y = Core::FromDecimal(0.2);
        }
        rules->units[kArcher].projectile = 9;
        rules->units[kPost].speed = Fixed32{};
        rules->units[kShip].rotation = Core::FromDecimal(0.1);
        rules->civs.resize(1);  // civilisation 0, which both players play
        Core::Tables::Set set;
        set.rules = rules;
        Core::GameSetup setup;
        setup.map_tiles = width;
        setup.starting_resources = 0;
        for (int p : {1, 2}) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 0;
        }
        // The rules have to be complete by now, since the set that shares them is moved into the
        // Data here. The ASSERT macros return from the function and cannot be used in a
        // constructor, so a failed start is reported and construction goes on.
        EXPECT_TRUE(ECS::Start::ForTest(*sim, setup, ECS::Data::Make(std::move(set))));
        // The setup carries a single side length, the width, so a map that is not square is
        // resized after the start. World(24, 24) skips this step, and World(24, 10) resizes the
        // grid to 24 by 10.
        if (height != width) {
            const char* why = nullptr;
            EXPECT_TRUE(grid.Resize(width, height, &why)) << (why ? why : "");
        }
    }
    // Edits the rules in one player's own record, found through the registry's context. The player
    // has to be one the constructor set up, 1 or 2.
    Core::Rules::UnitRules& Rules(int32_t unit, uint8_t player = 1) {
        return registry.Ctx().Find<ECS::Players::Table>()->players[player].units.Edit(static_cast<size_t>(unit));
    }
    // Both vectors of the Transform start at the given position, while Animation and Path keep
    // their default values.
    Entity Spawn(int32_t unit, Vector2D position, uint8_t player = 1) {
        const Entity e = registry.Create();
        registry.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{position, position});
        registry.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{unit});
        registry.Emplace<ECS::Components::Owner>(e, ECS::Components::Owner{player});
        ECS::Components::Sprite sprite;
        sprite.facing = 224;
        sprite.oriented = 1;
        registry.Emplace<ECS::Components::Sprite>(e, sprite);
        registry.Emplace<ECS::Components::Animation>(e);
        registry.Emplace<ECS::Components::Path>(e);
        return e;
    }
    Vector2D Position(Entity e) const { return registry.Get<ECS::Components::Transform>(e).position; }
    ECS::Components::Path& PathOf(Entity e) { return registry.Get<ECS::Components::Path>(e); }
};

} // namespace MotionTest
