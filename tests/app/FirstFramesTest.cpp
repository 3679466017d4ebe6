// A game's first frames as a player sees them, driven frame by frame in this process on the offscreen
// driver with the game's clock standing still (no tick runs, so nothing moves on its own): the first
// shown frame holds the ground wherever the map is explored, and a unit whose art was not placed at the
// start is drawn at once, from a stand-in while the frame's placing budget is spent, never as nothing.
#include "Program.h"

#include "ai/Doctrine.h"
#include "app/Data.h"
#include "app/GameRun.h"
#include "app/start/Start.h"
#include "core/LocalPlayer.h"
#include "net/Session.h"
#include "platform/GraphicCache.h"
#include "render/ArtOnDemand.h"
#include "render/EntityDrawList.h"
#include "render/Ground.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/sight/Vision.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace C = ECS::Components;
namespace Anim = ECS::Systems::AnimationSystem;

const App::FrameClock::time_point kStill = App::FrameClock::now();
App::FrameClock::time_point StillNow() { return kStill; }
void NoSleep(std::chrono::microseconds) {}
const App::FrameTimer kStillTimer = {&StillNow, &NoSleep};

// The default game opened in the build's game folder, its set-up done and no frame shown yet.
struct FirstFrames : ::testing::Test {
    fs::path was = fs::current_path();
    HAL::Window window;
    Rendering::Renderer renderer;
    App::Launch launch;
    Net::Session session;
    App::GameRunHandle game;

    void SetUp() override {
        std::error_code error;
        fs::current_path(app_test::kRun, error);
        ASSERT_FALSE(error) << "no game folder: build the sample_data target";
        AI::Doctrine::g_fishing_maps.clear();
        ASSERT_TRUE(App::LoadData());
        launch = App::MakeLaunch();
        launch.vsync = 0;
        launch.fullscreen = 0;
        launch.game = 1;
        ASSERT_TRUE(App::OpenWindow(launch, 1024, 768, window));
        App::SetUpRenderer(launch, window, renderer);
        ASSERT_TRUE(App::OpenArchives(window));
        int32_t answer = -1;
        game = App::OpenGameRun(window, renderer, launch.setup, session, launch, App::Play{}, &answer);
        ASSERT_TRUE(game) << "answer " << answer;
    }
    void TearDown() override {
        HAL::GraphicCache::Get().place_budget_us = HAL::GraphicCache().place_budget_us;
        game.reset();
        App::CloseWindow(window, renderer);
        std::error_code error;
        fs::current_path(was, error);
    }

    ECS::Simulation& World() { return App::GameRunWorld(*game); }

    std::vector<uint32_t> ReadFrame() {
        std::vector<uint32_t> pixels(size_t(window.game_width) * size_t(window.game_height));
        SDL_Texture* previous = SDL_GetRenderTarget(window.renderer);
        SDL_SetRenderTarget(window.renderer, window.game_frame);
        const int read = SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                              window.game_width * 4);
        SDL_SetRenderTarget(window.renderer, previous);
        EXPECT_EQ(read, 0) << SDL_GetError();
        return pixels;
    }

    // The entries of the last frame drawn for entity e.
    static std::vector<Rendering::RenderEntry> EntriesOf(ECS::Entity e) {
        std::vector<Rendering::RenderEntry> found;
        for (const Rendering::RenderEntry& r : Rendering::Entries())
            if (r.entity == e) found.push_back(r);
        return found;
    }

    // One of the local player's units in the view with an animation kind other than the one it shows
    // whose art is not placed yet.
    struct Turn {
        ECS::Entity unit = ECS::kNull;
        uint8_t kind = 0;
    };
    Turn UnitWithArtNotPlaced() {
        Turn turn;
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        World().registry.View<const C::Animation, const C::Sprite, const C::Owner>().Each(
            [&](ECS::Entity e, const C::Animation& a, const C::Sprite& s, const C::Owner& o) {
                if (turn.unit != ECS::kNull || o.player != Core::g_local || EntriesOf(e).empty()) return;
                for (const uint8_t kind : {Anim::kWalking, Anim::kWork, Anim::kAttack, Anim::kCarry, Anim::kDying}) {
                    const int32_t art = a.arts[kind];
                    if (art < 0 || art == s.art || a.frames[kind] <= 0 || !cache.GetAtlas(uint32_t(art))) continue;
                    if (cache.Placed(uint32_t(art), o.player)) continue;
                    turn = Turn{e, kind};
                    return;
                }
            });
        return turn;
    }
};

TEST_F(FirstFrames, TheFirstShownFrameHoldsTheGroundWhereverTheMapIsExplored) {
    ASSERT_TRUE(App::GameRunFrame(*game, kStillTimer));
    const std::vector<uint32_t> pixels = ReadFrame();
    const ECS::Simulation& world = World();
    const int32_t w = window.game_width, h = window.game_height;
    const SDL_Rect view = Rendering::UIRenderer::ViewRect(w, h);
    const float z = renderer.zoom;
    auto explored = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < world.grid.width && y < world.grid.height &&
               ECS::Vision::Explored(world.registry, Core::g_local, x, y);
    };
    int64_t tiles = 0, black = 0;
    for (int y = 0; y < world.grid.height; ++y)
        for (int x = 0; x < world.grid.width; ++x) {
            // Inside the explored ground: the fog's soft edge may darken a tile at its rim.
            bool inner = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) inner = inner && explored(x + dx, y + dy);
            if (!inner) continue;
            const float wx = float(x - y) * 48, wy = float(x + y) * 24 - Rendering::Ground::HeightPx(world.grid, float(x), float(y));
            const int px = int((wx - renderer.camera_x) * z), py = int((wy - renderer.camera_y) * z);
            if (px < view.x + 8 || py < view.y + 8 || px >= view.x + view.w - 8 || py >= view.y + view.h - 8) continue;
            ++tiles;
            const uint32_t c = pixels[size_t(py) * size_t(w) + size_t(px)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 24) ++black;
        }
    ASSERT_GT(tiles, 50) << "the first view shows the explored ground round the town";
    EXPECT_EQ(black, 0) << black << " of " << tiles << " explored tiles in the view are black in the first frame";
}

// A unit turns to an animation whose sheet the warm-up did not place (walking, working, ...): with the
// budget left it is drawn from that sheet the same frame; with the budget spent, from its standing sheet
// until the wanted one comes, within a few frames; with nothing that could stand in, at once whatever
// the budget. In every frame it is drawn with a texture.
TEST_F(FirstFrames, ArtNotPlacedAtTheStartIsDrawnWithinAFewFramesAndNeverAsNothing) {
    struct Case {
        const char* name;
        int64_t budget_us;
        bool nothing_stands_in;
        int first_own_frame;  // the frame (from 1) that first draws the wanted sheet, at the latest
        bool stand_in_first;  // frame 1 draws another sheet
    };
    const Case cases[] = {
        {"within the budget", 1000000, false, 1, false},
        {"past the budget", 0, false, 3, true},
        {"past the budget, nothing to stand in", 0, true, 1, false},
    };
    ASSERT_TRUE(App::GameRunFrame(*game, kStillTimer));
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Turn turn = UnitWithArtNotPlaced();
        const ECS::Entity unit = turn.unit;
        ASSERT_NE(unit, ECS::kNull) << "a unit of the local player in view with art not placed";
        ECS::Registry& reg = World().registry;
        C::Animation& set = reg.Get<C::Animation>(unit);
        C::Sprite& sprite = reg.Get<C::Sprite>(unit);
        const int32_t art = set.arts[turn.kind];
        if (c.nothing_stands_in) {
            set.arts.fill(art);
            Rendering::ArtOnDemand::Reset();
        }
        // As the animation system turns a unit to another kind.
        sprite.art = art;
        sprite.frameCount = set.frames[turn.kind];
        sprite.angleCount = set.angles[turn.kind];
        sprite.frame = 0;
        sprite.shadowKnown = 0;
        set.shown = turn.kind;
        cache.place_budget_us = c.budget_us;
        const HAL::GraphicAtlas* wanted = cache.GetAtlas(uint32_t(art));
        int own = 0;
        for (int frame = 1; frame <= 5 && own == 0; ++frame) {
            ASSERT_TRUE(App::GameRunFrame(*game, kStillTimer));
            const std::vector<Rendering::RenderEntry> drawn = EntriesOf(unit);
            ASSERT_FALSE(drawn.empty()) << "frame " << frame << " left the unit out";
            for (const Rendering::RenderEntry& r : drawn) EXPECT_NE(r.texture, nullptr) << "frame " << frame << " drew a box";
            const bool from_wanted = drawn.front().atlas == wanted;
            if (frame == 1) {
                EXPECT_EQ(!from_wanted, c.stand_in_first);
            }
            if (from_wanted) own = frame;
        }
        EXPECT_GE(own, 1) << "the wanted sheet was never drawn";
        EXPECT_LE(own, c.first_own_frame);
        cache.place_budget_us = HAL::GraphicCache().place_budget_us;
    }
}

} // namespace
