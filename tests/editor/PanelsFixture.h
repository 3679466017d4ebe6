// What the panel tests share: a drop-down choice, a click, typing into a field, the panel's corner, and
// a save read back through the editor's open, so each panel's edits are checked in the file they write.
#pragma once

#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/Panels.h"
#include "tests/editor/EditorFixture.h"

#include <string>

namespace editor_test {

inline SDL_Event Other() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    return e;
}

inline void Click(Editor::State& s, int32_t x, int32_t y) {
    Editor::HandleEvent(s, Press(x, y));
    Editor::HandleEvent(s, Release(x, y));
}

inline void Click(Editor::State& s, const SDL_Rect& r) { Click(s, r.x + r.w / 2, r.y + r.h / 2); }

// The drop-down at r opened by a press: the value it shows (-1 when none opened).
inline int32_t Shown(Editor::State& s, const SDL_Rect& r) {
    Editor::HandleEvent(s, Press(r.x + 4, r.y + r.h / 2));
    Editor::HandleEvent(s, Release(r.x + 4, r.y + r.h / 2));
    return s.ui.open_target ? *s.ui.open_target : -1;
}

// The drop-down at r opened and its row taken, as a press on the open list's row does.
inline bool Choose(Editor::State& s, const SDL_Rect& r, int32_t row) {
    if (Shown(s, r) == -1 && !s.ui.open_target) return false;
    s.ui.picked_target = s.ui.open_target;
    s.ui.picked_row = row;
    s.ui.open_target = nullptr;
    Editor::HandleEvent(s, Other());
    return true;
}

// The field at r focused and given text (after backspacing what it held).
inline void TypeInto(Editor::State& s, const SDL_Rect& r, const std::string& text) {
    Click(s, r);
    for (int k = 0; k < 16; ++k) Editor::HandleEvent(s, Key(SDLK_BACKSPACE));
    if (!text.empty()) Editor::HandleEvent(s, Typed(text.c_str()));
    Editor::HandleEvent(s, Key(SDLK_RETURN));
}

inline void OnTab(Editor::State& s, int32_t tab) {
    s.tab = tab;
    Editor::Layout(s);
    Editor::LoadFields(s);
}

inline SDL_Rect At(const Editor::State& s, int32_t x, int32_t y, int32_t w, int32_t h) {
    return SDL_Rect{s.panel.x + x, s.panel.y + y, w, h};
}

// The state's scenario saved, then read as the editor's open reads it.
inline Scenario::File Reopened(Editor::State& s, const std::string& name = "round.scn") {
    const std::string path = fm_test::TestFile(name);
    Scenario::File back;
    testing::internal::CaptureStderr();
    const bool saved = Editor::SaveTo(s, path, true);
    const bool read = saved && Editor::ReadForEditing(path, back);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved && read) << err;
    return back;
}

} // namespace editor_test
