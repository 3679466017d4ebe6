// The map tab: a blank map of one ground, or the game's own generator run in a world of its own and turned
// into the file's terrain, elevation and objects; and the computer-player files the players tab offers.
#include "editor/Panels.h"

#include "core/ArtTables.h"
#include "core/Files.h"
#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/Tools.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "platform/PrefPath.h"
#include "screens/kit/Folders.h"
#include "sim/ArtComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/world/Simulation.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>

namespace Editor {

namespace {

using Core::Fixed32;

// Radio label string ids. The index is the map_kind value: 1 and 2 run the generator in Generate,
// and the remaining kind lays a blank map.
constexpr std::array<int32_t, 3> kKinds = {10652, 10653, 10654};
// Maps a row of the ground drop-down to state.ground, which BlankMap uses as an index into
// kPaintTerrains, not as a terrain number. The rows follow the grounds list in MapPanel, and the
// reverse mapping there has to change along with this one.
constexpr std::array<int32_t, 3> kGroundTerrain = {0, 1, 3};
// The trailing slash is needed: ReadAiScript joins folder and file name with plain concatenation.
constexpr const char* kInstalledAi = "../assets/original/AI/";

// The folders AiFiles reads, in order: the user's, then the installed one.
std::vector<std::string> AiFolders() {
    // Order decides which file wins. AiFiles keeps the first of two equal stems and ReadAiScript
    // stops at the first match, so a user's file hides an installed one of the same name.
    std::vector<std::string> out;
    const std::string pref = HAL::Platform::PrefPath(HAL::Platform::kAiFolder);
    if (!pref.empty()) out.push_back(pref);
    out.push_back(kInstalledAi);
    return out;
}

// Reads leading digits only: "12a4" gives 12, and an empty text gives 0. The arithmetic is
// unsigned, so a long number wraps instead of being undefined.
uint32_t SeedOf(const std::string& text) {
    uint32_t seed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        seed = seed * 10u + uint32_t(c - '0');
    }
    return seed;
}

// Overwrites terrain and elevation with n by n flat tiles and removes the units of every player
// slot, while next_unit_id keeps its value. Flat ground means elevation 0 everywhere.
void BlankMap(State& state, int32_t n) {
    const int32_t terrain = kPaintTerrains[size_t(std::clamp(state.ground, 0, 18))].terrain;
    Scenario::File& file = state.file;
    file.width = file.height = uint32_t(n);
    file.terrain.assign(size_t(n) * size_t(n), uint8_t(terrain));
    file.elevation.assign(size_t(n) * size_t(n), 0);
    for (Scenario::Player& p : file.players) p.units.clear();
    // Only a ground listed in kGrows takes this pass. The world is built first so that Regrow is
    // handed a state whose world already has the new size; the BuildWorld after the loop then
    // takes in the finished file.
    if (std::any_of(kGrows.begin(), kGrows.end(), [&](const auto& g) { return g[0] == terrain; })) {
        BuildWorld(state, false);
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x) Regrow(state, x, y, terrain);
    }
    state.modified = 1;
    BuildWorld(state, false);
}

// The generated world's map and objects in file form; false (nothing made) when the world would not start.
struct Made {
    // Width, height, terrain, elevation and units are already in file axes, with units indexed by
    // player slot 0 to 8.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> terrain, elevation;
    std::array<std::vector<Scenario::Unit>, 9> units;
    // Still in the world's grid axes, unlike the other members; Generate turns them into file
    // coordinates.
    std::vector<std::pair<int, int>> starts;
    uint32_t next_id = 0;
};

// Works on a temporary simulation and writes only to made, so a false return leaves the scenario
// as it was. Failure means that Init refused the setup or that the resulting grid has no tiles.
bool RunGenerator(const State& state, uint32_t seed, int32_t n, Made& made) {
    const Scenario::File& file = state.file;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = Core::kMapScripts[size_t(std::clamp(state.map_script, 0, 14))];
    setup.map_tiles = n;
    setup.seed = seed;
    // Slot 0 keeps what DefaultSetup gave it. Players 1 to 8 take only presence and civilisation
    // from the file, with the civilisation raised to at least 1.
    for (size_t p = 1; p <= 8 && p < setup.players.size(); ++p) {
        Core::PlayerSetup& slot = setup.players[p];
        slot.present = file.players[p].active ? 1 : 0;
        slot.civilisation = std::max(file.players[p].civ, 1);
        slot.computer = 0;
        slot.team = 0;
        slot.name.clear();
        slot.colour = -1;
        slot.starting_age = -1;
    }
    // The world is freed on every way out of here.
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = HAL::GameDataText;
    if (!world->Init(setup)) return false;
    const Physics::Grid& grid = world->grid;
    if (grid.width <= 0 || grid.height <= 0) return false;
    // Width and height swap because the file's x runs backwards along the grid's y, and the file's
    // y runs along the grid's x.
    made.width = uint32_t(grid.height);
    made.height = uint32_t(grid.width);
    const int64_t W = made.width;
    made.terrain.assign(size_t(made.width) * made.height, 0);
    made.elevation.assign(made.terrain.size(), 0);
    for (uint32_t fy = 0; fy < made.height; ++fy)
        for (uint32_t fx = 0; fx < made.width; ++fx) {
            // With W = 120, file tile (0, 5) reads grid tile (5, 119). Units, cameras and starts
            // must use the same turn, or they would land on other ground.
            const Physics::Tile& tile = grid.GetTile(int(fy), int(W - 1 - fx));
            const size_t type = size_t(tile.terrain);
            // A type above 22 never reaches the art table. Its -1, like a negative number from the
            // table, is clamped to 0 before it is stored in a byte.
            const int32_t number = type > 22 ? -1 : world->data->art->GetTerrainArt(tile.terrain).map_script_number;
            const size_t at = size_t(fy) * made.width + fx;
            made.terrain[at] = uint8_t(std::clamp(number, 0, 255));
            made.elevation[at] = uint8_t(std::clamp(tile.elevation, 0, 7));
        }
    // Counted in 64 bits so that the limit test below can see a value past the int32_t range
    // before it is narrowed to a unit id.
    uint64_t next = file.next_unit_id;
    const ECS::Registry& r = world->registry;
    using namespace ECS::Components;
    world->registry.View<Identity, Transform>().Each([&](ECS::Entity e, Identity& id, Transform& t) {
        // Parts of other objects, dying ones and garrisoned ones are left out; each object written
        // gets a garrison of -1.
        if (r.Has<PartOf>(e) || r.Has<Dying>(e) || r.Has<Garrisoned>(e)) return;
        const Core::Rules::UnitRules* rules = world->data->Unit(id.unit);
        if (!rules || !rules->present) return;
        const Owner* owner = r.TryGet<Owner>(e);
        const int32_t player = owner ? owner->player : 0;
        // An object without an owner goes to slot 0. Owners above 8 have no slot in the file, and
        // once ids run out the remaining objects are dropped.
        if (player > 8 || next > uint64_t(std::numeric_limits<int32_t>::max())) return;
        const int32_t side = FootprintOf(id.unit);
        const Fixed32 half = Fixed32::FromRaw(int64_t{1} << 31);
        // World positions are whole at a tile's centre, while file positions are whole at its
        // edge, hence the half. With W = 120, an object at (10, 20) becomes (99.5, 10.5). A
        // building with an even side is centred on a tile corner, so the shift cancels the half
        // and gives (100, 10).
        const Fixed32 shift = r.Has<Building>(e) && side > 0 && side % 2 == 0 ? half : Fixed32{};
        Scenario::Unit u;
        u.x = Fixed32::FromInt(W) - t.position.y - half + shift;
        u.y = t.position.x + half - shift;
        u.id = int32_t(next++);
        u.type = id.unit;
        u.state = 2;
        u.garrison = -1;
        const Sprite* sprite = r.TryGet<Sprite>(e);
        // The fixed frame is stored twice, as frame and as rotation; an absent sprite or a frame
        // of 0 or less gives 0.
        const int32_t variant = sprite && sprite->fixedFrame > 0 ? sprite->fixedFrame : 0;
        u.frame = variant;
        u.rotation = Fixed32::FromInt(variant);
        made.units[size_t(player)].push_back(u);
    });
    made.next_id = uint32_t(next);
    made.starts = world->starts;
    return true;
}

} // namespace

// Draws the tab and handles its input in one pass. The controls change only the choices kept in
// state; the scenario itself stays untouched until the button calls Generate.
void MapPanel(State& state, Ui& ui, At at) {
    static const std::vector<std::string> sizes = Range(10611, 10616);
    static const std::vector<std::string> scripts = Range(10875, 10889);
    static const std::vector<std::string> grounds = Strings({10621, 10622, 10624});
    Label(ui, In(at, 4, 4, 120, 22), Core::Strings::Get(10662));
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t t = 22 + 22 * i;
        Help(ui, In(at, 4, t, 172, 22), 30515 + i);
        if (Radio(ui, In(at, 4, t, 22, 22), state.map_kind == i)) state.map_kind = i;
        Label(ui, In(at, 26, t, 150, 22), Core::Strings::Get(kKinds[size_t(i)]));
    }
    Label(ui, In(at, 180, 4, 250, 22), Core::Strings::Get(10656));
    const SDL_Rect size_rect = In(at, 180, 22, 250, 22);
    Help(ui, size_rect, 30518);
    static int32_t size_slot = 0;
    // An out-of-range size is shown as the nearest row but not written back; state changes only
    // when DropShown reports a pick.
    if (DropShown(ui, size_rect, sizes, std::clamp(state.map_size, 0, 5), size_slot)) state.map_size = size_slot;
    if (state.map_kind == 1 || state.map_kind == 2) {
        Label(ui, In(at, 180, 48, 250, 22), Core::Strings::Get(10657));
        const SDL_Rect script_rect = In(at, 180, 66, 250, 22);
        Help(ui, script_rect, 30519);
        static int32_t script_slot = 0;
        if (DropShown(ui, script_rect, scripts, std::clamp(state.map_script, 0, 14), script_slot))
            state.map_script = script_slot;
        Label(ui, In(at, 26, 90, 150, 22), Core::Strings::Get(state.map_kind == 2 ? 10658 : 10659));
        const SDL_Rect seed_rect = In(at, 26, 112, 60, 22);
        // Kind 2 lets the seed be typed, while kind 1 only shows the one Generate drew. Both use
        // seed_text, so a drawn seed can be reused by switching to kind 2.
        if (state.map_kind == 2) {
            Help(ui, seed_rect, 30520);
            Field(ui, seed_rect, state.seed_text, 5, true);
        } else {
            Label(ui, seed_rect, state.seed_text);
        }
    } else {
        Label(ui, In(at, 180, 48, 250, 22), Core::Strings::Get(10655));
        const SDL_Rect ground_rect = In(at, 180, 66, 250, 22);
        Help(ui, ground_rect, 30522);
        static int32_t ground_slot = 0;
        // Reverse of kGroundTerrain: 1 is row 1, 3 is row 2, and any other ground shows as row 0.
        const int32_t shown = state.ground == 1 ? 1 : state.ground == 3 ? 2 : 0;
        if (DropShown(ui, ground_rect, grounds, shown, ground_slot))
            state.ground = kGroundTerrain[size_t(std::clamp(ground_slot, 0, 2))];
    }
    const SDL_Rect make = In(at, 190, 96, 220, 38);
    Help(ui, make, 30521);
    if (Button(ui, make, Core::Strings::Get(10660), false)) {
        HAL::Audio::Play(kClickSound);
        Generate(state);
    }
}

// Replaces the map by one of two routes, BlankMap or RunGenerator. Either one, when it succeeds,
// marks the scenario modified and rebuilds the editor's world last, once the file is complete.
void Generate(State& state) {
    const int32_t n = Core::kMapSizes[size_t(std::clamp(state.map_size, 0, 5))].tiles;
    if (state.map_kind != 1 && state.map_kind != 2) {
        BlankMap(state, n);
        return;
    }
    uint32_t seed = SeedOf(state.seed_text);
    if (state.map_kind == 1) {
        // The remainder keeps the seed within 0 to 99999, at most five digits, to match the seed
        // field.
        seed = (SDL_GetTicks() ^ uint32_t(std::time(nullptr))) % 100000u;
        state.seed_text = std::to_string(seed);
    }
    Made made;
    if (!RunGenerator(state, seed, n, made)) {
        std::fprintf(stderr, "[Editor] The map could not be generated: the scenario is unchanged.\n");
        NoticeId(state, 10663);
        return;
    }
    Scenario::File& file = state.file;
    file.width = made.width;
    file.height = made.height;
    file.terrain = std::move(made.terrain);
    file.elevation = std::move(made.elevation);
    // Slot 0 is included, so every earlier object is replaced, unowned ones too.
    for (size_t p = 0; p <= 8; ++p) file.players[p].units = std::move(made.units[p]);
    file.next_unit_id = made.next_id;
    const int64_t W = file.width;
    size_t k = 0;
    // Starts go to active players in order, because k moves on only for them: if just 2 and 5 are
    // active, they get starts 0 and 1. Players left over when the starts run out keep their old
    // camera.
    for (size_t p = 1; p <= 8 && k < made.starts.size(); ++p) {
        Scenario::Player& player = file.players[p];
        if (!player.active) continue;
        const auto [sx, sy] = made.starts[k++];
        // The same turn as for tiles, plus half a tile to reach the centre: with W = 120, start
        // (10, 20) puts the camera at (99.5, 10.5).
        player.camera_x = Fixed32::FromInt(W - 1 - sy) + Fixed32::FromRaw(int64_t{1} << 31);
        player.camera_y = Fixed32::FromInt(sx) + Fixed32::FromRaw(int64_t{1} << 31);
        if (p == 1) {
            file.view_x = int32_t(W - 1 - sy);
            file.view_y = sx;
        }
    }
    state.modified = 1;
    BuildWorld(state, false);
}

// The folders are read again on each call. The position of a stem in this list is what
// PersonalityOf adds 2 to, so a change of order changes those numbers.
std::vector<std::string> AiFiles() {
    std::vector<std::string> out;
    for (const std::string& path : Screens::FilesInFolders(AiFolders(), {".ai"})) {
        std::string stem = Screens::StemOf(path);
        if (std::find(out.begin(), out.end(), stem) == out.end()) out.push_back(std::move(stem));
    }
    return out;
}

// Returns 0 when neither name nor script is stored, 1 for the exact empty script, and 2 plus the
// list index for a known file, so the third file gives 4. A script without a name, or a name no
// longer in the folders, gives -1.
int32_t PersonalityOf(const State& state, int32_t player) {
    const Scenario::Player& p = state.file.players[size_t(std::clamp(player, 1, 8))];
    if (p.ai_name.empty()) return p.ai_script.empty() ? 0 : p.ai_script == "; None\n" ? 1 : -1;
    const std::vector<std::string> files = AiFiles();
    const auto found = std::find(files.begin(), files.end(), p.ai_name);
    return found == files.end() ? -1 : int32_t(2 + (found - files.begin()));
}

// Looks for the ".ai" file and then reads the ".per" of the same name in the same folder. The
// first match settles it: if that read fails, later folders are not tried. On every false return
// text is left unchanged.
bool ReadAiScript(const std::string& name, std::string& text) {
    // Only a stem found beside its ".ai" in one of the folders: a stored name is never a path.
    for (const std::string& folder : AiFolders())
        for (const std::string& path : Screens::FilesIn(folder, {".ai"})) {
            if (Screens::StemOf(path) != name) continue;
            const std::string per = folder + name + ".per";
            std::vector<uint8_t> bytes;
            const char* why = nullptr;
            if (!Save::ReadBytes(per, bytes, kMostAiScript, &why)) {
                std::fprintf(stderr, "[Editor] %s: %s\n", per.c_str(),
                             why == Save::kTooLarge ? "the script is larger than 1 MiB" : why);
                return false;
            }
            text.assign(bytes.begin(), bytes.end());
            return true;
        }
    return false;
}

} // namespace Editor
