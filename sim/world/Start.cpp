#include "sim/world/Start.h"
#include "sim/units/Market.h"

#include "ai/Brains.h"
#include "scenario/file/Model.h"
#include "mapgen/MapGenerator.h"
#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/Random.h"
#include "sim/match/Chat.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/match/Spies.h"
#include "sim/match/Standing.h"
#include "sim/match/Techs.h"
#include "sim/Timeline.h"
#include "sim/match/Victory.h"
#include "sim/world/WorldTypes.h"
#include "sim/combat/Combat.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Walls.h"
#include "sim/sight/Fog.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "sim/map/StandingSpots.h"
#include "sim/sight/Vision.h"
#include "sim/units/Units.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <span>
#include <utility>

namespace ECS {

namespace {

using Components::Vector2D;
using Core::Fixed32;

constexpr int kVillagerSlot = 84;
constexpr int kDefaultVillagers = 3;
constexpr Fixed32 kVillagerReach = Fixed32::FromRaw(0x180000000);   // 1.5 tiles
constexpr Fixed32 kVillagerSpacing = Fixed32::FromRaw(0x8CCCCCCC);  // 0.55 tiles
constexpr int kCastleNearest = 7, kCastleFarthest = 16;

int32_t StartUnitId(const ECS::Data& data, const char* name) { return name ? (*data.art).GetUnitIdByName(name) : -1; }

bool Overlap(const Buildings::Bounds& a, const Buildings::Bounds& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

Vector2D TileAt(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// The first tile of the rings round the start whose ground takes the castle, off the boxes kept free:
// rows top to bottom, the whole first and last row, only the two ends of the rows between.
bool CastleTile(const Physics::Grid& grid, int32_t castle, int sx, int sy, const std::vector<Buildings::Bounds>& keepOff,
                int& outX, int& outY) {
    auto clear = [&](int x, int y) {
        const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(grid), TileAt(x, y), castle);
        for (const Buildings::Bounds& other : keepOff)
            if (Overlap(box, other)) return false;
        return true;
    };
    for (int r = kCastleNearest; r <= kCastleFarthest; ++r)
        for (int y = sy - r; y <= sy + r; ++y) {
            const bool edgeRow = y == sy - r || y == sy + r;
            for (int x = sx - r; x <= sx + r; x += edgeRow ? 1 : 2 * r)
                if (Buildings::CanPlace(grid, castle, x, y) && clear(x, y)) {
                    outX = x;
                    outY = y;
                    return true;
                }
        }
    return false;
}

// Seat players in slot order, the present slots 1 to 8.
std::vector<uint8_t> Seats(const Core::GameSetup& setup) {
    std::vector<uint8_t> seats;
    for (uint8_t p = 1; p < Core::kMaxPlayers; ++p)
        if (setup.players[p].present) seats.push_back(p);
    return seats;
}

// The generators' settings for the setup: its size and its present seats, the rest at their defaults.
Core::MapGenConfig MapConfig(const Core::GameSetup& setup) {
    Core::MapGenConfig config;
    config.width = setup.map_tiles;
    config.height = setup.map_tiles;
    for (uint8_t p = 1; p <= 8; ++p) {
        const Core::PlayerSetup& slot = setup.players[p];
        if (!slot.present) continue;
        config.players.push_back(p);
        config.teams.push_back(slot.team);
    }
    config.playerCount = static_cast<int32_t>(config.players.size());
    return config;
}

void DropCommands(Core::CommandQueue& queue) {
    Core::CommandQueue dropped;
    queue.MoveAllTo(dropped);
}

} // namespace

namespace Start {

void SpawnStartingUnits(Registry& registry, Physics::Grid& grid, const Core::GameSetup& setup, uint8_t player,
                        int startX, int startY, const std::vector<std::pair<int, int>>& others) {
    const int32_t centreUnit = StartUnitId(ECS::Data::Of(registry), setup.town_centre_unit);
    const Entity centre = Buildings::Place(registry, grid, centreUnit, player, startX, startY, true);
    if (centre == kNull) {
        std::fprintf(stderr, "[Simulation] Player %d's town centre cannot stand at (%d, %d); the player starts with nothing.\n",
                     int{player}, startX, startY);
        return;
    }
    const Vector2D centrePos = registry.Get<Components::Transform>(centre).position;

    int count = kDefaultVillagers;
    if (const Players::Player* record = Players::Find(registry, player))
        count = static_cast<int>(Players::Resource(*record, kVillagerSlot).raw >> 32);

    const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(registry), centrePos, centreUnit);
    const int32_t male = StartUnitId(ECS::Data::Of(registry), "VMBAS"), female = StartUnitId(ECS::Data::Of(registry), "VFBAS");
    std::vector<Vector2D> given;
    for (int i = 0; i < count; ++i) {
        Pathfinding::ApproachRequest request;
        request.min = {box.minX, box.minY};
        request.max = {box.maxX, box.maxY};
        request.from = {Fixed32::FromInt(startX + 8 * kStartBearingX[i % 4] + i),
                        Fixed32::FromInt(startY + 8 * kStartBearingY[i % 4])};
        request.reach = kVillagerReach;
        request.spacing = kVillagerSpacing;
        request.taken = given.empty() ? nullptr : given.data();
        request.takenCount = given.size();
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        if (!spot.found) continue;
        given.push_back(spot.spot);
        Units::Spawn(registry, i % 2 == 0 ? male : female, player, spot.spot);
    }

    Vector2D door{};
    if (setup.scout_unit && *setup.scout_unit && Buildings::Doorstep(registry, grid, centre, door, 0))
        Units::Spawn(registry, StartUnitId(ECS::Data::Of(registry), setup.scout_unit), player, door);

    if (!setup.regicide) return;
    const int32_t castle = StartUnitId(ECS::Data::Of(registry), setup.castle_unit);
    // The other seats' town centres may not stand yet; their ground is theirs all the same.
    std::vector<Buildings::Bounds> keepOff;
    for (const auto& [x, y] : others) keepOff.push_back(Buildings::FootprintBounds(ECS::Data::Of(registry), TileAt(x, y), centreUnit));
    int cx = 0, cy = 0;
    if (castle >= 0 && CastleTile(grid, castle, startX, startY, keepOff, cx, cy))
        Buildings::Place(registry, grid, castle, player, cx, cy, true);
    if (Buildings::Doorstep(registry, grid, centre, door, 0))
        Units::Spawn(registry, StartUnitId(ECS::Data::Of(registry), setup.king_unit), player, door);
}

std::vector<const char*> MissingContext(const Registry& registry) {
    const std::span<const uint32_t> held = registry.Ctx().Types();
    std::vector<const char*> missing;
    for (const WorldTypes::ContextEntry& e : WorldTypes::ContextEntries())
        if (e.made == WorldTypes::Made::AtStart && std::find(held.begin(), held.end(), e.type) == held.end())
            missing.push_back(e.name);
    return missing;
}

bool ForTest(Simulation& world, const Core::GameSetup& setup, std::shared_ptr<const Data> data) {
    world.TakeSetup(setup, std::move(data));
    const char* why = nullptr;
    if (!world.grid.Resize(world.setup.map_tiles, world.setup.map_tiles, &why)) {
        std::fprintf(stderr, "[Simulation] A map of %d tiles a side cannot be made (%s).\n", world.setup.map_tiles,
                     why ? why : "no reason");
        return false;
    }
    Players::Setup(world.registry, world.setup);
    Events::Setup(world.registry);
    Diplomacy::Setup(world.registry, world.setup);
    return true;
}

} // namespace Start

bool Simulation::BeginStart(const Core::GameSetup& given, std::shared_ptr<const Data> tables) {
    TakeSetup(given, std::move(tables));
    // A scenario keeps the colours its setup carries.
    const bool fromScenario = FromScenario();
    if (!fromScenario) Core::SettleColours(setup);

    Registry& r = registry;
    const uint64_t seed = static_cast<uint64_t>(setup.seed);
    if (!r.Ctx().Contains<Core::Random>()) r.Ctx().Emplace<Core::Random>(seed ^ Core::kWorldSeedMix);
    r.Ctx().Emplace<Combat::HuntRandom>(Combat::HuntRandom{seed ^ Core::kHuntSeedMix});

    Players::Setup(r, setup);
    Events::Setup(r);
    Market::Setup(r);
    Diplomacy::Setup(r, setup);
    Chat::Setup(r);
    Flares::Setup(r);
    Fog::Setup(r);
    AI::Setup(r, setup, mapTexts);
    Victory::Setup(r, setup);
    Score::Setup(r);

    for (uint8_t p = 1; p < Core::kMaxPlayers; ++p) {
        const Core::PlayerSetup& slot = setup.players[p];
        if (!slot.present) continue;
        const int32_t age = slot.starting_age >= 0 ? std::min<int32_t>(slot.starting_age, 3) : setup.starting_age;
        Techs::Start(r, p, age, setup.all_techs != 0);
    }
    Spies::Setup(r, setup);
    Diplomacy::ApplyTeamBonuses(r, setup);

    // A command given to the empty world belongs to no game.
    DropCommands(inbox);
    if (takesProcessQueue) DropCommands(Core::CommandQueue::Get());

    // A generated map must hold its seats as well as the grid its tiles.
    const int tiles = setup.map_tiles;
    const char* why = fromScenario ? nullptr : Core::MapGenerator::SeatProblem(MapConfig(setup));
    if (why || !grid.Resize(tiles, tiles, &why)) {
        std::fprintf(stderr, "[Simulation] A map of %d x %d tiles cannot be made (%s); the game is not started.\n",
                     tiles, tiles, why ? why : "no reason");
        return false;
    }
    return true;
}

bool Simulation::FinishStart(std::vector<std::pair<int, int>> startTiles) {
    Registry& r = registry;
    starts = std::move(startTiles);
    Vision::Setup(r, grid.width, grid.height, setup.reveal);
    Walls::SetAllies(r, grid);

    const std::vector<uint8_t> seats = Seats(setup);
    const size_t placed = std::min(seats.size(), starts.size());
    for (size_t k = 0; k < placed; ++k) {
        std::vector<std::pair<int, int>> others(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(placed));
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
        Start::SpawnStartingUnits(r, grid, setup, seats[k], starts[k].first, starts[k].second, others);
    }

    const int32_t centreUnit = StartUnitId(ECS::Data::Of(registry), setup.town_centre_unit);
    for (size_t j = 0; j < placed; ++j) {
        const uint8_t team = setup.players[seats[j]].team;
        if (team == 0) continue;
        const Core::Rules::UnitRules* rules = Players::UnitOf(r, seats[j], centreUnit);
        const int radius = rules ? static_cast<int>(rules->los.raw >> 32) : 0;
        for (size_t k = 0; k < placed; ++k)
            if (k != j && setup.players[seats[k]].team == team)
                Vision::Explore(r, seats[k], starts[j].first, starts[j].second, radius);
    }

    Vision::Update(r);
    Score::Start(r);
    Pathfinding::Prepare(grid);
    Pathfinding::AStar::Ready(grid);
    Navigation::ReadyAhead(r, grid);

    const std::vector<const char*> missing = Start::MissingContext(r);
    for (const char* name : missing)
        std::fprintf(stderr, "[Simulation] The started world has no %s; the game is not started.\n", name);
    if (!missing.empty()) return false;
    std::printf("[Simulation] World initialized.\n");
    return true;
}

bool Simulation::Init(const Core::GameSetup& given, std::shared_ptr<const Data> tables) {
    if (!BeginStart(given, std::move(tables))) return false;
    if (FromScenario()) {
        InitScenario();
        if (const Scenario::File* file = registry.Ctx().Find<Scenario::File>())
            AI::UseScenario(registry, setup, *file, mapTexts);
        Score::Start(registry);
        return true;
    }
    const Core::MapGenConfig config = MapConfig(setup);
    const int32_t textId = (*ECS::Data::Of(registry).art).RmsScriptId(setup.map_script);
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> tiles;
    if (textId > 0 && mapTexts && mapTexts(static_cast<uint32_t>(textId), text)) {
        std::vector<std::string> defines;
        if (grid.width == grid.height)
            if (const Core::MapSize* size = Core::MapSizeOf(grid.width)) defines.emplace_back(size->define);
        tiles = Core::MapGenerator::GenerateFromText(grid, registry, setup.seed, text, mapTexts, setup.map_script,
                                                     defines, config);
    } else {
        std::fprintf(stderr, "[Simulation] Map script \"%s\" unavailable; using the built-in generator.\n",
                     setup.map_script.c_str());
        tiles = Core::MapGenerator::GenerateProcedural(grid, registry, setup.seed, config);
    }
    if (tiles.empty() && config.playerCount > 0) {
        std::fprintf(stderr, "[Simulation] The map could not be made; the game is not started.\n");
        return false;
    }
    if (!Core::MapGenerator::StartsApart(tiles)) {
        std::fprintf(stderr, "[Simulation] The map's starts stand too close for their town centres; the game is not started.\n");
        return false;
    }
    std::vector<std::pair<int, int>> startTiles(tiles.begin(), tiles.end());
    return FinishStart(std::move(startTiles));
}

} // namespace ECS
