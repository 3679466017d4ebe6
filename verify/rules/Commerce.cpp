// Commerce checks: the Market's prices and deals ("market"), trade carts and cogs on their routes
// ("trade") and tribute with its fee ("tribute").
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/Events.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Techs.h"
#include "sim/match/Tribute.h"
#include "sim/units/Market.h"
#include "sim/units/Trade.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Verify {

namespace {

using ECS::Entity;
using Core::Fixed32;
namespace C = ECS::Components;

// Whole units of a stock from its 32.32 fixed-point value, cut toward zero: the sign is taken off
// before the shift because a plain right shift would round a negative down, -0.5 to -1. An absent
// player also gives -1, so a check against an expected amount fails instead of crashing.
int WholeCommerce(const ECS::Simulation& world, uint8_t player, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    if (!p) return -1;
    const int64_t raw = ECS::Players::Resource(*p, slot).raw;
    return static_cast<int>(raw >= 0 ? raw >> 32 : -((-raw) >> 32));
}
// Overwrites the stock rather than adding to it, so a check can start from a known figure whatever
// the game setup handed out. Does nothing when the player is absent.
void Set(ECS::Simulation& world, uint8_t player, int slot, int amount) {
    if (ECS::Players::Player* p = ECS::Players::Find(world.registry, player))
        ECS::Players::SetResource(*p, slot, Fixed32::FromInt(amount));
}
// The exact stock, fraction included, for comparisons where trade pay or a fee could leave part of
// a unit. An absent player reads as -1.
Fixed32 Held(const ECS::Simulation& world, uint8_t player, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    return p ? ECS::Players::Resource(*p, slot) : Fixed32::FromInt(-1);
}
// Slot 3 of player 1, the side that owns the trader in the trade checks.
Fixed32 Gold(const ECS::Simulation& world) { return Held(world, 1, 3); }

// A building for the player in rows growing up and away from its Town Center.
Entity RaiseCommerce(ECS::Simulation& world, uint8_t player, int32_t unit, bool complete) {
    // Scans rows 5 to 23 tiles below the Town Center's y, each row wider than the last: 11 tiles
    // across at i = 6, 47 at i = 24. The first tile that takes the unit wins, so the same map
    // gives the same spot.
    const Entity tc = TownCenterOf(world, player);
    const C::Transform* t = world.registry.TryGet<C::Transform>(tc);
    if (!t) return ECS::kNull;
    const int tx = C::TileOf(t->position.x), ty = C::TileOf(t->position.y);
    for (int i = 6; i <= 24; ++i) {
        const int y = ty - (i - 1);
        for (int x = tx - (i - 1); x <= tx + (i - 1); ++x)
            if (ECS::Buildings::CanPlace(world.grid, unit, x, y)) {
                // CanPlace has already agreed, so a failed Place ends the search with kNull
                // instead of trying the next tile.
                const Entity e = ECS::Buildings::Place(world.registry, world.grid, unit, player, x, y, complete);
                return world.registry.Valid(e) ? e : ECS::kNull;
            }
    }
    return ECS::kNull;
}

// Hands back a copy, not a pointer into the registry, so callers can keep it over later ticks and
// orders. An entity that is gone and one that has no Trader both give nullopt.
std::optional<C::Trader> TraderOf(const ECS::Registry& registry, Entity e) {
    if (!registry.Valid(e)) return std::nullopt;
    const C::Trader* t = registry.TryGet<C::Trader>(e);
    if (!t) return std::nullopt;
    return *t;
}
// Returns -1 for a dead entity or one with no Identity, which cannot equal a real unit id in the
// comparisons below.
int32_t UnitIdOf(const ECS::Registry& registry, Entity e) {
    if (!registry.Valid(e)) return -1;
    const C::Identity* id = registry.TryGet<C::Identity>(e);
    return id ? id->unit : -1;
}

// The pay of a trip as the rules state it, worked out apart from the game's own sum.
double Formula(const ECS::Simulation& world, Entity a, Entity b, int size) {
    const ECS::Registry& r = world.registry;
    // Takes the middle of the footprint rather than the Transform's position, so the distance runs
    // between the centres of the ground the buildings cover.
    auto centre = [&](Entity e, float& x, float& y) {
        const ECS::Buildings::Bounds box =
            ECS::Buildings::FootprintBounds(*world.data, r.Get<C::Transform>(e).position, UnitIdOf(r, e));
        x = Tiles(Fixed32{(box.minX.raw + box.maxX.raw) / 2});
        y = Tiles(Fixed32{(box.minY.raw + box.maxY.raw) / 2});
    };
    float ax = 0, ay = 0, bx = 0, by = 0;
    centre(a, ax, ay);
    centre(b, bx, by);
    const double dx = std::max(0.0, std::fabs(static_cast<double>(ax) - bx) - 4.0);
    const double dy = std::max(0.0, std::fabs(static_cast<double>(ay) - by) - 4.0);
    const double d = std::sqrt(dx * dx + dy * dy);
    return (d / size + 0.3) * d * 0.46 + 0.5;
}
// The game's sum is fixed point and Formula works in float and double, so equality is judged
// within a hundredth of a gold.
bool MatchesCommerce(Fixed32 pay, double formula) { return std::fabs(static_cast<double>(Tiles(pay)) - formula) < 0.01; }

// Spawns for player 1 whoever owns the building. The doorstep is sought on the layer of the unit's
// terrain restriction, which lets one helper serve carts at a Market and cogs at a Dock; a missing
// rule or an unknown layer falls back to layer 0.
Entity SpawnAt(ECS::Simulation& world, Entity building, int32_t unit) {
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(world.registry, 1, unit);
    int layer = rules ? world.grid.LayerOf(rules->terrain_restriction) : 0;
    if (layer < 0) layer = 0;
    Vector2D at;
    if (!ECS::Buildings::Doorstep(world.registry, world.grid, building, at, static_cast<uint8_t>(layer)))
        return ECS::kNull;
    const Entity e = ECS::Units::Spawn(world.registry, unit, 1, at);
    return world.registry.Valid(e) ? e : ECS::kNull;
}

// Steps up to limit ticks until the trader's loaded flag is `loaded`; false when it lost its Trader or
// the limit passed.
bool StepUntilLoaded(ECS::Simulation& world, Entity trader, bool loaded, int limit) {
    // The flag is read after each tick, never before the first, so a call costs at least one tick
    // even when the flag already has the wanted value. A limit of zero gives false.
    for (int i = 0; i < limit; ++i) {
        world.Update(ECS::kStepMs);
        const std::optional<C::Trader> t = TraderOf(world.registry, trader);
        if (!t) return false;
        if ((t->loaded != 0) == loaded) return true;
    }
    return false;
}

// Orders the trade and follows two full trips, comparing each load, payment and unit change. The
// trader must start unloaded, and home must be the building the game picks by itself, as the order
// names only the destination. The leg limit is in units of 62 ticks: 120 allows 7440 ticks each
// way. Returns "ok" or the first message that applies.
const char* RoundTripCommerce(ECS::Simulation& world, Entity trader, Entity home, Entity destination, int32_t empty,
                      int32_t full, int leg) {
    ECS::Registry& r = world.registry;
    // Worked out before the order while both buildings stand; the same figure serves both trips,
    // as neither building moves.
    const double expected = Formula(world, home, destination, world.grid.width);
    Order(world, Core::TradeCommand{ECS::RawOf(trader), ECS::RawOf(destination), 1});
    std::optional<C::Trader> t = TraderOf(r, trader);
    if (!t || !t->active || t->destination != destination || t->home != home)
        return "a trade order did not put the unit on the route";
    // The second pass shows that the trader goes out again without a new order.
    for (int trip = 0; trip < 2; ++trip) {
        // Both stocks are noted at the start of each trip, so the checks measure that trip's gain
        // and not a running total.
        const Fixed32 g = Gold(world), kept = Held(world, 1, 101);
        if (!StepUntilLoaded(world, trader, true, leg * 62)) return "a trader never took on its gold";
        // StepUntilLoaded returned true, so the Trader component is known to be there and can be
        // read directly. The load is copied now because it has to be compared with the payment
        // once the trader is home.
        const Fixed32 load = TraderOf(r, trader)->gold;
        if (!MatchesCommerce(load, expected)) return "a load did not pay what the formula says";
        if (UnitIdOf(r, trader) != full) return "a loaded trader did not change into its full self";
        if (Gold(world) != g) return "gold was paid in before the trader came home";
        if (!StepUntilLoaded(world, trader, false, leg * 62)) return "a loaded trader never came home";
        // Compared exactly, without the tolerance used for the formula: both sides are the game's
        // own fixed-point values, and nothing may be lost on the way home.
        if (Gold(world) != g + load) return "the gold handed in at home was not the load";
        // Slot 101 must grow by the same load as the gold stock, fraction included.
        if (Held(world, 1, 101) != kept + load) return "trade profit was not kept";
        if (UnitIdOf(r, trader) != empty) return "an unloaded trader did not change back";
        if (!TraderOf(r, trader)->active) return "a trader stopped after one trip";
    }
    return "ok";
}

// Prints one name=verdict line. The verdict is compared by its text, as a pointer comparison with
// a literal would not be reliable. It must not be null.
bool ReportCommerce(const char* name, const char* verdict) {
    std::printf("%s=%s\n", name, verdict);
    return std::string(verdict) == "ok";
}

// Runs one chain of deals in one world, where each step starts from the prices the last one left,
// so steps cannot be moved without working out the later figures again. Player 1 gets a finished
// Market and player 2 only a foundation.
const char* MarketVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t mrkt = UnitId(world, "MRKT");
    const Entity M1 = mrkt < 0 ? ECS::kNull : RaiseCommerce(world, 1, mrkt, true);
    const Entity M2 = mrkt < 0 ? ECS::kNull : RaiseCommerce(world, 2, mrkt, false);
    if (M1 == ECS::kNull || M2 == ECS::kNull) return "no ground to raise a Market on";
    using ECS::Market::BasePrice, ECS::Market::BuyPrice, ECS::Market::SellPrice;
    // Selling pays 70% of the base price and buying costs 130%. Wood and food open at a base of
    // 100; 91 and 169 come from a base of 130 for stone.
    if (SellPrice(r, 1, 1) != 70 || BuyPrice(r, 1, 1) != 130 || SellPrice(r, 1, 0) != 70 || BuyPrice(r, 1, 0) != 130 ||
        SellPrice(r, 1, 2) != 91 || BuyPrice(r, 1, 2) != 169)
        return "the opening prices are not 70/130 and 91/169";

    // Sends a deal at a Market; the last argument is the player who gives the order, which need
    // not be the Market's owner. The stocks are read straight after each call, so the order must
    // have been carried out by the time Order returns.
    auto deal = [&](Entity market, uint8_t resource, uint8_t lots, bool buy, uint8_t player) {
        Order(world, Core::MarketCommand{ECS::RawOf(market), resource, lots, static_cast<uint8_t>(buy ? 1 : 0), player});
    };
    Set(world, 1, 1, 300);
    Set(world, 1, 3, 0);
    Set(world, 1, 0, 0);
    deal(M1, 1, 1, false, 1);
    if (WholeCommerce(world, 1, 1) != 200 || WholeCommerce(world, 1, 3) != 70) return "selling 100 wood did not pay the 70 on the button";
    // One lot sold takes the base from 100 to 97. Both prices round up: 67.9 becomes 68 and 126.1
    // becomes 127.
    if (BasePrice(r, 1) != 97 || SellPrice(r, 1, 1) != 68 || BuyPrice(r, 1, 1) != 127)
        return "a sale did not move the price to 68/127";
    // The base price is shared, so player 2 sees the drop too, while each resource keeps a base of
    // its own.
    if (SellPrice(r, 2, 1) != 68) return "the price moved for the seller only";
    if (BasePrice(r, 0) != 100) return "selling wood moved the price of food";

    // Six deals that must change nothing: selling food with none in stock, buying food at 130 with
    // 70 gold, player 2 selling at player 1's Market, player 2 selling at a foundation, selling
    // gold itself, and a deal of zero lots.
    deal(M1, 0, 1, false, 1);
    deal(M1, 0, 1, true, 1);
    // Player 2 gets wood and gold enough for the deals below, so only the choice of Market can be
    // the ground for refusing them.
    Set(world, 2, 1, 500);
    Set(world, 2, 3, 500);
    deal(M1, 1, 1, false, 2);
    deal(M2, 1, 1, false, 2);
    deal(M1, 3, 1, false, 1);
    deal(M1, 1, 0, false, 1);
    if (WholeCommerce(world, 1, 0) != 0 || WholeCommerce(world, 1, 3) != 70 || WholeCommerce(world, 1, 1) != 200)
        return "a refused trade changed the seller's stockpile";
    if (WholeCommerce(world, 2, 1) != 500 || WholeCommerce(world, 2, 3) != 500) return "a player traded at another's Market, or at a foundation";
    if (BasePrice(r, 0) != 100 || BasePrice(r, 1) != 97) return "a refused trade moved a price";

    Set(world, 1, 3, 1000);
    deal(M1, 0, 5, true, 1);
    // Each lot is priced after the one before it has raised the base by 3. Bases 100, 103, 106,
    // 109 and 112 cost 130, 134, 138, 142 and 146, together 690, which leaves 310 of the 1000.
    if (WholeCommerce(world, 1, 0) != 500 || WholeCommerce(world, 1, 3) != 310) return "five lots were not bought at five rising prices";
    if (BasePrice(r, 0) != 115) return "five lots bought did not raise the price by 15";

    // Gold for exactly one lot and 10 over. At a base of 115 the lot costs 150, so an order for
    // five must buy one, leave 10 and not be refused as a whole.
    Set(world, 1, 3, BuyPrice(r, 1, 0) + 10);
    deal(M1, 0, 5, true, 1);
    if (WholeCommerce(world, 1, 0) != 600 || WholeCommerce(world, 1, 3) != 10)
        return "buying past the gold in hand bought more, or less, than it could pay for";

    Set(world, 1, 2, 100000);
    // Ten orders of five lots make 50. At 3 off the base per lot, 37 lots take stone from 130 to
    // the floor, where a full step from 22 would give 19 and the price must hold at 20. The rest
    // show that it stays there.
    for (int i = 0; i < 10; ++i) deal(M1, 2, 5, false, 1);
    if (BasePrice(r, 2) != 20 || SellPrice(r, 1, 2) != 14 || BuyPrice(r, 1, 2) != 26)
        return "stone sold off did not stop at a base of 20 (14/26)";

    // Tech 15 is completed directly for player 1, with no building given as its source.
    ECS::Techs::Complete(r, 1, 15, ECS::kNull);
    const int32_t b = BasePrice(r, 0);
    // Adding 999 before dividing by 1000 rounds up in whole numbers. With the base at 118 after
    // the last food purchase, 100.3 becomes 101 for selling and 135.7 becomes 136 for buying.
    if (SellPrice(r, 1, 0) != (b * 850 + 999) / 1000 || BuyPrice(r, 1, 0) != (b * 1150 + 999) / 1000)
        return "Guilds did not bring the commission down to 15%";
    // Player 2 has no such tech and must still lose 30%: 82.6, rounded up to 83.
    if (SellPrice(r, 2, 0) != (b * 700 + 999) / 1000) return "one player's Guilds changed another's prices";
    return "ok";
}

// Sets up player 1's Market W and four of player 2's: N nearby, F farther along the same line, S
// touching W, and the foundation U. The steps share one cart and destroy N, then W, so the order
// counts: pay and round trips come first, and F must still stand for the last part.
const char* TradeFirstWorld(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    if (world.starts.empty()) return "no ground for the Markets, or no cart";
    const auto [x0, y0] = world.starts.front();
    const int32_t mrkt = UnitId(world, "MRKT"), cart = UnitId(world, "TCART"), full = UnitId(world, "TCARTF"),
                  villager = UnitId(world, "VMBAS");
    const Entity W = Shore::RaiseNear(world, 1, mrkt, x0 + 8, y0 + 2, 12);
    const Entity N = Shore::RaiseNear(world, 2, mrkt, x0 + 8, y0 + 26, 14);
    const Entity F = Shore::RaiseNear(world, 2, mrkt, x0 + 8, y0 + 44, 14);
    Entity S = ECS::kNull, U = ECS::kNull, Cart = ECS::kNull, V = ECS::kNull;
    if (W != ECS::kNull) {
        const Vector2D wp = r.Get<C::Transform>(W).position;
        const int wx = static_cast<int>(wp.x.raw >> 32), wy = static_cast<int>(wp.y.raw >> 32);
        // Four tiles is the offset at which the distance left in the trade formula is zero. The
        // search radius is 0, so S stands exactly beside W or that side is passed over and the
        // next one tried.
        const int sides[4][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
        for (const auto& s : sides)
            if ((S = Shore::RaiseNear(world, 2, mrkt, wx + s[0], wy + s[1], 0)) != ECS::kNull) break;
    }
    int ux = 0, uy = 0;
    // Placed with complete set to false, so it stays a foundation for the refusal test below.
    if (mrkt >= 0 && Shore::NearestSpot(world.grid, mrkt, x0 - 8, y0 + 8, 12, ux, uy)) {
        U = ECS::Buildings::Place(r, world.grid, mrkt, 2, ux, uy, false);
        if (!r.Valid(U)) U = ECS::kNull;
    }
    if (W != ECS::kNull) {
        Cart = SpawnAt(world, W, cart);
        V = SpawnAt(world, W, villager);
    }
    if (W == ECS::kNull || N == ECS::kNull || F == ECS::kNull || S == ECS::kNull || U == ECS::kNull ||
        Cart == ECS::kNull || V == ECS::kNull)
        return "no ground for the Markets, or no cart";

    // Asks the rule directly before any order is given. Three pairings must be refused, and the
    // last must be allowed, or a rule that refused everything would pass.
    if (ECS::Trade::CanTrade(r, Cart, W)) return "a cart may trade with its own Market";
    if (ECS::Trade::CanTrade(r, Cart, U)) return "a cart may trade with a foundation";
    if (ECS::Trade::CanTrade(r, V, N)) return "a villager may trade";
    if (!ECS::Trade::CanTrade(r, Cart, N)) return "a cart may not trade with a foreign Market";

    // One order names the cart's own Market; the other names a good Market but comes from player
    // 2, who does not own the cart. A Trader component on the cart would show that one of them was
    // accepted.
    Order(world, Core::TradeCommand{ECS::RawOf(Cart), ECS::RawOf(W), 1});
    Order(world, Core::TradeCommand{ECS::RawOf(Cart), ECS::RawOf(N), 2});
    if (r.Has<C::Trader>(Cart)) return "a refused trade order started a route";

    const Fixed32 near = ECS::Trade::Pay(r, world.grid, W, N), far = ECS::Trade::Pay(r, world.grid, W, F);
    if (!MatchesCommerce(near, Formula(world, W, N, world.grid.width)) || !MatchesCommerce(far, Formula(world, W, F, world.grid.width)))
        return "the pay does not follow the trade formula";
    if (!(near < far)) return "a longer route does not pay more";
    // W and S are 4 tiles apart on one axis, so the distance left is zero and the formula comes
    // down to its constant 0.5.
    if (std::fabs(static_cast<double>(Tiles(ECS::Trade::Pay(r, world.grid, W, S))) - 0.5) >= 0.01)
        return "Markets side by side do not pay the half gold";

    if (const char* trip = RoundTripCommerce(world, Cart, W, N, cart, full, 120); std::string(trip) != "ok") return trip;

    bool out = false;
    // Waits up to 62 ticks for the cart to be empty. The last pass only looks and does not step,
    // so the state after the final tick is still judged.
    for (int i = 0; i <= 62 && !out; ++i) {
        const std::optional<C::Trader> t = TraderOf(r, Cart);
        if (!t) break;
        if (!t->loaded) out = true;
        else if (i < 62) world.Update(ECS::kStepMs);
    }
    if (!out) return "the cart was not on its way out";
    // Lets the cart get on its way before its destination goes, so that the walk home is really
    // tested. The 3720 ticks after the loss are its time to return.
    Step(world, 186);
    ECS::Buildings::Destroy(r, world.grid, N, false);
    Step(world, 3720);
    std::optional<C::Trader> t = TraderOf(r, Cart);
    // The Trader component must stay while its active flag is cleared; losing the component counts
    // as a failure too.
    if (!t || t->active) return "a cart kept trading with a destroyed Market";
    const ECS::Buildings::Bounds home = ECS::Buildings::FootprintBounds(*world.data, r.Get<C::Transform>(W).position, mrkt);
    // Measured from the edge of the Market's footprint, not its centre, since the cart stops
    // outside the building.
    if (Tiles(home.DistanceFrom(r.Get<C::Transform>(Cart).position)) > 2.0f)
        return "a cart whose partner was destroyed did not go home";

    Order(world, Core::TradeCommand{ECS::RawOf(Cart), ECS::RawOf(F), 1});
    if (!StepUntilLoaded(world, Cart, true, 7440)) return "the cart never loaded at the far Market";
    // Noted after loading and before W goes, so any payment for this load would show as a
    // difference.
    const Fixed32 g = Gold(world);
    ECS::Buildings::Destroy(r, world.grid, W, false);
    Step(world, 124);
    t = TraderOf(r, Cart);
    // Everything about the load must be cleared together: the route, the loaded flag and the gold.
    // The unit must also be the empty cart again, or it would look full while carrying nothing.
    if (!t || t->active || t->loaded || t->gold != Fixed32{0}) return "a cart kept its gold with no Market of its own left";
    if (UnitIdOf(r, Cart) != cart) return "a cart that lost its gold stayed full";
    if (Gold(world) != g) return "a cart with no Market to go home to paid in its gold";
    return "ok";
}

// Needs a world started in an age where the cart can be trained, which CheckTrade sets up. The
// rally point carries both a position and the foreign Market's entity, and the new cart has to
// turn that into a trade route with no order of its own.
const char* TradeRallied(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    if (world.starts.empty()) return "no ground for the rallied Markets";
    const auto [x0, y0] = world.starts.front();
    const int32_t mrkt = UnitId(world, "MRKT"), cart = UnitId(world, "TCART");
    const Entity W = Shore::RaiseNear(world, 1, mrkt, x0 + 8, y0 + 2, 12);
    const Entity N = Shore::RaiseNear(world, 2, mrkt, x0 + 8, y0 + 26, 14);
    Set(world, 1, 1, 500);
    Set(world, 1, 3, 500);
    if (W == ECS::kNull || N == ECS::kNull) return "no ground for the rallied Markets";
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, cart);
    if (!rules || !rules->enabled) return "the Feudal Age did not make the trade cart available";

    const Vector2D np = r.Get<C::Transform>(N).position;
    Order(world, Core::RallyCommand{ECS::RawOf(W), np.x, np.y, ECS::RawOf(N), 1});
    Order(world, Core::TrainCommand{ECS::RawOf(W), cart, 1, {}});
    const int32_t trainTime = rules->train_time;
    // The wait below is trainTime * 62 + 310 ticks, which falls to zero at -5. From there down the
    // loop would not run at all, so the result is given at once.
    if (trainTime <= -5) return "the Market trained no cart";
    Entity made = ECS::kNull;
    for (int i = 0; i < trainTime * 62 + 310 && made == ECS::kNull; ++i) {
        world.Update(ECS::kStepMs);
        // Looks for the cart by unit id over all entities after each tick, without asking for the
        // owner, so no other cart may exist in this world.
        for (Entity e : r.View<C::Identity>())
            if (r.Get<C::Identity>(e).unit == cart) made = e;
    }
    if (made == ECS::kNull) return "the Market trained no cart";
    // Read on the very tick the cart is first seen: the route must be set by then, not some ticks
    // later.
    const std::optional<C::Trader> t = TraderOf(r, made);
    if (!t || !t->active || t->destination != N) return "a cart rallied onto a foreign Market did not trade";
    return "ok";
}

// The same round trip over water, with a Dock near each of the first two starts. The cog is passed
// as both the empty and the full unit, so it must keep its id when loaded. The leg of 240 allows
// 14880 ticks each way.
const char* TradeIslands(ECS::Simulation& world) {
    if (world.starts.size() < 2) return "no shore for the Docks, or no cog";
    const int32_t dock = UnitId(world, "DOCK"), cog = UnitId(world, "COGXX");
    const Entity D1 = Shore::RaiseNear(world, 1, dock, world.starts[0].first, world.starts[0].second, 40);
    const Entity D2 = Shore::RaiseNear(world, 2, dock, world.starts[1].first, world.starts[1].second, 40);
    const Entity G = D1 == ECS::kNull ? ECS::kNull : SpawnAt(world, D1, cog);
    if (D1 == ECS::kNull || D2 == ECS::kNull || G == ECS::kNull) return "no shore for the Docks, or no cog";
    return RoundTripCommerce(world, G, D1, D2, cog, cog, 240);
}

// Players 1 and 2 share team 1, and player 3 is added on team 0 as the enemy. Whether teams are
// locked is the only difference between the two tribute worlds.
Core::GameSetup TributeSetup(bool locked) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].team = 1;
    setup.players[2].team = 1;
    setup.players[3].present = 1;
    setup.players[3].civilisation = 7;
    setup.players[3].team = 0;
    setup.players[3].computer = 0;
    setup.lock_teams = locked ? 1 : 0;
    return setup;
}

// Mind the order of the arguments: recipient first, sender last.
void TributeCommerce(ECS::Simulation& world, uint8_t recipient, uint8_t resource, int32_t amount, uint8_t sender) {
    Order(world, Core::TributeCommand{recipient, resource, amount, sender});
}

Entity TributeMarket(ECS::Simulation& world) {
    if (world.starts.empty()) return ECS::kNull;
    const auto [x0, y0] = world.starts.front();
    return Shore::RaiseNear(world, 1, UnitId(world, "MRKT"), x0 + 8, y0 + 2, 14);
}

// Runs on one set of stocks, each figure following from the tribute before it. Gold is set by hand
// for all three players, so exact sums can be expected.
const char* TributeLocked(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Fixed32 zero{0};
    Set(world, 1, 3, 1000);
    Set(world, 2, 3, 0);
    Set(world, 3, 3, 0);
    // Sent before the Market is raised, so a missing Market is the one thing that can stop it; the
    // same order succeeds right after.
    TributeCommerce(world, 2, 3, 100, 1);
    if (Held(world, 1, 3) != Fixed32::FromInt(1000) || Held(world, 2, 3) != zero) return "a tribute went without a Market";
    if (TributeMarket(world) == ECS::kNull) return "no ground for a Market";

    TributeCommerce(world, 2, 3, 100, 1);
    // The giver pays the amount and a fee of 30% on top: 100 + 30 from 1000 leaves 870. The fee
    // reaches nobody, as the recipient gets the bare 100.
    if (Held(world, 1, 3) != Fixed32::FromInt(870)) return "a tribute of 100 did not cost the giver 130";
    if (Held(world, 2, 3) != Fixed32::FromInt(100)) return "the recipient was not given the 100";
    // The event must carry the log's current tick, so it is looked for before any later step. It
    // is addressed to the recipient, with the giver as the other player, the resource as value and
    // the amount without the fee.
    const ECS::Events::Log* log = ECS::Events::Read(r);
    bool heard = false;
    if (log)
        for (const ECS::Events::Event& ev : log->events)
            if (ev.kind == ECS::Events::Kind::TributePaid && ev.tick == log->tick && ev.player == 2 &&
                ev.otherPlayer == 1 && ev.value == 3 && ev.amount == 100)
                heard = true;
    if (!heard) return "a tribute went unannounced";
    // Both slots count what was sent, 100, and not the 130 it cost.
    if (Held(world, 1, 53) != Fixed32::FromInt(100) || Held(world, 1, 103) != Fixed32::FromInt(100))
        return "the tribute given was not kept";

    Set(world, 1, 1, 200);
    // Player 2's wood was not set by hand, so the gain is measured from what it held before.
    const Fixed32 wood2 = Held(world, 2, 1);
    TributeCommerce(world, 2, 1, 50, 1);
    if (Held(world, 1, 1) != Fixed32::FromInt(135) || Held(world, 2, 1) != wood2 + Fixed32::FromInt(50))
        return "a tribute of 50 wood did not cost 65";

    // Seven tributes that must move nothing: to an enemy, more than can be paid, zero, a negative
    // amount, to oneself, to player 0, and of resource 4. The 700 is below the 870 in hand but
    // costs 910 with the fee, so this also shows that the fee counts in the test of what can be
    // paid.
    TributeCommerce(world, 3, 3, 100, 1);
    TributeCommerce(world, 2, 3, 700, 1);
    TributeCommerce(world, 2, 3, 0, 1);
    TributeCommerce(world, 2, 3, -50, 1);
    TributeCommerce(world, 1, 3, 100, 1);
    TributeCommerce(world, 0, 3, 100, 1);
    TributeCommerce(world, 2, 4, 100, 1);
    if (Held(world, 1, 3) != Fixed32::FromInt(870) || Held(world, 2, 3) != Fixed32::FromInt(100) || Held(world, 3, 3) != zero)
        return "a refused tribute moved gold";

    // Stocks alone cannot tell why a tribute was refused, so Check is asked for the reason in two
    // of the cases.
    if (ECS::Tribute::Check(r, 1, 3, 3, 100) != ECS::Tribute::Result::NotAllowed)
        return "a tribute to an enemy was not refused with teams locked";
    if (ECS::Tribute::Check(r, 1, 2, 3, 700) != ECS::Tribute::Result::CannotPay)
        return "a tribute past what the giver holds was not refused for it";

    // The techs are added one after the other, and the same 100 is sent after each: with a 20% fee
    // 870 falls to 750, with no fee 750 falls to 650. Player 2 has then been given 100 three
    // times.
    ECS::Techs::Complete(r, 1, 23, ECS::kNull);
    TributeCommerce(world, 2, 3, 100, 1);
    if (Held(world, 1, 3) != Fixed32::FromInt(750)) return "Coinage did not bring the fee to 20%";
    ECS::Techs::Complete(r, 1, 17, ECS::kNull);
    TributeCommerce(world, 2, 3, 100, 1);
    if (Held(world, 1, 3) != Fixed32::FromInt(650)) return "Banking did not take the fee away";
    if (Held(world, 2, 3) != Fixed32::FromInt(300)) return "the ally was not paid each tribute";

    const ECS::Players::Player* p2 = ECS::Players::Find(r, 2);
    // Reads player 2's fee rate in thousandths, rounded to nearest. 0.3 has no exact form in 32
    // fraction bits, so cutting off would give 299 and not 300. The product is formed in 128 bits
    // so that it cannot overflow.
    const int64_t thousandths =
        p2 ? static_cast<int64_t>((static_cast<__int128>(ECS::Players::Resource(*p2, 46).raw) * 1000 + (1LL << 31)) >> 32) : -1;
    if (!p2 || thousandths * 100 != 30 * 1000) return "one player's Banking changed another's fee";
    return "ok";
}

// The counterpart to the refusal under locked teams: 300 food to the enemy costs 390 with the fee,
// so 400 falls to 10.
const char* TributeUnlocked(ECS::Simulation& world) {
    TributeMarket(world);
    Set(world, 1, 0, 400);
    const Fixed32 food3 = Held(world, 3, 0);
    TributeCommerce(world, 3, 0, 300, 1);
    if (Held(world, 1, 0) != Fixed32::FromInt(10) || Held(world, 3, 0) != food3 + Fixed32::FromInt(300))
        return "with teams unlocked a tribute to an enemy did not go";
    return "ok";
}

} // namespace

bool CheckMarket() {
    ECS::Simulation world;
    // The verdict starts as a failure message, so a game that does not start is reported as one.
    const char* verdict = "no ground to raise a Market on";
    if (StartGame(world, Core::DefaultSetup())) verdict = MarketVerdict(world);
    return ReportCommerce("market", verdict);
}

// Three worlds, as each part needs its own age or map, and a later one is built only if the
// earlier verdict was "ok". Each lives in its own block and is gone before the next is made; the
// verdicts point at string literals, so they outlast the worlds.
bool CheckTrade() {
    const char* verdict = "no ground for the Markets, or no cart";
    {
        ECS::Simulation world;
        if (StartGame(world, Core::DefaultSetup())) verdict = TradeFirstWorld(world);
    }
    if (std::string(verdict) == "ok") {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.starting_age = 1;
        ECS::Simulation world;
        verdict = StartGame(world, setup) ? TradeRallied(world) : "no ground for the rallied Markets";
    }
    if (std::string(verdict) == "ok") {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_script = "Islands";
        ECS::Simulation world;
        verdict = StartGame(world, setup) ? TradeIslands(world) : "no shore for the Docks, or no cog";
    }
    return ReportCommerce("trade", verdict);
}

// The world with unlocked teams runs only after the one with locked teams has passed, so the first
// message printed belongs to the earliest failure.
bool CheckTribute() {
    const char* verdict = "no ground for a Market";
    {
        ECS::Simulation world;
        if (StartGame(world, TributeSetup(true))) verdict = TributeLocked(world);
    }
    if (std::string(verdict) == "ok") {
        ECS::Simulation world;
        verdict = StartGame(world, TributeSetup(false)) ? TributeUnlocked(world) : "no ground for a Market";
    }
    return ReportCommerce("tribute", verdict);
}

} // namespace Verify
