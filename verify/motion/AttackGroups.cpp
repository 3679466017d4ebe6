// How a computer player groups and sends its soldiers and ships: the attack group's size and start, the
// enemy it may know, what allies share and answer, idle soldiers gathered and answering in town, a group
// ferried across water, and the fishing ships, boat explorers and boat attack groups of a harbour. The
// fixture seats play a rule that does nothing, so only the brains' own planning acts.
#include "verify/motion/AIGame.h"
#include "verify/motion/Index.h"
#include "verify/motion/ComputerFixtures.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Think.h"
#include "ai/script/Strategic.h"
#include "core/ConfigManager.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Events.h"
#include "sim/combat/Combat.h"
#include "sim/map/Regions.h"
#include "sim/match/Execute.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Verify {

namespace {

namespace C = ECS::Components;

// Looks a strategic number up by its script name, such as sn-initial-attack-delay, so the checks
// below need no table of indexes of their own.
AI::Lang::SN Sn(const char* name) { return AI::Lang::FindStrategic(name); }

// A number stored straight into the mind: no difficulty scaling, no bounds.
void Store(AI::Brain& brain, const char* name, int value) {
    // The looked-up number is the index into the mind's array. SetStrategic takes the same index
    // together with the setup, and CheckStrategicNumbers shows that it may change the value it is
    // given; a check that needs an exact value uses this instead.
    brain.mind.strategic[static_cast<size_t>(Sn(name))] = value;
}

// Fixed32 keeps 32 fraction bits, so adding 1 << 31 to the raw value adds one half: tile 5 gives
// 5.5.
Core::Fixed32 TileMiddle(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// Seats count from 0 here and players from 1: starts[0] belongs to player 1 and starts[1] to
// player 2. The index is not checked, so the caller must know that the start exists.
ECS::Components::Vector2D StartOf(const ECS::Simulation& world, size_t seat) {
    return Centre(world.starts[seat].first, world.starts[seat].second);
}

// Null for an entity that is gone as well as for one without a Combat component. Validity is asked
// first because soldiers may die while a check steps the world.
const C::Combat* CombatOf(const ECS::Registry& r, ECS::Entity e) {
    return r.Valid(e) ? r.TryGet<C::Combat>(e) : nullptr;
}

// True while waypoints remain: with 5 waypoints, next at 4 still counts and next at 5 means the
// trip is over. A lost ship and one without a path both read as not sailing.
bool Sailing(const ECS::Registry& r, ECS::Entity e) {
    const C::Path* path = r.Valid(e) ? r.TryGet<C::Path>(e) : nullptr;
    return path && path->next < path->waypoints.size();
}

// ---- attackgroups -------------------------------------------------------------------------------

const char* KnownEnemy() {
    // The enemy's start is explored before the first step, so the six spearmen of the fixture have
    // something known to attack. The verdict compares two views: what the soldiers aim at
    // (Attacking) and what the brain holds in its groups.
    Town town;
    if (const char* why = town.Open(true, kIdleScript)) return why;
    Step(*town.world, 3720);
    const int attacking = town.Attacking();
    // With no group left, soldiers that still aim at the enemy mean a wrong grouping, while none
    // aiming means that no attack came about. The two cases get different reasons.
    if (town.brain->groups.empty())
        return attacking > 0 ? "the attack group was not the game's size"
                             : "a full, gathered attack group did not attack the enemy it knew";
    // Groups without a target are left out, so a group still waiting at home cannot supply the
    // size that is judged below.
    size_t biggest = 0;
    for (const AI::Group& g : town.brain->groups)
        if (g.target != ECS::kNull) biggest = std::max(biggest, g.members.size());
    if (attacking == 0) return "a full, gathered attack group did not attack the enemy it knew";
    if (biggest != 4 && biggest != 5) return "the attack group was not the game's size";
    // Compared with the largest attacking group alone. Groups of 4 and 1 that both attack give 5
    // attackers against a biggest of 4, which fails.
    if (static_cast<size_t>(attacking) > biggest) return "soldiers outside the attack group went to attack";
    return nullptr;
}

// The same town as KnownEnemy but with nothing explored for the player. Either sign of leaving
// fails it: a spearman aiming at player 2, or one found far from the start.
const char* EnemyNotFound() {
    Town town;
    if (const char* why = town.Open(false, kIdleScript)) return why;
    Step(*town.world, 2480);
    const ECS::Registry& r = town.world->registry;
    const C::Vector2D home = StartOf(*town.world, 0);
    bool strayed = town.Attacking() > 0;
    for (ECS::Entity e : town.spearmen) {
        if (!r.Valid(e) || !r.Has<C::Transform>(e)) continue;
        // The fixture sets the spearmen down at most 13 tiles from the start along either axis, so
        // 20 tiles leaves them room to gather without being taken for a march.
        if (Shore::Apart(r.Get<C::Transform>(e).position, home) > Core::Fixed32::FromInt(20)) strayed = true;
    }
    return strayed ? "an attack group set out against an enemy the player had not found" : nullptr;
}

// With no enemy known the group has nowhere to go, yet its soldiers must still be counted by the
// fact. The threshold of 4 is the smaller of the two group sizes KnownEnemy accepts. Nothing else
// in the script writes goal 1, so a 1 there proves that the rule fired.
const char* WaitingAtHome() {
    Town town;
    if (const char* why = town.Open(false, "(defrule (attack-soldier-count >= 4) => (set-goal 1 1) (disable-self))\n"))
        return why;
    Step(*town.world, 2480);
    return town.brain->mind.goals[1] == 1 ? nullptr : "attack-soldier-count left out an attack group waiting at home";
}

// The enemy is explored here on purpose: otherwise a missing attack could come from not knowing
// where to go instead of from the number being 0. The number is stored after Open, whose reset of
// the mind would wipe it.
const char* NoAttackGroups() {
    Town town;
    if (const char* why = town.Open(true, kIdleScript)) return why;
    Store(*town.brain, "sn-number-attack-groups", 0);
    Step(*town.world, 2480);
    if (!town.brain->groups.empty() || town.Attacking() > 0) return "attack groups were made with sn-number-attack-groups 0";
    return nullptr;
}

// Looks twice at one town. After 4960 no spearman may aim at the enemy, and after 2480 more at
// least one must; without the second look a player that never attacks would pass. Both numbers are
// set after Open, because Open resets the mind.
const char* InitialDelay() {
    Town town;
    if (const char* why = town.Open(true, kIdleScript)) return why;
    AI::SetStrategic(town.brain->mind, Sn("sn-initial-attack-delay-type"), 2, &town.setup);
    AI::SetStrategic(town.brain->mind, Sn("sn-initial-attack-delay"), 90, &town.setup);
    Step(*town.world, 4960);
    if (town.Attacking() > 0) return "an attack group set out before the initial attack delay was over";
    Step(*town.world, 2480);
    if (town.Attacking() == 0) return "no attack group set out after the initial attack delay";
    return nullptr;
}

// Answered stages the blow and writes the number of soldiers that replied. That number is read
// only when it returned null. The ordinary blow must draw exactly 3, the blow at the exploring
// scout none.
const char* BlowsOutOfTown() {
    int32_t answered = 0;
    if (const char* why = Answered(false, answered)) return why;
    if (answered != 3) return "a blow out of town was not answered by the game's share of the idle soldiers";
    if (const char* why = Answered(true, answered)) return why;
    if (answered != 0) return "a blow at the exploring scout was answered";
    return nullptr;
}

// Player 3 explores the enemy's start and player 1 does not, so player 1's spearmen can aim at
// player 2 only through what the ally shares. The run with sharing 0 is the control: it shows that
// the knowledge does not arrive by another way.
const char* SharedKnowledge() {
    for (int sharing : {1, 0}) {
        Allies allies;
        if (const char* why = allies.Open()) return why;
        ECS::Simulation& world = *allies.world;
        // Set on the ally's brain, the one that has something to tell. Allies::Open left the
        // number at 0 for both brains, so the run with 0 confirms that state.
        AI::SetStrategic(allies.second->mind, Sn("sn-coop-share-information"), sharing, &allies.setup);
        ECS::Vision::Explore(world.registry, 3, world.starts[1].first, world.starts[1].second, 10);
        Step(world, 3720);
        const ECS::Registry& r = world.registry;
        bool knows = false;
        for (ECS::Entity e : allies.spearmen) {
            const C::Combat* c = CombatOf(r, e);
            // A soldier without a live target tells nothing and is passed over. One spearman
            // aiming at something of player 2 is enough for the whole run.
            if (!c || !r.Valid(c->target)) continue;
            const C::Owner* o = r.TryGet<C::Owner>(c->target);
            knows = knows || (o && o->player == 2);
        }
        if (sharing == 1 && !knows) return "a computer player did not know what its ally shared of the enemy";
        if (sharing == 0 && knows) return "a computer player knew what its ally did not share";
    }
    return nullptr;
}

// Player 1 is struck near its own start, and the verdict is read from the brain of player 3, which
// was not touched itself.
const char* HelpToAnAlly() {
    Allies allies;
    if (const char* why = allies.Open()) return why;
    ECS::Simulation& world = *allies.world;
    Step(world, 310);
    const auto [sx, sy] = world.starts[0];
    // The spearmen stand in rows below the start, so the striker goes four rows above it, out of
    // their way.
    const ECS::Entity striker = ECS::ScenarioWorld::Place(world.registry, world.grid, UnitId(world, "SPRMN"), 2,
                                                          Centre(sx + 3, sy - 4), Core::Fixed32{}, 0);
    if (striker == ECS::kNull) return "no room for the striker";
    if (allies.spearmen.empty()) return "no room for the spearmen";
    // The blow is dealt directly instead of waiting for the striker to land one, so its moment is
    // known and the 124 that follow are counted from it.
    ECS::Combat::Hurt(world.registry, world.grid, allies.spearmen.front(), Core::Fixed32::FromInt(1), striker, 2);
    Step(world, 124);
    // The call for help turns the ally on the striker's player and sends its forming groups out as they are.
    const AI::Brain& ally = *allies.second;
    bool sentAsIs = false;
    for (const AI::Group& g : ally.groups)
        sentAsIs = sentAsIs || (!g.members.empty() && g.size == static_cast<int32_t>(g.members.size()));
    if (ally.targetPlayer != 2 || !sentAsIs) return "an allied computer player did not answer a call for help";
    return nullptr;
}

// Attack groups are switched off, so the far spearman belongs to none and gathering is the one
// thing being varied. A fresh town is opened for gather 1 and for gather 0, since the first run
// moves the soldier.
const char* GatheringIdle() {
    for (int gather : {1, 0}) {
        Town town;
        if (const char* why = town.Open(false, kIdleScript)) return why;
        ECS::Simulation& world = *town.world;
        Store(*town.brain, "sn-number-attack-groups", 0);
        AI::SetStrategic(town.brain->mind, Sn("sn-gather-defense-units"), gather, &town.setup);
        const auto [sx, sy] = world.starts[0];
        // Fifteen tiles off on both axes, towards the middle of the map so that the spot stays on
        // it: a start at row 20 of 120 gives 35, one at row 100 gives 85.
        const int y = sy < world.grid.height / 2 ? sy + 15 : sy - 15;
        int x = sx < world.grid.width / 2 ? sx + 15 : sx - 15;
        // Only x walks back towards the start until a land tile is found. The row stays 15 tiles
        // away, so the soldier cannot begin inside the 9 tiles that count as home below.
        const int toward = x < sx ? 1 : -1;
        while (x != sx && !(world.grid.OnMap(x, y) && world.grid.GetTile(x, y).landPassable)) x += toward;
        const ECS::Entity far = ECS::ScenarioWorld::Place(world.registry, world.grid, UnitId(world, "SPRMN"), 1,
                                                          {TileMiddle(x), TileMiddle(y)}, Core::Fixed32{}, 0);
        if (far == ECS::kNull) return "no room for the far spearman";
        Step(world, 4650);
        const ECS::Registry& r = world.registry;
        // A soldier that was lost counts as not home, which fails the run with gathering on.
        const bool home = r.Valid(far) && r.Has<C::Transform>(far) &&
                          Shore::Apart(r.Get<C::Transform>(far).position, Centre(sx, sy)) <= Core::Fixed32::FromInt(9);
        if (gather == 1 && !home) return "an idle soldier in no group was not gathered at the Town Center";
        if (gather == 0 && home) return "an idle soldier was gathered at the Town Center with sn-gather-defense-units 0";
    }
    return nullptr;
}

// ---- crossing -----------------------------------------------------------------------------------

const char* Cross() {
    // Builds its own world instead of using Harbour, because it needs knights and a transport
    // together and a script that attacks at once. Player 1 gets a Dock, one ship and four knights
    // on the first island; the check then watches them board, land and strike on the second.
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.players[1].computer = 1;
    setup.starting_age = 2;
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    if (!StartGame(world, setup) || world.starts.size() < 2) return "Islands has no two islands to try";
    ECS::Registry& r = world.registry;
    const auto [ax, ay] = world.starts[0];
    const auto [bx, by] = world.starts[1];
    // Regions tell whether a ship is needed at all. A negative answer means no land region at that
    // tile, and equal regions would let the knights walk, so both refuse the map.
    const int theirs = Pathfinding::RegionAt(world.grid, bx + 3, by + 3, 0);
    const int ours = Pathfinding::RegionAt(world.grid, ax + 3, ay + 3, 0);
    const ECS::Entity centre = TownCenterOf(world, 1);
    if (centre == ECS::kNull || theirs < 0 || theirs == ours) return "Islands has no two islands to try";

    const ECS::Entity dock = Shore::RaiseNear(world, 1, UnitId(world, "DOCK"), ax, ay, 40);
    if (dock == ECS::kNull) return "no shore on the first island takes a dock";
    C::Vector2D spot{};
    // The ship is launched on the water side of the Dock, on the sea's layer: a ship on the land side
    // never moves.
    const int sea = Shore::Sea(world);
    // The sea layer is tested before the cast to uint8_t, where a negative value would turn into a
    // large layer number: -1 would become 255.
    if (sea <= 0 || !ECS::Buildings::Doorstep(r, world.grid, dock, spot, static_cast<uint8_t>(sea)))
        return "no transport launched";
    const Made ship = SpawnNamed(world, "XPORT", 1, spot, "no transport launched");
    if (!ship) return ship.why;
    const ECS::Entity transport = ship.entity;
    std::vector<ECS::Entity> knights;
    for (int k = 0; k < 4; ++k) {
        // Asked anew for each knight, because the one placed before may now stand on the last
        // spot. When no doorstep is left the loop ends early and the count below reports it.
        if (!ECS::Buildings::Doorstep(r, world.grid, centre, spot, 0)) break;
        const Made knight = SpawnNamed(world, "KNGHT", 1, spot, "no knight in the tables");
        if (!knight) return knight.why;
        knights.push_back(knight.entity);
    }
    if (knights.size() < 4) return "no room by the Town Center for the knights";

    AI::Brains* brains = r.Ctx().Find<AI::Brains>();
    if (!brains || brains->brains.empty()) return "no brain for the computer";
    AI::Brain& brain = brains->brains.front();
    brain.program = CompileText("(defrule (true) => (set-strategic-number sn-group-form-distance 20) "
                                "(set-strategic-number sn-percent-attack-soldiers 100) (attack-now) (disable-self))\n");
    // The mind is reset for the new rule count before anything is written into it. The stances and
    // whatever the first rule pass sets must come after, or the reset would wipe them.
    AI::Reset(brain.mind, brain.program.rules.size(), nullptr);
    brain.mind.stances[1] = 0;
    brain.mind.stances[2] = 2;
    // Player 1 must know something on the other island, or the attack group would have no target
    // to cross for.
    ECS::Vision::Explore(r, 1, bx, by, 10);

    // These three latch: once true they stay true, whatever happens to the knights later. They are
    // judged in the order of the journey, so the reason names the first stage that was not
    // reached.
    bool boarded = false, landed = false, struck = false;
    // Runs update by update, since a stay aboard or a blow could begin and end between two looks
    // further apart. The loop stops at the first blow, and 29760 updates is the limit.
    for (int i = 0; i < 29760 && !struck; ++i) {
        world.Update(ECS::kStepMs);
        for (ECS::Entity k : knights) {
            if (!r.Valid(k)) continue;
            if (const C::Garrisoned* g = r.TryGet<C::Garrisoned>(k); g && g->holder == transport) boarded = true;
            if (const C::Transform* t = r.TryGet<C::Transform>(k)) {
                // Adds one half and drops the fraction, which rounds to the nearest whole tile:
                // 7.25 gives 7 and 7.5 gives 8.
                const int tx = static_cast<int>((t->position.x.raw + 0x80000000LL) >> 32);
                const int ty = static_cast<int>((t->position.y.raw + 0x80000000LL) >> 32);
                if (Pathfinding::RegionAt(world.grid, tx, ty, 0) == theirs) landed = true;
            }
        }
        if (const ECS::Events::Log* log = ECS::Events::Read(r))
            for (const ECS::Events::Event& ev : log->events) {
                // The log may still hold events of earlier ticks; those were judged in their own
                // round. What is wanted is a blow suffered by player 2.
                if (ev.tick != log->tick || ev.kind != ECS::Events::Kind::Attacked || ev.player != 2) continue;
                // The striker may have died since the event was written, and its owner can be read
                // only while it exists.
                if (!r.Valid(ev.other)) continue;
                const C::Owner* o = r.TryGet<C::Owner>(ev.other);
                if (o && o->player == 1) struck = true;
            }
    }
    if (!boarded) return "the attack group never boarded its transport";
    if (!landed) return "the attack group was never landed on the enemy's island";
    if (!struck) return "the landed attack group never struck";
    return nullptr;
}

// ---- boats --------------------------------------------------------------------------------------

int32_t DataUnit(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

// How far from its Dock a fishing ship may go for fish.
const char* CheckFishLimit() {
    // Limit 1 must keep the ship in and limit -1, no limit, must let it go. The second run proves
    // that there is fish to go for, without which the first would pass for the wrong reason.
    // DataUnit supplies the unit because the harbour's world has not started yet when Open needs
    // it.
    for (int limit : {1, -1}) {
        Harbour harbour;
        if (const char* why = harbour.Open(DataUnit("FSHSP"), 1)) return why;
        AI::SetStrategic(harbour.brain->mind, Sn("sn-maximum-fish-boat-drop-distance"), limit, &harbour.setup);
        Step(*harbour.world, 1240);
        const ECS::Registry& r = harbour.world->registry;
        const ECS::Entity ship = harbour.ships.front();
        const C::Worker* w = r.Valid(ship) ? r.TryGet<C::Worker>(ship) : nullptr;
        const bool went = w && w->target != ECS::kNull;
        if (limit == 1 && went) return "a fishing ship went for fish further from the Dock than the rules allow";
        if (limit == -1 && !went) return "a fishing ship with no limit on its fish never went fishing";
    }
    return nullptr;
}

// The warship the boat attack groups leave over explores, when one explore group is asked for.
const char* CheckBoatExplorers() {
    // Three warships are placed so that one is left when the boat attack groups have taken theirs.
    // With one explore group asked for, that single ship must be in it and under way; with none,
    // explore groups may exist but must be empty.
    for (int groups : {1, 0}) {
        Harbour harbour;
        if (const char* why = harbour.Open(DataUnit("SGALY"), 3)) return why;
        AI::SetStrategic(harbour.brain->mind, Sn("sn-number-boat-explore-groups"), groups, &harbour.setup);
        Step(*harbour.world, 310);
        const ECS::Registry& r = harbour.world->registry;
        const auto& explorers = harbour.brain->boatExploreGroups;
        if (groups == 1) {
            if (explorers.size() != 1 || explorers.front().size() != 1)
                return "the warship the boat attack groups leave over was not sent exploring";
            if (std::none_of(explorers.front().begin(), explorers.front().end(),
                             [&](ECS::Entity e) { return Sailing(r, e); }))
                return "the exploring warship did not sail";
        } else {
            for (const auto& g : explorers)
                if (!g.empty()) return "a warship was put in a boat explore group with none asked for";
        }
    }
    return nullptr;
}

// Boat attack groups go for an enemy Dock they know and explore the water when they know none.
const char* CheckBoatAttackGroups() {
    // With the explore groups set to 0 neither warship is drawn off, so a ship that sails in the
    // second run belongs to the attack groups. Each run judges its own sign: a target on the Dock
    // when it is known, movement when it is not.
    for (bool known : {true, false}) {
        Harbour harbour;
        if (const char* why = harbour.Open(DataUnit("SGALY"), 2)) return why;
        ECS::Simulation& world = *harbour.world;
        Store(*harbour.brain, "sn-number-boat-explore-groups", 0);
        ECS::Entity enemyDock = ECS::kNull;
        if (known) {
            const int32_t dockUnit = UnitId(world, "DOCK");
            int x = 0, y = 0;
            if (world.starts.size() > 1 && dockUnit >= 0 &&
                Shore::NearestSpot(world.grid, dockUnit, world.starts[1].first, world.starts[1].second, 40, x, y)) {
                // The explored circle is centred on the new Dock and not on the enemy's start,
                // since the shore that takes it may lie up to 40 tiles away.
                enemyDock = ECS::Buildings::Place(world.registry, world.grid, dockUnit, 2, x, y, true);
                if (enemyDock != ECS::kNull) ECS::Vision::Explore(world.registry, 1, x, y, 6);
            }
            if (enemyDock == ECS::kNull) return "no shore for the enemy's Dock";
        }
        Step(world, 1240);
        const ECS::Registry& r = world.registry;
        bool hit = false, sailing = false;
        for (ECS::Entity e : harbour.ships) {
            const C::Combat* c = CombatOf(r, e);
            // In the run without a Dock enemyDock is the null entity, and an idle ship's target is
            // null too. The second test keeps those from counting as a hit.
            hit = hit || (c && c->target == enemyDock && enemyDock != ECS::kNull);
            sailing = sailing || Sailing(r, e);
        }
        if (known && !hit) return "a boat attack group did not attack the enemy's Dock it knew";
        if (!known && !sailing) return "a boat attack group that knew no enemy did not explore";
    }
    return nullptr;
}

// ---- answerdraft --------------------------------------------------------------------------------

// The unit on the first land-passable tile in the square rings 0 to 5 about the start moved (c, d)
// towards the map's middle; the null entity when none fits.
ECS::Entity PlaceInTown(ECS::Simulation& world, int32_t unit, uint8_t player, int c, int d) {
    const auto [sx, sy] = world.starts[0];
    // Signs that point to the map's middle: a start at column 20 of 120 gives 1, so c = 12 means
    // column 32; a start at column 100 gives -1 and column 88.
    const int dx = sx < world.grid.width / 2 ? 1 : -1, dy = sy < world.grid.height / 2 ? 1 : -1;
    auto land = [&](int x, int y) { return world.grid.OnMap(x, y) && world.grid.GetTile(x, y).landPassable; };
    int x = 0, y = 0;
    if (!RingSpot(land, sx + c * dx, sy + d * dy, 0, 5, x, y)) return ECS::kNull;
    return ECS::ScenarioWorld::Place(world.registry, world.grid, unit, player, {TileMiddle(x), TileMiddle(y)},
                                     Core::Fixed32{}, 0);
}

// Stages two places of action in one town. At the first, soldier a meets enemy e by itself while b
// is ordered onto e; at the second, enemy s strikes villager v with c idle nearby and d walking
// away. After the blow a and c must turn on s, while b and d must keep to their orders.
const char* Draft() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    auto owned = std::make_unique<ECS::Simulation>();
    ECS::Simulation& world = *owned;
    ECS::Registry& r = world.registry;
    AI::Brains* brains = StartGame(world, setup) ? r.Ctx().Find<AI::Brains>() : nullptr;
    if (!brains || brains->brains.empty() || world.starts.empty()) return "no brain for the computer seat";
    AI::Brain& brain = brains->brains.front();
    brain.program = CompileText(kIdleScript);
    AI::Reset(brain.mind, brain.program.rules.size(), &setup);
    brain.mind.stances[2] = 2;
    Step(world, 62);

    const int32_t spearman = UnitId(world, "SPRMN"), villager = UnitId(world, "VMBAS");
    // The offsets put a and e one tile apart, and s next to v some way off, so that a and b have
    // their own fight before the striker matters. PlaceInTown may shift a unit by up to 5 tiles
    // when the ground is blocked.
    const ECS::Entity a = PlaceInTown(world, spearman, 1, 12, 0);
    const ECS::Entity e = PlaceInTown(world, spearman, 2, 13, 0);
    const ECS::Entity b = PlaceInTown(world, spearman, 1, 12, 2);
    const ECS::Entity v = PlaceInTown(world, villager, 1, 0, 9);
    const ECS::Entity s = PlaceInTown(world, spearman, 2, 0, 10);
    const ECS::Entity c = PlaceInTown(world, spearman, 1, 3, 12);
    const ECS::Entity d = PlaceInTown(world, spearman, 1, 6, 7);
    for (ECS::Entity x : {a, e, b, v, s, c, d})
        if (x == ECS::kNull) return "no room in the town";

    if (C::Combat* ec = r.TryGet<C::Combat>(e)) ec->stance = 3;
    const auto [sx, sy] = world.starts[0];
    const int dx = sx < world.grid.width / 2 ? 1 : -1, dy = sy < world.grid.height / 2 ? 1 : -1;
    // Handled alone: the staged blow and walk start at once, before the brains' next step.
    Handle(world, Core::AttackCommand{ECS::RawOf(b), ECS::RawOf(e), 1});
    Handle(world, Core::MoveCommand{ECS::RawOf(d), Core::Fixed32::FromInt(sx + 40 * dx),
                                                          Core::Fixed32::FromInt(sy + 40 * dy), 1});
    Step(world, 124);
    // Null for a dead unit as well as for an idle one, so comparing the result with s or e also
    // fails when the soldier was lost.
    auto targetOf = [&](ECS::Entity x) {
        const C::Combat* cc = CombatOf(r, x);
        return cc ? cc->target : ECS::kNull;
    };
    const C::Combat* ac = CombatOf(r, a);
    // This must hold before the blow: the later test of a is about a soldier that chose its fight,
    // so a must have e as target without the ordered flag.
    if (!ac || ac->target != e || ac->ordered) return "the soldier by the enemy did not take it on of its own accord";

    // One point of damage is dealt directly to the villager in the name of s, so the call for help
    // does not wait for s to attack.
    ECS::Combat::Hurt(r, world.grid, v, Core::Fixed32::FromInt(1), s, 2);
    Step(world, 124);
    if (targetOf(c) != s) return "an idle soldier in the town did not go for the striker";
    if (targetOf(a) != s) return "a soldier fighting of its own accord did not go for the striker";
    if (targetOf(b) != e) return "a soldier its player sent to attack was taken off its target";
    if (CombatOf(r, d) && targetOf(d) == s) return "a soldier on its way out of town was turned back";
    return nullptr;
}

} // namespace

// Runs the checks in turn and stops at the first that gives a reason, so one line is printed
// whatever happens. They open worlds of their own and share nothing, so their order affects only
// which failure is named.
bool CheckAttackGroups() {
    const char* why = KnownEnemy();
    if (!why) why = EnemyNotFound();
    if (!why) why = WaitingAtHome();
    if (!why) why = NoAttackGroups();
    if (!why) why = InitialDelay();
    if (!why) why = BlowsOutOfTown();
    if (!why) why = SharedKnowledge();
    if (!why) why = HelpToAnAlly();
    if (!why) why = GatheringIdle();
    std::printf("attackgroups=%s\n", why ? why : "ok");
    return why == nullptr;
}

// Same pattern as CheckAttackGroups, on the Islands harbours: a null reason means passed, and a
// failure skips the checks after it.
bool CheckBoats() {
    const char* why = CheckFishLimit();
    if (!why) why = CheckBoatExplorers();
    if (!why) why = CheckBoatAttackGroups();
    std::printf("boats=%s\n", why ? why : "ok");
    return why == nullptr;
}

bool CheckAnswerDraft() {
    const char* why = Draft();
    std::printf("answerdraft=%s\n", why ? why : "ok");
    return why == nullptr;
}

bool CheckCrossing() {
    const char* why = Cross();
    std::printf("crossing=%s\n", why ? why : "ok");
    return why == nullptr;
}

} // namespace Verify
