// The players tab: one chosen player's record at a time, and the scenario's player count.
#include "editor/Panels.h"

#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Interface.h"

#include <algorithm>
#include <cstdio>

namespace Editor {

namespace {

// text is an index into State::player_fields and value one into the player's stockpiles; the two
// orders differ.
struct Stockpile {
    int32_t label, x, y, help, text, value;
};
// The last two rows cross over: field 2 goes to stockpiles[3] and field 3 to stockpiles[2], while
// the first two keep their index.
constexpr std::array<Stockpile, 4> kStockpiles = {{{10251, 200, 22, 30540, 0, 0},
                                                     {10252, 200, 66, 30541, 1, 1},
                                                     {10253, 275, 22, 30543, 2, 3},
                                                     {10254, 275, 66, 30542, 3, 2}}};

int32_t ActiveCount(const Scenario::File& file) {
    int32_t n = 0;
    for (size_t p = 1; p <= 8; ++p) n += file.players[p].active ? 1 : 0;
    return n;
}

// Entry 0 no script, 1 the empty one, 2.. a listed file (its ".per" read), past them the stored name.
void ChooseScript(State& state, Scenario::Player& player, const std::vector<std::string>& list, int32_t entry) {
    // An entry past the list gives an empty name, which the second branch below treats as no
    // script.
    const std::string name = entry >= 2 && size_t(entry) < list.size() ? list[size_t(entry)] : std::string();
    if (entry == 1) {
        player.ai_name.clear();
        player.ai_script = "; None\n";
    } else if (entry < 2 || name.empty()) {
        player.ai_name.clear();
        player.ai_script.clear();
    } else {
        std::string text;
        // A failed read returns before anything is written, so the player keeps the old script and
        // the scenario isn't marked as modified.
        if (!ReadAiScript(name, text)) return;
        player.ai_name = name;
        player.ai_script = std::move(text);
    }
    state.modified = 1;
}

} // namespace

void PlayersPanel(State& state, Ui& ui, At at) {
    // These lists are static, so they are built once, on the first call; the script list further
    // down is rebuilt each time.
    static const std::vector<std::string> players = PlayerNames(false);
    static const std::vector<std::string> counts = Range(10359, 10366);
    static const std::vector<std::string> ages = Range(4201, 4205);
    static const std::vector<std::string> types = Strings({10211, 10212});
    static const std::vector<std::string> civs = Range(10231, 10243);
    // The row number itself is stored as the player's colour, so reordering these ids would attach
    // the names to other colours.
    static const std::vector<std::string> colours = Strings({10632, 10633, 10637, 10634, 10639, 10635, 10638, 10636});
    Scenario::File& file = state.file;
    state.chosen_player = std::clamp(state.chosen_player, 1, 8);

    const SDL_Rect chooser = In(at, 4, 2, 150, 20);
    Help(ui, chooser, 30538);
    static int32_t player_slot = 0;
    if (DropShown(ui, chooser, players, state.chosen_player - 1, player_slot)) {
        state.chosen_player = std::clamp(player_slot + 1, 1, 8);
        // The typed fields are texts kept apart from the record, so they are loaded for the new
        // player before the fields below use them; p is bound after this for the same reason.
        LoadFields(state);
    }
    Scenario::Player& p = file.players[size_t(state.chosen_player)];

    Label(ui, In(at, 4, 30, 150, 20), Core::Strings::Get(10340));
    const SDL_Rect count_rect = In(at, 4, 52, 150, 22);
    Help(ui, count_rect, 30539);
    static int32_t count_slot = 0;
    // Row 0 stands for one player, and shows for no active player too. A choice fills the seats
    // from 1 up and closes gaps: with 1, 3 and 5 active the row is 2, and choosing row 3 leaves 1
    // to 4 active.
    if (DropShown(ui, count_rect, counts, std::max(0, ActiveCount(file) - 1), count_slot)) {
        const int32_t n = std::clamp(count_slot + 1, 1, 8);
        file.header_players = uint32_t(n);
        for (int32_t k = 1; k <= 8; ++k) file.players[size_t(k)].active = k <= n ? 1 : 0;
        state.modified = 1;
    }
    Label(ui, In(at, 4, 78, 170, 22), Core::Strings::Get(10261));
    const SDL_Rect age_rect = In(at, 4, 100, 170, 22);
    Help(ui, age_rect, 30550);
    static int32_t age_slot = 0;
    // The clamp affects the shown row only; a stored age out of range stays in the record until a
    // row is chosen.
    if (DropShown(ui, age_rect, ages, std::clamp(p.age, 0, 4), age_slot)) {
        p.age = age_slot;
        state.modified = 1;
    }

    for (const Stockpile& s : kStockpiles) {
        Label(ui, In(at, s.x, s.y - 20, 70, 20), Core::Strings::Get(s.label));
        const SDL_Rect r = In(at, s.x, s.y, 70, 20);
        Help(ui, r, s.help);
        std::string& text = state.player_fields[size_t(s.text)];
        if (Field(ui, r, text, 5, true)) {
            p.stockpiles[size_t(s.value)] = TypedNumber(text, 0);
            state.modified = 1;
        }
    }

    Label(ui, In(at, 400, 2, 100, 20), Core::Strings::Get(10250));
    const SDL_Rect name_rect = In(at, 400, 22, 125, 20);
    Help(ui, name_rect, 30544);
    if (Field(ui, name_rect, state.player_fields[4], 28, false)) {
        p.name = state.player_fields[4];
        state.modified = 1;
    }
    Label(ui, In(at, 400, 48, 150, 20), Core::Strings::Get(10810));
    const SDL_Rect id_rect = In(at, 400, 68, 125, 20);
    Help(ui, id_rect, 30694);
    if (Field(ui, id_rect, state.player_fields[5], 10, true)) {
        // An empty text or a lone minus gives -1 here, where the stockpiles take 0.
        p.name_id = TypedNumber(state.player_fields[5], -1);
        state.modified = 1;
    }

    Label(ui, In(at, 640, 2, 150, 20), Core::Strings::Get(10256));
    const SDL_Rect type_rect = In(at, 640, 22, 150, 20);
    Help(ui, type_rect, 30545);
    static int32_t type_slot = 0;
    if (DropShown(ui, type_rect, types, p.human ? 1 : 0, type_slot)) {
        p.human = type_slot == 1 ? 1 : 0;
        state.modified = 1;
    }
    Label(ui, In(at, 640, 46, 150, 20), Core::Strings::Get(10257));
    const SDL_Rect civ_rect = In(at, 640, 66, 150, 20);
    Help(ui, civ_rect, 30546);
    static int32_t civ_slot = 0;
    // Civilisations are stored from 1 and rows counted from 0, so row 12 stores 13. The world's
    // setup copies the civilisation, so the world has to be rebuilt.
    if (DropShown(ui, civ_rect, civs, std::clamp(p.civ - 1, 0, 12), civ_slot)) {
        p.civ = civ_slot + 1;
        state.modified = 1;
        BuildWorld(state, true);
    }
    Label(ui, In(at, 200, 92, 150, 20), Core::Strings::Get(10264));
    const SDL_Rect colour_rect = In(at, 200, 110, 150, 20);
    Help(ui, colour_rect, 30693);
    static int32_t colour_slot = 0;
    if (DropShown(ui, colour_rect, colours, std::clamp(p.colour, 0, 7), colour_slot)) {
        p.colour = colour_slot;
        state.modified = 1;
        BuildWorld(state, true);
    }

    Label(ui, In(at, 400, 92, 200, 18), Core::Strings::Get(10258));
    std::vector<std::string> scripts = Strings({10390, 10391});
    for (std::string& stem : AiFiles()) scripts.push_back(std::move(stem));
    // The rows must match PersonalityOf: 0 and 1 are the fixed entries, 2 + i the i-th file. A
    // stored name that isn't listed gets a row of its own at the end, row 5 when there are three
    // files.
    int32_t shown = PersonalityOf(state, state.chosen_player);
    if (shown < 0) {
        scripts.push_back(p.ai_name);
        shown = int32_t(scripts.size()) - 1;
    }
    const SDL_Rect script_rect = In(at, 400, 110, 330, 22);
    Help(ui, script_rect, 30549);
    static int32_t script_slot = 0;
    if (DropShown(ui, script_rect, scripts, shown, script_slot)) ChooseScript(state, p, scripts, script_slot);
}

} // namespace Editor
