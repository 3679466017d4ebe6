// The whole document: the rich rules file printed by the program and compared with its reviewed golden
// document byte for byte, the document read back and checked against the loaded records, and the edge
// cases of the unit and rule sections on files changed here.
#include "tests/tools/tablesmith/Capture.h"
#include "tests/tools/tablesmith/Run.h"
#include "tests/tamber/RichFile.h"
#include "tools/tablesmith/Sections.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <set>

using nlohmann::json;
using tablesmith_test::Capture;

namespace {

// Checks the JSON document written from a rules file, as a whole and section by section. Records
// are filled in memory, WriteDocument prints them through Capture, and the text is compared with a
// golden file or parsed and held against the same records. Only the golden tests go through a
// saved file and the real program; the others call the writers directly. Where the document
// selects or merges records, the tests work out the expected choice themselves, and the later ones
// first change the records to reach an edge case.
std::string Fixture(const std::string& name) { return std::string(FM_SOURCE_DIR) + "/tests/tools/tablesmith/fixtures/" + name; }

std::string Document(const tamber::DatFile& file) {
    return Capture([&](tablesmith::Out& out) { tablesmith::WriteDocument(out, file); });
}

json Parsed(const tamber::DatFile& file) {
    const std::string text = Document(file);
    // A failure here doesn't stop the helper. The parse below is told not to throw, so bad text
    // gives a discarded value and the test goes on to its own checks.
    EXPECT_TRUE(json::accept(text));
    return json::parse(text, nullptr, false);
}

// The rich file's units point at graphics it doesn't hold; here some of them point at real ones (a
// building of civilisation 1, gaia units with art, one without a name), and a name, a frame duration
// and a resource take the values the document has to escape, leave out or write null.
void AddArt(tamber::DatFile& f) {
    tamber::Unit& knight = f.Civs.at(1).Units.at(0);
    // Holds a tab, quotes and a byte above 0x7F, so the golden document shows control characters,
    // quotes and the conversion to UTF-8 in one name.
    knight.Name = "Knight\t\"Jean\" \xE9";
    knight.StandingGraphic = {0, 1};
    knight.DyingGraphic = 3;
    tamber::Unit& hall = f.Civs.at(1).Units.at(6);
    // Type 80 is what the castle in the buildings test below has too. If the filled file changed
    // its unit 6, the graphic set next would go to some other kind of unit.
    EXPECT_EQ(hall.Type, 80);
    hall.StandingGraphic = {5, -1};
    f.Civs.at(0).Units.at(1).StandingGraphic = {3, -1};
    f.Civs.at(0).Units.at(2).StandingGraphic = {1, -1};
    // This unit keeps its graphic but loses its name: it still counts as gaia art, while the
    // sections that ask for a name leave it out.
    f.Civs.at(0).Units.at(2).Name = "";
    // Rounds to 0 ms; the graphic keeps its duration only with a matching animation duration.
    f.Graphics.at(3).FrameDuration = 0.0004f;
    f.Graphics.at(3).AnimationDuration = f.Graphics.at(3).FrameCount * 0.0004f;
    // JSON has no NaN, so this resource has to come out as null.
    f.Civs.at(2).Resources.at(5) = std::numeric_limits<float>::quiet_NaN();
}

// Each test gets a fixture of its own, so a test may change the records freely without affecting
// the next one.
struct Rich : ::testing::Test {
    tamber::DatFile file;
    void SetUp() override {
        tamber_test::fillRichFile(file);
        AddArt(file);
    }
};

// Writes the rules file, runs the program on it and compares standard output with the golden.
void ExpectGolden(tamber::DatFile& file, const std::string& golden) {
    const std::string path = tablesmith_test::TempPath("rich.dat");
    file.saveAs(path);
    const tablesmith_test::RunResult run = tablesmith_test::RunTablesmith({path});
    // Removed before the checks, since a failing ASSERT would return and leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The document of the loaded file is the one of the records it was saved from.
    EXPECT_EQ(run.out, Document(file));
    // With the variable set, the golden is replaced by this run's output before it is read back,
    // so the last comparison then holds whatever was written; the changed golden has to be read by
    // a person. The stream is a temporary, closed at the end of the statement, so the read below
    // sees the complete file.
    if (std::getenv("FM_WRITE_GOLDEN") != nullptr) std::ofstream(Fixture(golden), std::ios::binary) << run.out;
    const std::string expected = tablesmith_test::ReadWhole(Fixture(golden));
    ASSERT_FALSE(expected.empty()) << "missing " << golden;
    EXPECT_EQ(run.out, expected);
}

TEST(Golden, RichFile) {
    tamber::DatFile file;
    tamber_test::fillRichFile(file);
    ExpectGolden(file, "rich_document.json");
}

TEST_F(Rich, GoldenWithArt) { ExpectGolden(file, "rich_art_document.json"); }

TEST_F(Rich, TopLevelMembersInDocumentOrderWithTheCounts) {
    const json doc = Parsed(file);
    std::vector<std::string> keys;
    const std::string text = Document(file);
    // The order is taken from the text because the parsed object sorts its keys. A line break, two
    // spaces and a quote mark a top-level member, as deeper ones are indented further. The name
    // starts four characters after the match and runs to the next quote.
    for (size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1))
        keys.push_back(text.substr(at + 4, text.find('"', at + 4) - at - 4));
    const std::vector<std::string> expected = {
        "version", "terrains", "terrain_restrictions", "reachable_graphics", "missing_detail", "graphic_slps",
        "units", "graphic_ms", "graphic_sequence", "civ_buildings", "civs", "civ_resources", "player_colours",
        "gaia_art", "rules_units", "civ_rules", "techs", "effects", "graphic_media", "sounds", "tech_tree",
        "graphic_table", "unit_table", "terrain_count", "graphic_count", "sound_count", "tech_count",
        "effect_count", "civ_count"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(doc["version"], file.FileVersion);
    EXPECT_EQ(doc["terrain_count"], file.TerrainBlock.Terrains.size());
    EXPECT_EQ(doc["graphic_count"], file.Graphics.size());
    EXPECT_EQ(doc["sound_count"], file.Sounds.size());
    EXPECT_EQ(doc["tech_count"], file.Techs.size());
    EXPECT_EQ(doc["effect_count"], file.Effects.size());
    EXPECT_EQ(doc["civ_count"], file.Civs.size());
    EXPECT_TRUE(text.ends_with("\n}\n"));
}

TEST_F(Rich, UnitSectionsMatchTheRecords) {
    const json doc = Parsed(file);
    const tamber::Civ& first = file.Civs.at(1);
    std::set<std::string> ids;
    for (const tamber::Unit& u : first.Units) {
        // Units without an id or a name are left out of the document; the comparison of key sets
        // after the loop checks that they really are missing.
        if (u.ID < 0 || u.Name.empty()) continue;
        // This section is keyed by the unit's own id, while rules_units further down is keyed by
        // its position in the list. The two can differ.
        const std::string key = std::to_string(u.ID);
        ids.insert(key);
        const json& w = doc["units"][key];
        EXPECT_EQ(w["name"], tablesmith_test::Latin1ToUtf8(u.Name));
        EXPECT_EQ(w["hp"], u.HitPoints);
        EXPECT_EQ(w["unit_type"], u.Type);
        // The range is written as a whole number with the fraction dropped, so 4.9 would give 4.
        EXPECT_EQ(w["range"], static_cast<int32_t>(u.combat().DisplayedRange));
        const std::vector<tamber::Task> none;
        // A unit whose id lies past the end of the headers has no tasks, and the document gives it
        // an empty list.
        const auto& tasks = static_cast<size_t>(u.ID) < file.UnitHeaders.size() ? file.UnitHeaders[u.ID].TaskList : none;
        ASSERT_EQ(w["tasks"].size(), tasks.size());
        for (size_t k = 0; k < tasks.size(); ++k) EXPECT_EQ(w["tasks"][k]["action"], tasks[k].ActionType);
    }
    std::set<std::string> written;
    for (const auto& [key, value] : doc["units"].items()) written.insert(key);
    EXPECT_EQ(written, ids);

    // rules_units: position i from civilisation 1 when usable there, else from gaia.
    const tamber::Civ& gaia = file.Civs.at(0);
    json expected = json::object();
    // Runs to the end of the longer list, so positions that only one of the two civilisations has
    // are covered as well.
    for (size_t i = 0; i < std::max(gaia.Units.size(), first.Units.size()); ++i) {
        for (const tamber::Civ* civ : {&first, &gaia}) {
            if (i < civ->Units.size() && civ->Units[i].ID >= 0 && !civ->Units[i].Name.empty()) {
                expected[std::to_string(i)] = tablesmith_test::Latin1ToUtf8(civ->Units[i].Name);
                break;
            }
        }
    }
    json names = json::object();
    for (const auto& [key, value] : doc["rules_units"].items()) names[key] = value["name"];
    EXPECT_EQ(names, expected);

    // civ_rules lists every civilisation with its index; civs and civ_resources start at 1.
    ASSERT_EQ(doc["civ_rules"].size(), file.Civs.size());
    for (size_t c = 0; c < file.Civs.size(); ++c) {
        EXPECT_EQ(doc["civ_rules"][c]["id"], c);
        EXPECT_EQ(doc["civ_rules"][c]["name"], file.Civs[c].Name);
    }
    ASSERT_EQ(doc["civs"].size(), file.Civs.size() - 1);
    EXPECT_EQ(doc["civs"][0], tablesmith_test::Latin1ToUtf8(first.Name));
    EXPECT_EQ(doc["civ_resources"][0].size(), first.Resources.size());
}

TEST_F(Rich, GraphicAndRuleSectionsMatchTheRecords) {
    const json doc = Parsed(file);
    // Reachable graphics recomputed: every graphic id a usable, current unit names, in id order.
    std::set<int32_t> ids;
    for (const tamber::Civ& civ : file.Civs)
        for (const tamber::Unit& u : civ.Units) {
            // The prefix is compared with its case, so a name starting with "old-" still counts as
            // current.
            if (u.ID < 0 || u.Name.empty() || std::string_view(u.Name).starts_with("OLD-")) continue;
            for (const int32_t g : {int32_t{u.StandingGraphic.first}, int32_t{u.StandingGraphic.second},
                                    int32_t{u.DyingGraphic}, int32_t{u.combat().AttackGraphic},
                                    int32_t{u.moving().WalkingGraphic}, int32_t{u.moving().RunningGraphic},
                                    int32_t{u.building().ConstructionGraphicID}})
                ids.insert(g);
            for (const auto& d : u.DamageGraphics) ids.insert(d.GraphicID);
        }
    // Ids that are negative, past the end or without an SLP drop out here. The list follows the
    // order of graphic ids, not of SLP numbers, and two graphics that share an SLP put it in
    // twice.
    json slps = json::array();
    for (const int32_t g : ids)
        if (g >= 0 && static_cast<size_t>(g) < file.Graphics.size() && file.Graphics[g].SLP >= 0)
            slps.push_back(file.Graphics[g].SLP);
    EXPECT_EQ(doc["reachable_graphics"], slps);
    EXPECT_EQ(doc["missing_detail"].size(), slps.size());

    size_t tables = 0;
    for (size_t i = 0; i < file.Graphics.size(); ++i) {
        // A slot is empty when its pointer is 0. A graphic past the end of the pointer list counts
        // as used.
        const bool used = i >= file.GraphicPointers.size() || file.GraphicPointers[i] != 0;
        ASSERT_EQ(doc["graphic_table"].contains(std::to_string(i)), used) << i;
        if (used) {
            EXPECT_EQ(doc["graphic_table"][std::to_string(i)]["name"], file.Graphics[i].Name);
        }
        tables += used;
    }
    EXPECT_LT(tables, file.Graphics.size());  // the rich file has empty slots

    for (size_t t = 0; t < file.Techs.size(); ++t) {
        const tamber::Tech& tech = file.Techs[t];
        // Either a name or an effect is enough for a technology to be written; it is absent when
        // it has neither.
        EXPECT_EQ(doc["techs"].contains(std::to_string(t)), !tech.Name.empty() || tech.EffectID >= 0) << t;
    }
    for (size_t e = 0; e < file.Effects.size(); ++e) {
        const tamber::Effect& effect = file.Effects[e];
        // An effect with a name and no commands is still expected, with an empty command list.
        if (effect.Name.empty() && effect.EffectCommands.empty()) continue;
        const json& commands = doc["effects"][std::to_string(e)]["commands"];
        ASSERT_EQ(commands.size(), effect.EffectCommands.size());
        for (size_t k = 0; k < commands.size(); ++k) {
            EXPECT_EQ(commands[k][0], effect.EffectCommands[k].Type);
            // Half a thousandth of tolerance allows for amounts rounded to three decimals: 1.2344
            // written as 1.234 is off by 0.0004.
            EXPECT_NEAR(commands[k][4].get<double>(), effect.EffectCommands[k].Amount, 0.0005);
        }
    }
    EXPECT_EQ(doc["tech_tree"]["ages"].size(), file.TechTree.TechTreeAges.size());
    EXPECT_EQ(doc["player_colours"].size(), file.PlayerColours.size());
}

TEST_F(Rich, HostileValuesStillGiveValidJson) {
    tamber::Unit& u = file.Civs.at(1).Units.at(1);
    u.ID = 1;
    // Mixes characters JSON must escape with bytes that need converting. 0xE9 becomes C3 A9, and
    // 0x80, the euro sign of the classic code page, becomes E2 82 AC. Latin1ToUtf8 would give a
    // question mark for 0x80, so the expected text below is spelled out by hand.
    u.Name = std::string("Tab\there \"q\" \xE9\x80\x01");
    u.LineOfSight = std::numeric_limits<float>::quiet_NaN();
    u.combat().DisplayedRange = -std::numeric_limits<float>::infinity();
    // This infinity and the one in the frame duration have no value check of their own; they must
    // just not break the JSON.
    u.Speed = std::numeric_limits<float>::infinity();
    file.Civs.at(1).Resources.at(0) = std::numeric_limits<float>::quiet_NaN();
    file.Graphics.at(1).FrameDuration = std::numeric_limits<float>::infinity();
    const std::string text = Document(file);
    EXPECT_NE(text.find("\"Tab\\u0009here \\\"q\\\" \xC3\xA9\xE2\x82\xAC\\u0001\""), std::string::npos);
    ASSERT_TRUE(json::accept(text));
    const json doc = json::parse(text);
    const json& w = doc["units"]["1"];
    EXPECT_EQ(w["name"], "Tab\there \"q\" \xC3\xA9\xE2\x82\xAC\x01");
    EXPECT_TRUE(w["line_of_sight"].is_null());
    // The range is an integer member, so minus infinity ends at the lowest 32-bit value and
    // doesn't turn into null as the float members do.
    EXPECT_EQ(w["range"], INT32_MIN);
    EXPECT_TRUE(doc["civ_resources"][0][0].is_null());
}

TEST_F(Rich, RetiredUnitsAndUnitsWithoutHeaders) {
    tamber::Civ& first = file.Civs.at(1);
    // Two units with graphics nobody else uses: one retired, one whose prefix is only lower case.
    file.Graphics.resize(file.Graphics.size() + 2);
    const int16_t retired = static_cast<int16_t>(file.Graphics.size() - 2);
    file.Graphics[retired].SLP = 91001;
    file.Graphics[retired + 1].SLP = 91002;
    first.Units.resize(first.Units.size() + 2);
    // Keeps the pointer list as long as the unit list; entries added here are non-zero, which
    // marks the new units as present.
    first.UnitPointers.resize(first.Units.size(), 1);
    // The references are taken after the resize, which may move the units and would leave earlier
    // ones dangling.
    tamber::Unit& a = first.Units[first.Units.size() - 2];
    a.ID = 400;
    a.Name = "OLD-Knight";
    a.StandingGraphic = {retired, -1};
    tamber::Unit& b = first.Units.back();
    b.ID = 401;  // far beyond the unit headers
    b.Name = "old-knight";
    b.StandingGraphic = {static_cast<int16_t>(retired + 1), -1};
    // Makes sure that ids 400 and 401 really lie past the headers. If the filled file grew that
    // far, the check for empty tasks would no longer test the missing header.
    ASSERT_LT(file.UnitHeaders.size(), 400u);

    const json doc = Parsed(file);
    const json& reachable = doc["reachable_graphics"];
    EXPECT_EQ(std::count(reachable.begin(), reachable.end(), 91001), 0);
    EXPECT_EQ(std::count(reachable.begin(), reachable.end(), 91002), 1);
    EXPECT_EQ(doc["units"]["401"]["tasks"], json::array());
    EXPECT_EQ(doc["units"]["400"]["name"], "OLD-Knight");  // retired units are still units
}

TEST_F(Rich, NatureOnlyFile) {
    // Leaves civilisation 0 alone, so the sections that start from civilisation 1 have nothing to
    // list and must come out as empty objects or arrays, not as null or left out.
    file.Civs.resize(1);
    const json doc = Parsed(file);
    EXPECT_EQ(doc["units"], json::object());
    EXPECT_EQ(doc["civ_buildings"], json::object());
    EXPECT_EQ(doc["civs"], json::array());
    EXPECT_EQ(doc["civ_resources"], json::array());
    EXPECT_EQ(doc["civ_rules"].size(), 1u);
    size_t art = 0;
    for (const tamber::Unit& u : file.Civs[0].Units) {
        const int16_t g = u.StandingGraphic.first;
        // Names aren't asked for here, so the nameless unit from AddArt is counted.
        art += u.ID >= 0 && g >= 0 && static_cast<size_t>(g) < file.Graphics.size() && file.Graphics[g].SLP >= 0;
    }
    // Without this the comparison below could pass with nothing on either side.
    EXPECT_GT(art, 0u);
    EXPECT_EQ(doc["gaia_art"].size(), art);
    // Fixes the layout of an empty object in the text, blank line included, which a parsed
    // document can't show.
    EXPECT_NE(Document(file).find("\"units\": {\n\n  },"), std::string::npos);

    // With no civilisations at all, even gaia is missing, and the sections built from it must
    // still be empty objects.
    file.Civs.clear();
    const json none = Parsed(file);
    EXPECT_EQ(none["gaia_art"], json::object());
    EXPECT_EQ(none["rules_units"], json::object());
    EXPECT_EQ(none["unit_table"], json::object());
}

TEST_F(Rich, RulesUnitsMergeCivilisationOneOverGaia) {
    tamber::Civ& gaia = file.Civs.at(0);
    tamber::Civ& first = file.Civs.at(1);
    // Gaia gets the longer list, so positions 900 to 949 exist only there.
    gaia.Units.assign(950, tamber::Unit());
    first.Units.assign(900, tamber::Unit());
    for (size_t i = 0; i < gaia.Units.size(); ++i) {
        gaia.Units[i].ID = static_cast<int16_t>(i);
        gaia.Units[i].Name = "gaia" + std::to_string(i);
    }
    // Steps by two, so the odd positions of civilisation 1 have no name and have to fall back to
    // gaia.
    for (size_t i = 0; i < first.Units.size(); i += 2) {
        first.Units[i].ID = static_cast<int16_t>(i);
        first.Units[i].Name = "civ" + std::to_string(i);
    }
    first.Units[11].ID = -1;  // unusable despite its name
    first.Units[11].Name = "ghost";
    // DumpRules writes members meant to continue an object that is already open. Dropping its
    // first character and adding braces makes the text parse on its own.
    const std::string text = Capture([&](tablesmith::Out& out) { tablesmith::DumpRules(out, file, tablesmith::GatherCivUnits(file)); });
    const json doc = json::parse("{" + text.substr(1) + "}");
    const json& rules = doc["rules_units"];
    EXPECT_EQ(rules.size(), 950u);
    // The three lookups take the three paths: 10 is usable in civilisation 1, 11 has a name there
    // but a negative id, and 930 is past the end of its list. Both of the latter fall back to
    // gaia.
    EXPECT_EQ(rules["10"]["name"], "civ10");
    EXPECT_EQ(rules["11"]["name"], "gaia11");
    EXPECT_EQ(rules["930"]["name"], "gaia930");
}

TEST_F(Rich, BuildingsStandingOnGraphicsPastTheSixteenBitRange) {
    // 40000 graphics: narrowed to 16 bits the count would be negative and no unit would qualify.
    file.Graphics.resize(40000);
    // The id 30000 itself fits in 16 signed bits, whose limit is 32767; it is the count that
    // doesn't, as 40000 would turn into -25536 and each id would seem out of range.
    file.Graphics[30000].SLP = 7;
    tamber::Unit& u = file.Civs.at(1).Units.at(1);
    u.ID = 1;
    u.Name = "Castle";
    u.Type = 80;
    u.StandingGraphic = {30000, -1};
    tamber::Unit& rock = file.Civs.at(0).Units.at(1);
    rock.ID = 1;
    rock.StandingGraphic = {30000, -1};
    // Unlike DumpRules, these two writers give a complete JSON value, so their text is parsed as
    // it stands.
    const json buildings = json::parse(Capture([&](tablesmith::Out& out) { tablesmith::WriteCivBuildings(out, tablesmith::GatherCivUnits(file)); }));
    // The keys are the civilisation and then the unit id. The value is the graphic's id, while the
    // gaia art below gives the graphic's SLP, 7.
    EXPECT_EQ(buildings["1"]["1"], 30000);
    const json art = json::parse(Capture([&](tablesmith::Out& out) { tablesmith::WriteGaiaArt(out, file); }));
    EXPECT_EQ(art["1"]["slp"], 7);
}

} // namespace
