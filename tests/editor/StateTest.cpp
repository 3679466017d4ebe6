// The edited scenario and its live world: the coordinate rule both ways, a file that is not square built
// as a game builds it, the seats' setup from a file's players, the entity map, picking and the camera.
#include "tests/editor/EditorFixture.h"

#include "core/GameSetup.h"
#include "scenario/Setup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/Components.h"
#include "ui/Minimap.h"

#include <cmath>
#include <map>

namespace {

using editor_test::Blank;
using editor_test::EditorTest;
using editor_test::Object;
using Core::Fixed32;

constexpr int32_t kVillager = 83;
constexpr int32_t kCastle = 82;  // a 4 x 4 building

// Scales by 2^32, the fraction of a 32.32 fixed-point number, and the cast drops what is left
// over. The positions passed in here are multiples of a quarter, so they convert without rounding
// and can be compared with EXPECT_EQ instead of a tolerance.
Fixed32 F(double v) { return Fixed32::FromRaw(static_cast<int64_t>(v * 4294967296.0)); }

TEST(EditorCoordinates, TilesAndPositionsBothWays) {
    struct Case {
        int64_t w;
        int32_t fx, fy, gx, gy;
    };
    // File tile (fx, fy) of a map W wide is world tile (fy, W - 1 - fx).
    for (const Case& c : {Case{144, 0, 0, 0, 143}, Case{144, 143, 0, 0, 0}, Case{144, 10, 20, 20, 133},
                          Case{20, 19, 11, 11, 0}, Case{20, 0, 11, 11, 19}}) {
        int32_t x = c.fx, y = c.fy;
        // Both calls rewrite x and y in place, so UnturnTile below starts from the turned pair and
        // has to land on the file tile again. With W = 144, file (10, 20) becomes (20, 144 - 1 -
        // 10) = (20, 133) and then goes back.
        ECS::ScenarioWorld::TurnTile(c.w, x, y);
        EXPECT_EQ(x, c.gx) << c.w << ": " << c.fx << "," << c.fy;
        EXPECT_EQ(y, c.gy) << c.w << ": " << c.fx << "," << c.fy;
        ECS::ScenarioWorld::UnturnTile(c.w, x, y);
        EXPECT_EQ(x, c.fx);
        EXPECT_EQ(y, c.fy);
    }
    struct Spot {
        int64_t w;
        double fx, fy, wx, wy;
    };
    // An object at file position (px, py) stands at world position (py - 0.5, W - px - 0.5).
    for (const Spot& s : {Spot{144, 0.5, 0.5, 0, 143}, Spot{144, 72.5, 10.5, 10, 71}, Spot{20, 3.25, 7.75, 7.25, 16.25}}) {
        Fixed32 wx, wy;
        // For the 20 wide map, file (3.25, 7.75) gives (7.75 - 0.5, 20 - 3.25 - 0.5) = (7.25,
        // 16.25). The result is fed to ToFilePosition, which must undo it to the last bit.
        Editor::ToWorldPosition(s.w, F(s.fx), F(s.fy), wx, wy);
        EXPECT_EQ(wx, F(s.wx)) << s.fx << "," << s.fy;
        EXPECT_EQ(wy, F(s.wy)) << s.fx << "," << s.fy;
        Fixed32 fx, fy;
        Editor::ToFilePosition(s.w, wx, wy, fx, fy);
        EXPECT_EQ(fx, F(s.fx));
        EXPECT_EQ(fy, F(s.fy));
    }
}

TEST_F(EditorTest, ANonSquareFileIsBuiltAsAGameBuildsIt) {
    // 20 wide, 12 high: the world is 12 x 20, and each object stands where a played game puts it.
    Scenario::File file = Blank(20, 12);
    // File terrain is stored row by row with the file's width as stride, so this is tile (3, 5),
    // which the world holds at (5, 20 - 1 - 3) = (5, 16). A mark off the centre lets the tile
    // comparison below notice a swapped or mirrored axis.
    file.terrain[size_t(3 + 5 * 20)] = 2;
    file.players[1].units.push_back(Object(1, kVillager, 3.5, 5.5));
    file.players[2].units.push_back(Object(2, kVillager, 18.5, 1.5));
    editor_test::Open(state, file);
    ASSERT_TRUE(state.world);
    ASSERT_EQ(state.world->grid.width, 12);
    ASSERT_EQ(state.world->grid.height, 20);

    ECS::Simulation game;
    Core::GameSetup setup = Core::DefaultSetup();
    Scenario::SetupFor(file, setup);
    // The simulation holds a pointer to the local file, which therefore has to be set before Init
    // and outlive the game. Declaring file ahead of game ensures the second.
    game.scenario = &file;
    // Keeps whatever Init prints out of the test's own output; the captured text is dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.Init(setup));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(game.grid.width, 12);
    ASSERT_EQ(game.grid.height, 20);
    // The stride here is the world's width, 12, and no longer the file's 20.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(state.world->grid.tiles[size_t(x + y * 12)].terrain, game.grid.tiles[size_t(x + y * 12)].terrain)
                << x << "," << y;

    // Keyed by owner, which is enough because each player was given a single object; a second one
    // for the same player would overwrite the first.
    std::map<uint8_t, std::pair<Fixed32, Fixed32>> in_game;
    for (ECS::Entity e : game.registry.View<ECS::Components::Identity, ECS::Components::Owner>()) {
        const auto& t = game.registry.Get<ECS::Components::Transform>(e);
        in_game[game.registry.Get<ECS::Components::Owner>(e).player] = {t.position.x, t.position.y};
    }
    // Checked before the loop, which would otherwise pass on an empty map without comparing
    // anything.
    ASSERT_EQ(state.entities.size(), 2u);
    for (const auto& [e, ref] : state.entities) {
        const auto& t = state.world->registry.Get<ECS::Components::Transform>(e);
        const auto found = in_game.find(uint8_t(ref.player));
        ASSERT_NE(found, in_game.end()) << ref.player;
        EXPECT_EQ(t.position.x, found->second.first) << ref.player;
        EXPECT_EQ(t.position.y, found->second.second) << ref.player;
    }
    // The file tile under the first object's world position is its own.
    const auto& first = state.world->registry.Get<ECS::Components::Transform>(state.entities.begin()->first);
    int32_t fx = -1, fy = -1;
    Editor::FileTileAt(state, float(first.position.x.ToDouble()), float(first.position.y.ToDouble()), fx, fy);
    // Which of the two entities comes first is not assumed, so the expected tile is chosen by its
    // player: (3, 5) for player 1, (18, 1) for player 2.
    EXPECT_EQ(fx, state.entities.begin()->second.player == 1 ? 3 : 18);
    EXPECT_EQ(fy, state.entities.begin()->second.player == 1 ? 5 : 1);
}

TEST_F(EditorTest, AMapTheGridCannotHoldGetsNoWorld) {
    Scenario::File huge = Blank(2000, 4);
    // Fits answers null for a file that fits and something else for a refusal. Area alone does not
    // decide: 2000 x 4 is only 8000 tiles and is refused, while 144 x 144 is 20736 and passes.
    EXPECT_NE(Editor::Fits(huge), nullptr);
    EXPECT_NE(Editor::Fits(Blank(0, 10)), nullptr);
    EXPECT_EQ(Editor::Fits(Blank(144, 144)), nullptr);
    editor_test::Open(state, huge);
    // The world object exists even for a refused file, with an empty grid, so a non-null pointer
    // does not show that there is a map.
    ASSERT_TRUE(state.world);
    EXPECT_EQ(state.world->grid.width * state.world->grid.height, 0);
}

TEST_F(EditorTest, SeatsComeFromTheFilesPlayers) {
    Scenario::File file = Blank(40, 40);
    file.players[3].colour = 9;
    file.players[4].age = -2;
    file.players[5].age = 7;
    file.players[6].civ = 0;
    editor_test::Open(state, file);
    const Core::GameSetup& setup = state.world->setup;
    // A colour of 9 is replaced by the seat's number less one, here 3 - 1 = 2. The ages -2 and 7
    // come out as 0 and 4, and civilisation 0 becomes 1.
    EXPECT_EQ(setup.players[3].colour, 2);
    EXPECT_EQ(setup.players[4].starting_age, 0);
    EXPECT_EQ(setup.players[5].starting_age, 4);
    EXPECT_EQ(setup.players[6].civilisation, 1);
    EXPECT_EQ(setup.players[1].colour, 0);
    for (int p = 1; p <= 8; ++p) EXPECT_TRUE(setup.players[size_t(p)].present) << p;
    EXPECT_EQ(setup.reveal, Core::Reveal::All);
}

TEST_F(EditorTest, AnIdTwoPlayersShareMapsToTheLowerPlayer) {
    Scenario::File file = Blank(40, 40);
    // Player 5 is filled in first, so the order in which the objects were added cannot be what
    // makes player 2 the answer.
    file.players[5].units.push_back(Object(7, kVillager, 10.5, 10.5));
    file.players[2].units.push_back(Object(7, kVillager, 20.5, 20.5));
    editor_test::Open(state, file);
    ASSERT_FALSE(state.entities.empty());
    for (const auto& [e, ref] : state.entities) {
        EXPECT_EQ(ref.object, 7);
        EXPECT_EQ(ref.player, 2);
    }
}

TEST_F(EditorTest, ThingAtAnswersTheNearerCentreAndMissesBeyondReach) {
    Scenario::File file = Blank(40, 40);
    file.players[1].units.push_back(Object(1, kCastle, 20, 20));        // stands at (20, 20): centre (19.5, 19.5)
    file.players[1].units.push_back(Object(2, kVillager, 20.5, 21.5));  // world (21, 19), at the castle's edge
    file.players[2].units.push_back(Object(3, kVillager, 34.5, 5.5));   // world (5, 5), alone
    editor_test::Open(state, file);
    ASSERT_EQ(state.entities.size(), 3u);
    // Both maps are keyed by the object's id in the file, so the checks below do not depend on the
    // order of the entities.
    std::map<int32_t, std::pair<float, float>> at;
    std::map<int32_t, ECS::Entity> of;
    for (const auto& [e, ref] : state.entities) {
        const auto& t = state.world->registry.Get<ECS::Components::Transform>(e);
        at[ref.object] = {float(t.position.x.ToDouble()), float(t.position.y.ToDouble())};
        of[ref.object] = e;
    }
    ASSERT_EQ(at[1], (std::pair<float, float>{20, 20}));  // an even footprint on the tiles' corners
    ASSERT_EQ(at[2], (std::pair<float, float>{21, 19}));
    // Both cover (20.6, 19): the villager's centre is 0.4 away, the castle's 1.6.
    EXPECT_EQ(Editor::ThingAt(state, 20.6f, 19), of[2]);
    // The castle's centre is 0.3 and 0.6 away along the axes, the villager's 1.8 and 0.1, so the
    // castle wins here.
    EXPECT_EQ(Editor::ThingAt(state, 19.2f, 18.9f), of[1]);
    // The lone villager at (5, 5) is still hit 0.7 to the side but missed at 0.8, on either axis.
    // With nothing in reach the answer is kNull.
    EXPECT_EQ(Editor::ThingAt(state, 5.7f, 5), of[3]);
    EXPECT_EQ(Editor::ThingAt(state, 5.8f, 5), ECS::kNull);
    EXPECT_EQ(Editor::ThingAt(state, 5, 4.2f), ECS::kNull);
    EXPECT_EQ(Editor::ThingAt(state, 30, 30), ECS::kNull);
}

TEST_F(EditorTest, WorldAtBeyondTheMapsCornerAnswersFalse) {
    editor_test::Open(state, Blank(40, 40));
    float x = 0, y = 0;
    Editor::CentreOn(state, 20, 20);
    const int32_t mx = state.view.x + state.view.w / 2, my = state.view.y + state.view.h / 2;
    ASSERT_TRUE(Editor::WorldAt(state, mx, my, x, y));
    EXPECT_NEAR(x, 20, 1);
    EXPECT_NEAR(y, 20, 1);
    // The camera on the map's last tile: the view's top-left lies beyond the corner.
    Editor::CentreOn(state, 0, 0);
    // Two pixels inside the view's corner, so it is the map that ends here and not the view.
    EXPECT_FALSE(Editor::WorldAt(state, state.view.x + 2, state.view.y + 2, x, y));
    EXPECT_FALSE(Editor::WorldAt(state, state.view.x - 1, my, x, y));  // outside the view
}

TEST_F(EditorTest, TheCameraIsKeptExactlyOrCentredOnTheFilesTile) {
    Scenario::File file = Blank(60, 40);
    file.view_x = 10;
    file.view_y = 30;
    editor_test::Open(state, file);
    Editor::State expected;
    // The view is copied before CentreOn so that both cameras are centred within the same
    // rectangle. File tile (10, 30) of a map 60 wide is world tile (30, 49).
    expected.view = state.view;
    Editor::CentreOn(expected, 30, 60 - 1 - 10);
    EXPECT_EQ(state.camera.camera_x, expected.camera.camera_x);
    EXPECT_EQ(state.camera.camera_y, expected.camera.camera_y);

    state.camera.camera_x = 123.25f;
    state.camera.camera_y = -45.5f;
    state.camera.zoom = 0.8f;
    // With true the camera stays exactly where it was, fractions included, and the file's view
    // tile is ignored. The target is brought to the same place, although only the camera was set
    // above.
    Editor::BuildWorld(state, true);
    EXPECT_EQ(state.camera.camera_x, 123.25f);
    EXPECT_EQ(state.camera.camera_y, -45.5f);
    EXPECT_EQ(state.camera.target_x, 123.25f);

    // Undoes the 0.8 from above, since expected has kept its starting zoom and the two cameras are
    // compared again.
    state.camera.zoom = 1;
    // With -1 for both, the file names no view tile and the camera falls back to the middle of the
    // world, which is 40 x 60 after the turn: (20, 30). The change goes into the state's own file,
    // the one BuildWorld reads.
    state.file.view_x = state.file.view_y = -1;
    Editor::BuildWorld(state, false);
    Editor::CentreOn(expected, 40 / 2, 60 / 2);
    EXPECT_EQ(state.camera.camera_x, expected.camera.camera_x);
    EXPECT_EQ(state.camera.camera_y, expected.camera.camera_y);
}

TEST_F(EditorTest, ARebuildRaisesTheInterfacesGameCounter) {
    editor_test::Open(state, Blank(40, 40));
    // Read after Open and compared as a difference, because the counter is shared by the whole
    // process and its value depends on what ran before.
    const uint32_t before = Rendering::UIRenderer::GameSerial();
    Editor::BuildWorld(state, true);
    EXPECT_EQ(Rendering::UIRenderer::GameSerial(), before + 1);
}

} // namespace
