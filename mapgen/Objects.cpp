/*
 * Turns a section's create_object commands into entities on the map. For one command the code
 * reads the settings, rebuilds the clearance table and then places group after group: a pick
 * function draws a tile for the first object, and further members are set round it. Tile marks and
 * lasting zones are shared by all commands of the section, so earlier commands limit where later
 * ones can place; temporary zones end with their command. Everything draws from one random
 * generator, so adding, dropping or reordering a draw changes what is placed after it.
 */
#include "mapgen/Objects.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "mapgen/MapGenerator.h"
#include "mapgen/ObjectArt.h"
#include "mapgen/Painting.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/units/Resources.h"

#include <algorithm>
#include <climits>

namespace Core::MapGenerator {

namespace {

using Physics::Grid;
using TileOffset = std::pair<int32_t, int32_t>;

// One command's settings, as its attributes give them.
struct Settings {
    int32_t unit = 0;
    bool perPlayer = false;
    int32_t groups = 1;
    int32_t perGroup = 1;
    int32_t variance = 0;
    // Reach in tiles along each axis, so members fall in a square: 3 gives 7 x 7 tiles round the
    // first object.
    int32_t spread = 3;
    bool tight = false;
    int64_t minPlayers = 0;
    // 0 or less sets no upper limit.
    int64_t maxPlayers = 0;
    int32_t zoneRadius = 0;
    int32_t tempRadius = 0;
    int32_t clearance = 0;
    int32_t land = -1;
    // At -1 Allowed refuses every tile, so a unit without rules is never placed.
    int32_t restriction = -1;
    // The ground field below counts only while this is true.
    bool grounded = false;
    TerrainType ground{};
};

// Tiles strictly inside some zone, kept as a mark per tile: the test is then one look-up however many
// zones there are.
struct ZoneMarks {
    // Stays empty until the first Add, and Holds then answers false without reading it.
    std::vector<uint8_t> inside;

    void Add(const Grid& grid, const Zone& z) {
        if (inside.empty()) inside.assign(grid.tiles.size(), 0);
        // Width plus height exceeds any distance on the map, so a larger radius marks the same
        // tiles while the loops and squares stay small.
        const int64_t r = std::min<int64_t>(z.radius, int64_t{grid.width} + grid.height);
        for (int64_t v = std::max<int64_t>(z.y - r, 0); v <= std::min<int64_t>(z.y + r, grid.height - 1); ++v)
            for (int64_t u = std::max<int64_t>(z.x - r, 0); u <= std::min<int64_t>(z.x + r, grid.width - 1); ++u)
                if ((u - z.x) * (u - z.x) + (v - z.y) * (v - z.y) < r * r) inside[static_cast<size_t>(u + v * grid.width)] = 1;
    }
    bool Holds(const Grid& grid, int32_t x, int32_t y) const {
        return !inside.empty() && grid.OnMap(x, y) && inside[static_cast<size_t>(x + y * grid.width)] != 0;
    }
};

// Holds references to the caller's grid, registry, generator, starts and lands, so it must not
// outlive them.
class Stage {
public:
    Stage(Grid& grid, ECS::Registry& registry, Random& random, const std::vector<TileOffset>& starts, const LandMap& lands)
        : grid_(grid), registry_(registry), random_(random), starts_(starts), lands_(lands),
          occupied_(grid.tiles.size(), 0) {}

    void Run(const RMSCommand& command) {
        const bool perPlayer = command.Find("set_place_for_every_player") != nullptr;
        if (perPlayer && !command.Find("set_gaia_object_only")) return;
        const ArtTables& config = (*ECS::Data::Of(grid_).art);
        s_ = Settings{};
        s_.unit = command.Value(0, 0);
        s_.perPlayer = perPlayer;
        art_ = config.GetObjectArt(s_.unit);
        // Without a picture the command ends here, before any draw, and leaves the temporary zones
        // of the last command for the next one to clear.
        if (art_.slp < 0 || art_.frame_count < 1) return;
        Read(command);
        tempZones_ = ZoneMarks{};
        // Must follow Read: the clearance table needs the unit's restriction, and the offsets need
        // the spread.
        PrepareClearance();
        if (s_.tight) Offsets();

        // A named land takes precedence over placing per player. Several lands may share one id,
        // and each gets the full number of groups: 3 groups on an id held by two lands make 6.
        if (s_.land >= 0) {
            for (size_t m = 0; m < lands_.landIds.size(); ++m)
                if (lands_.landIds[m] == s_.land)
                    for (int32_t g = 0; g < s_.groups; ++g) PlaceGroup([&](int32_t& x, int32_t& y) { return PickInLand(static_cast<int32_t>(m), x, y); });
        } else if (s_.perPlayer) {
            // Without a maximum the longer map side serves as the reach from the start.
            const int64_t maxd = s_.maxPlayers >= 1 ? s_.maxPlayers : std::max(grid_.width, grid_.height);
            for (const TileOffset& seat : starts_)
                for (int32_t g = 0; g < s_.groups; ++g)
                    PlaceGroup([&](int32_t& x, int32_t& y) { return PickNearSeat(seat, maxd, x, y); });
        } else {
            for (int32_t g = 0; g < s_.groups; ++g) PlaceGroup([&](int32_t& x, int32_t& y) { return PickAnywhere(x, y); });
        }
    }

private:
    Grid& grid_;
    ECS::Registry& registry_;
    Random& random_;
    const std::vector<TileOffset>& starts_;
    const LandMap& lands_;
    // Lasts for the whole section. An object with Health leaves its tile walkable, so this mark is
    // what keeps the next object off that tile.
    std::vector<uint8_t> occupied_;
    // zones_ gathers discs over all commands; tempZones_ is emptied at the start of each command
    // that gets as far as reading its settings.
    ZoneMarks zones_, tempZones_;
    Settings s_;
    ArtTables::ObjectArt art_;
    std::vector<TileOffset> offsets_;
    // Per row, how many tiles from the row's start are ground the unit may not stand on.
    std::vector<int32_t> unfit_;
    // Per |dy| up to the clearance: the widest dx with dx² + dy² within the clearance squared.
    std::vector<int64_t> halfWidth_;

    void Read(const RMSCommand& command) {
        const int64_t area = int64_t{grid_.width} * grid_.height;
        const bool grouped = command.Find("set_tight_grouping") || command.Find("set_loose_grouping") ||
                             command.Find("group_placement_radius") || command.Find("number_of_groups");
        // The meaning depends on grouping: 5 objects without any grouping attribute are five
        // groups of one, while with loose grouping and 2 groups they are two groups of five.
        const int32_t objects = std::max(1, command.Attribute("number_of_objects", 1));
        int64_t groups = grouped ? std::max(1, command.Attribute("number_of_groups", 1)) : objects;
        s_.perGroup = BoundedCount(grouped ? objects : 1, grid_);
        // Scales against a map of 10000 tiles, rounding down but never below 1. On 120 x 120
        // tiles, 3 groups give 43200 / 10000 = 4, and 1 group stays 1.
        if (command.Find("set_scaling_to_map_size")) groups = groups * area > 19999 ? groups * area / 10000 : 1;
        // Multiplies the size-scaled number, so 4 groups with 2 starts become 8; a map without
        // starts counts as one player.
        if (command.Find("set_scaling_to_player_number")) groups *= std::max<int64_t>(1, static_cast<int64_t>(starts_.size()));
        s_.groups = BoundedCount(groups, grid_);
        s_.variance = grouped ? std::max(0, command.Attribute("group_variance", 0)) : 0;
        // A reach wider than the map reaches no further tile.
        s_.spread = static_cast<int32_t>(std::min<int64_t>(std::max(1, command.Attribute("group_placement_radius", 3)),
                                                           int64_t{grid_.width} + grid_.height + 1));
        s_.tight = command.Find("set_tight_grouping") != nullptr;
        s_.minPlayers = command.Attribute("min_distance_to_players", 0);
        s_.maxPlayers = command.Attribute("max_distance_to_players", 0);
        s_.zoneRadius = std::max(0, command.Attribute("min_distance_group_placement", 0));
        s_.tempRadius = std::max(0, command.Attribute("temp_min_distance_group_placement", 0));
        s_.clearance = static_cast<int32_t>(std::min<int64_t>(std::max(0, command.Attribute("max_distance_to_other_zones", 0)),
                                                              int64_t{grid_.width} + grid_.height + 1));
        s_.land = command.Attribute("place_on_specific_land_id", -1);
        const Rules::UnitRules* rules = ECS::Data::Of(grid_).Unit(s_.unit);
        s_.restriction = rules ? rules->terrain_restriction : -1;
        s_.grounded = (*ECS::Data::Of(grid_).art).TerrainForRmsId(command.Attribute("terrain_to_place_on", -1), s_.ground);
    }

    // Whether the unit's restriction lets it onto the tile's terrain.
    bool Allowed(TerrainType t) const {
        if (static_cast<int>(t) >= kTerrainTypeCount) return false;
        // Two look-ups decide: the terrain gives its script number, and that number is the column
        // in the row of the unit's restriction. An entry above 0 admits; a missing number, row or
        // column refuses.
        const int32_t number = (*ECS::Data::Of(grid_).art).GetTerrainArt(t).map_script_number;
        const std::vector<std::vector<int32_t>>& table = (*ECS::Data::Of(grid_).rules).terrain_restrictions;
        if (number < 0 || s_.restriction < 0 || static_cast<size_t>(s_.restriction) >= table.size()) return false;
        const std::vector<int32_t>& row = table[static_cast<size_t>(s_.restriction)];
        return static_cast<size_t>(number) < row.size() && row[static_cast<size_t>(number)] > 0;
    }

    // The test of a single tile, and the only one further group members must pass. A group can
    // therefore spread into a zone or a clearance that its first object had to respect.
    bool Fits(int32_t x, int32_t y) const {
        if (!grid_.OnMap(x, y)) return false;
        const size_t i = static_cast<size_t>(x + y * grid_.width);
        const Physics::Tile& t = grid_.tiles[i];
        return !occupied_[i] && !t.obstructed && Allowed(t.terrain) && (!s_.grounded || t.terrain == s_.ground) &&
               !Cleared(x, y) && !OnRoad(i);
    }

    // A connection's road stays open: a mine or a tree on a one-tile road through a forest cuts it.
    bool OnRoad(size_t i) const { return lands_.roads && i < lands_.roads->size() && (*lands_.roads)[i] != 0; }

    // The ground round a start is cleared of map objects once all are placed: one put there would be lost,
    // and its group would come up short.
    bool Cleared(int32_t x, int32_t y) const {
        // The edge counts as cleared: a tile exactly kStartClearing away from a start is refused.
        return !starts_.empty() && NearestStart2(x, y) <= int64_t{kStartClearing} * kStartClearing;
    }

    // Prepares two tables so that Clear can test a whole disc with one subtraction per row instead
    // of visiting its tiles.
    void PrepareClearance() {
        unfit_.clear();
        halfWidth_.clear();
        if (s_.clearance <= 0) return;
        const int64_t c = s_.clearance;
        // dx never grows as dy rises, so it carries on from the previous row. A clearance of 3
        // gives half widths 3, 2, 2, 0.
        for (int64_t dy = 0, dx = c; dy <= c; ++dy) {
            while (dx * dx + dy * dy > c * c) --dx;
            halfWidth_.push_back(dx);
        }
        const int32_t w = grid_.width;
        // Each row has one entry more than the map is wide, so its first entry can stay 0.
        unfit_.assign(static_cast<size_t>(w + 1) * static_cast<size_t>(grid_.height), 0);
        for (int32_t y = 0; y < grid_.height; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x);
                // Running count along the row: tiles fit, unfit, fit give 0, 0, 1, 1.
                unfit_[at + 1] = unfit_[at] + (Allowed(grid_.tiles[static_cast<size_t>(x + y * w)].terrain) ? 0 : 1);
            }
    }

    // Refuses a tile when terrain forbidden to the unit lies within the clearance. Parts of the
    // disc beyond the map edge are left out, so the edge itself does not refuse.
    bool Clear(int32_t x, int32_t y) const {
        const int64_t c = s_.clearance;
        if (c <= 0) return true;
        const int32_t w = grid_.width;
        for (int64_t dy = -c; dy <= c; ++dy) {
            const int64_t v = y + dy;
            if (v < 0 || v >= grid_.height) continue;
            const int64_t dx = halfWidth_[static_cast<size_t>(dy < 0 ? -dy : dy)];
            const int64_t u0 = std::max<int64_t>(x - dx, 0), u1 = std::min<int64_t>(x + dx, w - 1);
            if (u0 > u1) continue;
            const size_t row = static_cast<size_t>(v) * static_cast<size_t>(w + 1);
            // Entry u1 + 1 minus entry u0 counts the unfit tiles from u0 to u1 inclusive. With the
            // row 0, 0, 1, 1, columns 1 to 2 give 1 - 0 = 1, and the tile is refused.
            if (unfit_[row + static_cast<size_t>(u1) + 1] - unfit_[row + static_cast<size_t>(u0)] > 0) return false;
        }
        return true;
    }

    // Asked for a group's first object, not for its further members.
    bool Kept(int32_t x, int32_t y) const { return !zones_.Holds(grid_, x, y) && !tempZones_.Holds(grid_, x, y); }

    // Squared distance to the closest start, which callers compare with squared limits. Without
    // starts it is INT64_MAX, hence the callers' checks for an empty list.
    int64_t NearestStart2(int32_t x, int32_t y) const {
        int64_t best = INT64_MAX;
        for (const auto& [sx, sy] : starts_) {
            const int64_t dx = int64_t{x} - sx, dy = int64_t{y} - sy;
            best = std::min(best, dx * dx + dy * dy);
        }
        return best;
    }

    // Always two draws, x before y, even if the tile is then refused.
    void DrawTile(int32_t& x, int32_t& y) {
        x = static_cast<int32_t>(random_.NextInt(static_cast<uint32_t>(grid_.width)));
        y = static_cast<int32_t>(random_.NextInt(static_cast<uint32_t>(grid_.height)));
    }

    // Draws over the whole map and refuses tiles of other lands, so a small land uses up many
    // attempts: one covering a hundredth of the map is hit about twice in 200. The maximum player
    // distance plays no part here.
    bool PickInLand(int32_t m, int32_t& x, int32_t& y) {
        DrawTile(x, y);
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(grid_.width);
        const int32_t owner = grid_.OnMap(x, y) && i < lands_.owner.size() ? lands_.owner[i] : -1;
        if (owner != m) return false;
        if (!starts_.empty() && NearestStart2(x, y) < s_.minPlayers * s_.minPlayers) return false;
        return Fits(x, y) && Kept(x, y) && Clear(x, y);
    }

    // Draws an offset in a square round the seat and keeps those in the ring between minimum and
    // maximum. With a maximum of 10 the offsets run from -10 to 10, and (10, 10) is refused since
    // 200 exceeds 100. Distance to other players' starts is not compared with the minimum.
    bool PickNearSeat(const TileOffset& seat, int64_t maxd, int32_t& x, int32_t& y) {
        const uint32_t span = static_cast<uint32_t>(std::min<int64_t>(2 * maxd + 1, UINT32_MAX));
        const int64_t dx = int64_t{random_.NextInt(span)} - maxd;
        const int64_t dy = int64_t{random_.NextInt(span)} - maxd;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 < s_.minPlayers * s_.minPlayers || d2 > maxd * maxd) return false;
        const int64_t cx = seat.first + dx, cy = seat.second + dy;
        // Checked before the casts, which would otherwise change a value outside 32 bits; whether
        // the tile is on the map is left to Fits.
        if (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) return false;
        x = static_cast<int32_t>(cx);
        y = static_cast<int32_t>(cy);
        return Fits(x, y) && Kept(x, y) && Clear(x, y);
    }

    bool PickAnywhere(int32_t& x, int32_t& y) {
        DrawTile(x, y);
        if (!starts_.empty()) {
            const int64_t d2 = NearestStart2(x, y);
            if (d2 < s_.minPlayers * s_.minPlayers) return false;
            if (s_.maxPlayers > 0 && d2 > s_.maxPlayers * s_.maxPlayers) return false;
        } else if (s_.maxPlayers > 0) {
            // With no starts a maximum distance cannot be met, so every attempt fails and the
            // command places nothing.
            return false;
        }
        return Fits(x, y) && Kept(x, y) && Clear(x, y);
    }

    void Offsets() {
        offsets_.clear();
        const int32_t r = s_.spread;
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) offsets_.emplace_back(dx, dy);
        // The stable sort keeps equal distances in row order, so the result does not depend on the
        // library's sort. For a reach of 1 the order begins (0,0), (0,-1), (-1,0), (1,0), (0,1),
        // and the corners follow.
        std::stable_sort(offsets_.begin(), offsets_.end(), [](const TileOffset& a, const TileOffset& b) {
            return int64_t{a.first} * a.first + int64_t{a.second} * a.second <
                   int64_t{b.first} * b.first + int64_t{b.second} * b.second;
        });
    }

    // Places one group, or nothing when all attempts to pick a first tile fail. A group may end up
    // smaller than its count, but never empty once a tile is found.
    template <class Pick>
    void PlaceGroup(Pick pick) {
        int32_t x0 = 0, y0 = 0;
        bool found = false;
        for (int a = 0; a < kPickAttempts && !found; ++a) found = pick(x0, y0);
        if (!found) return;
        int64_t count = s_.perGroup;
        // The upper end is left out: 5 objects with a variance of 2 draw 0 to 3, less 2, giving 3
        // to 6. The count never falls below 1.
        if (s_.variance > 0)
            count = std::max<int64_t>(1, count + int64_t{random_.NextInt(static_cast<uint32_t>(std::min<int64_t>(2 * int64_t{s_.variance}, UINT32_MAX)))} - s_.variance);
        Place(x0, y0);
        int64_t placed = 1;
        // Entry 0 is the first object's own tile. The cursor carries over from member to member,
        // so a refused tile is not tried again.
        size_t cursor = 1;
        while (placed < count) {
            bool taken = false;
            if (s_.tight) {
                for (int t = 0; t < kMemberTries && cursor < offsets_.size() && !taken; ++t, ++cursor) {
                    const int32_t x = x0 + offsets_[cursor].first, y = y0 + offsets_[cursor].second;
                    if (Fits(x, y)) {
                        Place(x, y);
                        taken = true;
                    }
                }
            } else {
                const uint32_t span = static_cast<uint32_t>(2 * s_.spread + 1);
                for (int t = 0; t < kMemberTries && !taken; ++t) {
                    const int32_t x = x0 - s_.spread + static_cast<int32_t>(random_.NextInt(span));
                    const int32_t y = y0 - s_.spread + static_cast<int32_t>(random_.NextInt(span));
                    if (Fits(x, y)) {
                        Place(x, y);
                        taken = true;
                    }
                }
            }
            // One member without a tile ends the group, as the remaining ones would search the
            // same surroundings.
            if (!taken) break;
            ++placed;
        }
        // Both discs are centred on the first object, however far the members spread.
        if (s_.zoneRadius > 0) zones_.Add(grid_, Zone{x0, y0, s_.zoneRadius});
        if (s_.tempRadius > 0) tempZones_.Add(grid_, Zone{x0, y0, s_.tempRadius});
    }

    // Expects a tile that passed Fits, since the index is not checked here.
    void Place(int32_t x, int32_t y) {
        occupied_[static_cast<size_t>(x + y * grid_.width)] = 1;
        const ECS::Entity e = registry_.Create();
        const ECS::Components::Vector2D at{Fixed32::FromInt(x), Fixed32::FromInt(y)};
        registry_.Emplace<ECS::Components::Transform>(e, ECS::Components::Transform{at, at});
        PlaceObjectArt(registry_, e, art_, random_);
        // Has to come after PlaceObjectArt, which decides whether the entity gets Health.
        if (!registry_.Has<ECS::Components::Health>(e)) grid_.SetWalkable(x, y, false);
        const ArtTables& config = (*ECS::Data::Of(grid_).art);
        if (auto g = config.gaia_resources.find(s_.unit); g != config.gaia_resources.end() && g->second.resource >= 0)
            registry_.EmplaceOrReplace<ECS::Components::Resource>(
                e, ECS::Components::Resource{.kind = static_cast<uint8_t>(g->second.resource), .amount = g->second.amount});
    }
};

} // namespace

void PlaceObjects(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section, Random& random,
                  const std::vector<std::pair<int32_t, int32_t>>& starts, const LandMap& lands) {
    // One Stage serves every command, which is what carries the occupied tiles and lasting zones
    // forward.
    Stage stage(grid, registry, random, starts, lands);
    for (const RMSCommand& command : section.commands)
        if (command.name == "create_object") stage.Run(command);
}

} // namespace Core::MapGenerator
