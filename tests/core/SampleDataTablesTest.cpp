// The shipped sample data set: every table loads with its line and no error, and the tables agree with
// one another (ids named in one table exist in the others).
#include "core/ConfigManager.h"
#include "core/Media.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using Core::ConfigManager;
using TablesTest::Capture;
using TablesTest::SampleData;

namespace {

// Reads the raw JSON without going through the loaders, so counts taken from it are independent of
// the code under test. A missing or malformed file makes parse throw, which fails the test.
nlohmann::json Read(const std::string& name) {
    std::ifstream in(SampleData(name));
    return nlohmann::json::parse(in);
}

// The tables are loaded once for the suite, and what the loaders print meanwhile is kept, so that
// one test can compare the log while the others look at the data.
struct SampleDataTables : testing::Test {
    static ConfigManager& Tables() {
        static ConfigManager cm;
        return cm;
    }
    // Filled by SetUpTestSuite. It has to be static because googletest creates a new fixture
    // object for each test.
    static TablesTest::Output& Log() {
        static TablesTest::Output log;
        return log;
    }
    static void SetUpTestSuite() {
        ConfigManager& cm = Tables();
        // The order of these calls is also the order of the lines the log test expects, so moving
        // a loader means moving its line there.
        Log() = Capture([&] {
            EXPECT_TRUE(cm.LoadExtractedData(SampleData("units.json"), SampleData("graphics.json")));
            EXPECT_TRUE(cm.LoadShadows(SampleData("shadows.json")));
            EXPECT_TRUE(cm.LoadAnnexes(SampleData("annexes.dat.json")));
            EXPECT_TRUE(cm.LoadAnnexes(SampleData("annexes.overrides.json")));
            EXPECT_TRUE(cm.LoadAnimations(SampleData("animations.json")));
            EXPECT_TRUE(cm.LoadInterfaceData(SampleData("interface.json")));
            EXPECT_TRUE(cm.LoadTerrainData(SampleData("terrain.json")));
            EXPECT_TRUE(cm.LoadBuildingArt(SampleData("buildings.json")));
            EXPECT_TRUE(Core::Media::Load(SampleData("media.json")));
        });
    }
    // These containers belong to the process, not to the fixture, and would otherwise still hold
    // the sample media when another suite starts.
    static void TearDownTestSuite() {
        Core::Media::g_deltas.clear();
        Core::Media::g_graphic_sound.clear();
        Core::Media::g_frame_sounds.clear();
        Core::Media::g_sounds.clear();
    }
    // The slot at index g must carry g as its own id; an unfilled slot within the table's range
    // does not count as a graphic.
    bool GraphicExists(int32_t g) const {
        const auto& t = Tables().graphic_table;
        return g >= 0 && static_cast<size_t>(g) < t.size() && t[static_cast<size_t>(g)].id == g;
    }
};

TEST_F(SampleDataTables, EveryLoaderLogsItsLineAndNothingFails) {
    // The counts are recounted from the files themselves.
    const auto units = Read("units.json"), graphics = Read("graphics.json"), shadows = Read("shadows.json");
    const auto anim = Read("animations.json"), iface = Read("interface.json"), terrain = Read("terrain.json");
    const auto art = Read("buildings.json"), media = Read("media.json");
    // The set grows over both annex files, because the second log line reports the total after the
    // overrides. If the first file names A and B and the second B and C, the lines say 2 and 3.
    std::set<std::string> annexed;
    size_t dat_annexed = 0;
    for (const char* f : {"annexes.dat.json", "annexes.overrides.json"}) {
        const auto doc = Read(f);
        for (const auto& [k, v] : doc.items())
            if (!k.empty() && k[0] != '_' && !v.empty()) annexed.insert(k);
        // Taken after the first file, when it is still 0; on the second pass it keeps that value.
        if (dat_annexed == 0) dat_annexed = annexed.size();
    }
    std::set<std::string> named_terrains;
    // A terrain counts only if the slp it refers to is itself listed under "slps".
    for (const auto& [name, e] : terrain["engine"].items())
        if (terrain["slps"].contains(std::to_string(e["slp"].get<int>()))) named_terrains.insert(name);
    std::set<std::string> constants;
    // Constants are spread over groups. Collecting them in a set counts a name once even if two
    // groups hold it.
    for (const auto& group : terrain["constants"])
        for (const auto& [name, v] : group.items()) constants.insert(name);
    // The Media line reports slots, not entries: the tables reach up to the highest id. Ids 0 and
    // 5 alone would make 6 slots, and starting from -1 gives 0 for an empty table.
    int highest_graphic = -1, highest_sound = -1;
    for (const auto& [k, v] : media["graphics"].items()) highest_graphic = std::max(highest_graphic, std::stoi(k));
    for (const auto& [k, v] : media["sounds"].items()) highest_sound = std::max(highest_sound, std::stoi(k));

    const std::string want =
        "[ConfigManager] Loaded authentic dat files: " + std::to_string(units.size()) + " units, " +
        std::to_string(graphics.size()) + " graphics.\n" +
        "[ConfigManager] Loaded " + std::to_string(shadows.size()) + " shadow graphics.\n" +
        "[ConfigManager] Loaded annexes for " + std::to_string(dat_annexed) + " buildings.\n" +
        "[ConfigManager] Loaded annexes for " + std::to_string(annexed.size()) + " buildings.\n" +
        "[ConfigManager] Loaded " + std::to_string(anim["units"].size()) + " attack graphics, " +
        std::to_string(anim["graphics"].size()) + " animation timings.\n" +
        "[ConfigManager] Loaded interface data for " + std::to_string(iface["units"].size()) + " units.\n" +
        "[ConfigManager] Loaded " + std::to_string(named_terrains.size()) + " terrains, " +
        std::to_string(terrain["object_art"].size()) + " map objects, " + std::to_string(constants.size()) +
        " map-script constants, " + std::to_string(terrain["scripts"].size()) + " random map scripts.\n" +
        "[ConfigManager] Loaded art for " + std::to_string(art["art"].size()) + " buildings.\n" +
        "[Media] Loaded deltas and sounds for " + std::to_string(highest_graphic + 1) + " graphic slots, " +
        std::to_string(highest_sound + 1) + " sound slots\n";
    // Compared as one string, so a missing, additional or reordered line fails as well as a wrong
    // count.
    EXPECT_EQ(Log().out, want);
    EXPECT_EQ(Log().err, "");
}

TEST_F(SampleDataTables, UnitsTheGameLooksUpByName) {
    const ConfigManager& cm = Tables();
    struct Case { const char* name; int32_t id; };
    const Case cases[] = {
        {"RTWC", 109}, {"VMBAS", 83}, {"VFBAS", 800}, {"VMBLD", 801}, {"VMREP", 819}, {"SCOUT", 448},
        {"HOUS", 70}, {"FARM", 50}, {"MRKT", 84}, {"CSTL", 82}, {"WNDR", 276}, {"SMIL", 562}, {"KINGX", 859},
        {"SPRMN", 74}, {"PKEMN", 93}, {"PTREB", 42}, {"TREBU", 331}, {"SHEEP", 866}, {"BOAR", 867},
        {"DEER", 868}, {"SHEEPG", 826}, {"BOARX", 48}, {"DEERX", 827}, {"GOLDM", 831}, {"RELIC", 837},
    };
    // The ids are written out on purpose: if the data set is renumbered, this fails even where its
    // tables still agree with each other.
    for (const Case& c : cases) EXPECT_EQ(cm.GetUnitIdByName(c.name), c.id) << c.name;
    // GOLD and GOLDM are two names that must lead to the same picture.
    EXPECT_EQ(cm.GetSlpIdForUnitName("GOLD"), 4479);
    EXPECT_EQ(cm.GetSlpIdForUnitName("GOLDM"), 4479);
    EXPECT_EQ(cm.GetSlpIdForUnitName("OAKTREE"), 4652);
    // Lower bounds only, so the art may gain frames without breaking the test.
    EXPECT_GE(cm.GetUnitGraphic("FOAK", "idle_graphic0").frame_count, 14);
    EXPECT_GE(cm.GetUnitGraphic("STONM", "idle_graphic0").frame_count, 4);
    for (const char* name : {"STONE", "FORAGE", "PALMTREE", "VILLAGER"}) EXPECT_GE(cm.GetSlpIdForUnitName(name), 0) << name;
    EXPECT_TRUE(GraphicExists(2961));
    EXPECT_TRUE(GraphicExists(2962));
    EXPECT_GE(cm.graphic_entry_count, 300u);
}

TEST_F(SampleDataTables, EveryGraphicNamedAnywhereExists) {
    const ConfigManager& cm = Tables();
    // Any integer field with "graphic" in its name is taken as a graphic id, and it must exist;
    // there is no exemption for -1.
    for (const auto& unit : cm.unit_entries)
        for (const auto& [field, v] : unit.ints)
            if (field.find("graphic") != std::string::npos) { EXPECT_TRUE(GraphicExists(v)) << unit.key << " " << field; }
    for (const auto* table : {&cm.attack_graphics, &cm.work_graphics, &cm.carry_graphics})
        for (const auto& [unit, g] : *table) EXPECT_TRUE(GraphicExists(g)) << unit;
    // Both ends of the pair must exist: the graphic that casts the shadow and the shadow itself.
    for (const auto& [g, shadow] : cm.shadow_graphics) EXPECT_TRUE(GraphicExists(g) && GraphicExists(shadow)) << g;
    for (const auto& [g, ms] : cm.frame_durations) {
        EXPECT_TRUE(GraphicExists(g)) << g;
        // A listed duration has to be positive; a graphic without a timing must be left out of the
        // table, not given 0.
        EXPECT_GT(ms, 0) << g;
    }
    for (const auto& [key, a] : cm.building_art) {
        EXPECT_TRUE(GraphicExists(a.body)) << key;
        EXPECT_TRUE(GraphicExists(a.shadow)) << key;
    }
    for (const auto& [unit, art] : cm.object_art) {
        EXPECT_TRUE(GraphicExists(art.slp)) << unit;  // SLP ids equal graphic ids in this set
        EXPECT_GT(art.frame_count, 0) << unit;
    }
    // Slots with a negative id are holes in the table and have no slp to compare.
    for (const auto& g : cm.graphic_table)
        if (g.id >= 0) { EXPECT_EQ(g.slp, g.id); }
    // Every animation of a unit that moves has a frame time.
    for (const auto& unit : cm.unit_entries) {
        // Having a walking graphic is what marks a unit as one that moves; the rest are skipped.
        if (!unit.Has("walking_graphic0")) continue;
        for (const char* action : {"idle_graphic0", "walking_graphic0", "attack_graphic", "dying_graphic", "work_graphic", "carry_graphic"}) {
            const auto g = cm.GetUnitGraphicById(std::stoi(unit.key), action);
            // A picture of a single frame never advances, so only graphics with two or more frames
            // need a time.
            if (g.frame_count > 1) { EXPECT_GT(cm.GetFrameMs(g.id, 0), 0) << unit.key << " " << action; }
        }
    }
}

TEST_F(SampleDataTables, CardsAgreeWithUnits) {
    const ConfigManager& cm = Tables();
    for (const auto& [id, card] : cm.unit_interfaces) {
        EXPECT_FALSE(cm.GetUnitDatName(id).empty()) << id;
        EXPECT_FALSE(card.name.empty()) << id;
        // A negative location means trained nowhere. Otherwise the trainer must have a card of its
        // own.
        if (card.train_location >= 0) { EXPECT_NE(cm.GetUnitInterface(card.train_location), nullptr) << id; }
        for (int32_t site : card.drop_sites) EXPECT_NE(cm.GetUnitInterface(site), nullptr) << id;
        // Cards 42 and 331, PTREB and TREBU in the name table above, are kept out of the building
        // checks, since they are not raised by the builder as buildings are.
        if (card.unit_type == 80 && id != 42 && id != 331) {
            EXPECT_GT(card.footprint, 0) << id;
            // Villagers raise buildings; the fish trap on the water is the fishing ship's.
            EXPECT_EQ(card.train_location, id == 199 ? 13 : 801) << id;
        }
        // A negative first value means there are no stores to check; otherwise the second must be
        // at least 1.
        if (card.stores[0] >= 0) { EXPECT_GE(card.stores[1], 1) << id; }
    }
    EXPECT_EQ(cm.GetUnitInterface(109)->footprint, 5);
    EXPECT_EQ(cm.GetUnitInterface(109)->headroom, 5);
    EXPECT_EQ(cm.GetUnitInterface(70)->headroom, 5);
    // Vectors compare in order, so 562 must come before 109, not merely be present.
    EXPECT_EQ(cm.GetUnitInterface(811)->drop_sites, (std::vector<int32_t>{562, 109}));
    // Rates are given in thousandths: 12500 stands for 12.5.
    EXPECT_EQ(cm.GetUnitInterface(819)->work_rate, Core::FromThousandths(12500));
    EXPECT_EQ(cm.GetUnitName(48), "Wild Boar");
    EXPECT_EQ(cm.civ_names.size(), 14u);
    // The town centre trains villagers; the builder builds every building.
    EXPECT_EQ(cm.trained_at.at(109), (std::vector<int32_t>{83}));
    // A lower bound, so buildings can be added to the set without a change here.
    EXPECT_GT(cm.trained_at.at(801).size(), 20u);
}

TEST_F(SampleDataTables, TerrainsScriptsAndArt) {
    const ConfigManager& cm = Tables();
    // A round trip for each terrain type: its map-script number must lead back to the same type.
    // If two types shared a number, the lookup could return only one of them and the other would
    // fail.
    for (int t = 0; t < Core::kTerrainTypeCount; ++t) {
        const auto& art = cm.GetTerrainArt(static_cast<Core::TerrainType>(t));
        EXPECT_GT(art.frames, 0) << t;
        Core::TerrainType back{};
        ASSERT_TRUE(cm.TerrainForRmsId(art.map_script_number, back)) << t;
        EXPECT_EQ(static_cast<int>(back), t);
    }
    for (const char* s : {"Arabia", "Archipelago", "Baltic", "Black Forest", "Coastal", "Continental", "Crater Lake",
                          "Fortress", "Gold Rush", "Highland", "Islands", "Mediterranean", "Migration", "Rivers",
                          "Team Islands"})
        EXPECT_GT(cm.RmsScriptId(s), 0) << s;
    EXPECT_GE(cm.player_ramps.size(), 7u);
    EXPECT_EQ(cm.player_minimap.size(), 8u);
    // Ids 0 to 13 are the 14 civilisations whose names are counted in the card test.
    for (int civ = 0; civ <= 13; ++civ) EXPECT_FALSE(cm.CivArchitecture(civ).empty()) << civ;
    for (int civ : {1, 2, 4})
        for (int age = 1; age <= 4; ++age) EXPECT_GE(cm.GetBuildingArt(109, age, civ).body, 0) << civ << " " << age;
    // The two ids must not end up with the same body picture for civilisation 4, as they would if
    // a lookup fell back to shared art.
    EXPECT_NE(cm.GetBuildingArt(109, 1, 4).body, cm.GetBuildingArt(823, 2, 4).body);
    EXPECT_NE(cm.GetBuildingArt(70, 1, 4).body, cm.GetBuildingArt(824, 2, 4).body);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(cm.GetAnnexes(109), nullptr);
    EXPECT_GE(cm.GetAnnexes(109)->size(), 2u);
    // Id 869 has no art in either table, so this pins the result of a miss: an entry with id -1
    // instead of an exception.
    EXPECT_EQ(cm.GetObjectArt(869).unit_id, -1);
    EXPECT_EQ(cm.GetUnitGraphicById(869, "idle_graphic0").id, -1);
    EXPECT_EQ(cm.gaia_resources.at(831), (ConfigManager::GaiaResource{2, 800}));
}

TEST_F(SampleDataTables, MediaSoundsResolve) {
    for (const auto& set : Core::Media::g_sounds)
        for (const auto& item : set.items) EXPECT_GE(item.resource, 0);
    // The three tables run in parallel, one slot per graphic, so g_frame_sounds and g_deltas must
    // be at least as long as g_graphic_sound for the index g to be valid in them.
    for (size_t g = 0; g < Core::Media::g_graphic_sound.size(); ++g) {
        const int32_t s = Core::Media::g_graphic_sound[g];
        if (s >= 0) { EXPECT_NE(Core::Media::PlayableSound(s), nullptr) << g; }
        // Frame sounds are grouped by facing, each a list of frame and sound pairs; a negative
        // sound is skipped as none.
        for (const auto& facing : Core::Media::g_frame_sounds[g])
            for (const auto& [frame, sound] : facing.pairs)
                if (sound >= 0) { EXPECT_NE(Core::Media::PlayableSound(sound), nullptr) << g; }
        // A delta may carry a negative graphic, which names no picture and is passed over; the
        // others must exist in the art table.
        for (const auto& d : Core::Media::g_deltas[g])
            if (d.graphic >= 0) { EXPECT_TRUE(GraphicExists(d.graphic)) << g; }
    }
}

} // namespace
