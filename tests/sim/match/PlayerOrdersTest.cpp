/*
 * Sends player commands through the world's Run and checks what they change: production queues,
 * stockpiles, buildings, flares and selections. Each test starts from a world in which player 1
 * has ample resources and housing, so that a refused order is refused for the reason under test.
 * Tests that loop over differing worlds call Reset for each case; others keep one world and
 * compare values before and after. Some commands need state in the registry's context, which their
 * tests put there before running them.
 */
#include "tests/sim/units/UnitsWorld.h"

#include "scenario/world/Triggers.h"
#include "sim/Flares.h"
#include "sim/match/Standing.h"
#include "sim/buildings/Production.h"
#include "sim/units/Mortality.h"

#include <vector>

namespace {

using namespace UnitsTest;
namespace C = ECS::Components;
using ECS::RawOf;

constexpr int32_t kHouse = 70;

struct PlayerOrders : testing::Test {
    // Also serves as Reset: replacing the world discards its entities and players, so references
    // taken from the old one must not be used afterwards.
    void SetUp() override {
        LoadSampleTables();
        world = std::make_unique<World>();
        for (size_t i = 0; i < 4; ++i) P(1).resources[i] = Fixed32::FromInt(5000);
        // Room for the queued units, so that housing does not stand in the way of an order.
        P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(50);
    }
    ECS::Players::Player& P(uint8_t p) { return *ECS::Players::Find(W().r, p); }
    // A building without a queue component counts as 0, which lets houses be compared like
    // barracks.
    int32_t Count(Entity b) {
        const C::ProductionQueue* q = W().r.TryGet<C::ProductionQueue>(b);
        return q ? q->count : 0;
    }
    // Queues directly, without a command, so the starting lengths do not depend on the spreading
    // that is being tested. Enqueue returns 0 on success.
    void Fill(Entity b, int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(ECS::Production::Enqueue(W().r, b, kSpearman, 1), 0);
    }
    // A world afresh for every case of a table.
    void Reset() { SetUp(); }
    World& W() { return *world; }
    std::unique_ptr<World> world;
};

TEST_F(PlayerOrders, TrainGoesToTheLeastBusyOfTheSelectedBuildings) {
    struct Case {
        const char* name;
        int commanded, first, second;  // queue lengths; -1 an unfinished building
        int expect;                    // 0 the commanded building, 1 the first listed, 2 the second
    };
    const Case cases[] = {
        {"3 and 1 queued", 3, 1, -2, 1},
        {"equal lengths keep the commanded one", 1, 1, 1, 0},
        {"a full commanded one gives way to the first listed", 15, 2, 2, 1},
        {"an unfinished commanded one gives way", -1, 4, 3, 2},
        {"a house in the list is passed over", 2, -3, -2, 0},
    };
    for (const Case& k : cases) {
        Reset();
        // Turns a table code into a building: 0 or more is a barracks with that many units queued,
        // -1 an unfinished barracks, -2 no building at all, and -3 a house.
        auto make = [&](int length, int x) {
            if (length == -2) return ECS::kNull;
            const Entity e = W().Building(length == -3 ? kHouse : kBarracks, 1, x, 30);
            if (length >= 0) Fill(e, length);
            // A building comes finished from the helper, so the flag is cleared afterwards.
            if (length == -1) W().r.Get<C::Building>(e).complete = 0;
            return e;
        };
        const Entity b[3] = {make(k.commanded, 10), make(k.first, 20), make(k.second, 34)};
        // The list holds only the other buildings; the commanded one is passed separately and wins
        // a tie. Between listed buildings of equal length the earlier wins, as with 15, 2 and 2.
        std::vector<Core::EntityId> listed = {RawOf(b[1])};
        if (b[2] != ECS::kNull) listed.push_back(RawOf(b[2]));
        int before[3];
        for (int i = 0; i < 3; ++i) before[i] = b[i] == ECS::kNull ? 0 : Count(b[i]);
        W().Run(Core::TrainCommand{RawOf(b[0]), kSpearman, 1, listed});
        for (int i = 0; i < 3; ++i) {
            if (b[i] == ECS::kNull) continue;
            // Checks the buildings that were not chosen too, so an order queued twice or in the
            // wrong place fails.
            EXPECT_EQ(Count(b[i]), before[i] + (i == k.expect ? 1 : 0)) << k.name << ", building " << i;
        }
    }
}

TEST_F(PlayerOrders, TrainAtAFullBuildingWithNoOtherIsRefused) {
    const Entity b = W().Building(kBarracks, 1);
    Fill(b, 15);
    // Taken after the queue is filled, so that the comparison covers the refused order alone: it
    // must not charge for a unit it cannot queue.
    const Fixed32 food = P(1).resources[0];
    // Listing the full building itself offers no way round its limit of 15.
    W().Run(Core::TrainCommand{RawOf(b), kSpearman, 1, {RawOf(b)}});
    EXPECT_EQ(Count(b), 15);
    EXPECT_EQ(P(1).resources[0], food);
}

TEST_F(PlayerOrders, ResearchSpreadsLikeTrainAndQueuesOnce) {
    const int32_t tech = 215;
    P(1).techs[101].state = 2;
    const Entity a = W().Building(kBarracks, 1, 10, 30), b = W().Building(kBarracks, 1, 20, 30);
    Fill(a, 2);
    // The first building has 2 queued and the second none, so the second gets the research
    // although the first was commanded.
    W().Run(Core::ResearchCommand{RawOf(a), tech, 1, {RawOf(b)}});
    EXPECT_EQ(Count(a), 2);
    EXPECT_EQ(Count(b), 1);
    // A technology already in a queue is not queued again, so the count stays at 1.
    W().Run(Core::ResearchCommand{RawOf(b), tech, 1, {}});
    EXPECT_EQ(Count(b), 1);
    W().Run(Core::CancelTrainCommand{RawOf(b), 0, 1});
    EXPECT_EQ(Count(b), 0);
    // Cancelling has to put the state back to 0 as well as empty the queue.
    EXPECT_EQ(P(1).techs[tech].state, 0);
}

TEST_F(PlayerOrders, DeleteRefundsByTheSitesStageAndLeavesRemainsOnHeldGround) {
    struct Case {
        const char* name;
        uint8_t complete, held;
        // Progress in quarters of the whole, which decides the refund: at one quarter, three
        // quarters of 175 is 131.25, seen as 131; at four quarters nothing comes back.
        int64_t progressQuarters;
        int32_t woodBack;  // of the barracks' 175
        bool remains;
    };
    const Case cases[] = {
        {"planned", 0, 0, 0, 175, false},
        {"begun", 0, 1, 1, 131, true},
        {"finished", 1, 1, 4, 0, true},
    };
    for (const Case& k : cases) {
        Reset();
        const Entity b = W().Building(kBarracks, 1);
        C::Building& site = W().r.Get<C::Building>(b);
        site.complete = k.complete;
        site.footprintHeld = k.held;
        // Fixed32 has 32 fractional bits, so 2^32 is 1.0 and a quarter is 2^30. The 64-bit literal
        // is needed because the shift would overflow an int.
        site.progress = Fixed32::FromRaw((int64_t{1} << 32) / 4 * k.progressQuarters);
        const Fixed32 wood = P(1).resources[1];
        const uint32_t entities = W().r.EntityCount();
        W().Run(Core::DeleteCommand{RawOf(b), 1});
        EXPECT_FALSE(W().r.Valid(b)) << k.name;
        EXPECT_EQ((P(1).resources[1] - wood).Whole(), k.woodBack) << k.name;
        // The deleted building lowers the count by one. Anything above that is an entity left in
        // its place, expected where the ground was held and not for a site that was only planned.
        EXPECT_EQ(W().r.EntityCount() > entities - 1, k.remains) << k.name;
    }
    // A unit already at 0 hit points is left alone.
    const Entity dead = W().Spawn(kSpearman, 1);
    W().r.Get<C::Health>(dead).hitPoints = 0;
    // A digest of the world; equal values before and after show that the order changed nothing,
    // not just that the hit points stayed at 0.
    const uint64_t before = W().Image();
    W().Run(Core::DeleteCommand{RawOf(dead), 1});
    EXPECT_EQ(W().Image(), before);
    const Entity alive = W().Spawn(kSpearman, 1);
    W().Run(Core::DeleteCommand{RawOf(alive), 1});
    // Unlike a building, a deleted unit is still there right after the command, with 0 hit points.
    EXPECT_EQ(W().r.Get<C::Health>(alive).hitPoints, 0);
}

TEST_F(PlayerOrders, ComputerResourceOnlyForAComputerSeatAndAResourceInRange) {
    struct Case { const char* name; uint8_t computer; int32_t resource, amount; bool gives; };
    const Case cases[] = {
        {"computer, stone", 1, 3, 100, true},
        {"human seat", 0, 3, 100, false},
        {"resource 4", 1, 4, 100, false},
        {"resource -1", 1, -1, 100, false},
        {"amount 0", 1, 0, 0, false},
        {"amount below 0", 1, 0, -5, false},
    };
    // The context holds a pointer to the simulation's own setup, so changing the seat inside the
    // loop takes effect without storing it again.
    W().r.Ctx().Emplace<ECS::Standing::WorldSetup>(ECS::Standing::WorldSetup{&W().sim->setup});
    for (const Case& k : cases) {
        W().sim->setup.players[1].computer = k.computer;
        const int64_t stone = ECS::Players::Stock(P(1), Core::ResourceType::Stone);
        // Copies every slot, so a refused command with resource 4 or -1 is caught even if it
        // writes to a slot other than stone.
        std::vector<Fixed32> before(P(1).resources.begin(), P(1).resources.end());
        W().Run(Core::ComputerResourceCommand{k.resource, k.amount, 1});
        std::vector<Fixed32> after(P(1).resources.begin(), P(1).resources.end());
        if (k.gives) {
            EXPECT_EQ(ECS::Players::Stock(P(1), Core::ResourceType::Stone) - stone, k.amount) << k.name;
        } else {
            EXPECT_EQ(after, before) << k.name;
        }
    }
}

TEST_F(PlayerOrders, DifficultyIsCappedAtAHundredAndOnlyTwoPercentagesExist) {
    W().Run(Core::DifficultyCommand{0, 250, 1});
    EXPECT_EQ(P(1).firstPercentage, 100);
    W().Run(Core::DifficultyCommand{1, 30, 1});
    EXPECT_EQ(P(1).secondPercentage, 30);
    EXPECT_EQ(P(1).firstPercentage, 100);
    // The index selects the percentage: 0 the first, 1 the second. Index 2 must leave both as they
    // were.
    W().Run(Core::DifficultyCommand{2, 10, 1});
    EXPECT_EQ(P(1).firstPercentage, 100);
    EXPECT_EQ(P(1).secondPercentage, 30);
}

TEST_F(PlayerOrders, AFlareShowsToTheAlliesAndOldOnesGoWhenTheNextComes) {
    Core::GameSetup& setup = W().sim->setup;
    setup.players[3].present = 1;
    setup.players[3].civilisation = 1;
    // The seat is filled in before this, so that player 3 gets a record and a place in the
    // diplomacy table.
    ECS::Players::Setup(W().r, setup);
    ECS::Diplomacy::Setup(W().r, setup);
    ECS::Flares::Setup(W().r);
    ECS::Diplomacy::Table& table = *W().r.Ctx().Find<ECS::Diplomacy::Table>();
    // Stance 0 is allied. Only player 2's stance towards 3 is set here; the other direction stays
    // as Setup left it.
    table.stance[2][3] = 0;
    const int32_t life = ECS::Flares::Read(W().r)->lifetime;
    W().Run(Core::FlareCommand{Fixed32::FromInt(5), Fixed32::FromInt(6), 2});
    ASSERT_EQ(ECS::Flares::Read(W().r)->flares.size(), 1u);
    const ECS::Flares::Flare first = ECS::Flares::Read(W().r)->flares[0];
    // One bit for each player who sees the flare, the sender included: bits 2 and 3, which is 12.
    EXPECT_EQ(first.players, (1u << 2) | (1u << 3));
    EXPECT_EQ(first.position, At(5, 6));
    EXPECT_EQ(first.lifetime, life);
    // Player 1 is no one's ally: only he sees his own.
    W().Run(Core::FlareCommand{Fixed32::FromInt(1), Fixed32::FromInt(1), 1});
    ASSERT_EQ(ECS::Flares::Read(W().r)->flares.size(), 2u);
    EXPECT_EQ(ECS::Flares::Read(W().r)->flares[1].players, 1u << 1);
    // Rounds up to whole ticks of 16 ms: a lifetime of 7000 takes 438. Both flares began on the
    // same tick, so both are over when the next is added.
    for (int64_t t = 0; t * 16 < life; ++t) ECS::Events::BeginTick(W().r);
    W().Run(Core::FlareCommand{Fixed32::FromInt(7), Fixed32::FromInt(7), 3});
    ASSERT_EQ(ECS::Flares::Read(W().r)->flares.size(), 1u);
    EXPECT_EQ(ECS::Flares::Read(W().r)->flares[0].player, 3);
    // Nobody outside 1 to 8 sets one.
    W().Run(Core::FlareCommand{Fixed32::FromInt(7), Fixed32::FromInt(7), 9});
    EXPECT_EQ(ECS::Flares::Read(W().r)->flares.size(), 1u);
}

TEST_F(PlayerOrders, SelectionKeepsOnlyLiveEntitiesAndABoundedList) {
    // The command stores its result here, in one list per player.
    ECS::Triggers::State& state = W().r.Ctx().Emplace<ECS::Triggers::State>();
    const Entity a = W().Spawn(kSpearman, 1), b = W().Spawn(kSpearman, 1), gone = W().Spawn(kSpearman, 1);
    W().r.Destroy(gone);
    W().Run(Core::SelectionCommand{{RawOf(a), RawOf(gone), 0xFFFFFFF0u, RawOf(b)}, 1});
    // The destroyed entity and the invented id are dropped, and the rest keep the order in which
    // they were sent.
    EXPECT_EQ(state.selections[1], (std::vector<Entity>{a, b}));
    W().Run(Core::SelectionCommand{std::vector<Core::EntityId>(1001, RawOf(a)), 1});
    // 1001 ids are refused as a whole and not cut short, so the earlier selection stands.
    EXPECT_EQ(state.selections[1], (std::vector<Entity>{a, b}));
    W().Run(Core::SelectionCommand{{RawOf(b)}, 9});
    // Player 9 has no list. The longest one made so far has two entries, so none may have grown.
    for (const std::vector<Entity>& list : state.selections) EXPECT_LE(list.size(), 2u);
    W().Run(Core::SelectionCommand{{}, 1});
    // An empty list is a valid order that clears the selection, unlike one that is too long.
    EXPECT_TRUE(state.selections[1].empty());
}

} // namespace
