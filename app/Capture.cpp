/*
 * Stages a scene in a running world from the launch options. ApplyCaptureFlags runs the steps in a
 * fixed order, and they share one view tile: each step places things relative to it, and the
 * walls, the selection and the battle also move it for the steps that follow. Buildings, units,
 * hit points and selection flags are written straight into the world, while training, garrisoning
 * and the rally point go through the command queue as commands of the local player. A unit name
 * that resolves to a negative id makes its step do nothing.
 */
#include "app/Capture.h"

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Walls.h"
#include "sim/units/Selection.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace App {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

// The command line stages a scene; it must not fill the registry or the queue. Four columns of this
// many units stay far below the registry's million entities.
constexpr int32_t kMostBattle = 1000;
constexpr int32_t kMostTrained = 1000;

// The art names of the world's own data come first; the global configuration answers only when the
// world carries none. Callers take a negative id as unknown.
int32_t UnitId(const ECS::Simulation& world, const std::string& name) {
    if (world.data && world.data->art) return world.data->art->GetUnitIdByName(name);
    return Core::ConfigManager::Get().GetUnitIdByName(name);
}

// "NAME" or "NAME@P": the name, and the player (the local one without an at sign). False, said in one
// line, for a player number outside 0..8: the step is left out rather than reach past the player tables.
bool Named(std::string_view option, const std::string& value, std::string& name, uint8_t& player) {
    // Without an at sign `at` is npos, and substr(0, npos) keeps the whole text as the name.
    const size_t at = value.find('@');
    name = value.substr(0, at);
    player = Core::g_local;
    if (at == std::string::npos) return true;
    bool over = false;
    // "SPRMN@9" is refused here, as 9 is above 8. Name and player have been written by then, so
    // callers must go by the return value.
    const int32_t p = ReadInt(std::string_view(value).substr(at + 1), -1, &over);
    if (over || p < 0 || p > 8) {
        std::cerr << "[App] " << option << " " << value << ": the player is not 0 to 8; left out\n";
        return false;
    }
    player = static_cast<uint8_t>(p);
    return true;
}

C::Vector2D Tile(int64_t x, int64_t y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// Squared distance in raw units; exact, so a tie is a true tie on every build.
__int128 Distance2(const C::Vector2D& p, int32_t x, int32_t y) {
    // One tile is 2^32 raw units, so even a one-tile distance squares to 2^64, too much for 64
    // bits. Widening before the subtraction keeps the difference exact too.
    const __int128 dx = static_cast<__int128>(p.x.raw) - Fixed32::FromInt(x).raw;
    const __int128 dy = static_cast<__int128>(p.y.raw) - Fixed32::FromInt(y).raw;
    return dx * dx + dy * dy;
}

// Searches square rings outward from the view tile, 5 to 19 tiles away, and builds on the first
// tile that fits. Ring 5 starts at (vx - 5, vy - 5) and runs row by row. If no tile fits up to
// ring 19, nothing is built and nothing is said.
void Place(ECS::Simulation& world, const Launch& launch, int32_t vx, int32_t vy) {
    std::string name;
    uint8_t player = 0;
    if (!Named("--place", launch.place, name, player)) return;
    const int32_t unit = UnitId(world, name);
    if (unit < 0) return;
    for (int r = 5; r <= 19; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                // Only the border of the square belongs to ring r; its inside was tried by the
                // smaller rings or lies closer than 5.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                if (!ECS::Buildings::CanPlace(world.grid, unit, vx + dx, vy + dy)) continue;
                ECS::Buildings::Place(world.registry, world.grid, unit, player, vx + dx, vy + dy, true);
                return;
            }
}

void Spawn(ECS::Simulation& world, const Launch& launch, int32_t vx, int32_t vy) {
    for (size_t k = 0; k < launch.spawns.size(); ++k) {
        std::string name;
        uint8_t player = 0;
        if (!Named("--spawn", launch.spawns[k], name, player)) continue;
        const int32_t unit = UnitId(world, name);
        if (unit < 0) continue;
        // The offset follows the option's index, not the number spawned: the third option stands
        // at (vx + 8, vy + 4) even if the second was refused, which leaves a gap.
        ECS::Units::Spawn(world.registry, unit, player, Tile(int64_t{vx} + 4 + 2 * static_cast<int64_t>(k), int64_t{vy} + 4));
    }
}

// Builds the line tile by tile for the local player. A tile that does not fit is skipped and the
// rest still go up, so the line may have holes.
void WallLine(ECS::Simulation& world, const char* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t unit = UnitId(world, name);
    if (unit < 0) return;
    for (const auto& [x, y] : ECS::Walls::Line(x0, y0, x1, y1))
        if (ECS::Buildings::CanPlace(world.grid, unit, x, y))
            ECS::Buildings::Place(world.registry, world.grid, unit, Core::g_local, x, y, true);
}

// All coordinates count from the view tile as it was on entry, so the shift has to stay at the
// end. The second wall type forms the corner: a row at vy + 7 and a column at vx + 13, with vx + 7
// left out of the row for the tower.
void Walls(ECS::Simulation& world, int32_t& vx, int32_t& vy) {
    const uint8_t me = Core::g_local;
    WallLine(world, "WALL", vx + 6, vy - 4, vx + 6, vy + 2);
    WallLine(world, "WALL", vx + 6, vy + 2, vx + 11, vy + 2);
    WallLine(world, "WALL", vx + 8, vy - 6, vx + 12, vy - 2);
    WallLine(world, "WALL2", vx - 4, vy + 7, vx + 6, vy + 7);
    WallLine(world, "WALL2", vx + 13, vy - 4, vx + 13, vy + 6);
    const int32_t tower = UnitId(world, "WCTW");
    if (tower >= 0 && ECS::Buildings::CanPlace(world.grid, tower, vx + 7, vy + 7))
        ECS::Buildings::Place(world.registry, world.grid, tower, me, vx + 7, vy + 7, true);
    WallLine(world, "WALL2", vx + 8, vy + 7, vx + 12, vy + 7);
    const int32_t gate = UnitId(world, "GTAX2");
    if (gate >= 0) {
        // Both gate tiles lie on wall lines built above, the first in the row and the second in
        // the column, so the gates must come after the walls.
        const std::pair<int32_t, int32_t> gates[] = {{vx + 1, vy + 7}, {vx + 13, vy + 1}};
        for (const auto& [x, y] : gates) {
            const int32_t fits = ECS::Walls::GateFor(world.registry, me, gate, x, y);
            if (!ECS::Walls::CanPlaceGate(world.registry, world.grid, me, fits, x, y)) continue;
            // Clearing waits until the gate is known to fit; a refused gate leaves its stretch of
            // wall standing.
            ECS::Walls::ClearForGate(world.registry, world.grid, me, fits, x, y);
            ECS::Buildings::Place(world.registry, world.grid, fits, me, x, y, true);
        }
    }
    vx += 6;
    vy += 3;
}

// Orders the first unit, by rising id, that the local player has enabled, that trains at `type`
// and that has a button. Only that one kind is ordered, `train` times, one command each.
void Train(ECS::Simulation& world, const Launch& launch, ECS::Entity selected, int32_t type) {
    if (launch.train < 1 || !world.data || !world.data->rules) return;
    const size_t count = world.data->rules->units.size();
    for (size_t id = 0; id < count; ++id) {
        const int32_t unit = static_cast<int32_t>(id);
        const Core::Rules::UnitRules* u = ECS::Players::UnitOf(world.registry, Core::g_local, unit);
        if (!u || !u->enabled || u->train_loc != type || u->button <= 0) continue;
        int32_t n = launch.train;
        if (n > kMostTrained) {
            std::cerr << "[App] --train " << n << ": " << kMostTrained << " at most\n";
            n = kMostTrained;
        }
        for (int32_t i = 0; i < n; ++i)
            Core::CommandQueue::Get().PushCommand(
                Core::TrainCommand{ECS::RawOf(selected), unit, Core::g_local, {}});
        return;
    }
}

void Hurt(ECS::Simulation& world, const Launch& launch, ECS::Entity selected) {
    if (launch.hurt <= 0) return;
    C::Health* health = world.registry.TryGet<C::Health>(selected);
    if (!health) return;
    // A percentage of the maximum, not of the current hit points: 30 off a maximum of 50 leaves 70
    // * 50 / 100 = 35. With 100 or more the result is zero or below and is raised to 1, so the
    // unit survives.
    const int64_t left = (100 - int64_t{launch.hurt}) * health->maximum / 100;
    health->hitPoints = left < 1 ? 1 : static_cast<int32_t>(left);
}

void Garrison(ECS::Simulation& world, const Launch& launch, ECS::Entity selected) {
    if (launch.garrison <= 0) return;
    int32_t pushed = 0;
    world.registry.View<C::Worker, C::Owner>().Each([&](ECS::Entity e, const C::Worker&, const C::Owner& owner) {
        // Each cannot be left early, so once enough commands are pushed the remaining workers fall
        // through here. With too few workers, fewer commands go out.
        if (pushed >= launch.garrison || owner.player != Core::g_local) return;
        Core::CommandQueue::Get().PushCommand(
            Core::GarrisonCommand{ECS::RawOf(e), ECS::RawOf(selected), Core::g_local});
        ++pushed;
    });
}

// Looks for the unit of this type nearest the view tile, whoever owns it. The first pass takes
// selectable units, and only a find there is selected and given the train, hurt, garrison and
// rally options. The second pass takes anything with a position and merely moves the view to it.
void Select(ECS::Simulation& world, const Launch& launch, int32_t& vx, int32_t& vy) {
    const int32_t type = UnitId(world, launch.select);
    ECS::Entity best = ECS::kNull;
    __int128 nearest = 0;
    const auto consider = [&](ECS::Entity e, const C::Identity& id, const C::Transform& t) {
        if (id.unit != type) return;
        const __int128 d = Distance2(t.position, vx, vy);
        // On equal distance the one met first stays.
        if (best != ECS::kNull && !(d < nearest)) return;
        best = e;
        nearest = d;
    };
    if (type >= 0)
        world.registry.View<C::Selectable, C::Identity, C::Transform>().Each(
            [&](ECS::Entity e, const C::Selectable&, const C::Identity& id, const C::Transform& t) { consider(e, id, t); });
    if (best != ECS::kNull) {
        world.registry.Get<C::Selectable>(best).selected = 1;
        const C::Vector2D at = world.registry.Get<C::Transform>(best).position;
        vx = static_cast<int32_t>(at.x.Whole());
        vy = static_cast<int32_t>(at.y.Whole());
        Train(world, launch, best, type);
        Hurt(world, launch, best);
        Garrison(world, launch, best);
        if (launch.rally)
            Core::CommandQueue::Get().PushCommand(Core::RallyCommand{
                ECS::RawOf(best), at.x + Fixed32::FromInt(4), at.y - Fixed32::FromInt(2), Core::kNoEntity, Core::g_local});
        return;
    }
    if (type >= 0)
        world.registry.View<C::Identity, C::Transform>().Each(
            [&](ECS::Entity e, const C::Identity& id, const C::Transform& t) { consider(e, id, t); });
    if (best != ECS::kNull) {
        const C::Vector2D at = world.registry.Get<C::Transform>(best).position;
        vx = static_cast<int32_t>(at.x.Whole());
        vy = static_cast<int32_t>(at.y.Whole());
        return;
    }
    // A negative number in the message means the name is unknown; otherwise no such unit is on the
    // map.
    std::cerr << "[App] --select: no " << launch.select << " (" << type << ") on the map\n";
}

void Battle(ECS::Simulation& world, const Launch& launch, int32_t& vx, int32_t& vy) {
    if (launch.battle <= 0) return;
    int32_t n = launch.battle;
    if (n > kMostBattle) {
        std::cerr << "[App] --battle " << n << ": " << kMostBattle << " a column at most\n";
        n = kMostBattle;
    }
    const int32_t spearman = UnitId(world, "SPRMN"), archer = UnitId(world, "ARCHR");
    // Spearmen face each other at vx + 7 and vx + 10, with each side's archers two tiles behind,
    // at vx + 5 and vx + 12.
    const struct { uint8_t player; int32_t spear_x, archer_x; } sides[] = {{1, 7, 5}, {2, 10, 12}};
    for (const auto& side : sides)
        for (int32_t i = 0; i < n; ++i) {
            // 0.7 tiles apart, floored once per unit so the columns do not drift.
            const Fixed32 y = Fixed32::FromRaw(Fixed32::FromInt(int64_t{vy} + 5).raw +
                                               static_cast<int64_t>((static_cast<__int128>(7) * i << 32) / 10));
            if (spearman >= 0)
                ECS::Units::Spawn(world.registry, spearman, side.player, {Fixed32::FromInt(int64_t{vx} + side.spear_x), y});
            if (archer >= 0)
                ECS::Units::Spawn(world.registry, archer, side.player, {Fixed32::FromInt(int64_t{vx} + side.archer_x), y});
        }
    vx += 8;
    vy += 6;
}

// Adds to the selection without clearing what is already selected, and takes the local player's
// units only.
void SelectAll(ECS::Simulation& world, const Launch& launch) {
    const int32_t type = UnitId(world, launch.select_all);
    if (type < 0) return;
    world.registry.View<C::Selectable, C::Identity, C::Owner>().Each(
        [&](ECS::Entity, C::Selectable& s, const C::Identity& id, const C::Owner& owner) {
            if (id.unit == type && owner.player == Core::g_local) s.selected = 1;
        });
}

} // namespace

void ApplyCaptureFlags(ECS::Simulation& world, const Launch& launch, int32_t& view_x, int32_t& view_y) {
    if (!launch.place.empty()) Place(world, launch, view_x, view_y);
    Spawn(world, launch, view_x, view_y);
    if (launch.walls) Walls(world, view_x, view_y);
    if (!launch.select.empty()) Select(world, launch, view_x, view_y);
    Battle(world, launch, view_x, view_y);
    // Runs after the battle, so that its units are already spawned when the selection is made.
    if (!launch.select_all.empty()) SelectAll(world, launch);
    // Both coordinates must be given. This replaces the final view only; everything above was
    // staged around the earlier tile.
    if (launch.look_x >= 0 && launch.look_y >= 0) {
        view_x = launch.look_x;
        view_y = launch.look_y;
    }
    if (launch.build_page != 0) Rendering::UIRenderer::OpenBuildMenu(world, launch.build_page);
}

} // namespace App
