// The map tools on headless editor states over the sample tables: the placeable list, snapping, placing
// with garrisons and the world's rules, rotating, deleting, the brushes with forest regrowth and elevation
// rings, cliff lines, and copying and pasting areas.
#include "tests/editor/EditorFixture.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "editor/Tools.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/Components.h"
#include "sim/map/Grid.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using Core::Fixed32;
using editor_test::Blank;
using editor_test::EditorTest;
using editor_test::Object;

// These type numbers are the same ones that key the entries of the sample rules.json, so HeroRules
// below can find the villager and the town centre as "83" and "109".
constexpr int32_t kToolsVillager = 83;
constexpr int32_t kTownCentre = 109;
constexpr int32_t kToolsCastle = 82;
constexpr int32_t kOak = 411;
constexpr int32_t kPine = 348;

Fixed32 ToolsF(double v) { return Fixed32::FromRaw(static_cast<int64_t>(v * 4294967296.0)); }

// Searches one player's list in the file, not the live world, so it also finds garrisoned units.
// The pointer goes into the units vector and may dangle once a tool adds or removes units, which
// is why tests look the unit up again after such a call. The player must be a valid index, with 0
// for nature.
const Scenario::Unit* FindIn(const Editor::State& s, int32_t player, int32_t id) {
    for (const Scenario::Unit& u : s.file.players[size_t(player)].units)
        if (u.id == id) return &u;
    return nullptr;
}

// Walks the entity map backwards, from file reference to live entity. The result is kNull when
// nothing in the world stands for that object, so two failed lookups compare equal and tests add a
// separate check against kNull.
ECS::Entity EntityOf(const Editor::State& s, int32_t player, int32_t id) {
    for (const auto& [e, r] : s.entities)
        if (r == Editor::Ref{player, id}) return e;
    return ECS::kNull;
}

// Counts in the file, so garrisoned units are included whether or not the world shows them.
int32_t CountType(const Editor::State& s, int32_t player, int32_t type) {
    return int32_t(std::count_if(s.file.players[size_t(player)].units.begin(), s.file.players[size_t(player)].units.end(),
                                 [&](const Scenario::Unit& u) { return u.type == type; }));
}

// Chooses the list row of a unit type under the current list kind.
bool ChooseTool(Editor::State& s, int32_t type) {
    // The list depends on list_kind, so the caller sets that first. Row 0 is the empty row, hence
    // the + 1: the type at list_types[0] is chosen as 1. A type not on the list leaves list_choice
    // as FillUnitList left it and returns false.
    Editor::FillUnitList(s);
    const auto it = std::find(s.list_types.begin(), s.list_types.end(), type);
    if (it == s.list_types.end()) return false;
    s.list_choice = int32_t(it - s.list_types.begin()) + 1;
    return true;
}

// World tile of file tile (fx, fy) of a map W wide.
void World(int64_t w, int32_t fx, int32_t fy, int32_t& x, int32_t& y) {
    // The file and the world number tiles differently, and TurnTile converts in place. On a map 30
    // wide, file tile (10, 10) becomes world tile (10, 19): world x is file y, and world y is 29
    // minus file x.
    x = fx;
    y = fy;
    ECS::ScenarioWorld::TurnTile(w, x, y);
}

// The patched live world holds the objects and ground that a rebuild from the file makes.
void ExpectLikeRebuild(Editor::State& s, const char* what) {
    // Both snapshots of the patched world must be taken before BuildWorld, which replaces what
    // they read. Objects are compared by player and id, since entity handles may differ after a
    // rebuild, and handles that a test kept from before this call should be looked up again.
    std::set<std::pair<int32_t, int32_t>> patched, rebuilt;
    for (const auto& [e, r] : s.entities) patched.insert({r.player, r.object});
    std::vector<std::array<int32_t, 3>> ground, again;
    // Obstruction is recorded with terrain and elevation, so a tool that places or removes a
    // building but leaves its ground wrongly blocked or free fails here too.
    for (const Physics::Tile& t : s.world->grid.tiles) ground.push_back({int32_t(t.terrain), t.elevation, t.obstructed});
    // Captures and drops what the rebuild prints, to keep the test output readable.
    testing::internal::CaptureStdout();
    Editor::BuildWorld(s, true);
    testing::internal::GetCapturedStdout();
    for (const auto& [e, r] : s.entities) rebuilt.insert({r.player, r.object});
    for (const Physics::Tile& t : s.world->grid.tiles) again.push_back({int32_t(t.terrain), t.elevation, t.obstructed});
    EXPECT_EQ(patched, rebuilt) << what;
    EXPECT_TRUE(ground == again) << what;
}

TEST_F(EditorTest, TheListOffersEachKindItsOwnTypes) {
    editor_test::Open(state, Blank(20, 20));
    // For one list kind, "in" names types that must be listed and "out" types that must be absent.
    // Both are samples, not the full list; the loop over list_types checks the rules that hold for
    // each row.
    struct Case {
        int32_t kind;
        std::vector<int32_t> in, out;
    };
    // 42 is a building listed with units, 82 and 109 plain buildings, trees and cliffs other objects.
    for (const Case& c : {Case{1, {kToolsVillager, 42, 331}, {kTownCentre, kOak, 264, 285, 688}},
                          Case{2, {kTownCentre, kToolsCastle}, {42, kToolsVillager, kOak}},
                          Case{4, {kOak, kPine, 264}, {kToolsVillager, kTownCentre, 42}}}) {
        state.list_kind = c.kind;
        const int32_t rows = Editor::FillUnitList(state);
        // The returned row count includes the empty row at the top, so it is one more than the
        // number of types.
        EXPECT_EQ(rows, int32_t(state.list_types.size()) + 1) << c.kind;
        for (const int32_t t : c.in)
            EXPECT_NE(std::find(state.list_types.begin(), state.list_types.end(), t), state.list_types.end()) << c.kind << ": " << t;
        for (const int32_t t : c.out)
            EXPECT_EQ(std::find(state.list_types.begin(), state.list_types.end(), t), state.list_types.end()) << c.kind << ": " << t;
        for (const int32_t t : state.list_types) {
            const Core::Rules::UnitRules* r = Core::Rules::Unit(t);
            // A fatal check, because the next lines read through the pointer.
            ASSERT_NE(r, nullptr);
            EXPECT_FALSE(r->hide_in_editor);
            if (c.kind == 1) EXPECT_FALSE(r->hero) << t;
        }
    }
    // The sample rules have no heroes: the heroes' list holds the empty row only.
    state.list_kind = 3;
    // A choice of 5 is beyond a list of one row, so filling must reset it to 0; otherwise it would
    // index past the end of list_types.
    state.list_choice = 5;
    EXPECT_EQ(Editor::FillUnitList(state), 1);
    EXPECT_EQ(state.list_choice, 0);
}

// The sample rules with a hero (the villager's slot marked) and the four hero buildings (copies of the
// town centre under their ids), written to the test's folder and loaded in place of the sample's.
struct HeroRules {
    // This path is used twice: as the source of the edited text and as the file that the
    // destructor loads again.
    std::string sample = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/rules.json";
    bool loaded = false;
    // Edits the rules as text rather than through a JSON parser. When either key is missing it
    // returns early with loaded still false, which the test checks before relying on the heroes.
    HeroRules() {
        std::ifstream in(sample);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t villager = text.find("\"83\": {");
        const size_t centre = text.find("\"109\": {");
        if (villager == std::string::npos || centre == std::string::npos) return;
        // Finds the brace that closes the town centre's entry. The scan starts on the opening
        // brace, so depth becomes 1 on the first step and returns to 0 only at its match, whatever
        // objects are nested between. It counts plain characters, so a brace inside a string would
        // count as well.
        size_t end = text.find('{', centre), depth = 0;
        for (; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        // The copy runs from the opening to the closing brace, both included; end is the index of
        // the closing one, hence the + 1.
        const std::string body = text.substr(text.find('{', centre), end + 1 - text.find('{', centre));
        std::string extra;
        // Each copy ends with a comma and a space, so the four can go directly before the "109"
        // key and the text remains valid JSON.
        for (const char* id : {"682", "730", "683", "729"}) extra += std::string("\"") + id + "\": " + body + ", ";
        text.insert(centre, extra);
        // The villager's key is searched again because the insertion above moves it if it lies
        // behind the town centre. The 7 is the length of the searched text, quotes and brace
        // included, so the hero mark lands just inside the object.
        text.insert(text.find("\"83\": {") + 7, "\"hero\": 1, ");
        const std::string path = fm_test::TestFile("rules.json");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(path) << text;
        testing::internal::CaptureStdout();
        loaded = Core::Rules::Load(path);
        testing::internal::GetCapturedStdout();
    }
    // The rules are global, so the sample must be loaded again or later tests would see the
    // heroes. As a destructor it also runs when a fatal check leaves the test early.
    ~HeroRules() {
        testing::internal::CaptureStdout();
        Core::Rules::Load(sample);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(EditorTest, HeroesAndHeroBuildingsAreListedOnlyAsHeroes) {
    editor_test::Open(state, Blank(20, 20));
    // Lives until the end of the test body, so each FillUnitList below reads the edited rules.
    HeroRules rules;
    ASSERT_TRUE(rules.loaded);
    ASSERT_NE(Core::Rules::Unit(682), nullptr);
    state.list_kind = 3;
    Editor::FillUnitList(state);
    std::vector<int32_t> heroes = state.list_types;
    // Sorted so that the check is about which types are listed and not about their order.
    std::sort(heroes.begin(), heroes.end());
    EXPECT_EQ(heroes, (std::vector<int32_t>{kToolsVillager, 682, 683, 729, 730}));
    // The villager was a plain unit and the copied entries are plain buildings by content, yet
    // none may appear under the other kinds: the hero mark and the four building ids take
    // precedence.
    for (const int32_t kind : {1, 2, 4}) {
        state.list_kind = kind;
        Editor::FillUnitList(state);
        for (const int32_t t : {kToolsVillager, 682, 683, 729, 730})
            EXPECT_EQ(std::find(state.list_types.begin(), state.list_types.end(), t), state.list_types.end()) << kind << ": " << t;
    }
}

TEST_F(EditorTest, SnappingPicksTileCentresOrCornersByFootprint) {
    editor_test::Open(state, Blank(20, 20));
    struct Case {
        float x, y;
        int32_t footprint;
        double fx, fy;  // file position; file x counts world rows from the other side
    };
    // World tiles are centred on whole numbers and file tiles on halves. Footprint 0 or odd snaps
    // to a centre: world (3.2, 4.7) goes to tile (3, 5), so file y is 3.5 and file x is 20 - 5 -
    // 0.5 = 14.5. An even footprint snaps to a corner: the same point goes to (3.5, 4.5), file
    // (15, 4). In the last case the 2 x 2 footprint is kept on the map, its centre one tile from
    // both edges.
    for (const Case& c : {Case{3.2f, 4.7f, 0, 14.5, 3.5}, Case{3.2f, 4.7f, 3, 14.5, 3.5}, Case{3.2f, 4.2f, 1, 15.5, 3.5},
                          Case{3.2f, 4.7f, 2, 15, 4}, Case{3.6f, 4.2f, 4, 15, 4}, Case{0, 19, 2, 1, 1}}) {
        Fixed32 fx, fy;
        Editor::SnapFile(state, c.x, c.y, c.footprint, fx, fy);
        EXPECT_EQ(fx, ToolsF(c.fx)) << c.x << "," << c.y << " f" << c.footprint;
        EXPECT_EQ(fy, ToolsF(c.fy)) << c.x << "," << c.y << " f" << c.footprint;
        float sx = 0, sy = 0;
        Editor::SnapAt(state, c.x, c.y, c.footprint, sx, sy);
        // SnapAt gives the same spot in world coordinates, the inverse of the file mapping: file
        // (14.5, 3.5) is world x 3.5 - 0.5 = 3 and world y 20 - 14.5 - 0.5 = 5.
        EXPECT_FLOAT_EQ(sx, float(c.fy - 0.5));
        EXPECT_FLOAT_EQ(sy, float(20 - c.fx - 0.5));
    }
}

TEST_F(EditorTest, AVillagerPlacedOnItsOwnTownCentreGoesInside) {
    Scenario::File file = Blank(30, 30);
    file.players[1].units.push_back(Object(1, kTownCentre, 10.5, 10.5));  // world (10, 19)
    file.players[2].units.push_back(Object(2, kTownCentre, 20.5, 20.5));  // world (20, 9)
    file.next_unit_id = 3;
    editor_test::Open(state, file);
    state.units_player = 1;
    state.list_kind = 1;
    ASSERT_TRUE(ChooseTool(state, kToolsVillager));

    // The point lies over the centre of player 1, who is also the placing player, so the villager
    // enters it instead of being refused by the blocked ground.
    Editor::Place(state, 10.2f, 19.3f);
    const Scenario::Unit* in = FindIn(state, 1, 3);
    ASSERT_NE(in, nullptr);
    // The garrison field holds the id of the holder, here the centre's 1, and -1 for a unit on the
    // ground. The unit inside takes its holder's position, not the clicked one.
    EXPECT_EQ(in->garrison, 1);
    EXPECT_EQ(in->x, ToolsF(10.5));
    EXPECT_EQ(in->y, ToolsF(10.5));
    EXPECT_EQ(state.file.next_unit_id, 4u);
    EXPECT_EQ(Editor::Inside(state, EntityOf(state, 1, 1)), (std::vector<Editor::Ref>{{1, 3}}));

    // At the edge of another player's centre: beside it, on the ground.
    Editor::Place(state, 22.5f, 9.0f);  // a 5 x 5 centre reaches 2.5 tiles
    const Scenario::Unit* out = FindIn(state, 1, 4);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->garrison, -1);
    EXPECT_NE(EntityOf(state, 1, 4), ECS::kNull);

    // On the centre's blocked ground, nothing; the id is not spent.
    state.units_player = 3;
    // Player 3 owns no centre here, so there is nothing to enter and the blocked ground refuses
    // the villager.
    Editor::Place(state, 20.0f, 9.0f);
    EXPECT_TRUE(state.file.players[3].units.empty());
    EXPECT_EQ(state.file.next_unit_id, 5u);

    // A building where another stands is refused; beside, placed.
    state.list_kind = 2;
    ASSERT_TRUE(ChooseTool(state, kToolsCastle));
    Editor::Place(state, 20.0f, 9.0f);
    EXPECT_TRUE(state.file.players[3].units.empty());
    Editor::Place(state, 5.0f, 5.0f);
    EXPECT_EQ(CountType(state, 3, kToolsCastle), 1);
    ExpectLikeRebuild(state, "placed");
}

TEST_F(EditorTest, RotatingStepsVariantsFacingsAndNotBuildings) {
    Scenario::File file = Blank(20, 20);
    file.players[0].units.push_back(Object(1, kPine, 5.5, 5.5));
    file.players[1].units.push_back(Object(2, kToolsVillager, 8.5, 8.5));
    file.players[1].units.push_back(Object(3, kToolsCastle, 14, 14));
    file.next_unit_id = 4;
    editor_test::Open(state, file);

    Core::ConfigManager& art = Core::ConfigManager::Get();
    ASSERT_EQ(art.GetObjectArt(kPine).angle_count, 10);
    // One step more than the last variant wraps to 0: after ten steps, 10 % 10. For a tree both
    // frame and rotation hold the variant's number, the rotation as a whole number and not as an
    // angle.
    for (int32_t step = 1; step <= 10; ++step) {
        Editor::Rotate(state, EntityOf(state, 0, 1));
        EXPECT_EQ(FindIn(state, 0, 1)->frame, step % 10);
        EXPECT_EQ(FindIn(state, 0, 1)->rotation, Fixed32::FromInt(step % 10));
    }
    // A tree of four angles.
    const int32_t kept = art.object_art[kPine].angle_count;
    // Changes the shared art table, so it is put back before the check that follows. No fatal
    // check may stand between, or the changed count would leak into later tests.
    art.object_art[kPine].angle_count = 4;
    std::vector<int32_t> frames;
    for (int32_t step = 0; step < 5; ++step) {
        // Recorded before each turn, so the first entry is the 0 that the ten steps above ended
        // on, and the fifth shows the wrap from 3 back to 0.
        frames.push_back(FindIn(state, 0, 1)->frame);
        Editor::Rotate(state, EntityOf(state, 0, 1));
    }
    art.object_art[kPine].angle_count = kept;
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 0}));

    Editor::Rotate(state, EntityOf(state, 1, 2));
    // For a villager the rotation is an angle in radians, here a quarter of pi, one eighth of a
    // full turn.
    EXPECT_EQ(FindIn(state, 1, 2)->rotation, ToolsF(0.7853982));
    // A copy, not a pointer, so that it still holds the castle as it was before the call.
    const Scenario::Unit castle = *FindIn(state, 1, 3);
    // Cleared because the turns above may have set it; a refused turn must not mark the map as
    // changed.
    state.modified = 0;
    Editor::Rotate(state, EntityOf(state, 1, 3));
    EXPECT_EQ(*FindIn(state, 1, 3), castle);
    EXPECT_EQ(state.modified, 0);
}

TEST_F(EditorTest, DeletingAHolderFreesWhatItHeldAndDeletingInsideKeepsTheSelection) {
    Scenario::File file = Blank(30, 30);
    file.players[1].units.push_back(Object(1, kTownCentre, 10.5, 10.5));
    Scenario::Unit held = Object(2, kToolsVillager, 10.5, 10.5);
    // The holder's id. The same unit is then added again under id 3, so the centre holds two
    // villagers: one to delete from inside and one to set free.
    held.garrison = 1;
    file.players[1].units.push_back(held);
    held.id = 3;
    file.players[1].units.push_back(held);
    file.next_unit_id = 4;
    editor_test::Open(state, file);

    state.selected = EntityOf(state, 1, 1);
    ASSERT_NE(state.selected, ECS::kNull);
    Editor::DeleteInside(state, Editor::Ref{1, 2});
    EXPECT_EQ(FindIn(state, 1, 2), nullptr);
    EXPECT_EQ(state.selected, EntityOf(state, 1, 1));
    // Needed beside the check above, which would also pass if both handles were null.
    EXPECT_NE(state.selected, ECS::kNull);

    Editor::Delete(state, state.selected);
    EXPECT_EQ(FindIn(state, 1, 1), nullptr);
    ASSERT_NE(FindIn(state, 1, 3), nullptr);
    // The holder's id is gone from the file, so the freed unit must not go on naming it.
    EXPECT_EQ(FindIn(state, 1, 3)->garrison, -1);
    EXPECT_EQ(state.selected, ECS::kNull);
    // The freed villager stands in the world, mapped.
    EXPECT_NE(EntityOf(state, 1, 3), ECS::kNull);
    ExpectLikeRebuild(state, "deleted");
}

// Takes world coordinates and does not check them; tiles lie row by row, so (3, 2) on a map 20
// wide is index 43. File arrays use file coordinates, and callers turn those first.
const Physics::Tile& Cell(const Editor::State& s, int32_t x, int32_t y) {
    return s.world->grid.tiles[size_t(x + y * s.world->grid.width)];
}

// Counts the positions that differ. Both vectors must have the same length, as the loop follows
// the first.
int32_t Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(EditorTest, BrushSquaresPaintWhatLiesOnTheMap) {
    struct Case {
        int32_t size, x, y, tiles;
    };
    // A square half off the map paints only its inside tiles.
    for (const Case& c : {Case{1, 5, 5, 1}, Case{3, 5, 5, 25}, Case{5, 10, 10, 81}, Case{3, 0, 0, 9}, Case{2, 19, 0, 4},
                          Case{2, -1, 5, 3}, Case{1, 20, 5, 0}}) {
        // Opened afresh for each case, so the count starts from untouched ground. A brush of size
        // n covers 2n - 1 tiles a side: size 3 is 5 x 5 = 25, and at the corner (0, 0) only 3 x 3
        // = 9 of them lie on the map.
        editor_test::Open(state, Blank(20, 20));
        const std::vector<uint8_t> before = state.file.terrain;
        state.terrain_tool = 1;
        state.terrain_choice = 1;  // terrain 6
        state.brush_size = c.size;
        Editor::Paint(state, c.x, c.y);
        EXPECT_EQ(Changed(before, state.file.terrain), c.tiles) << c.size << " at " << c.x << "," << c.y;
        if (c.tiles > 0) {
            // When the middle is off the map, the nearest tile inside is checked instead: for (-1,
            // 5) that is (0, 5), one of the three painted.
            const int32_t gx = std::clamp(c.x, 0, 19), gy = std::clamp(c.y, 0, 19);
            int32_t fx = gx, fy = gy;
            // The file's terrain is indexed by file tile and the live grid by world tile, so the
            // same place is looked up once in each numbering.
            ECS::ScenarioWorld::UnturnTile(20, fx, fy);
            EXPECT_EQ(state.file.terrain[size_t(fx + fy * 20)], 6);
            EXPECT_EQ(Cell(state, gx, gy).terrain, ECS::ScenarioWorld::TerrainOf(*state.world->data, 6));
        }
    }
}

TEST_F(EditorTest, ForestGrowsOneTreePerTileAndOtherGroundClearsIt) {
    editor_test::Open(state, Blank(20, 20));
    // The terrains that grow trees play as forest (13 excepted: the sample terrain table plays it as sand),
    // and each tree's art is one frame turned through its angles.
    for (const auto& [terrain, tree] : Editor::kGrows) {
        if (terrain != 13)
            EXPECT_EQ(ECS::ScenarioWorld::TerrainOf(*state.world->data, terrain), Core::TerrainType::Forest) << terrain;
        const Core::ArtTables::ObjectArt art = Core::ConfigManager::Get().GetObjectArt(tree);
        EXPECT_GE(art.slp, 0) << tree;
        EXPECT_EQ(art.frame_count, 1) << tree;
        EXPECT_EQ(art.angle_count, tree == kOak ? 14 : 10) << tree;
    }
    state.terrain_tool = 1;
    state.brush_size = 2;
    state.terrain_choice = 2;  // forest, 10
    Editor::Paint(state, 8, 8);
    // Size 2 covers 3 x 3 tiles, one oak on each. The map was blank, so these nine are also the
    // only entities.
    EXPECT_EQ(CountType(state, 0, kOak), 9);
    EXPECT_EQ(int32_t(state.entities.size()), 9);
    // Nine different positions among nine trees mean that no tile received two.
    std::set<std::pair<int64_t, int64_t>> tiles;
    for (const Scenario::Unit& u : state.file.players[0].units) tiles.insert({u.x.raw, u.y.raw});
    EXPECT_EQ(tiles.size(), 9u);
    // Repainting keeps each tile's variant.
    std::vector<std::pair<int64_t, int32_t>> variants;
    // Joins position and variant, so sorting lines up the same tile in both lists even if
    // repainting reorders the units. The factor 64 exceeds the map's width of 20, so two tiles
    // cannot share a key.
    for (const Scenario::Unit& u : state.file.players[0].units) variants.push_back({u.x.raw * 64 + u.y.raw, u.frame});
    std::sort(variants.begin(), variants.end());
    Editor::Paint(state, 8, 8);
    std::vector<std::pair<int64_t, int32_t>> again;
    for (const Scenario::Unit& u : state.file.players[0].units) again.push_back({u.x.raw * 64 + u.y.raw, u.frame});
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, variants);
    EXPECT_EQ(CountType(state, 0, kOak), 9);
    ExpectLikeRebuild(state, "forest");
    // Pine forest (18) swaps the trees; grass removes them; a terrain without trees adds none.
    state.terrain_choice = 17;
    // Size 1 touches the middle tile alone, so one oak gives way to a pine and the other eight
    // stay.
    state.brush_size = 1;
    Editor::Paint(state, 8, 8);
    EXPECT_EQ(CountType(state, 0, kOak), 8);
    EXPECT_EQ(CountType(state, 0, kPine), 1);
    state.terrain_choice = 0;
    state.brush_size = 2;
    Editor::Paint(state, 8, 8);
    EXPECT_TRUE(state.file.players[0].units.empty());
    EXPECT_TRUE(state.entities.empty());
    state.terrain_choice = 1;
    Editor::Paint(state, 8, 8);
    EXPECT_TRUE(state.file.players[0].units.empty());
}

TEST_F(EditorTest, RaisingATileMakesRingsAndLoweringItDigsThem) {
    editor_test::Open(state, Blank(20, 20));
    state.terrain_tool = 2;
    state.brush_size = 1;
    state.elevation_choice = 6;
    int32_t wx = 0, wy = 0;
    World(20, 10, 10, wx, wy);
    // Read before the stroke, so the difference counts only the edits that this stroke logs.
    const int edits = state.world->grid.editCount;
    Editor::Paint(state, wx, wy);
    for (int32_t fy = 0; fy < 20; ++fy)
        for (int32_t fx = 0; fx < 20; ++fx) {
            // The distance counts diagonals as one step, so rings are squares. File tile (13, 11)
            // is in ring 3 and gets 6 - 3 = 3; from ring 6 outwards the ground stays at 0.
            const int32_t ring = std::max(std::abs(fx - 10), std::abs(fy - 10));
            const int32_t want = std::max(0, 6 - ring);
            ASSERT_EQ(state.file.elevation[size_t(fx + fy * 20)], want) << fx << "," << fy;
            int32_t gx = 0, gy = 0;
            World(20, fx, fy, gx, gy);
            ASSERT_EQ(Cell(state, gx, gy).elevation, want) << fx << "," << fy;
        }
    // One logged edit per changed tile: 1 + 8 + 16 + 24 + 32 + 40.
    EXPECT_EQ(state.world->grid.editCount - edits, 121);
    ExpectLikeRebuild(state, "raised");
    // Lowering the tile back pulls the rings within one level of it: 0, 1, 2, 3, then the old 2 and 1.
    state.elevation_choice = 0;
    Editor::Paint(state, wx, wy);
    for (int32_t fy = 0; fy < 20; ++fy)
        for (int32_t fx = 0; fx < 20; ++fx) {
            const int32_t ring = std::max(std::abs(fx - 10), std::abs(fy - 10));
            // Ring 1 drops from 5 to 1 and ring 2 from 4 to 2. Ring 3 already stands at 3, one
            // above ring 2, so the digging stops there and the outer slope is left as it was.
            ASSERT_EQ(state.file.elevation[size_t(fx + fy * 20)], std::min(ring, std::max(0, 6 - ring))) << fx << "," << fy;
        }
    // A stroke over levelled ground changes nothing.
    const int level = state.world->grid.editCount;
    Editor::Paint(state, wx, wy);
    EXPECT_EQ(state.world->grid.editCount, level);
}

TEST_F(EditorTest, ErasingTakesUnitsOrBuildingsByChoice) {
    Scenario::File file = Blank(30, 30);
    file.players[1].units.push_back(Object(1, kTownCentre, 10.5, 10.5));  // world (10, 19)
    file.players[1].units.push_back(Object(2, kToolsVillager, 12.5, 8.5));     // world (8, 17)
    file.players[0].units.push_back(Object(3, kOak, 8.5, 12.5));          // world (12, 21)
    file.players[2].units.push_back(Object(4, kToolsVillager, 25.5, 25.5));    // far away
    file.next_unit_id = 5;
    struct Case {
        int32_t choice;
        std::vector<int32_t> gone;
    };
    // The brush reaches two tiles from world (10, 19), so the villager at (8, 17) and the oak at
    // (12, 21) lie on its opposite corners. Choice 0 takes both and leaves the building; choice 1
    // takes the building and leaves them.
    for (const Case& c : {Case{0, {2, 3}}, Case{1, {1}}}) {
        editor_test::Open(state, file);
        state.terrain_tool = 5;
        state.erase_choice = c.choice;
        state.brush_size = 3;
        Editor::Paint(state, 10, 19);
        for (int32_t id = 1; id <= 4; ++id) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end();
            bool in_file = false;
            // Ids are unique across players in this fixture, so finding the id under any of the
            // three owners is enough.
            for (int32_t p = 0; p <= 2; ++p) in_file = in_file || FindIn(state, p, id);
            EXPECT_EQ(in_file, !gone) << c.choice << ": " << id;
        }
    }
}

// World tile of cliff cell (cx, cy)'s middle tile.
void CellTile(int64_t w, int32_t cx, int32_t cy, int32_t& x, int32_t& y) { World(w, 3 * cx + 1, 3 * cy + 1, x, y); }

// Plays one full stroke: press on the first cell, drag to each of the others, release. There must
// be at least one cell. Neighbouring entries may lie several cells apart, as the tool fills the
// cells between. With raise false the stroke erases.
void Drag(Editor::State& s, std::vector<std::pair<int32_t, int32_t>> cells, bool raise = true) {
    int32_t x = 0, y = 0;
    CellTile(s.file.width, cells[0].first, cells[0].second, x, y);
    Editor::CliffDown(s, x, y, raise);
    for (size_t i = 1; i < cells.size(); ++i) {
        CellTile(s.file.width, cells[i].first, cells[i].second, x, y);
        Editor::CliffDrag(s, x, y);
    }
    Editor::CliffUp(s);
}

using P = std::array<int8_t, 4>;

// The four links of a cell stand in the order +x, +y, -x, -y, so {0, 1, 1, 0} joins the cells at y
// + 1 and x - 1.
TEST_F(EditorTest, ADraggedCliffLineHasEndsStraightsAndACorner) {
    editor_test::Open(state, Blank(30, 30));
    Drag(state, {{0, 0}, {3, 2}});
    struct Case {
        int32_t cx, cy;
        P links;
    };
    // The drag from (0, 0) to (3, 2) runs along x first and then along y, turning at (3, 0). That
    // is four cells and two more, six pieces; (1, 1) and (4, 0) lie beside the line and have no
    // links.
    for (const Case& c : {Case{0, 0, {1, 0, 0, 0}}, Case{1, 0, {1, 0, 1, 0}}, Case{2, 0, {1, 0, 1, 0}},
                          Case{3, 0, {0, 1, 1, 0}}, Case{3, 1, {0, 1, 0, 1}}, Case{3, 2, {0, 0, 0, 1}},
                          Case{1, 1, {0, 0, 0, 0}}, Case{4, 0, {0, 0, 0, 0}}})
        EXPECT_EQ(Editor::CliffLinks(state, c.cx, c.cy), c.links) << c.cx << "," << c.cy;
    EXPECT_EQ(state.file.players[0].units.size(), 6u);
    // Each piece has its entity after the release's rebuild.
    for (const Scenario::Unit& u : state.file.players[0].units) EXPECT_NE(EntityOf(state, 0, u.id), ECS::kNull) << u.id;

    // Erasing the corner makes ends of its two neighbours.
    Drag(state, {{3, 0}}, false);
    EXPECT_EQ(Editor::CliffLinks(state, 3, 0), (P{0, 0, 0, 0}));
    EXPECT_EQ(Editor::CliffLinks(state, 2, 0), (P{0, 0, 1, 0}));
    EXPECT_EQ(Editor::CliffLinks(state, 3, 1), (P{0, 1, 0, 0}));
}

TEST_F(EditorTest, ADragEndingInAStraightMakesACorner) {
    editor_test::Open(state, Blank(30, 30));
    Drag(state, {{0, 1}, {4, 1}});  // a straight along x through (2, 1)
    Drag(state, {{2, 3}, {2, 1}});  // up into it
    // Before the second stroke this cell linked +x and -x. The stroke comes from the +y side, so
    // link 1 must appear, link 3 must stay empty, and one of the two old links must go to keep the
    // piece at two links.
    const P mid = Editor::CliffLinks(state, 2, 1);
    EXPECT_EQ(mid[3], 0);
    EXPECT_NE(mid[1], 0);
    EXPECT_EQ((mid[0] != 0) + (mid[2] != 0), 1);  // one of the old links stays: a corner
    // The neighbour whose link was dropped lost its link to this cell.
    const int32_t dropped = mid[0] != 0 ? 1 : 3;
    // Links must agree from both sides. If +x was kept, the dropped neighbour is (1, 1) and its +x
    // link, index 0, must be clear; otherwise it is (3, 1) and its -x link, index 2.
    EXPECT_EQ(Editor::CliffLinks(state, dropped, 1)[mid[0] != 0 ? 0 : 2], 0);
}

TEST_F(EditorTest, APressInTheLastCellRowStartsNothingAndVariantsRepeat) {
    editor_test::Open(state, Blank(20, 20));
    int32_t x = 0, y = 0;
    World(20, 19, 1, x, y);  // cell (6, 0): tiles 18 to 20, the last off the map
    Editor::CliffDown(state, x, y, true);
    Editor::CliffUp(state);
    EXPECT_TRUE(state.file.players[0].units.empty());
    EXPECT_EQ(state.cliff_cells[1], -1);

    // The same stroke on two fresh maps must give the same pieces, so the choice of variant may
    // not change from run to run.
    std::vector<int32_t> frames[2];
    for (auto& out : frames) {
        editor_test::Open(state, Blank(30, 30));
        Drag(state, {{0, 0}, {8, 0}});
        // Packs type and frame into one number, which keeps pieces apart as long as frames stay
        // below 100.
        for (const Scenario::Unit& u : state.file.players[0].units) out.push_back(u.type * 100 + u.frame);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0].size(), 9u);
    // Leaves out the first and last pieces, which are ends; the remaining seven are straights and
    // must show exactly two different values.
    std::set<int32_t> straights(frames[0].begin() + 1, frames[0].end() - 1);
    EXPECT_EQ(straights.size(), 2u);  // both variants appear along the line
}

Scenario::File CopyFixture() {
    Scenario::File file = Blank(20, 20);
    // Terrain differs along both axes, as a row of 20 shifts the cycle of 7 by 6, so a copy with
    // its cells mixed up shows. Elevation repeats in each row because 20 is a multiple of 5. The
    // values go directly into the file, without the brush, so no trees grow from them.
    for (uint32_t i = 0; i < 400; ++i) {
        file.terrain[i] = uint8_t(i % 7);
        file.elevation[i] = uint8_t(i % 5);
    }
    file.players[1].units.push_back(Object(1, kToolsVillager, 2.5, 3.5));
    file.players[1].units.back().rotation = ToolsF(0.7853982);
    file.players[0].units.push_back(Object(2, kOak, 4.5, 4.5));
    file.players[1].units.push_back(Object(3, kTownCentre, 3.5, 4.5));
    Scenario::Unit held = Object(4, kToolsVillager, 3.5, 4.5);
    // Holds the id of the town centre above, whose position it shares; copying must skip it.
    held.garrison = 3;
    file.players[1].units.push_back(held);
    file.next_unit_id = 5;
    return file;
}

TEST_F(EditorTest, TurningTheClipboardMovesCellsAndObjects) {
    editor_test::Open(state, CopyFixture());
    state.area_chosen = 1;
    // The corners may come in any order: from (4, 4) to (2, 3) covers columns 2 to 4 and rows 3 to
    // 4, both ends included.
    state.area = {4, 4, 2, 3};  // 3 x 2
    Editor::CopyArea(state);
    ASSERT_EQ(state.clipboard_width, 3);
    ASSERT_EQ(state.clipboard_height, 2);
    // Not the garrisoned villager: the villager, the oak, the centre.
    ASSERT_EQ(state.clipboard_objects.size(), 3u);
    // Nature first: the oak, then the villager, then the centre.
    EXPECT_EQ(state.clipboard_objects[0].unit.type, kOak);
    // Positions on the clipboard count from the area's low corner: the villager at (2.5, 3.5)
    // minus (2, 3) gives (0.5, 0.5).
    EXPECT_EQ(state.clipboard_objects[1].unit.x, ToolsF(0.5));
    EXPECT_EQ(state.clipboard_objects[1].unit.y, ToolsF(0.5));
    const auto terrain = state.clipboard_terrain, elevation = state.clipboard_elevation;
    std::vector<std::pair<int64_t, int64_t>> at;
    for (const auto& o : state.clipboard_objects) at.push_back({o.unit.x.raw, o.unit.y.raw});

    Editor::TurnCopy(state, 0);
    EXPECT_EQ(state.clipboard_width, 2);
    EXPECT_EQ(state.clipboard_height, 3);
    // After a quarter turn the clipboard is 2 wide, so cell (x, y) is at y * 2 + x, while the
    // saved copy still uses a width of 3. Cell (x, y) goes to (y, 2 - x).
    EXPECT_EQ(state.clipboard_terrain[2 * 2 + 0], terrain[0]);  // cell (0, 0) goes to (0, 2)
    EXPECT_EQ(state.clipboard_terrain[0 * 2 + 1], terrain[1 * 3 + 2]);  // (2, 1) goes to (1, 0)
    // Three more quarter turns make a full one, which must restore cells and object positions to
    // the exact raw value, without rounding drift.
    for (int32_t i = 0; i < 3; ++i) Editor::TurnCopy(state, 0);
    EXPECT_EQ(state.clipboard_terrain, terrain);
    EXPECT_EQ(state.clipboard_elevation, elevation);
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(state.clipboard_objects[i].unit.x.raw, at[i].first);
        EXPECT_EQ(state.clipboard_objects[i].unit.y.raw, at[i].second);
    }
    // Mode 2 acts as a mirror, not a half turn: the villager's facing goes from a quarter of pi to
    // three quarters, pi minus the angle, and a second call undoes it.
    Editor::TurnCopy(state, 2);
    EXPECT_EQ(state.clipboard_objects[1].unit.rotation, ToolsF(3 * 0.7853982));
    Editor::TurnCopy(state, 2);
    EXPECT_EQ(state.clipboard_terrain, terrain);
    EXPECT_EQ(state.clipboard_objects[1].unit.rotation, ToolsF(0.7853982));
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(state.clipboard_objects[i].unit.x.raw, at[i].first);
}

TEST_F(EditorTest, PastingWritesInsideTheMapWithFreshIdsAndOwners) {
    editor_test::Open(state, CopyFixture());
    state.area_chosen = 1;
    state.area = {2, 3, 4, 4};
    Editor::CopyArea(state);
    state.clipboard_held = 1;
    // Gives the pasted units to paste_player instead of their former owner, 1.
    state.paste_owner_mode = 1;
    state.paste_player = 3;
    // The clipboard is centred on the given file tile: x0 = 11 - 3 / 2 = 10 and y0 = 11 - 2 / 2 =
    // 10 in whole numbers.
    Editor::LayCopy(state, 11, 11);  // x0 = 10, y0 = 10
    Editor::LayCopy(state, 15, 15);
    EXPECT_EQ(state.file.terrain[size_t(10 + 10 * 20)], state.clipboard_terrain[0]);
    // Index 5 is the last cell, column 2 of row 1, since 1 * 3 + 2 = 5; it lands on (10 + 2, 10 +
    // 1).
    EXPECT_EQ(state.file.elevation[size_t(12 + 11 * 20)], state.clipboard_elevation[5]);
    EXPECT_EQ(CountType(state, 3, kToolsVillager), 2);
    EXPECT_EQ(CountType(state, 3, kTownCentre), 2);
    EXPECT_EQ(CountType(state, 0, kOak), 3);  // trees stay with nature
    std::set<int32_t> ids;
    for (int32_t p = 0; p <= 8; ++p)
        for (const Scenario::Unit& u : state.file.players[size_t(p)].units) EXPECT_TRUE(ids.insert(u.id).second) << u.id;
    // The fixture's next id was 5, and two pastes of three objects spend six.
    EXPECT_EQ(state.file.next_unit_id, 11u);
    // The patched world holds what a rebuild from the file holds.
    {
        // Like ExpectLikeRebuild, the snapshot comes before the rebuild, but here the ground is
        // compared by terrain and elevation alone, not by obstruction.
        std::set<std::pair<int32_t, int32_t>> patched;
        for (const auto& [e, r] : state.entities) patched.insert({r.player, r.object});
        std::vector<std::pair<int32_t, int32_t>> ground;
        for (const Physics::Tile& t : state.world->grid.tiles) ground.push_back({int32_t(t.terrain), t.elevation});
        testing::internal::CaptureStdout();
        Editor::BuildWorld(state, true);
        testing::internal::GetCapturedStdout();
        std::set<std::pair<int32_t, int32_t>> rebuilt;
        for (const auto& [e, r] : state.entities) rebuilt.insert({r.player, r.object});
        EXPECT_EQ(patched, rebuilt);
        std::vector<std::pair<int32_t, int32_t>> again;
        for (const Physics::Tile& t : state.world->grid.tiles) again.push_back({int32_t(t.terrain), t.elevation});
        EXPECT_EQ(ground, again);
    }

    // Overhanging the corner: only the inside tiles, and objects that would stand outside are dropped.
    const size_t before = state.file.players[0].units.size() + state.file.players[3].units.size();
    const std::vector<uint8_t> terrain = state.file.terrain;
    Editor::LayCopy(state, 19, 19);  // x0 = 18, y0 = 18: columns 18..20, rows 18..19
    // Four of the six cells lie on the map. The count may be lower, because a pasted cell can
    // equal the terrain already there.
    EXPECT_EQ(Changed(terrain, state.file.terrain) <= 4, true);
    EXPECT_EQ(state.file.terrain[size_t(18 + 18 * 20)], state.clipboard_terrain[0]);
    // Villager (18.5, 18.5) and centre (19.5, 19.5) inside, the oak (20.5, 19.5) outside.
    EXPECT_EQ(state.file.players[0].units.size() + state.file.players[3].units.size(), before + 2);

    // The ids run out: a notice, nothing wraps.
    state.file.next_unit_id = uint32_t(INT32_MAX);
    const size_t count = state.file.players[0].units.size() + state.file.players[3].units.size();
    Editor::LayCopy(state, 11, 11);
    // INT32_MAX is the last id that fits a unit's signed field, so one object is placed. It is the
    // oak, as nature's objects come first on the clipboard, and the next two are dropped with a
    // notice in the status.
    EXPECT_EQ(state.file.players[0].units.size() + state.file.players[3].units.size(), count + 1);
    EXPECT_EQ(state.file.players[0].units.back().id, INT32_MAX);
    EXPECT_FALSE(state.status.empty());
}

TEST_F(EditorTest, EveryToolsResultSurvivesSavingAndOpening) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(30, 30));
    state.terrain_tool = 1;
    state.terrain_choice = 2;
    state.brush_size = 2;
    Editor::Paint(state, 5, 5);
    state.terrain_tool = 2;
    state.elevation_choice = 3;
    Editor::Paint(state, 20, 20);
    Drag(state, {{5, 5}, {7, 6}});
    state.units_player = 2;
    state.list_kind = 1;
    ASSERT_TRUE(ChooseTool(state, kToolsVillager));
    Editor::Place(state, 15.0f, 10.0f);
    // Copied before saving, so the comparison is with what the tools made, whatever saving does to
    // the state.
    const Scenario::File made = state.file;
    const std::string path = fm_test::TestFile("tools.scn");
    Editor::State again;
    // Starts from a map of another size, so that matching contents can only come from the opened
    // file.
    editor_test::Open(again, Blank(10, 10));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool saved = Editor::SaveTo(state, path, false);
    const bool opened = Editor::Open(again, path);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Checked only after both captures are closed; a fatal check in between would leave the output
    // captured for later tests.
    ASSERT_TRUE(saved);
    ASSERT_TRUE(opened);
    EXPECT_EQ(again.file.terrain, made.terrain);
    EXPECT_EQ(again.file.elevation, made.elevation);
    for (int32_t p = 0; p <= 8; ++p) {
        // A fatal check, because the loop below indexes both lists by the same position. Units
        // must come back in the same order, not merely as the same set.
        ASSERT_EQ(again.file.players[size_t(p)].units.size(), made.players[size_t(p)].units.size()) << p;
        for (size_t i = 0; i < made.players[size_t(p)].units.size(); ++i) {
            const Scenario::Unit &a = again.file.players[size_t(p)].units[i], &b = made.players[size_t(p)].units[i];
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.frame, b.frame);
        }
    }
    // The opened world is built whole from the file, while the first one was patched by Place
    // after the cliff stroke, so equal counts show that both ways agree.
    EXPECT_EQ(again.entities.size(), state.entities.size());
}

} // namespace

namespace {

using editor_test::Press;
using editor_test::Release;

// Sends press and release through the event handler, as real input would, so the tests cover the
// hit areas and not just the tool functions.
void ClickAt(Editor::State& s, int32_t x, int32_t y) {
    Editor::HandleEvent(s, Press(x, y));
    Editor::HandleEvent(s, Release(x, y));
}

TEST_F(EditorTest, TheTerrainPanelChoosesToolsAndBrushesAndHoldsTheClipboard) {
    editor_test::Open(state, Blank(40, 40));
    state.tab = 2;
    // Runs after the tab is set and before the panel's position is read, since the clicks below
    // are offsets from it.
    Editor::Layout(state);
    const int32_t px = state.panel.x, py = state.panel.y;
    struct Case {
        int32_t x, y;
        int32_t tool, brush;
    };
    // Tool radios down the left, brush radios at the right of the list.
    for (const Case& c : {Case{7, 23 + 22 * 1 + 10, 2, 1}, Case{370, 60 + 10, 2, 3}, Case{7, 23 + 10, 1, 3},
                          Case{370, 100 + 10, 1, 5}, Case{7, 23 + 22 * 4 + 10, 5, 5}}) {
        ClickAt(state, px + c.x, py + c.y);
        EXPECT_EQ(state.terrain_tool, c.tool) << c.x << "," << c.y;
        EXPECT_EQ(state.brush_size, c.brush) << c.x << "," << c.y;
    }
    // The copy tool: the button does nothing until an area is marked on the map.
    ClickAt(state, px + 7, py + 23 + 22 * 3 + 10);
    ASSERT_EQ(state.terrain_tool, 4);
    ClickAt(state, px + 170, py + 30);
    EXPECT_EQ(state.clipboard_held, 0);
    // The middle of the map view, well away from the panel. The drag below moves far enough from
    // here to mark more than one tile.
    const int32_t mx = state.view.x + state.view.w / 2, my = state.view.y + state.view.h / 2;
    Editor::HandleEvent(state, Press(mx, my));
    Editor::HandleEvent(state, editor_test::Motion(mx + 60, my + 20));
    Editor::HandleEvent(state, Release(mx + 60, my + 20));
    ASSERT_EQ(state.area_chosen, 1);
    ClickAt(state, px + 170, py + 30);
    ASSERT_EQ(state.clipboard_held, 1);
    EXPECT_GT(state.clipboard_width * state.clipboard_height, 1);
    const int32_t w = state.clipboard_width, h = state.clipboard_height;
    ClickAt(state, px + 170, py + 50);  // a quarter turn
    EXPECT_EQ(state.clipboard_width, h);
    EXPECT_EQ(state.clipboard_height, w);
    ClickAt(state, px + 170, py + 90);  // paste owner mode
    EXPECT_EQ(state.paste_owner_mode, 1);
    // A press on the map pastes now; the drop button lets the clipboard go.
    state.modified = 0;
    ClickAt(state, mx - 100, my);
    EXPECT_EQ(state.modified, 1);
    // The same button that copied the area: while the clipboard is held, it drops it instead.
    ClickAt(state, px + 170, py + 30);
    EXPECT_EQ(state.clipboard_held, 0);
}

} // namespace
