/*
 * Lays out the editor's interface, draws it and turns events into edits. Run and the panels serve
 * two passes: with a renderer they draw, and with ui.renderer null the same widget calls read
 * ui.event. HandleEvent settles drags, releases and Escape first, then runs the input pass, and
 * gives the map only what no widget or dialog has claimed. Layout sets the rectangles both passes
 * rely on and must run again when the tab or the screen size changes. LoadFields refills the typed
 * texts whenever the file, the chosen player or the message kind changes.
 */
#include "editor/Interface.h"

#include "core/ConfigManager.h"
#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Panels.h"
#include "editor/Tools.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Widgets.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "ui/Minimap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Editor {

namespace {

// The position here is the value of state.units_tool and must match the switch in HandleEvent: 0
// places, 1 deletes, 2 drags, 3 rotates, 4 selects. kToolHelp follows the same order.
constexpr std::array<int32_t, 5> kTools = {10103, 10104, 10105, 10106, 10108};
constexpr std::array<int32_t, 5> kToolHelp = {30556, 30555, 30557, 30558, 30554};
// Captions for list kinds 1 to 4, in button order; the ids are not in sequence.
constexpr std::array<int32_t, 4> kLists = {10111, 10112, 10114, 10113};

void ClickInterface() { HAL::Audio::Play(kClickSound); }

std::string Number(int64_t n) { return std::to_string(n); }

// A message slot's string id from its typed text: -1 for an empty text or a lone "-".
int32_t IdOf(const std::string& text) {
    if (text.empty() || text == "-") return -1;
    // strtoll stops at the first character that is not part of a number, so "12a" gives 12 and
    // plain letters give 0. The clamp keeps long input inside the 32-bit id.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

// The tabs without a minimap get its room for a wider panel; see Layout.
bool MinimapShownFor(int32_t tab) { return tab != 3 && tab != 7 && tab != 8 && tab != 9; }

bool IsPress(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN; }

// Moves the file's unit and the entity that stands for it together. The entity leads through
// state.entities to a player and an object id, and the unit is looked up by that id; if a link is
// missing, nothing changes.
void MoveDragged(State& state, float x, float y) {
    if (!state.world) return;
    const auto found = state.entities.find(state.dragged);
    if (found == state.entities.end()) return;
    // Held by value, so it stays good while the entity is removed and placed again below.
    const Ref ref = found->second;
    if (ref.player < 0 || ref.player > 8) return;
    std::vector<Scenario::Unit>& units = state.file.players[static_cast<size_t>(ref.player)].units;
    const auto object = std::find_if(units.begin(), units.end(), [&](const Scenario::Unit& u) { return u.id == ref.object; });
    if (object == units.end()) return;
    float sx = x, sy = y;
    SnapAt(state, x, y, FootprintOf(object->type), sx, sy);
    Core::Fixed32 fx, fy;
    // World coordinates become fixed point with 32 fraction bits, so 10.5 turns into 45097156608;
    // ToFilePosition then converts them to the file's axes.
    ToFilePosition(state.file.width, Core::Fixed32::FromRaw(static_cast<int64_t>(std::llround(double(sx) * 4294967296.0))),
                   Core::Fixed32::FromRaw(static_cast<int64_t>(std::llround(double(sy) * 4294967296.0))), fx, fy);
    // Many pointer motions snap to the same spot; returning here avoids rebuilding the entity and
    // marking the scenario modified for nothing.
    if (fx == object->x && fy == object->y) return;
    const Core::Fixed32 old_x = object->x, old_y = object->y;
    object->x = fx;
    object->y = fy;
    // The old entity goes first, so the unit is not in the world twice while the new place is
    // tried.
    RemoveFromWorld(state, state.dragged);
    ECS::Entity placed = PlaceInWorld(state, *object, ref.player);
    // The world refused the new place, so the file gets its old position back and the unit is
    // placed there again.
    if (placed == ECS::kNull) {
        object->x = old_x;
        object->y = old_y;
        placed = PlaceInWorld(state, *object, ref.player);
    }
    // Placing makes a new entity, so the drag has to follow it or the next motion would look up
    // the removed one.
    state.dragged = placed;
    state.modified = 1;
}

} // namespace

// Both ends are included; a first id above the last gives an empty list.
std::vector<std::string> Range(int32_t first, int32_t last) {
    std::vector<std::string> out;
    for (int32_t id = first; id <= last; ++id) out.push_back(Core::Strings::Get(id));
    return out;
}

// With the extra first entry an index equals the player number; without it the index is the player
// number less 1, which DiplomacyPanel has to correct for.
std::vector<std::string> PlayerNames(bool with_nature) {
    std::vector<std::string> out;
    if (with_nature) out.push_back(Core::Strings::Get(10102));
    for (int32_t id = 10341; id <= 10348; ++id) out.push_back(Core::Strings::Get(id));
    return out;
}

// The graphic cache's colour slot decides, and a negative slot falls back to the player number
// less 1. Player 8 without a slot gets entry 7; player 0 without one ends at -1 and gets white.
SDL_Color PlayerInk(int32_t player) {
    static constexpr std::array<SDL_Color, 8> kInks = {{{0, 0, 255, 255},
                                                        {255, 0, 0, 255},
                                                        {0, 255, 0, 255},
                                                        {255, 255, 0, 255},
                                                        {0, 255, 255, 255},
                                                        {255, 0, 255, 255},
                                                        {223, 223, 223, 255},
                                                        {255, 130, 1, 255}}};
    int32_t slot = player >= 0 && player < 16 ? HAL::GraphicCache::Get().colour_slots[static_cast<size_t>(player)] : -1;
    if (slot < 0) slot = player - 1;
    if (slot < 0 || slot > 7) return SDL_Color{255, 255, 255, 255};
    return kInks[static_cast<size_t>(slot)];
}

// Everything is derived from the screen size and state.tab, so the tab must be set before the
// call.
void Layout(State& state) {
    const int32_t w = state.screen_width, h = state.screen_height;
    // Two rows of five: button 7 lands in the third column of the second row, at x = 2 + 112 * 2 =
    // 226 and y = 26.
    for (int32_t i = 0; i < 10; ++i)
        state.tab_buttons[static_cast<size_t>(i)] = SDL_Rect{2 + 112 * (i % 5), i < 5 ? 2 : 26, 109, 22};
    state.menu_button = SDL_Rect{w - 61, 5, 58, 40};
    state.corner_button = SDL_Rect{w - 25, h - 25, 20, 20};
    state.minimap = SDL_Rect{w - 230, h - 137, 230, 135};
    // Must come before the panel, whose width depends on it: on an 800-wide screen 566 with the
    // minimap and 796 without.
    state.minimap_shown = MinimapShownFor(state.tab) ? 1 : 0;
    state.panel = SDL_Rect{2, h - 152, state.minimap_shown ? w - 234 : w - 4, 150};
    // Tab 4 leaves room on the left for the 250-pixel unit list and tab 10 for the 225-pixel
    // trigger column.
    const int32_t x0 = state.tab == 4 ? 251 : state.tab == 10 ? 226 : 1;
    state.view = SDL_Rect{x0, 51, w - x0, h - 206};
    state.unit_list = SDL_Rect{0, 51, 250, h - 252};
    state.list_kind_buttons = {SDL_Rect{1, h - 200, 113, 23}, SDL_Rect{115, h - 201, 114, 23},
                               SDL_Rect{1, h - 176, 113, 23}, SDL_Rect{115, h - 177, 114, 23}};
    // The height of the two trigger lists and of the buttons beside them. A screen 600 high gives
    // a = 344 / 3 = 114 and b = 57, so the second list runs from 233 to 347. At 558 the formula
    // itself gives 100, so the fixed value joins on without a jump.
    const int32_t a = h <= 558 ? 100 : (h - 256) / 3;
    const int32_t b = h <= 558 ? 50 : a / 2;
    state.trigger_rects = {SDL_Rect{0, 47, 225, 22},           SDL_Rect{0, 69, 200, a},
                           SDL_Rect{200, 69, 25, b},           SDL_Rect{200, 70 + b, 25, b},
                           SDL_Rect{0, a + 70, 75, 22},        SDL_Rect{75, a + 70, 75, 22},
                           SDL_Rect{150, a + 70, 75, 22},      SDL_Rect{0, a + 97, 225, 22},
                           SDL_Rect{0, a + 119, 200, a},       SDL_Rect{200, a + 119, 25, b},
                           SDL_Rect{200, a + b + 120, 25, b},  SDL_Rect{1, h - 199, 112, 22},
                           SDL_Rect{114, h - 199, 112, 22},    SDL_Rect{1, h - 176, 225, 22}};
}

// Copies one way, from the file to the texts. Skipping it after a change of player or message
// would leave the old values on show, ready to be written to the new target.
void LoadFields(State& state) {
    const Scenario::Player& p = state.file.players[static_cast<size_t>(std::clamp(state.chosen_player, 1, 8))];
    state.player_fields[0] = Number(p.stockpiles[0]);
    state.player_fields[1] = Number(p.stockpiles[1]);
    // The form shows file slot 3 before slot 2, so whatever writes these fields back has to swap
    // them the same way.
    state.player_fields[2] = Number(p.stockpiles[3]);
    state.player_fields[3] = Number(p.stockpiles[2]);
    state.player_fields[4] = p.name;
    state.player_fields[5] = p.name_id < 0 ? std::string() : Number(p.name_id);
    const int32_t id = state.file.texts[static_cast<size_t>(std::clamp(state.message_kind, 0, 5))].string_id;
    // A negative id shows as an empty field, and IdOf turns an empty field back into -1.
    state.message_id_text = id < 0 ? std::string() : Number(id);
    state.victory_texts[0] = Number(state.file.victory.relics);
    state.victory_texts[1] = Number(state.file.victory.explored);
}

// The targets are first brought level with the camera as it stands, so the zoom step counts from
// the view on screen and not from an earlier target.
void ZoomAbout(State& state, float factor, float x, float y) {
    state.camera.target_x = state.camera.camera_x;
    state.camera.target_y = state.camera.camera_y;
    state.camera.target_zoom = state.camera.zoom;
    state.camera.ZoomBy(factor, x, y, true);
}

void UnitsPanel(State& state, Ui& ui, At at) {
    const int32_t x = at.x, y = at.y;
    // Built on the first call and kept, so later changes to the string table do not show.
    static const std::vector<std::string> kPlayers = PlayerNames(true);
    const SDL_Rect player_rect{x + 4, y + 4, 150, 22};
    Help(ui, player_rect, 30560);
    // The list has the extra first entry, so units_player is the player number itself, from 0 to
    // 8.
    if (Drop(ui, player_rect, kPlayers, state.units_player, true)) FillUnitList(state);

    for (int32_t k = 0; k < 5; ++k) {
        Help(ui, SDL_Rect{x + 400, y + 4 + 25 * k, 175, 25}, kToolHelp[static_cast<size_t>(k)]);
        if (Radio(ui, SDL_Rect{x + 400, y + 4 + 25 * k, 25, 25}, state.units_tool == k)) {
            state.units_tool = k;
            // The selection belongs to tool 4, whose contents list is shown below, so a change of
            // tool drops it.
            state.selected = ECS::kNull;
        }
        Label(ui, SDL_Rect{x + 425, y + 4 + 25 * k, 150, 22}, Core::Strings::Get(kTools[static_cast<size_t>(k)]));
    }
    Label(ui, SDL_Rect{x + 160, y + 2, 230, 22}, Core::Strings::Get(10109));

    std::vector<std::string> held_names;
    std::vector<Ref> held;
    // The contents are gathered anew in each pass, so they follow deletions at once; with another
    // tool the list is empty.
    if (state.units_tool == 4 && state.selected != ECS::kNull) {
        held = Inside(state, state.selected);
        for (const Ref& ref : held) {
            std::string name;
            if (ref.player >= 0 && ref.player <= 8)
                for (const Scenario::Unit& u : state.file.players[static_cast<size_t>(ref.player)].units)
                    if (u.id == ref.object && u.type >= 0) name = Core::ConfigManager::Get().GetUnitName(u.type);
            // A name is added even when none was found, because held_names and held must share
            // their indices for the removal below.
            held_names.push_back(name);
        }
    }
    // Without this reset a choice left from a longer list would index past the end of held.
    if (state.held_choice >= static_cast<int32_t>(held_names.size())) state.held_choice = -1;
    List(ui, SDL_Rect{x + 160, y + 22, 230, 90}, held_names, state.held_choice, state.held_first);
    if (Button(ui, SDL_Rect{x + 160, y + 117, 20, 20}, std::string(), state.held_choice >= 0, false)) {
        DeleteInside(state, held[static_cast<size_t>(state.held_choice)]);
        state.held_choice = -1;
    }
    Label(ui, SDL_Rect{x + 180, y + 117, 210, 22}, Core::Strings::Get(10110));

    Help(ui, state.unit_list, 30559);
    // Picking an entry in the list switches to the placing tool, so the next click on the map puts
    // it down.
    if (List(ui, state.unit_list, state.list_texts, state.list_choice, state.list_first)) state.units_tool = 0;

    for (int32_t j = 1; j <= 4; ++j) {
        const SDL_Rect& rect = state.list_kind_buttons[static_cast<size_t>(j - 1)];
        Help(ui, rect, 30560 + j);
        if (Button(ui, rect, Core::Strings::Get(kLists[static_cast<size_t>(j - 1)]), state.list_kind == j)) {
            state.list_kind = j;
            // The old choice and scroll position belong to the previous kind's list, so both go
            // back to the top before the refill.
            state.list_choice = state.list_first = 0;
            FillUnitList(state);
        }
    }
}

void DiplomacyPanel(State& state, Ui& ui, At at) {
    const int32_t x = at.x, y = at.y;
    static const std::vector<std::string> kPlayers = PlayerNames(false);
    const SDL_Rect chooser{x + 4, y + 4, 150, 22};
    Help(ui, chooser, 30625);
    int32_t shown = std::clamp(state.chosen_player, 1, 8) - 1;
    // The drop-down's value must keep one address across passes: the chosen player stands in for it.
    state.chosen_player = shown;
    const bool changed = Drop(ui, chooser, kPlayers, state.chosen_player, true);
    // Drop works on list indices, so player 3 is held as 2 during the call and a pick of the fifth
    // name turns 4 into player 5. Without a change the clamped number is restored.
    state.chosen_player = changed ? state.chosen_player + 1 : shown + 1;
    // Comes after the player number is restored, because LoadFields counts players from 1.
    if (changed) LoadFields(state);

    for (int32_t row = 0; row < 4; ++row)
        Label(ui, SDL_Rect{x + 2, y + 52 + 20 * row, 175, 22}, Core::Strings::Get(10701 + row));

    const int32_t chosen = std::clamp(state.chosen_player, 1, 8);
    Scenario::Player& me = state.file.players[static_cast<size_t>(chosen)];
    // The three radio rows write these values. A file that holds stance 2 shows no row picked, and
    // the 2 stays until one is clicked.
    constexpr std::array<int32_t, 3> kStances = {0, 1, 3};
    constexpr std::array<int32_t, 3> kStanceHelp = {30627, 30628, 30629};
    for (int32_t i = 1; i <= 8; ++i) {
        const int32_t cx = x + 300 + 31 * (i - 1);
        if (ui.renderer)
            Screens::DrawTextIn(ui.renderer, ui.font, SDL_Rect{cx, y + 28, 30, 22}, Number(i), PlayerInk(i),
                                ThemeOf(ui).ink_text2, true);
        for (int32_t s = 0; s < 3; ++s) {
            const SDL_Rect cell{cx, y + 52 + 20 * s, 26, 18};
            Help(ui, cell, kStanceHelp[static_cast<size_t>(s)]);
            // The chosen player's own column gets a drawn face in place of the radios, so the
            // stance towards oneself cannot be changed here. Only the cell is skipped; the victory
            // box below still works for that column.
            if (i == chosen) {
                if (ui.renderer && ui.theme) {
                    Screens::DrawShaded(ui.renderer, *ui.theme, cell);
                    Face(ui, cell, 4);
                    Screens::DrawEtched(ui.renderer, *ui.theme, cell);
                }
                continue;
            }
            uint8_t& stance = me.stances[static_cast<size_t>(i)];
            if (Radio(ui, cell, stance == kStances[static_cast<size_t>(s)])) {
                stance = static_cast<uint8_t>(kStances[static_cast<size_t>(s)]);
                state.modified = 1;
            }
        }
        const SDL_Rect victory{cx, y + 112, 26, 18};
        Help(ui, victory, 30626);
        // This box belongs to the column's player, not to the chosen one: the row shows the flags
        // of all eight players whoever is chosen.
        if (Check(ui, victory, state.file.players[static_cast<size_t>(i)].allied_victory)) state.modified = 1;
    }
}

void MessagesPanel(State& state, Ui& ui, At at) {
    const int32_t x = at.x, y = at.y;
    for (int32_t m = 0; m < 5; ++m) {
        Help(ui, SDL_Rect{x + 4, y + 8 + 22 * m, 232, 22}, 30592 + m);
        if (Radio(ui, SDL_Rect{x + 4, y + 8 + 22 * m, 30, 22}, state.message_kind == m)) {
            state.message_kind = m;
            // The id text has to follow the new message at once, or the field would show the
            // previous message's id.
            LoadFields(state);
        }
        Label(ui, SDL_Rect{x + 36, y + 8 + 22 * m, 200, 22}, Core::Strings::Get(kMessageTexts[static_cast<size_t>(m)]));
    }
    Label(ui, SDL_Rect{x + 330, y + 2, 150, 20}, Core::Strings::Get(10810));
    // Taken after the radios, so a click in this pass already leads to the new message's slot.
    Scenario::Text& slot = state.file.texts[static_cast<size_t>(std::clamp(state.message_kind, 0, 5))];
    const SDL_Rect id_rect{x + 240, y + 2, 90, 20};
    Help(ui, id_rect, 30598);
    if (Field(ui, id_rect, state.message_id_text, 6, true)) {
        // Written on each change of the field; clearing it stores -1.
        slot.string_id = IdOf(state.message_id_text);
        state.modified = 1;
    }
    const SDL_Rect box{x + 240, y + 24, state.panel.w - 280, state.panel.h - 28};
    Help(ui, box, 30592 + state.message_kind);
    if (TextBox(ui, box, slot.text)) state.modified = 1;
}

// Shared by the save-as and save-changes dialogs; at 800 x 600 it starts at (170, 220).
SDL_Rect SmallBox(const State& state) {
    return SDL_Rect{(state.screen_width - 460) / 2, (state.screen_height - 160) / 2, 460, 160};
}

namespace {

void SmallFrame(State& state, Ui& ui, const SDL_Rect& box) {
    if (!ui.renderer) return;
    Screens::BlitBackground(ui.renderer, state.theme, static_cast<uint32_t>(state.theme.palette_file), box);
    Screens::DrawBevel(ui.renderer, state.theme, box, false);
}

// Answers true in the input pass only, so drawing a frame cannot confirm the dialog a second time.
bool ReturnPressed(const Ui& ui) {
    if (ui.renderer || !ui.event || ui.event->type != SDL_KEYDOWN) return false;
    const SDL_Keycode key = ui.event->key.keysym.sym;
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

} // namespace

// Reached from the menu or from the save-changes question. In the second case state.after still
// holds the waiting command, which runs once the save has succeeded.
void SaveAsDialog(State& state, Ui& ui) {
    const SDL_Rect box = SmallBox(state);
    const int32_t bx = box.x, by = box.y;
    SmallFrame(state, ui, box);
    Label(ui, SDL_Rect{bx + 20, by + 16, 420, 22}, Core::Strings::Get(9412));
    Field(ui, SDL_Rect{bx + 20, by + 46, 420, 22}, state.save_as_name, kSaveAsLimit, false);
    const bool ok = Button(ui, SDL_Rect{bx + 20, by + 100, 200, 40}, Core::Strings::Get(4001), false) || ReturnPressed(ui);
    if (ok) {
        // Only a plain file name: a folder, a ".." or a control character would write elsewhere.
        if (!NameAccepted(state.save_as_name)) {
            // The dialog stays open, so the name can be corrected.
            NoticeId(state, 9415);
            return;
        }
        ClickInterface();
        const std::string path = SaveAsPath(state.save_as_name);
        state.modal = State::kNoDialog;
        // The field is about to disappear; left focused, it would keep HandleEvent from treating
        // keys as shortcuts.
        if (ui.focused == &state.save_as_name) ui.focused = nullptr;
        if (SaveTo(state, path, true)) {
            NoticeId(state, 1104);
            // Run only after a successful save: the waiting command may replace the scenario,
            // which would lose it after a failed write.
            if (state.after != State::kNothing) Perform(state, state.after);
        }
        return;
    }
    if (Button(ui, SDL_Rect{bx + 240, by + 100, 200, 40}, Core::Strings::Get(4002), false)) {
        ClickInterface();
        state.modal = State::kNoDialog;
        if (ui.focused == &state.save_as_name) ui.focused = nullptr;
    }
}

// Offers three answers: save and go on, go on without saving, or stay. The waiting command is in
// state.after, put there by AskFirst.
void SaveChangesDialog(State& state, Ui& ui) {
    const SDL_Rect box = SmallBox(state);
    const int32_t bx = box.x, by = box.y;
    SmallFrame(state, ui, box);
    if (ui.renderer) {
        const Screens::Theme& t = ThemeOf(ui);
        Screens::DrawWrapped(ui.renderer, ui.font, bx + 20, by + 20, 420, Core::Strings::Get(9287), t.ink_text1,
                             t.ink_text2, true);
    }
    if (Button(ui, SDL_Rect{bx + 20, by + 100, 130, 40}, Core::Strings::Get(4003), false)) {
        ClickInterface();
        // A scenario without a path needs a name first. state.after is left set, so SaveAsDialog
        // can finish the command.
        if (state.path.empty()) {
            state.modal = State::kSaveAs;
            state.save_as_name.clear();
            ui.focused = &state.save_as_name;
        } else if (SaveTo(state, state.path, true)) {
            // Reached only when the save worked; after a failure the question stays open and the
            // command keeps waiting.
            Perform(state, state.after);
        }
        return;
    }
    if (Button(ui, SDL_Rect{bx + 165, by + 100, 130, 40}, Core::Strings::Get(4004), false)) {
        ClickInterface();
        // Goes on with the changes unsaved; Perform also closes the dialog.
        Perform(state, state.after);
        return;
    }
    if (Button(ui, SDL_Rect{bx + 310, by + 100, 130, 40}, Core::Strings::Get(4002), false)) {
        ClickInterface();
        // The command is forgotten, or a later save-as would still carry it out.
        state.after = State::kNothing;
        state.modal = State::kNoDialog;
    }
}

// Widgets are called in the same order in both passes, and the dialog comes last so that it is
// drawn over the panels.
void Run(State& state, Ui& ui) {
    const bool input = ui.renderer == nullptr;
    // While a dialog is open the tabs and panels are still drawn behind it but receive no input.
    if (!(state.modal != State::kNoDialog && input)) {
        for (int32_t i = 0; i < 10; ++i) {
            const SDL_Rect& rect = state.tab_buttons[static_cast<size_t>(i)];
            Help(ui, rect, kTabHelp[static_cast<size_t>(i)]);
            if (Button(ui, rect, Core::Strings::Get(kTabStrings[static_cast<size_t>(i)]), state.tab == i + 1)) {
                ClickInterface();
                state.tab = i + 1;
                // The focused field may belong to the tab being left.
                ui.focused = nullptr;
                // Follows the change of tab, because the panel, the map view and the minimap
                // depend on it; the panel's origin is read further down, after this.
                Layout(state);
                LoadFields(state);
            }
        }
        Help(ui, state.menu_button, 30640);
        if (Button(ui, state.menu_button, Core::Strings::Get(10020), false)) {
            ClickInterface();
            state.modal = State::kMenu;
        }
        const At at{state.panel.x, state.panel.y};
        switch (state.tab) {
        case 1: MapPanel(state, ui, at); break;
        case 2: TerrainPanel(state, ui, at); break;
        case 3: PlayersPanel(state, ui, at); break;
        case 4: UnitsPanel(state, ui, at); break;
        case 5: DiplomacyPanel(state, ui, at); break;
        case 6: VictoryPanel(state, ui, at); break;
        case 7: OptionsPanel(state, ui, at); break;
        case 8: MessagesPanel(state, ui, at); break;
        case 9: CinematicsPanel(state, ui, at); break;
        case 10:
            TriggerColumn(state, ui);
            TriggerPanel(state, ui, at);
            break;
        default: break;
        }
        Button(ui, state.corner_button, Core::Strings::Get(4009), false);
    }
    switch (state.modal) {
    case State::kMenu: DrawMenuDialog(state, ui); break;
    case State::kOpenDialog: DrawOpen(state, ui); break;
    case State::kSaveAs: SaveAsDialog(state, ui); break;
    case State::kSaveChanges: SaveChangesDialog(state, ui); break;
    default: break;
    }
}

// Motion and most releases are settled here and return early. Presses, keys and the wheel go
// through the widgets first and reach the map only if they are left over.
void HandleEvent(State& state, const SDL_Event& e) {
    if (!state.open) return;
    Ui& ui = state.ui;
    float wx = 0, wy = 0;
    switch (e.type) {
    case SDL_QUIT: state.leave = State::kWindowClosed; return;
    case SDL_MOUSEMOTION:
        ui.pointer_x = e.motion.x;
        ui.pointer_y = e.motion.y;
        // The drag flags are set by a press on the map and cleared by the release, so motion just
        // continues whichever drag is under way.
        if (state.painting) PaintAt(state, ui.pointer_x, ui.pointer_y);
        // Tile centres lie on whole numbers, so adding 0.5 before the floor picks the nearest
        // tile: 3.4 gives 3 and 3.5 gives 4.
        if ((state.raising_cliffs || state.erasing_cliffs) && WorldAt(state, ui.pointer_x, ui.pointer_y, wx, wy))
            CliffDrag(state, static_cast<int32_t>(std::floor(wx + 0.5f)), static_cast<int32_t>(std::floor(wy + 0.5f)));
        if (state.dragged != ECS::kNull && WorldAt(state, ui.pointer_x, ui.pointer_y, wx, wy)) MoveDragged(state, wx, wy);
        if (state.area_dragging && WorldAt(state, ui.pointer_x, ui.pointer_y, wx, wy)) {
            int32_t fx = 0, fy = 0;
            FileTileAt(state, wx, wy, fx, fy);
            // Entries 0 and 1 keep the corner that was pressed, and 2 and 3 follow the pointer,
            // held to the map. The second corner may therefore be smaller than the first.
            state.area[2] = std::clamp(fx, 0, std::max(0, static_cast<int32_t>(state.file.width) - 1));
            state.area[3] = std::clamp(fy, 0, std::max(0, static_cast<int32_t>(state.file.height) - 1));
        }
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ui.pointer_x = e.button.x;
        ui.pointer_y = e.button.y;
        // True from a left press until the next button event of another sort, so a right press or
        // release clears it too.
        ui.pointer_down = e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT;
        // Left and right releases end their drags and stop here, wherever the pointer is;
        // otherwise a drag let go over a panel would carry on. Other buttons' releases fall
        // through to the widgets.
        if (e.type == SDL_MOUSEBUTTONUP) {
            if (e.button.button == SDL_BUTTON_LEFT) {
                state.painting = 0;
                state.area_dragging = 0;
                state.dragged = ECS::kNull;
                if (state.raising_cliffs) CliffUp(state);
                return;
            }
            if (e.button.button == SDL_BUTTON_RIGHT) {
                if (state.erasing_cliffs) CliffUp(state);
                return;
            }
        } else if (ui.open_target) {
            // An open drop-down gets the press before everything else; a false answer ends the
            // event here.
            if (!PressOpenList(ui, e.button.x, e.button.y)) return;
        }
        break;
    case SDL_KEYDOWN:
        // Escape undoes one layer at a time: the open drop-down, then the dialog, then the trigger
        // pick. With none of them active it opens the menu.
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            if (ui.open_target) ui.open_target = nullptr;
            else if (state.modal != State::kNoDialog) state.modal = State::kNoDialog;
            else if (state.pick_mode != 0) state.pick_mode = 0;
            else state.modal = State::kMenu;
            return;
        }
        break;
    default: break;
    }

    // A null renderer is what marks the input pass for Run and the widgets, so it is taken out for
    // the call and put back afterwards.
    SDL_Renderer* kept = ui.renderer;
    ui.renderer = nullptr;
    ui.event = &e;
    ui.click_used = false;
    Run(state, ui);
    // The event belongs to the caller, so the pointer must not outlive this call.
    ui.event = nullptr;
    ui.renderer = kept;
    // Keeps a click on a widget from also editing the map beneath it. The dialog check also covers
    // one that Run has just opened.
    if (ui.click_used || state.modal != State::kNoDialog) return;

    if (IsPress(e)) {
        const int32_t px = e.button.x, py = e.button.y;
        // Tested before the map and for any mouse button, so a right press here moves the view and
        // leaves the selection alone.
        if (state.minimap_shown && state.world && Screens::Hit(state.minimap, px, py)) {
            const SDL_FRect rect{float(state.minimap.x), float(state.minimap.y), float(state.minimap.w), float(state.minimap.h)};
            float tx = 0, ty = 0;
            if (Rendering::UIRenderer::MinimapUnproject(rect, float(px), float(py), state.world->grid.width,
                                                        state.world->grid.height, tx, ty))
                CentreOn(state, tx, ty);
            return;
        }
        if (e.button.button == SDL_BUTTON_LEFT) {
            // A press outside the widgets ends typing, which makes the keyboard shortcuts work
            // again.
            ui.focused = nullptr;
            if (!WorldAt(state, px, py, wx, wy)) return;
            const int32_t tile_x = static_cast<int32_t>(std::floor(wx + 0.5f));
            const int32_t tile_y = static_cast<int32_t>(std::floor(wy + 0.5f));
            if (state.tab == 10 && state.pick_mode != 0) {
                TriggerPick(state, wx, wy);
            } else if (state.tab == 2) {
                if (state.terrain_tool == 4) {
                    int32_t fx = 0, fy = 0;
                    FileTileAt(state, wx, wy, fx, fy);
                    // With a copy in hand the press lays it down; without one it starts choosing
                    // the area to copy.
                    if (state.clipboard_held) {
                        LayCopy(state, fx, fy);
                    } else {
                        state.area_dragging = state.area_chosen = 1;
                        // Both corners start on the pressed tile, so a click without a drag
                        // chooses exactly one tile.
                        state.area = {fx, fy, fx, fy};
                    }
                } else if (state.terrain_tool == 3) {
                    // The left button passes true and the right button, further down, false;
                    // motion and release then go by raising_cliffs and erasing_cliffs.
                    CliffDown(state, tile_x, tile_y, true);
                } else {
                    state.painting = 1;
                    // No tile has these coordinates, so the last tile of the previous stroke does
                    // not count for the new one.
                    state.last_painted_x = state.last_painted_y = -1;
                    PaintAt(state, px, py);
                }
            } else if (state.tab == 4) {
                switch (state.units_tool) {
                case 0: Place(state, wx, wy); break;
                case 1: Delete(state, ThingAt(state, wx, wy)); break;
                // Only takes hold of the thing; MoveDragged does the moving with each motion until
                // the left button is released.
                case 2: state.dragged = ThingAt(state, wx, wy); break;
                case 3: Rotate(state, ThingAt(state, wx, wy)); break;
                case 4: state.selected = ThingAt(state, wx, wy); break;
                default: break;
                }
            }
            return;
        }
        if (e.button.button == SDL_BUTTON_RIGHT) {
            // A right press cancels the trigger pick and the selection on every tab, before it may
            // start erasing cliffs.
            state.pick_mode = 0;
            state.selected = ECS::kNull;
            if (state.tab == 2 && state.terrain_tool == 3 && WorldAt(state, px, py, wx, wy))
                CliffDown(state, static_cast<int32_t>(std::floor(wx + 0.5f)), static_cast<int32_t>(std::floor(wy + 0.5f)),
                          false);
        }
        return;
    }
    // While a field is focused its keys are text, so a typed minus must not zoom nor Delete remove
    // a unit.
    if (e.type == SDL_KEYDOWN && !ui.focused) {
        if (e.key.keysym.sym == SDLK_DELETE) {
            if (state.selected != ECS::kNull) Delete(state, state.selected);
            // Cleared after the deletion, so no later command works on an entity that is gone.
            state.selected = ECS::kNull;
        }
        // Combinations with Ctrl or Alt do not zoom; Delete has been handled above and works with
        // them.
        if (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) return;
        // Keys zoom about the middle of the map view, while the wheel zooms about the pointer.
        const float cx = float(state.view.x) + float(state.view.w) / 2, cy = float(state.view.y) + float(state.view.h) / 2;
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_MINUS || key == SDLK_KP_MINUS) ZoomAbout(state, kZoomOutStep, cx, cy);
        else if (key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS) ZoomAbout(state, kZoomStep, cx, cy);
        return;
    }
    // Uses the pointer position kept from the last motion or button event, and only over the map
    // view, so scrolling over a panel does not zoom.
    if (e.type == SDL_MOUSEWHEEL && e.wheel.y != 0 && Screens::Hit(state.view, ui.pointer_x, ui.pointer_y))
        ZoomAbout(state, e.wheel.y > 0 ? kZoomStep : kZoomOutStep, float(ui.pointer_x), float(ui.pointer_y));
}

} // namespace Editor
