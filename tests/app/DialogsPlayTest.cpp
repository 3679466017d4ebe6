// The in-game dialogs in the program itself: an unattended game (the build's game folder, SDL's offscreen
// driver) opens the game menu, the diplomacy dialog, the chat line and the save dialog by its scripted
// keys and clicks, and each picture is judged by what it shows against the same game just before, without
// the dialog; then a game saved through the save dialog leaves its file in the saved-games folder. One run
// shows them all: each dialog pictured mid-run ("shot:") and closed by Escape before the next.
#include "../TempFolder.h"
#include "Program.h"
#include "Shot.h"

#include "dialogs/GameDialogs.h"
#include "ui/InterfaceLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;
constexpr int kW = 1024, kH = 768;

using app_test::LoadShot;
using app_test::Shot;

// The share of the pixels of r (cut to the frame) where the two pictures differ.
double Changed(const Shot& a, const Shot& b, SDL_Rect r, bool inside = true) {
    int64_t n = 0, changed = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (in != inside) continue;
            ++n;
            changed += a.At(x, y) != b.At(x, y);
        }
    return n == 0 ? 0 : double(changed) / double(n);
}

// Pixels of r near the colour, each channel within 40.
int64_t Near(const Shot& p, SDL_Rect r, uint32_t rgb) {
    int64_t n = 0;
    for (int y = std::max(0, r.y); y < std::min(p.h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(p.w, r.x + r.w); ++x) {
            const uint32_t v = p.At(x, y);
            bool near = true;
            for (int shift : {16, 8, 0}) near = near && std::abs(int(v >> shift & 255) - int(rgb >> shift & 255)) < 40;
            n += near;
        }
    return n;
}

// The bounding box of the pixels that differ between the pictures inside r.
SDL_Rect Differing(const Shot& a, const Shot& b) {
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.At(x, y) != b.At(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return x1 < 0 ? SDL_Rect{} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Two frames a step: a dialog opens on the frame its key comes, and a picture is of the frame its step
// fires on.
Ran Play(const std::string& clicks, const fs::path& shot, const fs::path& home) {
    std::string args = "--game --seed 42 --frames 5 --step-frames 2 --screenshot '" + shot.string() + "'";
    if (!clicks.empty()) args += " --clicks '" + clicks + "'";
    return app_test::Run(kRun, args, {{"XDG_DATA_HOME", (home / "xdg").string()}});
}

constexpr uint32_t kCream = 0xE8DCB8;  // the dialogs' titles and labels

TEST(DialogsPlay, EachDialogShowsOverTheWorldAndASaveLeavesItsFile) {
    const fs::path folder = fm_test::TestFolder();
    const Screens::Theme& menu = GameDialogs::MenuTheme(kW, kH);
    const SDL_Rect save_entry = GameDialogs::MenuButtonRect(kW, kH, 2);
    const std::string to_save = "key:F10;" + std::to_string(save_entry.x + save_entry.w / 2) + "," +
                                std::to_string(save_entry.y + save_entry.h / 2);
    struct Case {
        const char* name;
        std::string clicks;
        uint32_t style;  // 0: the chat line
        SDL_Rect title;  // where the title's (or the first label's) ink lies, from the dialog's origin
    };
    const Case cases[] = {
        {"game-menu", "key:F10", 50015, {26, 9, 240, 30}},
        {"diplomacy", "key:F9", 50014, {300, 10, 170, 30}},
        {"chat-line", "key:Return;text:hello there", 0, {}},
        {"save", to_save + ";text:Evening", 50018, {280, 12, 130, 30}},
    };
    // Each dialog after a picture of the world without it, closed again before the next; the save dialog
    // last, its Enter saving the game.
    std::string clicks;
    for (const Case& c : cases) {
        const std::string name = c.name;
        if (!clicks.empty()) clicks += ";";
        clicks += "shot:" + (folder / (name + "-plain.bmp")).string() + ";" + c.clicks + ";shot:" +
                  (folder / (name + ".bmp")).string() + (name == "save" ? ";key:Return" : ";key:Escape");
    }
    const Ran r = Play(clicks, folder / "saved.bmp", folder);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / (std::string(c.name) + ".bmp");
        ASSERT_TRUE(Has(r.out, "[App] Wrote screenshot " + path.string() + " ")) << r.out;
        const Shot shot = LoadShot(path);
        ASSERT_EQ(shot.w, kW);
        ASSERT_EQ(shot.h, kH);
        const Shot world = LoadShot(folder / (std::string(c.name) + "-plain.bmp"));
        ASSERT_EQ(world.w, kW);
        if (c.style == 0) {
            // The chat line: a field in the world view's upper left holding the typed text.
            const SDL_Rect view = Rendering::UIRenderer::ViewRect(kW, kH);
            const SDL_Rect line{4, view.y + 111, 520, 24};
            EXPECT_GT(Changed(shot, world, line), 0.5);
            EXPECT_GT(Near(shot, line, kCream), 30) << "the typed text";
            EXPECT_LT(Changed(shot, world, line, false), 0.05) << "the world elsewhere";
            continue;
        }
        const GameDialogs::DialogArt& art = GameDialogs::ArtOf(c.style);
        const Screens::Theme& theme = c.style == 50015 ? menu : GameDialogs::GameDialogTheme(c.style, kW, kH);
        const SDL_Rect frame{theme.offset_x, theme.offset_y, art.width, art.height};
        EXPECT_GT(Changed(shot, world, frame), 0.6) << "the dialog's picture";
        EXPECT_LT(Changed(shot, world, frame, false), 0.05) << "the world around it";
        const SDL_Rect box = Differing(shot, world);
        EXPECT_NEAR(box.x + box.w / 2, kW / 2, 16);
        EXPECT_NEAR(box.y + box.h / 2, kH / 2, 16);
        EXPECT_GE(box.x, 0);
        EXPECT_LE(box.x + box.w, kW);
        EXPECT_GT(Near(shot, SDL_Rect{theme.offset_x + c.title.x, theme.offset_y + c.title.y, c.title.w, c.title.h}, kCream), 30)
            << "the title's ink";
    }

    // Saved through the menu's entry and the dialog's Enter: the file is in the saved-games folder.
    EXPECT_FALSE(Has(r.out + r.err, "could not be saved"));
    EXPECT_TRUE(fs::is_regular_file(folder / "xdg" / "Fieldmarch" / "SaveGame" / "Evening.gam"));
    EXPECT_GT(fs::file_size(folder / "xdg" / "Fieldmarch" / "SaveGame" / "Evening.gam"), 1000u);
}

} // namespace
