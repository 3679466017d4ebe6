/*
 * Checks the per-player records: how they are built from a game setup and the rules tables, how
 * their stock is read, changed and paid from, and how population is counted from them. The fixture
 * attaches one set of rules to a new registry and fills a setup, but leaves the call of
 * Players::Setup to the tests, which may change the setup first. Tests that need just a stockpile
 * build a bare Player by hand. In the population test, slot 11 holds the room in use and slot 4
 * the room left, and both are written directly.
 */
#include "sim/Players.h"

#include "sim/Components.h"
#include "sim/buildings/Population.h"
#include "sim/buildings/Production.h"
#include "sim/units/Units.h"
#include "tests/sim/Tables.h"

#include <gtest/gtest.h>

#include <string>

using namespace ECS;
using Core::Fixed32;
using Core::Rules::Cost;
using Core::Rules::CostSlot;
using Core::ResourceType;

namespace {

Core::PlayerSetup Slot(uint8_t present, int32_t civilisation, uint8_t team) {
    Core::PlayerSetup slot;
    slot.present = present;
    slot.civilisation = civilisation;
    slot.team = team;
    return slot;
}

// Units 0 (storage entries), 2 and 3 (population costs) and 5; techs 0, 1 (civ 2 only) and 3 (civ 1
// only); civilisations 0, 1 and 3, civilisation 2 a gap in the list.
class PlayersFixture : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the file is read once and all the fixture's tests share the same constant
        // tables. If loading fails, the null pointer stays, and the ASSERT below fails in SetUp,
        // which keeps the test body from running.
        static const std::shared_ptr<const ECS::Data> tables =
            SimTest::RulesData(SimTest::SourceText("tests/sim/fixtures/players_rules.json"));
        ASSERT_NE(tables, nullptr);
        data = tables;
        SimTest::Attach(r, nullptr, data);
        setup.players[0] = Slot(1, 0, 0);
        setup.players[1] = Slot(1, 1, 2);
        setup.players[2] = Slot(1, 2, 0);   // a civilisation without a record
        setup.players[4] = Slot(0, 1, 0);   // absent
        setup.players[6] = Slot(1, 3, 0);
        setup.population_limit = 50;
    }
    // Kept so that tests can compare addresses with the world's own rules, to tell a player's copy
    // from the original.
    std::shared_ptr<const ECS::Data> data;
    Core::GameSetup setup;
    Registry r;
};

TEST_F(PlayersFixture, SetupBuildsRecordsOnlyForPresentSlotsWithACivilisation) {
    Players::Setup(r, setup);
    // The player is cast to int in the message because a uint8_t would be printed as a character.
    for (uint8_t p : {0, 1, 6}) EXPECT_NE(Players::Find(r, p), nullptr) << int(p);
    // Slot 2 is present but names the gap in the civilisation list, slot 4 has a civilisation but
    // is absent, and the others were never filled.
    for (uint8_t p : {2, 3, 4, 5, 7, 8, 9, 200}) EXPECT_EQ(Players::Find(r, p), nullptr) << int(p);
    EXPECT_EQ(Players::PopulationLimit(r), 50);
    // Without a record the world's rules apply.
    EXPECT_EQ(Players::UnitOf(r, 2, 0), data->Unit(0));
    EXPECT_EQ(Players::UnitOf(r, 9, 5), data->Unit(5));

    const Players::Player& one = *Players::Find(r, 1);
    EXPECT_EQ(one.player, 1);
    EXPECT_EQ(one.civilisation, 1);
    EXPECT_EQ(one.team, 2);
    EXPECT_EQ(one.resources.size(), 300u);  // the longest civilisation list, above 256
    EXPECT_EQ(Players::Resource(one, 6), Fixed32::FromInt(3));
    // Slot 299 is the last of the 300, so the end of the long list is copied too.
    EXPECT_EQ(Players::Resource(*Players::Find(r, 6), 299), Core::FromDecimal(2.5));
    // Own copy of the unit rules: enabled by the civilisation's list only.
    ASSERT_EQ(one.units.size(), data->rules->units.size());
    EXPECT_EQ(one.units[0].enabled, 1);
    EXPECT_EQ(one.units[3].enabled, 1);
    EXPECT_EQ(one.units[5].enabled, 0);
    // The addresses differ because this player has a record with its own copy. Player 2 above has
    // none and gets the very pointer of the world's table.
    EXPECT_NE(Players::UnitOf(r, 1, 0), data->Unit(0));
    EXPECT_EQ(Players::UnitOf(r, 1, 1), nullptr);   // a slot the rules leave empty
    EXPECT_EQ(Players::UnitOf(r, 1, 6), nullptr);   // past the table
    EXPECT_EQ(Players::UnitOf(r, 1, -1), nullptr);
    EXPECT_EQ(Players::ArtOf(r, 1, 3), 3);
    // An id past the table comes back unchanged, and so does one asked for a player without a
    // record.
    EXPECT_EQ(Players::ArtOf(r, 1, 4000), 4000);
    EXPECT_EQ(Players::ArtOf(r, 2, 3), 3);
    // Technologies: gaps and other civilisations' are disabled; prices and time copied.
    ASSERT_EQ(one.techs.size(), 4u);
    EXPECT_EQ(one.techs[0].state, 0);
    EXPECT_EQ(one.techs[0].costCount, 2);
    EXPECT_EQ(one.techs[0].costs[1].resource, 3);
    // Two costs are in use, and the entry after them is marked empty by resource -1.
    EXPECT_EQ(one.techs[0].costs[2].resource, -1);
    EXPECT_EQ(one.techs[0].researchTime, 30);
    EXPECT_EQ(one.techs[1].state, 3);
    EXPECT_EQ(one.techs[2].state, 3);
    EXPECT_EQ(one.techs[3].state, 0);
    // The same technology is open to player 1 above, since it belongs to civilisation 1, while
    // player 6 plays civilisation 3.
    EXPECT_EQ(Players::Find(r, 6)->techs[3].state, 3);
}

TEST_F(PlayersFixture, StartingStockByLevelAndNatureKeepsItsCivilisation) {
    struct Row { uint8_t level; int food, wood, stone, gold; };
    const Row rows[] = {{0, 200, 200, 200, 100}, {1, 200, 200, 200, 100}, {2, 500, 500, 300, 300},
                        {3, 1000, 1000, 700, 700}, {4, 20000, 20000, 20000, 20000}, {5, 200, 200, 200, 100}};
    // Setup runs again on the same registry for each row, so it has to replace the old records and
    // not add to them. The player is looked up again after each run for that reason. Level 5, past
    // the known levels, gives the same stock as levels 0 and 1.
    for (const Row& row : rows) {
        setup.starting_resources = row.level;
        Players::Setup(r, setup);
        const Players::Player& p = *Players::Find(r, 1);
        EXPECT_EQ(Players::Resource(p, CostSlot::Food), Fixed32::FromInt(row.food)) << int(row.level);
        EXPECT_EQ(Players::Resource(p, CostSlot::Wood), Fixed32::FromInt(row.wood)) << int(row.level);
        EXPECT_EQ(Players::Resource(p, CostSlot::Stone), Fixed32::FromInt(row.stone)) << int(row.level);
        EXPECT_EQ(Players::Resource(p, CostSlot::Gold), Fixed32::FromInt(row.gold)) << int(row.level);
        const Players::Player& nature = *Players::Find(r, 0);
        // Player 0 keeps 5, 6, 7, 8 and 9 in its first five slots at every level, because the
        // starting level does not apply to it.
        for (int s = 0; s < 5; ++s) EXPECT_EQ(Players::Resource(nature, s), Fixed32::FromInt(5 + s));
    }
}

TEST(Players, TheTwoNumberingsOfTheStockpile) {
    Players::Player p;
    p.active = 1;
    p.resources = {Fixed32::FromInt(10), Fixed32::FromInt(11), Fixed32::FromInt(12), Fixed32::FromInt(13)};
    // Gatherers' types: gold 2, stone 3; the slots: stone 2, gold 3.
    struct Row { ResourceType type; CostSlot slot; int64_t value; };
    const Row rows[] = {{ResourceType::Food, CostSlot::Food, 10}, {ResourceType::Wood, CostSlot::Wood, 11},
                        {ResourceType::Gold, CostSlot::Gold, 13}, {ResourceType::Stone, CostSlot::Stone, 12}};
    // Stock takes a type and has to translate it, while Resource takes the slot as it is. Gold is
    // type 2 but lies in slot 3, so it reads 13; using the type as an index would give 12, the
    // stone.
    for (const Row& row : rows) {
        EXPECT_EQ(Players::Stock(p, row.type), row.value);
        EXPECT_EQ(Players::Resource(p, row.slot), Fixed32::FromInt(row.value));
    }
    Players::AddStock(p, ResourceType::Stone, 5);
    Players::AddStock(p, ResourceType::Gold, -3);
    // Stone goes from 12 to 17 in slot 2, and gold from 13 to 10 in slot 3.
    EXPECT_EQ(p.resources[2], Fixed32::FromInt(17));
    EXPECT_EQ(p.resources[3], Fixed32::FromInt(10));
    // No stockpile behind a type above 3, and none in a record without slots.
    const auto beyond = static_cast<ResourceType>(4);
    EXPECT_EQ(Players::Stock(p, beyond), 0);
    Players::AddStock(p, beyond, 5);
    EXPECT_EQ(p.resources[0], Fixed32::FromInt(10));
    EXPECT_EQ(Players::Stock(Players::Player{}, ResourceType::Food), 0);
    // Whole units round towards minus infinity.
    p.resources[0] = Core::FromDecimal(-0.5);
    p.resources[1] = Core::FromDecimal(399.99);
    // Cutting off the fraction would give 0 here, so the negative value is the one that tells the
    // two ways of rounding apart.
    EXPECT_EQ(Players::Stock(p, ResourceType::Food), -1);
    EXPECT_EQ(Players::Stock(p, ResourceType::Wood), 399);
    // Slots by number: outside the vector reads 0 and writes nothing.
    Players::AddResource(p, -1, Fixed32::FromInt(1));
    // Slot 4 is the first one past a vector of four, and writing to it must not make the vector
    // grow.
    Players::SetResource(p, 4, Fixed32::FromInt(1));
    EXPECT_EQ(p.resources.size(), 4u);
    EXPECT_EQ(Players::Resource(p, 4), Fixed32{});
    EXPECT_EQ(Players::Resource(p, -1), Fixed32{});
}

TEST(Players, PayingAndCanPay) {
    Players::Player p;
    p.active = 1;
    p.resources.assign(8, Fixed32::FromInt(10));
    // One raw step is the smallest difference a Fixed32 can hold, so this checks that the
    // comparison uses the full value and not a rounded one.
    p.resources[3] = Fixed32::FromRaw(Fixed32::FromInt(5).raw - 1);  // just below 5
    struct Row { const char* what; Cost cost; bool payable; int64_t slotAfterPay; int slot; };
    const Row rows[] = {
        {"enough", {.resource = 0, .amount = 10, .paid = 1}, true, 0, 0},
        {"one raw short", {.resource = 3, .amount = 5, .paid = 1}, false, -1, 3},
        {"unflagged, too much", {.resource = 1, .amount = 99, .paid = 0}, true, 10, 1},
        {"flagged 0 on slot -1", {.resource = -1, .amount = 0, .paid = 1}, true, 0, -1},
        {"flagged 5 on slot -1", {.resource = -1, .amount = 5, .paid = 1}, false, 0, -1},
        {"flagged 5 past the slots", {.resource = 8, .amount = 5, .paid = 1}, false, 0, 8},
        {"negative amount", {.resource = 2, .amount = -3, .paid = 1}, true, 13, 2},
    };
    for (const Row& row : rows) {
        // Each row works on a copy, so p stays the reference for the refund check below.
        Players::Player q = p;
        EXPECT_EQ(Players::CanPay(q, &row.cost, 1), row.payable) << row.what;
        // Pay does not ask CanPay: the row that is one raw step short is still charged. Slot 3
        // then holds one raw step below 0, which Whole rounds down to -1. A negative amount works
        // the other way, and slot 2 goes from 10 to 13.
        Players::Pay(q, &row.cost, 1, -1);
        // A slot outside the vector has no value to compare, so the whole stock has to be
        // unchanged instead.
        if (row.slot >= 0 && row.slot < 8)
            EXPECT_EQ(Players::Resource(q, row.slot).Whole(), row.slotAfterPay) << row.what;
        else
            EXPECT_EQ(q.resources, p.resources) << row.what;
        Players::Pay(q, &row.cost, 1, 1);  // the refund undoes it
        EXPECT_EQ(q.resources, p.resources) << row.what;
    }
    const Cost costs[2] = {{.resource = 0, .amount = 4, .paid = 1}, {.resource = 3, .amount = 6, .paid = 1}};
    EXPECT_TRUE(Players::CanPay(p, costs, 1));   // only the first entry counts
    // The second entry asks for 6 from slot 3, which holds just under 5. One entry that cannot be
    // paid refuses the whole list.
    EXPECT_FALSE(Players::CanPay(p, costs, 2));
    EXPECT_TRUE(Players::CanPay(p, costs, 0));
    // A count of zero or less leaves nothing to pay, so the answer is yes.
    EXPECT_TRUE(Players::CanPay(p, costs, -1));
}

TEST_F(PlayersFixture, ContributeAppliesTheEntriesOfTheMask) {
    Players::Setup(r, setup);
    Players::Player& p = *Players::Find(r, 1);
    const auto at = [&](int slot) { return Players::Resource(p, slot); };
    // Unit 0: {11, 1, mode 1}, {4, 5, mode 4}, {11, 2, mode 2}.
    Players::Contribute(r, 1, 0, 2, 1);
    EXPECT_EQ(at(11), Fixed32::FromInt(2));
    // Mask 3 takes modes 1 and 2, which adds 1 + 2 to the 2 already there.
    Players::Contribute(r, 1, 0, 3, 1);
    EXPECT_EQ(at(11), Fixed32::FromInt(5));
    Players::Contribute(r, 1, 0, 4, 1);
    EXPECT_EQ(at(4), Fixed32::FromInt(5));
    // Mask 6 takes modes 2 and 4 and the sign takes them back: slot 11 goes from 5 to 3 and slot 4
    // from 5 to 0.
    Players::Contribute(r, 1, 0, 6, -1);
    EXPECT_EQ(at(11), Fixed32::FromInt(3));
    EXPECT_EQ(at(4), Fixed32{});
    const std::vector<Fixed32> before = p.resources;
    Players::Contribute(r, 1, 5, 7, 1);    // no storage entries
    Players::Contribute(r, 1, 1, 7, 1);    // no rules
    Players::Contribute(r, 2, 0, 7, 1);    // no record
    EXPECT_EQ(p.resources, before);
}

TEST(Players, RulesPlayerOfAnEntity) {
    Registry r;
    const Entity bare = r.Create(), owned = r.Create(), converted = r.Create();
    r.Emplace<Components::Owner>(owned, uint8_t{4});
    r.Emplace<Components::Owner>(converted, uint8_t{4});
    r.Emplace<Components::RulesOf>(converted, uint8_t{2});
    EXPECT_EQ(Players::RulesPlayer(r, bare), 0);
    EXPECT_EQ(Players::RulesPlayer(r, owned), 4);
    // RulesOf wins over Owner, so a unit that changed hands can keep the rules of another player.
    // Without either component the answer is player 0.
    EXPECT_EQ(Players::RulesPlayer(r, converted), 2);
    // No setup ran on this registry, so this is the default limit.
    EXPECT_EQ(Players::PopulationLimit(r), 75);
}

TEST_F(PlayersFixture, PopulationCostsUseAndCapacity) {
    // Unit 2: unpaid room 1, paid food 50, paid room 2; unit 3: room 3 and 4; unit 5 none.
    EXPECT_EQ(Population::CostOf(*data->Unit(2)), 1);
    EXPECT_EQ(Population::CostOf(*data->Unit(3)), 7);
    EXPECT_EQ(Population::CostOf(*data->Unit(5)), 0);
    Core::Rules::UnitRules counted = *data->Unit(3);
    // Cutting the count to one leaves the second entry in the array, so a sum that ignored
    // cost_count would still give 7.
    counted.cost_count = 1;
    EXPECT_EQ(Population::CostOf(counted), 3);

    Players::Setup(r, setup);
    Players::Player& p = *Players::Find(r, 1);
    struct Row { double inUse, room; int capacity; };
    // Each part is rounded down before they are added, and the sum is then held between 0 and the
    // limit of 50. So 10.75 and -3.25 become 10 and -4 and give 6, where rounding their sum of 7.5
    // would give 7. The row with 80 and 20 comes to 100 and is cut to 50.
    const Row rows[] = {{10, -3, 7}, {0, -5, 0}, {80, 20, 50}, {10.75, -3.25, 6}, {49, 1, 50}};
    for (const Row& row : rows) {
        p.resources[11] = Core::FromDecimal(row.inUse);
        p.resources[4] = Core::FromDecimal(row.room);
        EXPECT_EQ(Population::Capacity(r, 1), row.capacity) << row.inUse << " " << row.room;
    }
    EXPECT_EQ(Population::Capacity(r, 2), 0);

    p.resources[11] = Fixed32::FromInt(4);
    // Makes an entity with an owner and a queue. Both items are always written, so only the count
    // tells how many are really waiting; a count of 0 checks that a filled first item is not
    // enough.
    auto queue = [&](uint8_t owner, int32_t head, uint8_t tech, uint8_t begun, int32_t count) {
        const Entity e = r.Create();
        r.Emplace<Components::Owner>(e, owner);
        Components::ProductionQueue q;
        q.items[0] = {.id = head, .tech = tech};
        q.items[1] = {.id = 3, .tech = 0};  // waiting behind the head: never counted
        q.count = count;
        q.started = begun;
        r.Emplace<Components::ProductionQueue>(e, q);
    };
    queue(1, 2, 0, 1, 2);   // counts 1
    queue(1, 3, 0, 1, 1);   // counts 7
    queue(1, 2, 0, 0, 2);   // not begun
    // Id 2 is also a unit that costs 1, so reading this head as a unit would show in the sum.
    queue(1, 2, 1, 1, 2);   // a technology
    queue(1, 1, 0, 1, 1);   // a unit without rules
    queue(1, 2, 0, 1, 0);   // empty
    queue(6, 3, 0, 1, 1);   // another player's
    EXPECT_EQ(Population::Used(r, 1), 4 + 1 + 7);
    EXPECT_EQ(Population::Used(r, 6), 7);
    EXPECT_EQ(Population::Used(r, 2), 0);
}

} // namespace
