// Crowds sent to one point: eight villagers sent in formation, stacked on one spot at first, and ten
// soldiers sent one after another all come to the point and stand apart rather than on one another.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/UnitService.h"
#include "sim/movement/Navigation.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {
namespace {

using ECS::Components::Owner;
using ECS::Components::Transform;
using ECS::Components::Worker;

// Half a tile and a whole tile as raw 32.32 values, for sums and comparisons made on `raw`.
constexpr int64_t kHalf = 0x80000000LL;
constexpr int64_t kTileSentCrowds = int64_t{1} << 32;

// Needs an entity with a Transform, so callers check for one first.
Vector2D At(const ECS::Registry& r, ECS::Entity e) { return r.Get<Transform>(e).position; }

// Null when every one of the group is within `reach` of the point and none closer than two bodies of
// the first to another; else which of the two failed.
const char* JudgeSentCrowds(const ECS::Registry& r, const std::vector<ECS::Entity>& group, Vector2D point, int64_t reach,
                  const char* far, const char* piled) {
    // The group must not be empty, and the first member's radius stands for all. Exactly two radii
    // apart still passes, as does exactly `reach` from the point.
    const Core::Fixed32 apart = ECS::Navigation::RadiusOf(r, group.front()) * Core::Fixed32::FromInt(2);
    for (size_t m = 0; m < group.size(); ++m) {
        if (Shore::Apart(At(r, group[m]), point).raw > reach) return far;
        // Starts at m + 1, so each pair is measured once.
        for (size_t o = m + 1; o < group.size(); ++o)
            if (Shore::Apart(At(r, group[m]), At(r, group[o])) < apart) return piled;
    }
    return nullptr;
}

// Runs two trials in one world, the second laid out from where the first villager of the first
// trial ends up. The returned texts are literals, so they outlive the world.
const char* Spread(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> group;
    for (ECS::Entity e : r.View<Worker, Owner>())
        if (r.Get<Owner>(e).player == 1 && r.Get<Worker>(e).own_unit == -1) group.push_back(e);
    if (group.empty() || !r.Has<Transform>(group.front())) return "no villagers";
    const Vector2D anchor = At(r, group.front());
    const int32_t villager = UnitId(world, "VMBAS");
    // Newcomers all appear on the first villager's spot, which makes the stack that the move must
    // undo.
    while (group.size() < 8) {
        // An unknown unit id is turned into the null entity, so the check below catches it along
        // with a failed spawn.
        const ECS::Entity e = villager < 0 ? ECS::kNull : ECS::Units::Spawn(r, villager, 1, anchor);
        if (!r.Valid(e)) return "no villagers";
        group.push_back(e);
    }

    // Open ground 5 to 26 rows below the anchor, in a window that widens row by row.
    const int x0 = static_cast<int>(anchor.x.raw >> 32), y0 = static_cast<int>(anchor.y.raw >> 32);
    int bx = 0, by = 0;
    bool found = false;
    // The first pass looks at row y0 + 5 from x0 - 11 to x0 + 5. Each later pass goes one row down
    // and one column wider on both sides.
    for (int i = 0; i <= 21 && !found; ++i) {
        const int j = y0 + 5 + i;
        found = OpenBlock(world.grid, 7, 7, j, j, x0 - 11 - i, x0 + 5 + i, bx, by);
    }
    if (!found) return "no open ground to send them to";
    // The middle of the 7 x 7 block: a corner at (40, 50) gives (43.5, 53.5).
    const Vector2D meet{Core::Fixed32{(int64_t{bx + 3} << 32) + kHalf}, Core::Fixed32{(int64_t{by + 3} << 32) + kHalf}};

    Core::FormationMoveCommand move;
    for (ECS::Entity e : group) move.units.push_back(ECS::RawOf(e));
    move.x = meet.x;
    move.y = meet.y;
    move.formation = Core::Formation::Line;
    move.player = 1;
    Give(world, std::move(move));
    Step(world, 1860);
    // Checked before judging, since the judge reads every Transform without asking.
    for (ECS::Entity e : group)
        if (!r.Valid(e) || !r.Has<Transform>(e)) return "a villager sent with the rest did not come to the point";
    if (const char* why = JudgeSentCrowds(r, group, meet, 4 * kTileSentCrowds, "a villager sent with the rest did not come to the point",
                                "villagers sent together to a point stand piled on one another"))
        return why;

    const Vector2D v = At(r, group.front());
    // The soldiers start 3 tiles to the left of this villager, in a column from 4 tiles above to 5
    // below, one tile apart. The goal is 4 tiles to the right, so the way leads past where the
    // villagers have gathered.
    const Vector2D goal{v.x + Core::Fixed32::FromInt(4), v.y};
    const int32_t spearman = UnitId(world, "SPRMN");
    std::vector<ECS::Entity> file;
    for (int i = 0; i < 10; ++i) {
        const Vector2D at{v.x - Core::Fixed32::FromInt(3), v.y + Core::Fixed32::FromInt(i - 4)};
        const ECS::Entity e = spearman < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearman, 1, at);
        if (!r.Valid(e)) return "a soldier sent after the others did not come to the point";
        file.push_back(e);
    }
    // One command per soldier with 62 steps between, so each sets out while the earlier ones are
    // already under way or standing at the goal.
    for (ECS::Entity e : file) {
        Give(world, Core::MoveCommand{ECS::RawOf(e), goal.x, goal.y, 1});
        Step(world, 62);
    }
    // The last soldier has 62 + 1240 = 1302 steps in all, the first 1860.
    Step(world, 1240);
    for (ECS::Entity e : file)
        if (!r.Valid(e) || !r.Has<Transform>(e)) return "a soldier sent after the others did not come to the point";
    if (const char* why = JudgeSentCrowds(r, file, goal, 3 * kTileSentCrowds, "a soldier sent after the others did not come to the point",
                                "soldiers sent one at a time to a point stand piled on one another"))
        return why;
    return nullptr;
}

} // namespace

bool CheckSpread() {
    auto world = std::make_unique<ECS::Simulation>();
    const char* why = "the world did not start";
    if (StartGame(*world, Core::DefaultSetup())) {
        // One step is run before Spread reads the world.
        world->Update(ECS::kStepMs);
        why = Spread(*world);
    }
    world.reset();
    std::printf("spread=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
