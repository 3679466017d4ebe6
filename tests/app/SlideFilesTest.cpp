// The readers of a slide show's files: the script's lines, the description, palettes cut or padded, the
// blend tables' bounded inflation, Windows-1252 text, and the state filled from a show's files or left
// empty when one is missing or broken.
#include "app/SlideFiles.h"

#include "SlideMedia.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <string>
#include <vector>

namespace {

namespace Sl = Screens::Slides;
namespace Sf = App::SlideFiles;
namespace fs = std::filesystem;
using slide_test::Media;

// Checks how a slide show's files become the state the show plays from, first one reader at a time
// and then through Prepare as a whole. The reader tests pass text or bytes directly and compare
// the parsed items, names, palettes and tables. The Prepare tests write a complete show into a
// media folder through the fixture, then remove or replace one file per case and compare the state
// and the printed message. They share the single state returned by Sl::S(), so a refused show must
// leave it inactive, finished and without items whatever ran before.
struct Line {
    const char* what;
    std::string text;
    // False means the line must yield no item; the expected values after it are then not looked
    // at.
    bool kept;
    int32_t kind = 0, x = 0, y = 0, w = 0, h = 0, start = 0, duration = 0, index = 0;
    // The expected text in UTF-8, after the quotes and a trailing carriage return are gone.
    std::string words = {};
    // The default is the description colour the test passes in, but opaque: the test hands over
    // alpha 0 and expects 255.
    SDL_Color colour = {9, 8, 7, 255};
};

TEST(SlideFilesTest, ScriptLinesBecomeItemsOrAreDropped) {
    // A line needs nine tokens: label, kind, x, y, w, h, start, duration and index; a text's words
    // and colour follow. Text boxes are clipped to a canvas 800 wide, so x 700 with width 300
    // leaves 100, and x -50 with width 300 becomes x 0 with width 250. A picture keeps its point
    // even when it is negative.
    const std::vector<Line> lines = {
        {"a text", "1 TEXT 100 100 300 80 0 5000 2 \"two words\"", true, 0, 100, 100, 300, 80, 0, 4400, 2, "two words"},
        {"eight tokens", "1 TEXT 100 100 300 80 0 5000", false},
        {"a label of a letter", "a TEXT 100 100 300 80 0 5000 2 \"x\"", false},
        {"an unknown kind", "1 TEXTS 100 100 300 80 0 5000 2 \"x\"", false},
        {"too wide", "1 TEXT 700 100 300 80 0 5000 2 x", true, 0, 700, 100, 100, 80, 0, 4400, 2, "x"},
        {"black is the description's colour", "7 TEXT 0 0 10 10 0 600 0 x 0 0 0", true, 0, 0, 0, 10, 10, 0, 0, 0, "x"},
        {"nearly black stays", "7 TEXT 0 0 10 10 0 600 0 x 0 0 1", true, 0, 0, 0, 10, 10, 0, 0, 0, "x", {0, 0, 1, 255}},
        {"colours clamped", "7 TEXT 0 0 10 10 0 600 0 x 300 -5 20", true, 0, 0, 0, 10, 10, 0, 0, 0, "x", {255, 0, 20, 255}},
        {"an open quote runs on", "2\tTEXT 0 0 10 10 0 600 1 \"to the end 1 2 3\r", true, 0, 0, 0, 10, 10, 0, 0, 1,
         "to the end 1 2 3"},
        {"left of the canvas", "3 TEXT -50 10 300 80 0 600 0 x", true, 0, 0, 10, 250, 80, 0, 0, 0, "x"},
        {"below the canvas", "3 TEXT 10 650 300 80 0 600 0 x", false},
        {"beyond the right edge", "3 TEXT 800 0 300 80 0 600 0 x", false},
        {"a picture keeps its point", "4 PICT -20 590 0 0 100 2000 3", true, 1, -20, 590, 0, 0, 100, 1400, 3},
        {"a narration's file", "5 SND 0 0 0 0 250 100 0 Voice.MP3 extra", true, 2, 0, 0, 0, 0, 250, 100, 0},
        {"numbers saturate", "6 WND 0 0 0 0 -99999999999 99999999999 +12x", true, 3, 0, 0, 0, 0, INT32_MIN, INT32_MAX, 12},
        {"words read as 0", "6 MULT a b c d e f g", true, 4, 0, 0, 0, 0, 0, 0, 0},
        {"windows-1252 text", "8 TEXT 0 0 10 10 0 600 0 \"\x93" "caf\xE9\x94\"", true, 0, 0, 0, 10, 10, 0, 0, 0,
         "\xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D"},
    };
    for (const Line& l : lines) {
        // The 500 is the fade time. Texts and pictures lose it plus another 100 from their
        // duration, so 5000 becomes 4400 and 2000 becomes 1400; narration and window lines keep
        // theirs.
        const std::vector<Sl::Item> items = Sf::ReadScript(l.text + "\n", 500, SDL_Color{9, 8, 7, 0});
        // This has to stop the test on a mismatch, because items[0] is read right after it.
        ASSERT_EQ(items.size(), l.kept ? 1u : 0u) << l.what;
        if (!l.kept) continue;
        const Sl::Item& it = items[0];
        EXPECT_EQ(it.kind, l.kind) << l.what;
        EXPECT_EQ(it.x, l.x) << l.what;
        EXPECT_EQ(it.y, l.y) << l.what;
        EXPECT_EQ(it.w, l.w) << l.what;
        EXPECT_EQ(it.h, l.h) << l.what;
        EXPECT_EQ(it.start, l.start) << l.what;
        EXPECT_EQ(it.duration, l.duration) << l.what;
        EXPECT_EQ(it.index, l.index) << l.what;
        EXPECT_EQ(it.text, l.words) << l.what;
        // Colour is compared for texts alone; the rows of other kinds merely carry the default and
        // expect nothing by it.
        if (l.kind == 0) {
            EXPECT_EQ(it.colour.r, l.colour.r) << l.what;
            EXPECT_EQ(it.colour.g, l.colour.g) << l.what;
            EXPECT_EQ(it.colour.b, l.colour.b) << l.what;
            EXPECT_EQ(it.colour.a, 255) << l.what;
        }
        EXPECT_EQ(it.phase, Sl::kWaiting);
    }
    // Kept lines in file order among dropped ones; the narration's name unchanged.
    const std::vector<Sl::Item> items =
        Sf::ReadScript("1 SND 0 0 0 0 0 0 0 Voice.MP3\r\n\n bad\n2 TEXT 0 0 9 9 0 0 0 \"\"\n3 WND 0 0 0 0 0 10 0", 400, {});
    // The blank line and " bad" are dropped, while the text with empty quotes stays, as does the
    // last line, which has no line break.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Voice.MP3");
    // A duration of 0 less 400 and 100 is left negative, not raised to 0.
    EXPECT_EQ(items[1].duration, -500);
    EXPECT_EQ(items[2].duration, 10);
}

TEST(SlideFilesTest, TheDescriptionNamesItsFiles) {
    // Folders are stripped at either kind of slash and ".slp" is added to a bare name. A palette
    // number other than 0 wins over the palette's name, which then stays empty.
    Sf::Description d = Sf::ReadDescription("background1_files media\\back1 other\r\npalette_file a/b/x.pal 3\n");
    EXPECT_EQ(d.background, "back1.slp");
    EXPECT_EQ(d.palette_number, 3);
    EXPECT_EQ(d.palette, "");
    d = Sf::ReadDescription("palette_file x.pal 0\ntext_color1 1 2 3\nbackground1_files a\n");
    EXPECT_EQ(d.palette_number, 0);
    EXPECT_EQ(d.palette, "x.pal");
    EXPECT_EQ(d.background, "");  // one name is not enough
    EXPECT_EQ(d.text.r, 1);
    EXPECT_EQ(d.text.b, 3);
    // When a key repeats, the last line decides both parts: "y" replaces the name and also clears
    // the number 7 set before it. An extension already present is kept in its own case, and colour
    // parts are clamped to 0 to 255.
    d = Sf::ReadDescription("palette_file camp\ntext_color1 999 -1 99999999999\npalette_file x 7\npalette_file y\n"
                            "background1_files a.SLP b\n unknown 1 2\n");
    EXPECT_EQ(d.palette, "y.pal");
    EXPECT_EQ(d.palette_number, 0);
    EXPECT_EQ(d.background, "a.SLP");
    EXPECT_EQ(d.text.r, 255);
    EXPECT_EQ(d.text.g, 0);
    EXPECT_EQ(d.text.b, 255);
    EXPECT_EQ(d.text.a, 255);
}

TEST(SlideFilesTest, PalettesAreCutOrPaddedTo256) {
    // The three sizes cover padding, an exact fit and cutting.
    for (size_t n : {size_t(16), size_t(256), size_t(300)}) {
        HAL::Palette p(n, HAL::PaletteColor{1, 2, 3});
        Sf::FitPalette(p);
        ASSERT_EQ(p.size(), 256u) << n;
        // Looks at the last colour that came from the input: index 15 for 16 colours, index 255
        // for 256 and 300.
        EXPECT_EQ(p[std::min<size_t>(n, 256) - 1], (HAL::PaletteColor{1, 2, 3})) << n;
        // The guard also keeps the index in range, since p[n] lies outside the fitted palette once
        // n is 256 or more.
        if (n < 256) EXPECT_EQ(p[n], (HAL::PaletteColor{0, 0, 0})) << n;
        if (n < 256) EXPECT_EQ(p[255], (HAL::PaletteColor{0, 0, 0})) << n;
    }
}

TEST(SlideFilesTest, BlendTablesInflateToTheirBoundAndNoFurther) {
    std::vector<uint8_t> tables;
    // The result is 20 blocks of 65536 bytes, 1310720 in all, yet the stream must inflate to at
    // least four bytes more. One byte short of 1310724 is refused, and anything beyond it is
    // ignored.
    EXPECT_TRUE(Sf::InflateBlend(slide_test::BlendStream(1310724), tables));
    ASSERT_EQ(tables.size(), 1310720u);
    EXPECT_EQ(tables[0], 100);
    EXPECT_EQ(tables[19 * 65536 + 5], 119);
    EXPECT_FALSE(Sf::InflateBlend(slide_test::BlendStream(1310723), tables));
    // The vector still held the tables of the earlier success, so this shows that a failure
    // empties it.
    EXPECT_TRUE(tables.empty());
    EXPECT_TRUE(Sf::InflateBlend(slide_test::BlendStream(1310724 + 9000), tables));
    EXPECT_EQ(tables.size(), 1310720u);
    // 256 MiB of zeros: taken up to the bound, not inflated to the end.
    Samples::Bytes endless;
    {
        z_stream z{};
        // Window bits of -15 produce a raw deflate stream, without the zlib header and checksum.
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
        std::vector<uint8_t> zeros(1 << 20, 0), out(1 << 16);
        for (int i = 0; i < 256; ++i) {
            z.next_in = zeros.data();
            z.avail_in = uInt(zeros.size());
            // A full output buffer means deflate may have more to give, so it is called again with
            // fresh space until some is left over. Only then may the next input block be set.
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                // Only the last of the 256 passes finishes the stream; finishing sooner would end
                // it after that block.
                deflate(&z, i == 255 ? Z_FINISH : Z_NO_FLUSH);
                endless.insert(endless.end(), out.begin(), out.end() - ptrdiff_t(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    EXPECT_TRUE(Sf::InflateBlend(endless, tables));
    EXPECT_EQ(tables.size(), 1310720u);
    Samples::Bytes broken = slide_test::BlendStream(1310724);
    // Half a stream is valid as far as it goes but ends before the bound, which counts as a
    // failure.
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(Sf::InflateBlend(broken, tables));
    // The low three bits of 0xFF announce a final block of the reserved type, which inflate
    // rejects at once.
    EXPECT_FALSE(Sf::InflateBlend({0xFF, 0xFF, 0xFF, 0xFF}, tables));
    EXPECT_FALSE(Sf::InflateBlend({}, tables));
}

TEST(SlideFilesTest, Windows1252BecomesUtf8AsIconvSaysAndTheFiveGapsAsControls) {
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    ASSERT_NE(cd, iconv_t(-1));
    // Byte 0 is not compared. The five bytes skipped below have no character in Windows-1252, so
    // iconv cannot serve as the reference for them and they are checked separately.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        char in[1] = {char(b)}, out[8] = {};
        char* ip = in;
        char* op = out;
        // iconv advances both pointers and lowers both counts, so all four are set afresh for
        // every byte. The distance op has moved is the length of the UTF-8 form, for example two
        // bytes for 0xE9.
        size_t il = 1, ol = sizeof out;
        ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << b;
        EXPECT_EQ(Sf::Utf8From1252(std::string(1, char(b))), std::string(out, size_t(op - out))) << b;
    }
    iconv_close(cd);
    // Each gap becomes the control character of the same number. In UTF-8, U+0080 to U+00BF are
    // 0xC2 followed by the byte itself, so 0x81 gives C2 81.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(Sf::Utf8From1252(std::string(1, char(b))), (std::string{char(0xC2), char(b)})) << b;
}

// TEST_F takes the suite's name from the fixture class, so this gives the file tests a name of
// their own.
class SlideShowFiles : public Media {};

// The window line of 9000 stands before the one of 4000, so the expected end tells the last line
// from the longest.
constexpr const char* kScript = "1 PICT 100 100 0 0 0 3000 0\n2 TEXT 10 400 300 50 500 3000 0 \"Hello\"\n"
                                "3 WND 0 0 0 0 0 9000 0\n4 WND 0 0 0 0 0 4000 0\n";

TEST_F(SlideShowFiles, AShowFillsTheStateInOrder) {
    Show("tale", 0, kScript, 16);
    Sl::State& s = Sl::S();
    // Set before the call to show that Prepare leaves this choice alone while it fills in the
    // rest.
    s.narration = true;
    ASSERT_TRUE(Sf::Prepare({"tale", 0}, s));
    EXPECT_TRUE(s.active);
    EXPECT_FALSE(s.finished);
    EXPECT_TRUE(s.narration);
    EXPECT_EQ(s.fade, 500);
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.end, 4000);  // the last window line's
    ASSERT_EQ(s.palette.size(), 256u);
    EXPECT_EQ(s.palette[15], (HAL::PaletteColor{15, 15, 15}));
    EXPECT_EQ(s.palette[16], (HAL::PaletteColor{0, 0, 0}));
    EXPECT_EQ(s.blend.size(), 1310720u);
    EXPECT_EQ(s.background, std::vector<uint8_t>(Sl::kPlane, 3));
    // The layer and the canvas both start out as copies of the background.
    EXPECT_EQ(s.layer, s.background);
    EXPECT_EQ(s.canvas, s.background);
    ASSERT_EQ(s.items.size(), 4u);
    // With a fade of 500 the text lasts 3000 - 600 = 2400; the second show fades in 400, which
    // gives 2500.
    EXPECT_EQ(s.items[1].duration, 3000 - 600);
    EXPECT_EQ(s.items[1].colour.r, 9);
    EXPECT_TRUE(s.pictures.entries.count(1));

    Show("c2s1_beg", 2, kScript);
    // Prepared into the state the first show filled, so its values have to be replaced.
    ASSERT_TRUE(Sf::Prepare({"c2s1_beg", 2}, s));
    EXPECT_EQ(s.fade, 400);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.items[1].duration, 3000 - 500);
}

TEST_F(SlideShowFiles, AMissingOrBrokenRequiredFileSkipsTheShow) {
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;  // empty: removed
        std::string said;   // what the last line holds; empty: nothing is said but the palette reader's line
    };
    const std::vector<Case> cases = {
        {"no description", "tale.sin", "", ""},
        {"no palette", "grey.pal", "", "names a palette that cannot be used"},
        {"a palette of no colours", "grey.pal", "JASC-PAL\n0100\n0\n", "names a palette that cannot be used"},
        {"no background", "back.slp", "", "names the background back.slp, which is missing"},
        {"no blend tables", "tale.bln", "", ""},
        {"no pictures", "tale.slp", "", ""},
        {"no script", "tale.mm", "", ""},
    };
    for (const Case& c : cases) {
        // Every case writes the whole show again, which undoes the damage of the case before, so
        // just one file is wrong at a time.
        Show("tale", 0, kScript);
        if (c.bytes.empty()) fs::remove(media / c.file);
        else Put(c.file, c.bytes);
        Sl::State& s = Sl::S();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Sf::Prepare({"tale", 0}, s)) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.active) << c.what;
        EXPECT_TRUE(s.finished) << c.what;
        EXPECT_TRUE(s.items.empty()) << c.what;
        // The palette reader speaks first; a file the description names and lacks is named by the show.
        if (c.file == "grey.pal") EXPECT_EQ(err.rfind("[HAL] ", 0), 0u) << c.what << err;
        // A lacking file that the description names is reported with the description's path,
        // whereas one found by the show's own name is passed over in silence.
        if (!c.said.empty())
            EXPECT_NE(err.find("[App] Slides tale skipped: ../assets/original/Campaign/media/tale.sin " + c.said + "\n"),
                      std::string::npos) << c.what << err;
        else if (c.file != "grey.pal") EXPECT_EQ(err, "") << c.what;
    }
    // A show name that is no plain file name is never looked up.
    Show("tale", 0, kScript);
    // The name would lead back to the complete show just written, so false here means the name
    // itself was refused.
    EXPECT_FALSE(Sf::Prepare({"../media/tale", 0}, Sl::S()));
}

// The broken cases used to be silent like the missing ones, leaving nothing to tell which file was at fault.
TEST_F(SlideShowFiles, ABrokenRequiredFileIsNamedOnOneLine) {
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;  // empty: a folder in the file's place, there but unreadable
        // The end of the message, following the path of the file at fault.
        std::string why;
    };
    const std::vector<Case> cases = {
        {"an unreadable description", "tale.sin", "", "cannot be read"},
        {"no background named", "tale.sin", "palette_file grey\n", "names no background"},
        {"an unreadable background", "back.slp", "", "cannot be read"},
        {"a background that is no sprite", "back.slp", "not a sprite at all, but long enough to be read",
         "holds no picture"},
        {"unreadable blend tables", "tale.bln", "", "cannot be read"},
        {"blend tables cut short", "tale.bln", "\x01\x02\x03", "holds no whole blend tables"},
        {"unreadable pictures", "tale.slp", "", "cannot be read"},
        {"an unreadable script", "tale.mm", "", "cannot be read"},
        {"a script of no valid line", "tale.mm", "x TEXT 1 2 3 4 5 6 7 8\n1 TEXT 1 2\n", "holds no line to play"},
    };
    for (const Case& c : cases) {
        Show("tale", 0, kScript);
        // A folder of the same name passes for an existing file but cannot be read as one, which
        // separates "cannot be read" from the silent case of a file that is absent.
        if (c.bytes.empty()) {
            fs::remove(media / c.file);
            fs::create_directory(media / c.file);
        } else {
            Put(c.file, c.bytes);
        }
        Sl::State& s = Sl::S();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Sf::Prepare({"tale", 0}, s)) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        // The folder must go before the next case, because Show could not write a file of that
        // name over it.
        fs::remove_all(media / c.file);
        EXPECT_FALSE(s.active) << c.what;
        EXPECT_TRUE(s.finished) << c.what;
        EXPECT_TRUE(s.items.empty()) << c.what;
        const std::string path = (fs::path("../assets/original/Campaign/media") / c.file).string();
        // The whole captured text is compared, so a second line or an extra message from another
        // reader would fail the case.
        EXPECT_EQ(err, "[App] Slides tale skipped: " + path + " " + c.why + "\n") << c.what;
    }
}

} // namespace
