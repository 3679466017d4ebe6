// Walls and gates: where a gate may go ("gateplace"); and wall lines from the drag to the finished
// pieces, gaps and towers, one villager raising a line, then gates set into a ring: the variant that
// fits, its price, its scaffold and pace, who may pass, locking and unlocking ("walls").
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/UnitService.h"
#include "sim/buildings/Buildings.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Walls.h"
#include "sim/match/Execute.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;
namespace W = ECS::Walls;

void StepsWalls(ECS::Simulation& world, int n) {
    for (int i = 0; i < n; ++i) world.Update(ECS::kStepMs);
}

// Open ground near the map's centre: the first ring point whose square of side 2 half + 1 is all land.
bool OpenSquareWalls(const ECS::Simulation& world, int half, int& ox, int& oy) {
    // The search works on local copies, and the caller's ox and oy are written only on success. A
    // grid no wider than one tile is refused as having no map.
    const Physics::Grid& g = world.grid;
    if (g.width <= 1) return false;
    int x = g.width / 2, y = g.height / 2;
    if (!OpenRing(g, x, y, 0, g.width / 2 - 1, half, half)) return false;
    ox = x;
    oy = y;
    return true;
}

// Every unit near (x, y) taken off the map outright: no death, no remains.
void ClearUnits(ECS::Simulation& world, int x, int y, int r) {
    ECS::Registry& reg = world.registry;
    // Entities are gathered first and destroyed afterwards, so the view is not changed while it is
    // being walked. The box reaches r + 2 tiles each way, so r = 10 clears 25 by 25 tiles, and
    // buildings are left standing.
    std::vector<Entity> gone;
    for (Entity e : reg.View<C::Transform, C::Health>()) {
        if (reg.Has<C::Building>(e)) continue;
        const C::Vector2D p = reg.Get<C::Transform>(e).position;
        const int tx = C::TileOf(p.x), ty = C::TileOf(p.y);
        if (std::abs(tx - x) <= r + 2 && std::abs(ty - y) <= r + 2) gone.push_back(e);
    }
    for (Entity e : gone) reg.Destroy(e);
}

// Only units of the wall class with a nonzero adjacent mode count, so anything else on the tile is
// passed over. Null therefore means no wall piece there, not an empty tile.
Entity WallAt(const ECS::Simulation& world, int x, int y) {
    const ECS::Registry& r = world.registry;
    for (Entity e : r.View<C::Transform, C::Identity, C::Building>()) {
        const Core::Rules::UnitRules* rules = world.data->Unit(r.Get<C::Identity>(e).unit);
        if (!rules || rules->unit_class != W::kWallClass || rules->adjacent_mode == 0) continue;
        const C::Vector2D p = r.Get<C::Transform>(e).position;
        if (C::TileOf(p.x) == x && C::TileOf(p.y) == y) return e;
    }
    return ECS::kNull;
}

void CompleteAll(ECS::Simulation& world, const std::vector<Entity>& list) {
    for (Entity e : list) {
        if (!world.registry.Valid(e)) continue;
        // Progress is set to full before Complete is called, so the piece's record agrees with its
        // finished state. Entities that are already gone are skipped.
        if (C::Building* b = world.registry.TryGet<C::Building>(e)) b->progress = Core::Fixed32::FromInt(1);
        ECS::Buildings::Complete(world.registry, world.grid, e);
    }
}

// Rounds the facing, 256 to a full turn, to the nearest of eight directions, wrapping at the top:
// 64 gives 640 >> 8 = 2, and 250 gives 2128 >> 8 = 8, which the mask turns into 0. Without a
// sprite the result is -1, which matches no wall piece.
int Direction(const ECS::Registry& r, Entity e) {
    const C::Sprite* s = r.Valid(e) ? r.TryGet<C::Sprite>(e) : nullptr;
    return s ? ((s->facing * 8 + 128) >> 8) & 7 : -1;
}

// Takes the first cost entry from the shared data, not from a player's table, so it is the price
// before any bonus. An unknown unit or one without costs gives 0.
int32_t PriceOf(const ECS::Simulation& world, int32_t unit) {
    const Core::Rules::UnitRules* rules = unit < 0 ? nullptr : world.data->Unit(unit);
    return rules && rules->cost_count >= 1 ? rules->costs[0].amount : 0;
}

int64_t StockOfWalls(const ECS::Registry& r, uint8_t player, Core::ResourceType type) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    return p ? ECS::Players::Stock(*p, type) : 0;
}

void Gain(ECS::Registry& r, uint8_t player, Core::ResourceType type, int32_t amount) {
    if (ECS::Players::Player* p = ECS::Players::Find(r, player)) ECS::Players::AddStock(*p, type, amount);
}

std::string GatePlace(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    world.Update(ECS::kStepMs);
    const int32_t gate = UnitId(world, "GTAX2"), house = UnitId(world, "HOUS");
    int x = -1, y = -1;
    // Finds the first tile whose 7 by 7 surroundings are all passable land that player 1 has not
    // explored. Starting 8 tiles in from the edge keeps the whole block on the map, and x stays -1
    // if nothing fits.
    for (int ty = 8; ty <= g.height - 9 && x < 0; ++ty)
        for (int tx = 8; tx <= g.width - 9 && x < 0; ++tx) {
            bool fits = true;
            for (int by = ty - 3; by <= ty + 3 && fits; ++by)
                for (int bx = tx - 3; bx <= tx + 3 && fits; ++bx)
                    fits = g.GetTile(bx, by).landPassable && !ECS::Vision::Explored(r, 1, bx, by);
            if (fits) {
                x = tx;
                y = ty;
            }
        }
    if (x < 0) return "no unexplored open ground";
    const int32_t variant = W::GateFor(r, 1, gate, x, y);
    // The same question is put three times on the same tile with one thing changed each time:
    // unexplored, then explored, then under a house foundation. All three answers are collected
    // before any is judged, so the foundation has to be laid for the verdict to mean anything.
    const bool a = W::CanPlaceGate(r, g, 1, variant, x, y);
    ECS::Vision::Explore(r, 1, x, y, 6);
    const bool b = W::CanPlaceGate(r, g, 1, variant, x, y);
    const Entity site = house < 0 ? ECS::kNull : ECS::Buildings::Place(r, g, house, 1, x, y, false);
    if (!r.Valid(site)) return "no House foundation laid";
    const bool c = W::CanPlaceGate(r, g, 1, variant, x, y);
    if (a) return "a gate may go up on ground never explored";
    if (!b) return "a gate may not go up on open explored ground";
    if (c) return "a gate may go up over a foundation of its own";
    return "ok";
}

// Filled by position in Walls(), so the order of these fields must match the order of the lookups
// there. The gate field is the unit a player orders; gateY and gateX are the variants expected on
// walls running along y and along x.
struct IdsWalls {
    int32_t wall, wall2, gate, gateY, gateX, tower, spear, villager;
};

// The first world: lines of palisade from the drag to one villager raising a line.
const char* LinesWalls(ECS::Simulation& world, const IdsWalls& id) {
    // Returns null when everything holds, otherwise the reason. The stages share one patch of
    // ground: the four lines keep clear of each other and of the row cy - 1 that the villager
    // builds last.
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    int cx = 0, cy = 0;
    if (!OpenSquareWalls(world, 10, cx, cy)) return "no open ground for the walls";
    for (uint8_t p = 1; p <= 8; ++p) ECS::Vision::Explore(r, p, cx, cy, 16);
    ClearUnits(world, cx, cy, 10);
    Gain(r, 1, Core::ResourceType::Wood, 1000);
    const int32_t segment = PriceOf(world, id.wall);

    // The preview's frame is the piece times the frames of a group: a run along x gives the group size.
    const std::vector<W::GhostTile> ghost = W::Ghost(r, g, 1, id.wall, cx - 2, cy + 6, cx + 6, cy + 6);
    // From cx - 2 to cx + 6 is nine tiles, both ends included.
    if (ghost.size() != 9) return "the preview of a dragged wall is not a piece a tile";
    // The second tile is a middle piece of a run along x, which is piece 1, so its frame is the
    // group size itself. The end posts are piece 2: with a group of 5, the ends must show frame 10
    // and the tiles between them frame 5.
    const int32_t group = ghost[1].frame;
    for (size_t i = 0; i < ghost.size(); ++i) {
        const int32_t want = i == 0 || i + 1 == ghost.size() ? 2 : 1;
        if (!ghost[i].placeable || group <= 0 || ghost[i].frame != want * group)
            return "the preview of a dragged wall shows the wrong pieces";
    }

    // Each row holds the two ends and the piece expected between them: 0 along y, 1 along x, 4
    // where x and y rise together, 3 where one rises as the other falls.
    const int lines[4][5] = {{cx - 6, cy - 8, cx - 6, cy, 0},
                             {cx - 2, cy + 6, cx + 6, cy + 6, 1},
                             {cx + 1, cy - 8, cx + 5, cy - 4, 4},
                             {cx + 2, cy + 2, cx + 7, cy - 3, 3}};
    std::vector<Entity> laid[4];
    for (int l = 0; l < 4; ++l) {
        const int* L = lines[l];
        // Stock is read anew for each line, so each is checked against its own number of tiles
        // times the segment price.
        const int64_t before = StockOfWalls(r, 1, Core::ResourceType::Wood);
        laid[l] = W::Lay(r, g, 1, id.wall, L[0], L[1], L[2], L[3]);
        const size_t tiles = W::Line(L[0], L[1], L[2], L[3]).size();
        if (laid[l].size() != tiles) return "a dragged wall was not laid on every tile of its line";
        if (before - StockOfWalls(r, 1, Core::ResourceType::Wood) != static_cast<int64_t>(tiles) * segment)
            return "a wall line was not charged the dat's price a segment";
    }
    for (const auto& line : laid) CompleteAll(world, line);
    for (int l = 0; l < 4; ++l)
        for (size_t i = 0; i < laid[l].size(); ++i) {
            const bool end = i == 0 || i + 1 == laid[l].size();
            // End tiles are posts whatever way the line runs. The piece is checked twice, once as
            // the wall logic reports it and once as the sprite's facing draws it, because the two
            // could drift apart.
            const int want = end ? 2 : lines[l][4];
            if (W::PieceOf(r, laid[l][i]) != want) return end ? "a wall's end is not a post" : "a wall's run shows the wrong piece";
            if (Direction(r, laid[l][i]) != want) return "a wall segment's art is not its piece";
        }

    ECS::Buildings::Destroy(r, g, laid[0][4], true);
    const Entity above = WallAt(world, cx - 6, cy - 5), below = WallAt(world, cx - 6, cy - 3);
    if (Direction(r, above) != 2 || Direction(r, below) != 2) return "a wall either side of a gap is not a post";
    ECS::Buildings::Place(r, g, id.tower, 1, cx - 6, cy - 4, true);
    if (Direction(r, above) != 0 || Direction(r, below) != 0) return "a tower set in a wall does not join it";

    const Made builder = SpawnNamed(world, "VMBAS", 1, Centre(cx, cy - 2), "no villager for the wall command");
    if (!builder) return builder.why;
    // Handled alone: the wall and gate orders are judged by what they did before any step runs.
    Handle(world, Core::WallCommand{{ECS::RawOf(builder.entity)}, id.wall, cx - 2, cy - 1, cx + 3, cy - 1, 1});
    std::vector<Entity> pieces;
    // All six foundations are looked up before any step runs, so the command itself must have laid
    // them. The same entities are then followed until they are complete.
    for (int tx = cx - 2; tx <= cx + 3; ++tx) pieces.push_back(WallAt(world, tx, cy - 1));
    for (Entity e : pieces)
        if (e == ECS::kNull) return "a wall command laid no line";
    // Allows at most 120 batches of 62 steps, 7440 in all, and looks between batches so it can
    // stop early. A piece that has vanished keeps whole false, so a lost segment ends in failure.
    for (int batch = 0; batch < 120; ++batch) {
        StepsWalls(world, 62);
        bool whole = true;
        for (Entity e : pieces) whole = whole && r.Valid(e) && r.Get<C::Building>(e).complete;
        if (whole) return nullptr;
    }
    return "one villager did not raise the whole line";
}

// Strictly inside the ring that Gates lays 4 tiles out: only tiles from gx - 3 to gx + 3 count,
// and the same along y. A unit standing on the wall line or in a gateway is outside, and so is an
// entity that is gone.
bool InsideWalls(const ECS::Registry& r, Entity e, int gx, int gy) {
    if (!r.Valid(e) || !r.Has<C::Transform>(e)) return false;
    const C::Vector2D p = r.Get<C::Transform>(e).position;
    const int tx = C::TileOf(p.x), ty = C::TileOf(p.y);
    return gx - 4 < tx && tx < gx + 4 && gy - 4 < ty && ty < gy + 4;
}

// The second world: gates in a ring of stone wall, players 1 and 3 allied, 2 their enemy.
const char* Gates(const IdsWalls& id) {
    // Slot 3 is reset before it is filled in, so nothing from the default setup lingers there.
    // Sharing team 1 makes it player 1's ally, while player 2 keeps its default settings.
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].team = 1;
    Core::PlayerSetup& third = setup.players[3];
    third = Core::PlayerSetup{};
    third.present = 1;
    third.civilisation = 1;
    third.team = 1;
    setup.starting_age = 1;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "no world for the gates";
    ECS::Registry& r = world.registry;
    Physics::Grid& g = world.grid;
    int gx = 0, gy = 0;
    if (!OpenSquareWalls(world, 9, gx, gy)) return "no open ground for the gate";
    for (uint8_t p = 1; p <= 8; ++p) ECS::Vision::Explore(r, p, gx, gy, 16);
    ClearUnits(world, gx, gy, 9);
    for (uint8_t p = 1; p <= 3; ++p) Gain(r, p, Core::ResourceType::Stone, 2000);

    std::vector<Entity> ring;
    // The sides run round the square, each starting on the corner where the last one ended. Four
    // sides of nine tiles make 36, but a corner already taken is not laid again, hence the 32
    // pieces expected.
    const int sides[4][4] = {{gx - 4, gy - 4, gx + 4, gy - 4},
                             {gx + 4, gy - 4, gx + 4, gy + 4},
                             {gx + 4, gy + 4, gx - 4, gy + 4},
                             {gx - 4, gy + 4, gx - 4, gy - 4}};
    for (const auto& s : sides) {
        const std::vector<Entity> laid = W::Lay(r, g, 1, id.wall2, s[0], s[1], s[2], s[3]);
        ring.insert(ring.end(), laid.begin(), laid.end());
    }
    if (ring.size() != 32) return "the wall ring was not laid";
    CompleteAll(world, ring);

    const Made builder = SpawnNamed(world, "VMBAS", 1, Centre(gx, gy), "no villager for the gates");
    if (!builder) return builder.why;
    // Read after the ring is paid for, so only the two gates show in the difference.
    const int64_t stone = StockOfWalls(r, 1, Core::ResourceType::Stone);
    // Both orders name the plain gate. The first falls on the side running along y and the second
    // on the side running along x, so each must be turned into the variant for its wall.
    Handle(world, Core::BuildCommand{ECS::RawOf(builder.entity), id.gate, gx + 4, gy, 1});
    Handle(world, Core::BuildCommand{ECS::RawOf(builder.entity), id.gate, gx, gy - 4, 1});
    // An ordered gate stands as its stack unit.
    const int32_t placedY = ECS::Buildings::PlacedUnit(*world.data, id.gateY);
    const int32_t placedX = ECS::Buildings::PlacedUnit(*world.data, id.gateX);
    Entity P = ECS::kNull, Q = ECS::kNull;
    for (Entity e : r.View<C::Building, C::Identity, C::Transform>()) {
        const C::Vector2D p = r.Get<C::Transform>(e).position;
        const int32_t unit = r.Get<C::Identity>(e).unit;
        // Either the variant or its placed unit is accepted, and only the coordinate across the
        // wall is compared.
        if ((unit == id.gateY || unit == placedY) && C::TileOf(p.x) == gx + 4) P = e;
        if ((unit == id.gateX || unit == placedX) && C::TileOf(p.y) == gy - 4) Q = e;
    }
    if (P == ECS::kNull) return "a Gate on a wall along y is not GTAA2";
    if (Q == ECS::kNull) return "a Gate on a wall along x is not GTBA2";
    if (stone - StockOfWalls(r, 1, Core::ResourceType::Stone) != 2 * static_cast<int64_t>(PriceOf(world, id.gate)))
        return "a Gate was not charged the dat's price";
    if (WallAt(world, gx + 4, gy) != ECS::kNull) return "the wall a gate was put on is still there";

    // The expected scaffold is reached through the gate's head unit, then that unit's construction
    // graphic, then the graphic table. A break anywhere in that chain leaves -1, which fails the
    // check below instead of skipping it.
    int32_t scaffold = -1;
    const Core::Rules::UnitRules* site = world.data->Unit(id.gateY);
    const Core::Rules::UnitRules* head = site && site->head_unit >= 0 ? world.data->Unit(site->head_unit) : nullptr;
    const auto& graphics = world.data->art->graphic_table;
    if (head && head->construction_graphic >= 0 && static_cast<size_t>(head->construction_graphic) < graphics.size())
        scaffold = graphics[static_cast<size_t>(head->construction_graphic)].slp;
    const C::Sprite* wears = r.TryGet<C::Sprite>(P);
    if (scaffold < 0 || !wears || wears->art != scaffold) return "a gate's site does not wear its site unit's scaffold";
    bool shadow = false;
    for (Entity e : r.View<C::PartOf, C::Sprite>())
        if (r.Get<C::PartOf>(e).whole == P && r.Get<C::Sprite>(e).shadow) shadow = true;
    if (!shadow) return "a gate's site casts no shadow";

    const Made second = SpawnNamed(world, "VMBAS", 1, Centre(gx + 2, gy), "no second villager for the gate");
    if (!second) return second.why;
    const C::Vector2D pp = r.Get<C::Transform>(P).position;
    // The whole tile is cut out of the fixed-point position, so the second villager's order names
    // the very spot where the gate's site already stands.
    Handle(world, Core::BuildCommand{ECS::RawOf(second.entity), id.gateY, static_cast<int32_t>(pp.x.raw >> 32),
                                    static_cast<int32_t>(pp.y.raw >> 32), 1});
    int held = 0;
    // 0x33333333 out of 2^32 is one fifth, so the loop runs until a fifth of the gate is built, or
    // for 3720 steps at most. Only steps with the footprint held are counted, and 497 or more of
    // them means the pace is wrong.
    for (int i = 0; i < 3720 && r.Valid(P) && r.Get<C::Building>(P).progress.raw <= 0x33333332; ++i) {
        world.Update(ECS::kStepMs);
        if (r.Valid(P) && r.Get<C::Building>(P).footprintHeld) ++held;
    }
    r.Destroy(second.entity);
    if (held >= 497) return "a gate went up at its own time, not its site unit's";

    // The rest of the building is skipped by finishing both gates directly, since the checks from
    // here on are about who may pass.
    CompleteAll(world, {P, Q});
    const int y = C::TileOf(pp.y), x = gx + 4;
    // The passage covers the rows y - 1 and y, and y - 2 is a post. The first argument is the
    // walker's key, eight times the player number: 8 is the owner, 24 the ally, 16 the enemy, and
    // 0 belongs to nobody.
    for (int row : {y - 1, y}) {
        if (!g.Passable(8, x, row)) return "a gate is shut to its owner";
        if (!g.Passable(24, x, row)) return "a gate is shut to its owner's ally";
        if (g.Passable(16, x, row)) return "a gate is open to the enemy";
        if (g.Passable(0, x, row)) return "a gate is open to nobody's key";
    }
    if (g.Passable(8, x, y - 2)) return "a gate's post lets its owner through";

    auto soldier = [&](uint8_t player, int tx, int ty) {
        const Entity e = id.spear < 0 ? ECS::kNull : ECS::Units::Spawn(r, id.spear, player, Centre(tx, ty));
        if (C::Combat* c = r.Valid(e) ? r.TryGet<C::Combat>(e) : nullptr) c->stance = 3;
        return e;
    };
    // The owner's soldier starts inside the ring and must get out; the ally and the enemy start
    // outside, on opposite sides of the gate's row, and both head for the middle.
    const Entity A = soldier(1, gx - 1, gy), Bs = soldier(3, gx + 7, gy + 2), Cs = soldier(2, gx + 7, gy - 2);
    auto move = [&](Entity e, int tx, int ty, uint8_t player) {
        Handle(world, Core::MoveCommand{ECS::RawOf(e), Core::Fixed32::FromInt(tx), Core::Fixed32::FromInt(ty), player});
    };
    move(A, gx + 8, gy, 1);
    move(Bs, gx, gy, 3);
    move(Cs, gx, gy, 2);
    // Watched on each step, because a gate may be open only while someone passes and could be shut
    // again by the end. Both the open flag and the art of the first piece must agree.
    bool drawnOpen = false;
    for (int i = 0; i < 2480; ++i) {
        world.Update(ECS::kStepMs);
        const C::Gate* gate = r.TryGet<C::Gate>(P);
        const C::SpritePieces* art = r.TryGet<C::SpritePieces>(P);
        if (gate && art && gate->open && art->count > 0 && art->pieces[0].art == gate->openSlp) drawnOpen = true;
    }
    if (InsideWalls(r, A, gx, gy)) return "the owner's soldier could not leave by its gate";
    if (!InsideWalls(r, Bs, gx, gy)) return "an ally's soldier could not come in by the gate";
    if (InsideWalls(r, Cs, gx, gy)) return "the enemy came in by the gate";
    if (!drawnOpen) return "the gate was never drawn open for its own side";

    // Both gates are locked, otherwise the ally could walk out through the other one. It starts
    // this leg inside, as the check above has just established.
    Handle(world, Core::GateCommand{ECS::RawOf(P), 1, 1});
    Handle(world, Core::GateCommand{ECS::RawOf(Q), 1, 1});
    move(Bs, gx + 9, gy, 3);
    StepsWalls(world, 2480);
    if (!InsideWalls(r, Bs, gx, gy)) return "a locked gate let its owner's ally out";
    const C::Gate* locked = r.TryGet<C::Gate>(P);
    if (!locked || locked->open) return "a locked gate is drawn open";
    // A lock shuts the passage to the owner's key as well, not only to the ally's.
    if (g.Passable(8, x, y)) return "a locked gate is open to its owner";

    // Only this gate is unlocked, so the ally's way out must lead through it.
    Handle(world, Core::GateCommand{ECS::RawOf(P), 0, 1});
    move(Bs, gx + 9, gy, 3);
    StepsWalls(world, 2480);
    if (InsideWalls(r, Bs, gx, gy)) return "an unlocked gate did not open again";

    // Sent in the name of player 2, and only after the owner's unlocking: the gate is open to
    // locking at this point, so a locked flag afterwards could come only from the enemy's command.
    Handle(world, Core::GateCommand{ECS::RawOf(P), 1, 2});
    if (const C::Gate* after = r.TryGet<C::Gate>(P); after && after->locked) return "the enemy locked a gate";
    return nullptr;
}

std::string Walls() {
    const char* why = nullptr;
    // Declared outside the block because the ids are plain numbers that serve both worlds. The
    // block ends the first world before Gates starts its own.
    IdsWalls id{};
    {
        ECS::Simulation world;
        if (!StartGame(world, Core::DefaultSetup())) return "no world for the walls";
        id = {UnitId(world, "WALL"), UnitId(world, "WALL2"), UnitId(world, "GTAX2"), UnitId(world, "GTAA2"),
              UnitId(world, "GTBA2"), UnitId(world, "WCTW"), UnitId(world, "SPRMN"), UnitId(world, "VMBAS")};
        if (id.wall < 0 || id.wall2 < 0 || id.gate < 0 || id.gateY < 0 || id.gateX < 0 || id.tower < 0)
            return "no walls or gates in the tables";
        why = LinesWalls(world, id);
    }
    if (!why) why = Gates(id);
    return why ? why : "ok";
}

} // namespace

bool CheckGatePlace() {
    std::string verdict;
    {
        ECS::Simulation world;
        // The verdict is a string of its own, so it outlives the world that the block tears down
        // before printing.
        verdict = StartGame(world, Core::DefaultSetup()) ? GatePlace(world) : "no world";
    }
    std::printf("gateplace=%s\n", verdict.c_str());
    return verdict == "ok";
}

bool CheckWalls() {
    const std::string verdict = Walls();
    std::printf("walls=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
