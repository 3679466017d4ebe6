/*
 * Turns whole scenarios into editor state and back, and runs the editor menu and the open list. A
 * menu row that would drop the scenario goes through AskFirst, which either hands the command to
 * Perform or parks it in state.after behind the save-changes question. NewScenario and Open
 * replace state.file first and then rebuild the world and the typed fields from it, so that order
 * matters. SaveTo works on a copy and gives it to the state once the write has succeeded. TestPlay
 * saves, builds a game setup from the saved file and leaves it in the state with state.leave set.
 */
#include "editor/Files.h"

#include "core/GameSetup.h"
#include "core/Strings.h"
#include "editor/Interface.h"
#include "net/Files.h"
#include "platform/Audio.h"
#include "scenario/Setup.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "screens/kit/Folders.h"
#include "screens/kit/Widgets.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace Editor {

namespace {

// The string id of the leave row's caption; State::kLeaveEditor, which Perform puts into
// state.leave, is a different constant.
constexpr int32_t kLeaveEditor = 9288;

// A row's place in kMenuItems picks its command in DrawMenuDialog's switch, so moving a row means
// moving its case too. The offset is in pixels from the top of the dialog box.
struct MenuItem {
    int32_t string_id;
    int32_t offset;
};
// The leave entry has an id of its own: 9283 is the game menu's question "Do you want to leave this game".
constexpr std::array<MenuItem, 7> kMenuItems = {
    {{kLeaveEditor, 20}, {9281, 70}, {9282, 120}, {9285, 170}, {9262, 220}, {9286, 270}, {9284, 340}}};

void Click() { HAL::Audio::Play(kClickSound); }

// Does nothing in the input pass, where ui.renderer is null.
void Frame(State& state, Ui& ui, const SDL_Rect& box, bool shaded) {
    if (!ui.renderer) return;
    const uint32_t key = shaded ? Screens::ShadedKey(state.theme) : static_cast<uint32_t>(state.theme.palette_file);
    Screens::BlitBackground(ui.renderer, state.theme, key, box);
    Screens::DrawBevel(ui.renderer, state.theme, box, false);
}

// The command of a menu row that may wait for the save-changes question.
void AskFirst(State& state, int32_t after) {
    // The question's dialog reads state.after once it is answered, so the command is stored before
    // the dialog opens.
    if (state.modified) {
        state.after = after;
        state.modal = State::kSaveChanges;
        return;
    }
    Perform(state, after);
}

} // namespace

// Players 1 to 8 are filled in; entry 0 keeps the defaults of Scenario::File. The terrain and
// elevation arrays hold one value per tile, so their size must follow width and height.
Scenario::File NewFile() {
    Scenario::File file;
    file.version = "1.18";
    file.body_version_hundredths = 120;
    file.trigger_version_tenths = 16;
    file.width = file.height = 144;
    file.terrain.assign(144 * 144, 0);
    file.elevation.assign(144 * 144, 0);
    file.header_players = 8;
    file.next_unit_id = 0;
    // 72.5 in fixed point with 32 fraction bits, reached by integer arithmetic alone: 725 shifted
    // left by 32, then divided by 10.
    const Core::Fixed32 centre = Core::Fixed32::FromRaw((int64_t{725} << 32) / 10);
    for (int32_t p = 1; p <= 8; ++p) {
        Scenario::Player& player = file.players[static_cast<size_t>(p)];
        player.active = 1;
        player.human = p == 1 ? 1 : 0;
        player.civ = p;
        // Players 1 to 8 take the strings 10341 to 10348, the same ones PlayerNames lists.
        player.name = Core::Strings::Get(10340 + p);
        player.age = 0;
        player.colour = p - 1;
        player.camera_x = player.camera_y = centre;
        // These are in file order. LoadFields shows slots 2 and 3 the other way round, so the 100
        // appears in the fourth field.
        player.stockpiles = {200, 200, 100, 200};
        // Stance 0 towards oneself and 3 towards the rest, entry 0 included; both values are among
        // the three the diplomacy panel offers.
        for (int32_t q = 0; q <= 8; ++q) player.stances[static_cast<size_t>(q)] = q == p ? 0 : 3;
    }
    file.victory.mode = 0;
    file.victory.conquest = 1;
    file.view_x = file.view_y = 72;
    return file;
}

// A name passes when cleaning it changes nothing, so a bad name is refused instead of being saved
// under another one. The limit counts bytes, so a letter stored in two bytes counts twice.
bool NameAccepted(const std::string& name) {
    return !name.empty() && name.size() <= kSaveAsLimit && Save::FileNamePart(name, kSaveAsLimit) == name;
}

// Does not check the name: joining an absolute path would replace the scenario folder, so callers
// run NameAccepted first.
std::string SaveAsPath(const std::string& name) {
    return (std::filesystem::path(Screens::ScenariosDir()) / (name + ".scn")).string();
}

std::string TestPath() { return (std::filesystem::path(Screens::ScenariosDir()) / kTestFile).string(); }

// With remember false the path and the modified flag stay as they are, as the test play needs;
// state.file still takes over the prepared copy. An empty path returns false without a notice.
bool SaveTo(State& state, const std::string& path, bool remember) {
    if (path.empty()) return false;
    Scenario::File prepared = state.file;
    prepared.header_instructions = prepared.texts[0].text;
    // Counted afresh at each save, because players may have been switched on or off since the file
    // was made or read.
    uint32_t active = 0;
    for (size_t p = 1; p <= 8; ++p) active += prepared.players[p].active ? 1 : 0;
    prepared.header_players = active;
    prepared.name = std::filesystem::path(path).filename().string();
    prepared.save_time = static_cast<uint32_t>(std::time(nullptr));

    // Stores the tile in the middle of the map view as the file's start view. When WorldAt finds
    // no point there, the view already in the file stays.
    float x = 0, y = 0;
    if (WorldAt(state, state.view.x + state.view.w / 2, state.view.y + state.view.h / 2, x, y)) {
        const int64_t w = prepared.width, h = prepared.height;
        const int64_t rx = static_cast<int64_t>(std::round(x)), ry = static_cast<int64_t>(std::round(y));
        // The file's axes are swapped and one is mirrored: on a 144-wide map, world point (72, 71)
        // gives view_x = 143 - 71 = 72 and view_y = 72. The inner max keeps the clamp's upper
        // bound from falling below 0 on an empty map.
        prepared.view_x = static_cast<int32_t>(ry >= w ? 0 : std::clamp<int64_t>(w - 1 - ry, 0, std::max<int64_t>(w - 1, 0)));
        prepared.view_y = static_cast<int32_t>(std::clamp<int64_t>(rx, 0, std::max<int64_t>(h - 1, 0)));
    }

    // Only the user's scenario folder is made (the platform takes it away while it is empty); a path
    // elsewhere must name a folder that is there.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path().lexically_normal();
    // Appending "x" and taking the parent drops a trailing slash, so "a/b/" and "a/b" both compare
    // equal to the parent of a file in that folder.
    const std::filesystem::path scenarios = (std::filesystem::path(Screens::ScenariosDir()) / "x").parent_path().lexically_normal();
    std::error_code ignored;
    // An error here is ignored because the write below then fails and reports its own reason.
    if (parent == scenarios) std::filesystem::create_directories(scenarios, ignored);

    std::string reason;
    if (!Scenario::Save(path, prepared, &reason)) {
        NoticeId(state, 2403);
        std::cerr << "[Editor] " << path << ": " << reason << "\n";
        return false;
    }
    std::cout << "[Editor] Saved " << path << std::endl;
    state.file = std::move(prepared);
    if (remember) {
        state.path = path;
        state.modified = 0;
    }
    return true;
}

// Drops the current scenario without asking; the menu gets here through AskFirst. BuildWorld and
// LoadFields read state.file, so they come last.
void NewScenario(State& state) {
    state.file = NewFile();
    state.path.clear();
    state.modified = 0;
    BuildWorld(state, false);
    LoadFields(state);
}

// Loads into a local, so the caller's file changes only after both the read and the Fits check
// have passed. Fits gives the reason as text, or null when the map fits.
bool ReadForEditing(const std::string& path, Scenario::File& file) {
    Scenario::File loaded;
    std::string reason;
    bool ok = Scenario::Load(path, -1, loaded, &reason);
    if (ok)
        if (const char* why = Fits(loaded)) {
            reason = why;
            ok = false;
        }
    if (!ok) {
        std::cerr << "[Editor] " << path << ": " << reason << "\n";
        return false;
    }
    file = std::move(loaded);
    return true;
}

// Does not touch state.modal; DrawOpen closes the list itself on success.
bool Open(State& state, const std::string& path) {
    Scenario::File loaded;
    if (!ReadForEditing(path, loaded)) {
        NoticeId(state, 9423);
        return false;
    }
    std::cout << "[Editor] Opened " << path << std::endl;
    state.file = std::move(loaded);
    state.path = path;
    state.modified = 0;
    BuildWorld(state, false);
    LoadFields(state);
    return true;
}

// The pending command and the dialog are cleared before the command runs, because ShowOpenList
// sets a dialog of its own. The command comes by value, so callers can pass state.after although
// it is reset here. State::kNothing just closes the dialog.
void Perform(State& state, int32_t after) {
    state.after = State::kNothing;
    state.modal = State::kNoDialog;
    if (after == State::kNewScenario) NewScenario(state);
    else if (after == State::kOpenList) ShowOpenList(state);
    else if (after == State::kLeave) state.leave = State::kLeaveEditor;
}

// Returns true when no scenario was found, not when the list was opened. Paths and names run in
// parallel, so one index serves both; the choice is -1 on an empty list.
bool ShowOpenList(State& state) {
    state.modal = State::kOpenDialog;
    state.open_paths.clear();
    state.open_names.clear();
    state.open_paths = Screens::FilesInFolders(
        {Screens::ScenariosDir(), "../assets/original/Scenario/", "../original_game_1999/GOODIES/"}, {".scx", ".scn"});
    for (const std::string& path : state.open_paths) state.open_names.push_back(Screens::ShownName(Screens::StemOf(path)));
    state.open_first = 0;
    state.open_choice = state.open_paths.empty() ? -1 : 0;
    return state.open_paths.empty();
}

// Each early return leaves state.leave alone, so the editor stays open when the save or the setup
// fails.
void TestPlay(State& state) {
    state.modal = State::kNoDialog;
    const std::string path = TestPath();
    const std::string kept_path = state.path;
    const uint8_t kept_modified = state.modified;
    if (!SaveTo(state, path, false)) return;
    state.path = kept_path;
    state.modified = kept_modified;
    Core::GameSetup setup = Core::DefaultSetup();
    std::string error;
    // The setup is read back from the file just written, so the test runs what was stored and not
    // the state in memory.
    if (!Scenario::SetupFor(path, -1, setup, &error)) {
        Notice(state, error);
        std::cerr << "[Editor] " << path << ": " << error << "\n";
        return;
    }
    // A seat that holds nothing on the map would only be announced defeated at the start: a test play
    // seats the players who own a unit or a building, and the first human one to play from.
    bool human_seated = false;
    for (size_t p = 1; p < setup.players.size() && p < state.file.players.size(); ++p) {
        Core::PlayerSetup& slot = setup.players[p];
        if (!slot.present) continue;
        // The first human seat is kept even without units. With player 1 human and bare, 2 a
        // computer with units and 3 human and bare, seats 1 and 2 stay and 3 is emptied.
        const bool plays_here = slot.computer == 0 && !human_seated;
        human_seated = human_seated || plays_here;
        if (!plays_here && state.file.players[p].units.empty()) slot = Core::PlayerSetup{};
    }
    setup.difficulty = state.test_difficulty;
    state.test_setup = setup;
    state.leave = State::kTestPlay;
}

// Centred on the screen: at 800 x 600 the box starts at (170, 100).
SDL_Rect MenuBox(const State& state) {
    return SDL_Rect{(state.screen_width - 460) / 2, (state.screen_height - 400) / 2, 460, 400};
}

void DrawMenuDialog(State& state, Ui& ui) {
    const SDL_Rect box = MenuBox(state);
    Frame(state, ui, box, false);
    for (size_t row = 0; row < kMenuItems.size(); ++row) {
        const MenuItem& item = kMenuItems[row];
        const SDL_Rect rect{box.x + 30, box.y + item.offset, 400, 40};
        // Row 1 saves to the known path, so it is disabled while the scenario has none; row 2 asks
        // for a name instead.
        const bool enabled = row != 1 || !state.path.empty();
        if (!Button(ui, rect, Core::Strings::Get(item.string_id), enabled, false)) continue;
        Click();
        switch (row) {
        case 0: AskFirst(state, State::kLeave); break;
        case 1:
            state.modal = State::kNoDialog;
            // SaveTo shows its own notice on failure, so only success is announced here.
            if (SaveTo(state, state.path, true)) NoticeId(state, 1104);
            break;
        case 2:
            state.modal = State::kSaveAs;
            state.save_as_name = Screens::StemOf(state.path);
            // Typing goes straight into the name field; SaveAsDialog must drop this focus when it
            // closes.
            ui.focused = &state.save_as_name;
            break;
        case 3: AskFirst(state, State::kOpenList); break;
        case 4: AskFirst(state, State::kNewScenario); break;
        case 5: TestPlay(state); break;
        default: state.modal = State::kNoDialog; break;
        }
        // A command may have changed the dialog, so the remaining rows are not offered the same
        // event.
        return;
    }
}

void DrawOpen(State& state, Ui& ui) {
    const SDL_Rect box = MenuBox(state);
    Frame(state, ui, box, false);
    Label(ui, SDL_Rect{box.x + 20, box.y + 14, 420, 22}, Core::Strings::Get(9422));
    // A choice past the end becomes -1, which disables the open button and keeps the index below
    // in range.
    if (state.open_choice >= static_cast<int32_t>(state.open_paths.size())) state.open_choice = -1;
    List(ui, SDL_Rect{box.x + 20, box.y + 40, 420, 280}, state.open_names, state.open_choice, state.open_first);
    if (Button(ui, SDL_Rect{box.x + 20, box.y + 340, 200, 40}, Core::Strings::Get(4001), state.open_choice >= 0, false)) {
        Click();
        // A scenario that cannot be opened leaves the list up, so another can be chosen.
        if (Open(state, state.open_paths[static_cast<size_t>(state.open_choice)])) state.modal = State::kNoDialog;
        return;
    }
    if (Button(ui, SDL_Rect{box.x + 240, box.y + 340, 200, 40}, Core::Strings::Get(4002), false)) {
        Click();
        state.modal = State::kNoDialog;
    }
}

std::vector<std::string> Strings(const std::vector<int32_t>& ids) {
    std::vector<std::string> out;
    out.reserve(ids.size());
    for (int32_t id : ids) out.push_back(Core::Strings::Get(id));
    return out;
}

} // namespace Editor
