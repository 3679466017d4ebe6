// The chat dialogs: who a line goes to, the cheat recogniser in front, the line's limit and what Enter
// and the buttons do.
#include "DialogWorld.h"

#include "sim/match/Cheats.h"
#include "sim/match/Diplomacy.h"

namespace {

using namespace DialogTest;

class Chat : public World {
protected:
    // Slot p stands for player p and slot 0 for nobody; the array has nine slots, so a player
    // above 8 would write past its end.
    std::array<bool, 9> Ticked(std::initializer_list<uint8_t> players) {
        std::array<bool, 9> r{};
        for (const uint8_t p : players) r[p] = true;
        return r;
    }
    // Calls SendChat directly, without a dialog. Declaring it hides the base class's Send for
    // events, which the using line below brings back.
    void Send(const std::string& text, const std::array<bool, 9>& to) { GameDialogs::SendChat(*sim, text, to); }
    using World::Send;
};

TEST_F(Chat, TheAudienceOfALine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> seats;   // players 1.. present, with their team (0 none)
        std::array<bool, 9> ticked;
        std::vector<std::string> said;
    };
    std::array<bool, 9> all{};
    all.fill(true);
    // An expected line reads audience, recipient, text: 0 is everybody, 1 the allies, 2 the single
    // player named next. With seats {1, 1, 1, 0} ticks on 2 and 3 match the allies exactly and
    // give one line; a tick on 2 alone gives a line addressed to 2.
    const Case cases[] = {
        {"two players, the opponent ticked: everybody", {0, 0}, {false, false, true}, {"chat 0 0 hi by 1"}},
        {"two allies of three, exactly", {1, 1, 1, 0}, {false, false, true, true, false}, {"chat 1 0 hi by 1"}},
        {"one ally of two", {1, 1, 1, 0}, {false, false, true}, {"chat 2 2 hi by 1"}},
        {"an ally and an enemy", {1, 1, 0, 0}, {false, false, true, true}, {"chat 2 2 hi by 1", "chat 2 3 hi by 1"}},
        {"nobody ticked", {0, 0, 0}, {}, {}},
        {"the local player's own tick counts for nothing", {0, 0, 0}, {false, true}, {}},
        {"everybody else gone", {0}, all, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All eight seats are cleared first, or a case with few seats would keep players of a
        // longer one before it.
        for (uint8_t p = 1; p <= 8; ++p) setup.players[p] = Core::PlayerSetup{};
        for (size_t i = 0; i < c.seats.size(); ++i) setup.players[i + 1] = MatchTest::Seat(1, c.seats[i]);
        Start();
        Send("hi", c.ticked);
        EXPECT_EQ(Pushed(), c.said);
    }
    Send("", Ticked({2}));
    EXPECT_TRUE(Pushed().empty()) << "an empty line";
}

TEST_F(Chat, ACheatLineIsACheatOnlyWhenTheGameAllowsThem) {
    const std::string line = "  Rock ON ";
    // The code comes from the recogniser itself, so the test holds whatever number the cheat has;
    // 0 means no cheat. The spaces and mixed case must not hinder it.
    const int32_t code = ECS::Cheats::Recognise(line);
    ASSERT_NE(code, 0);
    setup.cheats = 1;
    Start();
    Send(line, Ticked({2, 3}));
    // As a cheat the line becomes one command without recipients, whatever was ticked.
    EXPECT_EQ(Pushed(), std::vector<std::string>{"cheat " + std::to_string(code) + " by 1"});
    setup.cheats = 0;
    Start();
    Send(line, Ticked({2, 3}));
    // As chat it keeps its spaces and case, and ticks on both other players make it a line to
    // everybody.
    EXPECT_EQ(Pushed(), std::vector<std::string>{"chat 0 0 " + line + " by 1"});
}

TEST_F(Chat, TheLineTakesSixtyFiveBytes) {
    Send(Key(SDLK_F6));
    const std::string sixty(60, 'a');
    // An SDL text event holds 32 bytes with the closing zero and Typed cuts what is longer, so the
    // sixty letters go in as two events of 30.
    Send(Typed(sixty.substr(0, 30)));
    Send(Typed(sixty.substr(30)));
    Send(Typed("bcdef"));
    // 30 + 30 + 5 = 65, the limit exactly, so the next letter is refused.
    EXPECT_EQ(D().chat.text.size(), 65u);
    Send(Typed("g"));
    EXPECT_EQ(D().chat.text, sixty + "bcdef");
    // Bytes that are no UTF-8 are dropped; a character goes in whole.
    Send(Key(SDLK_BACKSPACE));
    Send(Typed("\xff\xfe"));
    EXPECT_EQ(D().chat.text.size(), 64u);
    // 64 bytes are in and this character has two; 66 would pass the limit, and half a character
    // must not be stored.
    Send(Typed("\xc3\xa9"));
    EXPECT_EQ(D().chat.text.size(), 64u) << "the two bytes of a character do not fit in one";
}

TEST_F(Chat, EnterSendsAndCloses) {
    // An empty chat line: closed, nothing sent.
    Send(Key(SDLK_RETURN));
    ASSERT_EQ(D().dialog, GameDialogs::kChat);
    EXPECT_TRUE(Send(Key(SDLK_RETURN)));
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_TRUE(Pushed().empty());

    // The chat line goes to everybody whatever was ticked before.
    Send(Key(SDLK_RETURN));
    // Cleared after the line was opened, so the audience 0 below cannot come from ticks.
    D().recipients.fill(false);
    Send(Typed("gg"));
    Send(Key(SDLK_KP_ENTER));
    EXPECT_EQ(Pushed(), std::vector<std::string>{"chat 0 0 gg by 1"});

    // Escape sends nothing.
    Send(Key(SDLK_F6));
    Send(Typed("no"));
    Send(Key(SDLK_ESCAPE));
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_TRUE(Pushed().empty());
}

TEST_F(Chat, TheDialogsButtons) {
    // Players 1 and 2 share a team and player 3 stays outside it, which gives one ally and one
    // enemy to tell the buttons apart.
    setup.players[2] = MatchTest::Seat(1, 1);
    setup.players[1] = MatchTest::Seat(1, 1);
    Start();
    ASSERT_TRUE(ECS::Diplomacy::Allied(r, 1, 2));
    Send(Key(SDLK_F6));
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50017, kW, kH);
    // As the clicks below show, 0 ticks the allies, 1 the enemies, 2 both, 4 sends and 5 closes
    // without sending.
    const std::array<SDL_Rect, 6> rects = GameDialogs::ChatRects(theme);
    ClickAt(rects[0]);
    EXPECT_TRUE(D().recipients[2]);
    EXPECT_FALSE(D().recipients[3]);
    ClickAt(rects[1]);
    EXPECT_FALSE(D().recipients[2]);
    EXPECT_TRUE(D().recipients[3]);
    ClickAt(rects[2]);
    EXPECT_TRUE(D().recipients[2] && D().recipients[3]);
    // Player 3's tick is the second row's.
    ClickAt(SDL_Rect{theme.offset_x + 40, theme.offset_y + 102 + 30, 39, 39});
    EXPECT_FALSE(D().recipients[3]);
    Send(Typed("to my ally"));
    ClickAt(rects[4]);
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    // Only player 2 is still ticked, and that is the whole set of allies, hence audience 1 and no
    // single recipient.
    EXPECT_EQ(Pushed(), std::vector<std::string>{"chat 1 0 to my ally by 1"});
    Send(Key(SDLK_F6));
    Send(Typed("never"));
    ClickAt(rects[5]);
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_TRUE(Pushed().empty());
}

} // namespace
