/*
 * Picks which of five frame groups a wall tile shows from its owner's wall-like buildings round
 * it, and sets a wall site's sprite to that group. The path runs from PieceOf to Occupied, which
 * marks footprints in a small rectangle of tiles, and on to PieceFrom, which reads the eight
 * neighbours there. While a Laying lives, the thread's t_line points at its stored reading and
 * Occupied marks from that. When the reading does not fit the question, Occupied walks the
 * buildings' storage instead and gets the same marks.
 */
#include "sim/art/WallPieces.h"

#include "core/ArtTables.h"
#include "core/RuleTables.h"
#include "sim/ArtComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/map/Grid.h"

#include <algorithm>

namespace ECS::Walls {

namespace Rules = Core::Rules;

bool WallLike(const ECS::Data& data, int32_t unit) {
    const Rules::UnitRules* rules = data.Unit(unit);
    return rules && rules->adjacent_mode != 0;
}

bool IsWall(const ECS::Data& data, int32_t unit) {
    const Rules::UnitRules* rules = data.Unit(unit);
    return rules && rules->adjacent_mode != 0 && rules->unit_class == kWallClass;
}

bool IsGate(const ECS::Data& data, int32_t unit) {
    const Rules::UnitRules* rules = data.Unit(unit);
    return rules && rules->unit_class == kGateClass;
}

bool Occupancy::Taken(int32_t x, int32_t y) const {
    // The offsets are taken in 64 bits, so a coordinate far from x0 or y0 cannot overflow before
    // the range check.
    const int64_t cx = int64_t{x} - x0, cy = int64_t{y} - y0;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height) return false;
    // Rows follow one another: with x0 = y0 = 4 and width 3, tile (5, 6) has offsets 1 and 2 and
    // is cell 1 + 2 * 3 = 7.
    return cells[static_cast<size_t>(cx + cy * width)] != 0;
}

void Occupancy::Mark(int32_t x, int32_t y) {
    const int64_t cx = int64_t{x} - x0, cy = int64_t{y} - y0;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height) return;
    cells[static_cast<size_t>(cx + cy * width)] = 1;
}

Occupancy Unmarked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Occupancy o;
    o.x0 = x0;
    o.y0 = y0;
    // A rectangle beyond the largest map side is held to it: nothing stands outside the map anyway.
    o.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x1} - x0 + 1, 0, Physics::kMaxSide));
    // Corners given the wrong way round yield a side of 0: no cells, and Taken answers free for
    // each tile.
    o.height = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y1} - y0 + 1, 0, Physics::kMaxSide));
    // The area is held as well as the sides, by dropping rows from the high-y end; tiles in the
    // dropped rows read as free.
    if (int64_t{o.width} * o.height > Physics::kMaxTiles) o.height = Physics::kMaxTiles / std::max(o.width, 1);
    o.cells.assign(static_cast<size_t>(o.width) * static_cast<size_t>(o.height), 0);
    return o;
}

namespace {

// One pointer per thread, so a line laid on one thread is not seen by another. It points into the
// Laying object itself, which is why Laying cannot be copied.
thread_local LineRead* t_line = nullptr;

void MarkPiece(Occupancy& o, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    // Mark would refuse these tiles anyway; leaving early saves the loop for pieces wholly outside
    // the rectangle, which a small look mostly meets.
    if (maxX < o.x0 || maxY < o.y0 || int64_t{minX} >= int64_t{o.x0} + o.width || int64_t{minY} >= int64_t{o.y0} + o.height) return;
    for (int32_t y = minY; y <= maxY; ++y)
        for (int32_t x = minX; x <= maxX; ++x) o.Mark(x, y);
}

// Occupied from the line's reading and the buildings added since: the same marks.
void MarkFrom(const Registry& registry, const LineRead& line, std::span<const Entity> order, Occupancy& o) {
    for (const LineRead::Piece& p : line.pieces) MarkPiece(o, p.minX, p.minY, p.maxX, p.maxY);
    const ECS::Data& data = ECS::Data::Of(registry);
    // Starts behind the entities already read: with 200 read and 203 now in storage, indices 200
    // to 202 are looked up. LineFor has checked that the first 200 are still the same.
    for (size_t i = line.order.size(); i < order.size(); ++i) {
        const Entity e = order[i];
        const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
        if (!owner || owner->player != line.player) continue;
        const Components::Identity* id = registry.TryGet<Components::Identity>(e);
        const Components::Transform* t = id ? registry.TryGet<Components::Transform>(e) : nullptr;
        if (!t || !WallLike(data, id->unit)) continue;
        Buildings::ForEachFootprintTile(data, id->unit, Components::TileOf(t->position.x), Components::TileOf(t->position.y),
                                        [&](int x, int y) { o.Mark(x, y); });
    }
}

} // namespace

// Nothing is read yet; the first LineFor for this registry and player does that. The earlier
// pointer is kept so that a Laying inside another can give it back.
Laying::Laying(const Registry& registry, uint8_t player) : before(t_line) {
    line.registry = &registry;
    line.player = player;
    t_line = &line;
}

// Layings on a thread must end in the reverse order of their making, or t_line would be left on
// one that is gone.
Laying::~Laying() { t_line = before; }

const LineRead* LineFor(const Registry& registry, uint8_t player, std::span<const Entity> order) {
    LineRead* line = t_line;
    if (!line || line->registry != &registry || line->player != player) return nullptr;
    if (line->read) {
        // The size is compared first because std::equal reads as many entries from order as the
        // reading holds. A building removed from or moved within that stretch makes the answer
        // null.
        if (order.size() < line->order.size() || !std::equal(line->order.begin(), line->order.end(), order.begin()))
            return nullptr;
        return line;
    }
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
    if (!owners || !identities || !transforms) return nullptr;
    const ECS::Data& data = ECS::Data::Of(registry);
    // A copy, since the later comparison needs the storage as it stood at the time of the reading.
    line->order.assign(order.begin(), order.end());
    line->pieces.clear();
    for (const Entity e : order) {
        const Components::Owner* o = owners->TryGet(e);
        if (!o || o->player != player) continue;
        const Components::Identity* id = identities->TryGet(e);
        const Components::Transform* t = id ? transforms->TryGet(e) : nullptr;
        if (!t || !WallLike(data, id->unit)) continue;
        const int32_t x = Components::TileOf(t->position.x), y = Components::TileOf(t->position.y);
        const Buildings::Footprint f = Buildings::FootprintOf(data, id->unit);
        // The footprint's offsets are added to the tile: tile 10 with offsets -1 to 1 covers 9 to
        // 11.
        line->pieces.push_back({e, id->unit, x, y, x + f.minX, y + f.minY, x + f.maxX, y + f.maxY, IsWall(data, id->unit)});
    }
    // Set last, so a call that left early for want of a storage does not count as a reading and
    // the next call tries again.
    line->read = true;
    return line;
}

Occupancy Occupied(const Registry& registry, uint8_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Occupancy o = Unmarked(x0, y0, x1, y1);
    const Storage<Components::Building>* built = t_line ? registry.FindStorage<Components::Building>() : nullptr;
    if (built) {
        if (const LineRead* line = LineFor(registry, player, built->Entities())) {
            MarkFrom(registry, *line, built->Entities(), o);
            return o;
        }
    }
    // Marks are the same in any order: each building's owner is asked first, so the other players'
    // buildings cost one look each (the computer players ask this of many tiles in a think).
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    const Storage<Components::Transform>* transforms = registry.FindStorage<Components::Transform>();
    if (!buildings || !owners || !identities || !transforms) return o;
    const ECS::Data& data = ECS::Data::Of(registry);
    for (const Entity e : buildings->Entities()) {
        const Components::Owner* owner = owners->TryGet(e);
        if (!owner || owner->player != player) continue;
        const Components::Identity* id = identities->TryGet(e);
        const Components::Transform* t = id ? transforms->TryGet(e) : nullptr;
        if (!t || !WallLike(data, id->unit)) continue;
        Buildings::ForEachFootprintTile(data, id->unit, Components::TileOf(t->position.x), Components::TileOf(t->position.y),
                                        [&](int x, int y) { o.Mark(x, y); });
    }
    return o;
}

// A straight run needs both opposite neighbours and neither of the other two. Walls at (5, 4) and
// (5, 6) give tile (5, 5) piece 0; one more at (6, 5) makes it 2. The tile itself is not asked, so
// it need not be marked yet.
int32_t PieceFrom(const Occupancy& o, int32_t x, int32_t y) {
    const bool n = o.Taken(x, y - 1), s = o.Taken(x, y + 1), w = o.Taken(x - 1, y), e = o.Taken(x + 1, y);
    if (n && s && !w && !e) return 0;
    if (w && e && !n && !s) return 1;
    // Diagonals count just when no side neighbour is taken, and then one diagonal must be full and
    // the other empty.
    if (!n && !s && !w && !e) {
        const bool ne = o.Taken(x + 1, y - 1), sw = o.Taken(x - 1, y + 1);
        const bool nw = o.Taken(x - 1, y - 1), se = o.Taken(x + 1, y + 1);
        if (ne && sw && !nw && !se) return 3;
        if (nw && se && !ne && !sw) return 4;
    }
    // Ends, corners, crossings and lone tiles come here.
    return 2;
}

int32_t PieceOf(const Registry& registry, Entity e) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!t) return 2;
    const int32_t x = Components::TileOf(t->position.x), y = Components::TileOf(t->position.y);
    // One tile more on each side is exactly what PieceFrom reads; a smaller rectangle would make
    // real neighbours look free.
    return PieceFrom(Occupied(registry, OwnerOf(registry, e), x - 1, y - 1, x + 1, y + 1), x, y);
}

void SiteArt(Registry& registry, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    // Asked before PieceOf to spare the look at the neighbours; the overload below asks again
    // because it is also called directly.
    if (!id || !registry.Has<Components::Sprite>(e) || !IsWall(ECS::Data::Of(registry), id->unit)) return;
    SiteArt(registry, e, PieceOf(registry, e));
}

void SiteArt(Registry& registry, Entity e, int32_t piece) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!id || !registry.Has<Components::Sprite>(e) || !IsWall(ECS::Data::Of(registry), id->unit)) return;
    const Rules::UnitRules* rules = Players::UnitOf(registry, OwnerOf(registry, e), id->unit);
    if (!rules) return;
    const auto& table = (*ECS::Data::Of(registry).art).graphic_table;
    const int32_t g = rules->construction_graphic;
    // A graphic number outside the table, or an entry without an slp, leaves the sprite as it was.
    if (g < 0 || static_cast<size_t>(g) >= table.size() || table[static_cast<size_t>(g)].slp < 0) return;
    const Core::ArtTables::UnitGraphic graphic = table[static_cast<size_t>(g)];
    const int32_t frames = std::max(graphic.frame_count, 1);
    // Each piece is one angle's run of frames: with 3 frames and 5 angles, piece 2 starts at frame
    // 6; with a single angle it starts at 0.
    const int32_t first = graphic.angle_count > piece ? piece * frames : 0;
    Components::Sprite& sprite = registry.Get<Components::Sprite>(e);
    sprite.progressFrames = frames;
    sprite.firstProgressFrame = first;
    sprite.frame = first;
}

} // namespace ECS::Walls
