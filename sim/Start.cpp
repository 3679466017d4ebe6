/*
 * Turns a game setup into a started world. BeginStart fills the registry context with the game's
 * state and sizes the grid, the map generator then yields start tiles, and FinishStart opens
 * vision, spawns the starting units and checks the context. Init runs the whole chain. The halves
 * share the members setup, grid and registry, so FinishStart needs a BeginStart that returned
 * true; a false from any of them means the game is not started.
 */
#include "sim/Start.h"
#include "sim/units/Market.h"

#include "ai/Brains.h"
#include "mapgen/MapGenerator.h"
#include "mapgen/RMSParser.h"
#include "core/ConfigManager.h"
#include "core/Random.h"
#include "sim/Chat.h"
#include "sim/Components.h"
#include "sim/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/Simulation.h"
#include "sim/Spies.h"
#include "sim/Standing.h"
#include "sim/Techs.h"
#include "sim/Timeline.h"
#include "sim/Victory.h"
#include "sim/combat/Combat.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Walls.h"
#include "sim/terrain/Fog.h"
#include "sim/terrain/Grid.h"
#include "sim/terrain/Navigation.h"
#include "sim/terrain/Regions.h"
#include "sim/terrain/RouteSearch.h"
#include "sim/terrain/StandingSpots.h"
#include "sim/terrain/Vision.h"
#include "sim/units/Units.h"

#include <algorithm>
#include <cstdio>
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

int32_t UnitId(const char* name) { return name ? Core::ConfigManager::Get().GetUnitIdByName(name) : -1; }

// The first tile of the rings round the start whose ground takes the castle: rows top to bottom, the
// whole first and last row, only the two ends of the rows between.
bool CastleTile(const Physics::Grid& grid, int32_t castle, int sx, int sy, int& outX, int& outY) {
    for (int r = kCastleNearest; r <= kCastleFarthest; ++r)
        for (int y = sy - r; y <= sy + r; ++y) {
            const bool edgeRow = y == sy - r || y == sy + r;
            // An inner row steps by 2 * r and so meets only its two ends: with r = 7 the first and
            // last rows test 15 tiles each, the 13 rows between them 2 each. r starts at 7, so the
            // step is never 0.
            for (int x = sx - r; x <= sx + r; x += edgeRow ? 1 : 2 * r)
                if (Buildings::CanPlace(grid, castle, x, y)) {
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

void DropCommands(Core::CommandQueue& queue) {
    Core::CommandQueue dropped;
    queue.MoveAllTo(dropped);
}

} // namespace

namespace Start {

// Places the town centre first, as the rest hangs on it: villagers stand round its footprint, and
// the scout and king start at its doorstep. Without a centre the player gets no units here at all.
void SpawnStartingUnits(Registry& registry, Physics::Grid& grid, const Core::GameSetup& setup, uint8_t player,
                        int startX, int startY) {
    const int32_t centreUnit = UnitId(setup.town_centre_unit);
    const Entity centre = Buildings::Place(registry, grid, centreUnit, player, startX, startY, true);
    if (centre == kNull) return;
    const Vector2D centrePos = registry.Get<Components::Transform>(centre).position;

    int count = kDefaultVillagers;
    // The shift keeps the whole part of the slot: 4.5 gives 4. A count of 0 or below spawns no
    // villager.
    if (const Players::Player* record = Players::Find(registry, player))
        count = static_cast<int>(Players::Resource(*record, kVillagerSlot).raw >> 32);

    const Buildings::Bounds box = Buildings::FootprintBounds(centrePos, centreUnit);
    const int32_t male = UnitId("VMBAS"), female = UnitId("VFBAS");
    std::vector<Vector2D> given;
    for (int i = 0; i < count; ++i) {
        Pathfinding::ApproachRequest request;
        request.min = {box.minX, box.minY};
        request.max = {box.maxX, box.maxY};
        // Four bearings take turns, each scaled by 8 from the start tile. Adding i moves villagers
        // of one bearing apart: numbers 0 and 4 ask from points 4 tiles apart in x.
        request.from = {Fixed32::FromInt(startX + 8 * kStartBearingX[i % 4] + i),
                        Fixed32::FromInt(startY + 8 * kStartBearingY[i % 4])};
        request.reach = kVillagerReach;
        request.spacing = kVillagerSpacing;
        // Taken afresh on each pass, since push_back may move the vector's storage and leave an
        // older pointer dangling.
        request.taken = given.empty() ? nullptr : given.data();
        request.takenCount = given.size();
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        // A villager without a spot is dropped, not tried again; male and female alternate by i,
        // so a gap does not shift the order.
        if (!spot.found) continue;
        given.push_back(spot.spot);
        Units::Spawn(registry, i % 2 == 0 ? male : female, player, spot.spot);
    }

    Vector2D door{};
    if (setup.scout_unit && *setup.scout_unit && Buildings::Doorstep(registry, grid, centre, door, 0))
        Units::Spawn(registry, UnitId(setup.scout_unit), player, door);

    if (!setup.regicide) return;
    const int32_t castle = UnitId(setup.castle_unit);
    int cx = 0, cy = 0;
    // The castle is optional: with no such unit or no fitting tile, the king is still tried at the
    // town centre's doorstep.
    if (castle >= 0 && CastleTile(grid, castle, startX, startY, cx, cy))
        Buildings::Place(registry, grid, castle, player, cx, cy, true);
    if (Buildings::Doorstep(registry, grid, centre, door, 0))
        Units::Spawn(registry, UnitId(setup.king_unit), player, door);
}

// Collects the names of all absent objects instead of stopping at the first, so one failed start
// reports them together. The names are string literals, so the pointers outlive the call.
std::vector<const char*> MissingContext(const Registry& registry) {
    const Context& ctx = registry.Ctx();
    std::vector<const char*> missing;
    auto need = [&](bool present, const char* name) {
        if (!present) missing.push_back(name);
    };
    need(ctx.Contains<Standing::WorldSetup>(), "setup");
    need(ctx.Contains<Core::Random>(), "random generator");
    need(ctx.Contains<Combat::HuntRandom>(), "hunting generator");
    need(ctx.Contains<Players::Table>(), "players");
    need(ctx.Contains<Events::Log>(), "notice log");
    need(ctx.Contains<Diplomacy::Table>(), "diplomacy");
    need(ctx.Contains<Chat::Log>(), "chat");
    need(ctx.Contains<Flares::Log>(), "flares");
    need(ctx.Contains<Fog::Memory>(), "fog memory");
    need(ctx.Contains<Victory::State>(), "victory");
    need(ctx.Contains<Score::Table>(), "score");
    need(ctx.Contains<Timeline::Table>(), "timeline");
    need(ctx.Contains<Vision::Map>(), "vision map");
    return missing;
}

} // namespace Start

bool Simulation::BeginStart(const Core::GameSetup& given) {
    TakeSetup(given);
    if (!setup.scenario_path.empty()) {
        std::fprintf(stderr, "[Simulation] Starting from a scenario is not built; the game is not started.\n");
        return false;
    }
    Core::SettleColours(setup);

    Registry& r = registry;
    const uint64_t seed = static_cast<uint64_t>(setup.seed);
    // A generator already in the context is kept with whatever state it has, so the seed reaches
    // it only when none is there. The hunting generator below is given the seed unconditionally.
    if (!r.Ctx().Contains<Core::Random>()) r.Ctx().Emplace<Core::Random>(seed ^ Core::kWorldSeedMix);
    r.Ctx().Emplace<Combat::HuntRandom>(Combat::HuntRandom{seed ^ Core::kHuntSeedMix});

    Players::Setup(r, setup);
    Events::Setup(r);
    Market::Setup(r);
    Diplomacy::Setup(r, setup);
    Chat::Setup(r);
    Flares::Setup(r);
    Fog::Setup(r);
    AI::Setup(r, setup);
    Victory::Setup(r, setup);
    Score::Setup(r);

    for (uint8_t p = 1; p < Core::kMaxPlayers; ++p) {
        const Core::PlayerSetup& slot = setup.players[p];
        if (!slot.present) continue;
        // A slot's own age wins and is capped at 3: 5 becomes 3, 0 stays 0. A negative one means
        // the setup's common age, which is passed on uncapped.
        const int32_t age = slot.starting_age >= 0 ? std::min<int32_t>(slot.starting_age, 3) : setup.starting_age;
        Techs::Start(r, p, age, setup.all_techs != 0);
    }
    Spies::Setup(r, setup);
    Diplomacy::ApplyTeamBonuses(r, setup);

    // A command given to the empty world belongs to no game.
    DropCommands(inbox);
    if (takesProcessQueue) DropCommands(Core::CommandQueue::Get());

    // The grid answers Physics::SizeProblem's reason for a size it cannot hold.
    const int tiles = setup.map_tiles;
    const char* why = nullptr;
    if (!grid.Resize(tiles, tiles, &why)) {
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
    // Seat k gets start tile k. With 4 seats and 3 tiles the fourth seat gets no units; surplus
    // tiles go unused.
    const size_t placed = std::min(seats.size(), starts.size());
    for (size_t k = 0; k < placed; ++k)
        Start::SpawnStartingUnits(r, grid, setup, seats[k], starts[k].first, starts[k].second);

    const int32_t centreUnit = UnitId(setup.town_centre_unit);
    // For player j on a team, the other placed players of that team explore the ground round j's
    // start tile. The radius is the sight of j's own town centre in whole tiles (8.5 gives 8), or
    // 0 without unit rules. Team 0 is no team, so two players with it share nothing.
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
    // Timeline::Note ignores a player without a sample, so events noted before this call samples
    // the timeline leave no mark.
    Score::Start(r);
    Pathfinding::Prepare(grid);
    Pathfinding::AStar::Ready(grid);

    const std::vector<const char*> missing = Start::MissingContext(r);
    for (const char* name : missing)
        std::fprintf(stderr, "[Simulation] The started world has no %s; the game is not started.\n", name);
    if (!missing.empty()) return false;
    std::printf("[Simulation] World initialized.\n");
    return true;
}

bool Simulation::Init(const Core::GameSetup& given) {
    if (!BeginStart(given)) return false;
    Core::MapGenConfig config;
    config.width = grid.width;
    config.height = grid.height;
    for (uint8_t p = 1; p <= 8; ++p) {
        const Core::PlayerSetup& slot = setup.players[p];
        if (!slot.present) continue;
        // Ascending slot order, the same as in Seats: FinishStart pairs tiles with seats by
        // position alone, so another order here could hand a player someone else's start. players
        // and teams run in parallel.
        config.players.push_back(p);
        config.teams.push_back(slot.team);
    }
    config.playerCount = static_cast<int32_t>(config.players.size());
    const int32_t textId = Core::ConfigManager::Get().RmsScriptId(setup.map_script);
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> tiles;
    // The built-in generator takes over when the script has no id above 0, mapTexts is not set, or
    // it reports no text. mapTexts must be tested before it is called.
    if (textId > 0 && mapTexts && mapTexts(static_cast<uint32_t>(textId), text)) {
        std::vector<std::string> defines;
        if (grid.width == grid.height)
            if (const Core::MapSize* size = Core::MapSizeOf(grid.width)) defines.emplace_back(size->define);
        const Core::RMSScript script = Core::RMSParser::Parse(text, setup.seed, mapTexts, setup.map_script, defines);
        tiles = Core::MapGenerator::GenerateFromScript(grid, registry, setup.seed, script, config);
    } else {
        std::fprintf(stderr, "[Simulation] Map script \"%s\" unavailable; using the built-in generator.\n",
                     setup.map_script.c_str());
        tiles = Core::MapGenerator::GenerateProcedural(grid, registry, setup.seed, config);
    }
    // An empty list is a failure only when someone has to be placed; a setup without players goes
    // on with no start tiles.
    if (tiles.empty() && config.playerCount > 0) {
        std::fprintf(stderr, "[Simulation] The map could not be made; the game is not started.\n");
        return false;
    }
    std::vector<std::pair<int, int>> startTiles(tiles.begin(), tiles.end());
    return FinishStart(std::move(startTiles));
}

} // namespace ECS
