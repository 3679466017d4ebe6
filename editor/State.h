// Editor::State — the scenario editor's one record: the edited scenario, the live world built from it,
// the editor's own camera, and every value of the tabs, tools and dialogs. Every tool changes the file
// first, then patches the live world or rebuilds it whole.
//
//   Ref                   which scenario object a world entity shows
//   State, S              the record and the process's one instance
//   BuildWorld            the live world made again from the file (camera kept, or centred on the file's)
//   PlaceInWorld, RemoveFromWorld   one object's entity made or taken away, with its map entry
//   ThingAt, FootprintOf  the scenario object nearest a world position; a building's side in tiles
//   WorldAt, CentreOn     frame point -> world position; the camera centred on a tile
//   FileTileAt, ToFilePosition, ToWorldPosition   the coordinate rule (ECS::ScenarioWorld's turn)
//   WorldToScreen, FileTileToScreen                the projections the previews draw with
//   Fits                  whether the grid can hold a file's map as the game builds it
//
// The world's grid is the file turned a quarter round: file tile (fx, fy) of a map W wide is world tile
// (fy, W - 1 - fx), so world x ranges over the file's height and world y over its width. Main thread only.
#pragma once

#include "core/GameSetup.h"
#include "editor/Widgets.h"
#include "render/Renderer.h"
#include "scenario/file/Model.h"
#include "screens/kit/Theme.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }

namespace Editor {

struct Ref {
    int32_t player = 0;     // 0 nature, 1 to 8
    int32_t object = -1;    // the object's id in that player's list
    friend bool operator==(const Ref&, const Ref&) = default;
};

// A copied object with the player it came from.
struct HeldObject {
    int32_t player = 0;
    Scenario::Unit unit;
};

struct State {
    enum After : int32_t { kNothing = 0, kLeave = 1, kNewScenario = 2, kOpenList = 3 };
    enum Modal : int32_t { kNoDialog = 0, kMenu = 1, kSaveAs = 2, kOpenDialog = 3, kSaveChanges = 4 };
    enum Leave : int32_t { kStay = 0, kLeaveEditor = 1, kTestPlay = 2, kWindowClosed = 3 };

    uint8_t open = 0;
    int32_t screen_width = 800, screen_height = 600;
    std::array<SDL_Rect, 10> tab_buttons{};
    SDL_Rect menu_button{}, corner_button{}, minimap{};
    uint8_t minimap_shown = 1;
    SDL_Rect panel{}, view{}, unit_list{};
    std::array<SDL_Rect, 4> list_kind_buttons{};
    std::array<SDL_Rect, 14> trigger_rects{};
    Screens::Theme theme;
    Ui ui;
    int32_t leave = kStay;
    Core::GameSetup test_setup;
    Scenario::File file;
    std::string path;
    uint8_t modified = 0;
    std::unique_ptr<ECS::Simulation> world;
    std::map<ECS::Entity, Ref> entities;  // ordered: ThingAt's ties fall the same way every run
    Rendering::Renderer camera;
    int32_t tab = 1;
    // Map tab.
    int32_t map_kind = 0, map_size = 1, map_script = 0, ground = 0;
    std::string seed_text = "0";
    // Terrain tab.
    int32_t terrain_tool = 1, brush_size = 1;
    int32_t terrain_choice = 0, terrain_first = 0;
    int32_t elevation_choice = 0, elevation_first = 0;
    int32_t erase_choice = 0, erase_first = 0;
    uint8_t painting = 0;
    int32_t last_painted_x = -1, last_painted_y = -1;
    std::array<int32_t, 5> cliff_cells{-1, -1, -1, -1, -1};
    uint8_t raising_cliffs = 0, erasing_cliffs = 0, cliffs_changed = 0;
    uint64_t cliff_random = 0x5EED;
    // While a cliff drag is under way: nature's cliff pieces by cell (file row << 32 | column), in list order,
    // each {id, unit type, frame}.
    std::map<int64_t, std::vector<std::array<int32_t, 3>>> cliff_index;
    std::map<int32_t, ECS::Entity> cliff_entities;  // the pieces' entities by id, while indexed
    uint8_t cliff_indexed = 0;
    uint8_t clipboard_held = 0, area_dragging = 0, area_chosen = 0;
    std::array<int32_t, 4> area{};
    int32_t clipboard_width = 0, clipboard_height = 0;
    std::vector<uint8_t> clipboard_terrain, clipboard_elevation;
    std::vector<HeldObject> clipboard_objects;
    int32_t paste_owner_mode = 0, paste_player = 1;
    // Units tab.
    int32_t units_player = 1, list_kind = 1, units_tool = 0;
    int32_t list_choice = 0, list_first = 0;
    std::vector<int32_t> list_types;
    std::vector<std::string> list_texts;
    ECS::Entity dragged = ECS::kNull, selected = ECS::kNull;
    int32_t held_choice = -1, held_first = 0;
    // Players, diplomacy, options, messages and victory tabs.
    int32_t chosen_player = 1;
    std::array<std::string, 6> player_fields;  // food, wood, stone, gold, name, name id
    int32_t options_kind = 0, options_left = -1, options_left_first = 0, options_right = -1, options_right_first = 0;
    int32_t test_difficulty = 2;
    int32_t message_kind = 0;
    std::string message_id_text;
    std::array<std::string, 2> victory_texts;
    // Trigger panel.
    int32_t trigger_choice = -1, trigger_first = 0, item_choice = -1, item_first = 0;
    uint8_t trigger_panel = 1;
    int32_t pick_mode = 0, first_corner_set = 0;
    std::array<std::string, 11> trigger_fields;
    // Files.
    int32_t modal = kNoDialog;
    std::string save_as_name;
    std::vector<std::string> open_paths, open_names;
    int32_t open_choice = -1, open_first = 0;
    int32_t after = kNothing;
    std::string status;
    uint32_t status_expiry = 0;

    State();
    ~State();
    State(State&&) noexcept;
    State& operator=(State&&) noexcept;
};

// Built on first use, destroyed at exit.
State& S();

// The notice under the interface for 4000 ms from now.
void Notice(State& state, const std::string& text);
void NoticeId(State& state, int32_t string_id);

// The world made again from the file: the nine seats' setup, the colours, the scenario start on the file in
// place, the entity map from the start's placed objects (an id two players share goes to the lower one),
// the renderer's and the minimap's caches told; the camera kept (its position), else on the file's camera
// tile or the map's centre. A file Fits refuses gets an empty world of no tiles.
void BuildWorld(State& state, bool keep_camera);

ECS::Entity PlaceInWorld(State& state, const Scenario::Unit& object, int32_t player);
void RemoveFromWorld(State& state, ECS::Entity entity);

// Null without a world or a mapped entity within reach (a unit 0.75 tiles, a building half its side).
ECS::Entity ThingAt(const State& state, float x, float y);
int32_t FootprintOf(int32_t unit_type);

// x, y are written in any case; true only inside the map view and over the map.
bool WorldAt(const State& state, int32_t sx, int32_t sy, float& x, float& y);
void CentreOn(State& state, float x, float y);

// The file tile of a world position (tiles rounded to the nearest centre), for a map W wide.
void FileTileAt(const State& state, float x, float y, int32_t& fx, int32_t& fy);
// Object positions in file units <-> world positions (whole numbers at tile centres).
void ToWorldPosition(int64_t width, Core::Fixed32 fx, Core::Fixed32 fy, Core::Fixed32& wx, Core::Fixed32& wy);
void ToFilePosition(int64_t width, Core::Fixed32 wx, Core::Fixed32 wy, Core::Fixed32& fx, Core::Fixed32& fy);

// A world position in frame pixels through the editor's camera (elevation left out).
SDL_FPoint WorldToScreen(const State& state, float x, float y);
// The top corner of file tile (fx, fy) in frame pixels.
SDL_FPoint FileTileToScreen(const State& state, int32_t fx, int32_t fy);

// Whether the grid can hold the file's map as a game builds it: a W x W start, then H x W; null when it can.
const char* Fits(const Scenario::File& file);

} // namespace Editor
