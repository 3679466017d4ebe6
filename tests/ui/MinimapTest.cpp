// The minimap on the headless GL renderer with the game folder's palette and terrain colours: the
// projection and its inverse, which entities get dots in each mode, the cached ground and fog layers
// following edits and sight, the alert stages, and the colour slot of players out of range.
#include "ui/Minimap.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "render/Renderer.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "tests/SdlWindow.h"
#include "ui/Alerts.h"
#include "ui/InterfaceLayout.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using fm_test::Argb;
using fm_test::Picture;
using namespace Rendering::UIRenderer;
namespace C = ECS::Components;

// The projection as the minimap's own description gives it, written out here once more.
SDL_FPoint Expected(const SDL_FRect& r, double tx, double ty, double w, double h) {
    // Tile (0, 0) falls on the middle of the top edge, x runs to the right corner and y to the
    // left one. In a rectangle at (10, 20) of 200 x 100 over 60 x 40 tiles, tile (30, 0) gives x =
    // 110 + 0.5 * 100 = 160 and y = 20 + 0.5 * 50 = 45.
    return SDL_FPoint{float(r.x + r.w / 2 + (tx / w - ty / h) * r.w / 2), float(r.y + (tx / w + ty / h) * r.h / 2)};
}

TEST(MinimapProjection, CornersEdgesAndTheInverse) {
    const SDL_FRect r{10, 20, 200, 100};
    float tx = -1, ty = -1;
    struct Case { const char* name; float px, py; bool inside; float tx, ty; };
    for (const Case& c : {
             Case{"top corner", 110, 20, true, 0, 0},
             Case{"right corner", 210, 70, true, 60, 0},
             Case{"bottom corner", 110, 120, true, 60, 40},
             Case{"left corner", 10, 70, true, 0, 40},
             Case{"middle of the top-right edge", 160, 45, true, 30, 0},
             Case{"the rectangle's top-left, outside the diamond", 11, 21, false, 0, 0},
             Case{"just past the top-right edge", 161, 44, false, 0, 0},
             Case{"below the bottom corner", 110, 121, false, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The point (161, 44) lies 0.51 to the right and 0.48 down in units of the half sizes,
        // which puts the tile's y at (0.48 - 0.51) / 2 of the map, just below 0 and so outside.
        ASSERT_EQ(MinimapUnproject(r, c.px, c.py, 60, 40, tx, ty), c.inside);
        // For a point outside the map only the returned answer is compared; the two outputs are
        // not looked at.
        if (!c.inside) continue;
        EXPECT_NEAR(tx, c.tx, 1e-3);
        EXPECT_NEAR(ty, c.ty, 1e-3);
    }
    // The inverse of the projection wherever the tile lies on the map.
    for (double x : {0.0, 0.5, 13.25, 59.0, 60.0})
        for (double y : {0.0, 7.5, 39.75, 40.0}) {
            const SDL_FPoint want = Expected(r, x, y, 60, 40);
            const SDL_FPoint got = MinimapProject(r, float(x), float(y), 60, 40);
            EXPECT_NEAR(got.x, want.x, 1e-3);
            EXPECT_NEAR(got.y, want.y, 1e-3);
            ASSERT_TRUE(MinimapUnproject(r, got.x, got.y, 60, 40, tx, ty));
            EXPECT_NEAR(tx, x, 1e-3);
            EXPECT_NEAR(ty, y, 1e-3);
        }
    // A width of 0 would be a division by zero. NAN fails every comparison with a number, so a
    // plain test for w <= 0 would let it through.
    for (const SDL_FRect empty : {SDL_FRect{0, 0, 0, 50}, SDL_FRect{0, 0, 50, -1}, SDL_FRect{0, 0, NAN, 50}})
        EXPECT_FALSE(MinimapUnproject(empty, 0, 0, 60, 40, tx, ty));
}

// At this size one tile step is 6 pixels across and 3 down, so tile (10, 10) of 20 x 20 is drawn
// at pixel (120, 60), the middle of the picture.
constexpr int32_t kW = 240, kH = 120, kTiles = 20;

class Minimap : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        Open(kW, kH);
        const std::filesystem::path data = std::filesystem::path(FM_GAME_DIR) / "assets/original";
        ASSERT_TRUE(InitCache((data / "Data/graphics.drs").string(), (data / "interfac_extracted/50500.bina").string()));
        // A function's static is initialised once, so the table is read for the first test only
        // and the same result is checked again in each later one.
        static const bool terrain = Core::ConfigManager::Get().LoadTerrainData(
            (std::filesystem::path(FM_GAME_DIR) / "assets/extracted_data/terrain.json").string());
        ASSERT_TRUE(terrain);
        // The drawing goes to a texture of a known format, which Draw reads back for comparing
        // single pixels.
        target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        ASSERT_NE(target, nullptr);
        Core::g_local = 1;
        Rendering::ResetInterfaceState();
        Rendering::Alerts::Reset();
        // With the clock held, two pictures of one state are equal, and an alert that starts at
        // 1000 has age 0.
        HAL::Clock::Hold(1000);
        ASSERT_TRUE(world.grid.Resize(kTiles, kTiles));
        // Everything is revealed by default, so sight hides no dot; the tests about fog set vision
        // up again with Reveal::Normal.
        ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::All);
        // The view far off the map, so its outline stays out of the way.
        renderer.camera_x = -5000;
        renderer.camera_y = -5000;
    }
    void TearDown() override {
        // The kept layers and the target were made for this window's renderer and have to go
        // before the window does: destroying a renderer frees its textures, and a later
        // SDL_DestroyTexture would use a dead handle.
        ForgetMinimap();
        Rendering::Alerts::Reset();
        Rendering::ResetInterfaceState();
        if (target) SDL_DestroyTexture(target);
        fm_test::SdlWindow::TearDown();
    }

    Picture Draw(SDL_FRect rect = SDL_FRect{0, 0, kW, kH}, bool by_steps = false) {
        SDL_SetRenderTarget(win.renderer, target);
        // The dark blue background is a marker: a pixel still at (0, 0, 90) was not drawn over.
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 90, 255);
        SDL_RenderClear(win.renderer);
        DrawMinimapIn(world, renderer, win.renderer, rect, SDL_FRect{0, 0, 8, 8}, by_steps);
        // DrawMinimapIn may draw into layers of its own, so the caller's target has to be back
        // afterwards, or the next drawing would land in a layer.
        EXPECT_EQ(SDL_GetRenderTarget(win.renderer), target);
        return Read(target);
    }
    ECS::Entity Unit(uint8_t owner, float x, float y, int32_t unit = 74) {
        const ECS::Entity e = world.registry.Create();
        // Fixed32 holds 32 fraction bits, so a coordinate is multiplied by 2 to the power of 32:
        // 0.5 becomes 2147483648.
        const C::Vector2D at{Core::Fixed32{int64_t(double(x) * 4294967296.0)}, Core::Fixed32{int64_t(double(y) * 4294967296.0)}};
        world.registry.Emplace<C::Transform>(e, C::Transform{at, at});
        world.registry.Emplace<C::Owner>(e, owner);
        world.registry.Emplace<C::Identity>(e, unit);
        return e;
    }
    static uint32_t Colour(SDL_Color c) { return Argb(c.r, c.g, c.b); }
    static uint32_t PaletteAt(uint64_t i) { return Argb(HAL::GraphicCache::Get().GetPaletteColor(i)); }
    int64_t Count(const Picture& p, uint32_t colour) { return fm_test::CountOf(p, p.All(), colour); }

    SDL_Texture* target = nullptr;
    ECS::Simulation world;
    Rendering::Renderer renderer;
};

// Dots on one spot: the one the world's walk meets last is on top, however many of nature's entities
// lie between them in the walk and whichever storage drives it.
TEST_F(Minimap, OfUnitsOnOneSpotTheFirstMadeIsOnTop) {
    // The two names stand just for the colours of players 2 and 3; the palette decides what they
    // are, so they are first checked to differ.
    const uint32_t blue = Colour(MinimapColour(2)), red = Colour(MinimapColour(3));
    ASSERT_NE(blue, red);
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10, 10, kTiles, kTiles);
    // Without trees the two soldiers are alone. With 30, nature's units stand between and behind
    // them in the order of creation, on rows 2 and 16, away from the spot being read.
    for (const int32_t trees : {0, 30}) {
        SCOPED_TRACE(trees);
        world.registry.Clear();
        Unit(2, 10, 10);
        for (int32_t i = 0; i < trees; ++i) Unit(0, float(i % 20), 2);
        Unit(3, 10, 10);
        for (int32_t i = 0; i < trees; ++i) Unit(0, float(i % 20), 16);
        for (int32_t i = 0; i < trees; ++i) {  // places without owners: the owners drive the walk
            const ECS::Entity e = world.registry.Create();
            world.registry.Emplace<C::Transform>(e, C::Transform{});
        }
        for (const bool layers : {false, true}) {
            MinimapDotLayers() = layers;
            EXPECT_EQ(Draw().At(int(std::floor(at.x)), int(std::floor(at.y))), blue);
        }
        // The switch is shared by all tests, so it is left at true for those that follow.
        MinimapDotLayers() = true;
    }
}

TEST_F(Minimap, ALivingSoldierHasADotTheDyingAndTheDeadNone) {
    const uint32_t red = Colour(MinimapColour(2));
    const ECS::Entity living = Unit(2, 10, 10);
    // The three stand apart, so a count of 4 can come only from the living one; the dying and the
    // dead would add 4 each.
    const ECS::Entity dying = Unit(2, 4, 4);
    world.registry.Emplace<C::Dying>(dying, C::Dying{500});
    const ECS::Entity corpse = Unit(2, 16, 4);
    world.registry.Emplace<C::Corpse>(corpse);
    Picture p = Draw();
    EXPECT_EQ(Count(p, red), 4);  // one 2 x 2 dot
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10, 10, kTiles, kTiles);
    // A 2 x 2 dot covers the projected pixel and its neighbours to the left and above: (119, 59)
    // to (120, 60).
    EXPECT_EQ(p.At(int(std::floor(at.x)) - 1, int(std::floor(at.y)) - 1), red);
    EXPECT_EQ(p.At(int(std::floor(at.x)), int(std::floor(at.y))), red);
    world.registry.Destroy(living);
    EXPECT_EQ(Count(Draw(), red), 0);
}

TEST_F(Minimap, ModesLeaveOutWorkersBuildingsObjectsOrTheRest) {
    const uint32_t soldier = Colour(MinimapColour(2)), worker = Colour(MinimapColour(3)),
                   building = Colour(MinimapColour(4)), object = PaletteAt(56);
    // Four dot colours and the ground's three shades make 7; a set of that size proves that no two
    // are equal, without which counting pixels by colour would mix them up.
    const Core::ConfigManager::TerrainArt& ground = Core::ConfigManager::Get().GetTerrainArt(world.grid.GetTile(0, 0).terrain);
    std::set<uint32_t> colours{soldier, worker, building, object};
    for (int32_t shade : ground.minimap_shades) colours.insert(PaletteAt(uint64_t(shade)));
    ASSERT_EQ(colours.size(), 7u) << "the sample colours coincide";
    Unit(2, 5, 5);
    Unit(2, 6, 12);
    world.registry.Emplace<C::Worker>(Unit(3, 12, 6));
    C::Building standing;
    standing.complete = 1;
    standing.footprintHeld = 1;
    world.registry.Emplace<C::Building>(Unit(4, 14, 14, -1), standing);  // no card: a dot of 3
    // The tree has no owner: its dot comes from the marker, whose value is the palette index of
    // the colour, here 56.
    const ECS::Entity tree = world.registry.Create();
    world.registry.Emplace<C::Transform>(tree, C::Transform{{Core::Fixed32::FromInt(3), Core::Fixed32::FromInt(16)}, {}});
    world.registry.Emplace<C::MinimapMarker>(tree, uint8_t(56));
    struct Case { int32_t mode; int64_t soldiers, workers, buildings, objects; };
    // Two soldiers give 2 x 4 = 8 pixels, the worker 4, the building 3 x 3 = 9 and the tree 4.
    // Mode 1 leaves only the soldiers, mode 2 leaves out only them.
    for (const Case c : {Case{0, 8, 4, 9, 4}, Case{1, 8, 0, 0, 0}, Case{2, 0, 4, 9, 4}}) {
        SCOPED_TRACE(c.mode);
        Rendering::HudState().minimap_mode = c.mode;
        const Picture p = Draw();
        EXPECT_EQ(Count(p, soldier), c.soldiers);
        EXPECT_EQ(Count(p, worker), c.workers);
        EXPECT_EQ(Count(p, building), c.buildings);
        EXPECT_EQ(Count(p, object), c.objects);
    }
}

TEST_F(Minimap, TheSelectionIsWhiteOverItsOwnersColourAndTheViewIsOutlined) {
    const uint32_t red = Colour(MinimapColour(2)), white = PaletteAt(255);
    ASSERT_NE(red, white);
    const ECS::Entity e = Unit(2, 10, 10);
    world.registry.Emplace<C::Selectable>(e, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    Picture p = Draw();
    // The count stays at 4, so the white dot replaces the owner's one in place instead of framing
    // it.
    EXPECT_EQ(Count(p, red), 0);
    EXPECT_EQ(Count(p, white), 4);
    // The camera on the map's top corner: the outline runs from the diamond's top corner.
    world.registry.Get<C::Selectable>(e).selected = 0;
    renderer.camera_x = renderer.camera_y = 0;
    SDL_SetRenderTarget(win.renderer, target);
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 90, 255);
    SDL_RenderClear(win.renderer);
    // Draw fixes the view at 8 x 8, so the call is written out here with one of 480 x 240, whose
    // outline is long enough to be counted.
    DrawMinimapIn(world, renderer, win.renderer, SDL_FRect{0, 0, kW, kH}, SDL_FRect{0, 0, 480, 240});
    p = Read(target);
    EXPECT_EQ(p.At(kW / 2, 0), Argb(255, 255, 255));
    EXPECT_GT(Count(p, Argb(255, 255, 255)), 10);
}

TEST_F(Minimap, ATerrainEditRedrawsTheGroundAtOnce) {
    // The middle of tile (10, 10) falls on pixel (120, 63), three rows below the tile's top
    // corner.
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10.5f, 10.5f, kTiles, kTiles);
    const int x = int(at.x), y = int(at.y);
    const Picture before = Draw();
    const Core::ConfigManager& tables = Core::ConfigManager::Get();
    auto shade = [&](Core::TerrainType t) { return PaletteAt(uint64_t(tables.GetTerrainArt(t).minimap_shades[1])); };
    EXPECT_EQ(before.At(x, y), shade(world.grid.GetTile(10, 10).terrain));
    // The block of 5 x 5 tiles around (10, 10) changes as a whole, so that the pixel's neighbours
    // turn to ice too and no edge between two terrains lies near it. The clock is not moved on:
    // the redraw must come from the edit and not from a timer.
    for (int ty = 8; ty < 13; ++ty)
        for (int tx = 8; tx < 13; ++tx) world.grid.SetTerrain(tx, ty, Core::TerrainType::Ice);
    ASSERT_NE(shade(Core::TerrainType::Ice), before.At(x, y));
    EXPECT_EQ(Draw().At(x, y), shade(Core::TerrainType::Ice));
}

TEST_F(Minimap, ANewSightShowsInTheFogWithinAQuarterSecond) {
    ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::Normal);
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10.5f, 10.5f, kTiles, kTiles);
    const int x = int(at.x), y = int(at.y);
    const uint32_t black = Argb(0, 0, 0);
    EXPECT_EQ(Draw().At(x, y), black);  // unexplored
    ECS::Vision::Explore(world.registry, 1, 10, 10, 3);
    // The layer is renewed when it is more than 250 ms old: at exactly 250 the picture is still
    // black, one millisecond later the explored tile shows.
    HAL::Clock::Advance(250);
    EXPECT_EQ(Draw().At(x, y), black) << "the fog layer is at most 250 ms old, not newer";
    HAL::Clock::Advance(1);
    const uint32_t explored = Draw().At(x, y);
    // Explored ground out of sight is darkened, not hidden.
    EXPECT_NE(explored, black);
    const Core::ConfigManager::TerrainArt& ground = Core::ConfigManager::Get().GetTerrainArt(world.grid.GetTile(10, 10).terrain);
    EXPECT_NE(explored, PaletteAt(uint64_t(ground.minimap_shades[1])));
    // A new game redraws at once.
    ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::Normal);
    // The clock has not moved since the last redraw, so only the changed serial can make the fog
    // layer start again.
    ++GameSerial();
    EXPECT_EQ(Draw().At(x, y), black);
}

// The dots kept in layers show what drawing them into the frame shows, frame after frame, while the
// world changes between steps as the editor changes it, over a step, in every mode, under an alert, with
// a large building at the map's corner, a unit off the map and on a minimap at a fraction of a pixel.
TEST_F(Minimap, DotsKeptInLayersShowWhatTheFrameWouldDrawAfterEveryChange) {
    ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    for (int32_t y = 0; y < kTiles; ++y)
        for (int32_t x = 0; x < kTiles; ++x) {
            // Bit 1 stands for player 1, the local one. Tiles with x below 12 are in sight; from
            // there on the ground is explored while x + y is below 30 and black after that.
            if (x + y < 30) map.explored[size_t(x + y * kTiles)] = 1u << 1;
            if (x < 12) map.visible[size_t(x + y * kTiles)] = 1u << 1;
        }
    std::vector<ECS::Entity> units;
    // Sixty units a tile or more apart, so that no dot hides another.
    for (int32_t i = 0; i < 60; ++i) units.push_back(Unit(uint8_t(1 + i % 4), float(i % 10) + 0.3f, float(i / 10) * 1.5f + 0.6f));
    world.registry.Emplace<C::Worker>(units[5]);
    // The places repeat after 20 trees, so each of the second twenty stands on one of the first:
    // tree 20 at (0, 0) like tree 0, but in colour 58 instead of 56. Layers that changed the order
    // of the dots would show it.
    for (int32_t i = 0; i < 40; ++i) {
        const ECS::Entity tree = world.registry.Create();
        const C::Vector2D at{Core::Fixed32::FromInt(i % 20), Core::Fixed32::FromInt(i * 3 % 20)};
        world.registry.Emplace<C::Transform>(tree, C::Transform{at, at});
        world.registry.Emplace<C::MinimapMarker>(tree, uint8_t(56 + i % 3));
    }
    // A beast on explored ground out of sight, hidden until it is seen.
    const ECS::Entity beast = world.registry.Create();
    // The x of 153 / 10 = 15.3 is worked out in integers. It is past 12, and 15.3 + 9 is below 30,
    // so the ground there is explored but out of sight.
    const C::Vector2D beast_at{Core::Fixed32::FromRaw((int64_t(153) << 32) / 10), Core::Fixed32::FromInt(9)};
    world.registry.Emplace<C::Transform>(beast, C::Transform{beast_at, beast_at});
    world.registry.Emplace<C::MinimapMarker>(beast, uint8_t(60));
    world.registry.Emplace<C::Health>(beast, C::Health{10, 10, {}});
    const ECS::Entity whole = Unit(2, 4, 4);
    Unit(3, 14, 9);  // out of sight until the step that brings sight there
    // The copy's entity gets no transform: its place is in its own position field, and player
    // names the one who sees it.
    C::Doppelganger copy;
    copy.player = 1;
    copy.owner = 3;
    copy.unit = -1;
    copy.main = 1;
    copy.position = {Core::Fixed32::FromInt(17), Core::Fixed32::FromInt(3)};
    world.registry.Emplace<C::Doppelganger>(world.registry.Create(), copy);
    Rendering::Alerts::Alert& alert = Rendering::Alerts::Ring().alerts[0];
    alert.active = true;
    alert.position = world.registry.Get<C::Transform>(units[3]).position;
    // The start equals the held clock, so the alert stays in its first and largest stage in every
    // picture of this test.
    alert.start = 1000;

    // Building cards of a small and a large footprint (dots of 6 and 64 pixels), for this test alone.
    static constexpr int32_t kSmall = 90001, kLarge = 90002;
    Core::ConfigManager::Get().unit_interfaces[kSmall].footprint = 3;
    Core::ConfigManager::Get().unit_interfaces[kLarge].footprint = 40;
    // The cards go into a table shared with other tests; the destructor takes them out on every
    // return from this one, so that no later test finds units 90001 and 90002.
    struct Forget {
        ~Forget() {
            Core::ConfigManager::Get().unit_interfaces.erase(kSmall);
            Core::ConfigManager::Get().unit_interfaces.erase(kLarge);
        }
    } forget;
    C::Building standing;
    standing.complete = 1;
    standing.footprintHeld = 1;
    world.registry.Emplace<C::Building>(Unit(2, 6, 6, kSmall), standing);
    // The same world is drawn twice, first straight into the frame and then through the layers.
    // The switch ends at true, which lets the loop below call Draw() once more for the kept
    // layers.
    const auto both = [&](SDL_FRect rect) {
        MinimapDotLayers() = false;
        const Picture plain = Draw(rect);
        MinimapDotLayers() = true;
        return std::pair{plain, Draw(rect)};
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up, so their order matters: the whole moves away only after its piece has
    // been marked. Entries that stand for a game step also raise world.tick; the others leave it
    // alone, as the editor does, and the layers still have to notice them.
    const Step steps[] = {
        {"as set up", [] {}},
        {"a unit moved", [&] { world.registry.Get<C::Transform>(units[7]).position.y = Core::Fixed32::FromInt(12); }},
        {"a unit gone", [&] { world.registry.Destroy(units[8]); }},
        {"a unit changed hands", [&] { world.registry.Get<C::Owner>(units[9]).player = 4; }},
        {"a unit dying", [&] { world.registry.Emplace<C::Dying>(units[1], C::Dying{500}); }},
        {"a step with new sight", [&] {
             map.visible[size_t(15 + 9 * kTiles)] = map.visible[size_t(14 + 9 * kTiles)] = 1u << 1;
             ++world.tick;
         }},
        {"a marked piece of a unit, shown where its whole stands", [&] {
             const ECS::Entity piece = world.registry.Create();
             const C::Vector2D at{Core::Fixed32::FromInt(16), Core::Fixed32::FromInt(5)};
             world.registry.Emplace<C::Transform>(piece, C::Transform{at, at});
             world.registry.Emplace<C::MinimapMarker>(piece, uint8_t(61));
             world.registry.Emplace<C::PartOf>(piece, C::PartOf{whole});
         }},
        {"a step that takes a piece's whole out of sight", [&] {
             world.registry.Get<C::Transform>(whole).position = {Core::Fixed32::FromInt(18), Core::Fixed32::FromInt(17)};
             ++world.tick;
         }},
        {"workers only", [&] { Rendering::HudState().minimap_mode = 2; }},
        {"soldiers only", [&] { Rendering::HudState().minimap_mode = 1; }},
        {"a large building at the corner", [&] {
             Rendering::HudState().minimap_mode = 0;
             units.push_back(Unit(1, 0.01f, float(kTiles) - 0.01f, kLarge));
             world.registry.Emplace<C::Building>(units.back(), standing);
         }},
        {"a unit off the map, as a broken saved game may put it", [&] { Unit(1, 0, 2 * kTiles); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const auto [plain, layered] = both(SDL_FRect{0, 0, kW, kH});
        EXPECT_EQ(fm_test::Differs(plain, layered, plain.All()), 0);
        // Drawn again from the kept layers.
        EXPECT_EQ(fm_test::Differs(plain, Draw(), plain.All()), 0);
    }
    // Elsewhere in the frame, where the large building's dot reaches past the minimap, at a fraction of a
    // pixel, and small in the middle, where the dot off the map falls in the frame far from the minimap.
    for (const SDL_FRect rect : {SDL_FRect{10, 6, kW - 30, kH - 20}, SDL_FRect{10.5f, 6, kW - 30, kH - 20},
                                 SDL_FRect{60, 40, 100, 40}}) {
        SCOPED_TRACE(rect.x);
        const auto [plain, layered] = both(rect);
        EXPECT_EQ(fm_test::Differs(plain, layered, plain.All()), 0);
    }
}

// An object's dot shows exactly where the vision rules show the object to the local player: every kind
// of object (nature's, a building of nature's, remembered, living, owned, a piece, a copy) on a tile in
// sight, one explored out of sight and one never explored, drawn into the frame and from the layers.
TEST_F(Minimap, AnObjectsDotShowsWhereTheVisionRulesShowTheObject) {
    ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    for (int32_t y = 0; y < kTiles; ++y)
        for (int32_t x = 0; x < kTiles; ++x) {
            if (x < 12) map.explored[size_t(x + y * kTiles)] = 1u << 1;
            if (x < 6) map.visible[size_t(x + y * kTiles)] = 1u << 1;
        }
    // At x 3 the first whole is in sight, while the second at x 16 stands on ground never
    // explored, so pieces of the two can get different answers in the same column.
    const ECS::Entity whole_seen = Unit(1, 3, 19), whole_unseen = Unit(2, 16, 19);
    C::Building open;
    open.footprintHeld = 0;
    using Make = std::function<void(ECS::Entity)>;
    struct Kind { const char* what; Make make; };
    ECS::Registry& r = world.registry;
    const Kind kinds[] = {
        {"a tree", [](ECS::Entity) {}},
        {"nature's", [&](ECS::Entity e) { r.Emplace<C::Owner>(e, uint8_t(0)); }},
        {"nature's foundation", [&](ECS::Entity e) { r.Emplace<C::Owner>(e, uint8_t(0)); r.Emplace<C::Building>(e, open); }},
        {"remembered by the player", [&](ECS::Entity e) { r.Emplace<C::Remembered>(e, C::Remembered{uint16_t(1u << 1)}); }},
        {"remembered by another", [&](ECS::Entity e) { r.Emplace<C::Remembered>(e, C::Remembered{uint16_t(1u << 2)}); }},
        {"a beast", [&](ECS::Entity e) { r.Emplace<C::Health>(e, C::Health{10, 10, {}}); }},
        {"a sheep of another", [&](ECS::Entity e) { r.Emplace<C::Owner>(e, uint8_t(2)); }},
        {"a piece of a whole in sight", [&](ECS::Entity e) { r.Emplace<C::PartOf>(e, C::PartOf{whole_seen}); }},
        {"a piece of a whole out of sight", [&](ECS::Entity e) { r.Emplace<C::PartOf>(e, C::PartOf{whole_unseen}); }},
    };
    const int32_t columns[] = {2, 8, 15};  // in sight, explored, never explored
    struct Placed { std::string what; ECS::Entity e; float x, y; };
    std::vector<Placed> placed;
    for (size_t k = 0; k < std::size(kinds); ++k)
        for (const int32_t x : columns) {
            const ECS::Entity e = r.Create();
            // A row further is 6 pixels across and 3 down, more than the size of a 2 x 2 dot, so
            // no marker hides its neighbour's.
            const C::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(int32_t(2 * k))};
            r.Emplace<C::Transform>(e, C::Transform{at, at});
            r.Emplace<C::MinimapMarker>(e, uint8_t(56));
            kinds[k].make(e);
            placed.push_back({std::string(kinds[k].what) + " at x " + std::to_string(x), e, float(x), float(2 * k)});
        }
    // Copies: the player's own shows anywhere, another's nowhere.
    for (const uint8_t player : {uint8_t(1), uint8_t(2)})
        for (const int32_t x : columns) {
            const ECS::Entity e = r.Create();
            const C::Vector2D at{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(16 + player)};
            r.Emplace<C::Transform>(e, C::Transform{at, at});
            r.Emplace<C::MinimapMarker>(e, uint8_t(56));
            C::Doppelganger copy;
            copy.player = player;
            r.Emplace<C::Doppelganger>(e, copy);
            placed.push_back({"a copy for player " + std::to_string(player) + " at x " + std::to_string(x), e, float(x),
                              float(16 + player)});
        }
    int32_t shown = 0;
    for (const bool layers : {false, true}) {
        MinimapDotLayers() = layers;
        const Picture p = Draw();
        for (const Placed& o : placed) {
            SCOPED_TRACE(o.what + (layers ? ", from the layers" : ", into the frame"));
            const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, o.x, o.y, kTiles, kTiles);
            // The expected answer comes from the vision rules themselves, so the test still holds
            // when a rule changes, provided that the minimap follows it.
            const bool shows = ECS::Vision::Shows(r, 1, o.e);
            shown += shows;
            // A player's object has a unit's dot too, in its owner's colour over the object's.
            const C::Owner* owner = r.TryGet<C::Owner>(o.e);
            const uint32_t dot = owner && owner->player != 0 ? Colour(MinimapColour(owner->player)) : PaletteAt(56);
            EXPECT_EQ(p.At(int(std::floor(at.x)), int(std::floor(at.y))) == dot, shows);
        }
    }
    MinimapDotLayers() = true;
    // Both answers occur, or the table proves nothing.
    EXPECT_GT(shown, 10);
    // The 9 kinds in 3 columns and the 6 copies make 33 places, looked at twice: of the 66 answers
    // at least 11 must be shown and at least 11 hidden.
    EXPECT_LT(shown, int32_t(2 * placed.size()) - 10);
}

// A game's world changes only through its steps: the layers then follow the step counter alone, and
// after every step show what drawing the dots into the frame shows; without a step they stay.
TEST_F(Minimap, DotsOfAWorldChangedByStepsFollowEveryStep) {
    ECS::Vision::Setup(world.registry, kTiles, kTiles, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    for (int32_t y = 0; y < kTiles; ++y)
        for (int32_t x = 0; x < kTiles; ++x) map.explored[size_t(x + y * kTiles)] = 1u << 1;
    for (int32_t y = 0; y < kTiles; ++y)
        for (int32_t x = 0; x < 10; ++x) map.visible[size_t(x + y * kTiles)] = 1u << 1;
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> units, objects;
    // Twenty units stand in two rows at y 1.6 and 4.6, and the objects further down from row 10,
    // so that no unit's dot covers an object's.
    for (int32_t i = 0; i < 20; ++i) units.push_back(Unit(uint8_t(1 + i % 3), float(i % 10) + 0.3f, float(i / 10) * 3 + 1.6f));
    for (int32_t i = 0; i < 20; ++i) {
        const ECS::Entity e = r.Create();
        const C::Vector2D at{Core::Fixed32::FromInt(i), Core::Fixed32::FromInt(10 + i % 7)};
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        r.Emplace<C::MinimapMarker>(e, uint8_t(56 + i % 3));
        r.Emplace<C::Health>(e, C::Health{10, 10, {}});  // hidden out of sight
        objects.push_back(e);
    }
    // Object 3 has an owner and so a unit's dot above its own; the later change of hands must
    // recolour it.
    r.Emplace<C::Owner>(objects[3], uint8_t(2));
    struct Step { const char* what; std::function<void()> change; };
    const Step steps[] = {
        {"as set up", [] {}},
        {"a unit moved", [&] { r.Get<C::Transform>(units[4]).position.y = Core::Fixed32::FromInt(15); }},
        {"an object came into sight", [&] { map.visible[size_t(14 + 12 * kTiles)] = 1u << 1; }},
        {"an object left sight", [&] { map.visible[size_t(2 + 12 * kTiles)] = 0; }},
        {"an object changed hands", [&] { r.Get<C::Owner>(objects[3]).player = 1; }},
        {"an object gone", [&] { r.Destroy(objects[5]); }},
        {"a unit gone", [&] { r.Destroy(units[6]); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // The counter goes up after each change, since with by_steps the layers look at nothing
        // else: without this line they would go on showing the state before the change.
        ++world.tick;
        MinimapDotLayers() = false;
        const Picture plain = Draw();
        MinimapDotLayers() = true;
        EXPECT_EQ(fm_test::Differs(plain, Draw(SDL_FRect{0, 0, kW, kH}, true), plain.All()), 0);
        EXPECT_EQ(fm_test::Differs(plain, Draw(SDL_FRect{0, 0, kW, kH}, true), plain.All()), 0) << "a frame after no step";
    }
}

TEST_F(Minimap, AnAlertShrinksThroughSixStagesAndIsGoneAt2400Ms) {
    Rendering::Alerts::Alert& a = Rendering::Alerts::Ring().alerts[0];
    a.active = true;
    a.position = {Core::Fixed32::FromInt(10), Core::Fixed32::FromInt(10)};
    a.start = 1000;
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10, 10, kTiles, kTiles);
    const int cx = int(std::floor(at.x)), cy = int(std::floor(at.y));
    struct Case { uint32_t age; int32_t r; uint8_t colour; };
    // The ages stand on both sides of a change of stage: 699 and 700, 1299 and 1300, and 2399
    // against the 2400 below.
    for (const Case c : {Case{0, 16, 71}, Case{699, 16, 71}, Case{700, 11, 70}, Case{1299, 8, 69}, Case{1300, 6, 68},
                         Case{1600, 4, 67}, Case{2399, 2, 66}}) {
        SCOPED_TRACE(c.age);
        HAL::Clock::Hold(1000 + c.age);
        const Picture p = Draw();
        const uint32_t colour = PaletteAt(c.colour);
        // With cx = 120 and a half size of 16 the outer square's left side is at x 104; 103 lies
        // outside and 106 already inside, so the outline is at most two pixels wide, an outer and
        // an inner square.
        EXPECT_EQ(p.At(cx - c.r, cy), colour);
        EXPECT_EQ(p.At(cx + c.r - 1, cy - c.r + 1), colour);  // the inner square
        EXPECT_NE(p.At(cx - c.r - 1, cy), colour);
        EXPECT_NE(p.At(cx - c.r + 2, cy), colour);
    }
    HAL::Clock::Hold(1000 + 2400);
    const Picture gone = Draw();
    for (uint8_t c = 66; c <= 71; ++c) EXPECT_EQ(Count(gone, PaletteAt(c)), 0) << int(c);
}

TEST_F(Minimap, FlaresBlinkForThePlayersTheyAreMeantForUntilTheyExpire) {
    // The age of a flare is counted in the event log's ticks, so that log has to exist, and its
    // tick is set by hand: 100 - 90 = 10 ticks.
    ECS::Events::Setup(world.registry);
    ECS::Flares::Setup(world.registry);
    world.registry.Ctx().Find<ECS::Events::Log>()->tick = 100;
    ECS::Flares::Flare flare;
    flare.start = 90;
    flare.players = uint16_t(1u << 1);
    flare.position = {Core::Fixed32::FromInt(10), Core::Fixed32::FromInt(10)};
    flare.lifetime = 1000;  // ms: 62.5 ticks
    ECS::Flares::Find(world.registry)->flares.push_back(flare);
    const SDL_FPoint at = MinimapProject(SDL_FRect{0, 0, kW, kH}, 10, 10, kTiles, kTiles);
    // The pixel (123, 63) lies on an arm of the flare, three pixels right of and below its centre.
    const SDL_Point arm{int(at.x) + 3, int(at.y) + 3};
    const uint32_t lit = PaletteAt(69), unlit = PaletteAt(255);
    ASSERT_NE(lit, unlit);
    // The phase turns every 333 ms of wall-clock time.
    std::set<uint32_t> seen;
    // Three draws a phase apart catch both colours, whichever phase the first one falls into.
    for (int i = 0; i < 3; ++i) {
        HAL::Clock::Advance(333);
        seen.insert(Draw().At(arm.x, arm.y));
    }
    EXPECT_EQ(seen, (std::set<uint32_t>{lit, unlit}));
    // Another player's flare, and one past its lifetime, draw nothing.
    const auto none = [&]() {
        const Picture p = Draw();
        return p.At(arm.x, arm.y) != lit && p.At(arm.x, arm.y) != unlit;
    };
    ECS::Flares::Find(world.registry)->flares[0].players = uint16_t(1u << 2);
    EXPECT_TRUE(none());
    // The mask is put back first, so that only the lifetime can hide the flare.
    ECS::Flares::Find(world.registry)->flares[0].players = uint16_t(1u << 1);
    // At 16 ms each, 63 ticks are 1008 ms, just past the lifetime of 1000.
    world.registry.Ctx().Find<ECS::Events::Log>()->tick = 90 + 63;
    EXPECT_TRUE(none());
    world.registry.Ctx().Find<ECS::Events::Log>()->tick = 80;  // set after the log's tick
    EXPECT_TRUE(none());
}

TEST_F(Minimap, ARectangleUnderOnePixelDrawsNothing) {
    Unit(2, 10, 10);
    for (const SDL_FRect r : {SDL_FRect{10, 10, 0.5f, 50}, SDL_FRect{10, 10, 50, 0.99f}, SDL_FRect{0, 0, -5, -5}}) {
        const Picture p = Draw(r);
        // All 240 x 120 = 28800 pixels must still have the background colour, although there is a
        // unit to draw.
        EXPECT_EQ(Count(p, Argb(0, 0, 90)), int64_t(kW) * kH);
    }
}

TEST_F(Minimap, PlayerColoursFollowTheOneSlotRule) {
    const std::vector<int32_t>& list = Core::ConfigManager::Get().player_minimap;
    // Slot 6 is the highest one read below, so seven entries are needed.
    ASSERT_GE(list.size(), 7u);
    // Above 15 and nature take the slots of the cache's rule (0 and 6), as the player colours do.
    EXPECT_EQ(Colour(MinimapColour(16)), PaletteAt(uint64_t(list[0])));
    EXPECT_EQ(Colour(MinimapColour(255)), PaletteAt(uint64_t(list[0])));
    EXPECT_EQ(Colour(MinimapColour(0)), PaletteAt(uint64_t(list[6])));
    // Player 3 takes slot 2, one below its number.
    EXPECT_EQ(Colour(MinimapColour(3)), PaletteAt(uint64_t(list[2])));
    // A player above 15 still draws, in slot 0's colour.
    Unit(16, 10, 10);
    EXPECT_EQ(Count(Draw(), PaletteAt(uint64_t(list[0]))), 4);
}

// The sample colours read on the map: forests (their ground and their trees) a dark green, and every
// player's dot far from every ground and object colour, from the selection's white and from the other
// players' dots.
TEST_F(Minimap, ForestsAreDarkGreenAndPlayersStandApartFromTheGround) {
    const Core::ArtTables& tables = Core::ConfigManager::Get();
    const auto rgb = [](uint64_t index) {
        const HAL::PaletteColor c = HAL::GraphicCache::Get().GetPaletteColor(index);
        return SDL_Color{c.r, c.g, c.b, 255};
    };
    // The distance is the sum of the three channel differences, from 0 for equal colours to 765
    // between black and white. The 8-bit channels are widened to int first, so a difference can be
    // negative and abs is needed.
    const auto apart = [](SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    // A colour that passes is (40, 80, 30): 80 exceeds both 40 + 15 and 30, and the sum of 150 is
    // below 330, the limit for dark.
    const auto dark_green = [](SDL_Color c) { return c.g > c.r + 15 && c.g > c.b && c.r + c.g + c.b < 330; };
    std::vector<std::pair<std::string, SDL_Color>> ground;
    int32_t forests = 0;
    // The copy is sorted by name, which keeps the order of failure messages the same from run to
    // run.
    const std::map<std::string, Core::ArtTables::TerrainArt> terrains(tables.terrain_art_by_name.begin(),
                                                                      tables.terrain_art_by_name.end());
    for (const auto& [name, art] : terrains) {
        if (art.slp <= 0) continue;
        for (int32_t shade : art.minimap_shades) {
            ground.emplace_back(name, rgb(uint64_t(shade)));
            if (art.tree >= 0) EXPECT_TRUE(dark_green(ground.back().second)) << name << " shade " << shade;
        }
        if (art.tree < 0) continue;
        ++forests;
        const Core::ArtTables::ObjectArt tree = tables.GetObjectArt(art.tree);
        ASSERT_GE(tree.slp, 0) << "tree " << art.tree;
        EXPECT_TRUE(dark_green(rgb(uint64_t(tree.minimap)))) << "tree " << art.tree << " colour " << tree.minimap;
    }
    // At least four forests must have been met, or the checks above could pass without checking
    // anything.
    EXPECT_GE(forests, 4);
    for (const auto& [unit, art] : tables.object_art) {
        if (art.minimap > 0) ground.emplace_back("object " + std::to_string(unit), rgb(uint64_t(art.minimap)));
    }
    const SDL_Color selection = rgb(255);
    for (uint8_t p = 1; p <= 8; ++p) {
        const SDL_Color c = MinimapColour(p);
        EXPECT_GE(apart(c, selection), 100) << "player " << int(p) << " looks like the selection";
        for (const auto& [what, g] : ground) EXPECT_GE(apart(c, g), 100) << "player " << int(p) << " looks like " << what;
        // q stops below p, so each of the 28 pairs is compared once. Players need to differ by 60
        // from each other, but by 100 from the ground and the selection.
        for (uint8_t q = 1; q < p; ++q) EXPECT_GE(apart(c, MinimapColour(q)), 60) << "players " << int(q) << " and " << int(p);
    }
}

} // namespace
