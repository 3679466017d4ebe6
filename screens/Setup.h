// Screens::Setup — the single-player setup screen (screen 2): a row for the local player and one per
// computer opponent (civilisation, colour, team), the eleven settings, four check boxes, and Start, which
// turns the screen into a Core::GameSetup and leaves request kind 2. Three modes: standard, regicide,
// death match. The same record serves the network lobby (screen 5, screens/Multiplayer.h).
//
//   PlayerRow, Setup, State     the records
//   kSettingRows, kScores, kTimes, kVictories, kTitles   the screen's tables
//   Numbers, MakeRow, ResetSettings, ResetSetup, SetupDropDowns, Settings, StartSetup   building and reading
//   OpenSingle, SingleEvent, DrawSingle                  the screen
#pragma once

#include "core/GameSetup.h"
#include "net/Session.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Screens {

struct Request;

namespace Setup {

struct PlayerRow {
    DropDown civ;     // 0 random, 1..13 the civilisations
    DropDown colour;  // the player colours 1..8
    DropDown team;    // no team, 1..4
};

struct Setup {
    Theme theme;          // 50053
    Theme notice_theme;   // 50086, centred
    int32_t mode = 0;     // 0 standard, 1 regicide, 2 death match
    std::array<PlayerRow, 8> rows{};
    DropDown difficulty, opponents, map, map_size, resources, population, reveal, age, victory, time_limit, score;
    CheckBox extra_option, lock_teams, all_techs, record;
    Button start, cancel, reset, tech_tree;
    int32_t pressed = -1;             // the button the left button went down on (a Pressed value); -1 none
    Net::Session* session = nullptr;  // the lobby's, not owned; null on the single-player screen
    // The lobby's (screen 5).
    int32_t seen_revision = -1;
    std::array<DropDown, 8> seat_kinds{};
    std::array<PlayerRow, 8> seats{};
    DropDown game_type;
    CheckBox cheats;
    ListBox chat;
    TextField say;
    CheckBox ready;
    Button address;
    Notice notice;
    bool leave_after_notice = false;
};
Setup& State();

inline constexpr std::array<int32_t, 10> kSettingRows = {88, 117, 146, 175, 204, 233, 262, 291, 320, 349};
inline constexpr std::array<int32_t, 11> kScores = {14000, 13000, 12000, 11000, 10000, 9000,
                                                    8000,  7000,  6000,  5000,  4000};
inline constexpr std::array<int32_t, 7> kTimes = {15000, 13000, 11000, 9000, 7000, 5000, 3000};
inline constexpr std::array<uint8_t, 4> kVictories = {0, 1, 2, 3};
inline constexpr std::array<int32_t, 3> kTitles = {9653, 9753, 9751};
inline constexpr int32_t kRandomMapItem = 15;  // the sixteenth map item: a map drawn from the seed

// The setup screen's and the lobby's labels (the column headings, the settings' captions, the player
// rows) are set in one font.
inline constexpr int32_t kLabelFont = 3;
// A caption and the control it names.
struct Caption {
    const SDL_Rect* rect;
    int32_t id;
};
// The settings' captions of the setup screen and the lobby: each right-aligned 7 pixels before its
// drop-down (3 below its top) or its check box (5 below), in black.
void DrawCaptions(SDL_Renderer* renderer, const std::vector<Caption>& drops, const std::vector<Caption>& boxes);

// "1" .. "n".
std::vector<std::string> Numbers(int32_t n);
// The row's three drop-downs for player 1..8, y left 0.
void MakeRow(PlayerRow& row, int32_t player);
void ResetSettings(Setup& s);
void ResetSetup(Setup& s);
// The single-player screen's drop-downs in the order clicks are offered and they are drawn.
std::vector<DropDown*> SetupDropDowns(Setup& s);
// The setup the settings describe, players not filled in.
Core::GameSetup Settings(const Setup& s);
// What Start hands the shell for a seed: the settings, a random map and random civilisations drawn from
// the seed in slot order, the local player and the computer opponents.
Core::GameSetup StartSetup(const Setup& s, uint32_t seed, const std::string& player_name);
// The seed Start draws: the calendar seconds XOR the milliseconds since start; tests put their own.
extern uint32_t (*g_seed)();

void OpenSingle(int32_t mode);
void SingleEvent(const SDL_Event& event, Request& request);
void DrawSingle(SDL_Renderer* renderer, const Pointer& pointer);

// Tests' reset hook.
void ResetState();

} // namespace Setup
} // namespace Screens
