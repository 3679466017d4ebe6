// The arithmetic the crowd, route, stand-still, stress and water checks stand on, where a fault would
// hide from the checks themselves.
#include "verify/Shared.h"

#include "core/Tables.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Core::Fixed32;
using ECS::Entity;
using Verify::Vector2D;
namespace C = ECS::Components;

Vector2D Raw(int64_t x, int64_t y) { return {Fixed32{x}, Fixed32{y}}; }

class World : public testing::Test {
public:
    void SetUp() override {
        static uint64_t loadedAt = 0;
        ASSERT_TRUE(SimTest::LoadUnlessCurrent(loadedAt, [] {
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const bool ok = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/").all;
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            return ok;
        }));
        made = std::make_unique<ECS::Simulation>();
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_tiles = 40;
        ASSERT_TRUE(ECS::Start::ForTest(*made, setup, SimTest::DataNow()));
        ASSERT_TRUE(made->grid.Resize(40, 40));
        made->grid.WalkabilityChanged();
    }
    Entity Put(Vector2D at, bool health) {
        const Entity e = made->registry.Create();
        made->registry.Emplace<C::Transform>(e, C::Transform{at, at});
        if (health) made->registry.Emplace<C::Health>(e, C::Health{10, 10, {}});
        return e;
    }
    std::unique_ptr<ECS::Simulation> made;
};

TEST_F(World, ClearingTheWaterTakesWhatHasHitPointsNearerThanTheRadius) {
    const int64_t twelve = int64_t{12} << 32;
    const Vector2D centre = Raw(int64_t{20} << 32, int64_t{20} << 32);
    struct Case { const char* what; int64_t dx, dy; bool health; bool gone; };
    const Case cases[] = {
        {"on the point", 0, 0, true, true},
        {"just inside twelve tiles", twelve - 1, 0, true, true},
        {"exactly twelve tiles away", 0, twelve, true, false},
        {"beyond, on a slant", twelve, twelve, true, false},
        {"near but without hit points", int64_t{1} << 32, 0, false, false},
        {"inside, on a slant", int64_t{8} << 32, -(int64_t{8} << 32), true, true},
    };
    std::vector<Entity> put;
    for (const Case& c : cases) put.push_back(Put(Raw(centre.x.raw + c.dx, centre.y.raw + c.dy), c.health));
    Verify::ClearAround(*made, centre, 12);
    for (size_t i = 0; i < put.size(); ++i)
        EXPECT_EQ(made->registry.Valid(put[i]), !cases[i].gone) << cases[i].what;
}

} // namespace
