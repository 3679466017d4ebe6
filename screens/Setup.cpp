/*
 * Runs the single-player setup page: builds its lists, boxes and buttons, edits them with the
 * mouse and turns them into a Core::GameSetup. All of it lives in the one static Setup returned by
 * State. OpenSingle sets the mode and rebuilds the widgets, SingleEvent changes them, and a
 * completed click on Start sends them through StartSetup and Settings into the request.
 * SetupDropDowns decides which lists exist at the moment, and both events and drawing go by it.
 */
#include "screens/Setup.h"

#include "core/ConfigManager.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "platform/Music.h"
#include "platform/Window.h"
#include "screens/Screens.h"
#include "screens/kit/ScreenText.h"
#include "screens/techtree/TechTree.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <ctime>

namespace Screens::Setup {

namespace {

constexpr int32_t kClickSoundSetup = 50301;
constexpr SDL_Color kBlackSetup{0, 0, 0, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};

// The buttons a press is remembered on, so that only a release over the same one acts.
enum PressedSetup : int32_t { kStart = 0, kCancel = 1, kReset = 2, kTechTree = 3, kClose = 4 };

// Mixing in the milliseconds since SDL started tells apart two games begun within the same second.
uint32_t CalendarSeed() { return uint32_t(std::time(nullptr)) ^ SDL_GetTicks(); }

// Both ends are included: 10230 to 10243 gives 14 items.
std::vector<std::string> Texts(int32_t first, int32_t last) {
    std::vector<std::string> items;
    for (int32_t id = first; id <= last; ++id) items.push_back(Core::Strings::Get(id));
    return items;
}
// Braced ids choose this overload; it keeps the order given, for lists whose ids do not run on.
std::vector<std::string> Texts(std::initializer_list<int32_t> ids) {
    std::vector<std::string> items;
    for (const int32_t id : ids) items.push_back(Core::Strings::Get(id));
    return items;
}

// Starting from a fresh DropDown also closes a list that was open. The row picks the height from
// kSettingRows; the time limit and the score share row 9 because only one of them is shown at a
// time.
void Setting(DropDown& drop, int32_t row, std::vector<std::string> items, int32_t selected) {
    drop = DropDown{};
    drop.rect = SDL_Rect{615, kSettingRows[size_t(row)], 166, 21};
    drop.items = std::move(items);
    drop.selected = selected;
    drop.font = 3;
}

// SingleEvent toggles a box only if it is bevelled, so this flag also makes the box clickable.
void Box(CheckBox& box, SDL_Rect rect, bool checked) {
    box.rect = rect;
    box.checked = checked;
    box.bevelled = true;
}

Button MakeButtonSetup(SDL_Rect rect, int32_t label) {
    Button b;
    b.rect = rect;
    // Label 0 means no text, as for the technology tree button, which is drawn as a picture.
    b.label = label ? Core::Strings::Get(label) : std::string();
    b.font = 0;
    return b;
}

void PlaceRow(PlayerRow& row, int32_t y) { row.civ.rect.y = row.colour.rect.y = row.team.rect.y = y; }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// The civilisation of a row: its item, or from the random state when the item is 0.
int32_t CivOf(const PlayerRow& row, uint32_t& s) {
    // A fixed choice returns without advancing the state, so which rows are random affects what
    // the later random rows draw.
    if (row.civ.selected > 0) return row.civ.selected;
    // One step of a linear congruential generator with wrapping 32-bit arithmetic. The low bits of
    // such a generator repeat quickly, so the result uses the bits from 8 up. From state 0 the new
    // state is 1013904223, shifted 3960563, remainder 9 by 13, so the civilisation is 10; the
    // range is 1 to 13.
    s = s * 1664525u + 1013904223u;
    return int32_t((s >> 8) % 13u) + 1;
}

// Gives the button under a point, or -1 for none. Press and release both use it, so their answers
// can be compared.
int32_t PressedAtSetup(const Setup& s, int32_t x, int32_t y) {
    if (Hit(s.start.rect, x, y)) return kStart;
    if (Hit(s.cancel.rect, x, y)) return kCancel;
    if (Hit(s.reset.rect, x, y)) return kReset;
    if (Hit(s.tech_tree.rect, x, y)) return kTechTree;
    if (Hit(kCloseBox, x, y)) return kClose;
    return -1;
}

void LabelSetup(SDL_Renderer* r, int32_t font, int32_t x, int32_t y, int32_t id, Align align) {
    DrawText(r, font, x, y, Core::Strings::Get(id), kBlackSetup, kBlackSetup, align, false);
}

} // namespace

// Captions hold pointers to the widgets' rectangles, so those widgets must stay in place during
// the call. Text sits 7 left of its widget, and 2 lower for boxes, which are taller than lists.
void DrawCaptions(SDL_Renderer* renderer, const std::vector<Caption>& drops, const std::vector<Caption>& boxes) {
    for (const Caption& c : drops) LabelSetup(renderer, kLabelFont, c.rect->x - 7, c.rect->y + 3, c.id, 2);
    for (const Caption& c : boxes) LabelSetup(renderer, kLabelFont, c.rect->x - 7, c.rect->y + 5, c.id, 2);
}

// A replaceable function, so a caller can fix the seed and get the same game again; ResetState
// puts the clock back.
uint32_t (*g_seed)() = &CalendarSeed;

Setup& State() {
    static Setup setup;
    return setup;
}

// Counts from 1, so item 0 shows 1. Code that needs the number itself has to add 1 to the
// selection.
std::vector<std::string> Numbers(int32_t n) {
    std::vector<std::string> items;
    for (int32_t i = 1; i <= n; ++i) items.push_back(std::to_string(i));
    return items;
}

// Leaves the row at height 0; PlaceRow has to follow before it is drawn or clicked.
void MakeRow(PlayerRow& row, int32_t player) {
    row.civ = DropDown{};
    row.civ.rect = SDL_Rect{240, 0, 110, 20};
    row.civ.items = Texts(10230, 10243);
    row.civ.selected = 0;
    row.civ.font = 3;
    row.civ.arrow_left = true;
    row.civ.arrow_left_ink = kBlackSetup;
    row.colour = DropDown{};
    row.colour.rect = SDL_Rect{367, 0, 30, 20};
    row.colour.items = Numbers(8);
    // Players count from 1 and colours from 0, so each row starts with a colour of its own.
    row.colour.selected = player - 1;
    row.colour.font = 3;
    row.colour.button_look = true;
    row.colour.own_ink = true;
    // Only a starting value: for the local player DrawSingle replaces it with the palette colour
    // before the list is drawn.
    row.colour.ink = kWhite;
    row.team = DropDown{};
    row.team.rect = SDL_Rect{456, 0, 30, 20};
    row.team.items = Texts({9648});
    // Items 1 to 4 are the team numbers themselves, with item 0 as the entry before them, so the
    // selection can be stored as the team directly.
    for (const std::string& n : Numbers(4)) row.team.items.push_back(n);
    row.team.selected = 0;
    row.team.font = 3;
    row.team.button_look = true;
}

// Reads s.mode for the game type, so the mode has to be set first. Every other value goes back to
// its default.
void ResetSettings(Setup& s) {
    Setting(s.difficulty, 0, Texts(11216, 11220), 3);
    Setting(s.opponents, 1, Numbers(7), 0);
    Setting(s.game_type, 1, Texts({9653, 9753, 9751}), Clamp(s.mode, 0, 2));
    Setting(s.map, 2, Texts(10875, 10890), 0);
    Setting(s.map_size, 3, Texts(10611, 10616), 0);
    Setting(s.resources, 4, Texts({9702, 9703, 9704}), 0);
    std::vector<std::string> limits;
    for (const int32_t limit : Core::kPopulationLimits) limits.push_back(std::to_string(limit));
    Setting(s.population, 5, std::move(limits), 2);
    Setting(s.reveal, 6, Texts({9755, 9756, 9757}), 0);
    Setting(s.age, 7, Texts({4332, 4202, 4203, 4204}), 0);
    Setting(s.victory, 8, Texts({4332, 4321, 4329, 4330}), 0);
    Setting(s.time_limit, 9, Texts(9780, 9786), 2);
    std::vector<std::string> scores;
    for (const int32_t score : kScores) scores.push_back(std::to_string(score));
    Setting(s.score, 9, std::move(scores), 6);
    Box(s.extra_option, {613, 373, 24, 26}, true);
    Box(s.lock_teams, {740, 373, 24, 26}, true);
    Box(s.all_techs, {613, 401, 24, 26}, false);
    Box(s.record, {740, 401, 24, 26}, false);
    Box(s.cheats, {613, 429, 24, 26}, false);
}

void ResetSetup(Setup& s) {
    MakeRow(s.rows[0], 1);
    PlaceRow(s.rows[0], 87);
    // All seven computer rows are built whatever the number of opponents, so raising it later
    // finds them ready. They start at 160 in steps of 24, which puts row 7 at 304.
    for (int32_t k = 1; k < 8; ++k) {
        MakeRow(s.rows[size_t(k)], k + 1);
        PlaceRow(s.rows[size_t(k)], 160 + 24 * (k - 1));
    }
    ResetSettings(s);
    s.start = MakeButtonSetup({37, 551, 160, 35}, 9710);
    s.cancel = MakeButtonSetup({217, 551, 163, 35}, 4002);
    s.reset = MakeButtonSetup({681, 52, 94, 28}, 9305);
    s.tech_tree = MakeButtonSetup({300, 491, 36, 36}, 0);
    // Forgets any press in progress, since the buttons have just been rebuilt.
    s.pressed = -1;
}

// Lists only what is on the page now, so a hidden list can be neither drawn nor clicked. The
// pointers lead into s and are good only as long as s is. In mode 2 the resources are left out,
// and for computer players only civilisation and team can be chosen.
std::vector<DropDown*> SetupDropDowns(Setup& s) {
    std::vector<DropDown*> out = {&s.difficulty, &s.opponents, &s.map, &s.map_size};
    if (s.mode != 2) out.push_back(&s.resources);
    for (DropDown* d : {&s.population, &s.reveal, &s.age, &s.victory}) out.push_back(d);
    if (s.victory.selected == 2) out.push_back(&s.time_limit);
    if (s.victory.selected == 3) out.push_back(&s.score);
    out.push_back(&s.rows[0].civ);
    out.push_back(&s.rows[0].colour);
    out.push_back(&s.rows[0].team);
    // The list starts at one opponent, so item 0 means 1 and item 6 means 7, the last row there
    // is.
    const int32_t opponents = Clamp(s.opponents.selected, 0, 6) + 1;
    for (int32_t k = 1; k <= opponents; ++k) {
        out.push_back(&s.rows[size_t(k)].civ);
        out.push_back(&s.rows[size_t(k)].team);
    }
    return out;
}

// Turns selections into game values and leaves the players to StartSetup. The clamps keep each
// table index in range, so a table that changes length needs its bound changed here too.
Core::GameSetup Settings(const Setup& s) {
    Core::GameSetup setup = Core::DefaultSetup();
    const int32_t map = s.map.selected;
    // A selection outside the script table leaves the name empty, which StartSetup takes as a
    // request for a random map.
    setup.map_script = map >= 0 && map < int32_t(Core::kMapScripts.size()) ? std::string(Core::kMapScripts[size_t(map)])
                                                                           : std::string();
    setup.map_tiles = Core::kMapSizes[size_t(Clamp(s.map_size.selected, 0, 5))].tiles;
    // Mode 2 has no resources list and always starts with 4. Otherwise items 0, 1 and 2 become 0,
    // 2 and 3, so the item number is not the stored value.
    if (s.mode == 2) setup.starting_resources = 4;
    else setup.starting_resources = uint8_t(s.resources.selected == 1 ? 2 : s.resources.selected == 2 ? 3 : 0);
    setup.population_limit = Core::kPopulationLimits[size_t(Clamp(s.population.selected, 0, 18))];
    setup.reveal = s.reveal.selected == 1 ? Core::Reveal::Explored : s.reveal.selected == 2 ? Core::Reveal::All : Core::Reveal::Normal;
    setup.starting_age = s.age.selected;
    setup.victory_kind = Core::VictoryKind(kVictories[size_t(Clamp(s.victory.selected, 0, 3))]);
    // The time limit and score goal are written only for their own kind of victory; otherwise the
    // values from DefaultSetup stay.
    if (setup.victory_kind == Core::VictoryKind::TimeLimit) setup.time_limit = kTimes[size_t(Clamp(s.time_limit.selected, 0, 6))];
    if (setup.victory_kind == Core::VictoryKind::Score) setup.score_goal = kScores[size_t(Clamp(s.score.selected, 0, 10))];
    setup.regicide = s.mode == 1;
    setup.death_match = s.mode == 2;
    setup.difficulty = s.difficulty.selected;
    setup.lock_teams = s.lock_teams.checked;
    setup.all_techs = s.all_techs.checked;
    setup.record = s.record.checked;
    // Without a session cheats are always on; the box counts only in a lobby.
    setup.cheats = s.session ? s.cheats.checked : 1;
    return setup;
}

// Draws every random choice from the seed, so the same form, seed and name give the same setup.
// The map is drawn first, then the local player's civilisation, then the opponents' in row order;
// changing that order changes the game a seed produces.
Core::GameSetup StartSetup(const Setup& s, uint32_t seed, const std::string& player_name) {
    Core::GameSetup setup = Settings(s);
    setup.seed = seed;
    uint32_t state = 0;
    if (!setup.map_script.empty()) {
        // With a chosen map no draw is spent on it, and the state starts from the seed by a
        // different multiplier. Both products wrap at 32 bits, which unsigned arithmetic defines.
        state = seed * 0x9E3779B1u;
    } else {
        state = seed * 93762557u + 1013904223u;
        setup.map_script = std::string(Core::kMapScripts[(state >> 8) % uint32_t(Core::kMapScripts.size())]);
    }
    // Blanks slots 1 to 8 first, so slots beyond the chosen opponents stay absent. Slot 0 is left
    // as Settings gave it.
    for (size_t slot = 1; slot <= 8; ++slot) {
        Core::PlayerSetup& p = setup.players[slot];
        p = Core::PlayerSetup{};
        p.present = 0;
        p.civilisation = 1;
        p.team = 0;
        p.computer = 0;
        p.name.clear();
        p.colour = -1;
        p.starting_age = -1;
    }
    Core::PlayerSetup& local = setup.players[1];
    local.present = 1;
    local.civilisation = CivOf(s.rows[0], state);
    local.team = uint8_t(Clamp(s.rows[0].team.selected, 0, 4));
    local.name = player_name;
    local.colour = s.rows[0].colour.selected;
    const int32_t opponents = Clamp(s.opponents.selected, 0, 6) + 1;
    for (int32_t k = 1; k <= opponents; ++k) {
        const PlayerRow& row = s.rows[size_t(k)];
        // Row k fills slot k + 1, because row 0 is the local player in slot 1.
        Core::PlayerSetup& p = setup.players[size_t(k + 1)];
        p.present = 1;
        p.computer = 1;
        p.civilisation = CivOf(row, state);
        p.team = uint8_t(Clamp(row.team.selected, 0, 4));
        p.colour = row.colour.selected;
    }
    return setup;
}

void OpenSingle(int32_t mode) {
    Setup& s = State();
    // The map, the difficulty and the computer players' civilisations chosen on the last visit stay for
    // the next; the rest starts afresh, and Reset drops these too.
    const bool visited = !s.rows[0].civ.items.empty() && !s.session;
    // Taken before ResetSetup overwrites them. They are put back only if the rows had been built
    // and the last use was not a lobby, because a Setup never opened has no civilisation items.
    const int32_t map = s.map.selected, difficulty = s.difficulty.selected;
    std::array<int32_t, 8> civs{};
    for (size_t k = 1; k < civs.size(); ++k) civs[k] = s.rows[k].civ.selected;
    // Cleared after the test above has read it; from here on events and drawing go to the
    // single-player page.
    s.session = nullptr;
    // Must come before ResetSetup, which reads the mode.
    s.mode = Clamp(mode, 0, 2);
    ResetSetup(s);
    if (visited) {
        s.map.selected = Clamp(map, 0, int32_t(s.map.items.size()) - 1);
        s.difficulty.selected = Clamp(difficulty, 0, int32_t(s.difficulty.items.size()) - 1);
        for (size_t k = 1; k < civs.size(); ++k)
            s.rows[k].civ.selected = Clamp(civs[k], 0, int32_t(s.rows[k].civ.items.size()) - 1);
    }
    // Sets the screen directly instead of through Open, so it has to turn text input off itself.
    S().screen = kSetupScreen;
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
}

// Lists and boxes act on the press, while buttons act on a release over the button that was
// pressed.
void SingleEvent(const SDL_Event& event, Request& request) {
    Setup& s = State();
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        s.pressed = PressedAtSetup(s, x, y);
        const std::vector<DropDown*> drops = SetupDropDowns(s);
        // Open lists go first, because they may lie over other controls: the press belongs to the
        // list and must not reach what is beneath it.
        for (DropDown* d : drops) {
            if (!d->open) continue;
            const int32_t before = d->selected;
            ClickDropDown(*d, x, y, 600);
            HAL::Audio::Play(kClickSoundSetup);
            // The music follows the local player's civilisation, and only when the choice really
            // changed.
            if (d == &s.rows[0].civ && d->selected != before) Audio::Music::Civ(d->selected);
            // Keeps the coming release from setting off a button that lies under the list.
            s.pressed = -1;
            return;
        }
        for (DropDown* d : drops) {
            if (ClickDropDown(*d, x, y, 600)) {
                HAL::Audio::Play(kClickSoundSetup);
                s.pressed = -1;
                return;
            }
        }
        for (CheckBox* box : {&s.extra_option, &s.lock_teams, &s.all_techs, &s.record}) {
            if (box->bevelled && Hit(box->rect, x, y)) {
                box->checked = !box->checked;
                HAL::Audio::Play(kClickSoundSetup);
                return;
            }
        }
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t pressed = s.pressed;
        // Cleared whatever happens next, so one press can complete at most one click.
        s.pressed = -1;
        const int32_t over = PressedAtSetup(s, event.button.x, event.button.y);
        // Pressing Start and letting go over Cancel does neither.
        if (over < 0 || over != pressed) return;
        HAL::Audio::Play(kClickSoundSetup);
        switch (over) {
        case kStart:
            // The seed is drawn at the click, so each start asks for a new one.
            request.setup = StartSetup(s, g_seed(), Core::Profile::Current().name);
            request.kind = Request::kNewGame;
            break;
        case kCancel: Open(kMainScreen); break;
        // Keeps the mode but drops the map, difficulty and civilisations that OpenSingle would
        // carry over.
        case kReset: ResetSetup(s); break;
        case kTechTree: TechTree::OpenPregame(s.rows[0].civ.selected); break;
        case kClose: request.kind = Request::kQuit; break;
        default: break;
        }
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) Open(kMainScreen);
}

void DrawSingle(SDL_Renderer* r, const Pointer& pointer) {
    Setup& s = State();
    const Theme& theme = s.theme;
    DrawBackground(r, theme);
    LabelSetup(r, 1, 400, 6, kTitles[size_t(Clamp(s.mode, 0, 2))], 1);
    LabelSetup(r, kLabelFont, 56, 54, 9680, 0);
    LabelSetup(r, kLabelFont, 240, 54, 9681, 0);
    LabelSetup(r, kLabelFont, 367, 54, 9646, 0);
    LabelSetup(r, kLabelFont, 444, 54, 9647, 0);
    LabelSetup(r, kLabelFont, 56, 127, 13541, 0);
    DrawText(r, 3, 58, 89, Core::Profile::Current().name, kBlackSetup, kBlackSetup, 0, false);
    // Left as the zero-based item, so the loop below runs to and including it: item 2 labels three
    // rows.
    const int32_t opponents = Clamp(s.opponents.selected, 0, 6);
    for (int32_t k = 0; k <= opponents; ++k) LabelSetup(r, kLabelFont, 58, 162 + 24 * k, 9683, 0);
    LabelSetup(r, kLabelFont, 532, 50, 9682, 0);
    // The conditions on the captions repeat those of SetupDropDowns; if they part, a caption
    // stands without its list or a list without its caption.
    std::vector<Caption> captions = {{&s.difficulty.rect, 13513}, {&s.opponents.rect, 13541}, {&s.map.rect, 13511},
                                  {&s.map_size.rect, 13512}};
    if (s.mode != 2) captions.push_back({&s.resources.rect, 13514});
    for (const Caption c : {Caption{&s.population.rect, 13516}, Caption{&s.reveal.rect, 13522},
                            Caption{&s.age.rect, 13515}, Caption{&s.victory.rect, 13518}})
        captions.push_back(c);
    if (s.victory.selected == 2) captions.push_back({&s.time_limit.rect, 13519});
    if (s.victory.selected == 3) captions.push_back({&s.score.rect, 13520});
    const std::vector<Caption> boxes = {{&s.extra_option.rect, 13521}, {&s.lock_teams.rect, 13523},
                                        {&s.all_techs.rect, 13524}, {&s.record.rect, 13542}};
    DrawCaptions(r, captions, boxes);
    for (const CheckBox* box : {&s.extra_option, &s.lock_teams, &s.all_techs, &s.record})
        DrawCheckBox(r, theme, *box, pointer.x, pointer.y, pointer.held);
    // A button looks held only if the press began on it, which matches what the release will
    // accept.
    auto button = [&](const Button& b, int32_t which) {
        DrawButton(r, theme, b, StateOf(b, pointer.x, pointer.y, pointer.held && s.pressed == which));
    };
    button(s.start, kStart);
    button(s.cancel, kCancel);
    button(s.reset, kReset);
    DrawButtonArt(r, theme, 16, s.tech_tree.rect.x, s.tech_tree.rect.y);
    const std::vector<int32_t>& minimap = Core::ConfigManager::Get().player_minimap;
    const int32_t c = s.rows[0].colour.selected;
    // Turns the colour choice into a palette index and falls back to 0 when the table has no entry
    // for it.
    const int32_t index = c >= 0 && c < int32_t(minimap.size()) ? minimap[size_t(c)] : 0;
    const HAL::PaletteColor colour = HAL::GraphicCache::Get().GetPaletteColor(uint64_t(std::max(index, 0)));
    // Has to be set before the lists are drawn below, or the colour list would show the previous
    // choice for a frame.
    s.rows[0].colour.ink = SDL_Color{colour.r, colour.g, colour.b, 255};
    const std::vector<DropDown*> drops = SetupDropDowns(s);
    // Drawing goes in three passes: closed lists, then open ones, then the last open one, so that
    // an unfolded list is not covered by the lists below it.
    const DropDown* last_open = nullptr;
    for (const DropDown* d : drops) {
        if (d->open) last_open = d;
        else DrawDropDown(r, theme, *d, pointer.x, pointer.y, pointer.held, 600);
    }
    for (const DropDown* d : drops)
        if (d->open && d != last_open) DrawDropDown(r, theme, *d, pointer.x, pointer.y, pointer.held, 600);
    if (last_open) DrawDropDown(r, theme, *last_open, pointer.x, pointer.y, pointer.held, 600);
    DrawCloseBox(r, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

// The themes go too, so Init must make them again before the page is drawn.
void ResetState() {
    State() = Setup{};
    g_seed = &CalendarSeed;
}

} // namespace Screens::Setup
