/*
 * Checks the rules file as a whole: what is written loads back equal, differences are reported by
 * section, and cut, padded or hostile input ends in a known failure. The round-trip tests build a
 * file with fillRichFile or by hand, turn it into bytes with rawBytes or saveAs, and read those
 * back with readRaw, readFailure or load. The uncompressed path gives control over single bytes,
 * while the saved path adds compression and real files in a Scratch folder. A DatFile needs its
 * game version set before it reads, since the layout follows from it.
 */
#include "tests/tamber/AllocationGuard.h"
#include "tests/tamber/RecordBytes.h"
#include "tests/tamber/MessageText.h"
#include "tests/tamber/RichFile.h"
#include "tests/tamber/Support.h"

#include "deps/tamberutils/src/dat/DatFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

using namespace tamber_test;
using tamber::DatFile;

namespace {

namespace fs = std::filesystem;
using tambertest::kVersions;
using tambertest::V;

// A scratch folder per test, removed afterwards.
class Scratch {
public:
    // The process id and the test name keep parallel runs apart. The name comes from the running
    // test, so a Scratch can only be made inside one: current_test_info gives null elsewhere.
    Scratch() {
        dir_ = fs::temp_directory_path() /
               ("tamber-datfile-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so each test begins
        // with an empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The uncompressed bytes of `file` in its version.
std::string rawBytes(DatFile& file) {
    file.RawMode = true;
    std::ostringstream out(std::ios::binary);
    file.writeObject(out);
    file.RawMode = false;
    return out.str();
}

// Reads uncompressed bytes into `file` in version v; throws what the read throws.
void readRaw(DatFile& file, const std::string& bytes, GameVersion v) {
    // The version decides which fields are read and must be in place before readObject; without
    // RawMode the bytes would be taken for a deflate stream.
    file.setGameVersion(v);
    file.RawMode = true;
    std::istringstream in(bytes, std::ios::binary);
    file.readObject(in);
    file.RawMode = false;
}

// The text of the failure a read of `bytes` ends with ("" when it succeeds).
std::string readFailure(const std::string& bytes, GameVersion v) {
    // A new object for each call, so a failed read leaves no trace in the next. Since success is
    // the empty text, comparing with "" checks that a read went through.
    DatFile file;
    try {
        readRaw(file, bytes, v);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string richRaw() {
    DatFile rich;
    fillRichFile(rich);
    return rawBytes(rich);
}

} // namespace

TEST(DatFile, RichFileSavesLoadsAndComparesEqual) {
    Scratch scratch;
    DatFile built;
    fillRichFile(built);
    built.saveAs(scratch.path("rich.dat"));

    DatFile loaded;
    loaded.setGameVersion(GameVersion::Classic);
    loaded.load(scratch.path("rich.dat"));
    // compareTo prints the differences it finds, so empty output is checked along with the result.
    EXPECT_EQ(printed([&] { EXPECT_TRUE(loaded.compareTo(built)); }), "");
    EXPECT_EQ(rawBytes(loaded), rawBytes(built));

    // The slots the file leaves out come back as defaults, the others as built.
    ASSERT_EQ(loaded.Graphics.size(), 6u);
    // Slot 2 has no graphic in the file, and -1 is the ID of a default one; the list still has six
    // entries, so the later graphics keep their index.
    EXPECT_EQ(loaded.Graphics[2].ID, -1);
    EXPECT_EQ(loaded.Graphics[3].AngleSounds.size(), built.Graphics[3].AngleCount);
    ASSERT_EQ(loaded.Civs.size(), 3u);
    EXPECT_EQ(loaded.Civs[0].Units.size(), static_cast<size_t>(kRichUnitSlots));
    EXPECT_EQ(loaded.Civs[0].Units[11].ID, -1);
    EXPECT_EQ(loaded.Civs[2].Units[8].ID, 8);
    EXPECT_EQ(loaded.UnitHeaders[1].Exists, 0);
    EXPECT_EQ(loaded.UnitHeaders[2].TaskList.size(), 2u);
    EXPECT_EQ(loaded.RandomMaps.Maps[1].MapElevations.size(), 2u);
    EXPECT_EQ(loaded.TechTree.UnitConnections.size(), 3u);
    EXPECT_EQ(loaded.Effects[4].EffectCommands.size(), 6u);

    // The file is one raw deflate stream of exactly those bytes.
    std::ostringstream inflated(std::ios::binary);
    std::ifstream compressed(scratch.path("rich.dat"), std::ios::binary);
    tamber::Compressor::decompress(compressed, inflated);
    EXPECT_EQ(inflated.str(), rawBytes(built));
}

TEST(DatFile, OneChangedFieldPerSectionPrintsOneLineNamingIt) {
    const std::string src = "../deps/tamberutils/src/dat/";
    // The lines member is the whole expected output. A difference is reported from the inside out:
    // a changed WalkTileSpriteID gives one line for the field, one for the TerrainPassGraphics
    // list and one for the file's TerrainRestrictions list.
    struct Case {
        const char* what;
        std::function<void(DatFile&)> change;
        std::string lines;
    };
    // Char fields print as raw bytes, so a zero one puts a NUL in the text. It is added as a char
    // of its own because a NUL inside a C literal would end the string there. Where the line of an
    // inner field names DatFile, the difference is one that DatFile finds itself.
    const std::vector<Case> cases = {
        {"version text", [](DatFile& f) { f.FileVersion = "VER 5.8"; },
         "FileVersion differs in " + src + "DatFile:# (VER 5.7 vs. other VER 5.8)\n"},
        {"terrain table", [](DatFile& f) { f.FloatPtrTerrainTables[1] = 7; },
         "FloatPtrTerrainTables vector differs in " + src + "DatFile:#\n"},
        {"pass-graphic table", [](DatFile& f) { f.TerrainPassGraphicPointers.pop_back(); },
         "TerrainPassGraphicPointers size differs, this 4 vs 3 at " + src + "DatFile:#\n"},
        {"restriction", [](DatFile& f) { f.TerrainRestrictions[2].TerrainPassGraphics[5].WalkTileSpriteID = -9; },
         "WalkTileSpriteID differs in " + src + "TerrainPassGraphic:# (405 vs. other -9)\n"
         "TerrainPassGraphics vector differs in " + src + "TerrainRestriction:#\n"
         "TerrainRestrictions vector differs in " + src + "DatFile:#\n"},
        {"player colour", [](DatFile& f) { f.PlayerColours[7].MinimapColor3 = 1; },
         "MinimapColor3 differs in " + src + "PlayerColour:# (157 vs. other 1)\n"
         "PlayerColours vector differs in " + src + "DatFile:#\n"},
        {"sound item", [](DatFile& f) { f.Sounds[2].Items[1].FileName = "x.wav"; },
         "FileName differs in " + src + "SoundItem:# (horn.wav vs. other x.wav)\n"
         "Items vector differs in " + src + "Sound:#\nSounds vector differs in " + src + "DatFile:#\n"},
        {"graphic pointer", [](DatFile& f) { f.GraphicPointers[2] = 1; },
         "GraphicPointers vector differs in " + src + "DatFile:#\n"},
        {"graphic", [](DatFile& f) { f.Graphics[5].ReplayDelay = 9; },
         "ReplayDelay differs in " + src + "Graphic:# (2.5 vs. other 9)\n"
         "Graphics vector differs in " + src + "DatFile:#\n"},
        {"effect", [](DatFile& f) { f.Effects[3].EffectCommands[4].TargetUnit = 77; },
         "TargetUnit differs in " + src + "TechageEffect:# (4 vs. other 77)\n"
         "EffectCommands vector differs in " + src + "Techage:#\nEffects vector differs in " + src +
             "DatFile:#\n"},
        {"unit header", [](DatFile& f) { f.UnitHeaders[1].Exists = 1; },
         "Exists differs in " + src + "UnitHeader:# (" + '\0' + " vs. other \1)\n" +
         "UnitHeaders vector differs in " + src + "DatFile:#\n"},
        {"civilisation", [](DatFile& f) { f.Civs[1].Resources[5] = 1; },
         "Resources vector differs in " + src + "Civ:#\nCivs vector differs in " + src + "DatFile:#\n"},
        {"unit of a civilisation", [](DatFile& f) { f.Civs[2].Units[4].HitPoints = 3; },
         "HitPoints differs in " + src + "Unit:# (" + std::to_string(0) + ")\n"}, // filled in below
        {"absent unit slot", [](DatFile& f) { f.Civs[0].Units[3].HitPoints = 3; },
         "HitPoints differs in " + src + "Unit:# (1 vs. other 3)\nUnits vector differs in " + src +
             "Civ:#\nCivs vector differs in " + src + "DatFile:#\n"},
        {"technology", [](DatFile& f) { f.Techs[1].ResearchTime = 1; },
         "ResearchTime differs in " + src + "Research:# (50 vs. other 1)\nTechs vector differs in " + src +
             "DatFile:#\n"},
        {"unit lines", [](DatFile& f) { f.UnitLines.resize(1); },
         "UnitLines size differs, this 0 vs 1 at " + src + "DatFile:#\n"},
        {"rule value", [](DatFile& f) { f.RazingKillTotal = 61; },
         "RazingKillTotal differs in " + src + "DatFile:# (60 vs. other 61)\n"},
        {"spin-off value", [](DatFile& f) { f.SUnknown8 = 'A'; },
         std::string("SUnknown8 differs in ") + src + "DatFile:# (" + '\0' + " vs. other A)\n"},
        {"random map", [](DatFile& f) { f.RandomMaps.Maps[0].MapTerrains[0].Terrain = 1; },
         "Terrain differs in " + src + "RandomMap:# (9 vs. other 1)\nMapTerrains vector differs in " + src +
             "RandomMap:#\nMaps vector differs in " + src + "RandomMap:#\n"},
        {"terrain block", [](DatFile& f) { f.TerrainBlock.TileSizes[18].Height = 1; },
         "Height differs in " + src + "TerrainBlock:# (66 vs. other 1)\nTileSizes vector differs in " + src +
             "TerrainBlock:#\n"},
        {"tech tree", [](DatFile& f) { f.TechTree.ResearchConnections[1].LocationInAge = 5; },
         "LocationInAge differs in " + src + "TechTree:# (2 vs. other 5)\nResearchConnections vector differs in " +
             src + "TechTree:#\n"},
        // What the records' own comparisons leave out.
        {"terrain name", [](DatFile& f) { f.TerrainBlock.Terrains[4].Name = "marsh"; },
         "Name differs in " + src + "DatFile:# (land-4 vs. other marsh)\nTerrains vector differs in " + src +
             "DatFile:#\n"},
        {"terrain art", [](DatFile& f) { f.TerrainBlock.Terrains[0].SLP = 1; },
         "SLP differs in " + src + "DatFile:# (15008 vs. other 1)\nTerrains vector differs in " + src +
             "DatFile:#\n"},
        {"border head", [](DatFile& f) { f.TerrainBlock.TerrainBorders[15].Name2 = "e"; },
         "Name2 differs in " + src + "DatFile:# (edgeart-15 vs. other e)\nTerrainBorders vector differs in " +
             src + "DatFile:#\n"},
        {"other tile sprite", [](DatFile& f) { f.TerrainRestrictions[3].TerrainPassGraphics[0].OtherTileSpriteID = 1; },
         "OtherTileSpriteID differs in " + src + "DatFile:# (900 vs. other 1)\nTerrainPassGraphics vector differs in " +
             src + "DatFile:#\nTerrainRestrictions vector differs in " + src + "DatFile:#\n"},
        {"creatable extra", [](DatFile& f) { f.Civs[1].Units[0].creatable().ExtraFloat1 = 2; },
         "ExtraFloat1 differs in " + src + "DatFile:# (0 vs. other 2)\nUnits vector differs in " + src +
             "DatFile:#\nCivs vector differs in " + src + "DatFile:#\n"},
        {"trailing byte", [](DatFile& f) { f.Techs[0].TrailingByte = 'z'; },
         std::string("TrailingByte differs in ") + src + "DatFile:# (" + '\0' + " vs. other z)\n" +
             "Techs vector differs in " + src + "DatFile:#\n"},
        {"early random maps", [](DatFile& f) { f.RandomMaps.OldMaps.resize(1); },
         "OldMaps size differs, this 0 vs 1 at " + src + "DatFile:#\n"},
    };
    // The fixture gives the same contents on each call, so base and a freshly filled file differ
    // in the changed field alone.
    DatFile base;
    fillRichFile(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled anew for each case; changes would otherwise pile up and add lines to later cases.
        DatFile changed;
        fillRichFile(changed);
        c.change(changed);
        const std::string out = printed([&] { EXPECT_FALSE(base.compareTo(changed)); });
        // The placeholder in lines is not used for this case; start, end and line count are
        // checked instead, so the fixture's hit points need not be repeated here.
        if (std::string(c.what) == "unit of a civilisation") {
            // The unit's own line (its values come from the fixture), then the two list lines.
            const std::string tail = "Units vector differs in " + src + "Civ:#\nCivs vector differs in " + src +
                                     "DatFile:#\n";
            EXPECT_EQ(out.rfind("HitPoints differs in " + src + "Unit:# (", 0), 0u) << out;
            // min keeps the start offset from wrapping below zero when the output is shorter than
            // the tail; the whole output is then compared and shown.
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
        } else {
            EXPECT_EQ(out, c.lines);
        }
    }
}

TEST(DatFile, CutAndPaddedCopiesFailCleanly) {
    const std::string raw = richRaw();
    // The last field short, a byte too many, a whole section's worth of noise.
    EXPECT_EQ(readFailure(raw.substr(0, raw.size() - 1), GameVersion::Classic), "Premature end of input");
    EXPECT_EQ(readFailure(raw + std::string(1, '\0'), GameVersion::Classic), "Data left after the end of the rules file");
    EXPECT_EQ(readFailure(raw + raw, GameVersion::Classic), "Data left after the end of the rules file");
    // Cut anywhere: a clean stream failure, never success.
    for (size_t cut = 0; cut < raw.size(); cut += 97) {
        const std::string failure = readFailure(raw.substr(0, cut), GameVersion::Classic);
        EXPECT_TRUE(failure == "Premature end of input" || failure == "Short read of string") << cut << ": " << failure;
    }
    // The compressed copy, cut or with a byte more inside its stream.
    Scratch scratch;
    DatFile rich;
    fillRichFile(rich);
    rich.saveAs(scratch.path("rich.dat"));
    const std::string packed = slurp(scratch.path("rich.dat"));
    // Half a packed stream has no end mark, so load must fail even if every byte up to the cut
    // inflates.
    spit(scratch.path("cut.dat"), packed.substr(0, packed.size() / 2));
    DatFile cut;
    cut.setGameVersion(GameVersion::Classic);
    EXPECT_THROW(cut.load(scratch.path("cut.dat")), std::ios_base::failure);
}

TEST(DatFile, AFileOfAnotherDialectNeverLoadsAsGarbage) {
    // Read in any other version, the version-19 bytes either fail or are that version's own bytes.
    const std::string raw = richRaw();
    // Version 0 stands for none set and cannot be read, so the loop starts at 1.
    for (int v = 1; v < kVersions; ++v) {
        if (v == 19) continue;
        SCOPED_TRACE(testing::Message() << "version " << v);
        DatFile other;
        try {
            readRaw(other, raw, V(v));
        } catch (const std::exception&) {
            continue;
        }
        // An exception above is an accepted outcome. A read that succeeds must write back exactly
        // the same bytes, which rules out fields skipped or filled in without a word.
        EXPECT_EQ(rawBytes(other), raw);
    }
}

TEST(DatFile, EveryTopLevelShapeLoads) {
    // An empty file's length from the layout's rows, and a round trip of a file with one record per
    // section, in every version.
    testing::internal::CaptureStderr(); // version 21's terrains report their unsized border lists
    testing::internal::CaptureStdout(); // versions 8 and 24 look for a version in the text
    for (int v = 1; v < kVersions; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        DatFile empty;
        empty.FileVersion = "VER 9.9";
        empty.setGameVersion(V(v));
        const bool spinOff = v > 40;
        // The fixed part of an empty file, added up by hand. For version 19 it is 8 + 14 + 4 = 26,
        // then 4 and 7 * 4 = 28 more, 58 in all, to which the nested sections add their own sizes.
        // Versions above 40 have 22 bytes more.
        size_t want = 8 + (spinOff ? 2 + 16 : 0) + 2 + 2 + 2 + 2 + 2 + 4 + (spinOff ? 2 + 1 + 1 : 0) + 2 + 2;
        if (v >= 19) want += 4;
        want += empty.TerrainBlock.objectSize() + empty.RandomMaps.objectSize();
        if (v >= 17) want += 7 * 4 + empty.TechTree.objectSize();
        const std::string bytes = rawBytes(empty);
        EXPECT_EQ(bytes.size(), want);
        EXPECT_EQ(readFailure(bytes, V(v)), "");

        Scratch scratch;
        DatFile one;
        one.FileVersion = "VER 9.9";
        one.TerrainsUsed1 = 3;
        // The count is static, shared by all restrictions, and is set to match TerrainsUsed1
        // before the record is made. It does not go away with this file, so each round sets it
        // again.
        tamber::TerrainRestriction::setTerrainCount(3);
        one.TerrainRestrictions.resize(1);
        one.FloatPtrTerrainTables = {1};
        // Sections are filled only in versions whose files hold them; otherwise the loaded file
        // would lack them and compare unequal.
        if (v >= 17) one.TerrainPassGraphicPointers = {2};
        one.PlayerColours.resize(1);
        one.Sounds.resize(1);
        one.Sounds[0].Items.resize(1);
        one.Graphics.resize(2);
        // A zero pointer marks an empty slot: graphic 0 is not written, graphic 1 is, and both
        // count in the size checked at the end. The unit pointers below work the same way.
        if (v >= 6) one.GraphicPointers = {0, 5};
        one.Graphics[1].Name = "g";
        one.Effects.resize(1);
        one.Effects[0].EffectCommands.resize(1);
        if (v >= 19) one.UnitHeaders.resize(1);
        if (spinOff) one.UnitLines.resize(1);
        one.Civs.resize(1);
        one.Civs[0].UnitPointers = {0, 1};
        one.Civs[0].Units.resize(2);
        one.Techs.resize(1);
        if (v >= 17) one.TechTree.UnitConnections.resize(1);
        if (v == 17) one.TechTree.UnitConnections[0].Units.resize(40); // the fixed list of that version
        if (spinOff) one.SUnknown7 = 7;
        one.setGameVersion(V(v));
        one.saveAs(scratch.path("one.dat"));
        DatFile back;
        back.setGameVersion(V(v));
        back.load(scratch.path("one.dat"));
        EXPECT_TRUE(back.compareTo(one));
        EXPECT_EQ(back.Graphics.size(), 2u);
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

TEST(DatFile, VersionDetection) {
    Scratch scratch;
    // Each call overwrites the same v.dat, so a path returned earlier refers to the latest file.
    auto saved = [&](GameVersion v, const std::string& text) {
        DatFile f;
        f.FileVersion = text;
        f.Civs.resize(1);
        f.setGameVersion(v);
        f.saveAs(scratch.path("v.dat"));
        return scratch.path("v.dat");
    };
    {
        DatFile f;
        f.setGameVersion(GameVersion::Remaster);
        // Set as Remaster, the object changes to RemasterCk because of the text VER 6.1; VER 8.8
        // in the next block leaves Remaster in place.
        f.load(saved(GameVersion::RemasterCk, "VER 6.1"));
        EXPECT_EQ(f.getGameVersion(), GameVersion::RemasterCk);
        EXPECT_EQ(f.Civs.size(), 1u);
    }
    {
        DatFile f;
        f.setGameVersion(GameVersion::Remaster);
        testing::internal::CaptureStdout();
        f.load(saved(GameVersion::Remaster, "VER 8.8"));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(f.getGameVersion(), GameVersion::Remaster);
    }
    {
        DatFile f;
        f.setGameVersion(GameVersion::Trial1);
        // Saved before printed is called, so that only the output of loading is compared.
        const std::string path = saved(GameVersion::Trial5, "VER 4.2");
        EXPECT_EQ(printed([&] { f.load(path); }),
                  "Guessed game version " + tamber::versionName(GameVersion::Trial5) + " from VER 4.2\n");
        EXPECT_EQ(f.getGameVersion(), GameVersion::Trial5);
        EXPECT_EQ(f.Civs.size(), 1u);
    }
    {
        DatFile f;
        // Saved outside the try block, so an exception from the save cannot pass for the expected
        // one.
        const std::string path = saved(GameVersion::Classic, "VER 5.7");
        try {
            f.load(path);
            ADD_FAILURE() << "version 0 loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No game version defined!");
        }
        // The version text is read before the missing game version is noticed, so it is already
        // filled in.
        EXPECT_EQ(f.FileVersion, "VER 5.7");
        // The stream was handed back: the same object loads once it has a version.
        f.setGameVersion(GameVersion::Classic);
        f.load(path);
        EXPECT_EQ(f.Civs.size(), 1u);
    }
    DatFile f;
    f.setGameVersion(V(99));
    f.FileVersion = "VER 9.9";
    EXPECT_EQ(f.gameName(), "VER 9.9");
    f.setGameVersion(GameVersion::Classic);
    EXPECT_EQ(f.gameName(), tamber::versionName(GameVersion::Classic));
    EXPECT_EQ(f.game(), tamber::Game::ClassicGame);
}

TEST(DatFile, RawCopies) {
    Scratch scratch;
    DatFile rich;
    fillRichFile(rich);
    rich.saveRaw(scratch.path("raw.dat"));
    EXPECT_EQ(slurp(scratch.path("raw.dat")), rawBytes(rich));
    // A raw save leaves the object as it was: its next save is compressed again.
    EXPECT_FALSE(rich.RawMode);
    rich.saveAs(scratch.path("packed.dat"));
    // extractRaw is static and takes only paths, so it is given no game version; its output must
    // match a direct raw save.
    tamber::DatFile::extractRaw(scratch.path("packed.dat"), scratch.path("extracted.dat"));
    EXPECT_EQ(slurp(scratch.path("extracted.dat")), slurp(scratch.path("raw.dat")));

    // A raw file loads with RawMode set, and not without.
    DatFile raw;
    raw.setGameVersion(GameVersion::Classic);
    raw.RawMode = true;
    raw.load(scratch.path("raw.dat"));
    EXPECT_TRUE(raw.compareTo(rich));
    DatFile fresh;
    fresh.setGameVersion(GameVersion::Classic);
    EXPECT_THROW(fresh.load(scratch.path("raw.dat")), std::ios_base::failure);

    try {
        rich.saveRaw(scratch.path("no/such/dir/raw.dat"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const std::ios_base::failure& e) {
        EXPECT_EQ(std::string(e.what()), "Can't write to file: '" + scratch.path("no/such/dir/raw.dat") + "'");
    }
    // The flag has to be restored on the failure path too, or the next save of this object would
    // come out uncompressed.
    EXPECT_FALSE(rich.RawMode);

    // A write failure clears nothing it should keep and says nothing of its own.
    DatFile broken;
    broken.setGameVersion(GameVersion::Classic);
    broken.Civs.resize(1);
    broken.Civs[0].Units.resize(1); // no pointer for the slot: the write refuses
    testing::internal::CaptureStderr();
    EXPECT_THROW(broken.saveRaw(scratch.path("broken.dat")), std::exception);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(broken.RawMode);

    // A missing input leaves an existing output alone.
    spit(scratch.path("keep.dat"), "precious");
    // The input must be opened before the output, since opening the output first would truncate it
    // even when there is nothing to copy.
    try {
        tamber::DatFile::extractRaw(scratch.path("missing.dat"), scratch.path("keep.dat"));
        ADD_FAILURE() << "extracted a missing file";
    } catch (const std::ios_base::failure& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open input file '" + scratch.path("missing.dat") + "'");
    }
    EXPECT_EQ(slurp(scratch.path("keep.dat")), "precious");
    try {
        tamber::DatFile::extractRaw(scratch.path("packed.dat"), scratch.path("no/such/out.dat"));
        ADD_FAILURE() << "extracted into a missing folder";
    } catch (const std::ios_base::failure& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open output file '" + scratch.path("no/such/out.dat") + "'");
    }
}

TEST(DatFile, ResourceFileNames) {
    DatFile f;
    fillRichFile(f);
    // A sound item and a graphic share an id, a terrain and a graphic share an SLP: graphics win.
    f.Sounds[0].Items[0].ResourceID = 2000;
    f.TerrainBlock.Terrains[1].SLP = 2001;
    // An empty Name2 makes the lookup fall back to Name, which gives land-2 for 15010 below.
    f.TerrainBlock.Terrains[2].Name2 = "";
    // Zero is a usable key for a terrain, unlike for a graphic, so 0 finds art-3.
    f.TerrainBlock.Terrains[3].SLP = 0;
    f.Graphics[5].SLP = 0; // never entered, file name or not
    f.Graphics[3].FileName = "";
    f.Sounds[1].Items[0].ResourceID = -1;
    // A graphic with an SLP but no file name is reported and gets no entry, here the one with SLP
    // 2003.
    EXPECT_EQ(printed([&] { f.loadResourceFilenames(); }), "Missing name 2003 3 graphic3\n");
    EXPECT_EQ(f.resourceFilename(2000), "art0");
    EXPECT_EQ(f.resourceFilename(2001), "art1");
    EXPECT_EQ(f.resourceFilename(15010), "land-2");
    EXPECT_EQ(f.resourceFilename(0), "art-3");
    // Ids with no entry come back as their own digits, as 2003 does below because its graphic has
    // no file name.
    EXPECT_EQ(f.resourceFilename(5010), "5010");
    // The sound item's id of -1 turns into 4294967295 as an unsigned 32-bit key and is entered
    // like other ids.
    EXPECT_EQ(f.resourceFilename(4294967295u), "hit2.wav");
    EXPECT_EQ(f.resourceFilename(2003), "2003");
    EXPECT_EQ(f.resourceFilename(123456), "123456");
    EXPECT_FALSE(f.resourceFilenames().empty());

    DatFile lazy;
    fillRichFile(lazy);
    EXPECT_EQ(lazy.resourceFilename(5000), "hit1.wav"); // fills the map on first use
    EXPECT_EQ(lazy.resourceFilenames().at(2005), "art5");
}

// Unloading clears the lists but not the single values: the version text, TimeSlice and the tech
// tree's total stay. The terrain borders keep their slots and only lose their contents, so index 3
// is still valid.
TEST(DatFile, UnloadEmptiesTheSections) {
    DatFile f;
    fillRichFile(f);
    f.unload();
    EXPECT_TRUE(f.Civs.empty() && f.Techs.empty() && f.Effects.empty() && f.Graphics.empty() &&
                f.GraphicPointers.empty() && f.UnitHeaders.empty() && f.TerrainRestrictions.empty() &&
                f.FloatPtrTerrainTables.empty() && f.TerrainPassGraphicPointers.empty() && f.Sounds.empty() &&
                f.PlayerColours.empty());
    EXPECT_TRUE(f.TerrainBlock.Terrains.empty() && f.TerrainBlock.SomeInt32.empty() && f.RandomMaps.Maps.empty());
    EXPECT_TRUE(f.TechTree.TechTreeAges.empty() && f.TechTree.UnitConnections.empty());
    EXPECT_EQ(f.TerrainBlock.TerrainBorders[3].Name, "");
    EXPECT_EQ(f.FileVersion, "VER 5.7");
    EXPECT_EQ(f.TimeSlice, 16);
    EXPECT_EQ(f.TechTree.TotalUnitTechGroups, 3);
}

TEST(DatFile, HostileCountsAreRefusedBeforeAllocating) {
    // The effect count sits after the random maps; a count past 16 bits is refused at once.
    DatFile f;
    f.setGameVersion(GameVersion::Classic);
    const std::string raw = rawBytes(f);
    // Counted back from the end, where the sizes are known: 4 bytes for the effect count, 4 for
    // the unit headers, 2 for civilisations, 2 for technologies, 28 for seven 4-byte values, then
    // the tech tree.
    const size_t effectsAt = raw.size() - (4 + 4 + 2 + 2 + 7 * 4 + f.TechTree.objectSize());
    std::string bytes = raw;
    bytes.replace(effectsAt, 4, le<uint32_t>(0x10000));
    EXPECT_EQ(readFailure(bytes, GameVersion::Classic), "Too many effects");
    bytes = raw;
    bytes.replace(effectsAt + 4, 4, le<uint32_t>(0xFFFFFFFF));
    EXPECT_EQ(readFailure(bytes, GameVersion::Classic), "Too many unit headers");

    // Five civilisations of 55,000 empty slots each load, an empty slot costing its pointer and a
    // null rather than a default unit; a slot count or a civilisation count promising more than the
    // bytes left fails before anything is made for it.
    std::string head = raw.substr(0, effectsAt + 8);
    tamber::Civ civ;
    // A pointer of 0 for each slot; the two lists must have the same length, since a slot without
    // a pointer makes the write refuse.
    civ.UnitPointers.assign(55000, 0);
    civ.Units.resize(55000);
    const std::string civBytes = written(civ, GameVersion::Classic);
    const std::string tail = raw.substr(effectsAt + 8 + 2);
    std::string many = head + le<uint16_t>(5);
    for (int c = 0; c < 5; ++c) many += civBytes;
    many += tail;
    size_t peak = 0;
    {
        // 64 MB is room enough for a reader that stays lean, yet it turns a runaway allocation
        // into bad_alloc, whose text would not be empty.
        alloc_guard::Ceiling ceiling(size_t{64} << 20);
        EXPECT_EQ(readFailure(many, GameVersion::Classic), "");
        peak = ceiling.peakAbove();
    }
    // Five civilisations of 55000 slots at 4 bytes for the pointer and 8 for the null make 3300000
    // bytes; 4 MB are left for all the rest.
    EXPECT_LT(peak, 5 * 55000 * (4 + 8) + (size_t{4} << 20)) << "empty slots cost more than their pointer";

    // A civilisation with only empty slots ends in its 2-byte slot count and 55000 pointers of 4
    // bytes, so the count lies 2 + 220000 bytes before the end.
    const size_t slotCountAt = civBytes.size() - 2 - 4 * 55000;
    std::string hostile = civBytes;
    hostile.replace(slotCountAt, 2, le<uint16_t>(0xFFFF));
    // 65535 slots would need 262140 bytes of pointers, but only 4000 follow the count.
    EXPECT_EQ(readFailure(head + le<uint16_t>(1) + hostile.substr(0, slotCountAt + 2 + 4 * 1000), GameVersion::Classic),
              "Premature end of input");
    {
        alloc_guard::Ceiling ceiling(size_t{1} << 20);
        EXPECT_EQ(readFailure(head + le<uint16_t>(0xFFFF) + civBytes.substr(0, 40), GameVersion::Classic),
                  "Premature end of input");
        // No refusal means the reader never asked for too much: the failure came from checking the
        // count, not from the ceiling.
        EXPECT_EQ(ceiling.refused(), 0u);
    }
}

TEST(DatFile, VerboseTrace) {
    DatFile f;
    f.Civs.resize(2);
    f.FileVersion = "VER 5.7";
    f.setGameVersion(GameVersion::Classic);
    const std::string raw = rawBytes(f);
    DatFile back;
    // Only the reading object is verbose, so the trace holds the reader's lines alone. The file
    // was given nothing but two civilisations, yet terrains, borders and tile sizes show counts
    // because a default file already has those tables.
    back.setVerboseMode(true);
    const std::string out = printed([&] { readRaw(back, raw, GameVersion::Classic); });
    EXPECT_EQ(out, "file version: VER 5.7\nTerrainRestriction size: 0 0\nVER 5.7\nTerRestrictionCount: 0\n"
                   "TerCount: 0\nFloatPtrTerrainTables: 0\nTerrainRestrictions: 0\nPlayerColours: 0\nSounds: 0\n"
                   "Graphics: 0\nTile sizes: 19\nTerrains: 32\nBorders: 16\nSome bytes: 21\nSome ints: 157\n"
                   "Random maps: 0\nEffects: 0\nUnits: 0\nCivs: 2\nTechs: 0\n");
}

TEST(DatFile, AFailedCompressedSaveLeavesNothingBehind) {
    // The file stream is gone once saveAs fails; the object must not touch it again (the sanitizers
    // see it if it does), and its next save works.
    Scratch scratch;
    DatFile f;
    f.setGameVersion(GameVersion::Classic);
    f.Civs.resize(1);
    f.Civs[0].Units.resize(1); // no pointer for the slot: the write refuses
    testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(f.saveAs(scratch.path("broken.dat")));
    testing::internal::GetCapturedStderr();
    // A pointer of 0 now covers the slot, marking it empty, so the write has a pointer for every
    // unit slot and goes through.
    f.Civs[0].UnitPointers = {0};
    f.saveAs(scratch.path("fixed.dat"));
    DatFile back;
    back.setGameVersion(GameVersion::Classic);
    back.load(scratch.path("fixed.dat"));
    EXPECT_TRUE(back.compareTo(f));
}
