// Landings: one assault over the sea from start to finish. A transport from player 1's Dock stands off
// the first island, takes on two rams and knights to the room its rules name (a galley may not board; a
// villager may board it empty and not full), puts them ashore on the other island, and their assault must
// end the game in conquest although the defender's boats stay afloat; last, a knight aboard must die with
// his sunken transport.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Data.h"
#include "sim/Fighting.h"
#include "sim/UnitService.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Regions.h"
#include "sim/match/Victory.h"
#include "sim/movement/Navigation.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;
using ECS::Entity;

// Unit numbers by role, looked up by name in CheckLanding. The braces there fill the fields in
// this order, so a field moved here needs its name moved there too.
struct Ids {
    int32_t dock, transport, galley, fisher, ram, knight, villager, townCenter;
};

// Needs a Transform, which a unit aboard a holder has not got. Code that may meet a lost or
// garrisoned unit tests Has<Transform> first.
Vector2D Where(const ECS::Registry& r, Entity e) { return r.Get<Transform>(e).position; }
int Tile(Fixed32 c) { return TileOf(c); }

// Three things must agree: the unit still exists, its Garrisoned part names this very holder, and
// it has lost its place on the map. A unit merely on its way to board still has a Transform and
// does not count.
bool Aboard(const ECS::Registry& r, Entity unit, Entity holder) {
    const Garrisoned* g = r.TryGet<Garrisoned>(unit);
    return r.Valid(unit) && g && g->holder == holder && !r.Has<Transform>(unit);
}

// Passable under the ships' row but not under row 0, the land row. A tile that takes both ships
// and walkers is refused, and so is a sea row of 0 or less, which would ask about land or nothing.
bool SeaOnly(const ECS::Simulation& world, int sea, int x, int y) {
    return sea > 0 && world.grid.Passable(static_cast<uint8_t>(sea), x, y) && !world.grid.Passable(0, x, y);
}

// A unit made beside the Town Center on land; the null entity when there is no room or nothing is made.
Entity BesideTown(ECS::Simulation& world, Entity town, int32_t unit) {
    Vector2D at{};
    if (unit < 0 || !ECS::Buildings::Doorstep(world.registry, world.grid, town, at, 0)) return ECS::kNull;
    return ECS::Units::Spawn(world.registry, unit, 1, at);
}

// The first spot of the rings round the transport with open sea all round in the transport's region; the
// transport sent there. Null when it stood off, else the failure.
const char* StandOff(ECS::Simulation& world, int sea, Entity T) {
    const ECS::Registry& r = world.registry;
    const int tx = Tile(Where(r, T).x), ty = Tile(Where(r, T).y);
    // The transport's own water region, so that a spot on some other, unconnected water is passed
    // over.
    const int region = ECS::Navigation::RegionOf(r, world.grid, T);
    // Open means a block of five by five tiles, all on the map and all sea. No walker can then
    // stand within two tiles of the transport.
    auto open = [&](int cx, int cy) {
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (!world.grid.OnMap(x, y) || !SeaOnly(world, sea, x, y)) return false;
        return Pathfinding::RegionAt(world.grid, cx, cy, static_cast<uint8_t>(sea)) == region;
    };
    // Ring rad has 8 * rad tiles, 2 * rad to a side. The nearest ring is 6 tiles out, so the
    // transport has to leave the place where it was launched.
    for (int rad = 6; rad <= 30; ++rad)
        for (int s = 0; s < 8 * rad; ++s) {
            // With rad 6 and s 15, side is 1 and o is 3, which gives dx 6 and dy -3: a tile on the
            // right side, three above the middle.
            const int side = s / (2 * rad), o = s % (2 * rad);
            // Clockwise from the top-left corner: the top, right, bottom and left sides in turn.
            const int dx = side == 0 ? o - rad : side == 1 ? rad : side == 2 ? rad - o : -rad;
            const int dy = side == 0 ? -rad : side == 1 ? o - rad : side == 2 ? rad : rad - o;
            const int cx = tx + dx, cy = ty + dy;
            if (!open(cx, cy)) continue;
            // The first open spot decides: both ways out of the lines below return, so a transport
            // that fails to get there is not offered another spot.
            Give(world, Core::MoveCommand{ECS::RawOf(T), Fixed32::FromInt(cx), Fixed32::FromInt(cy), 1});
            Step(world, 3720);
            if (!r.Valid(T) || !r.Has<Transform>(T) || Shore::Apart(Where(r, T), Centre(cx, cy)) > Fixed32::FromInt(1))
                return "the transport never stood off";
            return nullptr;
        }
    return "no open sea off the first island";
}

// The nearest live entity of player 2 that is no boat the conquest spares; null when none.
Entity NearestFoe(const ECS::Simulation& world, const Ids& id, Vector2D from) {
    const ECS::Registry& r = world.registry;
    Entity best = ECS::kNull;
    Fixed32 bestD{0};
    for (Entity e : r.View<Identity, Owner, Transform>()) {
        // Owner is compared before Alive, and the dead are left out so that no attack order is
        // spent on them.
        if (r.Get<Owner>(e).player != 2 || !ECS::Combat::Alive(r, e)) continue;
        const int32_t u = r.Get<Identity>(e).unit;
        // These two kinds are the boats that must still be afloat when the game ends. Naming one
        // as a target would spoil that check and bring the conquest no nearer.
        if (u == id.fisher || u == id.transport) continue;
        const Fixed32 d = Shore::Apart(r.Get<Transform>(e).position, from);
        // bestD means nothing until a first foe is held, hence the test for null before it. On
        // equal distances the one met first stays.
        if (best == ECS::kNull || d < bestD) {
            best = e;
            bestD = d;
        }
    }
    return best;
}

// Plays the landing stage by stage on one world and returns the first failure's words, or "ok". It
// never returns null, unlike StandOff. Each stage starts from what the one before left: the dock
// trains the ship, the ship takes the party, the party takes the town.
const char* Assault(ECS::Simulation& world, const Ids& id) {
    ECS::Registry& r = world.registry;
    const int sea = Shore::Sea(world);
    const int x0 = world.starts[0].first, y0 = world.starts[0].second;
    const int x1 = world.starts[1].first, y1 = world.starts[1].second;
    const Entity town1 = FirstOf(r, id.townCenter, 1), town2 = FirstOf(r, id.townCenter, 2);
    // The other island's land region, read three tiles off the start in both directions.
    // CheckLanding has already made sure that this tile has a region; the landed party is held to
    // it below.
    const int r2 = Pathfinding::RegionAt(world.grid, x1 + 3, y1 + 3, 0);

    const Entity dock = Shore::RaiseNear(world, 1, id.dock, x0, y0, 40);
    if (dock == ECS::kNull) return "no shore on the first island takes a dock";

    Give(world, Core::TrainCommand{ECS::RawOf(dock), id.transport, 1, {}});
    const Core::Rules::UnitRules* xport = world.data->Unit(id.transport);
    // The time to wait, at 62 steps for each unit of train time with five units to spare: a train
    // time of 60 gives 65 * 62 = 4030 steps. The same 60 stands in when the rules are not found.
    const int limit = ((xport ? xport->train_time : 60) + 5) * 62;
    Entity T = ECS::kNull;
    for (int i = 0; i < limit && T == ECS::kNull; ++i) {
        world.Update(ECS::kStepMs);
        T = FirstOf(r, id.transport, 1);
    }
    if (T == ECS::kNull) return "the dock never launched the transport";

    // The party fills the room the transport's rules name: two rams, knights for the rest.
    const int room = xport ? xport->garrison : 0;
    // At least three, so that one knight sails beside the two rams; the last stage needs a knight
    // to drown.
    if (room < 3 || room > 40) return "the transport's room is not a war party's";
    std::vector<int32_t> kinds = {id.ram, id.ram};
    // Adds knights behind the rams: a room of 5 gives two rams and three knights. Later stages
    // count on the rams being party[0] and party[1] and on knights from index 2 on.
    kinds.resize(static_cast<size_t>(room), id.knight);
    std::vector<Entity> party;
    const char* why = nullptr;
    for (int32_t kind : kinds) {
        const Entity e = BesideTown(world, town1, kind);
        if (e == ECS::kNull) why = "no room by the Town Center for the war party";
        else party.push_back(e);
    }
    if (why) return why;

    {
        // The galley is made only to put the question to Accepts. It is destroyed before another
        // step runs, so it takes no part in what follows.
        const Entity galley = ECS::Units::Spawn(r, id.galley, 1, Where(r, T));
        if (galley != ECS::kNull && ECS::Garrisons::Accepts(r, T, galley)) why = "a galley may board a transport";
        if (!ECS::Garrisons::Accepts(r, T, party[0])) why = "a ram may not board a transport";
        if (galley != ECS::kNull) r.Destroy(galley);
        if (why) return why;
        // A villager may board an empty transport, so that the full one's refusal below is its room's.
        const Entity walker = BesideTown(world, town1, id.villager);
        if (walker == ECS::kNull) return "no room by the Town Center for a villager";
        const bool boards = ECS::Garrisons::Accepts(r, T, walker);
        // Removed before its answer is judged, so that only the party is left to board.
        r.Destroy(walker);
        if (!boards) return "a villager may not board an empty transport";
    }

    // Done before the boarding orders, so that the party cannot simply step aboard at the dock:
    // ship and soldiers have to be brought together.
    if (const char* off = StandOff(world, sea, T)) return off;

    // All are ordered at once, before any step, so the whole party boards the same ship together.
    for (Entity m : party) Give(world, Core::GarrisonCommand{ECS::RawOf(m), ECS::RawOf(T), 1});
    auto allAboard = [&] {
        for (Entity m : party)
            if (!Aboard(r, m, T)) return false;
        return true;
    };
    bool boarded = false;
    for (int i = 0; i < 14880 && !boarded; ++i) {
        world.Update(ECS::kStepMs);
        boarded = allAboard();
    }
    if (!boarded) return "the war party never got aboard";
    // allAboard asks the soldiers who holds them; this asks the ship how many it holds. The two
    // records must agree.
    if (ECS::Garrisons::Count(r, T) != room) return "the transport does not hold the party";

    const Entity extra = BesideTown(world, town1, id.villager);
    if (extra == ECS::kNull) return "no room by the Town Center for one more villager";
    const bool took = ECS::Garrisons::Accepts(r, T, extra);
    r.Destroy(extra);
    if (took) return "a full transport took one more than its room";

    const int W = world.grid.width;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    bool boats = false;
    // Tries the column midway between the starts, twenty rows from my - 10 to my + 9. The count
    // begins at k = 6, which is row my - 4, and k = 20 comes round to my - 10. Two tiles on a
    // diagonal must both be sea, one for each boat.
    for (int k = 6; W > 6 && k <= W - 1 && !boats; ++k) {
        const int y = my - 10 + k % 20;
        if (!SeaOnly(world, sea, mx, y) || !SeaOnly(world, sea, mx + 1, y + 1)) continue;
        ECS::Units::Spawn(r, id.fisher, 2, Centre(mx, y));
        ECS::Units::Spawn(r, id.transport, 2, Centre(mx + 1, y + 1));
        boats = true;
    }
    if (!boats) return "no open sea between the islands";
    // The goal is the other player's start, which lies inland, so the ship has to find its own
    // place on the shore to unload.
    Give(world, Core::UnloadCommand{ECS::RawOf(T), Fixed32::FromInt(x1), Fixed32::FromInt(y1), 1});

    bool emptied = false;
    for (int i = 0; i < 18600; ++i) {
        // Looked at before each step, so the loop ends without moving the world once the last
        // soldier is out.
        if (ECS::Garrisons::Count(r, T) == 0) {
            emptied = true;
            break;
        }
        world.Update(ECS::kStepMs);
        if (!r.Valid(T) || !r.Has<Transform>(T)) return "the transport was lost on the way";
        // Asks the ships' row alone, not SeaOnly: a ship may lie on a tile that walkers can use
        // too, as it may need to when it lands its load.
        if (!world.grid.Passable(static_cast<uint8_t>(sea), Tile(Where(r, T).x), Tile(Where(r, T).y)))
            return "the transport sailed onto the land";
    }
    if (!emptied) return "the transport never put its load ashore";

    for (Entity m : party) {
        if (!r.Valid(m) || !r.Has<Transform>(m)) return "a soldier was left aboard";
        const Vector2D at = Where(r, m);
        // Being ashore is not enough. The soldier's tile must belong to the region read at the
        // start, or he was set down on other land.
        if (Pathfinding::RegionAt(world.grid, Tile(at.x), Tile(at.y), 0) != r2)
            return "the party was put ashore off the other island";
    }

    // Only the two rams are sent at the Town Center. The knights get their targets from the loop
    // below, the first time after 310 steps.
    for (size_t i = 0; i < 2; ++i) Give(world, Core::AttackCommand{ECS::RawOf(party[i]), ECS::RawOf(town2), 1});
    const ECS::Victory::State* state = nullptr;
    for (int i = 1; i < 24800; ++i) {
        state = ECS::Victory::Read(r);
        if (state && state->gameOver) break;
        world.Update(ECS::kStepMs);
        // Orders are renewed every 310 steps. Only members in combat state 0 get the nearest foe;
        // the rest keep the target they have, so the rams are not called off the Town Center.
        if (i % 310 != 0) continue;
        for (Entity m : party) {
            if (!ECS::Combat::Alive(r, m) || !r.Has<Combat>(m) || r.Get<Combat>(m).state != 0) continue;
            const Entity foe = NearestFoe(world, id, Where(r, m));
            if (foe != ECS::kNull) Give(world, Core::AttackCommand{ECS::RawOf(m), ECS::RawOf(foe), 1});
        }
    }
    // Read once more because the loop's last step may have ended the game after the loop's last
    // look.
    state = ECS::Victory::Read(r);
    if (!state || !state->gameOver) return "the landing never ended the game";
    // Both fields hold one bit a player, at the player's number: player 2 is bit 2, value 4, and
    // player 1 is bit 1, value 2.
    if (!(state->defeated & (1u << 2)) || !(state->winners & (1u << 1)))
        return "the landing did not end in conquest for the attacker";
    // The game has ended by now, so finding both boats shows that they did not hold off the
    // defeat.
    if (FirstOf(r, id.fisher, 2) == ECS::kNull || FirstOf(r, id.transport, 2) == ECS::kNull)
        return "the defender's boats were destroyed, not exempted";

    Entity K = ECS::kNull;
    // Starts past the two rams and ends with the last living knight of the party.
    for (size_t i = 2; i < party.size(); ++i)
        if (ECS::Combat::Alive(r, party[i])) K = party[i];
    if (K == ECS::kNull) return "no knight came through the assault";
    Give(world, Core::GarrisonCommand{ECS::RawOf(K), ECS::RawOf(T), 1});
    bool in = false;
    // The assignment inside the condition stops the loop on the very step that takes him aboard.
    for (int i = 0; i < 7440 && !(in = Aboard(r, K, T)); ++i) world.Update(ECS::kStepMs);
    in = Aboard(r, K, T);
    if (!in) return "a knight on the shore could not board the transport waiting there";
    ECS::Mortality::Kill(r, world.grid, T);
    Step(world, 620);
    // A knight already removed and one still dying both pass; only one who exists and is not dying
    // has outlived the ship.
    if (r.Valid(K) && !r.Has<Dying>(K)) return "a soldier aboard outlived his sunken transport";
    return "ok";
}

} // namespace

// Prints one "landing=" line whatever happens, and passes only on the verdict "ok".
bool CheckLanding() {
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.starting_age = 2;
    const bool started = StartGame(world, setup);
    const Ids id{UnitId(world, "DOCK"),  UnitId(world, "XPORT"), UnitId(world, "SGALY"), UnitId(world, "FSHSP"),
                 UnitId(world, "BTRAM"), UnitId(world, "KNGHT"), UnitId(world, "VMBAS"), UnitId(world, "RTWC")};
    const ECS::Registry& r = world.registry;
    // The number of starts is tested before starts[1] is read. A region below 0 means there is no
    // walkable ground beside the second start, and so nothing to hold the landed party to.
    if (!started || world.starts.size() < 2 || FirstOf(r, id.townCenter, 1) == ECS::kNull ||
        FirstOf(r, id.townCenter, 2) == ECS::kNull ||
        Pathfinding::RegionAt(world.grid, world.starts[1].first + 3, world.starts[1].second + 3, 0) < 0) {
        std::printf("landing=Islands has no two towns to try\n");
        return false;
    }
    const char* verdict = Assault(world, id);
    std::printf("landing=%s\n", verdict);
    return std::strcmp(verdict, "ok") == 0;
}

} // namespace Verify
