/*
 * Counts the projectiles of a shot, launches them as entities and carries each to its point of
 * impact. A launch settles the accuracy roll, the aim point and a copy of the attacks once, and
 * the flight then reads them from the Projectile component without following a moving target. Each
 * step moves what is still in the air and turns arrivals into lists of hits, trees and pictures.
 * Those lists are worked off after the walk, so that no entity is destroyed or hurt while the view
 * is being iterated.
 */
#include "sim/combat/Missiles.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/FixedMath.h"
#include "core/Random.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Reach.h"
#include "sim/art/Animation.h"
#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <algorithm>
#include <vector>

namespace ECS::Missiles {

using Components::Vector2D;
using Core::Fixed32;

namespace {

constexpr Fixed32 kNear = Fixed32::FromInt(5);           // victims are looked for this far on each axis
constexpr Fixed32 kLeastSpeed = Fixed32::FromInt(5);     // tiles per second when the rules give none
constexpr uint32_t kPlaceholderColour = 0xff3a2a10u;
constexpr uint8_t kWood = 1;

struct Hit {
    Entity victim = kNull;
    Fixed32 damage;
    Entity shooter = kNull;
    uint8_t owner = 0;
};

struct Picture {
    int32_t graphic = -1;
    Vector2D at;
};

Fixed32 Abs(Fixed32 v) { return v.raw < 0 ? -v : v; }

// A box test per axis, used to discard distant entities before the dearer checks. Its corners lie
// about 1.41 times d away, so Within still has to decide.
bool Near(Vector2D a, Vector2D b, Fixed32 d) { return Abs(a.x - b.x) <= d && Abs(a.y - b.y) <= d; }

// Creates a default generator on first use. Monks::Update draws from the same context object, so
// adding, dropping or reordering a draw here shifts the rolls there too.
Core::Random& RandomOf(Registry& registry) {
    if (Core::Random* random = registry.Ctx().Find<Core::Random>()) return *random;
    return registry.Ctx().Emplace<Core::Random>();
}

// Whether the entity lies within the radius of the point of impact: a building by its footprint box,
// anything else by its position and body size.
bool Within(const Registry& registry, Entity e, Vector2D aim, Fixed32 radius) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!t) return false;
    if (registry.Has<Components::Building>(e)) {
        if (const Components::Identity* identity = registry.TryGet<Components::Identity>(e))
            return Buildings::FootprintBounds(ECS::Data::Of(registry), t->position, identity->unit).DistanceFrom(aim) <= radius;
    }
    const Core::Rules::UnitRules* rules = Combat::DefendingRules(registry, e);
    return Distance(t->position, aim) <= radius + (rules ? rules->size_x : Fixed32{});
}

struct Victim {
    Entity entity = kNull;
    bool stray = false;
};

// Appends to both lists and clears neither: the caller empties victims before each projectile,
// while wood gathers the trees of the whole step.
void Victims(const Registry& registry, const Components::Projectile& p, Entity self, std::vector<Victim>& victims,
             std::vector<Entity>& wood) {
    if (p.blastWidth.raw > 0 && p.blastLevel <= 2) {
        registry.View<const Components::Transform, const Components::Health>().Each(
            [&](Entity e, const Components::Transform& t, const Components::Health&) {
                // The shooter is spared by its own blast, but no stance is checked, so friends in
                // the radius are struck. The box is widened by kNear because Within adds the body
                // size to the radius.
                if (e == p.shooter || !Near(t.position, p.aim, p.blastWidth + kNear)) return;
                if (Combat::Alive(registry, e) && Within(registry, e, p.aim, p.blastWidth)) victims.push_back({e, false});
            });
        if (p.blastLevel <= 1) {
            registry.View<const Components::Transform, const Components::Resource>().Each(
                [&](Entity e, const Components::Transform& t, const Components::Resource& r) {
                    if (r.kind == kWood && Distance(t.position, p.aim) <= p.blastWidth) wood.push_back(e);
                });
        }
        return;
    }
    // The aim was fixed at launch, so a target that walked off can be missed. With a body size of
    // 0.2 it is hit up to 0.25 + 0.2 = 0.45 tiles away.
    if (Combat::Alive(registry, p.target) && Within(registry, p.target, p.aim, kHitSlack)) {
        victims.push_back({p.target, false});
        return;
    }
    Entity stray = kNull;
    registry.View<const Components::Transform, const Components::Health, const Components::Owner>().Each(
        [&](Entity e, const Components::Transform& t, const Components::Health&, const Components::Owner& o) {
            // The first match in view order is taken, not the nearest.
            if (stray != kNull || e == self || !Near(t.position, p.aim, kNear) || !Combat::Alive(registry, e)) return;
            if (Diplomacy::StanceOf(registry, p.owner, o.player) == 0 || registry.Has<Components::Building>(e)) return;
            if (Within(registry, e, p.aim, Fixed32{})) stray = e;
        });
    if (stray != kNull) victims.push_back({stray, true});
}

} // namespace

Volley VolleyOf(const Registry& registry, Entity e) {
    const Core::Rules::UnitRules* rules = Combat::FightingRules(registry, e);
    if (!rules || rules->attack_count <= 0) return {};
    Volley volley;
    volley.primary = rules->projectile >= 0 ? 1 : 0;
    if (!registry.Has<Components::Building>(e) || (rules->projectile < 0 && rules->secondary_projectile < 0) ||
        rules->max_missiles <= 0)
        return volley;
    // Counts the garrison in multiples of the building's own firepower. With 4 for the building
    // and three units of 2 each, share is 1.5; one missile from the rules makes 2.5, the whole
    // part is 2, and one secondary is left.
    Fixed32 share{};
    if (const Components::Garrison* garrison = registry.TryGet<Components::Garrison>(e); garrison && !garrison->inside.empty()) {
        const Fixed32 own = Garrisons::Firepower(registry, e);
        if (own.raw > 0) {
            for (Entity unit : garrison->inside) {
                if (!registry.Valid(unit)) continue;
                const Core::Rules::UnitRules* inside = Combat::DefendingRules(registry, unit);
                if (!inside) continue;
                const int32_t c = inside->unit_class;
                if (c == 0 || c == 4 || c == 36 || c == 44) share += Garrisons::Firepower(registry, unit) / own;
            }
        }
    }
    const int64_t n = (share + rules->missiles).Whole();
    // One missile is taken off because it stands for the primary; the floor of 0 covers rules with
    // fewer than one missile.
    volley.secondary = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(n, rules->max_missiles) - 1, 0));
    return volley;
}

// Sends one projectile from w towards k, with attack values from rules and flight values from
// projectile. The accuracy number is drawn before the Transforms are checked, so a call that
// launches nothing still advances the generator.
void LooseOne(Registry& registry, Entity w, Entity k, const Core::Rules::UnitRules& rules, int32_t unit,
              const Core::Rules::UnitRules& projectile) {
    Core::Random& random = RandomOf(registry);
    const uint32_t roll = random.NextInt(100);
    const bool hit = static_cast<int64_t>(roll) < rules.accuracy;
    const Components::Transform* from = registry.TryGet<Components::Transform>(w);
    const Components::Transform* at = registry.TryGet<Components::Transform>(k);
    if (!from || !at) return;
    const Vector2D start = from->position;
    Vector2D aim = at->position;
    if (!hit) {
        // A miss lands up to distance times dispersion from the target, in one of 16 directions.
        // At distance 8, dispersion 0.5 and m = 50, s is 2; j = 2 then shifts each axis by 2 x 724
        // / 1024, about 1.41 tiles.
        const uint32_t j = random.NextInt(16);
        const Fixed32 d = Distance(aim, start);
        const uint32_t m = random.NextInt(101);
        const Fixed32 s = d * rules.dispersion * Fixed32::FromInt(m) / Fixed32::FromInt(100);
        aim.x += Fixed32::FromRaw((s * Fixed32::FromInt(kCos[j])).raw >> 10);
        aim.y += Fixed32::FromRaw((s * Fixed32::FromInt(kSin[j])).raw >> 10);
    }
    const uint8_t owner = OwnerOf(registry, w);
    Components::Projectile p;
    p.shooter = w;
    p.target = k;
    p.owner = owner;
    p.projectileUnit = unit;
    p.from = start;
    p.aim = aim;
    p.length = Distance(aim, start);
    // A speed of 0 would leave the projectile hanging in the air, since it lands by distance
    // travelled.
    p.speed = projectile.speed.raw > 0 ? projectile.speed : kLeastSpeed;
    p.arc = std::max(Abs(projectile.missile_arc), kLeastArc);
    p.rolledHit = hit ? 1 : 0;
    // Copied so that the hit can still be worked out when the shooter dies before the impact.
    p.attacks = rules.attacks;
    p.attackCount = rules.attack_count;
    p.blastWidth = rules.blast_width;
    p.blastLevel = rules.blast_level;

    Components::Sprite sprite;
    const Core::ArtTables::UnitGraphic g =
        (*ECS::Data::Of(registry).art).GetUnitGraphicById(Players::ArtOf(registry, owner, unit), "idle_graphic0");
    if (g.id >= 0) {
        sprite.art = g.slp;
        sprite.frameCount = std::max(g.frame_count, 1);
        sprite.angleCount = std::max(g.angle_count, 1);
    } else {
        sprite.colour = kPlaceholderColour;
        sprite.placeholderWidth = 6;
        sprite.placeholderHeight = 2;
    }
    if (p.length.raw > 0)
        sprite.facing = static_cast<uint8_t>(Core::FixedMath::WorldVectorToHeading(aim.x - start.x, aim.y - start.y));

    const Entity e = registry.Create();
    if (e == kNull) return;
    registry.Emplace<Components::Transform>(e, Components::Transform{start, start});
    registry.Emplace<Components::Sprite>(e, sprite);
    registry.Emplace<Components::Projectile>(e, p);
}

void Update(Registry& registry, Physics::Grid& grid, int /*ms: always the step length*/) {
    std::vector<Hit> hits;
    std::vector<Picture> pictures;
    std::vector<Entity> wood, landed;
    std::vector<Victim> victims;
    registry.View<Components::Projectile, Components::Transform, Components::Sprite>().Each(
        [&](Entity e, Components::Projectile& p, Components::Transform& t, Components::Sprite& sprite) {
            // One step is 16 ms: at 5 tiles per second it covers 0.08 tiles. The 128-bit product
            // keeps the multiplication from overflowing.
            p.travelled += Fixed32::FromRaw(static_cast<int64_t>(static_cast<__int128>(p.speed.raw) * 16 / 1000));
            if (p.travelled < p.length && p.length.raw != 0) {
                const Fixed32 f = p.travelled / p.length;
                t.position = {p.from.x + (p.aim.x - p.from.x) * f, p.from.y + (p.aim.y - p.from.y) * f};
                // The factor f x (1 - f) is zero at both ends and 0.25 halfway, which cancels the
                // 4. A length of 10 with an arc of 0.1 therefore peaks at a lift of 48.
                const Fixed32 peak = Fixed32::FromInt(4) * p.length * p.arc;
                sprite.lift = static_cast<int32_t>((Fixed32::FromInt(48) * peak * f * (Fixed32::FromInt(1) - f)).Whole());
                return;
            }
            t.position = p.aim;
            victims.clear();
            Victims(registry, p, e, victims, wood);
            const bool shooterAlive = Combat::Alive(registry, p.shooter);
            // A living shooter strikes with its present rules, so a change during the flight
            // counts; otherwise the copy from launch is used.
            const Core::Rules::UnitRules* shooterRules = shooterAlive ? Combat::FightingRules(registry, p.shooter) : nullptr;
            const Core::Rules::ClassAmount* attacks = shooterRules ? shooterRules->attacks.data() : p.attacks.data();
            const int32_t count = shooterRules ? shooterRules->attack_count : p.attackCount;
            for (const Victim& v : victims) {
                const Core::Rules::UnitRules* defender = Combat::DefendingRules(registry, v.entity);
                if (!defender) continue;
                Fixed32 x = Fixed32::FromInt(Combat::Damage(attacks, count, *defender));
                if (shooterAlive) {
                    // Height needs a living shooter to compare with: 8 damage becomes 10 from
                    // above and 6 from below.
                    const int32_t high = Combat::LevelOf(registry, grid, p.shooter), low = Combat::LevelOf(registry, grid, v.entity);
                    if (high > low) x = Fixed32::FromRaw((x * Fixed32::FromInt(5)).raw / 4);
                    else if (high < low) x = Fixed32::FromRaw((x * Fixed32::FromInt(3)).raw / 4);
                }
                // The floor of 1 comes before the halving, so a stray hit can do as little as 0.5.
                x = std::max(x, Fixed32::FromInt(1));
                if (v.stray) x = Fixed32::FromRaw(x.raw / 2);
                hits.push_back({v.entity, x, p.shooter, p.owner});
            }
            if (const Core::Rules::UnitRules* own = Players::UnitOf(registry, p.owner, p.projectileUnit);
                own && own->dying_graphic >= 0)
                pictures.push_back({own->dying_graphic, p.aim});
            landed.push_back(e);
        });
    for (Entity e : landed) registry.Destroy(e);
    for (const Picture& picture : pictures) Mortality::PlayOnce(registry, picture.graphic, picture.at);
    // Blasts that overlap can list the same tree twice, hence the check before each one is felled.
    for (Entity tree : wood)
        if (registry.Valid(tree)) Resources::Exhaust(registry, grid, tree);
    for (const Hit& hit : hits) Combat::Hurt(registry, grid, hit.victim, hit.damage, hit.shooter, hit.owner);
}

} // namespace ECS::Missiles
