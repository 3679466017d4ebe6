/*
 * Trades food, wood and stone against gold at prices that move with each batch. The base prices
 * live once in the registry's context, so a deal by one player changes what the others pay. Deal
 * checks the market and then repeats a cycle of pricing, paying and calling Move, and posts one
 * event for the whole order. SellPrice and BuyPrice share Commission and Priced and differ in the
 * sign of the commission. Setup must have run for prices to move; without it they read as the
 * start prices.
 */
#include "sim/units/Market.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"

#include <algorithm>

namespace ECS::Market {

namespace {
constexpr int kCommissionSlot = 78, kGoldSlot = 3;
constexpr int32_t kBatch = 100, kStep = 3;

// The index serves both as the place in Prices and as the player's resource slot in Deal, so this
// check guards both uses.
bool Indexed(int32_t index) { return index >= 0 && index <= 2; }

// The commission in thousandths, rounded half up on the 32.32 product; 0 without a record.
int64_t Commission(const Registry& registry, uint8_t player) {
    const Players::Player* p = Players::Find(registry, player);
    if (!p) return 0;
    // Rounding matters because 0.3 has no exact 32.32 form. Stored slightly low, it gives 299.9999
    // thousandths, which cutting off would turn into 299; adding a half before the shift gives
    // 300.
    const __int128 product = static_cast<__int128>(Players::Resource(*p, kCommissionSlot).raw) * (int64_t{1000} << 32);
    return static_cast<int64_t>(((product >> 32) + 0x80000000ll) >> 32);
}

// factor x base / 1000 rounded up, in 128 bits so that absurd commissions cannot overflow.
int32_t Priced(int64_t factor, int32_t base) {
    // Adding 999 makes the division round up: factor 1300 on base 103 is 133900, then 134899, and
    // the price is 134.
    const __int128 scaled = static_cast<__int128>(factor) * base + 999;
    __int128 price = scaled / 1000;
    // C++ division cuts towards zero, so a negative sum needs one step down. Factor -1000 on base
    // 100 gives -99001, which divides to -99 and is corrected to -100.
    if (scaled < 0 && scaled % 1000 != 0) --price;  // floor, as for positive values
    return static_cast<int32_t>(std::clamp<__int128>(price, INT32_MIN, INT32_MAX));
}
} // namespace

bool IsMarket(const Registry& registry, Entity entity, uint8_t player) {
    if (!registry.Valid(entity)) return false;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const Components::Identity* id = registry.TryGet<Components::Identity>(entity);
    const Components::Building* building = registry.TryGet<Components::Building>(entity);
    if (!owner || !id || !building || owner->player != player || building->complete != 1) return false;
    const int32_t market = (*ECS::Data::Of(registry).art).GetUnitIdByName("MRKT");
    // The test for a negative id keeps a missing "MRKT" from matching a unit whose id is negative
    // as well.
    return market >= 0 && id->unit == market;
}

void Setup(Registry& registry) { registry.Ctx().Emplace<Prices>(); }

int32_t BasePrice(const Registry& registry, int32_t index) {
    if (!Indexed(index)) return 0;
    const Prices* prices = registry.Ctx().Find<Prices>();
    return (prices ? *prices : Prices{}).prices[static_cast<size_t>(index)];
}

int32_t SellPrice(const Registry& registry, uint8_t player, int32_t index) {
    if (!Indexed(index)) return 0;
    return Priced(1000 - Commission(registry, player), BasePrice(registry, index));
}

int32_t BuyPrice(const Registry& registry, uint8_t player, int32_t index) {
    if (!Indexed(index)) return 0;
    return Priced(1000 + Commission(registry, player), BasePrice(registry, index));
}

void Move(Registry& registry, int32_t index, int32_t change) {
    Prices* prices = registry.Ctx().Find<Prices>();
    if (!prices || !Indexed(index)) return;
    int32_t& base = prices->prices[static_cast<size_t>(index)];
    // Added in 64 bits before the limits apply, so a large change cannot wrap. A sale at base 20
    // leaves it at 20.
    base = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(int64_t{base} + change, kCeiling), kFloor));
}

void Deal(Registry& registry, Entity market, uint8_t player, int32_t index, int32_t batches, bool buy) {
    if (!IsMarket(registry, market, player) || !Indexed(index) || batches < 1 || batches > 5) return;
    Players::Player* p = Players::Find(registry, player);
    if (!p) return;
    const Core::Fixed32 batch = Core::Fixed32::FromInt(kBatch);
    int32_t done = 0;
    // Prices are asked anew for each batch. With base 100 and a commission of 0.3, three purchases
    // cost 130, 134 and 138 and leave the base at 109; three sales from 100 bring 70, 68 and 66.
    for (; done < batches; ++done) {
        if (buy) {
            const int32_t price = BuyPrice(registry, player, index);
            // A shortage ends the order but keeps the batches already done. With 300 gold the
            // purchase above stops after two, with 36 left and an amount of 2 in the event.
            if (Players::Resource(*p, kGoldSlot) < Core::Fixed32::FromInt(price)) break;
            Players::AddResource(*p, kGoldSlot, -Core::Fixed32::FromInt(price));
            Players::AddResource(*p, index, batch);
            Move(registry, index, kStep);
        } else {
            if (Players::Resource(*p, index) < batch) break;
            // Priced before Move, so the seller is paid at the level before its own batch lowers
            // it.
            const int32_t price = SellPrice(registry, player, index);
            Players::AddResource(*p, index, -batch);
            Players::AddResource(*p, kGoldSlot, Core::Fixed32::FromInt(price));
            Move(registry, index, -kStep);
        }
    }
    if (done == 0) return;
    Events::Event event;
    event.kind = Events::Kind::MarketDeal;
    event.entity = market;
    event.player = player;
    event.value = index;
    event.amount = buy ? done : -done;
    Events::Emit(registry, event);
}

} // namespace ECS::Market
