// Marches and formations: how wide a column of soldiers stays and how many stand on one another, and
// how formations lock, follow at their slowest member's pace, show on the panel and end.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/UnitService.h"
#include "sim/map/Regions.h"
#include "sim/match/Execute.h"
#include "sim/movement/Navigation.h"
#include "ui/CommandPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {
namespace {

using ECS::Components::InFormation;
using ECS::Components::Transform;

// Forty of the unit for player 1, eight to a row, five rows, on whole tiles from (x, y).
std::vector<ECS::Entity> Block(ECS::Registry& registry, int32_t unit, int x, int y) {
    // Row by row: i = 13 stands at x + 5, y + 1. CheckMarch relies on this order when it takes the
    // first twenty, which are two full rows and half of the third.
    std::vector<ECS::Entity> out;
    for (int i = 0; i < 40; ++i) out.push_back(ECS::Units::Spawn(registry, unit, 1, Centre(x + i % 8, y + i / 8)));
    return out;
}

} // namespace

// Width is the standard deviation of the units' distance to the side of the line of march (dx,
// dy), which must not be 0, 0. A fresh Block marching along x has rows at 0 to 4, a mean of 2 and
// a variance of 2, so its width is 1.41; a single file has width 0.
Shape Measure(const ECS::Registry& registry, const std::vector<ECS::Entity>& units, double dx, double dy) {
    std::vector<std::pair<double, double>> at;
    // Units that are gone or have no place on the map are left out. With fewer than two left there
    // is nothing to compare, and the default Shape goes back.
    for (ECS::Entity e : units)
        if (registry.Valid(e))
            if (const Transform* t = registry.TryGet<Transform>(e))
                at.emplace_back(static_cast<double>(Tiles(t->position.x)), static_cast<double>(Tiles(t->position.y)));
    if (at.size() < 2) return {};
    const double length = std::sqrt(dx * dx + dy * dy);
    std::vector<double> lateral;
    // The cross product over the length gives the signed distance to the side. For a march along x
    // (dx 1, dy 0) it is simply y.
    for (const auto& [x, y] : at) lateral.push_back((dx * y - dy * x) / length);
    double mean = 0;
    for (double v : lateral) mean += v;
    mean /= static_cast<double>(lateral.size());
    double sum = 0;
    for (double v : lateral) sum += (v - mean) * (v - mean);
    Shape m;
    m.width = std::sqrt(sum / static_cast<double>(lateral.size()));
    // The first unit's radius serves for all, so the units should be of one kind. Two bodies that
    // just touch are two radii apart; a pair counts as stacked only when nearer than one.
    const double radius = static_cast<double>(Tiles(ECS::Navigation::RadiusOf(registry, units.front())));
    // Each pair is counted once. Three units on one spot make three pairs, so the number can
    // exceed the number of units.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
            if (std::hypot(at[i].first - at[j].first, at[i].second - at[j].second) < radius) ++m.stacked;
    return m;
}

namespace {

using Measurement = Shape;

// Keeps the order of the units, so the command lists them as the block was made.
std::vector<Core::EntityId> IdsMarch(const std::vector<ECS::Entity>& units) {
    std::vector<Core::EntityId> ids;
    for (ECS::Entity e : units) ids.push_back(ECS::RawOf(e));
    return ids;
}

void Push(ECS::Simulation& world, Core::Command command) { Give(world, std::move(command)); }

// The enemy's tile north of the unit, on its region; a tile straight north is kept only while no other is found.
std::pair<int, int> EnemyTile(const ECS::Simulation& world, ECS::Entity first) {
    // Looks in rows 4 to 11 tiles north, nearest row first, each from west to east. For a unit on
    // (66, 63) the first tile tried is (62, 59), and it is taken at once if it lies in the unit's
    // region. If no tile fits, the unit's own tile comes back.
    const Vector2D at = world.registry.Get<Transform>(first).position;
    const int fx = static_cast<int>(at.x.raw >> 32), fy = static_cast<int>(at.y.raw >> 32);
    const int region = ECS::Navigation::RegionOf(world.registry, world.grid, first);
    // The region is compared so that the attackers can walk to the tile chosen.
    std::pair<int, int> chosen{fx, fy};
    for (int r = 4; r <= 11; ++r)
        for (int t = -r; t <= r; ++t) {
            const int x = fx + t, y = fy - r;
            if (!world.grid.OnMap(x, y) || Pathfinding::RegionAt(world.grid, x, y, 0) != region) continue;
            chosen = {x, y};
            if (t != 0) return chosen;
        }
    return chosen;
}

} // namespace

// Pairs closer than a body, summed over the crossing's 155 looks: pushed bodies make a few dozen, bodies
// that walk through one another some three hundred.
constexpr int32_t kCrossStackedMost = 120;

bool CheckMarch() {
    // The two smallest widths begin far above any real one so that the first look replaces them.
    // attackWidth is a single reading and begins at 0.
    double openWidth = 1e9, townWidth = 1e9, attackWidth = 0;
    int32_t openStacked = 0, townStacked = 0, roundStacked = 0, wallStacked = 0, crossStacked = 0;
    const char* why = nullptr;
    // One world for each scene, so that no scene's soldiers or buildings stand in another's way.
    auto open = std::make_unique<ECS::Simulation>();
    auto town = std::make_unique<ECS::Simulation>();
    auto wall = std::make_unique<ECS::Simulation>();
    if (!StartGame(*open, Core::DefaultSetup()) || !StartGame(*town, Core::DefaultSetup()) ||
        !StartGame(*wall, Core::DefaultSetup()))
        why = "the world did not start";
    // Looked up only when the worlds have started, and then used for all of them, since they share
    // the default setup.
    const int32_t spear = why ? -1 : UnitId(*open, "SPRMN");
    if (!why && (spear < 0 || open->starts.empty())) why = "no spearman in the tables";
    if (!why) {
        // Over open ground, then twenty of them round one enemy.
        std::vector<ECS::Entity> block = Block(open->registry, spear, 66, 63);
        // From (66, 63) to (90, 65) is 24 across and 2 down, the direction Measure gets below. If
        // the goal is moved, those two numbers must follow it.
        Push(*open, Core::FormationMoveCommand{IdsMarch(block), Core::Fixed32::FromInt(90), Core::Fixed32::FromInt(65),
                                               Core::Formation::Line, 1});
        for (int round = 0; round < 30; ++round) {
            Step(*open, 62);
            const Measurement m = Measure(open->registry, block, 24, 2);
            // The narrowest width and the most stacked pairs of all the looks are kept, so one bad
            // moment on the way is enough to fail the march.
            openWidth = std::min(openWidth, m.width);
            openStacked = std::max(openStacked, m.stacked);
        }
        const std::vector<ECS::Entity> twenty(block.begin(), block.begin() + 20);
        const auto [ex, ey] = EnemyTile(*open, twenty.front());
        const ECS::Entity enemy = ECS::Units::Spawn(open->registry, spear, 2, Centre(ex, ey));
        open->registry.Get<ECS::Components::Combat>(enemy).stance = 3;
        auto& health = open->registry.Get<ECS::Components::Health>(enemy);
        // So much health that the enemy outlasts the 1240 steps. Were it to fall, the twenty would
        // have nothing to stand round and the count would prove nothing.
        health.hitPoints = health.maximum = 100000;
        for (ECS::Entity e : twenty) Push(*open, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(enemy), 1});
        Step(*open, 1240);
        // Only the stacked count is used here. The direction has no bearing on it and merely must
        // not be zero.
        roundStacked = Measure(open->registry, twenty, 1, 0).stacked;

        // Through the town.
        const auto [sx, sy] = town->starts[0];
        // The block starts 6 left of and 2 above the start, and its goal is 22 right and 8 below.
        // That makes the 28 and 10 measured along, and takes the column across the town.
        block = Block(town->registry, spear, sx - 6, sy - 2);
        Push(*town, Core::FormationMoveCommand{IdsMarch(block), Core::Fixed32::FromInt(sx + 22), Core::Fixed32::FromInt(sy + 8),
                                               Core::Formation::Line, 1});
        for (int round = 0; round < 40; ++round) {
            Step(*town, 62);
            const Measurement m = Measure(town->registry, block, 28, 10);
            // The town's width is only printed; the limits below judge the stacking there.
            townWidth = std::min(townWidth, m.width);
            townStacked = std::max(townStacked, m.stacked);
        }

        // At a far enemy house.
        const auto [wx, wy] = wall->starts[0];
        block = Block(wall->registry, spear, wx - 6, wy - 2);
        // The house stands where the town scene has its goal, so the direction is again 28 and 10.
        // Here each soldier gets his own attack order instead of one order for a formation.
        const ECS::Entity house = ECS::ScenarioWorld::Place(wall->registry, wall->grid, UnitId(*wall, "HOUS"), 2,
                                                            Centre(wx + 22, wy + 8), Core::Fixed32{}, 0);
        if (house == ECS::kNull) why = "no house placed";
        for (ECS::Entity e : block) Push(*wall, Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(house), 1});
        for (int round = 1; round <= 30 && !why; ++round) {
            Step(*wall, 62);
            const Measurement m = Measure(wall->registry, block, 28, 10);
            wallStacked = std::max(wallStacked, m.stacked);
            // The width is read once, halfway through the 30 rounds, while the soldiers are meant
            // to be on the way. Round the house they are no longer a column, and a width would say
            // little.
            if (round == 15) attackWidth = m.width;
        }
    }
    // Two blocks walking head-on through each other's places, every man on his own plain order: only the
    // bodies' push keeps them from walking through one another.
    auto cross = std::make_unique<ECS::Simulation>();
    if (!why && !StartGame(*cross, Core::DefaultSetup())) why = "the world did not start";
    if (!why) {
        // The blocks start 16 tiles apart, columns 66 to 73 and 82 to 89, and each man walks 16
        // toward the other side. So a man from 66 ends on 82, where his opposite number began, and
        // no one can avoid the meeting.
        std::vector<ECS::Entity> both = Block(cross->registry, spear, 66, 63);
        const std::vector<ECS::Entity> east = Block(cross->registry, spear, 82, 63);
        both.insert(both.end(), east.begin(), east.end());
        for (size_t i = 0; i < both.size(); ++i) {
            const Vector2D at = cross->registry.Get<Transform>(both[i]).position;
            // The first forty in the list are the western block and go east; the others go west.
            const Core::Fixed32 way = Core::Fixed32::FromInt(i < 40 ? 16 : -16);
            Push(*cross, Core::MoveCommand{ECS::RawOf(both[i]), at.x + way, at.y, 1});
        }
        for (int round = 0; round < 155; ++round) {
            Step(*cross, 8);
            // Added up over the looks, not the highest kept. The looks are only 8 steps apart, so
            // a pair that passes through one another is caught more than once and weighs more than
            // a brief touch.
            crossStacked += Measure(cross->registry, both, 1, 0).stacked;
        }
    }
    // A scene that could not be set up keeps its own message.
    if (!why) {
        // The first limit broken gives the message, so later faults show only in the printed
        // numbers. A block fresh from Block measures about 1.42 across this march, so a width
        // under 1.0 means it has clearly drawn together.
        if (openStacked > 1) why = "soldiers marching over open ground stood over one another";
        else if (openWidth < 1.0) why = "soldiers marching over open ground closed into a file";
        else if (townStacked > 2) why = "soldiers marching through the town stood over one another";
        else if (roundStacked > 20) why = "soldiers at one enemy stood over one another";
        else if (wallStacked > 10) why = "soldiers at an enemy house stood over one another";
        else if (attackWidth < 1.6) why = "soldiers set on a far house closed into a file on the way";
        else if (crossStacked > kCrossStackedMost) why = "soldiers crossing each other's way walked through one another";
    }
    // Printed on failure as well. A smallest width of 1000000000.00 means that its scene never
    // ran.
    std::printf("march=%s open_width=%.2f open_stacked=%d town_width=%.2f town_stacked=%d round_stacked=%d "
                "attack_width=%.2f wall_stacked=%d cross_stacked=%d\n",
                why ? why : "ok", openWidth, openStacked, townWidth, townStacked, roundStacked, attackWidth, wallStacked,
                crossStacked);
    return !why;
}

namespace {

// The first tile, on the rings round the middle, whose 17 x 17 block is passable on land.
bool FieldMarch(const Physics::Grid& grid, int& cx, int& cy) {
    // Searches on copies, so cx and cy stay as they were when no field is found.
    int x = grid.width / 2, y = grid.height / 2;
    if (!OpenRing(grid, x, y, 0, 59, 8, 8)) return false;
    cx = x;
    cy = y;
    return true;
}

// Three spearmen all walk alike, so their pace proves nothing of its choice: a scout locked with a
// spearman must keep to the spearman's speed, whichever of the two is sent.
const char* MixedPace(ECS::Simulation& world, int cx, int cy, int32_t spear) {
    ECS::Registry& r = world.registry;
    const int32_t scoutId = UnitId(world, "SCOUT");
    const Core::Rules::UnitRules* slow = ECS::Players::UnitOf(r, 1, spear);
    const Core::Rules::UnitRules* fast = scoutId < 0 ? nullptr : ECS::Players::UnitOf(r, 1, scoutId);
    // Without a real difference in speed the check below would pass whatever pace was chosen, so
    // that counts as a failure of the setup.
    if (!slow || !fast || fast->speed <= slow->speed) return "no scout faster than a spearman in the tables";
    // Half a tile with 32 fraction bits. Added to a whole number it gives the tile's middle.
    const Core::Fixed32 half{int64_t{1} << 31};
    const auto place = [&](int32_t unit, int x) {
        return ECS::ScenarioWorld::Place(r, world.grid, unit, 1,
                                         {Core::Fixed32::FromInt(x) + half, Core::Fixed32::FromInt(cy - 6) + half},
                                         Core::Fixed32{}, 0);
    };
    // Side by side on row cy - 6, inside the field, which reaches 8 tiles each way from its
    // middle, and away from cy + 6, where the three spearmen were sent.
    const ECS::Entity foot = place(spear, cx - 6), horse = place(scoutId, cx - 5);
    if (foot == ECS::kNull || horse == ECS::kNull) return "no spearman placed";
    // Both orders are carried out directly and no step runs in between, so the paths below are
    // read just as the order made them.
    ECS::Orders::Execute(r, world.grid, Core::FormCommand{{ECS::RawOf(foot), ECS::RawOf(horse)}, Core::Formation::Line, 1});
    ECS::Orders::Execute(r, world.grid,
                         Core::MoveCommand{ECS::RawOf(horse), Core::Fixed32::FromInt(cx + 4), Core::Fixed32::FromInt(cy - 2), 1});
    for (ECS::Entity e : {foot, horse}) {
        const ECS::Components::Path* path = r.TryGet<ECS::Components::Path>(e);
        if (!path || path->waypoints.empty()) return "a spearman of the formation stayed behind when one of them was sent";
        // Asked of both: the scout must be held back to the spearman's speed, and the spearman
        // must carry the same cap.
        if (path->speedCap != slow->speed) return "the formation did not keep to its slowest member's pace";
    }
    return nullptr;
}

// Runs one story in order: lock in Box, read the panel, move, regroup, disband, lose a member.
// Each part depends on the groups the one before left. Null means no fault.
const char* JudgeFormations(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    int cx = 0, cy = 0;
    if (!FieldMarch(world.grid, cx, cy)) return "no field";
    const int32_t spear = UnitId(world, "SPRMN");
    const Core::Fixed32 half{int64_t{1} << 31};
    // Three in a row on tiles cx - 3 to cx - 1, left of the field's middle.
    std::array<ECS::Entity, 3> s{};
    for (int i = 0; i < 3; ++i) {
        const Vector2D at{Core::Fixed32::FromInt(cx - 3 + i) + half, Core::Fixed32::FromInt(cy) + half};
        s[static_cast<size_t>(i)] = spear < 0 ? ECS::kNull : ECS::ScenarioWorld::Place(r, world.grid, spear, 1, at, Core::Fixed32{}, 0);
        if (s[static_cast<size_t>(i)] == ECS::kNull) return "no spearman placed";
    }
    const auto [a, b, c] = s;
    // Handled alone: the formation orders are judged before any step runs.
    auto exec = [&](Core::Command command) { Handle(world, command); };
    exec(Core::FormCommand{{ECS::RawOf(a), ECS::RawOf(b), ECS::RawOf(c)}, Core::Formation::Box, 1});
    const InFormation* fa = r.TryGet<InFormation>(a);
    const InFormation* fb = r.TryGet<InFormation>(b);
    const InFormation* fc = r.TryGet<InFormation>(c);
    if (!fa || !fb || !fc) return "the spearmen were not locked in a formation";
    // Being locked is not enough: all three must carry the same group, or an order to one would
    // not move the others.
    if (fb->group != fa->group || fc->group != fa->group) return "the spearmen were locked in different formations";
    if (fa->formation != Core::Formation::Box) return "the spearmen were not locked in Box";

    Step(world, 124);
    // The panel is built from the selection, so the mark is cleared on everything else. Another
    // selected unit could change which buttons appear.
    for (ECS::Entity e : r.View<ECS::Components::Selectable>())
        r.Get<ECS::Components::Selectable>(e).selected = (e == a || e == b || e == c) ? 1 : 0;
    std::array<Rendering::UIRenderer::Command, 16> buttons{};
    const int32_t count = Rendering::UIRenderer::BuildCommands(world, 1024, buttons.data());
    const Rendering::UIRenderer::Command* box = nullptr;
    const Rendering::UIRenderer::Command* disband = nullptr;
    // Takes the first button of each kind. The pointers look into buttons, which must stay
    // unchanged until both have been judged.
    for (int32_t i = 0; i < count; ++i) {
        const auto& button = buttons[static_cast<size_t>(i)];
        if (!box && button.kind == Rendering::UIRenderer::CommandKind::Formation && button.value == 2) box = &button;
        if (!disband && button.kind == Rendering::UIRenderer::CommandKind::Disband) disband = &button;
    }
    // Finding the Box button is not enough; its frame must be the lit one, 66. Another frame means
    // that the panel missed the formation the three are in.
    if (count == 0 || !box || box->frame != 66) return "the panel did not light the formation the spearmen are in";
    // Slots count from 0, so 15 is the last of the sixteen.
    if (!disband || disband->slot != 15 || disband->frame != 39) return "the panel did not offer Disband Formation in its last slot";

    // Only the middle spearman is ordered. The other two must get paths from the same order, which
    // the loop checks before a step runs.
    exec(Core::MoveCommand{ECS::RawOf(b), Core::Fixed32::FromInt(cx + 6), Core::Fixed32::FromInt(cy + 6), 1});
    for (ECS::Entity e : s) {
        const ECS::Components::Path* path = r.TryGet<ECS::Components::Path>(e);
        if (!path || path->waypoints.empty()) return "a spearman of the formation stayed behind when one of them was sent";
    }
    const auto& pa = r.Get<ECS::Components::Path>(a);
    const auto& pc = r.Get<ECS::Components::Path>(c);
    // Compares the last waypoints of the two who were not ordered. Equal ones would mean that the
    // places in the formation were lost on the way to the goal.
    if (pa.waypoints.back().x == pc.waypoints.back().x && pa.waypoints.back().y == pc.waypoints.back().y)
        return "the formation's members were sent to one spot";
    // Shows only that some cap was set; MixedPace proves which speed it is.
    if (pa.speedCap.raw <= 0) return "the formation did not keep to its slowest member's pace";

    Step(world, 372);
    // Two of the three are locked anew. That takes them out of the Box, and the third may not stay
    // behind as a formation of one.
    exec(Core::FormCommand{{ECS::RawOf(a), ECS::RawOf(b)}, Core::Formation::Line, 1});
    // Fetched again, since the order has changed the formations and the earlier pointer may no
    // longer hold.
    fa = r.TryGet<InFormation>(a);
    if (!fa || fa->formation != Core::Formation::Line || !r.Has<InFormation>(b)) return "two spearmen given Line were not locked in it";
    if (r.Has<InFormation>(c)) return "the spearman left on his own was kept in a formation";
    // Names one member only, yet both must be free afterwards.
    exec(Core::DisbandCommand{{ECS::RawOf(b)}, 1});
    if (r.Has<InFormation>(a) || r.Has<InFormation>(b)) return "Disband left a spearman in his formation";
    exec(Core::FormCommand{{ECS::RawOf(a), ECS::RawOf(c)}, Core::Formation::Split, 1});
    ECS::Mortality::Kill(r, world.grid, c);
    // No step runs after the death, so the survivor must be released by Kill itself and not by
    // some later clean-up.
    if (r.Has<InFormation>(a)) return "the last of a formation was kept in it after the other died";
    return MixedPace(world, cx, cy, spear);
}

} // namespace

// The world lives only for this check, and a failed start is reported on the same "formations="
// line as a fault.
bool CheckFormations() {
    auto world = std::make_unique<ECS::Simulation>();
    const char* why = StartGame(*world, Core::DefaultSetup()) ? JudgeFormations(*world) : "the world did not start";
    std::printf("formations=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
