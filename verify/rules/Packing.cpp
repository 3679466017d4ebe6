// Siege that travels packed and fights set up, on the trebuchet ("packing"): both forms are units for
// their icons and in a scenario, setting up takes the packing time in place, a set-up trebuchet stands,
// a Stop cancels packing, a packed one is unarmed and walks, and one sent at a building out of range
// walks into range, sets up, shoots a stone drawn from an angle its graphic has, and hurts it.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/match/Execute.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
using Core::Fixed32;
namespace C = ECS::Components;

// 2^32 / 10 is 429496729.6, cut to a whole number.
constexpr int64_t kTenth = 429496729;  // 0.1 tile, raw

// Packed and set up are two unit ids worn by the same entity, so the id tells which form it has at
// the moment. A dead entity gives -1, which matches neither.
int32_t UnitOfEntity(const ECS::Registry& registry, Entity e) {
    const C::Identity* id = registry.Valid(e) ? registry.TryGet<C::Identity>(e) : nullptr;
    return id ? id->unit : -1;
}

// Whether the interface takes the unit's icon from the buildings' sheet.
bool BuildingIcon(const ECS::Simulation& world, int32_t unit) {
    // Reads the game data's own rules, not a player's table.
    const Core::Rules::UnitRules* u = world.data->Unit(unit);
    return u && Core::Rules::IsBuilding(*u);
}

// The centre of the first block of 33 x 7 open tiles, ring by ring round the map's middle.
bool OpenGroundPacking(const Physics::Grid& grid, int& X, int& Y) {
    // A map less than two tiles wide would give the ring search below a last ring of -1. X and Y
    // are written only on success.
    if (grid.width < 2) return false;
    int x = grid.width / 2, y = grid.height / 2;
    if (!OpenRing(grid, x, y, 0, grid.width / 2 - 1, 16, 3)) return false;
    X = x;
    Y = y;
    return true;
}

// Places one trebuchet as a scenario would, lets one step run, and returns what is wrong with it
// or null. A trebuchet that stands is removed again on each way out, so the two calls can use the
// same spot. Only the set-up form is required to be armed.
const char* Placed(ECS::Simulation& world, int32_t unit, bool setUp, Vector2D at) {
    ECS::Registry& r = world.registry;
    const Entity e = ECS::ScenarioWorld::Place(r, world.grid, unit, 1, at, Fixed32::FromInt(0), 0);
    world.Update(ECS::kStepMs);
    if (e == ECS::kNull || !r.Valid(e)) return "a trebuchet placed in a scenario is made a building";
    if (r.Has<C::Building>(e)) {
        ECS::ScenarioWorld::Remove(r, world.grid, e);
        return "a trebuchet placed in a scenario is made a building";
    }
    const char* why = nullptr;
    const C::Sprite* s = r.TryGet<C::Sprite>(e);
    if (!s || s->art < 0 || !r.Has<C::Animation>(e)) why = "a trebuchet placed in a scenario is not drawn as a unit";
    else if (!ECS::Packing::Packs(r, e)) why = "a trebuchet placed in a scenario does not pack";
    else if (setUp && !r.Has<C::Combat>(e)) why = "a trebuchet placed set up in a scenario is not armed";
    ECS::ScenarioWorld::Remove(r, world.grid, e);
    return why;
}

// Takes one trebuchet through setting up, refusing to walk, a cancelled packing, a full packing, a
// walk and a shot at a Barracks. Each stage starts from the form the last one left, so they cannot
// be reordered. The first failure's message is returned, or "ok".
const char* PackingVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t packed = UnitId(world, "PTREB"), setUp = UnitId(world, "TREBU"), brks = UnitId(world, "BRKS");
    // Player 0's armed units are removed so that none can disturb the trebuchet. They are gathered
    // first and destroyed afterwards, because destroying them inside the loop would change the
    // view being walked.
    std::vector<Entity> wild;
    for (Entity e : r.View<C::Owner, C::Combat>())
        if (r.Get<C::Owner>(e).player == 0) wild.push_back(e);
    for (Entity e : wild) r.Destroy(e);

    int X = 0, Y = 0;
    if (!OpenGroundPacking(world.grid, X, Y)) return "no open ground";
    // Twelve tiles to one side of the middle; the Barracks later goes fourteen to the other, which
    // puts 26 tiles between them within a block that reaches 16 each way.
    const Vector2D home = Centre(X - 12, Y);
    const Entity f = packed < 0 ? ECS::kNull : ECS::Units::Spawn(r, packed, 1, home);
    if (!r.Valid(f)) return "no packed trebuchet";

    if (BuildingIcon(world, packed) || BuildingIcon(world, setUp)) return "a trebuchet's icon is taken from the buildings' sheet";
    if (!BuildingIcon(world, brks) || !BuildingIcon(world, UnitId(world, "GTAA2")))
        return "a building's icon is not taken from the buildings' sheet";

    if (const char* why = Placed(world, packed, false, Centre(X - 12, Y + 4))) return why;
    if (const char* why = Placed(world, setUp, true, Centre(X - 12, Y + 4))) return why;

    C::Health& fh = r.Get<C::Health>(f);
    // Half health makes it visible whether the change of form keeps wounds in proportion: later,
    // twice the health must equal the new maximum exactly.
    fh.hitPoints = fh.maximum / 2;
    // Handled alone: each packing order is judged by its handler's answer before any step runs.
    Handle(world, Core::PackCommand{{ECS::RawOf(f)}, 0, 1});
    // The move is given while the trebuchet is setting up and must not shift it. The loop allows a
    // tenth of a tile from home.
    Handle(world, Core::MoveCommand{ECS::RawOf(f), Fixed32::FromInt(X - 12), Fixed32::FromInt(Y + 6), 1});
    int t = -1;
    for (int i = 0; i < 620; ++i) {
        world.Update(ECS::kStepMs);
        if (UnitOfEntity(r, f) == setUp) {
            // Just the first step in the new form is noted. The loop runs on to its end, but the
            // position is no longer checked here.
            if (t < 0) t = i;
            continue;
        }
        const C::Transform* ft = r.TryGet<C::Transform>(f);
        if (!ft) return "a trebuchet setting up moved";
        const Fixed32 dx = ft->position.x - home.x, dy = ft->position.y - home.y;
        if (Core::FixedMath::Sqrt(dx * dx + dy * dy).raw > kTenth) return "a trebuchet setting up moved";
    }
    if (t < 0) return "a packed trebuchet never set up";
    // The count starts at 0, so t = 249 means 250 updates have run; the window allows for two or
    // three steps around that.
    if (t < 248 || t > 252) return "setting up did not take the packing time";
    if (!r.Has<C::Combat>(f)) return "a trebuchet set up is not armed";
    if (r.Get<C::Health>(f).hitPoints * 2 != r.Get<C::Health>(f).maximum)
        return "setting up did not keep the wounds in proportion";

    // The raw distance from home, or -1 without a place on the map. That is why the standing test
    // below also asks for a value under 0, while in the walking test -1 already fails as less than
    // a tile.
    auto apart = [&] {
        const C::Transform* ft = r.TryGet<C::Transform>(f);
        return ft ? Shore::Apart(ft->position, home).raw : -1;
    };
    Handle(world, Core::MoveCommand{ECS::RawOf(f), Fixed32::FromInt(X - 12), Fixed32::FromInt(Y + 6), 1});
    Step(world, 186);
    if (apart() < 0 || apart() > kTenth) return "a trebuchet set up moved";

    Handle(world, Core::PackCommand{{ECS::RawOf(f)}, 1, 1});
    // The Stop comes well before packing can end. The 372 steps after it make 434 in total, more
    // than the 310 in which an undisturbed packing must finish below, so one that was not
    // cancelled would show.
    Step(world, 62);
    Handle(world, Core::StopCommand{ECS::RawOf(f), 1});
    Step(world, 372);
    if (UnitOfEntity(r, f) != setUp || !r.Has<C::Combat>(f)) return "a trebuchet stopped while packing did not stay set up";

    Handle(world, Core::PackCommand{{ECS::RawOf(f)}, 1, 1});
    Step(world, 310);
    if (UnitOfEntity(r, f) != packed) return "a trebuchet did not pack";
    if (r.Has<C::Combat>(f)) return "a packed trebuchet is armed";

    Handle(world, Core::MoveCommand{ECS::RawOf(f), Fixed32::FromInt(X - 12), Fixed32::FromInt(Y + 2), 1});
    Step(world, 372);
    // The order was for two tiles from home; one tile is enough to show that it walks.
    if (apart() < Fixed32::FromInt(1).raw) return "a packed trebuchet did not move";

    const Entity K = brks < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, brks, 2, X + 14, Y, true);
    if (!r.Valid(K)) return "no Barracks to shoot at";
    const Core::Rules::UnitRules* trebu = ECS::Players::UnitOf(r, 1, setUp);
    const Fixed32 range = trebu ? trebu->max_range : Fixed32::FromInt(0);
    // Gap and health are taken before the attack order, as the values to compare with later. The
    // Barracks must start out of range, or the walk into range would not be tested.
    const Fixed32 g0 = ECS::Combat::Gap(r, f, K);
    const int32_t h0 = r.Get<C::Health>(K).hitPoints;
    Handle(world, Core::AttackCommand{ECS::RawOf(f), ECS::RawOf(K), 1});
    // The stone is the unit named as the set-up form's projectile, and its dying graphic is the
    // burst looked for below. Without either, G stays -1 and the check fails at its end.
    const Core::Rules::UnitRules* stone = trebu ? ECS::Players::UnitOf(r, 1, trebu->projectile) : nullptr;
    const int32_t G = stone ? stone->dying_graphic : -1;
    if (range.raw >= g0.raw) return "the Barracks is not out of range";

    const auto& graphics = world.data->art->graphic_table;
    int64_t gap = 0;
    bool shot = false, burst = false, angles = true;
    auto hitPoints = [&] {
        const C::Health* h = r.Valid(K) ? r.TryGet<C::Health>(K) : nullptr;
        return h ? h->hitPoints : 0;
    };
    for (int pass = 0; pass < 5580; ++pass) {
        const int32_t before = UnitOfEntity(r, f);
        world.Update(ECS::kStepMs);
        // Catches the first step in which the trebuchet, still packed before the update, is busy
        // changing form, and keeps its distance from the Barracks then. A gap of 0 means that this
        // has not happened yet.
        if (before == packed && ECS::Packing::Busy(r, f) && gap == 0) gap = ECS::Combat::Gap(r, f, K).raw;
        for (Entity e : r.View<C::Projectile>()) {
            if (r.Get<C::Projectile>(e).shooter != f) continue;
            shot = true;
            const int32_t S = stone ? stone->standing : -1;
            // A stone whose graphic is missing or has no picture still counts as a shot, but there
            // is no angle to judge.
            if (S < 0 || static_cast<size_t>(S) >= graphics.size() || graphics[static_cast<size_t>(S)].slp < 0) continue;
            const int32_t N = graphics[static_cast<size_t>(S)].angle_count;
            const C::Sprite* sp = r.TryGet<C::Sprite>(e);
            if (!sp || sp->angleCount <= 1) continue;
            const int32_t M = sp->angleCount;
            // Rounds the facing, in 256 parts, to the nearest of M directions. With M = 32, a
            // facing of 8 gives 384 >> 8 = 1, and 255 gives 8288 >> 8 = 32, which wraps to 0.
            const int32_t O = ((M * sp->facing + 128) >> 8) % M;
            // Directions past the half turn are folded back as mirror images: with M = 32,
            // direction 30 becomes 2.
            const int32_t d = O <= M / 2 ? O : M - O;
            // A graphic of N angles covers the folded directions 0 to N / 2. For N = 16 the limit
            // is 9, so 8 passes and 12 does not.
            const int32_t limit = N <= 1 ? 1 : N / 2 + 1;
            if (d >= limit) angles = false;
        }
        if (G >= 0)
            for (Entity e : r.View<C::Animation, C::Dying>())
                if (r.Get<C::Animation>(e).graphics[0] == G) burst = true;
        // Burst and damage may come in different steps, so the loop waits for both, unless the
        // Barracks falls first.
        if (burst && hitPoints() < h0) break;
        if (!r.Valid(K) || !r.Has<C::Health>(K) || hitPoints() <= 0) break;
    }
    if (gap == 0) return "a packed trebuchet sent at a building never set up";
    if (gap > range.raw) return "a trebuchet set up out of range";
    if (!shot) return "a trebuchet sent at a building never shot";
    if (!angles) return "a trebuchet's stone in flight was drawn from an angle its graphic lacks";
    // A Barracks that is gone counts as harmed, provided it had health to begin with.
    if (r.Valid(K) ? hitPoints() >= h0 : h0 <= 0) return "a trebuchet's shot did no harm";
    if (G < 0 || !burst) return "a trebuchet's stone did not burst where it landed";
    return "ok";
}

} // namespace

bool CheckPacking() {
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.starting_age = 3;
    // This message also stands when the game does not start.
    const char* verdict = "no open ground";
    if (StartGame(world, setup)) verdict = PackingVerdict(world);
    std::printf("packing=%s\n", verdict);
    // The verdict is made a string because comparing two char pointers would compare addresses,
    // not text.
    return std::string(verdict) == "ok";
}

} // namespace Verify
