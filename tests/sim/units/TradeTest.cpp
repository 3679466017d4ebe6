#include "UnitsWorld.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;

constexpr int32_t kMarket = 84;

TEST(Trade, PayGrowsWithTheDistanceBeyondFourTilesAgainstTheMapSize) {
    LoadSampleTables();
    World w(120);
    const Entity home = w.Building(kMarket, 1, 30, 30);
    const Entity near = w.Building(kMarket, 2, 34, 26);
    const Entity far = w.Building(kMarket, 2, 50, 30);
    const Entity farther = w.Building(kMarket, 2, 80, 30);
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, home, near), Fixed32::FromRaw(0x80000000ll)) << "4 tiles on each axis: D = 0";
    const Fixed32 pay = ECS::Trade::Pay(w.r, w.grid, home, far);
    // D = 16: 0.46 x 16 x (16 / 120 + 0.3) + 0.5.
    EXPECT_NEAR(pay.ToDouble(), 0.46 * 16 * (16.0 / 120 + 0.3) + 0.5, 1e-6);
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, far, home), pay) << "the same both ways";
    EXPECT_GT(ECS::Trade::Pay(w.r, w.grid, home, farther), pay);
    w.r.Destroy(far);
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, home, far), Fixed32{}) << "a site that is gone pays nothing";
}

} // namespace
