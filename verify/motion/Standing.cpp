// Units that should not stand still: working units on their way to work ("walkers"), a soldier walking
// its waypoints ("waypoints"), and computer spearmen answering a blow in their town ("townstruck").
#include "verify/kit/Shared.h"
#include "verify/motion/Index.h"
#include "verify/motion/SeatChecks.h"
#include "verify/motion/Standing.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "sim/CombatComponents.h"
#include "sim/UnitService.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {

namespace {

// Four computer seats play 600 samples of about a second on the 144-tile map; the table of working units
// that stood still with a route ahead, the stuck samples and the samples walked with a route.
StillTable StuckSeconds(const char* map) {
    // Plays one game and samples each working unit every 62 steps. Positions are compared only
    // between samples, so a unit that moved and came back to the exact spot in between counts as
    // still.
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = map;
    setup.map_tiles = 144;
    // Player slots count from 1 and this array from 0, so player 3 plays civilisation 10.
    const int32_t civilisations[4] = {4, 7, 10, 13};
    for (int p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].computer = 1;
        setup.players[p].civilisation = civilisations[p - 1];
    }
    setup.difficulty = 0;
    StillTable table;
    auto world = std::make_unique<ECS::Simulation>();
    // A game that did not start gives an empty table; its walked count of 0 then fails in
    // WalkersVerdict.
    if (!StartGame(*world, setup)) return table;
    namespace C = ECS::Components;
    const ECS::Registry& r = world->registry;
    for (int sample = 0; sample < 600; ++sample) {
        Step(*world, 62);
        for (ECS::Entity e : r.View<C::Worker, C::Path, C::Transform>()) {
            const C::Path& path = r.Get<C::Path>(e);
            const Vector2D at = r.Get<C::Transform>(e).position;
            SampleStill(table, ECS::RawOf(e), at.x.raw, at.y.raw, path.next < path.waypoints.size());
        }
    }
    return table;
}

// A soldier walks three waypoints in their order and drops them at the last; a plain move clears new
// ones and it walks on to none of them; two given waypoints together walk them in formation.
const char* WaypointsCheck() {
    namespace C = ECS::Components;
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup())) return "the world did not start";
    (void)Core::CommandQueue::Get().PopAllCommands();
    ECS::Registry& r = world->registry;
    const Physics::Grid& grid = world->grid;

    int cx = 0, cy = 0;
    bool found = false;
    // The window of allowed corners grows by one tile each way per round, from the map's middle
    // out to 59 tiles, so the ground found is close to the centre.
    for (int s = 0; s < 60 && !found; ++s)
        found = OpenBlock(grid, 17, 17, grid.height / 2 - s - 8, grid.height / 2 + s - 8, grid.width / 2 - s - 8,
                          grid.width / 2 + s - 8, cx, cy);
    if (!found) return "no open ground";
    // OpenBlock gives the corner of the block; eight more is the middle of 17, with eight open
    // tiles on every side.
    cx += 8;
    cy += 8;
    // Quarter tiles from the centre.
    auto at = [&](int qx, int qy) {
        // A quarter tile is 1 << 30 in raw units. It is multiplied rather than shifted in because
        // the quarters can be negative: -23 gives 5.75 tiles to the left, still inside the block.
        return Vector2D{Core::Fixed32{(int64_t{cx} << 32) + qx * (int64_t{1} << 30)},
                        Core::Fixed32{(int64_t{cy} << 32) + qy * (int64_t{1} << 30)}};
    };
    // The start and the three waypoints are the corners of a diamond round the centre. The
    // straight way from one to the next stays clear of the later ones, so reaching a later one
    // early means the order was broken.
    const Vector2D S = at(-23, -1), W[3] = {at(1, -21), at(21, -1), at(1, 19)};
    const int32_t spearman = UnitId(*world, "SPRMN");
    auto soldier = [&](Vector2D where) {
        const ECS::Entity e = spearman < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearman, 1, where);
        if (!r.Valid(e)) return e;
        if (auto* c = r.TryGet<C::Combat>(e)) c->stance = 3;
        if (auto* h = r.TryGet<C::Health>(e)) h->hitPoints = h->maximum = 30000;
        return e;
    };
    // A lost unit is reported at (-1000, -1000), off the map, so each nearness test against a
    // waypoint fails without a case of its own.
    auto positionOf = [&](ECS::Entity e) {
        if (r.Valid(e))
            if (const C::Transform* t = r.TryGet<C::Transform>(e)) return t->position;
        return Vector2D{Core::Fixed32{-0x3E800000000LL}, Core::Fixed32{-0x3E800000000LL}};
    };
    auto within = [](Vector2D a, Vector2D b, int64_t raw) { return Shore::Apart(a, b).raw <= raw; };
    // About 0.6 of a tile.
    constexpr int64_t kClose = 0x99999998;
    auto lay = [&](std::vector<Core::EntityId> units, Vector2D to) {
        Give(*world, Core::WaypointCommand{std::move(units), to.x, to.y, Core::Formation::Line, 1});
    };

    const ECS::Entity J = soldier(S);
    if (!r.Valid(J)) return "a unit did not walk its three waypoints";
    // All three are laid before a step runs, so the order of these calls is the order the unit has
    // to keep.
    for (const Vector2D& w : W) lay({ECS::RawOf(J)}, w);
    int expected = 0;
    bool walked = false;
    for (int t = 0; t < 3720 && !walked; ++t) {
        world->Update(ECS::kStepMs);
        const Vector2D p = positionOf(J);
        // expected is the waypoint due next. While it is 0, coming close to W[1] or W[2] is a
        // failure; once it is 2 nothing is left to skip and only arrival counts.
        if (expected < 2) {
            for (int later = expected + 1; later < 3; ++later)
                if (within(p, W[later], kClose)) return "a waypoint was walked to before the one laid before it";
            if (within(p, W[expected], kClose)) ++expected;
        } else {
            walked = within(p, W[2], kClose);
        }
    }
    if (!walked) return "a unit did not walk its three waypoints";
    // The unit counts as arrived 0.6 of a tile early, so it gets 124 more steps, about two
    // seconds, to finish and drop its Waypoints.
    Step(*world, 124);
    if (r.Has<C::Waypoints>(J)) return "a route walked to its end was kept";

    lay({ECS::RawOf(J)}, W[0]);
    lay({ECS::RawOf(J)}, W[1]);
    Step(*world, 62);
    // Shows that there are waypoints to clear; without this the test after the move could pass on
    // a unit that had none.
    if (!r.Has<C::Waypoints>(J)) return "a unit given waypoints kept none";
    Give(*world, Core::MoveCommand{ECS::RawOf(J), S.x, S.y, 1});
    Step(*world, 1);
    if (r.Has<C::Waypoints>(J)) return "a move did not clear the waypoints";
    // Runs on for about half a minute, since a waypoint kept somewhere else would show only once
    // the unit set off for it again.
    for (int t = 0; t < 1860; ++t) {
        world->Update(ECS::kStepMs);
        if (within(positionOf(J), W[1], kClose)) return "a unit walked on to a waypoint after a move";
    }
    if (!within(positionOf(J), S, 0x100000000LL)) return "a unit did not end its move";

    const ECS::Entity Q = soldier(at(-23, 3));
    lay({ECS::RawOf(J), ECS::RawOf(Q)}, W[0]);
    lay({ECS::RawOf(J), ECS::RawOf(Q)}, W[1]);
    Step(*world, 2480);
    for (ECS::Entity e : {J, Q}) {
        if (r.Valid(e) && r.Has<C::Waypoints>(e)) return "a group's route was not walked to its end";
        // Three tiles of leeway, as units in formation do not end on the waypoint itself. A lost
        // unit passes the line above but fails here through its place off the map.
        if (!within(positionOf(e), W[1], 0x300000000LL)) return "a group did not reach its last waypoint";
    }
    // Just under a quarter of a tile.
    if (within(positionOf(J), positionOf(Q), 0x3FFFFFFF)) return "a group stood on one spot rather than in formation";
    return nullptr;
}

} // namespace

// Entries are found by entity index, but the full id is compared too: when an index is reused by a
// new unit, the streak starts again instead of passing from one unit to the next.
void SampleStill(StillTable& table, uint32_t id, int64_t x, int64_t y, bool ahead) {
    const size_t index = ECS::IndexOf(ECS::Entity{id});
    if (index >= table.entries.size()) table.entries.resize(index + 1);
    StillEntry& t = table.entries[index];
    if (ahead) ++table.walked;
    if (t.id == static_cast<int64_t>(id) && ahead && t.x == x && t.y == y) {
        ++t.streak;
        // The first sample at a spot only records it. A unit seen 12 times in a row at one spot
        // with a route ahead reaches a streak of 11 and adds 2 to stuck. A sample without a route
        // sets the streak back to 0.
        if (t.streak > 9) ++table.stuck;
    } else {
        t.streak = 0;
    }
    t.id = id;
    t.x = x;
    t.y = y;
}

const char* WalkersVerdict(const StillTable& arabia, const StillTable& islands) {
    // Seats that never sent anyone anywhere stand still without a route: that proves nothing.
    if (arabia.walked < 100) return "nobody walked to work on Arabia";
    if (islands.walked < 100) return "nobody walked to work on Islands";
    // The limit is shared by both maps: 12 and 8 pass, 12 and 9 do not.
    if (arabia.stuck + islands.stuck > 20) return "villagers stood still on their way to work";
    return nullptr;
}

bool CheckWalkers() {
    const StillTable arabia = StuckSeconds("Arabia");
    const StillTable islands = StuckSeconds("Islands");
    const long a = static_cast<long>(arabia.stuck), i = static_cast<long>(islands.stuck);
    const char* why = WalkersVerdict(arabia, islands);
    std::printf("walkers=%s arabia_stuck_seconds=%ld islands_stuck_seconds=%ld\n", why ? why : "ok", a, i);
    return !why;
}

bool CheckWaypoints() {
    const char* why = WaypointsCheck();
    // WaypointsCheck can return early with orders still waiting. The queue outlives its world, so
    // it is emptied here on every outcome to keep those orders out of the next check's game.
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("waypoints=%s\n", why ? why : "ok");
    return !why;
}

// Tests the town's border from both sides: one blow must count as inside and the other as outside,
// so an answer that is the same for every distance fails.
bool CheckTownStruck() {
    const bool nearby = StruckInTown(2);
    const bool far = StruckInTown(8);
    const char* why = nullptr;
    if (!nearby) why = "a blow two tiles past the town's size was not taken as in the town";
    else if (far) why = "a blow eight tiles past the town's size was taken as in the town";
    std::printf("townstruck=%s near=%d far=%d\n", why ? why : "ok", nearby ? 1 : 0, far ? 1 : 0);
    return !why;
}

} // namespace Verify
