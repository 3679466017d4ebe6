// What the script-map tests share: the sample tables loaded afresh for every test (other suites of this
// executable load rule fixtures of their own), the sample set's script texts by text id, and small
// helpers to read a map back.
#pragma once

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "mapgen/MapGenerator.h"
#include "mapgen/RMSParser.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Resources.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptMaps {

inline const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";

// The text of a sample script or of the definitions (54000), as the archive will hold it.
inline bool SampleText(uint32_t id, std::string& text) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/assets/map_scripts/" + std::to_string(id) + ".rms",
                     std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// A script text of a test (it may include the definitions) parsed as the game start parses one.
inline Core::RMSScript Script(const std::string& text, uint64_t seed = 1, const std::string& name = "test") {
    return Core::RMSParser::Parse(text, seed, SampleText, name, {});
}

// A sample script by its text id.
inline Core::RMSScript Sample(uint32_t id, uint64_t seed, int tiles) {
    std::string text;
    EXPECT_TRUE(SampleText(id, text)) << id;
    std::vector<std::string> defines;
    if (const Core::MapSize* size = Core::MapSizeOf(tiles)) defines.emplace_back(size->define);
    return Core::RMSParser::Parse(text, seed, SampleText, "sample " + std::to_string(id), defines);
}

// The data the grids and registries of the running test read: the process-wide tables as its fixture
// loaded them, kept until the next test's fixture.
inline std::shared_ptr<const ECS::Data>& Held() {
    static std::shared_ptr<const ECS::Data> data;
    return data;
}
inline void Bind(Physics::Grid& grid) { grid.data = Held().get(); }
inline void Bind(ECS::Registry& registry) { registry.Ctx().Emplace<ECS::WorldData>(ECS::WorldData{Held()}); }

inline Core::MapGenConfig Config(int players, std::vector<uint8_t> teams = {}) {
    Core::MapGenConfig c;
    c.playerCount = players;
    for (int p = 1; p <= players; ++p) c.players.push_back(static_cast<uint8_t>(p));
    c.teams = teams.empty() ? std::vector<uint8_t>(static_cast<size_t>(players), 0) : teams;
    return c;
}

class Tables : public testing::Test {
protected:
    // The files are read again only after another load of the program's tests.
    void SetUp() override {
        static uint64_t loadedAt = 0;
        std::string reason;
        const bool ok = SimTest::LoadUnlessCurrent(loadedAt, [&reason] {
            Core::ConfigManager& cm = Core::ConfigManager::Get();
            testing::internal::CaptureStdout();
            bool read = cm.LoadExtractedData(kData + "units.json", kData + "graphics.json", &reason);
            read = read && cm.LoadTerrainData(kData + "terrain.json", &reason);
            read = read && cm.LoadInterfaceData(kData + "interface.json", &reason);
            read = read && cm.LoadAnimations(kData + "animations.json", &reason);
            read = read && Core::Rules::Load(kData + "rules.json", &reason);
            testing::internal::GetCapturedStdout();
            return read;
        });
        ASSERT_TRUE(ok) << reason;
        Held() = SimTest::DataNow();
    }

    // The map of a script on a grid of that size; the generator's line kept off the test's output.
    static std::vector<std::pair<int32_t, int32_t>> Make(Physics::Grid& grid, ECS::Registry& registry, int w, int h,
                                                         uint32_t seed, const Core::RMSScript& script,
                                                         const Core::MapGenConfig& config) {
        EXPECT_TRUE(grid.Resize(w, h));
        Bind(grid);
        Bind(registry);
        testing::internal::CaptureStdout();
        auto starts = Core::MapGenerator::GenerateFromScript(grid, registry, seed, script, config);
        testing::internal::GetCapturedStdout();
        return starts;
    }

    static int32_t Unit(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

    // Entities of the unit with a Transform, as their tiles.
    static std::vector<std::pair<int32_t, int32_t>> TilesOf(const ECS::Registry& registry, int32_t unit) {
        std::vector<std::pair<int32_t, int32_t>> tiles;
        registry.View<ECS::Components::Transform, ECS::Components::Identity>().Each(
            [&](ECS::Entity, const ECS::Components::Transform& t, const ECS::Components::Identity& id) {
                if (id.unit == unit)
                    tiles.emplace_back(static_cast<int32_t>(t.position.x.Whole()), static_cast<int32_t>(t.position.y.Whole()));
            });
        return tiles;
    }

    static int Count(const Physics::Grid& grid, Core::TerrainType t) {
        int n = 0;
        for (const Physics::Tile& tile : grid.tiles) n += tile.terrain == t;
        return n;
    }
};

// The tiles reachable over land-passable tiles (four neighbours) from a start.
inline std::vector<uint8_t> LandReach(const Physics::Grid& grid, std::pair<int32_t, int32_t> from) {
    std::vector<uint8_t> seen(grid.tiles.size(), 0);
    std::vector<std::pair<int32_t, int32_t>> todo{from};
    auto land = [&](int32_t x, int32_t y) { return grid.OnMap(x, y) && grid.LandPassable(grid.GetTile(x, y).terrain); };
    if (!land(from.first, from.second)) return seen;
    seen[static_cast<size_t>(from.first + from.second * grid.width)] = 1;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int32_t u = x + dx[d], v = y + dy[d];
            if (!land(u, v) || seen[static_cast<size_t>(u + v * grid.width)]) continue;
            seen[static_cast<size_t>(u + v * grid.width)] = 1;
            todo.emplace_back(u, v);
        }
    }
    return seen;
}

} // namespace ScriptMaps
