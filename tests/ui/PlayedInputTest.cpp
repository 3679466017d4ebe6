// One played stretch of a game: a started sample game drawn by the headless renderer, the player's
// villagers box-selected and sent to the nearest tree by a right click, ten seconds of play. The world changes by
// those commands alone, so the same game left alone ends with another digest.
#include "tests/ui/InputFixture.h"

#include "render/Ground.h"
#include "sim/world/Digest.h"
#include "sim/EntityFacts.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"
#include "sim/sight/Vision.h"
#include "tools/digest-trace/CommandScript.h"
#include "ui/InputParts.h"
#include "ui/InterfaceFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace InputTest;

class PlayedInput : public Input {
protected:
    static Core::GameSetup GameSetup() {
        Core::GameSetup setup;
        setup.seed = 42;
        setup.map_tiles = 120;
        setup.reveal = Core::Reveal::All;  // the forest lies beyond the villagers' sight
        setup.players[0].present = 1;
        setup.players[0].civilisation = 0;
        for (int p = 1; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 1;
        }
        return setup;
    }
    static bool Start(ECS::Simulation& game) {
        game.mapTexts = CommandScript::MapTexts(std::string(FM_SOURCE_DIR) + "/assets/map_scripts");
        return game.Init(GameSetup());
    }
    // Where tile (x, y) is drawn on the raised ground.
    SDL_Point Raised(const ECS::Simulation& game, float x, float y) const {
        const SDL_Point p = Screen(x, y);
        return SDL_Point{p.x, p.y - int(std::lround(Rendering::Ground::HeightPx(game.grid, x, y) * renderer.zoom))};
    }
};

TEST_F(PlayedInput, BoxSelectedVillagersSentToATreeGatherWood) {
    // The fixture's world, which the events go to, becomes the played game.
    world = std::make_unique<ECS::Simulation>();
    auto untouched = std::make_unique<ECS::Simulation>();
    ECS::Simulation* played = world.get();
    ASSERT_TRUE(Start(*played));
    ASSERT_TRUE(Start(*untouched));
    played->takesProcessQueue = true;
    ASSERT_EQ(ECS::Digest::Of(played->registry), ECS::Digest::Of(untouched->registry));
    ECS::Registry& r = played->registry;

    std::vector<ECS::Entity> villagers;
    float cx = 0, cy = 0;
    for (ECS::Entity e : r.Storage<C::Worker>().Entities()) {
        float x = 0, y = 0;
        if (ECS::OwnerOf(r, e) != 1 || r.Get<C::Worker>(e).own_unit >= 0) continue;
        if (!Core::InputManager::Parts::TileOf(r, e, x, y)) continue;
        villagers.push_back(e);
        cx += x;
        cy += y;
    }
    ASSERT_GE(villagers.size(), 3u);
    cx /= float(villagers.size());
    cy /= float(villagers.size());
    IM::LookAt(renderer, cx, cy);
    renderer.Render(*played, win, 0);
    Rendering::UIRenderer::DrawInterface(*played, renderer, win);

    // A box round every villager, from above its top-left to below its bottom-right.
    SDL_Point lo{1 << 20, 1 << 20}, hi{-(1 << 20), -(1 << 20)};
    for (ECS::Entity v : villagers) {
        float x = 0, y = 0;
        Core::InputManager::Parts::TileOf(r, v, x, y);
        const SDL_Point p = Raised(*played, x, y);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    lo = {lo.x - 8, lo.y - 8};
    hi = {hi.x + 8, hi.y + 8};
    ASSERT_GE(lo.x, 0);
    ASSERT_LT(hi.y, 500) << "the box reaches the bottom panel";
    IM::Get().frame_w = 1024;
    Core::Profile::Current().no_selection_limit = 0;
    Drag(lo, hi);
    for (ECS::Entity v : villagers) EXPECT_TRUE(Selected(v));

    // The visible tree nearest the villagers, right-clicked at its foot.
    ECS::Entity tree = ECS::kNull;
    float best = 1e30f, tx = 0, ty = 0;
    for (ECS::Entity e : r.Storage<C::Resource>().Entities()) {
        float x = 0, y = 0;
        if (r.Get<C::Resource>(e).kind != uint8_t(Core::ResourceType::Wood) || r.Has<C::Building>(e)) continue;
        if (!Core::InputManager::Parts::TileOf(r, e, x, y) || !ECS::Vision::Shows(r, 1, e)) continue;
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d < best) {
            best = d;
            tree = e;
            tx = x;
            ty = y;
        }
    }
    ASSERT_NE(tree, ECS::kNull);
    IM::LookAt(renderer, tx, ty);
    renderer.Render(*played, win, 0);
    Rendering::UIRenderer::DrawInterface(*played, renderer, win);
    const SDL_Point at = Raised(*played, tx, ty);
    Motion(at.x, at.y);
    IM::UpdateIntent(*played, renderer);
    EXPECT_EQ(IM::Get().cursor, 2) << "a villager's work cursor over the tree";
    RightClick(at);
    size_t gathers = 0;
    for (const Core::Command& c : Core::CommandQueue::Get().commands) gathers += std::holds_alternative<Core::GatherCommand>(c);
    EXPECT_EQ(gathers, villagers.size());

    const auto from_tree = [&](ECS::Entity v) {
        float x = 0, y = 0;
        Core::InputManager::Parts::TileOf(r, v, x, y);
        return std::hypot(x - tx, y - ty);
    };
    std::vector<float> before;
    for (ECS::Entity v : villagers) before.push_back(from_tree(v));
    for (int tick = 0; tick < 600; ++tick) {
        played->Update(ECS::kStepMs);
        untouched->Update(ECS::kStepMs);
    }
    // Ten seconds are not enough to reach the forest at a villager's pace: they are on their way to it.
    for (size_t i = 0; i < villagers.size(); ++i) {
        const ECS::Entity v = villagers[i];
        ASSERT_TRUE(r.Valid(v));
        const C::Worker& w = r.Get<C::Worker>(v);
        EXPECT_EQ(w.kind, uint8_t(Core::ResourceType::Wood)) << "villager " << ECS::RawOf(v);
        EXPECT_NE(w.state, 0) << "villager " << ECS::RawOf(v) << " stands idle";
        EXPECT_LT(from_tree(v), before[i] - 3.0f) << "villager " << ECS::RawOf(v);
    }
    EXPECT_NE(ECS::Digest::Of(played->registry), ECS::Digest::Of(untouched->registry));
}

} // namespace
