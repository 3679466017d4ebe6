// The dialogs' fixtures: a headless match world (tests/sim/match/MatchFixture.h, players 1 to 3, player 1
// the local seat) with the sample string and hotkey tables, the dialogs reset, the wall clock held and
// the process queue empty; and the events a player makes, in game-frame coordinates of a 1024 x 768 frame.
#pragma once

#include "core/CommandQueue.h"
#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "dialogs/DialogParts.h"
#include "dialogs/GameDialogs.h"
#include "platform/Clock.h"
#include "tests/sim/match/MatchFixture.h"
#include "ui/MessageLines.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <variant>
#include <string>
#include <vector>

namespace DialogTest {

inline constexpr int32_t kW = 1024, kH = 768;

inline SDL_Event Key(SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}
inline SDL_Event Button(uint32_t type, int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
inline SDL_Event Motion(int32_t x, int32_t y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
inline SDL_Event Wheel(int32_t y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}
inline SDL_Event Typed(const std::string& text) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, text.data(), std::min(text.size(), sizeof e.text.text - 1));
    return e;
}
// The dialogs' commands in words, for comparing lists: "stance 3 1 by 1", "tribute 2 3 300 by 1",
// "allied 1 by 1", "chat 2 3 hello by 1", "cheat 4 by 1"; "other" for any other kind.
inline std::string Say(const Core::Command& c) {
    auto n = [](auto v) { return std::to_string(static_cast<int64_t>(v)); };
    if (auto* d = std::get_if<Core::DiplomacyCommand>(&c)) return "stance " + n(d->other_player) + " " + n(d->stance) + " by " + n(d->player);
    if (auto* t = std::get_if<Core::TributeCommand>(&c))
        return "tribute " + n(t->recipient) + " " + n(t->resource) + " " + n(t->amount) + " by " + n(t->player);
    if (auto* a = std::get_if<Core::AlliedVictoryCommand>(&c)) return "allied " + n(a->on) + " by " + n(a->player);
    if (auto* m = std::get_if<Core::ChatCommand>(&c))
        return "chat " + n(m->audience) + " " + n(m->recipient) + " " + m->text + " by " + n(m->player);
    if (auto* k = std::get_if<Core::CheatCommand>(&c)) return "cheat " + n(k->code) + " by " + n(k->player);
    return "other";
}
inline std::vector<std::string> Said(const std::vector<Core::Command>& commands) {
    std::vector<std::string> words;
    for (const Core::Command& c : commands) words.push_back(Say(c));
    return words;
}

inline SDL_Point Middle(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

class World : public MatchTest::World {
public:
    void SetUp() override {
        MatchTest::World::SetUp();
        strings = Core::Strings::Texts();
        hotkeys = Core::Hotkeys::Table();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"));
        ASSERT_TRUE(Core::Hotkeys::Load(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/hotkeys.json"));
        Core::g_local = 1;
        Start();
        GameDialogs::Reset();
        GameDialogs::ForgetThemes();
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        HAL::Clock::Hold(100000);
        // The frame size the input lays its dialogs out for: a draw with no dialog open draws nothing.
        GameDialogs::Draw(nullptr, *sim, kW, kH);
    }
    void TearDown() override {
        GameDialogs::Reset();
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        HAL::Clock::Release();
        Core::ResetLocalPlayer();
        Core::Strings::Texts() = strings;
        Core::Hotkeys::Table() = hotkeys;
    }

    GameDialogs::State& D() { return GameDialogs::S(); }
    bool Send(const SDL_Event& e) { return GameDialogs::HandleEvent(e, *sim); }
    // A left click: press and release at the point; true when the release was used.
    bool ClickAt(SDL_Point p) {
        Send(Button(SDL_MOUSEBUTTONDOWN, p.x, p.y));
        return Send(Button(SDL_MOUSEBUTTONUP, p.x, p.y));
    }
    bool ClickAt(const SDL_Rect& r) { return ClickAt(Middle(r)); }
    std::vector<std::string> Pushed() { return Said(Core::CommandQueue::Get().PopAllCommands()); }
    std::vector<std::string> Posted() {
        std::vector<std::string> texts;
        for (const auto& line : Rendering::Messages::S().lines) texts.push_back(line.text);
        return texts;
    }

    Core::Strings::Table strings;
    std::vector<Core::Hotkeys::Entry> hotkeys;
};

} // namespace DialogTest
