// The command panel drawn on the headless GL renderer with the game folder's sample interface art: the
// bottom panel with a selected villager against the same panel with nothing selected. Whatever the icons
// look like, they change the pixels inside each filled slot and none inside the empty ones.
#include "tests/SdlWindow.h"
#include "tests/ui/PanelFixture.h"

#include "render/Renderer.h"
#include "sim/Players.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Production.h"
#include "core/Profile.h"
#include "ui/Alerts.h"
#include "ui/InterfaceFrame.h"
#include "ui/MessageLines.h"
#include "ui/ProductionQueue.h"
#include "ui/UnitPanel.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <array>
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
        saved_options = Core::Profile::Current();
        before = std::filesystem::current_path();
    }
    void TearDown() override {
        CurrentFrame = FrameSize{};
        Core::InputManager::Get() = Core::InputManager::Record{};
        std::filesystem::current_path(before);
        Core::Strings::Texts() = saved_texts;
        Core::Profile::Current() = saved_options;
        fm_test::SdlWindow::TearDown();
    }

    // A frame of w x h over the sample art, fonts and strings, and a world of two seats on the sample tables.
    void Open(int32_t w, int32_t h, const std::string& player_name = "") {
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
        setup.players[1].name = player_name;
        ASSERT_TRUE(ECS::Start::ForTest(world, setup, ECS::Data::Make(Core::Tables::Current())));
    }
    ECS::Entity Thing(int32_t unit, bool selected) {
        ECS::Registry& r = world.registry;
        const ECS::Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, unit);
        r.Emplace<ECS::Components::Owner>(e, uint8_t(1));
        r.Emplace<ECS::Components::Selectable>(e, ECS::Components::Selectable{.selected = uint8_t(selected ? 1 : 0), .priority = 1, .holdsGround = 0, .group = 0});
        r.Emplace<ECS::Components::Transform>(e);
        r.Emplace<ECS::Components::Health>(e, ECS::Components::Health{20, 40, {}});
        return e;
    }

    fm_test::Picture Draw() {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        UIRenderer::DrawBottomPanel(world, renderer, win.renderer);
        return GameFrame();
    }

    Core::Strings::Table saved_texts;
    Core::Profile::Options saved_options;
    std::filesystem::path before;
    ECS::Simulation world;
    Rendering::Renderer renderer;
};

TEST_F(PanelPicture, VillagerIconsFillTheirSlotsAndNothingElse) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    const ECS::Entity villager = world.registry.Create();
    world.registry.Emplace<ECS::Components::Identity>(villager, 83);
    world.registry.Emplace<ECS::Components::Owner>(villager, uint8_t(1));
    world.registry.Emplace<ECS::Components::Selectable>(villager, ECS::Components::Selectable{.selected = 0, .priority = 1, .holdsGround = 0, .group = 0});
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

// Pixels of the rectangle that differ between two pictures, and those that are not opaque black.
int64_t Changed(const fm_test::Picture& a, const fm_test::Picture& b, const SDL_Rect& r) {
    int64_t n = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}
int64_t NotBlack(const fm_test::Picture& p, const SDL_Rect& r) {
    int64_t n = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) n += p.At(x, y) != fm_test::Argb(0, 0, 0);
    return n;
}

// Every unit button shows the icon of that unit's card: on the villager's two build pages each building
// its frame of the building sheet, on the town centre the villager its frame of the unit sheet. The
// reference is the sheet's frame drawn alone where the slot's icon goes, compared inside its well.
TEST_F(PanelPicture, UnitButtonsShowTheIconFrameOfTheirOwnCard) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    Core::g_local = 1;
    const int32_t lw = UIRenderer::PanelSpace(w, h).width;
    const Core::ArtTables& art = Core::ConfigManager::Get();
    // The frame drawn alone against what the panel drew at the same place; the pixels that differ.
    const auto mismatch = [&](const fm_test::Picture& shown, const UIRenderer::Command& c) {
        const Core::ArtTables::UnitInterface* card = art.GetUnitInterface(c.unit);
        EXPECT_NE(card, nullptr) << "unit " << c.unit;
        if (!card) return int64_t(-1);
        const Core::Rules::UnitRules* u = world.data->Unit(c.unit);
        const bool building = u && u->type == 80 && u->unit_class != 51 && u->unit_class != 54;
        const auto sheet = uint32_t(building ? art.building_icon_slp : art.unit_icon_slp);
        const SDL_Rect icon{int32_t(c.x) + 2, int32_t(c.y) + 2, 36, 36};
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        DrawIcon(win.renderer, sheet, card->icon, icon, 1, 255);
        const fm_test::Picture alone = GameFrame();
        return Changed(alone, shown, SDL_Rect{icon.x + 3, icon.y + 3, 30, 30});
    };
    // Stock enough for everything, so no button wears the veil of what cannot be paid.
    for (int slot = 0; slot < 4; ++slot)
        ECS::Players::SetResource(*ECS::Players::Find(world.registry, 1), slot, Core::Fixed32::FromInt(5000));
    const ECS::Entity villager = Thing(83, true);
    world.registry.Emplace<ECS::Components::Worker>(villager);
    int32_t buildings = 0;
    for (const int32_t page : {2, 10}) {
        UIRenderer::OpenBuildMenu(world, page);
        UIRenderer::Commands commands;
        const int32_t n = UIRenderer::BuildCommands(world, lw, commands.data());
        const fm_test::Picture shown = Draw();
        for (int32_t i = 0; i < n; ++i) {
            const UIRenderer::Command c = commands[size_t(i)];
            if (c.kind != UIRenderer::CommandKind::Unit) continue;
            ++buildings;
            EXPECT_EQ(mismatch(shown, c), 0) << "page " << page << " slot " << c.slot << ": unit " << c.unit
                                             << " shows another picture than its card's icon";
        }
    }
    EXPECT_GE(buildings, 8) << "the build pages hold too few buildings to judge";
    world.registry.Destroy(villager);

    const ECS::Entity tc = Thing(109, true);
    ECS::Components::Building built;
    built.complete = 1;
    world.registry.Emplace<ECS::Components::Building>(tc, built);
    UIRenderer::Commands commands;
    const int32_t n = UIRenderer::BuildCommands(world, lw, commands.data());
    const fm_test::Picture shown = Draw();
    bool villagers = false;
    for (int32_t i = 0; i < n; ++i) {
        const UIRenderer::Command c = commands[size_t(i)];
        if (c.kind != UIRenderer::CommandKind::Unit || c.unit != 83) continue;
        villagers = true;
        EXPECT_EQ(mismatch(shown, c), 0) << "Create Villager shows another picture than the villager's icon";
    }
    EXPECT_TRUE(villagers) << "the town centre trains no villager";
}

// The villager's main page shows a picture of its own on each button: the build pages, repair, garrison,
// delete and stop look like no other command of the panel (their foreground, whatever the well's hue).
TEST_F(PanelPicture, TheVillagersPageButtonsShowPicturesOfTheirOwn) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    constexpr uint32_t kCommands = 50721;
    // The icon's foreground: the inner pixels unlike its commonest colour (the well).
    const auto foreground = [&](int32_t frame) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        DrawIcon(win.renderer, kCommands, frame, SDL_Rect{0, 0, 36, 36}, 1, 255);
        const fm_test::Picture p = GameFrame();
        const SDL_Rect inner{4, 4, 28, 28};
        uint32_t well = 0;
        int64_t most = -1;
        for (const auto& [colour, n] : fm_test::ColourCounts(p, inner))
            if (n > most) most = n, well = colour;
        std::vector<uint8_t> mask;
        for (int32_t y = inner.y; y < inner.y + inner.h; ++y)
            for (int32_t x = inner.x; x < inner.x + inner.w; ++x) mask.push_back(p.At(x, y) != well);
        return mask;
    };
    // Every other command picture the panel names.
    const int32_t others[] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 39, 40, 43, 45, 46, 47,
                              48, 49, 50, 51, 52, 53, 54, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68};
    for (const int32_t page : {30, 31, 33}) {
        const std::vector<uint8_t> mine = foreground(page);
        int64_t drawn = 0;
        for (uint8_t m : mine) drawn += m;
        EXPECT_GT(drawn, 80) << "frame " << page << " draws next to nothing";
        for (const int32_t other : others) {
            const std::vector<uint8_t> theirs = foreground(other);
            int64_t differ = 0;
            for (size_t i = 0; i < mine.size(); ++i) differ += mine[i] != theirs[i];
            EXPECT_GT(differ, 60) << "frame " << page << " shows the picture of frame " << other;
        }
    }
    for (const int32_t a : {30, 31, 33})
        for (const int32_t b : {30, 31, 33}) {
            if (a >= b) continue;
            const std::vector<uint8_t> x = foreground(a), y = foreground(b);
            int64_t differ = 0;
            for (size_t i = 0; i < x.size(); ++i) differ += x[i] != y[i];
            EXPECT_GT(differ, 60) << "frames " << a << " and " << b << " look alike";
        }
}

// A button that cannot be used now wears a red veil over its icon: the next age ahead of its
// requirements is redder than its icon merely dimmed, and once they are met (and paid) it is drawn plain.
TEST_F(PanelPicture, AButtonNotToBeHadNowIsVeiled) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    Core::g_local = 1;
    const int32_t lw = UIRenderer::PanelSpace(w, h).width;
    for (int slot = 0; slot < 4; ++slot)
        ECS::Players::SetResource(*ECS::Players::Find(world.registry, 1), slot, Core::Fixed32::FromInt(5000));
    const ECS::Entity tc = Thing(109, true);
    ECS::Components::Building built;
    built.complete = 1;
    world.registry.Emplace<ECS::Components::Building>(tc, built);
    const auto feudal = [&] {
        UIRenderer::Commands commands;
        const int32_t n = UIRenderer::BuildCommands(world, lw, commands.data());
        for (int32_t i = 0; i < n; ++i)
            if (commands[size_t(i)].tech == 101) return commands[size_t(i)];
        return UIRenderer::Command{};
    };
    // Red against green and blue over the icon's inside.
    const auto redness = [](const fm_test::Picture& p, const UIRenderer::Command& c) {
        int64_t r = 0, gb = 1;
        for (int32_t y = int32_t(c.y) + 4; y < int32_t(c.y) + 36; ++y)
            for (int32_t x = int32_t(c.x) + 4; x < int32_t(c.x) + 36; ++x) {
                const uint32_t px = p.At(x, y);
                r += (px >> 16) & 255;
                gb += (((px >> 8) & 255) + (px & 255)) / 2;
            }
        return double(r) / double(gb);
    };
    const UIRenderer::Command waiting = feudal();
    ASSERT_EQ(waiting.tech, 101) << "no next-age button";
    EXPECT_EQ(waiting.enabled, 0);
    const double veiled = redness(Draw(), waiting);
    // The same icon drawn dimmed alone, as a button that only waits for its queue.
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
    SDL_RenderClear(win.renderer);
    DrawIcon(win.renderer, waiting.sheet, waiting.frame, SDL_Rect{int32_t(waiting.x) + 2, int32_t(waiting.y) + 2, 36, 36}, 1, 110);
    const double dimmed = redness(GameFrame(), waiting);
    EXPECT_GT(veiled, dimmed * 1.5) << "the waiting Feudal Age reads as unavailable, not just dimmed";

    ECS::Techs::Complete(world.registry, 1, 121, ECS::kNull);
    ECS::Techs::Complete(world.registry, 1, 122, ECS::kNull);
    const UIRenderer::Command ready = feudal();
    ASSERT_EQ(ready.enabled, 1);
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    SDL_RenderClear(win.renderer);
    DrawIcon(win.renderer, ready.sheet, ready.frame, SDL_Rect{int32_t(ready.x) + 2, int32_t(ready.y) + 2, 36, 36}, 1, 255);
    const double plain = redness(GameFrame(), ready);
    EXPECT_NEAR(redness(Draw(), ready), plain, plain * 0.1) << "the Feudal Age to be had is drawn plain";
}

// A selected animal shows its own picture in the portrait, not an empty well: inside it, more than one
// flat colour.
TEST_F(PanelPicture, ASelectedAnimalShowsItsPortrait) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    Core::g_local = 1;
    const HudLayout layout = LayoutFor(w, h);
    const SDL_Rect inner{layout[Core::Hud::kPortraitX] + 2, layout[Core::Hud::kPortraitY] + 2, 32, 32};
    for (const int32_t animal : {826, 827, 48, 829}) {
        const ECS::Entity e = Thing(animal, true);
        const fm_test::Picture shown = Draw();
        int64_t most = 0;
        for (const auto& [colour, n] : fm_test::ColourCounts(shown, inner)) most = std::max(most, n);
        EXPECT_GT(32 * 32 - most, 100) << "unit " << animal << ": an empty portrait";
        world.registry.Destroy(e);
    }
}

TEST_F(PanelPicture, CardsThePortraitQueueSlotsAndTheOverviewShowTheirIcons) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    Core::g_local = 1;
    const int32_t lw = UIRenderer::PanelSpace(w, h).width;
    ECS::Registry& r = world.registry;

    // Two selected villagers: two cards, each inner square black but for its icon and health bar.
    const ECS::Entity a = Thing(83, true), b = Thing(83, true);
    std::array<UIRenderer::SelectionCard, 2> cards{};
    ASSERT_EQ(UIRenderer::BuildSelectionCards(world, lw, cards.data(), 2), 2);
    const fm_test::Picture with_cards = Draw();
    for (const UIRenderer::SelectionCard& c : cards)
        EXPECT_GT(NotBlack(with_cards, SDL_Rect{c.x + 2, c.y + 2, 36, 32}), 36) << "card at x " << c.x << " shows no icon";
    r.Destroy(a);
    r.Destroy(b);

    // A town centre with a villager, a research and an unknown research queued, against the same frame
    // with nothing selected.
    const ECS::Entity tc = Thing(109, false);
    ECS::Components::Building built;
    built.complete = 1;
    r.Emplace<ECS::Components::Building>(tc, built);
    int32_t tech = -1;
    for (int32_t id = 0; id < 4000 && tech < 0; ++id)
        if (const Core::Rules::TechRules* t = world.data->Tech(id); t && t->icon >= 0) tech = id;
    ASSERT_GE(tech, 0) << "the sample rules hold no research with an icon";
    ECS::Components::ProductionQueue q;
    q.items[0] = {.id = 83, .tech = 0};
    q.items[1] = {.id = tech, .tech = 1};
    q.items[2] = {.id = 999999, .tech = 1};
    q.count = 3;
    r.Emplace<ECS::Components::ProductionQueue>(tc, q);
    const fm_test::Picture bare = Draw();
    r.Get<ECS::Components::Selectable>(tc).selected = 1;
    ASSERT_EQ(UIRenderer::SelectedBuilding(world), tc);
    UIRenderer::Slots slots{};
    ASSERT_EQ(UIRenderer::BuildQueueSlots(world, lw, slots), 3);
    const fm_test::Picture shown = Draw();

    const HudLayout layout = LayoutFor(w, h);
    const SDL_Rect portrait{layout[Core::Hud::kPortraitX], layout[Core::Hud::kPortraitY], 36, 36};
    EXPECT_GT(Changed(bare, shown, portrait), 36) << "the portrait shows no icon";
    for (int32_t i = 0; i < 3; ++i) {
        const SDL_Rect icon{int32_t(slots[size_t(i)].rect.x) + 2, int32_t(slots[size_t(i)].rect.y) + 2, 36, 36};
        if (i < 2) EXPECT_GT(Changed(bare, shown, icon), 36) << "slot " << i << " shows no icon";
        else EXPECT_EQ(Changed(bare, shown, icon), 0) << "an unknown research is drawn";
    }

    // The garrison row: the units inside over the rules' room.
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, 109);
    ASSERT_TRUE(rules && rules->garrison > 0);
    const UIRenderer::PanelView view = UIRenderer::DescribePanel(world, lw);
    const auto garrison = std::find_if(view.rows.begin(), view.rows.end(), [](const auto& row) { return row.icon == 4; });
    ASSERT_NE(garrison, view.rows.end());
    EXPECT_EQ(garrison->text, "0/" + std::to_string(rules->garrison));
    // The stat rows' icons, left of their texts and below the portrait's bar: only they draw there.
    const int32_t below = layout[Core::Hud::kPortraitY] + 44;
    const SDL_Rect stat_icons{layout[Core::Hud::kStatIconX] - 40, below, layout[Core::Hud::kStatTextX] - 3 - (layout[Core::Hud::kStatIconX] - 40), h - below};
    EXPECT_GT(Changed(bare, shown, stat_icons), 36) << "the stat rows show no icons";

    // The overview's entries: a research at the head of its queue, not begun, has no bar, no count and no
    // waiting shade over its square, only its icon.
    r.Get<ECS::Components::ProductionQueue>(tc).items[0] = {.id = tech, .tech = 1};
    r.Get<ECS::Components::ProductionQueue>(tc).count = 1;
    Core::Profile::Current().production_queue = 1;
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    SDL_RenderClear(win.renderer);
    const fm_test::Picture empty = GameFrame();
    ASSERT_GT(UIRenderer::DrawQueueOverview(world, win.renderer, w, h), 0);
    const fm_test::Picture strip = GameFrame();
    UIRenderer::Overview entries;
    const int32_t n = UIRenderer::QueueOverview(r, entries);
    const OverviewLayout l = LayOverview(w, h);
    int32_t researches = 0;
    for (int32_t i = 0; i < n; ++i) {
        const UIRenderer::QueueEntry& e = entries[size_t(i)];
        if (e.kind != 1 || e.id != tech) continue;
        ++researches;
        EXPECT_EQ(e.waiting, 0);
        const SDL_Rect inner{l.x0 + l.pitch * (i % l.columns) + 2, l.y0 + l.pitch * (i / l.columns) + 2, l.size - 4,
                             l.size - 4};
        EXPECT_GT(Changed(empty, strip, inner), 36) << "overview entry " << i << " shows no icon";
    }
    EXPECT_EQ(researches, 1);
}

// A selected villager's hit points drawn at two values: what differs besides the portrait's bar is the
// hit-point text, which must keep to its own line, above the first stat row and left of the owner lines,
// in the sample fonts at every base frame size.
class HitPointText : public PanelPicture, public testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(HitPointText, KeepsToItsLine) {
    const auto [w, h] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(w, h));
    // Alerts blinking on the minimap or message lines fading, left by earlier tests, would change
    // between the two pictures too.
    Rendering::Alerts::Reset();
    Rendering::Messages::Reset();
    Core::g_local = 1;
    const ECS::Entity villager = Thing(83, true);
    world.registry.Emplace<ECS::Components::Worker>(villager);
    const UIRenderer::PanelView view = UIRenderer::DescribePanel(world, UIRenderer::PanelSpace(w, h).width);
    ASSERT_TRUE(view.shown);
    ASSERT_FALSE(view.rows.empty()) << "the villager shows no stat row to keep clear of";
    ASSERT_FALSE(view.owner_lines.empty()) << "the villager shows no owner lines to keep clear of";

    const fm_test::Picture full = Draw();
    world.registry.Get<ECS::Components::Health>(villager).hitPoints = 7;
    const fm_test::Picture hurt = Draw();

    const HudLayout layout = LayoutFor(w, h);
    const SDL_Rect bar{layout[Core::Hud::kPortraitX] - 2, layout[Core::Hud::kPortraitY] + 38, 40, 4};
    int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
    int64_t ink = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const SDL_Point at{x, y};
            if (full.At(x, y) == hurt.At(x, y) || SDL_PointInRect(&at, &bar)) continue;
            ++ink;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GT(ink, 10) << "no hit-point text drawn";
    EXPECT_GE(x0, layout[Core::Hud::kHitPointsX]);
    EXPECT_GE(y0, layout[Core::Hud::kHitPointsY]);
    EXPECT_LT(x1, layout[Core::Hud::kOwnerX]) << "the hit points run into the owner lines";
    EXPECT_LT(y1, layout[Core::Hud::kStatTextY]) << "the hit points run into the first stat row";
}

INSTANTIATE_TEST_SUITE_P(BaseFrames, HitPointText,
                         testing::Values(std::pair<int32_t, int32_t>{800, 600}, std::pair<int32_t, int32_t>{1024, 768},
                                         std::pair<int32_t, int32_t>{1280, 1024}));

// The unit panel of a villager carrying wood (its name, hit points, stat rows and two owner lines, the
// player's a long name) and of a town centre (its rows more than the area holds at the layout's pitch),
// against the panel with nothing selected: every black text pixel that the selection adds round the unit
// area lies inside it, at every base frame size and in a widened frame.
class PanelTextInside : public PanelPicture, public testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(PanelTextInside, EveryTextLiesInsideTheUnitArea) {
    const auto [w, h] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(w, h, "Ivo of the Coastlanders of the Far Shore"));
    Rendering::Alerts::Reset();
    Rendering::Messages::Reset();
    Core::g_local = 1;
    const fm_test::Picture bare = Draw();
    const HudLayout layout = LayoutFor(UIRenderer::PanelSpace(w, h).width, h);
    const SDL_Rect area{layout[Core::Hud::kUnitAreaX], layout[Core::Hud::kUnitAreaY], layout[Core::Hud::kUnitAreaWidth],
                        layout[Core::Hud::kUnitAreaHeight]};
    const SDL_Rect inside{area.x + 2, area.y + 2, area.w - 4, area.h - 4};
    // Round the area, left of the minimap: where a text that ran over would ink.
    const SDL_Rect around{area.x - 20, area.y - 24, std::min(area.w + 120, layout[Core::Hud::kMinimapX] - area.x + 20),
                          h - (area.y - 24)};
    const struct {
        int32_t unit;
        const char* what;
    } cases[] = {{83, "a villager"}, {109, "a town centre"}};
    for (const auto& c : cases) {
        const ECS::Entity e = Thing(c.unit, true);
        if (c.unit == 83) world.registry.Emplace<ECS::Components::Worker>(e).carried[1] = 10;
        const UIRenderer::PanelView view = UIRenderer::DescribePanel(world, UIRenderer::PanelSpace(w, h).width);
        ASSERT_TRUE(view.shown) << c.what;
        ASSERT_FALSE(view.owner_lines.empty()) << c.what;
        const fm_test::Picture shown = Draw();
        int64_t ink = 0, out = 0;
        int32_t first_x = -1, first_y = -1;
        for (int32_t y = std::max(0, around.y); y < std::min(h, around.y + around.h); ++y)
            for (int32_t x = std::max(0, around.x); x < std::min(w, around.x + around.w); ++x) {
                if (shown.At(x, y) == bare.At(x, y) || shown.At(x, y) != 0xFF000000u) continue;
                ++ink;
                const SDL_Point at{x, y};
                if (SDL_PointInRect(&at, &inside)) continue;
                if (out++ == 0) first_x = x, first_y = y;
            }
        EXPECT_GT(ink, 200) << c.what << ": no panel text drawn";
        EXPECT_EQ(out, 0) << c.what << " at " << w << "x" << h << ": text outside the unit area, first at " << first_x
                          << "," << first_y << " (the area " << area.x << "," << area.y << " " << area.w << "x"
                          << area.h << ")";
        world.registry.Get<ECS::Components::Selectable>(e).selected = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(BaseAndWideFrames, PanelTextInside,
                         testing::Values(std::pair<int32_t, int32_t>{800, 600}, std::pair<int32_t, int32_t>{1024, 768},
                                         std::pair<int32_t, int32_t>{1280, 1024}, std::pair<int32_t, int32_t>{1920, 768}));

} // namespace
