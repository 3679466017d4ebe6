/*
 * Checks what a trade trip pays, who may start one, and how a cart carries it out. The pay and
 * permission tests call the trade functions directly on a still world. The others send a
 * TradeCommand, advance the simulation tick by tick and watch the cart's Trader component, which
 * holds its home, load and whether it is active. Each test loads the sample tables before it
 * builds a world, and tick limits end the waiting loops when a cart never arrives.
 */
#include "UnitsWorld.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;

constexpr int32_t kTradeMarket = 84, kCart = 128, kLoadedCart = 855;

struct Market : World {
    Market() : World(48) {}
    void Step(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) sim->Update(ECS::kStepMs);
    }
    // Counts the deliveries in the event list as it stands now; it keeps no total of its own.
    int Delivered() const {
        int n = 0;
        for (const ECS::Events::Event& e : ECS::Events::Read(r)->events) n += e.kind == ECS::Events::Kind::TradeDelivered;
        return n;
    }
};

TEST(Trade, PayGrowsWithTheDistanceBeyondFourTilesAgainstTheMapSize) {
    LoadSampleTables();
    World w(120);
    const Entity home = w.Building(kTradeMarket, 1, 30, 30);
    const Entity near = w.Building(kTradeMarket, 2, 34, 26);
    const Entity far = w.Building(kTradeMarket, 2, 50, 30);
    const Entity farther = w.Building(kTradeMarket, 2, 80, 30);
    // The straight line here is about 5.66 tiles, so a measure along it would pay more than the
    // flat half.
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, home, near), Fixed32::FromRaw(0x80000000ll)) << "4 tiles on each axis: D = 0";
    const Fixed32 pay = ECS::Trade::Pay(w.r, w.grid, home, far);
    // D = 16: 0.46 x 16 x (16 / 120 + 0.3) + 0.5.
    EXPECT_NEAR(pay.ToDouble(), 0.46 * 16 * (16.0 / 120 + 0.3) + 0.5, 1e-6);
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, far, home), pay) << "the same both ways";
    // 50 tiles apart gives D = 46 and about 14.96 gold, against about 3.69 for D = 16.
    EXPECT_GT(ECS::Trade::Pay(w.r, w.grid, home, farther), pay);
    // The handle is kept on purpose: Pay has to accept a dead entity and return zero, not the flat
    // half.
    w.r.Destroy(far);
    EXPECT_EQ(ECS::Trade::Pay(w.r, w.grid, home, far), Fixed32{}) << "a site that is gone pays nothing";
}

TEST(Trade, WhoMayTradeWithWhat) {
    LoadSampleTables();
    struct Case { const char* what; uint8_t targetOwner; bool foundation; bool ownMarket; int32_t unit; bool may; };
    const Case cases[] = {
        {"a cart with another player's market", 2, false, true, kCart, true},
        {"its own player's market", 1, false, true, kCart, false},
        {"nature's market", 0, false, true, kCart, false},
        {"a foundation of a market", 2, true, true, kCart, false},
        {"without a market of its own", 2, false, false, kCart, false},
        {"a villager has no trade task", 2, false, true, kVillager, false},
    };
    // Each refused case differs from the first in a single condition, so a wrong answer points to
    // one rule. A fresh world keeps one case's markets from counting in the next.
    for (const Case& c : cases) {
        World w;
        if (c.ownMarket) w.Building(kTradeMarket, 1, 10, 20);
        const Entity target = w.Building(kTradeMarket, c.targetOwner, 34, 20);
        if (c.foundation) w.r.Get<Building>(target).complete = 0;
        const Entity unit = w.Spawn(c.unit, 1, 20, 20);
        EXPECT_EQ(ECS::Trade::CanTrade(w.r, unit, target), c.may) << c.what;
    }
}

TEST(Trade, ACartLoadsThePayAbroadShowsItsLoadedFormAndPaysItAtHome) {
    LoadSampleTables();
    Market w;
    const Entity home = w.Building(kTradeMarket, 1, 8, 20), abroad = w.Building(kTradeMarket, 2, 38, 20);
    const Entity cart = w.Spawn(kCart, 1, 12, 20);
    w.Run(Core::TradeCommand{ECS::RawOf(cart), ECS::RawOf(abroad), 1});
    ASSERT_TRUE(w.r.Has<Trader>(cart));
    // The command names only the cart and the foreign market; the home is chosen for it.
    EXPECT_EQ(w.r.Get<Trader>(cart).home, home);
    EXPECT_EQ(w.r.Get<Trader>(cart).baseUnit, kCart);
    ECS::Players::Player& player = *ECS::Players::Find(w.r, 1);
    const Fixed32 gold = ECS::Players::Resource(player, 3);
    // Taken before the trip as the expected amount: 30 tiles apart gives D = 26 on a 48 tile map,
    // 0.46 x 26 x (26 / 48 + 0.3) + 0.5, about 10.57 gold.
    const Fixed32 pay = ECS::Trade::Pay(w.r, w.grid, home, abroad);
    int ticks = 0;
    while (ticks < 3000 && !w.r.Get<Trader>(cart).loaded) {
        w.Step();
        ++ticks;
    }
    ASSERT_EQ(w.r.Get<Trader>(cart).loaded, 1);
    EXPECT_EQ(w.r.Get<Trader>(cart).gold, pay);
    EXPECT_EQ(w.r.Get<Identity>(cart).unit, kLoadedCart);
    // The tick count is not reset, so 6000 bounds both legs together. Looking after every tick
    // stops at the first delivery, before a second could add to the gold.
    while (ticks < 6000 && w.Delivered() == 0) {
        w.Step();
        ++ticks;
    }
    ASSERT_EQ(w.Delivered(), 1);
    EXPECT_EQ(ECS::Players::Resource(player, 3), gold + pay);
    EXPECT_EQ(ECS::Players::Resource(player, 101), pay) << "trade profit";
    for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events)
        if (e.kind == ECS::Events::Kind::TradeDelivered) {
            // The shift drops the fraction, so about 10.566 gold is reported as 1056.
            EXPECT_EQ(e.amount, static_cast<int32_t>((pay.raw * 100) >> 32)) << "hundredths of gold";
            EXPECT_EQ(e.other, home);
        }
    EXPECT_EQ(w.r.Get<Identity>(cart).unit, kCart) << "empty again";
    EXPECT_EQ(w.r.Get<Trader>(cart).active, 1) << "and out again";
}

TEST(Trade, LostSitesEndOrRedirectTheTrip) {
    LoadSampleTables();
    struct Case { const char* what; bool loseHome; bool otherHome; bool loseAbroad; uint8_t active; };
    const Case cases[] = {
        {"home lost: the nearest other own market", true, true, false, 1},
        {"every own market lost: stop, gold dropped", true, false, false, 0},
        {"destination lost before loading: home and stop", false, false, true, 0},
    };
    for (const Case& c : cases) {
        Market w;
        const Entity home = w.Building(kTradeMarket, 1, 8, 20), abroad = w.Building(kTradeMarket, 2, 38, 20);
        const Entity other = c.otherHome ? w.Building(kTradeMarket, 1, 8, 36) : ECS::kNull;
        const Entity cart = w.Spawn(kCart, 1, 12, 20);
        w.Run(Core::TradeCommand{ECS::RawOf(cart), ECS::RawOf(abroad), 1});
        // Ten ticks start the trip but leave the cart far short of the market abroad, so the site
        // is lost before loading.
        w.Step(10);
        if (c.loseHome) w.r.Destroy(home);
        if (c.loseAbroad) w.r.Destroy(abroad);
        // Set by hand while the cart is still unloaded, so that dropped gold can be told from gold
        // that was never there.
        w.r.Get<Trader>(cart).gold = Fixed32::FromInt(2);
        // With another home the cart stays active and this runs all 3000 ticks; the other two
        // cases leave as soon as it stops.
        for (int t = 0; t < 3000 && w.r.Get<Trader>(cart).active; ++t) w.Step();
        const Trader& trader = w.r.Get<Trader>(cart);
        EXPECT_EQ(trader.active, c.active) << c.what;
        if (c.otherHome) {
            EXPECT_EQ(trader.home, other) << c.what;
            continue;  // the trip goes on from the new home
        }
        // Only losing every own site drops what the cart carries.
        EXPECT_EQ(trader.gold, c.loseHome ? Fixed32{} : Fixed32::FromInt(2)) << c.what;
        EXPECT_EQ(w.Delivered(), 0) << c.what << ": nothing was loaded";
    }
}

TEST(Trade, ACartWhosePartnerFallsOnTheWayOutTurnsRoundAtOnce) {
    LoadSampleTables();
    Market w;
    w.Building(kTradeMarket, 1, 8, 20);
    const Entity abroad = w.Building(kTradeMarket, 2, 38, 20);
    const Entity cart = w.Spawn(kCart, 1, 12, 20);
    w.Run(Core::TradeCommand{ECS::RawOf(cart), ECS::RawOf(abroad), 1});
    w.Step(300);
    const double reached = w.r.Get<Transform>(cart).position.x.ToDouble();
    // It started at x = 12, so this proves it had left before its partner falls.
    ASSERT_GT(reached, 14.0) << "the cart is under way";
    w.r.Destroy(abroad);
    // Home lies at x = 8 and the partner at 38, so a growing x means walking on towards the lost
    // market. The largest x is kept because the final position would hide a detour.
    double farthest = reached;
    int t = 0;
    for (; t < 3000 && w.r.Get<Trader>(cart).active; ++t) {
        w.Step();
        farthest = std::max(farthest, w.r.Get<Transform>(cart).position.x.ToDouble());
    }
    EXPECT_EQ(w.r.Get<Trader>(cart).active, 0) << "home and stopped";
    EXPECT_LT(farthest, reached + 0.5) << "it walked on towards the ruins";
}

} // namespace
