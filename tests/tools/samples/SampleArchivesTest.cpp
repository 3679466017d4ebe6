// The generated sample data set, as the game will meet it: every graphic, terrain, interface sheet and
// sound that a sample table names is in its archive and decodes with the game's readers; a second
// generation gives the same bytes; bad tables stop the generation without writing anything; and a
// picture of every unit kind in two owners' colours and of every terrain, saved for a person to look at.
#include "core/ScreenStyleTable.h"
#include "platform/Drs.h"
#include "tests/TempFolder.h"
#include "platform/GraphicCache.h"
#include "platform/Mp3.h"
#include "platform/Palette.h"
#include "platform/Slp.h"
#include "tools/samples/Art.h"
#include "tools/samples/Generate.h"
#include "tools/samples/Music.h"
#include "tools/samples/PngWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tests hold two trees against each other: expectations are read from the JSON tables in the
// source folder, and results from the sample set under FM_SAMPLES_DIR, so that set must be
// generated before they run. kTables has no closing slash and kData has one; file names are joined
// to them accordingly.
const std::string kTables = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";
const std::string kData = std::string(FM_SAMPLES_DIR) + "/assets/original/Data/";

// A missing or malformed table makes json::parse throw, which fails the calling test instead of
// leaving it with an empty table whose loops would pass without checking anything.
json Table(const std::string& name) {
    std::ifstream in(kTables + "/" + name);
    return json::parse(in);
}

// Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A file that
// cannot be opened gives an empty string, so a caller that must tell the two apart checks for
// emptiness itself.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An ASSERT macro needs a function returning void, so a failed open is recorded with EXPECT and
// the archive is returned anyway. The test then goes on and reports its missing entries too.
HAL::DrsArchive Open(const std::string& name) {
    HAL::DrsArchive a;
    EXPECT_TRUE(HAL::DrsOpen(kData + name, a)) << name;
    return a;
}

// Every frame of sheet id decodes, and at least one frame draws something; the frame count answered.
int32_t ExpectSheet(const HAL::DrsArchive& a, uint32_t id, const std::string& what) {
    // A missing sheet shows up as an empty header list. It is recorded as a failure and the
    // function still returns 0, so the caller's own comparison of frame counts runs as well.
    const auto headers = HAL::SlpReadHeaders(a, id);
    EXPECT_FALSE(headers.empty()) << what << " " << id << " is missing";
    bool drawn = false;
    HAL::SlpFrame f;
    for (uint32_t i = 0; i < headers.size(); ++i) {
        EXPECT_TRUE(HAL::SlpDecodeFrame(a, id, i, f)) << what << " " << id << " frame " << i;
        // The pixel scan stops at the first hit, in this frame or an earlier one, while the
        // decoding above still runs for the remaining frames. A pixel of shadow counts as drawn
        // just as a covered one does.
        for (size_t p = 0; !drawn && p < f.coverage.size(); ++p) drawn = f.coverage[p] || f.shadow[p];
    }
    EXPECT_TRUE(drawn) << what << " " << id << " draws nothing";
    return int32_t(headers.size());
}

TEST(SampleArchives, EveryGraphicIsASheetWithItsFramesAndAngles) {
    const HAL::DrsArchive a = Open("graphics.drs");
    const json graphics = Table("graphics.json");
    for (const auto& [key, g] : graphics.items()) {
        const int32_t frames = ExpectSheet(a, uint32_t(g["slp_id"].get<int32_t>()), "graphic");
        // The table's frame_count is per angle, while the sheet holds the frames of its stored
        // angles together. A graphic with 10 frames and 8 angles must therefore have 10 times
        // StoredAngles(8) frames.
        EXPECT_EQ(frames, g["frame_count"].get<int32_t>() * Samples::StoredAngles(g["angle_count"].get<int32_t>()))
            << "graphic " << key;
    }
    // Object art names graphics too; every piece it names is drawn.
    const json terrain = Table("terrain.json");
    for (const auto& [key, art] : terrain["object_art"].items()) {
        // Presence is enough here, because a graphic in the table was decoded in full above. The
        // entry count below also leaves no room for object art outside graphics.json.
        EXPECT_FALSE(HAL::SlpReadHeaders(a, uint32_t(art["slp"].get<int32_t>())).empty()) << "object art " << key;
    }
    // The loop proves that nothing is missing; the equal count proves that the archive holds
    // nothing the table does not name.
    EXPECT_EQ(a.entries.size(), graphics.size());
}

TEST(SampleArchives, EveryTerrainHasItsTileVariants) {
    const HAL::DrsArchive a = Open("terrain.drs");
    const json terrain = Table("terrain.json");
    size_t with_art = 0;
    for (const auto& [name, e] : terrain["engine"].items()) {
        const auto slp = e.value("slp", 0);
        const auto variants = terrain["slps"].find(std::to_string(slp));
        if (variants == terrain["slps"].end()) continue;  // the unused entry has none, on purpose
        // Counted per terrain, not per sheet number, so the last check also expects terrains with
        // art not to share a sheet.
        ++with_art;
        EXPECT_EQ(ExpectSheet(a, uint32_t(slp), name), (*variants)["frames"].get<int32_t>()) << name;
        const auto headers = HAL::SlpReadHeaders(a, uint32_t(slp));
        // A tile is a diamond 97 wide and 49 high. The first variant stands for the sheet here;
        // the others are decoded but not measured.
        EXPECT_EQ(headers[0].width, 97) << name;
        EXPECT_EQ(headers[0].height, 49) << name;
    }
    EXPECT_EQ(a.entries.size(), with_art);
}

TEST(SampleArchives, InterfaceSheetsHoldEveryIconTheTablesUse) {
    const HAL::DrsArchive a = Open("interfac.drs");
    const json interface = Table("interface.json");
    const json rules = Table("rules.json");
    // An entry without an icon reads as -1, which cannot raise a maximum that starts at 0.
    int32_t unit_icon = 0, tech_icon = 0;
    for (const auto& [key, card] : interface["units"].items()) unit_icon = std::max(unit_icon, card.value("icon", -1));
    for (const auto& [key, tech] : rules["techs"].items()) tech_icon = std::max(tech_icon, tech.value("icon", -1));
    const json sheets = interface["icon_slp"];
    // Icons are numbered from 0, so the sheet needs more frames than the highest number: a highest
    // icon of 130 takes at least 131 frames, hence greater and not equal.
    EXPECT_GT(ExpectSheet(a, sheets["unit"], "unit icons"), unit_icon);
    // The highest icon is taken over units and buildings together, so both sheets are held to the
    // same length, whichever kind the highest number belongs to.
    EXPECT_GT(ExpectSheet(a, sheets["building"], "building icons"), unit_icon);
    EXPECT_GT(ExpectSheet(a, sheets["research"], "research icons"), tech_icon);
    // Frame 64 must exist, which takes 65 frames or more.
    EXPECT_GT(ExpectSheet(a, sheets["command"], "command icons"), 64);
    struct Fixed {
        uint32_t id;
        int32_t frames;  // at least this many: the highest frame the interface names, plus one
    };
    std::vector<Fixed> fixed = {{50726, 10}, {51000, 19}, {50731, 10}, {50403, 9}, {53010, 1}, {53011, 5},
                                {50788, 16}, {50789, 16}, {50790, 16}, {Core::ScreenStyles::kEditorWidePicture, 1}};
    for (int32_t layout = 0; layout < 3; ++layout) {
        // Panel sheets are numbered in a run: a layout's base number plus the civilisation's
        // offset. Each of the three layouts must have the whole run, one picture at least per
        // sheet.
        for (int32_t civ = 0; civ < Samples::kCivOffsets; ++civ) fixed.push_back({Samples::kPanelArt[layout] + uint32_t(civ), 1});
    }
    for (const Fixed& f : fixed) EXPECT_GE(ExpectSheet(a, f.id, "interface sheet"), f.frames) << f.id;
    // The panel art is as large as its layout's frame.
    for (int32_t layout = 0; layout < 3; ++layout) {
        // Measured on offset 0 of each layout; the other offsets are checked for presence and
        // decoding in the loop above.
        const auto h = HAL::SlpReadHeaders(a, Samples::kPanelArt[layout]);
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(h[0].width, Samples::kPanelSizes[layout][0]);
        EXPECT_EQ(h[0].height, Samples::kPanelSizes[layout][1]);
    }
    // Every interface picture fits the largest texture an interface atlas may take, the largest
    // screen backgrounds among them.
    for (const auto& [id, entry] : a.entries)
        for (const HAL::SlpFrameHeader& h : HAL::SlpReadHeaders(a, id)) {
            EXPECT_LE(h.width, HAL::kLargestPageSide) << id;
            EXPECT_LE(h.height, HAL::kLargestPageSide) << id;
        }
    // The palette text entry and the loose palette are the same 256 colours.
    std::string entry;
    // The two palettes are stored as different files, so they are compared after parsing, as
    // colours and not as text.
    ASSERT_TRUE(HAL::DrsReadText(a, 50500, entry));
    HAL::Palette loose;
    ASSERT_TRUE(HAL::LoadJascPalette(std::string(FM_SAMPLES_DIR) + "/assets/original/interfac_extracted/50500.bina", loose));
    EXPECT_EQ(HAL::ParsePaletteEntry(entry), loose);
}

// A player tells unit kinds apart by their figures: no two kinds the rules train stand in the same
// sheet, no two villager jobs share an action's sheet, and within an icon sheet no two icons are the
// same picture.
TEST(SampleArchives, EveryTrainedKindHasItsOwnFigureAndEveryIconItsOwnPicture) {
    const HAL::DrsArchive graphics = Open("graphics.drs");
    const json rules = Table("rules.json")["units"];
    const json cards = Table("interface.json")["units"];
    const json units = Table("units.json");
    // Keyed by the raw sheet bytes. emplace refuses a key that is already there and hands back the
    // earlier entry, which is how the failure message can name both kinds. The same idiom finds
    // duplicates in the other maps of these tests.
    std::map<std::string, std::string> seen;  // sheet bytes -> the kind standing in them
    size_t kinds = 0;
    for (const auto& [key, unit] : rules.items()) {
        // A missing train_loc reads as -1 and counts as untrained, like 0. Units without a card or
        // without an entry in units.json have nothing to compare and are passed over.
        if (unit.value("train_loc", -1) <= 0 || !cards.contains(key) || !units.contains(key)) continue;
        const json& card = cards[key];
        const int32_t type = card.value("unit_type", -1), cls = card.value("unit_class", -1);
        // Type 70 passes whatever its class; type 80 passes with class 51 or 54 alone. Type 80
        // with class 3, for instance, is skipped as a building.
        if (type != 70 && !(type == 80 && (cls == 51 || cls == 54))) continue;  // buildings are built, not trained
        const auto id = uint32_t(units[key]["idle_graphic0"].get<int32_t>());
        const HAL::DrsEntry* e = HAL::DrsEntryOf(graphics, id);
        ASSERT_NE(e, nullptr) << "unit " << key;
        // The bytes are compared as stored, without decoding, so a difference in colour alone is
        // enough to count as a different sheet here.
        const std::string bytes(reinterpret_cast<const char*>(graphics.Data()) + e->offset, e->size);
        const std::string name = unit.value("name", key);
        const auto [at, fresh] = seen.emplace(bytes, name);
        EXPECT_TRUE(fresh) << name << " stands in the same sheet as " << at->second;
        ++kinds;
    }
    // A floor on the number compared: if the tables changed so that the filters above let nothing
    // through, the loop would find no duplicates and the test would pass without having looked.
    EXPECT_GE(kinds, 60u);
    // Villagers change unit with their job: each job and sex looks its own in every action it has.
    std::map<std::string, std::string> jobs;
    for (const auto& [key, card] : cards.items()) {
        if (card.value("unit_class", -1) != 4 || !units.contains(key)) continue;
        const int32_t stand = units[key]["idle_graphic0"].get<int32_t>();
        for (int32_t slot : {0, 1, 3, 5, 6}) {  // stand, walk, attack, work, carry
            // A villager's action graphics are numbered on from its standing one: a standing
            // graphic 10080 has its walk at 10081 and its carrying walk at 10086. An action that a
            // job lacks has no entry and is skipped, not failed.
            const HAL::DrsEntry* e = HAL::DrsEntryOf(graphics, uint32_t(stand + slot));
            if (!e) continue;
            const std::string what = units[key]["name"].get<std::string>() + " action " + std::to_string(slot);
            // All jobs and actions share one map, so a sheet must differ from other jobs' sheets
            // in any action, and from the same job's other actions too.
            const auto [at, fresh] = jobs.emplace(std::string(reinterpret_cast<const char*>(graphics.Data()) + e->offset, e->size), what);
            EXPECT_TRUE(fresh) << what << " looks as " << at->second;
        }
    }
    // The map keeps distinct sheets, so duplicates do not help to reach this floor.
    EXPECT_GE(jobs.size(), 100u);
    const HAL::DrsArchive ui = Open("interfac.drs");
    const json icon_sheets = Table("interface.json")["icon_slp"];
    for (const auto& [kind, id] : icon_sheets.items()) {
        const auto headers = HAL::SlpReadHeaders(ui, id.get<uint32_t>());
        ASSERT_FALSE(headers.empty()) << kind;
        std::map<std::vector<uint8_t>, uint32_t> pictures;
        HAL::SlpFrame f;
        for (uint32_t i = 0; i < headers.size(); ++i) {
            ASSERT_TRUE(HAL::SlpDecodeFrame(ui, id.get<uint32_t>(), i, f)) << kind << " " << i;
            // The key is the colour plane followed by the owner shades, so two icons that differ
            // in nothing but their owner pixels still count as two pictures.
            std::vector<uint8_t> picture = f.colour;
            picture.insert(picture.end(), f.player.begin(), f.player.end());
            const auto [at, fresh] = pictures.emplace(std::move(picture), i);
            EXPECT_TRUE(fresh) << kind << " icon " << i << " is icon " << at->second << " again";
        }
    }
    // The cursors the interface asks for by kind differ in shape, not only in colour.
    const auto cursors = HAL::SlpReadHeaders(ui, Samples::kCursors);
    // Frame 18 is the highest asked for below, so 19 frames must be there.
    ASSERT_GE(cursors.size(), 19u);
    std::map<std::vector<uint8_t>, uint32_t> shapes;
    HAL::SlpFrame f;
    for (uint32_t frame : {0u, 3u, 4u, 5u, 7u, 9u, 10u, 11u, 14u, 15u, 16u, 18u}) {
        ASSERT_TRUE(HAL::SlpDecodeFrame(ui, Samples::kCursors, frame, f));
        // Coverage alone is the key, without colour: a recoloured copy of another cursor has the
        // same coverage and fails.
        const auto [at, fresh] = shapes.emplace(f.coverage, frame);
        EXPECT_TRUE(fresh) << "cursor " << frame << " has the shape of cursor " << at->second;
    }
}

// The icon of every card is a small copy of its own unit's or building's picture, in the sheet the
// interface takes for its kind: every colour the icon shows in its well, but its background, is a
// colour of that unit's standing sheet. The rules' icon, which the command panel shows, is the card's.
TEST(SampleArchives, EveryCardsIconIsAPictureOfItsOwnUnitOrBuilding) {
    const HAL::DrsArchive graphics = Open("graphics.drs");
    const HAL::DrsArchive ui = Open("interfac.drs");
    const json interface = Table("interface.json");
    const json cards = interface["units"];
    const json units = Table("units.json");
    const json rules = Table("rules.json")["units"];
    size_t checked = 0, buildings = 0;
    for (const auto& [key, card] : cards.items()) {
        const int32_t icon = card.value("icon", -1), type = card.value("unit_type", -1), cls = card.value("unit_class", -1);
        // Cards without an icon, of another type, or without an entry in units.json are left out;
        // the two floors at the end guard against leaving out too many.
        if (icon < 0 || (type != 70 && type != 80) || !units.contains(key)) continue;
        // Not all cards need a rules entry, but where there is one a missing icon reads as -1 and
        // fails, since the card's icon is known to be 0 or more by now.
        if (rules.contains(key)) {
            EXPECT_EQ(rules[key].value("icon", -1), icon) << "unit " << key << ": the rules' icon is not the card's";
        }
        const auto stand = uint32_t(units[key].value("idle_graphic0", -1));
        const auto frames = HAL::SlpReadHeaders(graphics, stand);
        if (frames.empty()) continue;
        // Classes 51 and 54 of type 80 take their icons from the unit sheet, though their type is
        // that of buildings. Choosing the wrong sheet here would compare the unit with some other
        // card's icon.
        const bool building = type == 80 && cls != 51 && cls != 54;
        const auto sheet = interface["icon_slp"][building ? "building" : "unit"].get<uint32_t>();
        std::set<int32_t> inks;  // palette index, or 256 + owner shade
        HAL::SlpFrame f;
        // Colours are gathered from all frames of the standing sheet, since the icon may show an
        // angle or a moment whose colours the first frame lacks.
        for (uint32_t i = 0; i < frames.size(); ++i) {
            ASSERT_TRUE(HAL::SlpDecodeFrame(graphics, stand, i, f));
            for (size_t q = 0; q < f.coverage.size(); ++q) {
                // Owner shade 0 means an ordinary pixel, so owner inks start at 257 and cannot
                // meet the palette indices 0 to 255: shade 16 becomes ink 272, while palette
                // colour 16 stays 16.
                if (f.coverage[q]) inks.insert(f.player[q] ? 256 + f.player[q] : f.colour[q]);
            }
        }
        // The frame buffer is used again for the icon. ink_at below reads whatever it holds, so
        // this decode must come after the standing sheet has been gathered and before the first
        // call of ink_at.
        ASSERT_TRUE(HAL::SlpDecodeFrame(ui, sheet, uint32_t(icon), f)) << "unit " << key << " icon " << icon;
        const auto ink_at = [&](int32_t x, int32_t y) {
            const size_t q = size_t(y) * size_t(f.width) + size_t(x);
            return f.player[q] ? 256 + f.player[q] : int32_t(f.colour[q]);
        };
        // The pixel just outside the corner of the scanned square gives the background. It is left
        // out of the count because the unit's own sheet need not contain that colour.
        const int32_t background = ink_at(2, 2);
        int32_t drawn = 0, foreign = 0;
        // Columns and rows 3 to 32 make a square of 30 by 30, 900 pixels, which leaves out the
        // icon's border. The icon must be at least 33 pixels each way for these reads to stay
        // inside it.
        for (int32_t y = 3; y < 33; ++y) {
            for (int32_t x = 3; x < 33; ++x) {
                const int32_t ink = ink_at(x, y);
                if (ink == background) continue;
                ++drawn;
                // Counts pixels, not distinct colours, so a single stray pixel fails the icon.
                foreign += inks.count(ink) ? 0 : 1;
            }
        }
        const std::string name = units[key].value("name", key);
        // Without this floor an icon that is all background would have no foreign pixels and pass.
        EXPECT_GT(drawn, 40) << name << ": icon " << icon << " shows next to nothing";
        EXPECT_EQ(foreign, 0) << name << ": icon " << icon << " shows colours its own picture has not";
        ++checked;
        buildings += building;
    }
    EXPECT_GE(checked, 100u);
    EXPECT_GE(buildings, 25u);
}

// Buildings a player tells apart: no two kinds (by their rules' label) stand in the same outline; a
// later age looks unlike the first where the tables give it a look of its own; the construction sheet
// rises frame by frame; the collapse ends lower than the building stood.
TEST(SampleArchives, BuildingsStandApartRiseAsTheyAreBuiltAndFallToRubble) {
    const HAL::DrsArchive graphics = Open("graphics.drs");
    const json cards = Table("interface.json")["units"];
    const json units = Table("units.json");
    const json rules = Table("rules.json")["units"];
    const json table = Table("graphics.json");
    // Buildings' other looks are found by name, by adding an ending such as _BUILD or _RUBBLE to
    // the unit's name, because units.json is used here for the standing graphic alone.
    std::map<std::string, int32_t> ids;  // graphic name -> id
    for (const auto& [key, g] : table.items()) ids[g["name"].get<std::string>()] = g["slp_id"].get<int32_t>();
    HAL::SlpFrame f;
    // The highest drawn row of a frame, and its outline.
    const auto top = [&](uint32_t id, uint32_t frame) {
        // The decoded frame stays in the shared f after the call; the outline check below depends
        // on that.
        EXPECT_TRUE(HAL::SlpDecodeFrame(graphics, id, frame, f)) << id;
        for (size_t q = 0; q < f.coverage.size(); ++q) {
            // Pixels are stored row by row from the top, so the first covered one lies in the
            // highest drawn row. The answer is its height above the hotspot: with hotspot_y 60 and
            // a first covered pixel in row 10 it is 50. Rows below the hotspot give negative
            // heights.
            if (f.coverage[q]) return f.hotspot_y - int32_t(q / size_t(f.width));
        }
        // A frame that draws nothing counts as far below the ground, so an empty first
        // construction frame is allowed and a later one after a drawn frame fails.
        return -1000;
    };
    std::map<std::vector<uint8_t>, std::string> outlines;
    std::set<std::string> labels;
    for (const auto& [key, card] : cards.items()) {
        const int32_t type = card.value("unit_type", -1), cls = card.value("unit_class", -1);
        if (type != 80 || cls == 51 || cls == 54 || !units.contains(key) || !rules.contains(key)) continue;
        const std::string name = units[key]["name"].get<std::string>(), label = rules[key].value("label", name);
        const auto body = uint32_t(units[key]["idle_graphic0"].get<int32_t>());
        // Must run before the outline is taken, since it leaves frame 0 of the standing sheet in
        // f. The height is kept in a variable because the construction and rubble checks overwrite
        // f.
        const int32_t standing = top(body, 0);
        // The first building met under a label supplies the outline. Others with the same label
        // are taken as the same building to a player and may share it.
        if (labels.insert(label).second) {
            const auto [at, fresh] = outlines.emplace(f.coverage, label);
            EXPECT_TRUE(fresh) << label << " (" << name << ") has the outline of " << at->second;
        }
        // One later age is compared: the second if it has a graphic of its own, otherwise the
        // third. The break ends the search after the first comparison, and a building without a
        // first-age graphic is skipped.
        for (const char* later : {"_A2_E", "_A3_E"}) {
            const auto it = ids.find(name + later), first = ids.find(name + "_A1_E");
            if (it == ids.end() || first == ids.end()) continue;
            const HAL::DrsEntry* a = HAL::DrsEntryOf(graphics, uint32_t(first->second));
            const HAL::DrsEntry* b = HAL::DrsEntryOf(graphics, uint32_t(it->second));
            ASSERT_TRUE(a && b) << name;
            // Stored bytes are compared here and not outlines, so a later age may keep the shape
            // and change its colours.
            const std::string one(reinterpret_cast<const char*>(graphics.Data()) + a->offset, a->size);
            const std::string two(reinterpret_cast<const char*>(graphics.Data()) + b->offset, b->size);
            EXPECT_TRUE(one != two) << name << later << " looks as the first age does";
            break;
        }
        // A building without a construction graphic is skipped, and so is class 49, here and in
        // the rubble check.
        if (const auto build = ids.find(name + "_BUILD"); build != ids.end() && cls != 49) {
            const auto frames = HAL::SlpReadHeaders(graphics, uint32_t(build->second));
            int32_t last = -1000;
            for (uint32_t i = 0; i < frames.size(); ++i) {
                const int32_t rise = top(uint32_t(build->second), i);
                // Neighbouring frames may be equally high, as with heights 5, 5, 9; a drop such as
                // 5, 9, 8 fails.
                EXPECT_GE(rise, last) << name << " construction frame " << i << " stands lower than the one before";
                // The last frame must stand strictly above the first, otherwise a sheet that stays
                // flat would satisfy the check above. A sheet of a single frame fails here, being
                // compared with itself.
                if (i + 1 == frames.size()) EXPECT_GT(rise, top(uint32_t(build->second), 0)) << name << " never rises";
                last = rise;
            }
        }
        if (const auto rubble = ids.find(name + "_RUBBLE"); rubble != ids.end() && cls != 49) {
            const auto frames = HAL::SlpReadHeaders(graphics, uint32_t(rubble->second));
            ASSERT_FALSE(frames.empty()) << name;
            // Only the last frame is measured, so dust or debris may rise above the building
            // earlier in the collapse.
            EXPECT_LT(top(uint32_t(rubble->second), uint32_t(frames.size() - 1)), standing) << name << " does not fall";
        }
    }
    EXPECT_GE(labels.size(), 20u);
}

TEST(SampleArchives, EverySoundTheGameCanAskForLoads) {
    const HAL::DrsArchive a = Open("sounds.drs");
    // A set, because several sound items may name the same resource; the size comparison further
    // down needs each number counted once.
    std::set<uint32_t> ids(std::begin(Samples::kNoticeSounds), std::end(Samples::kNoticeSounds));
    const json media = Table("media.json");
    for (const auto& [key, set] : media["sounds"].items()) {
        for (const auto& item : set["items"]) ids.insert(item["resource"].get<uint32_t>());
    }
    for (uint32_t id : ids) {
        const HAL::DrsEntry* e = HAL::DrsEntryOf(a, id);
        ASSERT_NE(e, nullptr) << "sound " << id;
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        // The stream reads straight from the archive's memory, so the archive must outlive it. The
        // 1 passed to SDL_LoadWAV_RW makes SDL close the stream, on failure too; the samples it
        // allocates are ours to free.
        SDL_RWops* rw = SDL_RWFromConstMem(a.Data() + e->offset, int(e->size));
        ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &spec, &data, &length), nullptr) << "sound " << id << ": " << SDL_GetError();
        // In bytes of sample data, to catch a file with a valid header and next to no sound.
        EXPECT_GT(length, 1000u) << "sound " << id;
        SDL_FreeWAV(data);
    }
    EXPECT_EQ(a.entries.size(), ids.size());
    // Each notice sounds like no other notice, and each sound set like no other set.
    std::map<std::string, uint32_t> heard;
    const auto bytes = [&](uint32_t id) {
        // The entry is used without a check because the loop above has already asserted that all
        // these numbers are in the archive.
        const HAL::DrsEntry* e = HAL::DrsEntryOf(a, id);
        return std::string(reinterpret_cast<const char*>(a.Data()) + e->offset, e->size);
    };
    for (uint32_t id : Samples::kNoticeSounds) {
        const auto [at, fresh] = heard.emplace(bytes(id), id);
        EXPECT_TRUE(fresh) << "notice " << id << " sounds as " << at->second;
    }
    for (const auto& [key, set] : media["sounds"].items()) {
        // The first item speaks for its set. It goes into the same map as the notices, so a set
        // may not sound like a notice either, and two sets that begin with the same resource fail.
        const auto [at, fresh] = heard.emplace(bytes(set["items"][0]["resource"].get<uint32_t>()), std::stoul(key));
        EXPECT_TRUE(fresh) << "sound set " << key << " sounds as " << at->second;
    }
}

// The music the build encoded (none without an encoder) plays through the game's decoder for as long
// as the sequencer wrote, and no two tracks are the same piece.
TEST(SampleArchives, EveryMusicTrackDecodesForItsWholeLength) {
    const fs::path stream = fs::path(FM_SAMPLES_DIR) / "original_game_1999/GAME/SOUND/STREAM";
    if (!fs::exists(stream)) GTEST_SKIP() << "built without an MP3 encoder";
    std::set<std::string> pieces;
    for (const Samples::MusicTrack& track : Samples::MusicTracks()) {
        const std::string bytes = FileText((stream / (track.name + ".MP3")).string());
        ASSERT_FALSE(bytes.empty()) << track.name;
        EXPECT_TRUE(pieces.insert(bytes).second) << track.name << " is another track again";
        HAL::Mp3::Decoder decoder;
        ASSERT_TRUE(HAL::Mp3::Reset(decoder));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        uint64_t at = 0, samples = 0;
        int32_t rate = 0, loud = 0;
        while (at < bytes.size()) {
            // The decoder is given what is left of the file and says how much it used, which moves
            // the position on. An answer of 0 bytes must end the loop, or it would ask for the
            // same place for ever.
            const HAL::Mp3::Frame f = HAL::Mp3::DecodeFrame(decoder, data + at, bytes.size() - at);
            if (f.frame_bytes == 0) break;
            at += f.frame_bytes;
            samples += uint64_t(f.samples);
            if (f.rate) rate = f.rate;
            // The sample is widened to int before its sign is dropped, so -32768 becomes 32768
            // instead of overflowing 16 bits.
            for (int16_t v : decoder.pcm) loud = std::max(loud, int32_t(std::abs(v)));
        }
        ASSERT_GT(rate, 0) << track.name;
        // Samples divided by the rate give seconds: 2646000 samples at 44100 a second are 60. One
        // second of slack covers the encoder's padding and whole frames. A decode that stops early
        // falls short and fails here.
        EXPECT_NEAR(double(samples) / rate, track.seconds, 1.0) << track.name;
        // About a quarter of the 16-bit full scale, reached at least once in the track.
        EXPECT_GT(loud, 8000) << track.name << " is all but silent";
    }
}

TEST(SampleArchives, ScriptTextsUnderTheAssetsArePackedUnderTheirIds) {
    const HAL::DrsArchive a = Open("gamedata.drs");
    std::vector<std::pair<std::string, uint32_t>> names;
    const json terrain = Table("terrain.json");
    for (const auto& [name, id] : terrain["scripts"].items()) names.emplace_back(name, id.get<uint32_t>());
    size_t packed = 0;
    for (const auto& e : fs::recursive_directory_iterator(std::string(FM_SOURCE_DIR) + "/assets")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".rms" && ext != ".def" && ext != ".inc" && ext != ".ai" && ext != ".per") continue;
        uint32_t id = 0;
        // Files with one of the script extensions but no number by the naming rule are not
        // expected in the archive.
        if (!Samples::ScriptIdOf(e.path().string(), names, id)) continue;
        std::string text;
        ASSERT_TRUE(HAL::DrsReadText(a, id, text)) << e.path();
        // The text is packed unchanged, line ends included, since both sides are compared byte for
        // byte.
        EXPECT_EQ(text, FileText(e.path().string())) << e.path();
        ++packed;
    }
    // Catches entries without a source file, and also two files that claim the same number, which
    // would be counted twice here.
    EXPECT_EQ(a.entries.size(), packed);
    // The naming rule itself.
    struct Case {
        const char* path;
        bool found;
        uint32_t id;
    };
    // A number comes from the file name where it starts with one such as 54001 or 54000, or from
    // the scripts list of terrain.json, as 54004 for black_forest must. The four digits of 5400
    // are not taken as a number, and notes is on no list. The paths need not exist.
    for (const Case& c : {Case{"x/54001.rms", true, 54001}, Case{"54000-random_map.def", true, 54000},
                          Case{"maps/black_forest.rms", true, 54004}, Case{"Team-Islands.rms", true, 54015},
                          Case{"notes.rms", false, 0}, Case{"5400.rms", false, 0}}) {
        uint32_t id = 0;
        EXPECT_EQ(Samples::ScriptIdOf(c.path, names, id), c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.path;
        }
    }
}

TEST(SampleArchives, EdgeTablesAndBlendMasksAreWhatTheRenderersRead) {
    // Both files share one layout and differ in the number of lists per group, 94 or 47.
    for (auto [name, lists] : {std::pair{"TileEdge.Dat", 94u}, std::pair{"BlkEdge.Dat", 47u}}) {
        const std::string text = FileText(kData + name);
        const std::vector<uint8_t> b(text.begin(), text.end());
        size_t shapes = 0;
        for (uint32_t g = 0; g < 17; ++g) {
            uint32_t table = 0;
            // The file opens with 17 offsets of four bytes, one per group, each leading to a table
            // of list offsets counted from the start of the file. For group 2 and list 3 the
            // group's offset is read at byte 8, and the list's at 12 bytes into that table.
            ASSERT_TRUE(HAL::ReadU32(b, 4 * g, table)) << name;
            for (uint32_t s = 0; s < lists; ++s) {
                uint32_t at = 0;
                ASSERT_TRUE(HAL::ReadU32(b, uint64_t(table) + 4 * s, at)) << name;
                // Offset 0 marks a shape that has no list. It is passed over and not counted.
                if (at == 0) continue;
                ASSERT_LT(at, b.size()) << name;
                while (at < b.size() && b[at] != 0xFF) at += 3;
                // A list is a run of three-byte records ended by 0xFF where the next record would
                // begin. The walk steps by 3 and looks at first bytes alone, so 0xFF inside a
                // record does not end it. Running off the file means the end mark is missing.
                ASSERT_LT(at, b.size()) << name << ": a list without its end";
                ++shapes;
            }
        }
        // Counted afresh for each file: at least 782 lists, out of 1598 places in the first and
        // 799 in the second.
        EXPECT_GE(shapes, 17u * 46) << name;  // every fog shape the renderer draws
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* masks = stbi_load((std::string(FM_SAMPLES_DIR) + "/assets/sprites/terrain/blendmasks.png").c_str(),
                                     &w, &h, &channels, 4);
    ASSERT_NE(masks, nullptr);
    // The masks lie in a grid of tile-sized cells, 31 across and 8 down, so the picture is 3007 by
    // 392.
    EXPECT_EQ(w, 31 * 97);
    EXPECT_EQ(h, 8 * 49);  // eight modes
    stbi_image_free(masks);
}

TEST(SampleArchives, TwoGenerationsAreByteIdentical) {
    const fs::path dir = fm_test::TestFolder() / "samples";
    const std::string command = std::string(FM_SAMPLEGEN) + " " + kTables + " " + dir.string() + " > /dev/null";
    // The generator runs as its own program, and an exit code other than 0 ends the test before
    // any comparison.
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string relative = fs::relative(e.path(), dir).string();
        if (relative.find("gamedata.drs") != std::string::npos) continue;  // the build packs the scripts too
        // Walks the new set and looks for each file in the built one, so files that exist in the
        // built set alone, such as the music, are not compared. The texts are compared inside
        // EXPECT_TRUE so that a difference prints the path and not whole archives.
        EXPECT_TRUE(FileText(e.path().string()) == FileText(std::string(FM_SAMPLES_DIR) + "/" + relative)) << relative;
        ++compared;
    }
    // The exact count shows that the walk met the whole set; a file that is no longer generated
    // would otherwise go unnoticed. It has to change when the generator gains or loses an output.
    EXPECT_EQ(compared, 14u);  // with the two contact sheets and the four history texts
    fs::remove_all(dir);
}

TEST(SampleArchives, ATableNamingWhatCannotBeDrawnStopsTheGenerationAndWritesNothing) {
    const fs::path root = fm_test::TestFolder() / "bad-tables";
    // The bad tables are made in a copy, leaving the source tree alone. The out folder is
    // deliberately not created here, so its mere existence later proves that the generator wrote
    // something.
    const fs::path tables = root / "tables", out = root / "out";
    fs::create_directories(tables);
    for (const auto& e : fs::directory_iterator(kTables)) {
        if (e.path().extension() == ".json") fs::copy_file(e.path(), tables / e.path().filename());
    }
    // One way to spoil a table. With a text, the whole file is replaced by it; with a null text,
    // one value of the real table is changed in the loop below, which keeps the rest valid.
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        const char* names;  // what the reason must say
    };
    const std::vector<Case> cases = {
        {"an action the generator has no art for", "graphics.json",
         R"({"10080": {"angle_count": 8, "frame_count": 10, "layer": 20, "name": "ARCHR_JUGGLE", "slp_id": 10080}})",
         "graphic 10080 of graphics.json"},
        {"a graphic of a unit no table knows", "graphics.json",
         R"({"29980": {"angle_count": 1, "frame_count": 1, "layer": 20, "name": "X_STAND", "slp_id": 29980}})",
         "graphic 29980 of graphics.json"},
        {"a frame count past what is drawn", "graphics.json",
         R"({"10080": {"angle_count": 8, "frame_count": 9000, "layer": 20, "name": "ARCHR_STAND", "slp_id": 10080}})",
         "graphic 10080 of graphics.json"},
        {"a terrain without tile variants", "terrain.json", nullptr, "terrain Grass1 of terrain.json"},
        {"a sound item without its sound", "media.json", R"({"sounds": {"100": {"items": [{"civ": -1}]}}})",
         "sound 100 of media.json"},
        {"an icon number past any sheet", "interface.json", nullptr, "unit 4 of interface.json: icon 2000000000"},
    };
    for (const Case& c : cases) {
        // The good text is kept and put back at the end of the round, so each case meets exactly
        // one bad table among good ones.
        const std::string kept = FileText((tables / c.file).string());
        std::string text = c.text ? c.text : "";
        if (!c.text) {
            json t = json::parse(kept);
            // Sheet 15000 is the one Grass1 uses, as the expected reason shows; with no frames
            // left the terrain has no variants.
            if (std::string(c.file) == "terrain.json") t["slps"]["15000"]["frames"] = 0;
            else t["units"]["4"]["icon"] = 2000000000;
            text = t.dump();
        }
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the generator reads it.
        std::ofstream(tables / c.file, std::ios::binary) << text;
        Samples::GenerateReport report;
        const std::string reason = Samples::GenerateSampleSet(tables.string(), out.string(), {}, report);
        // A generation that wrongly succeeds gives a reason without the expected words and fails
        // here as well.
        EXPECT_NE(reason.find(c.names), std::string::npos) << c.what << ": " << reason;
        EXPECT_FALSE(fs::exists(out)) << c.what << ": something was written";
        std::ofstream(tables / c.file, std::ios::binary) << kept;
    }
    fs::remove_all(root);
}

// The picture: row 0 one standing graphic of every owned kind of unit in owner 1's colours, row 1 the same in owner
// 2's, row 2 every terrain's first tile. Saved as a PNG where FM_SAMPLE_ART names a path, to look at.
TEST(SampleArchives, APictureShowsOwnersApartAndTerrainsApart) {
    HAL::GraphicCache cache;
    ASSERT_TRUE(HAL::DrsOpen(kData + "graphics.drs", cache.graphics));
    ASSERT_TRUE(HAL::LoadJascPalette(std::string(FM_SAMPLES_DIR) + "/assets/original/interfac_extracted/50500.bina",
                                     cache.main_palette));
    const json terrain = Table("terrain.json");
    // DrawLayer turns owner shades into a player's colours, so the ramps must be in the cache
    // before anything is pasted.
    for (const auto& r : terrain["player_ramps"]) cache.player_ramps.push_back(r.get<int32_t>());
    ASSERT_TRUE(HAL::DrsOpen(kData + "terrain.drs", cache.terrain));

    // One unit of each kind, by its standing graphic (unit u stands in graphic 10000 + 20 u).
    const json cards = Table("interface.json")["units"];
    const json units = Table("units.json");
    // emplace keeps the first unit met for a pair and ignores later ones. The JSON object is
    // walked in the order of its keys as text, so unit 10 comes before unit 4.
    std::map<std::pair<int32_t, int32_t>, int32_t> kinds;  // (type, class) -> first unit
    for (const auto& [key, card] : cards.items()) {
        const int32_t type = card.value("unit_type", -1), cls = card.value("unit_class", -1);
        // Animals, birds and artifacts belong to nobody and show no owner's colour.
        const bool owned = cls != 9 && cls != 10 && cls != 38 && cls != 41;
        if ((type == 70 || type == 80) && owned && units.contains(key) && units[key].contains("idle_graphic0")) {
            kinds.emplace(std::pair{type, cls}, std::stoi(key));
        }
    }
    ASSERT_GE(kinds.size(), 10u);
    const int32_t cell = 200;
    std::vector<std::pair<std::string, int32_t>> tiles;
    for (const auto& [name, e] : terrain["engine"].items()) {
        if (terrain["slps"].contains(std::to_string(e.value("slp", 0)))) tiles.emplace_back(name, e["slp"].get<int32_t>());
    }
    // One column of 200 pixels for each kind or terrain, whichever are more, and three rows, 600
    // pixels high.
    const int32_t width = int32_t(std::max(kinds.size(), tiles.size())) * cell, height = 3 * cell;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    // Every fourth byte is alpha, so the picture starts as opaque black.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // Pastes frame 0 of an atlas layer with its hotspot at (x, y); counts the pixels of owner colour.
    const auto paste = [&](const HAL::DrsArchive& archive, uint32_t slp, const HAL::GraphicAtlas& atlas, int32_t player,
                           int32_t x, int32_t y, std::map<uint32_t, int32_t>* colours) {
        // The sheet is drawn twice when colours are to be counted: whole, for the picture, and as
        // the owner layer alone, which tells which pixels belong to the owner. The ASSERT leaves
        // this lambda, not the test.
        SDL_Surface* s = cache.DrawLayer(archive, slp, atlas, HAL::Layer::Whole, player, cache.main_palette, 0, nullptr, nullptr);
        ASSERT_NE(s, nullptr) << slp;
        SDL_Surface* owner = colours ? cache.DrawLayer(archive, slp, atlas, HAL::Layer::Player, player, cache.main_palette,
                                                        0, nullptr, nullptr)
                                     : nullptr;
        const HAL::GraphicFrame& f = atlas.frames[0];
        for (int32_t r = 0; r < f.height; ++r) {
            for (int32_t c = 0; c < f.width; ++c) {
                // The surface holds the whole atlas, so the frame's own place in it is added. Rows
                // are stepped by pitch, which may be wider than the pixels need.
                const auto* px = static_cast<uint8_t*>(s->pixels) + (f.y + r) * s->pitch + (f.x + c) * 4;
                // The hotspot lands on (x, y): with hotspot (30, 50) placed at (100, 180), the
                // frame's top left pixel goes to (70, 130). Whatever falls outside the picture is
                // dropped below.
                const int32_t tx = x - f.hotspot_x + c, ty = y - f.hotspot_y + r;
                if (px[3] == 0 || tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                std::copy(px, px + 4, rgba.begin() + (size_t(ty) * size_t(width) + size_t(tx)) * 4);
                if (owner) {
                    const auto* op = static_cast<uint8_t*>(owner->pixels) + (f.y + r) * owner->pitch + (f.x + c) * 4;
                    // Three colour bytes packed into one key, so 1, 2, 3 becomes 0x010203; the
                    // value counts its pixels.
                    if (op[3]) ++(*colours)[uint32_t(op[0]) << 16 | uint32_t(op[1]) << 8 | op[2]];
                }
            }
        }
        // Surfaces from DrawLayer belong to the caller and are freed after each paste.
        SDL_FreeSurface(s);
        if (owner) SDL_FreeSurface(owner);
    };
    int32_t column = 0;
    for (const auto& [kind, unit] : kinds) {
        const auto graphic = uint32_t(units[std::to_string(unit)]["idle_graphic0"].get<int32_t>());
        const HAL::GraphicAtlas* atlas = cache.GetAtlas(graphic);
        ASSERT_NE(atlas, nullptr) << "unit " << unit;
        EXPECT_TRUE(atlas->has_player_pixels) << "unit " << unit << " shows no owner";
        std::map<uint32_t, int32_t> first, second;
        // Hotspots stand in the middle of the column and 20 pixels above the bottom of the row:
        // column 0 puts them at (100, 180) and (100, 380).
        paste(cache.graphics, graphic, *atlas, 1, column * cell + cell / 2, cell - 20, &first);
        paste(cache.graphics, graphic, *atlas, 2, column * cell + cell / 2, 2 * cell - 20, &second);
        // The two owners' pixels share no colour at all.
        for (const auto& [colour, count] : first) EXPECT_EQ(second.count(colour), 0u) << "unit " << unit;
        // Without owner pixels the comparison above would have nothing to compare and would pass.
        EXPECT_FALSE(first.empty()) << "unit " << unit;
        ++column;
    }
    // Terrains: each tile's mean colour stands apart from every other's.
    std::vector<std::array<int64_t, 3>> means;
    for (size_t t = 0; t < tiles.size(); ++t) {
        const HAL::GraphicAtlas* atlas = cache.AtlasFrom(cache.terrain, cache.terrain_atlases, uint32_t(tiles[t].second),
                                                         uint32_t(tiles[t].second), cache.main_palette, false);
        ASSERT_NE(atlas, nullptr) << tiles[t].first;
        // The tile is centred in its cell, at x 52 and y 476 for the first. The averaging below
        // starts at this same point, which fits a tile whose hotspot is its top left corner.
        const int32_t x = int32_t(t) * cell + cell / 2 - 48, y = 2 * cell + cell / 2 - 24;
        paste(cache.terrain, uint32_t(tiles[t].second), *atlas, 0, x, y, nullptr);
        std::array<int64_t, 3> sum{};
        int64_t n = 0;
        for (int32_t r = 0; r < 49; ++r) {
            for (int32_t c = 0; c < 97; ++c) {
                const uint8_t* px = rgba.data() + (size_t(y + r) * size_t(width) + size_t(x + c)) * 4;
                // Keeps the diamond and leaves out the black corners, which would pull the means
                // together. Row 0 keeps 1 pixel, row 10 keeps 41 and row 24 all 97, so n ends at
                // 2353 and the division below cannot meet zero.
                if (std::abs(c - 48) > 2 * std::min(r, 48 - r)) continue;
                for (int k = 0; k < 3; ++k) sum[size_t(k)] += px[k];
                ++n;
            }
        }
        for (auto& v : sum) v /= n;
        means.push_back(sum);
    }
    for (size_t a = 0; a < means.size(); ++a) {
        for (size_t b = a + 1; b < means.size(); ++b) {
            int64_t d = 0;
            // The differences of the three channels are added: (80, 100, 40) and (82, 101, 41) are
            // 4 apart and pass, while (81, 101, 41) is 3 away from the first and fails.
            for (size_t k = 0; k < 3; ++k) d += std::abs(means[a][k] - means[b][k]);
            EXPECT_GE(d, 4) << tiles[a].first << " and " << tiles[b].first << " look alike";
        }
    }
    std::string reason;
    // The picture is encoded on each run, so the PNG writer is exercised even when no path is set
    // and nothing is saved.
    const Samples::Bytes png = Samples::PngBytes(width, height, rgba, reason);
    ASSERT_EQ(reason, "");
    EXPECT_FALSE(png.empty());
    if (const char* path = std::getenv("FM_SAMPLE_ART")) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::printf("[Samples] picture: %s\n", path);
    }
}

} // namespace
