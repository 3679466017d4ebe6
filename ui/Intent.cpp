// What a right click on the world means under the pointer: the cursor and hint of the one decision
// (DecideRightClick, ui/RightClick.cpp) that the right press carries out, decided again only when the
// pointer, the view, the world's step or the input changed; the armed orders, and the one-button
// mouse's left click that stands for it.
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

namespace Core::InputManager {

namespace {
using namespace Parts;
using namespace Intent;
} // namespace

namespace Intent {

using namespace Parts;

// Only a target that may be missing goes through here, such as a gather point set on bare ground.
// Entities already checked are turned with RawOf directly.
Core::EntityId Id(ECS::Entity e) { return e == ECS::kNull ? Core::kNoEntity : ECS::RawOf(e); }

void Push(Core::Command&& command) { Core::CommandQueue::Get().PushCommand(std::move(command)); }

// Null is ruled out before the registry is asked, so callers may pass an optional entity, as
// Answered does for its unit and target.
bool Valid(const ECS::Registry& registry, ECS::Entity e) { return e != ECS::kNull && registry.Valid(e); }

// The rules the entity plays by: its owner's, else the table's.
const Core::Rules::UnitRules* RulesOf(const ECS::Simulation& world, ECS::Entity e) {
    // A negative number means the entity has no unit type. The result is then null, as it may also
    // be for a type the tables lack, so callers test it before reading a field.
    const int32_t unit = ECS::UnitOf(world.registry, e);
    if (unit < 0) return nullptr;
    if (const Core::Rules::UnitRules* own = ECS::Players::UnitOf(world.registry, ECS::OwnerOf(world.registry, e), unit))
        return own;
    return world.data->Unit(unit);
}

// The same lookup as RulesOf, but from a type number instead of an entity. Describe needs it for a
// corpse, whose own type is not the one it had in life: sourceUnit holds that. Unknown types give
// -1.
int32_t ClassOfUnit(const ECS::Simulation& world, uint8_t player, int32_t unit) {
    if (unit < 0) return -1;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(world.registry, player, unit);
    if (!rules) rules = world.data->Unit(unit);
    return rules ? rules->unit_class : -1;
}

// An entity without rules gets -1, which equals none of the class numbers tested in this file, so
// it falls through to the plain case of each caller.
int32_t ClassOf(const ECS::Simulation& world, ECS::Entity e) {
    const Core::Rules::UnitRules* rules = RulesOf(world, e);
    return rules ? rules->unit_class : -1;
}

// These sets compare the unit_class of the rules. Class 20 is in the ship set but is also tested
// alone, since it is the one whose hint can be about taking units in.
bool Ship(int32_t c) { return c == 20 || c == 21 || c == 22; }
bool Siege(int32_t c) { return c == 13 || c == 51 || c == 54 || c == 55; }
bool Fish(int32_t c) { return c == 5 || c == 31 || c == 33; }

// Half the footprint of a building's interface card when it is positive; else fallback.
float HalfFoot(const ECS::Simulation& world, ECS::Entity e, float fallback) {
    // Units never use their card here, only buildings do. A building with footprint 3 gives 1.5
    // tiles to each side of its position; one without a card, or with footprint 0, gets the
    // fallback.
    if (!world.registry.Has<C::Building>(e)) return fallback;
    const Core::ArtTables::UnitInterface* card = world.data->art->GetUnitInterface(ECS::UnitOf(world.registry, e));
    return card && card->footprint > 0 ? float(card->footprint) * 0.5f : fallback;
}
// The whole width, not the half, and without asking whether the entity is a building. 0 stands for
// no card, which OwnBuildingAtPoint takes as a sign to use kReach.
int32_t Footprint(const ECS::Simulation& world, ECS::Entity e) {
    const Core::ArtTables::UnitInterface* card = world.data->art->GetUnitInterface(ECS::UnitOf(world.registry, e));
    return card ? card->footprint : 0;
}

// Strict at both ends: an entity at 0 hit points is past repair or healing, and one at its maximum
// needs none.
bool Damaged(const C::Health* h) { return h && h->hitPoints > 0 && h->hitPoints < h->maximum; }

// A square with its edges included, not a circle. With half 1.25 an offset of (1.2, 1.2) is
// inside, although its straight distance is about 1.7; searches that want a circle compare d2 with
// kReach2 instead.
bool InSquare(float ex, float ey, float px, float py, float half) {
    return std::fabs(ex - px) <= half && std::fabs(ey - py) <= half;
}

bool InsideFootprint(const ECS::Simulation& world, ECS::Entity e, float px, float py) {
    const C::Transform* t = world.registry.TryGet<C::Transform>(e);
    if (!t) return false;
    // The box is laid for the entity's own type around its position, and the point is compared in
    // fixed point. Only a distance of exactly 0 counts as inside; there is no margin as in
    // OwnBuildingAtPoint.
    const ECS::Buildings::Bounds b =
        ECS::Buildings::FootprintBounds(*world.data, t->position, ECS::UnitOf(world.registry, e));
    return b.DistanceFrom(C::Vector2D{Raw(px), Raw(py)}).raw == 0;
}

bool Shoots(const ECS::Simulation& world, ECS::Entity e) {
    if (!world.registry.Has<C::Combat>(e)) return false;
    // Both parts of the volley count, so a building whose primary part is 0 still shoots when it
    // has secondary missiles.
    const ECS::Missiles::Volley v = ECS::Missiles::VolleyOf(world.registry, e);
    return v.primary + v.secondary > 0;
}

// The string id telling why a shooter that cannot move does not reach the target; 0 when it does.
int32_t OutOfReach(const ECS::Simulation& world, ECS::Entity unit, ECS::Entity target) {
    const Core::Rules::UnitRules* rules = RulesOf(world, unit);
    if (!rules) return 0;
    // A unit that can move closes the distance itself, so range is judged only for buildings and
    // for units with speed 0.
    if (!world.registry.Has<C::Building>(unit) && rules->speed.raw > 0) return 0;
    const Core::Fixed32 gap = ECS::Combat::Gap(world.registry, unit, target);
    // Both limits are themselves in reach. With a range of 1 to 8, a gap of 8 gives 0, a gap just
    // above 8 gives 3068 and a gap of 0.5 gives 3067.
    if (gap.raw > rules->max_range.raw) return 3068;
    if (gap.raw < rules->min_range.raw) return 3067;
    return 0;
}

// Either Alt key stands in for the profile's setting while it is held. IntentKey carries both the
// modifiers and the setting, so a change of either makes FrameIntent decide again.
bool GarrisonKey() { return (SDL_GetModState() & kAlt) || Core::Profile::Current().one_click_garrison; }

// The acknowledgement of an order and the flash of its target.
void Answered(ECS::Simulation& world, ECS::Entity unit, uint8_t kind, ECS::Entity target) {
    ECS::Registry& registry = world.registry;
    // The voice and the flash are independent: a null or foreign unit stays silent but the target
    // still flashes, and an order without a target, such as a patrol, is only spoken.
    if (Valid(registry, unit) && Own(registry, unit))
        Audio::Voices::Acknowledge(registry, unit, static_cast<Audio::Voices::Order>(kind), target, Core::g_local);
    if (!Valid(registry, target)) return;
    ECS::Entity shown = target;
    // For a part of a larger entity the whole flashes. If the whole is no longer valid, the part
    // itself does.
    if (const C::PartOf* part = registry.TryGet<C::PartOf>(target); part && Valid(registry, part->whole))
        shown = part->whole;
    Rendering::EntityRenderer::Flash(registry, shown, true);
}

// What the point searches of the intent and the press ask of the rules, once per table set: the farm
// types by the remains they leave (dead unit, farm type; first type by id for each), and how far from a
// point an entity's position may lie for any search to take it (the widest card footprint's half plus
// the reach, or the farthest corner of a farm's box).
struct Reaches {
    std::shared_ptr<const Core::Rules::Tables> rules;  // held, so its address names these tables only
    const Core::ArtTables* art = nullptr;
    std::vector<std::pair<int32_t, int32_t>> by_remains;
    float widest = 1.25f;
};

// The farthest any search takes an entity that is neither a building nor a farm's remains.
constexpr float kUnitReach = 1.25f;

const Reaches& ReachesOf(const ECS::Data& data) {
    static Reaches cache;
    // One cache serves the process and is rebuilt in place when either table pointer differs. The
    // returned reference is therefore to the same object each time, and a call with other tables
    // changes what an earlier caller sees through it.
    if (cache.rules == data.rules && cache.art == data.art.get()) return cache;
    cache.rules = data.rules;
    cache.art = data.art.get();
    cache.by_remains.clear();
    cache.widest = 1.25f;
    const std::vector<Core::Rules::UnitRules>& units = data.rules->units;
    for (size_t id = 0; id < units.size(); ++id) {
        const Core::Rules::UnitRules& u = units[id];
        // The footprint half plus kReach, as the loosest building search goes no further than
        // that. This and the box below are taken for every id, present or not: too wide a value
        // only lets more candidates through, too narrow a one would lose hits.
        if (const Core::ArtTables::UnitInterface* card = data.art->GetUnitInterface(int32_t(id)); card && card->footprint > 0)
            cache.widest = std::max(cache.widest, float(card->footprint) * 0.5f + kReach);
        // The box is laid around the origin, so the absolute value of each side is its distance
        // from the position. A box from -1.5 to 1.5 gives 1.625 with the margin of an eighth.
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(data, C::Vector2D{}, int32_t(id));
        for (const Core::Fixed32 v : {box.minX, box.minY, box.maxX, box.maxY})
            cache.widest = std::max(cache.widest, float(std::abs(v.ToDouble())) + 0.125f);
        // From here on only farm types matter. This test must stay below the two widenings, which
        // have to see every type.
        if (!u.present || u.unit_class != 49 || u.dead_unit < 0) continue;
        // Ids rise through the loop, so the lowest farm type wins. If types 50 and 60 both left
        // dead unit 70, only the pair (70, 50) would be kept.
        const bool known = std::any_of(cache.by_remains.begin(), cache.by_remains.end(),
                                       [&](const auto& p) { return p.first == u.dead_unit; });
        if (!known) cache.by_remains.emplace_back(u.dead_unit, int32_t(id));
    }
    return cache;
}

// The packed position of e in the storage (its registry order), the storage's size when it has none.
template <class T>
uint32_t OrderIn(const ECS::Registry& registry, ECS::Entity e) {
    const ECS::Storage<T>* s = registry.FindStorage<T>();
    // With no storage at all, every entity gets the same order 0, and the comparisons of order
    // then decide nothing.
    if (!s) return 0;
    const uint32_t at = s->Set().PositionOf(e);
    return at == ECS::SparseSet::kNoPosition ? s->Size() : at;
}

std::vector<Near> NearPoint(const ECS::Simulation& world, float px, float py) {
    std::vector<Near> out;
    const ECS::Registry& registry = world.registry;
    const ECS::Storage<C::Transform>* s = registry.FindStorage<C::Transform>();
    // A point that is not finite finds nothing. Leaving here also keeps such a value away from the
    // distance arithmetic below.
    if (!s || !std::isfinite(px) || !std::isfinite(py)) return out;
    const Reaches& reaches = ReachesOf(*world.data);
    const std::span<const ECS::Entity> entities = s->Entities();
    const std::span<const C::Transform> values = s->Values();
    for (size_t i = 0; i < entities.size(); ++i) {
        const float x = static_cast<float>(values[i].position.x.ToDouble());
        const float y = static_cast<float>(values[i].position.y.ToDouble());
        // A coarse test that may take too many but must not take too few, since the callers see
        // nothing beyond this list. Each of them applies its own exact reach, visibility and
        // ownership tests afterwards.
        if (!InSquare(x, y, px, py, reaches.widest)) continue;
        const ECS::Entity e = entities[i];
        const bool building = registry.Has<C::Building>(e);
        // Beyond 1.25 tiles only a building's footprint or a farm's remains can reach the point.
        if (!building && !InSquare(x, y, px, py, kUnitReach)) {
            // Matched by unit type alone. Whether the remains are the player's own and whether
            // their farm's box holds the point is left to DeadFarmAt.
            const C::Identity* id = registry.TryGet<C::Identity>(e);
            if (!id || std::none_of(reaches.by_remains.begin(), reaches.by_remains.end(),
                                    [&](const auto& p) { return p.first == id->unit; }))
                continue;
        }
        // The list follows the Transform storage, not the Selectable one, which is why callers
        // break ties with OrderIn instead of taking the first hit. The distance is kept squared:
        // an offset of (0.6, 0.8) gives 1.0.
        out.push_back(Near{e, (x - px) * (x - px) + (y - py) * (y - py), building});
    }
    return out;
}

std::optional<DeadFarm> DeadFarmAt(const ECS::Simulation& world, const std::vector<Near>& near, float x, float y) {
    const ECS::Registry& registry = world.registry;
    const auto& farms = ReachesOf(*world.data).by_remains;
    if (farms.empty()) return std::nullopt;
    const C::Vector2D point{Raw(x), Raw(y)};
    // Remains are not selectable: of those under the point, the first of the identities.
    std::optional<DeadFarm> found;
    uint32_t found_order = 0;
    for (const Near& n : near) {
        const ECS::Entity e = n.entity;
        if (n.building || !Own(registry, e)) continue;
        const C::Identity* id = registry.TryGet<C::Identity>(e);
        if (!id) continue;
        const auto it = std::find_if(farms.begin(), farms.end(), [&](const auto& p) { return p.first == id->unit; });
        if (it == farms.end()) continue;
        const C::Transform& t = registry.Get<C::Transform>(e);
        // The box is that of the farm type to be sown, not of the remains' own type, so the area
        // that answers is the one the farm would cover.
        if (ECS::Buildings::FootprintBounds(*world.data, t.position, it->second).DistanceFrom(point).raw != 0) continue;
        const uint32_t order = OrderIn<C::Identity>(registry, e);
        // The list is not in Identity order, so the search goes through all of it and keeps the
        // lowest order instead of stopping at the first match.
        if (found && order >= found_order) continue;
        // Adding half of 2^32 before the shift rounds the 32.32 position to the nearest whole
        // number: 12.4 becomes 12 and 12.5 becomes 13.
        found = DeadFarm{it->second, static_cast<int32_t>((t.position.x.raw + (int64_t(1) << 31)) >> 32),
                         static_cast<int32_t>((t.position.y.raw + (int64_t(1) << 31)) >> 32)};
        found_order = order;
    }
    return found;
}

// The selection's roles, from every selected own entity.
struct Summary {
    // The flags are not exclusive; a mixed selection sets several. The hint rules use them as
    // quick gates before they go through the units in own. The difference between Active and
    // Working is the monk.
    bool fighter = false, villager = false, fixed = false, monk = false, ready_monk = false;
    bool Active() const { return fighter || villager || fixed || monk; }
    bool Working() const { return fighter || villager || fixed; }
    std::vector<ECS::Entity> own;
};

// The largest 32.32 value below 100: 0x63 is 99 and the fraction is all ones. Faith above it is
// therefore 100 or more, and a monk at 99.9 is not ready.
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
        // A building counts as a fighter only when it shoots. A unit counts when it has Combat or
        // is packed, but a monk never does, so a selection of monks alone reaches the conversion
        // hints.
        if (building ? Shoots(world, e)
                     : !monk && (registry.Has<C::Combat>(e) || ECS::Packing::Packed(registry, e)))
            s.fighter = true;
        // A worker with a negative own_unit is a villager, any other a fixed worker. Several rules
        // below give these two different hints for the same target.
        if (const C::Worker* w = registry.TryGet<C::Worker>(e)) (w->own_unit < 0 ? s.villager : s.fixed) = true;
    }
    return s;
}

// The entity the mouse is over for the hint: its art, else the nearest selectable close by (the first in
// registry order of equally near ones).
ECS::Entity HoverTarget(const ECS::Simulation& world, const ClickSpot& spot, const std::vector<Near>& near) {
    // Art under the pointer settles it, with no test of distance or order.
    if (spot.art != ECS::kNull) return spot.art;
    const ECS::Registry& registry = world.registry;
    const float gx = spot.gx, gy = spot.gy;
    ECS::Entity best = ECS::kNull;
    float best_d2 = 0;
    uint32_t best_order = 0;
    for (const Near& n : near) {
        const ECS::Entity e = n.entity;
        if (!registry.Has<C::Selectable>(e)) continue;
        float x = 0, y = 0;
        TileOf(registry, e, x, y);
        if (!InSquare(x, y, gx, gy, HalfFoot(world, e, kReach))) continue;
        // An entity that is picked by its art is passed over: had the pointer been on that art,
        // the spot would already name it. Without this it would also answer beside its art.
        if (!ECS::Vision::Shows(registry, Core::g_local, e) || Rendering::EntityRenderer::PickedByArt(registry, e)) continue;
        const uint32_t order = OrderIn<C::Selectable>(registry, e);
        if (best == ECS::kNull || n.d2 < best_d2 || (n.d2 == best_d2 && order < best_order)) {
            best = e;
            best_d2 = n.d2;
            best_order = order;
        }
    }
    return best;
}

bool AcceptsOne(const ECS::Registry& registry, ECS::Entity holder, const std::vector<ECS::Entity>& units) {
    // One unit that fits is enough, so a mixed group still gets the garrison hint. An empty
    // selection gives false.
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
    // The order decides: class 27 is asked before the building test, so a building of that class
    // gets 3903 and not 3902.
    const int32_t hint = cls == 27 ? 3903 : building ? 3902 : Ship(cls) ? 3904 : 3901;
    // Fighters and villagers come before conversion. A ready monk selected together with a
    // villager therefore shows the plain hint, never 3951 or 3952.
    if (s.fighter || s.villager) return hint;
    if (s.ready_monk && cls != 27 && cls != 39 && cls != 49 && cls != 59) {
        for (ECS::Entity m : s.own) {
            const C::Monk* monk = registry.TryGet<C::Monk>(m);
            // Each monk is asked with his own faith, because ready_monk only says that some monk
            // in the selection has enough of it.
            if (monk && monk->faith.raw > kFullFaith && ECS::Monks::CanConvert(registry, m, t)) return building ? 3952 : 3951;
        }
    }
    return -1;
}

int32_t FriendlyHint(const ECS::Simulation& world, const Summary& s, ECS::Entity t, bool own, const C::Health* health,
                     int32_t cls) {
    const ECS::Registry& registry = world.registry;
    // Boarding is asked before healing, and only for the player's own class 20. Allied ones fall
    // through to the test below, which excludes ships.
    if (own && cls == 20 && AcceptsOne(registry, t, s.own)) return 3906;
    // The healer must be another monk than the target, so a single hurt monk hovered while he
    // alone is selected gives no hint.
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
    // For villagers an unfinished building comes before all else, then one that holds a resource.
    // Without a villager, a building with a resource gives no hint, not even the one for
    // garrisoning.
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
        // Delivering goods is asked before delivering a relic, and both before repair, so a
        // villager with a load over a damaged drop site sees 3923.
        for (ECS::Entity u : s.own)
            if (ECS::DropSites::Takes(registry, u, t)) return 3923;
        for (ECS::Entity u : s.own)
            if (ECS::Relics::CanDeposit(registry, u, t)) return 3932;
        if (s.villager && Damaged(health)) return cls == 27 ? 3913 : 3905;
        return -1;
    };
    // The setting only swaps which group is asked first. If the building both takes a unit's load
    // and has room for it, the hint is 3923 with the setting off and 3934 with it on. The second
    // group is asked when the first has nothing.
    const int32_t first = one_click ? garrison() : work();
    if (first >= 0) return first;
    return one_click ? work() : garrison();
}

// What the hovered entity is to this selection, first rule that matches.
int32_t Describe(const ECS::Simulation& world, const Summary& s, ECS::Entity t) {
    const ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const C::Owner* owner_c = registry.TryGet<C::Owner>(t);
    // An entity without an Owner is treated as player 0, which the rules below read as unowned; it
    // is then neither own nor friendly.
    const uint8_t owner = owner_c ? owner_c->player : 0;
    const bool unowned = owner == 0;
    const bool own = !unowned && owner == local;
    const bool friendly = own || (!unowned && ECS::Diplomacy::StanceOf(registry, local, owner) == 0);
    const C::Resource* resource = registry.TryGet<C::Resource>(t);
    const bool building = registry.Has<C::Building>(t);
    const C::Health* health = registry.TryGet<C::Health>(t);
    const int32_t cls = ClassOf(world, t);

    // Set when a damaged own class 20 could take a selected unit in. The repair hint then gives
    // way, the corpse rule is skipped and the entity goes on to FriendlyHint, which answers 3906.
    bool boarding = false;
    if (s.villager && !building && Damaged(health) && (Ship(cls) || Siege(cls))) {
        if (!(cls == 20 && own && AcceptsOne(registry, t, s.own))) return 3933;
        boarding = true;
    }
    if (cls == 42) return s.monk ? 3922 : -1;
    if (!boarding) {
        const C::Corpse* corpse = registry.TryGet<C::Corpse>(t);
        // Remains count only while they still have a Resource. The class comes from the unit it
        // was in life. A selection with no role gets the descriptive hints 3829 and 3826, while
        // fighters and monks get none.
        if (corpse && corpse->sourceUnit >= 0 && resource) {
            const bool livestock = ClassOfUnit(world, owner, corpse->sourceUnit) == 58;
            if (s.villager) return livestock ? 3929 : 3910;
            if (!s.Active()) return livestock ? 3829 : 3826;
            return -1;
        }
    }
    if (unowned && !building && resource) {
        if (!health) {
            // Fixed workers answer to all three fish classes, villagers only to class 33. A fish
            // that suits neither goes on to the descriptive hint, which is given only when the
            // selection has no role.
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
        // Class 58 is handled before the general rules, because an own or unowned one is work for
        // a villager, while anyone else's is treated like other units, by stance.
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

int32_t HintAt(const ECS::Simulation& world, const ClickSpot& spot, const std::vector<Near>& near, int32_t fallback) {
    const Summary s = Summarise(world);
    if (s.villager || s.fixed) {
        // Asked before the hover search, since that search takes only selectable entities and
        // remains are not. A farm type that lays a crop is for villagers, the others for fixed
        // workers; when the role does not fit, the hover search still runs.
        if (const std::optional<DeadFarm> farm = DeadFarmAt(world, near, spot.gx, spot.gy)) {
            const Core::Rules::UnitRules* rules = world.data->Unit(farm->farm);
            const bool crop = rules && ECS::Buildings::LaysCrop(*world.data, *rules);
            if (crop && s.villager) return 3930;
            if (!crop && s.fixed) return 3931;
        }
    }
    const ECS::Entity t = HoverTarget(world, spot, near);
    if (t == ECS::kNull) return fallback;
    const int32_t hint = Describe(world, s, t);
    return hint < 0 ? fallback : hint;
}

} // namespace Intent

bool LeftClickOrders(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t frame_x, int32_t frame_y) {
    if (OwnSelected(world.registry).empty()) return false;
    // Reads the cursor that UpdateIntent or FrameIntent last wrote, so one of them must have run
    // for this pointer position. Any cursor but 0 means a right press has something special to do.
    if (Get().cursor != 0) return true;
    const float z = ZoomOf(renderer);
    // With the plain cursor the click orders only over empty ground; over an entity it returns
    // false. Frame pixels are divided by the zoom first: 300 at zoom 1.5 asks at 200.
    return Rendering::EntityRenderer::PickAt(world.registry, float(frame_x) / z, float(frame_y) / z) == ECS::kNull;
}

namespace Intent {

// The entity at a map point for the armed orders: a visible building whose footprint holds it, else the
// nearest visible selectable non-building within reach; each the first in registry order of its equals.
ECS::Entity EntityAtPoint(const ECS::Simulation& world, const std::vector<Near>& near, float x, float y) {
    const ECS::Registry& registry = world.registry;
    ECS::Entity building = ECS::kNull, best = ECS::kNull;
    uint32_t building_order = 0, best_order = 0;
    float best_d2 = 0;
    for (const Near& n : near) {
        const ECS::Entity e = n.entity;
        if (!registry.Has<C::Selectable>(e)) continue;
        const uint32_t order = OrderIn<C::Selectable>(registry, e);
        if (n.building) {
            // The cheap order comparison comes first, so visibility and footprint are worked out
            // only for a building that could replace the one found.
            if ((building == ECS::kNull || order < building_order) && ECS::Vision::Shows(registry, Core::g_local, e) &&
                InsideFootprint(world, e, x, y)) {
                building = e;
                building_order = order;
            }
            continue;
        }
        if (n.d2 > kReach2 || !ECS::Vision::Shows(registry, Core::g_local, e)) continue;
        if (best == ECS::kNull || n.d2 < best_d2 || (n.d2 == best_d2 && order < best_order)) {
            best = e;
            best_d2 = n.d2;
            best_order = order;
        }
    }
    // A building holding the point wins even when a unit stands nearer to it.
    return building != ECS::kNull ? building : best;
}

ECS::Entity EntityAtPoint(const ECS::Simulation& world, float x, float y) {
    return EntityAtPoint(world, NearPoint(world, x, y), x, y);
}

ECS::Entity OwnBuildingAtPoint(const ECS::Simulation& world, float x, float y) {
    const ECS::Registry& registry = world.registry;
    for (ECS::Entity e : InRegistryOrder(registry)) {
        float ex = 0, ey = 0;
        if (!registry.Has<C::Building>(e) || !Own(registry, e) || !TileOf(registry, e, ex, ey)) continue;
        const int32_t foot = Footprint(world, e);
        // Goes through the registry order, so the first hit is the answer and no tie needs
        // breaking. The box is a quarter tile wider than the footprint on each side: footprint 4
        // reaches 2.25 tiles from the position.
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
    // Orders not named here keep every selected non-building; their cases in GivePendingOrder
    // narrow the list further, by transport, monk or garrison rules. Registry order is kept, so
    // front() is the same unit for the same selection.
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
        // The target may itself be among the selected units, and a monk is not ordered to act on
        // himself.
        if (m == target || !registry.Has<C::Monk>(m)) continue;
        if (order == PendingOrder::Convert && !ECS::Monks::CanConvert(registry, m, target)) continue;
        monks.push_back(m);
    }
    return monks;
}

} // namespace Intent


void GivePendingOrder(ECS::Simulation& world, float tile_x, float tile_y) {
    Record& r = Get();
    const PendingOrder order = r.pending;
    // Disarmed before anything is checked, so a click that finds no target or no fitting unit
    // still uses the order up.
    r.pending = PendingOrder::None;
    if (!std::isfinite(tile_x) || !std::isfinite(tile_y)) return;
    ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const Core::Fixed32 x = Raw(tile_x), y = Raw(tile_y);
    if (order == PendingOrder::None) return;
    // The flare and the gather point must be handled before ArmedUnits: the first needs no
    // selection, and the second is for a building, which ArmedUnits leaves out.
    if (order == PendingOrder::Flare) {
        Push(Core::FlareCommand{x, y, local});
        return;
    }
    if (order == PendingOrder::GatherPoint) {
        const ECS::Entity building = Rendering::UIRenderer::SelectedBuilding(world);
        if (building == ECS::kNull) return;
        const ECS::Entity at = EntityAtPoint(world, tile_x, tile_y);
        // Only an entity with a Resource becomes the target. Over anything else the command
        // carries just the map point.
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
        // Each transport gets its own command, but only the first one acknowledges. The garrison
        // case below does the same.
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
            // A conversion is sent as an attack by the monk on the target; there is no separate
            // command for it here.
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
            // Only when no own building lies at the point are other entities tried. The first
            // selected worker decides what can be repaired, and the command then goes to all of
            // them.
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
            // Get without a test relies on InRegistryOrder listing the Selectable storage, so each
            // entity here has that component.
            if (registry.Get<C::Selectable>(e).priority <= 0) continue;
            const float d2 = (ex - tile_x) * (ex - tile_x) + (ey - tile_y) * (ey - tile_y);
            if (d2 > kReach2 || !ECS::Vision::Shows(registry, local, e)) continue;
            // Strictly nearer is needed to replace the target, so of equally near ones the first
            // in registry order stays.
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


namespace {

// What a right click at the mouse would do now; nothing off the world (the panels, an entry of the
// production overview).
Parts::RightClick Hovered(const ECS::Simulation& world, const Rendering::Renderer& renderer) {
    const Record& r = Get();
    // An empty answer has cursor 0 and hint -1: off the world the cursor goes back to the plain
    // one, while the hint is left to whoever set it.
    if (r.mouse_x < 0 || r.mouse_y < 0 || !r.mouse_inside) return {};
    if (Rendering::UIRenderer::OverInterface(r.frame_w, r.frame_h, r.mouse_x, r.mouse_y)) return {};
    Rendering::UIRenderer::QueueEntry entry{};
    // The entries of the production overview are asked separately from OverInterface; an index of
    // 0 or more means the pointer is on one.
    if (Rendering::UIRenderer::QueueEntryAt(world, r.frame_w, r.frame_h, r.mouse_x, r.mouse_y, entry) >= 0) return {};
    return Parts::DecideRightClick(world, Parts::SpotAt(world, renderer, r.mouse_x, r.mouse_y),
                                   static_cast<uint16_t>(SDL_GetModState()));
}

} // namespace

void UpdateIntent(ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    // Decides afresh and leaves the answer kept for FrameIntent untouched, so the two do not share
    // a result.
    const Parts::RightClick d = Hovered(world, renderer);
    r.cursor = d.cursor;
    if (d.hint >= 0) Rendering::HudState().hint = d.hint;
}

namespace {

// Everything the intent reads that a frame may change: the pointer and keys, the view, the world's step
// and the input taken since (the selection, an armed order and placement change only by input or steps).
struct IntentKey {
    // Whatever DecideRightClick comes to depend on must either be a field here or change together
    // with tick or events. Otherwise FrameIntent would go on showing an old answer.
    const ECS::Simulation* world = nullptr;
    uint64_t tick = 0, events = 0;
    int32_t mouse_x = 0, mouse_y = 0, frame_w = 0, frame_h = 0, place_unit = 0;
    float camera_x = 0, camera_y = 0, zoom = 0;
    uint16_t mods = 0;
    uint8_t inside = 0, local = 0, placing = 0, formation = 0, one_click = 0;
    PendingOrder pending = PendingOrder::None;
    // The default comparison takes in every field, so a new one needs only to be declared here and
    // filled in FrameIntent.
    bool operator==(const IntentKey&) const = default;
};

struct IntentShown {
    // False until the first decision, so the first frame decides even if its key happens to equal
    // the default one.
    bool valid = false;
    IntentKey key;
    uint8_t cursor = 0;
    int32_t hint = -1;
};

IntentShown& Shown() {
    static IntentShown shown;
    return shown;
}

uint64_t& EventsTaken() {
    static uint64_t events = 0;
    return events;
}

} // namespace

// A running count instead of a flag: nobody has to clear it, and several inputs between two frames
// still cost one decision.
void IntentInputTaken() { ++EventsTaken(); }

void FrameIntent(ECS::Simulation& world, Rendering::Renderer& renderer) {
    Record& r = Get();
    IntentKey key;
    key.world = &world;
    key.tick = world.tick;
    key.events = EventsTaken();
    key.mouse_x = r.mouse_x;
    key.mouse_y = r.mouse_y;
    key.frame_w = r.frame_w;
    key.frame_h = r.frame_h;
    key.place_unit = r.place_unit;
    key.camera_x = renderer.camera_x;
    key.camera_y = renderer.camera_y;
    key.zoom = renderer.zoom;
    key.mods = static_cast<uint16_t>(SDL_GetModState());
    key.inside = r.mouse_inside;
    key.local = Core::g_local;
    key.placing = r.placing;
    key.formation = Rendering::HudState().formation;
    key.one_click = Core::Profile::Current().one_click_garrison;
    key.pending = r.pending;
    IntentShown& shown = Shown();
    // The key is filled completely before this comparison and stored together with the answer, so
    // a later frame compares with the state the answer was made from.
    if (!shown.valid || !(shown.key == key)) {
        const Parts::RightClick d = Hovered(world, renderer);
        shown = IntentShown{true, key, d.cursor, d.hint};
    }
    // Written also when the answer is a kept one, so a cursor or hint changed elsewhere since the
    // last frame is set again.
    r.cursor = shown.cursor;
    if (shown.hint >= 0) Rendering::HudState().hint = shown.hint;
}

} // namespace Core::InputManager
