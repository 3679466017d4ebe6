// Felling, stumps and walled-in trees: a standing tree is felled with the felling stroke before any
// wood leaves it; a spent tree's stump lasts its decay time; a lumberjack passes over a walled-in tree.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/Data.h"
#include "sim/Trees.h"
#include "sim/UnitService.h"
#include "sim/art/Animation.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace Verify {

namespace {

using namespace ECS::Components;

// Plays three short scenes about trees: felling one, letting a stump decay, and passing over a
// walled-in one. RunFelling starts a fresh world for each scene, because the scenes change it by
// gathering wood, using up a tree by hand or blocking tiles. A scene steps the simulation itself
// and returns either ok or a sentence naming the first rule broken. RunFelling prints that text
// and turns it into the result, so only the exact text ok passes.
constexpr int32_t kTreeClass = 15;

const Core::Rules::UnitRules* RulesOf(const ECS::Simulation& world, ECS::Entity e) {
    const Identity* id = world.registry.TryGet<Identity>(e);
    return id ? world.data->Unit(id->unit) : nullptr;
}

// Entities with a Transform standing exactly at the position and a Sprite showing the graphic.
int StumpsAt(const ECS::Registry& r, Vector2D at, int32_t graphic) {
    int n = 0;
    for (ECS::Entity e : r.View<Transform, Sprite>()) {
        const Vector2D p = r.Get<Transform>(e).position;
        // Compares the raw fixed-point values, so a sprite elsewhere on the same tile does not
        // count; a stump must stand exactly where its tree stood.
        if (p.x.raw == at.x.raw && p.y.raw == at.y.raw && r.Get<Sprite>(e).art == graphic) ++n;
    }
    return n;
}

const char* Felling(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const ECS::Entity v = FirstVillager(r, 1);
    ECS::Entity tree = ECS::kNull;
    int64_t best = 0;
    if (v != ECS::kNull) {
        const Vector2D vp = r.Get<Transform>(v).position;
        for (ECS::Entity e : r.View<Resource, Transform>()) {
            if (!ECS::Felling::Standing(r, e)) continue;
            const Vector2D p = r.Get<Transform>(e).position;
            // Distance along x plus distance along y, in raw units, which is enough for ranking.
            // The null test below takes the first tree, since best starts at 0 and no distance is
            // smaller.
            const int64_t d = std::llabs(p.x.raw - vp.x.raw) + std::llabs(p.y.raw - vp.y.raw);
            if (tree == ECS::kNull || d < best) {
                tree = e;
                best = d;
            }
        }
    }
    if (v == ECS::kNull || tree == ECS::kNull) return "no villager or no standing tree";
    const int32_t a0 = r.Get<Resource>(tree).amount;
    Give(world, Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(tree), 1});
    const char* message = nullptr;
    bool everFelled = false, seenFelled = false, cut = false;
    int strokes = 0;
    // The cap of 4000 steps turns a villager who never gets to the wood into a failure instead of
    // an endless loop.
    for (int step = 0; step < 4000 && !message && !cut; ++step) {
        world.Update(ECS::kStepMs);
        if (!r.Valid(v) || !r.Valid(tree) || !r.Has<Worker>(v) || !r.Has<Resource>(tree)) {
            message = "the villager or the tree is gone";
            break;
        }
        const bool felled = r.Has<Felled>(tree);
        everFelled = everFelled || felled;
        const int32_t a = r.Get<Resource>(tree).amount;
        // Steps in which the worker's state is not 2 are not judged, though everFelled has already
        // been brought up to date for them.
        if (r.Get<Worker>(v).state != 2) continue;
        const Animation* anim = r.TryGet<Animation>(v);
        const uint8_t action = anim ? anim->requested : 0;
        if (!felled) {
            // Counts judged steps with the tree still standing, not finished blows; it only has to
            // end above zero.
            ++strokes;
            if (a != a0) message = "wood cut from a standing tree";
            else if (action != ECS::Systems::AnimationSystem::kAttack) message = "felling without the felling stroke";
            continue;
        }
        if (!seenFelled) {
            seenFelled = true;
            const Core::Rules::UnitRules* rules = RulesOf(world, tree);
            const auto& table = world.data->art->graphic_table;
            const int32_t g = rules ? rules->dying_graphic : -1;
            // The rules give an index into the graphic table while the sprite holds an slp, so the
            // index is translated first. Missing rules or an index outside the table give -1,
            // which fails the test below.
            const int32_t slp = g >= 0 && static_cast<size_t>(g) < table.size() ? table[static_cast<size_t>(g)].slp : -1;
            const Sprite* s = r.TryGet<Sprite>(tree);
            if (slp < 0 || !s || s->art != slp) {
                message = "a felled tree not drawn as its felled graphic";
                break;
            }
        }
        if (action == ECS::Systems::AnimationSystem::kAttack) message = "still felling a felled tree";
        else if (a < a0) cut = true;
    }
    // A rule broken during the loop comes first; the rest tell apart how far a run without one
    // got.
    if (message) return message;
    if (!everFelled) return "the tree was never felled";
    if (strokes == 0) return "felled without a stroke";
    if (!cut) return "no wood cut from the felled tree";
    return "ok";
}

const char* Stumps(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    ECS::Entity tree = ECS::kNull;
    for (ECS::Entity e : r.View<Identity, Resource, Transform>()) {
        const Core::Rules::UnitRules* rules = RulesOf(world, e);
        if (rules && rules->unit_class == kTreeClass) {
            tree = e;
            break;
        }
    }
    if (tree == ECS::kNull) return "no tree on the map";
    // Place and stump graphic are noted before the tree is used up, because the later counts rely
    // on them alone.
    const Vector2D at = r.Get<Transform>(tree).position;
    const int tx = TileOf(at.x), ty = TileOf(at.y);
    const Core::Rules::UnitRules* rules = RulesOf(world, tree);
    const int32_t stump = world.data->art->GetObjectArt(rules->dead_unit).slp;
    ECS::Resources::Exhaust(r, world.grid, tree);
    if (world.grid.IsBlocked(tx, ty)) return "a used-up tree's tile stays blocked";
    if (StumpsAt(r, at, stump) != 1) return "a used-up tree leaves no stump";
    // The stump must still be there after 11187 steps and gone after 125 more, so its end has to
    // fall between steps 11188 and 11312.
    for (int step = 0; step < 11187; ++step) world.Update(ECS::kStepMs);
    if (StumpsAt(r, at, stump) != 1) return "a stump is gone before its decay time";
    for (int step = 0; step < 125; ++step) world.Update(ECS::kStepMs);
    if (StumpsAt(r, at, stump) != 0) return "a stump stays after its decay time";
    return "ok";
}

const char* WalledTree(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    // At 17 tiles the bounds passed below, 2 and height - 15, meet at 2; on a smaller map they
    // would cross.
    if (g.height <= 16 || g.width <= 16) return "no open ground";
    int c0 = 0, r0 = 0;
    if (!OpenBlock(g, 13, 13, 2, g.height - 15, 2, g.width - 15, c0, r0)) return "no open ground";
    const int cx = c0 + 6, cy = r0 + 6;
    constexpr int32_t kOak = 411, kVillager = 83;
    auto tree = [&](int x, int y) {
        return ECS::ScenarioWorld::Place(r, g, kOak, 0, Centre(x, y), Core::Fixed32{}, 0);
    };
    const ECS::Entity first = tree(cx, cy);
    tree(cx + 1, cy - 1);
    // Blocks the four side neighbours of the second tree. It is one tile diagonally from the
    // first, while the open tree is 2 and 3 tiles away, so a choice by distance alone would pick
    // the walled one.
    g.SetWalkable(cx, cy - 1, false);
    g.SetWalkable(cx + 2, cy - 1, false);
    g.SetWalkable(cx + 1, cy - 2, false);
    g.SetWalkable(cx + 1, cy, false);
    const ECS::Entity open = tree(cx - 2, cy + 3);
    if (!r.Valid(first) || !r.Valid(open) || !r.Has<Resource>(first)) return "no trees placed";
    // Little wood is left in the ordered tree, so the villager soon has to choose another by
    // himself.
    r.Get<Resource>(first).amount = 5;
    const ECS::Entity v = ECS::Units::Spawn(r, kVillager, 1, Centre(cx - 1, cy));
    if (!r.Valid(v) || !r.Has<Worker>(v)) return "no trees placed";
    Give(world, Core::GatherCommand{ECS::RawOf(v), ECS::RawOf(first), 1});
    for (int step = 0; step < 2480; ++step) {
        world.Update(ECS::kStepMs);
        if (r.Has<Worker>(v) && r.Get<Worker>(v).target == open) return "ok";
    }
    return "a lumberjack went for a tree walled in on every side, not the open one beyond";
}

template <const char* (*Check)(ECS::Simulation&)>
bool RunFelling(const char* name) {
    auto world = std::make_unique<ECS::Simulation>();
    const char* message = StartGame(*world, Core::DefaultSetup()) ? Check(*world) : "the world did not start";
    std::printf("%s=%s\n", name, message);
    // Compares the text, not the pointers.
    return message == std::string_view("ok");
}

} // namespace

bool CheckFelling() { return RunFelling<Felling>("felling"); }
bool CheckStumps() { return RunFelling<Stumps>("stumps"); }
bool CheckWalledTree() { return RunFelling<WalledTree>("walledtree"); }

} // namespace Verify
