// Change of owner: a monk's conversions, faith, healing and relics ("monks"), what a converted unit
// keeps of its maker's technologies and what Redemption allows ("converted"), and nature's village
// taken by the first player who sees it ("capture").
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Events.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Relics.h"
#include "sim/match/Techs.h"

#include <cstdio>
#include <string>

namespace Verify {

namespace {

using ECS::Entity;
using Core::Fixed32;
namespace C = ECS::Components;

// A point a quarter tile off a tile's centre: (x + fx / 4, y + fy / 4).
Vector2D Quarter(int x, int fx, int y, int fy) {
    // Fixed32 keeps 32 bits of fraction, so a whole tile is 1 << 32 and a quarter is 1 << 30. With
    // x = 5, an fx of 1 gives 5.25, -1 gives 4.75 and 3 gives 5.75.
    return {Fixed32::FromRaw((static_cast<int64_t>(x) << 32) + (static_cast<int64_t>(fx) << 30)),
            Fixed32::FromRaw((static_cast<int64_t>(y) << 32) + (static_cast<int64_t>(fy) << 30))};
}

// The player's slot 11 as a whole number, its fraction shifted off. A missing player or a table
// shorter than 12 slots reads as 0, so callers compare a count taken before with one taken after.
int PopulationMonks(const ECS::Registry& registry, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(registry, player);
    if (!p || p->resources.size() < 12) return 0;
    return static_cast<int>(p->resources[11].raw >> 32);
}

// Walks the rules' technologies in index order and returns the first present one whose label
// matches exactly, or -1. The table of texts may be shorter than that of technologies; an index
// past its end counts as having an empty label.
int32_t TechNamed(const ECS::Simulation& world, const std::string& label) {
    const Core::Rules::Tables& t = *world.data->rules;
    for (size_t i = 0; i < t.techs.size(); ++i) {
        if (!t.techs[i].present) continue;
        if ((i < t.tech_texts.size() ? t.tech_texts[i].label : std::string()) == label) return static_cast<int32_t>(i);
    }
    return -1;
}

// A dead entity and one without an owner both read as player 0, which is also the player the
// village and the relics are placed under. A test for 0 therefore does not prove that the entity
// still exists.
uint8_t OwnerOfMonks(const ECS::Registry& registry, Entity e) {
    if (!registry.Valid(e)) return 0;
    const C::Owner* o = registry.TryGet<C::Owner>(e);
    return o ? o->player : 0;
}

// The unit id an entity has now. It is read afresh after an order because a monk that lifts a
// relic becomes another unit and turns back when it puts the relic away. A dead entity gives -1.
int32_t UnitOfEntityMonks(const ECS::Registry& registry, Entity e) {
    const C::Identity* id = registry.Valid(e) ? registry.TryGet<C::Identity>(e) : nullptr;
    return id ? id->unit : -1;
}

// An entity without a Combat component is left as it is.
void Passive(ECS::Registry& registry, Entity e) {
    if (C::Combat* c = registry.TryGet<C::Combat>(e)) c->stance = 3;
}

// Conversion is ordered as an attack by player 1. The result is true whatever becomes of the
// order, so callers judge by the target's owner afterwards.
bool AttackMonks(ECS::Simulation& world, Entity monk, Entity target) {
    Give(world, Core::AttackCommand{ECS::RawOf(monk), ECS::RawOf(target), 1});
    return true;
}

// Steps until the target is player 1's, at most 744 steps; the measured time in ms, -1 when it never
// changed hands. `news` is set when a conversion notice told its owner in one of those steps.
int32_t ConvertTime(ECS::Simulation& world, Entity target, bool* news) {
    // The bound keeps a conversion that never succeeds from hanging the check.
    for (int i = 0; i < 744; ++i) {
        // One step at a time, so that the change of owner is caught in the very step it happens
        // and the notices of that step can be read before the next.
        world.Update(ECS::kStepMs);
        // Notices are read before the owner is tested, so one that comes in the same step as the
        // change still counts. Events of earlier ticks are passed over, and the notice must be
        // addressed to player 2, who owns the target until it is converted.
        if (news)
            if (const ECS::Events::Log* log = ECS::Events::Read(world.registry))
                for (const ECS::Events::Event& ev : log->events)
                    if (ev.tick == log->tick && ev.kind == ECS::Events::Kind::ConversionBegun && ev.entity == target &&
                        ev.player == 2)
                        *news = true;
        // The count starts at 0: a change seen after the first update measures 0 ms, and one seen
        // after the eleventh measures ten steps.
        if (OwnerOfMonks(world.registry, target) == 1) return i * ECS::kStepMs;
    }
    return -1;
}

// The first centre, ring by ring round (cx, cy), whose block of side 2 half + 1 is on the map and open.
bool RingBlock(const Physics::Grid& grid, int cx, int cy, int half, int& outX, int& outY) {
    // The search runs from ring 0, the centre itself, out to ring 59. A half of 4 asks for a block
    // of 9 x 9 tiles, a half of 8 for 17 x 17.
    return RingSpot([&](int x, int y) { return LandBlock(grid, x, y, half, half); }, cx, cy, 0, 59, outX, outY);
}

// A unit the data lacks has id -1 and gives the null entity, so a caller needs just one Valid test
// for both a missing unit and a failed spawn.
Entity SpawnMonks(ECS::Simulation& world, int32_t unit, uint8_t player, Vector2D at) {
    return unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, player, at);
}

// Stages played one after another in the same world, with player 1's monks against player 2's
// units. Later stages lean on earlier ones: the first monk, M, spends its faith in the first stage
// and is used again up to the healing. The first rule broken ends the run with its message; "ok"
// means that none was.
const char* MonksVerdict(ECS::Simulation& world, int X, int Y) {
    ECS::Registry& r = world.registry;
    const int32_t monk = UnitId(world, "MONKX"), militia = UnitId(world, "SPRMN"), house = UnitId(world, "HOUS"),
                  relicId = UnitId(world, "RELIC"), crch = UnitId(world, "CRCH");

    const Entity M = SpawnMonks(world, monk, 1, Quarter(X, 1, Y, -1));
    if (!r.Valid(M) || !r.Has<C::Monk>(M)) return "a monk has no faith by its tasks";
    const Entity E = SpawnMonks(world, militia, 2, Quarter(X + 4, 1, Y, -1));
    if (!r.Valid(E)) return "no militia to convert";
    Passive(r, E);
    // Both counts are taken after the spawns and before the order, so the difference found later
    // is due to the conversion alone: one more for player 1, one less for player 2.
    const int pop1 = PopulationMonks(r, 1), pop2 = PopulationMonks(r, 2);
    AttackMonks(world, M, E);
    bool news = false;
    const int32_t first = ConvertTime(world, E, &news);
    if (first < 0) return "a monk in range did not convert an enemy within ten seconds";
    if (first <= 3967) return "a conversion took less than the convert task's shortest time";
    if (!news) return "a conversion began without news of it for the alarm";
    if (PopulationMonks(r, 1) != pop1 + 1 || PopulationMonks(r, 2) != pop2 - 1)
        return "a converted unit's place in the population did not change sides";
    // This has to be read in the step that changed the owner, which is where ConvertTime stops.
    // Any further step could give some faith back.
    if (r.Get<C::Monk>(M).faith.raw != 0) return "a conversion did not spend the monk's faith";

    // Five fresh pairs, each with a monk that has spent nothing, test the time against both
    // bounds. The pairs stand three tiles apart in y, from Y - 6.25 for k = 0 to Y + 5.75 for k =
    // 4, and monk and target are three tiles apart in x. This keeps them within the 17 x 17 open
    // tiles the caller found.
    for (int k = 0; k < 5; ++k) {
        const Entity m = SpawnMonks(world, monk, 1, Quarter(X - 6, 1, Y - 7 + 3 * k, 3));
        const Entity e = SpawnMonks(world, militia, 2, Quarter(X - 3, 1, Y - 7 + 3 * k, 3));
        if (!r.Valid(m) || !r.Valid(e)) return "no monk or militia for the timed conversions";
        Passive(r, e);
        AttackMonks(world, m, e);
        const int32_t ms = ConvertTime(world, e, nullptr);
        if (ms < 0) return "a monk in range did not convert an enemy within ten seconds";
        if (ms <= 3967) return "a conversion took less than the convert task's shortest time";
        // A conversion later than this but within ConvertTime's 744 steps is reported here; one
        // that outlasts them has come back as -1 and is reported above.
        if (ms > 10032) return "a conversion dragged past the longest it may take";
    }

    // M is used again on purpose: its faith went on the first conversion. One order has to serve
    // for both waits below, so M must hold on to its target while its faith returns and then
    // finish without being told again.
    const Entity E3 = SpawnMonks(world, militia, 2, Quarter(X - 4, 1, Y, -1));
    if (!r.Valid(E3)) return "no militia to convert";
    Passive(r, E3);
    AttackMonks(world, M, E3);
    Step(world, 930);
    if (OwnerOfMonks(r, E3) != 2) return "a monk converted again before its faith came back";
    Step(world, 3720);
    if (OwnerOfMonks(r, E3) != 1) return "a monk with its faith back did not finish the conversion";

    // The House goes on cleared ground six tiles from the monk's first place.
    int X5 = X, Y5 = Y + 6;
    Clearing(world.grid, X5, Y5, 2);
    const Entity H = house < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, house, 2, X5, Y5, true);
    // The wait gives M time to regain the faith spent on the last militia. Without it, the House
    // could stay player 2's merely for want of faith, and the test would say nothing of
    // Redemption.
    Step(world, 4340);
    AttackMonks(world, M, H);
    Step(world, 930);
    if (!r.Valid(H) || OwnerOfMonks(r, H) != 2) return "a monk converted a building without Redemption";

    // The Stop takes M off the House, so that it is idle and heals by itself; no order to heal is
    // given.
    Give(world, Core::StopCommand{ECS::RawOf(M), 1});
    // The wounded unit is set two tiles from where M stands now, since the attack orders may have
    // led it away from its first place.
    const C::Transform* mt = r.TryGet<C::Transform>(M);
    if (!mt) return "a monk has no place on the map";
    const Entity W = SpawnMonks(world, militia, 1, {mt->position.x + Fixed32::FromInt(2), mt->position.y});
    if (!r.Valid(W)) return "no militia to heal";
    C::Health& wh = r.Get<C::Health>(W);
    // Twenty points must be healed in full within the 1240 steps below. Health is fetched again
    // afterwards, because a reference into the registry should not be relied on across steps.
    wh.hitPoints = wh.maximum - 20;
    Step(world, 1240);
    if (!r.Valid(W) || r.Get<C::Health>(W).hitPoints != r.Get<C::Health>(W).maximum)
        return "a monk did not heal its own wounded nearby";

    int R = X + 10, Q = Y;
    // The relic's stage needs room for a monastery five tiles to one side and a monk three to the
    // other. If no open 9 x 9 block is found, the first choice is restored and the Valid tests
    // below decide.
    if (!RingBlock(world.grid, X + 10, Y, 4, R, Q)) {
        R = X + 10;
        Q = Y;
    }
    const Entity relic = SpawnMonks(world, relicId, 0, Quarter(R, 1, Q, -1));
    const Entity shrine = crch < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, crch, 1, R - 5, Q, true);
    const Entity M2 = SpawnMonks(world, monk, 1, Quarter(R + 3, 1, Q, -1));
    if (!r.Valid(relic) || !r.Valid(shrine) || !r.Valid(M2)) return "no relic or monastery to try";
    Give(world, Core::RelicCommand{ECS::RawOf(M2), ECS::RawOf(relic), 1});
    Step(world, 620);
    // A relic being carried is still a valid entity but has no Transform, and its carrier has
    // another unit id. Both signs are needed to call it picked up.
    if (UnitOfEntityMonks(r, M2) == monk || r.Has<C::Transform>(relic)) return "a monk sent at a relic did not pick it up";

    // The same command serves for both halves of the errand: aimed at a relic it fetches it, aimed
    // at the monastery it puts the carried one away.
    Give(world, Core::RelicCommand{ECS::RawOf(M2), ECS::RawOf(shrine), 1});
    Step(world, 930);
    if (ECS::Relics::Held(r, shrine) != 1 || UnitOfEntityMonks(r, M2) != monk)
        return "a monk carrying a relic did not put it in the monastery";
    const ECS::Players::Player* p1 = ECS::Players::Find(r, 1);
    // Slot 7 counts the relics captured; the shift drops the fraction.
    if (!p1 || (ECS::Players::Resource(*p1, 7).raw >> 32) != 1) return "a relic put away was not counted as captured";

    // The stock is read once the relic is inside, so that the gain covers the waiting time alone.
    const int64_t gold = ECS::Players::Stock(*p1, Core::ResourceType::Gold);
    Step(world, 1240);
    const int64_t gain = ECS::Players::Stock(*ECS::Players::Find(r, 1), Core::ResourceType::Gold) - gold;
    // Ten gold is expected, twenty seconds' worth at half a gold a second, with one either way for
    // where in a payment the window begins and ends. Any other gold won or spent by player 1 in
    // these steps would upset the sum.
    if (gain < 9 || gain > 11) return "a relic did not pay half a gold a second";

    const Entity relic2 = SpawnMonks(world, relicId, 0, Quarter(R, 1, Q + 2, 3));
    const Entity M3 = SpawnMonks(world, monk, 1, Quarter(R + 1, 1, Q + 2, 3));
    if (!r.Valid(relic2) || !r.Valid(M3)) return "no relic or monastery to try";
    Give(world, Core::RelicCommand{ECS::RawOf(M3), ECS::RawOf(relic2), 1});
    Step(world, 620);
    // The relic must be off the map first; otherwise finding it on the map after the monk's death
    // would prove nothing.
    if (!r.Valid(relic2) || r.Has<C::Transform>(relic2)) return "a second monk did not pick up a relic";
    ECS::Mortality::Kill(r, world.grid, M3);
    // The drop is looked for after two steps, not straight after the kill. A Transform on the
    // relic again means it lies on the map.
    Step(world, 2);
    if (!r.Valid(relic2) || !r.Has<C::Transform>(relic2)) return "a fallen carrier did not drop its relic";

    // The monk stands at X + 0.25 and its enemy at X - 2.75 on the same row, so the way to look is
    // exactly (-3, 0), the vector used for the heading below.
    const Entity M4 = SpawnMonks(world, monk, 1, Quarter(X, 1, Y + 2, 3));
    const Entity E4 = SpawnMonks(world, militia, 2, Quarter(X - 3, 1, Y + 2, 3));
    if (!r.Valid(M4) || !r.Valid(E4)) return "no monk or militia to face";
    Passive(r, E4);
    AttackMonks(world, M4, E4);
    // Long enough to begin converting but short of finishing, so the monk should still have its
    // target and be facing it.
    Step(world, 62);
    const C::Monk* m4 = r.TryGet<C::Monk>(M4);
    if (!m4 || m4->target != E4) return "a monk did not set to converting the enemy beside it";
    const int h = Core::FixedMath::WorldVectorToHeading(Fixed32::FromInt(-3), Fixed32::FromInt(0));
    // Rounds a heading of 256 parts to the nearest of eight directions. 15 gives 248 >> 8 = 0, 16
    // gives 256 >> 8 = 1, and 240 gives 2048 >> 8 = 8, which the mask wraps to 0. Facings that
    // differ by less than a direction can so compare equal.
    auto sector = [](int v) { return ((v * 8 + 128) >> 8) & 7; };
    const C::Sprite* s = r.TryGet<C::Sprite>(M4);
    if (!s || sector(h) != sector(s->facing)) return "a monk converting does not look at whom it converts";
    return "ok";
}

// The value of one attack or armour class. A class the unit does not list reads as 0, and missing
// rules as -1, so the two can be told apart.
int32_t ClassOfMonks(const Core::Rules::UnitRules* u, bool attack, int32_t unitClass) {
    if (!u) return -1;
    return attack ? Core::Rules::ClassValue(u->attacks, u->attack_count, unitClass, 0)
                  : Core::Rules::ClassValue(u->armours, u->armour_count, unitClass, 0);
}

// The entity's rules under the player whose table it plays by.
const Core::Rules::UnitRules* OwnRules(const ECS::Registry& r, Entity e) {
    // RulesPlayer, not the owner, picks the table. For a converted unit the two differ, and that
    // difference is what ConversionVerdict tests.
    return ECS::Players::UnitOf(r, ECS::Players::RulesPlayer(r, e), UnitOfEntityMonks(r, e));
}

// Follows one militia of player 1 through a change of owner and back, completing technologies for
// either side in between and comparing the unit's values with each player's table. Technologies
// add up from stage to stage, so the order of the stages matters. Redemption is tried last, with a
// new monk at player 2's start.
const char* ConversionVerdict(ECS::Simulation& world, int32_t forging, int32_t scale, int32_t manAtArms) {
    ECS::Registry& r = world.registry;
    if (world.starts.size() < 2) return "the default game has no two seats";
    const int32_t militia = UnitId(world, "SPRMN");
    // The technology is completed directly, with no research building, before the unit is made.
    // Player 2 does not get it, so the two tables differ in attack class 4 and show whose rules
    // the unit follows.
    ECS::Techs::Complete(r, 1, forging, ECS::kNull);
    const int sx1 = world.starts[0].first, sy1 = world.starts[0].second;
    const Entity U = SpawnMonks(world, militia, 1, Centre(sx1 + 6, sy1 + 6));
    if (!r.Valid(U)) return "no militia to convert";
    const int32_t a1 = ClassOfMonks(ECS::Players::UnitOf(r, 1, militia), true, 4);
    const int32_t a2 = ClassOfMonks(ECS::Players::UnitOf(r, 2, militia), true, 4);
    if (!(a2 < a1)) return "Forging did not raise player 1's militia";

    // The owner is changed directly, without a monk, so the stage does not depend on faith or on
    // conversion times.
    ECS::Allegiance::Change(r, world.grid, U, 2);
    if (OwnerOfMonks(r, U) != 2) return "the militia was not converted";
    if (ClassOfMonks(ECS::Combat::FightingRules(r, U), true, 4) != a1) return "a converted unit lost its maker's technology";

    const int32_t a0 = ClassOfMonks(OwnRules(r, U), false, 3);
    // The same armour technology is completed first for the new owner, which must change nothing,
    // and then for the maker, which must raise the value. The unit thus follows its maker's table
    // as it changes, not a copy taken at conversion.
    ECS::Techs::Complete(r, 2, scale, ECS::kNull);
    if (ClassOfMonks(OwnRules(r, U), false, 3) != a0) return "a converted unit took its new owner's technology";
    ECS::Techs::Complete(r, 1, scale, ECS::kNull);
    if (!(ClassOfMonks(OwnRules(r, U), false, 3) > a0)) return "a converted unit missed its maker's later technology";

    ECS::Techs::Complete(r, 1, manAtArms, ECS::kNull);
    const Core::Rules::UnitRules* line = ECS::Players::UnitOf(r, 1, militia);
    const C::Health* uh = r.TryGet<C::Health>(U);
    // Maximum health is kept on the entity itself, so an upgrade of the maker's line has to be
    // carried over to units that are in other hands. The attack below is read through the rules
    // instead.
    if (!line || !uh || line->hp != uh->maximum) return "a converted unit was not upgraded with its maker's line";
    if (ClassOfMonks(ECS::Combat::FightingRules(r, U), true, 4) != ClassOfMonks(line, true, 4))
        return "a converted unit does not strike as its maker's upgrade";

    // Back with its maker, the unit's owner and its rules agree again, so the RulesOf mark must be
    // gone.
    ECS::Allegiance::Change(r, world.grid, U, 1);
    if (r.Has<C::RulesOf>(U)) return "a unit converted back still plays by another's table";

    const int sx2 = world.starts[1].first, sy2 = world.starts[1].second;
    const Entity Mk = SpawnMonks(world, UnitId(world, "MONKX"), 2, Centre(sx2, sy2 + 6));
    const Entity ram = SpawnMonks(world, UnitId(world, "BTRAM"), 1, Centre(sx2 + 2, sy2 + 6));
    // Puts a finished search to use at once: the first tile that takes the building gets it, for
    // player 1. Row by row it moves away from player 2's start on one side, widening as it goes: i
    // = 5 tries y = sy2 - 4 with x within 4, i = 20 tries y = sy2 - 19 with x within 19. If
    // nothing fits, the null entity comes back.
    auto placeNear = [&](int32_t unit) {
        if (unit < 0) return ECS::kNull;
        for (int i = 5; i <= 20; ++i) {
            const int y = sy2 - (i - 1);
            for (int x = sx2 - (i - 1); x <= sx2 + (i - 1); ++x)
                if (ECS::Buildings::CanPlace(world.grid, unit, x, y))
                    return ECS::Buildings::Place(r, world.grid, unit, 1, x, y, true);
        }
        return ECS::kNull;
    };
    const Entity H = placeNear(UnitId(world, "HOUS"));
    const Entity tower = placeNear(UnitId(world, "WCTW"));
    const Entity T = TownCenterOf(world, 1);
    // Asked before Redemption is granted and kept for the test two lines on; asked later, it would
    // show the wrong state.
    const bool before = ECS::Monks::CanConvert(r, Mk, H) || ECS::Monks::CanConvert(r, Mk, ram);
    // Setting slot 28 to 1 is what grants Redemption here; no technology is completed for it.
    if (ECS::Players::Player* p2 = ECS::Players::Find(r, 2)) ECS::Players::SetResource(*p2, 28, Fixed32::FromInt(1));
    if (before) return "a monk without Redemption could convert a building or a ram";
    if (!ECS::Monks::CanConvert(r, Mk, H) || !ECS::Monks::CanConvert(r, Mk, ram))
        return "a monk with Redemption could not convert a House or a ram";
    if (ECS::Monks::CanConvert(r, Mk, tower) || ECS::Monks::CanConvert(r, Mk, T))
        return "a monk with Redemption could convert a tower or a Town Center";
    return "ok";
}

// Sets a small village of player 0 on ground player 1 has not seen, checks that it is left alone,
// then brings a worker beside it and checks what changes hands. A villager and a House must, a
// wolf and a Relic Cart must not.
std::string CaptureVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    Entity scout = ECS::kNull;
    // Any worker of player 1 with a place on the map will do, so the first one found is taken.
    for (Entity e : r.View<C::Worker, C::Owner>())
        if (r.Get<C::Owner>(e).player == 1 && r.Has<C::Transform>(e)) {
            scout = e;
            break;
        }
    int X = 0, Y = 0;
    if (scout == ECS::kNull || !Unseen(world, 6, X, Y)) return "no unit of ours or no unseen ground for a village";

    auto place = [&](const char* name, int x, int y) {
        const int32_t unit = UnitId(world, name);
        return unit < 0 ? ECS::kNull
                        : ECS::ScenarioWorld::Place(r, world.grid, unit, 0, Centre(x, y), Fixed32::FromInt(0), 0);
    };
    const Entity villager = place("VMBAS", X, Y);
    const Entity house = place("HOUS", X + 2, Y);
    const Entity wolf = place("WOLFX", X - 3, Y);
    const Entity cart = place("ARTCT", X, Y + 2);
    // Thirty steps with nobody looking come first, so that a village handed over without being
    // seen is caught.
    Step(world, 30);
    if (villager == ECS::kNull || house == ECS::kNull || wolf == ECS::kNull || cart == ECS::kNull)
        return "the village could not be placed";
    if (OwnerOfMonks(r, villager) != 0 || OwnerOfMonks(r, house) != 0) return "Gaia's village was taken unseen";

    C::Transform& t = r.Get<C::Transform>(scout);
    // The worker is moved at a stroke to the tile diagonally next to the villager. Setting the
    // previous position as well keeps the jump from looking like movement between two steps.
    t.position = t.previous = Centre(X - 1, Y - 1);
    bool told = false;
    for (int i = 0; i < 10; ++i) {
        world.Update(ECS::kStepMs);
        // The log is read after each step and filtered to that step's tick. The notice must name
        // the villager and its new owner, player 1.
        if (const ECS::Events::Log* log = ECS::Events::Read(r))
            for (const ECS::Events::Event& ev : log->events)
                if (ev.tick == log->tick && ev.kind == ECS::Events::Kind::OwnerChanged && ev.entity == villager &&
                    ev.player == 1)
                    told = true;
    }
    if (OwnerOfMonks(r, villager) != 1) return "Gaia's villager seen was not taken";
    if (OwnerOfMonks(r, house) != 1) return "Gaia's house seen was not taken";
    if (!told) return "Gaia's villager taken was not told";
    // The wolf may have died in the meantime, which is no failure; what counts is that a living
    // one has not changed owner.
    if (r.Valid(wolf) && OwnerOfMonks(r, wolf) != 0) return "a wolf seen was taken";
    if (OwnerOfMonks(r, cart) != 0) return "a Relic Cart seen was taken";
    return "ok";
}

} // namespace

bool CheckMonks() {
    ECS::Simulation world;
    int X = 0, Y = 0;
    // The order of the tests matters: the game must have started before its unit names and grid
    // can be read, and || stops at the first failure. The open block has a half of 8, or 17 x 17
    // tiles, searched for from the middle of the map.
    if (!StartGame(world, Core::DefaultSetup()) || UnitId(world, "MONKX") < 0 ||
        !RingBlock(world.grid, world.grid.width / 2, world.grid.height / 2, 8, X, Y)) {
        std::printf("monks=no monk or open ground\n");
        return false;
    }
    const std::string verdict = MonksVerdict(world, X, Y);
    std::printf("monks=%s\n", verdict.c_str());
    return verdict == "ok";
}

bool CheckConversion() {
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.starting_age = 1;
    std::string verdict = "the default game did not start";
    if (StartGame(world, setup)) {
        // Technologies are found by their labels, and all three must exist before the verdict
        // runs, since it completes them by index without testing for -1.
        const int32_t forging = TechNamed(world, "Forging"), scale = TechNamed(world, "Scale Mail Armor"),
                      manAtArms = TechNamed(world, "Man-at-Arms");
        verdict = forging < 0 || scale < 0 || manAtArms < 0 ? "the dat has no Forging, Scale Mail or Man-at-Arms"
                                                             : ConversionVerdict(world, forging, scale, manAtArms);
    }
    std::printf("converted=%s\n", verdict.c_str());
    return verdict == "ok";
}

bool CheckCapture() {
    ECS::Simulation world;
    // This message also stands when the game does not start, since the verdict is then never
    // replaced.
    std::string verdict = "no unit of ours or no unseen ground for a village";
    if (StartGame(world, Core::DefaultSetup())) verdict = CaptureVerdict(world);
    std::printf("capture=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
