// How units, birds, trees and carcasses are drawn, read from the sprite state the simulation keeps for
// the renderer and the frame and mirroring the renderer picks from it: a standing scout plays its idle art and rests, a packed trebuchet keeps its wheels still;
// a war galley shows sixteen angles and a foot soldier eight; birds stay on the map, flap and glide and
// fly lifted; a placed oak felled lies as its trunk; a boar's carcass lies as it fell and its remains rot
// and go, a sheep eaten up leaves none.
#include "verify/play/ArtChecks.h"
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "render/EntityDrawList.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/CombatService.h"
#include "sim/UnitService.h"
#include "sim/units/Felling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {

// The cosine and sine of i sixteenths of a turn, in fixed point. The mask wraps i, so 16 is 0
// again and -1 is 15. The sine is the cosine a quarter turn back, which is 12 places on: for i = 4
// the cosine is entry 4, 0, and the sine entry 0, 1.
std::array<Core::Fixed32, 2> Toward(int32_t i) {
    static constexpr std::array<int32_t, 16> kCos = {1000, 924,  707,  383,  0,    -383, -707, -924,
                                                     -1000, -924, -707, -383, 0,   383,  707,  924};
    const auto fixed = [](int32_t thousandths) {
        // The thousandths are shifted by 64 bits and divided by 1000 shifted by 32, so 1000 gives
        // exactly 1 << 32, the number one. The value before the division does not fit in 64 bits.
        const __int128 v = static_cast<__int128>(thousandths) << 64;
        return Core::Fixed32{static_cast<int64_t>(v / (static_cast<__int128>(1000) << 32))};
    };
    const size_t k = static_cast<size_t>(i & 15);
    return {fixed(kCos[k]), fixed(kCos[(k + 12) % 16])};
}

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// Null for a negative number or one past the table, so a unit without a graphic can be looked up
// like the others.
const Core::ArtTables::UnitGraphic* GraphicOf(int32_t id) {
    const auto& table = Core::ConfigManager::Get().graphic_table;
    return id >= 0 && static_cast<size_t>(id) < table.size() ? &table[static_cast<size_t>(id)] : nullptr;
}

int32_t SlpOf(int32_t graphic) {
    const Core::ArtTables::UnitGraphic* g = GraphicOf(graphic);
    return g ? g->slp : -1;
}

// Null when the game does not start; the checks below report that as "no world".
std::unique_ptr<ECS::Simulation> DefaultWorldSprites() {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup())) return nullptr;
    return world;
}

Vector2D AtSprites(int x, int y) { return Centre(x, y); }

// Null also for an entity that is gone, so callers test the pointer alone.
const Sprite* SpriteOf(const ECS::Registry& r, ECS::Entity e) {
    return r.Valid(e) ? r.TryGet<Sprite>(e) : nullptr;
}

// The frame of its run the renderer draws the sprite with, whatever angle it stands at.
int64_t ShownSprites(const Sprite& s) {
    // The renderer's frame counts through the angles as well, and the remainder drops them: with
    // 10 frames to an angle, frame 34 is frame 4 of the angle 3. Adding per before the second
    // remainder keeps a negative frame in range, and the floor of 1 avoids dividing by zero.
    const int64_t per = std::max(s.frameCount, 1);
    return (Rendering::FrameOf(s, -1).frame % per + per) % per;
}

// Kills the first unit of the name and lets its fall play out; its position written out.
bool Fell(ECS::Simulation& world, const char* name, Vector2D& at) {
    ECS::Registry& r = world.registry;
    const int32_t unit = UnitId(world, name);
    ECS::Entity found = ECS::kNull;
    for (ECS::Entity e : r.View<Identity, Transform>())
        if (r.Get<Identity>(e).unit == unit) {
            found = e;
            break;
        }
    if (found == ECS::kNull) return false;
    // Copied before the kill, because the carcass is later looked up by this exact point and not
    // by the dead unit's handle.
    at = r.Get<Transform>(found).position;
    ECS::Mortality::Kill(r, world.grid, found);
    Step(world, 312);
    return true;
}

// The last corpse met lying exactly at the point.
ECS::Entity LyingAt(const ECS::Registry& r, Vector2D at) {
    ECS::Entity last = ECS::kNull;
    for (ECS::Entity e : r.View<Corpse, Transform>()) {
        const Vector2D p = r.Get<Transform>(e).position;
        if (p.x.raw == at.x.raw && p.y.raw == at.y.raw) last = e;
    }
    return last;
}

// True when the sprite wears the graphic's art and stands at its final frame, 29 of 30 counted
// from 0. An unknown graphic has 0 frames, which no shown frame plus one can equal, so it fails.
bool LastFrameOf(const Sprite* s, int32_t graphic) {
    const Core::ArtTables::UnitGraphic* g = GraphicOf(graphic);
    const int32_t slp = g ? g->slp : -1, frames = g ? g->frame_count : 0;
    return s && s->art == slp && ShownSprites(*s) + 1 == frames;
}

// Watches a scout and a packed trebuchet given no orders for 930 steps, just under 15 seconds, and
// reads off the frames shown when the scout plays and when it rests.
const char* Sequence(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    const int32_t scoutId = UnitId(world, "SCOUT"), trebId = UnitId(world, "PTREB");
    const ECS::Entity scout = scoutId < 0 ? ECS::kNull : ECS::Units::Spawn(r, scoutId, 1, AtSprites(40, 40));
    const ECS::Entity treb = trebId < 0 ? ECS::kNull : ECS::Units::Spawn(r, trebId, 1, AtSprites(44, 40));
    int32_t plays = 0, rest = 0, longest = 0;
    int64_t before = 0;
    bool wheels = false;
    for (int i = 0; i < 930; ++i) {
        Step(world, 1);
        const Sprite* s = SpriteOf(r, scout);
        const Sprite* t = SpriteOf(r, treb);
        const int64_t frame = s ? ShownSprites(*s) : 0;
        // A play begins where the frame leaves 0, and a rest is a run of steps at 0. Frames 0, 0,
        // 1, 2, 0 make one play and a longest rest of 2. A scout without a sprite reads as 0
        // throughout, so it ends as one that never moved.
        if (frame != 0) {
            if (before == 0) ++plays;
            rest = 0;
        } else {
            longest = std::max(longest, ++rest);
        }
        before = frame;
        if (t && ShownSprites(*t) != 0) wheels = true;
    }
    if (plays == 0) return "a standing scout never moved";
    // 154 steps are 2464 ms; at least one rest has to be longer.
    if (longest <= 154) return "a standing scout did not rest between plays";
    if (wheels) return "a packed trebuchet standing turned its wheels";
    return nullptr;
}

// Whether the renderer draws the sprite facing the k-th of n directions as it should: the stored angle
// k up to the half turn, and past it the stored angle n - k mirrored, on the sprite's own frame.
bool Shows(const Rendering::DrawnFrame& drawn, int32_t frames, const Sprite& s, int32_t k, int32_t n) {
    const int64_t per = std::max(frames, 1);
    const int64_t angle = k <= n / 2 ? k : n - k;
    return drawn.frame == angle * per + s.frame % per && drawn.mirrored == (k > n / 2);
}

// Turns a galley and a spearman, standing on the same spot, towards a target in each of sixteen
// directions and compares the drawn frame and its mirroring with the direction.
const char* ShipAngles(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    const int32_t galleyId = UnitId(world, "GALLY"), spearId = UnitId(world, "SPRMN");
    const ECS::Entity galley = galleyId < 0 ? ECS::kNull : ECS::Units::Spawn(r, galleyId, 1, AtSprites(40, 40));
    const ECS::Entity spear = spearId < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearId, 1, AtSprites(40, 40));
    Step(world, 62);
    const SpritePieces* pieces = r.Valid(galley) ? r.TryGet<SpritePieces>(galley) : nullptr;
    if (!pieces || pieces->count <= 0 || pieces->pieces[0].angles != 16)
        return "a war galley's graphic is not drawn for sixteen angles";
    for (int32_t i = 0; i < 16; ++i) {
        const std::array<Fixed32, 2> cs = Toward(i);
        const Fixed32 four = Fixed32::FromInt(4);
        // The offset is the direction turned by an eighth of a turn, so the angles count on the
        // screen and not along the map's axes. Direction 0 gives (4, 4), straight down the screen,
        // and direction 4 gives (-4, 4), to the left.
        const Vector2D to{Fixed32::FromInt(40) + four * (cs[0] - cs[1]), Fixed32::FromInt(40) + four * (cs[0] + cs[1])};
        const ECS::Entity target = spearId < 0 ? ECS::kNull : ECS::Units::Spawn(r, spearId, 2, to);
        ECS::Combat::Face(r, galley, target);
        ECS::Combat::Face(r, spear, target);
        const char* why = nullptr;
        // Sprites and pieces are read anew for each direction, after Spawn and Face have worked on
        // the registry. No step runs in between, so the new angle must show at once.
        const Sprite* g = SpriteOf(r, galley);
        const Sprite* s = SpriteOf(r, spear);
        const SpritePieces* gp = r.TryGet<SpritePieces>(galley);
        if (!g || !gp || !Shows(Rendering::PieceFrameOf(*g, gp->pieces[0]), gp->pieces[0].frames, *g, i, 16))
            why = "a war galley does not show the sixteenth of a turn it faces";
        else if (!s || s->angleCount != 8) why = "a swordsman's graphic is not drawn for eight angles";
        else if (i % 2 == 0 && !Shows(Rendering::FrameOf(*s, -1), s->frameCount, *s, i / 2, 8))
            why = "a swordsman does not show the eighth of a turn it faces";
        // The target goes before the verdict is returned, so a failure leaves none behind either.
        if (r.Valid(target)) r.Destroy(target);
        if (why) return why;
    }
    return nullptr;
}

// What is noted of one hawk: the graphics its task names for flapping and gliding, whether each
// has been shown, and the length of its path in tiles, summed step by step from the last position.
struct Bird {
    ECS::Entity entity;
    int32_t flap = -1, glide = -1;
    double flown = 0;
    bool flapped = false, glided = false;
    Vector2D last;
};

// Follows the hawks for 3750 steps, one minute of game time, and judges their path, their graphics
// and the height they are drawn at.
bool Hawks(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    std::vector<Bird> birds;
    for (ECS::Entity e : r.View<Identity, Transform>()) {
        const Core::Rules::UnitRules* rules = Core::Rules::Unit(r.Get<Identity>(e).unit);
        if (!rules) continue;
        for (int32_t t = 0; t < rules->task_count && t < static_cast<int32_t>(rules->tasks.size()); ++t) {
            const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(t)];
            // A hawk is known by a task of action type 10, not by its name, and the same task
            // supplies the two graphics to watch for.
            if (task.ActionType == 10)
                birds.push_back({e, task.MovingGraphicID, task.ProceedingGraphicID, 0, false, false, r.Get<Transform>(e).position});
        }
    }
    const char* why = birds.empty() ? "no hawks on the map" : nullptr;
    for (int step = 0; step < 3750 && !why; ++step) {
        Step(world, 1);
        for (Bird& b : birds) {
            if (!r.Valid(b.entity) || !r.Has<Transform>(b.entity)) continue;
            const Vector2D p = r.Get<Transform>(b.entity).position;
            const float dx = Tiles(p.x) - Tiles(b.last.x), dy = Tiles(p.y) - Tiles(b.last.y);
            // The path is summed, not the distance from the start, so a hawk circling over one
            // place still gathers its 30 tiles.
            b.flown += std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            b.last = p;
            // The shift rounds down, so a hawk at -0.25 is on tile -1 and is caught; cutting the
            // fraction off would give tile 0.
            const int64_t x = p.x.raw >> 32, y = p.y.raw >> 32;
            if (x < 0 || y < 0 || x >= world.grid.width || y >= world.grid.height) why = "a hawk flew off the map";
            const Animation* a = r.TryGet<Animation>(b.entity);
            if (a && r.Has<Sprite>(b.entity) && a->shown < a->graphics.size()) {
                const int32_t shown = a->graphics[a->shown];
                if (shown == b.flap) b.flapped = true;
                if (shown == b.glide) b.glided = true;
            }
        }
    }
    double least = 1e9;
    int32_t glided = 0, lifted = 0;
    size_t valid = 0;
    for (const Bird& b : birds) {
        if (!r.Valid(b.entity)) continue;
        ++valid;
        least = std::min(least, b.flown);
        if (b.glided) ++glided;
        const Sprite* s = SpriteOf(r, b.entity);
        if (s && s->lift == 216) ++lifted;
        if (!why && b.flown < 30) why = "a hawk flaps where it is";
        if (!why && (!b.flapped || !b.glided)) why = "a hawk does not flap and glide by turns";
    }
    // Compared with the hawks found at the start, not with those still alive, so a hawk lost on
    // the way fails as well.
    if (!why && lifted != static_cast<int32_t>(birds.size())) why = "a hawk is not drawn up at its height";
    std::printf("hawks=%s hawks=%zu least=%.1f glided=%d lifted=%d\n", why ? why : "ok", birds.size(),
                valid ? least : 0.0, glided, lifted);
    return !why;
}

// Places an oak as a scenario would, fells it and checks that the same entity is now drawn as the
// trunk.
const char* FelledPlaced(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t oakId = UnitId(world, "FOAK");
    const Core::Rules::UnitRules* rules = oakId < 0 ? nullptr : Core::Rules::Unit(oakId);
    const Physics::Grid& grid = world.grid;
    int ox = -1, oy = -1;
    // Takes the first free, passable land tile row by row, two tiles clear of the edge. The break
    // leaves the inner loop alone; the test of ox in the outer one ends the search.
    for (int y = 2; y <= grid.height - 3 && ox < 0; ++y)
        for (int x = 2; x <= grid.width - 3; ++x)
            if (grid.GetTile(x, y).landPassable && !grid.GetTile(x, y).obstructed) {
                ox = x;
                oy = y;
                break;
            }
    if (!rules || ox < 0) return "no oak or no open tile";
    const ECS::Entity oak = ECS::ScenarioWorld::Place(r, world.grid, oakId, 0, Centre(ox, oy), Fixed32{}, 0);
    // The step before the felling lets the oak be drawn standing, the one after it lets the change
    // reach the sprite.
    Step(world, 1);
    if (r.Valid(oak)) ECS::Felling::Fell(r, oak);
    Step(world, 1);
    const int32_t felledSlp = SlpOf(rules->dying_graphic);
    if (oak == ECS::kNull || !r.Valid(oak)) return "an oak placed is not there";
    // Leftover pieces would keep the standing tree on the screen, so they have to be gone as well
    // as the art changed.
    if (r.Has<SpritePieces>(oak)) return "a placed tree felled still draws its standing pieces";
    const Sprite* s = SpriteOf(r, oak);
    if (!s || s->art != felledSlp) return "a placed tree felled is not drawn as the felled trunk";
    return nullptr;
}

// Follows a boar from its fall through carcass and remains until nothing is left, then a sheep,
// whose carcass must go without remains.
bool CarcassArt(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t boarId = UnitId(world, "BOARX"), sheepId = UnitId(world, "SHEEPG");
    const Core::Rules::UnitRules* boar = boarId < 0 ? nullptr : Core::Rules::Unit(boarId);
    const Core::Rules::UnitRules* sheep = sheepId < 0 ? nullptr : Core::Rules::Unit(sheepId);
    int32_t lies = 0;
    const char* why = "no boar on the map";
    Vector2D p;
    auto judge = [&]() -> const char* {
        const ECS::Entity carcass = LyingAt(r, p);
        const Core::Rules::UnitRules* dead = boar->dead_unit < 0 ? nullptr : Core::Rules::Unit(boar->dead_unit);
        int32_t remainsSlp = -1;
        if (dead) {
            // The dead unit's store of resource 12 is taken as the seconds its remains lie; the
            // waits below are worked out from it.
            for (int32_t i = 0; i < dead->storage_count && i < 3; ++i)
                if (dead->storage[static_cast<size_t>(i)].resource == 12) {
                    lies = static_cast<int32_t>(dead->storage[static_cast<size_t>(i)].amount.raw >> 32);
                    break;
                }
            remainsSlp = SlpOf(dead->standing);
        }
        if (carcass == ECS::kNull || !r.Has<Resource>(carcass)) return "a boar leaves no carcass";
        if (!LastFrameOf(SpriteOf(r, carcass), boar->dying_graphic)) return "a boar's carcass is not drawn as the boar fell";
        // The food is taken away by hand in place of villagers eating it. The remains are then
        // searched for by position, as they need not be the same entity as the carcass.
        r.Get<Resource>(carcass).amount = 0;
        Step(world, 2);
        const ECS::Entity remains = LyingAt(r, p);
        const Sprite* rs = SpriteOf(r, remains);
        if (remains == ECS::kNull || !rs || rs->art != remainsSlp || r.Has<Resource>(remains))
            return "a boar's carcass with its food gone leaves no remains";
        if (ShownSprites(*rs) != 0) return "a boar's remains start rotted";
        // Three quarters of the time in steps of 16 ms, and further down the last quarter with a
        // second to spare. For 100 seconds that is 4687 steps and then 1625, about 101 seconds
        // together.
        Step(world, lies * 750 / 16);
        rs = SpriteOf(r, remains);
        if (!rs || ShownSprites(*rs) == 0) return "a boar's remains do not rot as they lie";
        Step(world, (lies * 250 + 1000) / 16);
        if (LyingAt(r, p) != ECS::kNull) return "a boar's remains stay past their decay time";
        Vector2D q;
        if (!Fell(world, "SHEEPG", q)) return "no sheep on the map";
        const ECS::Entity mutton = LyingAt(r, q);
        if (mutton == ECS::kNull || !LastFrameOf(SpriteOf(r, mutton), sheep->dying_graphic))
            return "a sheep's carcass is not drawn as the sheep fell";
        // The emptied carcass gets four steps to disappear; nothing may lie at the sheep's point
        // after that.
        if (Resource* food = r.TryGet<Resource>(mutton)) food->amount = 0;
        Step(world, 4);
        if (LyingAt(r, q) != ECS::kNull) return "a sheep eaten up leaves remains";
        return nullptr;
    };
    // The order matters: judge reads both units' rules and the point p, which Fell writes. When no
    // boar is found, the message set at the start stands.
    if (boar && sheep && Fell(world, "BOARX", p)) why = judge();
    std::printf("carcassart=%s lies=%d\n", why ? why : "ok", lies);
    return !why;
}

} // namespace

// Each check here starts a world of its own, so units spawned or killed by one cannot disturb
// another.
bool CheckSequence() {
    auto world = DefaultWorldSprites();
    const char* why = world ? Sequence(*world) : "no world";
    std::printf("sequence=%s\n", why ? why : "ok");
    return !why;
}

bool CheckShipAngles() {
    auto world = DefaultWorldSprites();
    const char* why = world ? ShipAngles(*world) : "no world";
    std::printf("shipangles=%s\n", why ? why : "ok");
    return !why;
}

bool CheckFelledPlaced() {
    auto world = DefaultWorldSprites();
    const char* why = world ? FelledPlaced(*world) : "no world";
    std::printf("felledplaced=%s\n", why ? why : "ok");
    return !why;
}

// Hawks prints its own line because of the figures in it; without a world the same line is printed
// with zeros, so its form stays the same.
bool CheckHawks() {
    auto world = DefaultWorldSprites();
    if (world) return Hawks(*world);
    std::printf("hawks=no world hawks=0 least=0.0 glided=0 lifted=0\n");
    return false;
}

bool CheckCarcassArt() {
    auto world = DefaultWorldSprites();
    if (world) return CarcassArt(*world);
    std::printf("carcassart=no world lies=0\n");
    return false;
}

} // namespace Verify
