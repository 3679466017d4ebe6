// The terrain tab: the five tools, their lists and brush sizes, and the copy tool's clipboard controls.
#include "editor/Panels.h"

#include "core/Strings.h"
#include "editor/Interface.h"
#include "editor/Tools.h"

#include <array>
#include <string>
#include <vector>

namespace Editor {

namespace {

// Tool 1 has a name of its own: 10010 is the Map tab's.
constexpr std::array<int32_t, 5> kTypes = {10680, 10631, 10682, 10685, 10686};
// These texts explain the tool radios, not the brush sizes; entry i - 1 belongs to tool i, in step
// with kTypes.
constexpr std::array<int32_t, 5> kBrushHelp = {30530, 30531, 30532, 30535, 30536};

struct Turn {
    int32_t x, y, label, help;
};
// The position in this table is the turn code handed to TurnCopy, so the rows must keep its order:
// 0 and 1 are quarter turns, 2 and 3 are mirrors.
constexpr std::array<Turn, 4> kTurns = {{{158, 40, 10692, 30687}, {358, 40, 10693, 30686}, {158, 60, 10694, 30688},
                                          {358, 60, 10695, 30689}}};

SDL_Rect R(At at, int32_t x, int32_t y, int32_t w, int32_t h) { return SDL_Rect{at.x + x, at.y + y, w, h}; }

const std::vector<std::string>& TerrainNames() {
    // Built on the first call and reused afterwards. The rows follow kPaintTerrains because Paint
    // uses the chosen row as an index into that same table.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const PaintTerrain& t : kPaintTerrains) out.push_back(Core::Strings::Get(t.name));
        return out;
    }();
    return names;
}

const std::vector<std::string>& ElevationRows() {
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> out;
        // The labels run from 1 to 7 while the chosen row runs from 0 to 6, and Paint takes the
        // row as the level, so the row labelled 4 paints elevation 3.
        for (int32_t r = 1; r <= 7; ++r) out.push_back(Core::Strings::Get(10631) + " " + std::to_string(r));
        return out;
    }();
    return rows;
}

const std::vector<std::string>& EraseRows() {
    // Paint reads the row number: row 1 erases buildings, row 0 erases the other objects.
    static const std::vector<std::string> rows = {Core::Strings::Get(10687), Core::Strings::Get(10688)};
    return rows;
}

} // namespace

void TerrainPanel(State& state, Ui& ui, At at) {
    Label(ui, R(at, 2, 1, 115, 20), Core::Strings::Get(10681));
    for (int32_t i = 1; i <= 5; ++i) {
        const int32_t t = 23 + 22 * (i - 1);
        Help(ui, R(at, 2, t, 155, 22), kBrushHelp[size_t(i - 1)]);
        if (Radio(ui, R(at, 2, t, 25, 22), state.terrain_tool == i)) state.terrain_tool = i;
        Label(ui, R(at, 27, t, 130, 22), Core::Strings::Get(kTypes[size_t(i - 1)]));
    }
    // Read after the radios, so a click switches the controls below in the same pass.
    const int32_t tool = state.terrain_tool;
    if (tool == 1 || tool == 2 || tool == 5) {
        Label(ui, R(at, 158, 1, 200, 18), Core::Strings::Get(10684));
        const SDL_Rect list = R(at, 158, 20, 200, 85);
        Help(ui, list, tool == 5 ? 30537 : 30533);
        if (tool == 1) List(ui, list, TerrainNames(), state.terrain_choice, state.terrain_first);
        else if (tool == 2) List(ui, list, ElevationRows(), state.elevation_choice, state.elevation_first);
        else List(ui, list, EraseRows(), state.erase_choice, state.erase_first);
        Label(ui, R(at, 360, 1, 110, 18), Core::Strings::Get(10671));
        for (int32_t n = 1; n <= 5; ++n) {
            const int32_t t = 20 * n;
            // The help texts run from 30525 for size 1 to 30529 for size 5, the labels from 10672
            // to 10676.
            Help(ui, R(at, 363, t, 156, 20), 30524 + n);
            if (Radio(ui, R(at, 363, t, 25, 20), state.brush_size == n)) state.brush_size = n;
            Label(ui, R(at, 389, t, 130, 20), Core::Strings::Get(10671 + n));
        }
    } else if (tool == 4) {
        const bool held = state.clipboard_held != 0;
        Label(ui, R(at, 158, 1, 400, 18), Core::Strings::Get(held ? 10696 : 10697));
        const SDL_Rect copy = R(at, 158, 20, 400, 20);
        Help(ui, copy, 30685);
        if (held) {
            // Letting go clears just the flag; the clipboard's tiles and objects stay as they are
            // until another copy replaces them.
            if (Button(ui, copy, Core::Strings::Get(10691), true, false)) state.clipboard_held = 0;
        } else if (Button(ui, copy, Core::Strings::Get(10690), state.area_chosen != 0, false)) {
            CopyArea(state);
            // CopyArea returns nothing, so a positive width is the sign that there is a copy to
            // hold.
            if (state.clipboard_width > 0) state.clipboard_held = 1;
        }
        for (size_t k = 0; k < kTurns.size(); ++k) {
            const SDL_Rect r = R(at, kTurns[k].x, kTurns[k].y, 200, 20);
            Help(ui, r, kTurns[k].help);
            if (Button(ui, r, Core::Strings::Get(kTurns[k].label), held, false)) TurnCopy(state, int32_t(k));
        }
        const SDL_Rect owner = R(at, 158, 80, 400, 20);
        Help(ui, owner, 30690);
        if (Button(ui, owner, Core::Strings::Get(state.paste_owner_mode == 1 ? 10698 : 10700), held, false))
            state.paste_owner_mode = state.paste_owner_mode == 1 ? 0 : 1;
        if (state.paste_owner_mode == 1) {
            Label(ui, R(at, 370, 108, 200, 18), Core::Strings::Get(10699));
            const SDL_Rect drop = R(at, 370, 126, 150, 20);
            Help(ui, drop, 30691);
            // The names are fetched once, on the first pass with this mode on, and reused
            // afterwards.
            static const std::vector<std::string> owners = PlayerNames(true);
            Drop(ui, drop, owners, state.paste_player, held);
        }
    }
}

} // namespace Editor
