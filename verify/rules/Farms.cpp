// Farms: a villager farms only its own finished Farm, and a right click on another player's Farm through
// the game's own input strikes it; a farmer works its field from several spots on it and keeps gathering
// while it steps between them.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Execute.h"
#include "ui/InputManager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;

// Whether a Gather order at the farm, carried out at once, makes it the villager's target.
bool Takes(ECS::Simulation& world, ECS::Entity villager, ECS::Entity farm) {
    // Carries out a real order, so a call changes the villager and is not a mere question. A
    // refused order leaves some other target or none, and the comparison then gives false.
    Handle(world, Core::GatherCommand{ECS::RawOf(villager), ECS::RawOf(farm), 1});
    const Worker* w = world.registry.TryGet<Worker>(villager);
    return w && w->target == farm;
}

// Zoom and its target are equal, so the view has no zoom left to glide through. The click below
// passes the same values for position and target for the same reason.
Rendering::Renderer CameraFarms(float x, float y, float tx, float ty, float width, float height) {
    Rendering::Renderer camera;
    camera.camera_x = x;
    camera.camera_y = y;
    camera.target_x = tx;
    camera.target_y = ty;
    camera.zoom = camera.target_zoom = 1.0f;
    camera.view_width = width;
    camera.view_height = height;
    return camera;
}

// The two numbers are flags, 0 or 1, telling which kind of order the click made for the farm; they
// do not count orders.
struct Click {
    const char* message = nullptr;
    int gathered = 0, attacked = 0;
};

// The click's orders on the farm; the surface and its renderer freed on every way out.
void RightClick(ECS::Simulation& world, ECS::Entity farm, Click& out) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // If SDL gives no surface or renderer, the drawing is skipped and the click goes ahead all the
    // same.
    if (surface && target) {
        Rendering::Renderer throwaway = CameraFarms(-1000000.0f, -1000000.0f, 0, 0, 1600, 900);
        Rendering::EntityRenderer::DrawGroundLevel(world, throwaway, target, 1.0f);
    }
    const Vector2D at = world.registry.Get<Transform>(farm).position;
    const float wx = Tiles(at.x), wy = Tiles(at.y);
    // Projects the farm's tile position to the slanted view and takes off half of 1024 by 768, so
    // the farm lies at pixel (512, 384). A farm at (40, 30) projects to (480, 1680), which puts
    // the camera at (-32, 1296).
    const float cx = (wx - wy) * 48 - 512, cy = (wx + wy) * 24 - 384;
    Rendering::Renderer camera = CameraFarms(cx, cy, cx, cy, 1024, 768);
    Core::InputManager::Update(camera, 0.0f, 1024, 768);
    // Orders already waiting are thrown away, so whatever is popped after the click came from the
    // click.
    Core::CommandQueue::Get().PopAllCommands();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 512;
    motion.motion.y = 384;
    // The pointer is moved onto the farm and the intent worked out before the button goes down.
    // The camera must stay the same through all of these calls, or the pixel would no longer lie
    // over the farm.
    Core::InputManager::ProcessEvent(motion, world, camera);
    Core::InputManager::UpdateIntent(world, camera);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 512;
    press.button.y = 384;
    Core::InputManager::ProcessEvent(press, world, camera);
    // The release repeats the press at the same pixel, which makes it a click and not a drag.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    Core::InputManager::ProcessEvent(release, world, camera);
    const uint32_t raw = ECS::RawOf(farm);
    // The orders are read and dropped, not carried out, so the villager has not acted on the click
    // when FarmOrder goes on to test it. Orders aimed at something other than this farm are
    // ignored, and both flags could be set by one click.
    for (const Core::Command& c : Core::CommandQueue::Get().PopAllCommands()) {
        if (const auto* g = std::get_if<Core::GatherCommand>(&c); g && g->target == raw) out.gathered = 1;
        if (const auto* a = std::get_if<Core::AttackCommand>(&c); a && a->target == raw) out.attacked = 1;
    }
    // The renderer draws into the surface, so it must go first.
    if (target) SDL_DestroyRenderer(target);
    if (surface) SDL_FreeSurface(surface);
}

// Lays three farms in a row, a finished one of player 2, a foundation of player 1 and a finished
// one of player 1, with one villager beside them. The click is tried on the first, then direct
// orders on all three in turn.
Click FarmOrder(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Physics::Grid& g = world.grid;
    Click out;
    const int32_t farmUnit = UnitId(world, "FARM");
    const int W = g.width, H = g.height;
    bool found = false;
    int x = 0, y = 0;
    // Scans row by row from a third of the way in. The upper bounds keep the block tested below,
    // 21 by 13 tiles, clear of the far edges.
    for (int ty = H / 3; ty < H - 12 && !found; ++ty)
        for (int tx = W / 3; tx < W - 20 && !found; ++tx) {
            bool open = true;
            for (int yy = ty - 4; yy <= ty + 8 && open; ++yy)
                for (int xx = tx - 4; xx <= tx + 16 && open; ++xx)
                    open = g.OnMap(xx, yy) && g.GetTile(xx, yy).landPassable;
            if (open) {
                found = true;
                x = tx;
                y = ty;
            }
        }
    if (!found) {
        out.message = "no open ground for the farms";
        return out;
    }
    // The entities are listed first and removed after, because removing them inside the loop would
    // alter the view being walked. Buildings and their parts stay. The cleared area reaches two
    // tiles beyond the open block on each side.
    std::vector<ECS::Entity> gone;
    for (ECS::Entity e : r.View<Transform>()) {
        if (r.Has<Building>(e) || r.Has<PartOf>(e)) continue;
        const Vector2D p = r.Get<Transform>(e).position;
        const int tx = TileOf(p.x), ty = TileOf(p.y);
        if (tx >= x - 6 && tx <= x + 18 && ty >= y - 6 && ty <= y + 10) gone.push_back(e);
    }
    for (ECS::Entity e : gone) ECS::ScenarioWorld::Remove(r, world.grid, e);
    ECS::Entity a = ECS::kNull, b = ECS::kNull, c = ECS::kNull, v = ECS::kNull;
    if (farmUnit >= 0) {
        // Owner and the finished flag are what set the three farms apart, and the steps of five
        // tiles along x keep them from sharing ground.
        a = ECS::Buildings::Place(r, world.grid, farmUnit, 2, x, y, true);
        b = ECS::Buildings::Place(r, world.grid, farmUnit, 1, x + 5, y, false);
        c = ECS::Buildings::Place(r, world.grid, farmUnit, 1, x + 10, y, true);
    }
    const int32_t vm = UnitId(world, "VMBAS");
    if (vm >= 0) v = ECS::ScenarioWorld::Place(r, world.grid, vm, 1, Centre(x + 1, y + 3), Core::Fixed32{}, 0);
    if (!r.Valid(a) || !r.Valid(b) || !r.Valid(c) || !r.Valid(v) || !r.Has<Worker>(v)) {
        out.message = "the farms or the villager could not be placed";
        return out;
    }
    for (int step = 0; step < 30; ++step) world.Update(ECS::kStepMs);
    // Just the new villager is left selected, since a click gives its orders to the selection.
    for (ECS::Entity e : r.View<Selectable>()) r.Get<Selectable>(e).selected = e == v ? 1 : 0;
    Core::CommandQueue::Get().PopAllCommands();
    RightClick(world, a, out);
    // The chain stops at the first failure, so a later order is not given once an earlier rule is
    // broken. The villager's own farm comes last: the refusals are tried before it has a farm to
    // work.
    if (out.gathered) out.message = "a right-click on another player's Farm sent the villager to farm it";
    else if (!out.attacked) out.message = "a right-click on another player's Farm did not strike it";
    else if (Takes(world, v, a)) out.message = "a villager went to farm another player's Farm";
    else if (Takes(world, v, b)) out.message = "a villager went to farm a Farm not yet built";
    else if (!Takes(world, v, c)) out.message = "a villager would not farm its own Farm";
    else out.message = "ok";
    return out;
}

// The first three numbers count steps: at work, at work outside the field, and gathering while on
// the way to another spot. They are printed even when the check fails.
struct Field {
    const char* message = nullptr;
    int worked = 0, off = 0, stepping = 0;
    size_t spots = 0;
};

Field FarmField(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Field out;
    const int32_t farmUnit = UnitId(world, "FARM");
    const auto [sx, sy] = world.starts.empty() ? std::pair<int, int>{0, 0} : world.starts[0];
    ECS::Entity farm = ECS::kNull;
    int fx = 0, fy = 0;
    // Looks in rows 5 to 19 tiles below the start, each as wide as its distance allows: at 5 it
    // tries x from five left to five right. The break leaves the inner loop alone, and the outer
    // one ends once farm is set.
    for (int d = 5; d <= 19 && farm == ECS::kNull && farmUnit >= 0; ++d)
        for (int x = sx - d; x <= sx + d; ++x)
            if (ECS::Buildings::CanPlace(world.grid, farmUnit, x, sy + d)) {
                farm = ECS::Buildings::Place(r, world.grid, farmUnit, 1, x, sy + d, true);
                fx = x;
                fy = sy + d;
                break;
            }
    // The tiles the farm covers, listed once so that each working step can be looked up against
    // them.
    std::vector<std::pair<int, int>> field;
    if (r.Valid(farm))
        ECS::Buildings::ForEachFootprintTile(*world.data, farmUnit, fx, fy, [&](int x, int y) { field.emplace_back(x, y); });
    const int32_t vm = UnitId(world, "VMBAS");
    // The farmer starts two tiles before the farm's placing tile on both axes, so it has to walk
    // to its first spot.
    const ECS::Entity farmer =
        vm < 0 || !r.Valid(farm) ? ECS::kNull
                                 : ECS::ScenarioWorld::Place(r, world.grid, vm, 1, Centre(fx - 2, fy - 2), Core::Fixed32{}, 0);
    if (!r.Valid(farm) || !r.Valid(farmer) || !r.Has<Worker>(farmer)) {
        out.message = "no farm or farmer placed";
        return out;
    }
    // Handled alone: the farmer's spots are watched from the order on.
    Handle(world, Core::GatherCommand{ECS::RawOf(farmer), ECS::RawOf(farm), 1});
    std::vector<Vector2D> spots;
    Core::Fixed32 previous{};
    for (int step = 0; step < 2480; ++step) {
        world.Update(ECS::kStepMs);
        const Worker* w = r.TryGet<Worker>(farmer);
        if (!w) break;
        const Core::Fixed32 p = w->gather_progress;
        const Vector2D at = r.Get<Transform>(farmer).position;
        // State 2 covers both gathering in place, with working set, and moving between spots,
        // without it. The two branches keep these apart.
        if (w->state == 2 && w->working) {
            ++out.worked;
            if (std::find(field.begin(), field.end(), std::pair<int, int>{TileOf(at.x), TileOf(at.y)}) == field.end())
                ++out.off;
            // A place counts as new when it is at least a quarter of a tile from each spot already
            // listed. With a spot at x 10.0, standing at 10.2 adds nothing and 10.3 adds a second
            // one. Small shifts therefore do not pass for a change of spot.
            const bool near = std::any_of(spots.begin(), spots.end(),
                                          [&](Vector2D s) { return Shore::Apart(s, at).raw < 0x40000000; });
            if (!near) spots.push_back(at);
        } else if (w->state == 2) {
            const Path* path = r.TryGet<Path>(farmer);
            // Waypoints must remain, so the farmer is truly under way, and progress must have
            // risen since the step before. A step on which it falls, as when a unit is completed,
            // is simply not counted.
            if (path && path->next < path->waypoints.size() && p > previous) ++out.stepping;
        }
        // Updated on working steps as well, so the comparison is with the step just before, even
        // on the first step of a walk.
        previous = p;
    }
    out.spots = spots.size();
    // A farmer that never worked is reported first, because the other numbers would then mean
    // nothing. After that come no steps off the field, at least three spots and at least one step
    // of progress while walking.
    if (out.worked == 0) out.message = "the farmer never worked its farm";
    else if (out.off > 0) out.message = "a farmer worked from off its field";
    else if (out.spots <= 2) out.message = "a farmer worked its field from one spot";
    else if (out.stepping == 0) out.message = "a farmer stopped gathering while it stepped to its next spot";
    else out.message = "ok";
    return out;
}

} // namespace

bool CheckFarmOrder() {
    auto world = std::make_unique<ECS::Simulation>();
    Click click;
    // Stands as the result when the game does not start, since FarmOrder then never replaces it.
    click.message = "no open ground for the farms";
    if (StartGame(*world, Core::DefaultSetup())) {
        world->Update(ECS::kStepMs);
        click = FarmOrder(*world);
    }
    // The command queue is shared by the whole program and outlives this world, so it is emptied
    // before another check can pick up orders for entities that are gone.
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("farmorder=%s gathered=%d attacked=%d\n", click.message, click.gathered, click.attacked);
    return click.message == std::string_view("ok");
}

bool CheckFarmField() {
    auto world = std::make_unique<ECS::Simulation>();
    Field field;
    // As in the other check, a game that does not start is reported through this first message,
    // with the counts left at zero.
    field.message = "no farm or farmer placed";
    if (StartGame(*world, Core::DefaultSetup())) {
        world->Update(ECS::kStepMs);
        field = FarmField(*world);
    }
    std::printf("farmfield=%s worked=%d off=%d spots=%zu stepping=%d\n", field.message, field.worked, field.off,
                field.spots, field.stepping);
    return field.message == std::string_view("ok");
}

} // namespace Verify
