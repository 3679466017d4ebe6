// "score": the four categories and their total with the statistics beside them, exact at every stage of
// one game (the start, exploring, research with its cost modifier, kills, razing, conversion, tribute,
// society, gathering, the largest army), a saved and loaded twin that scores the same, a resignation,
// allies' average and a revealed map; then the timeline of that history (CheckHistory below). The
// figures are those of the classic rules the sample data was written to.
#include "verify/play/Index.h"
#include "verify/play/Score.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "save/Save.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Timeline.h"
#include "sim/UnitService.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Combat.h"
#include "sim/match/Diplomacy.h"
#include "sim/match/Execute.h"
#include "sim/match/Score.h"
#include "sim/match/Techs.h"
#include "sim/match/Tribute.h"
#include "sim/match/Victory.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;
using Core::Fixed32;

// The record is returned by value, so a sheet taken before a Step keeps its old figures and can be
// compared with a later one. A player without a record gets a default one, which makes a stage
// fail on its figures and not on a null pointer.
ECS::Score::Record Sheet(const ECS::Simulation& world, uint8_t player) {
    if (const ECS::Score::Record* r = ECS::Score::Of(world.registry, player)) return *r;
    return ECS::Score::Record{};  // every field 0, the age times -1 and survival 1
}

// Resources are fixed point with 32 fraction bits, so the shift keeps the whole part and rounds
// down. A missing player reads as -1, which none of the amounts expected here can equal, so the
// comparison fails and shows it.
int64_t Res(const ECS::Simulation& world, uint8_t player, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    return p ? ECS::Players::Resource(*p, slot).raw >> 32 : -1;
}
int64_t Res1(const ECS::Simulation& world, int slot) { return Res(world, 1, slot); }

// Player 2's economy worked out a second time from the raw resource slots, for Tribute to hold
// against the score's own figure. Each stockpile is divided by ten on its own before adding, so 19
// and 19 give 2, not 3; dividing the sum would disagree with the score. The tribute term is held
// at 0 when slot 171 exceeds slot 175.
int64_t Economy(const ECS::Simulation& world) {
    auto r = [&](int s) { return Res(world, 2, s); };
    const int64_t tribute = (r(175) - r(171)) / 10;
    return r(0) / 10 + r(1) / 10 + r(2) / 10 + r(3) / 10 + r(98) / 5 + (tribute > 0 ? tribute : 0);
}

// Counts player 1's explored tiles straight from the vision map, as a figure independent of the
// score's. Without a vision map the whole grid counts as explored.
int64_t ExploredTiles(const ECS::Simulation& world) {
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    const int W = world.grid.width, H = world.grid.height;
    if (!map) return int64_t{W} * H;
    int64_t n = 0;
    // Each player is one bit of the masks, and player 1 is bit 1.
    const uint16_t bit = 1u << 1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Grid tiles beyond the vision map's edge are skipped before the array is indexed;
            // they stay in the total the percentage is taken of.
            if (x >= map->width || y >= map->height) continue;
            if (((map->exploredEverywhere | map->visibleEverywhere) & bit) ||
                (map->explored[static_cast<size_t>(x + y * map->width)] & bit))
                ++n;
        }
    return n;
}

// The score's own clock in milliseconds, or 0 without a table. Research reads it just before
// completing an age, because the next Step moves it on.
int32_t ScoreClock(const ECS::Simulation& world) {
    const ECS::Score::Table* t = world.registry.Ctx().Find<ECS::Score::Table>();
    return t ? t->gameMs : 0;
}

} // namespace

// A unit that will not start a fight of its own.
Entity Peaceful(ECS::Simulation& world, const char* name, uint8_t player, int x, int y) {
    const Entity e = ECS::Units::Spawn(world.registry, UnitId(world, name), player, Centre(x, y));
    // Only a valid unit with a Combat component has a stance to set. The entity is returned either
    // way, so a failed spawn shows up later as a wrong figure.
    if (world.registry.Valid(e) && world.registry.Has<C::Combat>(e)) world.registry.Get<C::Combat>(e).stance = 3;
    return e;
}

// Places a building at the first spot near (x, y) that CanPlace accepts, so the tile used may not
// be the one asked for. An unknown unit name and a lack of ground both give kNull, which callers
// report with Plain because the rules under test were not reached. With `complete` false it leaves
// an unfinished site.
Entity RaiseRing(ECS::Simulation& world, const char* name, uint8_t player, int x, int y, bool complete) {
    const int32_t unit = UnitId(world, name);
    int tx = 0, ty = 0;
    if (unit < 0 || !RingSpot([&](int cx, int cy) { return ECS::Buildings::CanPlace(world.grid, unit, cx, cy); }, x, y, 0,
                              30, tx, ty))
        return ECS::kNull;
    return ECS::Buildings::Place(world.registry, world.grid, unit, player, tx, ty, complete);
}

// Keeps the first failure and ignores later ones, so the printed message names the earliest stage
// that went wrong. Got 170 and want 171 read as " (170, not 171)". It returns nothing, which lets
// the stages write `return f.Fail(...)`.
void Figures::Fail(const char* message, int64_t got, int64_t want) {
    if (verdict != "ok") return;
    verdict = message;
    figures = " (" + std::to_string(got) + ", not " + std::to_string(want) + ")";
}
// For failures that have no pair of figures to show, mostly a test that could not be set up. The
// figures are cleared so that none are printed beside the message.
void Figures::Plain(const char* message) {
    if (verdict != "ok") return;
    verdict = message;
    figures.clear();
}

namespace {

// Checks the untouched start, whose numbers later stages build on: both players' worth in slot 98
// is expected to be 505 before anything is added. Commands left in the shared queue are dropped
// first so they cannot act in this game.
void StartScore(ECS::Simulation& w, Figures& f) {
    (void)Core::CommandQueue::Get().PopAllCommands();
    Step(w, 1);
    const ECS::Score::Record S = Sheet(w, 1);
    if (Res1(w, 98) != 505) return f.Fail("the start's units and Town Center are not worth their price", Res1(w, 98), 505);
    // A fifth of the 505 is 101, and the tenths of the four stockpiles make the other 70.
    if (S.economy != 171) return f.Fail("the starting economy is not the stockpile's tenth and the value's fifth", S.economy, 171);
    if (S.military || S.technology || S.society) return f.Fail("a score other than the economy at the start", S.total, 171);
    if (S.total != 171) return f.Fail("the total is not the sum of the categories", S.total, 171);
    if (S.technologies != 0) return f.Fail("a technology no building researches was counted", S.technologies, 0);
    if (S.largestCivilians != 3) return f.Fail("three villagers are not the villager high", S.largestCivilians, 3);
    if (S.largestArmy != 1) return f.Fail("the Scout Cavalry is not the largest army", S.largestArmy, 1);
    if (S.survived != 1) return f.Fail("a player at the start is not surviving", S.survived, 1);
}

// Checks when the explored share is counted, that it is a whole percentage, and that it is rounded
// down. Nothing has been researched yet, so the technology score here is exploration alone.
void Exploration(ECS::Simulation& w, Figures& f) {
    const int64_t all = int64_t{w.grid.width} * w.grid.height;
    // StartScore has already run one step. The count must still be 0 after these 61 and must
    // appear with the next one.
    Step(w, 61);
    if (Sheet(w, 1).explored != 0) return f.Fail("the map explored was counted before a second had passed", Sheet(w, 1).explored, 0);
    Step(w, 1);
    const int64_t d = ExploredTiles(w) * 100 / all;
    ECS::Score::Record S = Sheet(w, 1);
    // With less than one percent explored the comparison below would be 0 against 0 and prove
    // nothing.
    if (d < 1) return f.Fail("nothing explored to count", d, 1);
    if (S.explored != d) return f.Fail("the map explored is not explored tiles over all tiles", S.explored, d);
    if (S.technology != S.explored * 10) return f.Fail("exploration is not ten points a percent", S.technology, S.explored * 10);

    ECS::Vision::Explore(w.registry, 1, w.grid.width / 2, w.grid.height / 2, 20);
    // The share is refreshed about once a second and not at each step, so 63 steps are run to be
    // sure a refresh falls after the new ground was seen.
    Step(w, 63);
    const int64_t now = ExploredTiles(w) * 100 / all;
    if (Sheet(w, 1).explored != now) return f.Fail("newly explored ground was not counted", Sheet(w, 1).explored, now);

    // Explores single tiles until the remainder of the percentage is at least half, where rounding
    // down and rounding to nearest differ. On a map of 14400 tiles, 100 explored tiles give 10000
    // / 14400: rounded down that is 0, to nearest 1.
    int64_t t = ExploredTiles(w);
    for (int y = 0; y < w.grid.height && (t * 100) % all < all / 2; ++y)
        for (int x = 0; x < w.grid.width && (t * 100) % all < all / 2; ++x)
            if (!ECS::Vision::Explored(w.registry, 1, x, y)) {
                // Radius 0 is meant to add this one tile, and `t` follows by hand to spare a
                // recount of the map on each pass.
                ECS::Vision::Explore(w.registry, 1, x, y, 0);
                ++t;
            }
    Step(w, 63);
    // Counted afresh, since units may have seen more ground during the steps. If that moved the
    // remainder back under a half, the rounding can no longer be tested and the stage says so.
    const int64_t t2 = ExploredTiles(w);
    if ((t2 * 100) % all < all / 2) return f.Plain("the explored share could not be set past a half");
    if (Sheet(w, 1).explored != t2 * 100 / all) return f.Fail("the map explored was not rounded down", Sheet(w, 1).explored, t2 * 100 / all);
}

// Completes technologies directly, without a building or payment, and checks the value gathered in
// slot 99, a fifth of which is added to the technology score. Exploration's ten points a percent
// are added to each expected score because the explored share may still change.
void Research(ECS::Simulation& w, Figures& f) {
    ECS::Registry& r = w.registry;
    ECS::Techs::Complete(r, 1, 22, ECS::kNull);
    Step(w, 1);
    ECS::Score::Record S = Sheet(w, 1);
    if (S.technologies != 1 || Res1(w, 99) != 50) return f.Fail("Loom was not counted at its price", Res1(w, 99), 50);
    if (S.technology != S.explored * 10 + 10) return f.Fail("research is not a fifth of its price", S.technology, S.explored * 10 + 10);

    // Read before the Step so that it is the moment of completion; the age's recorded time must
    // equal it exactly.
    const int32_t c = ScoreClock(w);
    ECS::Techs::Complete(r, 1, 101, ECS::kNull);
    Step(w, 1);
    S = Sheet(w, 1);
    // Slot 99 now holds Loom's 50 and the age's 500, and a fifth of 550 is 110.
    if (S.technologies != 2 || S.technology != S.explored * 10 + 110)
        return f.Fail("the Feudal Age was not counted at its price", S.technology, S.explored * 10 + 110);
    // The Castle Age has not been reached, so its time must still be -1.
    if (S.ageTimes[0] != c || S.ageTimes[1] != -1) return f.Fail("the Feudal Age's time is not the moment it was reached", S.ageTimes[0], c);

    ECS::Players::Player* p = ECS::Players::Find(r, 1);
    if (!p) return f.Plain("player 1 is missing");
    const Fixed32 saved = ECS::Players::Resource(*p, 85);
    // 0xE6666666 over 2^32 is 0.9 cut to the bits the fraction has, a hair under the true value.
    // That matters wherever a price times 0.9 would come out whole, since cutting the product then
    // loses one.
    ECS::Players::SetResource(*p, 85, Fixed32::FromRaw(0xE6666666LL));
    const int64_t b = Res1(w, 99);
    ECS::Techs::Complete(r, 1, 213, ECS::kNull);
    // Slot 99 is read with no Step between, so Complete itself must add the price. This branch
    // does not return on failure, because the modifier still has to be put back below.
    if (Res1(w, 99) - b != 201) {
        f.Fail("the research cost modifier was not applied as the original's float does", Res1(w, 99) - b, 201);
    } else {
        const int32_t c2 = ScoreClock(w);
        ECS::Techs::Complete(r, 1, 102, ECS::kNull);
        Step(w, 1);
        S = Sheet(w, 1);
        // The 201 from before plus the Castle Age's full 1000. Had the modifier applied to ages as
        // well, the sum would be near 1101.
        if (Res1(w, 99) - b != 1201) f.Fail("an age's price was modified", Res1(w, 99) - b, 1201);
        else if (S.ageTimes[1] != c2 || S.technologies != 4)
            f.Fail("the Castle Age was not counted when it was reached", S.ageTimes[1], c2);
    }
    // Restores the modifier on the success and failure paths alike. The player is looked up again
    // and not reached through `p`, as a step has run since.
    if (ECS::Players::Player* again = ECS::Players::Find(r, 1)) ECS::Players::SetResource(*again, 85, saved);
}

// The ground the fighting stages share. ScoreGame sets the position, and Kills fills in `a`, which
// Razing then names as the attacker.
struct GroundScore {
    int x = 0, y = 0;
    Entity a = ECS::kNull;  // player 1's spearman
};

// Deals whole points of damage at once, without a fight. With `credited` at -1 the kill is to be
// credited through the attacker; a player number there covers a blow whose attacker no longer
// exists.
void HurtScore(ECS::Simulation& w, Entity victim, int64_t damage, Entity attacker, int32_t credited) {
    ECS::Combat::Hurt(w.registry, w.grid, victim, Fixed32::FromInt(damage), attacker, credited);
}

// Checks kills by a living attacker, by one that is gone, of Gaia's animals, and by a real arrow
// whose archer has been removed. A spearman is worth 80 throughout, so player 2 goes from 505 to
// 585 and back.
void Kills(ECS::Simulation& w, Figures& f, GroundScore& g) {
    ECS::Registry& r = w.registry;
    const int x = g.x, y = g.y;
    g.a = Peaceful(w, "SPRMN", 1, x - 2, y);
    const Entity b = Peaceful(w, "SPRMN", 2, x + 2, y);
    Step(w, 1);
    if (Res(w, 2, 98) != 585) return f.Fail("a unit spawned was not added at its price", Res(w, 2, 98), 585);

    HurtScore(w, b, 1000, g.a, -1);
    Step(w, 1);
    ECS::Score::Record S = Sheet(w, 1);
    if (S.unitsKilled != 1 || Res1(w, 170) != 80) return f.Fail("a kill was not counted at the victim's value", Res1(w, 170), 80);
    // A fifth of the 80 in slot 170.
    if (S.military != 16) return f.Fail("military is not a fifth of the value", S.military, 16);
    if (Res1(w, 70) != 1 || Res1(w, 111) != 80) return f.Fail("the kill was not kept against the victim's player", Res1(w, 70), 1);
    const ECS::Score::Record S2 = Sheet(w, 2);
    if (S2.unitsLost != 1 || Res(w, 2, 152) != 80 || Res(w, 2, 136) != 1) return f.Fail("the loss was not kept for the victim", S2.unitsLost, 1);
    if (Res(w, 2, 98) != 505) return f.Fail("a unit killed kept its worth on its owner's books", Res(w, 2, 98), 505);

    const Entity c = Peaceful(w, "SPRMN", 2, x + 2, y + 2);
    // No attacker at all, only the credited player. This kill must count for player 1, while the
    // deer killed next must not, so two kills are expected and 160 / 5 = 32.
    HurtScore(w, c, 1000, ECS::kNull, 1);
    const Entity deer = Peaceful(w, "DEERX", 0, x, y + 3);
    HurtScore(w, deer, 1000, g.a, -1);
    Step(w, 1);
    S = Sheet(w, 1);
    if (S.unitsKilled != 2) return f.Fail("a dead shooter's missile, or Gaia's deer, was misattributed", S.unitsKilled, 2);
    if (S.military != 32) return f.Fail("two kills are not two fifths", S.military, 32);

    const int64_t k = Sheet(w, 1).unitsKilled;
    const Entity target = Peaceful(w, "SPRMN", 2, x - 2, y + 5);
    // One hit point left, so a single arrow that lands is enough.
    if (r.Valid(target) && r.Has<C::Health>(target)) r.Get<C::Health>(target).hitPoints = 1;
    const int32_t archerUnit = UnitId(w, "ARCHR");
    bool loosed = false;
    // An arrow may miss, so up to five archers get one shot each until the target is dead.
    for (int n = 0; n < 5 && ECS::Combat::Alive(r, target); ++n) {
        const Entity archer = ECS::Units::Spawn(r, archerUnit, 1, Centre(x - 5, y + 5));
        Give(w, Core::Command{Core::AttackCommand{static_cast<Core::EntityId>(archer), static_cast<Core::EntityId>(target), 1}});
        bool shot = false;
        // Runs step by step and stops as soon as a projectile of this archer exists, so that the
        // arrow is still in flight when the archer is removed.
        for (int s = 0; s < 372 && !shot; ++s) {
            w.Update(ECS::kStepMs);
            for (Entity e : r.View<C::Projectile>())
                if (r.Get<C::Projectile>(e).shooter == archer) shot = true;
        }
        // Both messages mean the test could not be carried out; which one is used depends on
        // whether an earlier archer had already shot.
        if (!shot) return loosed ? f.Plain("no arrow found its mark to test with") : f.Plain("an archer loosed nothing to test with");
        loosed = true;
        // The archer must be gone before the arrow lands. Otherwise the kill could be credited
        // through the living shooter and the case would go untested.
        if (r.Valid(archer)) r.Destroy(archer);
        // Time for the arrow to land, or to miss, before the next archer is tried.
        Step(w, 186);
    }
    // Reached only if the target was not alive to begin with, as each pass of the loop either
    // returns or sets `loosed`.
    if (!loosed) return f.Plain("an archer loosed nothing to test with");
    if (ECS::Combat::Alive(r, target)) return f.Plain("no arrow found its mark to test with");
    if (Sheet(w, 1).unitsKilled != k + 1) return f.Fail("an arrow whose archer was gone was not its owner's kill", Sheet(w, 1).unitsKilled, k + 1);
}

// Checks razed buildings on both players' books, with a House worth 30. Slot 170 already holds the
// value of the kills, so it is compared with `m`, while player 2's worth is expected to start from
// the 505 that Kills left.
void Razing(ECS::Simulation& w, Figures& f, const GroundScore& g) {
    const int x = g.x, y = g.y;
    const int64_t m = Res1(w, 170);
    const Entity house = RaiseRing(w, "HOUS", 2, x + 4, y - 4, true);
    if (house == ECS::kNull) return f.Plain("no ground for a House");
    if (Res(w, 2, 98) != 535) return f.Fail("a finished House was not added at its price", Res(w, 2, 98), 535);
    HurtScore(w, house, 100000, g.a, -1);
    const Entity wall = RaiseRing(w, "WALL", 2, x - 4, y - 4, true);
    if (wall == ECS::kNull) return f.Plain("no ground for a wall");
    // The wall is destroyed in the same step as the House and must leave no trace: one building
    // razed and 30 added, not two and more.
    HurtScore(w, wall, 100000, g.a, -1);
    Step(w, 1);
    const ECS::Score::Record S = Sheet(w, 1), S2 = Sheet(w, 2);
    if (S.buildingsRazed != 1 || Res1(w, 170) != m + 30 || Res1(w, 172) != 30 || Res1(w, 119) != 1 || Res1(w, 127) != 30)
        return f.Fail("a House razed, or a wall, was not counted as the original counts", Res1(w, 170), m + 30);
    if (S2.buildingsLost != 1 || Res(w, 2, 153) != 30 || Res(w, 2, 144) != 1)
        return f.Fail("the House's loss was not kept for its owner", S2.buildingsLost, 1);
    if (Res(w, 2, 98) != 505) return f.Fail("a House razed kept its worth", Res(w, 2, 98), 505);

    const Entity site = RaiseRing(w, "HOUS", 2, x + 4, y + 5, false);
    if (site == ECS::kNull) return f.Plain("no ground for a House site");
    HurtScore(w, site, 100000, g.a, -1);
    Step(w, 1);
    // An unfinished site counts for the one who razes it at the full 30, making 60 with the first
    // House.
    if (Sheet(w, 1).buildingsRazed != 2 || Res1(w, 170) != m + 60) return f.Fail("a site razed was not counted at its price", Res1(w, 170), m + 60);
    // A site is not in its owner's worth until it is finished, so its loss must take nothing off.
    // Subtracting the price here would give 475.
    if (Res(w, 2, 98) != 505) return f.Fail("a site razed took worth it never added", Res(w, 2, 98), 505);

    // The other half of that rule, on player 1's side: the worth stays at `q` while the House is a
    // site and rises by 30 once it is completed.
    const int64_t q = Res1(w, 98);
    const Entity own = RaiseRing(w, "HOUS", 1, x - 8, y - 8, false);
    if (own == ECS::kNull) return f.Plain("no ground for a House site of our own");
    Step(w, 1);
    if (Res1(w, 98) != q) return f.Fail("a House site was worth something before it was finished", Res1(w, 98), q);
    ECS::Buildings::Complete(w.registry, w.grid, own);
    Step(w, 1);
    if (Res1(w, 98) != q + 30) return f.Fail("a House finished was not added at its price", Res1(w, 98), q + 30);
}

// Has a monk convert an enemy spearman and checks that the 80 is added for player 1 and leaves
// player 2's worth. The order is an AttackCommand, the same one the archers get.
void Conversion(ECS::Simulation& w, Figures& f, const GroundScore& g) {
    ECS::Registry& r = w.registry;
    const Entity monk = Peaceful(w, "MONKX", 1, g.x - 1, g.y + 1);
    const Entity s = Peaceful(w, "SPRMN", 2, g.x + 3, g.y + 1);
    Step(w, 1);
    Give(w, Core::Command{Core::AttackCommand{static_cast<Core::EntityId>(monk), static_cast<Core::EntityId>(s), 1}});
    // A unit that has died or vanished reads as player 0, so it is not taken for converted.
    auto owner = [&] { return r.Valid(s) && r.Has<C::Owner>(s) ? r.Get<C::Owner>(s).player : 0; };
    int64_t g1 = 0, g2 = 0, g3 = 0;
    // The figures are read before each update, so when the loop ends they hold the state just
    // before the step that converted the unit. Gathering or losses in earlier steps then cannot
    // blur the difference. It gives up after 744 steps.
    for (int n = 0; n < 744 && owner() != 1; ++n) {
        g1 = Res1(w, 170);
        g2 = Res(w, 2, 154);
        g3 = Res(w, 2, 98);
        w.Update(ECS::kStepMs);
    }
    if (owner() != 1) return f.Plain("a monk did not convert to test with");
    if (Sheet(w, 1).conversions != 1 || Res1(w, 170) != g1 + 80) return f.Fail("a conversion did not add the unit's value", Res1(w, 170), g1 + 80);
    if (Res(w, 2, 154) != g2 + 1 || Res(w, 2, 98) != g3 - 80) return f.Fail("the converted unit's loss was not kept", Res(w, 2, 98), g3 - 80);
}

// Sends 100 of resource 0 from player 1 to player 2 and checks both ledgers and both economies. A
// Market is raised first, near player 1's start.
void Tribute(ECS::Simulation& w, Figures& f) {
    ECS::Registry& r = w.registry;
    const int32_t market = UnitId(w, "MRKT");
    if (w.starts.empty() || Shore::RaiseNear(w, 1, market, w.starts[0].first + 8, w.starts[0].second + 2, 14) == ECS::kNull)
        return f.Plain("no ground for a Market");
    ECS::Players::Player* p = ECS::Players::Find(r, 1);
    if (!p) return f.Plain("no ground for a Market");
    // Set to a round 400 after the Market stands, so the tenth is an exact 40 and the later
    // difference is not upset by rounding.
    ECS::Players::SetResource(*p, 0, Fixed32::FromInt(400));
    Step(w, 1);
    const int64_t e = Sheet(w, 1).economy;
    if (ECS::Tribute::Send(r, 1, 2, 0, 100) != ECS::Tribute::Result::Done) return f.Plain("a tribute to test with was refused");
    Step(w, 1);
    const ECS::Score::Record S = Sheet(w, 1), S2 = Sheet(w, 2);
    if (S.tributeTally != 100 || Res1(w, 175) != 100) return f.Fail("the tribute sent was not kept", Res1(w, 175), 100);
    if (S2.tributeReceived != 100 || Res(w, 2, 156) != 100) return f.Fail("the tribute received was not kept", S2.tributeReceived, 100);
    // The 100 sent costs ten points of stockpile, and the tenth of the tribute gives ten back. The
    // net loss of 3 is what the sender paid beyond the 100.
    if (e != S.economy + 3) return f.Fail("tribute sent did not net a tenth back", S.economy, e - 3);
    if (S2.economy != Economy(w)) return f.Fail("tribute received was not left out of the economy", S2.economy, Economy(w));
}

// Society is a fifth of the price of Castles and Wonders and, unlike the worth in slot 98, does
// not fall when the building does.
void Society(ECS::Simulation& w, Figures& f, const GroundScore& g) {
    const Entity castle = RaiseRing(w, "CSTL", 1, g.x - 10, g.y + 10, true);
    if (castle == ECS::kNull) return f.Plain("no ground for a Castle");
    Step(w, 1);
    if (Sheet(w, 1).castles != 1 || Sheet(w, 1).society != 130) return f.Fail("a Castle is not a fifth of its 650 to society", Sheet(w, 1).society, 130);
    const int64_t v = Res1(w, 98);
    ECS::Buildings::Destroy(w.registry, w.grid, castle, true);
    Step(w, 1);
    if (Sheet(w, 1).society != 130) return f.Fail("a Castle's society was taken away with it", Sheet(w, 1).society, 130);
    // The worth stops at zero: 1150 would leave 500, while 600 would leave 0 and not -50.
    const int64_t left = v < 650 ? 0 : v - 650;
    if (Res1(w, 98) != left) return f.Fail("a Castle's fall did not take its worth off, to no less than nothing", Res1(w, 98), left);
    if (RaiseRing(w, "WNDR", 1, g.x + 12, g.y - 12, true) == ECS::kNull) return f.Plain("no ground for a Wonder");
    Step(w, 1);
    // 3000 / 5 is 600, on top of the 130 kept from the fallen Castle.
    if (Sheet(w, 1).wonders != 1 || Sheet(w, 1).society != 730) return f.Fail("a Wonder is not a fifth of its 3000 to society", Sheet(w, 1).society, 730);
}

void GatheringScore(ECS::Simulation& w, Figures& f) {
    ECS::Registry& r = w.registry;
    const std::vector<Entity> villagers = VillagersOf(r, 1);
    if (villagers.empty()) return f.Plain("no villager to hand anything in");
    // A reference into the registry, so the loads set below are the villager's own. No step comes
    // between here and the Deposit, so the villager cannot change them meanwhile.
    C::Worker& worker = r.Get<C::Worker>(villagers.back());
    worker.carried[1] = 10;
    worker.carried[3] = 7;
    ECS::DropSites::Deposit(*w.data, UnitId(w, "RTWC"), worker, ECS::Players::Find(r, 1));
    Step(w, 1);
    const ECS::Score::Record S = Sheet(w, 1);
    // The carried and gathered arrays are numbered differently: load 1 arrives as gathered 1, but
    // load 3 arrives as gathered 2.
    if (S.gathered[1] != 10 || S.gathered[2] != 7 || S.gathered[0] != 0) return f.Fail("what a villager handed in was not collected", S.gathered[1], 10);
}

// Tells the current army in slot 40 from the high mark in largestArmy. The first must fall when
// soldiers are gone; the second must stay.
void Army(ECS::Simulation& w, Figures& f, const GroundScore& g) {
    const int64_t n = Res1(w, 40);
    std::vector<Entity> five;
    for (int i = -2; i <= 2; ++i) five.push_back(Peaceful(w, "SPRMN", 1, g.x - 3, g.y + i));
    Step(w, 1);
    if (Sheet(w, 1).largestArmy != n + 5) return f.Fail("five more soldiers did not make the largest army", Sheet(w, 1).largestArmy, n + 5);
    for (Entity e : five) ECS::Mortality::Kill(w.registry, w.grid, e);
    Step(w, 1);
    // One step after the kill the five are still dying and still count. Only after the longer wait
    // below must slot 40 be back at `n`.
    if (Res1(w, 40) != n + 5) return f.Fail("soldiers still dying were not counted", Res1(w, 40), n + 5);
    Step(w, 620);
    if (Res1(w, 40) != n) return f.Fail("the dead were still counted", Res1(w, 40), n);
    if (Sheet(w, 1).largestArmy != n + 5) return f.Fail("the largest army fell with its soldiers", Sheet(w, 1).largestArmy, n + 5);
}

// Loads the game into a second world and runs both side by side. The whole record is compared, not
// just the total, so a failure can print two equal totals when some other field differs.
void SaveAndLoad(ECS::Simulation& w, Figures& f) {
    ECS::Simulation twin;
    UseGameData(twin);
    std::vector<uint8_t> bytes;
    if (!Save::Write(w, bytes) || !Save::Read(twin, bytes)) return f.Plain("the scored game would not save and load");
    // The comparison comes before the step, so the first round tests the loaded state itself and
    // the next two test it after one and two steps.
    for (int round = 0; round < 3; ++round) {
        for (uint8_t p : {uint8_t{1}, uint8_t{2}}) {
            const ECS::Score::Record a = Sheet(w, p), b = Sheet(twin, p);
            if (std::memcmp(&a, &b, sizeof a) != 0) return f.Fail("a loaded game's score is not the saved one's", b.total, a.total);
        }
        Step(w, 1);
        Step(twin, 1);
    }
}

// Player 2 leaves the game here, which is why this stage comes last in ScoreGame. The units and
// buildings lost that way must not be credited to player 1, and player 2's worth must come down to
// 0.
void Resignation(ECS::Simulation& w, Figures& f) {
    const int64_t k = Sheet(w, 1).unitsKilled;
    ECS::Victory::Resign(w.registry, w.grid, 2);
    Step(w, 1);
    if (Sheet(w, 2).survived != 0 || Sheet(w, 1).survived != 1) return f.Fail("survival did not follow who is out", Sheet(w, 2).survived, 0);
    if (Sheet(w, 1).unitsKilled != k) return f.Fail("a resignation's losses were counted as kills", Sheet(w, 1).unitsKilled, k);
    if (Res(w, 2, 98) != 0) return f.Fail("a player with nothing left is still worth something", Res(w, 2, 98), 0);
}

// A game of its own, with both players on team 1 and teams left unlocked so that allied victory
// can still be given up.
void AlliesScore(Figures& f) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].team = 1;
    setup.players[2].team = 1;
    setup.lock_teams = 0;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return f.Plain("the team game did not start");
    // Extra stock for player 2 makes the totals differ. With equal totals the average would equal
    // player 1's own score and the two results could not be told apart.
    if (ECS::Players::Player* p2 = ECS::Players::Find(w.registry, 2)) ECS::Players::SetResource(*p2, 0, Fixed32::FromInt(1200));
    Step(w, 1);
    const int64_t t1 = Sheet(w, 1).total, t2 = Sheet(w, 2).total;
    if (t1 == t2) return f.Plain("the team test's totals do not differ");
    if (ECS::Score::TeamAverage(w.registry, 1) != (t1 + t2) / 2)
        return f.Fail("allies' totals were not averaged", ECS::Score::TeamAverage(w.registry, 1), (t1 + t2) / 2);
    const ECS::Diplomacy::Table* d = w.registry.Ctx().Find<ECS::Diplomacy::Table>();
    if (!d || d->locked || !ECS::Players::Find(w.registry, 1)) return f.Plain("allied victory could not be given up to test with");
    // Given up as a player gives it up: the order, then what the game made of it.
    // Handled alone: the order's own effect is read before any step runs.
    Handle(w, Core::Command{Core::AlliedVictoryCommand{0, 1}});
    // Player 1's figure alone must come back, with no step run in between, so `t1` is still the
    // current total.
    if (ECS::Score::TeamAverage(w.registry, 1) != t1)
        return f.Fail("without allied victory the team figure is not one's own", ECS::Score::TeamAverage(w.registry, 1), t1);
}

void Revealed(Figures& f) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.reveal = Core::Reveal::Explored;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return f.Plain("the explored game did not start");
    // Enough steps for the explored share to be counted once, as in Exploration. A hundred percent
    // at ten points each gives 1000.
    Step(w, 63);
    if (Sheet(w, 1).explored != 100 || Sheet(w, 1).technology != 1000) return f.Fail("a revealed map is not all explored", Sheet(w, 1).technology, 1000);
}

} // namespace

// Runs the stages in one world, each only if those before it passed. The order is fixed, since
// later figures rest on what earlier stages left behind: Razing needs the spearman and the 505
// from Kills. A new stage that changes either player's worth has to keep those numbers valid.
void ScoreGame(ECS::Simulation& w, Figures& f) {
    GroundScore g;
    if (f.Ok()) StartScore(w, f);
    if (f.Ok()) Exploration(w, f);
    if (f.Ok()) Research(w, f);
    if (f.Ok()) {
        g.x = w.grid.width / 2;
        g.y = w.grid.height / 2;
        if (!Clearing(w.grid, g.x, g.y, 6)) f.Plain("no open ground to fight on");
    }
    if (f.Ok()) Kills(w, f, g);
    if (f.Ok()) Razing(w, f, g);
    if (f.Ok()) Conversion(w, f, g);
    if (f.Ok()) Tribute(w, f);
    if (f.Ok()) Society(w, f, g);
    if (f.Ok()) GatheringScore(w, f);
    if (f.Ok()) Army(w, f, g);
    if (f.Ok()) SaveAndLoad(w, f);
    if (f.Ok()) Resignation(w, f);
}

// The main game lives in an inner block, so its world is gone before the allied and revealed games
// build theirs. Those and the history check run only while the verdict is still "ok", and the
// command queue is emptied at the end for whatever check runs next.
bool CheckScore() {
    Figures f;
    {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.lock_teams = 0;
        ECS::Simulation w;
        if (StartGame(w, setup)) ScoreGame(w, f);
        else f.Plain("the scored game did not start");
    }
    if (f.verdict == "ok") AlliesScore(f);
    if (f.verdict == "ok") Revealed(f);
    if (f.verdict == "ok") CheckHistory(f);
    (void)Core::CommandQueue::Get().PopAllCommands();
    // Prints "score=ok", or the first failure with its figures, such as "score=... (170, not
    // 171)".
    std::printf("score=%s%s\n", f.verdict.c_str(), f.verdict == "ok" ? "" : f.figures.c_str());
    return f.verdict == "ok";
}

} // namespace Verify
