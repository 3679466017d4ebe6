/*
 * Carries out the map editor's edits on two things at once: the scenario file's arrays and unit
 * lists, and the live world that shows them. state.entities ties a live entity to its player and
 * object id, so edits must keep file, world and that map in step. The file is turned against the
 * world: world tile (x, y) is file tile (width - 1 - y, x). A cliff stroke runs through CliffDown,
 * CliffDrag and CliffUp, with lookup tables that live just for that stroke. Copying goes from
 * CopyArea through optional TurnCopy calls to LayCopy, in file coordinates throughout.
 */
#include "editor/Tools.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "mapgen/Cliffs.h"
#include "platform/GraphicCache.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/combat/Garrisons.h"
#include "sim/Components.h"
#include "sim/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/map/Grid.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <optional>

namespace Editor {

namespace {

using Core::Fixed32;

// List kind 1 leaves these out. Of those with rules type 70, 285 and 688 come back through
// kOtherUnits in the default kind; the others appear in no kind unless their rules mark them as
// heroes.
constexpr std::array<int32_t, 12> kNotUnits = {285, 287, 288, 289, 290, 292, 294, 295, 296, 297, 298, 688};
constexpr std::array<int32_t, 2> kOtherUnits = {285, 688};
// This table and the two below divide up rules type 80. FillUnitList's kind 2 takes what none of
// them claims, so adding an id to one of them removes it from the plain building list.
constexpr std::array<int32_t, 9> kOtherBuildings = {445, 655, 696, 690, 684, 685, 624, 626, 625};
constexpr std::array<int32_t, 4> kHeroBuildings = {682, 730, 683, 729};
constexpr std::array<int32_t, 2> kUnitBuildings = {42, 331};
constexpr int32_t kTreeClass = 15;
// Sides of a cliff cell are numbered 0 for +x, 1 for +y, 2 for -x and 3 for -y. The neighbour's
// side facing back is (side + 2) % 4, so side 1 meets side 3.
constexpr int32_t kStepX[4] = {1, 0, -1, 0};
constexpr int32_t kStepY[4] = {0, 1, 0, -1};
constexpr double kEighth = 0.7853982;
// Raw values carry 32 fraction bits, so 0x80000000 is 0.5, the way from a file tile's corner to
// its centre.
constexpr Fixed32 kHalfTools = Fixed32::FromRaw(0x80000000);

using Pattern = std::array<int8_t, 4>;

template <size_t N>
bool InTools(const std::array<int32_t, N>& table, int32_t v) {
    return std::find(table.begin(), table.end(), v) != table.end();
}

int64_t Width(const State& state) { return state.file.width; }
int64_t Height(const State& state) { return state.file.height; }

bool FileHolds(const State& state) {
    // Both arrays must cover width times height, and a map without tiles fails too. After this
    // check, InFile alone is enough before indexing either array.
    const size_t tiles = size_t(state.file.width) * state.file.height;
    return tiles > 0 && state.file.terrain.size() >= tiles && state.file.elevation.size() >= tiles;
}

bool InFile(const State& state, int64_t fx, int64_t fy) {
    return fx >= 0 && fy >= 0 && fx < Width(state) && fy < Height(state);
}

// Tiles are stored row by row: in a file 100 wide, (3, 2) is entry 203. Nothing is checked here,
// so the coordinates must have passed InFile.
size_t FileIndex(const State& state, int64_t fx, int64_t fy) { return size_t(fx + fy * Width(state)); }

// The frame is the variant (and the rotation holds the same number) for one-frame object art.
bool VariantArt(int32_t type, int32_t& angles) {
    const Core::ArtTables::ObjectArt art = Core::ConfigManager::Get().GetObjectArt(type);
    // At least 1, because callers take a remainder by this number.
    angles = art.angle_count > 0 ? art.angle_count : 1;
    return art.slp >= 0 && art.frame_count == 1;
}

std::vector<Scenario::Unit>& Units(State& state, int32_t player) { return state.file.players[size_t(player)].units; }

// The pointer leads into the player's vector, so adding or erasing units there can leave it
// dangling. Players run from 0 to 8; other numbers give null.
Scenario::Unit* Find(State& state, int32_t player, int32_t id) {
    if (player < 0 || player > 8) return nullptr;
    for (Scenario::Unit& u : Units(state, player))
        if (u.id == id) return &u;
    return nullptr;
}

bool Erase(State& state, int32_t player, int32_t id) {
    if (player < 0 || player > 8) return false;
    std::vector<Scenario::Unit>& units = Units(state, player);
    const auto it = std::find_if(units.begin(), units.end(), [&](const Scenario::Unit& u) { return u.id == id; });
    if (it == units.end()) return false;
    units.erase(it);
    return true;
}

// The next object id, or -1 with a notice when the format's ids are spent (never wrapping onto old ones).
int32_t TakeId(State& state) {
    // Units hold signed ids, so 2147483647 is the last one handed out; the counter then stands one
    // higher and later calls end here.
    if (state.file.next_unit_id > uint32_t(std::numeric_limits<int32_t>::max())) {
        Notice(state, "No object ids are left in this scenario.");
        std::fprintf(stderr, "[Editor] The scenario's object ids are spent.\n");
        return -1;
    }
    return int32_t(state.file.next_unit_id++);
}

// Asks without spending an id or raising the notice, for callers that must know before they change
// something.
bool HasId(State& state) { return state.file.next_unit_id <= uint32_t(std::numeric_limits<int32_t>::max()); }

void ClearBits(Scenario::Unit& u) { u.x_bits = u.y_bits = u.z_bits = u.rotation_bits = 0; }

// The cast drops what lies below the last fraction bit, toward zero; 1.5 becomes raw 6442450944.
Fixed32 Cut(double v) { return Fixed32::FromRaw(static_cast<int64_t>(v * 4294967296.0)); }

// Rounds to the nearest eighth of a turn without wrapping: 2.4 radians is 3.06 eighths and gives
// 3. FacingRotation does the wrapping.
int32_t Facing(Fixed32 rotation) { return static_cast<int32_t>(std::lround(rotation.ToDouble() / kEighth)); }

// The remainder keeps the sign of k, hence the second step: -2 stays -2, becomes 6 after adding 8,
// and yields about 4.71 radians.
Fixed32 FacingRotation(int32_t k) { return Cut(double(((k % 8) + 8) % 8) * kEighth); }

const Core::Rules::UnitRules* RulesOfTools(const State& state, ECS::Entity e, const ECS::Components::Identity** id_out) {
    const ECS::Registry& r = state.world->registry;
    // A stale entity, or one without Identity or Transform, gives null. A non-null result
    // therefore means that RoundedTile may read the entity's Transform.
    if (!r.Valid(e)) return nullptr;
    const ECS::Components::Identity* id = r.TryGet<ECS::Components::Identity>(e);
    if (!id || !r.TryGet<ECS::Components::Transform>(e)) return nullptr;
    if (id_out) *id_out = id;
    return Core::Rules::Unit(id->unit);
}

void RoundedTile(const State& state, ECS::Entity e, int32_t& x, int32_t& y) {
    const ECS::Components::Transform& t = state.world->registry.Get<ECS::Components::Transform>(e);
    // World tiles are centred on whole numbers, hence the added half: 3.4 belongs to tile 3 and
    // 3.6 to tile 4. PaintAt rounds the pointer the same way, so brush and objects agree on tiles.
    x = static_cast<int32_t>(std::floor(t.position.x.ToDouble() + 0.5));
    y = static_cast<int32_t>(std::floor(t.position.y.ToDouble() + 0.5));
}

// ---- Cliffs ----------------------------------------------------------------------------------------

bool CellOnMap(const State& state, int32_t cx, int32_t cy) {
    // A cell is 3 by 3 file tiles and counts as on the map when its middle tile does. At width
    // 120, cell 39 has middle tile 118 and passes; cell 40 has 121 and fails.
    return cx >= 0 && cy >= 0 && 3 * int64_t(cx) + 1 < Width(state) && 3 * int64_t(cy) + 1 < Height(state);
}

// cy fills the upper half and cx the lower. The unsigned cast keeps a negative cx from overwriting
// the upper half with ones.
int64_t CellKey(int64_t cx, int64_t cy) { return (cy << 32) | uint32_t(cx); }

// The cell a cliff piece at (px, py) counts in: 3cx < floor(px) <= 3cx + 2 (likewise for y); false when none.
bool CellOf(const Scenario::Unit& u, int64_t& cx, int64_t& cy) {
    if (u.type < 264 || u.type > 273) return false;
    const int64_t px = static_cast<int64_t>(std::floor(u.x.ToDouble())), py = static_cast<int64_t>(std::floor(u.y.ToDouble()));
    // A floored position divisible by three lies on the cell's first row or column and counts in
    // no cell. A piece at 7.5 floors to 7, and (7 - 1) / 3 puts it in cell 2.
    if (px <= 0 || py <= 0 || px % 3 == 0 || py % 3 == 0) return false;
    cx = (px - 1) / 3;
    cy = (py - 1) / 3;
    return true;
}

// Builds the two lookups of a cliff stroke: cell to pieces, and object id to entity. While
// cliff_indexed is set, LayPiece and Uproot must update both along with the file, or later steps
// of the stroke would see old pieces.
void IndexCliffs(State& state) {
    state.cliff_index.clear();
    for (const Scenario::Unit& u : state.file.players[0].units) {
        int64_t cx = 0, cy = 0;
        if (CellOf(u, cx, cy)) state.cliff_index[CellKey(cx, cy)].push_back({u.id, u.type, u.frame});
    }
    state.cliff_entities.clear();
    for (const auto& [e, ref] : state.entities)
        if (ref.player == 0) state.cliff_entities.emplace(ref.object, e);
    state.cliff_indexed = 1;
}

// The first piece of nature's list in the cell (id, type, frame), if any.
std::optional<std::array<int32_t, 3>> PieceIn(const State& state, int32_t cx, int32_t cy) {
    if (!CellOnMap(state, cx, cy)) return std::nullopt;
    // During a stroke the index answers; otherwise nature's list is scanned. Both give the same
    // piece, since the index is filled in list order and new pieces go to the end of both.
    if (state.cliff_indexed) {
        const auto found = state.cliff_index.find(CellKey(cx, cy));
        if (found == state.cliff_index.end() || found->second.empty()) return std::nullopt;
        return found->second.front();
    }
    for (const Scenario::Unit& u : state.file.players[0].units) {
        int64_t x = 0, y = 0;
        if (CellOf(u, x, y) && x == cx && y == cy) return std::array<int32_t, 3>{u.id, u.type, u.frame};
    }
    return std::nullopt;
}

int32_t CliffIn(const State& state, int32_t cx, int32_t cy) {
    const std::optional<std::array<int32_t, 3>> piece = PieceIn(state, cx, cy);
    return piece ? (*piece)[0] : -1;
}

Pattern PatternOf(int32_t type, int32_t frame) {
    // A row can carry a second drawing for the same links, so both pairs of type and frame are
    // compared. Art that the table does not know reads as having no links.
    for (const Core::Cliffs::Piece& p : Core::Cliffs::kPieces)
        if ((p.unit == type && p.frame == frame) || (p.secondUnit >= 0 && p.secondUnit == type && p.secondFrame == frame))
            return p.key;
    return {};
}

// The link pattern of the cell's piece; zeros without one.
Pattern LinksAt(const State& state, int32_t cx, int32_t cy) {
    const std::optional<std::array<int32_t, 3>> piece = PieceIn(state, cx, cy);
    return piece ? PatternOf((*piece)[1], (*piece)[2]) : Pattern{};
}

bool IsPiece(const Pattern& p) { return Core::Cliffs::PieceOf(p) >= 0; }

// Takes one of player 0's objects out of the index, the file and the live world. The index entry
// has to go first: its cell is worked out from the unit's position, which is lost once Erase has
// run.
void Uproot(State& state, int32_t id) {
    if (state.cliff_indexed)
        for (const Scenario::Unit& u : Units(state, 0)) {
            if (u.id != id) continue;
            int64_t cx = 0, cy = 0;
            if (CellOf(u, cx, cy)) {
                const auto found = state.cliff_index.find(CellKey(cx, cy));
                if (found != state.cliff_index.end())
                    std::erase_if(found->second, [&](const std::array<int32_t, 3>& e) { return e[0] == id; });
            }
            break;
        }
    if (!Erase(state, 0, id)) return;
    if (state.cliff_indexed) {
        const auto found = state.cliff_entities.find(id);
        if (found != state.cliff_entities.end()) {
            RemoveFromWorld(state, found->second);
            state.cliff_entities.erase(found);
        }
    } else {
        // Without the index the entity has to be searched for. Leaving the loop right after the
        // removal means the iterator is not used again once the map may have changed.
        for (auto it = state.entities.begin(); it != state.entities.end(); ++it)
            if (it->second == Ref{0, id}) {
                RemoveFromWorld(state, it->first);
                break;
            }
    }
    state.cliffs_changed = 1;
    state.modified = 1;
}

// Lays the piece whose links match the pattern. A pattern without a table row lays nothing, so a
// cell whose old piece was just uprooted then stays empty.
void LayPiece(State& state, int32_t cx, int32_t cy, const Pattern& pattern) {
    const int32_t row = Core::Cliffs::PieceOf(pattern);
    if (row < 0) return;
    const Core::Cliffs::Piece& piece = Core::Cliffs::kPieces[size_t(row)];
    int32_t type = piece.unit, frame = piece.frame;
    if (piece.secondUnit >= 0) {
        // An xorshift step picks one of the two drawings. r lies in 0 to 32767, and 16384 or more
        // takes the second, which is half of the range. The state is stored back so that the next
        // piece draws a new number; a state of zero would stay zero and keep choosing the first
        // drawing.
        uint64_t s = state.cliff_random;
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        state.cliff_random = s;
        const uint64_t r = (s * 23837u) & 0x7FFF;
        if (2 * r > 32767) {
            type = piece.secondUnit;
            frame = piece.secondFrame;
        }
    }
    const int32_t id = TakeId(state);
    if (id < 0) return;
    Scenario::Unit u;
    // Offsets count half tiles, as a shift by 31 makes one unit 0.5. In cell 2 an offset of 3
    // gives 6 + 1.5 = 7.5, which CellOf maps back to cell 2; that works for offsets 2 to 5.
    u.x = Fixed32::FromInt(3 * cx) + Fixed32::FromRaw(int64_t(piece.rowOffset) << 31);
    u.y = Fixed32::FromInt(3 * cy) + Fixed32::FromRaw(int64_t(piece.columnOffset) << 31);
    u.id = id;
    u.type = type;
    u.state = 2;
    u.rotation = Fixed32::FromInt(frame);
    u.frame = frame;
    u.garrison = -1;
    Units(state, 0).push_back(u);
    const ECS::Entity e = PlaceInWorld(state, u, 0);
    // The stroke's next steps look pieces up here, so a new piece is entered at once. The entity
    // is noted only if the world made one.
    if (state.cliff_indexed) {
        state.cliff_index[CellKey(cx, cy)].push_back({u.id, u.type, u.frame});
        if (e != ECS::kNull) state.cliff_entities[u.id] = e;
    }
    state.cliffs_changed = 1;
    state.modified = 1;
}

// Cuts the link that the neighbour on this side has towards the cell, by uprooting the neighbour's
// piece and laying one for its remaining links. A neighbour left with no links disappears. The
// cell's own pattern is untouched, so the caller must clear its side itself.
void Unlink(State& state, int32_t cx, int32_t cy, int32_t side) {
    const int32_t nx = cx + kStepX[side], ny = cy + kStepY[side];
    const int32_t id = CliffIn(state, nx, ny);
    if (id < 0) return;
    Pattern p = LinksAt(state, nx, ny);
    Uproot(state, id);
    p[size_t((side + 2) % 4)] = 0;
    if (p != Pattern{}) LayPiece(state, nx, ny, p);
}

// Gives a cell a link on one side and returns the sign used, 1 or -1. A v of 0 leaves the choice
// of sign to this function. entry is the side by which the stroke came into the cell, or -1 if old
// links are to be kept where a piece allows. The old piece is uprooted and a new one laid at the
// end, so the cell's object id changes.
int32_t Link(State& state, int32_t cx, int32_t cy, int32_t side, int32_t v, int32_t entry) {
    const int32_t here = CliffIn(state, cx, cy);
    Pattern p = LinksAt(state, cx, cy);
    const size_t s = size_t(side);
    // An existing link that fits the request is kept, and nothing is uprooted.
    if (p[s] != 0 && (v == 0 || v == p[s])) return p[s];
    if (here >= 0) Uproot(state, here);
    int32_t c1 = -1, c2 = -1;
    int8_t v1 = 0, v2 = 0;
    // The stroke passes through: only the link on the entry side survives, and the neighbours on
    // the other three sides lose theirs, so the cell ends up joining entry to side.
    if (entry >= 0 && entry != side) {
        for (int32_t o = 0; o < 4; ++o)
            if (o != entry) {
                Unlink(state, cx, cy, o);
                p[size_t(o)] = 0;
            }
    } else {
        int32_t count = 0;
        for (int32_t o = 0; o < 4; ++o)
            if (o != side && p[size_t(o)] != 0) ++count;
        // Two other links may not both fit beside the new one. They are set aside as c1 and c2,
        // with their signs, and tried again below; one link or three stay in p as they are.
        if (count == 2) {
            for (int32_t o = 0; o < 4; ++o) {
                if (o == side || p[size_t(o)] == 0) continue;
                if (c1 < 0) c1 = o, v1 = p[size_t(o)];
                else c2 = o, v2 = p[size_t(o)];
            }
            p[size_t(c1)] = p[size_t(c2)] = 0;
        }
    }
    // Fallback for when no piece has the wanted links: it gives up the links still in p,
    // neighbours included, so that the new side stands alone.
    const auto unlink_others = [&] {
        for (int32_t o = 0; o < 4; ++o)
            if (o != side && p[size_t(o)] != 0) {
                Unlink(state, cx, cy, o);
                p[size_t(o)] = 0;
            }
    };
    if (v != 0) {
        p[s] = static_cast<int8_t>(v);
        // The sign is fixed, so the old links are put back one after the other. One that yields no
        // piece is taken out again and cut at the neighbour; both stay if a piece has all three
        // links.
        for (const auto& [c, cv] : {std::pair{c1, v1}, std::pair{c2, v2}}) {
            if (c < 0) continue;
            p[size_t(c)] = cv;
            if (!IsPiece(p)) {
                p[size_t(c)] = 0;
                Unlink(state, cx, cy, c);
            }
        }
        if (!IsPiece(p)) unlink_others();
    } else {
        bool done = false;
        // With the sign open, 1 is tried before -1. For each sign the order is: with c1, with c2,
        // then without either. Neighbours are cut only after a match is found, so a failed try
        // changes nothing on the map.
        for (const int8_t c : {int8_t(1), int8_t(-1)}) {
            p[s] = c;
            if (c1 >= 0) {
                Pattern q = p;
                q[size_t(c1)] = v1;
                if (IsPiece(q)) {
                    p = q;
                    if (c2 >= 0) Unlink(state, cx, cy, c2);
                    done = true;
                    break;
                }
            }
            if (c2 >= 0) {
                Pattern q = p;
                q[size_t(c2)] = v2;
                if (IsPiece(q)) {
                    p = q;
                    if (c1 >= 0) Unlink(state, cx, cy, c1);
                    done = true;
                    break;
                }
            }
            if (IsPiece(p)) {
                if (c1 >= 0) Unlink(state, cx, cy, c1);
                if (c2 >= 0) Unlink(state, cx, cy, c2);
                done = true;
                break;
            }
        }
        // No combination matched, so the other links are cut, including those set aside, and the
        // new side gets -1.
        if (!done) {
            unlink_others();
            if (c1 >= 0) Unlink(state, cx, cy, c1);
            if (c2 >= 0) Unlink(state, cx, cy, c2);
            p[s] = -1;
        }
    }
    // CliffDrag hands the returned sign to the cell on the other side, so that both halves of the
    // link carry the same value.
    LayPiece(state, cx, cy, p);
    return p[s];
}

// cliff_cells: entry side, current cell x and y, pointer cell x and y.
int32_t& Entry(State& s) { return s.cliff_cells[0]; }
// A negative value means that the stroke has no current cell yet.
int32_t& CurX(State& s) { return s.cliff_cells[1]; }
int32_t& CurY(State& s) { return s.cliff_cells[2]; }
int32_t& PtrX(State& s) { return s.cliff_cells[3]; }
int32_t& PtrY(State& s) { return s.cliff_cells[4]; }

// Trees of player 0 per world tile, from the entity map, for a brush's regrowth.
using TreeIndex = std::map<int64_t, std::vector<ECS::Entity>>;

int64_t TileKey(int32_t x, int32_t y) { return (int64_t(y) << 32) | uint32_t(x); }

// Gathers the trees of an inclusive tile rectangle in one pass over the entities. A brush covers
// up to 81 tiles, and a search per tile would go through the whole map of entities that often.
TreeIndex TreesIn(const State& state, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    TreeIndex index;
    for (const auto& [e, ref] : state.entities) {
        if (ref.player != 0) continue;
        const Core::Rules::UnitRules* rules = RulesOfTools(state, e, nullptr);
        if (!rules || rules->unit_class != kTreeClass) continue;
        int32_t x = 0, y = 0;
        RoundedTile(state, e, x, y);
        if (x < x0 || x > x1 || y < y0 || y > y1) continue;
        index[TileKey(x, y)].push_back(e);
    }
    return index;
}

// Clears the given trees from file and world, then plants one tree if kGrows lists the terrain.
// trees may be null when the tile has none.
void RegrowWith(State& state, int32_t x, int32_t y, int32_t terrain, const std::vector<ECS::Entity>* trees) {
    if (trees) {
        for (const ECS::Entity e : *trees) {
            const auto found = state.entities.find(e);
            if (found == state.entities.end()) continue;
            Erase(state, 0, found->second.object);
            RemoveFromWorld(state, e);
        }
    }
    const auto grows = std::find_if(kGrows.begin(), kGrows.end(), [&](const auto& g) { return g[0] == terrain; });
    // Out of ids, the tile just stays bare. Asking HasId here keeps a wide brush from raising the
    // notice once per tile.
    if (grows == kGrows.end() || !HasId(state)) return;
    const int64_t w = Width(state);
    const int32_t fx = static_cast<int32_t>(w - 1 - y);
    int32_t angles = 1;
    VariantArt((*grows)[1], angles);
    // The variant depends only on the tile, so repainting grows the same tree again. For fx 10 and
    // x 20 the sum is 79190 + 2094580 = 2173770, which with 4 angles leaves 2. Unsigned arithmetic
    // lets large sums wrap without harm.
    const uint32_t v = (uint32_t(fx) * 7919u + uint32_t(x) * 104729u) % uint32_t(angles);
    Scenario::Unit u;
    u.x = Fixed32::FromInt(fx) + kHalfTools;
    u.y = Fixed32::FromInt(x) + kHalfTools;
    u.id = TakeId(state);
    u.type = (*grows)[1];
    u.state = 2;
    u.frame = int32_t(v);
    u.rotation = Fixed32::FromInt(int32_t(v));
    u.garrison = -1;
    Units(state, 0).push_back(u);
    PlaceInWorld(state, u, 0);
}

} // namespace

// ---- Objects -----------------------------------------------------------------------------------------

int32_t FillUnitList(State& state) {
    state.list_types.clear();
    state.list_texts.clear();
    // The texts begin with this extra row, so row n stands for list_types[n - 1] and row 0 for no
    // object. DrawPlacing and Place rely on that shift.
    state.list_texts.push_back(Core::Strings::Get(10101));
    const Core::Rules::Tables& tables = Core::Rules::Get();
    for (size_t i = 0; i < tables.units.size(); ++i) {
        const Core::Rules::UnitRules& u = tables.units[i];
        if (!u.present || u.hide_in_editor) continue;
        const int32_t type = static_cast<int32_t>(i);
        bool take = false;
        switch (state.list_kind) {
        case 1: take = (u.type == 70 && !u.hero && !InTools(kNotUnits, type)) || (u.type == 80 && InTools(kUnitBuildings, type)); break;
        case 2:
            take = u.type == 80 && !InTools(kUnitBuildings, type) && !InTools(kHeroBuildings, type) && !InTools(kOtherBuildings, type);
            break;
        case 3: take = (u.type == 70 && u.hero) || (u.type == 80 && InTools(kHeroBuildings, type)); break;
        default:
            // The default kind also takes present objects whose rules type is neither 70 nor 80,
            // so those are listed here and in no other kind.
            take = u.type == 70 ? InTools(kOtherUnits, type) : u.type == 80 ? InTools(kOtherBuildings, type) : true;
            break;
        }
        if (!take) continue;
        state.list_types.push_back(type);
        if (i < tables.unit_texts.size())
            state.list_texts.push_back(tables.unit_texts[i].label.empty() ? tables.unit_texts[i].name : tables.unit_texts[i].label);
        else
            state.list_texts.emplace_back();
    }
    // A shorter list can leave the old choice past its end; row 0 then means that nothing is ready
    // to place.
    if (state.list_choice >= static_cast<int32_t>(state.list_texts.size())) state.list_choice = 0;
    return static_cast<int32_t>(state.list_texts.size());
}

void SnapFile(const State& state, float x, float y, int32_t footprint, Fixed32& fx, Fixed32& fy) {
    const double w = double(Width(state));
    // Odd footprints, and objects without one, sit on a tile centre; even ones sit on a tile
    // corner. At width 100, world (10.2, 20.3) gives file (79.5, 10.5) in the first case and (79,
    // 11) in the second.
    if (footprint <= 0 || footprint % 2 != 0) {
        fx = Fixed32::FromInt(static_cast<int64_t>(std::floor(w - y - 0.5))) + kHalfTools;
        fy = Fixed32::FromInt(static_cast<int64_t>(std::floor(double(x) + 0.5))) + kHalfTools;
    } else {
        fx = Fixed32::FromInt(static_cast<int64_t>(std::floor(w - y)));
        fy = Fixed32::FromInt(static_cast<int64_t>(std::floor(double(x) + 1)));
    }
}

// Goes through the file position and back, so the preview is drawn where Place would put the
// object.
void SnapAt(const State& state, float x, float y, int32_t footprint, float& sx, float& sy) {
    Fixed32 fx, fy, wx, wy;
    SnapFile(state, x, y, footprint, fx, fy);
    ToWorldPosition(Width(state), fx, fy, wx, wy);
    sx = static_cast<float>(wx.ToDouble());
    sy = static_cast<float>(wy.ToDouble());
}

// Adds the chosen object for the chosen player, either inside a holder under the pointer or on the
// ground. Refusals return quietly, except that a lack of ids raises the notice.
void Place(State& state, float x, float y) {
    if (!state.world || state.list_choice < 1 || int32_t(state.list_types.size()) < state.list_choice) return;
    if (state.units_player < 0 || state.units_player > 8) return;
    const int32_t type = state.list_types[size_t(state.list_choice - 1)];
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(type);
    if (!rules) return;
    ECS::Simulation& world = *state.world;
    const int32_t player = state.units_player;
    const int32_t footprint = FootprintOf(type);

    // An object without a footprint first tries the thing under the pointer. A holder must belong
    // to the same player and have garrison room in its rules; otherwise the object is treated as
    // meant for the ground.
    if (footprint == 0) {
        const ECS::Entity holder_entity = ThingAt(state, x, y);
        const auto found = state.entities.find(holder_entity);
        if (found != state.entities.end() && found->second.player == player) {
            const Scenario::Unit* holder = Find(state, player, found->second.object);
            const Core::Rules::UnitRules* holder_rules = holder ? Core::Rules::Unit(holder->type) : nullptr;
            if (holder_rules && holder_rules->garrison > 0) {
                if (!HasId(state)) {
                    // Called for its notice alone; with no ids left it hands out none.
                    TakeId(state);
                    return;
                }
                Scenario::Unit u;
                u.x = holder->x;
                u.y = holder->y;
                // The id is only borrowed here. It is spent by TakeId further down, once the
                // holder has accepted the unit, so a refusal uses up no id.
                u.id = int32_t(state.file.next_unit_id);
                u.type = type;
                u.state = 2;
                u.garrison = holder->id;
                const ECS::Entity e = PlaceInWorld(state, u, player);
                if (e == ECS::kNull) return;
                // Accepts needs a live entity, so the unit is placed first and taken out again if
                // refused. It is then not put on the ground either.
                if (!ECS::Garrisons::Accepts(world.registry, holder_entity, e)) {
                    RemoveFromWorld(state, e);
                    return;
                }
                ECS::Garrisons::PutInside(world.registry, e, holder_entity);
                TakeId(state);
                // Growing this vector can move the holder's record, so holder must not be used
                // from here on.
                Units(state, player).push_back(u);
                state.modified = 1;
                return;
            }
        }
    }

    Fixed32 fx, fy;
    SnapFile(state, x, y, footprint, fx, fy);
    // Turns the snapped file position back into a world tile: at width 100, file (79.5, 10.5) is
    // tile (10, 20). An even footprint's corner (79, 11) gives (11, 21).
    const int32_t ax = static_cast<int32_t>(std::floor(fy.ToDouble()));
    const int32_t ay = static_cast<int32_t>(std::floor(double(Width(state)) - fx.ToDouble()));
    const Physics::Grid& grid = world.grid;
    if (!grid.OnMap(ax, ay)) return;
    if (rules->type == 80 && footprint >= 1) {
        if (!ECS::Buildings::CanPlace(grid, type, ax, ay)) return;
    } else if (rules->type == 70 || (rules->type == 80 && (rules->unit_class == 51 || rules->unit_class == 54))) {
        if (grid.IsBlocked(ax, ay)) return;
        // The row r holds one value per terrain number, and below 1 the object may not stand
        // there. A missing row or number refuses the placement as well.
        const auto& restrictions = Core::Rules::Get().terrain_restrictions;
        const int32_t r = rules->terrain_restriction;
        if (r < 0 || size_t(r) >= restrictions.size()) return;
        int32_t tx = ax, ty = ay;
        ECS::ScenarioWorld::UnturnTile(Width(state), tx, ty);
        if (!InFile(state, tx, ty) || !FileHolds(state)) return;
        const uint8_t number = state.file.terrain[FileIndex(state, tx, ty)];
        if (number >= restrictions[size_t(r)].size() || restrictions[size_t(r)][number] < 1) return;
    } else if (grid.IsBlocked(ax, ay)) {
        return;
    }
    // Taken after the checks have passed, so a refused spot costs no id.
    const int32_t id = TakeId(state);
    if (id < 0) return;
    Scenario::Unit u;
    u.x = fx;
    u.y = fy;
    u.id = id;
    u.type = type;
    u.state = 2;
    u.garrison = -1;
    int32_t angles = 1;
    if (VariantArt(type, angles)) {
        // One-frame art shows its variants in turn as ids go up: with 4 angles, id 17 gets frame 1
        // and id 18 frame 2.
        u.frame = id % angles;
        u.rotation = Fixed32::FromInt(u.frame);
    }
    Units(state, player).push_back(u);
    PlaceInWorld(state, u, player);
    state.modified = 1;
}

// Removes the object from file and world. Its file record goes before the live entity, and
// entities of freed occupants are replaced by new ones, so handles to them are stale afterwards.
void Delete(State& state, ECS::Entity entity) {
    if (!state.world || entity == ECS::kNull) return;
    const auto found = state.entities.find(entity);
    if (found == state.entities.end()) return;
    const Ref ref = found->second;
    Erase(state, ref.player, ref.object);
    // What it held stays in the file, free, and stands on the ground where the holder was.
    std::vector<Ref> freed;
    // Occupants point to their holder by object id alone, so the lists of all nine players are
    // searched.
    for (int32_t p = 0; p <= 8; ++p)
        for (Scenario::Unit& u : Units(state, p))
            if (u.garrison == ref.object) {
                u.garrison = -1;
                freed.push_back(Ref{p, u.id});
            }
    std::vector<ECS::Entity> stale;
    // Collected first and removed later, because the map must not lose entries while this loop
    // walks through it.
    for (const auto& [e, r] : state.entities)
        if (std::find(freed.begin(), freed.end(), r) != freed.end()) stale.push_back(e);
    RemoveFromWorld(state, entity);
    for (const ECS::Entity e : stale) {
        // Removing the holder may already have ended an occupant's entity, so validity is tested,
        // but the map entry is dropped in either case.
        if (state.world->registry.Valid(e)) RemoveFromWorld(state, e);
        state.entities.erase(e);
    }
    for (const Ref& r : freed)
        if (const Scenario::Unit* u = Find(state, r.player, r.object)) PlaceInWorld(state, *u, r.player);
    if (state.selected == entity) state.selected = ECS::kNull;
    if (state.dragged == entity) state.dragged = ECS::kNull;
    state.modified = 1;
}

void Rotate(State& state, ECS::Entity entity) {
    if (!state.world || entity == ECS::kNull) return;
    const auto found = state.entities.find(entity);
    if (found == state.entities.end()) return;
    const Ref ref = found->second;
    Scenario::Unit* u = Find(state, ref.player, ref.object);
    if (!u) return;
    int32_t angles = 1;
    // One-frame art steps through its variants and wraps, with 4 angles from frame 3 to 0. Other
    // objects with a footprint do not turn, and the rest turn by an eighth.
    if (VariantArt(u->type, angles)) {
        u->frame = (u->frame + 1) % angles;
        u->rotation = Fixed32::FromInt(u->frame);
    } else if (FootprintOf(u->type) >= 1) {
        return;
    } else {
        u->rotation = FacingRotation(Facing(u->rotation) + 1);
    }
    u->rotation_bits = 0;
    RemoveFromWorld(state, entity);
    const ECS::Entity placed = PlaceInWorld(state, *u, ref.player);
    // Redrawing made a new entity, so the selection must move to it; if placing failed, it becomes
    // whatever PlaceInWorld returned.
    if (state.selected == entity) state.selected = placed;
    state.modified = 1;
}

// Lists the file's units held by this entity's object, whichever player owns them. The result
// holds player and object ids, not entities, so it outlives a rebuild of the world.
std::vector<Ref> Inside(const State& state, ECS::Entity entity) {
    std::vector<Ref> out;
    const auto found = state.entities.find(entity);
    if (found == state.entities.end()) return out;
    for (int32_t p = 0; p <= 8; ++p)
        for (const Scenario::Unit& u : state.file.players[size_t(p)].units)
            if (u.garrison == found->second.object) out.push_back(Ref{p, u.id});
    return out;
}

void DeleteInside(State& state, const Ref& held) {
    for (int32_t p = 0; p <= 8; ++p) {
        std::vector<Scenario::Unit>& units = Units(state, p);
        // The object id decides, together with being inside something; a free unit with that id is
        // passed over.
        const auto it = std::find_if(units.begin(), units.end(),
                                     [&](const Scenario::Unit& u) { return u.id == held.object && u.garrison >= 0; });
        if (it == units.end()) continue;
        units.erase(it);
        const auto sel = state.entities.find(state.selected);
        const bool had = sel != state.entities.end();
        // BuildWorld makes new entities, so the selection is remembered by player and object id
        // and looked up again afterwards.
        const Ref keep = had ? sel->second : Ref{};
        BuildWorld(state, true);
        state.selected = ECS::kNull;
        if (had)
            for (const auto& [e, r] : state.entities)
                if (r == keep) {
                    state.selected = e;
                    break;
                }
        state.modified = 1;
        return;
    }
}

// Draws the chosen object at its snapped place under the pointer, but only on tab 4 with tool 0
// and no dialog open. It checks nothing about whether Place would accept the spot.
void DrawPlacing(const State& state, SDL_Renderer* sdl) {
    if (!sdl || !state.world || state.modal != State::kNoDialog || state.tab != 4 || state.units_tool != 0) return;
    if (state.list_choice < 1 || int32_t(state.list_types.size()) < state.list_choice) return;
    float x = 0, y = 0;
    if (!WorldAt(state, state.ui.pointer_x, state.ui.pointer_y, x, y)) return;
    const int32_t type = state.list_types[size_t(state.list_choice - 1)];
    const int32_t footprint = FootprintOf(type);
    float sx = 0, sy = 0;
    SnapAt(state, x, y, footprint, sx, sy);
    SDL_RenderSetClipRect(sdl, &state.view);
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    if (footprint >= 1) {
        const ECS::Buildings::Bounds b = ECS::Buildings::FootprintBounds(
            *state.world->data, ECS::Components::Vector2D{Cut(sx), Cut(sy)}, type);
        const float x0 = float(b.minX.ToDouble()), y0 = float(b.minY.ToDouble());
        const float x1 = float(b.maxX.ToDouble()), y1 = float(b.maxY.ToDouble());
        // The first corner is repeated as the fifth point to close the outline.
        const SDL_FPoint p[5] = {WorldToScreen(state, x0, y0), WorldToScreen(state, x1, y0), WorldToScreen(state, x1, y1),
                                 WorldToScreen(state, x0, y1), WorldToScreen(state, x0, y0)};
        SDL_RenderDrawLinesF(sdl, p, 5);
    } else {
        const Core::ArtTables::UnitGraphic g = Core::ConfigManager::Get().GetUnitGraphicById(type, "idle_graphic0");
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        const HAL::GraphicAtlas* atlas = g.slp >= 0 ? cache.GetAtlas(uint32_t(g.slp)) : nullptr;
        if (atlas && !atlas->frames.empty()) {
            const HAL::GraphicFrame& f = atlas->frames[0];
            const HAL::ArtPlace place = cache.Art(uint32_t(g.slp), state.units_player);
            SDL_Texture* texture = place.texture;
            if (place.bands && !place.bands->empty()) {
                texture = nullptr;
                // The art can be split into bands of rows with a texture each. The last band that
                // starts at or above the frame's row is the right one, which relies on bands being
                // in rising order.
                for (const HAL::ArtBand& b : *place.bands) {
                    if (b.first_row > f.y) break;
                    texture = b.texture;
                }
            }
            if (texture && f.width > 0 && f.height > 0) {
                const float zoom = state.camera.zoom > 0 ? state.camera.zoom : 1;
                const SDL_FPoint at = WorldToScreen(state, float(Cut(sx).ToDouble()), float(Cut(sy).ToDouble()));
                const SDL_Rect src = place.On(SDL_Rect{f.x, f.y, f.width, f.height});
                const SDL_FRect dst{at.x - float(f.hotspot_x) * zoom, at.y - float(f.hotspot_y) * zoom, float(f.width) * zoom,
                                    float(f.height) * zoom};
                // The texture is shared through the cache, so the see-through setting is put back
                // to full after the copy, or later drawing would be faint too.
                SDL_SetTextureAlphaMod(texture, 160);
                SDL_RenderCopyF(sdl, texture, &src, &dst);
                SDL_SetTextureAlphaMod(texture, 255);
            }
        }
    }
    SDL_RenderSetClipRect(sdl, nullptr);
}

// ---- Terrain and elevation -----------------------------------------------------------------------------

void PaintAt(State& state, int32_t sx, int32_t sy) {
    float x = 0, y = 0;
    if (!WorldAt(state, sx, sy, x, y)) return;
    const int32_t tx = static_cast<int32_t>(std::floor(x + 0.5f)), ty = static_cast<int32_t>(std::floor(y + 0.5f));
    // Dragging reports many positions within one tile; just the first is painted. Without this the
    // trees would be removed and planted again on each small movement.
    if (tx == state.last_painted_x && ty == state.last_painted_y) return;
    state.last_painted_x = tx;
    state.last_painted_y = ty;
    Paint(state, tx, ty);
}

void Paint(State& state, int32_t x, int32_t y) {
    if (!state.world || !FileHolds(state)) return;
    const int32_t tool = state.terrain_tool;
    if (tool != 1 && tool != 2 && tool != 5) return;
    ECS::Simulation& world = *state.world;
    Physics::Grid& grid = world.grid;
    // Brush size n reaches n - 1 tiles to each side and covers a square of 2n - 1: size 3 paints 5
    // by 5 tiles.
    const int32_t r = std::clamp(state.brush_size, 1, 5) - 1;
    const int32_t x0 = x - r, x1 = x + r, y0 = y - r, y1 = y + r;
    const int64_t w = Width(state);
    if (tool == 1) {
        const int32_t number = kPaintTerrains[size_t(std::clamp(state.terrain_choice, 0, 18))].terrain;
        const Core::TerrainType type = ECS::ScenarioWorld::TerrainOf(*world.data, number);
        // Collected before the loop plants anything, so the index holds the old trees and none of
        // the new ones.
        const TreeIndex trees = TreesIn(state, x0, y0, x1, y1);
        for (int32_t ty = y0; ty <= y1; ++ty)
            for (int32_t tx = x0; tx <= x1; ++tx) {
                if (!grid.OnMap(tx, ty)) continue;
                const int64_t fx = w - 1 - ty, fy = tx;
                if (!InFile(state, fx, fy)) continue;
                state.file.terrain[FileIndex(state, fx, fy)] = static_cast<uint8_t>(number);
                grid.SetTerrain(tx, ty, type);
                const auto found = trees.find(TileKey(tx, ty));
                RegrowWith(state, tx, ty, number, found == trees.end() ? nullptr : &found->second);
            }
        // SetTerrain already recomputed each painted tile's layers; the rest of the grid did not change.
    } else if (tool == 2) {
        const int32_t level = std::clamp(state.elevation_choice, 0, 6);
        std::vector<uint8_t>& el = state.file.elevation;
        std::deque<std::pair<int32_t, int32_t>> queue;
        std::vector<std::pair<int32_t, int32_t>> changed;
        for (int32_t ty = y0; ty <= y1; ++ty)
            for (int32_t tx = x0; tx <= x1; ++tx) {
                if (!grid.OnMap(tx, ty)) continue;
                const int64_t fx = w - 1 - ty, fy = tx;
                if (!InFile(state, fx, fy)) continue;
                uint8_t& e = el[FileIndex(state, fx, fy)];
                // A tile already at the level is left out of the queue, so it does not push its
                // neighbours.
                if (e == level) continue;
                e = static_cast<uint8_t>(level);
                queue.emplace_back(int32_t(fx), int32_t(fy));
                changed.emplace_back(int32_t(fx), int32_t(fy));
            }
        static constexpr int32_t kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
        static constexpr int32_t kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
        // Spreads outward until no reached tile differs from its eight neighbours by more than 1.
        // Painting level 5 on flat ground at 1 lifts the surrounding rings to 4, 3 and 2 and
        // stops, as 2 beside 1 is allowed.
        while (!queue.empty()) {
            const auto [fx, fy] = queue.front();
            queue.pop_front();
            const int32_t a = el[FileIndex(state, fx, fy)];
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t nx = fx + kDx[k], ny = fy + kDy[k];
                if (!InFile(state, nx, ny)) continue;
                uint8_t& n = el[FileIndex(state, nx, ny)];
                // Worked out as a wider signed number, so a - 1 at level 0 is -1 and does not wrap
                // to 255.
                int32_t to = n;
                if (n > a + 1) to = a + 1;
                else if (n < a - 1) to = a - 1;
                if (to == n) continue;
                n = static_cast<uint8_t>(to);
                queue.emplace_back(nx, ny);
                changed.emplace_back(nx, ny);
            }
        }
        // Only the changed tiles reach the grid; its edit log tells the ground's chunks which to compose again.
        for (const auto& [fx, fy] : changed) {
            int32_t gx = fx, gy = fy;
            ECS::ScenarioWorld::TurnTile(w, gx, gy);
            // The level is read from the file after the spreading has ended, so a tile listed more
            // than once gets its final value each time.
            grid.SetElevation(gx, gy, el[FileIndex(state, fx, fy)]);
        }
    } else {
        // Row 1 erases rules type 80 except unit classes 51 and 54. The other row erases the rest,
        // including those two classes and objects without rules.
        const bool buildings = state.erase_choice == 1;
        // Delete changes state.entities, so the targets are gathered before the first one goes.
        std::vector<ECS::Entity> doomed;
        for (const auto& [e, ref] : state.entities) {
            const Core::Rules::UnitRules* rules = RulesOfTools(state, e, nullptr);
            if (!world.registry.Valid(e) || !world.registry.TryGet<ECS::Components::Identity>(e) ||
                !world.registry.TryGet<ECS::Components::Transform>(e))
                continue;
            const bool building = rules && rules->type == 80 && rules->unit_class != 51 && rules->unit_class != 54;
            if (building != buildings) continue;
            int32_t tx = 0, ty = 0;
            RoundedTile(state, e, tx, ty);
            if (tx < x0 || tx > x1 || ty < y0 || ty > y1) continue;
            doomed.push_back(e);
        }
        for (const ECS::Entity e : doomed) Delete(state, e);
    }
    state.modified = 1;
}

// Does the brush's tree step for a single world tile. The terrain number only decides what grows;
// it is not written to the file or the grid here.
void Regrow(State& state, int32_t x, int32_t y, int32_t terrain) {
    if (!state.world) return;
    const TreeIndex trees = TreesIn(state, x, y, x, y);
    const auto found = trees.find(TileKey(x, y));
    RegrowWith(state, x, y, terrain, found == trees.end() ? nullptr : &found->second);
}

// ---- Cliffs ------------------------------------------------------------------------------------------

std::array<int8_t, 4> CliffLinks(const State& state, int32_t cx, int32_t cy) { return LinksAt(state, cx, cy); }

void CliffDown(State& state, int32_t x, int32_t y, bool raise) {
    if (!state.world) return;
    const int64_t fx = Width(state) - 1 - y, fy = x;
    if (!InFile(state, fx, fy)) return;
    // A raising press in the cell where the pointer last was keeps the current cell and entry
    // side, so the earlier stroke goes on. Another cell, or erasing, starts afresh.
    if (!raise || fx / 3 != PtrX(state) || fy / 3 != PtrY(state)) state.cliff_cells.fill(-1);
    // Has to come before CliffDrag, whose lookups and edits use the index from the first step.
    IndexCliffs(state);
    state.erasing_cliffs = raise ? 0 : 1;
    state.raising_cliffs = raise ? 1 : 0;
    CliffDrag(state, x, y);
}

// Brings the stroke to the pointer's cell one neighbouring cell at a time, so a fast movement
// leaves no gaps. Outside a stroke begun by CliffDown it does nothing.
void CliffDrag(State& state, int32_t x, int32_t y) {
    if (!state.world || (!state.raising_cliffs && !state.erasing_cliffs)) return;
    const int64_t fx = Width(state) - 1 - y, fy = x;
    if (!InFile(state, fx, fy)) return;
    const int32_t pcx = int32_t(fx / 3), pcy = int32_t(fy / 3);
    for (int32_t step = 0; step < 3072; ++step) {
        PtrX(state) = pcx;
        PtrY(state) = pcy;
        if (pcx == CurX(state) && pcy == CurY(state)) return;
        // The whole cell must fit in the file, which is stricter than CellOnMap. At width 100,
        // cell 32 ends at tile 98 and passes; cell 33 would end at 101.
        if (3 * int64_t(pcx) + 2 >= Width(state) || 3 * int64_t(pcy) + 2 >= Height(state)) return;
        int32_t tx = pcx, ty = pcy;
        if (CurX(state) >= 0) {
            // Goes along x first, then along y once the column is right. From cell (2, 2) to file
            // tile (10, 10), dx is 4, so the step is to (3, 2); then dx is 1 and dy is 4, so the
            // next is to (3, 3).
            const int64_t dx = fx - 3 * int64_t(CurX(state));
            if (dx >= 0 && dx <= 2) {
                const int64_t dy = fy - 3 * int64_t(CurY(state));
                if (dy >= 0 && dy <= 2) return;
                tx = CurX(state);
                ty = pcy;
            } else {
                tx = pcx;
                ty = CurY(state);
            }
        }
        if (state.erasing_cliffs) {
            // Erasing keeps no current cell, so the target is the pointer's own cell, one per
            // call. Cutting the neighbours' links towards it first leaves no piece pointing at an
            // empty cell.
            const int32_t id = CliffIn(state, tx, ty);
            if (id >= 0) {
                const Pattern p = LinksAt(state, tx, ty);
                for (int32_t s = 0; s < 4; ++s)
                    if (p[size_t(s)] != 0) Unlink(state, tx, ty, s);
                Uproot(state, id);
            }
            return;
        }
        if (CurX(state) < 0) {
            // The first cell is only remembered. A piece appears once the pointer reaches another
            // cell, since a link needs two cells.
            CurX(state) = pcx;
            CurY(state) = pcy;
            Entry(state) = -1;
            return;
        }
        int32_t side = 0;
        // tx and ty may be several cells away; only the direction counts, and the step below is
        // one cell.
        if (tx != CurX(state)) side = tx > CurX(state) ? 0 : 2;
        else side = ty > CurY(state) ? 1 : 3;
        // The cell being left picks the sign, keeping just its entry link if the stroke came in
        // from another side.
        const int32_t v = Link(state, CurX(state), CurY(state), side, 0, Entry(state));
        const int32_t opposite = (side + 2) % 4;
        Entry(state) = opposite;
        CurX(state) += kStepX[side];
        CurY(state) += kStepY[side];
        // The cell being entered must take the same sign. An entry of -1 lets it keep older links
        // where a piece has them, until the stroke moves on.
        Link(state, CurX(state), CurY(state), opposite, v, -1);
    }
}

void CliffUp(State& state) {
    if (!state.raising_cliffs && !state.erasing_cliffs) return;
    state.raising_cliffs = state.erasing_cliffs = 0;
    // The lookups are kept up to date only during a stroke, so they are dropped here and PieceIn
    // goes back to scanning. cliff_cells stays, which lets the next CliffDown continue from it.
    state.cliff_index.clear();
    state.cliff_entities.clear();
    state.cliff_indexed = 0;
    if (!state.world) return;
    // The costly rebuild is done once per stroke, and only if a piece was laid or uprooted.
    if (state.cliffs_changed) {
        state.cliffs_changed = 0;
        BuildWorld(state, true);
    } else {
        state.world->grid.WalkabilityChanged();
    }
}

// ---- Copy and paste ------------------------------------------------------------------------------------

void CopyArea(State& state) {
    if (!state.area_chosen) return;
    // The two corners may have been picked in either order, and both belong to the area.
    const int32_t x0 = std::min(state.area[0], state.area[2]), x1 = std::max(state.area[0], state.area[2]);
    const int32_t y0 = std::min(state.area[1], state.area[3]), y1 = std::max(state.area[1], state.area[3]);
    const bool holds = FileHolds(state);
    std::vector<uint8_t> terrain, elevation;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            // Tiles off the file are stored as 0 rather than skipped, so the arrays keep exactly
            // width times height entries.
            const bool in = holds && InFile(state, x, y);
            terrain.push_back(in ? state.file.terrain[FileIndex(state, x, y)] : 0);
            elevation.push_back(in ? state.file.elevation[FileIndex(state, x, y)] : 0);
        }
    std::vector<HeldObject> objects;
    // The upper bounds are one past the last tile: an area of tiles 4 to 6 takes positions from 4
    // up to, but not including, 7.
    const Fixed32 lx = Fixed32::FromInt(x0), hx = Fixed32::FromInt(int64_t(x1) + 1);
    const Fixed32 ly = Fixed32::FromInt(y0), hy = Fixed32::FromInt(int64_t(y1) + 1);
    for (int32_t p = 0; p <= 8; ++p)
        for (const Scenario::Unit& u : state.file.players[size_t(p)].units) {
            // Units inside a holder are left out, so a copied holder is pasted empty.
            if (u.garrison >= 0 || u.x < lx || !(u.x < hx) || u.y < ly || !(u.y < hy)) continue;
            HeldObject h{p, u};
            // Stored relative to the area's lower corner; LayCopy adds the new corner back.
            h.unit.x = u.x - lx;
            h.unit.y = u.y - ly;
            objects.push_back(h);
        }
    state.clipboard_width = x1 - x0 + 1;
    state.clipboard_height = y1 - y0 + 1;
    state.clipboard_terrain = std::move(terrain);
    state.clipboard_elevation = std::move(elevation);
    state.clipboard_objects = std::move(objects);
}

void TurnCopy(State& state, int32_t turn) {
    const int32_t w = state.clipboard_width, h = state.clipboard_height;
    if (w <= 0 || h <= 0 || turn < 0 || turn > 3) return;
    const size_t cells = size_t(w) * size_t(h);
    if (state.clipboard_terrain.size() < cells || state.clipboard_elevation.size() < cells) return;
    // The quarter turns exchange width and height; the mirrors keep them.
    const bool swap = turn <= 1;
    const int32_t nw = swap ? h : w, nh = swap ? w : h;
    std::vector<uint8_t> terrain(cells), elevation(cells);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t X = 0, Y = 0;
            switch (turn) {
            // In a copy 3 wide and 2 high, turn 0 moves tile (2, 0) to (0, 0) of a copy 2 wide and
            // 3 high.
            case 0: X = y, Y = w - 1 - x; break;
            case 1: X = h - 1 - y, Y = x; break;
            case 2: X = w - 1 - x, Y = y; break;
            default: X = x, Y = h - 1 - y; break;
            }
            terrain[size_t(Y) * size_t(nw) + size_t(X)] = state.clipboard_terrain[size_t(y) * size_t(w) + size_t(x)];
            elevation[size_t(Y) * size_t(nw) + size_t(X)] = state.clipboard_elevation[size_t(y) * size_t(w) + size_t(x)];
        }
    const Fixed32 fw = Fixed32::FromInt(w), fh = Fixed32::FromInt(h);
    for (HeldObject& o : state.clipboard_objects) {
        Scenario::Unit& u = o.unit;
        // Kept aside because u.x is overwritten before u.y is worked out from it. Positions are
        // turned with the full width, without the - 1 used for tiles: x 2.5 in width 3 becomes
        // 0.5, still the centre of tile 0.
        const Fixed32 x = u.x, y = u.y;
        // A quarter turn is two eighths and a mirror reverses the count. The result may be
        // negative or above 7, which FacingRotation wraps.
        int32_t k = Facing(u.rotation);
        switch (turn) {
        case 0: u.x = y, u.y = fw - x, k -= 2; break;
        case 1: u.x = fh - y, u.y = x, k += 2; break;
        case 2: u.x = fw - x, u.y = y, k = 4 - k; break;
        default: u.x = x, u.y = fh - y, k = -k; break;
        }
        ClearBits(u);
        int32_t angles = 1;
        // For variant art the rotation is the frame number, and objects with a footprint do not
        // turn, so both keep their rotation and only move.
        if (!VariantArt(u.type, angles) && FootprintOf(u.type) < 1) u.rotation = FacingRotation(k);
    }
    state.clipboard_width = nw;
    state.clipboard_height = nh;
    state.clipboard_terrain = std::move(terrain);
    state.clipboard_elevation = std::move(elevation);
}

// Writes the clipboard centred on a file tile, into file and world together. Objects already
// standing there stay; the copy's are added to them. The clipboard itself is unchanged and can be
// laid again.
void LayCopy(State& state, int32_t fx, int32_t fy) {
    const int32_t w = state.clipboard_width, h = state.clipboard_height;
    if (w < 1 || h <= 0) return;
    const size_t cells = size_t(w) * size_t(h);
    if (state.clipboard_terrain.size() < cells || state.clipboard_elevation.size() < cells) return;
    // Half the size is rounded down: centred on 10, a copy 5 wide covers 8 to 12 and one 4 wide
    // covers 8 to 11. The 64-bit type lets the corner go below zero without overflow.
    const int64_t x0 = int64_t(fx) - w / 2, y0 = int64_t(fy) - h / 2;
    // The live world is patched, tile by tile and object by object: a whole rebuild of a large map takes
    // several frames.
    ECS::Simulation* world = state.world.get();
    const int64_t width = Width(state);
    if (FileHolds(state))
        for (int32_t i = 0; i < h; ++i)
            for (int32_t k = 0; k < w; ++k) {
                if (!InFile(state, x0 + k, y0 + i)) continue;
                const size_t at = FileIndex(state, x0 + k, y0 + i), from = size_t(i) * size_t(w) + size_t(k);
                const uint8_t number = state.clipboard_terrain[from], level = state.clipboard_elevation[from];
                state.file.terrain[at] = number;
                state.file.elevation[at] = level;
                // The file is written even without a live world; only the grid update is skipped.
                if (!world) continue;
                int32_t gx = int32_t(x0 + k), gy = int32_t(y0 + i);
                ECS::ScenarioWorld::TurnTile(width, gx, gy);
                Physics::Grid& grid = world->grid;
                if (!grid.OnMap(gx, gy)) continue;
                const Core::TerrainType type = ECS::ScenarioWorld::TerrainOf(*world->data, number);
                grid.SetTerrain(gx, gy, type);
                grid.SetElevation(gx, gy, level);
            }
    const Fixed32 W = Fixed32::FromInt(Width(state)), H = Fixed32::FromInt(Height(state));
    for (const HeldObject& o : state.clipboard_objects) {
        Scenario::Unit u = o.unit;
        u.x = u.x + Fixed32::FromInt(x0);
        u.y = u.y + Fixed32::FromInt(y0);
        // Tested before TakeId, so objects that fall off the map cost no id.
        if (u.x < Fixed32::FromInt(0) || !(u.x < W) || u.y < Fixed32::FromInt(0) || !(u.y < H)) continue;
        const int32_t id = TakeId(state);
        // With the ids spent, the remaining objects are dropped after a single notice; the tiles
        // and the objects laid so far stay.
        if (id < 0) break;
        u.id = id;
        u.garrison = -1;
        ClearBits(u);
        int32_t player = o.player < 0 || o.player > 8 ? 0 : o.player;
        // Nature's objects stay with player 0; those of players 1 to 8 all go to the chosen player
        // when this mode is on.
        if (state.paste_owner_mode == 1 && player >= 1) player = std::clamp(state.paste_player, 0, 8);
        Units(state, player).push_back(u);
        PlaceInWorld(state, u, player);
    }
    state.modified = 1;
}

} // namespace Editor
