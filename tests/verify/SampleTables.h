// The verification tests' start: the sample tables read once a program, quietly (again only when another
// test loaded other tables since), and a flat world of a size on them.
//
//   LoadSampleTables   the tables of assets/extracted_data; with the media, the strings and, where the
//                      build has written the sample set, its game-data archive too
//   FlatWorld          a world started for a test on those tables, every tile of its grid open
//   SampleArchiveTest  a fixture whose tests start with the tables, strings and game-data archive loaded
#pragma once
#include "core/GameSetup.h"
#include "core/Strings.h"
#include "core/Tables.h"
#include "platform/GraphicCache.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace VerifyTest {

enum class Media { None, Strings, Archive };

inline bool LoadSampleTables(Media media = Media::None) {
    // One record per kind of load: a load without the media must not stand for one with them.
    static uint64_t loadedAt[3] = {};
    return SimTest::LoadUnlessCurrent(loadedAt[static_cast<int>(media)], [media] {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::string data = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
        const bool ok = Core::Tables::LoadFolder(data).all;
        if (media != Media::None) Core::Strings::Load(data + "strings.json");
#ifdef FM_SAMPLES_DIR
        if (media == Media::Archive)
            HAL::GraphicCache::Get().OpenGameData(std::string(FM_SAMPLES_DIR) + "/assets/original/Data/gamedata.drs");
#endif
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return ok;
    });
}

// Null (with a failure recorded) when the world cannot be started or sized.
inline std::unique_ptr<ECS::Simulation> FlatWorld(int width, int height) {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = std::max(width, height);
    if (!ECS::Start::ForTest(*world, setup, SimTest::DataNow()) || !world->grid.Resize(width, height)) {
        ADD_FAILURE() << "no flat world of " << width << " x " << height;
        return nullptr;
    }
    world->grid.WalkabilityChanged();
    return world;
}

#ifdef FM_SAMPLES_DIR
// For tests that play the standard scripts: they read them from the sample game-data archive.
class SampleArchiveTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(LoadSampleTables(Media::Archive));
        ASSERT_TRUE(HAL::GraphicCache::Get().game_data_open);
    }
};
#endif

} // namespace VerifyTest
