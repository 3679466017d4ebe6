/*
 * Checks what the entity pass lists and paints while the player is placing a building: which tile
 * the pointer picks, which ghost pieces appear, how they are tinted and whether a footprint
 * outline is shown. Each test edits the shared config and input singletons or the grid, then runs
 * Draw or List and reads the result back from Rendering::Entries and Rendering::Marks. Card edits
 * are followed by Use before the next pass, while input edits such as placing or place_unit are
 * followed by List alone.
 */
#include "tests/render/EntityArt.h"

#include "render/Placement.h"

#include <limits>

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using fm_test::Argb;
using fm_test::Picture;
using Rendering::RenderEntry;

// Sets up three units that take different routes to a ghost: a house made of annexes, a unit with
// a card but no art, and a wall whose picture comes from the building art table. The open and
// blocked cases then differ only in a tile's obstructed flag.
class Placing : public EntityPass {
protected:
    static constexpr int32_t kHouseUnit = 70, kBare = 75, kWallUnit = 72;

    void SetUp() override {
        EntityPass::SetUp();
        Core::ArtTables& cfg = Core::ConfigManager::Get();
        for (Core::ArtTables::TerrainArt& t : cfg.terrain_art) t.map_script_number = 0;
        rules.terrain_restrictions = {std::vector<int32_t>(8, 100)};
        for (const int32_t u : {kHouseUnit, kBare, kWallUnit}) {
            Rule(u).terrain_restriction = 0;
            // The wall covers one tile and the others two by two, so the origin tests meet both
            // odd and even sizes once kBare is widened to 3.
            Card(u).footprint = u == kWallUnit ? 1 : 2;
            Card(u).selection_effect = 1;
        }
        Rule(kWallUnit).unit_class = 27;
        Rule(kWallUnit).adjacent_mode = 1;
        Core::ArtTables::Annex body;
        // Only the body names the unit itself, and it is the piece expected to get the main tint;
        // the side piece leaves unit unset and gets the annex tint.
        body.unit = kHouseUnit;
        body.slp = kHouse;
        Core::ArtTables::Annex side;
        side.slp = kLow;
        side.dx = 1;
        // The same one-tile offset as dx, in fixed point; change both together.
        side.dx_exact = Core::Fixed32::FromInt(1);
        Core::ArtTables::Annex shade;
        shade.slp = kHouseShadow;
        shade.shadow = 1;
        cfg.annexes[kHouseUnit] = {body, side, shade};
        cfg.graphic_table[2970] = {2970, kWall, 1, 1, 20};
        // The wall's sheet is reached in two steps: this entry names graphic 2970, and that row of
        // graphic_table names kWall.
        cfg.building_art[std::to_string(kWallUnit) + ":1:"] = Core::ArtTables::BuildingArt{2970, -1, {-1, -1, -1}};
        cfg.building_art_top_age = std::max(cfg.building_art_top_age, 1);
        // The pointer over tile (10, 10) of the flat map.
        renderer.camera_x = -320;
        // Camera plus mouse gives world pixel (0, 480), and tile (10, 10) projects to ((10 - 10) *
        // 48, (10 + 10) * 24), the same point.
        renderer.camera_y = 480 - 240;
        Core::InputManager::Record& input = Core::InputManager::Get();
        input.mouse_x = 320;
        input.mouse_y = 240;
        input.placing = 1;
    }

    // Returns copies, so a test may sort them without disturbing the draw list.
    std::vector<RenderEntry> Ghosts() {
        std::vector<RenderEntry> out;
        for (const RenderEntry& r : Rendering::Entries())
            if (r.ghost_kind) out.push_back(r);
        return out;
    }
    // The footprint outline's mark, when one is listed.
    const Rendering::SelectionMark* OutlineMark() {
        // The outline has no entity and no texture, only a mark, which tells it from ghosts and
        // from units' own marks. The pointer leads into Rendering::Marks(), so read it before
        // listing again.
        for (const RenderEntry& r : Rendering::Entries())
            if (r.entity == ECS::kNull && r.mark >= 0 && !r.texture) return &Rendering::Marks()[size_t(r.mark)];
        return nullptr;
    }
};

TEST_F(Placing, ThePointerBecomesTheMiddleOfTheFootprint) {
    Use();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Rendering::Placement::OriginTile(*world.data, kHouseUnit, 10.2f, 10.7f, x, y));
    // An even footprint has its middle on a tile corner, half a tile before the origin: the corner
    // nearest (10.2, 10.7) is (10.5, 10.5), which gives origin (11, 11).
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 11);
    Card(kBare).footprint = 3;
    Use();
    ASSERT_TRUE(Rendering::Placement::OriginTile(*world.data, kBare, 10.2f, 10.7f, x, y));
    // An odd footprint has its middle on a tile centre, so each coordinate simply goes to the
    // nearest whole number.
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 11);
    // The 7s are markers: a position that is not a number must return false and leave the output
    // as it was.
    x = y = 7;
    EXPECT_FALSE(Rendering::Placement::OriginTile(*world.data, kBare, std::nanf(""), 1, x, y));
    EXPECT_EQ(x, 7);
    // A wild pointer far off any map gives a tile, not an overflow.
    ASSERT_TRUE(Rendering::Placement::OriginTile(*world.data, kBare, 1e30f, -1e30f, x, y));
}

TEST_F(Placing, AHouseGhostIsTintedByWhetherItsSiteIsOpen) {
    struct Case {
        const char* what;
        bool blocked;
        uint8_t main_kind, annex_kind;
        int32_t outline_colour;
    };
    for (const Case c : {Case{"open", false, 1, 1, 133}, Case{"blocked", true, 2, 3, 36}}) {
        SCOPED_TRACE(c.what);
        // Tile (11, 11) is the origin of the two-tile footprint under the pointer, so obstructing
        // it alone blocks the site.
        world.grid.tiles[size_t(11 + 11 * world.grid.width)].obstructed = c.blocked ? 1 : 0;
        Core::InputManager::Get().place_unit = kHouseUnit;
        Use();
        const Picture p = Draw();
        const std::vector<RenderEntry> ghosts = Ghosts();
        ASSERT_EQ(ghosts.size(), 2u);  // the shadow annex gives none
        const HAL::GraphicAtlas* house = HAL::GraphicCache::Get().GetAtlas(kHouse);
        // The pieces are told apart by sheet, so the test does not depend on their order in the
        // list.
        const RenderEntry& main = ghosts[0].atlas == house ? ghosts[0] : ghosts[1];
        const RenderEntry& annex = ghosts[0].atlas == house ? ghosts[1] : ghosts[0];
        EXPECT_EQ(main.ghost_kind, c.main_kind);
        EXPECT_EQ(annex.ghost_kind, c.annex_kind);
        // Pieces stand round the footprint's middle, (11, 11) - 0.5, the annex a tile further in x.
        EXPECT_FLOAT_EQ(main.depth, 21);
        EXPECT_FLOAT_EQ(annex.depth, 22);
        EXPECT_EQ(main.entity, ECS::kNull);
        EXPECT_EQ(main.mirrored, 0);
        const Rendering::SelectionMark* outline = OutlineMark();
        ASSERT_NE(outline, nullptr);
        const HAL::PaletteColor colour = HAL::GraphicCache::Get().GetPaletteColor(uint64_t(c.outline_colour));
        EXPECT_EQ(Argb(outline->r, outline->g, outline->b), Argb(colour));
        EXPECT_EQ(outline->bar, 0);
        // The tint: kind 1 darkens a quarter of the pixels; kind 2 and 3 paint half in colours from 34 and 36.
        const SDL_Rect left{int(main.destination.x), int(main.destination.y), 32, 60};
        // These are the annex's last ten columns, at the far side from the main strip, so the two
        // blocked tints can be counted separately: 100 of these 200 pixels in colour 36, and 960
        // of the main strip's 1920 in colour 34.
        const SDL_Rect right{int(annex.destination.x + annex.destination.w) - 10, int(annex.destination.y) + 40, 10, 20};
        if (c.blocked) {
            EXPECT_EQ(fm_test::CountOf(p, left, Colour(34)), 32 * 60 / 2);
            EXPECT_EQ(fm_test::CountOf(p, left, Colour(36)), 0);
            EXPECT_EQ(fm_test::CountOf(p, right, Colour(36)), 10 * 20 / 2);
        } else {
            EXPECT_EQ(fm_test::CountOf(p, left, Argb(0, 0, 0)), 32 * 60 / 4);
            EXPECT_EQ(fm_test::CountOf(p, left, Colour(50)), 32 * 60 * 3 / 4);
        }
    }
}

TEST_F(Placing, TheFootprintOutlineNeedsTheSelectionEffectAndNotTheArt) {
    Core::InputManager::Get().place_unit = kBare;  // no annexes, no building art, no rules graphic
    Use();
    List();
    EXPECT_TRUE(Ghosts().empty());
    ASSERT_NE(OutlineMark(), nullptr);
    Card(kBare).selection_effect = 0;
    Use();
    List();
    EXPECT_EQ(OutlineMark(), nullptr);
    // Nothing is placed: nothing is drawn.
    Card(kBare).selection_effect = 1;
    Use();
    // The selection effect is on again by now, so a missing outline can only come from placing
    // being cleared.
    Core::InputManager::Get().placing = 0;
    List();
    EXPECT_EQ(OutlineMark(), nullptr);
    // A unit without a card, or a hostile id, draws nothing either.
    Core::InputManager::Get().placing = 1;
    for (const int32_t unit : {-5, 999999}) {
        Core::InputManager::Get().place_unit = unit;
        List();
        EXPECT_EQ(OutlineMark(), nullptr);
        EXPECT_TRUE(Ghosts().empty());
    }
}

TEST_F(Placing, AWallDragShowsOnePiecePerTileEachWithItsOwnTint) {
    // Tile (7, 5) is the third of the five from (5, 5) to (9, 5), so only the piece at index 2 is
    // expected to have the blocked tint.
    world.grid.tiles[size_t(7 + 5 * world.grid.width)].obstructed = 1;
    Core::InputManager::Record& input = Core::InputManager::Get();
    input.place_unit = kWallUnit;
    input.wall_started = 1;
    input.wall_x = 5;
    input.wall_y = 5;
    // The pointer over tile (9, 5).
    renderer.camera_x = 4 * 48 - 320;
    // With the mouse at (320, 240) the world pixel is (4 * 48, 14 * 24), so x - y = 4 and x + y =
    // 14, which is tile (9, 5).
    renderer.camera_y = 14 * 24 - 240;
    Use();
    List();
    std::vector<RenderEntry> ghosts = Ghosts();
    ASSERT_EQ(ghosts.size(), 5u);
    // Depth is x + y, here 10 to 14 along the row, so after sorting index i is the piece on tile
    // (5 + i, 5).
    std::sort(ghosts.begin(), ghosts.end(), [](const RenderEntry& a, const RenderEntry& b) { return a.depth < b.depth; });
    for (size_t i = 0; i < ghosts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ghosts[i].depth, float(5 + i + 5));
        EXPECT_EQ(ghosts[i].ghost_kind, i == 2 ? 3 : 1);
    }
    EXPECT_EQ(OutlineMark(), nullptr);  // walls show no footprint outline
}

} // namespace

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using Rendering::RenderEntry;

// Runs on the plain EntityPass fixture, so it fills in the card, annexes and input itself.
TEST_F(EntityPass, AGhostPieceWithoutAFiniteSpotIsLeftOutAndTheRestDraws) {
    Core::ArtTables& cfg = Core::ConfigManager::Get();
    Card(70).footprint = 2;
    Core::ArtTables::Annex body;
    body.unit = 70;
    body.slp = kHouse;
    Core::ArtTables::Annex wild;
    wild.slp = kLow;
    wild.dx = std::numeric_limits<float>::infinity();
    // Opposite infinities are needed: their sum in the depth is not a number, whereas one alone
    // would give an infinite depth.
    wild.dy = -std::numeric_limits<float>::infinity();
    // The bad piece comes first, so the test also shows that dropping it does not stop the pieces
    // after it.
    cfg.annexes[70] = {wild, body};
    Use();
    Core::InputManager::Record& input = Core::InputManager::Get();
    input.placing = 1;
    input.place_unit = 70;
    input.mouse_x = 320;
    input.mouse_y = 240;
    // The capture spans both Draw and List, two passes that each meet the bad piece, so a message
    // repeated per pass would show up twice.
    testing::internal::CaptureStderr();
    Draw();
    List();
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<RenderEntry> ghosts;
    for (const RenderEntry& r : Rendering::Entries())
        if (r.ghost_kind) ghosts.push_back(r);
    ASSERT_EQ(ghosts.size(), 1u);
    EXPECT_EQ(ghosts[0].atlas, HAL::GraphicCache::Get().GetAtlas(kHouse));
    // Said once, not every frame.
    const std::string line = "[Render] a draw record whose depth is not a number was left out";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    // The first and last places found are equal only when the line occurs exactly once.
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

} // namespace
