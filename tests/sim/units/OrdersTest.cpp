/*
 * Runs player commands, and the order functions behind them, on small hand-built worlds and checks
 * the components they leave behind. A table of command rows and subject kinds compares the world's
 * image before and after each command, so wrongly obeyed and wrongly refused commands both show.
 * The later tests cover queue order, shared routes, waypoints, formations, stances, rally points,
 * the job reset and work assignments. Orders only lay down paths and states here: no movement
 * stage runs, so units keep their places and a finished walk is imitated by clearing
 * destinationSet. BeginStep opens a step and forgets the walks others could share.
 */
#include "UnitsWorld.h"

#include "sim/map/Clearance.h"
#include "sim/movement/Formations.h"
#include "sim/units/Mortality.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
using ECS::RawOf;

// ---------------------------------------------------------------------------------------------------
// Who may give a command: one row per command kind (or malformed variant of one), one column per kind of
// subject. Each row names the columns where the command must take effect; in every other column the world
// must come out exactly as it went in. Later kinds add their rows here.
// ---------------------------------------------------------------------------------------------------

enum class Subject {
    Own,              // player 1's own unit or building
    Foreign,          // player 2's
    Nature,           // nature's animal (a building for building rows), the cheat off
    NatureCheat,      // the same with player 1's command-nature cheat on
    NatureResource,   // nature's resource object (nature's building for building rows), the cheat on
    Inside,           // player 1's unit inside a holder (no Transform)
    Dying,            // player 1's unit whose death is playing
    Gone,             // a destroyed entity of player 1
    Recycled,         // a destroyed entity whose index now belongs to another unit of player 1
};
// The columns of the table. An enum cannot be looped over, so a new subject kind is tested only
// once it is listed here, and it also needs a case in NameOf and in the Stage constructor.
constexpr Subject kSubjects[] = {Subject::Own, Subject::Foreign, Subject::Nature, Subject::NatureCheat,
                                 Subject::NatureResource, Subject::Inside, Subject::Dying, Subject::Gone,
                                 Subject::Recycled};

// Names the column in a failure message. The switch has no default, so a compiler that warns about
// unhandled enumerators can point at a kind left out; the question mark serves values outside the
// enum.
const char* NameOf(Subject s) {
    switch (s) {
    case Subject::Own: return "own";
    case Subject::Foreign: return "foreign";
    case Subject::Nature: return "nature";
    case Subject::NatureCheat: return "nature with the cheat";
    case Subject::NatureResource: return "nature's resource with the cheat";
    case Subject::Inside: return "inside a holder";
    case Subject::Dying: return "dying";
    case Subject::Gone: return "gone";
    case Subject::Recycled: return "recycled";
    }
    return "?";
}

// Units are spearmen (they fight, so stances apply) with a walk under way; the nature unit is a wolf.
// Buildings are barracks.
struct Stage {
    World w;
    Entity subject = ECS::kNull;
    Entity bystander = ECS::kNull;  // another own unit (the recycled id's new owner of the index)

    // Builds one cell of the table: a fresh world holding the subject in the state asked for. The
    // holder and the bystander are made for each kind of subject, used or not, and always before
    // the subject.
    Stage(Subject s, bool building) {
        const Entity holder = w.Building(kBarracks, 1, 5, 5);
        bystander = w.Spawn(kSpearman, 1, 14, 14);
        w.GiveWalk(bystander, 20, 14);
        // Makes the subject as a unit or as a building from the same case. For building rows a
        // spearman's id is turned into a barracks, while other ids pass through unchanged, which
        // is why the nature cases choose kBarracks themselves.
        auto unit = [&](int32_t id, uint8_t owner) {
            if (building) return w.Building(id == kSpearman ? kBarracks : id, owner);
            const Entity e = w.Spawn(id, owner, 10, 10);
            // The walk gives a command something to end or replace. The Stop row counts on it: it
            // expects the image to change, and a unit already standing still might come out of a
            // stop just as it went in.
            w.GiveWalk(e, 20, 10);
            return e;
        };
        switch (s) {
        case Subject::Own: subject = unit(kSpearman, 1); break;
        case Subject::Foreign: subject = unit(kSpearman, 2); break;
        case Subject::Nature: subject = unit(building ? kBarracks : kWolf, 0); break;
        case Subject::NatureCheat:
            subject = unit(building ? kBarracks : kWolf, 0);
            w.CommandNature(1, true);
            break;
        case Subject::NatureResource:
            // The cheat is on in this case too, so a refusal comes from what the subject is and
            // not from who owns it: nature's animals obey player 1 under the cheat, its trees and
            // buildings do not.
            subject = building ? unit(kBarracks, 0) : w.Resource(kTree, 1);
            w.CommandNature(1, true);
            break;
        case Subject::Inside:
            subject = unit(kSpearman, 1);
            // Only units go inside. In a building row this case would leave an ordinary barracks
            // of player 1, and the test skips that pairing, as it does for Dying.
            if (!building) w.PutInside(subject, holder);
            break;
        case Subject::Dying:
            subject = unit(kSpearman, 1);
            if (!building) {
                // The kill comes before the walk is given, so the walk lies on a unit that is
                // already dying when the command arrives. The other way round, the death could
                // clear the walk and leave nothing to protect.
                ECS::Mortality::Kill(w.r, w.grid, subject);
                w.GiveWalk(subject, 20, 10);  // even a stale walk must not be replaced
            }
            break;
        case Subject::Gone:
            subject = unit(kSpearman, 1);
            // The subject variable keeps the old id after the entity is destroyed, and the command
            // is made from that stale id.
            w.r.Destroy(subject);
            break;
        case Subject::Recycled: {
            subject = unit(kSpearman, 1);
            w.r.Destroy(subject);
            // Relies on the registry handing the freed index to the next entity created, so
            // nothing else may be created between the destroy and this line. The two checks below
            // confirm the setup: same index, different id. Code that looked up the index alone
            // would command the new spearman by mistake.
            const Entity reuse = unit(kSpearman, 1);
            EXPECT_EQ(ECS::IndexOf(reuse), ECS::IndexOf(subject));
            EXPECT_NE(reuse, subject);
            break;
        }
        }
    }
};

struct Row {
    const char* name;
    bool building;                                      // the subject is a building
    // A function and not a finished command, because the subject's id exists only once the stage
    // for the cell has been built. Rows about missing units ignore the argument.
    std::function<Core::Command(Core::EntityId)> make;  // the command naming the subject
    // An empty set means the command must be refused for every kind of subject.
    std::set<Subject> applies;                          // where it must change the world
};

// The usual answer for a unit command that needs a place in the world: player 1's own unit, and
// nature's animal under the cheat. Units inside a holder are left out, and the rows that reach
// them name that subject themselves.
const std::set<Subject> kCommandable = {Subject::Own, Subject::NatureCheat};

// Builds the rows of the table. The last plain number in most commands is the player stamped on
// it, and that stamp decides whose subjects obey: a Move stamped 2 works on the foreign unit and
// fails on player 1's own. The cheat belongs to player 1, so it does not help a command stamped 2
// with nature's wolf.
std::vector<Row> Rows() {
    // The goal differs from (20, 10), where the subject's walk already leads, so an obeyed move
    // shows up as a change. The lambdas capture both values by copy, since they are called after
    // this function has returned.
    const Fixed32 x = Fixed32::FromInt(30), y = Fixed32::FromInt(12);
    return {
        {"Move", false, [=](Core::EntityId e) { return Core::MoveCommand{e, x, y, 1}; }, kCommandable},
        {"FormationMove", false, [=](Core::EntityId e) { return Core::FormationMoveCommand{{e}, x, y, Core::Formation::Box, 1}; }, kCommandable},
        {"Waypoint", false, [=](Core::EntityId e) { return Core::WaypointCommand{{e}, x, y, Core::Formation::Line, 1}; }, kCommandable},
        {"Stop", false, [](Core::EntityId e) { return Core::StopCommand{e, 1}; }, kCommandable},
        // A stance needs no place in the world: a unit inside a holder takes it too.
        {"Stance hold", false, [](Core::EntityId e) { return Core::StanceCommand{e, 2, 1}; },
         {Subject::Own, Subject::NatureCheat, Subject::Inside}},
        {"Rally", true, [=](Core::EntityId e) { return Core::RallyCommand{e, x, y, Core::kNoEntity, 1}; }, {Subject::Own}},
        // Fields out of their range change nothing, whoever is named.
        {"Stance 4", false, [](Core::EntityId e) { return Core::StanceCommand{e, 4, 1}; }, {}},
        {"Stance 255", false, [](Core::EntityId e) { return Core::StanceCommand{e, 255, 1}; }, {}},
        {"FormationMove formation 4", false,
         [=](Core::EntityId e) { return Core::FormationMoveCommand{{e}, x, y, static_cast<Core::Formation>(4), 1}; }, {}},
        {"Waypoint formation 200", false,
         [=](Core::EntityId e) { return Core::WaypointCommand{{e}, x, y, static_cast<Core::Formation>(200), 1}; }, {}},
        {"FormationMove without units", false, [=](Core::EntityId) { return Core::FormationMoveCommand{{}, x, y, Core::Formation::Line, 1}; }, {}},
        {"Waypoint without units", false, [=](Core::EntityId) { return Core::WaypointCommand{{}, x, y, Core::Formation::Line, 1}; }, {}},
        {"FormationMove naming one unit 1001 times", false,
         [=](Core::EntityId e) { return Core::FormationMoveCommand{std::vector<Core::EntityId>(1001, e), x, y, Core::Formation::Line, 1}; }, {}},
        {"Waypoint naming one unit 1001 times", false,
         [=](Core::EntityId e) { return Core::WaypointCommand{std::vector<Core::EntityId>(1001, e), x, y, Core::Formation::Line, 1}; }, {}},
        // Only villagers lay walls, and only a finished gate locks.
        {"Wall laid by a soldier", false,
         [](Core::EntityId e) { return Core::WallCommand{{e}, 72, 20, 12, 24, 12, 1}; }, {}},
        {"Gate lock on a building that is no gate", true, [](Core::EntityId e) { return Core::GateCommand{e, 1, 1}; }, {}},
        // Work is for workers: a spearman neither gathers, builds, repairs nor carries, and a barracks holds
        // nobody to send back to work.
        {"Gather by a soldier", false, [](Core::EntityId e) { return Core::GatherCommand{e, e, 1}; }, {}},
        {"Build by a soldier", false, [](Core::EntityId e) { return Core::BuildCommand{e, 70, 30, 12, 1}; }, {}},
        {"Repair by a soldier", false, [](Core::EntityId e) { return Core::RepairCommand{{e}, e, 1}; }, {}},
        {"Repair of the subject by nobody", true, [](Core::EntityId e) { return Core::RepairCommand{{}, e, 1}; }, {}},
        {"DropOff by a soldier", false, [](Core::EntityId e) { return Core::DropOffCommand{e, Core::kNoEntity, 1}; }, {}},
        {"DropOff at the subject building", true, [](Core::EntityId e) { return Core::DropOffCommand{Core::kNoEntity, e, 1}; }, {}},
        {"BackToWork at a building holding nobody", true, [](Core::EntityId e) { return Core::BackToWorkCommand{e, 1}; }, {}},
        {"Move stamped with another player", false, [=](Core::EntityId e) { return Core::MoveCommand{e, x, y, 2}; },
         {Subject::Foreign}},
        // Holders: a barracks holds nobody and has no bell, a spearman is no transport, no holder takes anyone.
        {"Garrison into no holder", false, [](Core::EntityId e) { return Core::GarrisonCommand{e, Core::kNoEntity, 1}; }, {}},
        {"Garrison into itself", false, [](Core::EntityId e) { return Core::GarrisonCommand{e, e, 1}; }, {}},
        {"Ungarrison of an empty building", true, [](Core::EntityId e) { return Core::UngarrisonCommand{e, 1}; }, {}},
        {"TownBell at a building without a bell", true, [](Core::EntityId e) { return Core::TownBellCommand{e, 1}; }, {}},
        {"Unload of a unit that holds nobody", false, [=](Core::EntityId e) { return Core::UnloadCommand{e, x, y, 1}; }, {}},
        // Duties stop the unit and take it up; a duty with a dead or missing charge only stops it.
        {"Patrol", false, [=](Core::EntityId e) { return Core::PatrolCommand{{e}, x, y, 1}; }, kCommandable},
        {"Patrol naming one unit 1001 times", false,
         [=](Core::EntityId e) { return Core::PatrolCommand{std::vector<Core::EntityId>(1001, e), x, y, 1}; }, {}},
        {"Guard of no charge", false, [](Core::EntityId e) { return Core::GuardCommand{{e}, Core::kNoEntity, 1}; }, {}},
        {"Follow of itself", false, [](Core::EntityId e) { return Core::FollowCommand{{e}, e, 1}; }, {}},
        // A spearman is no monk, no engine and attacks nothing that is not there.
        {"Heal of nobody", false, [](Core::EntityId e) { return Core::HealCommand{e, Core::kNoEntity, 1}; }, kCommandable},
        {"Relic of no relic", false, [](Core::EntityId e) { return Core::RelicCommand{e, Core::kNoEntity, 1}; }, {}},
        {"Pack of a unit that does not pack", false, [](Core::EntityId e) { return Core::PackCommand{{e}, 1, 1}; }, {}},
        {"Attack on itself", false, [](Core::EntityId e) { return Core::AttackCommand{e, e, 1}; }, {}},
        {"Attack on nothing", false, [](Core::EntityId e) { return Core::AttackCommand{e, Core::kNoEntity, 1}; }, {}},
        {"Form of one unit", false, [](Core::EntityId e) { return Core::FormCommand{{e, e}, Core::Formation::Line, 1}; }, {}},
        {"Form formation 4", false,
         [](Core::EntityId e) { return Core::FormCommand{{e, e}, static_cast<Core::Formation>(4), 1}; }, {}},
        {"Disband outside a formation", false, [](Core::EntityId e) { return Core::DisbandCommand{{e}, 1}; }, {}},
        // Delete needs no place in the world: a unit inside a holder dies too.
        {"Delete", false, [](Core::EntityId e) { return Core::DeleteCommand{e, 1}; },
         {Subject::Own, Subject::NatureCheat, Subject::Inside}},
        {"Delete building", true, [](Core::EntityId e) { return Core::DeleteCommand{e, 1}; }, {Subject::Own}},
        {"Train", true, [](Core::EntityId e) { return Core::TrainCommand{e, kSpearman, 1, {}}; }, {Subject::Own}},
        {"Train stamped with another player", true,
         [](Core::EntityId e) { return Core::TrainCommand{e, kSpearman, 2, {}}; }, {Subject::Foreign}},
        {"Train listing the subject beside the bystander's barracks", true,
         [](Core::EntityId e) { return Core::TrainCommand{Core::kNoEntity, kSpearman, 1, {e}}; }, {Subject::Own}},
        {"CancelTrain of an empty queue", true, [](Core::EntityId e) { return Core::CancelTrainCommand{e, 0, 1}; }, {}},
        {"Research of a technology made elsewhere", true,
         [](Core::EntityId e) { return Core::ResearchCommand{e, 1, 1, {}}; }, {}},
        // A barracks is no market and trades with nobody; a spearman is no trader.
        {"Market sale at a building that is no market", true,
         [](Core::EntityId e) { return Core::MarketCommand{e, 0, 1, 0, 1}; }, {}},
        {"Market purchase at a building that is no market", true,
         [](Core::EntityId e) { return Core::MarketCommand{e, 2, 5, 1, 1}; }, {}},
        {"Trade by a soldier", false, [](Core::EntityId e) { return Core::TradeCommand{e, Core::kNoEntity, 1}; }, {}},
        {"Trade with a building that is no trade site", true,
         [](Core::EntityId e) { return Core::TradeCommand{Core::kNoEntity, e, 1}; }, {}},
    };
}

// Every row meets every kind of subject that makes sense for it, nine for a unit row and seven for
// a building row. EXPECT is used so that one wrong cell does not hide the others.
TEST(Orders, CommandsTakeEffectOnlyWhereTheIssuerMayGiveThem) {
    LoadSampleTables();
    for (const Row& row : Rows()) {
        for (Subject s : kSubjects) {
            // Buildings neither board holders nor die slowly.
            if (row.building && (s == Subject::Inside || s == Subject::Dying)) continue;
            // A new stage for each cell, so that a command which took effect cannot colour the
            // next comparison.
            Stage stage(s, row.building);
            // The image is taken before BeginStep, so opening a step must not alter it. If it did,
            // the refused cells would all report a change.
            const uint64_t before = stage.w.Image();
            stage.w.BeginStep();
            stage.w.Run(row.make(RawOf(stage.subject)));
            const bool changed = stage.w.Image() != before;
            // The comparison works both ways: it fails when a listed subject is left untouched and
            // when an unlisted one changes anything in the image.
            EXPECT_EQ(changed, row.applies.count(s) == 1) << row.name << " on " << NameOf(s);
        }
    }
}

// ---------------------------------------------------------------------------------------------------

TEST(Orders, TwoCommandsForOneUnitInOneStepApplyInQueueOrder) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kSpearman, 1);
    const Core::Command waypoint = Core::WaypointCommand{{RawOf(u)}, Fixed32::FromInt(30), Fixed32::FromInt(30), Core::Formation::Line, 1};
    const Core::Command move = Core::MoveCommand{RawOf(u), Fixed32::FromInt(5), Fixed32::FromInt(40), 1};
    const Core::Command stop = Core::StopCommand{RawOf(u), 1};

    w.BeginStep();
    // The waypoint alone would send the idle unit to (30, 30) and leave a queue on it. The move
    // then replaces the path with one to (5, 40) and removes the queue.
    for (const Core::Command& c : {waypoint, move}) w.Run(c);
    EXPECT_FALSE(w.r.Has<Waypoints>(u)) << "the move's job reset clears the queue the waypoint left";
    ASSERT_TRUE(w.r.Has<Path>(u));
    EXPECT_EQ(w.r.Get<Path>(u).waypoints.back(), At(5, 40));

    w.BeginStep();
    // The same two kinds of command are run in both orders: stop last leaves no path, move last
    // leaves one marked as sent.
    for (const Core::Command& c : {move, stop}) w.Run(c);
    EXPECT_FALSE(w.r.Has<Path>(u));

    w.BeginStep();
    for (const Core::Command& c : {stop, move}) w.Run(c);
    ASSERT_TRUE(w.r.Has<Path>(u));
    EXPECT_EQ(w.r.Get<Path>(u).sent, 1);
}

// A walk that shares follows the shared route from one of its waypoints on: the same waypoints from
// there to the same end.
bool FollowsFrom(const std::vector<Vector2D>& walk, const std::vector<Vector2D>& route) {
    return !walk.empty() && walk.size() <= route.size() && std::equal(walk.rbegin(), walk.rend(), route.rbegin());
}

TEST(Orders, UnitsSentTogetherToOnePlaceShareOneRoute) {
    LoadSampleTables();
    World w(64);
    // A wall between the cluster and the goal, open below: the route bends round its end.
    for (int y = 0; y <= 24; ++y) w.grid.SetWalkable(16, y, false);
    // A pen of wall round (5, 14), within reach of the cluster but with no straight way out.
    for (int k = 3; k <= 7; ++k) {
        w.grid.SetWalkable(k, 12, false);
        w.grid.SetWalkable(k, 16, false);
        // With k from 3 to 7, 9 + k runs from 12 to 16. The four lines together close a ring five
        // tiles wide, with free ground from 4 to 6 across and 13 to 15 down, so the unit at (5,
        // 14) stands in its middle.
        w.grid.SetWalkable(3, 9 + k, false);
        w.grid.SetWalkable(7, 9 + k, false);
    }
    std::vector<Entity> cluster;
    for (int i = 0; i < 10; ++i) cluster.push_back(w.Spawn(kSpearman, 1, 10 + i % 5, 10 + i / 5));  // a block of 5 x 2
    // The tally sits in the registry's context, where the order code can count into it while
    // commands run. The reference shows the running totals, which are not reset between steps, so
    // later checks compare differences.
    ECS::Orders::WalkTally& tally = w.r.Ctx().Emplace<ECS::Orders::WalkTally>();
    const Fixed32 gx = Fixed32::FromInt(30), gy = Fixed32::FromInt(12);
    w.BeginStep();
    // Ten separate commands and not one group order, all in the same step. The first finds nothing
    // to share and searches; the other nine each join a walk already laid.
    for (Entity u : cluster) w.Run(Core::MoveCommand{RawOf(u), gx, gy, 1});
    EXPECT_EQ(tally.routed, 1u) << "a block of ten sent to one place searches once";
    EXPECT_EQ(tally.shared, 9u);
    // Copied, because more units are sent out below and are still compared with this route.
    const std::vector<Vector2D> route = w.r.Get<Path>(cluster.front()).waypoints;
    ASSERT_GE(route.size(), 2u) << "the wall bends the route";
    for (Entity u : cluster) {
        const Path& path = w.r.Get<Path>(u);
        EXPECT_TRUE(FollowsFrom(path.waypoints, route)) << RawOf(u);
        EXPECT_EQ(path.sent, 1);
        // Its own way onto the route is a straight walk that meets no wall.
        const ECS::Components::Vector2D from = w.r.Get<ECS::Components::Transform>(u).position;
        // The check takes the unit's own layer and radius, so the way must be wide enough for its
        // body and not just for a thin line.
        EXPECT_TRUE(Pathfinding::AStar::BodyClear(w.grid, from, path.waypoints.front(),
                                                  static_cast<uint8_t>(ECS::Navigation::LayerOf(w.r, w.grid, u)),
                                                  ECS::Navigation::RadiusOf(w.r, u)))
            << RawOf(u);
    }

    struct Case {
        const char* name;
        int x, y;
        bool shares;
    };
    // Seen from the first walker at (10, 10), the three stand 6 and 6, 0 and 17, and 5 and 4 tiles
    // away. The last is nearer than the first and still searches, so being close is not enough
    // without a clear straight way.
    const Case cases[] = {
        {"six tiles off on each axis still shares", 4, 4, true},
        {"seventeen tiles off searches on its own", 10, 27, false},
        {"penned in within reach, no straight way onto the route", 5, 14, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Entity u = w.Spawn(kSpearman, 1, test.x, test.y);
        // Taken as a plain number before the command, because the tally itself goes on counting.
        // No step is opened between the cases, so the cluster's walks can still be shared.
        const size_t routed = tally.routed;
        w.Run(Core::MoveCommand{RawOf(u), gx, gy, 1});
        EXPECT_EQ(tally.routed, routed + (test.shares ? 0u : 1u));
        if (test.shares) EXPECT_TRUE(FollowsFrom(w.r.Get<Path>(u).waypoints, route));
    }

    // The next step's survey forgets the walks: the same order routes afresh.
    w.BeginStep();
    const size_t routed = tally.routed;
    // This unit shared a route in the step before. The total rising by one shows that nothing was
    // carried over, not even for a goal and a unit already known.
    w.Run(Core::MoveCommand{RawOf(cluster[3]), gx, gy, 1});
    EXPECT_EQ(tally.routed, routed + 1);
}

// A march's members follow one another's routes round the wall to their own slots: few searches, every
// leg of every walk clear of the wall for the walker's body, every walk ending on its own slot.
TEST(Orders, AMarchFollowsItsMembersRoutesToEachOwnSlot) {
    LoadSampleTables();
    World w(64);
    // The wall reaches down to row 30, with the group on one side around (10, 10) and the goal at
    // (40, 12) on the other, so no member has a straight walk to its slot.
    for (int y = 0; y <= 30; ++y) w.grid.SetWalkable(20, y, false);
    std::vector<Entity> group;
    std::vector<Core::EntityId> ids;
    for (int i = 0; i < 12; ++i) {
        group.push_back(w.Spawn(kSpearman, 1, 10 + i % 4, 10 + i / 4));
        ids.push_back(RawOf(group.back()));
    }
    const Vector2D point = At(40, 12);
    // Works out the slots with the same units, point and formation as the command below, to have
    // each member's expected end. The command only lays paths, so the positions it starts from are
    // the same.
    const auto slots = ECS::Formations::Layout(w.r, group, point, Core::Formation::Line);
    ASSERT_EQ(slots.size(), group.size());
    ECS::Orders::WalkTally& tally = w.r.Ctx().Emplace<ECS::Orders::WalkTally>();
    w.BeginStep();
    w.Run(Core::FormationMoveCommand{ids, point.x, point.y, Core::Formation::Line, 1});
    // An upper limit and not an exact count, since the slots differ and a member may need its own
    // search. The next check makes the two counters add up to twelve, so each member got its walk
    // in one way or the other.
    EXPECT_LE(tally.routed, 3u) << "the members follow the routes searched before them";
    EXPECT_EQ(tally.routed + tally.shared, group.size());
    for (const auto& [u, slot] : slots) {
        SCOPED_TRACE(RawOf(u));
        const Path& path = w.r.Get<Path>(u);
        ASSERT_FALSE(path.waypoints.empty());
        EXPECT_EQ(path.waypoints.back(), slot);
        EXPECT_GT(path.waypoints.size(), 1u) << "the wall stands between every member and its slot";
        const uint8_t lb = static_cast<uint8_t>(ECS::Navigation::LayerOf(w.r, w.grid, u));
        // Starts at the unit and moves on to each waypoint in turn, so the first leg, from where
        // the unit stands onto the route, is tested like the rest. Checking waypoints alone would
        // miss a leg that cuts through the wall.
        Vector2D from = w.r.Get<ECS::Components::Transform>(u).position;
        for (const Vector2D& to : path.waypoints) {
            EXPECT_TRUE(Pathfinding::AStar::BodyClear(w.grid, from, to, lb, ECS::Navigation::RadiusOf(w.r, u)));
            from = to;
        }
    }
}

TEST(Orders, WaypointsQueueTenPointsAndTheWalksTakeThemInTurn) {
    LoadSampleTables();
    World w;
    const Entity idle = w.Spawn(kSpearman, 1, 10, 10);
    auto waypoint = [&](Entity u, int64_t x, int64_t y) {
        w.Run(Core::WaypointCommand{{RawOf(u)}, Fixed32::FromInt(x), Fixed32::FromInt(y), Core::Formation::Line, 1});
    };
    w.BeginStep();
    // The first point becomes the walk itself and does not go into the queue. The Waypoints
    // component is still there with a count of 0, which leaves all ten places free.
    waypoint(idle, 20, 10);
    ASSERT_TRUE(w.r.Has<Path>(idle)) << "an idle unit walks at once";
    EXPECT_EQ(w.r.Get<Path>(idle).waypoints.back(), At(20, 10));
    ASSERT_TRUE(w.r.Has<Waypoints>(idle));
    EXPECT_EQ(w.r.Get<Waypoints>(idle).count, 0);

    // Eleven more points, from (20, 11) to (20, 21). The ten places take those up to (20, 20) in
    // the order given, and the last leaves the queue as it was.
    for (int64_t k = 1; k <= 11; ++k) waypoint(idle, 20, 10 + k);
    const Waypoints& queue = w.r.Get<Waypoints>(idle);
    ASSERT_EQ(queue.count, 10) << "the eleventh point is dropped";
    for (int64_t k = 1; k <= 10; ++k) EXPECT_EQ(queue.points[static_cast<size_t>(k - 1)], At(20, 10 + k));

    // While the walk goes on the queue waits; once it is over the next point is taken.
    ECS::Orders::WalkOnToWaypoints(w.r, w.grid);
    EXPECT_EQ(w.r.Get<Waypoints>(idle).count, 10);
    for (int64_t k = 1; k <= 10; ++k) {
        // A walk counts as over once destinationSet is 0, even though the path is still on the
        // unit. Without this line the passes would find the unit walking and the queue would stay
        // at ten.
        w.r.Get<Path>(idle).destinationSet = 0;  // as the movement stage leaves a finished walk
        w.BeginStep();
        ECS::Orders::WalkOnToWaypoints(w.r, w.grid);
        ASSERT_TRUE(w.r.Has<Waypoints>(idle));
        // One point leaves in each pass: after k = 1 nine are left and the walk leads to (20, 11),
        // after k = 10 none is left and it leads to (20, 20). The component must outlive that last
        // point while its walk goes on.
        EXPECT_EQ(w.r.Get<Waypoints>(idle).count, 10 - k);
        EXPECT_EQ(w.r.Get<Path>(idle).waypoints.back(), At(20, 10 + k));
    }
    w.r.Get<Path>(idle).destinationSet = 0;
    ECS::Orders::WalkOnToWaypoints(w.r, w.grid);
    EXPECT_FALSE(w.r.Has<Waypoints>(idle)) << "an empty queue goes one pass after its last point";
}

TEST(Orders, AWalkingUnitQueuesItsFirstWaypointWithoutTurning) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kSpearman, 1, 10, 10);
    w.BeginStep();
    w.Run(Core::MoveCommand{RawOf(u), Fixed32::FromInt(30), Fixed32::FromInt(10), 1});
    // Copied before the waypoint command; a reference would be compared with itself below and
    // prove nothing.
    const std::vector<Vector2D> walk = w.r.Get<Path>(u).waypoints;
    // The unit is already walking by a move, which leaves no queue. The waypoint must create one
    // and put its point first, unlike for an idle unit, where the first point is walked at once.
    w.Run(Core::WaypointCommand{{RawOf(u)}, Fixed32::FromInt(30), Fixed32::FromInt(30), Core::Formation::Line, 1});
    EXPECT_EQ(w.r.Get<Path>(u).waypoints, walk);
    ASSERT_TRUE(w.r.Has<Waypoints>(u));
    EXPECT_EQ(w.r.Get<Waypoints>(u).count, 1);
    EXPECT_EQ(w.r.Get<Waypoints>(u).points[0], At(30, 30));
}

TEST(Orders, AGroupMarchesAtItsSlowestSpeedWhileVillagersGoUncapped) {
    LoadSampleTables();
    World w;
    const Entity knight = w.Spawn(kKnight, 1, 10, 10);
    const Entity spear = w.Spawn(kSpearman, 1, 11, 10);
    const Entity villager = w.Spawn(kVillager, 1, 12, 10);
    w.BeginStep();
    w.Run(Core::FormationMoveCommand{{RawOf(knight), RawOf(spear), RawOf(villager)}, Fixed32::FromInt(30),
                                     Fixed32::FromInt(30), Core::Formation::Line, 1});
    // The villager's speed is left out of the minimum on purpose: it marches with the group but
    // does not set the pace. Its own cap stays at zero, which stands for no limit.
    const Fixed32 slowest = std::min(w.RulesCopy(kKnight).speed, w.RulesCopy(kSpearman).speed);
    ASSERT_TRUE(w.r.Has<Path>(knight) && w.r.Has<Path>(spear) && w.r.Has<Path>(villager));
    EXPECT_EQ(w.r.Get<Path>(knight).speedCap, slowest);
    EXPECT_EQ(w.r.Get<Path>(spear).speedCap, slowest);
    EXPECT_EQ(w.r.Get<Path>(villager).speedCap, Fixed32{});
}

TEST(Orders, AMoveToOneMemberMarchesTheWholeFormation) {
    LoadSampleTables();
    World w;
    const Entity a = w.Spawn(kSpearman, 1, 10, 10), b = w.Spawn(kSpearman, 1, 11, 10), c = w.Spawn(kSpearman, 1, 12, 10);
    const Entity loner = w.Spawn(kSpearman, 1, 13, 10);
    // The three are tied together only by the group number in their InFormation components. The
    // loner stands right beside them without one, to show that being near does not make a member.
    for (Entity e : {a, b, c}) w.r.Emplace<InFormation>(e, InFormation{.group = 7, .formation = Core::Formation::Box});
    w.BeginStep();
    w.Run(Core::MoveCommand{RawOf(b), Fixed32::FromInt(30), Fixed32::FromInt(30), 1});
    // The move command names no formation, so the expected layout uses the Box stored on the
    // members. All three are passed although only b was ordered.
    const auto expected = ECS::Formations::Layout(w.r, {a, b, c}, At(30, 30), Core::Formation::Box);
    ASSERT_EQ(expected.size(), 3u);
    for (const auto& [e, spot] : expected) {
        ASSERT_TRUE(w.r.Has<Path>(e));
        // Compared with what Toward makes of the spot and not with the spot itself, because a
        // unit's walk ends at the place navigation finds for it.
        EXPECT_EQ(w.r.Get<Path>(e).waypoints.back(), ECS::Navigation::Toward(w.r, w.grid, e, spot));
    }
    EXPECT_FALSE(w.r.Has<Path>(loner));
}

TEST(Orders, AFormationMoveOverTwoGroupsTakesTheCommandsFormation) {
    LoadSampleTables();
    // The archer stands behind in a line but beside the others in a split, so the kinds tell apart.
    for (Core::Formation asked : {Core::Formation::Line, Core::Formation::Split}) {
        // A new world for each formation, so that the walks of the first march cannot pass for
        // those of the second.
        World w;
        const Entity a = w.Spawn(kSpearman, 1, 10, 10), b = w.Spawn(kSpearman, 1, 11, 10);
        const Entity c = w.Spawn(kArcher, 1, 12, 10), d = w.Spawn(kSpearman, 1, 13, 10);
        w.r.Emplace<InFormation>(a, InFormation{.group = 1, .formation = Core::Formation::Box});
        w.r.Emplace<InFormation>(b, InFormation{.group = 1, .formation = Core::Formation::Box});
        w.r.Emplace<InFormation>(c, InFormation{.group = 2, .formation = Core::Formation::Staggered});
        w.r.Emplace<InFormation>(d, InFormation{.group = 2, .formation = Core::Formation::Staggered});
        w.BeginStep();
        // Names one member of each group, and the layout below expects all four to march: naming
        // one brings in its whole group. The formation asked for wins over the Box and Staggered
        // stored on the members.
        w.Run(Core::FormationMoveCommand{{RawOf(a), RawOf(c)}, Fixed32::FromInt(30), Fixed32::FromInt(30), asked, 1});
        for (const auto& [e, spot] : ECS::Formations::Layout(w.r, {a, b, c, d}, At(30, 30), asked)) {
            ASSERT_TRUE(w.r.Has<Path>(e));
            EXPECT_EQ(w.r.Get<Path>(e).waypoints.back(), spot) << static_cast<int>(asked);
        }
    }
}

TEST(Orders, StanceThreeDropsTheTargetAndTheOthersKeepTheFight) {
    LoadSampleTables();
    for (uint8_t stance : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
        World w;
        const Entity u = w.Spawn(kSpearman, 1);
        const Entity enemy = w.Spawn(kSpearman, 2, 11, 10);
        Combat& c = w.r.Get<Combat>(u);
        // Sets up a fight under way on an ordered target. Each field differs from its cleared
        // value, so the checks can tell a dropped fight from one that was kept.
        c.state = 2;
        c.target = enemy;
        c.ordered = 1;
        w.Run(Core::StanceCommand{RawOf(u), stance, 1});
        EXPECT_EQ(c.stance, stance);
        EXPECT_EQ(c.target, stance == 3 ? ECS::kNull : enemy) << int{stance};
        EXPECT_EQ(c.state, stance == 3 ? 0 : 2) << int{stance};
        EXPECT_EQ(c.ordered, stance == 3 ? 0 : 1) << int{stance};
    }
}

TEST(Orders, RallyOnTheBuildingItselfRemovesThePointAndAGoneTargetLeavesThePoint) {
    LoadSampleTables();
    World w;
    const Entity barracks = w.Building(kBarracks, 1);
    const Entity tree = w.Resource(kTree, 1);
    const Core::EntityId self = RawOf(barracks);
    // The three rally commands build on one another: the first sets a target that exists, the
    // second must overwrite it with a null one once the tree is gone, and the last needs a point
    // to remove.
    w.Run(Core::RallyCommand{self, Fixed32::FromInt(3), Fixed32::FromInt(4), RawOf(tree), 1});
    ASSERT_TRUE(w.r.Has<RallyPoint>(barracks));
    EXPECT_EQ(w.r.Get<RallyPoint>(barracks).target, tree);
    w.r.Destroy(tree);
    w.Run(Core::RallyCommand{self, Fixed32::FromInt(5), Fixed32::FromInt(6), RawOf(tree), 1});
    EXPECT_EQ(w.r.Get<RallyPoint>(barracks).point, At(5, 6));
    EXPECT_EQ(w.r.Get<RallyPoint>(barracks).target, ECS::kNull);
    // The target is the building itself, and that alone asks for removal. The zero coordinates are
    // not taken as a new point.
    w.Run(Core::RallyCommand{self, Fixed32{}, Fixed32{}, self, 1});
    EXPECT_FALSE(w.r.Has<RallyPoint>(barracks));
}

TEST(Orders, StopEndsAChangeOfFormAndRearmsTheUnit) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kBombard, 1);
    // Puts the unit by hand into a change of form: no Combat, a Transforming component and a walk
    // that was already laid. The move must leave that walk alone, while the stop must end the
    // change, give Combat back and remove the path.
    w.r.Remove<Combat>(u);
    w.r.Emplace<Transforming>(u);
    w.GiveWalk(u, 20, 20);
    EXPECT_FALSE(ECS::Orders::Owns(w.r, u, 2));
    w.Run(Core::MoveCommand{RawOf(u), Fixed32::FromInt(30), Fixed32::FromInt(30), 1});
    EXPECT_EQ(w.r.Get<Path>(u).waypoints.back(), At(20, 20)) << "a unit changing form does not walk";
    w.Run(Core::StopCommand{RawOf(u), 1});
    EXPECT_FALSE(w.r.Has<Transforming>(u));
    EXPECT_TRUE(w.r.Has<Combat>(u));
    EXPECT_FALSE(w.r.Has<Path>(u));
}

// ---------------------------------------------------------------------------------------------------
// The job reset and the work assignments
// ---------------------------------------------------------------------------------------------------

TEST(Orders, DropCurrentJobClearsEveryActivityButThePath) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kVillager, 1);
    // Every field the reset should clear gets a value unlike its cleared one first, since a field
    // left at its default would pass whether or not it was reset. EmplaceOrReplace also works if
    // the villager was spawned with a Combat.
    w.r.EmplaceOrReplace<Combat>(u, Combat{.state = 2, .stance = 1, .target = w.Spawn(kWolf, 0), .ordered = 1});
    w.r.Get<Combat>(u).strikeMs = 200;
    w.GiveWalk(u, 20, 20);
    w.r.Emplace<Boarding>(u);
    w.r.Emplace<Interrupted>(u);
    w.r.Emplace<Waypoints>(u);
    w.r.Emplace<Landing>(u);
    w.r.Emplace<Duty>(u);
    w.r.Emplace<RelicErrand>(u);
    w.r.Emplace<Assaulting>(u);
    w.r.Emplace<Trader>(u).active = 1;
    // Any living entity will do as a target here, so the unit itself is used; the check only asks
    // whether it is null afterwards. The same goes for the worker's target below.
    w.r.Emplace<Monk>(u).target = u;
    w.r.Get<Monk>(u).progressMs = 500;
    Worker& worker = w.r.Get<Worker>(u);
    worker.state = 2;
    worker.working = 1;
    worker.drop_ordered = 1;
    worker.target = u;
    worker.carried[1] = 7;

    // The reset takes no grid and leaves the path to its caller. An order that should also end the
    // walk has to remove the path itself, as Interrupt is seen to do in the next test.
    ECS::Orders::DropCurrentJob(w.r, u);
    for (bool gone : {w.r.Has<Boarding>(u), w.r.Has<Interrupted>(u), w.r.Has<Waypoints>(u), w.r.Has<Landing>(u),
                      w.r.Has<Duty>(u), w.r.Has<RelicErrand>(u), w.r.Has<Assaulting>(u)})
        EXPECT_FALSE(gone);
    EXPECT_TRUE(w.r.Has<Path>(u));
    EXPECT_EQ(w.r.Get<Trader>(u).active, 0);
    EXPECT_EQ(w.r.Get<Monk>(u).target, ECS::kNull);
    EXPECT_EQ(w.r.Get<Monk>(u).progressMs, 0);
    const Worker& after = w.r.Get<Worker>(u);
    EXPECT_EQ(after.state, 0);
    EXPECT_EQ(after.working, 0);
    EXPECT_EQ(after.drop_ordered, 0);
    EXPECT_EQ(after.target, u) << "the last target stays";
    // The load stays with the worker, so a new order does not cost what was already gathered.
    EXPECT_EQ(after.carried[1], 7);
    const Combat& c = w.r.Get<Combat>(u);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.target, ECS::kNull);
    EXPECT_EQ(c.ordered, 0);
    // The strike timer is reset to -1 and not to 0, so code that clears a fight by hand must use
    // the same value.
    EXPECT_EQ(c.strikeMs, -1);
    EXPECT_EQ(c.stance, 1) << "the stance stays";
}

TEST(Orders, InterruptRemembersTheTargetOfAGathererAndTheSiteOfABuilder) {
    LoadSampleTables();
    struct Case { uint8_t state; bool remembers; bool bySite; };
    // States 1 to 3 are remembered by their target, 4 and 5 by their site, and 0 leaves nothing to
    // return to.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, false}, {4, true, true}, {5, true, true}};
    for (const Case& k : cases) {
        World w;
        const Entity u = w.Spawn(kVillager, 1);
        const Entity tree = w.Resource(kTree, 1), site = w.Building(kBarracks, 1);
        Worker& worker = w.r.Get<Worker>(u);
        worker.state = k.state;
        // Both the target and the site are filled in for each state. If only the right one were
        // set, remembering the wrong one could not be told apart.
        worker.target = tree;
        worker.site = site;
        w.GiveWalk(u, 20, 20);
        ECS::Orders::Interrupt(w.r, u);
        EXPECT_FALSE(w.r.Has<Path>(u));
        EXPECT_EQ(w.r.Get<Worker>(u).state, 0);
        ASSERT_EQ(w.r.Has<Interrupted>(u), k.remembers) << int{k.state};
        // Without the component there is nothing to read, so state 0 ends here.
        if (!k.remembers) continue;
        EXPECT_EQ(w.r.Get<Interrupted>(u).target, k.bySite ? ECS::kNull : tree) << int{k.state};
        EXPECT_EQ(w.r.Get<Interrupted>(u).site, k.bySite ? site : ECS::kNull) << int{k.state};
    }
}

TEST(Orders, GatherFromAsksForTheRightWorkerAndTarget) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1);
    const Entity ship = w.Spawn(kFishingShip, 1);
    const Entity tree = w.Resource(kTree, 1, 20, 21);
    const Entity fish = w.Resource(kFish, 0, 22, 22);
    const Entity ownFarm = w.Building(kFarm, 1, 25, 25);
    const Entity foreignFarm = w.Building(kFarm, 2, 28, 25);
    const Entity unfinishedFarm = w.Building(kFarm, 1, 31, 25);
    // Each farm gets a Resource, so the foreign and the unfinished one are refused for their owner
    // and their state of building, not for having nothing to gather.
    for (Entity farm : {ownFarm, foreignFarm, unfinishedFarm}) w.r.Emplace<Resource>(farm, Resource{.kind = 0, .amount = 100});
    w.r.Get<Building>(unfinishedFarm).complete = 0;

    EXPECT_FALSE(ECS::Orders::GatherFrom(w.r, ship, tree)) << "the ship's tasks do not name trees";
    EXPECT_FALSE(ECS::Orders::GatherFrom(w.r, villager, foreignFarm));
    EXPECT_FALSE(ECS::Orders::GatherFrom(w.r, villager, unfinishedFarm));
    EXPECT_FALSE(ECS::Orders::GatherFrom(w.r, villager, w.Spawn(kWolf, 0))) << "no Resource";
    // Four refusals have come before, and the three aimed at the villager must not have started
    // any work.
    EXPECT_EQ(w.r.Get<Worker>(villager).state, 0);

    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, villager, tree));
    const Worker& v = w.r.Get<Worker>(villager);
    // Accepting the order fills in the whole assignment at once: state, target, kind of resource,
    // the place of the target and the job that goes with it.
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(v.target, tree);
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.target_position, At(20, 21));
    EXPECT_EQ(v.job, static_cast<uint8_t>(VillagerJob::Lumberjack));
    // The villager is still assigned to the tree. A second order simply takes over, and the job
    // changes from Lumberjack to Farmer without a reset between.
    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, villager, ownFarm));
    EXPECT_EQ(w.r.Get<Worker>(villager).job, static_cast<uint8_t>(VillagerJob::Farmer));

    ASSERT_TRUE(ECS::Orders::GatherFrom(w.r, ship, fish));
    EXPECT_EQ(w.r.Get<Worker>(ship).job, 0) << "a gatherer with its own unit records no job";
}

TEST(Orders, GoBackToWorkGathersBuildsOrStaysIdle) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kVillager, 1);
    const Entity tree = w.Resource(kTree, 1);
    const Entity foundation = w.Building(kBarracks, 1);
    w.r.Get<Building>(foundation).complete = 0;
    const Entity finished = w.Building(kBarracks, 1, 40, 40);

    // Both the tree and the foundation are still there, and the tree wins: gathering is tried
    // before building.
    ECS::Orders::GoBackToWork(w.r, w.grid, u, tree, foundation);
    EXPECT_EQ(w.r.Get<Worker>(u).state, 1);
    EXPECT_EQ(w.r.Get<Worker>(u).target, tree);

    w.r.Destroy(tree);
    // The same call with the same two ids. The tree's id is stale by now, so it is passed over and
    // the foundation is taken up in state 4.
    ECS::Orders::GoBackToWork(w.r, w.grid, u, tree, foundation);
    EXPECT_EQ(w.r.Get<Worker>(u).state, 4);
    EXPECT_EQ(w.r.Get<Worker>(u).site, foundation);

    // Clears the building job first. A state of 4 left from the call before would otherwise hide
    // whether the finished barracks was refused.
    ECS::Orders::DropCurrentJob(w.r, u);
    ECS::Orders::GoBackToWork(w.r, w.grid, u, tree, finished);
    EXPECT_EQ(w.r.Get<Worker>(u).state, 0) << "repairs are not allowed yet: it stays idle";

    w.r.Destroy(foundation);
    ECS::Orders::GoBackToWork(w.r, w.grid, u, tree, foundation);
    EXPECT_EQ(w.r.Get<Worker>(u).state, 0) << "both earlier entities gone";
}

TEST(Orders, RepairAssignmentStartsAfresh) {
    LoadSampleTables();
    World w;
    const Entity u = w.Spawn(kVillager, 1);
    const Entity site = w.Building(kBarracks, 1);
    Worker& worker = w.r.Get<Worker>(u);
    // Leftovers of an earlier repair and an earlier target. If the failures or the progress were
    // carried over, the new job would start with counts that belong to another one.
    worker.repair_progress = Fixed32::FromInt(3);
    worker.approach_failures = 2;
    worker.target = site;
    // Goes to state 5 even though the barracks is finished, whereas GoBackToWork leaves a unit
    // idle for such a building. The caller decides whether a repair is wanted.
    ECS::Orders::Repair(w.r, u, site);
    EXPECT_EQ(worker.state, 5);
    EXPECT_EQ(worker.site, site);
    EXPECT_EQ(worker.target, ECS::kNull);
    EXPECT_EQ(worker.repair_progress, Fixed32{});
    EXPECT_EQ(worker.approach_failures, 0);
}

TEST(Orders, FollowRallyGathersFromTheTargetOrWalksToThePoint) {
    LoadSampleTables();
    World w;
    const Entity villager = w.Spawn(kVillager, 1);
    const Entity soldier = w.Spawn(kSpearman, 1);
    const Entity bush = w.Resource(kBush, 0, 20, 20);
    w.BeginStep();
    // The villager can gather from the bush, so the point is ignored and no path is laid by this
    // call; it only receives its assignment.
    ECS::Orders::FollowRally(w.r, w.grid, villager, At(30, 30), bush);
    EXPECT_EQ(w.r.Get<Worker>(villager).target, bush);
    EXPECT_FALSE(w.r.Has<Path>(villager));
    // The same bush and point for a unit that cannot gather: the target is no use to it, so it
    // walks to the point.
    ECS::Orders::FollowRally(w.r, w.grid, soldier, At(30, 30), bush);
    ASSERT_TRUE(w.r.Has<Path>(soldier));
    EXPECT_EQ(w.r.Get<Path>(soldier).waypoints.back(), At(30, 30));
}

TEST(Orders, OwnsFollowsTheStampAndTheCommandNatureCheat) {
    LoadSampleTables();
    World w;
    const Entity wolf = w.Spawn(kWolf, 0);
    const Entity tree = w.Resource(kTree, 1);
    const Entity natureBuilding = w.Building(kBarracks, 0);
    // An entity with health but without a recorded owner. It must belong to nobody, not even to
    // player 0, so a missing owner may not be read as nature.
    const Entity ownerless = w.r.Create();
    w.r.Emplace<Health>(ownerless, Health{5, 5, Fixed32{}});
    EXPECT_TRUE(ECS::Orders::Owns(w.r, wolf, 0)) << "the triggers stamp nature's commands with player 0";
    EXPECT_FALSE(ECS::Orders::Owns(w.r, wolf, 1));
    w.CommandNature(1, true);
    EXPECT_TRUE(ECS::Orders::Owns(w.r, wolf, 1));
    EXPECT_FALSE(ECS::Orders::Owns(w.r, wolf, 2)) << "the cheat is player 1's";
    // Checked while the cheat is on: it reaches nature's animals but neither its resources nor its
    // buildings, as in the command table above.
    EXPECT_FALSE(ECS::Orders::Owns(w.r, tree, 1));
    EXPECT_FALSE(ECS::Orders::Owns(w.r, natureBuilding, 1));
    EXPECT_FALSE(ECS::Orders::Owns(w.r, ownerless, 1));
    EXPECT_FALSE(ECS::Orders::Owns(w.r, ownerless, 0));
}

} // namespace
