// The dialog frame: which dialog every key and click leads to, what reaches the game, the pause, the
// click after the end of the game and the statistics buttons.
#include "DialogWorld.h"

#include <functional>

namespace {

using namespace DialogTest;
using GameDialogs::Dialog;

SDL_Rect Entry(int32_t i) { return GameDialogs::MenuButtonRect(kW, kH, i); }
// The first button answers yes, the other no.
SDL_Rect Confirm(bool first) { return GameDialogs::ConfirmButton(GameDialogs::MenuTheme(kW, kH), first); }

// Adds nothing to World; it names the suite and gives the table's actions a type to work on.
class Frame : public World {};

// Each row starts in one dialog, performs one action and states the dialog and the result it must
// leave.
TEST_F(Frame, TransitionTable) {
    struct Case {
        const char* name;
        int32_t from;
        std::function<void(Frame&)> act;
        int32_t to;
        // Rows that only move between dialogs leave this out and so also check that no result was
        // set.
        int32_t result = GameDialogs::kNoResult;
    };
    // The event must also be reported as used, even where the dialog stays the same, as with F9 in
    // the menu.
    auto key = [](SDL_Keycode k) { return [k](Frame& f) { EXPECT_TRUE(f.Send(Key(k))); }; };
    // The tree is entered by its hotkey and not by setting the number, so the row starts from a
    // tree that was really opened.
    auto in_tree = [](SDL_Keycode k) {
        return [k](Frame& f) {
            EXPECT_TRUE(f.Send(Key(SDLK_F2)));
            EXPECT_TRUE(f.Send(Key(k)));
        };
    };
    auto entry = [](int32_t i) { return [i](Frame& f) { EXPECT_TRUE(f.ClickAt(Entry(i))); }; };
    auto confirm = [](int32_t i, bool first) {
        return [i, first](Frame& f) {
            f.ClickAt(Entry(i));
            // A failure here leaves only the lambda: the answer is not clicked, and the row's own
            // checks then report the wrong dialog.
            ASSERT_EQ(f.D().dialog, GameDialogs::kMessageBox);
            f.ClickAt(Confirm(first));
        };
    };
    // The numbers as the rows use them: 0 no dialog, 1 menu, 2 options, 3 objectives, 4 diplomacy,
    // 5 chat, 6 technology tree, 7 statistics, 8 the question, 9 save, 10 the chat line.
    const Case cases[] = {
        {"F10 opens the game menu", 0, key(SDLK_F10), 1},
        {"F9 the diplomacy", 0, key(SDLK_F9), 4},
        {"F5 the objectives", 0, key(SDLK_F5), 3},
        {"F6 the chat to everybody", 0, key(SDLK_F6), 5},
        {"F7 the save dialog", 0, key(SDLK_F7), 9},
        {"Enter the chat line", 0, key(SDLK_RETURN), 10},
        {"F2 the technology tree", 0, key(SDLK_F2), 6},
        {"F3 pauses and opens nothing", 0, key(SDLK_F3), 0},
        {"menu: statistics", 1, entry(1), 7},
        {"menu: save", 1, entry(2), 9},
        {"menu: options open the options dialog", 1, entry(5), 2},
        {"menu: close leaves no result", 1, entry(7), 0},
        {"menu: a click beside the entries", 1, [](Frame& f) { f.ClickAt(SDL_Point{5, 5}); }, 1},
        {"menu: the right button does nothing", 1,
         [](Frame& f) { f.Send(Button(SDL_MOUSEBUTTONUP, Middle(Entry(7)).x, Middle(Entry(7)).y, SDL_BUTTON_RIGHT)); }, 1},
        {"menu: Escape", 1, key(SDLK_ESCAPE), 0},
        {"menu: hotkeys are the menu's", 1, key(SDLK_F9), 1},
        {"leave, yes", 1, confirm(0, true), 0, GameDialogs::kToMenus},
        {"leave, no", 1, confirm(0, false), 1},
        {"load, yes", 1, confirm(3, true), 0, GameDialogs::kLoad},
        {"restart, yes", 1, confirm(4, true), 0, GameDialogs::kRestart},
        {"resign, yes", 1, confirm(6, true), 0, GameDialogs::kResign},
        {"the question: Escape goes back to the menu", 8, key(SDLK_ESCAPE), 1},
        {"options: Escape goes back to the game", 2, key(SDLK_ESCAPE), 0},
        {"objectives: Escape", 3, key(SDLK_ESCAPE), 0},
        {"diplomacy: Escape", 4, key(SDLK_ESCAPE), 0},
        {"chat: Escape", 5, key(SDLK_ESCAPE), 0},
        {"save: Escape", 9, key(SDLK_ESCAPE), 0},
        {"chat line: Escape", 10, key(SDLK_ESCAPE), 0},
        {"tree: F10 is the tree's", 0, in_tree(SDLK_F10), 6},
        {"tree: F9 is the tree's", 0, in_tree(SDLK_F9), 6},
        {"tree: Escape closes it", 0, in_tree(SDLK_ESCAPE), 0},
        {"statistics: Escape while the game runs", 7, key(SDLK_ESCAPE), 0},
        {"statistics: Escape once the game is over", 7,
         [](Frame& f) {
             // The end is declared while the statistics are already open; from then on there is no
             // running game for Escape to return to.
             GameDialogs::GameOver(true, true);
             f.Send(Key(SDLK_ESCAPE));
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the result, the pending question and the end of the game left by the row before.
        // The draw that follows gives the input its frame size again.
        GameDialogs::Reset();
        GameDialogs::Draw(nullptr, *sim, kW, kH);
        // Set directly, without the preparation an opening hotkey does, which is enough for rows
        // that only test where a key or click leads.
        D().dialog = c.from;
        c.act(*this);
        EXPECT_EQ(D().dialog, c.to);
        EXPECT_EQ(D().result, c.result);
    }
}

TEST_F(Frame, TheQuestionsOfTheMenu) {
    struct Case {
        int32_t entry, message, pending;
    };
    // The entry only asks: the message says what is shown and the pending number which action a
    // yes will carry out. The result stays empty until the answer.
    for (const Case c : {Case{0, 9283, 1}, Case{3, 3100, 6}, Case{4, 9279, 3}, Case{6, 9280, 4}}) {
        SCOPED_TRACE(c.entry);
        D().dialog = GameDialogs::kGameMenu;
        ClickAt(Entry(c.entry));
        EXPECT_EQ(D().dialog, GameDialogs::kMessageBox);
        EXPECT_EQ(D().message, c.message);
        EXPECT_EQ(D().pending, c.pending);
        EXPECT_EQ(D().result, GameDialogs::kNoResult);
    }
    // Question 9283 gets its question mark added, whereas 9280 is shown as its string stands.
    EXPECT_EQ(GameDialogs::QuestionText(9283), Core::Strings::Get(9283) + "?");
    EXPECT_EQ(GameDialogs::QuestionText(9280), Core::Strings::Get(9280));
}

TEST_F(Frame, TheOpeningHotkeysPrepareTheirDialogs) {
    // Leftovers put in on purpose, so that the values checked after F6 can only come from the
    // hotkey's preparation.
    D().tab = 1, D().scroll = 4;
    D().chat.text = "left from before";
    D().recipients.fill(false);
    Send(Key(SDLK_F6));
    EXPECT_EQ(D().chat.text, "");
    EXPECT_TRUE(D().chat.active);
    EXPECT_EQ(D().chat.limit, GameDialogs::kChatLimit);
    for (const bool r : D().recipients) EXPECT_TRUE(r);
    EXPECT_EQ(D().tab, 0);
    EXPECT_EQ(D().scroll, 0);

    GameDialogs::Reset();
    Send(Key(SDLK_F9));
    EXPECT_TRUE(D().refresh_diplomacy);
    // Until the first draw after opening, the diplomacy dialog takes no click.
    const SDL_Rect close{GameDialogs::GameDialogTheme(50014, kW, kH).offset_x + 498,
                         GameDialogs::GameDialogTheme(50014, kW, kH).offset_y + 419, 214, 28};
    // The click is used up although it does nothing, so it does not fall through to the game
    // behind the dialog.
    EXPECT_TRUE(ClickAt(close));
    EXPECT_EQ(D().dialog, GameDialogs::kDiplomacy);
    GameDialogs::Draw(nullptr, *sim, kW, kH);
    EXPECT_FALSE(D().refresh_diplomacy);
    // The same click at the same place closes the dialog now, so only the missing draw had held it
    // back.
    ClickAt(close);
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
}

TEST_F(Frame, WhatReachesTheGame) {
    // No dialog: everything but the dialog hotkeys.
    EXPECT_FALSE(Send(Motion(100, 100)));
    // False hands the event on to the game, but the dialogs still note the pointer and the held
    // button, as the checks below show.
    EXPECT_FALSE(Send(Button(SDL_MOUSEBUTTONDOWN, 100, 100)));
    EXPECT_FALSE(Send(Key(SDLK_a)));
    EXPECT_EQ(D().pointer_x, 100);
    EXPECT_TRUE(D().held);
    EXPECT_FALSE(Send(Button(SDL_MOUSEBUTTONUP, 120, 130)));
    EXPECT_FALSE(D().held);
    EXPECT_EQ(D().pointer_y, 130);

    // The chat line: the pointer's motion goes on to the game, its clicks and keys do not.
    D().dialog = GameDialogs::kChat;
    // The dialog number was set by hand, so the preparation of the line has to be called by hand
    // too.
    GameDialogs::OpenChat(D());
    EXPECT_FALSE(Send(Motion(300, 300)));
    EXPECT_TRUE(Send(Button(SDL_MOUSEBUTTONDOWN, 300, 300)));
    EXPECT_TRUE(Send(Button(SDL_MOUSEBUTTONUP, 300, 300)));
    EXPECT_TRUE(Send(Key(SDLK_a)));
    EXPECT_TRUE(Send(Wheel(1)));
    EXPECT_EQ(D().dialog, GameDialogs::kChat);

    // Every other dialog takes every event, the motion too.
    for (const int32_t d : {1, 3, 4, 5, 8, 9}) {
        SCOPED_TRACE(d);
        D().dialog = d;
        // Unlike under the chat line, the motion is kept from the game here.
        EXPECT_TRUE(Send(Motion(5, 5)));
        EXPECT_TRUE(Send(Key(SDLK_a)));
    }
}

TEST_F(Frame, ThePauseOutlivesTheDialogs) {
    EXPECT_TRUE(Send(Key(SDLK_F3)));
    EXPECT_TRUE(D().paused);
    // The menu opens and closes over the paused game; if closing a dialog ended the pause, the
    // check below would fail.
    Send(Key(SDLK_F10));
    Send(Key(SDLK_ESCAPE));
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_TRUE(D().paused);
    // While a dialog is open F3 is the dialog's.
    D().dialog = GameDialogs::kObjectives;
    // Had this key toggled the pause, it would be off here and the last F3 would turn it on again.
    Send(Key(SDLK_F3));
    EXPECT_TRUE(D().paused);
    D().dialog = GameDialogs::kNone;
    Send(Key(SDLK_F3));
    // Two presses of F3 reached the game, one on and one off.
    EXPECT_FALSE(D().paused);
}

TEST_F(Frame, TheClickAfterTheEndCountsOnceAndOnlyLate) {
    // The first call fixes both the message and whether the game is local: the second call has the
    // opposite arguments but changes neither.
    EXPECT_EQ(GameDialogs::GameOver(false, true), 9005);
    EXPECT_EQ(GameDialogs::GameOver(true, false), 9005) << "the first end is kept";
    EXPECT_TRUE(D().local_game);
    // The clock is held by the fixture and moves only here, so the outcome does not depend on how
    // fast the test runs.
    HAL::Clock::Advance(1000);
    EXPECT_FALSE(Send(Button(SDL_MOUSEBUTTONDOWN, 50, 50)));
    EXPECT_FALSE(Send(Button(SDL_MOUSEBUTTONUP, 50, 50))) << "a second after the end the click is the game's";
    EXPECT_EQ(D().result, GameDialogs::kNoResult);
    // 1000 + 600 = 1600 on the held clock since the end. The click is refused at 1000 and accepted
    // at 1600, so the waiting time ends between the two.
    HAL::Clock::Advance(600);
    // The release alone counts; no press is sent before it.
    EXPECT_TRUE(Send(Button(SDL_MOUSEBUTTONUP, 50, 50)));
    EXPECT_EQ(D().result, GameDialogs::kAfterGame);
    // Emptied by hand, or a second answer could not be told from the first.
    D().result = GameDialogs::kNoResult;
    EXPECT_FALSE(Send(Button(SDL_MOUSEBUTTONUP, 50, 50)));
    EXPECT_EQ(D().result, GameDialogs::kNoResult) << "only once";
}

TEST_F(Frame, TheStatisticsAnswersBecomeTheDialogsResults) {
    GameDialogs::Draw(nullptr, *sim, kW, kH);
    const Screens::Theme& theme = Achievements::ThemeFor(kW, kH);
    // Points inside the two buttons, measured from the theme's offset so that they follow the
    // picture when it is centred.
    const SDL_Point again{theme.offset_x + 520, theme.offset_y + 510}, exit{theme.offset_x + 700, theme.offset_y + 510};
    struct Case {
        const char* name;
        bool over, local;
        SDL_Point at;
        int32_t dialog, result;
    };
    const Case cases[] = {
        {"exit while the game runs: back to the game", false, true, exit, 0, GameDialogs::kNoResult},
        {"exit once it is over: to the menus", true, true, exit, 0, GameDialogs::kToMenus},
        {"again once it is over: a restart", true, true, again, 0, GameDialogs::kRestart},
        {"again is not offered while the game runs", false, true, again, 7, GameDialogs::kNoResult},
        {"nor in a network game", true, false, again, 7, GameDialogs::kNoResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDialogs::Reset();
        GameDialogs::Draw(nullptr, *sim, kW, kH);
        // Declared before the dialog opens, so that the statistics open with the game already over
        // where the row says so.
        if (c.over) GameDialogs::GameOver(true, c.local);
        GameDialogs::Open(GameDialogs::kStatistics);
        ASSERT_EQ(D().dialog, GameDialogs::kStatistics);
        EXPECT_TRUE(Send(Button(SDL_MOUSEBUTTONDOWN, c.at.x, c.at.y)));
        EXPECT_TRUE(Send(Button(SDL_MOUSEBUTTONUP, c.at.x, c.at.y)));
        // A button that is not offered still uses up the click, but the dialog stays at 7 and no
        // result is set.
        EXPECT_EQ(D().dialog, c.dialog);
        EXPECT_EQ(D().result, c.result);
    }
}

TEST_F(Frame, ThemesKeepTheirPlaceAndCentreTheirPicture) {
    const Screens::Theme& diplomacy = GameDialogs::GameDialogTheme(50014, kW, kH);
    // The picture is 740 by 466, so in the 1024 x 768 frame it starts at 142 and 151.
    EXPECT_EQ(diplomacy.offset_x, (kW - (755 - 15)) / 2);
    EXPECT_EQ(diplomacy.offset_y, (kH - (474 - 8)) / 2);
    // Makes themes for 15 widths, 640 to 1998. Callers hold references, so a container that moved
    // its elements while growing would leave the first one dangling.
    for (int32_t w = 640; w < 2000; w += 97) GameDialogs::GameDialogTheme(50016, w, kH);
    EXPECT_EQ(&GameDialogs::GameDialogTheme(50014, kW, kH), &diplomacy) << "a made theme stays where it is";
    // A style without a row of its own is placed as the save dialog's.
    EXPECT_EQ(GameDialogs::GameDialogTheme(50019, kW, kH).offset_x, (kW - (675 - 15)) / 2);
    // The menu is 278 by 291: (800 - 278) / 2 = 261 across, and (600 - 291) / 2 = 154 down, with
    // the half pixel dropped.
    EXPECT_EQ(GameDialogs::MenuTheme(800, 600).offset_x, (800 - 278) / 2);
    EXPECT_EQ(GameDialogs::MenuTheme(800, 600).offset_y, (600 - 291) / 2);
}

} // namespace
