/*
 * Checks how the spies technologies are priced from enemy villagers, when a game mode disables
 * them, and how treason is bought and shown as flares over kings. The tests write player slots,
 * stances and components straight into the registry, call Spies::Update, Setup, Treason or
 * TreasonMarks, and read prices, gold, notices and flares back. SpiesWorld starts a match with
 * four players, and TreasonWorld builds on it with regicide, a finished castle and 400 gold for
 * player 1. Settings that shape the match have to be in place before Start runs.
 */
#include "sim/match/Spies.h"

#include "MatchFixture.h"
#include "sim/Flares.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Garrisons.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"

#include <functional>
#include <vector>

using namespace ECS;
using Core::Fixed32;

namespace {

// Fixture spies technologies: 11 (gold 200, food 10; sets slot 183 to 1) and 12 (gold 300; adds 2).
class SpiesWorld : public MatchTest::World {
protected:
    void SetUp() override {
        World::SetUp();
        setup.players[4] = MatchTest::Seat(3);
        // Teams stay unlocked because the tests below change stances while the match is running.
        setup.lock_teams = 0;
        Start();
    }
    // Reads the player's own copy of the technology, so the same technology can cost two players
    // different amounts.
    int16_t Price(uint8_t p, int32_t tech, int entry) { return P(p).techs[tech].costs[entry].amount; }
    void Villagers(uint8_t p, int n) { SetSlot(p, Players::Slots::kVillagers, Fixed32::FromInt(n)); }
    // amount x n x f as the pricing rule says, recomputed with plain 128-bit integers.
    static int64_t Expected(int64_t amount, int64_t n, Fixed32 f) {
        // The raw factor has 32 fractional bits, and the shift drops them: 200 x 60 x 0.5 gives
        // 6000. A remainder is cut off, not rounded. The bound 32767 is the largest value the
        // int16_t amount can hold.
        const __int128 an = static_cast<__int128>(amount) * n;
        return std::min<int64_t>(32767, static_cast<int64_t>((an * f.raw) >> 32));
    }
};

TEST_F(SpiesWorld, WhichTechnologiesAreSpies) {
    const ECS::Data& data = ECS::Data::Of(r);
    EXPECT_TRUE(ECS::Techs::Spies(data, 11));
    EXPECT_TRUE(ECS::Techs::Spies(data, 12));
    // An ordinary technology, a gap in the rules and ids outside the table on both sides all have
    // to answer false without a failing lookup.
    for (int32_t t : {8, 1, 4, -1, 5000}) EXPECT_FALSE(ECS::Techs::Spies(data, t)) << t;
    // The world's Data keeps the list that pricing reads.
    EXPECT_TRUE(data.spiesKnown);
    // The comparison is ordered, so the list has to be ascending and free of duplicates.
    EXPECT_EQ(data.spiesTechs, (std::vector<int32_t>{11, 12}));
}

TEST_F(SpiesWorld, PriceGrowsWithEnemyVillagers) {
    struct Case {
        const char* what;
        std::array<int, 4> villagers;  // players 1 to 4
        // The enemy total after clamping to 1 to 150. In the third case player 1's own 9 villagers
        // are left out and 3 + 4 + 0 gives 7.
        int64_t n;                     // what player 1 pays for
    };
    const Case cases[] = {
        {"no enemy villager: the base price", {0, 0, 0, 0}, 1},
        {"negative counts too", {0, -20, 0, 0}, 1},
        {"a few", {9, 3, 4, 0}, 7},
        {"200 enemy villagers count as 150", {0, 120, 80, 0}, 150},
    };
    for (const Case& c : cases) {
        // All four counts are written in each case, so nothing carries over from the case before.
        for (uint8_t p = 1; p <= 4; ++p) Villagers(p, c.villagers[p - 1]);
        // The world is not restarted between cases, so this also shows that pricing starts from
        // the base amount. If it multiplied the last price, the 1400 gold of the third case would
        // grow again instead of becoming 200 x 150 = 30000.
        ECS::Spies::Update(r);
        EXPECT_EQ(Price(1, 11, 0), Expected(200, c.n, Fixed32::FromInt(1))) << c.what;
        EXPECT_EQ(Price(1, 11, 1), Expected(10, c.n, Fixed32::FromInt(1))) << c.what;
        EXPECT_EQ(Price(1, 12, 0), Expected(300, c.n, Fixed32::FromInt(1))) << c.what;
        EXPECT_EQ(P(1).techs[11].costCount, 2);
    }
    EXPECT_EQ(Price(1, 12, 0), 32767);  // 45000 is past the bound
    EXPECT_EQ(Price(1, 8, 0), 150);     // not a spies technology
    // Pricing touches amounts only; the research state stays as it was.
    EXPECT_EQ(P(1).techs[11].state, 0);
}

TEST_F(SpiesWorld, AlliesAndTheModifier) {
    // With 10, 20 and 40 each possible sum is different, so the price tells which players were
    // counted: 60 means 3 and 4, 70 would mean all three.
    Villagers(2, 10);
    Villagers(3, 20);
    Villagers(4, 40);
    ASSERT_TRUE(Diplomacy::SetStance(r, 1, 2, Diplomacy::Stance::Ally));
    ASSERT_TRUE(Diplomacy::SetStance(r, 2, 1, Diplomacy::Stance::Ally));  // mutual: not counted
    ASSERT_TRUE(Diplomacy::SetStance(r, 3, 1, Diplomacy::Stance::Ally));  // one-sided: counted
    ECS::Spies::Update(r);
    EXPECT_EQ(Price(1, 11, 0), 200 * 60);
    EXPECT_EQ(Price(2, 11, 0), 200 * 60);  // player 2 counts 3 and 4
    // Setup puts the victory state into the registry context, where the next line needs to find
    // it. It is erased after the check so that player 4 counts again and the sum is back at 60.
    Victory::Setup(r, setup);
    r.Ctx().Find<Victory::State>()->defeated = 1u << 4;  // an out player's villagers do not count
    ECS::Spies::Update(r);
    EXPECT_EQ(Price(1, 11, 0), 200 * 20);
    r.Ctx().Erase<Victory::State>();

    // An effect on the price does not last: the next step prices again.
    P(1).techs[11].costs[0].amount = 5;
    // A marker value: repricing has to leave the research time alone, which the last line of the
    // test checks.
    P(1).techs[11].researchTime = 77;
    for (const Fixed32 f : {Core::FromDecimal(0.5), Core::FromDecimal(0.45), Fixed32{}, Core::FromDecimal(-1)}) {
        SetSlot(1, Players::Slots::kResearchCostModifier, f);
        ECS::Spies::Update(r);
        // A modifier of zero or less is treated as 1, so the price can't drop to nothing or turn
        // negative through it.
        const Fixed32 used = f.raw <= 0 ? Fixed32::FromInt(1) : f;
        EXPECT_EQ(Price(1, 11, 0), Expected(200, 60, used)) << f.raw;
        EXPECT_EQ(Price(1, 11, 1), Expected(10, 60, used)) << f.raw;
    }
    // The loop ended on -1, so 0.45 has to be set again before the exact figure is checked.
    SetSlot(1, Players::Slots::kResearchCostModifier, Core::FromDecimal(0.45));
    ECS::Spies::Update(r);
    EXPECT_EQ(Price(1, 11, 1), 269);           // 600 x 0.45 = 270 less the thousandths' shortfall
    EXPECT_EQ(P(1).techs[11].researchTime, 77);
}

TEST_F(SpiesWorld, RegicideAndDeathMatchOfferNoSpies) {
    struct Case { const char* what; uint8_t regicide, deathMatch, resources; bool disabled; };
    // The last two cases separate the mode flag from the starting resources: resources of 4
    // disable nothing unless death match itself is on.
    const Case cases[] = {
        {"a standard game", 0, 0, 0, false},
        {"regicide", 1, 0, 0, true},
        {"death match", 0, 1, 4, true},
        {"death-match resources alone", 0, 0, 4, false},
    };
    for (const Case& c : cases) {
        setup.regicide = c.regicide;
        setup.death_match = c.deathMatch;
        setup.starting_resources = c.resources;
        Start();
        // State 2 is researched and 3 is disabled. Starting from 2 shows that a disabling mode
        // overrides even a finished technology, while the other modes leave it at 2.
        P(1).techs[11].state = 2;
        ECS::Spies::Setup(r, setup);
        for (uint8_t p = 1; p <= 4; ++p) {
            EXPECT_EQ(P(p).techs[12].state == 3, c.disabled) << c.what << " " << int(p);
            EXPECT_EQ(P(p).techs[8].state, 0) << c.what;
        }
        EXPECT_EQ(P(1).techs[11].state, c.disabled ? 3 : 2) << c.what;
    }
}

class TreasonWorld : public SpiesWorld {
protected:
    void SetUp() override {
        // Set before the base set-up, because that one ends by starting the match from these
        // settings.
        setup.regicide = 1;
        SpiesWorld::SetUp();
        castleUnit = matchData->art->GetUnitIdByName("CSTL");
        kingUnit = matchData->art->GetUnitIdByName("KINGX");
        ASSERT_GE(castleUnit, 0);
        ASSERT_GE(kingUnit, 0);
        castle = Building(castleUnit, 1, 1);
        // Exactly the price of treason: one purchase leaves 0, and 399 is refused.
        SetSlot(1, Players::Slots::kGold, Fixed32::FromInt(400));
    }
    // The complete flag doubles as the progress, so 1 gives a finished building with progress 1
    // and 0 an unstarted one.
    Entity Building(int32_t unit, uint8_t owner, uint8_t complete) {
        const Entity e = Thing(unit, owner);
        r.Emplace<Components::Building>(e, Components::Building{.complete = complete, .progress = Fixed32::FromInt(complete), .footprintHeld = 1, .seen = 0});
        r.Emplace<Components::Transform>(e);
        return e;
    }
    Entity King(uint8_t owner, int x, int y) {
        const Entity e = Thing(kingUnit, owner);
        r.Emplace<Components::Transform>(e, Components::Transform{{Fixed32::FromInt(x), Fixed32::FromInt(y)}, {}});
        return e;
    }
    int32_t castleUnit = -1, kingUnit = -1;
    Entity castle = kNull;
};

TEST_F(TreasonWorld, RefusalsChangeNothing) {
    // Each arrange step runs after SetUp has rebuilt the world. The lambdas reach the fixture
    // through this, so they see the new castle and not the one from the previous case.
    struct Case { const char* what; std::function<void()> arrange; uint8_t player; };
    const Case cases[] = {
        {"399 gold", [&] { SetSlot(1, Players::Slots::kGold, Fixed32::FromInt(399)); }, 1},
        {"an unfinished castle", [&] { r.Get<Components::Building>(castle).complete = 0; }, 1},
        {"another player's castle", [&] { r.Get<Components::Owner>(castle).player = 2; }, 1},
        {"no regicide", [&] { setup.regicide = 0; }, 1},
        {"a market is no castle", [&] { r.Get<Components::Identity>(castle).unit = matchData->art->GetUnitIdByName("MRKT"); }, 1},
        {"a castle that is gone", [&] { r.Destroy(castle); }, 1},
        {"a player without a record", [] {}, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        // Read after the arrange step, since the first case changes the gold itself.
        const Fixed32 gold = Slot(1, Players::Slots::kGold);
        EXPECT_FALSE(ECS::Spies::Treason(r, castle, c.player)) << c.what;
        EXPECT_EQ(Slot(1, Players::Slots::kGold), gold) << c.what;
        EXPECT_TRUE(Notices().empty()) << c.what;
        r.Clear();
    }
    // The loop cleared the registry after its last case, so the remaining checks need a new world.
    SetUp();
    Victory::Setup(r, setup);
    r.Ctx().Find<Victory::State>()->defeated = 1u << 1;
    EXPECT_FALSE(ECS::Spies::CanTreason(r, 1));
    EXPECT_FALSE(ECS::Spies::Treason(r, castle, 1));
    r.Ctx().Erase<Victory::State>();
    EXPECT_TRUE(ECS::Spies::CanTreason(r, 1));
    EXPECT_FALSE(ECS::Spies::CanTreason(r, 2));  // 100 gold
    EXPECT_FALSE(ECS::Spies::CanTreason(r, 9));
}

TEST_F(TreasonWorld, BoughtWithoutAKingStillCosts) {
    EXPECT_TRUE(ECS::Spies::Treason(r, castle, 1));
    EXPECT_EQ(Slot(1, Players::Slots::kGold), Fixed32{});
    ASSERT_EQ(Notices().size(), 1u);
    const Events::Event n = Notices()[0];
    EXPECT_EQ(n.kind, Events::Kind::Treason);
    EXPECT_EQ(n.player, 1);
    // With no king to mark, the purchase still goes through and the notice carries -1 and no
    // entity.
    EXPECT_EQ(n.value, -1);
    EXPECT_EQ(n.entity, kNull);
    EXPECT_FALSE(ECS::Spies::Treason(r, castle, 1));  // now 0 gold
}

TEST_F(TreasonWorld, EveryMarkIsAFlareForTheBuyerAndItsAllies) {
    ASSERT_TRUE(Diplomacy::SetStance(r, 1, 4, Diplomacy::Stance::Ally));
    King(2, 5, 6);
    King(3, 7, 8);
    Flares::Setup(r);
    Flares::Flare old;
    old.lifetime = 16;   // live in tick 0 only
    Flares::Add(r, old);
    // Moves the log from tick 0 to tick 1. That ends the old flare's life and gives the new ones
    // their start value of 1.
    Events::BeginTick(r);
    ASSERT_TRUE(ECS::Spies::Treason(r, castle, 1));
    const std::vector<Flares::Flare>& flares = Flares::Read(r)->flares;
    ASSERT_EQ(flares.size(), 2u);  // the spent one went first
    const int32_t flareUnit = matchData->art->GetUnitIdByName("FLARE4");
    for (const Flares::Flare& f : flares) {
        EXPECT_EQ(f.start, 1u);
        EXPECT_EQ(f.player, 1);
        // One bit per player: 2 for the buyer plus 16 for player 4, the ally.
        EXPECT_EQ(f.players, (1u << 1) | (1u << 4));
        EXPECT_EQ(f.lifetime, Flares::Lifetime(ECS::Data::Of(r), flareUnit));
        EXPECT_EQ(f.radius, 0);  // the fixture rules give "FLARE4" no rules, so no sight
    }
    EXPECT_EQ(flares[0].position, (Components::Vector2D{Fixed32::FromInt(5), Fixed32::FromInt(6)}));
    EXPECT_EQ(flares[1].position, (Components::Vector2D{Fixed32::FromInt(7), Fixed32::FromInt(8)}));
}

TEST_F(TreasonWorld, WhichKingsAreMarkedAndWhere) {
    ASSERT_TRUE(Diplomacy::SetStance(r, 1, 4, Diplomacy::Stance::Ally));     // 1 treats 4 as an ally
    ASSERT_TRUE(Diplomacy::SetStance(r, 1, 3, Diplomacy::Stance::Neutral));
    ASSERT_TRUE(Diplomacy::SetStance(r, 2, 1, Diplomacy::Stance::Ally));     // 2's view does not count
    King(1, 1, 1);                                                          // own
    King(4, 2, 2);                                                          // ally
    const Entity enemy = King(2, 5, 6);
    King(3, 7, 7);                                                          // neutral: marked
    // Dying kings and corpses still have an owner and a position, but must not be marked.
    r.Emplace<Components::Dying>(King(2, 8, 8));
    r.Emplace<Components::Corpse>(King(2, 8, 9));
    const Entity tower = Building(castleUnit, 2, 1);
    r.Get<Components::Transform>(tower).position = {Fixed32::FromInt(20), Fixed32::FromInt(21)};
    // No transform is added here; a garrisoned king is marked at its holder's position, 20, 21.
    const Entity inside = Thing(kingUnit, 2);
    r.Emplace<Components::Garrisoned>(inside).holder = tower;
    const Entity lost = Thing(kingUnit, 3);
    // Without a holder there is no place to mark, so this king is left out.
    r.Emplace<Components::Garrisoned>(lost).holder = kNull;
    (void)enemy;

    ECS::Spies::Marks marks = ECS::Spies::TreasonMarks(r, 1);
    EXPECT_EQ(marks.viewers, (1u << 1) | (1u << 4));
    Victory::Setup(r, setup);
    r.Ctx().Find<Victory::State>()->defeated = 1u << 4;  // an ally who is out sees no mark
    EXPECT_EQ(ECS::Spies::TreasonMarks(r, 1).viewers, 1u << 1);
    r.Ctx().Erase<Victory::State>();
    marks = ECS::Spies::TreasonMarks(r, 1);
    using V = Components::Vector2D;
    // The order counts too: kings in the order they were created, with the garrisoned one last
    // here.
    const std::vector<V> expected = {{Fixed32::FromInt(5), Fixed32::FromInt(6)},
                                     {Fixed32::FromInt(7), Fixed32::FromInt(7)},
                                     {Fixed32::FromInt(20), Fixed32::FromInt(21)}};
    EXPECT_EQ(marks.positions, expected);
}

} // namespace
