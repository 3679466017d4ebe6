#include "tests/ui/TextFixture.h"

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

using namespace Rendering;
using UiTest::TextTest;

constexpr uint32_t kTextWhite = 0xFFFFFFFFu;

// What a stream got while the guard lived.
struct Capture {
    explicit Capture(std::ostream& s) : stream(s), old(s.rdbuf(text.rdbuf())) {}
    ~Capture() { stream.rdbuf(old); }
    std::ostream& stream;
    std::ostringstream text;
    std::streambuf* old;
};

// A font file's own numbers, read here without FreeType: units per em (head) and the OS/2 line and
// strike-out values.
struct FileMetrics {
    int32_t units = 0, win_ascent = 0, win_descent = 0, strike_size = 0, strike_position = 0;
    bool vdmx = false;
};

FileMetrics ReadMetrics(const std::vector<uint8_t>& f) {
    auto u16 = [&](size_t at) { return at + 2 <= f.size() ? int32_t((f[at] << 8) | f[at + 1]) : 0; };
    auto i16 = [&](size_t at) { return int32_t(int16_t(uint16_t(u16(at)))); };
    auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | uint32_t(u16(at + 2)); };
    FileMetrics m;
    const int32_t tables = u16(4);
    for (int32_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * size_t(i);
        const std::string tag(f.begin() + long(record), f.begin() + long(record) + 4);
        const size_t at = u32(record + 8);
        if (tag == "head") m.units = u16(at + 18);
        if (tag == "VDMX") m.vdmx = true;
        if (tag == "OS/2") {
            m.strike_size = i16(at + 26);
            m.strike_position = i16(at + 28);
            m.win_ascent = u16(at + 74);
            m.win_descent = u16(at + 76);
        }
    }
    return m;
}

int32_t Scale(int32_t pixels, int32_t value, int32_t units) { return (pixels * value + units / 2) / units; }

TEST_F(TextTest, MetricsAreTheFontFilesScaledToThePixelSize) {
    const FileMetrics m = ReadMetrics(UiTest::FileBytes(UiTest::GameFonts() + "/Arial.ttf"));
    ASSERT_GT(m.units, 0);
    ASSERT_GT(m.win_ascent, 0);
    {
        Capture out(std::cout);
        Fonts({{"Arial", "12", ""}, {"Arial", "20", ""}});
        EXPECT_NE(out.text.str().find("[Text] 2 of 34 fonts open"), std::string::npos) << out.text.str();
    }
    struct Case { int32_t font, pixels; };
    for (const Case c : {Case{0, 16}, Case{1, 27}}) {
        ASSERT_EQ(Text::PixelSize(c.font), c.pixels);
        EXPECT_EQ(Text::Ascent(c.font), Scale(c.pixels, m.win_ascent, m.units));
        EXPECT_EQ(Text::Height(c.font), Scale(c.pixels, m.win_ascent, m.units) + Scale(c.pixels, m.win_descent, m.units));
        EXPECT_EQ(Text::StrikePosition(c.font), Scale(c.pixels, m.strike_position, m.units));
        EXPECT_EQ(Text::StrikeThickness(c.font), std::max(1, Scale(c.pixels, m.strike_size, m.units)));
        if (!m.vdmx) {
            EXPECT_EQ(Text::GdiAscent(c.font), Text::Ascent(c.font));
            EXPECT_EQ(Text::GdiHeight(c.font), Text::Height(c.font));
        }
    }
    // An absent font measures 0 everywhere.
    for (int32_t absent : {-1, 2, 33, 34, 1000}) {
        EXPECT_EQ(Text::Height(absent), 0);
        EXPECT_EQ(Text::Ascent(absent), 0);
        EXPECT_EQ(Text::Width(absent, "abc"), 0);
    }
}

// The font file with one more table appended, its directory grown by one record.
std::vector<uint8_t> WithTable(const std::vector<uint8_t>& font, const char* tag, const std::vector<uint8_t>& table) {
    auto u16 = [&](size_t at) { return uint32_t((font[at] << 8) | font[at + 1]); };
    auto put32 = [](std::vector<uint8_t>& out, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
    };
    const uint32_t tables = u16(4);
    std::vector<uint8_t> out(font.begin(), font.begin() + 12 + 16 * long(tables));
    out[4] = uint8_t((tables + 1) >> 8);
    out[5] = uint8_t(tables + 1);
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t at = 12 + 16 * size_t(i) + 8;
        put32(out, at, (uint32_t(u16(at)) << 16 | u16(at + 2)) + 16);
    }
    out.insert(out.end(), 16, 0);
    out.insert(out.end(), font.begin() + 12 + 16 * long(tables), font.end());
    while (out.size() % 4) out.push_back(0);
    const size_t record = 12 + 16 * size_t(tables);
    for (int k = 0; k < 4; ++k) out[record + size_t(k)] = uint8_t(tag[k]);
    put32(out, record + 8, uint32_t(out.size()));
    put32(out, record + 12, uint32_t(table.size()));
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

TEST_F(TextTest, GdiMetricsComeFromTheVdmxRecordOfThePixelSize) {
    // Version 0, one ratio record; groups: a broken one (its record count runs past the table), then
    // one with records for 15 and 16 pixels.
    auto be = [](std::vector<uint8_t>& t, int32_t v) { t.push_back(uint8_t(v >> 8)); t.push_back(uint8_t(v)); };
    std::vector<uint8_t> vdmx;
    be(vdmx, 0);
    be(vdmx, 2);
    be(vdmx, 2);                                   // two ratios
    vdmx.insert(vdmx.end(), {1, 1, 1, 1, 1, 1, 1, 1});
    be(vdmx, 18);                                  // group offsets
    be(vdmx, 22);
    be(vdmx, 900);                                 // 18: 900 records, far past the end
    vdmx.insert(vdmx.end(), {8, 40});
    be(vdmx, 2);                                   // 22: two records
    vdmx.insert(vdmx.end(), {8, 40});
    for (const auto& r : {std::array<int32_t, 3>{15, 14, -4}, std::array<int32_t, 3>{16, 17, -6}})
        for (int32_t v : r) be(vdmx, v);
    const std::filesystem::path folder = fm_test::TestFolder();
    const std::vector<uint8_t> font = WithTable(UiTest::FileBytes(UiTest::GameFonts() + "/Arial.ttf"), "VDMX", vdmx);
    std::ofstream(folder / "PAPYRUS.TTF", std::ios::binary).write(reinterpret_cast<const char*>(font.data()), long(font.size()));
    Fonts({{"Papyrus", "12", ""}, {"Papyrus", "20", ""}}, folder.string());
    ASSERT_EQ(Text::PixelSize(0), 16);
    EXPECT_EQ(Text::GdiAscent(0), 17);
    EXPECT_EQ(Text::GdiHeight(0), 23);
    // No record for 27 pixels: the line metrics.
    EXPECT_EQ(Text::GdiAscent(1), Text::Ascent(1));
    EXPECT_EQ(Text::GdiHeight(1), Text::Height(1));
}

TEST_F(TextTest, DecodingFallsBackToSingleBytes) {
    struct Case { const char* text; std::vector<uint32_t> points; };
    const Case cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE9t\xE9", {0xE9, 't', 0xE9}},                 // a stray Latin-1 byte is that character
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xE2\x82", {'a', 0xE2, 0x82}},                 // a three-byte sequence cut at the end
        {"\xE2(x", {0xE2, '(', 'x'}},                     // a bad first continuation: one byte
        {"\xE2\x82(", {0xE2, '('}},                       // a bad later one: lead and good ones used up
        {"\x80\xBF\xFF", {0x80, 0xBF, 0xFF}},
        {"\xC3", {0xC3}},
    };
    for (const Case& c : cases) {
        const std::string_view text(c.text);
        std::vector<uint32_t> got;
        for (size_t pos = 0; pos < text.size();) got.push_back(Text::DecodeNext(text, pos));
        EXPECT_EQ(got, c.points) << c.text;
    }
}

TEST_F(TextTest, WidthMeasuresTheFirstLineAndStrayBytesAsLatin1) {
    Fonts({{"Arial", "12", ""}});
    const int32_t a = Text::Width(0, "a");
    ASSERT_GT(a, 0);
    EXPECT_EQ(Text::Width(0, "aaa"), 3 * a);
    EXPECT_EQ(Text::Width(0, "caf\xE9"), Text::Width(0, "caf\xC3\xA9"));
    EXPECT_GT(Text::Width(0, "\xE9"), 0);
    EXPECT_EQ(Text::Width(0, "a\nbbbbbb"), a);
    EXPECT_EQ(Text::Width(0, ""), 0);
    // A cut sequence measures as its bytes' Latin-1 characters.
    EXPECT_EQ(Text::Width(0, "a\xE2\x82"), a + Text::Width(0, "\xC3\xA2") + Text::Width(0, "\xC2\x82"));
}

TEST_F(TextTest, WrapBreaksAtSpacesWithinTheLimit) {
    Fonts({{"Arial", "12", ""}});
    const int32_t two_words = Text::Width(0, "ab ab");
    struct Case { std::string text; int32_t limit; std::vector<std::string> lines; };
    const std::vector<Case> cases = {
        {"a\n\nb", 1000, {"a", "", "b"}},
        {"", 1000, {""}},
        {"a\n", 1000, {"a", ""}},
        {"ab ab ab", two_words, {"ab ab", "ab"}},
        {"ab ab ab", two_words - 1, {"ab", "ab", "ab"}},
        {"abcdefghijkl x", 3, {"abcdefghijkl", "x"}},     // a word wider than the limit stays whole
        {"ab cd  ef", -1, {"ab", "cd", "ef"}},            // a negative limit: one word a line
        {"  ab cd", 1000, {"  ab cd"}},                    // leading spaces stay
        {"ab cd   ", 1000, {"ab cd  "}},
        {"ab    ", Text::Width(0, "ab") + 1, {"ab"}},      // spaces after a break are skipped
        {"ab ab\nab ab", two_words - 1, {"ab", "ab", "ab", "ab"}},
    };
    std::vector<std::string_view> lines;
    for (const Case& c : cases) {
        Text::Wrap(0, c.text, c.limit, lines);
        std::vector<std::string> got(lines.begin(), lines.end());
        EXPECT_EQ(got, c.lines) << '"' << c.text << "\" within " << c.limit;
        for (std::string_view line : lines)  // views into the text, not copies
            EXPECT_TRUE(line.empty() || (line.data() >= c.text.data() && line.data() + line.size() <= c.text.data() + c.text.size()));
    }
    // Without a font every text measures 0 and so stays on one line a paragraph.
    Text::Wrap(7, "ab cd ef", 0, lines);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TextTest, DerivedFontsAreMadeOnceAndNeverCompound) {
    Fonts({{"Arial", "12", ""}});
    const int32_t quarter = Text::Scaled(0, 25);
    EXPECT_GE(quarter, Text::kBaseFonts);
    EXPECT_EQ(Text::Scaled(0, 10), quarter);
    EXPECT_EQ(Text::PixelSize(quarter), 4);             // 16 px x 25 %
    const int32_t most = Text::Scaled(0, 1000);
    EXPECT_EQ(Text::Scaled(0, 400), most);
    EXPECT_EQ(Text::PixelSize(most), 64);
    EXPECT_EQ(Text::Scaled(0, 150), Text::Scaled(0, 150));
    const int32_t larger = Text::Scaled(0, 150);
    EXPECT_EQ(Text::PixelSize(Text::Scaled(larger, 200)), 32);  // of the point size, not of the 150 %
    EXPECT_EQ(Text::Scaled(larger, 100), 0);
    EXPECT_EQ(Text::Scaled(0, 100), 0);
    const int32_t count = Text::Count();
    EXPECT_EQ(Text::Scaled(larger, 150), larger);
    EXPECT_EQ(Text::Count(), count);
    // Style: bold twice is the same font, and bold of bold is itself.
    const int32_t bold = Text::Bold(0);
    EXPECT_NE(bold, 0);
    EXPECT_EQ(Text::Bold(0), bold);
    EXPECT_EQ(Text::Bold(bold), bold);
    EXPECT_EQ(Text::Italic(Text::Italic(0)), Text::Italic(0));
    // Absent fonts are given back unchanged.
    for (int32_t absent : {-5, 1, 33, 9999}) {
        EXPECT_EQ(Text::Scaled(absent, 200), absent);
        EXPECT_EQ(Text::Bold(absent), absent);
        EXPECT_EQ(Text::Italic(absent), absent);
    }
}

TEST_F(TextTest, TinySizesRenderAtOnePixel) {
    // 1 point is 1 pixel at 96 dpi; 1 x 100 % is below 150, as is 2 points at 25 %.
    Fonts({{"Arial", "1", ""}, {"Arial", "2", ""}, {"Arial", "99999999999", ""}});
    EXPECT_EQ(Text::PixelSize(0), 1);
    EXPECT_EQ(Text::PixelSize(Text::Scaled(1, 25)), 1);
    EXPECT_EQ(Text::PixelSize(1), 3);
    // A size beyond any screen is held to a size FreeType can render.
    EXPECT_GT(Text::PixelSize(2), 0);
    EXPECT_LE(Text::PixelSize(2), 1024);
}

TEST_F(TextTest, GameFontMapsClassicNumbers) {
    struct Case { int32_t number, font; };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 8}, {3, 9}, {4, 2}, {5, 11}, {6, 7}, {7, 3}, {8, 6}, {9, 4},
                          {10, 5}, {11, 6}, {12, 10}, {35, 33}, {36, 11}, {-1, 11}};
    for (const Case c : cases) EXPECT_EQ(Text::GameFont(c.number), c.font) << c.number;
}

TEST_F(TextTest, SyntheticBoldIsOnePixelWider) {
    // A family without a bold file: its bold is the regular file with every pixel doubled to the right.
    const std::filesystem::path folder = fm_test::TestFolder();
    std::filesystem::copy_file(UiTest::GameFonts() + "/Arial.ttf", folder / "PAPYRUS.TTF");
    Fonts({{"Papyrus", "24", ""}, {"Papyrus", "24", "B"}}, folder.string());
    ASSERT_GT(Text::Width(0, "l"), 0);
    EXPECT_EQ(Text::Width(1, "l"), Text::Width(0, "l") + 1);
    EXPECT_EQ(Text::Width(1, "lll"), Text::Width(0, "lll") + 3);
    Clear();
    Text::Draw(sdl, 0, 10, 10, "l");
    const SDL_Rect regular = Box(kTextWhite);
    const int64_t regular_pixels = Count(kTextWhite);
    Clear();
    Text::Draw(sdl, 1, 10, 10, "l");
    const SDL_Rect bold = Box(kTextWhite);
    EXPECT_EQ(bold.w, regular.w + 1);
    EXPECT_EQ(bold.h, regular.h);
    EXPECT_EQ(Count(kTextWhite), regular_pixels + regular.h);  // a one-column stem gains a column
}

TEST_F(TextTest, APlaceholderEntryDrawnIsCountedOnceWordingAndNumbersAreNot) {
    Fonts({{"Arial", "12", ""}}, UiTest::GameFonts());
    Core::Strings::Table& t = Core::Strings::Texts();
    t[3914] = "Hint 3914";
    t[3915] = "Garrison inside this building";
    t[3916] = "Ships 3917";  // another entry's id: a real text that ends in a number
    const struct {
        const char* text;
        int64_t counted;  // placeholders counted once it is drawn
    } cases[] = {
        {"Hint 3914", 1}, {"Hint 3914", 1}, {"Garrison inside this building", 1}, {"Ships 3917", 1},
        {"3914", 1}, {"200", 1}, {"Age 3914", 1}, {"Hint 3914 ", 1},
    };
    for (const auto& c : cases) {
        Text::DrawShadowed(sdl, 0, 4, 4, c.text);
        EXPECT_EQ(Text::PlaceholdersShown(), c.counted) << c.text;
    }
    t[20607] = "Panel text 20607";
    Text::DrawOutlined(sdl, 0, 4, 4, "Panel text 20607", SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    EXPECT_EQ(Text::PlaceholdersShown(), 2);
}

TEST_F(TextTest, BrokenFaceFilesAreAbsentFontsAndTheOthersDraw) {
    const std::filesystem::path folder = fm_test::TestFolder();
    { std::ofstream(folder / "PAPYRUS.TTF") << "this is not a font"; }
    const std::vector<uint8_t> whole = UiTest::FileBytes(UiTest::GameFonts() + "/Arial.ttf");
    ASSERT_GT(whole.size(), 2000u);
    for (size_t cut : {size_t{0}, size_t{12}, size_t{300}, whole.size() / 2}) {
        const std::filesystem::path file = folder / "LBLACK.TTF";
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(whole.data()), long(cut));
        Capture err(std::cerr);
        Fonts({{"Papyrus", "12", ""}, {"Lucida Blackletter", "12", ""}, {"Arial", "12", ""}, {"Nothing", "12", ""}},
              folder.string());
        EXPECT_NE(err.text.str().find("[Text] No face for Papyrus 12"), std::string::npos);
        EXPECT_NE(err.text.str().find("[Text] No face for Nothing 12"), std::string::npos);
        EXPECT_EQ(Text::Width(0, "abc"), 0);
        // A file cut short may still open: then it must measure and draw without reading past its end.
        Clear();
        Text::Draw(sdl, 1, 5, 5, "abc");
        Text::Width(1, "abc\xE9");
        EXPECT_GT(Text::Width(2, "abc"), 0) << "cut at " << cut;
        Clear();
        Text::Draw(sdl, 2, 5, 5, "abc");
        EXPECT_GT(Count(kTextWhite), 0);
    }
}

TEST_F(TextTest, DrawingPlacesTheLineBelowItsTopInItsColours) {
    Fonts({{"Arial", "16", ""}});
    Clear();
    Text::Draw(sdl, 0, 20, 30, "Hx", SDL_Color{255, 0, 0, 255});
    const SDL_Rect box = Box(0xFFFF0000u);
    ASSERT_GT(box.w, 0);
    EXPECT_GE(box.x, 20);
    EXPECT_LE(box.x + box.w, 20 + Text::Width(0, "Hx") + 1);
    EXPECT_GE(box.y, 30);
    EXPECT_LE(box.y + box.h, 30 + Text::Height(0));
    EXPECT_EQ(Count(kTextWhite), 0);
    // Only the first line is drawn.
    const std::vector<uint32_t> one = Pixels();
    Clear();
    Text::Draw(sdl, 0, 20, 30, "Hx\nwide second line", SDL_Color{255, 0, 0, 255});
    EXPECT_EQ(Pixels(), one);

    // Shadowed: the shadow below left, the text over it.
    Clear();
    Text::DrawShadowed(sdl, 0, 20, 30, "H", SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 255, 255});
    const SDL_Rect text = Box(kTextWhite), shadow = Box(0xFF0000FFu);
    EXPECT_EQ(shadow.x, text.x - 1);
    EXPECT_EQ(shadow.y + shadow.h, text.y + text.h + 1);
    // Outlined: the outline one pixel around the text on every side.
    Clear();
    Text::DrawOutlined(sdl, 0, 20, 30, "H", SDL_Color{255, 255, 255, 255}, SDL_Color{0, 255, 0, 255});
    const SDL_Rect inner = Box(kTextWhite), ring = Box(0xFF00FF00u);
    EXPECT_EQ(ring.x, inner.x - 1);
    EXPECT_EQ(ring.y, inner.y - 1);
    EXPECT_EQ(ring.w, inner.w + 2);
    EXPECT_EQ(ring.h, inner.h + 2);
    // Nothing for an empty text or an absent font.
    Clear();
    Text::Draw(sdl, 0, 20, 30, "");
    Text::Draw(sdl, 5, 20, 30, "abc");
    Text::DrawOutlined(sdl, -1, 20, 30, "abc", SDL_Color{255, 255, 255, 255}, SDL_Color{0, 255, 0, 255});
    EXPECT_EQ(Count(0xFF000000u), int64_t(surface->w) * surface->h);
}

TEST_F(TextTest, ANewRendererGetsANewAtlas) {
    Fonts({{"Arial", "16", ""}});
    Text::Width(0, "abc");  // glyphs placed in the first renderer's atlas
    SDL_DestroyRenderer(sdl);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    Fonts({{"Arial", "16", ""}});
    Clear();
    Text::Draw(sdl, 0, 10, 10, "abc");
    EXPECT_GT(Count(kTextWhite), 20);
}

} // namespace
