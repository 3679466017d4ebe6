/*
 * Lays out a map in fixed stages: coordinate noise gives the terrain, seats on a ring get cleared
 * squares, and objects around them become registry entities. GenerateProcedural drives the stages
 * and shares the grid, the twister and the occupied marks between them through one Run. The noise
 * depends on the tile alone, while the seed feeds the draws for the ring's turn and the objects.
 * During placement landPassable means "free for an object", so SetUpLayers and the final tile pass
 * must come last, when those marks are no longer needed. SeatProblem rejects a config before
 * anything is written, and MapDigest folds the finished grid and scenery into one hash.
 */
#include "mapgen/MapGenerator.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "mapgen/MapMath.h"
#include "mapgen/Twister.h"
#include "sim/art/Animation.h"
#include "sim/Components.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace Core::MapGenerator {

// A restriction outside the table leaves the row null, so the set keeps only terrains with a
// negative script number. A number past the end of a short row counts as not allowed.
std::vector<bool> TerrainSetOf(const ECS::Data& data, int32_t restriction) {
    const std::vector<std::vector<int32_t>>& table = (*data.rules).terrain_restrictions;
    const ArtTables& config = (*data.art);
    const std::vector<int32_t>* row =
        restriction >= 0 && static_cast<size_t>(restriction) < table.size() ? &table[static_cast<size_t>(restriction)]
                                                                              : nullptr;
    std::vector<bool> set(kTerrainTypeCount, true);
    for (int t = 0; t < kTerrainTypeCount; ++t) {
        const int32_t number = config.GetTerrainArt(static_cast<TerrainType>(t)).map_script_number;
        if (number < 0) continue;
        set[static_cast<size_t>(t)] =
            row && static_cast<size_t>(number) < row->size() && (*row)[static_cast<size_t>(number)] > 0;
    }
    return set;
}

// The index of a set in `sets` is its layer number, and layerOf records which index each
// restriction got, -1 for none.
void SetUpLayers(Physics::Grid& grid) {
    const Rules::Tables& rules = (*ECS::Data::Of(grid).rules);
    const size_t restrictions = rules.terrain_restrictions.size();

    int32_t land = kFallbackLandRestriction;
    if (const Rules::UnitRules* villager = ECS::Data::Of(grid).Unit((*ECS::Data::Of(grid).art).GetUnitIdByName("VMBAS")))
        land = villager->terrain_restriction;

    std::vector<std::vector<bool>> sets{TerrainSetOf(ECS::Data::Of(grid), land)};
    std::vector<int8_t> layerOf(restrictions, -1);
    // The villagers' restriction may lie outside the table; layer 0 still exists then, but this
    // line ties no restriction to it.
    if (land >= 0 && static_cast<size_t>(land) < restrictions) layerOf[static_cast<size_t>(land)] = 0;

    // Marking first means layers are numbered in restriction order, whatever the order of the
    // units, and a restriction shared by several units is handled once.
    std::vector<bool> moves(restrictions, false);
    for (const Rules::UnitRules& unit : rules.units) {
        if (!unit.present || unit.speed.raw <= 0 || (unit.type != 70 && unit.type != 50)) continue;
        if (unit.terrain_restriction >= 0 && static_cast<size_t>(unit.terrain_restriction) < restrictions)
            moves[static_cast<size_t>(unit.terrain_restriction)] = true;
    }
    for (size_t r = 0; r < restrictions; ++r) {
        if (!moves[r] || layerOf[r] != -1) continue;
        const std::vector<bool> set = TerrainSetOf(ECS::Data::Of(grid), static_cast<int32_t>(r));
        // The search begins at layer 0, so a restriction with the villagers' terrains shares their
        // layer. If restriction 2 brings a new set and restriction 5 repeats the land set, 2 gets
        // layer 1 and 5 gets layer 0.
        size_t layer = 0;
        while (layer < sets.size() && sets[layer] != set) ++layer;
        if (layer == sets.size()) {
            // A new set without room is passed over, but the loop goes on, because a later
            // restriction may still match a set already stored.
            if (sets.size() >= static_cast<size_t>(Physics::kMaxLayers)) continue;
            sets.push_back(set);
        }
        layerOf[r] = static_cast<int8_t>(layer);
    }

    grid.layerCount = static_cast<int>(sets.size());
    grid.landTerrains = sets[0];
    grid.layerTerrains = sets;
    grid.restrictionLayers = layerOf;
}

namespace {

using Physics::Grid;
using Physics::Tile;

// The lattice value at (i, j) in [0, 1).
float Lattice(int32_t i, int32_t j) {
    // Unsigned arithmetic makes the products wrap in a defined way, so the hash is the same on
    // every compiler.
    uint32_t h = (static_cast<uint32_t>(i) * 374761393u) ^ (static_cast<uint32_t>(j) * 668265263u);
    h ^= h >> 13;
    h *= 1274126177u;
    h = (h ^ (h >> 16)) & 0x7FFFFFFFu;
    return static_cast<float>(h) * 4.656612873077393e-10f;  // 2^-31
}

// Value noise of frequency f at tile (x, y), bilinear between lattice points.
float Noise(float f, int32_t x, int32_t y) {
    const float sx = f * static_cast<float>(x);
    const float sy = f * static_cast<float>(y);
    // The cast truncates toward zero, which equals rounding down only for x and y of 0 or more; a
    // negative tile would get negative weights. With f = 0.05 and x = 30, sx is 1.5, halfway
    // between lattice columns 1 and 2.
    const int32_t ix = static_cast<int32_t>(sx);
    const int32_t iy = static_cast<int32_t>(sy);
    const float fx = sx - static_cast<float>(ix);
    const float fy = sy - static_cast<float>(iy);
    const float gx = 1.0f - fx;
    const float low = Lattice(ix, iy) * gx + Lattice(ix + 1, iy) * fx;
    const float high = Lattice(ix, iy + 1) * gx + Lattice(ix + 1, iy + 1) * fx;
    return low * (1.0f - fy) + high * fy;
}

bool IsWater(TerrainType t) { return t == TerrainType::DeepWater || t == TerrainType::ShallowWater; }

// One run of the generator: the grid, the registry, the draws and the tiles that got an object.
struct Run {
    Grid& grid;
    ECS::Registry& registry;
    Twister mt;
    // One byte per tile, indexed like grid.tiles. It remembers which tiles hold an object until
    // the last pass, where landPassable alone could not tell an object from water.
    std::vector<uint8_t> occupied;

    Tile& At(int32_t x, int32_t y) { return grid.tiles[static_cast<size_t>(x + y * grid.width)]; }
    // OnMap is tested first because At indexes without a bounds check.
    bool Free(int32_t x, int32_t y) { return grid.OnMap(x, y) && At(x, y).landPassable == 1; }

    // Make only creates the entity. The caller has to mark the tile in `occupied`, as Take and the
    // tree loop do, or the last pass would not block it.
    void Make(int32_t x, int32_t y, int32_t art, int32_t frame) {
        const ECS::Entity e = registry.Create();
        const ECS::Components::Vector2D at{Fixed32::FromInt(x), Fixed32::FromInt(y)};
        registry.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
        ECS::Components::Sprite& sprite = registry.Emplace<ECS::Components::Sprite>(e);
        sprite.art = art;
        sprite.fixedFrame = frame;
    }
    // Takes one of the candidates with a draw and puts the object there.
    void Take(const std::vector<std::pair<int32_t, int32_t>>& candidates, int32_t art, int32_t frame) {
        // The list must not be empty, since the draw is taken modulo its size; Pile and Scatter
        // check that first. A draw of 17 over 5 candidates picks index 2.
        const auto [x, y] = candidates[mt() % static_cast<uint32_t>(candidates.size())];
        // Free refuses the tile from now on, so no later piece can land on it.
        At(x, y).landPassable = 0;
        occupied[static_cast<size_t>(x + y * grid.width)] = 1;
        Make(x, y, art, frame);
    }

    // Each piece searches square rings outward from the centre and takes a drawn tile of the first
    // ring with room. On open ground 7 gold pieces fill the centre and 6 of its 8 neighbours. A
    // piece with no free tile within 5 rings is dropped and uses no draw.
    void Pile(int32_t cx, int32_t cy, int32_t pieces, int32_t art, int32_t frame) {
        std::vector<std::pair<int32_t, int32_t>> candidates;
        for (int32_t p = 0; p < pieces; ++p) {
            for (int32_t ring = 0; ring <= 5; ++ring) {
                // Candidates are listed by x, then y. That order decides which tile a draw means,
                // so changing it changes the map of a given seed.
                candidates.clear();
                for (int32_t x = cx - ring; x <= cx + ring; ++x)
                    for (int32_t y = cy - ring; y <= cy + ring; ++y)
                        if (std::max(std::abs(x - cx), std::abs(y - cy)) == ring && Free(x, y))
                            candidates.emplace_back(x, y);
                if (!candidates.empty()) {
                    Take(candidates, art, frame);
                    break;
                }
            }
        }
    }

    // Draws from every free tile of the 9 x 9 square at once, so the objects spread out instead of
    // packing. The list is rebuilt for each object because Take uses up a tile.
    void Scatter(int32_t cx, int32_t cy, int32_t count, int32_t art, int32_t frame) {
        std::vector<std::pair<int32_t, int32_t>> candidates;
        for (int32_t n = 0; n < count; ++n) {
            candidates.clear();
            for (int32_t x = cx - 4; x <= cx + 4; ++x)
                for (int32_t y = cy - 4; y <= cy + 4; ++y)
                    if (Free(x, y)) candidates.emplace_back(x, y);
            if (!candidates.empty()) Take(candidates, art, frame);
        }
    }
};

struct Kind {
    const char* name;
    // A pointer to member lets one loop read a different setting for each row; it gives the number
    // of groups per seat.
    int32_t MapGenConfig::*count;
    uint32_t modulus;  // 0: the distance draw is masked with 7 instead
    int32_t base;
    int32_t pieces;
    // True packs the pieces with Pile, false spreads them with Scatter.
    bool pile;
    int32_t frame;
};

// Rows are placed in this order from one twister, so moving a row changes the maps of existing
// seeds. Gold lies 10 + 0..14 tiles from the start, sheep 9 + 0..7.
constexpr Kind kKinds[] = {
    {"GOLD", &MapGenConfig::goldPiles, 15, 10, 7, true, 5},
    {"STONE", &MapGenConfig::stonePiles, 15, 12, 5, true, 3},
    {"FORAGE", &MapGenConfig::forage, 5, 8, 6, true, 0},
    {"SHEEP", &MapGenConfig::sheep, 0, 9, 4, false, 0},
    {"BOAR", &MapGenConfig::boar, 6, 14, 1, false, 0},
    {"DEER", &MapGenConfig::deer, 10, 18, 4, false, 0},
};

constexpr float kDegree = 0.01745328f;
constexpr int32_t kMaxSeats = 8;

// Seat i of the built-in ring turned by `offset`, before ClampStart.
std::pair<int32_t, int32_t> RingSeat(const MapGenConfig& config, int32_t i, float offset) {
    const int32_t w = config.width, h = config.height;
    // Without seats the step is 0, which avoids a division by zero.
    const float step = config.playerCount > 0 ? 6.28318f / static_cast<float>(config.playerCount) : 0.0f;
    // The subtraction is done in 64 bits so an extreme margin cannot overflow. A 256 x 256 map
    // with margin 20 gives radius 108; on a 60 x 60 map a margin of 30 would give 0, which is
    // raised to kLeastRing.
    const int64_t radius = std::max<int64_t>(int64_t{std::min(w / 2, h / 2)} - config.margin, kLeastRing);
    const float r = static_cast<float>(std::min<int64_t>(radius, Physics::kMaxSide));
    const float angle = static_cast<float>(i) * step + offset;
    return {static_cast<int32_t>(MapMath::Cos(angle) * r) + w / 2, static_cast<int32_t>(MapMath::Sin(angle) * r) + h / 2};
}

} // namespace

std::pair<int32_t, int32_t> ClampStart(std::pair<int32_t, int32_t> start, int32_t w, int32_t h) {
    auto clamp = [](int32_t v, int32_t size) {
        // Below 11 tiles the lower bound would exceed the upper one, which std::clamp does not
        // allow, so the middle is used. A side of 11 leaves only tile 5, a side of 256 leaves 5 to
        // 250.
        if (size < 2 * kStartEdge + 1) return std::max(size, 0) / 2;
        return std::clamp(v, kStartEdge, size - 1 - kStartEdge);
    };
    return {clamp(start.first, w), clamp(start.second, h)};
}

bool StartsApart(const std::vector<std::pair<int32_t, int32_t>>& starts) {
    for (size_t i = 0; i < starts.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            // Widening before the subtraction keeps far apart coordinates from overflowing.
            const int64_t dx = std::abs(int64_t{starts[i].first} - starts[j].first);
            const int64_t dy = std::abs(int64_t{starts[i].second} - starts[j].second);
            // The larger axis distance counts: starts at (10, 10) and (15, 10) pass, (10, 10) and
            // (14, 14) do not.
            if (std::max(dx, dy) < kStartSpacing) return false;
        }
    return true;
}

const char* SeatProblem(const MapGenConfig& config) {
    if (const char* problem = Physics::SizeProblem(config.width, config.height)) return problem;
    if (config.playerCount < 0 || config.playerCount > kMaxSeats) return "the seat count is not 0-8";
    if (config.playerCount == 0) return nullptr;
    constexpr const char* kTooSmall = "the map is too small for its seats";
    // On a shorter side ClampStart could no longer keep the edge distance, so even a single seat
    // is refused.
    if (config.width < 2 * kStartEdge + 1 || config.height < 2 * kStartEdge + 1) return kTooSmall;
    std::vector<std::pair<int32_t, int32_t>> starts;
    // These are exactly the turns GenerateProcedural can draw, computed with the same expressions.
    // One failing turn refuses the config, so the answer does not depend on the seed. Keep both
    // places in step.
    for (uint32_t degrees = 0; degrees < 360; ++degrees) {
        starts.clear();
        for (int32_t i = 0; i < config.playerCount; ++i)
            starts.push_back(ClampStart(RingSeat(config, i, static_cast<float>(degrees) * kDegree), config.width, config.height));
        if (!StartsApart(starts)) return kTooSmall;
    }
    return nullptr;
}

std::vector<std::pair<int32_t, int32_t>> GenerateProcedural(Physics::Grid& grid, ECS::Registry& registry,
                                                            uint32_t seed, const MapGenConfig& config) {
    const int32_t w = config.width;
    const int32_t h = config.height;
    if (const char* problem = SeatProblem(config)) {
        std::cerr << "[MapGen] Cannot make a " << w << " x " << h << " map for " << config.playerCount
                  << " seats: " << problem << "\n";
        return {};
    }
    // The grid must have its new size before Run is built, because `occupied` takes its length
    // from grid.tiles.
    grid.Resize(w, h);
    Run run{grid, registry, Twister(seed), std::vector<uint8_t>(grid.tiles.size(), 0)};

    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Tile& t = run.At(x, y);
            // The weights add up to 1, so the sum stays within the range of the lattice values.
            // The 0.05 layer makes broad patches about 20 tiles wide and the 0.15 layer roughens
            // them.
            const float e = Noise(0.05f, x, y) * 0.6f + Noise(0.15f, x, y) * 0.4f;
            t.terrain = e < 0.2f    ? TerrainType::Sand
                        : e < 0.4f  ? TerrainType::Dirt1
                        : e < 0.5f  ? TerrainType::Dirt2
                        : e < 0.7f  ? TerrainType::Grass1
                        : e < 0.85f ? TerrainType::Grass2
                                    : TerrainType::Grass3;
            t.landPassable = 1;
            t.tree = 0;
            const float m = Noise(0.08f, x, y) * 0.4f + Noise(0.03f, x, y) * 0.6f;
            // The threshold is twice the setting: with water at 0.15, m below 0.30 is water and m
            // below 0.18 is deep.
            if (config.water + config.water > m) {
                t.terrain = m < config.water * 1.2f ? TerrainType::DeepWater : TerrainType::ShallowWater;
                t.landPassable = 0;
                continue;
            }
            const float f = Noise(0.2f, x, y) * 0.3f + Noise(0.08f, x, y) * 0.7f;
            // With forest at 0.35 a tile needs f above 0.65. Water tiles have already left the
            // loop, so no tree stands in water.
            if (f > 1.0f - config.forest) {
                t.terrain = TerrainType::Forest;
                t.landPassable = 0;
                t.tree = 1;
            }
        }

    // Shores only turn land to sand, never water, so one pass in place reads the same as a copy.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Tile& t = run.At(x, y);
            if (t.terrain != TerrainType::Dirt1 && t.terrain != TerrainType::Grass1 &&
                t.terrain != TerrainType::Grass2 && t.terrain != TerrainType::Grass3)
                continue;
            bool shore = false;
            // Looks for water in the 5 x 5 square around the tile, cut off at the map's edges;
            // both loops stop at the first hit.
            for (int32_t v = std::max(0, y - 2); v <= std::min(h - 1, y + 2) && !shore; ++v)
                for (int32_t u = std::max(0, x - 2); u <= std::min(w - 1, x + 2) && !shore; ++u)
                    shore = IsWater(run.At(u, v).terrain);
            if (shore) t.terrain = TerrainType::Sand;
        }

    std::vector<std::pair<int32_t, int32_t>> starts;
    // This is the first draw of the run, and each later one depends on how many came before it.
    // Adding or removing a draw shifts everything after it.
    const float offset = static_cast<float>(run.mt() % 360u) * kDegree;
    for (int32_t i = 0; i < config.playerCount; ++i) {
        const auto [sx, sy] = ClampStart(RingSeat(config, i, offset), w, h);
        // Clearing has to precede the objects and the trees: it frees tiles for the piles and
        // resets the tree flag that the tree loop reads.
        for (int32_t y = std::max(0, sy - 8); y <= std::min(h - 1, sy + 8); ++y)
            for (int32_t x = std::max(0, sx - 8); x <= std::min(w - 1, sx + 8); ++x) {
                Tile& t = run.At(x, y);
                t.landPassable = 1;
                t.tree = 0;
                if (t.terrain == TerrainType::Forest) t.terrain = TerrainType::Grass1;
                else if (IsWater(t.terrain)) t.terrain = TerrainType::Sand;
            }
        starts.emplace_back(sx, sy);
    }

    const ArtTables& names = (*ECS::Data::Of(grid).art);
    // Seats are served in turn, so tiles taken for an earlier seat are gone for a later one
    // nearby.
    for (const auto& [sx, sy] : starts)
        for (const Kind& kind : kKinds) {
            const int32_t art = names.GetSlpIdForUnitName(kind.name);
            for (int32_t item = 0; item < config.*kind.count; ++item) {
                const uint32_t draw = run.mt();
                // A stone draw of 47 gives 47 % 15 + 12 = 14 tiles; the same draw for sheep gives
                // (47 & 7) + 9 = 16.
                const int32_t d = static_cast<int32_t>(kind.modulus ? draw % kind.modulus : draw & 7u) + kind.base;
                const float angle = static_cast<float>(run.mt() % 360u) * kDegree;
                // The centre may fall off the map or on water. Pile and Scatter then use whatever
                // free tiles lie in reach, or place nothing.
                const int32_t cx = static_cast<int32_t>(static_cast<float>(sx) + static_cast<float>(d) * MapMath::Cos(angle));
                const int32_t cy = static_cast<int32_t>(static_cast<float>(sy) + MapMath::Sin(angle) * static_cast<float>(d));
                // The test follows both draws, so a kind without art still uses up its distance
                // and angle; only the draws for its pieces are left out.
                if (art == -1) continue;
                if (kind.pile) run.Pile(cx, cy, kind.pieces, art, kind.frame);
                else run.Scatter(cx, cy, kind.pieces, art, kind.frame);
            }
        }

    const int32_t relic = names.GetSlpIdForUnitName("RELIC");
    for (int32_t n = 0; n < config.relics; ++n) {
        // Separate statements fix x as the first draw and y as the second; as arguments of one
        // call their order would be unspecified.
        const int32_t x = static_cast<int32_t>(run.mt() % static_cast<uint32_t>(w));
        const int32_t y = static_cast<int32_t>(run.mt() % static_cast<uint32_t>(h));
        // The relic lands on a free tile up to 4 tiles away on each axis, and is left out if there
        // is none.
        if (relic != -1) run.Scatter(x, y, 1, relic, 0);
    }

    int32_t oak = names.GetSlpIdForUnitName("OAKTREE");
    if (oak == -1) oak = 4652;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (run.At(x, y).tree == 1) {
                // Tree tiles have been closed to objects since the noise pass, so a tree never
                // shares its tile with a pile or an animal.
                run.occupied[static_cast<size_t>(x + y * w)] = 1;
                run.Make(x, y, oak, static_cast<int32_t>(run.mt() % 14u));
            }

    // The free-for-objects marks become the rules' passability: object tiles blocked for good, the
    // rest refreshed under the movement layers of the rules.
    SetUpLayers(grid);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (run.occupied[static_cast<size_t>(x + y * w)]) grid.SetWalkable(x, y, false);
            else grid.Refresh(x, y);
        }
    // Called once after the loop, when each tile has been given its final state under the new
    // layers.
    grid.WalkabilityChanged();
    return starts;
}

uint64_t MapDigest(const Physics::Grid& grid, const ECS::Registry& registry) {
    uint64_t hash = 1469598103934665603ull;
    // Bytes are taken by shifting, lowest first, so the machine's byte order does not matter: a
    // width of 256 feeds 0, 1, 0, 0.
    auto mix = [&hash](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            hash ^= (value >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(grid.width), 4);
    mix(static_cast<uint32_t>(grid.height), 4);
    // Fields are mixed one by one rather than as raw memory, which keeps padding bytes out. Their
    // order and widths are part of the digest, so changing either changes the number for the same
    // map.
    for (const Tile& t : grid.tiles) {
        mix(static_cast<uint8_t>(t.terrain), 1);
        mix(static_cast<uint32_t>(t.elevation), 4);
        mix(t.landPassable, 1);
        mix(t.obstructed, 1);
        mix(t.walkable, 1);
        mix(t.tree, 1);
        mix(t.layers, 1);
        mix(t.gate, 1);
    }
    // The hash depends on order, so the same scenery visited in another order gives a different
    // number.
    registry.View<ECS::Components::Transform, ECS::Components::Sprite>().Each(
        [&](ECS::Entity, const ECS::Components::Transform& at, const ECS::Components::Sprite& sprite) {
            mix(static_cast<uint64_t>(at.position.x.raw), 8);
            mix(static_cast<uint64_t>(at.position.y.raw), 8);
            mix(static_cast<uint32_t>(sprite.art), 4);
            mix(static_cast<uint32_t>(sprite.fixedFrame), 4);
            mix(static_cast<uint32_t>(sprite.frame), 4);
            mix(sprite.facing, 1);
        });
    return hash;
}

} // namespace Core::MapGenerator
