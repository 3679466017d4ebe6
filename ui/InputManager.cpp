// The player's events in a game: the left-press chain over the interface and the world, selection by
// click, box and double click, building placement and the camera.
#include "ui/InputManager.h"

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Window.h"
#include "render/Ground.h"
#include "render/Placement.h"
#include "render/Renderer.h"
#include "render/StandingPass.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Animals.h"
#include "sim/sight/Vision.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"
#include "ui/GameSounds.h"
#include "ui/InputParts.h"
#include "ui/InterfaceLayout.h"
#include "ui/Minimap.h"
#include "ui/ProductionQueue.h"
#include "ui/UnitPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace C = ECS::Components;

namespace Core::InputManager {

namespace Parts {

// An entity without an Owner counts as not own, so callers need no check of their own.
bool Own(const ECS::Registry& registry, ECS::Entity entity) {
    const C::Owner* owner = registry.TryGet<C::Owner>(entity);
    return owner && owner->player == Core::g_local;
}

// Returns a copy of the list, and each entity in it has a Selectable, which is why the loops over
// it may call Get<Selectable> unchecked.
std::vector<ECS::Entity> InRegistryOrder(const ECS::Registry& registry) {
    std::vector<ECS::Entity> out;
    if (const ECS::Storage<C::Selectable>* s = registry.FindStorage<C::Selectable>())
        out.assign(s->Entities().begin(), s->Entities().end());
    return out;
}

// Entities() and Values() run in parallel: index i in both belongs to the same entity.
std::vector<ECS::Entity> OwnSelected(const ECS::Registry& registry) {
    std::vector<ECS::Entity> out;
    const ECS::Storage<C::Selectable>* s = registry.FindStorage<C::Selectable>();
    if (!s) return out;
    const std::span<const ECS::Entity> entities = s->Entities();
    const std::span<const C::Selectable> values = s->Values();
    for (size_t i = 0; i < entities.size(); ++i)
        if (values[i].selected && Own(registry, entities[i])) out.push_back(entities[i]);
    return out;
}

// Leaves x and y untouched when there is no Transform, so the result must be checked before they
// are used.
bool TileOf(const ECS::Registry& registry, ECS::Entity entity, float& x, float& y) {
    const C::Transform* t = registry.TryGet<C::Transform>(entity);
    if (!t) return false;
    x = static_cast<float>(t->position.x.ToDouble());
    y = static_cast<float>(t->position.y.ToDouble());
    return true;
}

// Converts to 32.32 fixed point, cutting toward zero: 1.5 becomes raw 6442450944. NaN would slip
// through the clamp and casting it to an integer is undefined, so non-finite input is turned away
// first.
Core::Fixed32 Raw(float v) {
    if (!std::isfinite(v)) return Core::Fixed32{};
    // Far beyond any map; keeps the product inside 64 bits.
    const double d = std::clamp(static_cast<double>(v), -1.0e6, 1.0e6) * 4294967296.0;
    return Core::Fixed32::FromRaw(static_cast<int64_t>(d));
}

// Callers divide by the result, so a zoom of zero or less is replaced by 1.
float ZoomOf(const Rendering::Renderer& renderer) { return renderer.zoom > 0 ? renderer.zoom : 1.0f; }

// Turns a frame pixel into a world pixel before picking the ground under it: with camera_x 100 and
// zoom 2, x 300 becomes 250. The result may be non-finite, so callers that round it to a tile test
// it first.
void GroundAt(const ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y, float& gx,
              float& gy) {
    const float z = ZoomOf(renderer);
    const Rendering::Ground::Spot g =
        Rendering::Ground::Pick(world.grid, renderer.camera_x + float(x) / z, renderer.camera_y + float(y) / z);
    gx = g.x;
    gy = g.y;
}

} // namespace Parts

namespace {

using namespace Parts;

constexpr int32_t kCardLimit = Rendering::UIRenderer::kMaxSelectionCards;

// SDL's mouse events carry no modifier field, so the mouse handlers read the keyboard state of the
// moment; KeyDown uses the modifiers stored in its event.
uint16_t HeldMods() { return static_cast<uint16_t>(SDL_GetModState()); }

// The left and top edges belong to the rectangle, the right and bottom do not, so a point on the
// border of two adjoining ones hits just one.
bool Inside(float x, float y, float w, float h, int32_t px, int32_t py) {
    return float(px) >= x && float(px) < x + w && float(py) >= y && float(py) < y + h;
}

// Nearest tile of a ground point.
int32_t Nearest(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

// The largest selection a click, box or double click may make.
int32_t Limit() { return Core::Profile::Current().no_selection_limit ? std::numeric_limits<int32_t>::max() : 40; }

// Does nothing for an entity without a Selectable. It does not look at the selection limit either;
// callers that add entities count for themselves.
void SetSelected(ECS::Registry& registry, ECS::Entity e, bool on) {
    if (C::Selectable* s = registry.TryGet<C::Selectable>(e)) s->selected = on ? 1 : 0;
}

void DeselectAll(ECS::Registry& registry) {
    if (ECS::Storage<C::Selectable>* s = registry.FindStorage<C::Selectable>())
        s->Each([](ECS::Entity, C::Selectable& sel) { sel.selected = 0; });
}

// Counts whatever is selected, other players' entities included.
int32_t CountSelected(const ECS::Registry& registry) {
    int32_t n = 0;
    if (const ECS::Storage<C::Selectable>* s = registry.FindStorage<C::Selectable>())
        for (const C::Selectable& sel : s->Values()) n += sel.selected ? 1 : 0;
    return n;
}

void SelectedSound(const ECS::Registry& registry) { Audio::Voices::Selected(registry, Core::g_local); }

// The selected own entities with a Worker, in registry order.
std::vector<Core::EntityId> OwnWorkers(const ECS::Registry& registry) {
    std::vector<Core::EntityId> out;
    for (ECS::Entity e : OwnSelected(registry))
        if (registry.Has<C::Worker>(e)) out.push_back(ECS::RawOf(e));
    return out;
}

// The two factors are reciprocals, so a step in and a step out multiply to 1.
void Zoom(Rendering::Renderer& renderer, bool in, float sx, float sy) {
    renderer.ZoomBy(in ? 1.1f : 1.0f / 1.1f, sx, sy, false);
}

void FrameCentreZoom(Rendering::Renderer& renderer, bool in) {
    const Record& r = Get();
    Zoom(renderer, in, float(r.frame_w) * 0.5f, float(r.frame_h) * 0.5f);
}

bool ZoomKey(SDL_Keycode key) { return key == SDLK_MINUS || key == SDLK_EQUALS || key == SDLK_PLUS; }

// Escape is handled alone and returns. Arrow keys set held flags, which Update turns into
// scrolling until KeyUp clears them, and still go on to the hotkeys. A first press is offered to
// HandleHotkey, and only one it does not take can zoom.
void KeyDown(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    const SDL_Keycode key = event.key.keysym.sym;
    const uint16_t mods = event.key.keysym.mod;
    if (key == SDLK_ESCAPE) {
        // Escape backs out of what is under way before it opens a menu. wall_started must be
        // cleared too, or the next left release would still send the wall.
        if (r.placing || r.pending != PendingOrder::None) {
            r.placing = 0;
            r.wall_started = 0;
            r.pending = PendingOrder::None;
        } else {
            Rendering::UIRenderer::OpenBuildMenu(world, 0);
        }
        return;
    }
    switch (key) {
    case SDLK_LEFT: r.scroll_left = 1; break;
    case SDLK_RIGHT: r.scroll_right = 1; break;
    case SDLK_UP: r.scroll_up = 1; break;
    case SDLK_DOWN: r.scroll_down = 1; break;
    default: break;
    }
    // Auto-repeat never reaches HandleHotkey, so holding a key runs its command once. A repeat
    // zooms only while zoom_key still names that key; any other first press sets zoom_key to 0 and
    // so ends the zooming.
    if (event.key.repeat == 0) {
        if (HandleHotkey(event, world, renderer) || (mods & (kCtrl | kAlt)) || !ZoomKey(key)) {
            r.zoom_key = 0;
            return;
        }
        r.zoom_key = key;
    } else if (r.zoom_key == 0 || key != r.zoom_key) {
        return;
    }
    const bool in = (key == SDLK_EQUALS || key == SDLK_PLUS) && !(mods & (kCtrl | kAlt));
    FrameCentreZoom(renderer, in);
}

// zoom_key needs no reset here, since the next press arrives with repeat 0 and sets it anew.
void KeyUp(const SDL_Event& event) {
    Record& r = Get();
    switch (event.key.keysym.sym) {
    case SDLK_LEFT: r.scroll_left = 0; break;
    case SDLK_RIGHT: r.scroll_right = 0; break;
    case SDLK_UP: r.scroll_up = 0; break;
    case SDLK_DOWN: r.scroll_down = 0; break;
    default: break;
    }
}

void WindowEvent(const SDL_Event& event) {
    Record& r = Get();
    switch (event.window.event) {
    case SDL_WINDOWEVENT_ENTER: r.mouse_inside = 1; break;
    case SDL_WINDOWEVENT_LEAVE:
        // While the window has a bit of this mask set, leaving it keeps mouse_inside at 1, so
        // scrolling at the frame's edge goes on in Update. Losing the focus clears the flag
        // regardless, and the next mouse motion sets it again.
        if (!(HAL::g_main && HAL::g_main->window && (SDL_GetWindowFlags(HAL::g_main->window) & 0x1001u)))
            r.mouse_inside = 0;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: r.mouse_inside = 0; break;
    default: break;
    }
}

void Wheel(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    const Record& r = Get();
    // With a flipped direction SDL reports the wheel values reversed; negating them makes positive
    // y mean the same on both settings.
    const int32_t y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
    if (y == 0) return;
    // Ctrl turns the wheel into a key code for the hotkey table. The event ends here even when no
    // entry has that code, so it does not zoom as well.
    if (HeldMods() & kCtrl) {
        HandleMouseKey(y > 0 ? 252 : 251, world, renderer);
        return;
    }
    // Over the world the zoom is anchored at the mouse; over the interface or with the mouse
    // outside, at the middle of the frame.
    if (r.mouse_inside && r.mouse_x >= 0 && r.mouse_y >= 0 &&
        !Rendering::UIRenderer::OverInterface(r.frame_w, r.frame_h, r.mouse_x, r.mouse_y)) {
        Zoom(renderer, y > 0, float(r.mouse_x), float(r.mouse_y));
    } else {
        FrameCentreZoom(renderer, y > 0);
    }
}

// Building placement at a left press; false when nothing is being placed.
bool PlaceAt(ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y) {
    Record& r = Get();
    if (!r.placing) return false;
    float gx = 0, gy = 0;
    GroundAt(world, renderer, x, y, gx, gy);
    // True without an order: the press is used up and the placement stays active, so it neither
    // starts a selection box nor ends the placing. The refusals below work the same way.
    if (!std::isfinite(gx) || !std::isfinite(gy)) return true;
    int32_t tx = Nearest(gx), ty = Nearest(gy);
    const ECS::Data& data = *world.data;
    // A wall needs two ends, so the press only records the first. LeftRelease reads the second and
    // sends the command; placing stays set until then.
    if (ECS::Walls::IsWall(data, r.place_unit)) {
        r.wall_started = 1;
        r.wall_x = tx;
        r.wall_y = ty;
        return true;
    }
    // A gate keeps the tile nearest to the ground point, where 2.4 gives 2 and 2.5 gives 3. For
    // other buildings OriginTile works out tx and ty from the unrounded point.
    if (!ECS::Walls::IsGate(data, r.place_unit) &&
        !Rendering::Placement::OriginTile(data, r.place_unit, gx, gy, tx, ty))
        return true;
    if (!ECS::Walls::SiteOpen(world.registry, world.grid, Core::g_local, r.place_unit, tx, ty)) return true;
    const std::vector<Core::EntityId> workers = OwnWorkers(world.registry);
    // One command for each selected worker, all for the same site. With no worker selected nothing
    // is queued, yet the placement still ends below.
    for (Core::EntityId w : workers)
        Core::CommandQueue::Get().PushCommand(Core::BuildCommand{w, r.place_unit, tx, ty, Core::g_local});
    if (!workers.empty()) Audio::Voices::Placed(world.registry, r.place_unit, Core::g_local);
    r.placing = 0;
    return true;
}

// Selection cards of the bottom panel; false when the point is on none.
bool CardAt(ECS::Simulation& world, const SDL_Point& pp, int32_t panel_width, uint16_t mods) {
    // The point must be in panel space, like the cards. Shift takes the card's entity out of the
    // selection, Ctrl keeps only entities of its unit, and a plain press selects it alone.
    std::array<Rendering::UIRenderer::SelectionCard, kCardLimit> cards{};
    const int32_t n = Rendering::UIRenderer::BuildSelectionCards(world, panel_width, cards.data(), kCardLimit);
    ECS::Registry& registry = world.registry;
    for (int32_t i = 0; i < n; ++i) {
        const Rendering::UIRenderer::SelectionCard& c = cards[size_t(i)];
        if (!(pp.x >= c.x && pp.x < c.x + c.w && pp.y >= c.y && pp.y < c.y + c.h)) continue;
        const ECS::Entity card = ECS::EntityFromRaw(c.entity);
        if (mods & kShift) {
            SetSelected(registry, card, false);
        } else if (mods & kCtrl) {
            const C::Identity* kind = registry.TryGet<C::Identity>(card);
            // This only takes away, so it never selects anything new. An entity without an
            // Identity is dropped, and if the card's own entity has none, all are.
            for (ECS::Entity e : InRegistryOrder(registry)) {
                const C::Identity* id = registry.TryGet<C::Identity>(e);
                if (!id || !kind || id->unit != kind->unit) SetSelected(registry, e, false);
            }
        } else {
            DeselectAll(registry);
            SetSelected(registry, card, true);
        }
        SelectedSound(registry);
        return true;
    }
    return false;
}

// A chain of hit tests in which the first taker ends the press. Interface parts come first, then
// the rest of the interface area, and only after that the world: queue entries, a pending order,
// placement, left-click orders and last the selection box. Moving a step changes what a press on
// overlapping things does.
void LeftPress(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    const int32_t x = event.button.x, y = event.button.y;
    const uint16_t mods = HeldMods();
    namespace UI = Rendering::UIRenderer;
    // The top bar and the bottom panel each have their own coordinate space. Their tests need tp
    // or pp, while everything that reaches the world takes the frame's x and y.
    const UI::HudSpace top = UI::TopSpace(r.frame_w, r.frame_h);
    const UI::HudSpace panel = UI::PanelSpace(r.frame_w, r.frame_h);
    const SDL_Point tp = top.ToSpace(x, y);
    const SDL_Point pp = panel.ToSpace(x, y);

    if (const int32_t bar = UI::BarButtonAt(top.width, tp.x, tp.y); bar >= 0) {
        Rendering::HudState().pressed_bar_button = bar;
        return;
    }
    if (const int32_t button = UI::MinimapButtonAt(panel.width, pp.x, pp.y); button >= 0) {
        // The flare button only arms the order; the next press on the minimap or the world gives
        // it.
        if (button == 0) r.pending = PendingOrder::Flare;
        else if (UI::ActivateMinimapButton(button)) NextIdleVillager(world, renderer);
        return;
    }
    if (CardAt(world, pp, panel.width, mods)) return;
    const SDL_FRect map = UI::MinimapRect(panel.width, r.frame_h);
    if (Inside(map.x, map.y, map.w, map.h, pp.x, pp.y)) {
        float tx = 0, ty = 0;
        // A pending flare is given at the minimap's tile instead of moving the camera. If the
        // point cannot be unprojected, the press starts a drag like any other.
        if (r.pending == PendingOrder::Flare &&
            UI::MinimapUnproject(map, float(pp.x), float(pp.y), world.grid.width, world.grid.height, tx, ty)) {
            GivePendingOrder(world, tx, ty);
        } else {
            // Each mouse motion moves the camera from now on, until LeftRelease clears the flag.
            r.minimap_drag = 1;
            MinimapJump(renderer, world, x, y);
        }
        return;
    }
    UI::Slots slots{};
    const int32_t n_slots = UI::BuildQueueSlots(world, panel.width, slots);
    for (int32_t i = 0; i < n_slots; ++i) {
        const UI::QueueSlot& s = slots[size_t(i)];
        if (!Inside(s.rect.x, s.rect.y, s.rect.w, s.rect.h, pp.x, pp.y)) continue;
        const ECS::Entity building = UI::SelectedBuilding(world);
        // The press is used up even when no building is selected, so a slot never lets it through
        // to what lies below.
        if (building != ECS::kNull)
            Core::CommandQueue::Get().PushCommand(Core::CancelTrainCommand{ECS::RawOf(building), s.index, Core::g_local});
        return;
    }
    UI::Commands commands{};
    const int32_t n_commands = UI::BuildCommands(world, panel.width, commands.data());
    for (int32_t i = 0; i < n_commands; ++i) {
        const UI::Command& c = commands[size_t(i)];
        if (!Inside(c.x, c.y, c.w, c.h, pp.x, pp.y)) continue;
        RunCommand(world, c, (mods & kShift) ? 5 : 1);
        return;
    }
    // Swallows presses on the bare parts of the interface, which would otherwise select or order
    // in the world behind it.
    if (UI::OverInterface(r.frame_w, r.frame_h, x, y)) return;
    UI::QueueEntry entry{};
    if (UI::QueueEntryAt(world, r.frame_w, r.frame_h, x, y, entry) >= 0) {
        // Lets LeftRelease recognise the release of this press and stop before its wall and box
        // steps.
        r.queue_press = 1;
        GoToQueued(world, renderer, entry);
        return;
    }
    // Tested before PlaceAt, so with both active the pending order takes the press and the
    // building remains to be placed.
    if (r.pending != PendingOrder::None) {
        float gx = 0, gy = 0;
        GroundAt(world, renderer, x, y, gx, gy);
        GivePendingOrder(world, gx, gy);
        return;
    }
    if (PlaceAt(world, renderer, x, y)) return;
    // With the two-button setting off, a left click may serve as an order and is passed on as a
    // right press. No box is started then, so the release selects nothing.
    if (!Core::Profile::Current().two_button_mouse && LeftClickOrders(world, renderer, x, y)) {
        RightPress(world, renderer, x, y, mods);
        return;
    }
    const float z = ZoomOf(renderer);
    r.box_active = 1;
    // The corner is kept in world-sized pixels relative to the camera: x 301 at zoom 2 is stored
    // as 150. LeftRelease cuts its corner the same way, so a still mouse at an unchanged zoom
    // gives a box of size 0.
    r.box_x = static_cast<int32_t>(float(x) / z);
    r.box_y = static_cast<int32_t>(float(y) / z);
    r.press_x = x;
    r.press_y = y;
}

// The bounds are frame pixels divided by the zoom, with x0 <= x1 and y0 <= y1. Candidates are
// gathered before any flag changes, because what the box holds decides whether buildings count and
// what an adding box drops.
void BoxSelect(ECS::Simulation& world, const Rendering::Renderer& renderer, float x0, float y0, float x1, float y1,
               uint16_t mods) {
    ECS::Registry& registry = world.registry;
    std::vector<ECS::Entity> buildings, others;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        if (!Own(registry, e)) continue;
        const C::Selectable& s = registry.Get<C::Selectable>(e);
        // Entities without a positive priority are left out of a box, herdable animals excepted.
        if (s.priority <= 0 && !ECS::Animals::Herdable(registry, e)) continue;
        float tx = 0, ty = 0;
        if (!TileOf(registry, e, tx, ty)) continue;
        // Projects the tile to the screen: tile (10, 4) lies at x 6 * 48 = 288 and y 14 * 24 =
        // 336, before the camera and the ground's height are taken off.
        const float fx = (tx - ty) * 48 - renderer.camera_x;
        const float fy = (tx + ty) * 24 - renderer.camera_y - Rendering::Ground::HeightPx(world.grid, tx, ty);
        if (fx < x0 || fx > x1 || fy < y0 || fy > y1) continue;
        (registry.Has<C::Building>(e) ? buildings : others).push_back(e);
    }
    // Buildings are taken only when the box holds nothing else: three villagers and a house give
    // the three villagers.
    const bool units = !others.empty();
    const std::vector<ECS::Entity>& used = units ? others : buildings;
    int32_t count = 0;
    // Adding keeps the present selection, but units push selected buildings out so the two do not
    // mix. The count is taken after that, so the places they held are free again. Without adding,
    // an empty box clears the selection.
    if (mods & kAdding) {
        if (units)
            for (ECS::Entity e : InRegistryOrder(registry))
                if (registry.Has<C::Building>(e)) SetSelected(registry, e, false);
        count = CountSelected(registry);
    } else {
        DeselectAll(registry);
    }
    const int32_t limit = Limit();
    for (ECS::Entity e : used) {
        C::Selectable& s = registry.Get<C::Selectable>(e);
        // Already part of count from CountSelected, so counting it again would use up the limit
        // too early.
        if (s.selected) continue;
        if (count >= limit) break;
        s.selected = 1;
        ++count;
    }
    SelectedSound(registry);
}

// The entity a click at game-frame (x, y) names: its art first, else the best ground candidate.
ECS::Entity ClickTarget(const ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y) {
    const ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const float z = ZoomOf(renderer);
    const ECS::Entity art = Rendering::EntityRenderer::PickAt(registry, float(x) / z, float(y) / z);
    // The picked art may belong to something stale, not selectable or not visible to the local
    // player; the ground search then decides.
    if (art != ECS::kNull && registry.Valid(art) && registry.Has<C::Selectable>(art) &&
        ECS::Vision::Shows(registry, local, art))
        return art;
    float gx = 0, gy = 0;
    GroundAt(world, renderer, x, y, gx, gy);
    const C::Vector2D g{Raw(gx), Raw(gy)};
    ECS::Entity best = ECS::kNull;
    int32_t best_priority = 0;
    float best_d2 = 0, best_sum = 0;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        float tx = 0, ty = 0;
        if (!TileOf(registry, e, tx, ty)) continue;
        // An entity that is picked by its art had its chance above, so a click beside its picture
        // must not select it through the ground.
        if (!ECS::Vision::Shows(registry, local, e) || Rendering::EntityRenderer::PickedByArt(registry, e)) continue;
        const float d2 = (tx - gx) * (tx - gx) + (ty - gy) * (ty - gy);
        // A building is hit anywhere on its footprint, tested in fixed point for a distance of
        // exactly 0. Everything else must stand within one tile of the point; the negated
        // comparison also turns away a NaN distance.
        if (registry.Has<C::Building>(e)) {
            const C::Vector2D p = registry.Get<C::Transform>(e).position;
            const ECS::Buildings::Bounds b = ECS::Buildings::FootprintBounds(*world.data, p, ECS::UnitOf(registry, e));
            if (b.DistanceFrom(g).raw != 0) continue;
        } else if (!(d2 <= 1.0f)) {
            continue;
        }
        const int32_t priority = registry.Get<C::Selectable>(e).priority;
        // Higher priority wins, then the smaller squared distance. Distances within 0.02 count as
        // equal, and the larger x + y, lower on the screen, decides: with 0.50 against 0.51 the
        // entity further down wins, though it may be the farther one.
        bool wins = best == ECS::kNull || priority > best_priority;
        if (!wins && priority == best_priority) {
            if (d2 < best_d2 - 0.02f) wins = true;
            else if (std::fabs(d2 - best_d2) <= 0.02f && tx + ty > best_sum) wins = true;
        }
        if (wins) {
            best = e;
            best_priority = priority;
            best_d2 = d2;
            best_sum = tx + ty;
        }
    }
    return best;
}

// A worker whose own_unit is negative; one with 0 or more is matched by its unit like other
// entities.
bool Villager(const ECS::Registry& registry, ECS::Entity e) {
    const C::Worker* w = registry.TryGet<C::Worker>(e);
    return w && w->own_unit < 0;
}

// A click on nothing clears the selection. Otherwise a double click gathers own entities of the
// same kind in view, an adding click toggles one own unit, and everything else selects the hit
// alone.
void ClickSelect(ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y, uint8_t clicks,
                 uint16_t mods) {
    ECS::Registry& registry = world.registry;
    const Record& r = Get();
    const ECS::Entity hit = ClickTarget(world, renderer, x, y);
    if (hit == ECS::kNull) {
        DeselectAll(registry);
        SelectedSound(registry);
        return;
    }
    const int32_t limit = Limit();
    // Also true for a third and later click. On another player's entity a double click falls
    // through to plain selection.
    if (clicks >= 2 && Own(registry, hit) && registry.Has<C::Identity>(hit)) {
        DeselectAll(registry);
        // Read before the loop so that villagers are gathered whatever their unit number; other
        // entities must share the hit's unit.
        const bool villagers = Villager(registry, hit);
        const int32_t unit = registry.Get<C::Identity>(hit).unit;
        const float z = ZoomOf(renderer);
        // The visible part shrinks as the zoom grows: a frame 1920 wide shows 960 world pixels at
        // zoom 2.
        const float view_w = float(r.frame_w) / z, view_h = float(r.frame_h) / z;
        int32_t count = 0;
        for (ECS::Entity e : InRegistryOrder(registry)) {
            if (count >= limit) break;
            if (!Own(registry, e)) continue;
            if (villagers ? !Villager(registry, e) : ECS::UnitOf(registry, e) != unit) continue;
            float tx = 0, ty = 0;
            if (!TileOf(registry, e, tx, ty)) continue;
            const float fx = (tx - ty) * 48 - renderer.camera_x, fy = (tx + ty) * 24 - renderer.camera_y;
            if (fx < 0 || fx >= view_w || fy < 0 || fy >= view_h) continue;
            SetSelected(registry, e, true);
            ++count;
        }
    } else if ((mods & kAdding) && Own(registry, hit) && !registry.Has<C::Building>(hit)) {
        // Other players' entities and buildings are dropped first, so count holds only the units
        // that stay. A selected hit can then be taken out even at the limit, while a new one needs
        // a free place.
        int32_t count = 0;
        for (ECS::Entity e : InRegistryOrder(registry)) {
            C::Selectable& s = registry.Get<C::Selectable>(e);
            if (!s.selected) continue;
            if (!Own(registry, e) || registry.Has<C::Building>(e)) s.selected = 0;
            else ++count;
        }
        C::Selectable& s = registry.Get<C::Selectable>(hit);
        if (s.selected) s.selected = 0;
        else if (count < limit) s.selected = 1;
    } else {
        // Another player's entity is always selected alone, and so is a building, even with an
        // adding key held.
        DeselectAll(registry);
        SetSelected(registry, hit, true);
    }
    SelectedSound(registry);
}

// Finishes whatever the press began, in the order drag, queue entry, wall, box. Each branch clears
// its own flag, and a release with none of them set does nothing.
void LeftRelease(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    const int32_t x = event.button.x, y = event.button.y;
    if (r.minimap_drag) {
        r.minimap_drag = 0;
        return;
    }
    if (r.queue_press) {
        r.queue_press = 0;
        return;
    }
    if (r.wall_started) {
        // Cleared before the checks below, so placing ends even when there are no builders or no
        // ground under the mouse and no wall is sent.
        r.wall_started = 0;
        r.placing = 0;
        Core::WallCommand wall;
        wall.builders = OwnWorkers(world.registry);
        if (wall.builders.empty()) return;
        float gx = 0, gy = 0;
        GroundAt(world, renderer, x, y, gx, gy);
        if (!std::isfinite(gx) || !std::isfinite(gy)) return;
        wall.unit_id = r.place_unit;
        wall.tile_x0 = r.wall_x;
        wall.tile_y0 = r.wall_y;
        wall.tile_x1 = Nearest(gx);
        wall.tile_y1 = Nearest(gy);
        wall.player = Core::g_local;
        Core::CommandQueue::Get().PushCommand(std::move(wall));
        Audio::Voices::Placed(world.registry, r.place_unit, Core::g_local);
        return;
    }
    if (!r.box_active) return;
    r.box_active = 0;
    const float z = ZoomOf(renderer);
    const float rx = float(static_cast<int32_t>(float(x) / z)), ry = float(static_cast<int32_t>(float(y) / z));
    const float x0 = std::min(float(r.box_x), rx), x1 = std::max(float(r.box_x), rx);
    const float y0 = std::min(float(r.box_y), ry), y1 = std::max(float(r.box_y), ry);
    // More than 4 world pixels in either direction makes a box, so 3 x 5 is one and 4 x 4 is a
    // click. The click passes the uncut frame position on, since ClickTarget divides by the zoom
    // itself.
    if (x1 - x0 > 4 || y1 - y0 > 4) BoxSelect(world, renderer, x0, y0, x1, y1, HeldMods());
    else ClickSelect(world, renderer, x, y, event.button.clicks, HeldMods());
}

bool InFrame(int32_t x, int32_t y) {
    const Record& r = Get();
    return x >= 0 && y >= 0 && x < r.frame_w && y < r.frame_h;
}

} // namespace

void ProcessEvent(const SDL_Event& event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    IntentInputTaken();
    // Hit tests rely on the frame size in the record, so it is refreshed before the event is
    // handled. Without a usable window size the previous one stays.
    if (HAL::g_main && HAL::g_main->game_width > 0 && HAL::g_main->game_height > 0) {
        r.frame_w = HAL::g_main->game_width;
        r.frame_h = HAL::g_main->game_height;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT: WindowEvent(event); break;
    case SDL_KEYDOWN: KeyDown(event, world, renderer); break;
    case SDL_KEYUP: KeyUp(event); break;
    case SDL_MOUSEMOTION:
        // A drag keeps the camera following even when the mouse has left the minimap's rectangle;
        // MinimapJump ignores points off the map.
        if (r.minimap_drag) MinimapJump(renderer, world, event.motion.x, event.motion.y);
        r.mouse_x = event.motion.x;
        r.mouse_y = event.motion.y;
        r.mouse_inside = 1;
        break;
    case SDL_MOUSEWHEEL: Wheel(event, world, renderer); break;
    case SDL_MOUSEBUTTONDOWN:
        // A press in the black bars or beyond the frame names nothing on it.
        if (!InFrame(event.button.x, event.button.y)) break;
        if (event.button.button == SDL_BUTTON_LEFT) LeftPress(event, world, renderer);
        else if (event.button.button == SDL_BUTTON_MIDDLE) HandleMouseKey(253, world, renderer);
        else if (event.button.button == SDL_BUTTON_RIGHT)
            RightPress(world, renderer, event.button.x, event.button.y, HeldMods());
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            // A drag that ends outside the frame ends at its edge.
            SDL_Event inside = event;
            inside.button.x = std::clamp(event.button.x, 0, std::max(r.frame_w - 1, 0));
            inside.button.y = std::clamp(event.button.y, 0, std::max(r.frame_h - 1, 0));
            LeftRelease(inside, world, renderer);
        }
        break;
    default: break;
    }
}

// Edges and held arrows move only the target; the camera and the zoom then ease toward their
// targets. Both kinds of input add up, so an arrow held at the matching edge scrolls twice as
// fast.
void Update(Rendering::Renderer& renderer, float dt_seconds, int32_t frame_w, int32_t frame_h) {
    Record& r = Get();
    r.frame_w = frame_w;
    r.frame_h = frame_h;
    // A negative or non-finite time becomes 0, which makes both step and k 0 and leaves the camera
    // where it is.
    const float dt = std::isfinite(dt_seconds) && dt_seconds > 0 ? dt_seconds : 0.0f;
    const float speed = float(std::clamp(Core::Profile::Current().scroll_speed, 0, 10));
    // Each 2.5 steps of the setting double the speed: 5 gives 1, 10 gives 4 and 0 gives a quarter.
    const float factor = std::exp2((speed - 5.0f) / 2.5f);
    const float tz = renderer.target_zoom > 0 ? renderer.target_zoom : 1.0f;
    // Dividing by the zoom keeps the speed on the screen even: at setting 5, zoom 2 and dt 0.05
    // the step is 800 * 0.05 / 2 = 20 world pixels.
    const float step = 800.0f * factor * dt / tz;
    if (r.mouse_inside && r.mouse_x >= 0 && r.mouse_y >= 0) {
        if (r.mouse_x <= 15) renderer.target_x -= step;
        if (r.mouse_x >= frame_w - 15) renderer.target_x += step;
        if (r.mouse_y <= 15) renderer.target_y -= step;
        if (r.mouse_y >= frame_h - 15) renderer.target_y += step;
    }
    if (r.scroll_left) renderer.target_x -= step;
    if (r.scroll_right) renderer.target_x += step;
    if (r.scroll_up) renderer.target_y -= step;
    if (r.scroll_down) renderer.target_y += step;
    // The share of the remaining way covered this frame, about 0.45 for dt 0.05. Being
    // exponential, two frames of 0.05 cover as much as one of 0.1 toward a fixed target, and k
    // stays below 1 for ordinary frame times, so nothing overshoots.
    const float k = 1.0f - std::exp(-12.0f * dt);
    renderer.camera_x += (renderer.target_x - renderer.camera_x) * k;
    renderer.camera_y += (renderer.target_y - renderer.camera_y) * k;
    renderer.zoom += (renderer.target_zoom - renderer.zoom) * k;
}

namespace {

// To the 32.32 grid of the simulation's points.
double OnGrid(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1.0e6, 1.0e6);
    // Cuts toward zero to a multiple of 2^-32; the clamp before it keeps the product within 64
    // bits.
    return static_cast<double>(static_cast<int64_t>(v * 4294967296.0)) / 4294967296.0;
}

// Sets camera and target together, so the view jumps instead of easing. Tile (10, 4) in a 1920 x
// 1080 frame at zoom 1 puts the camera at 288 - 960 = -672 and 336 - 540 = -204. The ground's
// height is not considered, and z must not be 0.
void CentreOn(Rendering::Renderer& renderer, double x, double y, float z) {
    const Record& r = Get();
    renderer.camera_x = renderer.target_x = static_cast<float>((x - y) * 48 - double(r.frame_w) * 0.5 / z);
    renderer.camera_y = renderer.target_y = static_cast<float>((x + y) * 24 - double(r.frame_h) * 0.5 / z);
}

} // namespace

void LookAt(Rendering::Renderer& renderer, float tile_x, float tile_y) {
    CentreOn(renderer, OnGrid(tile_x), OnGrid(tile_y), renderer.zoom > 0 ? renderer.zoom : 1.0f);
}

void MinimapJump(Rendering::Renderer& renderer, ECS::Simulation& world, int32_t frame_x, int32_t frame_y) {
    const Record& r = Get();
    const Rendering::UIRenderer::HudSpace panel = Rendering::UIRenderer::PanelSpace(r.frame_w, r.frame_h);
    const SDL_Point p = panel.ToSpace(frame_x, frame_y);
    const SDL_FRect m = Rendering::UIRenderer::MinimapRect(panel.width, r.frame_h);
    // Guards the divisions by half the width and height below.
    if (!(m.w > 0) || !(m.h > 0)) return;
    // Undoes the map's diamond: u runs from -1 to 1 across and v from 0 to 2 down. The top corner
    // (0, 0) is map origin, the right corner (1, 1) gives fx 1 and fy 0, and the middle (0, 1)
    // gives a half for both.
    const float u = (float(p.x) - (m.x + m.w / 2)) / (m.w / 2);
    const float v = (float(p.y) - m.y) / (m.h / 2);
    const float fx = (u + v) / 2, fy = (v - u) / 2;
    // The rectangle's corners lie outside the diamond and leave the camera alone.
    if (!(fx >= 0 && fx <= 1 && fy >= 0 && fy <= 1)) return;
    const double mx = OnGrid(double(fx) * world.grid.width), my = OnGrid(double(fy) * world.grid.height);
    // Uses the target zoom, so the point is centred once a running zoom has settled; LookAt goes
    // by the present zoom.
    CentreOn(renderer, mx, my, renderer.target_zoom > 0 ? renderer.target_zoom : 1.0f);
}

// Wheel and middle button come in as codes 251 to 253, for which KeycodeFor has no keycode, so the
// entries are compared by code here instead of through Matches. Items are tried in the listed
// order and the first entry found runs, so one code triggers at most one command.
void HandleMouseKey(int32_t code, ECS::Simulation& world, Rendering::Renderer& renderer) {
    for (const int32_t item : {24, 26, 29}) {
        for (const Core::Hotkeys::Entry& entry : Core::Hotkeys::Table()) {
            if (entry.group != 1 || entry.item != item || entry.key != code) continue;
            GameCommand(item, world, renderer);
            return;
        }
    }
}

} // namespace Core::InputManager
