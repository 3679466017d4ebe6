/*
 * Gives the checks a world started on the game's data, puts units and buildings down in it, finds
 * ground for them and judges the cliffs. Data names turn into unit ids through the world's tables,
 * so a call that takes a name needs a world whose data is already set. A search yields a tile and
 * a placement then uses it, as RaiseNear does with NearestSpot. Nothing is remembered between
 * calls: changes land in the world or session passed in, and a search or placement that fails says
 * so in its return value.
 */
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "mapgen/Cliffs.h"
#include "net/Session.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/map/Regions.h"
#include "sim/match/Execute.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>

namespace Verify {

bool NotBuilt(const char* name) {
    std::printf("%s=not built\n", name);
    return false;
}

bool StartGame(ECS::Simulation& world, const Core::GameSetup& setup) {
    // The script reader goes in before Init, which starts the world from the setup; installed
    // later it would miss that start.
    UseGameData(world);
    return world.Init(setup);
}

std::vector<uint32_t> Holdings(const ECS::Registry& registry, uint8_t player) {
    std::vector<uint32_t> out;
    for (ECS::Entity e : registry.View<ECS::Components::Identity, ECS::Components::Owner, ECS::Components::Health>())
        if (registry.Get<ECS::Components::Owner>(e).player == player) out.push_back(ECS::RawOf(e));
    // MadeSince searches such a list by halves, so it must leave here in rising order.
    std::sort(out.begin(), out.end());
    return out;
}

bool MadeSince(const ECS::Registry& registry, uint8_t player, const std::vector<uint32_t>& before) {
    // Losses do not count: with 3 and 5 before, holding 5 and 9 now gives true for the 9, while 5
    // alone gives false.
    for (uint32_t id : Holdings(registry, player))
        if (!std::binary_search(before.begin(), before.end(), id)) return true;
    return false;
}

void Nap(long ns) {
    // A signal leaves the unslept rest in left, and the loop goes on with that rest, not the full
    // time. ns must lie in 0 to 999999999; outside it nanosleep fails with EINVAL and the loop
    // ends without a sleep.
    timespec want{0, ns}, left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

int PlayTicks(Net::Session& session, ECS::Simulation& world, std::vector<Core::Command>& orders, int limit) {
    int ran = 0;
    // The limit is tested before NextTick, so the session is not asked for a turn that would then
    // go unplayed.
    while ((limit < 0 || ran < limit) && Net::NextTick(session, orders)) {
        // Handled alone: a turn's orders are carried out before its step, as the world's own step does.
        for (const Core::Command& order : orders) Handle(world, order);
        world.Update(ECS::kStepMs);
        Net::TickDone(session, world.registry);
        ++ran;
    }
    return ran;
}

void UseGameData(ECS::Simulation& world) {
    // The cache is looked up at each call, so the archive's state counts when a script is asked
    // for, not when the reader is set. A closed archive gives false and is not read.
    world.mapTexts = [](uint32_t id, std::string& text) {
        const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        return cache.game_data_open && HAL::DrsReadText(cache.game_data, id, text);
    };
}

int32_t UnitId(const ECS::Simulation& world, std::string_view name) {
    return world.data->art->GetUnitIdByName(std::string(name));
}

Made SpawnNamed(ECS::Simulation& world, std::string_view name, uint8_t player, Vector2D at, const char* none) {
    const int32_t unit = UnitId(world, name);
    if (unit < 0) return {ECS::kNull, none};
    const ECS::Entity e = ECS::Units::Spawn(world.registry, unit, player, at);
    if (!world.registry.Valid(e)) return {ECS::kNull, none};
    return {e, nullptr};
}

Made PlaceNamed(ECS::Simulation& world, std::string_view name, uint8_t player, int x, int y, bool complete,
                const char* none) {
    const int32_t unit = UnitId(world, name);
    if (unit < 0) return {ECS::kNull, none};
    const ECS::Entity e = ECS::Buildings::Place(world.registry, world.grid, unit, player, x, y, complete);
    if (!world.registry.Valid(e)) return {ECS::kNull, none};
    return {e, nullptr};
}

bool LandBlock(const Physics::Grid& grid, int cx, int cy, int halfX, int halfY) {
    for (int ty = cy - halfY; ty <= cy + halfY; ++ty)
        for (int tx = cx - halfX; tx <= cx + halfX; ++tx)
            if (!grid.OnMap(tx, ty) || !grid.GetTile(tx, ty).landPassable) return false;
    return true;
}

bool OpenBlock(const Physics::Grid& grid, int w, int h, int byFrom, int byTo, int bxFrom, int bxTo, int& bx, int& by) {
    auto open = [&](int x0, int y0) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (!grid.OnMap(x, y) || !grid.GetTile(x, y).landPassable) return false;
        return true;
    };
    // The ranges bound the top-left tile alone: with w 3 and h 2, a corner at (10, 20) tests
    // columns 10 to 12 and rows 20 to 21, even past bxTo or byTo.
    for (int y = byFrom; y <= byTo; ++y)
        for (int x = bxFrom; x <= bxTo; ++x)
            if (open(x, y)) {
                bx = x;
                by = y;
                return true;
            }
    return false;
}

namespace Shore {

int Sea(const ECS::Simulation& world) {
    const Core::Rules::UnitRules* galley = world.data->Unit(UnitId(world, "SGALY"));
    if (!galley) return 0;
    const int32_t restriction = galley->terrain_restriction;
    if (restriction < 0) return 0;
    const std::vector<int8_t>& layers = world.grid.restrictionLayers;
    // With layers 0, -1, 2, restriction 2 gives 2, while 1 (a negative entry) and 3 (past the end)
    // give 0. A caller cannot tell layer 0 from no layer.
    if (static_cast<size_t>(restriction) >= layers.size()) return 0;
    const int8_t layer = layers[static_cast<size_t>(restriction)];
    return layer < 0 ? 0 : layer;
}

Core::Fixed32 Apart(Vector2D a, Vector2D b) {
    // Coordinates far apart overflow a 64-bit difference: take it at 128 bits too.
    const __int128 dx = static_cast<__int128>(a.x.raw) - b.x.raw;
    const __int128 dy = static_cast<__int128>(a.y.raw) - b.y.raw;
    // Raw values carry 32 fraction bits and their product 64, so each square is shifted back by
    // 32: offsets of 3 and 4 tiles give 9 + 16 = 25, root 5. An offset under 65536 raw squares to
    // less than one unit and counts as 0.
    const __int128 s = ((dy * dy) >> 32) + ((dx * dx) >> 32);
    if (s <= 0) return Core::Fixed32{0};
    const int64_t raw = s > INT64_MAX ? INT64_MAX : static_cast<int64_t>(s);
    return Core::FixedMath::Sqrt(Core::Fixed32{raw});
}

ECS::Entity NearestOfClass(const ECS::Simulation& world, ECS::Entity unit, int32_t unitClass, Vector2D point) {
    const ECS::Registry& r = world.registry;
    const int region = ECS::Navigation::RegionOf(r, world.grid, unit);
    if (region < 0) return ECS::kNull;
    const uint8_t layer = static_cast<uint8_t>(ECS::Navigation::LayerOf(r, world.grid, unit));
    // Starts above the largest distance Apart returns, about 46341 tiles at its cap, so the first
    // entity in reach is taken.
    Core::Fixed32 best{0x10000000000000};
    ECS::Entity found = ECS::kNull;
    for (ECS::Entity e : r.View<ECS::Components::Identity, ECS::Components::Transform>()) {
        const Core::Rules::UnitRules* rules = world.data->Unit(r.Get<ECS::Components::Identity>(e).unit);
        if (!rules || rules->unit_class != unitClass) continue;
        const Vector2D at = r.Get<ECS::Components::Transform>(e).position;
        // Reach is judged before distance, so a nearer entity out of reach cannot hide a farther
        // one within it.
        if (!Pathfinding::Approachable(world.grid, region, ECS::Components::TileOf(at.x),
                                       ECS::Components::TileOf(at.y), layer))
            continue;
        const Core::Fixed32 d = Apart(at, point);
        if (d < best) {
            best = d;
            found = e;
        }
    }
    return found;
}

bool NearestSpot(const Physics::Grid& grid, int32_t unit, int x, int y, int radius, int& outX, int& outY) {
    // Nearest means by ring, not by straight line: a corner of ring 3, about 4.2 tiles off, comes
    // before a side tile of ring 4 only 4 tiles off.
    return RingSpot([&](int c, int r) { return ECS::Buildings::CanPlace(grid, unit, c, r); }, x, y, 0, radius, outX, outY);
}

ECS::Entity RaiseNear(ECS::Simulation& world, uint8_t player, int32_t unit, int x, int y, int radius) {
    int tx = 0, ty = 0;
    if (!NearestSpot(world.grid, unit, x, y, radius, tx, ty)) return ECS::kNull;
    return ECS::Buildings::Place(world.registry, world.grid, unit, player, tx, ty, true);
}

} // namespace Shore

const char* CliffsJoin(const ECS::Simulation& world) {
    const int H = world.grid.height;
    const Core::Fixed32 half{int64_t{1} << 31};
    const Core::Fixed32 A = Core::Fixed32::FromInt(2 * H - 13) * half;
    const Core::Fixed32 B = Core::Fixed32::FromInt(2 * H - 11) * half;
    if (A - B != Core::Fixed32::FromInt(-1) || 2 * H - (B + B).Whole() != 11)
        return "cliffs are laid out in a frame other than the dat's";

    using Piece = Core::Cliffs::Piece;
    std::map<std::pair<int64_t, int64_t>, const Piece*> cells;
    const ECS::Registry& r = world.registry;
    for (ECS::Entity e : r.View<ECS::Components::Identity, ECS::Components::Transform, ECS::Components::Sprite>()) {
        const int32_t unit = r.Get<ECS::Components::Identity>(e).unit;
        const Core::Rules::UnitRules* rules = world.data->Unit(unit);
        if (!rules || rules->unit_class != 34) continue;
        const int32_t frame = r.Get<ECS::Components::Sprite>(e).fixedFrame;
        const Piece* piece = nullptr;
        for (const Piece& p : Core::Cliffs::kPieces)
            if ((p.unit == unit && p.frame == frame) || (p.secondUnit == unit && p.secondFrame == frame)) {
                piece = &p;
                break;
            }
        if (!piece) return "a cliff piece is none of the original's";
        const Vector2D at = r.Get<ECS::Components::Transform>(e).position;
        // floor(2 x) is the raw value shifted by 31, an arithmetic shift that floors negatives too.
        const int64_t cx = (at.x.raw >> 31) + 1;
        // Cells are 6 half tiles wide, and rows count down as y grows. With H 120, a piece at
        // (10.5, 100.5) has cx 22 and cy 38: column 3, row 6, offsets 4 and 2. Negatives are
        // refused below because division would fold them into cell 0.
        const int64_t cy = 2 * int64_t{H} - (at.y.raw >> 31) - 1;
        if (cx < 0 || cy < 0 || cy % 6 != piece->rowOffset || cx % 6 != piece->columnOffset)
            return "a cliff piece stands off its place in its cell";
        if (!cells.emplace(std::make_pair(cy / 6, cx / 6), piece).second) return "two cliff pieces share a cell";
    }
    constexpr int kDx[4] = {1, 0, -1, 0};
    constexpr int kDy[4] = {0, 1, 0, -1};
    for (const auto& [cell, piece] : cells)
        for (int d = 0; d < 4; ++d) {
            // Sides run next row, next column, previous row, previous column, so d + 2 is the
            // facing side: code 2 on side 1 of cell (4, 7) needs code 2 on side 3 of cell (4, 8).
            // Code 0 asks for no neighbour.
            const int8_t code = piece->key[static_cast<size_t>(d)];
            if (code == 0) continue;
            const auto next = cells.find({cell.first + kDx[d], cell.second + kDy[d]});
            if (next == cells.end() || next->second->key[static_cast<size_t>((d + 2) % 4)] != code)
                return "a cliff's pieces do not join";
        }
    return nullptr;
}

} // namespace Verify
