// The diplomacy dialog on a headless match world (players 1 to 3, player 1 local): the rows, pending
// tributes checked against the player's means, and the commands a confirmation pushes.
#include "DialogWorld.h"

#include "sim/match/Tribute.h"
#include "sim/buildings/Buildings.h"

namespace {

using namespace DialogTest;
using Core::Fixed32;

// The player's slot that holds gold; the tribute command names gold by the same number.
constexpr int kGoldSlot = 3;

class Diplomacy : public World {
protected:
    // Opening alone is not enough: the dialog takes no click until a draw has loaded its choices
    // from the world.
    void Open() {
        GameDialogs::Open(GameDialogs::kDiplomacy);
        GameDialogs::Draw(nullptr, *sim, kW, kH);  // the first draw reloads the choices
    }
    // Gives player 1 a finished market, without which a tribute is refused, and a fee rate of 0.3,
    // so that sending 100 costs 130.
    void Market() {
        const ECS::Entity m = Thing(matchData->art->GetUnitIdByName("MRKT"), 1);
        r.Emplace<ECS::Components::Building>(m, ECS::Components::Building{.complete = 1, .progress = Fixed32::FromInt(1), .footprintHeld = 1, .seen = 0});
        SetSlot(1, ECS::Tribute::kFeeRateSlot, Core::FromDecimal(0.3));
    }
    const Screens::Theme& Theme() { return GameDialogs::GameDialogTheme(50014, kW, kH); }
    // Rows: 0 the local player, then 2 and 3.
    SDL_Rect Stance(int32_t row, size_t j) {
        // Rows lie 30 pixels apart from 132 below the theme's offset, so player 3 in row 2 is at
        // 132 + 60 = 192. Column j sets stance j.
        return {Theme().offset_x + GameDialogs::kDipStanceX[j], Theme().offset_y + 132 + 30 * row, 39, 39};
    }
    SDL_Rect Column(int32_t row, size_t j) {
        return {Theme().offset_x + GameDialogs::kDipTributeX[j], Theme().offset_y + 132 + 30 * row, 34, 30};
    }
    // Button 0 confirms, 1 clears the pending tributes, 2 closes without sending.
    SDL_Rect Bottom(size_t i) { return {Theme().offset_x + GameDialogs::kDipBottomX[i], Theme().offset_y + 419, 214, 28}; }
    SDL_Rect AlliedBox() { return {Theme().offset_x + 340, Theme().offset_y + 375, 39, 39}; }
    // Column positions, not resource numbers: the wood column 0 sends resource 1, while the gold
    // column 3 happens to send resource 3.
    static constexpr size_t kGoldColumn = 3, kWoodColumn = 0;
};

TEST_F(Diplomacy, TheLocalPlayerFirstThenThePlayersInTheGame) {
    // The local player moves to the front and the others keep their order. Seat 7 is a possible
    // number without a player, 200 lies beyond every seat; both leave the plain order.
    Core::g_local = 2;
    EXPECT_EQ(GameDialogs::DiplomacyRows(r), (std::vector<uint8_t>{2, 1, 3}));
    Core::g_local = 7;
    EXPECT_EQ(GameDialogs::DiplomacyRows(r), (std::vector<uint8_t>{1, 2, 3})) << "a local seat without a record";
    Core::g_local = 200;
    EXPECT_EQ(GameDialogs::DiplomacyRows(r), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Diplomacy, GoldTributesUpToWhatThePlayerCanPayWithTheFee) {
    setup.lock_teams = 0;
    Start();
    Market();
    SetSlot(1, kGoldSlot, Fixed32::FromInt(400));  // 300 and its fee of 90 can be paid, 400 and 120 not
    Open();
    // Each click adds 100. Three make 300, which costs 390 of the 400 with the fee; a fourth would
    // need 520.
    for (int i = 0; i < 3; ++i) ClickAt(Column(1, kGoldColumn));
    EXPECT_EQ(D().tributes[2][kGoldColumn], 300);
    ClickAt(Column(1, kGoldColumn));
    EXPECT_EQ(D().tributes[2][kGoldColumn], 300);
    // A single message also shows that the first three clicks were accepted without one.
    EXPECT_EQ(Posted(), std::vector<std::string>{Core::Strings::Get(3004)}) << "the gold shortfall";

    ClickAt(Bottom(0));
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    // Taken as commands and not as words, because one of them is carried out below.
    const std::vector<Core::Command> pushed = Core::CommandQueue::Get().PopAllCommands();
    ASSERT_EQ(Said(pushed), std::vector<std::string>{"tribute 2 3 300 by 1"});
    // The column's command moves gold, not another resource.
    const Fixed32 before = Slot(2, kGoldSlot);
    const auto& t = std::get<Core::TributeCommand>(pushed[0]);
    EXPECT_EQ(ECS::Tribute::Send(r, t.player, t.recipient, t.resource, t.amount), ECS::Tribute::Result::Done);
    // The recipient gets the full 300, so the fee is not taken out of the gift.
    EXPECT_EQ(Slot(2, kGoldSlot), before + Fixed32::FromInt(300));
}

TEST_F(Diplomacy, WithoutAMarketNoTributeIsPrepared) {
    setup.lock_teams = 0;
    Start();
    Open();
    ClickAt(Column(1, kWoodColumn));
    EXPECT_EQ(D().tributes[2][kWoodColumn], 0);
    EXPECT_EQ(Posted(), std::vector<std::string>{Core::Strings::Get(9863)});
}

TEST_F(Diplomacy, ConfirmingPushesOnlyTheDifferences) {
    setup.lock_teams = 0;
    Start();
    Open();
    // Confirming untouched choices must not send them back as commands.
    ClickAt(Bottom(0));
    EXPECT_TRUE(Pushed().empty()) << "nothing changed";

    Open();
    ASSERT_EQ(D().stances[3], 2) << "strangers start as enemies";
    ClickAt(Stance(2, 1));  // player 3: neutral
    ClickAt(Stance(1, 2));  // player 2: enemy, as it is
    // Read before the click, because the expected command carries the opposite value.
    const bool allied = D().allied_victory;
    ClickAt(AlliedBox());
    EXPECT_NE(D().allied_victory, allied);
    ClickAt(Bottom(0));
    // Clicking the stance player 2 already had leaves no trace, and the stance comes before the
    // allied victory.
    EXPECT_EQ(Pushed(), (std::vector<std::string>{"stance 3 1 by 1", "allied " + std::to_string(!allied) + " by 1"}));

    // Clear empties the pending tributes and keeps the dialog; close sends nothing.
    Market();
    // Slot 1 is wood: 1000 easily covers the 130 that a tribute of 100 costs.
    SetSlot(1, 1, Fixed32::FromInt(1000));
    Open();
    ClickAt(Column(2, kWoodColumn));
    EXPECT_EQ(D().tributes[3][kWoodColumn], 100);
    ClickAt(Bottom(1));
    EXPECT_EQ(D().tributes[3][kWoodColumn], 0);
    EXPECT_EQ(D().dialog, GameDialogs::kDiplomacy);
    ClickAt(Column(2, kWoodColumn));
    ClickAt(Bottom(2));
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_TRUE(Pushed().empty());
}

TEST_F(Diplomacy, LockedTeamsSendOnlyTributes) {
    setup.lock_teams = 1;
    // Players 1 and 2 are put in team 2 while player 3 is not, so row 1 is an ally and row 2 an
    // enemy.
    setup.players[2] = MatchTest::Seat(3, 2);
    setup.players[1] = MatchTest::Seat(1, 2);
    Start();
    ASSERT_TRUE(ECS::Diplomacy::Locked(r));
    Market();
    SetSlot(1, 1, Fixed32::FromInt(1000));
    Open();
    // Copies, not references, so the comparison after the clicks is with the state before them.
    const auto stances = D().stances;
    const bool allied = D().allied_victory;
    ClickAt(Stance(1, 2));
    ClickAt(Stance(2, 0));
    ClickAt(AlliedBox());
    EXPECT_EQ(D().stances, stances);
    EXPECT_EQ(D().allied_victory, allied);
    ClickAt(Column(1, kWoodColumn));  // to the ally
    ClickAt(Column(2, kWoodColumn));  // a locked enemy takes none
    EXPECT_EQ(D().tributes[3][kWoodColumn], 0);
    ClickAt(Bottom(0));
    // The one command is the tribute to the ally; neither the stances nor the box added any.
    EXPECT_EQ(Pushed(), std::vector<std::string>{"tribute 2 1 100 by 1"});
}

TEST_F(Diplomacy, TheChoicesStartFromTheWorldEachOpening) {
    setup.lock_teams = 0;
    Start();
    Open();
    ClickAt(Stance(2, 0));
    // Written straight into the state, as no market stands here to allow it by a click. The next
    // opening has to wipe it.
    D().tributes[2][1] = 500;
    Send(Key(SDLK_ESCAPE));
    EXPECT_TRUE(Pushed().empty()) << "Escape sends nothing";
    Open();
    EXPECT_EQ(D().stances[3], 2);
    EXPECT_EQ(D().tributes[2][1], 0);
}

} // namespace
