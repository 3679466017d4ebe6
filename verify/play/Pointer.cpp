// The pointer: with a villager selected and the view zoomed out, the hand over a mine's foot, an own
// foundation and an own wounded building; a boar's carcass lies where the boar fell, holds food, shows
// in the unit panel as the boar and gives the hunt's hints with and without a villager selected.
#include "verify/play/Index.h"
#include "verify/play/Pointing.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/sight/Vision.h"
#include "ui/InputManager.h"
#include "ui/UnitPanel.h"

#include <cstdio>

namespace Verify {

namespace {

namespace C = ECS::Components;

// The cursor mode over the entity's position, the camera on it at zoom 0.5.
uint8_t CursorOver(ECS::Simulation& world, ECS::Entity target) {
    const Vector2D at = world.registry.Get<C::Transform>(target).position;
    Rendering::Renderer renderer = CameraOn(Tiles(at.x), Tiles(at.y), 0.5f, 1024, 768);
    Core::InputManager::Update(renderer, 0.0f, 1024, 768);
    Core::InputManager::ProcessEvent(MouseMotion(512, 384), world, renderer);
    Core::InputManager::UpdateIntent(world, renderer);
    return Core::InputManager::Get().cursor;
}

} // namespace

// The pointer hint over the position, the camera on it at zoom 1; -1 when none.
static int32_t HintAt(ECS::Simulation& world, Vector2D at) {
    Rendering::Renderer renderer = CameraOn(Tiles(at.x), Tiles(at.y), 1.0f, 1024, 768);
    Core::InputManager::Update(renderer, 0.0f, 1024, 768);
    Core::InputManager::ProcessEvent(MouseMotion(512, 384), world, renderer);
    Rendering::HudState().hint = -1;
    Core::InputManager::UpdateIntent(world, renderer);
    return Rendering::HudState().hint;
}

bool CheckCursor() {
    static constexpr const char* kVerdicts[3] = {
        "the pointer over a mine's foot, zoomed out, shows no hand",
        "the pointer over a foundation, zoomed out, shows no hand",
        "the pointer over a wounded building, zoomed out, shows no hand",
    };
    const KeptInterface kept;
    ECS::Simulation world;
    ECS::Entity villager = ECS::kNull, mine = ECS::kNull, site = ECS::kNull, wounded = ECS::kNull;
    if (StartGame(world, Core::DefaultSetup()) && !world.starts.empty()) {
        Step(world, 1);
        ECS::Registry& r = world.registry;
        const int sx = world.starts.front().first, sy = world.starts.front().second;
        const int32_t villagerUnit = UnitId(world, "VMBAS"), mineUnit = UnitId(world, "GOLDM");
        const int32_t house = UnitId(world, "HOUS");
        if (villagerUnit >= 0)
            villager = ECS::ScenarioWorld::Place(r, world.grid, villagerUnit, 1, Centre(sx - 4, sy + 4), Core::Fixed32{}, 0);
        if (mineUnit >= 0)
            mine = ECS::ScenarioWorld::Place(r, world.grid, mineUnit, 0, Centre(sx + 6, sy + 6), Core::Fixed32{}, 0);
        // The mine lies just beyond the Town Center's sight, on ground that is never explored at the start,
        // where nothing is shown. Its tile is explored as a scout passing by would leave it: the mine stands
        // under the fog, where a mine once seen stays drawn and pointed at.
        ECS::Vision::Explore(r, 1, sx + 6, sy + 6, 0);
        if (house >= 0) {
            site = ECS::Buildings::Place(r, world.grid, house, 1, sx + 6, sy - 3, false);
            wounded = ECS::Buildings::Place(r, world.grid, house, 1, sx - 3, sy + 7, true);
        }
    }
    if (villager == ECS::kNull || mine == ECS::kNull || site == ECS::kNull || wounded == ECS::kNull) {
        std::printf("cursor=no villager, mine or Houses placed mine=-1 site=-1 wounded=-1\n");
        return false;
    }
    ECS::Registry& r = world.registry;
    C::Health& health = r.Get<C::Health>(wounded);
    health.hitPoints = health.maximum / 2;
    Step(world, 1);
    SelectOnly(r, villager);
    GroundPass(world);
    const ECS::Entity targets[3] = {mine, site, wounded};
    int modes[3] = {-1, -1, -1};
    const char* why = nullptr;
    for (int i = 0; i < 3; ++i) {
        modes[i] = CursorOver(world, targets[i]);
        if (!why && modes[i] != 2) why = kVerdicts[i];
    }
    std::printf("cursor=%s mine=%d site=%d wounded=%d\n", why ? why : "ok", modes[0], modes[1], modes[2]);
    return !why;
}

bool CheckCarcassPanel() {
    const KeptInterface kept;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.reveal = Core::Reveal::All;
    ECS::Simulation world;
    const char* why = nullptr;
    int32_t shown = -1, food = 0, first = -1, second = -1;
    const int32_t boarUnit = StartGame(world, setup) ? UnitId(world, "BOARX") : -1;
    ECS::Registry& r = world.registry;
    ECS::Entity boar = ECS::kNull;
    if (boarUnit >= 0)
        for (ECS::Entity e : r.View<C::Identity, C::Transform>())
            if (r.Get<C::Identity>(e).unit == boarUnit) {
                boar = e;
                break;
            }
    ECS::Entity carcass = ECS::kNull;
    Vector2D at{};
    if (boar == ECS::kNull) {
        why = "no boar on the map";
    } else {
        at = r.Get<C::Transform>(boar).position;
        ECS::Mortality::Kill(r, world.grid, boar);
        Step(world, 312);
        for (ECS::Entity e : r.View<C::Corpse, C::Resource, C::Transform>()) {
            const Vector2D p = r.Get<C::Transform>(e).position;
            if (p.x.raw == at.x.raw && p.y.raw == at.y.raw) carcass = e;
        }
        if (carcass == ECS::kNull) why = "a boar killed leaves no carcass holding its food";
    }
    if (!why) {
        food = r.Get<C::Resource>(carcass).amount;
        shown = Rendering::UIRenderer::PanelUnit(r, carcass);
        const Core::ArtTables::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(shown);
        if (shown != boarUnit || !card || card->name.empty()) why = "a boar's carcass is not shown as the boar it was";
        else if (food < 1) why = "a boar's carcass holds no food";
    }
    if (!why) {
        SelectOnly(r, ECS::kNull);
        first = HintAt(world, at);
        for (ECS::Entity e : r.View<C::Worker, C::Owner, C::Selectable>())
            if (r.Get<C::Owner>(e).player == 1) {
                r.Get<C::Selectable>(e).selected = 1;
                break;
            }
        second = HintAt(world, at);
        if (first != 3826 || second != 3910) why = "the pointer over a boar's carcass does not give the hunt's hints";
    }
    std::printf("carcass=%s shown=%d food=%d hints=%d/%d\n", why ? why : "ok", shown, food, first, second);
    return !why;
}

} // namespace Verify
