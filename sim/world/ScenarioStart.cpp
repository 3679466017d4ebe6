// The world's scenario start (ECS::Simulation::InitScenario): the scenario's own contents taken into a
// world whose tables the start has already made from the setup.
#include "mapgen/MapGenerator.h"
#include "scenario/file/Reader.h"
#include "scenario/world/ScenarioWorld.h"
#include "scenario/world/Triggers.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <cstdio>

namespace ECS {

namespace {

// The empty scenario of an unreadable file: n x n tiles of terrain 0 at elevation 0.
Scenario::File EmptyScenario(int tiles) {
    Scenario::File file;
    const uint32_t n = static_cast<uint32_t>(std::max(tiles, 1));
    file.width = file.height = n;
    file.terrain.assign(static_cast<size_t>(n) * n, 0);
    file.elevation.assign(static_cast<size_t>(n) * n, 0);
    return file;
}

Entity FirstWithId(const std::vector<Triggers::Placed>& placed, int32_t id) {
    const auto it = std::lower_bound(placed.begin(), placed.end(), id,
                                     [](const Triggers::Placed& p, int32_t v) { return p.id < v; });
    return it != placed.end() && it->id == id ? it->entity : kNull;
}

} // namespace

void Simulation::InitScenario() {
    Registry& r = registry;
    const Data& tables = Data::Of(r);

    Scenario::File file;
    if (scenario) {
        file = *scenario;
    } else {
        std::string reason;
        if (!Scenario::Load(setup.scenario_path, setup.campaign_index, file, &reason)) {
            std::fprintf(stderr, "[Simulation] Scenario \"%s\" unreadable: %s\n", setup.scenario_path.c_str(), reason.c_str());
            file = EmptyScenario(setup.map_tiles);
        }
    }
    // A map the grid cannot hold is played as the empty one.
    if (file.width == 0 || file.height == 0 ||
        static_cast<uint64_t>(file.width) * file.height >= static_cast<uint64_t>(Physics::kMaxTiles)) {
        std::fprintf(stderr, "[Simulation] Scenario map of %u x %u tiles cannot be made; an empty map is played.\n",
                     file.width, file.height);
        const Scenario::File empty = EmptyScenario(setup.map_tiles);
        file.width = empty.width;
        file.height = empty.height;
        file.terrain = empty.terrain;
        file.elevation = empty.elevation;
    }
    file = ScenarioWorld::Turned(file);

    // Stockpiles are kept food, wood, stone, gold: the players' slots 0 to 3 in the same order.
    for (uint8_t i = 1; i <= 8; ++i) {
        if (!setup.players[i].present) continue;
        const Scenario::Player& sp = file.players[i];
        if (Players::Player* p = Players::Find(r, i))
            for (int slot = 0; slot < 4; ++slot)
                Players::SetResource(*p, slot, Core::Fixed32::FromInt(sp.stockpiles[static_cast<size_t>(slot)]));
        if (sp.age > 3) {
            const size_t count = tables.rules->techs.size();
            for (bool completed = true; completed;) {
                completed = false;
                for (size_t t = 0; t < count; ++t) {
                    const Core::Rules::TechRules* tech = tables.Tech(static_cast<int32_t>(t));
                    if (!tech || tech->location < 0 || !Techs::Available(r, i, static_cast<int32_t>(t))) continue;
                    Techs::Complete(r, i, static_cast<int32_t>(t), kNull);
                    completed = true;
                }
            }
        }
        if (Players::Player* p = Players::Find(r, i))
            for (int32_t t : sp.disabled_techs)
                if (t >= 0 && static_cast<size_t>(t) < p->techs.size() && p->techs[static_cast<size_t>(t)].state != 2)
                    p->techs[static_cast<size_t>(t)].state = 3;
    }

    if (Diplomacy::Table* d = r.Ctx().Find<Diplomacy::Table>())
        for (uint8_t i = 1; i <= 8; ++i) {
            if (!setup.players[i].present) continue;
            for (uint8_t j = 1; j <= 8; ++j) {
                if (j == i || !setup.players[j].present) continue;
                const uint8_t b = file.players[i].stances[j];
                d->stance[i][j] = b == 0 ? 0 : b == 1 ? 1 : 3;
            }
            d->alliedVictory[i] = file.players[i].allied_victory;
        }

    const Scenario::Victory& v = file.victory;
    Victory::SetGoal(r, Victory::Goal{.scoreGoal = v.score, .timeLimit = v.time, .conquest = v.conquest, .relicsNeeded = v.relics,
                                    .exploredNeeded = v.explored, .allConditions = v.all_conditions});

    const int w = static_cast<int>(file.width), h = static_cast<int>(file.height);
    const char* why = nullptr;
    if (!grid.Resize(w, h, &why)) std::fprintf(stderr, "[Simulation] Scenario map refused (%s).\n", why ? why : "no reason");
    Core::MapGenerator::SetUpLayers(grid);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const size_t k = static_cast<size_t>(x + y * grid.width);
            Physics::Tile& tile = grid.tiles[k];
            tile.terrain = ScenarioWorld::TerrainOf(tables, k < file.terrain.size() ? file.terrain[k] : 0);
            tile.landPassable = grid.LandPassable(tile.terrain) && !tile.obstructed ? 1 : 0;
            tile.elevation = k < file.elevation.size() ? file.elevation[k] : 0;
        }

    std::vector<Triggers::Placed> placed;
    const Core::Fixed32 half = Core::Fixed32::FromRaw(0x80000000);
    const auto each = [&](auto fn) {
        for (uint8_t p = 0; p <= 8; ++p)
            if (p == 0 || setup.players[p].present)
                for (const Scenario::Unit& u : file.players[p].units) fn(p, u);
    };
    each([&](uint8_t p, const Scenario::Unit& u) {
        const Entity e = ScenarioWorld::Place(r, grid, u.type, p, {u.x - half, u.y - half}, u.rotation, std::max(u.frame, 0));
        if (e != kNull) placed.push_back({u.id, e});
    });
    std::stable_sort(placed.begin(), placed.end(), [](const Triggers::Placed& a, const Triggers::Placed& b) { return a.id < b.id; });
    each([&](uint8_t, const Scenario::Unit& u) {
        if (u.garrison < 0) return;
        const Entity holder = FirstWithId(placed, u.garrison), self = FirstWithId(placed, u.id);
        if (holder != kNull && self != kNull && holder != self && r.Valid(holder) && r.Valid(self))
            Garrisons::PutInside(r, self, holder);
    });
    grid.WalkabilityChanged();
    Vision::Setup(r, grid.width, grid.height, setup.reveal);

    starts.clear();
    for (uint8_t p = 1; p <= 8; ++p) {
        if (!setup.players[p].present) continue;
        const Scenario::Player& sp = file.players[p];
        int x = static_cast<int>(std::clamp<int64_t>(sp.camera_x.raw >> 32, 0, grid.width - 1));
        int y = static_cast<int>(std::clamp<int64_t>(sp.camera_y.raw >> 32, 0, grid.height - 1));
        if (p == 1 && file.view_x >= 0 && file.view_y >= 0) {
            x = std::min(file.view_x, grid.width - 1);
            y = std::min(file.view_y, grid.height - 1);
        }
        starts.emplace_back(x, y);
    }

    Triggers::Setup(r, file, std::move(placed));
    r.Ctx().Emplace<Scenario::File>(std::move(file));
    Vision::Update(r);
    Pathfinding::Prepare(grid);
    std::printf("[Simulation] Scenario world initialized.\n");
}

} // namespace ECS
