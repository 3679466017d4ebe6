/*
 * Keeps a live simulation world in step with the edited scenario and converts between file tiles,
 * world positions and screen points. BuildWorld makes the whole world from the file and fills
 * state.entities, which ties entities to scenario objects; PlaceInWorld and RemoveFromWorld then
 * patch both for single objects without touching the file. WorldAt turns a screen point into a
 * world position, which ThingAt resolves to an object and FileTileAt to a tile.
 */
#include "editor/State.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "editor/Tools.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/Ground.h"
#include "render/TerrainChunks.h"
#include "scenario/world/ScenarioWorld.h"
#include "scenario/world/Triggers.h"
#include "screens/kit/Widgets.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Components.h"
#include "sim/map/Grid.h"
#include "sim/world/Simulation.h"
#include "ui/Minimap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Editor {

namespace {

// Half a tile: a tile's centre lies at .5 in file positions and at a whole number in world
// positions.
constexpr Core::Fixed32 kHalf = Core::Fixed32::FromRaw(0x80000000);

float ToFloat(Core::Fixed32 f) { return static_cast<float>(f.ToDouble()); }

} // namespace

State::State() {
    camera.camera_x = camera.camera_y = camera.target_x = camera.target_y = 0;
    camera.zoom = camera.target_zoom = 1;
    camera.view_width = 1600;
    camera.view_height = 900;
    camera.show_fps = 0;
    camera.show_grid = 0;
    ui.font = 5;
}

// Defaulted here because the header only declares ECS::Simulation, and unique_ptr needs the
// complete type to destroy it.
State::~State() = default;
State::State(State&&) noexcept = default;
State& State::operator=(State&&) noexcept = default;

State& S() {
    static State state;
    return state;
}

void Notice(State& state, const std::string& text) {
    state.status = text;
    state.status_expiry = SDL_GetTicks() + 4000;
}

void NoticeId(State& state, int32_t string_id) { Notice(state, Core::Strings::Get(string_id)); }

const char* Fits(const Scenario::File& file) {
    if (file.width == 0 || file.height == 0) return "the map has no tiles";
    if (file.width > static_cast<uint32_t>(Physics::kMaxSide) || file.height > static_cast<uint32_t>(Physics::kMaxSide))
        return "the map is too large";
    const int w = static_cast<int>(file.width), h = static_cast<int>(file.height);
    if (const char* why = Physics::SizeProblem(w, w)) return why;
    return Physics::SizeProblem(h, w);
}

void BuildWorld(State& state, bool keep_camera) {
    const float keep_x = state.camera.camera_x, keep_y = state.camera.camera_y;
    const Scenario::File& file = state.file;

    Core::GameSetup setup = Core::DefaultSetup();
    for (size_t p = 1; p <= 8 && p < setup.players.size(); ++p) {
        const Scenario::Player& fp = file.players[p];
        Core::PlayerSetup& slot = setup.players[p];
        // The seat is present whether or not the file marks that player active.
        slot.present = 1;
        slot.civilisation = std::max(fp.civ, 1);
        slot.team = 0;
        slot.computer = 0;
        slot.name.clear();
        // A colour outside 0 to 7 falls back to the seat's own, so player 3 gets 2.
        slot.colour = fp.colour >= 0 && fp.colour <= 7 ? fp.colour : static_cast<int32_t>(p) - 1;
        slot.starting_age = std::clamp(fp.age, 0, 4);
    }
    setup.map_tiles = static_cast<int32_t>(std::min<uint32_t>(file.width, static_cast<uint32_t>(Physics::kMaxSide)));
    setup.reveal = Core::Reveal::All;

    std::array<int32_t, 16> colours;
    colours.fill(-1);
    for (size_t p = 1; p <= 8; ++p) colours[p] = setup.players[p].colour;
    HAL::GraphicCache::Get().colour_slots = colours;
    Core::ConfigManager::Get().player_colour_slots = colours;

    // These entity handles belong to the old world, so they are dropped before it is replaced.
    state.entities.clear();
    state.dragged = state.selected = ECS::kNull;
    state.world = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *state.world;
    world.mapTexts = HAL::GameDataText;
    if (const char* why = Fits(file)) {
        std::fprintf(stderr, "[Editor] No world for a map of %u x %u tiles: %s\n", file.width, file.height, why);
        // With a grid of no tiles WorldAt returns false for every point, while state.world still
        // exists for the other functions.
        world.grid.Resize(0, 0);
    } else {
        setup.scenario_path = "<editor>";
        // The file is lent to the world for Init alone; the pointer is cleared afterwards so that
        // the world doesn't hold on to a file the editor goes on changing.
        world.scenario = &state.file;
        if (!world.Init(setup)) std::fprintf(stderr, "[Editor] The live world could not be started.\n");
        world.scenario = nullptr;

        // Only the entity and the object id are read from a placed record; the owner is found by
        // searching the lists from nature up to player 8. Records without an entity get no entry.
        if (const ECS::Triggers::State* triggers = world.registry.Ctx().Find<ECS::Triggers::State>()) {
            for (const ECS::Triggers::Placed& placed : triggers->placed) {
                if (placed.entity == ECS::kNull) continue;
                bool found = false;
                for (int32_t p = 0; p <= 8 && !found; ++p)
                    for (const Scenario::Unit& u : file.players[static_cast<size_t>(p)].units)
                        if (u.id == placed.id) {
                            state.entities[placed.entity] = Ref{p, u.id};
                            found = true;
                            break;
                        }
            }
        }
    }

    Rendering::TerrainRenderer::InvalidateChunks();
    Rendering::TerrainRenderer::Get().whole_view = true;
    ++Rendering::UIRenderer::GameSerial();
    Rendering::Markers().clear();

    if (keep_camera) {
        state.camera.camera_x = state.camera.target_x = keep_x;
        state.camera.camera_y = state.camera.target_y = keep_y;
    } else {
        const int64_t w = file.width, h = file.height;
        // The file's camera tile goes through the quarter turn: with a width of 120, view_x 30 and
        // view_y 50 give world tile (50, 89). Each axis falls back to the middle by itself when
        // its value is negative.
        const float x = file.view_y < 0 ? static_cast<float>(h / 2) : static_cast<float>(file.view_y);
        const float y = file.view_x < 0 ? static_cast<float>(w / 2) : static_cast<float>(w - 1 - file.view_x);
        CentreOn(state, x, y);
    }
    FillUnitList(state);
}

ECS::Entity PlaceInWorld(State& state, const Scenario::Unit& object, int32_t player) {
    if (!state.world) return ECS::kNull;
    Core::Fixed32 x, y;
    ToWorldPosition(state.file.width, object.x, object.y, x, y);
    ECS::Simulation& world = *state.world;
    const ECS::Entity e = ECS::ScenarioWorld::Place(world.registry, world.grid, object.type, static_cast<uint8_t>(player),
                                                    {x, y}, object.rotation, std::max(object.frame, 0));
    if (e != ECS::kNull) state.entities[e] = Ref{player, object.id};
    return e;
}

void RemoveFromWorld(State& state, ECS::Entity entity) {
    if (!state.world) return;
    ECS::Simulation& world = *state.world;
    if (!world.registry.Valid(entity)) return;
    state.entities.erase(entity);
    if (world.registry.Has<ECS::Components::Building>(entity)) {
        ECS::Buildings::Destroy(world.registry, world.grid, entity, false);
        // The entity may still be valid after Buildings::Destroy, and is then destroyed here.
        if (world.registry.Valid(entity)) world.registry.Destroy(entity);
    } else {
        ECS::ScenarioWorld::Remove(world.registry, world.grid, entity);
    }
}

// A result of 0 means the type isn't handled as a building or has no footprint on record; ThingAt
// then uses its fixed reach.
int32_t FootprintOf(int32_t unit_type) {
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(unit_type);
    if (!rules || rules->type != 80 || rules->unit_class == 51 || rules->unit_class == 54) return 0;
    const Core::ArtTables::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(unit_type);
    return card ? card->footprint : 0;
}

// Reach is tested as a square round the centre, then the smallest squared distance wins; the
// strict comparison leaves a tie with the earlier entity in the map.
ECS::Entity ThingAt(const State& state, float x, float y) {
    if (!state.world || state.entities.empty()) return ECS::kNull;
    const ECS::Registry& r = state.world->registry;
    ECS::Entity best = ECS::kNull;
    float best_d = 0;
    for (const auto& [e, ref] : state.entities) {
        if (!r.Valid(e)) continue;
        const ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(e);
        const ECS::Components::Identity* id = r.TryGet<ECS::Components::Identity>(e);
        if (!t || !id) continue;
        const int32_t f = FootprintOf(id->unit);
        const float half = f == 0 ? 0.75f : static_cast<float>(f) / 2;
        float cx = ToFloat(t->position.x), cy = ToFloat(t->position.y);
        // The middle of an even-sided building falls on a tile corner. A footprint of 4 at (10,
        // 10) is tested round (9.5, 9.5) with a reach of 2, so 7.5 to 11.5, which covers tiles 8
        // to 11.
        if (f > 0 && f % 2 == 0) {
            cx -= 0.5f;
            cy -= 0.5f;
        }
        if (std::fabs(cx - x) > half || std::fabs(cy - y) > half) continue;
        const float d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (best == ECS::kNull || d < best_d) {
            best = e;
            best_d = d;
        }
    }
    return best;
}

bool WorldAt(const State& state, int32_t sx, int32_t sy, float& x, float& y) {
    // x and y keep their old values on this return; past it they are written even when the point
    // is off the map.
    if (!state.world || !Screens::Hit(state.view, sx, sy)) return false;
    const Physics::Grid& grid = state.world->grid;
    const float zoom = state.camera.zoom > 0 ? state.camera.zoom : 1;
    const Rendering::Ground::Spot spot =
        Rendering::Ground::Pick(grid, static_cast<float>(sx) / zoom + state.camera.camera_x,
                                static_cast<float>(sy) / zoom + state.camera.camera_y);
    x = spot.x;
    y = spot.y;
    return x > -0.5f && x < static_cast<float>(grid.width) - 0.5f && y > -0.5f && y < static_cast<float>(grid.height) - 0.5f;
}

void CentreOn(State& state, float x, float y) {
    const float tx = std::trunc(x), ty = std::trunc(y);
    // One tile along x moves 48 right and 24 down, one along y 48 left and 24 down, so tile (10,
    // 4) lands at (288, 336). Half the view is divided by the zoom below because the camera's
    // position is in unzoomed pixels.
    const float px = (tx - ty) * 48, py = (tx + ty) * 24;
    const float zoom = state.camera.zoom > 0 ? state.camera.zoom : 1;
    const float cx = static_cast<float>(state.view.x) + static_cast<float>(state.view.w) / 2;
    const float cy = static_cast<float>(state.view.y) + static_cast<float>(state.view.h) / 2;
    state.camera.camera_x = state.camera.target_x = px - cx / zoom;
    state.camera.camera_y = state.camera.target_y = py - cy / zoom;
}

void FileTileAt(const State& state, float x, float y, int32_t& fx, int32_t& fy) {
    // A plain cast would round towards zero and put x = -0.6 in tile 0; floor gives -1.
    fx = static_cast<int32_t>(std::floor(x + 0.5f));
    fy = static_cast<int32_t>(std::floor(y + 0.5f));
    ECS::ScenarioWorld::UnturnTile(state.file.width, fx, fy);
}

// The turn comes first, in file units, and the half tile comes off after; ToFilePosition undoes
// the steps in reverse. With width 120, file (30.5, 50.5) turns to (50.5, 89.5) and ends at world
// (50, 89).
void ToWorldPosition(int64_t width, Core::Fixed32 fx, Core::Fixed32 fy, Core::Fixed32& wx, Core::Fixed32& wy) {
    ECS::ScenarioWorld::TurnPosition(width, fx, fy);
    wx = fx - kHalf;
    wy = fy - kHalf;
}

void ToFilePosition(int64_t width, Core::Fixed32 wx, Core::Fixed32 wy, Core::Fixed32& fx, Core::Fixed32& fy) {
    fx = wx + kHalf;
    fy = wy + kHalf;
    ECS::ScenarioWorld::UnturnPosition(width, fx, fy);
}

SDL_FPoint WorldToScreen(const State& state, float x, float y) {
    const float zoom = state.camera.zoom > 0 ? state.camera.zoom : 1;
    return SDL_FPoint{((x - y) * 48 - state.camera.camera_x) * zoom, ((x + y) * 24 - state.camera.camera_y) * zoom};
}

SDL_FPoint FileTileToScreen(const State& state, int32_t fx, int32_t fy) {
    ECS::ScenarioWorld::TurnTile(state.file.width, fx, fy);
    // Half a tile back on both axes leads from the centre to the corner with the least x + y, the
    // highest on screen.
    return WorldToScreen(state, static_cast<float>(fx) - 0.5f, static_cast<float>(fy) - 0.5f);
}

} // namespace Editor
