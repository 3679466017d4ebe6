/*
 * Carries out a hit and what follows from it. Hurt takes the points off and posts the notice; a
 * survivor goes through AnswerBody and then PreyRuns, while a death is booked by BookKill before
 * the victim is killed. Answer and Warn reach the same AnswerBody without a hit: it calls friends
 * first, then lets the victim fight, flee or carry on. Flee and Warn draw from the one generator
 * in the registry context, so the order and number of their draws affect every later draw.
 */
#include "sim/combat/Combat.h"

#include "core/FixedMath.h"
#include "core/Random.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Timeline.h"
#include "sim/BuildingComponents.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Reach.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/UnitService.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <span>
#include <array>

namespace ECS::Combat {

namespace {

using Components::Vector2D;
using Core::Fixed32;

// Buildings with these unit ids leave no trace in either player's record when they fall.
constexpr std::array<int32_t, 3> kWalls{72, 117, 155};
// Buildings with these unit ids are booked in the same slots as units; other buildings have slots
// of their own.
constexpr std::array<int32_t, 6> kSiegeBuildings{42, 331, 682, 730, 683, 729};

bool Among(const auto& list, int32_t unit) { return std::find(list.begin(), list.end(), unit) != list.end(); }

// The kill of a's unit u, owned by o (1..8), by player d: counts and values for both records.
void BookKill(Registry& registry, Entity a, int32_t u, uint8_t o, int32_t d) {
    const bool building = registry.Has<Components::Building>(a);
    if (building && Among(kWalls, u)) return;
    const int32_t f = Score::Value(registry, o, u);
    const Core::Fixed32 one = Core::Fixed32::FromInt(1), value = Core::Fixed32::FromInt(f);
    // Picks the slots. When player 1 kills a unit of player 3 worth 50, the killer's score 20 and
    // resource 71 (68 + 3) rise by 1, its score 170 and resource 112 (109 + 3) by 50. For a
    // building outside the list the slots are 43, 120, 170 and 128, and 172 gets the value too.
    const bool counted = !building || Among(kSiegeBuildings, u);
    Players::Player* victim = Players::Find(registry, o);
    // With no killer among players 0 to 8, only the victim's side is booked.
    Players::Player* killer = d >= 0 && d <= 8 ? Players::Find(registry, static_cast<uint8_t>(d)) : nullptr;
    if (killer) {
        // Reached only for buildings outside kSiegeBuildings; the note also needs the score table,
        // which supplies the game time.
        if (!counted && (u == 82 || u == 276)) {
            if (const Score::Table* table = registry.Ctx().Find<Score::Table>())
                Timeline::Note(registry, static_cast<uint8_t>(d), u == 82 ? Timeline::Kind{7} : Timeline::Kind{5},
                               table->gameMs, o, Core::Fixed32{}, 0);
        }
        Score::Add(*killer, counted ? 20 : 43, 1);
        Players::AddResource(*killer, (counted ? 68 : 117) + o, one);
        Score::Add(*killer, 170, f);
        if (building) Score::Add(*killer, 172, f);
        Players::AddResource(*killer, (counted ? 109 : 125) + o, value);
    }
    if (victim) {
        Score::Add(*victim, counted ? 154 : 155, 1);
        // The victim's slots per killer start at player 1, so a death by nature or by nobody adds
        // only to its totals.
        if (d >= 1 && d <= 8) Players::AddResource(*victim, (counted ? 135 : 143) + d, one);
        Score::Add(*victim, 152, f);
        if (building) Score::Add(*victim, 153, f);
    }
}

constexpr Fixed32 kHelpReach = Fixed32::FromInt(3);
constexpr Fixed32 kAggressiveHelpMost = Fixed32::FromInt(12);
// Bound on each axis between the positions of friend and victim. A friend beyond it does not help,
// however far it sees.
constexpr Fixed32 kHelpNear = Fixed32::FromInt(21);
constexpr int32_t kNoHelpClasses[] = {1, 2, 3, 18, 19, 20, 21, 27, 39};

Fixed32 Abs(Fixed32 v) { return v.raw < 0 ? -v : v; }

Core::Random& RandomOf(Registry& registry) {
    // A world without a generator gets a default one at the first draw, and later draws go on from
    // it.
    if (Core::Random* random = registry.Ctx().Find<Core::Random>()) return *random;
    return registry.Ctx().Emplace<Core::Random>();
}

// A worker whose own_unit is anything else answers as a fighter does.
bool Villager(const Registry& registry, Entity e) {
    const Components::Worker* worker = registry.TryGet<Components::Worker>(e);
    return worker && worker->own_unit == -1;
}

void Notice(Registry& registry, Entity victim, Entity attacker) {
    Events::Event notice;
    notice.kind = Events::Kind::Attacked;
    notice.entity = victim;
    notice.other = attacker;
    notice.player = OwnerOf(registry, victim);
    notice.value = -1;
    notice.position = PositionOf(registry, victim);
    Events::Emit(registry, notice);
}

// The walk the unit takes to the point (a reachable goal near it); replaces any walk, also with a route
// that has no waypoints.
void WalkAway(Registry& registry, const Physics::Grid& grid, Entity a, Vector2D point) {
    const Vector2D goal = Navigation::Toward(registry, grid, a, point);
    registry.EmplaceOrReplace<Components::Path>(a, Navigation::Route(registry, grid, a, PositionOf(registry, a), goal,
                                                                     kNull, Fixed32{}));
}

// A villager running from its attacker: twice its speed away, off impassable tiles by a few random
// jumps.
void Flee(Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    const Core::Rules::UnitRules* rules = FightingRules(registry, a);
    // A unit that cannot move stays where it is, and no random number is drawn for it.
    if (!rules || rules->speed.raw <= 0) return;
    const Vector2D here = PositionOf(registry, a), from = PositionOf(registry, b);
    Vector2D v{here.x - from.x, here.y - from.y};
    Fixed32 d = Distance(here, from);
    Core::Random& random = RandomOf(registry);
    // Too close together to give a direction, so one is drawn, each part from -1 to 1 in steps of
    // 0.01. Draws of 150 and 100 give (0.5, 0). The floor under d keeps the division below from
    // meeting zero when both parts come out 0.
    if (d < Core::FromThousandths(10)) {
        const Fixed32 hundred = Fixed32::FromInt(100);
        v.x = Fixed32::FromInt(static_cast<int64_t>(random.NextInt(201)) - 100) / hundred;
        v.y = Fixed32::FromInt(static_cast<int64_t>(random.NextInt(201)) - 100) / hundred;
        d = std::max(Distance(v, Vector2D{}), Core::FromThousandths(10));
    }
    const Fixed32 run = rules->speed + rules->speed;
    const Fixed32 xMost = Fixed32::FromInt(std::max(grid.width - 1, 0)), yMost = Fixed32::FromInt(std::max(grid.height - 1, 0));
    auto clamp = [&](Vector2D p) {
        return Vector2D{std::clamp(p.x, Fixed32{}, xMost), std::clamp(p.y, Fixed32{}, yMost)};
    };
    // Dividing by d makes the run's length independent of the distance. With speed 1, a villager
    // at (10, 10) hit from (8, 10) has v = (2, 0), d = 2 and run = 2, and heads for (12, 10).
    Vector2D p = clamp({here.x + v.x * run / d, here.y + v.y * run / d});
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, a));
    // Each jump moves the point up to 3 tiles on either axis, and numbers are drawn only while the
    // tile is impassable. The point left by the fifth jump is not tested; WalkAway still turns it
    // into a goal the unit can reach.
    for (int move = 0; move < 5; ++move) {
        if (grid.Passable(layer, Components::TileOf(p.x), Components::TileOf(p.y))) break;
        const int64_t jx = static_cast<int64_t>(random.NextInt(7)) - 3;
        const int64_t jy = static_cast<int64_t>(random.NextInt(7)) - 3;
        p = clamp({p.x + Fixed32::FromInt(jx), p.y + Fixed32::FromInt(jy)});
    }
    WalkAway(registry, grid, a, p);
}

// Whether idle friend j of victim a comes to help against b (class: b's defending class, q: b's owner).
bool Helps(const Registry& registry, const Physics::Grid& grid, Entity j, const Components::Combat& c,
           const Components::Transform& t, Entity a, Entity b, Vector2D at, int32_t attackerClass, uint8_t q) {
    if (Abs(t.position.x - at.x) > kHelpNear || Abs(t.position.y - at.y) > kHelpNear) return false;
    // Every test is a plain question and all must pass: the fighter's own state, in hand, goes first,
    // since in a battle most of those near are busy already.
    if (c.state != 0 || c.stance == static_cast<uint8_t>(Components::Stance::Passive)) return false;
    if (j == a || j == b || !Alive(registry, j) || registry.Has<Components::Building>(j)) return false;
    // Asked both ways, since one side may hold the other for a friend without being held for one.
    if (!Friendly(registry, a, j) || !Friendly(registry, j, a)) return false;
    if (const Components::Path* path = registry.TryGet<Components::Path>(j); path && path->destinationSet) return false;
    const Components::Worker* worker = registry.TryGet<Components::Worker>(j);
    if (worker && worker->state != 0) return false;
    const Core::Rules::UnitRules* rules = DefendingRules(registry, j);
    if (!rules) return false;
    for (int32_t k : kNoHelpClasses)
        if (rules->unit_class == k) return false;
    // Villagers help only against nature's creatures, and not against classes 1 and 42.
    if (worker && worker->own_unit == -1) {
        if (q != 0 || attackerClass == 1 || attackerClass == 42) return false;
    } else if (q != 0) {
        // The class is checked to lie in 0 to 63 first, because a shift outside the width of the
        // mask is undefined. Class 12 passes when bit 12 of Sought is set.
        if (attackerClass < 0 || attackerClass > 63 || !(Search::Sought(registry, j) >> attackerClass & 1u)) return false;
    } else if (attackerClass != 9 && attackerClass != 10) {
        return false;
    }
    // An aggressive friend comes from as far as it sees, within 3 to 12: sight 8 gives 8, sight 2
    // gives 3 and sight 15 gives 12. Other stances keep 3. The gap is measured to the victim, not
    // to the attacker.
    Fixed32 reach = kHelpReach;
    if (c.stance == static_cast<uint8_t>(Components::Stance::Aggressive))
        reach = std::clamp(rules->los, kHelpReach, kAggressiveHelpMost);
    if (Gap(registry, j, a) > reach) return false;
    const Core::Rules::UnitRules* fighting = FightingRules(registry, j);
    return fighting && CanReach(registry, grid, j, b, *fighting);
}

void CallForHelp(Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    Components::Combat* c = registry.TryGet<Components::Combat>(a);
    // One attacker's repeated hits raise a single call. Only the last one is remembered, so two
    // attackers hitting in turn each raise a new call, unless the victim is already set on them.
    if (!c || b == c->lastAnswered || b == c->target) return;
    const Core::Rules::UnitRules* attacker = DefendingRules(registry, b);
    if (!attacker) return;
    c->lastAnswered = b;
    const uint8_t q = OwnerOf(registry, b);
    const int32_t attackerClass = attacker->unit_class;
    const Vector2D at = PositionOf(registry, a);
    std::vector<Entity> helpers;
    const auto view = registry.View<const Components::Combat, const Components::Transform, const Components::Owner>();
    const Storage<Components::Combat>* fighters = registry.FindStorage<Components::Combat>();
    const Storage<Components::Transform>* places = registry.FindStorage<Components::Transform>();
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    // The direct walk stands in for the view only when the Combat storage drives it; index i then
    // names the same fighter in ids and fights. A test added to one branch must hold in the other
    // as well.
    if (fighters && places && owners && view.Driver() == &fighters->Set()) {
        // The view's walk, a busy fighter (most of them in a battle) passed over before its other
        // components are looked up: Helps would turn it away.
        const std::span<const Entity> ids = fighters->Entities();
        const std::span<const Components::Combat> fights = fighters->Values();
        for (size_t i = ids.size(); i > 0;) {
            --i;
            const Components::Combat& cj = fights[i];
            if (cj.state != 0 || cj.stance == static_cast<uint8_t>(Components::Stance::Passive)) continue;
            const Components::Transform* tj = places->TryGet(ids[i]);
            if (tj && owners->Contains(ids[i]) && Helps(registry, grid, ids[i], cj, *tj, a, b, at, attackerClass, q))
                helpers.push_back(ids[i]);
        }
    } else {
        view.Each([&](Entity j, const Components::Combat& cj, const Components::Transform& tj, const Components::Owner&) {
            if (Helps(registry, grid, j, cj, tj, a, b, at, attackerClass, q)) helpers.push_back(j);
        });
    }
    // Helpers are engaged only after the walk, so nothing Engage changes can disturb the storage
    // being walked or the tests of later candidates.
    for (Entity j : helpers) Engage(registry, j, b, false);
}

void VillagerAnswers(Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    const Components::Worker* worker = registry.TryGet<Components::Worker>(a);
    const Components::Combat* c = registry.TryGet<Components::Combat>(a);
    // A worker in state 5 does not answer for itself, though its friends have been called by now.
    if (!worker || !c || worker->state == 5) return;
    const Components::Path* path = registry.TryGet<Components::Path>(a);
    const bool walking = path && path->destinationSet;
    const bool going = worker->state == 1 || registry.Has<Components::Boarding>(a);
    const Components::Owner* bOwner = registry.TryGet<Components::Owner>(b);
    // An attacker without an Owner is treated like one of nature's.
    const bool byPlayer = bOwner && bOwner->player != 0;
    enum class Reaction { None, Fight, Flee } reaction = Reaction::None;
    // A villager in a live fight keeps to it unless the target is its quarry. A hunter flees from
    // a player's unit, and turns on a creature of nature unless its quarry is of class 10. With no
    // live fight it flees from players and fights nature. A villager already walking does not
    // flee.
    if (c->state != 0 && Alive(registry, c->target)) {
        if (c->target != worker->hunted) {
            reaction = Reaction::None;
        } else if (byPlayer) {
            reaction = walking ? Reaction::None : Reaction::Flee;
        } else {
            const Core::Rules::UnitRules* hunted = DefendingRules(registry, worker->hunted);
            reaction = hunted && hunted->unit_class == 10 ? Reaction::None : Reaction::Fight;
        }
    } else {
        reaction = byPlayer ? (walking ? Reaction::None : Reaction::Flee) : Reaction::Fight;
    }
    if (reaction == Reaction::Fight) {
        // A villager on its way in worker state 1, or on its way to board, is not turned aside to
        // fight.
        if (walking && going) return;
        // The old work is interrupted before the new fight is set, so that the interruption cannot
        // undo it; the flight below keeps the same order.
        Orders::Interrupt(registry, a);
        Engage(registry, a, b, false);
    } else if (reaction == Reaction::Flee) {
        Orders::Interrupt(registry, a);
        Flee(registry, grid, a, b);
    }
}

void FighterAnswers(Registry& registry, Entity a, Entity b) {
    const Components::Combat* c = registry.TryGet<Components::Combat>(a);
    if (!c) return;
    if (c->state != 0) {
        // Already at the one hurting it (a tower it batters): taken again, its swing began anew at
        // each arrow, and a tower shooting as often as the ram strikes stood unharmed for minutes.
        if (b == c->target) return;
        // Only a fighter busy with a building turns to its attacker; one set on anything else
        // stays with it.
        if (!registry.Has<Components::Building>(c->target)) return;
        // An ordered attack on a building is given up only by a computer player's unit. Without a
        // setup, or with an owner above 8, the order stands.
        if (c->ordered) {
            const uint8_t owner = OwnerOf(registry, a);
            const Core::GameSetup* setup = SetupIn(registry);
            if (!setup || owner > 8 || setup->players[owner].computer == 0) return;
        }
    }
    const Components::Worker* worker = registry.TryGet<Components::Worker>(a);
    const bool busy = (worker && worker->state != 0) || registry.Has<Components::Boarding>(a);
    // Sent is false for a computer seat's units, so those answer even in the middle of a walk.
    if (busy || Sent(registry, a) || c->stance == static_cast<uint8_t>(Components::Stance::Passive) ||
        registry.Has<Components::Building>(a))
        return;
    Engage(registry, a, b, false);
}

void AnswerBody(Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    // Help must be called first: once the victim has been set on b, CallForHelp would see b as its
    // target and return without calling anyone.
    CallForHelp(registry, grid, a, b);
    if (Villager(registry, a)) VillagerAnswers(registry, grid, a, b);
    else FighterAnswers(registry, a, b);
}

// Wounded prey runs three times its sight away from the attacker and stays away for a while.
void PreyRuns(Registry& registry, Physics::Grid& grid, Entity a, Entity c) {
    // The answer has already run by now, so the prey's life and the attacker's place are tested
    // afresh. Victims that are not prey leave here.
    if (!Animals::Prey(registry, a) || !Alive(registry, a) || !registry.Has<Components::Transform>(c)) return;
    const Vector2D here = PositionOf(registry, a), from = PositionOf(registry, c);
    const Vector2D v{here.x - from.x, here.y - from.y};
    const Fixed32 length = Distance(here, from);
    // Prey on the very spot of its attacker has no direction to run in and takes the x axis. With
    // sight 4, prey at (20, 20) hit from (17, 20) gets u = (1, 0) and run 12, which gives the
    // point (32, 20).
    const Vector2D u = length.raw > 0 ? Vector2D{v.x / length, v.y / length} : Vector2D{Fixed32::FromInt(1), Fixed32{}};
    const Core::Rules::UnitRules* rules = DefendingRules(registry, a);
    const Fixed32 run = rules ? rules->los * Fixed32::FromInt(3) : Fixed32{};
    const Vector2D point{here.x + u.x * run, here.y + u.y * run};
    Animals::WalkTo(registry, grid, a, point);
    Components::Grazer* grazer = registry.TryGet<Components::Grazer>(a);
    if (!grazer) grazer = &registry.Emplace<Components::Grazer>(a, Components::Grazer{here, 0, 0});
    // Idle grazers wander round their home, so it moves along with the flight; with the old one
    // the prey would drift back to where it was hit.
    grazer->home = point;
    grazer->fleeMs = 6000;
}

} // namespace

void Answer(Registry& registry, Physics::Grid& grid, Entity victim, Entity attacker) {
    // AnswerBody does not make these tests itself, so each caller has to make them first.
    if (!Alive(registry, victim) || !Alive(registry, attacker) || Friendly(registry, victim, attacker)) return;
    AnswerBody(registry, grid, victim, attacker);
}

void Warn(Registry& registry, Physics::Grid& grid, Entity a, Entity b) {
    if (!Alive(registry, a) || !Alive(registry, b)) return;
    const Components::Combat* cb = registry.TryGet<Components::Combat>(b);
    // The alarm is stale if the attacker has dropped this unit or taken another target since it
    // was raised.
    if (!cb || cb->target != a) return;
    const Players::Player* player = Players::Find(registry, OwnerOf(registry, a));
    const Core::Rules::UnitRules* ra = FightingRules(registry, a);
    const Core::Rules::UnitRules* rb = FightingRules(registry, b);
    if (!player || !ra || !rb) return;
    const uint8_t dodge = player->firstPercentage, keep = player->secondPercentage;
    const Fixed32 aRange = ra->max_range;
    Core::Random& random = RandomOf(registry);
    // With a first percentage of 30, draws 0 to 29 let the alarm pass and 30 to 99 answer it; at
    // 100 it is never answered here. Against a foe of range 1 or less nothing is drawn.
    if (rb->max_range > Fixed32::FromInt(1) && random.NextInt(100) >= dodge) {
        Notice(registry, a, b);
        if (Alive(registry, a) && Alive(registry, b) && !Friendly(registry, a, b)) AnswerBody(registry, grid, a, b);
    }
    // Looked up only after the answer, which may just have set the unit on a target. A unit still
    // idle, or one battering a building, does not step back.
    const Components::Combat* ca = registry.TryGet<Components::Combat>(a);
    if (!ca || Villager(registry, a) || registry.Has<Components::Building>(a) || aRange <= Fixed32::FromInt(1) ||
        ca->state == 0 || registry.Has<Components::Building>(ca->target))
        return;
    // With a second percentage of 40, draws 0 to 39 keep the unit where it is.
    if (random.NextInt(100) < keep) return;
    const Vector2D here = PositionOf(registry, a), from = PositionOf(registry, b);
    const Fixed32 d = Distance(from, here);
    if (d.raw <= 0 || d >= aRange) return;
    // The point lies on the line from the foe through the unit, at the unit's full range. With
    // range 7, a foe at (10, 10) and the unit at (13, 10), d is 3 and the point is (17, 10). A
    // distance of 0 has been turned away above, as it would be the divisor.
    const Vector2D point{from.x + (here.x - from.x) * aRange / d, from.y + (here.y - from.y) * aRange / d};
    WalkAway(registry, grid, a, point);
}

void Hurt(Registry& registry, Physics::Grid& grid, Entity victim, Core::Fixed32 damage, Entity attacker,
          int32_t killer) {
    if (!Alive(registry, victim)) return;
    Components::Health& health = registry.Get<Components::Health>(victim);
    // The sum is taken in 128 bits: a hostile blow near the top of the range must not wrap the carry.
    const __int128 total = static_cast<__int128>(health.carried.raw) + damage.raw;
    // The upper part holds whole points, the lower 32 bits the fraction. With 0.5 carried, a hit
    // of 2.75 makes 3.25: 3 points come off and 0.25 is carried on.
    const __int128 whole = total >> 32;
    health.hitPoints = static_cast<int32_t>(std::max<__int128>(INT32_MIN, health.hitPoints - whole));
    health.carried = Core::Fixed32::FromRaw(static_cast<int64_t>(total & 0xFFFFFFFF));
    const bool attackerValid = registry.Valid(attacker);
    if (attackerValid) Notice(registry, victim, attacker);
    if (health.hitPoints > 0) {
        if (Alive(registry, attacker) && !Friendly(registry, victim, attacker)) AnswerBody(registry, grid, victim, attacker);
        // Asked again instead of using attackerValid, since the answer has run in between and may
        // have changed the registry.
        if (registry.Valid(attacker)) PreyRuns(registry, grid, victim, attacker);
        return;
    }
    // A killer passed in by the caller stands even if the attacker is gone. With -1 and no valid
    // attacker nobody is credited, but the victim's loss is still booked.
    if (killer == -1 && attackerValid) killer = OwnerOf(registry, attacker);
    const Components::Identity* identity = registry.TryGet<Components::Identity>(victim);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(victim);
    // Parts of a larger entity and nature's creatures are not booked. This has to come before
    // Kill, while the victim still has the components BookKill reads.
    if (identity && !registry.Has<Components::PartOf>(victim) && owner && owner->player != 0 && owner->player <= 8)
        BookKill(registry, victim, identity->unit, owner->player, killer);
    Mortality::Kill(registry, grid, victim);
}

} // namespace ECS::Combat
