// A game in the window, run as the program itself in the build's game folder under the offscreen video
// driver: the unattended screenshot judged by what the picture shows, a capture or a save that cannot be
// written, the map picture, and the end of a game when its window is closed.
#include "../TempFolder.h"
#include "Program.h"

#include "ui/InterfaceLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator<(const Rgb& a, const Rgb& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); }
};

// A BMP read back with SDL, as rows of colours; empty when it cannot be read.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb At(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

Picture Load(const fs::path& path) {
    Picture p;
    SDL_Surface* raw = SDL_LoadBMP(path.string().c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w, p.h = s->h;
    p.px.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
    for (int y = 0; y < p.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < p.w; ++x)
            p.px[static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)] =
                Rgb{static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8), static_cast<uint8_t>(row[x])};
    }
    SDL_FreeSurface(s);
    return p;
}

// What a rectangle of the picture holds: the share of pixels of a kind, and how many colours.
struct GameRunContent {
    double green = 0, blue = 0, black = 0;
    size_t colours = 0;
};

GameRunContent GameRunInside(const Picture& p, SDL_Rect r) {
    GameRunContent c;
    std::set<Rgb> seen;
    int64_t n = 0, green = 0, blue = 0, black = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, p.h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, p.w); ++x) {
            const Rgb v = p.At(x, y);
            ++n;
            green += v.g > v.r + 20 && v.g > v.b + 20;
            blue += v.b > v.r + 60 && v.b > v.g + 40;
            black += v.r < 8 && v.g < 8 && v.b < 8;
            if (seen.size() < 4096) seen.insert(v);
        }
    if (n == 0) return c;
    c.green = double(green) / double(n), c.blue = double(blue) / double(n), c.black = double(black) / double(n);
    c.colours = seen.size();
    return c;
}

TEST(GameRun, AnUnattendedGameSavesItsFrameAndEnds) {
    const fs::path shot = fm_test::TestFolder() / "f.bmp";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --screenshot '" + shot.string() + "' --frames 60");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string() + " (1024x768)")) << r.out;
    EXPECT_TRUE(Has(r.out, "[Simulation] World initialized.")) << r.out;
    EXPECT_TRUE(Has(r.out, "[Renderer] Art ready: ")) << r.out;
    const Picture p = Load(shot);
    ASSERT_EQ(p.w, 1024);
    ASSERT_EQ(p.h, 768);

    const SDL_Rect view = Rendering::UIRenderer::ViewRect(p.w, p.h);
    ASSERT_GT(view.h, 0);
    // The world view: the generated map's grass around the start, not an empty frame.
    const GameRunContent world = GameRunInside(p, view);
    EXPECT_GT(world.green, 0.3) << "green share " << world.green;
    EXPECT_GT(world.colours, 16u);
    // The top bar and the bottom panel: interface art, many colours, little black (the minimap's
    // unexplored ground is black).
    for (const SDL_Rect band : {SDL_Rect{0, 0, p.w, view.y}, SDL_Rect{0, view.y + view.h, p.w, p.h - view.y - view.h}}) {
        SCOPED_TRACE(band.y);
        ASSERT_GT(band.h, 0);
        const GameRunContent art = GameRunInside(p, band);
        EXPECT_LT(art.black, 0.25) << art.black;
        EXPECT_GT(art.colours, 8u);
    }
    // The camera starts on the local seat: the first colour (blue) of its town centre's flags and trims
    // and of its villagers near the middle, more of it than at the edge.
    const GameRunContent middle = GameRunInside(p, SDL_Rect{p.w / 4, view.y + view.h / 4, p.w / 2, view.h / 2});
    EXPECT_GT(middle.blue, 0.004) << "blue share " << middle.blue;
    const GameRunContent edge = GameRunInside(p, SDL_Rect{view.x, view.y, p.w / 8, view.h / 6});
    EXPECT_LT(edge.blue, middle.blue);
}

TEST(GameRun, AScreenshotThatCannotBeWrittenFailsTheRunInOneLine) {
    const fs::path shot = fm_test::TestFolder() / "no" / "such" / "f.bmp";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --screenshot '" + shot.string() + "' --frames 1");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "[HAL] Capture failed: ")) << r.err;
    EXPECT_TRUE(Has(r.err, "[App] The screenshot " + shot.string() + " was not written.\n")) << r.err;
    EXPECT_FALSE(Has(r.out, "[App] Wrote screenshot")) << r.out;
    EXPECT_FALSE(fs::exists(shot));
}

// A game that cannot be saved after its advance still shows its frame, and the run fails with one line.
TEST(GameRun, AnAdvancedGameThatCannotBeSavedFailsTheRunInOneLine) {
    const fs::path saved = fm_test::TestFolder() / "no" / "such" / "g.gam";
    const fs::path shot = fm_test::TestFolder() / "shot.bmp";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --advance 1 --save-advanced '" + saved.string() +
                                          "' --screenshot '" + shot.string() + "' --frames 1");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "[App] The game could not be saved to " + saved.string() + "\n")) << r.err;
    EXPECT_FALSE(Has(r.out, "[App] Saved ")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string())) << r.out;
    EXPECT_FALSE(fs::exists(saved.parent_path()));
}

// The map picture's tiles: each a 3 x 3 block of one colour.
TEST(GameRun, TheMapImageIsOneBlockATileWithTheStartsInRed) {
    const fs::path image = fm_test::TestFolder() / "m.bmp";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --map-image '" + image.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Wrote map image " + image.string() + "\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "[Renderer] Art ready")) << "no game is played";
    const Picture p = Load(image);
    ASSERT_EQ(p.w, 120 * 3);  // the default map's tiles
    ASSERT_EQ(p.h, 120 * 3);
    const int tiles = p.w / 3;
    std::vector<uint8_t> red(static_cast<size_t>(tiles) * static_cast<size_t>(tiles));
    for (int ty = 0; ty < tiles; ++ty)
        for (int tx = 0; tx < tiles; ++tx) {
            const Rgb c = p.At(tx * 3, ty * 3);
            for (int i = 0; i < 9; ++i) {
                const Rgb o = p.At(tx * 3 + i % 3, ty * 3 + i / 3);
                ASSERT_TRUE(o.r == c.r && o.g == c.g && o.b == c.b) << "tile " << tx << "," << ty;
            }
            red[static_cast<size_t>(ty * tiles + tx)] = c.r == 255 && c.g == 0 && c.b == 0;
        }
    // Red marks: one 3 x 3 square of tiles around each of the two seats' start tiles.
    std::vector<uint8_t> seen(red.size());
    std::vector<int> squares;
    for (int i = 0; i < tiles * tiles; ++i) {
        if (!red[static_cast<size_t>(i)] || seen[static_cast<size_t>(i)]) continue;
        std::vector<int> todo{i};
        int minx = tiles, miny = tiles, maxx = -1, maxy = -1, count = 0;
        seen[static_cast<size_t>(i)] = 1;
        while (!todo.empty()) {
            const int t = todo.back();
            todo.pop_back();
            ++count;
            const int x = t % tiles, y = t / tiles;
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= tiles || ny >= tiles) continue;
                const size_t n = static_cast<size_t>(ny * tiles + nx);
                if (red[n] && !seen[n]) seen[n] = 1, todo.push_back(ny * tiles + nx);
            }
        }
        EXPECT_EQ(maxx - minx, 2);
        EXPECT_EQ(maxy - miny, 2);
        squares.push_back(count);
    }
    EXPECT_EQ(squares, (std::vector<int>{9, 9}));
    // The rest is the map: not all one colour.
    std::set<Rgb> colours(p.px.begin(), p.px.end());
    EXPECT_GT(colours.size(), 2u);
}

TEST(GameRun, ClosingTheWindowEndsALocalGame) {
    const Ran r = app_test::Run(kRun, "--game --seed 42", {}, "[Renderer] Art ready: ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[Renderer] Art ready: ")) << r.out;
    EXPECT_FALSE(Has(r.out, "[App] Wrote screenshot")) << r.out;
}

} // namespace

namespace {

struct BadLoad {
    const char* name;
    const char* bytes;  // the file's content; null: no file
    const char* reason;
};

void PrintTo(const BadLoad& c, std::ostream* os) { *os << c.name; }

class GameRunLoad : public testing::TestWithParam<BadLoad> {};

TEST_P(GameRunLoad, ASavedGameThatCannotBeRestoredEndsTheGameBeforeItsFirstFrame) {
    const BadLoad& c = GetParam();
    const fs::path save = fm_test::TestFolder() / "old.gam";
    if (c.bytes) std::ofstream(save, std::ios::binary) << c.bytes;
    const fs::path shot = fm_test::TestFolder() / "f.bmp";
    const Ran r = app_test::Run(kRun, "--game --load '" + save.string() + "' --screenshot '" + shot.string() + "' --frames 1");
    EXPECT_EQ(r.status, 1) << "a script can tell the load failed\n" << r.err;
    EXPECT_TRUE(Has(r.err, std::string("[App] The saved game could not be loaded (") + c.reason + ")\n")) << r.err;
    EXPECT_FALSE(Has(r.out, "[Renderer] Art ready")) << r.out;
    EXPECT_FALSE(fs::exists(shot));
}

INSTANTIATE_TEST_SUITE_P(GameRun, GameRunLoad,
                         testing::Values(BadLoad{"no_file", nullptr, "cannot open the file"},
                                         BadLoad{"not_a_save", "these are not the bytes of a saved game", "not a saved game"}),
                         [](const testing::TestParamInfo<BadLoad>& p) { return std::string(p.param.name); });

TEST(GameRun, AFrameWiderThanTheTexturesIsHeldToTheirLimitInOneLine) {
    const fs::path image = fm_test::TestFolder() / "m.bmp";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --frame-width 100000 --map-image '" + image.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // The renderer's largest texture, as the window line said it.
    const size_t at = r.out.find("[HAL] Max Texture Size: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const int limit = std::atoi(r.out.c_str() + at + 24);
    ASSERT_GT(limit, 0);
    EXPECT_TRUE(Has(r.err, "[App] A frame 100000 wide is beyond the renderer's textures; the game frame is " +
                               std::to_string(limit) + " wide.\n"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "[HAL] Game frame failed")) << r.err;
    EXPECT_TRUE(fs::exists(image));
}

} // namespace
