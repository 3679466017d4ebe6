// The editor's interface frame: the layout by size and tab, the routing of events (tab clicks, Escape,
// typing never zooming), the save-as dialog's refusals and the messages panel's id field.
#include "tests/editor/EditorFixture.h"

#include "editor/Interface.h"

#include <filesystem>

namespace {

using editor_test::Blank;
using editor_test::EditorTest;
using editor_test::Key;
using editor_test::Press;
using editor_test::Release;
using editor_test::Typed;

// Sends events to the editor's state and checks what changes: the frame's rectangles, the open
// list, the focused field, the dialog and the scenario file. Layout must run after the tab or the
// screen size is set and before a press, because the presses are aimed at offsets from the
// rectangles it fills in. Where a test writes a value straight into the file, LoadFields has to
// copy it into the field's text before typing can edit it. Rectangles are compared member by
// member here, since SDL_Rect has no equality operator.
bool Same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST_F(EditorTest, TheLayoutFollowsTheScreenAndTheTab) {
    struct Case {
        int32_t w, h, tab;
        SDL_Rect panel, view;
        bool minimap;
    };
    // The numbers follow from the screen: the panel starts 152 above the bottom and the view ends
    // 3 above the panel, so at 600 high they are 448 and 51 + 394 = 445. With the minimap the
    // panel is 234 narrower than the screen (800 - 234 = 566), without it 4 narrower. Tabs 4 and
    // 10 start the view at 251 and 226 instead of 1, and its width shrinks to match: 800 - 251 =
    // 549.
    for (const Case& c : {Case{800, 600, 1, {2, 448, 566, 150}, {1, 51, 799, 394}, true},
                          Case{800, 600, 3, {2, 448, 796, 150}, {1, 51, 799, 394}, false},
                          Case{800, 600, 4, {2, 448, 566, 150}, {251, 51, 549, 394}, true},
                          Case{800, 600, 7, {2, 448, 796, 150}, {1, 51, 799, 394}, false},
                          Case{800, 600, 8, {2, 448, 796, 150}, {1, 51, 799, 394}, false},
                          Case{800, 600, 9, {2, 448, 796, 150}, {1, 51, 799, 394}, false},
                          Case{800, 600, 10, {2, 448, 566, 150}, {226, 51, 574, 394}, true},
                          Case{1920, 1080, 2, {2, 928, 1686, 150}, {1, 51, 1919, 874}, true},
                          Case{1920, 1080, 4, {2, 928, 1686, 150}, {251, 51, 1669, 874}, true}}) {
        state.screen_width = c.w;
        state.screen_height = c.h;
        state.tab = c.tab;
        Editor::Layout(state);
        EXPECT_TRUE(Same(state.panel, c.panel)) << c.w << " tab " << c.tab;
        EXPECT_TRUE(Same(state.view, c.view)) << c.w << " tab " << c.tab;
        EXPECT_EQ(state.minimap_shown != 0, c.minimap) << c.w << " tab " << c.tab;
        // The minimap's rectangle is expected on every tab, also where it is not shown, so code
        // that draws or hits it has to ask minimap_shown and not the rectangle.
        EXPECT_TRUE(Same(state.minimap, SDL_Rect{c.w - 230, c.h - 137, 230, 135}));
        EXPECT_TRUE(Same(state.menu_button, SDL_Rect{c.w - 61, 5, 58, 40}));
        // Every control's rectangle lies on the screen.
        for (const SDL_Rect& r : state.tab_buttons) EXPECT_LE(r.x + r.w, c.w);
        for (const SDL_Rect& r : {state.panel, state.view, state.minimap, state.corner_button, state.unit_list}) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.w, c.w);
            EXPECT_LE(r.y + r.h, c.h);
        }
    }
    // The tab is still 4 from the last case; only the size goes back. (600 - 256) / 3 is 344 / 3,
    // which whole-number division cuts to the 114 expected below.
    state.screen_width = 800;
    state.screen_height = 600;
    Editor::Layout(state);
    EXPECT_TRUE(Same(state.trigger_rects[1], SDL_Rect{0, 69, 200, 114}));  // a = (600 - 256) / 3
    EXPECT_TRUE(Same(state.list_kind_buttons[1], SDL_Rect{115, 399, 114, 23}));
}

TEST_F(EditorTest, ATabClickIsSeenByNoPanelAndStartsNoTool) {
    editor_test::Open(state, Blank(40, 40));
    state.tab = 8;
    Editor::Layout(state);
    // Tab 2's button: the terrain tab opens and the press paints nothing.
    const SDL_Rect& terrain = state.tab_buttons[1];
    // The press goes through HandleEvent with tab 8 laid out, a tab without the minimap. Finding
    // minimap_shown at 1 afterwards, with no Layout call in the test, shows that the tab change
    // lays the frame out again by itself.
    Editor::HandleEvent(state, Press(terrain.x + 5, terrain.y + 5));
    EXPECT_EQ(state.tab, 2);
    EXPECT_EQ(state.painting, 0);
    EXPECT_EQ(state.minimap_shown, 1);
    // A press on the map of that tab does start painting.
    Editor::HandleEvent(state, Release(terrain.x + 5, terrain.y + 5));
    // The view is read again here, after the tab change, so its centre is that of the terrain
    // tab's own view.
    Editor::HandleEvent(state, Press(state.view.x + state.view.w / 2, state.view.y + state.view.h / 2));
    EXPECT_EQ(state.painting, 1);
    // The point (0, 0) lies outside the view, which starts at (1, 51): a stroke has to end
    // wherever the button is let go, or painting would stay on after a drag off the map.
    Editor::HandleEvent(state, Release(0, 0));
    EXPECT_EQ(state.painting, 0);
}

// One key has three meanings, tried in order: an open list takes it first, then an open menu, and
// only with neither does it open the menu. Each Escape may do one of these, which is why the
// dialog is checked to be still closed after the first.
TEST_F(EditorTest, EscapeClosesTheOpenListFirstThenOpensTheMenuThenClosesIt) {
    editor_test::Open(state, Blank(40, 40));
    state.tab = 4;
    Editor::Layout(state);
    Editor::HandleEvent(state, Press(state.panel.x + 10, state.panel.y + 10));  // the units player's drop-down
    ASSERT_NE(state.ui.open_target, nullptr);
    Editor::HandleEvent(state, Key(SDLK_ESCAPE));
    EXPECT_EQ(state.ui.open_target, nullptr);
    EXPECT_EQ(state.modal, Editor::State::kNoDialog);
    Editor::HandleEvent(state, Key(SDLK_ESCAPE));
    EXPECT_EQ(state.modal, Editor::State::kMenu);
    Editor::HandleEvent(state, Key(SDLK_ESCAPE));
    EXPECT_EQ(state.modal, Editor::State::kNoDialog);
}

TEST_F(EditorTest, TypingInAFieldNeverZoomsOrDeletes) {
    editor_test::Open(state, Blank(40, 40));
    state.tab = 8;
    Editor::Layout(state);
    // Kept from before any key, as the measure for both halves of the test: equal while the field
    // has the focus, smaller once it has not.
    const float zoom = state.camera.zoom;
    Editor::HandleEvent(state, Press(state.panel.x + 250, state.panel.y + 8));  // the message id field
    ASSERT_EQ(state.ui.focused, &state.message_id_text);
    // SDL reports a key press and the text it produces as separate events. The field ends up
    // holding a single "-", so the key presses add no characters and only the text event does.
    for (SDL_Keycode key : {SDLK_MINUS, SDLK_EQUALS, SDLK_PLUS, SDLK_DELETE}) Editor::HandleEvent(state, Key(key));
    Editor::HandleEvent(state, Typed("-"));
    EXPECT_EQ(state.camera.zoom, zoom);
    EXPECT_EQ(state.message_id_text, "-");
    // Without the focus the same keys zoom.
    state.ui.focused = nullptr;
    Editor::HandleEvent(state, Key(SDLK_MINUS));
    EXPECT_LT(state.camera.zoom, zoom);
    // With Ctrl held, equals must not bring the zoom back to where it started, so it still has to
    // lie below the first value.
    Editor::HandleEvent(state, Key(SDLK_EQUALS, KMOD_LCTRL));
    EXPECT_LT(state.camera.zoom, zoom);
}

// The id is stored at each keystroke, not on leaving the field: "42" becomes "4" and stores 4, the
// empty text stores -1, a lone "-" is no number yet and stores -1 too, and "-17" stores -17.
TEST_F(EditorTest, AnEmptiedMessageIdStoresMinusOne) {
    editor_test::Open(state, Blank(40, 40));
    state.file.texts[1].string_id = 42;
    state.tab = 8;
    state.message_kind = 1;
    Editor::Layout(state);
    // The id was written straight into the file, so the field's text has to be loaded from it;
    // message_kind 1 selects texts[1]. Without this the backspace would not start from "42".
    Editor::LoadFields(state);
    EXPECT_EQ(state.message_id_text, "42");
    Editor::HandleEvent(state, Press(state.panel.x + 250, state.panel.y + 8));
    Editor::HandleEvent(state, SDL_Event(Key(SDLK_BACKSPACE)));
    EXPECT_EQ(state.file.texts[1].string_id, 4);
    EXPECT_EQ(state.modified, 1);
    Editor::HandleEvent(state, Key(SDLK_BACKSPACE));
    EXPECT_EQ(state.file.texts[1].string_id, -1);
    Editor::HandleEvent(state, Typed("-"));
    EXPECT_EQ(state.file.texts[1].string_id, -1);
    Editor::HandleEvent(state, Typed("17"));
    EXPECT_EQ(state.file.texts[1].string_id, -17);
}

TEST_F(EditorTest, SaveAsRefusesAnEmptyOrPlacedNameAndStaysOpen) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(40, 40));
    state.modal = Editor::State::kSaveAs;
    const SDL_Rect box = Editor::SmallBox(state);
    // The names cover the empty one, two with a path separator, the parent folder, one of just a
    // space and a dot, and one with a control character.
    for (const char* name : {"", "../x", "a/b", "..", " .", "tab\there"}) {
        state.save_as_name = name;
        state.status.clear();
        // This press tries to save. The status was cleared just before, so text 9415 has to come
        // from this very refusal and not from the name before it.
        Editor::HandleEvent(state, Press(box.x + 30, box.y + 110));
        EXPECT_EQ(state.modal, Editor::State::kSaveAs) << name;
        EXPECT_EQ(state.status, Core::Strings::Get(9415)) << name;
        EXPECT_TRUE(state.path.empty());
    }
    // Had "../x" been joined to a folder, the file would have landed outside it, so two levels of
    // the test's folder are searched for it.
    EXPECT_FALSE(std::filesystem::exists(fm_test::TestFile("x.scn")));
    EXPECT_FALSE(std::filesystem::exists(fm_test::TestFile("xdg/x.scn")));
    // Return in the name field saves.
    state.save_as_name = "plain name";
    state.ui.focused = &state.save_as_name;
    Editor::HandleEvent(state, Key(SDLK_RETURN));
    EXPECT_EQ(state.modal, Editor::State::kNoDialog);
    EXPECT_EQ(state.path, Editor::SaveAsPath("plain name"));
    EXPECT_TRUE(std::filesystem::exists(state.path));
    EXPECT_EQ(state.status, Core::Strings::Get(1104));
}

TEST_F(EditorTest, ThePanelsChangeTheFileAndMarkItModified) {
    editor_test::Open(state, Blank(40, 40));
    state.tab = 5;
    state.chosen_player = 2;
    Editor::Layout(state);
    // The columns are 31 pixels wide and start with player 1, so player n stands at 300 + 31 * (n
    // - 1): 393 for player 4.
    const int32_t cx = state.panel.x + 300 + 31 * 3;  // player 4's column
    Editor::HandleEvent(state, Press(cx + 5, state.panel.y + 52 + 5));  // ally
    EXPECT_EQ(state.file.players[2].stances[4], 0);
    EXPECT_EQ(state.modified, 1);
    // The two rows write to different players. The stance is kept by the chosen player 2 towards
    // 4, while allied victory is stored on player 4 itself.
    Editor::HandleEvent(state, Press(cx + 5, state.panel.y + 112 + 5));  // allied victory of player 4
    EXPECT_EQ(state.file.players[4].allied_victory, 1);
    // The chosen player's own column takes no click.
    state.modified = 0;
    const int32_t own = state.panel.x + 300 + 31 * 1;
    // A stance of 0 is what the ally row stores, so the stance alone could not tell a press there
    // from one ignored. This press goes to a lower row, and modified, reset above, has to stay 0
    // as well.
    Editor::HandleEvent(state, Press(own + 5, state.panel.y + 92 + 5));
    EXPECT_EQ(state.file.players[2].stances[2], 0);
    EXPECT_EQ(state.modified, 0);
}

// A range includes both ends, so 10341 to 10343 gives three entries, and a last value below the
// first gives none. The flag puts one more name in front of the eight players: with it row n is
// player n, without it row n is player n + 1.
TEST(EditorLists, RangesAndPlayerNames) {
    ASSERT_TRUE(editor_test::LoadTables());
    EXPECT_TRUE(Editor::Range(5, 4).empty());
    EXPECT_EQ(Editor::Range(10341, 10343).size(), 3u);
    const std::vector<std::string> with = Editor::PlayerNames(true), without = Editor::PlayerNames(false);
    ASSERT_EQ(with.size(), 9u);
    ASSERT_EQ(without.size(), 8u);
    EXPECT_EQ(with[0], Core::Strings::Get(10102));
    EXPECT_EQ(with[1], without[0]);
}

} // namespace
