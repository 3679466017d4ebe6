// What a right click on the world means: one decision (DecideRightClick) that the cursor and hint of
// every frame show and the right press carries out, the armed orders, and the one-button mouse's left
// click that stands for it.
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

namespace Core::InputManager {

namespace {

using namespace Parts;

constexpr float kReach = 0.75f;
constexpr float kReach2 = kReach * kReach;
constexpr SDL_Color kWhite{255, 255, 255, 255};

enum Cursor : uint8_t {
    kPlain = 0, kAttack = 1, kWork = 2, kMonk = 3, kGarrison = 4, kBoard = 5, kBuild = 6,
    kPatrol = 7, kFollow = 8, kGuard = 9, kFlare = 10, kUnload = 11, kGatherPoint = 12,
};

Core::EntityId Id(ECS::Entity e) { return e == ECS::kNull ? Core::kNoEntity : ECS::RawOf(e); }

void Push(Core::Command&& command) { Core::CommandQueue::Get().PushCommand(std::move(command)); }

bool Valid(const ECS::Registry& registry, ECS::Entity e) { return e != ECS::kNull && registry.Valid(e); }

// The rules the entity plays by: its owner's, else the table's.
const Core::Rules::UnitRules* RulesOf(const ECS::Simulation& world, ECS::Entity e) {
    const int32_t unit = ECS::UnitOf(world.registry, e);
    if (unit < 0) return nullptr;
    if (const Core::Rules::UnitRules* own = ECS::Players::UnitOf(world.registry, ECS::OwnerOf(world.registry, e), unit))
        return own;
    return world.data->Unit(unit);
}

int32_t ClassOfUnit(const ECS::Simulation& world, uint8_t player, int32_t unit) {
    if (unit < 0) return -1;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(world.registry, player, unit);
    if (!rules) rules = world.data->Unit(unit);
    return rules ? rules->unit_class : -1;
}

int32_t ClassOf(const ECS::Simulation& world, ECS::Entity e) {
    const Core::Rules::UnitRules* rules = RulesOf(world, e);
    return rules ? rules->unit_class : -1;
}

bool Ship(int32_t c) { return c == 20 || c == 21 || c == 22; }
bool Siege(int32_t c) { return c == 13 || c == 51 || c == 54 || c == 55; }
bool Fish(int32_t c) { return c == 5 || c == 31 || c == 33; }

// Half the footprint of a building's interface card when it is positive; else fallback.
float HalfFoot(const ECS::Simulation& world, ECS::Entity e, float fallback) {
    if (!world.registry.Has<C::Building>(e)) return fallback;
    const Core::ArtTables::UnitInterface* card = world.data->art->GetUnitInterface(ECS::UnitOf(world.registry, e));
    return card && card->footprint > 0 ? float(card->footprint) * 0.5f : fallback;
}
int32_t Footprint(const ECS::Simulation& world, ECS::Entity e) {
    const Core::ArtTables::UnitInterface* card = world.data->art->GetUnitInterface(ECS::UnitOf(world.registry, e));
    return card ? card->footprint : 0;
}

bool Damaged(const C::Health* h) { return h && h->hitPoints > 0 && h->hitPoints < h->maximum; }

bool InSquare(float ex, float ey, float px, float py, float half) {
    return std::fabs(ex - px) <= half && std::fabs(ey - py) <= half;
}

bool InsideFootprint(const ECS::Simulation& world, ECS::Entity e, float px, float py) {
    const C::Transform* t = world.registry.TryGet<C::Transform>(e);
    if (!t) return false;
    const ECS::Buildings::Bounds b =
        ECS::Buildings::FootprintBounds(*world.data, t->position, ECS::UnitOf(world.registry, e));
    return b.DistanceFrom(C::Vector2D{Raw(px), Raw(py)}).raw == 0;
}

bool Shoots(const ECS::Simulation& world, ECS::Entity e) {
    if (!world.registry.Has<C::Combat>(e)) return false;
    const ECS::Missiles::Volley v = ECS::Missiles::VolleyOf(world.registry, e);
    return v.primary + v.secondary > 0;
}

// The string id telling why a shooter that cannot move does not reach the target; 0 when it does.
int32_t OutOfReach(const ECS::Simulation& world, ECS::Entity unit, ECS::Entity target) {
    const Core::Rules::UnitRules* rules = RulesOf(world, unit);
    if (!rules) return 0;
    if (!world.registry.Has<C::Building>(unit) && rules->speed.raw > 0) return 0;
    const Core::Fixed32 gap = ECS::Combat::Gap(world.registry, unit, target);
    if (gap.raw > rules->max_range.raw) return 3068;
    if (gap.raw < rules->min_range.raw) return 3067;
    return 0;
}

bool GarrisonKey() { return (SDL_GetModState() & kAlt) || Core::Profile::Current().one_click_garrison; }

// The acknowledgement of an order and the flash of its target.
void Answered(ECS::Simulation& world, ECS::Entity unit, uint8_t kind, ECS::Entity target) {
    ECS::Registry& registry = world.registry;
    if (Valid(registry, unit) && Own(registry, unit))
        Audio::Voices::Acknowledge(registry, unit, static_cast<Audio::Voices::Order>(kind), target, Core::g_local);
    if (!Valid(registry, target)) return;
    ECS::Entity shown = target;
    if (const C::PartOf* part = registry.TryGet<C::PartOf>(target); part && Valid(registry, part->whole))
        shown = part->whole;
    Rendering::EntityRenderer::Flash(registry, shown, true);
}

// The farm types by the remains they leave: (dead unit, farm type), first type by id for each.
struct DeadFarms {
    std::shared_ptr<const Core::Rules::Tables> rules;  // held, so its address names these tables only
    std::vector<std::pair<int32_t, int32_t>> by_remains;
};

const std::vector<std::pair<int32_t, int32_t>>& FarmsByRemains(const ECS::Data& data) {
    static DeadFarms cache;
    if (cache.rules != data.rules) {
        cache.rules = data.rules;
        cache.by_remains.clear();
        const std::vector<Core::Rules::UnitRules>& units = data.rules->units;
        for (size_t id = 0; id < units.size(); ++id) {
            const Core::Rules::UnitRules& u = units[id];
            if (!u.present || u.unit_class != 49 || u.dead_unit < 0) continue;
            const bool known = std::any_of(cache.by_remains.begin(), cache.by_remains.end(),
                                           [&](const auto& p) { return p.first == u.dead_unit; });
            if (!known) cache.by_remains.emplace_back(u.dead_unit, int32_t(id));
        }
    }
    return cache.by_remains;
}

struct DeadFarm {
    int32_t farm = -1;
    int32_t tile_x = 0, tile_y = 0;
};

// The remains of an exhausted own farm whose footprint holds (x, y).
std::optional<DeadFarm> DeadFarmAt(const ECS::Simulation& world, float x, float y) {
    const ECS::Registry& registry = world.registry;
    const auto& farms = FarmsByRemains(*world.data);
    if (farms.empty()) return std::nullopt;
    const C::Vector2D point{Raw(x), Raw(y)};
    const ECS::Storage<C::Identity>* identities = registry.FindStorage<C::Identity>();
    if (!identities) return std::nullopt;
    // Remains are not selectable: the identities, first to last.
    for (ECS::Entity e : identities->Entities()) {
        if (!Own(registry, e) || registry.Has<C::Building>(e)) continue;
        const C::Identity* id = registry.TryGet<C::Identity>(e);
        const C::Transform* t = registry.TryGet<C::Transform>(e);
        if (!id || !t) continue;
        const auto it = std::find_if(farms.begin(), farms.end(), [&](const auto& p) { return p.first == id->unit; });
        if (it == farms.end()) continue;
        if (ECS::Buildings::FootprintBounds(*world.data, t->position, it->second).DistanceFrom(point).raw != 0) continue;
        DeadFarm found;
        found.farm = it->second;
        found.tile_x = static_cast<int32_t>((t->position.x.raw + (int64_t(1) << 31)) >> 32);
        found.tile_y = static_cast<int32_t>((t->position.y.raw + (int64_t(1) << 31)) >> 32);
        return found;
    }
    return std::nullopt;
}

// The selection's roles, from every selected own entity.
struct Summary {
    bool fighter = false, villager = false, fixed = false, monk = false, ready_monk = false;
    bool Active() const { return fighter || villager || fixed || monk; }
    bool Working() const { return fighter || villager || fixed; }
    std::vector<ECS::Entity> own;
};

constexpr int64_t kFullFaith = 0x63FFFFFFFFll;

Summary Summarise(const ECS::Simulation& world) {
    Summary s;
    const ECS::Registry& registry = world.registry;
    s.own = OwnSelected(registry);
    for (ECS::Entity e : s.own) {
        const bool building = registry.Has<C::Building>(e);
        const C::Monk* monk = registry.TryGet<C::Monk>(e);
        if (monk) {
            s.monk = true;
            if (monk->faith.raw > kFullFaith) s.ready_monk = true;
        }
        if (building ? Shoots(world, e)
                     : !monk && (registry.Has<C::Combat>(e) || ECS::Packing::Packed(registry, e)))
            s.fighter = true;
        if (const C::Worker* w = registry.TryGet<C::Worker>(e)) (w->own_unit < 0 ? s.villager : s.fixed) = true;
    }
    return s;
}

// The entity the mouse is over for the hint: its art, else the nearest selectable close by.
ECS::Entity HoverTarget(const ECS::Simulation& world, const ClickSpot& spot) {
    if (spot.art != ECS::kNull) return spot.art;
    const ECS::Registry& registry = world.registry;
    const float gx = spot.gx, gy = spot.gy;
    ECS::Entity best = ECS::kNull;
    float best_d2 = 0;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        float x = 0, y = 0;
        if (!TileOf(registry, e, x, y)) continue;
        if (!InSquare(x, y, gx, gy, HalfFoot(world, e, kReach))) continue;
        if (!ECS::Vision::Shows(registry, Core::g_local, e) || Rendering::EntityRenderer::PickedByArt(registry, e)) continue;
        const float d2 = (x - gx) * (x - gx) + (y - gy) * (y - gy);
        if (best == ECS::kNull || d2 < best_d2) {
            best = e;
            best_d2 = d2;
        }
    }
    return best;
}

bool AcceptsOne(const ECS::Registry& registry, ECS::Entity holder, const std::vector<ECS::Entity>& units) {
    return std::any_of(units.begin(), units.end(), [&](ECS::Entity u) { return ECS::Garrisons::Accepts(registry, holder, u); });
}

// The hints tell what lies under the mouse; the cursor comes from what a press there does. -1: no hint.
int32_t KindHint(uint8_t kind, int32_t wood, int32_t gold, int32_t stone, int32_t other) {
    switch (static_cast<Core::ResourceType>(kind)) {
    case Core::ResourceType::Wood: return wood;
    case Core::ResourceType::Gold: return gold;
    case Core::ResourceType::Stone: return stone;
    default: return other;
    }
}

int32_t HostileHint(const ECS::Simulation& world, const Summary& s, ECS::Entity t, const C::Health* health, int32_t cls) {
    const ECS::Registry& registry = world.registry;
    if (!health || health->hitPoints <= 0 || cls == 2 || cls == 19) return -1;
    const bool building = registry.Has<C::Building>(t);
    const int32_t hint = cls == 27 ? 3903 : building ? 3902 : Ship(cls) ? 3904 : 3901;
    if (s.fighter || s.villager) return hint;
    if (s.ready_monk && cls != 27 && cls != 39 && cls != 49 && cls != 59) {
        for (ECS::Entity m : s.own) {
            const C::Monk* monk = registry.TryGet<C::Monk>(m);
            if (monk && monk->faith.raw > kFullFaith && ECS::Monks::CanConvert(registry, m, t)) return building ? 3952 : 3951;
        }
    }
    return -1;
}

int32_t FriendlyHint(const ECS::Simulation& world, const Summary& s, ECS::Entity t, bool own, const C::Health* health,
                     int32_t cls) {
    const ECS::Registry& registry = world.registry;
    if (own && cls == 20 && AcceptsOne(registry, t, s.own)) return 3906;
    if (s.monk && Damaged(health) && !Ship(cls) && !Siege(cls))
        for (ECS::Entity m : s.own)
            if (m != t && registry.Has<C::Monk>(m)) return 3900;
    return -1;
}

int32_t OwnBuildingHint(const ECS::Simulation& world, const Summary& s, ECS::Entity t, const C::Health* health,
                        int32_t cls) {
    const ECS::Registry& registry = world.registry;
    const C::Building& b = registry.Get<C::Building>(t);
    const bool resource = registry.Has<C::Resource>(t);
    if (s.villager) {
        if (!b.complete) return 3955;
        if (resource) return 3927;
    } else if (resource) {
        return -1;
    }
    const bool one_click = Core::Profile::Current().one_click_garrison;
    const auto garrison = [&]() -> int32_t {
        if (!AcceptsOne(registry, t, s.own)) return -1;
        return one_click ? 3934 : 3914;
    };
    const auto work = [&]() -> int32_t {
        for (ECS::Entity u : s.own)
            if (ECS::DropSites::Takes(registry, u, t)) return 3923;
        for (ECS::Entity u : s.own)
            if (ECS::Relics::CanDeposit(registry, u, t)) return 3932;
        if (s.villager && Damaged(health)) return cls == 27 ? 3913 : 3905;
        return -1;
    };
    const int32_t first = one_click ? garrison() : work();
    if (first >= 0) return first;
    return one_click ? work() : garrison();
}

// What the hovered entity is to this selection, first rule that matches.
int32_t Describe(const ECS::Simulation& world, const Summary& s, ECS::Entity t) {
    const ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const C::Owner* owner_c = registry.TryGet<C::Owner>(t);
    const uint8_t owner = owner_c ? owner_c->player : 0;
    const bool unowned = owner == 0;
    const bool own = !unowned && owner == local;
    const bool friendly = own || (!unowned && ECS::Diplomacy::StanceOf(registry, local, owner) == 0);
    const C::Resource* resource = registry.TryGet<C::Resource>(t);
    const bool building = registry.Has<C::Building>(t);
    const C::Health* health = registry.TryGet<C::Health>(t);
    const int32_t cls = ClassOf(world, t);

    bool boarding = false;
    if (s.villager && !building && Damaged(health) && (Ship(cls) || Siege(cls))) {
        if (!(cls == 20 && own && AcceptsOne(registry, t, s.own))) return 3933;
        boarding = true;
    }
    if (cls == 42) return s.monk ? 3922 : -1;
    if (!boarding) {
        const C::Corpse* corpse = registry.TryGet<C::Corpse>(t);
        if (corpse && corpse->sourceUnit >= 0 && resource) {
            const bool livestock = ClassOfUnit(world, owner, corpse->sourceUnit) == 58;
            if (s.villager) return livestock ? 3929 : 3910;
            if (!s.Active()) return livestock ? 3829 : 3826;
            return -1;
        }
    }
    if (unowned && !building && resource) {
        if (!health) {
            if (Fish(cls) && (s.fixed || (s.villager && cls == 33))) return 3907;
            if (!Fish(cls) && s.villager) return KindHint(resource->kind, 3908, 3912, 3911, 3909);
            if (!s.Active()) return KindHint(resource->kind, 3822, 3825, 3824, 3823);
            return -1;
        }
        if (cls == 58) return s.villager ? 3929 : -1;
        if (s.villager) return 3910;
        if (s.fighter) return 3960;
        return -1;
    }
    if (cls == 58) {
        if (own || unowned) return s.villager ? 3929 : -1;
        return friendly ? FriendlyHint(world, s, t, own, health, cls) : HostileHint(world, s, t, health, cls);
    }
    if (unowned && health) {
        if (building) return -1;
        if (s.villager) return 3910;
        if (s.fighter) return 3960;
        return -1;
    }
    if (own && building) return OwnBuildingHint(world, s, t, health, cls);
    if (friendly && !building && health) return FriendlyHint(world, s, t, own, health, cls);
    if (!unowned && !friendly) return HostileHint(world, s, t, health, cls);
    return -1;
}

// The hint at a spot: a dead farm to sow again, else what the hovered entity is; fallback when neither.
int32_t HintAt(const ECS::Simulation& world, const ClickSpot& spot, int32_t fallback) {
    const Summary s = Summarise(world);
    if (s.villager || s.fixed) {
        if (const std::optional<DeadFarm> farm = DeadFarmAt(world, spot.gx, spot.gy)) {
            const Core::Rules::UnitRules* rules = world.data->Unit(farm->farm);
            const bool crop = rules && ECS::Buildings::LaysCrop(*world.data, *rules);
            if (crop && s.villager) return 3930;
            if (!crop && s.fixed) return 3931;
        }
    }
    const ECS::Entity t = HoverTarget(world, spot);
    if (t == ECS::kNull) return fallback;
    const int32_t hint = Describe(world, s, t);
    return hint < 0 ? fallback : hint;
}

} // namespace

bool LeftClickOrders(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t frame_x, int32_t frame_y) {
    if (OwnSelected(world.registry).empty()) return false;
    if (Get().cursor != 0) return true;
    const float z = ZoomOf(renderer);
    return Rendering::EntityRenderer::PickAt(world.registry, float(frame_x) / z, float(frame_y) / z) == ECS::kNull;
}

namespace {

// The entity at a map point for the armed orders: a visible building whose footprint holds it, else the
// nearest visible selectable non-building within reach.
ECS::Entity EntityAtPoint(const ECS::Simulation& world, float x, float y) {
    const ECS::Registry& registry = world.registry;
    for (ECS::Entity e : InRegistryOrder(registry))
        if (registry.Has<C::Building>(e) && ECS::Vision::Shows(registry, Core::g_local, e) && InsideFootprint(world, e, x, y))
            return e;
    ECS::Entity best = ECS::kNull;
    float best_d2 = 0;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        float ex = 0, ey = 0;
        if (registry.Has<C::Building>(e) || !TileOf(registry, e, ex, ey)) continue;
        const float d2 = (ex - x) * (ex - x) + (ey - y) * (ey - y);
        if (d2 > kReach2 || !ECS::Vision::Shows(registry, Core::g_local, e)) continue;
        if (best == ECS::kNull || d2 < best_d2) {
            best = e;
            best_d2 = d2;
        }
    }
    return best;
}

ECS::Entity OwnBuildingAtPoint(const ECS::Simulation& world, float x, float y) {
    const ECS::Registry& registry = world.registry;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        float ex = 0, ey = 0;
        if (!registry.Has<C::Building>(e) || !Own(registry, e) || !TileOf(registry, e, ex, ey)) continue;
        const int32_t foot = Footprint(world, e);
        if (InSquare(ex, ey, x, y, foot > 0 ? float(foot) * 0.5f + 0.25f : kReach)) return e;
    }
    return ECS::kNull;
}

std::vector<Core::EntityId> Ids(const std::vector<ECS::Entity>& list) {
    std::vector<Core::EntityId> out;
    out.reserve(list.size());
    for (ECS::Entity e : list) out.push_back(ECS::RawOf(e));
    return out;
}

// The selected own non-buildings an armed order is for: only fighters patrol, guard and follow, only
// workers repair.
std::vector<ECS::Entity> ArmedUnits(const ECS::Registry& registry, PendingOrder order) {
    std::vector<ECS::Entity> units;
    for (ECS::Entity e : OwnSelected(registry)) {
        if (registry.Has<C::Building>(e)) continue;
        if ((order == PendingOrder::Patrol || order == PendingOrder::Guard || order == PendingOrder::Follow) &&
            !registry.Has<C::Combat>(e))
            continue;
        if (order == PendingOrder::Repair && !registry.Has<C::Worker>(e)) continue;
        units.push_back(e);
    }
    return units;
}

// The monks among the units that an armed conversion or heal of the target orders.
std::vector<ECS::Entity> ArmedMonks(const ECS::Registry& registry, PendingOrder order,
                                    const std::vector<ECS::Entity>& units, ECS::Entity target) {
    std::vector<ECS::Entity> monks;
    for (ECS::Entity m : units) {
        if (m == target || !registry.Has<C::Monk>(m)) continue;
        if (order == PendingOrder::Convert && !ECS::Monks::CanConvert(registry, m, target)) continue;
        monks.push_back(m);
    }
    return monks;
}

} // namespace


void GivePendingOrder(ECS::Simulation& world, float tile_x, float tile_y) {
    Record& r = Get();
    const PendingOrder order = r.pending;
    r.pending = PendingOrder::None;
    if (!std::isfinite(tile_x) || !std::isfinite(tile_y)) return;
    ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const Core::Fixed32 x = Raw(tile_x), y = Raw(tile_y);
    if (order == PendingOrder::None) return;
    if (order == PendingOrder::Flare) {
        Push(Core::FlareCommand{x, y, local});
        return;
    }
    if (order == PendingOrder::GatherPoint) {
        const ECS::Entity building = Rendering::UIRenderer::SelectedBuilding(world);
        if (building == ECS::kNull) return;
        const ECS::Entity at = EntityAtPoint(world, tile_x, tile_y);
        const ECS::Entity target = at != ECS::kNull && registry.Has<C::Resource>(at) ? at : ECS::kNull;
        Push(Core::RallyCommand{ECS::RawOf(building), x, y, Id(target), local});
        return;
    }
    const std::vector<ECS::Entity> units = ArmedUnits(registry, order);
    if (units.empty()) return;
    switch (order) {
    case PendingOrder::Patrol:
        Push(Core::PatrolCommand{Ids(units), x, y, local});
        Answered(world, units.front(), 0, ECS::kNull);
        return;
    case PendingOrder::Unload: {
        ECS::Entity first = ECS::kNull;
        for (ECS::Entity e : units) {
            if (!ECS::Garrisons::IsTransport(registry, e)) continue;
            Push(Core::UnloadCommand{ECS::RawOf(e), x, y, local});
            if (first == ECS::kNull) first = e;
        }
        if (first != ECS::kNull) Answered(world, first, 0, ECS::kNull);
        return;
    }
    case PendingOrder::Convert:
    case PendingOrder::Heal: {
        const ECS::Entity target = EntityAtPoint(world, tile_x, tile_y);
        if (target == ECS::kNull) return;
        const std::vector<ECS::Entity> monks = ArmedMonks(registry, order, units, target);
        for (ECS::Entity m : monks) {
            if (order == PendingOrder::Convert) Push(Core::AttackCommand{ECS::RawOf(m), ECS::RawOf(target), local});
            else Push(Core::HealCommand{ECS::RawOf(m), ECS::RawOf(target), local});
        }
        if (!monks.empty()) Answered(world, monks.front(), 0, target);
        return;
    }
    case PendingOrder::Garrison: {
        const ECS::Entity building = OwnBuildingAtPoint(world, tile_x, tile_y);
        if (building == ECS::kNull) return;
        ECS::Entity first = ECS::kNull;
        for (ECS::Entity u : units) {
            if (!ECS::Garrisons::Accepts(registry, building, u)) continue;
            Push(Core::GarrisonCommand{ECS::RawOf(u), ECS::RawOf(building), local});
            if (first == ECS::kNull) first = u;
        }
        if (first != ECS::kNull) Answered(world, first, 0, building);
        return;
    }
    case PendingOrder::Repair: {
        ECS::Entity target = OwnBuildingAtPoint(world, tile_x, tile_y);
        if (target == ECS::kNull) {
            for (ECS::Entity e : InRegistryOrder(registry)) {
                float ex = 0, ey = 0;
                if (registry.Has<C::Building>(e) || !TileOf(registry, e, ex, ey)) continue;
                if ((ex - tile_x) * (ex - tile_x) + (ey - tile_y) * (ey - tile_y) > kReach2) continue;
                if (!ECS::Repairs::CanRepair(registry, units.front(), e)) continue;
                target = e;
                break;
            }
        }
        if (target == ECS::kNull) return;
        Push(Core::RepairCommand{Ids(units), ECS::RawOf(target), local});
        Answered(world, units.front(), 2, target);
        return;
    }
    case PendingOrder::Guard:
    case PendingOrder::Follow: {
        ECS::Entity target = ECS::kNull;
        float best = 0;
        for (ECS::Entity e : InRegistryOrder(registry)) {
            float ex = 0, ey = 0;
            if (registry.Has<C::Building>(e) || !registry.Has<C::Health>(e) || !TileOf(registry, e, ex, ey)) continue;
            if (registry.Get<C::Selectable>(e).priority <= 0) continue;
            const float d2 = (ex - tile_x) * (ex - tile_x) + (ey - tile_y) * (ey - tile_y);
            if (d2 > kReach2 || !ECS::Vision::Shows(registry, local, e)) continue;
            if (target == ECS::kNull || d2 < best) {
                target = e;
                best = d2;
            }
        }
        if (target == ECS::kNull) return;
        if (order == PendingOrder::Guard) Push(Core::GuardCommand{Ids(units), ECS::RawOf(target), local});
        else Push(Core::FollowCommand{Ids(units), ECS::RawOf(target), local});
        Answered(world, units.front(), 0, target);
        return;
    }
    default: return;
    }
}


namespace Parts {

namespace {

// Candidates of the point searches of a right press: entities whose position lies close to p.
struct Near {
    ECS::Entity entity = ECS::kNull;
    float d2 = 0;
    bool building = false;
};

std::vector<Near> NearPoint(const ECS::Simulation& world, float px, float py, float widest) {
    std::vector<Near> out;
    const ECS::Registry& registry = world.registry;
    const ECS::Storage<C::Transform>* s = registry.FindStorage<C::Transform>();
    if (!s) return out;
    const std::span<const ECS::Entity> entities = s->Entities();
    const std::span<const C::Transform> values = s->Values();
    for (size_t i = 0; i < entities.size(); ++i) {
        const float x = static_cast<float>(values[i].position.x.ToDouble());
        const float y = static_cast<float>(values[i].position.y.ToDouble());
        if (!InSquare(x, y, px, py, widest)) continue;
        out.push_back(Near{entities[i], (x - px) * (x - px) + (y - py) * (y - py), registry.Has<C::Building>(entities[i])});
    }
    return out;
}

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

// The widest reach any search of a press asks for: the largest footprint's half plus 0.75.
float Widest(const ECS::Simulation& world) {
    float widest = 1.25f;
    if (const ECS::Storage<C::Building>* b = world.registry.FindStorage<C::Building>())
        for (ECS::Entity e : b->Entities()) widest = std::max(widest, HalfFoot(world, e, 0) + kReach);
    return widest;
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
    const std::optional<DeadFarm> farm = DeadFarmAt(at.world, at.px, at.py);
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
    ECS::Entity first = ECS::kNull, first_target = ECS::kNull;
    for (ECS::Entity u : at.selected) {
        for (const Near& n : at.near) {
            if (!InReach(at.world, n, at.px, at.py, kReach)) continue;
            if (!ECS::Relics::CanFetch(registry, u, n.entity) && !ECS::Relics::CanDeposit(registry, u, n.entity)) continue;
            d.commands.push_back(Core::RelicCommand{ECS::RawOf(u), ECS::RawOf(n.entity), Core::g_local});
            if (first == ECS::kNull) {
                first = u;
                first_target = n.entity;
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
    d.hint = Get().placing ? armed_hint : HintAt(world, spot, armed_hint);
    const std::vector<ECS::Entity> units = ArmedUnits(world.registry, order);
    const ECS::Entity target = units.empty() ? ECS::kNull : EntityAtPoint(world, spot.gx, spot.gy);
    if (target != ECS::kNull && !ArmedMonks(world.registry, order, units, target).empty()) d.cursor = kMonk;
    return d;
}

// The press proper: the cases in order, the first that gives orders ends it.
void Plan(const ECS::Simulation& world, const ClickSpot& spot, uint16_t mods, RightClick& d) {
    const std::vector<ECS::Entity> selected = OwnSelected(world.registry);
    if (selected.empty()) return;
    Press at{world, selected, spot.gx, spot.gy, spot.gx, spot.gy, {}};
    if (spot.art != ECS::kNull) TileOf(world.registry, spot.art, at.px, at.py);
    Aims aims;
    if (!spot.minimap) {
        at.near = NearPoint(world, at.px, at.py, Widest(world));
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
    if (!r.placing && !spot.minimap) d.hint = HintAt(world, spot, -1);
    if (!std::isfinite(spot.gx) || !std::isfinite(spot.gy)) return d;
    Plan(world, spot, mods, d);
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

} // namespace Parts

namespace {

// What a right click at the mouse would do now; nothing off the world (the panels, an entry of the
// production overview).
Parts::RightClick Hovered(const ECS::Simulation& world, const Rendering::Renderer& renderer) {
    const Record& r = Get();
    if (r.mouse_x < 0 || r.mouse_y < 0 || !r.mouse_inside) return {};
    if (Rendering::UIRenderer::OverInterface(r.frame_w, r.frame_h, r.mouse_x, r.mouse_y)) return {};
    Rendering::UIRenderer::QueueEntry entry{};
    if (Rendering::UIRenderer::QueueEntryAt(world, r.frame_w, r.frame_h, r.mouse_x, r.mouse_y, entry) >= 0) return {};
    return Parts::DecideRightClick(world, Parts::SpotAt(world, renderer, r.mouse_x, r.mouse_y),
                                   static_cast<uint16_t>(SDL_GetModState()));
}

} // namespace

void UpdateIntent(ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    const Parts::RightClick d = Hovered(world, renderer);
    r.cursor = d.cursor;
    if (d.hint >= 0) Rendering::HudState().hint = d.hint;
}

} // namespace Core::InputManager
