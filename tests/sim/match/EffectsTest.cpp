/*
 * Applies single effect commands, and one whole numbered effect, to a player's own copy of the
 * rules and compares the outcome with numbers worked out by hand. Commands go through ApplyOne,
 * which changes the rules of the named player and then brings that player's existing entities into
 * line: hit points, sight and animation art. Start() rebuilds the players from the shared match
 * data, so a test that needs unaltered rules has to call it again between commands. Calls on
 * missing players, slots or effects check that such input is ignored.
 */
#include "sim/match/Effects.h"

#include "MatchFixture.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/units/Sight.h"
#include "sim/units/Units.h"

#include <climits>
#include <functional>

using namespace ECS;
using Core::Fixed32;
using Core::Rules::EffectCommand;
using Core::Rules::UnitRules;

namespace {

// Builds a command by hand. What a, b and c select depends on the type: for the attribute types 0
// (set), 4 (add) and 5 (multiply), a is a unit or -1, b a class or -1, and c the attribute.
EffectCommand Cmd(int32_t type, int32_t a, int32_t b, int32_t c, double d) {
    EffectCommand e;
    e.type = type;
    e.a = a;
    e.b = b;
    e.c = c;
    e.d = Core::FromDecimal(d);
    // The cast truncates, so half is added away from zero first: 1.4 gives 1, 2.5 gives 3 and -2.5
    // gives -3. The plain d next to it keeps its fraction, and most attributes work from that.
    e.d_whole = static_cast<int32_t>(d < 0 ? d - 0.5 : d + 0.5);
    return e;
}

// The base SetUp has to come first, because it loads the match data and fills the seats that
// Start() builds the players from.
class EffectsWorld : public MatchTest::World {
protected:
    void SetUp() override {
        World::SetUp();
        Start();
    }
    const UnitRules& Unit(int32_t id) { return P(1).units[id]; }
};

// Unit 0 (SWORD, class 6): hp 100, los 4, speed 1.0, carry 10, accuracy 80, attacks {4: 6, 3: 2}, armours
// {4: 1}, costs food 60, gold 20 (paid) and population 1 (unpaid), train time 21, storage 1.0.
TEST_F(EffectsWorld, AttributeArithmeticOnTheOwnCopy) {
    // One command with one value to read back. The reader returns int64_t so that small integers,
    // 32-bit integers and raw fixed-point values can share a table.
    struct Row {
        const char* what;
        EffectCommand command;
        std::function<int64_t(const UnitRules&)> read;
        int64_t expected;
    };
    const auto hp = [](const UnitRules& u) { return u.hp; };
    const auto carry = [](const UnitRules& u) { return u.carry; };
    // The fallback of -99 tells a class that is not listed from one listed with a value of 0.
    const auto attack = [](int32_t cls) {
        return [cls](const UnitRules& u) { return Core::Rules::ClassValue(u.attacks, u.attack_count, cls, -99); };
    };
    // Looks a cost up by resource slot, among paid entries only, and gives -1 when there is none.
    // That is how the stone row shows that setting an absent cost does not create an entry.
    const auto cost = [](int16_t slot) {
        return [slot](const UnitRules& u) {
            for (int i = 0; i < u.cost_count; ++i)
                if (u.costs[i].resource == slot && u.costs[i].paid) return static_cast<int64_t>(u.costs[i].amount);
            return int64_t{-1};
        };
    };
    // Read by position, since the population entry is unpaid and the lookup above would skip it.
    const auto population = [](const UnitRules& u) { return u.costs[2].amount; };
    // Attack and armour commands pack the class and the amount into d as class x 256 + amount:
    // 1025 is class 4 with 1, 1283 is class 5 with 3, and 769 is class 3 with 1. Multiplying is
    // not packed and scales the listed classes. Fractions are dropped towards zero: 21 x 0.5 =
    // 10.5 gives 10, and 10 - 12.5 = -2.5 gives -2. Hit points are then held to at least 1, train
    // time and costs to at least 0.
    const Row rows[] = {
        {"hit points x 1.25", Cmd(5, 0, -1, 0, 1.25), hp, 125},
        {"hit points x 0.5", Cmd(5, 0, -1, 0, 0.5), hp, 50},
        {"hit points set to 0 stays 1", Cmd(0, 0, -1, 0, 0), hp, 1},
        {"hit points set negative gives 1", Cmd(0, 0, -1, 0, -7), hp, 1},
        {"hit points + -2.5 is the whole part", Cmd(4, 0, -1, 0, -2.5), hp, 97},
        {"hit points x -1 gives 1", Cmd(5, 0, -1, 0, -1), hp, 1},
        {"hit points x 2,000,000", Cmd(5, 0, -1, 0, 2000000), hp, 200000000},
        {"integer + -2.5 truncates to 7", Cmd(4, 0, -1, 14, -2.5), carry, 7},
        {"integer + -12.5 truncates to -2", Cmd(4, 0, -1, 14, -12.5), carry, -2},
        {"integer x 1.05 truncates to 10", Cmd(5, 0, -1, 14, 1.05), carry, 10},
        {"integer set", Cmd(0, 0, -1, 11, 95.9), [](const UnitRules& u) { return u.accuracy; }, 95},
        {"train time x 0.5", Cmd(5, 0, -1, 101, 0.5), [](const UnitRules& u) { return u.train_time; }, 10},
        {"train time set negative gives 0", Cmd(0, 0, -1, 101, -3), [](const UnitRules& u) { return u.train_time; }, 0},
        {"line of sight + 1.5", Cmd(4, 0, -1, 1, 1.5), [](const UnitRules& u) { return u.los.raw; },
         (Fixed32::FromInt(4) + Core::FromDecimal(1.5)).raw},
        {"speed x 1.1", Cmd(5, 0, -1, 5, 1.1), [](const UnitRules& u) { return u.speed.raw; },
         (Fixed32::FromInt(1) * Core::FromDecimal(1.1)).raw},
        {"attack add 1025: class 4 + 1", Cmd(4, 0, -1, 9, 1025), attack(4), 7},
        {"attack add leaves other classes", Cmd(4, 0, -1, 9, 1025), attack(3), 2},
        {"attack add to an unlisted class does nothing", Cmd(4, 0, -1, 9, 1281), attack(5), -99},
        {"attack set 1027: class 4 becomes 3", Cmd(0, 0, -1, 9, 1027), attack(4), 3},
        {"attack set appends an unlisted class", Cmd(0, 0, -1, 9, 1283), attack(5), 3},
        {"attack x 1.5 truncates", Cmd(5, 0, -1, 9, 1.5), attack(4), 9},
        {"attack x -0.5 truncates towards zero", Cmd(5, 0, -1, 9, -0.5), attack(3), -1},
        {"armour add 769: class 3 missing", Cmd(4, 0, -1, 8, 769),
         [](const UnitRules& u) { return Core::Rules::ClassValue(u.armours, u.armour_count, 3, -99); }, -99},
        {"armour add 1026: class 4 + 2", Cmd(4, 0, -1, 8, 1026),
         [](const UnitRules& u) { return Core::Rules::ClassValue(u.armours, u.armour_count, 4, -99); }, 3},
        // 0.8 through thousandths lies just below 0.8, so 60 and 20 fall short of 48 and 16.
        {"every cost x 0.8: food", Cmd(5, 0, -1, 100, 0.8), cost(0), 47},
        {"every cost x 0.8: gold", Cmd(5, 0, -1, 100, 0.8), cost(3), 15},
        {"every cost x 0.75 is exact", Cmd(5, 0, -1, 100, 0.75), cost(0), 45},
        {"every cost x 0.8 leaves the population entry", Cmd(5, 0, -1, 100, 0.8), population, 1},
        {"gold cost set (attribute 105 is slot 3)", Cmd(0, 0, -1, 105, 35), cost(3), 35},
        {"gold cost set leaves food", Cmd(0, 0, -1, 105, 35), cost(0), 60},
        {"food cost + -70 gives 0", Cmd(4, 0, -1, 103, -70), cost(0), 0},
        {"stone cost (attribute 106) absent: nothing", Cmd(0, 0, -1, 106, 35), cost(2), -1},
        {"a cost beyond 16 bits saturates", Cmd(5, 0, -1, 100, 10000), cost(0), 32767},
        {"terrain defense is set by any operation", Cmd(4, 0, -1, 18, 7), [](const UnitRules& u) { return u.terrain_defense; }, 7},
        {"smart missile set to the rounded d", Cmd(5, 0, -1, 19, 1.4), [](const UnitRules& u) { return u.missile.smart; }, 1},
        {"first storage entry + 0.5", Cmd(4, 0, -1, 21, 0.5), [](const UnitRules& u) { return u.storage[0].amount.raw; },
         Core::FromDecimal(1.5).raw},
        {"attribute 7 does nothing", Cmd(0, 0, -1, 7, 3), hp, 100},
        {"attribute 109 does nothing", Cmd(0, 0, -1, 109, 3), hp, 100},
        {"type 9 does nothing", Cmd(9, 0, -1, 0, 3), hp, 100},
    };
    for (const Row& row : rows) {
        // Each row begins from unaltered rules; without this the factors of earlier rows would
        // compound and the expected numbers would not hold.
        Start();
        ECS::Effects::ApplyOne(r, 1, row.command, nullptr);
        EXPECT_EQ(row.read(Unit(0)), row.expected) << row.what;
        // Player 2 must still match the shared data. A write that reached the shared table would
        // show up here or in the rows that follow.
        EXPECT_EQ(row.read(*matchData->Unit(0)), row.read(P(2).units[0])) << row.what << ": only player 1 changes";
    }
}

// Values from hostile files or compounded effects never wrap into small or negative ones.
TEST_F(EffectsWorld, WholeResultsSaturateInsteadOfWrapping) {
    // One application still fits: 100 x 2,000,000 = 200,000,000. The second would give 4 x 10^14,
    // far past 32 bits, so it takes both to reach the limit.
    const EffectCommand huge = Cmd(5, 0, -1, 0, 2000000);
    ECS::Effects::ApplyOne(r, 1, huge, nullptr);
    ECS::Effects::ApplyOne(r, 1, huge, nullptr);
    EXPECT_EQ(Unit(0).hp, INT32_MAX);
    // Likewise 21 becomes 42,000,000 and only the second factor overflows.
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 101, 2000000), nullptr);
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 101, 2000000), nullptr);
    EXPECT_EQ(Unit(0).train_time, INT32_MAX);
    // Carry is first raised to 2,000,010, so that the negative factor drives it past the lower
    // limit, which for this attribute is INT32_MIN and not 0.
    ECS::Effects::ApplyOne(r, 1, Cmd(4, 0, -1, 14, 2000000), nullptr);
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 14, -2000000), nullptr);
    EXPECT_EQ(Unit(0).carry, INT32_MIN);
    // Attack values are held to 16 bits: 6 x 100,000 = 600,000 ends at 32,767.
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 9, 100000), nullptr);
    EXPECT_EQ(Core::Rules::ClassValue(Unit(0).attacks, Unit(0).attack_count, 4, 0), INT16_MAX);
    // Starting from the largest value makes the addition itself overflow, whatever research time
    // the rules give.
    P(1).techs[8].researchTime = INT32_MAX;
    ECS::Effects::ApplyOne(r, 1, Cmd(103, 8, 0, 1, 2000000), nullptr);
    EXPECT_EQ(P(1).techs[8].researchTime, INT32_MAX);
    // Technology prices are also held to 16 bits. Here b names the resource and c = 1 means add.
    ECS::Effects::ApplyOne(r, 1, Cmd(101, 8, 0, 1, 2000000), nullptr);
    EXPECT_EQ(P(1).techs[8].costs[0].amount, INT16_MAX);
}

TEST_F(EffectsWorld, ClassCommandsPickPresentSlotsOfTheClass) {
    // With a = -1 the class in b chooses the units. Slots 0 and 1 are of class 6 and go from 100
    // to 110 and from 150 to 160.
    ECS::Effects::ApplyOne(r, 1, Cmd(4, -1, 6, 0, 10), nullptr);
    EXPECT_EQ(Unit(0).hp, 110);
    EXPECT_EQ(Unit(1).hp, 160);
    EXPECT_EQ(Unit(2).hp, 30);    // class 0
    EXPECT_EQ(Unit(3).hp, 1);     // an absent slot is never changed
    // With neither a unit nor a class given, nothing is chosen; -1 does not stand for every class.
    ECS::Effects::ApplyOne(r, 1, Cmd(4, -1, -1, 0, 10), nullptr);
    EXPECT_EQ(Unit(0).hp, 110);
    ECS::Effects::ApplyOne(r, 1, Cmd(4, 3, -1, 0, 10), nullptr);  // a named absent slot
    EXPECT_EQ(Unit(3).hp, 1);
    ECS::Effects::ApplyOne(r, 9, Cmd(4, 0, -1, 0, 10), nullptr);  // no record: nothing, no fault
    // Nothing is expected after these last two calls; they pass by returning normally.
    ECS::Effects::ApplyOne(r, 1, Cmd(4, 500, -1, 0, 10), nullptr);
}

TEST_F(EffectsWorld, ExistingUnitsFollowHitPointsAndSight) {
    struct Case { int32_t hp; int32_t expected; };
    // Health and sight begin at the values in unit 0's rules, a maximum of 100 and a range of 4,
    // so that a change to the rules has a matching state to work on.
    const auto spawn = [&](int32_t hp, uint8_t owner) {
        const Entity e = Thing(0, owner);
        r.Emplace<Components::Health>(e, Components::Health{hp, 100, {}});
        r.Emplace<Components::Sight>(e, Components::Sight{.range = 4, .unfinished = 0});
        return e;
    };
    // x 1.25: 40 of 100 goes to 65 of 125.
    const Entity grows = spawn(40, 1);
    // Same unit id and same health under another owner, to show that the effect stays with player
    // 1's units.
    const Entity foreign = spawn(40, 2);
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 0, 1.25), nullptr);
    EXPECT_EQ(r.Get<Components::Health>(grows).hitPoints, 65);
    EXPECT_EQ(r.Get<Components::Health>(grows).maximum, 125);
    EXPECT_EQ(r.Get<Components::Health>(foreign).hitPoints, 40);

    // x 0.5 from 100: 30 goes to 1 of 50, 0 stays 0, 100 goes to 50.
    Start();
    // Removes the entities of the first half. The players in the context have to outlast this,
    // since the next effect still looks up player 1.
    r.Clear();
    // Current hit points move by the same difference as the maximum, here -50, and not in
    // proportion: 75 goes to 25. A living unit stops at 1, as 30 - 50 would be negative, while a
    // unit at 0 must not be revived by that lower bound.
    const Case cases[] = {{30, 1}, {0, 0}, {100, 50}, {75, 25}};
    std::vector<Entity> made;
    for (const Case& c : cases) made.push_back(spawn(c.hp, 1));
    ECS::Effects::ApplyOne(r, 1, Cmd(5, 0, -1, 0, 0.5), nullptr);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(r.Get<Components::Health>(made[i]).hitPoints, cases[i].expected) << cases[i].hp;
        EXPECT_EQ(r.Get<Components::Health>(made[i]).maximum, 50);
    }

    // A sight change moves every unit's range, whole part, at least 1; a speed change moves nothing.
    const Entity converted = spawn(50, 3);
    // Player 3 owns this unit but it keeps player 1's rules, so an effect has to find units by the
    // rules they follow and not by owner alone.
    r.Emplace<Components::RulesOf>(converted, Components::RulesOf{1});
    // 4 + 2.9 = 6.9, of which the range takes the whole part, 6.
    ECS::Effects::ApplyOne(r, 1, Cmd(4, 0, -1, 1, 2.9), nullptr);
    EXPECT_EQ(r.Get<Components::Sight>(made[0]).range, 6);
    EXPECT_EQ(r.Get<Components::Sight>(converted).range, 6);  // follows the rules it keeps
    EXPECT_EQ(r.Get<Components::Health>(made[0]).hitPoints, 1);
    ECS::Effects::ApplyOne(r, 1, Cmd(0, 0, -1, 1, -3), nullptr);
    EXPECT_EQ(r.Get<Components::Sight>(made[0]).range, 1);
    // 9 is a marker that disagrees with the rules. Had the speed command refreshed sight as well,
    // the range would fall back to 1.
    r.Get<Components::Sight>(made[0]).range = 9;
    ECS::Effects::ApplyOne(r, 1, Cmd(0, 0, -1, 5, 3), nullptr);
    EXPECT_EQ(r.Get<Components::Sight>(made[0]).range, 9);
}

TEST_F(EffectsWorld, EntitiesOfAreInAscendingIdWhateverTheStorageOrder) {
    std::vector<Entity> made;
    for (int i = 0; i < 6; ++i) made.push_back(Thing(0, 1));
    // Destroying from the middle and creating again leaves the storage order different from the id
    // order, which is what the sort has to correct.
    r.Destroy(made[1]);
    r.Destroy(made[4]);
    made.push_back(Thing(0, 1));  // reuses an index, with a higher version
    made.push_back(Thing(0, 1));
    Thing(1, 1);
    Thing(0, 2);
    const std::vector<Entity> found = ECS::Effects::EntitiesOf(r, 1, 0);
    // Six of unit 0 for player 1: six made, two destroyed, two made again. The other unit id and
    // the other owner must be left out.
    ASSERT_EQ(found.size(), 6u);
    // Strictly less, so a duplicate would fail too.
    for (size_t i = 1; i < found.size(); ++i) EXPECT_LT(RawOf(found[i - 1]), RawOf(found[i]));
}

TEST_F(EffectsWorld, UpgradeTakesTheRulesButKeepsEnabledAndFollowsArt) {
    P(1).units.Edit(0).enabled = 0;
    const Entity sword = Thing(0, 1);
    r.Emplace<Components::Health>(sword, Components::Health{60, 100, {}});
    std::vector<int32_t> upgraded;
    // Type 3 gives slot a the rules of unit b. The list receives the slots that were upgraded,
    // which is slot 0 here and not the unit it took its rules from.
    ECS::Effects::ApplyOne(r, 1, Cmd(3, 0, 1, 0, 0), &upgraded);
    EXPECT_EQ(Unit(0).hp, 150);
    EXPECT_EQ(Unit(0).enabled, 0);
    EXPECT_EQ(Players::ArtOf(r, 1, 0), 1);
    // The maximum rises from 100 to 150 and the current value by the same 50, from 60 to 110.
    EXPECT_EQ(r.Get<Components::Health>(sword).hitPoints, 110);
    EXPECT_EQ(r.Get<Components::Health>(sword).maximum, 150);
    EXPECT_EQ(upgraded, std::vector<int32_t>{0});

    // A unit's animation set is reloaded under its new art's name.
    Start();
    // The upgrade must take the art that slot 1 has at present, 74, and not simply the id 1.
    P(1).art[1] = 74;
    const Entity walker = Thing(0, 1);
    Components::Animation& animation = r.Emplace<Components::Animation>(walker);
    // Both sets are filled with the same marker before loading, so entries that LoadSet leaves
    // alone still compare equal.
    animation.arts.fill(12345);
    ECS::Effects::ApplyOne(r, 1, Cmd(3, 0, 1, 0, 0), nullptr);
    Components::Animation fresh;
    fresh.arts.fill(12345);
    Systems::AnimationSystem::LoadSet(ECS::Data::Of(r), fresh, matchData->art->GetUnitDatName(74));
    EXPECT_EQ(Players::ArtOf(r, 1, 0), 74);
    EXPECT_EQ(r.Get<Components::Animation>(walker).arts, fresh.arts);
    // Proves that the load wrote something; otherwise two untouched sets would pass the comparison
    // above.
    EXPECT_NE(fresh.arts[0], 12345);
    // An absent source or an id past the table changes nothing.
    ECS::Effects::ApplyOne(r, 1, Cmd(3, 2, 3, 0, 0), &upgraded);
    ECS::Effects::ApplyOne(r, 1, Cmd(3, 2, 900, 0, 0), &upgraded);
    EXPECT_EQ(Unit(2).hp, 30);
    // The list still holds the one entry from the first upgrade, so a refused upgrade must not
    // report its slot.
    EXPECT_EQ(upgraded.size(), 1u);

    // A whole effect: the upgrade, then +5 on the upgraded slot.
    Start();
    ECS::Effects::Apply(r, 1, 30);
    // The order within the effect matters: 150 + 5 = 155, whereas adding first would be
    // overwritten by the upgrade and leave 150.
    EXPECT_EQ(Unit(0).hp, 155);
    ECS::Effects::Apply(r, 1, 999);  // no such effect
    EXPECT_EQ(Unit(0).hp, 155);
}

TEST_F(EffectsWorld, ResourceUnitAndTechnologyCommands) {
    ECS::Effects::ApplyOne(r, 1, Cmd(1, 40, 0, 0, 2.5), nullptr);
    // For type 1, b = 0 sets the slot and b = 1 adds to it: 2.5 + 1 = 3.5. Type 6 then multiplies,
    // giving 7.
    ECS::Effects::ApplyOne(r, 1, Cmd(1, 40, 1, 0, 1), nullptr);
    EXPECT_EQ(Slot(1, 40), Core::FromDecimal(3.5));
    ECS::Effects::ApplyOne(r, 1, Cmd(6, 40, 0, 0, 2), nullptr);
    EXPECT_EQ(Slot(1, 40), Fixed32::FromInt(7));
    ECS::Effects::ApplyOne(r, 1, Cmd(1, 5000, 0, 0, 2), nullptr);  // past the slots: ignored
    ECS::Effects::ApplyOne(r, 1, Cmd(6, -1, 0, 0, 2), nullptr);

    ECS::Effects::ApplyOne(r, 1, Cmd(2, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(Unit(2).enabled, 0);
    ECS::Effects::ApplyOne(r, 1, Cmd(2, 3, 5, 0, 0), nullptr);    // an absent slot is enabled all the same
    // The command carried 5 but the flag reads 1, so b is taken as on or off and not copied.
    EXPECT_EQ(Unit(3).enabled, 1);

    // 101 on tech 8's price (food 150, wood 75): set food, add to wood, nothing for gold.
    ECS::Effects::ApplyOne(r, 1, Cmd(101, 8, 0, 0, 90), nullptr);
    // 75 - 100 would be negative, so the price stops at 0. The entry itself remains and the count
    // stays at 2.
    ECS::Effects::ApplyOne(r, 1, Cmd(101, 8, 1, 1, -100), nullptr);
    ECS::Effects::ApplyOne(r, 1, Cmd(101, 8, 3, 0, 10), nullptr);
    const Players::TechState& t8 = P(1).techs[8];
    EXPECT_EQ(t8.costs[0].amount, 90);
    EXPECT_EQ(t8.costs[1].amount, 0);
    EXPECT_EQ(t8.costCount, 2);
    // Looks at the whole array, including the entry past the count, so that a gold price written
    // there would be noticed as well.
    for (int i = 0; i < 3; ++i) EXPECT_NE(t8.costs[i].resource, 3);
    // 103: the time, set or added, not below 0.
    ECS::Effects::ApplyOne(r, 1, Cmd(103, 8, 0, 1, -5.5), nullptr);
    EXPECT_EQ(P(1).techs[8].researchTime, 24);
    ECS::Effects::ApplyOne(r, 1, Cmd(103, 8, 0, 0, -5), nullptr);
    EXPECT_EQ(P(1).techs[8].researchTime, 0);
    // 102: disables unless researched.
    P(1).techs[9].state = 2;
    ECS::Effects::ApplyOne(r, 1, Cmd(102, 0, 0, 0, 9), nullptr);
    // Type 102 carries the technology id in d. Technology 13 goes to state 3, and 5000 is past the
    // table and ignored.
    ECS::Effects::ApplyOne(r, 1, Cmd(102, 0, 0, 0, 13), nullptr);
    ECS::Effects::ApplyOne(r, 1, Cmd(102, 0, 0, 0, 5000), nullptr);
    EXPECT_EQ(P(1).techs[9].state, 2);
    EXPECT_EQ(P(1).techs[13].state, 3);
}

} // namespace
