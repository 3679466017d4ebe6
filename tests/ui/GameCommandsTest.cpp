// Panel commands, control groups, game hotkeys and the idle-unit and go-to jumps, on a world of the
// sample tables without a window: key events and panel buttons in, the commands queued for the world,
// the selection, the message lines and the camera out.
#include "tests/ui/PanelFixture.h"

#include "core/CommandQueue.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "sim/EntityFacts.h"
#include "sim/buildings/Production.h"
#include "sim/units/Duties.h"
#include "ui/Alerts.h"
#include "ui/Hotkeys.h"
#include "ui/MessageLines.h"
#include "ui/ProductionQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace C = ECS::Components;
namespace IM = Core::InputManager;
using Rendering::UIRenderer::Command;
using K = Rendering::UIRenderer::CommandKind;

// Uses the whole raw value, version bits included, because the commands carry entities as plain
// numbers and the expected texts must match them digit for digit.
std::string IdText(ECS::Entity e) { return std::to_string(ECS::RawOf(e)); }

// Ids 4 and 9 give "[4 9]" and an empty list gives "[]", so a command that names no further
// building still shows its list in the text.
std::string List(const std::vector<Core::EntityId>& ids) {
    std::string s = "[";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? " " : "") + std::to_string(ids[i]);
    return s + "]";
}

// One queued command as a line of text: its kind and the fields this file's commands carry.
std::string QueuedText(const Core::Command& command) {
    // The lambda is instantiated for each command type in the variant, so each of them must have a
    // player field. A type without a branch of its own ends up as "command" and its index: an
    // unexpected command then breaks the comparison instead of going unnoticed.
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            const std::string p = " p" + std::to_string(c.player);
            if constexpr (std::is_same_v<T, Core::TrainCommand>)
                return "Train " + std::to_string(c.building) + " u" + std::to_string(c.unit_id) + p + " " + List(c.buildings);
            else if constexpr (std::is_same_v<T, Core::ResearchCommand>)
                return "Research " + std::to_string(c.building) + " t" + std::to_string(c.tech_id) + p + " " + List(c.buildings);
            else if constexpr (std::is_same_v<T, Core::DeleteCommand>) return "Delete " + std::to_string(c.entity) + p;
            else if constexpr (std::is_same_v<T, Core::StanceCommand>)
                return "Stance " + std::to_string(c.unit) + " s" + std::to_string(c.stance) + p;
            else if constexpr (std::is_same_v<T, Core::StopCommand>) return "Stop " + std::to_string(c.unit) + p;
            else if constexpr (std::is_same_v<T, Core::FormCommand>)
                return "Form " + List(c.units) + " f" + std::to_string(int(c.formation)) + p;
            else if constexpr (std::is_same_v<T, Core::DisbandCommand>) return "Disband " + List(c.units) + p;
            else if constexpr (std::is_same_v<T, Core::PackCommand>)
                return "Pack " + List(c.units) + " " + std::to_string(c.pack) + p;
            else if constexpr (std::is_same_v<T, Core::GateCommand>)
                return "Gate " + std::to_string(c.gate) + " " + std::to_string(c.locked) + p;
            else if constexpr (std::is_same_v<T, Core::UngarrisonCommand>) return "Ungarrison " + std::to_string(c.holder) + p;
            else if constexpr (std::is_same_v<T, Core::TownBellCommand>) return "Bell " + std::to_string(c.building) + p;
            else if constexpr (std::is_same_v<T, Core::TreasonCommand>) return "Treason " + std::to_string(c.entity) + p;
            else if constexpr (std::is_same_v<T, Core::BackToWorkCommand>) return "BackToWork " + std::to_string(c.building) + p;
            else if constexpr (std::is_same_v<T, Core::MarketCommand>)
                return "Market " + std::to_string(c.market) + " r" + std::to_string(c.resource) + " x" +
                       std::to_string(c.batches) + " buy" + std::to_string(c.buy) + p;
            else if constexpr (std::is_same_v<T, Core::RallyCommand>)
                return "Rally " + std::to_string(c.building) + " " + std::to_string(c.x.raw) + "," + std::to_string(c.y.raw) +
                       " -> " + std::to_string(c.target) + p;
            else return "command " + std::to_string(Core::CommandIndex<T>());
        },
        static_cast<const Core::CommandVariant&>(command));
}

// Each command ends in a newline, so an empty queue reads as "" and the order of the commands is
// part of what a test compares.
std::string QueuedTexts(const std::vector<Core::Command>& commands) {
    std::string s;
    for (const Core::Command& c : commands) s += QueuedText(c) + "\n";
    return s;
}

// The event starts zeroed, which leaves the repeat flag at 0: this is a first press, not a held
// key. A test that wants a repeat or a key going up changes the returned event itself.
SDL_Event Key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The key press of the first table row of (group, item); a key that answers to nothing when none.
SDL_Event HotkeyPress(int32_t group, int32_t item) {
    // Rows whose key has no SDL keycode are passed over, since no event could stand for them. The
    // modifiers come from the row too, always as the left-hand keys, so the tests keep working
    // when a binding in the table changes.
    for (const Core::Hotkeys::Entry& h : Core::Hotkeys::Table()) {
        if (h.group != group || h.item != item || Core::Hotkeys::KeycodeFor(h.key) == SDLK_UNKNOWN) continue;
        uint16_t mod = KMOD_NONE;
        if (h.ctrl) mod |= KMOD_LCTRL;
        if (h.alt) mod |= KMOD_LALT;
        if (h.shift) mod |= KMOD_LSHIFT;
        return Key(Core::Hotkeys::KeycodeFor(h.key), mod);
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so the function still has to
    // return an event. The unknown key lets the caller run on to its own checks.
    ADD_FAILURE() << "no hotkey row for (" << group << ", " << item << ")";
    return Key(SDLK_UNKNOWN);
}

// Where the camera stands after LookAt on a fresh renderer: the answer for the same tile point.
Rendering::Renderer LookedAt(float x, float y) {
    // The expected camera comes from the same LookAt the game code uses. The tests therefore check
    // which tile point was chosen, and hold no copy of the projection from tiles to camera
    // coordinates.
    Rendering::Renderer r;
    IM::LookAt(r, x, y);
    return r;
}

// Compares the camera's place and its target, so a jump that changed just one of the two pairs
// fails. EXPECT_FLOAT_EQ allows for a few units of rounding in the last place.
void ExpectCamera(const Rendering::Renderer& got, const Rendering::Renderer& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.camera_x, want.camera_x) << what;
    EXPECT_FLOAT_EQ(got.camera_y, want.camera_y) << what;
    EXPECT_FLOAT_EQ(got.target_x, want.target_x) << what;
    EXPECT_FLOAT_EQ(got.target_y, want.target_y) << what;
}

// Runs commands and key events against the panel fixture's world and reads the results back. The
// command queue, message lines, alerts and clock are reached through global accessors and would
// outlive a test, so they are reset on both sides of it. Commands are only collected here and
// never applied to the world, which is why stocks stay as a test set them.
class GameCommands : public PanelTest::Panel {
protected:
    // The base comes first because it builds the world. The clock is then held at a fixed time, so
    // that time passes only where a test calls Advance; the double-press limits of 499 and 500 ms
    // could not be told apart on a running clock.
    void SetUp() override {
        PanelTest::Panel::SetUp();
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        Rendering::Alerts::Reset();
        HAL::Clock::Hold(100000);
    }
    // Leaves nothing queued or shown for the next test and lets the clock run again. The base is
    // torn down last, mirroring SetUp.
    void TearDown() override {
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        Rendering::Alerts::Reset();
        HAL::Clock::Release();
        PanelTest::Panel::TearDown();
    }

    // Draining the queue is part of reading it: each call returns only what was queued since the
    // previous one. Read it once per step; a second call straight after gives an empty list.
    std::vector<Core::Command> Queued() { return Core::CommandQueue::Get().PopAllCommands(); }
    // Unlike Queued, this leaves the lines where they are. A test that checks notices case by case
    // must reset the messages itself before each case.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const Rendering::Messages::Line& l : Rendering::Messages::S().lines) out.push_back(l.text);
        return out;
    }
    // Expected notices are made from their string id by the same message formatter, so the tests
    // depend on which notice is shown and not on its wording.
    static std::string Notice(int32_t id) { return Rendering::Messages::Format(id, ""); }

    // Sets the previous position along with the current one, so the entity stands still at the
    // point and code that reads either of them gets the same answer.
    void Place(ECS::Entity e, double x, double y) {
        C::Transform& t = world->registry.Get<C::Transform>(e);
        t.position = {Core::FromDecimal(x), Core::FromDecimal(y)};
        t.previous = t.position;
    }
    C::Selectable& Sel(ECS::Entity e) { return world->registry.Get<C::Selectable>(e); }
    // Walks all entities of the registry, whoever owns them, so another player's selected unit
    // shows up here as well. The result follows the registry's order, not the order in which
    // things were selected, and the expected lists are written accordingly.
    std::vector<ECS::Entity> Selected() {
        std::vector<ECS::Entity> out;
        for (const ECS::Entity e : world->registry.Entities())
            if (const C::Selectable* s = world->registry.TryGet<C::Selectable>(e); s && s->selected) out.push_back(e);
        return out;
    }
    // Sets all four stocks at once, so no amount from an earlier case is left over. Arguments are
    // whole units and are converted to fixed point.
    void Stock(int64_t food, int64_t wood, int64_t stone, int64_t gold) {
        namespace S = ECS::Players::Slots;
        ECS::Players::SetResource(Me(), S::kFood, Core::Fixed32::FromInt(food));
        ECS::Players::SetResource(Me(), S::kWood, Core::Fixed32::FromInt(wood));
        ECS::Players::SetResource(Me(), S::kStone, Core::Fixed32::FromInt(stone));
        ECS::Players::SetResource(Me(), S::kGold, Core::Fixed32::FromInt(gold));
    }
    // used of used + room population places taken.
    void Population(int32_t used, int32_t room) {
        // The housing slot holds the places still free, not the total: Population(5, 0) is a full
        // population, while Population(4, 1) leaves exactly one place.
        ECS::Players::SetResource(Me(), ECS::Players::Slots::kPopulation, Core::Fixed32::FromInt(used));
        ECS::Players::SetResource(Me(), ECS::Players::Slots::kHousing, Core::Fixed32::FromInt(room));
    }
    // Goes straight to the hotkey handler and returns whether the key was used. The filter for
    // repeated key events sits in ProcessEvent, so a test about repeats has to go through that
    // instead.
    bool Press(const SDL_Event& e) { return IM::HandleHotkey(e, *world, renderer); }

    // Hotkeys that jump move this camera. Tests that check several jumps assign a fresh renderer
    // in between, so that a camera left over from the last jump cannot pass for a new one.
    Rendering::Renderer renderer;
};

// ---------------------------------------------------------------------------------------------------
// Training: the price, the population and Shift's five.

constexpr int32_t kSkirmisher = 7;   // 25 food, 35 wood, one place
constexpr int32_t kArcheryRange = 87;

// A missing resource stops the whole order with one notice, food being named before wood. A full
// population only adds notice 3005 and the units are queued regardless, but the population is not
// mentioned when the price already failed.
TEST_F(GameCommands, TrainingChecksThePriceFoodFirstAndWarnsOfAFullPopulationButQueuesAllTheSame) {
    struct Case {
        const char* what;
        int64_t food, wood;
        int32_t used, room;
        int32_t count;
        int32_t trained;
        std::vector<int32_t> notices;
    };
    // The unit costs 25 food and 35 wood, so five need 125 and 175, which 500 of each covers. The
    // exact price is enough, while 34 wood is one short and queues nothing even with Shift. Five
    // units over a full population give one notice, not five.
    const Case cases[] = {
        {"one click", 500, 500, 3, 10, 1, 1, {}},
        {"with Shift", 500, 500, 3, 10, 5, 5, {}},
        {"with Shift and a full population", 500, 500, 5, 0, 5, 5, {3005}},
        {"the last free place", 500, 500, 4, 1, 1, 1, {}},
        {"the price exactly", 25, 35, 3, 10, 1, 1, {}},
        {"no wood", 500, 0, 3, 10, 1, 0, {3002}},
        {"one wood short, with Shift", 500, 34, 3, 10, 5, 0, {3002}},
        {"neither food nor wood", 0, 0, 3, 10, 1, 0, {3001}},
        {"no food and a full population", 0, 500, 5, 0, 5, 0, {3001}},
    };
    // Both buildings are selected and the panel picks one of them to command. The test asks which
    // one rather than assuming the first; the remaining one must then appear in the command's list
    // of further buildings.
    const ECS::Entity first = Building(kArcheryRange);
    const ECS::Entity second = Building(kArcheryRange);
    Building(kArcheryRange, true, 1, false);  // not selected: never a choice
    const ECS::Entity commanded = Rendering::UIRenderer::SelectedBuilding(*world);
    ASSERT_NE(commanded, ECS::kNull);
    const ECS::Entity other = commanded == first ? second : first;

    // The button is filled in by hand instead of being taken from a built panel, so this tests
    // RunCommand alone. It has to be marked lit, or nothing would be queued.
    Command train;
    train.kind = K::Unit;
    train.unit = kSkirmisher;
    train.lit = 1;
    // Stock, population and messages are set anew for each case, and Queued empties the queue, so
    // the cases do not depend on their order.
    for (const Case& c : cases) {
        Stock(c.food, c.wood, 0, 0);
        Population(c.used, c.room);
        Rendering::Messages::Reset();
        IM::RunCommand(*world, train, c.count);
        std::string want;
        // Shift's five arrive as five separate Train commands with the same content, not as one
        // command with a count.
        for (int32_t i = 0; i < c.trained; ++i) want += "Train " + IdText(commanded) + " u7 p1 [" + IdText(other) + "]\n";
        EXPECT_EQ(QueuedTexts(Queued()), want) << c.what;
        std::vector<std::string> notices;
        for (const int32_t n : c.notices) notices.push_back(Notice(n));
        EXPECT_EQ(Lines(), notices) << c.what;
        EXPECT_EQ(ECS::Players::Stock(Me(), Core::ResourceType::Food), c.food) << c.what << ": the world pays, not the panel";
    }
}

// Research is checked in the order wood, stone, gold, whatever order the technology lists its
// costs in. It takes no population place, so a full population gives no notice here.
TEST_F(GameCommands, ResearchChecksStoneBeforeGoldAndNeverTheHouses) {
    using Cost = Core::Rules::Cost;
    struct Case {
        const char* what;
        std::vector<Cost> costs;  // cost slots: food 0, wood 1, stone 2, gold 3
        int64_t wood, stone, gold;
        int32_t notice;           // -1: researched
    };
    // The fourth and fifth cases list gold first on purpose. With both resources short the notice
    // is still 3003 for stone and 3002 for wood, so the order of the checks decides and not the
    // order of the list.
    const Case cases[] = {
        {"paid for", {{.resource = 2, .amount = 100, .paid = 1}, {.resource = 3, .amount = 100, .paid = 1}}, 0, 100, 100, -1},
        {"stone short", {{.resource = 2, .amount = 100, .paid = 1}}, 0, 99, 500, 3003},
        {"gold short", {{.resource = 3, .amount = 100, .paid = 1}}, 0, 500, 0, 3004},
        {"stone and gold short", {{.resource = 3, .amount = 100, .paid = 1}, {.resource = 2, .amount = 100, .paid = 1}}, 0, 0, 0, 3003},
        {"wood and gold short", {{.resource = 3, .amount = 100, .paid = 1}, {.resource = 1, .amount = 10, .paid = 1}}, 0, 500, 0, 3002},
    };
    const ECS::Entity first = Building(103);
    const ECS::Entity second = Building(103);
    const ECS::Entity commanded = Rendering::UIRenderer::SelectedBuilding(*world);
    const ECS::Entity other = commanded == first ? second : first;
    // The loop below writes to entry 10 of the technology list, so the list must hold at least 11
    // entries; otherwise the test stops here instead of writing past the end.
    ASSERT_GT(Me().techs.size(), 10u);
    constexpr int32_t kTech = 10;
    Command research;
    research.kind = K::Research;
    research.tech = kTech;
    research.lit = 1;
    for (const Case& c : cases) {
        // Rewrites the costs of one technology in the player's own state. Clearing them first
        // removes the previous case's entries, and costCount says how many of them are valid. The
        // copy does not enlarge the destination, so a case must not list more costs than it has
        // places.
        ECS::Players::TechState& t = Me().techs[size_t(kTech)];
        t.costs = {};
        t.costCount = int32_t(c.costs.size());
        std::copy(c.costs.begin(), c.costs.end(), t.costs.begin());
        Stock(0, c.wood, c.stone, c.gold);
        Population(5, 0);  // full: research takes no place
        Rendering::Messages::Reset();
        // A count of 5, as Shift would give, still has to produce a single Research command:
        // unlike units, a technology is not ordered several times over.
        IM::RunCommand(*world, research, 5);
        if (c.notice < 0) {
            EXPECT_EQ(QueuedTexts(Queued()), "Research " + IdText(commanded) + " t10 p1 [" + IdText(other) + "]\n") << c.what;
            EXPECT_TRUE(Lines().empty()) << c.what;
        } else {
            EXPECT_EQ(QueuedTexts(Queued()), "") << c.what;
            EXPECT_EQ(Lines(), std::vector<std::string>{Notice(c.notice)}) << c.what;
        }
    }
}

// The stocks are ample, so the price cannot be what stops the research. The button is not lit, and
// instead of staying silent it names the buildings that are still required.
TEST_F(GameCommands, ANextAgeAheadOfItsRequirementsSaysWhatItNeeds) {
    Stock(5000, 5000, 5000, 5000);
    Building(109);
    Command feudal;
    feudal.kind = K::Research;
    feudal.tech = 101;
    feudal.lit = 0;
    Rendering::Messages::Reset();
    IM::RunCommand(*world, feudal, 1);
    EXPECT_EQ(QueuedTexts(Queued()), "");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Needs 2 of Mill, Lumber Camp and Mining Camp."});
}

// Two ways to get nothing: a button that is not lit, then a lit one without a building to carry it
// out. The messages are not reset in between, so the check at the end shows that both passed
// without a notice.
TEST_F(GameCommands, AButtonThatIsNotLitOrHasNoBuildingQueuesNothing) {
    Stock(500, 500, 500, 500);
    Population(0, 10);
    Command train;
    train.kind = K::Unit;
    train.unit = kSkirmisher;
    train.lit = 0;
    Building(kArcheryRange);
    IM::RunCommand(*world, train, 5);
    EXPECT_EQ(QueuedTexts(Queued()), "");

    // Lit, but the selection holds no building: a villager commands.
    world->registry.Get<C::Selectable>(Rendering::UIRenderer::SelectedBuilding(*world)).selected = 0;
    // The archery range has just been deselected, which leaves the villager as the whole
    // selection. SelectedBuilding then finds nothing to train at.
    Villager();
    train.lit = 1;
    IM::RunCommand(*world, train, 1);
    EXPECT_EQ(QueuedTexts(Queued()), "");
    EXPECT_TRUE(Lines().empty());
}

// With the build flag set, a unit button starts placement: the interface record remembers the
// building type and no command is queued yet. The population is full here, and the absence of a
// notice shows that it is not asked about.
TEST_F(GameCommands, ABuildButtonStartsPlacementWithoutAskingForHouses) {
    Stock(500, 500, 500, 500);
    Population(5, 0);
    Villager();
    Command house;
    house.kind = K::Unit;
    house.unit = 70;
    house.build = 1;
    house.lit = 1;
    IM::RunCommand(*world, house, 1);
    EXPECT_EQ(IM::Get().placing, 1);
    EXPECT_EQ(IM::Get().place_unit, 70);
    EXPECT_TRUE(Lines().empty()) << "a building takes no population place";
    EXPECT_EQ(QueuedTexts(Queued()), "");

    // Placement is refused like training when the wood is missing.
    IM::Get() = IM::Record{};
    // The interface record was just replaced by a fresh one. Without that, placing would still be
    // 1 from the first half and the refusal could not be seen.
    Stock(500, 0, 500, 500);
    IM::RunCommand(*world, house, 1);
    EXPECT_EQ(IM::Get().placing, 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{Notice(3002)});
}

// The count is clamped at both ends: -3 and 0 queue nothing and 1000000 queues five. Stock and
// free places are plentiful, so neither of them is what limits the number.
TEST_F(GameCommands, ACountOutsideOneToFiveNeverQueuesMoreThanFive) {
    Stock(5000, 5000, 0, 0);
    Population(0, 100);
    Building(kArcheryRange);
    Command train;
    train.kind = K::Unit;
    train.unit = kSkirmisher;
    train.lit = 1;
    for (const auto& [count, want] : {std::pair{-3, 0}, std::pair{0, 0}, std::pair{1000000, 5}}) {
        IM::RunCommand(*world, train, count);
        EXPECT_EQ(Queued().size(), size_t(want)) << "count " << count;
    }
}

// ---------------------------------------------------------------------------------------------------
// The other buttons.

TEST_F(GameCommands, EachButtonKindGivesItsCommandForTheOwnSelection) {
    const ECS::Entity a = Fighter(74);
    const ECS::Entity b = Fighter(74);
    Unit(74, 2, true);  // another player's, selected: never named
    std::vector<ECS::Entity> own;  // in the order the selection is walked
    // Commands come out in the order in which the registry view visits the units, which need not
    // be the order of creation. The expected texts are therefore built from the same walk.
    world->registry.View<C::Selectable>().Each([&](ECS::Entity e, const C::Selectable&) {
        if (e == a || e == b) own.push_back(e);
    });
    const std::string pair = "[" + IdText(own[0]) + " " + IdText(own[1]) + "]";
    struct Case {
        K kind;
        int32_t value;
        std::string want;
    };
    // Stance, Stop, GateLock and Delete give one command per unit, while Formation, Disband and
    // Pack give one command naming both. The formation button's value is not passed on as it is:
    // value 6 arrives as formation 2.
    const Case cases[] = {
        {K::Stance, 2, "Stance " + IdText(own[0]) + " s2 p1\nStance " + IdText(own[1]) + " s2 p1\n"},
        {K::Stop, -1, "Stop " + IdText(own[0]) + " p1\nStop " + IdText(own[1]) + " p1\n"},
        {K::Formation, 6, "Form " + pair + " f2 p1\n"},
        {K::Disband, -1, "Disband " + pair + " p1\n"},
        {K::Pack, 1, "Pack " + pair + " 1 p1\n"},
        {K::Pack, 0, "Pack " + pair + " 0 p1\n"},
        {K::GateLock, 1, "Gate " + IdText(own[0]) + " 1 p1\nGate " + IdText(own[1]) + " 1 p1\n"},
        {K::Delete, -1, "Delete " + IdText(own[0]) + " p1\nDelete " + IdText(own[1]) + " p1\n"},
        // They need a selected building.
        {K::Ungarrison, -1, ""}, {K::TownBell, -1, ""}, {K::Sell, 0, ""}, {K::Buy, 0, ""},
        {K::Treason, -1, ""}, {K::BackToWork, -1, ""}, {K::ClearGatherPoint, -1, ""}, {K::Research, -1, ""},
        {K::Label, -1, ""}, {K::Page, -1, ""},
    };
    // The same two units are tried with each kind, so the result depends on the button and the
    // selection alone. The kinds that need a building must stay silent even though the button is
    // lit.
    for (const Case& c : cases) {
        Command cmd;
        cmd.kind = c.kind;
        cmd.value = c.value;
        cmd.lit = 1;
        IM::RunCommand(*world, cmd, 1);
        EXPECT_EQ(QueuedTexts(Queued()), c.want) << "kind " << int(c.kind);
    }
}

// The counterpart for a selected building: each command names it by its id. It stands at a
// fractional position so that the rally point's coordinates can be checked exactly, as raw
// fixed-point numbers.
TEST_F(GameCommands, BuildingButtonsNameTheSelectedBuilding) {
    Stock(500, 500, 500, 500);
    const ECS::Entity market = Building(84);
    Place(market, 10.5, 20.25);
    const std::string m = IdText(market);
    struct Case {
        K kind;
        int32_t value;
        std::string want;
    };
    // For Sell and Buy the value is the resource, so Sell with 2 gives r2 and buy0, and a count of
    // 1 gives one batch. Clearing the gather point is sent as a rally order onto the building
    // itself, at its own position.
    const Case cases[] = {
        {K::Ungarrison, -1, "Ungarrison " + m + " p1\n"},
        {K::TownBell, 1, "Bell " + m + " p1\n"},
        {K::Sell, 2, "Market " + m + " r2 x1 buy0 p1\n"},
        {K::Buy, 1, "Market " + m + " r1 x1 buy1 p1\n"},
        {K::Treason, -1, "Treason " + m + " p1\n"},
        {K::BackToWork, -1, "BackToWork " + m + " p1\n"},
        {K::ClearGatherPoint, -1,
         "Rally " + m + " " + std::to_string(Core::FromDecimal(10.5).raw) + "," +
             std::to_string(Core::FromDecimal(20.25).raw) + " -> " + m + " p1\n"},
        {K::Delete, -1, "Delete " + m + " p1\n"},
    };
    for (const Case& c : cases) {
        Command cmd;
        cmd.kind = c.kind;
        cmd.value = c.value;
        // Armed again in each pass because the ClearGatherPoint case disarms it. The check after
        // the loop reads what the Delete case, the last one, left behind.
        IM::Get().pending = IM::PendingOrder::GatherPoint;
        IM::RunCommand(*world, cmd, 1);
        EXPECT_EQ(QueuedTexts(Queued()), c.want) << "kind " << int(c.kind);
    }
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::GatherPoint) << "only clearing the gather point disarms";
    Command clear;
    clear.kind = K::ClearGatherPoint;
    IM::RunCommand(*world, clear, 1);
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::None);
}

// These buttons only note which order the next click should give, so nothing is queued. Cancel
// ends placement, a started wall and an armed order alike.
TEST_F(GameCommands, ArmingButtonsArmTheirOrderAndCancelEndsPlacement) {
    Fighter(74);
    const std::pair<K, IM::PendingOrder> arms[] = {
        {K::Patrol, IM::PendingOrder::Patrol},   {K::Guard, IM::PendingOrder::Guard},
        {K::Follow, IM::PendingOrder::Follow},   {K::Garrison, IM::PendingOrder::Garrison},
        {K::Repair, IM::PendingOrder::Repair},   {K::Convert, IM::PendingOrder::Convert},
        {K::Heal, IM::PendingOrder::Heal},       {K::Unload, IM::PendingOrder::Unload},
        {K::GatherPoint, IM::PendingOrder::GatherPoint},
    };
    // Nothing is reset between the kinds, so this also shows that arming one order replaces the
    // one armed before it.
    for (const auto& [kind, order] : arms) {
        Command cmd;
        cmd.kind = kind;
        IM::RunCommand(*world, cmd, 1);
        EXPECT_EQ(IM::Get().pending, order) << "kind " << int(kind);
    }
    EXPECT_EQ(QueuedTexts(Queued()), "");

    // The gather point order is still armed from the loop's last pass, so the single Cancel below
    // has a placement, a started wall and a pending order to clear.
    IM::Get().placing = 1;
    IM::Get().wall_started = 1;
    Command cancel;
    cancel.kind = K::Cancel;
    IM::RunCommand(*world, cancel, 1);
    EXPECT_EQ(IM::Get().placing, 0);
    EXPECT_EQ(IM::Get().wall_started, 0);
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::None);

    Command page;
    page.kind = K::Page;
    page.page = 10;
    IM::RunCommand(*world, page, 1);
    EXPECT_EQ(Rendering::HudState().command_page, 10);
}

// ---------------------------------------------------------------------------------------------------
// Control groups.

TEST_F(GameCommands, CtrlDigitGroupsOnlyOwnUnitsAndTakesTheDigitFromEveryoneElse) {
    // One unit starts in group 3 and one in group 5, neither selected. They show the two sides of
    // regrouping: the digit is taken from its old members, and other groups are left alone.
    const ECS::Entity mine = Fighter(74, 0, false);
    const ECS::Entity kept = Fighter(74, 0, false);
    const ECS::Entity enemy = Unit(74, 2, true);
    Sel(mine).group = 3;
    Sel(kept).group = 5;

    // Only another player's unit is selected: no group changes.
    EXPECT_TRUE(Press(Key(SDLK_3, KMOD_LCTRL)));
    // The key counted as used, yet the old group survives: with no own unit selected there is
    // nothing to put in its place, and group 3 is not emptied.
    EXPECT_EQ(Sel(mine).group, 3);
    EXPECT_EQ(Sel(kept).group, 5);
    EXPECT_EQ(Sel(enemy).group, 0);

    // Own units selected: they become group 3, the old member and the enemy lose it or never get it.
    const ECS::Entity a = Fighter(74);
    const ECS::Entity b = Fighter(74);
    // This unit comes from group 5. A unit holds a single group number, so joining group 3 takes
    // it out of 5, while the other member of 5 stays.
    Sel(b).group = 5;
    EXPECT_TRUE(Press(Key(SDLK_3, KMOD_RCTRL)));
    EXPECT_EQ(Sel(a).group, 3);
    EXPECT_EQ(Sel(b).group, 3);
    EXPECT_EQ(Sel(mine).group, 0);
    EXPECT_EQ(Sel(kept).group, 5);
    EXPECT_EQ(Sel(enemy).group, 0);
    EXPECT_EQ(QueuedTexts(Queued()), "") << "groups are the interface's, never a command";

    // With Alt held a digit is no group key.
    Press(Key(SDLK_4, KMOD_LCTRL | KMOD_LALT));
    EXPECT_EQ(Sel(a).group, 3);
}

TEST_F(GameCommands, ADigitPressedTwiceWithin500MsCentresOnTheGroup) {
    const ECS::Entity a = Fighter(74, 0, false);
    const ECS::Entity b = Fighter(74, 0, false);
    const ECS::Entity other = Fighter(74, 0, true);
    Place(a, 10, 20);
    Place(b, 14, 30);
    Sel(a).group = 3;
    Sel(b).group = 3;
    const Rendering::Renderer untouched;
    // The group's middle is the average of its members' positions: (10 + 14) / 2 = 12 and (20 +
    // 30) / 2 = 25.
    const Rendering::Renderer centred = LookedAt(12, 25);

    struct Case {
        uint32_t gap;
        bool centres;
    };
    // The limit itself is outside: a gap of 499 ms still centres and 500 ms does not. Clearing
    // last_group and advancing the clock by 10 seconds after each case keep the first press of one
    // case from pairing with the last press of the one before.
    for (const Case& c : {Case{499, true}, Case{500, false}, Case{0, true}, Case{5000, false}}) {
        renderer = untouched;
        IM::Get().last_group = 0;
        Sel(other).selected = 1;
        EXPECT_TRUE(Press(Key(SDLK_3)));
        ExpectCamera(renderer, untouched, "the first press only selects");
        EXPECT_EQ(Selected(), (std::vector<ECS::Entity>{a, b}));
        HAL::Clock::Advance(c.gap);
        EXPECT_TRUE(Press(Key(SDLK_3)));
        ExpectCamera(renderer, c.centres ? centred : untouched, "gap " + std::to_string(c.gap));
        EXPECT_EQ(Selected(), (std::vector<ECS::Entity>{a, b}));
        HAL::Clock::Advance(10000);
    }

    // Another digit in between is no double press.
    renderer = untouched;
    // The clock does not move between these presses, so time alone would allow a double press.
    // Group 4 has no members, and pressing it still counts as another digit.
    Press(Key(SDLK_3));
    Press(Key(SDLK_4));
    Press(Key(SDLK_3));
    ExpectCamera(renderer, untouched, "3 4 3");

    // Shift adds the group to the selection.
    Sel(a).selected = Sel(b).selected = 0;
    Sel(other).selected = 1;
    HAL::Clock::Advance(10000);
    Press(Key(SDLK_3, KMOD_LSHIFT));
    EXPECT_EQ(Selected(), (std::vector<ECS::Entity>{a, b, other}));
}

// The group number is stored on the unit, so it disappears with the unit. What matters is that a
// new unit which reuses the dead one's index does not inherit the group.
TEST_F(GameCommands, AGroupWhoseMembersDiedLeavesTheSelectionAsItWas) {
    const ECS::Entity a = Fighter(74, 0, false);
    const ECS::Entity b = Fighter(74, 0, false);
    const ECS::Entity chosen = Fighter(74, 0, true);
    Place(a, 3, 3);
    Place(b, 9, 9);
    Sel(a).group = Sel(b).group = 7;
    world->registry.Destroy(a);
    // The index comes back as a new unit, which is in no group.
    const ECS::Entity reborn = Fighter(74, 0, false);
    // Without a reused index the case would prove nothing, so the test stops here if the registry
    // hands out a different one.
    ASSERT_EQ(ECS::IndexOf(reborn), ECS::IndexOf(a));

    const Rendering::Renderer untouched;
    EXPECT_TRUE(Press(Key(SDLK_7)));
    EXPECT_TRUE(Press(Key(SDLK_7)));
    // Only the survivor is selected, and the second press centres on (9, 9). If the dead member
    // still counted, the middle would lie at (6, 6).
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{b});
    ExpectCamera(renderer, LookedAt(9, 9), "the one member left");

    world->registry.Destroy(b);
    Sel(chosen).selected = 1;
    renderer = untouched;
    // 100 ms after the last press of the same digit this is a double press, so the key would
    // centre if the group had a member. With none, selection and camera both stay as they are.
    HAL::Clock::Advance(100);
    EXPECT_TRUE(Press(Key(SDLK_7))) << "an empty group still uses the key";
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{chosen});
    ExpectCamera(renderer, untouched, "no member to centre on");

    // A member taken over by another player answers no more.
    const ECS::Entity lost = Fighter(74, 0, false);
    // The unit keeps its group number when its owner changes, so recalling a group has to check
    // the owner as well as the number.
    Sel(lost).group = 8;
    world->registry.Get<C::Owner>(lost).player = 2;
    Press(Key(SDLK_8));
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{chosen});
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

// ---------------------------------------------------------------------------------------------------
// Idle units and buildings.

TEST_F(GameCommands, TheIdleVillagerKeyVisitsEveryIdleVillagerOnceInEntityOrderThenAgain) {
    ECS::Registry& r = world->registry;
    // Entity order is the raw value, version bits included: a reused index one version up comes after
    // every fresh one, and a version above 0x7FF puts the value above 2^31.
    const ECS::Entity early = Villager();
    const ECS::Entity middle = Villager();
    const ECS::Entity stopped = Villager();  // a path walked to its end is no walk
    // A path whose next index equals its number of waypoints is finished: one waypoint and next 1
    // leave nothing to walk, so that villager counts as idle. The same path with next 0, given to
    // another villager below, still has its waypoint ahead.
    C::Path path;
    path.waypoints = {C::Vector2D{}};
    path.next = 1;
    r.Emplace<C::Path>(stopped, path);
    const ECS::Entity busy = Villager();
    r.Get<C::Worker>(busy).state = 2;
    const ECS::Entity walking = Villager();
    path.next = 0;
    r.Emplace<C::Path>(walking, path);
    const ECS::Entity enemy = Unit(83, 2, false);
    r.Emplace<C::Worker>(enemy);
    r.Destroy(early);
    const ECS::Entity reused = Villager();  // early's index, one version up
    // Created with a chosen version to get a raw value above 2^31. A signed 32-bit comparison
    // would see it as negative and visit it first instead of last. The index lies 50 past the last
    // one used, clear of the others.
    const ECS::Entity high = r.Create(ECS::MakeEntity(ECS::IndexOf(enemy) + 50, 0x900));
    ASSERT_NE(high, ECS::kNull);
    // An entity created directly has no components, so it is given by hand what makes it a
    // selectable idle villager of player 1.
    r.Emplace<C::Identity>(high, 83);
    r.Emplace<C::Owner>(high, uint8_t(1));
    r.Emplace<C::Selectable>(high, C::Selectable{.selected = 0, .priority = 1, .holdsGround = 0, .group = 0});
    r.Emplace<C::Transform>(high);
    r.Emplace<C::Worker>(high);

    const std::vector<ECS::Entity> order = {middle, stopped, reused, high};
    // Each villager gets a point of its own, (5, 7), (6, 9), (7, 11) and (8, 13), so the camera
    // tells which one was visited.
    for (size_t i = 0; i < order.size(); ++i) Place(order[i], 5 + double(i), 7 + 2 * double(i));
    ASSERT_EQ(ECS::IndexOf(reused), ECS::IndexOf(early));
    ASSERT_LT(ECS::RawOf(stopped), ECS::RawOf(reused));
    ASSERT_GT(ECS::RawOf(high), 0x80000000u);

    const SDL_Event key = HotkeyPress(1, 23);
    // Eight presses for four villagers. The second round starts by wrapping from the largest raw
    // value back to the smallest.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_TRUE(Press(key));
            EXPECT_EQ(Selected(), std::vector<ECS::Entity>{order[i]}) << "round " << round << " step " << i;
            ExpectCamera(renderer, LookedAt(float(5 + i), float(7 + 2 * i)), "step " + std::to_string(i));
        }

    // The remembered villager died: the cycle starts over from the smallest.
    EXPECT_EQ(IM::Get().last_idle_villager, order.back());
    // Going on from the dead villager's raw value would lead to the high one. Expecting the first
    // villager in the order instead shows that a remembered entity that no longer exists is
    // dropped.
    IM::Get().last_idle_villager = reused;
    r.Destroy(reused);
    IM::NextIdleVillager(*world, renderer);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{middle});
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

// With no candidate the jump must leave the selection, the camera and the remembered villager
// untouched, rather than clear the selection first and then find nothing.
TEST_F(GameCommands, NoIdleVillagerChangesNothing) {
    const ECS::Entity busy = Villager();
    world->registry.Get<C::Worker>(busy).state = 4;
    const ECS::Entity soldier = Fighter(74);
    const Rendering::Renderer untouched;
    IM::NextIdleVillager(*world, renderer);
    EXPECT_EQ(Selected(), (std::vector<ECS::Entity>{busy, soldier}));
    ExpectCamera(renderer, untouched, "no candidate");
    EXPECT_EQ(IM::Get().last_idle_villager, ECS::kNull);
}

// Each unit between the two idle ones fails for one reason of its own. The cycle must pass over
// all of them to reach the second, and the third press wraps to the first.
TEST_F(GameCommands, TheIdleSoldierKeySkipsWorkersBuildingsDutiesFightsAndWalks) {
    ECS::Registry& r = world->registry;
    const ECS::Entity idle1 = Fighter(74, 0, false);
    const ECS::Entity fighting = Fighter(74, 0, false);
    r.Get<C::Combat>(fighting).state = 1;
    const ECS::Entity aiming = Fighter(74, 0, false);
    // Only the target is set and the combat state is left alone: having a target is enough to
    // count as busy.
    r.Get<C::Combat>(aiming).target = idle1;
    const ECS::Entity guarding = Fighter(74, 0, false);
    r.Emplace<C::Duty>(guarding, C::Duty{});
    const ECS::Entity worker = Fighter(83, 0, false);
    r.Emplace<C::Worker>(worker);
    const ECS::Entity tower = Building(79, true, 1, false);
    // The tower is given a combat component so that it is skipped for being a building and not
    // merely for having nothing to fight with.
    r.Emplace<C::Combat>(tower);
    const ECS::Entity walking = Fighter(74, 0, false);
    C::Path path;
    path.waypoints = {C::Vector2D{}, C::Vector2D{}};
    r.Emplace<C::Path>(walking, path);
    const ECS::Entity idle2 = Fighter(74, 0, false);

    const SDL_Event key = HotkeyPress(1, 46);
    for (const ECS::Entity want : {idle1, idle2, idle1}) {
        EXPECT_TRUE(Press(key));
        EXPECT_EQ(Selected(), std::vector<ECS::Entity>{want});
    }
}

// With a single town centre each press selects it again and moves the camera again, which the
// fresh renderer before each press makes visible. With several, the key goes on from the one
// visited last.
TEST_F(GameCommands, TheTownCenterKeySelectsTheOneOrVisitsTheThreeInTurn) {
    ECS::Registry& r = world->registry;
    const ECS::Entity first = Building(109, true, 1, false);
    Place(first, 20, 20);
    Building(109, true, 2, false);  // another player's
    Building(12, true, 1, false);   // no town centre
    const SDL_Event key = HotkeyPress(1, 28);
    for (int i = 0; i < 3; ++i) {
        renderer = Rendering::Renderer{};
        EXPECT_TRUE(Press(key));
        EXPECT_EQ(Selected(), std::vector<ECS::Entity>{first}) << "press " << i;
        ExpectCamera(renderer, LookedAt(20, 20), "press " + std::to_string(i));
    }

    // Two more; unit 621 carries the same card name.
    const ECS::Entity second = Building(621, true, 1, false);
    const ECS::Entity third = Building(109, false, 1, false);  // a foundation is a town centre too
    Place(second, 30, 30);
    Place(third, 40, 40);
    // The presses above left the first town centre as the last one visited, so the turn starts
    // with the second and wraps after the third.
    const std::vector<ECS::Entity> turn = {second, third, first, second};
    for (const ECS::Entity want : turn) {
        EXPECT_TRUE(Press(key));
        EXPECT_EQ(Selected(), std::vector<ECS::Entity>{want});
        const C::Vector2D at = r.Get<C::Transform>(want).position;
        ExpectCamera(renderer, LookedAt(float(at.x.ToDouble()), float(at.y.ToDouble())), "town centre");
    }
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

TEST_F(GameCommands, TheQueueOverviewJumpsToBuildingsMakingTheEntry) {
    ECS::Registry& r = world->registry;
    // Makes a finished, unselected building of player 1 with the given queue. The first unit
    // listed is at the front, and the waiting flag marks a queue whose front item is held up.
    const auto queued = [&](std::vector<int32_t> units, uint8_t waiting) {
        const ECS::Entity b = Building(12, true, 1, false);
        C::ProductionQueue q;
        for (const int32_t u : units) q.items[size_t(q.count++)] = C::QueueItem{.id = u, .tech = 0};
        q.waiting = waiting;
        r.Emplace<C::ProductionQueue>(b, q);
        return b;
    };
    // All three queues contain unit 74, but only this one is making it now. Its second 74 does not
    // make it a stop for the waiting entry: that visits just the queues where 74 is not in
    // production.
    const ECS::Entity leads = queued({74, 74, 93}, 0);
    const ECS::Entity behind = queued({93, 74}, 0);
    const ECS::Entity held = queued({74}, 1);  // waiting for houses: nothing leads
    Rendering::UIRenderer::QueueEntry now;
    now.id = 74;
    now.waiting = 0;
    Rendering::UIRenderer::QueueEntry later = now;
    later.waiting = 1;

    IM::GoToQueued(*world, renderer, now);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{leads});
    IM::GoToQueued(*world, renderer, now);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{leads}) << "the only one making it now";

    std::vector<ECS::Entity> waiting = {behind, held};
    // The jumps go by raw entity value, so the expected order is sorted the same way instead of
    // relying on the order of creation.
    std::sort(waiting.begin(), waiting.end(), [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    for (const ECS::Entity want : {waiting[0], waiting[1], waiting[0]}) {
        IM::GoToQueued(*world, renderer, later);
        EXPECT_EQ(Selected(), std::vector<ECS::Entity>{want});
    }

    // A research entry never matches a unit of the same number.
    Rendering::UIRenderer::QueueEntry research = now;
    // The id is still 74 and only the kind differs. No queue holds a technology of that number, so
    // the selection stays where the last jump left it.
    research.kind = 1;
    IM::GoToQueued(*world, renderer, research);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{waiting[0]});
}

// ---------------------------------------------------------------------------------------------------
// The keyboard.

TEST_F(GameCommands, TheDeleteKeyDeletesASelectedBuildingThoughItsPanelHasNoDeleteButton) {
    const ECS::Entity barracks = Building(12);
    // Establishes the premise first: the panel built for this building offers no Delete button, so
    // the command below can only come from the key itself.
    for (const Command& c : Build()) EXPECT_NE(c.kind, K::Delete);
    EXPECT_TRUE(Press(HotkeyPress(0, 12)));
    EXPECT_EQ(QueuedTexts(Queued()), "Delete " + IdText(barracks) + " p1\n");

    // For villagers it is their panel's Delete button: every selected own unit.
    Sel(barracks).selected = 0;
    const ECS::Entity v1 = Villager();
    const ECS::Entity v2 = Villager();
    Unit(83, 2, true);
    // The enemy villager is selected too but is left out of the expected text. The text is
    // gathered by the same view walk that decides the order of the commands.
    std::string want;
    world->registry.View<C::Selectable>().Each([&](ECS::Entity e, const C::Selectable&) {
        if (e == v1 || e == v2) want += "Delete " + IdText(e) + " p1\n";
    });
    EXPECT_TRUE(Press(HotkeyPress(0, 12)));
    EXPECT_EQ(QueuedTexts(Queued()), want);

    // Nothing selected: the key is not used.
    Sel(v1).selected = Sel(v2).selected = 0;
    EXPECT_FALSE(Press(HotkeyPress(0, 12)));
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

TEST_F(GameCommands, APanelHotkeyRunsItsButtonWithShiftForFive) {
    Stock(500, 500, 500, 500);
    Population(0, 50);
    const ECS::Entity centre = Building(109);
    // The panel is kept in a variable because the pointer found below refers to one of its
    // elements and must not outlive it.
    const std::vector<Command> panel = Build();
    const Command* villager = nullptr;
    for (const Command& c : panel)
        if (c.kind == K::Unit && c.unit == 83) villager = &c;
    ASSERT_NE(villager, nullptr);
    ASSERT_GE(villager->hotkey_item, 0);
    // Group and item come from the button itself, which ties the key to the panel: the press has
    // to find and run this very button.
    SDL_Event key = HotkeyPress(villager->hotkey_group, villager->hotkey_item);
    EXPECT_TRUE(Press(key));
    EXPECT_EQ(QueuedTexts(Queued()), "Train " + IdText(centre) + " u83 p1 []\n");
    // Shift is added on top of the binding's own modifiers. It must not stop the key from matching
    // its button; it only raises the count to five.
    key.key.keysym.mod |= KMOD_LSHIFT;
    EXPECT_TRUE(Press(key));
    EXPECT_EQ(Queued().size(), 5u);

    // Without food the hotkey says so, as the button does.
    Stock(0, 500, 500, 500);
    key.key.keysym.mod = KMOD_NONE;
    EXPECT_TRUE(Press(HotkeyPress(villager->hotkey_group, villager->hotkey_item)));
    EXPECT_EQ(QueuedTexts(Queued()), "");
    EXPECT_EQ(Lines(), std::vector<std::string>{Notice(3001)});
}

TEST_F(GameCommands, KeyPressesReachTheHotkeysThroughTheEventPassButTheirRepeatsDoNot) {
    const ECS::Entity a = Villager();
    const ECS::Entity b = Villager();
    // Both villagers are deselected and idle. The second one is needed so that a repeat that
    // wrongly got through would show, by moving the selection on.
    Sel(a).selected = Sel(b).selected = 0;
    SDL_Event idle = HotkeyPress(1, 23);
    IM::ProcessEvent(idle, *world, renderer);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{a});
    idle.key.repeat = 1;
    IM::ProcessEvent(idle, *world, renderer);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{a}) << "a held key jumps once";
    idle.key.repeat = 0;
    IM::ProcessEvent(idle, *world, renderer);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{b});

    // The same path for control groups: Ctrl+2 groups the villager selected by the last jump, and
    // the plain digit brings it back after it was deselected.
    IM::ProcessEvent(Key(SDLK_2, KMOD_LCTRL), *world, renderer);
    Sel(b).selected = 0;
    IM::ProcessEvent(Key(SDLK_2), *world, renderer);
    EXPECT_EQ(Selected(), std::vector<ECS::Entity>{b});
    EXPECT_EQ(Sel(b).group, 2);
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

TEST_F(GameCommands, GameHotkeysToggleTheirFlagsAndOtherKeysAreNotUsed) {
    Rendering::HudStateRecord& hud = Rendering::HudState();
    struct Case {
        int32_t item;
        std::function<bool()> holds;
    };
    // The rows run in order and build on each other: item 33 first shows the scores and then hides
    // them, and items 52, 53 and 54 set the minimap to modes 1, 2 and 0. The conditions are
    // functions so that they are read after the press, not when the table is made.
    const Case cases[] = {
        {33, [&] { return hud.show_scores == 1; }},
        {33, [&] { return hud.show_scores == 0; }},
        {45, [&] { return hud.show_clock == 1; }},
        {52, [&] { return hud.minimap_mode == 1; }},
        {53, [&] { return hud.minimap_mode == 2; }},
        {54, [&] { return hud.minimap_mode == 0; }},
        {48, [&] { return IM::Get().pending == IM::PendingOrder::Flare; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Press(HotkeyPress(1, c.item))) << "item " << c.item;
        EXPECT_TRUE(c.holds()) << "item " << c.item;
    }
    EXPECT_FALSE(IM::GameCommand(20, *world, renderer)) << "not one of the game items here";
    EXPECT_FALSE(IM::GameCommand(-1, *world, renderer));
    EXPECT_FALSE(Press(Key(SDLK_q)));
    SDL_Event up = Key(SDLK_3);
    // Only the outer event type is changed, so that is what the handler has to look at. The digit
    // 3 would otherwise be taken as a group key.
    up.type = SDL_KEYUP;
    EXPECT_FALSE(Press(up)) << "only a key going down is a hotkey";
    EXPECT_EQ(QueuedTexts(Queued()), "");
}

TEST_F(GameCommands, TheSelectionKeyCentresOnTheSelectionsMiddle) {
    const ECS::Entity a = Fighter(74);
    const ECS::Entity b = Fighter(74);
    // The middle of (2, 4) and (6, 10) is (4, 7). With nothing selected the key still counts as
    // used, but there is no point to move to.
    Place(a, 2, 4);
    Place(b, 6, 10);
    EXPECT_TRUE(Press(HotkeyPress(1, 27)));
    ExpectCamera(renderer, LookedAt(4, 7), "two selected");
    Sel(a).selected = Sel(b).selected = 0;
    const Rendering::Renderer untouched;
    renderer = untouched;
    EXPECT_TRUE(Press(HotkeyPress(1, 27)));
    ExpectCamera(renderer, untouched, "nothing selected");
}

TEST_F(GameCommands, TheAlertKeyWalksFromTheNewestAlertToOlderOnes) {
    Rendering::Alerts::State& ring = Rendering::Alerts::Ring();
    // Raises three alerts at x = 10, 20 and 30, which makes index 2 the latest. No entity is
    // attached to them, so the positions alone tell them apart.
    for (int i = 0; i < 3; ++i) Rendering::Alerts::Raise(ECS::kNull, {Core::Fixed32::FromInt(10 * (i + 1)), Core::Fixed32::FromInt(5)});
    ASSERT_EQ(ring.latest, 2);
    // Puts the cursor on the newest alert. The key then shows x = 30, 20 and 10 and wraps back to
    // 30 after the oldest.
    ring.cursor = ring.latest;
    const SDL_Event key = HotkeyPress(1, 25);
    for (const int want : {30, 20, 10, 30}) {
        EXPECT_TRUE(Press(key));
        ExpectCamera(renderer, LookedAt(float(want), 5), "alert at " + std::to_string(want));
    }

    // An empty ring moves nothing.
    Rendering::Alerts::Reset();
    const Rendering::Renderer untouched;
    renderer = untouched;
    EXPECT_TRUE(Press(key));
    ExpectCamera(renderer, untouched, "no alert");
}

} // namespace
