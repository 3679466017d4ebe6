/*
 * Checks market prices and deals against numbers worked out by hand, with one market of player 1
 * standing in each world. The tests ask for a player's prices or call Deal directly, then read
 * back stocks, base prices and the notices in the event list. A base price is shared by the
 * players and moves by 3 with each batch of 100 units, up on a purchase and down on a sale until
 * it meets the floor. The commission in slot 78 belongs to one player and sets how far that
 * player's two prices lie from the base.
 */
#include "UnitsWorld.h"

#include "sim/units/Market.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;

constexpr int32_t kMarket = 84;
constexpr int kGold = 3;

struct MarketWorld : World {
    Entity market = ECS::kNull;
    MarketWorld() {
        ECS::Market::Setup(r);
        market = Building(kMarket, 1);
    }
    // Dereferences what Find returns without a check, so the player must exist in the world.
    ECS::Players::Player& P(uint8_t player) { return *ECS::Players::Find(r, player); }
    int64_t Slot(uint8_t player, int slot) { return ECS::Players::Resource(P(player), slot).Truncated(); }
    void Hold(uint8_t player, int slot, int64_t units) { ECS::Players::SetResource(P(player), slot, Fixed32::FromInt(units)); }
};

TEST(Market, PricesCarryTheCommissionAndRoundUp) {
    LoadSampleTables();
    MarketWorld w;
    // A tenth of a whole number is made by dividing its raw value, because FromInt takes whole
    // numbers only.
    ASSERT_EQ(ECS::Players::Resource(w.P(1), 78), Fixed32::FromRaw(Core::Fixed32::FromInt(3).raw / 10))
        << "the sample gives every player a commission of 0.3";
    struct Case { int32_t index; int32_t sell, buy; };
    // Base prices of 100, 100 and 130 lie behind these: 130 less 30 % is 91, and 130 plus 30 % is
    // 169. An index outside 0 to 2 has no price and yields 0 both ways.
    const Case start[] = {{0, 70, 130}, {1, 70, 130}, {2, 91, 169}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : start) {
        EXPECT_EQ(ECS::Market::SellPrice(w.r, 1, c.index), c.sell) << c.index;
        EXPECT_EQ(ECS::Market::BuyPrice(w.r, 1, c.index), c.buy) << c.index;
    }
    // 0.15 for player 2 alone.
    ECS::Players::SetResource(w.P(2), 78, Fixed32::FromRaw(Core::Fixed32::FromInt(15).raw / 100));
    EXPECT_EQ(ECS::Market::SellPrice(w.r, 2, 0), 85);
    EXPECT_EQ(ECS::Market::BuyPrice(w.r, 2, 0), 115);
    EXPECT_EQ(ECS::Market::SellPrice(w.r, 1, 0), 70) << "another player's commission is its own";
}

TEST(Market, DealsMoveTheSharedPricesBatchByBatch) {
    LoadSampleTables();
    MarketWorld w;
    w.Hold(1, 1, 100);
    w.Hold(1, kGold, 0);
    // The batch is paid at the price before the move, 100 * 0.7 = 70, and the base falls to 97
    // afterwards. Player 2 then faces 67.9 and 126.1, both rounded up.
    ECS::Market::Deal(w.r, w.market, 1, 1, 1, false);
    EXPECT_EQ(w.Slot(1, kGold), 70);
    EXPECT_EQ(w.Slot(1, 1), 0);
    EXPECT_EQ(ECS::Market::BasePrice(w.r, 1), 97);
    EXPECT_EQ(ECS::Market::SellPrice(w.r, 2, 1), 68) << "the other player sees the move";
    EXPECT_EQ(ECS::Market::BuyPrice(w.r, 2, 1), 127);
    const ECS::Events::Event sold = ECS::Events::Read(w.r)->events.back();
    EXPECT_EQ(sold.kind, ECS::Events::Kind::MarketDeal);
    EXPECT_EQ(sold.amount, -1);
    EXPECT_EQ(sold.value, 1);

    // Five batches of food cost 130 + 134 + 138 + 142 + 146.
    w.Hold(1, kGold, 690 + 100);
    w.Hold(1, 0, 0);
    // Each batch is priced after the one before it has raised the base: 103 * 1.3 = 133.9 costs
    // 134. Five batches at the first price would cost only 650.
    ECS::Market::Deal(w.r, w.market, 1, 0, 5, true);
    EXPECT_EQ(w.Slot(1, kGold), 100);
    EXPECT_EQ(w.Slot(1, 0), 500);
    EXPECT_EQ(ECS::Market::BasePrice(w.r, 0), 115);
    EXPECT_EQ(ECS::Events::Read(w.r)->events.back().amount, 5);

    // Short of gold: stops at the last batch it can pay.
    w.Hold(1, kGold, 160);
    // The base of 115 makes a batch cost 149.5, so 150. The 10 gold left cannot pay the next at
    // 154, and the base rises once only.
    ECS::Market::Deal(w.r, w.market, 1, 0, 5, true);
    EXPECT_EQ(w.Slot(1, 0), 600);
    EXPECT_EQ(w.Slot(1, kGold), 160 - 150);
    EXPECT_EQ(ECS::Market::BasePrice(w.r, 0), 118);
}

TEST(Market, SellingStopsLoweringAtTheFloor) {
    LoadSampleTables();
    MarketWorld w;
    w.Hold(1, 2, 100 * 200);
    // From 130 the 37th batch would reach 19 and is held at the floor of 20. The other 163 batches
    // still sell, at 14 each.
    for (int i = 0; i < 40; ++i) ECS::Market::Deal(w.r, w.market, 1, 2, 5, false);
    EXPECT_EQ(ECS::Market::BasePrice(w.r, 2), ECS::Market::kFloor);
    EXPECT_EQ(ECS::Market::SellPrice(w.r, 1, 2), 14);
    EXPECT_EQ(ECS::Market::BuyPrice(w.r, 1, 2), 26);
    EXPECT_EQ(w.Slot(1, 2), 0) << "all 200 batches sold";
    const size_t notices = ECS::Events::Read(w.r)->events.size();
    ECS::Market::Deal(w.r, w.market, 1, 2, 1, false);
    EXPECT_EQ(ECS::Events::Read(w.r)->events.size(), notices) << "nothing left to sell: no notice";
}

TEST(Market, RefusedDealsChangeNothing) {
    LoadSampleTables();
    MarketWorld w;
    const Entity foundation = w.Building(kMarket, 1);
    w.r.Get<Building>(foundation).complete = 0;
    const Entity theirs = w.Building(kMarket, 2);
    const Entity barracks = w.Building(kBarracks, 1);
    // Plenty of gold and food, so that no refusal below can come from a shortage.
    w.Hold(1, kGold, 10000);
    w.Hold(1, 0, 1000);
    struct Case { const char* what; Entity market; int32_t index, batches; bool buy; };
    const Case cases[] = {
        {"a foundation", foundation, 0, 1, true}, {"another player's market", theirs, 0, 1, true},
        {"not a market", barracks, 0, 1, false},  {"gold is no market resource", w.market, 3, 1, true},
        {"a negative index", w.market, -1, 1, false}, {"no batches", w.market, 0, 0, true},
        {"a negative count", w.market, 0, -2, false}, {"six batches", w.market, 0, 6, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = w.Image();
        const size_t notices = ECS::Events::Read(w.r)->events.size();
        ECS::Market::Deal(w.r, c.market, 1, c.index, c.batches, c.buy);
        EXPECT_EQ(w.Image(), before) << c.what;
        EXPECT_EQ(w.Slot(1, kGold), 10000) << c.what;
        EXPECT_EQ(ECS::Events::Read(w.r)->events.size(), notices) << c.what;
    }
}

} // namespace
