// The history screen: the index read into topics, the topic text laid out by its bold and italic marks,
// names that would leave the history folder read as nothing, the drag that scrolls rather than picks,
// and the sample topics drawn: ink in the text area, the bold title wider than the same words plain.
#include "screens/History.h"
#include "screens/Screens.h"

#include "tests/TempFolder.h"
#include "tests/screens/KitFixture.h"
#include "ui/TextRenderer.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace Screens;
namespace fs = std::filesystem;

static fm_test::ResetHook history_reset_screens{&Screens::ResetState};

SDL_Event HistoryMouse(uint32_t type, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Motion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class History : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const fs::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        folder = fm_test::TestFolder() / "History";
        fs::create_directories(folder);
    }
    void TearDown() override {
        KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    void OpenIn(const fs::path& f) {
        HistoryState().folder = f.string() + "/";
        Screens::Open(kHistoryScreen);
    }
    static int32_t W(int32_t font, const char* text) { return Rendering::Text::Width(font, text); }
    fs::path folder;
};

TEST_F(History, TheIndexGivesTopicsInTitleOrder) {
    struct Case { const char* index; std::vector<std::string> titles, files; };
    const Case cases[] = {
        {"20311 \"Rise\"\n20411 \"rise\"\n", {"Rise"}, {"rise.txt"}},
        {"20412 \"fall\"\n", {}, {}},                                   // a file without its title
        {"20311 Rise\n20411 \"rise\"\n", {}, {}},                       // an unquoted title
        {"  +20312 \"B\"\r\n20311 \"A\"\n20411 \"a.doc\"\n20412 \"b\"\nx 20313 \"C\"\n20500 \"d\"\n",
         {"B", "A"}, {"b.txt", "a.doc"}},
        // A number given twice keeps its first title and its first file.
        {"20311 \"T\"\n20411 \"one\"\n20411 \"two\"\n", {"T"}, {"one.txt"}},
        {"20312 \"A\"\n20312 \"B\"\n20412 \"a\"\n20311 \"C\"\n20411 \"c\"\n", {"A", "C"}, {"a.txt", "c.txt"}},
        {"20311 \"\"\n20411 \"empty\n", {}, {}},                        // the file line's quote never closes
    };
    for (const Case& c : cases) {
        std::vector<std::string> titles{"old"}, files{"old"};
        ParseHistoryIndex(c.index, titles, files);
        EXPECT_EQ(titles, c.titles) << c.index;
        EXPECT_EQ(files, c.files) << c.index;
    }
}

TEST_F(History, AHostileIndexOrTextStaysBounded) {
    // An index of the largest size that repeats one title and one file: one topic, not every pairing.
    std::string index;
    while (index.size() < kHistoryLimit) index += "20311 \"t\"\n20411 \"f\"\n";
    std::vector<std::string> titles, files;
    ParseHistoryIndex(index, titles, files);
    EXPECT_EQ(titles, std::vector<std::string>{"t"});
    EXPECT_EQ(files, std::vector<std::string>{"f.txt"});
    // A text of one word as long as a file may be: laid out whole on one line.
    const std::string word(size_t(kHistoryLimit), 'm');
    const std::vector<HistoryLine> lines = LayOutHistory("<b>a<b>" + word);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][1].text.size(), word.size());
    EXPECT_EQ(lines[0][1].x, W(3, "a"));
}

TEST_F(History, TheLayoutFollowsTheMarks) {
    using Runs = std::vector<std::pair<int32_t, std::string>>;  // font, text
    const auto runs = [](const HistoryLine& line) {
        Runs r;
        for (const HistoryRun& run : line) r.emplace_back(run.font, run.text);
        return r;
    };
    struct Case { const char* text; std::vector<Runs> lines; };
    const Case cases[] = {
        // A four-byte closing mark is text, and bold stays on.
        {"<b>word</b> more", {{{3, "word</b>"}, {3, "more"}}}},
        {"<b>on<B> off", {{{3, "on"}, {5, "off"}}}},
        {"a<i>b<I>c", {{{5, "a"}, {16, "b"}, {5, "c"}}}},
        {"<b><i>x<b> y<i> z", {{{17, "x"}, {16, "y"}, {5, "z"}}}},
        {"<x> a<b", {{{5, "<x>"}, {5, "a<b"}}}},
        {"one\n\ntwo", {{{5, "one"}}, {}, {{5, "two"}}}},
        {"", {{}}},
    };
    for (const Case& c : cases) {
        const std::vector<HistoryLine> lines = LayOutHistory(c.text);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(runs(lines[i]), c.lines[i]) << c.text << " line " << i;
    }
    // One word of three runs stands without spaces; two spaces count as one.
    const std::vector<HistoryLine> word = LayOutHistory("a<i>b<i>c");
    EXPECT_EQ(word[0][1].x, W(5, "a"));
    EXPECT_EQ(word[0][2].x, W(5, "a") + W(16, "b"));
    const std::vector<HistoryLine> spaced = LayOutHistory("a  \t b");
    ASSERT_EQ(spaced[0].size(), 2u);
    EXPECT_EQ(spaced[0][1].x, W(5, "a") + W(5, " "));
    // A word wider than the text area takes a line of its own and is not broken.
    const std::string wide(200, 'm');
    ASSERT_GT(W(5, wide.c_str()), kHistoryWidth);
    const std::vector<HistoryLine> broken = LayOutHistory("x " + wide + " y");
    ASSERT_EQ(broken.size(), 3u);
    EXPECT_EQ(broken[1][0].text, wide);
    EXPECT_EQ(broken[1][0].x, 0);
    EXPECT_EQ(broken[2][0].text, "y");
    // Words fill a line up to the width.
    std::string many;
    for (int i = 0; i < 120; ++i) many += i % 7 ? "field " : "<b>march<b> ";
    const std::vector<HistoryLine> filled = LayOutHistory(many);
    EXPECT_GT(filled.size(), 3u);
    for (size_t i = 0; i + 1 < filled.size(); ++i) {
        const HistoryLine& line = filled[i];
        ASSERT_FALSE(line.empty());
        EXPECT_LE(line.back().x + Rendering::Text::Width(line.back().font, line.back().text), kHistoryWidth);
        EXPECT_GT(line.back().x + Rendering::Text::Width(line.back().font, line.back().text), kHistoryWidth - 70)
            << "a line is filled before the next begins";
    }
}

TEST_F(History, FilesAreReadAsLatinOneWithinTheFolder) {
    Write(folder / "Rise.TXT", "caf\xE9\r\nnext");
    EXPECT_EQ(ReadFile((folder / "Rise.TXT").string()), "caf\xC3\xA9\nnext");
    EXPECT_EQ(ReadFile((folder / "none.txt").string()), "");
    const std::string f = folder.string() + "/";
    EXPECT_EQ(FileInAnyCase(f, "rise.txt"), (folder / "Rise.TXT").string());
    EXPECT_EQ(FileInAnyCase(f, "gone.txt"), f + "gone.txt");
    EXPECT_EQ(FileInAnyCase(f + "missing/", "x"), f + "missing/x");

    // Names that would reach outside the folder show an empty text.
    fs::create_directories(folder / "sub");
    Write(folder / "sub" / "inner.txt", "inner words");
    Write(folder.parent_path() / "secret.txt", "secret words");
    Write(folder / "history.txt",
          "20311 \"Rise\"\n20411 \"rise\"\n20312 \"Up\"\n20412 \"../secret\"\n20313 \"In\"\n20413 \"sub/inner\"\n");
    OpenIn(folder);
    HistoryScreen& h = HistoryState();
    ASSERT_EQ(h.titles, (std::vector<std::string>{"Rise", "Up", "In"}));
    ASSERT_EQ(h.lines.size(), 2u);
    EXPECT_EQ(h.lines[0][0].text, "caf\xC3\xA9");
    for (int32_t topic : {1, 2}) {
        h.topic = topic;
        LoadHistoryTopic(h);
        ASSERT_EQ(h.lines.size(), 1u) << h.files[size_t(topic)];
        EXPECT_TRUE(h.lines[0].empty()) << h.files[size_t(topic)];
    }
}

TEST_F(History, ADragScrollsAndOnlyAShortOnePicks) {
    std::string index;
    for (int i = 0; i < 30; ++i)
        index += std::to_string(20311 + i) + " \"T" + std::to_string(i) + "\"\n" + std::to_string(20411 + i) + " \"t\"\n";
    Write(folder / "history.txt", index);
    OpenIn(folder);
    HistoryState().topic = 0;
    // Six pixels and a release on row 2: it picks.
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONDOWN, 40, 14 + 15 * 2 + 2));
    HandleEvent(Motion(40, 14 + 15 * 2 + 8));
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONUP, 40, 14 + 15 * 2 + 8));
    EXPECT_EQ(HistoryState().topic, 2);
    // Seven pixels: a drag, no pick. Dragging up by 45 scrolls the list 3 rows, clamped at the end.
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONDOWN, 40, 200));
    HandleEvent(Motion(40, 207));
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONUP, 40, 207));
    EXPECT_EQ(HistoryState().topic, 2);
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONDOWN, 40, 200));
    HandleEvent(Motion(40, 155));
    EXPECT_EQ(HistoryState().list_scroll, 3);
    HandleEvent(Motion(40, -400));
    EXPECT_EQ(HistoryState().list_scroll, 30 - kHistoryRows);
    HandleEvent(HistoryMouse(SDL_MOUSEBUTTONUP, 40, -400));
    EXPECT_EQ(HistoryState().topic, 2);
}

TEST_F(History, WithoutTextsTheBackButtonStillWorks) {
    for (const fs::path& f : {folder / "missing", folder}) {  // no folder; a folder without an index
        OpenIn(f);
        EXPECT_TRUE(HistoryState().titles.empty());
        EXPECT_TRUE(HistoryState().lines.empty());
        const SDL_Rect b = HistoryState().back.rect;
        HandleEvent(HistoryMouse(SDL_MOUSEBUTTONDOWN, 20, 20));
        HandleEvent(HistoryMouse(SDL_MOUSEBUTTONUP, 20, 20));
        EXPECT_EQ(S().screen, kHistoryScreen);
        HandleEvent(HistoryMouse(SDL_MOUSEBUTTONDOWN, b.x + 5, b.y + 5));
        HandleEvent(HistoryMouse(SDL_MOUSEBUTTONUP, b.x + 5, b.y + 5));
        EXPECT_EQ(S().screen, kMainScreen);
    }
}

// The sample set's topics as a player sees them.
TEST_F(History, TheSampleTopicsAreDrawn) {
    OpenIn(KitTest::SampleArt() / "History");
    HistoryScreen& h = HistoryState();
    ASSERT_GE(h.titles.size(), 3u);
    ASSERT_GT(h.lines.size(), 5u) << "the first topic has text";
    S().x = S().y = 0;
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    Draw(win.renderer);
    const fm_test::Picture picture = GameFrame();
    const uint32_t black = fm_test::Argb(0, 0, 0);
    EXPECT_GT(fm_test::CountOf(picture, SDL_Rect{330, 80, 400, 400}, black), 2000) << "the topic's text";
    EXPECT_GT(fm_test::CountOf(picture, SDL_Rect{14, 14, 106, 45}, fm_test::Argb(h.theme.ink_focus1.r, h.theme.ink_focus1.g,
                                                                                   h.theme.ink_focus1.b)), 20)
        << "the current topic's title in the focus ink";
    // The bold title: its ink spreads wider than the same words set plain.
    ASSERT_FALSE(h.lines[0].empty());
    EXPECT_EQ(h.lines[0][0].font, 3);
    const HistoryRun& last = h.lines[0].back();
    const int32_t bold_right = 330 + last.x + Rendering::Text::Width(last.font, last.text);
    std::string plain;
    for (const HistoryRun& r : h.lines[0]) plain += (plain.empty() ? "" : " ") + r.text;
    EXPECT_GT(bold_right - 330, Rendering::Text::Width(5, plain));
    const int32_t pitch = Rendering::Text::Height(5);
    const SDL_Rect title_box = fm_test::BoundingBox(
        [&] {
            fm_test::Picture band = picture;
            for (int32_t y = 0; y < band.height; ++y)
                for (int32_t x = 0; x < band.width; ++x)
                    if (y < 80 || y >= 80 + pitch || x < 330) band.pixels[size_t(y * band.width + x)] = 0;
            return band;
        }(),
        black);
    EXPECT_GT(title_box.w, Rendering::Text::Width(5, plain) - 4) << "the bold title drawn wider than plain";
    EXPECT_EQ(h.lines[2].empty(), false);
}

} // namespace
