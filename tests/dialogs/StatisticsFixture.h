// The statistics tests' fixtures: worlds whose score, timeline, victory and player tables are set by
// hand (no game played), and a headless 800 x 600 frame over the game folder's sample art, fonts and
// string table for the picture checks.
#pragma once

#include "core/Strings.h"
#include "dialogs/Statistics.h"
#include "dialogs/Timeline.h"
#include "platform/GraphicCache.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Timeline.h"
#include "sim/WorldSetup.h"
#include "sim/match/Victory.h"
#include "sim/world/Simulation.h"
#include "tests/SdlWindow.h"
#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace StatsTest {

inline std::filesystem::path SampleArt() { return std::filesystem::path(FM_GAME_DIR) / "assets" / "original"; }

// A world with player records for the players given (nothing else of a started game), its setup in
// the context.
inline void Seat(ECS::Simulation& world, std::initializer_list<uint8_t> players, bool score = true, bool timeline = true) {
    world.registry.Ctx().Emplace<ECS::Standing::WorldSetup>(ECS::Standing::WorldSetup{&world.setup});
    ECS::Players::Table& table = world.registry.Ctx().Emplace<ECS::Players::Table>();
    for (const uint8_t p : players) {
        ECS::Players::Player& record = table.players[p];
        record.active = 1;
        record.player = p;
        record.civilisation = p;
        record.resources.assign(200, Core::Fixed32{});
        world.setup.players[p].present = 1;
        world.setup.players[p].name = "Player " + std::to_string(p);
    }
    if (score) world.registry.Ctx().Emplace<ECS::Score::Table>();
    if (timeline) world.registry.Ctx().Emplace<ECS::Timeline::Table>();
}

inline ECS::Score::Record& Score(ECS::Simulation& world, uint8_t p) {
    return world.registry.Ctx().Find<ECS::Score::Table>()->records[p];
}
inline ECS::Timeline::Record& Line(ECS::Simulation& world, uint8_t p) {
    return world.registry.Ctx().Find<ECS::Timeline::Table>()->records[p];
}
inline ECS::Players::Player& Record(ECS::Simulation& world, uint8_t p) {
    return world.registry.Ctx().Find<ECS::Players::Table>()->players[p];
}
inline ECS::Timeline::Sample Sample(int32_t civilians, int32_t soldiers) {
    return ECS::Timeline::Sample(uint32_t(soldiers) << 16 | uint32_t(civilians));
}
inline ECS::Timeline::Event Event(ECS::Timeline::Kind kind, int32_t sample, int32_t mark = 0) {
    ECS::Timeline::Event e;
    e.kind = kind;
    e.sample = sample;
    e.mark = mark;
    return e;
}

// The headless frame with the sample interface archive, the game folder's fonts and the sample strings.
class Screen : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        ASSERT_TRUE(InitCache((SampleArt() / "Data" / "graphics.drs").string(),
                              (SampleArt() / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((SampleArt() / "Data" / "interfac.drs").string()));
        saved = Core::Strings::Texts();
        before = std::filesystem::current_path();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"));
        std::filesystem::current_path(std::filesystem::path(FM_GAME_DIR) / "run");
        Rendering::Text::ResetState();
        Rendering::Text::Init(win.renderer);
        ASSERT_GT(Rendering::Text::Height(27), 0);
        Achievements::ResetState();
        SDL_SetRenderTarget(win.renderer, win.game_frame);
    }
    void TearDown() override {
        Achievements::ResetState();
        Rendering::Text::ResetState();
        if (!before.empty()) std::filesystem::current_path(before);
        Core::Strings::Texts() = saved;
        fm_test::SdlWindow::TearDown();
    }
    // The frame cleared to black.
    void Clear() {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
    }
    // With FM_STATS_PICTURES set, the picture is written there as name.bmp for a person to look at.
    static const fm_test::Picture& Keep(const fm_test::Picture& p, const std::string& name = "timeline") {
        const char* dir = std::getenv("FM_STATS_PICTURES");
        if (!dir || p.pixels.empty()) return p;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.pixels.data()), p.width, p.height, 32,
                                                            p.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s) SDL_SaveBMP(s, (std::string(dir) + "/" + name + ".bmp").c_str()), SDL_FreeSurface(s);
        return p;
    }
    const Screens::Theme& Theme() { return Achievements::ThemeFor(800, 600); }
    uint32_t Snapped(SDL_Color c) {
        const SDL_Color s = Achievements::Snap(Theme(), c);
        return fm_test::Argb(s.r, s.g, s.b);
    }

    Core::Strings::Table saved;
    std::filesystem::path before;
};

} // namespace StatsTest
