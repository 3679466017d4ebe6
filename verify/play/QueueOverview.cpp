// The production overview: what leads a queue comes before what waits, research before units, equal
// entries merged and counted; a queue held for want of houses is all waiting; clicks on an entry go
// round the buildings making it, centring the zoomed-out view; the Options' switch hides it.
#include "verify/play/Index.h"
#include "verify/play/Pointing.h"
#include "verify/kit/Shared.h"

#include "core/Commands.h"
#include "core/GameSetup.h"
#include "core/Profile.h"
#include "core/Types.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Players.h"
#include "sim/match/Execute.h"
#include "ui/InputManager.h"
#include "ui/ProductionQueue.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace Verify {

namespace {

namespace C = ECS::Components;
using Rendering::UIRenderer::QueueEntry;

// Total and progress are left out of the match, since they move with the steps run; the caller
// tests them by themselves for the entry that leads.
bool Is(const QueueEntry& e, uint8_t research, int32_t id, uint8_t waiting, int32_t count) {
    return e.kind == research && e.id == id && e.waiting == waiting && e.count == count;
}

// The one selected entity, the Selectable storage walked from its last element; null for none or several.
ECS::Entity OnlySelected(const ECS::Registry& registry) {
    const ECS::Storage<C::Selectable>* s = registry.FindStorage<C::Selectable>();
    if (!s) return ECS::kNull;
    ECS::Entity one = ECS::kNull;
    const auto entities = s->Entities();
    const auto values = s->Values();
    // The index is tested before it is lowered, so the unsigned count stops at 0 and an empty
    // storage is never read.
    for (size_t i = entities.size(); i-- > 0;) {
        if (!values[i].selected) continue;
        // A second selected entity ends the search with null, so a click that selected both
        // Barracks cannot pass for a pick of one.
        if (one != ECS::kNull) return ECS::kNull;
        one = entities[i];
    }
    return one;
}

} // namespace

bool CheckQueueOverview() {
    // Made before the options, the input record or the interface state are touched, so that each
    // return below, the early ones too, puts them back.
    const KeptInterface kept;
    Core::Profile::Options& options = Core::Profile::Current();
    int32_t entries = 0, on = 0, off = 0;
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup()) || world.starts.empty()) {
        std::printf("queueoverview=no Town Center or Barracks entries=0 on=0 off=0\n");
        return false;
    }
    Step(world, 1);
    ECS::Registry& r = world.registry;
    // Resource types 0 to 3 get 10000 each before an order is given, so the eight orders below do
    // not hang on what the player starts with.
    if (ECS::Players::Player* p = ECS::Players::Find(r, 1))
        for (int t = 0; t < 4; ++t) ECS::Players::AddStock(*p, static_cast<Core::ResourceType>(t), 10000);
    const int32_t tcUnit = UnitId(world, "RTWC"), barracksUnit = UnitId(world, "BRKS"), houseUnit = UnitId(world, "HOUS");
    const int32_t villager = UnitId(world, "VMBAS"), spearman = UnitId(world, "SPRMN");
    ECS::Entity tc = ECS::kNull;
    // The view walks from its last element: the last met is the first made, in the default world player 1's.
    for (ECS::Entity e : r.View<C::Building, C::Identity>())
        if (r.Get<C::Identity>(e).unit == tcUnit) tc = e;
    const int sx = world.starts.front().first, sy = world.starts.front().second;
    // A name the game data lacks gives a negative unit and so a null entity, which the test below
    // reports instead of placing it.
    auto raise = [&](int32_t unit, int x, int y) {
        return unit < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, unit, 1, x, y, true);
    };
    const ECS::Entity b1 = raise(barracksUnit, sx + 8, sy), b2 = raise(barracksUnit, sx - 8, sy);
    // The Houses' results are not looked at: only the Town Center and both Barracks are required
    // to go on.
    raise(houseUnit, sx - 3, sy + 8);
    raise(houseUnit, sx, sy + 8);
    if (tc == ECS::kNull || b1 == ECS::kNull || b2 == ECS::kNull) {
        std::printf("queueoverview=no Town Center or Barracks entries=0 on=0 off=0\n");
        return false;
    }
    // Switched on whatever the profile says, because the first drawing must count entries; it is
    // switched off again for the second one.
    options.production_queue = 1;
    const Core::EntityId tcRaw = ECS::RawOf(tc), b1Raw = ECS::RawOf(b1), b2Raw = ECS::RawOf(b2);
    // Handled alone: the overview is read after each order, before any step runs.
    auto order = [&](const Core::Command& c) { Handle(world, c); };
    // Two rounds, then a research and one more villager, leave the Town Center with villager,
    // villager, research 22, villager, and each Barracks with two spearmen. Merged, that is four
    // entries: 2 villagers leading, 2 + 2 = 4 spearmen leading, then the research and 1 villager
    // waiting.
    for (int twice = 0; twice < 2; ++twice) {
        order(Core::TrainCommand{tcRaw, villager, 1, {}});
        order(Core::TrainCommand{b1Raw, spearman, 1, {}});
        order(Core::TrainCommand{b2Raw, spearman, 1, {}});
    }
    order(Core::ResearchCommand{tcRaw, 22, 1, {}});
    order(Core::TrainCommand{tcRaw, villager, 1, {}});
    // Long enough for the first villager to have made progress, yet short enough that it is still
    // in the queue: the test below wants a count of 2 with progress strictly between 0 and the
    // total.
    Step(world, 200);

    // Holds the first failure found, null while there is none; the later tests write to it only
    // when it is null.
    const char* why = nullptr;
    Rendering::UIRenderer::Overview overview{};
    entries = Rendering::UIRenderer::QueueOverview(r, overview);
    if (entries != 4) {
        why = "the overview does not hold the villagers and militia leading and what waits";
    } else if (!Is(overview[0], 0, villager, 0, 2) || overview[0].total <= 0 || overview[0].progress <= 0 ||
               overview[0].progress >= overview[0].total) {
        why = "the villagers leading their queue are not first, partly done";
    } else if (!Is(overview[1], 0, spearman, 0, 4) || !Is(overview[2], 1, 22, 1, 1) || !Is(overview[3], 0, villager, 1, 1)) {
        why = "what leads and what waits behind something else are not counted by kind, in that order";
    } else {
        // The flag is set by hand on the second Barracks only. Its 2 spearmen then leave the
        // leading entry, which drops from 4 to 2, and come last as a waiting entry of their own,
        // so four entries become five.
        C::ProductionQueue& queue = r.Get<C::ProductionQueue>(b2);
        const uint8_t held = queue.waiting;
        queue.waiting = 1;
        // Cleared so that no entry of the first reading can pass for one of the second.
        overview = {};
        const int32_t split = Rendering::UIRenderer::QueueOverview(r, overview);
        // Put back before the clicks, which need both Barracks under the one leading entry.
        queue.waiting = held;
        if (split != 5 || !Is(overview[1], 0, spearman, 0, 2) || !Is(overview[4], 0, spearman, 1, 2))
            why = "a queue held up for want of houses is not all waiting";
    }

    // Three clicks on the leading spearmen's cell go B1, B2, B1 (or the other way), each centred.
    Rendering::Renderer renderer = Camera(0, 0, 0.5f, 1024, 768);
    Core::InputManager::Update(renderer, 0.0f, 1024, 768);
    const Rendering::OverviewLayout lay = Rendering::LayOverview(1024, 768);
    // Cell 1, the spearmen's: column 1 of row 0 when there are several columns, column 0 of row 1
    // when there is just one.
    const int32_t x1 = lay.x0 + lay.pitch * (1 % lay.columns), y1 = lay.y0 + lay.pitch * (1 / lay.columns);
    const int32_t cx = x1 + lay.size / 2, cy = y1 + lay.size / 2;
    ECS::Entity picked[3] = {ECS::kNull, ECS::kNull, ECS::kNull};
    bool centred = true;
    for (ECS::Entity& got : picked) {
        // A press and its release at the same point make one click, and the selection is read only
        // after the release.
        Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONDOWN, cx, cy), world, renderer);
        Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONUP, cx, cy), world, renderer);
        got = OnlySelected(r);
        const C::Transform* t = got == ECS::kNull ? nullptr : r.TryGet<C::Transform>(got);
        // With nothing selected there is no place to compare; the test of the round reports it.
        if (!t) continue;
        const float ex = Tiles(t->position.x), ey = Tiles(t->position.y);
        // The frame's centre must lie within 1 of the building's tile. At zoom 0.5 the centre is
        // 512 / 0.5 = 1024 right of the camera and 768 below it, so for tile (10, 4), drawn at
        // (288, 336), the camera belongs at (-736, -432). Centring that forgot the zoom would be
        // 512 out across.
        if (std::fabs(512 / renderer.zoom + renderer.camera_x - (ex - ey) * 48) > 1 ||
            std::fabs(384 / renderer.zoom + renderer.camera_y - (ex + ey) * 24) > 1)
            centred = false;
    }
    // Either Barracks may come first, but the first two picks must differ and the third must be
    // the first again.
    const bool round = (picked[0] == b1 && picked[1] == b2) || (picked[0] == b2 && picked[1] == b1);
    if (!why && (!round || picked[2] != picked[0])) why = "clicking an entry does not go round the buildings making it";
    else if (!why && !centred) why = "the view zoomed out is not centred on the building an entry goes to";

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* canvas = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    int32_t at = -1;
    if (surface && canvas) {
        on = Rendering::UIRenderer::DrawQueueOverview(world, canvas, 1024, 768);
        options.production_queue = 0;
        off = Rendering::UIRenderer::DrawQueueOverview(world, canvas, 1024, 768);
        QueueEntry entry;
        // Just inside the cell that took the clicks: with the switch off no entry may be found
        // there either.
        at = Rendering::UIRenderer::QueueEntryAt(world, 1024, 768, x1 + 1, y1 + 1, entry);
    }
    if (!why && (!surface || !canvas || off != 0 || on <= 0 || at != -1))
        why = "the overview does not follow the Options' Production Queue";
    // The renderer goes before the surface it draws on.
    if (canvas) SDL_DestroyRenderer(canvas);
    if (surface) SDL_FreeSurface(surface);
    std::printf("queueoverview=%s entries=%d on=%d off=%d\n", why ? why : "ok", entries, on, off);
    return !why;
}

} // namespace Verify
