/*
 * Turns land commands into records, each with a centre, a target size and a rectangle, and lets
 * them compete for tiles through one shared owner grid. Every land first stamps a square base;
 * then the lands take turns, each adding at most one tile per round from its own frontier, until a
 * whole round brings no progress. Owned tiles are never given up, which is what lets a frontier
 * discard a refused tile for good. Painting happens once, after growth has ended. Seats come from
 * a ring of sixteen directions, which also serves scripts without lands.
 */
#include "mapgen/Lands.h"

#include "core/ArtTables.h"
#include "mapgen/MapGenerator.h"
#include "sim/Data.h"

#include <algorithm>
#include <climits>

namespace Core {

namespace {

// Saturates instead of wrapping, so an extreme border or radius ends at the limit of the type and
// keeps its sign.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Tiles the land ring may grow by to keep its seats apart (on a circle any count of them stands apart
// from a radius of 9).
constexpr int64_t kMostRingGrowth = 16;

// A size of 0 or less gives 0 before the clamp is reached, since std::clamp needs its lower bound
// not to exceed the upper one.
int32_t ClampTo(int64_t v, int32_t size) { return size <= 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(v, 0, size - 1)); }

} // namespace

namespace LandGenerator {

namespace {

// Growth attempts a land makes per pass at most; the rule's clumping / 4 + 1 beyond it would only spend
// draws on the same frontier.
constexpr int64_t kMaxAttempts = 1024;

// The rectangle minX to maxX, minY to maxY is inclusive and limits growth only; the square base
// may reach outside it.
struct Land {
    TerrainType terrain = TerrainType::Grass1;
    // The target counts the base tiles too. At 0, or when the base already covers it, the land
    // stays as its base.
    int32_t tiles = 0;
    int32_t baseSize = 3;
    int32_t clumping = 8;
    int32_t fuzziness = 20;
    int32_t avoidance = 0;
    int32_t zone = 0;
    int32_t landId = -1;
    uint8_t player = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    uint8_t leftBorder = 0, rightBorder = 0, topBorder = 0, bottomBorder = 0;
    int32_t x = 0, y = 0;
    int32_t grown = 0;
    // Tile indices next to the land that were free when listed. Entries may repeat or have been
    // taken since, so Pass checks each one again.
    std::vector<int32_t> frontier;
};

void Borders(const RMSCommand& command, int32_t w, int32_t h, Land& land) {
    const int32_t left = command.Attribute("left_border", 0), right = command.Attribute("right_border", 0);
    const int32_t top = command.Attribute("top_border", 0), bottom = command.Attribute("bottom_border", 0);
    // On a width of 120 with both side borders at 10, minX is 12 and maxX is 120 - 12 - 1 = 107.
    land.minX = Narrow(int64_t{w} * left / 100);
    land.minY = Narrow(int64_t{h} * top / 100);
    land.maxX = Narrow(int64_t{w} - int64_t{w} * right / 100 - 1);
    land.maxY = Narrow(int64_t{h} - int64_t{h} * bottom / 100 - 1);
    land.leftBorder = left > 0;
    land.rightBorder = right > 0;
    land.topBorder = top > 0;
    land.bottomBorder = bottom > 0;
}

void Shape(const ECS::Data& data, const RMSCommand& command, int64_t total, Land& land, int32_t n) {
    (*data.art).TerrainForRmsId(command.Attribute("terrain_type", -1), land.terrain);
    if (command.Find("number_of_tiles")) {
        // An explicit count is meant for each land and is not shared among the players, unlike the
        // percentage below.
        land.tiles = command.Attribute("number_of_tiles", 0);
    } else {
        // The percentage is split over n lands: 40 percent of 14400 tiles is 5760, which gives 4
        // players 1440 each.
        const int64_t percent = command.Attribute("land_percent", 0);
        land.tiles = static_cast<int32_t>(percent * total / 100 / std::max(n, 1));
    }
    land.baseSize = command.Attribute("base_size", 3);
    land.clumping = command.Attribute("clumping_factor", 8);
    // Kept within 0 to 100 because Pass uses it as a percentage chance.
    land.fuzziness = std::clamp(command.Attribute("border_fuzziness", 20), 0, 100);
    land.avoidance = command.Attribute("other_zone_avoidance_distance", 0);
    land.landId = command.Attribute("land_id", -1);
}

// n seats round (cx, cy), the first at step h of the sixteen. A ring too tight for its town centres
// grows until they stand apart.
std::vector<std::pair<int32_t, int32_t>> Ring(int64_t cx, int64_t cy, int64_t rx, int64_t ry, int32_t h, int32_t n) {
    std::vector<std::pair<int32_t, int32_t>> seats;
    // If the seats still stand too close after the last step of growth, that widest ring is
    // returned all the same.
    for (int64_t grow = 0; grow <= kMostRingGrowth; ++grow) {
        seats.clear();
        for (int32_t i = 0; i < n; ++i) {
            // Spreads n seats over the sixteen steps, rounding down: from h = 0, three seats stand
            // at steps 0, 5 and 10.
            const int32_t k = (h + (i * 16) / n) % 16;
            // The tables are scaled by 1024, so a radius of 30 at step 2 gives 30 * 724 / 1024 =
            // 21 tiles.
            seats.emplace_back(Narrow(cx + (rx + grow) * kCos[k] / 1024), Narrow(cy + (ry + grow) * kSin[k] / 1024));
        }
        if (MapGenerator::StartsApart(seats)) break;
    }
    return seats;
}

std::vector<std::pair<int32_t, int32_t>> PlaceSeats(int32_t base, int32_t minX, int32_t minY, int32_t maxX,
                                                    int32_t maxY, int32_t n, Random& random) {
    // One draw turns the whole ring; it is made even when n is 0.
    const int32_t h = static_cast<int32_t>(random.NextInt(16));
    auto radius = [base](int64_t lo, int64_t hi) {
        // The radius is three quarters of what half the span leaves beyond the base, and 4 where
        // that is too little. For 0 to 119 with base 9: 59 - 9 = 50, times 3 is 150, a quarter of
        // that is 37.
        const int64_t r = 3 * ((hi - lo) / 2 - base);
        return r < 20 ? int64_t{4} : r / 4;
    };
    const int64_t rx = radius(minX, maxX), ry = radius(minY, maxY);
    const int64_t cx = (int64_t{minX} + maxX) / 2, cy = (int64_t{minY} + maxY) / 2;
    return Ring(cx, cy, rx, ry, h, n);
}

// The lands, the owner of every tile and the growth.
struct Grower {
    int32_t w = 0, h = 0;
    std::vector<Land> lands;
    // A negative entry is a free tile; otherwise it is an index into lands.
    std::vector<int16_t> owner;

    // The index must be on the map and the tile free, which both callers check: an owned tile
    // would be counted for two lands. A free tile touching several tiles of the land is listed
    // once for each of them.
    void Take(size_t l, int32_t index) {
        Land& land = lands[l];
        owner[static_cast<size_t>(index)] = static_cast<int16_t>(l);
        ++land.grown;
        const int32_t x = index % w, y = index / w;
        static constexpr int32_t kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int32_t nx = x + kDx[d], ny = y + kDy[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const int32_t next = nx + ny * w;
            if (owner[static_cast<size_t>(next)] < 0) land.frontier.push_back(next);
        }
    }

    // Looks through a square, so a diagonal step counts as one: an avoidance of 3 scans up to 49
    // tiles. Lands of the same zone do not keep each other away.
    bool NearOtherZone(const Land& land, int32_t x, int32_t y) const {
        const int32_t a = land.avoidance;
        const int32_t x0 = std::max(0, x - a), x1 = std::min(w - 1, x + a);
        const int32_t y0 = std::max(0, y - a), y1 = std::min(h - 1, y + a);
        for (int32_t v = y0; v <= y1; ++v)
            for (int32_t u = x0; u <= x1; ++u) {
                const int16_t o = owner[static_cast<size_t>(u + v * w)];
                if (o >= 0 && lands[static_cast<size_t>(o)].zone != land.zone) return true;
            }
        return false;
    }

    // Counts the land's own tiles among the eight neighbours, 0 to 8. Preferring high scores fills
    // notches first and keeps the land compact.
    int32_t Score(size_t l, int32_t x, int32_t y) const {
        int32_t score = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t u = x + dx, v = y + dy;
                if ((dx || dy) && u >= 0 && v >= 0 && u < w && v < h && owner[static_cast<size_t>(u + v * w)] == static_cast<int16_t>(l))
                    ++score;
            }
        return score;
    }

    // One pass of one land; true when it made progress.
    bool Pass(size_t l, Random& random) {
        Land& land = lands[l];
        // A land this tight never grows; it stops here rather than counting as progress for ever.
        if (land.clumping < -3) return false;
        // More attempts mean a better pick: the default 8 gives 3 and 0 gives 1. Division drops
        // the fraction, so -3 still gives 1 while -4 would give 0, which is why the test above
        // stops there.
        const int64_t attempts = std::min<int64_t>(land.clumping / 4 + 1, kMaxAttempts);
        int64_t best = -1;
        int32_t bestScore = -1;
        // Fills the gap with the last entry, as the order of a frontier does not matter. If that
        // last entry was the best so far, best has to follow it: with 10 entries and best 9,
        // dropping 2 makes best 2.
        auto drop = [&](size_t k) {
            land.frontier[k] = land.frontier.back();
            if (best == static_cast<int64_t>(land.frontier.size()) - 1) best = static_cast<int64_t>(k);
            land.frontier.pop_back();
        };
        for (int64_t a = 0; a < attempts; ++a) {
            if (land.frontier.empty()) break;
            const size_t k = random.NextInt(static_cast<uint32_t>(land.frontier.size()));
            const int32_t index = land.frontier[k];
            const int32_t x = index % w, y = index / w;
            // None of these reasons can pass later, since owners stay and the rectangle is fixed,
            // so the tile is dropped for good. It still uses up an attempt.
            if (owner[static_cast<size_t>(index)] >= 0 || x < land.minX || x > land.maxX || y < land.minY ||
                y > land.maxY || (land.avoidance > 0 && NearOtherZone(land, x, y))) {
                drop(k);
                continue;
            }
            const int32_t score = Score(l, x, y);
            // On equal scores the first one drawn stays.
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int64_t>(k);
            }
        }
        // No usable tile was drawn, but at least one entry was dropped if the frontier was not
        // empty to begin with. Calling that progress lets the next round try the rest, and it ends
        // because the frontier shrinks.
        if (best < 0) return !land.frontier.empty();
        const int32_t index = land.frontier[static_cast<size_t>(best)];
        // The entry goes whether or not the tile is taken. A tile that fails the chance below can
        // return only through another listing.
        drop(static_cast<size_t>(best));
        const int32_t x = index % w, y = index / w;
        // Distance to the nearest side that has a border, capped at 4. With fuzziness 20 the
        // chance is 20 percent on the edge, 60 at distance 2 and certain from 4 on, where no
        // number is drawn.
        int32_t e = 4;
        if (land.leftBorder) e = std::min(x - land.minX, 4);
        if (land.rightBorder) e = std::min(e, land.maxX - x);
        if (land.topBorder) e = std::min(e, y - land.minY);
        if (land.bottomBorder) e = std::min(e, land.maxY - y);
        if (e == 4 || static_cast<int32_t>(random.NextInt(100)) < land.fuzziness + e * (100 - land.fuzziness) / 4)
            Take(l, index);
        return true;
    }
};

} // namespace

Layout Generate(Physics::Grid& grid, const RMSSection& section, const std::vector<Seat>& seats, Random& random,
                const Paint& paint) {
    const ArtTables& config = (*ECS::Data::Of(grid).art);
    const int32_t w = grid.width, h = grid.height;
    const int64_t total = int64_t{w} * h;
    const int32_t n = static_cast<int32_t>(seats.size());
    Layout layout;
    for (const RMSCommand& command : section.commands)
        if (command.name == "base_terrain") config.TerrainForRmsId(command.Value(0, 0), layout.baseTerrain);

    Grower grower{w, h, {}, std::vector<int16_t>(static_cast<size_t>(total), -1)};
    std::vector<Land>& lands = grower.lands;
    // Lands without a zone each get a new number from 1000 up, clear of the team zones (team 2 is
    // 102) and the random ones from 200.
    int32_t zoneCounter = 1000;
    bool playerLands = false;
    for (const RMSCommand& command : section.commands) {
        if (command.name == "create_player_lands" && !playerLands) {
            playerLands = true;
            Land tmpl;
            Borders(command, w, h, tmpl);
            Shape(ECS::Data::Of(grid), command, total, tmpl, n);
            layout.seats = PlaceSeats(tmpl.baseSize, tmpl.minX, tmpl.minY, tmpl.maxX, tmpl.maxY, n, random);
            const bool zoneGiven = command.Find("zone") != nullptr;
            const bool byTeam = command.Find("set_zone_by_team") != nullptr;
            const bool randomly = command.Find("set_zone_randomly") != nullptr;
            for (int32_t i = 0; i < n; ++i) {
                // Players share one shape and size; land id, player, centre and zone are set for
                // each. The centre is clamped onto the map here, while layout.seats keeps the
                // ring's own tile.
                Land land = tmpl;
                land.landId = seats[static_cast<size_t>(i)].player;
                land.player = seats[static_cast<size_t>(i)].player;
                land.x = ClampTo(layout.seats[static_cast<size_t>(i)].first, w);
                land.y = ClampTo(layout.seats[static_cast<size_t>(i)].second, h);
                const uint8_t team = seats[static_cast<size_t>(i)].team;
                // An explicit zone comes first, then the team, then a random one, then a new
                // number. A player without a team falls through to the last two.
                if (zoneGiven) land.zone = command.Attribute("zone", 0);
                else if (byTeam && team != 0) land.zone = team + 100;
                else if (randomly) land.zone = 200 + static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(n)));
                else land.zone = zoneCounter++;
                if (lands.size() < kMaxLands) lands.push_back(std::move(land));
            }
        } else if (command.name == "create_land") {
            Land land;
            Borders(command, w, h, land);
            Shape(ECS::Data::Of(grid), command, total, land, 1);
            land.zone = command.Find("zone") ? command.Attribute("zone", 0) : zoneCounter++;
            land.player = static_cast<uint8_t>(std::max(0, command.Attribute("assign_to_player", 0)));
            const RMSCommand* position = nullptr;
            for (const RMSCommand& a : command.attributes)
                if (a.name == "land_position" && a.args.size() >= 2) position = &a;
            int64_t x = 0, y = 0;
            // Positions are percentages: 50 on a width of 120 is tile 60. A given position makes
            // no draws.
            if (position) {
                x = int64_t{position->Value(0, 0)} * w / 100;
                y = int64_t{position->Value(1, 0)} * h / 100;
            } else {
                // Borders that cross leave a span below 1, which is raised to 1 so that the draw
                // stays valid: 60 percent on both sides of 100 tiles gives minX 60, maxX 39 and x
                // = 60. Such a land keeps its base and cannot grow.
                const int64_t spanX = std::clamp<int64_t>(int64_t{land.maxX} - land.minX + 1, 1, UINT32_MAX);
                x = land.minX + int64_t{random.NextInt(static_cast<uint32_t>(spanX))};
                const int64_t spanY = std::clamp<int64_t>(int64_t{land.maxY} - land.minY + 1, 1, UINT32_MAX);
                y = land.minY + int64_t{random.NextInt(static_cast<uint32_t>(spanY))};
            }
            land.x = ClampTo(x, w);
            land.y = ClampTo(y, h);
            if (lands.size() < kMaxLands) lands.push_back(std::move(land));
        }
    }
    // The seats then lie on a ring over the whole map and have no lands of their own.
    if (!playerLands) layout.seats = PlaceSeats(9, 0, 0, w - 1, h - 1, n, random);

    if (total > 0) {
        // All bases are laid before any land grows, so growth cannot swallow a later land's
        // centre. Where bases overlap the earlier land keeps the tiles. A base size of 3 covers 7
        // by 7 tiles.
        for (size_t l = 0; l < lands.size(); ++l) {
            const Land& land = lands[l];
            const int64_t b = land.baseSize;
            const int64_t y0 = std::max<int64_t>(land.y - b, 0), y1 = std::min<int64_t>(land.y + b, h - 1);
            const int64_t x0 = std::max<int64_t>(land.x - b, 0), x1 = std::min<int64_t>(land.x + b, w - 1);
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x) {
                    const int32_t index = static_cast<int32_t>(x + y * w);
                    if (grower.owner[static_cast<size_t>(index)] < 0) grower.Take(l, index);
                }
        }
        // One pass per land and round lets lands grow side by side instead of the first taking all
        // the room.
        for (bool progress = !lands.empty(); progress;) {
            progress = false;
            for (size_t l = 0; l < lands.size(); ++l)
                if (lands[l].grown < lands[l].tiles && grower.Pass(l, random)) progress = true;
        }
    }

    layout.owner = grower.owner;
    // Both lists follow the order of lands, so an entry of owner indexes them directly.
    for (const Land& land : lands) {
        layout.landIds.push_back(land.landId);
        layout.players.push_back(land.player);
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int16_t o = layout.owner[static_cast<size_t>(x + y * w)];
            paint(grid, x, y, o < 0 ? layout.baseTerrain : lands[static_cast<size_t>(o)].terrain);
        }
    return layout;
}

} // namespace LandGenerator

// On a map of 120 by 120 with margin 10 the radius is 50, and four starts stand at (110, 60), (60,
// 110), (10, 60) and (60, 10).
std::vector<std::pair<int32_t, int32_t>> PlacePlayers(const Physics::Grid& grid, int32_t n, int32_t margin) {
    if (n <= 0) return {};
    const int64_t cx = grid.width / 2, cy = grid.height / 2;
    const int64_t r = std::max<int64_t>(std::min(cx, cy) - margin, MapGenerator::kLeastRing);
    return LandGenerator::Ring(cx, cy, r, r, 0, n);
}

} // namespace Core
