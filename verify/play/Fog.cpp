// What a player sees of the world: buildings, mines and farms changed out of sight are remembered as
// pictures and old ground for their player alone and forgotten once the ground is seen; a flag on dark
// ground shows it and draws a frame its graphic has; start-of-game sight, a scout's trip, an enemy base
// found once, an all-visible game; and the fog drawn on a software renderer leaves the unexplored corner
// black.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "render/EntityDrawList.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitService.h"
#include "sim/sight/Fog.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// Drops the 32 fractional bits: raw 0x300000000 gives 3, and 0x380000000, which is 3.5, gives 3 as
// well.
int WholeFog(Fixed32 c) { return static_cast<int>(c.raw >> 32); }

// Builds a fresh world for each caller, so what one check explores or destroys can't reach
// another. Null means StartGame refused the setup; the callers turn that into "no world".
std::unique_ptr<ECS::Simulation> DefaultWorld(Core::Reveal reveal = Core::Reveal::Normal) {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.reveal = reveal;
    if (!StartGame(*world, setup)) return nullptr;
    return world;
}

// Player 1's copy of the whole entity, the latest first; null when none.
ECS::Entity PictureOf(const ECS::Registry& r, ECS::Entity of) {
    const ECS::Storage<Doppelganger>* copies = r.FindStorage<Doppelganger>();
    if (!copies) return ECS::kNull;
    const auto& ids = copies->Entities();
    // The index is unsigned, so it is tested before it is lowered: with three copies the body sees
    // 2, 1, 0, and with none it never runs.
    for (size_t i = ids.size(); i-- > 0;) {
        const Doppelganger& d = copies->Get(ids[i]);
        if (d.player == 1 && d.source == of && d.main) return ids[i];
    }
    return ECS::kNull;
}

// The centre of a 7 x 7 square of land player 1 has not explored, on rings 30 tiles out and further.
bool Unexplored(const ECS::Simulation& world, int x, int y, int& outX, int& outY) {
    const Physics::Grid& grid = world.grid;
    auto fits = [&](int cx, int cy) {
        // The land test goes first, so the 49 sight lookups are made only for a square that
        // already passed as land.
        if (!LandBlock(grid, cx, cy, 3, 3)) return false;
        for (int ty = cy - 3; ty <= cy + 3; ++ty)
            for (int tx = cx - 3; tx <= cx + 3; ++tx)
                if (ECS::Vision::Explored(world.registry, 1, tx, ty)) return false;
        return true;
    };
    return RingSpot(fits, x, y, 30, grid.width - 1, outX, outY);
}

// Player 1 sees round (x + 2, y) for one step and not after.
void Look(ECS::Simulation& world, int32_t unit, int x, int y) {
    // A negative unit id spawns nothing, and the two steps below still run. The offset of two
    // tiles keeps the watcher off the centre tile, where a building may stand.
    const ECS::Entity eyes = unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, 1, Centre(x + 2, y));
    // The unit has to live through one whole step for its sight to count, and the step after its
    // removal is what lets the ground fall back into fog. Callers read pictures and remembered
    // ground only after both.
    Step(world, 1);
    if (world.registry.Valid(eyes)) world.registry.Destroy(eyes);
    Step(world, 1);
}

// The player's Town Center, walking buildings (the suite's shared one walks Identity and Owner).
ECS::Entity TownCenterOfFog(const ECS::Registry& r, uint8_t player) {
    // Gives the first match, or kNull when the player has none; callers must test for that before
    // reading its position.
    const int32_t tc = Core::ConfigManager::Get().GetUnitIdByName("RTWC");
    for (ECS::Entity e : r.View<Building, Identity, Owner>())
        if (r.Get<Identity>(e).unit == tc && r.Get<Owner>(e).player == player) return e;
    return ECS::kNull;
}

bool Shown(const ECS::Registry& r, uint8_t player, ECS::Entity e) {
    // Validity is tested first because callers pass handles that may be kNull or already
    // destroyed; those count as not shown.
    return r.Valid(e) && ECS::Vision::Shows(r, player, e);
}

// Runs a building, a mine and a farm through the fog in one world. Returns null on success or the
// text of the first failure. Each part finds its own unexplored ground, so an earlier part's
// explored patch isn't reused.
const char* Fog(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    const int32_t house = UnitId(world, "HOUS"), farm = UnitId(world, "FARM"), eyes = UnitId(world, "SPRMN");
    uint8_t enemy = 0;
    // A nonzero stance in either direction is enough to count as an enemy, so a one-sided alliance
    // doesn't rule a player out. The loop stops at the first hit, and 0 left in enemy means nobody
    // qualified.
    for (uint8_t p = 2; p <= 8 && !enemy; ++p)
        if (ECS::Players::Find(r, p) && (ECS::Diplomacy::StanceOf(r, 1, p) != 0 || ECS::Diplomacy::StanceOf(r, p, 1) != 0))
            enemy = p;
    ECS::Entity villager = ECS::kNull;
    for (ECS::Entity e : r.View<Worker, Owner>())
        if (r.Get<Owner>(e).player == 1) {
            villager = e;
            break;
        }
    if (!enemy || villager == ECS::kNull || !r.Has<Transform>(villager)) return "no enemy or no villager";
    const int x0 = WholeFog(r.Get<Transform>(villager).position.x), y0 = WholeFog(r.Get<Transform>(villager).position.y);

    int hx = 0, hy = 0;
    if (!Unexplored(world, x0, y0, hx, hy)) return "no unexplored ground for a building";
    // Marks the ground explored without putting a unit there, so the building rises in fog and not
    // in the black. It must come before Place: the next two tests are about a building on known
    // ground that player 1 has never watched.
    ECS::Vision::Explore(r, 1, hx, hy, 6);
    const ECS::Entity home = ECS::Buildings::Place(r, world.grid, house, enemy, hx, hy, true);
    Step(world, 1);
    if (home == ECS::kNull) return "no building could be placed";
    if (Shown(r, 1, home)) return "a building put up out of sight was shown in the fog";
    if (PictureOf(r, home) != ECS::kNull) return "a building never seen left a picture";
    // The first real sighting. Once the watcher is gone the building itself must be hidden and its
    // picture must stand in for it.
    Look(world, eyes, hx, hy);
    const ECS::Entity picture = PictureOf(r, home);
    if (picture == ECS::kNull) return "a building gone out of sight left no picture";
    if (Shown(r, 1, home)) return "a building out of sight was shown as itself";
    if (!Shown(r, 1, picture)) return "a picture was not shown to its player";
    if (Shown(r, enemy, picture)) return "a picture was shown to another player";
    // A reference into the registry's storage, so its last use comes before the building is
    // destroyed and the world steps on.
    const Doppelganger& d = r.Get<Doppelganger>(picture);
    if (d.owner != enemy) return "a picture is not in its owner's colour";
    const Vector2D at = r.Get<Transform>(home).position;
    if (d.position.x != at.x || d.position.y != at.y) return "a picture is not where its building stands";
    ECS::Buildings::Destroy(r, world.grid, home, true);
    Step(world, 124);
    // The building is gone by now, but PictureOf only compares the stored source handle, so the
    // old handle still finds the picture. It is fetched before Look, which is expected to clear
    // it.
    const ECS::Entity kept = PictureOf(r, home);
    Look(world, eyes, hx, hy);
    if (kept == ECS::kNull) return "a building destroyed out of sight took its picture with it";
    if (PictureOf(r, home) != ECS::kNull) return "a picture outlasted its ground being seen";

    ECS::Entity mine = ECS::kNull;
    for (ECS::Entity e : r.View<Resource, Identity, Transform>()) {
        const Vector2D p = r.Get<Transform>(e).position;
        // The mine must lie on unexplored ground, so that the Explore below is the only reason
        // player 1 knows of it.
        if (r.Get<Resource>(e).kind == 2 && !ECS::Vision::Explored(r, 1, TileOf(p.x), TileOf(p.y))) {
            mine = e;
            break;
        }
    }
    if (mine == ECS::kNull) return "no gold mine out of our sight";
    const int mx = TileOf(r.Get<Transform>(mine).position.x), my = TileOf(r.Get<Transform>(mine).position.y);
    ECS::Vision::Explore(r, 1, mx, my, 3);
    // Taken before the mine is exhausted. Unlike the building, the mine has to show in fog merely
    // because its ground is explored, with no unit ever having looked at it.
    const bool shown = Shown(r, 1, mine);
    ECS::Resources::Exhaust(r, world.grid, mine);
    Step(world, 1);
    const ECS::Entity gone = PictureOf(r, mine);
    // Also sampled before Look, since seeing the ground again removes the picture. The results are
    // judged together further down.
    const bool pictureShown = gone != ECS::kNull && Shown(r, 1, gone);
    Look(world, eyes, mx, my);
    if (!shown) return "a mine found was not shown in the fog";
    if (!pictureShown) return "a mine used up out of sight left no picture";
    if (PictureOf(r, mine) != ECS::kNull) return "a mine's picture outlasted its ground being seen";

    int fx = 0, fy = 0;
    if (!Unexplored(world, x0, y0, fx, fy)) return "no unexplored ground for a farm";
    ECS::Vision::Explore(r, 1, fx, fy, 6);
    // The terrain has to be read before the farm is placed; it is the value player 1 should go on
    // seeing.
    const Core::TerrainType before = world.grid.GetTile(fx, fy).terrain;
    ECS::Buildings::Place(r, world.grid, farm, enemy, fx, fy, true);
    Step(world, 1);
    const Core::TerrainType after = world.grid.GetTile(fx, fy).terrain;
    // GroundSeen is handed the present terrain and answers with what the given player should see.
    // For player 1 that must be the old ground, for the farm's owner the new one.
    const Core::TerrainType remembered = ECS::Fog::GroundSeen(r, 1, fx, fy, after);
    const Core::TerrainType owner = ECS::Fog::GroundSeen(r, enemy, fx, fy, after);
    Look(world, eyes, fx, fy);
    // If the farm left the terrain as it was, the comparisons after this would pass or fail
    // without proving anything, so that case is reported first.
    if (before == after) return "a farm laid no ground";
    if (remembered != before) return "ground changed out of sight was not remembered as it was";
    if (owner != after) return "a farm's owner does not see its ground";
    // After Look the memory must be gone, so player 1 now gets the same terrain as the owner.
    if (ECS::Fog::GroundSeen(r, 1, fx, fy, after) != after) return "ground seen again is still remembered";
    return nullptr;
}

// Places one flag for player 1 on unseen ground and steps once, then checks sight, display and the
// chosen frame. Returns null or the text of the first failure.
const char* Flag(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Step(world, 1);
    const int32_t id = UnitId(world, "FLAGA");
    const Core::Rules::UnitRules* rules = id < 0 ? nullptr : Core::Rules::Unit(id);
    int x = 0, y = 0;
    if (!rules || !Unseen(world, 2, x, y)) return "no flag in the data or no unexplored ground";
    const ECS::Entity flag = ECS::ScenarioWorld::Place(r, world.grid, id, 1, Centre(x, y), Fixed32{0x300000000ll}, 0);
    Step(world, 1);
    const auto& table = Core::ConfigManager::Get().graphic_table;
    const int32_t g = rules->standing;
    // A standing graphic outside the table leaves frames at 0, which makes the limit below 0 and
    // so rejects every frame.
    const bool known = g >= 0 && static_cast<size_t>(g) < table.size();
    const int32_t frames = known ? table[static_cast<size_t>(g)].frame_count : 0;
    const int32_t angles = known ? table[static_cast<size_t>(g)].angle_count : 0;
    if (flag == ECS::kNull || !r.Valid(flag) || !r.Has<Sprite>(flag)) return "a flag could not be placed";
    if (!ECS::Vision::Visible(r, 1, x, y)) return "a flag of ours does not show its ground";
    if (!Shown(r, 1, flag)) return "a flag of ours is not shown";
    // The frame the renderer itself picks, its art's own count not held against it.
    const int64_t drawn = Rendering::FrameOf(r.Get<Sprite>(flag), -1).frame;
    // Frames run across all angles: 8 angles of 5 frames allow 0 to 39. An angle count of 0 is
    // taken as one, which allows 0 to 4.
    if (drawn < 0 || drawn >= int64_t{std::max(angles, 1)} * frames) return "a flag is drawn with a frame its graphic does not have";
    return nullptr;
}

// No step is run before the first tests, so they judge the sight the game start itself gives. Then
// a scout walks out and back, and last a second scout appears beside the enemy base and is
// removed.
const char* Vision(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const ECS::Entity own = TownCenterOfFog(r, 1), enemy = TownCenterOfFog(r, 2);
    if (own == ECS::kNull || enemy == ECS::kNull) return "no town centers to see from";
    const Vector2D ownAt = r.Get<Transform>(own).position, enemyAt = r.Get<Transform>(enemy).position;
    if (!ECS::Vision::Visible(r, 1, TileOf(ownAt.x), TileOf(ownAt.y))) return "a player cannot see its own town center";
    if (ECS::Vision::Explored(r, 1, TileOf(enemyAt.x), TileOf(enemyAt.y))) return "a player has explored the enemy base at the start";
    if (Shown(r, 1, enemy)) return "an unexplored enemy town center is shown";
    const int32_t scoutId = UnitId(world, "SCOUT");
    ECS::Entity scout = ECS::kNull;
    for (ECS::Entity e : r.View<Identity, Owner>())
        if (r.Get<Identity>(e).unit == scoutId && r.Get<Owner>(e).player == 1) scout = e;
    if (scout == ECS::kNull || !r.Has<Transform>(scout)) return "the player has no scout";
    // A copy, because the scout moves and this is also the point it is sent back to.
    const Vector2D start = r.Get<Transform>(scout).position;
    const Fixed32 twenty = Fixed32::FromInt(20);
    const Vector2D goals[4] = {{start.x - twenty, start.y}, {start.x + twenty, start.y},
                               {start.x, start.y - twenty}, {start.x, start.y + twenty}};
    Vector2D goal = start;
    // Takes the first goal that is on the map and passable: from x = 30 it tries 10, then 50, then
    // the two along y. OnMap is asked first so that no tile off the map is read. With no fit, the
    // goal stays at the start.
    for (const Vector2D& g : goals) {
        const int tx = TileOf(g.x), ty = TileOf(g.y);
        if (world.grid.OnMap(tx, ty) && world.grid.GetTile(tx, ty).landPassable) {
            goal = g;
            break;
        }
    }
    const int gx = TileOf(goal.x), gy = TileOf(goal.y);
    // Must be read before the move order, since the walk itself explores the goal.
    const bool exploredBefore = ECS::Vision::Explored(r, 1, gx, gy);
    Give(world, Core::MoveCommand{ECS::RawOf(scout), goal.x, goal.y, 1});
    Step(world, 1800);
    // Sampled while the scout has had 1800 steps to arrive and before it is called back. After the
    // return trip the same tile must still be explored but no longer visible.
    const bool seen = ECS::Vision::Visible(r, 1, gx, gy);
    Give(world, Core::MoveCommand{ECS::RawOf(scout), start.x, start.y, 1});
    Step(world, 1800);
    if (exploredBefore) return "ground twenty tiles out was explored before anyone went there";
    if (!seen) return "a scout standing somewhere could not see it";
    if (!ECS::Vision::Explored(r, 1, gx, gy)) return "ground a scout passed did not stay explored";
    if (ECS::Vision::Visible(r, 1, gx, gy)) return "ground stayed visible after the scout left it";

    const int tx = TileOf(enemyAt.x), ty = TileOf(enemyAt.y);
    const ECS::Entity near = ECS::Units::Spawn(r, scoutId, 1, Centre(tx + 2, ty + 2));
    const int32_t villagerId = UnitId(world, "VMBAS");
    // Without this unit in the data the handle is kNull, Shown gives false, and the check fails
    // below instead of skipping the unit.
    const ECS::Entity them = villagerId < 0 ? ECS::kNull : ECS::Units::Spawn(r, villagerId, 2, Centre(tx + 3, ty + 2));
    Step(world, 1);
    // Both are sampled while the scout still stands there. The step after its removal brings the
    // fog back for the tests that follow.
    const bool tcShown = Shown(r, 1, enemy), unitShown = Shown(r, 1, them);
    if (r.Valid(near)) r.Destroy(near);
    Step(world, 1);
    bool copyShown = false;
    if (const ECS::Storage<Doppelganger>* copies = r.FindStorage<Doppelganger>()) {
        const auto& ids = copies->Entities();
        for (size_t i = ids.size(); i-- > 0 && !copyShown;) {
            const Doppelganger& d = copies->Get(ids[i]);
            // The copy's player isn't compared here; Shown for player 1 decides whether the
            // picture counts.
            copyShown = d.source == enemy && d.main && Shown(r, 1, ids[i]);
        }
    }
    if (!tcShown || !unitShown) return "a scout beside the enemy base could not see it";
    // Exactly one of the two may show: the picture must, the town center itself must not. The unit
    // beside it simply has to vanish.
    if (!copyShown || Shown(r, 1, enemy)) return "an enemy building found once is not shown in the fog by its picture";
    if (Shown(r, 1, them)) return "an enemy unit was shown in the fog";
    return nullptr;
}

} // namespace

bool CheckFog() {
    auto world = DefaultWorld();
    const char* why = world ? Fog(*world) : "no world";
    std::printf("fog=%s\n", why ? why : "ok");
    return !why;
}

// Uses its own new world and prints a single result line; true means Flag had nothing to report.
bool CheckFlag() {
    auto world = DefaultWorld();
    const char* why = world ? Flag(*world) : "no world";
    std::printf("flag=%s\n", why ? why : "ok");
    return !why;
}

// Runs the normal game first and the all-visible one only if that passed, so the line printed
// names the first failure.
bool CheckVision() {
    const char* why = nullptr;
    {
        // The inner block ends this world's life before the second one is built.
        auto world = DefaultWorld();
        why = world ? Vision(*world) : "no world";
    }
    if (!why) {
        auto all = DefaultWorld(Core::Reveal::All);
        const ECS::Entity tc = all ? TownCenterOfFog(all->registry, 2) : ECS::kNull;
        // The order of the tests matters: a world that failed to start gives kNull, which stops
        // the chain before the null world is read. That then counts as not seen.
        const bool seen = tc != ECS::kNull && all->registry.Has<Transform>(tc) &&
                          ECS::Vision::Visible(all->registry, 1, TileOf(all->registry.Get<Transform>(tc).position.x),
                                               TileOf(all->registry.Get<Transform>(tc).position.y));
        if (!seen) why = "with everything visible, the enemy base was not";
    }
    std::printf("vision=%s\n", why ? why : "ok");
    return !why;
}

// Draws only the fog over a bright background and counts the pixels near the map's corner where
// that background, or anything else not black, remains.
bool CheckFogEdge() {
    constexpr int kW = 640, kH = 480;
    constexpr float kZoom = 0.43f;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // Each object needs the one before it, so any failure along the way ends as a null target and
    // is reported as "no renderer", without a world being started.
    SDL_Texture* target = soft ? SDL_CreateTexture(soft, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kW, kH) : nullptr;
    const char* why = nullptr;
    int checked = 0, open = 0;
    auto world = target ? DefaultWorld() : nullptr;
    if (!target) why = "no renderer";
    else if (!world) why = "no world";
    else {
        Step(*world, 1);
        Rendering::Renderer view;
        // These offsets put the map's corner near the middle of the picture: 744.186 * 0.43 is 320
        // across and 582.14 * 0.43 is about 250 down.
        view.camera_x = -744.186035f;
        view.camera_y = -582.139526f;
        view.target_x = view.target_y = 0;
        view.zoom = view.target_zoom = kZoom;
        view.view_width = kW;
        view.view_height = kH;
        std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * 4);
        SDL_SetRenderTarget(soft, target);
        // Opaque green, so a pixel the fog leaves uncovered keeps a nonzero channel and is
        // counted.
        SDL_SetRenderDrawColor(soft, 0, 255, 0, 255);
        SDL_RenderClear(soft);
        Rendering::SetZoom(soft, kZoom);
        Rendering::FogRenderer::Draw(*world, view, soft);
        // Back to plain scale once the fog is drawn, so the zoom doesn't stay set on the renderer.
        Rendering::SetZoom(soft, 1.0f);
        // SDL reads from the current render target, so this has to come before the target is
        // reset. The pitch of kW * 4 matches the tightly packed buffer.
        SDL_RenderReadPixels(soft, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), kW * 4);
        SDL_SetRenderTarget(soft, nullptr);
        for (int j = 0; j < kH; ++j)
            for (int k = 0; k < kW; ++k) {
                // Turns a pixel's centre back into tile coordinates by undoing zoom, camera and
                // the diamond projection. Pixel k = 320, j = 250 gives d of about 0.024 and c of
                // about 0.017, hence tx 0.021 and ty -0.003, right at the corner.
                const float c = ((static_cast<float>(j) + 0.5f) / kZoom + view.camera_y) / 24.0f;
                const float d = ((static_cast<float>(k) + 0.5f) / kZoom + view.camera_x) / 48.0f;
                const float tx = (c + d) * 0.5f, ty = (c - d) * 0.5f;
                // Keeps a band from just outside the map, where the coordinates are negative, to
                // three tiles inside it, so both sides of the edge are tested.
                if (tx < -1.2f || tx > 3.0f || ty < -1.2f || ty > 3.0f) continue;
                ++checked;
                const uint8_t* p = &pixels[(static_cast<size_t>(j) * kW + static_cast<size_t>(k)) * 4];
                // Only the three colour bytes count; alpha, the fourth, is ignored.
                if (p[0] || p[1] || p[2]) ++open;
            }
        // With no pixel tested, open would be 0 and look like success, so an empty sample is a
        // failure of its own.
        if (checked == 0) why = "the view holds none of the map's corner";
        else if (open != 0) why = "ground shows past the black at the map's unexplored edge";
    }
    // Reached on every path, hence the null tests. Forget runs while the renderer still exists.
    // SDL textures belong to their renderer and the software renderer draws into the surface, so
    // they go in the order texture, renderer, surface.
    Rendering::FogRenderer::Forget();
    if (target) SDL_DestroyTexture(target);
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    std::printf("fogedge=%s checked=%d open=%d\n", why ? why : "ok", checked, open);
    return !why;
}

} // namespace Verify
