// The right press on the world or the minimap: the cases a press is decided by, in order, the first
// that gives orders ending it, and what carries a decided press out. The frame's cursor and hint ask the
// same decision (ui/Intent.cpp) without carrying it out.
#include "ui/InputManager.h"

#include "core/ArtTables.h"
#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "render/EntityDrawList.h"
#include "render/Placement.h"
#include "render/Renderer.h"
#include "render/StandingPass.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Packing.h"
#include "sim/combat/Relics.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Mortality.h"
#include "sim/units/Repairs.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Trade.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"
#include "ui/GameSounds.h"
#include "ui/IntentParts.h"
#include "ui/InputParts.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "ui/Minimap.h"
#include "ui/ProductionQueue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace C = ECS::Components;

namespace Core::InputManager::Parts {

namespace {

using namespace Intent;

// Within reach of p: a building by its half footprint (fallback when it has none), anything else by radius.
bool InReach(const ECS::Simulation& world, const Near& n, float px, float py, float fallback) {
    if (!n.building) return n.d2 <= kReach2;
    float x = 0, y = 0;
    TileOf(world.registry, n.entity, x, y);
    return InSquare(x, y, px, py, HalfFoot(world, n.entity, fallback));
}

// What the cases of a right press share: the selection, the ground point g, the target point p (the
// position of the entity under the press art, else g) and the candidates close to p.
struct Press {
    const ECS::Simulation& world;
    const std::vector<ECS::Entity>& selected;
    float gx = 0, gy = 0, px = 0, py = 0;
    std::vector<Near> near;
};

// What the last case aims at: the resource, the enemy and the wounded under the press.
struct Aims {
    ECS::Entity resource = ECS::kNull, enemy = ECS::kNull, heal = ECS::kNull;
};

void Answer(RightClick& d, ECS::Entity unit, uint8_t kind, ECS::Entity target) {
    d.answered = unit;
    d.answer_kind = kind;
    d.answer_target = target;
}

// The resource under the press: seen, and no building unless an own one (whose footprint holding p
// counts as no distance).
ECS::Entity ResourceAt(const Press& at) {
    const ECS::Registry& registry = at.world.registry;
    ECS::Entity resource = ECS::kNull;
    float best = 0;
    for (const Near& n : at.near) {
        if (!registry.Has<C::Resource>(n.entity) || !ECS::Vision::Shows(registry, Core::g_local, n.entity)) continue;
        float d2 = n.d2;
        if (n.building) {
            if (!Own(registry, n.entity)) continue;
            if (InsideFootprint(at.world, n.entity, at.px, at.py)) d2 = 0;
        }
        if (d2 > kReach2) continue;
        if (resource == ECS::kNull || d2 < best) {
            resource = n.entity;
            best = d2;
        }
    }
    return resource;
}

// The remains of an exhausted farm: the workers that farm its type sow it again.
bool Sow(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    const std::optional<DeadFarm> farm = DeadFarmAt(at.world, at.near, at.px, at.py);
    if (!farm) return false;
    const Core::Rules::UnitRules* rules = at.world.data->Unit(farm->farm);
    const bool crop = rules && ECS::Buildings::LaysCrop(*at.world.data, *rules);
    for (ECS::Entity e : at.selected) {
        const C::Worker* w = registry.TryGet<C::Worker>(e);
        if (!w || (crop ? w->own_unit >= 0 : w->own_unit < 0)) continue;
        d.commands.push_back(Core::BuildCommand{ECS::RawOf(e), farm->farm, farm->tile_x, farm->tile_y, Core::g_local});
    }
    if (d.commands.empty()) return false;
    d.sown = farm->farm;
    d.cursor = kWork;
    return true;
}

// A foundation: the workers build it. The first one near enough is the only one tried.
bool BuildSite(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    for (const Near& n : at.near) {
        const C::Building* b = registry.TryGet<C::Building>(n.entity);
        if (!b || b->complete) continue;
        float bx = 0, by = 0;
        TileOf(registry, n.entity, bx, by);
        const int32_t foot = Footprint(at.world, n.entity);
        if (!InSquare(bx, by, at.px, at.py, foot > 0 ? float(foot) * 0.5f + kReach : 1.25f)) continue;
        const C::Vector2D pos = registry.Get<C::Transform>(n.entity).position;
        const int32_t unit = ECS::UnitOf(registry, n.entity);
        ECS::Entity first = ECS::kNull;
        for (ECS::Entity e : at.selected) {
            if (!registry.Has<C::Worker>(e)) continue;
            d.commands.push_back(Core::BuildCommand{ECS::RawOf(e), unit, static_cast<int32_t>(pos.x.raw >> 32),
                                                    static_cast<int32_t>(pos.y.raw >> 32), Core::g_local});
            if (first == ECS::kNull) first = e;
        }
        if (first == ECS::kNull) return false;
        Answer(d, first, 2, n.entity);
        d.cursor = kWork;
        return true;
    }
    return false;
}

// An own finished building: with the garrison key units go in, loads are dropped off; once one of
// these is ordered the rest repair it or walk there.
bool EnterOrDropOff(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    const uint8_t local = Core::g_local;
    for (const Near& n : at.near) {
        const C::Building* b = registry.TryGet<C::Building>(n.entity);
        if (!b || !b->complete || !Own(registry, n.entity) || !InReach(at.world, n, at.px, at.py, 0.5f)) continue;
        const bool key = GarrisonKey();
        ECS::Entity first = ECS::kNull;
        bool entered = false;
        std::vector<ECS::Entity> rest;
        std::vector<Core::Command> orders;
        for (ECS::Entity u : at.selected) {
            if (registry.Has<C::Building>(u)) continue;
            if (key && ECS::Garrisons::Accepts(registry, n.entity, u)) {
                orders.push_back(Core::GarrisonCommand{ECS::RawOf(u), ECS::RawOf(n.entity), local});
                entered = true;
            } else if (ECS::DropSites::Takes(registry, u, n.entity)) {
                orders.push_back(Core::DropOffCommand{ECS::RawOf(u), ECS::RawOf(n.entity), local});
            } else {
                rest.push_back(u);
                continue;
            }
            if (first == ECS::kNull) first = u;
        }
        if (first == ECS::kNull) return false;
        Core::RepairCommand repair;
        for (ECS::Entity u : rest) {
            if (ECS::Repairs::CanRepair(registry, u, n.entity)) repair.units.push_back(ECS::RawOf(u));
            else orders.push_back(Core::MoveCommand{ECS::RawOf(u), Raw(at.px), Raw(at.py), local});
        }
        if (!repair.units.empty()) {
            repair.target = ECS::RawOf(n.entity);
            repair.player = local;
            orders.push_back(std::move(repair));
        }
        d.commands = std::move(orders);
        Answer(d, first, 0, n.entity);
        d.cursor = entered ? kGarrison : kWork;
        return true;
    }
    return false;
}

// Something the first selected may repair: they all repair it.
bool RepairAt(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    for (const Near& n : at.near) {
        if (!registry.Has<C::Health>(n.entity) || !registry.Has<C::Identity>(n.entity)) continue;
        if (!InReach(at.world, n, at.px, at.py, kReach) || !ECS::Repairs::CanRepair(registry, at.selected.front(), n.entity))
            continue;
        d.commands.push_back(Core::RepairCommand{Ids(at.selected), ECS::RawOf(n.entity), Core::g_local});
        Answer(d, at.selected.front(), 2, n.entity);
        d.cursor = kWork;
        return true;
    }
    return false;
}

// Relics to fetch, or to put into a building: each selected entity takes the first it may.
bool Relics(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    std::vector<ECS::Entity> within;
    for (const Near& n : at.near)
        if (InReach(at.world, n, at.px, at.py, kReach)) within.push_back(n.entity);
    ECS::Entity first = ECS::kNull, first_target = ECS::kNull;
    for (ECS::Entity u : at.selected) {
        if (!ECS::Relics::MayHandle(registry, u)) continue;
        for (ECS::Entity n : within) {
            if (!ECS::Relics::CanFetch(registry, u, n) && !ECS::Relics::CanDeposit(registry, u, n)) continue;
            d.commands.push_back(Core::RelicCommand{ECS::RawOf(u), ECS::RawOf(n), Core::g_local});
            if (first == ECS::kNull) {
                first = u;
                first_target = n;
            }
            break;
        }
    }
    if (first == ECS::kNull) return false;
    Answer(d, first, 0, first_target);
    d.cursor = ECS::Relics::CanFetch(registry, first, first_target) ? kMonk : kWork;
    return true;
}

// Trade with a building: each selected entity takes the first it may trade with.
bool TradeAt(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    ECS::Entity first = ECS::kNull, first_target = ECS::kNull;
    for (ECS::Entity u : at.selected) {
        for (const Near& n : at.near) {
            if (!n.building) continue;
            float bx = 0, by = 0;
            TileOf(registry, n.entity, bx, by);
            const int32_t foot = Footprint(at.world, n.entity);
            if (!InSquare(bx, by, at.px, at.py, foot >= 1 ? float(foot) * 0.5f : kReach)) continue;
            if (!ECS::Trade::CanTrade(registry, u, n.entity)) continue;
            d.commands.push_back(Core::TradeCommand{ECS::RawOf(u), ECS::RawOf(n.entity), Core::g_local});
            if (first == ECS::kNull) {
                first = u;
                first_target = n.entity;
            }
            break;
        }
    }
    if (first == ECS::kNull) return false;
    Answer(d, first, 0, first_target);
    return true;
}

// An own transport: those it takes board it. The first one near enough is the only one tried.
bool BoardAt(const Press& at, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    for (const Near& n : at.near) {
        if (n.d2 > kReach2 || !Own(registry, n.entity) || !ECS::Garrisons::IsTransport(registry, n.entity)) continue;
        ECS::Entity first = ECS::kNull;
        for (ECS::Entity u : at.selected) {
            if (u == n.entity || !ECS::Garrisons::Accepts(registry, n.entity, u)) continue;
            d.commands.push_back(Core::GarrisonCommand{ECS::RawOf(u), ECS::RawOf(n.entity), Core::g_local});
            if (first == ECS::kNull) first = u;
        }
        if (first == ECS::kNull) return false;
        Answer(d, first, 0, n.entity);
        d.cursor = kBoard;
        return true;
    }
    return false;
}

// The nearest seen entity with health that is not the player's, and the nearest own wounded unit.
void EnemyAndWounded(const Press& at, Aims& aims) {
    const ECS::Registry& registry = at.world.registry;
    float enemy_d2 = 0, heal_d2 = 0;
    for (const Near& n : at.near) {
        if (n.d2 > kReach2) continue;
        const C::Health* h = registry.TryGet<C::Health>(n.entity);
        if (!h) continue;
        if (!Own(registry, n.entity)) {
            if (!ECS::Vision::Shows(registry, Core::g_local, n.entity)) continue;
            if (aims.enemy == ECS::kNull || n.d2 < enemy_d2) {
                aims.enemy = n.entity;
                enemy_d2 = n.d2;
            }
        } else if (!n.building && h->hitPoints < h->maximum) {
            if (aims.heal == ECS::kNull || n.d2 < heal_d2) {
                aims.heal = n.entity;
                heal_d2 = n.d2;
            }
        }
    }
}

// The last case's walk over the selection: placement still on, who walks, and the kinds of order given
// (the cursor names the strongest: a site being placed, work, an attack, then a monk's order).
struct Walk {
    bool placing = false;
    std::vector<ECS::Entity> movers;
    bool built = false, worked = false, attacked = false, monked = false;
    uint8_t Cursor() const {
        return built ? kBuild : worked ? kWork : attacked ? kAttack : monked ? kMonk : kPlain;
    }
};

// The first non-building ordered is the one that answers.
void Remember(RightClick& d, ECS::Entity u, uint8_t kind, ECS::Entity target) {
    if (d.answered == ECS::kNull) Answer(d, u, kind, target);
}

// A building shoots the enemy when it may (or tells why it cannot reach), else takes a gather point here.
void BuildingOrder(const Press& at, ECS::Entity u, const Aims& aims, bool hostile, Walk& walk, RightClick& d) {
    if (aims.enemy != ECS::kNull && aims.enemy != u && hostile && Shoots(at.world, u)) {
        if (const int32_t why = OutOfReach(at.world, u, aims.enemy)) {
            d.message = why;
        } else {
            d.commands.push_back(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(aims.enemy), Core::g_local});
            d.flashed.push_back(aims.enemy);
            walk.attacked = true;
        }
        return;
    }
    d.commands.push_back(Core::RallyCommand{ECS::RawOf(u), Raw(at.px), Raw(at.py), Id(aims.resource), Core::g_local});
}

// While a building is being placed, a worker builds it at the site when it is open; that ends placement.
bool PlaceSite(const Press& at, ECS::Entity u, Walk& walk, RightClick& d) {
    const Record& r = Get();
    const ECS::Data& data = *at.world.data;
    int32_t tx = static_cast<int32_t>(std::floor(at.gx + 0.5f)), ty = static_cast<int32_t>(std::floor(at.gy + 0.5f));
    const bool kept = ECS::Walls::IsWall(data, r.place_unit) || ECS::Walls::IsGate(data, r.place_unit);
    if (!(kept || Rendering::Placement::OriginTile(data, r.place_unit, at.gx, at.gy, tx, ty)) ||
        !ECS::Walls::SiteOpen(at.world.registry, at.world.grid, Core::g_local, r.place_unit, tx, ty))
        return false;
    d.commands.push_back(Core::BuildCommand{ECS::RawOf(u), r.place_unit, tx, ty, Core::g_local});
    walk.placing = false;
    walk.built = true;
    d.placement_ends = true;
    Remember(d, u, 2, ECS::kNull);
    return true;
}

// A unit gathers, heals, attacks or converts what lies under the press, else it joins the walkers.
void UnitOrder(const Press& at, ECS::Entity u, const Aims& aims, Walk& walk, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    const uint8_t local = Core::g_local;
    if (walk.placing && registry.Has<C::Worker>(u) && PlaceSite(at, u, walk, d)) return;
    const bool monk = registry.Has<C::Monk>(u);
    const bool against = aims.enemy != ECS::kNull && aims.enemy != u;
    if (aims.resource != ECS::kNull && registry.Has<C::Worker>(u)) {
        d.commands.push_back(Core::GatherCommand{ECS::RawOf(u), ECS::RawOf(aims.resource), local});
        Remember(d, u, 2, aims.resource);
        walk.worked = true;
    } else if (monk && aims.heal != ECS::kNull && aims.heal != u) {
        d.commands.push_back(Core::HealCommand{ECS::RawOf(u), ECS::RawOf(aims.heal), local});
        Remember(d, u, 0, aims.heal);
        walk.monked = true;
    } else if (against && registry.Has<C::Combat>(u)) {
        if (const int32_t why = OutOfReach(at.world, u, aims.enemy)) {
            d.message = why;
            return;
        }
        d.commands.push_back(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(aims.enemy), local});
        Remember(d, u, 1, aims.enemy);
        (monk ? walk.monked : walk.attacked) = true;
    } else if (against && (monk || ECS::Packing::Packed(registry, u))) {
        d.commands.push_back(Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(aims.enemy), local});
        Remember(d, u, 1, aims.enemy);
        (monk ? walk.monked : walk.attacked) = true;
    } else {
        walk.movers.push_back(u);
    }
}

// The walkers go to g: one moves, several keep the formation, with Shift as a waypoint.
void Moves(const Press& at, const std::vector<ECS::Entity>& movers, uint16_t mods, RightClick& d) {
    if (movers.empty()) return;
    d.marker = true;
    const Core::Formation formation = static_cast<Core::Formation>(Rendering::HudState().formation);
    const Core::Fixed32 x = Raw(at.gx), y = Raw(at.gy);
    if (mods & kShift) d.commands.push_back(Core::WaypointCommand{Ids(movers), x, y, formation, Core::g_local});
    else if (movers.size() == 1) d.commands.push_back(Core::MoveCommand{ECS::RawOf(movers.front()), x, y, Core::g_local});
    else d.commands.push_back(Core::FormationMoveCommand{Ids(movers), x, y, formation, Core::g_local});
}

// Every selected entity, last first, takes its own order.
void Orders(const Press& at, const Aims& aims, uint16_t mods, RightClick& d) {
    const ECS::Registry& registry = at.world.registry;
    Walk walk;
    walk.placing = Get().placing != 0;
    const uint8_t enemy_owner = aims.enemy == ECS::kNull ? 0 : ECS::OwnerOf(registry, aims.enemy);
    const bool hostile = aims.enemy != ECS::kNull &&
                         (enemy_owner == 0 || ECS::Diplomacy::StanceOf(registry, Core::g_local, enemy_owner) != 0);
    for (auto it = at.selected.rbegin(); it != at.selected.rend(); ++it) {
        if (registry.Has<C::Building>(*it)) BuildingOrder(at, *it, aims, hostile, walk, d);
        else UnitOrder(at, *it, aims, walk, d);
    }
    if (d.answered == ECS::kNull && !walk.movers.empty()) Answer(d, walk.movers.front(), 0, ECS::kNull);
    Moves(at, walk.movers, mods, d);
    d.cursor = walk.Cursor();
}

// An armed order: its own cursor, except conversion and healing, which show the monk's cursor when the
// order finds monks for what lies there.
RightClick Armed(const ECS::Simulation& world, const ClickSpot& spot, PendingOrder order) {
    RightClick d;
    d.armed = true;
    const auto set = [&](uint8_t cursor, int32_t hint) {
        d.cursor = cursor;
        d.hint = hint;
        return d;
    };
    switch (order) {
    case PendingOrder::Patrol: return set(kPatrol, 3073);
    case PendingOrder::Guard: return set(kGuard, 3071);
    case PendingOrder::Follow: return set(kFollow, 3072);
    case PendingOrder::Garrison: return set(kGarrison, 3092);
    case PendingOrder::Repair: return set(kBuild, 3052);
    case PendingOrder::Flare: return set(kFlare, 3097);
    case PendingOrder::Unload: return set(kUnload, 3053);
    case PendingOrder::GatherPoint: return set(kGatherPoint, 3084);
    case PendingOrder::Convert:
    case PendingOrder::Heal: break;
    case PendingOrder::None: return d;
    }
    const int32_t armed_hint = order == PendingOrder::Convert ? 3044 : 3043;
    const std::vector<Near> near = NearPoint(world, spot.gx, spot.gy);
    d.hint = Get().placing ? armed_hint : HintAt(world, spot, near, armed_hint);
    const std::vector<ECS::Entity> units = ArmedUnits(world.registry, order);
    const ECS::Entity target = units.empty() ? ECS::kNull : EntityAtPoint(world, near, spot.gx, spot.gy);
    if (target != ECS::kNull && !ArmedMonks(world.registry, order, units, target).empty()) d.cursor = kMonk;
    return d;
}

// The press proper: the cases in order, the first that gives orders ends it. near_g: the candidates
// near the ground point, when they were looked for.
void Plan(const ECS::Simulation& world, const ClickSpot& spot, uint16_t mods, std::vector<Near>&& near_g, bool have_g,
          RightClick& d) {
    const std::vector<ECS::Entity> selected = OwnSelected(world.registry);
    if (selected.empty()) return;
    Press at{world, selected, spot.gx, spot.gy, spot.gx, spot.gy, {}};
    if (spot.art != ECS::kNull) TileOf(world.registry, spot.art, at.px, at.py);
    Aims aims;
    if (!spot.minimap) {
        at.near = have_g && at.px == spot.gx && at.py == spot.gy ? std::move(near_g) : NearPoint(world, at.px, at.py);
        aims.resource = ResourceAt(at);
        if (Sow(at, d) || BuildSite(at, d) || EnterOrDropOff(at, d) || RepairAt(at, d) || Relics(at, d) ||
            TradeAt(at, d) || BoardAt(at, d))
            return;
        EnemyAndWounded(at, aims);
    }
    Orders(at, aims, mods, d);
}

// What a decided press does: its commands, then the flashes, voices and lines that answer it.
void Carry(ECS::Simulation& world, RightClick&& d, float gx, float gy) {
    Record& r = Get();
    for (Core::Command& c : d.commands) Push(std::move(c));
    for (ECS::Entity e : d.flashed) Rendering::EntityRenderer::Flash(world.registry, e, true);
    if (d.placement_ends) {
        r.placing = 0;
        r.wall_started = 0;
    }
    if (d.sown >= 0) Audio::Voices::Placed(world.registry, d.sown, Core::g_local);
    if (d.message) Rendering::Messages::Post(Core::Strings::Get(d.message), kWhite);
    if (d.answered != ECS::kNull) Answered(world, d.answered, d.answer_kind, d.answer_target);
    if (d.marker) Rendering::EntityRenderer::AddMoveMarker(gx, gy);
}

} // namespace

ClickSpot SpotAt(const ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y) {
    ClickSpot spot;
    GroundAt(world, renderer, x, y, spot.gx, spot.gy);
    const float z = ZoomOf(renderer);
    const ECS::Entity art = Rendering::EntityRenderer::PickAt(world.registry, float(x) / z, float(y) / z);
    if (Valid(world.registry, art) && ECS::Vision::Shows(world.registry, Core::g_local, art)) spot.art = art;
    return spot;
}

RightClick DecideRightClick(const ECS::Simulation& world, const ClickSpot& spot, uint16_t mods) {
    const Record& r = Get();
    if (r.pending != PendingOrder::None) return Armed(world, spot, r.pending);
    RightClick d;
    // While a building is being placed the hovered entity says nothing.
    std::vector<Near> near_g;
    const bool have_g = !r.placing && !spot.minimap;
    if (have_g) {
        near_g = NearPoint(world, spot.gx, spot.gy);
        d.hint = HintAt(world, spot, near_g, -1);
    }
    if (!std::isfinite(spot.gx) || !std::isfinite(spot.gy)) return d;
    Plan(world, spot, mods, std::move(near_g), have_g, d);
    return d;
}

void RightPress(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t x, int32_t y, uint16_t mods) {
    const Record& r = Get();
    namespace UI = Rendering::UIRenderer;
    const UI::HudSpace panel = UI::PanelSpace(r.frame_w, r.frame_h);
    const SDL_Point pp = panel.ToSpace(x, y);
    const SDL_FRect map = UI::MinimapRect(panel.width, r.frame_h);
    const bool minimap = float(pp.x) >= map.x && float(pp.x) < map.x + map.w && float(pp.y) >= map.y &&
                         float(pp.y) < map.y + map.h;
    ClickSpot spot;
    if (minimap) {
        spot.minimap = true;
        if (!UI::MinimapUnproject(map, float(pp.x), float(pp.y), world.grid.width, world.grid.height, spot.gx, spot.gy))
            return;
    } else {
        // A press on the panels names no ground: the world under them is hidden.
        if (UI::OverInterface(r.frame_w, r.frame_h, x, y)) return;
        spot = SpotAt(world, renderer, x, y);
    }
    if (!std::isfinite(spot.gx) || !std::isfinite(spot.gy)) return;
    RightClick d = DecideRightClick(world, spot, mods);
    if (d.armed) {
        GivePendingOrder(world, spot.gx, spot.gy);
        return;
    }
    Carry(world, std::move(d), spot.gx, spot.gy);
}

} // namespace Core::InputManager::Parts
