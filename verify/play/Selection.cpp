// Box selection, idle military and the minimap: a drag through the game's own input selects a whole
// block of soldiers or forty of them by the selection limit; the idle-military button never picks a
// guard; a soldier that falls loses its minimap dot and leaves a body without one.
#include "verify/play/Index.h"
#include "verify/play/Pointing.h"
#include "verify/kit/Shared.h"

#include "core/Commands.h"
#include "core/GameSetup.h"
#include "core/Profile.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/match/Execute.h"
#include "ui/InputManager.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace Verify {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

// An entity that is gone or carries no Selectable counts as not selected; Valid is asked first, so
// TryGet is not reached with a dead handle.
bool IsSelected(const ECS::Registry& registry, ECS::Entity e) {
    const C::Selectable* s = registry.Valid(e) ? registry.TryGet<C::Selectable>(e) : nullptr;
    return s && s->selected;
}

} // namespace

// A drag from (100, 100) to (900, 420) of a 1024 x 768 frame: the entities selected in the whole world;
// `listed` how many of the given ones.
static int BoxSelect(ECS::Simulation& world, Rendering::Renderer& renderer, const std::vector<ECS::Entity>& units,
                     int& listed) {
    Core::InputManager::Update(renderer, 0.0f, 1024, 768);
    // Press, motion and release have to come in this order to make one drag.
    Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), world, renderer);
    Core::InputManager::ProcessEvent(MouseMotion(900, 420), world, renderer);
    Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONUP, 900, 420), world, renderer);
    // The total runs over the whole Selectable storage, so it also counts units outside the list,
    // such as a starting unit caught by the box; without a storage it stays 0.
    int all = 0;
    if (const ECS::Storage<C::Selectable>* s = world.registry.FindStorage<C::Selectable>())
        for (const C::Selectable& sel : s->Values()) all += sel.selected ? 1 : 0;
    listed = 0;
    for (ECS::Entity e : units) listed += IsSelected(world.registry, e) ? 1 : 0;
    return all;
}

// Spawns sixty spearmen in a tight block near the first start, centres the view on them and drags
// the same box twice, first without the selection limit and then with it.
bool CheckSelection() {
    const KeptInterface kept;
    Core::Profile::Options& options = Core::Profile::Current();
    options.top_bar_size = options.panel_size = options.text_size = 100;
    const char* why = nullptr;
    int unlimited = 0, limited = 0;
    ECS::Simulation world;
    // -1 covers a failed start, a map without starts and a missing unit; the block then stays
    // empty, starts.front() is not reached, and the size test below reports the failure.
    const int32_t spearman = StartGame(world, Core::DefaultSetup()) && !world.starts.empty() ? UnitId(world, "SPRMN") : -1;
    std::vector<ECS::Entity> block;
    if (spearman >= 0) {
        const int sx = world.starts.front().first, sy = world.starts.front().second;
        // Half a tile, as the fixed-point numbers have 32 fraction bits. Unit i stands at column i
        // % 8 and row i / 8, so unit 59 is 1.5 tiles along x and 3.5 along y from (sx + 3, sy +
        // 3).
        constexpr int64_t kHalf = int64_t{1} << 31;
        for (int i = 0; i < 60; ++i) {
            const Vector2D at{Fixed32::FromRaw(Fixed32::FromInt(sx + 3).raw + kHalf * (i % 8)),
                              Fixed32::FromRaw(Fixed32::FromInt(sy + 3).raw + kHalf * (i / 8))};
            const ECS::Entity e = ECS::Units::Spawn(world.registry, spearman, 1, at);
            if (e != ECS::kNull) block.push_back(e);
        }
    }
    if (block.size() != 60) {
        why = "sixty spearmen could not be made";
    } else {
        const int sx = world.starts.front().first, sy = world.starts.front().second;
        // The block spans 3.5 tiles each way, so its middle lies at 3 + 1.75 = 4.75. The camera
        // offset brings that point to (500, 260), the middle of the drag. The units' positions
        // reach at most 3.5 * 48 = 168 pixels sideways and 3.5 * 24 = 84 up or down from it,
        // within the box's 400 and 160.
        const float cx = static_cast<float>(sx) + 4.75f, cy = static_cast<float>(sy) + 4.75f;
        Rendering::Renderer renderer = Camera((cx - cy) * 48 - 500, (cx + cy) * 24 - 260, 1.0f, 1600, 900);
        options.no_selection_limit = 1;
        // This drag keeps the count of the listed units, since a starting unit in the box may be
        // selected too. The second keeps the total of the world, since the limit holds for the
        // selection as a whole; sixty units left selected from the first drag would fail it.
        BoxSelect(world, renderer, block, unlimited);
        options.no_selection_limit = 0;
        int ignored = 0;
        limited = BoxSelect(world, renderer, block, ignored);
        if (unlimited != 60) why = "with no limit, the box did not select every unit in it";
        else if (limited != 40) why = "with the limit on, the box did not select forty";
    }
    std::printf("selection=%s unlimited=%d limited=%d\n", why ? why : "ok", unlimited, limited);
    return !why;
}

// Leaves player 1 two spearmen as fighters, one guarding a villager and one idle, then presses the
// button and notes after each press which of them is selected.
bool CheckIdleMilitary() {
    const KeptInterface kept;
    const char* why = nullptr;
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) {
        std::printf("idlemilitary=the units could not be placed\n");
        return false;
    }
    Step(world, 1);
    ECS::Registry& r = world.registry;
    // The entities are gathered first and removed afterwards, so the view is not changed while it
    // is walked. Workers stay, and with the starting fighters gone the button has just the two
    // spearmen below to choose from.
    std::vector<ECS::Entity> fighters;
    for (ECS::Entity e : r.View<C::Combat, C::Owner>())
        if (r.Get<C::Owner>(e).player == 1 && !r.Has<C::Worker>(e) && !r.Has<C::Building>(e)) fighters.push_back(e);
    for (ECS::Entity e : fighters) ECS::ScenarioWorld::Remove(r, world.grid, e);
    const int w = world.grid.width, h = world.grid.height;
    const int32_t villagerUnit = UnitId(world, "VMBAS"), spearman = UnitId(world, "SPRMN");
    auto place = [&](int32_t unit, int x) {
        return unit < 0 ? ECS::kNull : ECS::ScenarioWorld::Place(r, world.grid, unit, 1, Centre(x, h / 2), Fixed32{}, 0);
    };
    const ECS::Entity villager = place(villagerUnit, w / 2);
    const ECS::Entity a = place(spearman, w / 2 + 2);
    const ECS::Entity b = place(spearman, w / 2 + 4);
    if (villager == ECS::kNull || a == ECS::kNull || b == ECS::kNull) {
        why = "the units could not be placed";
    } else {
        // Handled alone: the guard is set before the first step, as a standing order.
        Handle(world, Core::GuardCommand{{ECS::RawOf(a)}, ECS::RawOf(villager), 1});
        Step(world, 10);
        Rendering::Renderer renderer = Camera(0, 0, 1.0f, 1600, 900);
        int idle = 0, guard = 0;
        // Four presses for two candidates: a guard wrongly in the round would get its turn even if
        // the idle spearman came first.
        for (int press = 0; press < 4; ++press) {
            Core::InputManager::NextIdleMilitary(world, renderer);
            idle += IsSelected(r, b) ? 1 : 0;
            guard += IsSelected(r, a) ? 1 : 0;
        }
        if (guard > 0) why = "the idle military button found a unit on guard";
        else if (idle == 0) why = "the idle military button did not find the idle spearman";
    }
    std::printf("idlemilitary=%s\n", why ? why : "ok");
    return !why;
}

bool CheckMinimapDead() {
    const char* why = nullptr;
    bool dying = false, body = false;
    ECS::Simulation world;
    const int32_t spearman = StartGame(world, Core::DefaultSetup()) ? UnitId(world, "SPRMN") : -1;
    ECS::Registry& r = world.registry;
    const ECS::Entity soldier =
        spearman < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearman, 1, {Fixed32::FromInt(20), Fixed32::FromInt(20)});
    // No minimap is drawn here: carrying Dying or Corpse is what the check takes for having no
    // dot.
    auto marked = [&](ECS::Entity e) { return r.Has<C::Dying>(e) || r.Has<C::Corpse>(e); };
    if (soldier == ECS::kNull) {
        why = "no soldier was made";
    } else if (marked(soldier)) {
        why = "a living soldier had no dot on the minimap";
    } else {
        ECS::Mortality::Kill(r, world.grid, soldier);
        // The state is read before the world moves on, so at step 0 Kill itself must already have
        // marked the soldier. Once its handle is no longer valid the test is skipped, and the loop
        // goes on looking for the body.
        for (int step = 0; step < 1860 && !why; ++step) {
            if (r.Valid(soldier)) {
                if (r.Has<C::Dying>(soldier)) dying = true;
                if (!marked(soldier)) why = "a falling soldier kept its dot on the minimap";
            }
            for (ECS::Entity e : r.View<C::Corpse, C::Owner>()) {
                (void)e;
                body = true;
                break;
            }
            world.Update(ECS::kStepMs);
        }
        // Both stages must have been met: a soldier that vanished without a fall, or fell and left
        // no corpse, fails here.
        if (!why && !(dying && body)) why = "the soldier never fell and lay dead";
    }
    std::printf("minimapdead=%s dying=%d corpse=%d\n", why ? why : "ok", dying ? 1 : 0, body ? 1 : 0);
    return !why;
}

} // namespace Verify
