// The navy and fish traps: a Castle Age Dock trains every ship the ages allow; a galley sinks a fishing
// ship from the water, a fire ship burns a galley, a demolition ship's blast spares its own side; the
// Dock's Careening and War Galley do what they promise, also to a galley afloat; a cannon galleon hurts a
// Dock from 18 tiles out. And a fish trap that runs out leaves remains a new trap is laid over at once.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/UnitService.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Combat.h"
#include "sim/match/Execute.h"
#include "sim/match/Techs.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;
using ECS::Entity;

// The first is the armour class that DockTechs reads through ClassValue, the second the stance
// that Duels writes into a ship's Combat. They share a value but not a meaning.
constexpr int kPierce = 3, kPassive = 3;
constexpr int32_t kCareening = 374, kWarGalley = 34;
// Both tables are read with the same index, so they must keep the same order: k = 1 is one tile
// along x and one along y. Galleon multiplies the pair by a distance.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// A ship counts as gone from the moment it is dying, even while its entity is still valid.
// Validity is tested first, so Has is not asked about a destroyed entity.
bool Gone(const ECS::Registry& r, Entity e) { return !r.Valid(e) || r.Has<Dying>(e); }
// An entity that is destroyed or has no Health reads as 0, so a sunk ship shows the loss of all it
// had when an earlier reading is compared with this one.
int32_t Hp(const ECS::Registry& r, Entity e) {
    const Health* h = r.Valid(e) ? r.TryGet<Health>(e) : nullptr;
    return h ? h->hitPoints : 0;
}
// Player 1's entities of the unit standing on the tile, in view order.
std::vector<Entity> OfAt(const ECS::Registry& r, int32_t unit, int x, int y) {
    std::vector<Entity> out;
    for (Entity e : r.View<Owner, Identity, Transform>()) {
        const Vector2D at = r.Get<Transform>(e).position;
        if (r.Get<Owner>(e).player == 1 && r.Get<Identity>(e).unit == unit && TileOf(at.x) == x && TileOf(at.y) == y)
            out.push_back(e);
    }
    return out;
}

// The default of -2 stands for a projectile of whatever kind; another value narrows the search to
// that projectile unit. It sees only the present moment, so callers must ask after each step.
bool AnyProjectile(const ECS::Registry& r, int32_t unit = -2) {
    for (Entity e : r.View<Projectile>())
        if (unit == -2 || r.Get<Projectile>(e).projectileUnit == unit) return true;
    return false;
}
// The layer number is tested before the cast to uint8_t, so a missing sea layer of 0 or less gives
// false instead of a lookup in the wrong layer.
bool OnSea(const ECS::Simulation& world, int sea, int x, int y) {
    return sea > 0 && world.grid.Passable(static_cast<uint8_t>(sea), x, y);
}
// A tile that layer 0 also admits is refused, which keeps the test ships away from tiles open to
// both kinds of movement.
bool SeaOnlyNavy(const ECS::Simulation& world, int sea, int x, int y) {
    return OnSea(world, sea, x, y) && !world.grid.Passable(0, x, y);
}
// The amount is added to what each slot already holds, not set. It is called before orders at the
// dock so that a refusal cannot come from an empty purse; without a player 1 it does nothing.
void Enrich(ECS::Registry& r, int amount) {
    if (ECS::Players::Player* p = ECS::Players::Find(r, 1))
        for (size_t slot = 0; slot < p->resources.size(); ++slot)
            ECS::Players::AddResource(*p, static_cast<int>(slot), Fixed32::FromInt(amount));
}
// The ship may already have been destroyed in the steps before, hence the test.
void Remove(ECS::Registry& r, Entity e) {
    if (r.Valid(e)) r.Destroy(e);
}
Vector2D AtNavy(int x, int y) { return Centre(x, y); }

// Navy fills this with a brace list by position, so the order of the fields must match the order
// of the names there.
struct IdsNavy {
    int32_t dock, galley, fire, demolition, transport, fisher;
};

// The centre of the first 11 x 11 block of open sea in growing rings round the map's middle.
bool OpenSea(const ECS::Simulation& world, int sea, int& px, int& py) {
    const int W = world.grid.width, H = world.grid.height;
    if (W < 2) return false;
    // The block reaches 5 tiles each way from the centre. Duels places its ships from px - 3 to px
    // + 4, so they all start on open sea.
    auto open = [&](int cx, int cy) {
        for (int y = cy - 5; y <= cy + 5; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x)
                if (!world.grid.OnMap(x, y) || !SeaOnlyNavy(world, sea, x, y)) return false;
        return true;
    };
    const int mx = W / 2, my = H / 2;
    // The loop has no bound of its own and ends at the return below: on a map 120 wide, l runs
    // from 0 to 59. The outputs are written only on success.
    for (int l = 0;; ++l) {
        for (int y = my - l; y <= my + l; ++y)
            for (int x = mx - l; x <= mx + l; ++x) {
                // Only tiles on the edge of the square are tried, since the inner ones had their
                // turn in earlier rings. For l = 2 that leaves 16 of 25 tiles.
                if (x - mx != l && mx - x != l && y - my != l && my - y != l) continue;
                if (open(x, y)) {
                    px = x;
                    py = y;
                    return true;
                }
            }
        if (l + 1 >= W / 2) return false;
    }
}

// Three fights are held one after another around the same tile, each with freshly spawned ships.
// The first failure is returned as text, and nullptr means all passed. It must run before
// DockTechs, whose research changes player 1's galleys.
const char* Duels(ECS::Simulation& world, const IdsNavy& id, int sea, int px, int py) {
    ECS::Registry& r = world.registry;
    const Vector2D P = AtNavy(px, py);

    ClearAround(world, P, 12);
    {
        const Entity galley = ECS::Units::Spawn(r, id.galley, 1, P);
        const Entity prey = ECS::Units::Spawn(r, id.fisher, 2, AtNavy(px + 4, py));
        bool fired = false, left = false;
        // Neither ship is given an order, so the galley has to find its target by itself.
        // DockTechs counts 62 steps to one unit of research time, which makes 3720 steps 60 such
        // units.
        for (int i = 0; i < 3720 && !Gone(r, prey); ++i) {
            world.Update(ECS::kStepMs);
            // Both flags are latched on every step, because an arrow may be gone again by the end
            // and a galley that strayed may have come back.
            fired = fired || AnyProjectile(r);
            if (r.Valid(galley) && r.Has<Transform>(galley)) {
                const Vector2D at = r.Get<Transform>(galley).position;
                left = left || !OnSea(world, sea, TileOf(at.x), TileOf(at.y));
            }
        }
        if (!fired) return "the galley loosed no arrows";
        if (!Gone(r, prey)) return "the galley never sank the fishing ship";
        if (left) return "the galley left the sea";
        // The prey already counts as gone while it is dying, so the world runs on for 186 steps
        // before the galley is taken away and the next fight is set up.
        Step(world, 186);
        Remove(r, galley);
    }

    ClearAround(world, P, 12);
    {
        const Entity fire = ECS::Units::Spawn(r, id.fire, 1, P);
        const Entity galley = ECS::Units::Spawn(r, id.galley, 2, AtNavy(px + 2, py));
        for (int i = 0; i < 3720 && !Gone(r, fire) && !Gone(r, galley); ++i) world.Update(ECS::kStepMs);
        // A fire ship that is lost first is reported here too, as the galley then still stands.
        // The next line therefore speaks only when both went down in the same step.
        if (!Gone(r, galley)) return "the fire ship did not burn the galley down";
        if (Gone(r, fire)) return "the galley outlasted the fire ship";
        Step(world, 186);
        Remove(r, fire);
    }

    ClearAround(world, P, 12);
    {
        // The ship starts 3 tiles from the first enemy galley. The friendly galley lies right
        // beside that enemy, so a blast that did not tell sides apart would reach it as well.
        const Entity ship = ECS::Units::Spawn(r, id.demolition, 1, AtNavy(px - 3, py));
        const Entity foes[2] = {ECS::Units::Spawn(r, id.galley, 2, P), ECS::Units::Spawn(r, id.galley, 2, AtNavy(px, py + 1))};
        const Entity own = ECS::Units::Spawn(r, id.galley, 1, AtNavy(px + 1, py));
        // All three galleys are made passive so that they do not shoot at each other or at the
        // demolition ship; the hit points lost can then be put down to the blast.
        for (Entity g : {foes[0], foes[1], own})
            if (Combat* c = r.Valid(g) ? r.TryGet<Combat>(g) : nullptr) c->stance = kPassive;
        const int32_t before[3] = {Hp(r, foes[0]), Hp(r, foes[1]), Hp(r, own)};
        for (int i = 0; i < 1860 && !Gone(r, ship); ++i) world.Update(ECS::kStepMs);
        const Core::Rules::UnitRules* blast = world.data->Unit(id.demolition);
        const Core::Rules::UnitRules* galley = world.data->Unit(id.galley);
        // The expected damage comes from the shared unit data, not from a player's own table,
        // which fits because no technology has been researched yet.
        const int32_t D = blast && galley ? ECS::Combat::Damage(blast->attacks.data(), blast->attack_count, *galley) : 0;
        if (!Gone(r, ship)) return "the demolition ship never detonated";
        // The hit points are read straight after the loop, so the blast must have landed by the
        // step in which the ship counts as gone. With D at 110, a galley that had 120 may keep 10
        // at most.
        for (int k = 0; k < 2; ++k)
            if (before[k] - Hp(r, foes[k]) < D) return "the blast did not reach both enemy galleys";
        if (Hp(r, own) != before[2]) return "the blast hurt its own side's galley";
        Step(world, 186);
    }
    return nullptr;
}

// Each technology is checked by reading a value, researching, and reading it again. The dock must
// be idle on entry, because the waiting time covers just the one research.
const char* DockTechs(ECS::Simulation& world, const IdsNavy& id, Entity dock, int px, int py) {
    ECS::Registry& r = world.registry;
    Enrich(r, 2000);
    // These readings must be taken before the research is ordered, as they are what the later
    // values are measured against.
    const Core::Rules::UnitRules* g = ECS::Players::UnitOf(r, 1, id.galley);
    const Core::Rules::UnitRules* t = ECS::Players::UnitOf(r, 1, id.transport);
    const int32_t pierce = g ? Core::Rules::ClassValue(g->armours, g->armour_count, kPierce, 0) : 0;
    const int32_t room = t ? t->garrison : 0;
    const Core::Rules::TechRules* careening = world.data->Tech(kCareening);
    if (!careening || careening->location != id.dock) return "Careening is not the Dock's";
    // A return of 0 means the dock accepted the order.
    if (ECS::Production::EnqueueTech(r, dock, kCareening, 1) != 0) return "the dock refused Careening";
    // One unit of research time takes 62 steps, and 124 steps are added as a margin of two units:
    // a time of 50 gives 3224 steps.
    Step(world, careening->time * 62 + 124);
    if (!ECS::Techs::Researched(r, 1, kCareening)) return "Careening never finished";
    // The rows are looked up again instead of using the earlier pointers, so the check reads what
    // the player has now.
    g = ECS::Players::UnitOf(r, 1, id.galley);
    t = ECS::Players::UnitOf(r, 1, id.transport);
    if (!g || Core::Rules::ClassValue(g->armours, g->armour_count, kPierce, 0) != pierce + 1)
        return "Careening did not add a ship's pierce armour";
    if (!t || t->garrison != room + 5) return "Careening did not make room in transports";

    Enrich(r, 2000);
    // The galley is spawned before the research is ordered, so the upgrade has to reach a ship
    // that already exists and not just the player's table.
    const Entity G = ECS::Units::Spawn(r, id.galley, 1, AtNavy(px, py));
    const Core::Rules::TechRules* war = world.data->Tech(kWarGalley);
    const Core::Rules::UnitRules* gally = world.data->Unit(UnitId(world, "GALLY"));
    if (!war || !gally || war->location != id.dock) return "War Galley is not the Dock's";
    if (ECS::Production::EnqueueTech(r, dock, kWarGalley, 1) != 0) return "the Castle Age dock refused War Galley";
    Step(world, war->time * 62 + 124);
    // The player's row is still asked for under the old galley's id; the upgrade shows in that row
    // having the hit points of the GALLY row.
    g = ECS::Players::UnitOf(r, 1, id.galley);
    if (!g || g->hp != gally->hp) return "War Galley did not upgrade the galley";
    if (!r.Valid(G) || !r.Has<Health>(G) || r.Get<Health>(G).maximum != gally->hp)
        return "a galley afloat was not upgraded to a War Galley";
    Remove(r, G);
    return nullptr;
}

const char* Galleon(ECS::Simulation& world, int sea) {
    ECS::Registry& r = world.registry;
    const int32_t canga = UnitId(world, "CANGA");
    const Core::Rules::UnitRules* rules = canga >= 0 ? world.data->Unit(canga) : nullptr;
    // The enemy's dock belongs to the second start, so with fewer than two starts the entity stays
    // null and starts[1] is not touched.
    const Entity E = world.starts.size() < 2 ? ECS::kNull
                                              : Shore::RaiseNear(world, 2, UnitId(world, "DOCK"), world.starts[1].first,
                                                                 world.starts[1].second, 40);
    if (!rules || E == ECS::kNull) return "no cannon galleon, or no shore for the enemy's dock";
    const Vector2D e = r.Get<Transform>(E).position;
    const int ex = TileOf(e.x), ey = TileOf(e.y);
    int sx = 0, sy = 0;
    bool found = false;
    // Distances are tried from the nearest outwards, and both loops stop with sx and sy still on
    // the tile that passed. On a diagonal the 18 counts along each axis, which is about 25.5 tiles
    // in a straight line.
    for (int i = 18; i <= 26 && !found; ++i)
        for (int k = 0; k < 8 && !found; ++k) {
            sx = ex + i * kDx[k];
            sy = ey + i * kDy[k];
            found = SeaOnlyNavy(world, sea, sx, sy);
        }
    if (!found) return "no water in range of the enemy dock";
    const Entity C = ECS::Units::Spawn(r, canga, 1, AtNavy(sx, sy));
    // Handled alone: the order takes hold at once, before the step that is measured.
    Handle(world, Core::AttackCommand{ECS::RawOf(C), ECS::RawOf(E), 1});
    const int32_t before = Hp(r, E);
    bool shot = false;
    for (int i = 0; i < 3720 && !shot; ++i) {
        world.Update(ECS::kStepMs);
        // Only the galleon's own projectile counts, so an arrow loosed elsewhere on the map does
        // not end the wait.
        shot = AnyProjectile(r, rules->projectile);
    }
    // The loop stops as soon as the shot is in the air. These 744 steps let it land before the
    // dock's hit points are compared.
    Step(world, 744);
    if (!shot) return "the cannon galleon never fired its shot";
    if (Hp(r, E) >= before) return "the cannon galleon's shot did no harm";
    Remove(r, C);
    return nullptr;
}

// The stages share one world, so their order matters: the queue test needs an idle dock, the duels
// need galleys without upgrades, and the research needs the queue emptied.
const char* Navy(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const IdsNavy id{UnitId(world, "DOCK"),  UnitId(world, "SGALY"), UnitId(world, "FRGAL"),
                 UnitId(world, "RMSHP"), UnitId(world, "XPORT"), UnitId(world, "FSHSP")};
    if (world.starts.empty()) return "no shore takes a dock";
    const Entity dock = Shore::RaiseNear(world, 1, id.dock, world.starts[0].first, world.starts[0].second, 40);
    if (dock == ECS::kNull) return "no shore takes a dock";

    const char* why = nullptr;
    for (int32_t ship : {id.galley, id.fire, id.demolition, id.transport, id.fisher}) {
        Enrich(r, 1000);
        // Only acceptance is tested here. No step runs between these orders and Abandon, so none
        // of the ships is ever finished, and the queue is dropped even after a refusal.
        if (ECS::Production::Enqueue(r, dock, ship, 1) != 0) why = "the Castle Age dock refused a ship the ages enable";
    }
    ECS::Production::Abandon(r, dock);
    if (why) return why;

    const int sea = Shore::Sea(world);
    int px = 0, py = 0;
    if (!OpenSea(world, sea, px, py)) return "Islands has no open sea";
    if (const char* fault = Duels(world, id, sea, px, py)) return fault;
    if (const char* fault = DockTechs(world, id, dock, px, py)) return fault;
    if (const char* fault = Galleon(world, sea)) return fault;
    return "ok";
}

const char* DeadTrap(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t trap = UnitId(world, "FTRAP"), remains = UnitId(world, "FTRAP_D"), fisher = UnitId(world, "FSHSP");
    if (trap < 0 || remains < 0 || fisher < 0) return "the dat has no fish trap, dead fish trap or fishing ship";
    const int sea = Shore::Sea(world);
    int sx = 0, sy = 0;
    // The order of the tests matters: starts[0] needs a start to exist, and OnSea reads the sx and
    // sy that NearestSpot has just filled in.
    if (world.starts.empty() ||
        !Shore::NearestSpot(world.grid, trap, world.starts[0].first, world.starts[0].second, 40, sx, sy) ||
        !OnSea(world, sea, sx, sy))
        return "no water near the start takes a fish trap";

    const Entity T = ECS::Buildings::Place(r, world.grid, trap, 1, sx, sy, true);
    if (T == ECS::kNull || !r.Has<Resource>(T)) return "a fish trap run out left nothing to rebuild";
    const Vector2D at = r.Get<Transform>(T).position;
    const Entity ship = ECS::Units::Spawn(r, fisher, 1, {at.x + Fixed32::FromInt(2), at.y});
    if (ECS::Players::Player* p = ECS::Players::Find(r, 1)) ECS::Players::AddStock(*p, Core::ResourceType::Wood, 1000);
    // With only 2 left the trap runs out soon after the fishing starts. The amount is set before
    // the gather order so the ship meets it that way.
    r.Get<Resource>(T).amount = 2;
    Handle(world, Core::GatherCommand{ECS::RawOf(ship), ECS::RawOf(T), 1});

    bool left = false;
    for (int i = 0; i < 3720 && !left; ++i) {
        world.Update(ECS::kStepMs);
        // Both halves are needed: the old entity must be destroyed, and the remains must stand on
        // the very tile where the trap was.
        left = !r.Valid(T) && !OfAt(r, remains, sx, sy).empty();
    }
    if (!left) return "a fish trap run out left nothing to rebuild";
    // One step is all the order gets: after it a trap must stand on the tile and the remains must
    // be gone. The unit's identity is enough, so the trap need not be finished.
    Give(world, Core::BuildCommand{ECS::RawOf(ship), trap, sx, sy, 1});
    world.Update(ECS::kStepMs);
    if (OfAt(r, trap, sx, sy).empty() || !OfAt(r, remains, sx, sy).empty())
        return "a fish trap was not put up again over its remains";
    return "ok";
}

// Only the exact text "ok" passes; each other verdict is printed as the reason and returns false.
bool VerdictNavy(const char* name, const char* verdict) {
    std::printf("%s=%s\n", name, verdict);
    return std::strcmp(verdict, "ok") == 0;
}

} // namespace

// The map script and the age must be set before StartGame, which builds the world from them.
// Islands is chosen for its water, and the ships and War Galley depend on the starting age.
bool CheckNavy() {
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.starting_age = 2;
    return VerdictNavy("navy", StartGame(world, setup) ? Navy(world) : "no shore takes a dock");
}

bool CheckDeadTrap() {
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.starting_age = 1;
    const bool started = StartGame(world, setup);
    return VerdictNavy("deadtrap", started ? DeadTrap(world) : "no water near the start takes a fish trap");
}

} // namespace Verify
