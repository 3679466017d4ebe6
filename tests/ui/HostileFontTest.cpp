// Fonts made to hurt the text renderer: glyphs far larger than its atlas, advances that add past the
// i32 range. The fonts are written here, and the font fuzz target's seeds are the same fonts.
#include "tests/ui/TextFixture.h"
#include "tests/ui/TrueTypeWriter.h"

#include <climits>
#include <cstdlib>

namespace {

using namespace Rendering;
using UiTest::TextTest;
namespace TT = UiTest::TrueType;

constexpr uint32_t kFontWhite = 0xFFFFFFFFu;

const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The letters on one glyph, and '.' on a small one: a dot of a quarter em.
TT::Font WithDot(TT::Font f) {
    const auto em = int16_t(f.units_per_em);
    f.glyphs.push_back(TT::Glyph{0, 0, int16_t(em / 4), int16_t(em / 4), uint16_t(em / 2)});
    f.chars['.'] = uint16_t(f.glyphs.size() - 1);
    return f;
}

struct Seed {
    const char* file;
    TT::Font font;
};

// An ordinary font; 16 units per em with 30 000-unit outlines (a glyph of 30 000 pixels a side at 12
// points); 16 units per em with the largest advance (65 535 units, 4 096 em, a glyph).
std::vector<Seed> Seeds() {
    return {
        {"letters.ttf", WithDot(TT::Letters(1000, TT::Glyph{50, 0, 450, 700, 500}))},
        {"huge_outlines.ttf", WithDot(TT::Letters(16, TT::Glyph{0, 0, 30000, 30000, 16}))},
        {"huge_advances.ttf", WithDot(TT::Letters(16, TT::Glyph{0, 0, 8, 8, 65535}))},
    };
}

class HostileFontTest : public TextTest {
protected:
    // The font as the only file of a family without bold or italic files (so both are made up from it).
    void Open(const TT::Font& font, const std::vector<std::array<std::string, 3>>& fonts) {
        const std::vector<uint8_t> bytes = TT::Write(font);
        const std::filesystem::path folder = fm_test::TestFolder();
        std::ofstream(folder / "PAPYRUS.TTF", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        Fonts(fonts, folder.string());
    }
};

TEST_F(HostileFontTest, GlyphsLargerThanTheAtlasAreMeasuredAndNeverDrawn) {
    Open(Seeds()[1].font, {{"Papyrus", "12", ""}});
    ASSERT_EQ(Text::PixelSize(0), 16);
    struct Case {
        const char* name;
        int32_t font;
        int32_t advance;  // a letter's advance: one em, and a pixel more in a made-up bold
    };
    const int32_t big = Text::Scaled(0, 400), bold = Text::Bold(0), italic = Text::Italic(0);
    ASSERT_NE(big, 0);
    ASSERT_NE(bold, 0);
    const Case cases[] = {
        {"12 points", 0, 16},
        {"at 400 percent", big, 64},
        {"bold", bold, 17},
        {"italic", italic, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text::GlyphCounts before = Text::Counts();
        // Each letter is its own code point, so every one is loaded and measured.
        EXPECT_EQ(Text::Width(c.font, kLetters), 52 * c.advance);
        EXPECT_EQ(Text::Counts().oversize - before.oversize, 52);
        EXPECT_EQ(Text::Counts().rendered, before.rendered);
        Clear();
        Text::Draw(sdl, c.font, 10, 10, kLetters);
        EXPECT_EQ(Count(kFontWhite), 0);
        // The atlas is untouched by them: the small glyph of the same face still draws.
        Text::Draw(sdl, c.font, 10, 10, ".");
        EXPECT_EQ(Text::Counts().rendered - before.rendered, 1);
        EXPECT_GT(Count(kFontWhite), 0);
    }
}

TEST_F(HostileFontTest, HugeAdvancesAddInSixtyFourBitsAndClamp) {
    Open(Seeds()[2].font, {{"Papyrus", "99999999999", ""}});
    const int32_t a = Text::Width(0, "a");
    ASSERT_GT(a, 4'000'000);  // 4 096 em at the largest pixel size, 1 024
    const auto run = [](size_t n) { return std::string(n, 'a'); };
    const size_t most = size_t(INT32_MAX / a);
    EXPECT_EQ(Text::Width(0, run(most)), int32_t(most) * a);
    EXPECT_EQ(Text::Width(0, run(most + 1)), INT32_MAX);
    EXPECT_EQ(Text::Width(0, run(5000)), INT32_MAX);
    EXPECT_EQ(Text::Width(0, run(5000) + "\nb"), INT32_MAX);

    // Two words that each fit the widest limit and together pass it; words wider than any limit.
    struct Case {
        std::string text;
        int32_t limit;
        size_t lines;
    };
    const std::string half = run(most / 2 + 1), over = run(most + 3);
    const std::vector<Case> cases = {
        {half + " " + half, INT32_MAX, 2},
        {half + " " + half + " " + half, INT32_MAX, 3},
        {over + " " + over, INT32_MAX, 2},
        {over + " a", 0, 2},
    };
    std::vector<std::string_view> lines;
    for (const Case& c : cases) {
        Text::Wrap(0, c.text, c.limit, lines);
        EXPECT_EQ(lines.size(), c.lines) << c.text.size() << " bytes within " << c.limit;
    }

    // A line whose pen passes the i32 range draws its first glyph and nothing after it; the shadow and
    // outline offsets at the edges of the range do not wrap round.
    Clear();
    Text::Draw(sdl, 0, 10, -400, "a");
    const int64_t one = Count(kFontWhite);
    ASSERT_GT(one, 0);
    Clear();
    Text::Draw(sdl, 0, 10, -400, run(2000));
    EXPECT_EQ(Count(kFontWhite), one);
    Clear();
    Text::DrawShadowed(sdl, 0, INT32_MIN, INT32_MAX, run(600));
    Text::DrawOutlined(sdl, 0, INT32_MAX, INT32_MIN, run(600), SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 255, 255});
    EXPECT_EQ(Count(0xFF000000u), int64_t(surface->w) * surface->h);
}

TEST_F(HostileFontTest, ReopeningTheFontsFreesTheAtlas) {
    // The huge-advance font at 1024 pixels (every percent of its size is held there): each face's dot
    // is 256 pixels a side, seven to a shelf of the atlas, so 30 faces take more than half of it.
    const TT::Font font = Seeds()[2].font;
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Open(font, {{"Papyrus", "99999999999", ""}});
        const Text::GlyphCounts before = Text::Counts();
        for (int32_t percent = 100; percent > 70; --percent) Text::Width(Text::Scaled(0, percent), ".");
        EXPECT_EQ(Text::Counts().rendered - before.rendered, 30);
        EXPECT_EQ(Text::Counts().oversize, before.oversize) << "every dot found room";
        Clear();
        Text::Draw(sdl, 0, 0, -600, ".");
        EXPECT_GT(Count(kFontWhite), 0);
    }
}

TEST(FontSeedsTest, TheFuzzSeedsAreTheTestsFonts) {
    // The committed seeds of the font fuzz target; a changed writer writes them anew when
    // FM_WRITE_FONT_SEEDS names a folder.
    const std::filesystem::path corpus = std::filesystem::path(FM_SOURCE_DIR) / "fuzz/ui/corpus/Font";
    const char* rewrite = std::getenv("FM_WRITE_FONT_SEEDS");
    for (const Seed& s : Seeds()) {
        const std::vector<uint8_t> bytes = TT::Write(s.font);
        EXPECT_LT(bytes.size(), 1024u) << s.file;
        if (rewrite && *rewrite)
            std::ofstream(std::filesystem::path(rewrite) / s.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        EXPECT_EQ(UiTest::FileBytes((corpus / s.file).string()), bytes) << s.file;
    }
}

} // namespace
