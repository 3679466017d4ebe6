// Soldiers around a fight, each in its own default game: archers set at one enemy loose at spread-out
// moments and come (or do not come) to help by their stance, a soldier sent past an archer keeps walking,
// soldiers whose target fell walk on to where it fell, and a stray arrow spares allies.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "core/Rules.h"
#include "sim/ArtComponents.h"
#include "sim/CombatComponents.h"
#include "sim/UnitService.h"
#include "scenario/world/ScenarioWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// A unit that outlasts every fight of a check: 100,000 hit points at the tile's centre.
ECS::Entity Tough(ECS::Registry& r, int32_t unit, uint8_t player, int x, int y) {
    // A negative id yields kNull instead of a spawn, so callers need only test r.Valid on the
    // result to cover a missing unit type as well.
    const ECS::Entity e = unit < 0 ? ECS::kNull : ECS::Units::Spawn(r, unit, player, Centre(x, y));
    if (Health* h = r.Valid(e) ? r.TryGet<Health>(e) : nullptr) {
        h->hitPoints = 100000;
        h->maximum = 100000;
    }
    return e;
}

bool Started(ECS::Simulation& world, const Core::GameSetup& setup) { return StartGame(world, setup); }

// Whether a rescuer of that stance comes when its side's unit five tiles off is attacked.
bool Helps(uint8_t stance, const char* rescuerKind, const char* allyKind) {
    // The game starts afresh on each call, so one stance cannot affect the next. False also comes
    // back when the start or a placement fails, so a false answer means something only beside a
    // true one from the same set-up.
    auto world = std::make_unique<ECS::Simulation>();
    if (!Started(*world, Core::DefaultSetup())) return false;
    ECS::Registry& r = world->registry;
    const int32_t rescuerId = UnitId(*world, rescuerKind), allyId = UnitId(*world, allyKind);
    // All three stand on row 64: the rescuer at column 70, the ally at 75 and the attacker at 79.
    // The attacker is thus four tiles from its victim but nine from the rescuer.
    const ECS::Entity rescuer = rescuerId < 0 ? ECS::kNull : ECS::Units::Spawn(r, rescuerId, 1, Centre(70, 64));
    const ECS::Entity ally = Tough(r, allyId, 1, 75, 64);
    const ECS::Entity attacker = Tough(r, rescuerId, 2, 79, 64);
    if (!r.Valid(rescuer) || !r.Valid(ally) || !r.Valid(attacker) || !r.Has<Combat>(rescuer)) return false;
    r.Get<Combat>(rescuer).stance = stance;
    if (Combat* c = r.TryGet<Combat>(ally)) c->stance = 3;
    Give(*world, Core::AttackCommand{ECS::RawOf(attacker), ECS::RawOf(ally), 2});
    for (int t = 0; t < 620; ++t) {
        world->Update(ECS::kStepMs);
        const Combat* c = r.Valid(rescuer) ? r.TryGet<Combat>(rescuer) : nullptr;
        // Holding the attacker as target is not enough; the state must also have left 0. The first
        // tick that shows both ends the wait, otherwise 620 steps pass before the answer is no.
        if (c && c->target == attacker && c->state != 0) return true;
    }
    return false;
}

// An arrow of player 1 lying spent at the point: the next missile stage lands it on whoever stands there.
void Stray(ECS::Registry& r, int32_t archerId, Vector2D at) {
    const ECS::Entity e = r.Create();
    r.Emplace<Transform>(e, Transform{at, at});
    r.Emplace<Sprite>(e);
    Projectile p;
    p.owner = 1;
    // An unknown archer id leaves the projectile with its default unit and attacks.
    if (const Core::Rules::UnitRules* archer = Core::Rules::Unit(archerId)) {
        p.projectileUnit = archer->projectile;
        // The count is capped at the size of the projectile's own array, so the copy below cannot
        // run past its end.
        p.attackCount = std::min<int32_t>(archer->attack_count, static_cast<int32_t>(p.attacks.size()));
        std::copy_n(archer->attacks.begin(), p.attackCount, p.attacks.begin());
    }
    // Start and aim are the same point, and the transform lies there too, so the arrow has no
    // distance left to fly.
    p.from = at;
    p.aim = at;
    p.blastLevel = 3;
    r.Emplace<Projectile>(e, p);
}

// The first 29 x 29 block of land-passable tiles, scanning its bottom row i and left column j.
bool OpenSquare(const Physics::Grid& g, int& j, int& i) {
    // The search limits subtract 31 from each side, so a 33-tile side leaves 33 - 31 = 2, equal to
    // the lowest start of 2. Smaller grids are turned away here, before the limit could drop below
    // the start.
    if (g.width <= 32 || g.height <= 32) return false;
    int bx = 0, by = 0;
    if (!OpenBlock(g, 29, 29, 31 - 29, g.height - 2 - 29, 2, g.width - 31, bx, by)) return false;
    j = bx;
    // Callers count rows back from i: with by = 10, i is 39 and row i - 15 is 24, inside the
    // block. Columns count forward from j, up to j + 26 in these checks.
    i = by + 29;
    return true;
}

// Straight-line distance in tiles from a world position to the point (gx, gy).
double Off(Vector2D p, float gx, float gy) {
    const double dx = static_cast<double>(Tiles(p.x)) - gx, dy = static_cast<double>(Tiles(p.y)) - gy;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Runs the volley in one game, then the two stance trials in games of their own. The verdict keeps
// the first failure found, and the report line is printed whatever the outcome.
bool CheckAggression() {
    int spread = 0;
    size_t distinct = 0;
    const char* verdict = nullptr;
    {
        auto world = std::make_unique<ECS::Simulation>();
        ECS::Registry& r = world->registry;
        if (!Started(*world, Core::DefaultSetup())) verdict = "the game did not start";
        const int32_t archerId = UnitId(*world, "ARCHR"), militia = UnitId(*world, "SPRMN");
        std::vector<ECS::Entity> archers;
        // k takes the ten odd values from -9 to 9. The raw step 0x40000000 is a quarter of a tile
        // with 32 fraction bits, so y runs from 64 - 2.25 = 61.75 to 66.25, half a tile between
        // neighbours. A missing archer type still fills its slot with kNull, which later counts as
        // never loosed.
        for (int k = -9; k <= 9 && !verdict; k += 2)
            archers.push_back(archerId < 0 ? ECS::kNull
                                           : ECS::Units::Spawn(r, archerId, 1,
                                                               {Fixed32::FromInt(71), Fixed32{(int64_t{64} << 32) + k * int64_t{0x40000000}}}));
        const ECS::Entity target = verdict ? ECS::kNull : Tough(r, militia, 2, 73, 64);
        if (Combat* c = r.Valid(target) ? r.TryGet<Combat>(target) : nullptr) c->stance = 3;
        // Orders all go out before the first update, so any spread in the loosing times does not
        // come from the orders themselves.
        for (ECS::Entity a : archers)
            if (r.Valid(a)) Give(*world, Core::AttackCommand{ECS::RawOf(a), ECS::RawOf(target), 1});
        std::vector<int> first(archers.size(), -1);
        for (int t = 0; t < 310 && !verdict; ++t) {
            world->Update(ECS::kStepMs);
            for (size_t k = 0; k < archers.size(); ++k) {
                const Combat* c = r.Valid(archers[k]) ? r.TryGet<Combat>(archers[k]) : nullptr;
                // Only the first tick with a strike under way is kept; -1 stays for an archer that
                // never began one.
                if (first[k] < 0 && c && c->strikeMs >= 0) first[k] = t;
            }
        }
        // The list is empty when the game did not start, and the largest and smallest of an empty
        // list must not be read.
        if (!first.empty()) {
            distinct = std::set<int>(first.begin(), first.end()).size();
            spread = *std::max_element(first.begin(), first.end()) - *std::min_element(first.begin(), first.end());
        }
        if (!verdict && (first.size() != 10 || std::count(first.begin(), first.end(), -1) > 0))
            verdict = "an archer set at the enemy never loosed";
        // Both measures are needed. Nine archers at tick 0 and one at tick 20 spread widely but
        // give only 2 distinct ticks; ticks 0 to 4 give 5 distinct ones but a spread of 4. Passing
        // takes a spread of at least 10 and at least 5 distinct ticks.
        if (!verdict && (spread <= 9 || distinct <= 4)) verdict = "archers set at one enemy together all loosed at once";
    }
    // Both trials differ only in stance, so the aggressive archer's coming shows that the set-up
    // works and gives the defensive one's staying its meaning.
    const bool aggressive = Helps(0, "ARCHR", "SPRMN");
    const bool defensive = Helps(1, "ARCHR", "SPRMN");
    if (!verdict && !aggressive) verdict = "an aggressive archer did not come to help one of its side in its sight";
    if (!verdict && defensive) verdict = "a defensive archer came to help from beyond three tiles";
    std::printf("aggression=%s first_ticks=%zu spread_ticks=%d aggressive_helps=%d defensive_helps=%d\n",
                verdict ? verdict : "ok", distinct, spread, aggressive ? 1 : 0, defensive ? 1 : 0);
    return verdict == nullptr;
}

// The walker crosses 24 columns along row i - 15, and the enemy archer stands halfway, three rows
// off that line. Both have the large hit points, so neither falls before the walk ends.
bool CheckPassing() {
    auto world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;
    int j = 0, i = 0;
    // The grid is searched only after the start succeeded, as the short circuit keeps this order.
    if (!Started(*world, Core::DefaultSetup()) || !OpenSquare(world->grid, j, i)) {
        std::printf("passing=no open ground off=0.0 struck=0\n");
        return false;
    }
    const ECS::Entity walker = Tough(r, UnitId(*world, "SPRMN"), 1, j + 2, i - 15);
    const ECS::Entity archer = Tough(r, UnitId(*world, "ARCHR"), 2, j + 14, i - 18);
    if (!r.Valid(walker) || !r.Valid(archer)) {
        std::printf("passing=no soldier or archer placed off=0.0 struck=0\n");
        return false;
    }
    Give(*world, Core::MoveCommand{ECS::RawOf(walker), Fixed32::FromInt(j + 26), Fixed32::FromInt(i - 15), 1});
    // Keeps the closest approach over the whole run, not the final position, so moving off after
    // arrival does no harm. The huge start value fails the check if no position is ever read.
    double off = 1e9;
    const float gx = static_cast<float>(j + 26), gy = static_cast<float>(i - 15);
    for (int t = 0; t < 2480; ++t) {
        world->Update(ECS::kStepMs);
        if (r.Valid(walker) && r.Has<Transform>(walker)) off = std::min(off, Off(r.Get<Transform>(walker).position, gx, gy));
    }
    // Tough sets hit points and maximum equal, so any shortfall is a wound taken on the way.
    const bool struck = r.Valid(walker) && r.Get<Health>(walker).hitPoints < r.Get<Health>(walker).maximum;
    // The shot is judged first, because a walk nobody disturbed proves nothing. A soldier who
    // stopped level with the archer would be about 12 tiles from the goal, far beyond the 1.5
    // allowed.
    const char* verdict = !struck     ? "the archer never shot at the soldier going past"
                          : off > 1.5 ? "a soldier sent past an enemy turned to fight it"
                                      : nullptr;
    std::printf("passing=%s off=%.1f struck=%d\n", verdict ? verdict : "ok", off, struck ? 1 : 0);
    return verdict == nullptr;
}

// Ten soldiers are sent at a distant target, which is then moved and killed while they are on the
// way. Their mean distance from the place of death tells whether they walked on.
bool CheckCarryOn() {
    auto world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;
    int j = 0, i = 0;
    if (!Started(*world, Core::DefaultSetup()) || !OpenSquare(world->grid, j, i)) {
        std::printf("carryon=no open ground mean=0.0\n");
        return false;
    }
    const int32_t militia = UnitId(*world, "SPRMN");
    const ECS::Entity target = militia < 0 ? ECS::kNull : ECS::Units::Spawn(r, militia, 2, Centre(j + 22, i - 18));
    if (!r.Valid(target)) {
        std::printf("carryon=no target placed mean=0.0\n");
        return false;
    }
    if (Combat* c = r.TryGet<Combat>(target)) c->stance = 3;
    std::vector<ECS::Entity> soldiers;
    for (int m = 0; m < 10; ++m) {
        // Two rows of five: m = 7 stands at column j + 6, row i - 17. The nearest column, j + 8,
        // is still 14 tiles short of the target. The id is known to be valid here, since the
        // target was spawned from it.
        const ECS::Entity s = ECS::Units::Spawn(r, militia, 1, Centre(j + 4 + m % 5, i - 18 + m / 5));
        if (!r.Valid(s)) {
            std::printf("carryon=no soldiers placed mean=0.0\n");
            return false;
        }
        Give(*world, Core::AttackCommand{ECS::RawOf(s), ECS::RawOf(target), 1});
        soldiers.push_back(s);
    }
    for (int t = 0; t < 186; ++t) world->Update(ECS::kStepMs);
    if (r.Valid(target) && r.Has<Transform>(target)) {
        // The target is shifted six rows just before it dies, with no update between. Soldiers who
        // went on to its old place would end about six tiles off and fail, so only the place of
        // death will do. Both positions are set so that the jump leaves no difference between
        // them.
        Transform& tr = r.Get<Transform>(target);
        tr.position = Centre(j + 22, i - 12);
        tr.previous = tr.position;
    }
    ECS::Mortality::Kill(r, world->grid, target);
    for (int t = 0; t < 1240; ++t) world->Update(ECS::kStepMs);
    double sum = 0;
    const float fx = static_cast<float>(j + 22), fy = static_cast<float>(i - 12);
    for (ECS::Entity s : soldiers) {
        // A soldier that is gone keeps this huge distance, which alone pushes the mean over the
        // limit.
        float d = 1e9f;
        if (r.Valid(s) && r.Has<Transform>(s)) {
            const Vector2D p = r.Get<Transform>(s).position;
            const float dx = Tiles(p.x) - fx, dy = Tiles(p.y) - fy;
            d = std::hypot(dx, dy);
        }
        // Dividing each share by ten makes the sum the mean; the early return above guarantees
        // exactly ten soldiers. The limit of 2.5 tiles leaves room for them to stand around the
        // spot.
        sum += d / 10.0f;
    }
    const char* verdict = sum > 2.5 ? "soldiers whose target fell before they reached it stopped short of where it fell" : nullptr;
    std::printf("carryon=%s mean=%.1f\n", verdict ? verdict : "ok", sum);
    return verdict == nullptr;
}

// Players 1 and 2 share a team and player 3 is on another. One arrow of player 1 is laid on a man
// of each of the other two, and the loss of hit points after a single update is compared.
bool CheckStrayArrow() {
    auto world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[3] = Core::PlayerSetup{1, 1, 0, 0, "", -1, -1};
    setup.players[1].team = 1;
    setup.players[2].team = 1;
    setup.players[3].team = 2;
    const char* verdict = nullptr;
    // A printed -1 means the losses were never measured.
    int allyLost = -1, foeLost = -1;
    if (!Started(*world, setup)) verdict = "the game did not start";
    ECS::Entity ally = ECS::kNull, foe = ECS::kNull;
    if (!verdict) {
        world->Update(ECS::kStepMs);
        const int32_t militia = UnitId(*world, "SPRMN");
        const int W = world->grid.width / 2, H = world->grid.height / 2;
        if (militia >= 0) {
            ally = ECS::ScenarioWorld::Place(r, world->grid, militia, 2, Centre(W, H), Fixed32{}, 0);
            foe = ECS::ScenarioWorld::Place(r, world->grid, militia, 3, Centre(W + 8, H), Fixed32{}, 0);
        }
        // Both entities start as kNull, so this also catches an unknown unit type.
        if (!r.Valid(ally) || !r.Valid(foe)) verdict = "the spearmen could not be placed";
    }
    if (!verdict) {
        const int32_t allyHp = r.Get<Health>(ally).hitPoints, foeHp = r.Get<Health>(foe).hitPoints;
        const int32_t archerId = UnitId(*world, "ARCHR");
        // The arrows go where the men actually stand, read from their transforms, rather than to
        // the tiles asked for.
        Stray(r, archerId, r.Get<Transform>(ally).position);
        Stray(r, archerId, r.Get<Transform>(foe).position);
        world->Update(ECS::kStepMs);
        // A man who no longer exists counts as having 0 hit points left, so a deadly hit shows as
        // the loss of all he had.
        allyLost = allyHp - (r.Valid(ally) ? r.Get<Health>(ally).hitPoints : 0);
        foeLost = foeHp - (r.Valid(foe) ? r.Get<Health>(foe).hitPoints : 0);
        // The foe's loss is the control: it shows that such an arrow does land and wound, so an
        // ally's loss of 0 means he was spared.
        verdict = allyLost > 0 ? "a stray arrow hurt an ally" : foeLost <= 0 ? "a stray arrow did not hurt an enemy" : nullptr;
    }
    std::printf("strayarrow=%s ally_lost=%d foe_lost=%d\n", verdict ? verdict : "ok", allyLost, foeLost);
    return verdict == nullptr;
}

} // namespace Verify
