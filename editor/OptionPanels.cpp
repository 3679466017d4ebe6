// The options tab (disabled lists, cameras, the test difficulty), the cinematics tab and the victory tab.
#include "editor/Panels.h"

#include "core/Rules.h"
#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "screens/kit/Folders.h"

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {

// Radio label string ids in the order of options_kind: 0 is buildings, 1 is units, 2 is
// technologies, as OptionList picks them.
constexpr std::array<int32_t, 3> kOptionKinds = {10112, 10111, 10319};
constexpr std::array<int32_t, 3> kCinematicLabels = {11001, 11002, 11003};
// The index is the stored victory mode, so reordering these would change what each radio writes to
// the file.
constexpr std::array<int32_t, 5> kModes = {4332, 4321, 4330, 4329, 4331};

// One cache serves all players and kinds. OptionLists returns a reference to it, so a result held
// across a later call may show that call's contents.
OptionChoices& Cache() {
    static OptionChoices cache;
    return cache;
}

// Gives an empty string for an id outside either table. OptionLists relies on that: a disabled
// entry then shows its number, and an entry without a label is not offered.
std::string UnitLabel(const Core::Rules::Tables& t, int32_t id) {
    if (id < 0 || size_t(id) >= t.unit_texts.size() || size_t(id) >= t.units.size()) return std::string();
    return t.unit_texts[size_t(id)].label;
}

} // namespace

// Returns the scenario's own list, not a copy, so adding or erasing through it edits the file
// directly and the caller has to set modified. Any kind other than 0 or 1 gives the technologies.
std::vector<int32_t>& OptionList(State& state, int32_t kind) {
    Scenario::Player& p = state.file.players[size_t(std::clamp(state.chosen_player, 1, 8))];
    return kind == 0 ? p.disabled_buildings : kind == 1 ? p.disabled_units : p.disabled_techs;
}

// Builds both columns of the options tab: what is disabled, and what may still be disabled. They
// are rebuilt only when the player, kind, document or list differs from the last call.
const OptionChoices& OptionLists(State& state) {
    OptionChoices& c = Cache();
    const int32_t kind = std::clamp(state.options_kind, 0, 2);
    const std::vector<int32_t>& list = OptionList(state, kind);
    // The count is a cheap early test. The full comparison is still needed, since a list can
    // change its ids and keep its length.
    if (c.cached_player == state.chosen_player && c.cached_list == kind && c.cached_doc == &state.file &&
        c.cached_count == list.size() && c.disabled == list)
        return c;
    // A copy, so that the next call can compare the live list with what was last shown.
    c.disabled = list;
    c.full.clear();
    c.disabled_names.clear();
    c.full_names.clear();
    const Core::Rules::Tables& t = Core::Rules::Get();
    // Each id gets a row, even one without a label, so row k always stands for list[k]; the remove
    // button erases by that index. An unlabelled id 999 shows as "999".
    for (const int32_t id : list) {
        std::string name = kind == 2 ? Core::Rules::TechLabel(id) : UnitLabel(t, id);
        c.disabled_names.push_back(name.empty() ? std::to_string(id) : name);
    }
    // Leaves out ids already disabled and labels already offered, so of several ids sharing a
    // label only the first remaining one appears. Once that one is disabled, the next takes its
    // place. Ids and names are pushed together, so a row number is valid in both.
    const auto offer = [&](int32_t id, const std::string& name) {
        if (std::find(list.begin(), list.end(), id) != list.end()) return;
        if (std::find(c.full_names.begin(), c.full_names.end(), name) != c.full_names.end()) return;
        c.full.push_back(id);
        c.full_names.push_back(name);
    };
    if (kind == 2) {
        for (size_t k = 0; k < t.techs.size(); ++k) {
            const std::string& label = Core::Rules::TechLabel(int32_t(k));
            if (t.techs[k].present && t.techs[k].location >= 0 && !label.empty()) offer(int32_t(k), label);
        }
    } else {
        // The rules' type number separates the two unit lists: 80 for buildings, 70 for the
        // others.
        const int32_t type = kind == 0 ? 80 : 70;
        for (size_t k = 0; k < t.units.size(); ++k) {
            const Core::Rules::UnitRules& u = t.units[k];
            const std::string label = UnitLabel(t, int32_t(k));
            if (u.present && u.type == type && u.train_loc >= 0 && !label.empty()) offer(int32_t(k), label);
        }
    }
    c.cached_player = state.chosen_player;
    c.cached_list = kind;
    c.cached_count = list.size();
    c.cached_doc = &state.file;
    return c;
}

void OptionsPanel(State& state, Ui& ui, At at) {
    static const std::vector<std::string> players = PlayerNames(false);
    static const std::vector<std::string> difficulties = Range(11216, 11220);
    // Written back, not just clamped for display, because the row number below and the player
    // index further down both use the value directly.
    state.chosen_player = std::clamp(state.chosen_player, 1, 8);
    const SDL_Rect chooser = In(at, 4, 2, 150, 20);
    Help(ui, chooser, 30607);
    static int32_t player_slot = 0;
    if (DropShown(ui, chooser, players, state.chosen_player - 1, player_slot)) {
        state.chosen_player = std::clamp(player_slot + 1, 1, 8);
        // Selections are row numbers in the old player's lists and would point at unrelated
        // entries in the new ones.
        state.options_left = state.options_right = -1;
    }
    Help(ui, In(at, 4, 30, 170, 20), 30605);
    if (Check(ui, In(at, 4, 30, 20, 20), state.file.all_techs)) state.modified = 1;
    Label(ui, In(at, 24, 30, 150, 20), Core::Strings::Get(9732));
    Label(ui, In(at, 4, 53, 150, 20), Core::Strings::Get(13018));
    const SDL_Rect level = In(at, 4, 71, 150, 22);
    Help(ui, level, 30701);
    static int32_t level_slot = 0;
    if (DropShown(ui, level, difficulties, std::clamp(state.test_difficulty, 0, 4), level_slot))
        state.test_difficulty = level_slot;

    Scenario::Player& p = state.file.players[size_t(state.chosen_player)];
    const SDL_Rect set_camera = In(at, 4, 103, 150, 22);
    Help(ui, set_camera, 30702);
    if (Button(ui, set_camera, Core::Strings::Get(13030), false)) {
        float wx = 0, wy = 0;
        // Takes the world point at the middle of the map view. If the view's centre has no world
        // point, the camera stays as it was.
        if (WorldAt(state, state.view.x + state.view.w / 2, state.view.y + state.view.h / 2, wx, wy)) {
            // World axes turn into file axes. In a file 120 wide, world point (10.2, 20.4) rounds
            // to (10, 20) and gives fx 99 and fy 10, stored with the half as (99.5, 10.5).
            const int32_t fx = int32_t(state.file.width) - 1 - int32_t(std::lround(wy)), fy = int32_t(std::lround(wx));
            const Core::Fixed32 half = Core::Fixed32::FromRaw(int64_t{1} << 31);
            p.camera_x = Core::Fixed32::FromInt(fx) + half;
            p.camera_y = Core::Fixed32::FromInt(fy) + half;
            // The scenario's own view follows player 1 only, in whole tiles.
            if (state.chosen_player == 1) {
                state.file.view_x = fx;
                state.file.view_y = fy;
            }
            state.modified = 1;
        }
    }
    const SDL_Rect go_camera = In(at, 4, 125, 150, 22);
    Help(ui, go_camera, 30703);
    // Undoes the conversion above: a camera at (99.5, 10.5) in a file 120 wide centres on world
    // point (10, 20).
    if (Button(ui, go_camera, Core::Strings::Get(13031), false))
        CentreOn(state, float(p.camera_y.ToDouble() - 0.5), float(double(state.file.width) - p.camera_x.ToDouble() - 0.5));

    for (int32_t k = 0; k < 3; ++k) {
        const int32_t kx = 260 + 180 * k;
        Help(ui, In(at, kx, 2, 170, 20), 30704 + k);
        // A new kind fills both columns with other entries, so the selections are dropped and both
        // lists scroll back to the top.
        if (Radio(ui, In(at, kx, 2, 20, 20), state.options_kind == k)) {
            state.options_kind = k;
            state.options_left = state.options_right = -1;
            state.options_left_first = state.options_right_first = 0;
        }
        Label(ui, In(at, kx + 20, 2, 150, 20), Core::Strings::Get(kOptionKinds[size_t(k)]));
    }
    Label(ui, In(at, 260, 30, 240, 20), Core::Strings::Get(13022));
    Label(ui, In(at, 550, 30, 240, 20), Core::Strings::Get(13023));
    // Fetched after the player and kind controls, so the columns match this pass's choice. The
    // buttons below edit the list but not this cache, which therefore still matches the rows on
    // screen until the next call.
    const OptionChoices& c = OptionLists(state);
    const SDL_Rect left = In(at, 260, 50, 240, 98), right = In(at, 550, 50, 240, 98);
    Help(ui, left, 30696);
    List(ui, left, c.disabled_names, state.options_left, state.options_left_first);
    Help(ui, right, 30695);
    List(ui, right, c.full_names, state.options_right, state.options_right_first);

    const int32_t kind = std::clamp(state.options_kind, 0, 2);
    std::vector<int32_t>& list = OptionList(state, kind);
    const size_t capacity = kOptionCapacity[size_t(kind)];
    const SDL_Rect add = In(at, 510, 50, 30, 20), remove = In(at, 510, 75, 30, 20);
    const SDL_Rect add_all = In(at, 510, 100, 30, 20), clear = In(at, 510, 125, 30, 20);
    Help(ui, add, 30697);
    // The row is checked against the cached column because the selection outlives a rebuild. It is
    // not cleared after an add, so it then marks whichever entry has moved to that index.
    if (Button(ui, add, Core::Strings::Get(13026), false) && state.options_right >= 0 &&
        size_t(state.options_right) < c.full.size() && list.size() < capacity) {
        list.push_back(c.full[size_t(state.options_right)]);
        state.modified = 1;
    }
    Help(ui, remove, 30698);
    // Rows of the left column follow the list one for one, so the selected row is also the index
    // to erase.
    if (Button(ui, remove, Core::Strings::Get(13027), false) && state.options_left >= 0 &&
        size_t(state.options_left) < list.size()) {
        list.erase(list.begin() + state.options_left);
        state.options_left = -1;
        state.modified = 1;
    }
    Help(ui, add_all, 30699);
    if (Button(ui, add_all, Core::Strings::Get(13024), false)) {
        const std::vector<int32_t> offered = c.full;  // the cache is rebuilt once the list changes
        for (const int32_t id : offered) {
            // Tested for every id, so adding all fills the list up to its capacity and leaves the
            // rest on offer.
            if (list.size() >= capacity) break;
            list.push_back(id);
        }
        state.modified = 1;
    }
    Help(ui, clear, 30700);
    if (Button(ui, clear, Core::Strings::Get(13025), false)) {
        list.clear();
        state.options_left = -1;
        state.modified = 1;
    }
}

// Edits four stored names, three videos and a picture. An empty name means none, which each
// drop-down shows as its first row.
void CinematicsPanel(State& state, Ui& ui, At at) {
    // The folder is read once, the first time the tab is drawn; videos added later appear after a
    // restart.
    static const std::vector<std::string> videos = [] {
        std::vector<std::string> out = {Core::Strings::Get(10101)};
        for (const std::string& path : Screens::FilesIn("../original_game_1999/GAME/AVI", {".mm", ".avi"}))
            out.push_back(Screens::StemOf(path));
        return out;
    }();
    static std::array<int32_t, 3> slots{};
    for (size_t i = 0; i < 3; ++i) {
        const int32_t y = 4 + 44 * int32_t(i);
        Label(ui, In(at, 4, y, 220, 18), Core::Strings::Get(kCinematicLabels[i]));
        std::string& name = state.file.cinematics[i];
        // A copy for each video, because a name not found in the folder is added to this list
        // only.
        std::vector<std::string> list = videos;
        int32_t shown = 0;
        if (!name.empty()) {
            // The search skips row 0, the entry for none. A missing name yields the list's size,
            // which is exactly the row it gets when appended: with four rows it is shown as row 4.
            // A scenario naming an absent video thus keeps that name until another is picked.
            shown = int32_t(std::find(list.begin() + 1, list.end(), name) - list.begin());
            if (size_t(shown) == list.size()) list.push_back(name);
        }
        const SDL_Rect r = In(at, 4, y + 18, 220, 22);
        Help(ui, r, 30600 + int32_t(i));
        if (DropShown(ui, r, list, shown, slots[i])) {
            // Row 0 is stored as an empty name, not as its label.
            name = slots[i] <= 0 ? std::string() : list[size_t(slots[i])];
            state.modified = 1;
        }
    }
    Label(ui, In(at, 250, 4, 220, 18), Core::Strings::Get(11004));
    std::string& picture = state.file.cinematics[3];
    std::vector<std::string> pictures = {Core::Strings::Get(10101)};
    // The picture can only be kept or cleared here: the list offers none and the current name, and
    // picking the current name changes nothing.
    if (!picture.empty()) pictures.push_back(picture);
    const SDL_Rect r = In(at, 250, 22, 220, 22);
    Help(ui, r, 30603);
    static int32_t picture_slot = 0;
    if (DropShown(ui, r, pictures, picture.empty() ? 0 : 1, picture_slot) && picture_slot == 0) {
        picture.clear();
        state.modified = 1;
    }
}

// The mode radios decide which further controls appear: 2 shows a score goal, 3 a time limit and 4
// the custom conditions. Switching mode changes only v.mode, so the values of the other modes stay
// in the file.
void VictoryPanel(State& state, Ui& ui, At at) {
    // Built from kScoreGoals in the same order, so a row number is also an index into that table.
    static const std::vector<std::string> scores = [] {
        std::vector<std::string> out;
        for (const int32_t s : kScoreGoals) out.push_back(std::to_string(s));
        return out;
    }();
    static const std::vector<std::string> times = Range(9780, 9786);
    Scenario::Victory& v = state.file.victory;
    Label(ui, In(at, 14, 0, 180, 18), Core::Strings::Get(4320));
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t y = 18 + 20 * i;
        Help(ui, In(at, 14, y, 170, 18), 30650 + i);
        if (Radio(ui, In(at, 14, y, 20, 18), v.mode == i)) {
            v.mode = i;
            state.modified = 1;
        }
        Label(ui, In(at, 34, y, 150, 18), Core::Strings::Get(kModes[size_t(i)]));
    }
    if (v.mode == 2) {
        Label(ui, In(at, 190, 18, 130, 18), Core::Strings::Get(4330));
        const SDL_Rect r = In(at, 190, 40, 130, 22);
        Help(ui, r, 30655);
        // A score missing from the table is shown as row 0, but the stored value stays until a row
        // is picked. The time limit below works the same way.
        const auto found = std::find(kScoreGoals.begin(), kScoreGoals.end(), v.score);
        static int32_t score_slot = 0;
        if (DropShown(ui, r, scores, found == kScoreGoals.end() ? 0 : int32_t(found - kScoreGoals.begin()), score_slot)) {
            v.score = kScoreGoals[size_t(std::clamp(score_slot, 0, 10))];
            state.modified = 1;
        }
    } else if (v.mode == 3) {
        Label(ui, In(at, 190, 18, 220, 18), Core::Strings::Get(4329));
        const SDL_Rect r = In(at, 190, 40, 220, 22);
        Help(ui, r, 30656);
        const auto found = std::find(kTimeLimits.begin(), kTimeLimits.end(), v.time);
        static int32_t time_slot = 0;
        if (DropShown(ui, r, times, found == kTimeLimits.end() ? 0 : int32_t(found - kTimeLimits.begin()), time_slot)) {
            v.time = kTimeLimits[size_t(std::clamp(time_slot, 0, 6))];
            state.modified = 1;
        }
    } else if (v.mode == 4) {
        Help(ui, In(at, 190, 18, 170, 18), 30568);
        if (Check(ui, In(at, 190, 18, 20, 18), v.conquest)) state.modified = 1;
        Label(ui, In(at, 210, 18, 150, 18), Core::Strings::Get(4321));
        // Victory text 1 holds the relic count, text 2 the explored percentage (the editor's fields 0 and 1).
        std::string& relic_text = state.victory_texts[0];
        std::string& explored_text = state.victory_texts[1];
        Help(ui, In(at, 190, 38, 170, 18), 30570);
        // The file stores only a number, with 0 meaning off, so the check box works on a local
        // flag that is turned back into a number afterwards.
        bool explored = v.explored > 0;
        if (Check(ui, In(at, 190, 38, 20, 18), explored)) {
            const int32_t typed = TypedNumber(explored_text, 0);
            // Every way in keeps the percentage a percentage.
            v.explored = explored ? std::clamp(typed <= 0 ? 1 : typed, 1, 100) : 0;
            state.modified = 1;
        }
        Label(ui, In(at, 210, 38, 150, 18), Core::Strings::Get(4322));
        Help(ui, In(at, 190, 58, 170, 18), 30572);
        bool relics = v.relics > 0;
        if (Check(ui, In(at, 190, 58, 20, 18), relics)) {
            const int32_t typed = TypedNumber(relic_text, 0);
            // As for the percentage, a typed 0 becomes 1 on ticking, but a count has no upper
            // limit here.
            v.relics = relics ? (typed <= 0 ? 1 : typed) : 0;
            state.modified = 1;
        }
        Label(ui, In(at, 210, 58, 150, 18), Core::Strings::Get(4324));
        Label(ui, In(at, 370, 0, 120, 18), Core::Strings::Get(10380));
        const SDL_Rect explored_rect = In(at, 370, 38, 50, 18), relic_rect = In(at, 370, 58, 50, 18);
        Help(ui, explored_rect, 30575);
        // Typing reaches the scenario only while the condition is on; otherwise the text waits for
        // the box to be ticked.
        if (Field(ui, explored_rect, explored_text, 3, true) && v.explored > 0) {
            v.explored = std::clamp(TypedNumber(explored_text, 0), 0, 100);
            state.modified = 1;
        }
        Help(ui, relic_rect, 30574);
        if (Field(ui, relic_rect, relic_text, 2, true) && v.relics > 0) {
            v.relics = std::max(0, TypedNumber(relic_text, 0));
            state.modified = 1;
        }
        Help(ui, In(at, 430, 18, 140, 18), 30565);
        // Zero selects the first radio and anything else the second, so an unusual non-zero value
        // from a file is kept until a radio is clicked.
        if (Radio(ui, In(at, 430, 18, 20, 18), v.all_conditions == 0)) {
            v.all_conditions = 0;
            state.modified = 1;
        }
        Label(ui, In(at, 450, 18, 120, 18), Core::Strings::Get(10378));
        Help(ui, In(at, 430, 38, 140, 18), 30567);
        if (Radio(ui, In(at, 430, 38, 20, 18), v.all_conditions != 0)) {
            v.all_conditions = 1;
            state.modified = 1;
        }
        Label(ui, In(at, 450, 38, 120, 18), Core::Strings::Get(10379));
    }
}

} // namespace Editor
