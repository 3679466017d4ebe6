// The dialogs as a player sees them, drawn over a plain "world" on the game folder's art, fonts and
// strings: each dialog's picture inside the frame and centred, its title's ink where the title goes, the
// world around it untouched, the tribute columns' pictures and the pause notice. With FM_DIALOG_PICTURES
// set, every picture is also written there as BMP for a person to look at.
#include "DialogWorld.h"

#include "platform/GraphicCache.h"
#include "scenario/world/Triggers.h"
#include "sim/Players.h"
#include "tests/Picture.h"
#include "tests/SdlWindow.h"
#include "ui/InterfaceLayout.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;

constexpr uint32_t kWorld = fm_test::Argb(20, 120, 40);

class DialogPicture : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(kW, kH);
        const fs::path data = fs::path(FM_GAME_DIR) / "assets" / "original";
        ASSERT_TRUE(InitCache((data / "Data" / "graphics.drs").string(), (data / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((data / "Data" / "interfac.drs").string()));
        strings = Core::Strings::Texts();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"));
        ASSERT_TRUE(Core::Hotkeys::Load(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/hotkeys.json"));
        before = fs::current_path();
        fs::current_path(fs::path(FM_GAME_DIR) / "run");
        Rendering::Text::ResetState();
        Rendering::Text::Init(win.renderer);
        ASSERT_GT(Rendering::Text::Height(1), 0);

        data_ = MatchTest::MatchData();
        ASSERT_TRUE(data_);
        sim->TakeSetup(sim->setup, data_);
        sim->setup.lock_teams = 0;
        for (uint8_t p = 0; p <= 3; ++p) sim->setup.players[p] = MatchTest::Seat(p == 0 ? 0 : p);
        sim->setup.players[1].name = "Aldo";
        sim->setup.players[2].name = "Brenna of the Coastlanders";
        sim->setup.players[3].name = "Cato";
        ASSERT_TRUE(ECS::Start::ForTest(*sim, sim->setup, data_));
        Core::g_local = 1;
        GameDialogs::Reset();
        GameDialogs::ForgetThemes();
        HAL::Clock::Hold(0);
    }
    void TearDown() override {
        GameDialogs::Reset();
        HAL::Clock::Release();
        Core::ResetLocalPlayer();
        Rendering::Text::ResetState();
        if (!before.empty()) fs::current_path(before);
        Core::Strings::Texts() = strings;
        fm_test::SdlWindow::TearDown();
    }

    // The frame filled with the world's colour, the dialogs drawn over it, read back (and kept when asked).
    fm_test::Picture Drawn(const std::string& name) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 20, 120, 40, 255);
        SDL_RenderClear(win.renderer);
        GameDialogs::Draw(win.renderer, *sim, kW, kH);
        fm_test::Picture p = GameFrame();
        if (const char* dir = std::getenv("FM_DIALOG_PICTURES")) {
            fs::create_directories(dir);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 32, p.width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
            SDL_SaveBMP(s, (fs::path(dir) / (name + ".bmp")).string().c_str());
            SDL_FreeSurface(s);
        }
        return p;
    }

    // The dialog's picture: every pixel that is not the world's.
    static SDL_Rect Covered(const fm_test::Picture& p) {
        int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (p.At(x, y) != kWorld) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return x1 < 0 ? SDL_Rect{} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // Pixels of r near the colour (each channel within 40).
    static int64_t Near(const fm_test::Picture& p, SDL_Rect r, SDL_Color c) {
        int64_t n = 0;
        r = fm_test::Within(p, r);
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            for (int32_t x = r.x; x < r.x + r.w; ++x) {
                const uint32_t v = p.At(x, y);
                const int dr = int(v >> 16 & 255) - c.r, dg = int(v >> 8 & 255) - c.g, db = int(v & 255) - c.b;
                n += std::abs(dr) < 40 && std::abs(dg) < 40 && std::abs(db) < 40;
            }
        return n;
    }

    // The properties every dialog picture has: a picture of the style's size centred in the frame, the
    // world around it, and the title's ink in the title's place.
    void LooksLikeADialog(const fm_test::Picture& p, uint32_t style, const SDL_Rect& title) {
        const GameDialogs::DialogArt& art = GameDialogs::ArtOf(style);
        const SDL_Rect covered = Covered(p);
        EXPECT_GE(covered.w, art.width - 20);
        EXPECT_GE(covered.h, art.height - 20);
        EXPECT_LE(covered.w, art.width + 20);
        EXPECT_LE(covered.h, art.height + 20);
        EXPECT_NEAR(covered.x + covered.w / 2, kW / 2, 12);
        EXPECT_NEAR(covered.y + covered.h / 2, kH / 2, 12);
        for (const SDL_Point corner : {SDL_Point{2, 2}, SDL_Point{kW - 3, 2}, SDL_Point{2, kH - 3}, SDL_Point{kW - 3, kH - 3}})
            EXPECT_EQ(p.At(corner.x, corner.y), kWorld);
        const Screens::Theme& theme = GameDialogs::GameDialogTheme(style, kW, kH);
        EXPECT_GT(Near(p, title, theme.ink_text1), 30) << "the title's ink";
    }

    GameDialogs::State& D() { return GameDialogs::S(); }
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    std::shared_ptr<const ECS::Data> data_;
    Core::Strings::Table strings;
    fs::path before;
};

TEST_F(DialogPicture, TheGameMenuAndItsQuestion) {
    GameDialogs::Open(GameDialogs::kGameMenu);
    const fm_test::Picture menu = Drawn("game-menu");
    const Screens::Theme& theme = GameDialogs::MenuTheme(kW, kH);
    LooksLikeADialog(menu, 50015, GameDialogs::MenuButtonRect(kW, kH, 0));
    // Every entry's label shows inside its button.
    for (int32_t i = 0; i < 8; ++i) {
        const SDL_Rect b = GameDialogs::MenuButtonRect(kW, kH, i);
        EXPECT_GT(Near(menu, SDL_Rect{b.x + 4, b.y + 4, b.w - 8, b.h - 8}, theme.ink_text1), 20) << i;
    }
    // No part of the frame shows through the first and last buttons' faces: their ends, clear of the
    // labels, are as dark as a middle button's.
    const auto dark_ends = [&](int32_t i) {
        const SDL_Rect b = GameDialogs::MenuButtonRect(kW, kH, i);
        return Near(menu, SDL_Rect{b.x + 3, b.y + 3, 40, b.h - 6}, SDL_Color{20, 20, 20, 255}) +
               Near(menu, SDL_Rect{b.x + b.w - 43, b.y + 3, 40, b.h - 6}, SDL_Color{20, 20, 20, 255});
    };
    for (const int32_t i : {0, 7}) EXPECT_LE(dark_ends(i), dark_ends(3) + 40) << "the frame's art over button " << i;
    D().dialog = GameDialogs::kMessageBox;
    D().message = 9283;
    const fm_test::Picture question = Drawn("question");
    EXPECT_GT(fm_test::CountOf(question, SDL_Rect{theme.offset_x + 30, theme.offset_y + 80, 233, 100}, fm_test::Argb(0, 0, 0)), 40)
        << "the question in black";
    const SDL_Rect yes = GameDialogs::ConfirmButton(theme, true);
    EXPECT_GT(Near(question, SDL_Rect{yes.x + 4, yes.y + 4, yes.w - 8, yes.h - 8}, theme.ink_text1), 20);
}

TEST_F(DialogPicture, ObjectivesDiplomacyChatAndSave) {
    struct Case {
        const char* name;
        int32_t dialog;
        uint32_t style;
        SDL_Rect title;  // relative to the dialog's origin
    };
    const Case cases[] = {
        {"objectives", GameDialogs::kObjectives, 50016, {40, 18, 396, 40}},
        {"diplomacy", GameDialogs::kDiplomacy, 50014, {300, 10, 170, 30}},
        {"chat", GameDialogs::kChatTo, 50017, {220, 10, 110, 30}},
        {"save", GameDialogs::kSaveGame, 50018, {280, 12, 130, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDialogs::Reset();
        GameDialogs::Open(static_cast<GameDialogs::Dialog>(c.dialog));
        if (c.dialog == GameDialogs::kChatTo) D().chat.text = "Good luck";
        const Screens::Theme& theme = GameDialogs::GameDialogTheme(c.style, kW, kH);
        const fm_test::Picture p = Drawn(c.name);
        LooksLikeADialog(p, c.style, SDL_Rect{theme.offset_x + c.title.x, theme.offset_y + c.title.y, c.title.w, c.title.h});
    }
}

TEST_F(DialogPicture, TributeColumnsPictureTheirResourceAndTheOwnRowItsStock) {
    GameDialogs::Open(GameDialogs::kDiplomacy);
    Rendering::TextRecord::Start();
    Rendering::TextRecord::NewFrame();
    const fm_test::Picture p = Drawn("diplomacy-rows");
    const std::vector<Rendering::TextRecord::Drawn> texts = Rendering::TextRecord::Frame();
    Rendering::TextRecord::Stop();
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50014, kW, kH);
    // The four columns of player 2's row (the second): each its own picture, none empty.
    std::vector<fm_test::Picture> cells;
    for (size_t j = 0; j < 4; ++j) {
        const SDL_Rect cell{theme.offset_x + GameDialogs::kDipTributeX[j], theme.offset_y + 132 + 30, 34, 30};
        EXPECT_GT(fm_test::ColourCounts(p, cell).size(), 4u) << j;
        fm_test::Picture one;
        one.width = 34, one.height = 30;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 34; ++x) one.pixels.push_back(p.At(cell.x + x, cell.y + y));
        cells.push_back(std::move(one));
    }
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) EXPECT_GT(fm_test::Differs(cells[a], cells[b]), 20) << a << " " << b;
    // The local player's row shows figures where the others' show pictures.
    const SDL_Rect own{theme.offset_x + GameDialogs::kDipTributeX[0], theme.offset_y + 132, 34, 30};
    EXPECT_GT(Near(p, own, SDL_Color{255, 255, 255, 255}), 5);
    // Each of its figures stands over the picture of the same resource (the sample start gives gold
    // another amount than stone), and a long name is shown whole.
    const ECS::Players::Player* record = ECS::Players::Find(sim->registry, 1);
    ASSERT_NE(record, nullptr);
    std::string shown;
    for (const Rendering::TextRecord::Drawn& d : texts) {
        shown += d.text + " ";
        EXPECT_EQ(d.text.find("..."), std::string::npos) << d.text;
    }
    EXPECT_NE(shown.find("Brenna of the Coastlanders"), std::string::npos) << shown;
    for (size_t j = 0; j < 4; ++j) {
        const int32_t cx = theme.offset_x + GameDialogs::kDipTributeX[j] + 17;
        std::string figure;
        for (const Rendering::TextRecord::Drawn& d : texts)
            if (d.extent.y >= theme.offset_y + 132 && d.extent.y < theme.offset_y + 162 && d.extent.x <= cx && d.extent.x + d.extent.w >= cx)
                figure = d.text;
        const auto kind = static_cast<Core::ResourceType>(GameDialogs::kTributeKind[j]);
        EXPECT_EQ(figure, std::to_string(ECS::Players::Stock(*record, kind))) << "column " << j;
    }
}

TEST_F(DialogPicture, ThePauseNoticeHidesUnderADialog) {
    D().paused = true;
    const fm_test::Picture paused = Drawn("paused");
    const SDL_Rect v = Rendering::UIRenderer::ViewRect(kW, kH);
    const SDL_Rect notice{v.x + (v.w - 600) / 2, v.y + (v.h - 60) / 2, 600, 60};
    EXPECT_GT(fm_test::CountOf(paused, notice, fm_test::Argb(255, 255, 255)), 50);

    GameDialogs::Open(GameDialogs::kObjectives);
    const fm_test::Picture under = Drawn("paused-under-objectives");
    D().paused = false;
    const fm_test::Picture running = Drawn("objectives");
    EXPECT_EQ(fm_test::Differs(under, running), 0) << "no trace of the notice while a dialog is open";
    D().paused = true;
    D().dialog = GameDialogs::kNone;
    GameDialogs::GameOver(true, true);
    D().paused = false;
    const fm_test::Picture over = Drawn("victory");
    // On its band in the upper part of the view.
    EXPECT_GT(fm_test::CountOf(over, SDL_Rect{v.x, v.y, v.w, v.h / 2}, fm_test::Argb(255, 255, 255)), 50)
        << "the victory text";
}

TEST_F(DialogPicture, AScenarioWithHintsHasTwoTabsAndStrikesWhatIsReached) {
    Scenario::File file;
    file.texts[0].text = "Hold the ford.";
    file.texts[1].text = "The river is shallow in the north.";
    for (const char* text : {"Gather 300 wood.", "Take down the watch tower beyond the ford."}) {
        Scenario::Trigger t;
        t.objective = 1;
        t.description = text;
        file.triggers.push_back(t);
    }
    sim->registry.Ctx().Emplace<Scenario::File>(file);
    ECS::Triggers::Setup(sim->registry, *ECS::Triggers::ScenarioOf(sim->registry), {});
    ECS::Triggers::Read(sim->registry)->status[0] = ECS::Triggers::Status{.enabled = 0, .fired = 1, .timer_ms = 0};
    GameDialogs::Open(GameDialogs::kObjectives);
    // The two tabs' labels in one font, with the sample's wording and with a label too long for the
    // tab's own font.
    const std::string sample = Core::Strings::Get(GameDialogs::kObjTabLabel[0]);
    for (const char* wording : {"", "Goals of this mission"}) {
        SCOPED_TRACE(wording);
        if (*wording) Core::Strings::Texts()[GameDialogs::kObjTabLabel[0]] = wording;
        Rendering::TextRecord::Start();
        Rendering::TextRecord::NewFrame();
        Drawn("objectives-tabs");
        std::vector<int32_t> tab_fonts;
        for (const Rendering::TextRecord::Drawn& d : Rendering::TextRecord::Frame())
            for (const SDL_Rect& tab : GameDialogs::kObjTabs) {
                const Screens::Theme& t = GameDialogs::GameDialogTheme(50016, kW, kH);
                const SDL_Rect at{t.offset_x + tab.x, t.offset_y + tab.y, tab.w, tab.h};
                if (d.extent.x >= at.x && d.extent.x < at.x + at.w && d.extent.y >= at.y && d.extent.y < at.y + at.h)
                    tab_fonts.push_back(d.font);
            }
        Rendering::TextRecord::Stop();
        ASSERT_EQ(tab_fonts.size(), 2u) << "a label in each tab";
        EXPECT_EQ(tab_fonts[0], tab_fonts[1]) << "the two tabs' labels in one font";
    }
    Core::Strings::Texts()[GameDialogs::kObjTabLabel[0]] = sample;
    const fm_test::Picture p = Drawn("objectives-scenario");
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50016, kW, kH);
    // The tabs' pictures and labels.
    for (const SDL_Rect& tab : GameDialogs::kObjTabs) {
        const SDL_Rect at{theme.offset_x + tab.x, theme.offset_y + tab.y, tab.w, tab.h};
        EXPECT_GT(Near(p, at, theme.ink_text1) + Near(p, at, theme.ink_state1), 20) << tab.x;
    }
    // The struck row: a bar across its text at the middle of the letters.
    const int32_t top = theme.offset_y + 66, x = theme.offset_x + 45;
    const int32_t width = Rendering::Text::Width(26, "Gather 300 wood.");
    int64_t longest = 0;
    for (int32_t y = top; y < top + GameDialogs::ObjectivePitch(); ++y) {
        int64_t run = 0;
        for (int32_t k = 0; k < width; ++k) run += p.At(x + k, y) == fm_test::Argb(0, 0, 0);
        longest = std::max(longest, run);
    }
    EXPECT_GT(longest, width * 9 / 10) << "a black bar over the reached objective";
}

TEST_F(DialogPicture, TheChatLineLiesOverTheWorld) {
    GameDialogs::Open(GameDialogs::kChat);
    D().chat.text = "hello";
    const fm_test::Picture p = Drawn("chat-line");
    const SDL_Rect covered = Covered(p);
    const SDL_Rect v = Rendering::UIRenderer::ViewRect(kW, kH);
    EXPECT_GE(covered.y, v.y);
    EXPECT_LE(covered.h, 40);
    EXPECT_GT(covered.w, 400);
    // Its ground is drawn from end to end: no world shows inside its bevel.
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{covered.x + 3, covered.y + 3, covered.w - 6, covered.h - 6}, kWorld), 0)
        << "the field's ground drawn only in part";
}

} // namespace
