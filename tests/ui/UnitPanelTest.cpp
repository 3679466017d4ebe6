// The unit panel and the selection cards on a started world of the match rules: which selection gives
// cards and where they lie, the panel's rows for units, villagers, resources, corpses and animals, the
// owner lines, player names, and the value routines the help texts share.
#include "ui/UnitPanel.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Packing.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "tests/SdlWindow.h"
#include "tests/sim/match/MatchFixture.h"
#include "tests/ui/MatchWorld.h"
#include "ui/InterfaceLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace {

using namespace Rendering;
using namespace Rendering::UIRenderer;
namespace C = ECS::Components;

// The sword's id sorts below the archer's, which the card order test relies on. SetUp gives a card
// to each of these ids except kNoCard, which it erases, so an entity can have an identity with no
// card behind it.
constexpr int32_t kPanelSword = 0, kPanelArcher = 2, kPanelVillager = 83, kMine = 66, kAnimal = 900, kNoCard = 901;

// Runs each test as local player 1 with five known cards. The cards, the text table and the local
// player are global state, so SetUp copies the first two before changing anything and TearDown
// puts them back; without that, one test's edits would reach the next.
class Panel : public MatchTest::World {
protected:
    void SetUp() override {
        MatchTest::World::SetUp();
        saved_cards = Core::ConfigManager::Get().unit_interfaces;
        saved_texts = Core::Strings::Texts();
        ResetInterfaceState();
        Core::g_local = 1;
        // The sword's card attack of 1 differs on purpose from the 6 its rules give, so a test can
        // tell which of the two a row was read from.
        for (const auto& [id, name, attack, melee, pierce] :
             {std::tuple{kPanelSword, "Sword", 1, 1, 1}, std::tuple{kPanelArcher, "Archer", 1, 0, 0},
              std::tuple{kPanelVillager, "Villager", 3, 0, 0}, std::tuple{kMine, "Gold mine", 0, 0, 0},
              std::tuple{kAnimal, "Boar", 5, 0, 1}}) {
            Core::ConfigManager::UnitInterface card;
            card.name = name;
            card.attack = attack;
            card.melee_armour = melee;
            card.pierce_armour = pierce;
            Core::ConfigManager::Get().unit_interfaces[id] = card;
        }
        // Makes sure the id has no card even if one was already in the global map; erasing an
        // absent key does nothing.
        Core::ConfigManager::Get().unit_interfaces.erase(kNoCard);
        Start();
    }
    void TearDown() override {
        // Assigning the whole map also drops ids a test added, which restoring single entries
        // would miss.
        Core::ConfigManager::Get().unit_interfaces = saved_cards;
        Core::Strings::Texts() = saved_texts;
        ResetInterfaceState();
        Core::ResetLocalPlayer();
    }

    // A selectable thing at a tile; selected when asked; with an owner unless -1.
    ECS::Entity Make(int32_t unit, int32_t owner, bool selected = true, bool health = true) {
        const ECS::Entity e = r.Create();
        r.Emplace<C::Identity>(e, unit);
        // An owner of -1 leaves the component out altogether, which is a different state from
        // being owned by player 0.
        if (owner >= 0) r.Emplace<C::Owner>(e, uint8_t(owner));
        r.Emplace<C::Transform>(e);
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = uint8_t(selected ? 1 : 0), .priority = 1, .holdsGround = 0, .group = 0});
        // The tests read 25 of 40 back as "25/40". Mines and corpses are made without Health.
        if (health) r.Emplace<C::Health>(e, C::Health{25, 40, {}});
        return e;
    }
    // Fills the fixture's array and returns how many cards were made. Entries past that count keep
    // what an earlier call left in them, so only read below it.
    int32_t Cards(int32_t w = 800) { return BuildSelectionCards(*sim, w, cards.data(), kMaxSelectionCards); }
    // The view is built anew on each call, so a test that changes an entity must call this again.
    // The width matches the default of Cards(), so both describe the same layout.
    PanelView View() { return DescribePanel(*sim, 800); }
    // Gives the first row with the icon, or null when there is none, which lets a test check that
    // a row is absent. The pointer points into v.rows, so it must not outlive the view or be kept
    // across an assignment to it.
    static const PanelRow* Row(const PanelView& v, int32_t icon) {
        for (const PanelRow& row : v.rows)
            if (row.icon == icon) return &row;
        return nullptr;
    }

    std::unordered_map<int32_t, Core::ConfigManager::UnitInterface> saved_cards;
    Core::Strings::Table saved_texts;
    std::array<SelectionCard, kMaxSelectionCards> cards{};
};

// Three entities exist, but only the archer is both selected and owned by player 1. That single
// match gives no cards and leaves the panel to describe it.
TEST_F(Panel, OneOwnUnitGivesThePanelTwoGiveCardsOthersUnitsDoNotCount) {
    const ECS::Entity mine = Make(kPanelArcher, 1);
    Make(kPanelSword, 2);
    Make(kPanelSword, 1, false);
    EXPECT_EQ(Cards(), 0);
    const PanelView v = View();
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.entity, mine);
    // Made after the archer, so its place in front cannot come from the order of creation.
    const ECS::Entity second = Make(kPanelSword, 1);
    ASSERT_EQ(Cards(), 2);
    // Sorted by unit id: the sword first.
    EXPECT_EQ(cards[0].entity, ECS::RawOf(second));
    EXPECT_EQ(cards[1].entity, ECS::RawOf(mine));
    const HudLayout layout = LayoutFor(800);
    EXPECT_EQ(cards[0].x, layout[Core::Hud::kUnitAreaX]);
    EXPECT_EQ(cards[0].y, layout[Core::Hud::kUnitAreaY]);
    // The step equals the card's width of 40, so two cards stand edge to edge without overlap.
    EXPECT_EQ(cards[1].x, cards[0].x + 40);
    EXPECT_EQ(cards[1].w, 40);
    EXPECT_EQ(cards[1].h, 40);
}

// Eleven columns in three rows hold 33 cards, enough for 31. At a pitch of 24 the last column ends
// at 10 x 24 + 40 = 280 and fits the 285 px; a pitch of 25 would end at 290 and not fit.
TEST_F(Panel, ThirtyOneCardsOverlapInThreeRowsAndNoMoreThanSixtyAreMade) {
    std::vector<ECS::Entity> made;
    for (int i = 0; i < 31; ++i) made.push_back(Make(i % 2 ? kPanelArcher : kPanelSword, 1));
    // The pitches below hold for this width only, so a changed layout stops here and not in dozens
    // of coordinate failures.
    ASSERT_EQ(LayoutFor(800)[Core::Hud::kUnitAreaWidth], 285);
    ASSERT_EQ(Cards(), 31);
    const int32_t x0 = cards[0].x, y0 = cards[0].y;
    // Card 12, for example, is in column 12 mod 11 = 1 and row 12 / 11 = 1, so it lies at x0 + 24,
    // y0 + 42.
    for (int32_t j = 0; j < 31; ++j) {
        EXPECT_EQ(cards[size_t(j)].x, x0 + 24 * (j % 11)) << j;
        EXPECT_EQ(cards[size_t(j)].y, y0 + 42 * (j / 11)) << j;
    }
    // Equal types keep the storage's order.
    std::vector<uint32_t> swords;
    // Even indices were made as swords, 16 of them, and the lower unit id puts them all ahead of
    // the archers. They therefore fill cards 0 to 15 in the order they were made.
    for (int i = 0; i < 31; i += 2) swords.push_back(ECS::RawOf(made[size_t(i)]));
    for (size_t j = 0; j < swords.size(); ++j) EXPECT_EQ(cards[j].entity, swords[j]) << j;
    // 21 fit without overlap: seven columns at a pitch of 40.
    for (int i = 0; i < 10; ++i) r.Destroy(made[size_t(i)]);
    ASSERT_EQ(Cards(), 21);
    // Card 6 closes the first row at 6 x 40 = 240 and card 7 opens the second.
    EXPECT_EQ(cards[6].x, x0 + 240);
    EXPECT_EQ(cards[7].y, y0 + 42);
    // A selection of 70: 60 cards, and a capacity of 2 gives 2.
    for (int i = 0; i < 49; ++i) Make(kPanelSword, 1);
    // The 21 left and the 49 new ones make 70, so the limit cuts off ten.
    EXPECT_EQ(Cards(), 60);
    EXPECT_EQ(BuildSelectionCards(*sim, 800, cards.data(), 2), 2);
    // A null buffer gives 0 whatever capacity is passed with it.
    EXPECT_EQ(BuildSelectionCards(*sim, 800, nullptr, 60), 0);
}

TEST_F(Panel, ARowForEachStatAndEachLoad) {
    // A villager carrying 10 wood and 3 gold: its card's attack, then the loads, food wood gold stone.
    const ECS::Entity villager = Make(kPanelVillager, 1);
    C::Worker& w = r.Emplace<C::Worker>(villager);
    // The loads of 0 make no row, and neither does the card's armour of 0 and 0, which leaves
    // three rows. A load's icon is not its index here: gold is carried[2] but shows icon 3.
    w.carried = {0, 10, 3, 0};
    PanelView v = View();
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.name, "Villager");
    EXPECT_EQ(v.hp_text, "25/40");
    ASSERT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(v.rows[0].icon, 7);
    EXPECT_EQ(v.rows[1].icon, 0);
    EXPECT_EQ(v.rows[1].text, "10");
    EXPECT_EQ(v.rows[2].icon, 3);
    EXPECT_EQ(v.rows[2].text, "3");
    // Has to go before the mine is made, or two selected things would compete for the panel.
    r.Destroy(villager);

    // Without Health: no hit points, and the stock is row 0.
    const ECS::Entity mine = Make(kMine, -1, true, false);
    r.Emplace<C::Resource>(mine, C::Resource{.kind = uint8_t(Core::ResourceType::Gold), .amount = 800});
    v = View();
    ASSERT_TRUE(v.shown);
    EXPECT_FALSE(v.health);
    EXPECT_TRUE(v.hp_text.empty());
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(v.rows[0].icon, 3);
    EXPECT_EQ(v.rows[0].text, "800");
    EXPECT_TRUE(v.owner_lines.empty());
    // A resource of an unknown kind has no row.
    r.Get<C::Resource>(mine).kind = 200;
    EXPECT_TRUE(View().rows.empty());
}

// The base figures come from the common rules and the current ones from the player's own copy. The
// test first reads both equal, then edits only player 1's copy, so the difference must appear as a
// bonus.
TEST_F(Panel, AttackAndArmourShowTheirBonusOverTheBaseRules) {
    const ECS::Entity sword = Make(kPanelSword, 1);
    PanelView v = View();
    ASSERT_NE(Row(v, 7), nullptr);
    EXPECT_EQ(Row(v, 7)->text, "6");    // the rules' melee attack, not the card's
    ASSERT_NE(Row(v, 8), nullptr);
    EXPECT_EQ(Row(v, 8)->text, "1/0");
    EXPECT_EQ(Row(v, 6), nullptr);      // no range
    Core::Rules::UnitRules& own = P(1).units.Edit(kPanelSword);
    // The base melee attack stays 6, so 9 reads as "6+3".
    own.attacks[0].amount = 9;
    // Writes to the first free armour slot and counts it in one step. Class 3 is pierce, which the
    // base rules leave at 0 for this unit, so the second figure becomes "0+2" while the melee
    // armour stays 1.
    own.armours[own.armour_count++] = Core::Rules::ClassAmount{3, 2};
    v = View();
    EXPECT_EQ(Row(v, 7)->text, "6+3");
    EXPECT_EQ(Row(v, 8)->text, "1/0+2");
    // Owner lines of one's own unit: civilisation and name, no standing.
    EXPECT_EQ(v.owner_lines.size(), 2u);
    // Packing comes first, as the share done; a change of no length is 0 % done.
    C::Transforming change;
    // With 1000 of 4000 ms left, 3000 are done, which is 75%.
    change.msLeft = 1000;
    change.msTotal = 4000;
    r.Emplace<C::Transforming>(sword, change);
    v = View();
    ASSERT_FALSE(v.rows.empty());
    EXPECT_EQ(v.rows[0].icon, 9);
    EXPECT_EQ(v.rows[0].text, "75%");
    // The time left is still 1000 here, so the share would divide by zero if the length were not
    // checked first.
    r.Get<C::Transforming>(sword).msTotal = 0;
    EXPECT_EQ(View().rows[0].text, "0%");
    r.Destroy(sword);
}

TEST_F(Panel, ACorpseShowsItsUnitAnAnimalItsCardAndNoOwner) {
    // The identity says archer and the remains say sword, so the name shown proves which of the
    // two the panel follows.
    const ECS::Entity corpse = Make(kPanelArcher, 1, true, false);
    C::Corpse remains;
    remains.sourceUnit = kPanelSword;
    r.Emplace<C::Corpse>(corpse, remains);
    EXPECT_EQ(PanelUnit(r, corpse), kPanelSword);
    EXPECT_EQ(View().name, "Sword");
    r.Destroy(corpse);

    // Has no Owner component, yet the view reports owner 0; the empty owner lines are what show
    // that nobody owns it. Its armour row appears because one of the two figures is not 0.
    Make(kAnimal, -1);
    const PanelView v = View();
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.owner, 0);
    ASSERT_NE(Row(v, 7), nullptr);
    EXPECT_EQ(Row(v, 7)->text, "5");
    ASSERT_NE(Row(v, 8), nullptr);
    EXPECT_EQ(Row(v, 8)->text, "0/1");
    EXPECT_TRUE(v.owner_lines.empty());
}

TEST_F(Panel, NothingWithoutACardOrAnIdentityAnotherPlayersUnitHasItsStanding) {
    // Owned, selected and healthy, so the missing card alone keeps the panel hidden. The identity
    // is then removed from the same entity to test the other reason.
    const ECS::Entity stray = Make(kNoCard, 1);
    EXPECT_FALSE(View().shown);
    r.Remove<C::Identity>(stray);
    EXPECT_FALSE(View().shown);
    r.Destroy(stray);
    // Puts known words at the two standing texts, so the lines can be compared exactly; TearDown
    // restores the table.
    Core::Strings::Texts()[9853] = "Ally";
    Core::Strings::Texts()[9855] = "Enemy";
    const ECS::Entity theirs = Make(kPanelSword, 3);
    PanelView v = View();
    ASSERT_EQ(v.owner_lines.size(), 3u);
    EXPECT_EQ(v.owner_lines[2], "Enemy");
    // Sharing a team turns the standing from enemy to ally with no other change to either player.
    P(1).team = 2;
    P(3).team = 2;
    v = View();
    EXPECT_EQ(v.owner_lines[2], "Ally");
    r.Destroy(theirs);
    // A building's queue takes the owner lines' place.
    const ECS::Entity barracks = Make(kPanelSword, 1);
    C::Building built;
    built.complete = 1;
    r.Emplace<C::Building>(barracks, built);
    C::ProductionQueue q;
    q.items[0] = {.id = kPanelSword, .tech = 0};
    q.items[1] = {.id = kPanelSword, .tech = 0};
    q.items[2] = {.id = kPanelSword, .tech = 0};
    // Must match the items filled in above. The three equal items share one slot with a count of
    // 3.
    q.count = 3;
    r.Emplace<C::ProductionQueue>(barracks, q);
    v = View();
    ASSERT_EQ(v.slot_count, 1);
    EXPECT_EQ(v.slots[0].count, 3);
    EXPECT_TRUE(v.owner_lines.empty());
}

// Names and seed are set in the setup, and Start() must run again before the registry sees them.
// The text table is read at the time of the call, so edits to it count at once.
TEST_F(Panel, PlayerNamesComeFromTheSetupThenTheCivilisationsList) {
    setup.players[2].name = "Ann";
    setup.seed = 5;
    Start();
    EXPECT_EQ(PlayerName(r, 2), "Ann");
    // Player 3 plays civilisation 3, whose list starts at 4380 + 60 with its length.
    Core::Strings::Table& t = Core::Strings::Texts();
    EXPECT_EQ(PlayerName(r, 3), "Player 3");  // no list
    t[4440] = "3";
    t[4441] = "Ada";
    t[4442] = "Bea";
    t[4443] = "Cyd";
    // Index 2 counts from the entry after the length, so 4441 + 2 = 4443.
    EXPECT_EQ(PlayerName(r, 3), "Cyd");  // (5 + 7 x 3) mod 3 = 2
    // Asking twice gives the same name, because the choice rests on seed and player and uses up no
    // random numbers.
    EXPECT_EQ(PlayerName(r, 3), PlayerName(r, 3));
    setup.seed = 6;
    Start();
    // (6 + 7 x 3) mod 3 = 0, the first name of the list.
    EXPECT_EQ(PlayerName(r, 3), "Ada");
    // Lists that are no number, empty or negative name no one.
    for (const char* n : {"", "none", "0", "-4"}) {
        t[4440] = n;
        EXPECT_EQ(PlayerName(r, 3), "Player 3") << n;
    }
    // Too large for any built-in integer type, so the length cannot be read, and the name falls
    // back to the number as with the other bad lists.
    t[4440] = "99999999999999999999";
    EXPECT_EQ(PlayerName(r, 3), "Player 3");
    // Players past the table are named by number.
    EXPECT_EQ(PlayerName(r, 200), "Player 200");
}

// The routines take plain values, so this needs no world. Attack entries are {class, amount}, with
// class 3 for pierce and 4 for melee.
TEST(PanelValues, AttackBonusAndCosts) {
    Core::Rules::UnitRules u;
    EXPECT_EQ(DisplayedAttack(u), 0);
    u.attacks[0] = {3, 4};
    u.attack_count = 1;
    EXPECT_EQ(DisplayedAttack(u), 4);  // pierce when there is no melee
    u.attacks[1] = {4, 7};
    u.attack_count = 2;
    EXPECT_EQ(DisplayedAttack(u), 7);
    u.attacks[1] = {4, 0};
    EXPECT_EQ(DisplayedAttack(u), 4);  // a melee of 0 gives way to the pierce
    // Now the melee entry is negative and the other has class 5, which counts as neither, so its 9
    // must not show.
    u.attacks[0] = {4, -3};
    u.attacks[1] = {5, 9};
    EXPECT_EQ(DisplayedAttack(u), 0) << "a melee below 1 without a pierce shows none";
    u.attack_count = 100000;
    EXPECT_EQ(DisplayedAttack(u), 0) << "a count past the list reads only the list";

    struct Case { int32_t base, current; const char* text; };
    // A current value below the base shows alone, without a minus: 9 and 6 give "6". The last case
    // differs by 4294967295, more than 32 signed bits hold, so the difference must be taken in a
    // wider type.
    for (const Case c : {Case{6, 9, "6+3"}, Case{6, 6, "6"}, Case{9, 6, "6"}, Case{0, 2, "0+2"},
                         Case{INT32_MIN, INT32_MAX, "-2147483648+4294967295"}})
        EXPECT_EQ(WithBonus(c.base, c.current), c.text);

    // Rules numbering food 0, wood 1, stone 2, gold 3; the answer reads food, wood, gold, stone. Every
    // entry in use counts, paid or not; entries past the count and past the list do not.
    using Costs = std::array<Core::Rules::Cost, Core::Rules::kMaxCosts>;
    struct CostCase { Costs costs; int32_t count; std::array<int32_t, 4> out; };
    // In the first case, stone is resource 2 and lands in the last place, while gold is resource 3
    // and lands in the third. In the second, wood adds up to 5 + 70 = 75 though one entry is
    // unpaid. A count of 999 stops at the end of the list and -5 reads nothing.
    for (const CostCase& c : {CostCase{{{{.resource = 0, .amount = 50, .paid = 1}, {.resource = 2, .amount = 30, .paid = 1}, {.resource = 3, .amount = 20, .paid = 1}}}, 3, {50, 0, 20, 30}},
                              CostCase{{{{.resource = 1, .amount = 5, .paid = 1}, {.resource = 3, .amount = 1, .paid = 0}, {.resource = 1, .amount = 70, .paid = 0}}}, 3, {0, 75, 1, 0}},
                              CostCase{{{{.resource = 4, .amount = 99, .paid = 1}, {.resource = -1, .amount = 8, .paid = 1}, {.resource = 0, .amount = 3, .paid = 1}}}, 3, {3, 0, 0, 0}},
                              CostCase{{{{.resource = 0, .amount = 10, .paid = 1}, {.resource = 0, .amount = 20, .paid = 1}, {.resource = 0, .amount = 40, .paid = 1}}}, 2, {30, 0, 0, 0}},
                              CostCase{{{{.resource = 0, .amount = 10, .paid = 1}, {.resource = 1, .amount = 20, .paid = 1}, {.resource = 3, .amount = 40, .paid = 1}}}, 999, {10, 20, 40, 0}},
                              CostCase{{{{.resource = 0, .amount = 10, .paid = 1}, {.resource = 1, .amount = 20, .paid = 1}, {.resource = 3, .amount = 40, .paid = 1}}}, -5, {0, 0, 0, 0}}}) {
        // Starts at 9 so that a place left unwritten, or added to, fails the comparison.
        std::array<int32_t, 4> out{9, 9, 9, 9};
        StockpileCosts(c.costs.data(), c.count, out);
        EXPECT_EQ(out, c.out) << "count " << c.count;
    }
    std::array<int32_t, 4> out{9, 9, 9, 9};
    // A missing list costs nothing even with a count of 3, and the old values are still cleared.
    StockpileCosts(nullptr, 3, out);
    EXPECT_EQ(out, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

} // namespace

namespace {

// Cards and the panel drawn on the GL renderer.
class CardPicture : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        Rendering::ResetInterfaceState();
        OpenFrame(800, 600);
        ASSERT_TRUE(UiTest::StartMatchWorld(*world, data));
        saved_cards = Core::ConfigManager::Get().unit_interfaces;
        // The unit needs an entry to get a card or a panel; a default one is enough for checking
        // frames and bars.
        Core::ConfigManager::Get().unit_interfaces[kPanelSword] = Core::ConfigManager::UnitInterface{};
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        // A colour none of the checks expects, so a pixel that was never drawn cannot pass for a
        // drawn one.
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
    }
    void TearDown() override {
        Core::ConfigManager::Get().unit_interfaces = saved_cards;
        Rendering::ResetInterfaceState();
        fm_test::SdlWindow::TearDown();
    }
    ECS::Entity Unit(int32_t hp) {
        ECS::Registry& r = world->registry;
        const ECS::Entity e = r.Create();
        r.Emplace<C::Identity>(e, kPanelSword);
        r.Emplace<C::Owner>(e, uint8_t(1));
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
        r.Emplace<C::Health>(e, C::Health{hp, 40, {}});
        return e;
    }

    // Declared before the world, so it is destroyed after it.
    std::shared_ptr<const ECS::Data> data;
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    std::unordered_map<int32_t, Core::ConfigManager::UnitInterface> saved_cards;
};

constexpr uint32_t kGreen = fm_test::Argb(0, 255, 0), kRed = fm_test::Argb(255, 0, 0), kPanelBlack = fm_test::Argb(0, 0, 0);

TEST_F(CardPicture, CardsShowHealthAndTheFirstLiesOnTop) {
    // Both have the same unit id and so keep the storage's order: the unit with 25 hit points is
    // card 0, the one with none card 1.
    Unit(25);
    Unit(0);
    std::array<SelectionCard, 2> two{};
    ASSERT_EQ(BuildSelectionCards(*world, 800, two.data(), 2), 2);
    DrawSelectionCards(*world, win.renderer, 800, 600);
    fm_test::Picture p = GameFrame();
    const int32_t x = two[0].x, y = two[0].y;
    EXPECT_EQ(p.At(x, y), fm_test::Argb(185, 185, 185));
    EXPECT_EQ(p.At(x + 20, y + 20), kPanelBlack);
    // 25 of 40 over a 36-px bar: 23 green (rounded up), then red.
    EXPECT_EQ(p.At(x + 2, y + 36), kGreen);
    // 36 x 25 / 40 = 22.5 rounds up to 23, so offsets 0 to 22 are green and 23 is the first red
    // one.
    EXPECT_EQ(p.At(x + 2 + 22, y + 37), kGreen);
    EXPECT_EQ(p.At(x + 2 + 23, y + 36), kRed);
    EXPECT_EQ(p.At(two[1].x + 2, two[1].y + 36), kRed);  // no hit points left

    // 31 cards overlap at a pitch of 24: each card covers the left edge of the next.
    for (int i = 0; i < 29; ++i) Unit(40);
    // Removes the first picture, whose two cards stood 40 apart and would otherwise show behind
    // the new ones.
    SDL_RenderClear(win.renderer);
    DrawSelectionCards(*world, win.renderer, 800, 600);
    p = GameFrame();
    // This is the second card's left edge. Black here, not the edge's grey, shows that the first
    // card was drawn over it.
    EXPECT_EQ(p.At(x + 24, y + 20), kPanelBlack);
    EXPECT_EQ(p.At(x + 24 * 10 + 20, y + 20), kPanelBlack);
    EXPECT_EQ(p.At(x + 24 * 10 + 39, y + 20), fm_test::Argb(28, 28, 28));  // the last column's right edge
}

// The panel's bar is 40 px wide for 40 hit points, so 25 points are exactly 25 green pixels,
// offsets 0 to 24, with no rounding. It starts 2 px left of the portrait and reaches from 38 to 41
// below its top.
TEST_F(CardPicture, ThePanelsHealthBarAndFrame) {
    Unit(25);
    DrawUnitPanel(*world, win.renderer, 800, 600);
    const fm_test::Picture p = GameFrame();
    const HudLayout layout = LayoutFor(800);
    const int32_t ix = layout[Core::Hud::kPortraitX], iy = layout[Core::Hud::kPortraitY];
    EXPECT_EQ(p.At(ix - 2, iy + 38), kGreen);
    EXPECT_EQ(p.At(ix - 2 + 24, iy + 41), kGreen);
    EXPECT_EQ(p.At(ix - 2 + 25, iy + 38), kRed);
    EXPECT_EQ(p.At(ix - 2 + 39, iy + 41), kRed);
    EXPECT_EQ(p.At(ix - 2, iy - 2), fm_test::Argb(102, 70, 25));
    EXPECT_EQ(p.At(ix - 1, iy + 10), fm_test::Argb(111, 86, 53));
}

} // namespace
