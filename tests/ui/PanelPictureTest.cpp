// The command panel drawn on the headless GL renderer with the game folder's sample interface art: the
// bottom panel with a selected villager against the same panel with nothing selected. Whatever the icons
// look like, they change the pixels inside each filled slot and none inside the empty ones.
#include "tests/SdlWindow.h"
#include "tests/ui/PanelFixture.h"

#include "render/Renderer.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"

#include <filesystem>

namespace {

using namespace Rendering;

fm_test::ResetHook interface_hook{&Rendering::ResetInterfaceState};
fm_test::ResetHook text_hook{&Rendering::Text::ResetState};

class PanelPicture : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        ASSERT_TRUE(PanelTest::LoadSample());
        saved_texts = Core::Strings::Texts();
        before = std::filesystem::current_path();
    }
    void TearDown() override {
        CurrentFrame = FrameSize{};
        Core::InputManager::Get() = Core::InputManager::Record{};
        std::filesystem::current_path(before);
        Core::Strings::Texts() = saved_texts;
        fm_test::SdlWindow::TearDown();
    }

    fm_test::Picture Draw() {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        UIRenderer::DrawBottomPanel(world, renderer, win.renderer);
        return GameFrame();
    }

    Core::Strings::Table saved_texts;
    std::filesystem::path before;
    ECS::Simulation world;
    Rendering::Renderer renderer;
};

TEST_F(PanelPicture, VillagerIconsFillTheirSlotsAndNothingElse) {
    constexpr int32_t w = 1024, h = 768;
    OpenFrame(w, h);
    const std::filesystem::path data = std::filesystem::path(FM_GAME_DIR) / "assets" / "original";
    ASSERT_TRUE(InitCache((data / "Data" / "graphics.drs").string(), (data / "interfac_extracted" / "50500.bina").string()));
    ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((data / "Data" / "interfac.drs").string()));
    ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), PanelTest::SampleDir() + "strings.json"));
    std::filesystem::current_path(std::filesystem::path(FM_GAME_DIR) / "run");
    Text::Init(win.renderer);
    CurrentFrame = FrameSize{w, h};

    Core::GameSetup setup;
    for (uint8_t p = 0; p <= 1; ++p) setup.players[p].present = 1;
    ASSERT_TRUE(ECS::Start::ForTest(world, setup, ECS::Data::Make(Core::Tables::Current())));
    const ECS::Entity villager = world.registry.Create();
    world.registry.Emplace<ECS::Components::Identity>(villager, 83);
    world.registry.Emplace<ECS::Components::Owner>(villager, uint8_t(1));
    world.registry.Emplace<ECS::Components::Selectable>(villager, ECS::Components::Selectable{0, 1, 0, 0});
    world.registry.Emplace<ECS::Components::Transform>(villager);
    world.registry.Emplace<ECS::Components::Worker>(villager);
    Core::g_local = 1;

    const fm_test::Picture bare = Draw();
    world.registry.Get<ECS::Components::Selectable>(villager).selected = 1;
    UIRenderer::Commands commands;
    const int32_t n = UIRenderer::BuildCommands(world, UIRenderer::PanelSpace(w, h).width, commands.data());
    ASSERT_EQ(n, 6);
    const fm_test::Picture shown = Draw();
    ASSERT_EQ(UIRenderer::PanelSpace(w, h).scale, 1.0f) << "the panel is drawn at frame scale";

    const HudLayout layout = LayoutFor(w, h);
    for (int32_t slot = 1; slot <= 15; ++slot) {
        const int32_t i = slot - 1;
        const SDL_Rect rect{layout[Core::Hud::kCommandX] + (i % 5) * layout[Core::Hud::kCommandColumnPitch],
                            layout[Core::Hud::kCommandY] + (i / 5) * layout[Core::Hud::kCommandRowPitch], 40, 40};
        const SDL_Rect icon{rect.x + 2, rect.y + 2, 36, 36};
        int64_t changed = 0, changed_icon = 0;
        for (int32_t y = rect.y; y < rect.y + rect.h; ++y)
            for (int32_t x = rect.x; x < rect.x + rect.w; ++x) {
                const bool differs = bare.At(x, y) != shown.At(x, y);
                const SDL_Point at{x, y};
                changed += differs;
                changed_icon += differs && SDL_PointInRect(&at, &icon);
            }
        bool filled = false;
        for (int32_t k = 0; k < n; ++k) filled = filled || commands[size_t(k)].slot == slot;
        if (filled) EXPECT_GT(changed_icon, 36) << "slot " << slot << " shows no icon";
        else EXPECT_EQ(changed, 0) << "slot " << slot << " is empty but drawn on";
    }

    // An icon frame past its sheet, or below 0, or a sheet the archive lacks, draws nothing.
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    for (const auto& [sheet, frame] : {std::pair<uint32_t, int32_t>{50721, 100000}, {50721, -1}, {4242, 0}})
        DrawIcon(win.renderer, sheet, frame, SDL_Rect{0, 0, 36, 36}, 1, 255);
    const fm_test::Picture after = GameFrame();
    EXPECT_EQ(after.pixels, shown.pixels);
}

} // namespace
