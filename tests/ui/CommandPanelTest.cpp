// The command panel built without a window for the entities of the sample set: one row per filled
// slot (kind, frame, lit, enabled, help, hotkey), in slot order.
#include "tests/ui/PanelFixture.h"

#include "sim/match/Techs.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Relics.h"
#include "sim/movement/Formations.h"
#include "sim/units/Market.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Rendering::UIRenderer::Command;
using K = Rendering::UIRenderer::CommandKind;
namespace C = ECS::Components;
namespace UI = Rendering::UIRenderer;

// The fields of a Command that the tables compare, in column order, so {10, K::Stop, 3, 1, 1,
// 4905, 0, 5} reads slot 10, Stop, frame 3, lit, enabled, help 4905, hotkey item 5 of group 0. A
// hotkey of -1, -1 means the button has none. Sheet, page, value, unit, tech and price are not
// part of a row; tests that care about them check them on the Command itself.
struct CommandRow {
    int32_t slot;
    K kind;
    int32_t frame;
    uint8_t lit;
    uint8_t enabled;
    int32_t help;
    int32_t group;
    int32_t item;
};

// Text for failure messages: one line per button, each opened by a newline so that it can be
// streamed straight after other text. It also prints unit and tech, which ExpectRows does not
// compare but which tell two training buttons apart.
std::string Show(const std::vector<Command>& got) {
    std::string s;
    for (const Command& c : got)
        s += "\n  slot " + std::to_string(c.slot) + " kind " + std::to_string(int(c.kind)) + " frame " +
             std::to_string(c.frame) + " lit " + std::to_string(c.lit) + " enabled " + std::to_string(c.enabled) +
             " help " + std::to_string(c.help) + " hotkey " + std::to_string(c.hotkey_group) + "," +
             std::to_string(c.hotkey_item) + " unit " + std::to_string(c.unit) + " tech " + std::to_string(c.tech);
    return s;
}

// Compares by position, not by slot number, so a wanted table must be written in ascending slot
// order, the order the panel is built in.
void ExpectRows(const std::vector<Command>& got, const std::vector<CommandRow>& want) {
    // The sizes must agree before the loop, which indexes both lists with the same i. A failed
    // ASSERT leaves this helper alone; the calling test runs on.
    ASSERT_EQ(got.size(), want.size()) << Show(got);
    for (size_t i = 0; i < want.size(); ++i) {
        const Command& c = got[i];
        const CommandRow& w = want[i];
        EXPECT_EQ(c.slot, w.slot) << "row " << i << Show(got);
        EXPECT_EQ(c.kind, w.kind) << "slot " << w.slot;
        EXPECT_EQ(c.frame, w.frame) << "slot " << w.slot;
        EXPECT_EQ(c.lit, w.lit) << "slot " << w.slot;
        EXPECT_EQ(c.enabled, w.enabled) << "slot " << w.slot;
        EXPECT_EQ(c.help, w.help) << "slot " << w.slot;
        EXPECT_EQ(c.hotkey_group, w.group) << "slot " << w.slot;
        EXPECT_EQ(c.hotkey_item, w.item) << "slot " << w.slot;
    }
}

// Finds a button by its slot, or gives null when the slot is empty. The pointer leads into the
// vector passed in: with InSlot(Build(), 2)->enabled the temporary lives to the end of that
// expression, but a pointer kept longer needs the vector kept in a variable.
const Command* InSlot(const std::vector<Command>& got, int32_t slot) {
    for (const Command& c : got)
        if (c.slot == slot) return &c;
    return nullptr;
}

// Picture sheets expected in Command::sheet: Stop uses the command sheet, research buttons the
// research sheet, the villager's build pages the building sheet and the trained villager the unit
// sheet. The same frame number means another picture on another sheet, so frame alone does not
// settle what is drawn.
constexpr uint32_t kCommandSheet = 50721, kResearchSheet = 50729, kBuildingSheet = 50706, kUnitSheet = 50730;

// What a commanded villager shows on page 0. Several tests compare against it to tell that the
// panel has gone back to, or stayed on, the main page. The two Page buttons lead to pages 2 and
// 10, which the rows cannot hold.
const std::vector<CommandRow> kVillagerMain = {
    {1, K::Page, 30, 1, 1, 41061, 0, 0},     {2, K::Page, 31, 1, 1, 41062, 0, 1},
    {3, K::Repair, 33, 1, 1, 4927, 0, 2},    {4, K::Delete, 59, 1, 1, 4941, 0, 12},
    {5, K::Garrison, 14, 1, 1, 41068, 0, 11}, {10, K::Stop, 3, 1, 1, 4905, 0, 5},
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CommandPanel : public PanelTest::Panel {};

TEST_F(CommandPanel, NothingCommandedIsAnEmptyPanelOnItsMainPage) {
    // A page left over from an earlier villager. Building the panel with nothing commanded must
    // put it back to 0, so the state has to start at something else for the check to mean
    // anything.
    Rendering::HudState().command_page = 2;
    Unit(83, 1, false);
    Unit(83, 2, true);  // someone else's selection commands nothing here
    EXPECT_TRUE(Build().empty());
    EXPECT_EQ(Rendering::HudState().command_page, 0);
}

// While a memo lives the commanded and inspected entities are those it first found, for the registry
// and player first asked; without one, a change of the selection shows at once.
TEST_F(CommandPanel, TheSelectionMemoAnswersOnceWhileItLives) {
    const ECS::Registry& r = world->registry;
    const ECS::Entity mine = Unit(83, 1, false);
    const ECS::Entity theirs = Unit(83, 2, true);
    ECS::Registry other;
    struct Case {
        const char* what;
        bool memo;
        // What each lookup must answer after the selection has changed under it. With the memo
        // they are the answers from before the change: nothing commanded, and the other player's
        // unit inspected.
        ECS::Entity commanded_after, inspected_after;  // once the local player's unit is selected
    };
    for (const Case& c : {Case{"no memo", false, mine, mine}, Case{"a memo", true, ECS::kNull, theirs}}) {
        SCOPED_TRACE(c.what);
        // The case before left this unit selected; both cases must start with nothing commanded
        // for player 1.
        world->registry.Get<C::Selectable>(mine).selected = 0;
        // Held in an optional so that one loop body serves both cases. It is destroyed at the end
        // of each pass, which is why the check after the loop sees the new selection.
        std::optional<UI::SelectionMemo> memo;
        if (c.memo) memo.emplace();
        // These first two calls are the ones the memo remembers, including the empty answer, so
        // they must come before the selection changes. Nothing of player 1 is selected yet, and
        // the inspected entity falls to the other player's selected unit.
        EXPECT_EQ(UI::CommandedNow(r, 1), ECS::kNull);
        EXPECT_EQ(UI::InspectedNow(r, 1), theirs);
        world->registry.Get<C::Selectable>(mine).selected = 1;
        EXPECT_EQ(UI::CommandedNow(r, 1), c.commanded_after);
        EXPECT_EQ(UI::InspectedNow(r, 1), c.inspected_after);
        // Another player and another registry are looked up as they are.
        EXPECT_EQ(UI::CommandedNow(r, 2), theirs);
        // An empty registry with the same player number: answering from the memo by player alone
        // would not be enough, as the registry has to match too.
        EXPECT_EQ(UI::CommandedNow(other, 1), ECS::kNull);
    }
    // Gone with the memo.
    EXPECT_EQ(UI::CommandedNow(r, 1), mine);
}

TEST_F(CommandPanel, VillagerMainPageIsTheSameWithAdvancedOffAndOn) {
    Villager();
    // The same rows must come out both times; for a soldier the advanced setting does change the
    // panel, as a later test shows.
    for (const uint8_t advanced : {uint8_t(1), uint8_t(0)}) {
        Rendering::HudState().advanced = advanced;
        const std::vector<Command> got = Build();
        ExpectRows(got, kVillagerMain);
        // The page each button opens, by position in the list: got[0] is slot 1 and got[1] is slot
        // 2.
        EXPECT_EQ(got[0].page, 2);
        EXPECT_EQ(got[1].page, 10);
        EXPECT_EQ(got[4].sheet, 51000u) << "the Garrison picture is the cursor sheet's";
        EXPECT_EQ(got[5].sheet, kCommandSheet);
    }
}

TEST_F(CommandPanel, VillagerBuildPagesHoldTheirKindAndABackButton) {
    Rich();
    Villager();
    struct Page {
        int age;  // the age the player has reached: 0 the first, 3 the last
        int32_t page;
        std::vector<std::pair<int32_t, int32_t>> slots;  // (slot, unit)
    };
    // The first age offers only its own buildings. Later, town centre 621 shares slot 1 with 109: the lower
    // id wins. The fish trap (slot 4), the guard tower and the fortified wall (upgrades of the watch tower
    // and the stone wall) are on no page.
    const Page pages[] = {
        {0, 2, {{1, 109}, {2, 70}, {3, 50}, {5, 68}, {6, 562}, {7, 584}, {8, 45}}},
        {0, 10, {{1, 12}, {11, 598}, {12, 72}}},
        {3, 2, {{1, 109}, {2, 70}, {3, 50}, {5, 68}, {6, 562}, {7, 584}, {8, 45}, {9, 84}, {10, 276}}},
        {3, 10, {{1, 12}, {2, 87}, {3, 101}, {4, 49}, {5, 103}, {6, 104}, {7, 209}, {8, 82}, {9, 79}, {11, 598},
                 {12, 72}, {13, 117}, {14, 487}}},
    };
    // The world is shared by all four entries and ages are not undone, so the entries must stand
    // in ascending order of age.
    for (const Page& p : pages) {
        // Completes just the ages still lacking, technology 100 + age for each. The two entries of
        // age 0 complete nothing; the third goes from 0 to 3 and completes 101, 102 and 103; the
        // fourth finds age 3 already reached, starts at 4 and completes nothing.
        for (int32_t age = ECS::Techs::Age(world->registry, 1) + 1; age <= p.age; ++age)
            ECS::Techs::Complete(world->registry, 1, 100 + age, ECS::kNull);
        UI::OpenBuildMenu(*world, p.page);
        const std::vector<Command> got = Build();
        // One more than the listed buildings, for the back button, which comes last because it
        // sits in slot 15.
        ASSERT_EQ(got.size(), p.slots.size() + 1) << "page " << p.page << Show(got);
        for (size_t i = 0; i < p.slots.size(); ++i) {
            const Command& c = got[i];
            EXPECT_EQ(c.slot, p.slots[i].first) << "page " << p.page;
            EXPECT_EQ(c.kind, K::Unit);
            EXPECT_EQ(c.unit, p.slots[i].second) << "page " << p.page << " slot " << c.slot;
            EXPECT_EQ(c.build, 1);
            EXPECT_EQ(c.lit, 1);
            EXPECT_EQ(c.enabled, 1);
            EXPECT_EQ(c.hotkey_group, 3);
            EXPECT_EQ(c.sheet, kBuildingSheet);
            // The expected icon is read from the player's own copy of the unit after the ages were
            // completed, not from the shared tables, since an age may change the look.
            EXPECT_EQ(c.frame, ECS::Players::UnitOf(world->registry, 1, c.unit)->icon) << "the age's own look";
        }
        // The back button is an ordinary Page button without a hotkey; its target, page 0, is
        // checked apart because a row holds no page.
        ExpectRows({got.back()}, {{15, K::Page, 0, 1, 1, 4911, -1, -1}});
        EXPECT_EQ(got.back().page, 0);
    }
    // "Build House" is item 0 of the villager's build group.
    UI::OpenBuildMenu(*world, 2);
    EXPECT_EQ(InSlot(Build(), 2)->hotkey_item, 0);

    // Without wood the buildings stay, not enabled; the gate costs stone alone. Another commanded villager
    // starts on the main page.
    ECS::Players::SetResource(Me(), ECS::Players::Slots::kWood, Core::Fixed32());
    // Slot 2 of page 2 is unit 70. Buttons that cannot be paid keep their place in the panel, so
    // InSlot still finds it.
    EXPECT_EQ(InSlot(Build(), 2)->enabled, 0);
    UI::OpenBuildMenu(*world, 10);
    EXPECT_EQ(InSlot(Build(), 1)->enabled, 0);
    EXPECT_EQ(InSlot(Build(), 14)->enabled, 1);
    Villager();
    ExpectRows(Build(), kVillagerMain);
    EXPECT_EQ(Rendering::HudState().command_page, 0);
}

// In the last age, with every research that brings a unit made, no two buttons of one page answer the
// same hotkey: each building's training page and the villager's two build pages.
TEST_F(CommandPanel, NoTwoButtonsOfAPageShareAHotkey) {
    Rich();
    // The ages go first, so that the pass over the technologies below starts with the last age
    // reached.
    for (int32_t age : {ECS::Techs::kFeudalAge, ECS::Techs::kCastleAge, ECS::Techs::kImperialAge})
        ECS::Techs::Complete(world->registry, 1, age, ECS::kNull);
    // One pass in id order: a technology is completed if it is available at the moment the loop
    // reaches it.
    for (int32_t t = 0; t < int32_t(data->rules->techs.size()); ++t)
        if (ECS::Techs::Available(world->registry, 1, t)) ECS::Techs::Complete(world->registry, 1, t, ECS::kNull);
    // Compares each pair of unit buttons once, j running from i + 1, and returns how many have a
    // hotkey. Callers check that count, since an empty page would otherwise pass without a single
    // comparison.
    const auto distinct = [&](const std::vector<Command>& got, const std::string& what) {
        int32_t keyed = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // Buttons without a hotkey all carry -1, -1 and would count as sharing one, so they
            // are passed over.
            if (got[i].hotkey_group < 0 || got[i].hotkey_item < 0 || got[i].kind != K::Unit) continue;
            ++keyed;
            for (size_t j = i + 1; j < got.size(); ++j)
                EXPECT_FALSE(got[j].kind == K::Unit && got[j].hotkey_group == got[i].hotkey_group &&
                             got[j].hotkey_item == got[i].hotkey_item)
                    << what << ": units " << got[i].unit << " and " << got[j].unit << " share hotkey item "
                    << got[i].hotkey_item;
        }
        return keyed;
    };
    for (const int32_t building : {109, 12, 87, 101, 49, 45, 104, 82, 84}) {
        const ECS::Entity e = Building(building);
        EXPECT_GT(distinct(Build(), "building " + std::to_string(building)), 0) << building;
        // Removed so that the next building in the list is the one commanded, with no alike
        // selection left behind.
        world->registry.Destroy(e);
    }
    Villager();
    for (const int32_t page : {2, 10}) {
        UI::OpenBuildMenu(*world, page);
        // A build page holds many buildings, so more than 5 keyed buttons are asked for, where a
        // training page needs just one.
        EXPECT_GT(distinct(Build(), "build page " + std::to_string(page)), 5);
    }
}

TEST_F(CommandPanel, WorkerWithItsOwnBuilderIdListsAllItBuilds) {
    Rich();
    const ECS::Entity worker = Unit(83);
    // With its own builder id the worker gets the buildings whose train_loc is 801 in one list,
    // instead of the villager's main page and its two build pages.
    world->registry.Emplace<C::Worker>(worker).own_unit = 801;
    for (int32_t age : {ECS::Techs::kFeudalAge, ECS::Techs::kCastleAge, ECS::Techs::kImperialAge})
        ECS::Techs::Complete(world->registry, 1, age, ECS::kNull);
    const std::vector<Command> got = Build();
    ASSERT_FALSE(got.empty());
    for (const Command& c : got) {
        EXPECT_EQ(c.kind, K::Unit) << "no page, stop or delete buttons";
        EXPECT_EQ(c.build, 1);
        EXPECT_EQ(c.hotkey_group, 3);
        EXPECT_EQ(data->Unit(c.unit)->train_loc, 801);
    }
    // Both pages' buildings, the lower id first in a shared slot: the barracks before the town centre.
    EXPECT_EQ(InSlot(got, 1)->unit, 12);
    // Slot 2 is shared as well: 70 from page 2 and 87 from page 10, so 70 stands there. Slot 14 is
    // used by page 10 alone and keeps its gate.
    EXPECT_EQ(InSlot(got, 2)->unit, 70);
    EXPECT_EQ(InSlot(got, 14)->unit, 487);
}

TEST_F(CommandPanel, SoldierWithAdvancedCommandsHasNoStop) {
    // The second argument is the unit's stance, and the panel shows that stance with its other
    // frame. With stance 1, slot 7 shows 52 where a unit of stance 0 shows 10; with stance 0, slot
    // 6 shows 53 instead of 9. Lit is 1 for all four, so the frame is what marks the current one.
    const ECS::Entity first = Fighter(74, 1);
    const std::vector<CommandRow> alone = {
        {1, K::Patrol, 6, 1, 1, 4938, 12, 5},  {2, K::Guard, 7, 1, 1, 4936, 12, 6},
        {3, K::Follow, 8, 1, 1, 4937, 12, 7},  {4, K::Delete, 59, 1, 1, 4941, 0, 12},
        {5, K::Garrison, 14, 1, 1, 41068, 0, 11}, {6, K::Stance, 9, 1, 1, 4933, 12, 8},
        {7, K::Stance, 52, 1, 1, 4934, 12, 9},  {8, K::Stance, 11, 1, 1, 4922, 12, 10},
        {9, K::Stance, 50, 1, 1, 4935, 12, 11},
    };
    std::vector<Command> got = Build();
    ExpectRows(got, alone);
    // The stance buttons are positions 5 to 8 of the list, slots 6 to 9, and carry the stances 0
    // to 3 in that order.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(got[size_t(5 + i)].value, i);

    // A second own unit selected brings the four formations; the commanded one's Box is lit, Disband shows.
    const ECS::Entity second = Fighter(93, 0);
    // Both units need the component: the formation shown is read for the commanded one, which is
    // the second, selected later. Its stance 0 is also why the stance frames below differ from the
    // table above.
    for (const ECS::Entity e : {first, second})
        world->registry.Emplace<C::InFormation>(e, C::InFormation{.group = 1, .formation = Core::Formation::Box});
    got = Build();
    // Slot 10 stays empty here, as Stop is not shown to a soldier with advanced commands. Box is
    // slot 12 with frame 66, and lit stays 1 on the other formations too, so here as well the
    // frame marks the current one.
    std::vector<CommandRow> formed = {
        {1, K::Patrol, 6, 1, 1, 4938, 12, 5},   {2, K::Guard, 7, 1, 1, 4936, 12, 6},
        {3, K::Follow, 8, 1, 1, 4937, 12, 7},   {4, K::Delete, 59, 1, 1, 4941, 0, 12},
        {5, K::Garrison, 14, 1, 1, 41068, 0, 11}, {6, K::Stance, 53, 1, 1, 4933, 12, 8},
        {7, K::Stance, 10, 1, 1, 4934, 12, 9},  {8, K::Stance, 11, 1, 1, 4922, 12, 10},
        {9, K::Stance, 50, 1, 1, 4935, 12, 11}, {11, K::Formation, 40, 1, 1, 41021, 12, 2},
        {12, K::Formation, 66, 1, 1, 41020, 12, 1}, {13, K::Formation, 63, 1, 1, 41022, 12, 3},
        {14, K::Formation, 62, 1, 1, 41023, 12, 4}, {15, K::Disband, 39, 1, 1, 41006, -1, -1},
    };
    ExpectRows(got, formed);
    // The values do not follow the slots: slot 12 carries formation 2 and slot 13 formation 1.
    EXPECT_EQ(InSlot(got, 12)->value, 2);
    EXPECT_EQ(InSlot(got, 13)->value, 1);
    // Building the panel also writes the commanded unit's formation to the shared state, here 2
    // for Box.
    EXPECT_EQ(Rendering::HudState().formation, 2);

    // Advanced off: Stop, Delete and Garrison only, and the formation of the state is left alone.
    Rendering::HudState().advanced = 0;
    // Set to something other than the Box the units still hold, so that a write by the build would
    // show.
    Rendering::HudState().formation = 0;
    ExpectRows(Build(), {{4, K::Delete, 59, 1, 1, 4941, 0, 12},
                         {5, K::Garrison, 14, 1, 1, 41068, 0, 11},
                         {10, K::Stop, 3, 1, 1, 4905, 0, 5}});
    EXPECT_EQ(Rendering::HudState().formation, 0);
}

TEST_F(CommandPanel, SiegeThatPacksShowsPackOrUnpack) {
    // The unpacked form fights: Pack in slot 2 instead of the three orders; its class gets no Garrison.
    const ECS::Entity unpacked = Fighter(331, 0);
    ExpectRows(Build(), {{2, K::Pack, 12, 1, 1, 41055, 0, 7},  {4, K::Delete, 59, 1, 1, 4941, 0, 12},
                         {6, K::Stance, 53, 1, 1, 4933, 12, 8}, {7, K::Stance, 10, 1, 1, 4934, 12, 9},
                         {8, K::Stance, 11, 1, 1, 4922, 12, 10}, {9, K::Stance, 50, 1, 1, 4935, 12, 11}});
    // The value is the state asked for: 1 to pack, and 0 to unpack in the packed form's button
    // below.
    EXPECT_EQ(InSlot(Build(), 2)->value, 1);
    // The packed form does not fight: Unpack, and Stop, Delete and Garrison without hotkeys.
    world->registry.Get<C::Selectable>(unpacked).selected = 0;
    // The packed form is a unit type of its own, so a new unit stands in for the change; the
    // unpacked one was deselected first so that it has no part in this panel.
    Unit(42);
    const std::vector<Command> got = Build();
    ExpectRows(got, {{1, K::Pack, 13, 1, 1, 41056, 0, 8},
                     {4, K::Delete, 59, 1, 1, 4941, -1, -1},
                     {5, K::Garrison, 14, 1, 1, 41068, -1, -1},
                     {10, K::Stop, 3, 1, 1, 4905, -1, -1}});
    EXPECT_EQ(got[0].value, 0);
}

TEST_F(CommandPanel, MonkConvertsOnlyWithSlot67AboveZero) {
    const ECS::Entity monk = Unit(125);
    world->registry.Emplace<C::Monk>(monk);
    // The sample civilisations start with the slot above 0.
    ECS::Players::SetResource(Me(), 67, Core::Fixed32{});
    // The buttons that stay the same through all three states of the monk.
    const std::vector<CommandRow> tail = {{4, K::Delete, 59, 1, 1, 4941, 0, 12},
                                   {5, K::Garrison, 14, 1, 1, 41068, 0, 11},
                                   {10, K::Stop, 3, 1, 1, 4905, 0, 5}};
    // Alone, Heal takes slot 1. Once Convert is offered it moves to slot 2 but keeps its frame,
    // help and hotkey, so a slot number does not identify the command.
    std::vector<CommandRow> heal = {{1, K::Heal, 15, 1, 1, 4924, 0, 9}};
    heal.insert(heal.end(), tail.begin(), tail.end());
    ExpectRows(Build(), heal);

    ECS::Players::SetResource(Me(), 67, Core::Fixed32::FromInt(1));
    std::vector<CommandRow> both = {{1, K::Convert, 14, 1, 1, 4925, 0, 10}, {2, K::Heal, 15, 1, 1, 4924, 0, 9}};
    both.insert(both.end(), tail.begin(), tail.end());
    ExpectRows(Build(), both);

    // Carrying a relic, it neither converts nor heals.
    world->registry.Emplace<C::RelicBearer>(monk);
    ExpectRows(Build(), tail);
}

TEST_F(CommandPanel, LoadedTransportUnloads) {
    const ECS::Entity ship = Unit(545);
    // No Garrison button: a transport does not enter buildings, as GarrisonQueries checks.
    const std::vector<CommandRow> empty = {{4, K::Delete, 59, 1, 1, 4941, 0, 12}, {10, K::Stop, 3, 1, 1, 4905, 0, 5}};
    ExpectRows(Build(), empty);
    ECS::Garrisons::PutInside(world->registry, Unit(74, 1, false), ship);
    // Makes sure the passenger really went aboard, so that a failure below is about the panel and
    // not about the setup.
    ASSERT_EQ(ECS::Garrisons::Count(world->registry, ship), 1);
    ExpectRows(Build(), {{1, K::Unload, 17, 1, 1, 4907, 0, 6},
                         {4, K::Delete, 59, 1, 1, 4941, 0, 12},
                         {10, K::Stop, 3, 1, 1, 4905, 0, 5}});
}

TEST_F(CommandPanel, TownCenterTrainsResearchesAndShowsTheNextAgeDimmed) {
    Rich();
    const ECS::Entity tc = Building(109);
    // Loom needs nothing; the Feudal Age waits for two of the three camps, so it shows dimmed and is not
    // to be had, paid or not. The villager's button shows the villager's icon, frame 0 of the unit sheet.
    const std::vector<CommandRow> rows = {
        {1, K::Unit, 0, 1, 1, -1, 4, 1},           {3, K::Research, 22, 1, 1, -1, -1, -1},
        {4, K::Research, 1, 0, 0, -1, -1, -1},      {5, K::GatherPoint, 45, 1, 1, 4944, 0, 13},
        {15, K::TownBell, 49, 1, 1, 41111, 4, 6},
    };
    // Unit 83 has build 0 here because it is trained; the buildings on a villager's pages have
    // build 1.
    std::vector<Command> got = Build();
    ExpectRows(got, rows);
    EXPECT_EQ(got[0].unit, 83);
    EXPECT_EQ(got[0].build, 0);
    EXPECT_EQ(got[0].sheet, kUnitSheet);
    EXPECT_EQ(got[1].tech, 22);
    EXPECT_EQ(got[1].sheet, kResearchSheet);
    EXPECT_EQ(got[2].tech, 101);
    EXPECT_EQ(got[4].value, 0);
    EXPECT_EQ(UI::SelectedBuilding(*world), tc);
    // With one camp it still waits; with two it is lit and can be paid.
    ECS::Techs::Complete(world->registry, 1, 121, ECS::kNull);
    // The one button is copied into a list of its own, so that a single slot can be compared
    // without repeating the other rows.
    ExpectRows({*InSlot(Build(), 4)}, {{4, K::Research, 1, 0, 0, -1, -1, -1}});
    ECS::Techs::Complete(world->registry, 1, 122, ECS::kNull);
    ExpectRows({*InSlot(Build(), 4)}, {{4, K::Research, 1, 1, 1, -1, -1, -1}});

    // Rung bell, and villagers inside: Ungarrison and Back to Work.
    world->registry.Emplace<C::Garrison>(tc).bellRung = 1;
    ECS::Garrisons::PutInside(world->registry, Unit(83, 1, false), tc);
    got = Build();
    // Checked together before the pointers are followed below; an empty slot would give null.
    ASSERT_TRUE(InSlot(got, 9) && InSlot(got, 10) && InSlot(got, 15)) << Show(got);
    ExpectRows({*InSlot(got, 9), *InSlot(got, 10), *InSlot(got, 15)},
               {{9, K::BackToWork, 64, 1, 1, 41015, 4, 7},
                {10, K::Ungarrison, 2, 1, 1, 41014, -1, -1},
                {15, K::TownBell, 61, 1, 1, 41111, 4, 6}});
    // The bell button keeps its slot and hotkey and changes its frame from 49 to 61 and its value
    // from 0 to 1 when rung.
    EXPECT_EQ(InSlot(got, 15)->value, 1);

    // Poor, the villager and Loom stay, not enabled.
    ECS::Players::Player& me = Me();
    for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(me, slot, Core::Fixed32());
    got = Build();
    EXPECT_EQ(InSlot(got, 1)->enabled, 0);
    EXPECT_EQ(InSlot(got, 3)->enabled, 0);
    // Lit and enabled are separate: lack of resources clears enabled and leaves the button lit,
    // while the next age further up was neither lit nor enabled until its camps were there.
    EXPECT_EQ(InSlot(got, 1)->lit, 1);
}

TEST_F(CommandPanel, FullQueueIsDimmedUnlessAnAlikeBuildingHasRoom) {
    Rich();
    const ECS::Entity other = Building(109);
    const ECS::Entity full = Building(109);  // commanded: the storage is walked last to first
    // A queue of 15 is full and one of 14 still has room; the steps below go to either side of
    // that limit.
    world->registry.Emplace<C::ProductionQueue>(full).count = 15;
    // Builds the panel anew and returns the lit state of the villager's button, after checking
    // that Loom agrees with it and that the age and gather point buttons are not touched by the
    // queue.
    auto lit = [&] {
        const std::vector<Command> got = Build();
        EXPECT_EQ(InSlot(got, 4)->lit, 0) << "the next age is always dimmed";
        EXPECT_EQ(InSlot(got, 5)->lit, 1) << "actions stay lit";
        EXPECT_EQ(InSlot(got, 1)->lit, InSlot(got, 3)->lit);
        return InSlot(got, 1)->lit;
    };
    EXPECT_EQ(lit(), 1) << "the other town centre has no queue";
    world->registry.Emplace<C::ProductionQueue>(other).count = 14;
    EXPECT_EQ(lit(), 1);
    world->registry.Get<C::ProductionQueue>(other).count = 15;
    EXPECT_EQ(lit(), 0);
    world->registry.Get<C::ProductionQueue>(other).count = 0;
    world->registry.Get<C::Building>(other).complete = 0;
    EXPECT_EQ(lit(), 0) << "an unfinished one has no room to offer";
    world->registry.Get<C::Selectable>(other).selected = 0;
    EXPECT_EQ(lit(), 0);
    // Room in the commanded building's own queue is enough; the other one is still unfinished and
    // deselected at this point.
    world->registry.Get<C::ProductionQueue>(full).count = 14;
    EXPECT_EQ(lit(), 1);
}

TEST_F(CommandPanel, UnfinishedBuildingIsEmpty) {
    Rich();
    const ECS::Entity tc = Building(109, false);
    EXPECT_TRUE(Build().empty()) << Show(Build());
    // The building still counts as the selected one although its panel has no buttons.
    EXPECT_EQ(UI::SelectedBuilding(*world), tc);
}

TEST_F(CommandPanel, PlacingOrAnArmedGatherPointLeaveOnlyTheirButtons) {
    Villager();
    Core::InputManager::Record& input = Core::InputManager::Get();
    input.placing = 1;
    input.place_unit = 70;
    ExpectRows(Build(), {{15, K::Cancel, 0, 1, 1, 4911, -1, -1}});
    // Placing has to end first, as it replaces the panel whatever is commanded.
    input.placing = 0;
    input.pending = Core::InputManager::PendingOrder::GatherPoint;
    ExpectRows(Build(), kVillagerMain);  // a villager has no gather point
    // The villager stays selected, but the building added last is now the commanded one, so the
    // armed gather point takes effect.
    Building(109);
    ExpectRows(Build(), {{1, K::ClearGatherPoint, 46, 1, 1, 4949, -1, -1}, {15, K::Cancel, 0, 1, 1, 4911, -1, -1}});
}

TEST_F(CommandPanel, TreasonOnlyInRegicideAtTheLocalRegicideBuildingWithASpiesTechnology) {
    // The slot comes from the tables rather than from a constant, and is -1 when no technology
    // grants spies.
    const int32_t slot = Rendering::TreasonButton(*data);
    ASSERT_GE(slot, 1) << "the sample set has a spies technology";
    // Returns a copy, because the list dies with the lambda. Another kind of button in the same
    // slot counts as no treason button.
    auto treason = [&]() -> std::optional<Command> {
        const std::vector<Command> got = Build();
        const Command* c = InSlot(got, slot);
        if (c && c->kind == K::Treason) return *c;
        return std::nullopt;
    };
    Building(82);
    EXPECT_FALSE(treason()) << "not a regicide game";

    // Starts the match anew; the 1 is what makes it a regicide game for the checks that follow.
    Begin(data, 1);
    const ECS::Entity castle = Building(82);
    const std::optional<Command> c = treason();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frame, 58);
    EXPECT_EQ(c->help, 41112);
    EXPECT_EQ(c->lit, 1);
    EXPECT_EQ(c->enabled, 0) << "treason costs 400 gold";
    ECS::Players::AddStock(Me(), Core::ResourceType::Gold, 400);
    // The button is looked for again before its enabled state is read through the optional.
    ASSERT_TRUE(treason());
    EXPECT_EQ(treason()->enabled, 1);
    world->registry.Get<C::Selectable>(castle).selected = 0;
    Building(12);
    EXPECT_FALSE(treason()) << "a barracks is no regicide building";

    // The same tables without a technology that grants spies.
    auto rules = std::make_shared<Core::Rules::Tables>(*data->rules);
    // Which technologies grant spies is asked of the unchanged tables while the copy is edited, so
    // clearing one effect cannot alter the answer for the next.
    for (size_t t = 0; t < rules->techs.size(); ++t)
        if (ECS::Techs::Spies(*data, int32_t(t))) rules->techs[t].effect = -1;
    // Everything but the rules is shared with the sample set; flipping one bit of the hash keeps
    // the two sets from carrying the same one.
    Core::Tables::Set set{rules, data->art, data->media, data->hash ^ 1};
    Begin(ECS::Data::Make(set), 1);
    EXPECT_EQ(Rendering::TreasonButton(*data), -1);
    ECS::Players::AddStock(Me(), Core::ResourceType::Gold, 400);
    Building(82);
    // Every button is looked at, as there is no treason slot to ask for any more.
    for (const Command& b : Build()) EXPECT_NE(b.kind, K::Treason);
}

TEST_F(CommandPanel, MarketRowsAndTheirPrices) {
    const ECS::Entity market = Building(84);
    // Emptied first so that the amounts added below are the exact stock: 100 wood makes a batch to
    // sell, 99 food falls one short, and the gold is just the price of one batch of wood.
    for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(Me(), slot, Core::Fixed32());
    ECS::Players::AddStock(Me(), Core::ResourceType::Wood, 100);
    ECS::Players::AddStock(Me(), Core::ResourceType::Food, 99);
    const int32_t wood_buy = ECS::Market::BuyPrice(world->registry, 1, 1);
    ECS::Players::AddStock(Me(), Core::ResourceType::Gold, wood_buy);
    const std::vector<Command> got = Build();
    // Columns wood, food, stone; enough wood to sell one batch, not food; gold for wood alone.
    const std::vector<CommandRow> rows = {
        {6, K::Label, 0, 1, 0, -1, -1, -1},          {7, K::Sell, 18, 1, 1, 41072, -1, -1},
        {8, K::Sell, 19, 1, 0, 41073, -1, -1},       {9, K::Sell, 21, 1, 0, 41074, -1, -1},
        {11, K::Label, 0, 1, 0, -1, -1, -1},         {12, K::Buy, 18, 1, 1, 41076, -1, -1},
        {13, K::Buy, 19, 1, wood_buy >= ECS::Market::BuyPrice(world->registry, 1, 0) ? uint8_t(1) : uint8_t(0),
         41077, -1, -1},
        {14, K::Buy, 21, 1, 0, 41078, -1, -1},
    };
    ExpectRows(got, rows);
    EXPECT_EQ(got[0].label, 20650);
    EXPECT_EQ(got[4].label, 20652);
    EXPECT_EQ(got[0].sheet, 0u);
    // The resource each button trades: 1 wood, 0 food, 2 stone, and -1 on the two labels. This is
    // not the order of ResourceType, whose third entry is gold.
    const int32_t values[] = {-1, 1, 0, 2, -1, 1, 0, 2};
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].value, values[i]) << "slot " << got[i].slot;
    EXPECT_EQ(got[1].price, ECS::Market::SellPrice(world->registry, 1, 1));
    EXPECT_EQ(got[5].price, wood_buy);
    EXPECT_GT(wood_buy, 0);
    // Someone else's market is no market of ours.
    world->registry.Get<C::Owner>(market).player = 2;
    // The market is still selected, but a building of player 2 commands nothing for player 1.
    EXPECT_TRUE(Build().empty());
}

TEST_F(CommandPanel, GateLocksAndUnlocks) {
    const ECS::Entity gate = Building(487);
    world->registry.Emplace<C::Gate>(gate);
    ExpectRows(Build(), {{1, K::GateLock, 47, 1, 1, 41104, -1, -1}});
    // The value is the state asked for, the opposite of the present one: an open gate offers 1, a
    // locked one 0.
    EXPECT_EQ(Build()[0].value, 1);
    world->registry.Get<C::Gate>(gate).locked = 1;
    ExpectRows(Build(), {{1, K::GateLock, 48, 1, 1, 41105, -1, -1}});
    EXPECT_EQ(Build()[0].value, 0);
}

TEST_F(CommandPanel, FirstPlacedWinsACollidingSlot) {
    // Fixture buttons: the spearman onto the militia's slot, Loom onto the villager's.
    Begin(PanelTest::DataWith(PanelTest::ButtonRows("panel_collisions.txt")));
    Rich();
    const ECS::Entity barracks = Building(12);
    std::vector<Command> got = Build();
    ASSERT_EQ(got.size(), 3u) << Show(got);
    EXPECT_EQ(got[0].unit, 74) << "the lowest id of the six in slot 1";
    EXPECT_EQ(got[1].unit, 358);
    EXPECT_EQ(got[2].kind, K::GatherPoint);
    EXPECT_EQ(got[0].hotkey_group, 6);
    EXPECT_EQ(got[0].hotkey_item, 1) << "Create Militia, Man-at-Arms, Long Swordsman";
    EXPECT_EQ(got[1].hotkey_item, 2) << "Create Spearman, Pikeman";

    // Deselected so that the town centre alone decides the panel.
    world->registry.Get<C::Selectable>(barracks).selected = 0;
    Building(109);
    got = Build();
    EXPECT_EQ(InSlot(got, 1)->kind, K::Unit);
    for (const Command& c : got) EXPECT_NE(c.tech, 22) << "Loom lost its slot to the villager";
}

TEST_F(CommandPanel, ButtonOutsideThePanelIsLeftOutAndTheRestBuilds) {
    Begin(PanelTest::DataWith(PanelTest::ButtonRows("panel_off_panel.txt")));
    Rich();
    Building(12);
    const std::vector<Command> got = Build();
    // Slots run from 1 to 15, so 0 and 16 lie just outside either end. A dropped button leaves no
    // gap and does not stop the build: the remaining units and the gather point are still placed.
    ASSERT_EQ(got.size(), 3u) << Show(got);
    EXPECT_EQ(got[0].unit, 77) << "militia (16) and man-at-arms (0) are off the panel";
    EXPECT_EQ(got[1].unit, 93);
    EXPECT_EQ(got[2].kind, K::GatherPoint);
}

TEST_F(CommandPanel, SlotsLieOnTheLayoutsGrid) {
    Villager();
    for (const int32_t width : {800, 1024, 1920}) {
        const Rendering::HudLayout layout = Rendering::LayoutFor(width);
        for (const Command& c : Build(width)) {
            // Slots count from 1, the grid from 0, with five columns to a row. Slot 10 gives i =
            // 9, so column 4 of row 1, the end of the second row.
            const int32_t i = c.slot - 1;
            EXPECT_EQ(c.x, float(layout[Core::Hud::kCommandX] + (i % 5) * layout[Core::Hud::kCommandColumnPitch]));
            EXPECT_EQ(c.y, float(layout[Core::Hud::kCommandY] + (i / 5) * layout[Core::Hud::kCommandRowPitch]));
            // The button size is the same at every width tried; the origin and the pitches come
            // from the layout.
            EXPECT_EQ(c.w, 40.0f);
            EXPECT_EQ(c.h, 40.0f);
        }
    }
}

TEST_F(CommandPanel, RefusalNamesTheFirstMissingResource) {
    Building(109);
    Command unit;
    unit.kind = K::Unit;
    Command research;
    research.kind = K::Research;
    struct Case {
        const char* what;
        // Several cases share one Command, which is filled with the case's id just before it is
        // used.
        Command* command;
        int32_t id;
        std::array<int32_t, 4> stock;  // food, wood, gold, stone
        // The message for the first resource lacking: 3001 food, 3002 wood, 3003 stone, 3004 gold,
        // or -1 when nothing stands in the way. The tower with nothing lacks both wood and stone
        // and names wood; Town Watch with nothing names food before gold.
        int32_t refusal;
    };
    // Town Watch wants 150 food and 100 gold; the watch tower 25 wood and 125 stone.
    Case cases[] = {
        {"villager, no food", &unit, 83, {0, 0, 0, 0}, 3001},
        {"villager, fed", &unit, 83, {50, 0, 0, 0}, -1},
        {"tower, nothing", &unit, 79, {0, 0, 0, 0}, 3002},
        {"tower, wood only", &unit, 79, {0, 25, 0, 0}, 3003},
        {"tower, both", &unit, 79, {0, 25, 0, 125}, -1},
        {"town watch, nothing", &research, 8, {0, 0, 0, 0}, 3001},
        {"town watch, food", &research, 8, {150, 0, 99, 0}, 3004},
        {"town watch, both", &research, 8, {150, 0, 100, 0}, -1},
        {"no such unit", &unit, 99999, {0, 0, 0, 0}, -1},
        {"no such technology", &research, -3, {0, 0, 0, 0}, -1},
    };
    for (Case& c : cases) {
        ECS::Players::Player& me = Me();
        // Emptied for each case, since the stock is added to and would otherwise carry over from
        // the case before.
        for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(me, slot, Core::Fixed32());
        for (size_t t = 0; t < 4; ++t) ECS::Players::AddStock(me, Core::ResourceType(t), c.stock[t]);
        // Both ids are set whatever the kind; the kind decides which one is read. An id outside
        // the tables, such as 99999 or -3, must give -1 and not a refusal.
        c.command->unit = c.id;
        c.command->tech = c.id;
        EXPECT_EQ(UI::Refusal(*world, *c.command), c.refusal) << c.what;
    }
    Command stop;
    stop.kind = K::Stop;
    // A command that costs nothing has nothing to refuse.
    EXPECT_EQ(UI::Refusal(*world, stop), -1);
}

TEST_F(CommandPanel, GarrisonQueries) {
    const ECS::Entity tc = Building(109);
    const ECS::Entity theirs = Building(109, true, 2, false);
    // Created after the town centre, so the villager is the commanded one though both are
    // selected.
    const ECS::Entity villager = Villager();
    const ECS::Entity ship = Unit(545, 1, false);
    EXPECT_TRUE(UI::ShowsGarrison(world->registry, tc));
    EXPECT_FALSE(UI::ShowsGarrison(world->registry, theirs)) << "not the local player's";
    EXPECT_FALSE(UI::ShowsGarrison(world->registry, villager));
    // The ship is not selected, so the answer depends on the entity and its owner, not on the
    // selection.
    EXPECT_TRUE(UI::ShowsGarrison(world->registry, ship));
    // The other way round from ShowsGarrison: this asks whether the entity can go inside
    // something, not whether it holds others. The villager and the ship therefore swap their
    // answers.
    EXPECT_TRUE(Rendering::GarrisonButton(world->registry, villager));
    EXPECT_FALSE(Rendering::GarrisonButton(world->registry, ship)) << "class 20 does not enter buildings";
    EXPECT_FALSE(Rendering::GarrisonButton(world->registry, world->registry.Create())) << "no identity";
    EXPECT_EQ(UI::SelectedBuilding(*world), ECS::kNull) << "the villager is commanded";
}

} // namespace
