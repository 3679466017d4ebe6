// The shipped sample data set as one whole: loaded through the real loaders, the tables written by the
// separate generators must name the same units, art, sounds, buildings and texts.
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "core/Strings.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::SampleData;
namespace R = Core::Rules;

namespace {

// The map generator's own names: units.json entries without rules.
const std::set<std::string> kArtOnly = {"SHEEP", "BOAR", "DEER"};

// Art, texts and hotkeys are loaded once and shared by all the tests of the suite, which only
// compare them with one another. The rules are the exception: they live in process-wide state, so
// SetUp loads them again before each test.
struct SampleDataCoherence : testing::Test {
    // The function-local static is built at the first call, which comes from SetUpTestSuite; after
    // that each test sees the same filled tables.
    static ConfigManager& Art() {
        static ConfigManager cm;
        return cm;
    }
    static inline Core::Strings::Table texts;
    static inline std::vector<Core::Hotkeys::Entry> hotkeys;
    // Stays false until SetUpTestSuite has run all its loaders. SetUp asserts it, so a data set
    // that failed to load is reported as such and not as a long list of mismatches.
    static inline bool loaded = false;

    // The load runs inside Capture to keep its log lines out of the test output. The result leaves
    // the lambda through ok, captured by reference.
    static bool LoadRules() {
        bool ok = false;
        Capture([&] { ok = R::Load(SampleData("rules.json")); });
        return ok;
    }
    static void SetUpTestSuite() {
        ConfigManager& cm = Art();
        bool ok = true;
        // The &= does not short-circuit, so a failed loader does not stop those after it, while
        // one false is enough to keep ok false. Shadows and annexes are loaded too, but their
        // results do not enter ok, and no test of this suite reads them.
        Capture([&] {
            ok &= cm.LoadExtractedData(SampleData("units.json"), SampleData("graphics.json"));
            cm.LoadShadows(SampleData("shadows.json"));
            cm.LoadAnnexes(SampleData("annexes.dat.json"));
            cm.LoadAnnexes(SampleData("annexes.overrides.json"));
            ok &= cm.LoadAnimations(SampleData("animations.json"));
            ok &= cm.LoadInterfaceData(SampleData("interface.json"));
            ok &= cm.LoadTerrainData(SampleData("terrain.json"));
            ok &= cm.LoadBuildingArt(SampleData("buildings.json"));
            ok &= Core::Media::Load(SampleData("media.json"));
            ok &= Core::Strings::LoadFile(texts, SampleData("strings.json"));
            ok &= Core::Hotkeys::LoadFile(hotkeys, SampleData("hotkeys.json"));
        });
        loaded = ok;
    }
    // The Media tables are globals that outlive the suite. Emptying them keeps this data set's
    // sounds and deltas from leaking into a suite that runs later in the same process.
    static void TearDownTestSuite() {
        Core::Media::g_deltas.clear();
        Core::Media::g_graphic_sound.clear();
        Core::Media::g_frame_sounds.clear();
        Core::Media::g_sounds.clear();
    }
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so the bodies may rely on
        // filled tables.
        ASSERT_TRUE(loaded);
        // Other suites load their fixtures into the same process-wide rules.
        ASSERT_TRUE(LoadRules());
    }

    // A graphic id is also its index in graphic_table, and the table may have holes: a slot counts
    // only if it carries its own index as id. The test for g >= 0 must come first, since casting
    // -1 to size_t would give a huge number.
    static bool GraphicExists(int32_t g) {
        const auto& t = Art().graphic_table;
        return g >= 0 && static_cast<size_t>(g) < t.size() && t[static_cast<size_t>(g)].id == g;
    }
    // Indexes unit_texts without a bounds check, so pass only ids known to have rules: one from
    // RulesUnits, or one for which R::Unit gave a non-null pointer.
    static std::string RulesName(int32_t id) { return R::Get().unit_texts[static_cast<size_t>(id)].name; }
    // The units vector is indexed by id and has gaps. Only slots marked present are returned, in
    // ascending order.
    static std::vector<int32_t> RulesUnits() {
        std::vector<int32_t> ids;
        for (size_t id = 0; id < R::Get().units.size(); ++id)
            if (R::Get().units[id].present) ids.push_back(static_cast<int32_t>(id));
        return ids;
    }
};

TEST_F(SampleDataCoherence, RulesAndArtNameTheSameUnits) {
    const ConfigManager& cm = Art();
    std::set<std::string> rulesNames;
    for (int32_t id : RulesUnits()) {
        const std::string name = RulesName(id);
        // insert().second is false when the name is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(rulesNames.insert(name).second) << "two rules units named " << name;
        // Checked both ways: the id must lead to the name and the name back to the same id. A name
        // shared by two ids would pass the first check but not the second for one of them.
        EXPECT_EQ(cm.GetUnitDatName(id), name) << "rules unit " << id;
        EXPECT_EQ(cm.GetUnitIdByName(name), id) << name;
    }
    std::set<std::string> artNames;
    // Now the other direction, from units.json to the rules, which finds art entries that the loop
    // above never visits.
    for (const auto& entry : cm.unit_entries) {
        const int32_t id = std::stoi(entry.key);
        const std::string& name = entry.name;
        EXPECT_TRUE(artNames.insert(name).second) << "two units.json entries named " << name;
        const R::UnitRules* rules = R::Unit(id);
        // The exempt names must have no rules at all; the continue then skips the checks that
        // would demand them.
        if (kArtOnly.count(name)) {
            EXPECT_EQ(rules, nullptr) << name << " is meant for the map generator only";
            continue;
        }
        // Fatal, because RulesName below indexes by this id and needs it to exist in the rules.
        ASSERT_NE(rules, nullptr) << "units.json " << id << " " << name << " has no rules";
        EXPECT_EQ(RulesName(id), name) << id;
    }
    // Keeps the exempt list itself honest: a name dropped from units.json would otherwise stay in
    // kArtOnly unnoticed.
    for (const std::string& name : kArtOnly) EXPECT_GE(cm.GetUnitIdByName(name), 0) << name;
}

TEST_F(SampleDataCoherence, EveryGraphicTheUnitsNameExists) {
    const ConfigManager& cm = Art();
    for (int32_t id : RulesUnits()) {
        // The pointer is dereferenced unchecked because RulesUnits yields only ids that are
        // present.
        const R::UnitRules& u = *R::Unit(id);
        const std::string who = std::to_string(id) + " " + RulesName(id);
        // In the rules -1 stands for no graphic and is skipped; any other value must be a filled
        // slot of the art table.
        for (int32_t g : {u.standing, u.walking, u.dying_graphic, u.attack_graphic, u.construction_graphic,
                          u.garrison_graphic})
            if (g != -1) { EXPECT_TRUE(GraphicExists(g)) << who << " names graphic " << g; }
        // Only the first damage_graphic_count elements are in use, and unlike the fields above
        // they get no exemption for -1.
        for (int i = 0; i < u.damage_graphic_count; ++i)
            EXPECT_TRUE(GraphicExists(u.damage_graphics[i].graphic)) << who << " damage " << i;
        for (int i = 0; i < u.task_count; ++i)
            for (int32_t g : {u.tasks[i].CarryingGraphicID, u.tasks[i].MovingGraphicID, u.tasks[i].ProceedingGraphicID})
                if (g != -1) { EXPECT_TRUE(GraphicExists(g)) << who << " task " << i << " names " << g; }
        // The rules' standing picture is the art table's idle picture.
        EXPECT_EQ(u.standing, cm.GetUnitGraphicById(id, "idle_graphic0").id) << who;
    }
    // Fields are picked by the word "graphic" in their name, so a new graphic field in units.json
    // is covered without touching this test. A value of -1 fails here: a unit without such a
    // picture has to leave the field out.
    for (const auto& entry : cm.unit_entries)
        for (const auto& [field, v] : entry.ints)
            if (field.find("graphic") != std::string::npos) { EXPECT_TRUE(GraphicExists(v)) << entry.key << " " << field; }
    // Each table maps a unit id to a graphic id, so both ends are checked: the picture against the
    // art table, the unit against the rules.
    for (const auto* table : {&cm.attack_graphics, &cm.work_graphics, &cm.carry_graphics})
        for (const auto& [unit, g] : *table) {
            EXPECT_TRUE(GraphicExists(g)) << unit;
            EXPECT_NE(R::Unit(unit), nullptr) << "animations.json names unit " << unit;
        }
    for (const auto& [card_id, card] : cm.unit_interfaces)
        if (card.construction_graphic != -1) { EXPECT_TRUE(GraphicExists(card.construction_graphic)) << card_id; }
}

TEST_F(SampleDataCoherence, EverySoundTheRulesNameExists) {
    // Again -1 means no sound. A null from PlayableSound means that the id leads to nothing that
    // can be played.
    for (int32_t id : RulesUnits()) {
        const R::UnitSounds& s = R::Unit(id)->sounds;
        for (int32_t sound : {s.select, s.dying, s.train, s.damage, s.attack, s.move, s.construction})
            if (sound != -1) { EXPECT_NE(Core::Media::PlayableSound(sound), nullptr) << RulesName(id) << " sound " << sound; }
    }
}

TEST_F(SampleDataCoherence, CardsNameExistingUnitsTrainedAndServedByBuildings) {
    const ConfigManager& cm = Art();
    // raisedBy compares against this id, so a failed lookup ends the test here instead of failing
    // for building after building.
    const int32_t builder = cm.GetUnitIdByName("VMBLD");
    ASSERT_GE(builder, 0);
    // The null check comes first, so an id without rules is simply no building and is never
    // dereferenced.
    auto isBuilding = [](int32_t id) { return R::Unit(id) && R::IsBuilding(*R::Unit(id)); };
    // A building is raised by the builder, or by a unit (no building) with a build task naming it: the
    // fishing ship's fish trap.
    auto raisedBy = [&](int32_t building, int32_t by) {
        // The builder is accepted for any id without looking at its tasks. Others need a matching
        // task: for fish trap 199 raised by ship 13, unit 13 must be no building and have a task
        // with ActionType 101 and UnitID 199.
        if (by == builder) return true;
        const R::UnitRules* u = R::Unit(by);
        if (!u || R::IsBuilding(*u)) return false;
        // Bounded by the count and by the size of tasks, so a count larger than the container
        // cannot lead to a read past its end.
        for (int i = 0; i < u->task_count && i < static_cast<int>(u->tasks.size()); ++i)
            if (u->tasks[static_cast<size_t>(i)].ActionType == 101 && u->tasks[static_cast<size_t>(i)].UnitID == building)
                return true;
        return false;
    };
    for (const auto& [id, card] : cm.unit_interfaces) {
        const R::UnitRules* rules = R::Unit(id);
        // Fatal, since all the comparisons below read through this pointer.
        ASSERT_NE(rules, nullptr) << "card " << id << " names no rules unit";
        EXPECT_EQ(card.unit_type, rules->type) << id;
        EXPECT_EQ(card.unit_class, rules->unit_class) << id;
        EXPECT_EQ(card.name, R::Get().unit_texts[static_cast<size_t>(id)].label) << id;
        EXPECT_EQ(card.train_location, rules->train_loc) << id;
        // A negative train location means that the unit is made nowhere, so there is no place to
        // check.
        if (card.train_location >= 0) {
            // Everything that is no building comes out of a building.
            if (R::IsBuilding(*rules)) { EXPECT_TRUE(raisedBy(id, card.train_location)) << id << " raised by " << card.train_location; }
            else { EXPECT_TRUE(isBuilding(card.train_location)) << id << " trained at " << card.train_location; }
        }
        for (int32_t site : card.drop_sites) EXPECT_TRUE(isBuilding(site)) << id << " drops at " << site;
    }
    // The same rule once more, walked from the rules instead of the cards, so that units without a
    // card are covered as well.
    for (int32_t id : RulesUnits()) {
        const R::UnitRules& u = *R::Unit(id);
        if (u.train_loc < 0) continue;
        EXPECT_TRUE(R::IsBuilding(u) ? raisedBy(id, u.train_loc) : isBuilding(u.train_loc)) << id << " at " << u.train_loc;
    }
}

// The card is what the player reads before paying: its price, hit points and time are the rules' own.
TEST_F(SampleDataCoherence, CardFiguresAreTheRulesFigures) {
    using Core::ResourceType;
    // Without this an empty card table would let the loop below pass without comparing anything.
    ASSERT_FALSE(Art().unit_interfaces.empty());
    for (const auto& [id, card] : Art().unit_interfaces) {
        const R::UnitRules* rules = R::Unit(id);
        ASSERT_NE(rules, nullptr) << "card " << id;
        const std::string who = std::to_string(id) + " " + RulesName(id);
        // The price by ResourceType, added up from the rules' paid entries in their own slot numbering.
        std::array<int32_t, 4> price{0, 0, 0, 0};
        for (int i = 0; i < rules->cost_count; ++i) {
            const R::Cost& c = rules->costs[static_cast<size_t>(i)];
            const auto type = R::ResourceTypeOf(c.resource);
            // Entries that are not paid, and slots that map to no ResourceType, are left out.
            // Several entries of one type add up: paid amounts of 60 and 25 make 85, and an unpaid
            // 1 beside them changes nothing.
            if (type && c.paid) price[static_cast<size_t>(*type)] += c.amount;
        }
        // All four types are compared, also those that cost nothing, so a card showing a price the
        // rules do not have fails too.
        for (ResourceType t : {ResourceType::Food, ResourceType::Wood, ResourceType::Gold, ResourceType::Stone})
            EXPECT_EQ(card.costs[static_cast<size_t>(t)], price[static_cast<size_t>(t)])
                << who << " resource " << static_cast<int>(t);
        EXPECT_EQ(card.hp, rules->hp) << who;
        EXPECT_EQ(card.train_time, rules->train_time) << who;
    }
}

TEST_F(SampleDataCoherence, HotkeyCaptionsNameTheCardsOfTheirBuilding) {
    const ConfigManager& cm = Art();
    // The command group of a building's panel, and the unit that raises buildings for group 3.
    const std::map<int32_t, int32_t> trainer = {{3, cm.GetUnitIdByName("VMBLD")}, {4, 109}, {5, 45}, {6, 12},
                                                {7, 87}, {8, 101}, {9, 49}, {10, 104}, {11, 84}, {13, 82}};
    // Counts the names really compared, for the check at the end.
    int named = 0;
    for (const Core::Hotkeys::Entry& e : hotkeys) {
        const auto where = trainer.find(e.group);
        // Groups outside the trainer map have no single building behind them here and are passed
        // over.
        if (where == trainer.end()) continue;
        const std::string caption = texts[e.string];
        std::string list;
        // rfind with position 0 matches only at the very start, so the verb must open the caption.
        // What follows it is the list of names; a caption with neither verb leaves the list empty
        // and is skipped.
        for (const char* verb : {"Build ", "Create "})
            if (caption.rfind(verb, 0) == 0) list = caption.substr(std::string(verb).size());
        if (list.empty()) continue;
        std::stringstream in(list);
        // One caption may name several cards. "Build House, Mill" gives "House" and " Mill", and
        // the leading space is dropped to get "Mill".
        for (std::string name; std::getline(in, name, ',');) {
            if (name.front() == ' ') name.erase(0, 1);
            bool found = false;
            // Name and place must match on the same card. Several cards may share a name, so one
            // hit is enough.
            for (const auto& [id, card] : cm.unit_interfaces)
                found |= card.name == name && card.train_location == where->second;
            EXPECT_TRUE(found) << "hotkey " << e.group << "," << e.item << " names \"" << name
                               << "\", no card of that name is made at " << where->second;
            ++named;
        }
    }
    // Guards against a silent pass: if the captions changed their wording, the loop would skip
    // them all and find no fault.
    EXPECT_GE(named, 40);
}

TEST_F(SampleDataCoherence, EveryStringTheTablesReferenceExists) {
    for (const Core::Hotkeys::Entry& e : hotkeys) {
        // The presence check is fatal and comes before the lookup, so a missing string is reported
        // with its hotkey.
        ASSERT_TRUE(texts.count(e.string)) << "hotkey " << e.group << "," << e.item << " string " << e.string;
        EXPECT_FALSE(texts[e.string].empty()) << e.string;
    }
    // Civilisation names and computer-player names for every civilisation of the rules.
    ASSERT_FALSE(R::Get().civs.empty());
    EXPECT_EQ(Art().civ_names.size(), R::Get().civs.size());
    for (const R::CivRules& civ : R::Get().civs) {
        EXPECT_FALSE(texts[10230 + civ.id].empty()) << civ.id;
        // Each civilisation has a block of 20 string ids. For id 3 the base is 4380 + 60 = 4440:
        // text 4440 holds the number of names, and the names follow from 4441. That leaves room
        // for 19 before the next block begins at 4460.
        const int base = 4380 + 20 * civ.id;
        ASSERT_TRUE(texts.count(base)) << civ.id;
        // The count is stored as text; stoi throws if it does not start with a number, and that
        // also fails the test.
        const int count = std::stoi(texts[base]);
        EXPECT_GT(count, 0) << civ.id;
        for (int k = 1; k <= count; ++k) EXPECT_FALSE(texts[base + k].empty()) << civ.id << " " << k;
    }
}

// The map scripts of the set (assets/map_scripts, one text per id): every lobby name has its text, the
// definitions text holds exactly the constants of terrain.json, and every unit and terrain the scripts
// name through them exists in the tables.
std::string MapText(int32_t id) {
    // A file that cannot be opened gives an empty string, not an error; the map script test
    // asserts that the text is not empty.
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/assets/map_scripts/" + std::to_string(id) + ".rms");
    std::ostringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*")) {
        const size_t close = text.find("*/", open);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    return text;
}

// Splits into lines and then into words at white space. Blank lines are dropped, so callers may
// read the first word of each line without a check.
std::vector<std::vector<std::string>> Lines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (!tokens.empty()) lines.push_back(tokens);
    }
    return lines;
}

TEST_F(SampleDataCoherence, MapScriptsNameWhatTheTablesHold) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LoadRules());
    const ConfigManager& cm = Art();
    std::map<std::string, int32_t> defined;
    // Only lines of exactly three words count: "#const NAME 12" stores 12 under NAME.
    for (const auto& line : Lines(MapText(54000)))
        if (line.size() == 3 && line[0] == "#const") defined[line[1]] = std::stoi(line[2]);
    // Copied into the same map type so that whole tables can be compared: a missing name, an extra
    // name or a differing number fails.
    EXPECT_EQ(defined, (std::map<std::string, int32_t>(cm.map_script_constants.begin(), cm.map_script_constants.end())));
    ASSERT_EQ(cm.map_scripts.size(), 15u);

    // Which arguments of which lines name a unit (u) or a terrain (t).
    const std::map<std::string, std::string> kinds = {
        {"create_object", "u"}, {"create_terrain", "t"}, {"base_terrain", "t"}, {"terrain_type", "t"},
        {"terrain_to_place_on", "t"}, {"default_terrain_replacement", "t"}, {"terrain_cost", "t"},
        {"terrain_size", "t"}, {"replace_terrain", "tt"},
    };
    for (const auto& [name, id] : cm.map_scripts) {
        const std::string text = MapText(id);
        ASSERT_FALSE(text.empty()) << name << " has no text " << id;
        // Searched in the text without comments, so an include that is commented out does not
        // count.
        EXPECT_NE(text.find("#include_drs random_map.def 54000"), std::string::npos) << name;
        int objects = 0;
        for (const auto& line : Lines(text)) {
            const auto kind = kinds.find(line[0]);
            if (kind == kinds.end()) continue;
            objects += line[0] == "create_object";
            // Letter k describes argument k, which is word k + 1 because word 0 is the command.
            // For replace_terrain, "tt" has words 1 and 2 both checked as terrains.
            for (size_t k = 0; k < kind->second.size(); ++k) {
                ASSERT_GT(line.size(), k + 1) << name << ": " << line[0];
                // Scripts use names, not numbers, so the name is first turned into its number.
                // That number is a unit id for "u" and a map-script terrain number for "t".
                const auto value = defined.find(line[k + 1]);
                ASSERT_NE(value, defined.end()) << name << ": " << line[k + 1] << " is not defined";
                if (kind->second[k] == 'u') {
                    EXPECT_NE(R::Unit(value->second), nullptr) << name << ": unit " << line[k + 1];
                } else {
                    Core::TerrainType t{};
                    EXPECT_TRUE(cm.TerrainForRmsId(value->second, t)) << name << ": terrain " << line[k + 1];
                }
            }
        }
        // Makes sure the loop met real create_object lines; at least six are needed.
        EXPECT_GT(objects, 5) << name;
    }
}

} // namespace
