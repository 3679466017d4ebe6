// The shipped sample rules.json: it loads without error, the loaded records agree with an independent
// reading of the same file, and the relations the rest of the game leans on hold.
#include "core/Rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace R = Core::Rules;
using Core::FromDecimal;

namespace {

const std::string kPath = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/rules.json";

// Holds two readings of the same file: raw, parsed directly with nlohmann::json, and the tables
// filled by Load. They are made once for the suite and shared by its cases, together with the
// result and the captured output of that load.
class SampleRules : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(kPath);
        raw = nlohmann::json::parse(in);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The load is captured here so that the first case can judge its output later. Reloads in
        // SetUp do not touch these saved values.
        loaded = R::Load(kPath, &reason);
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
    }
    void SetUp() override {
        // Other suites load their fixtures into the same process-wide tables.
        if (R::Get().units.size() < 800) {
            testing::internal::CaptureStdout();
            ASSERT_TRUE(R::Load(kPath));
            testing::internal::GetCapturedStdout();
        }
    }
    static inline nlohmann::json raw;
    static inline bool loaded = false;
    static inline std::string reason, out, err;
};

// Adds the paid amounts of a unit over all resources, one for one. Requirements such as population
// are left out, and an unknown id gives 0 because the loop checks u before it reads the count.
int PaidValue(int unit) {
    const R::UnitRules* u = R::Unit(unit);
    int sum = 0;
    for (int i = 0; u && i < u->cost_count; ++i)
        if (u->costs[i].paid) sum += u->costs[i].amount;
    return sum;
}

// The same sum for a tech; an unknown id gives 0 here too.
int TechValue(int tech) {
    const R::TechRules* t = R::Tech(tech);
    int sum = 0;
    for (int i = 0; t && i < t->cost_count; ++i)
        if (t->costs[i].paid) sum += t->costs[i].amount;
    return sum;
}

// Works out the loader's slot count from the raw keys: the highest id plus one, so keys "3" and
// "10" give 11. An object without members gives 0.
size_t SlotsFor(const nlohmann::json& object) {
    size_t n = 0;
    for (const auto& [key, value] : object.items()) n = std::max(n, static_cast<size_t>(std::stoi(key)) + 1);
    return n;
}

TEST_F(SampleRules, LoadsWithItsLogLineAndNoError) {
    ASSERT_TRUE(loaded) << reason;
    EXPECT_EQ(err, "");
    // For civs the number of records can stand for the number of slots, because their ids run from
    // 0 without gaps.
    const std::string want = "[Rules] Loaded " + std::to_string(SlotsFor(raw["units"])) + " unit slots, " +
                             std::to_string(SlotsFor(raw["techs"])) + " tech slots, " +
                             std::to_string(SlotsFor(raw["effects"])) + " effect slots, " +
                             std::to_string(raw["civs"].size()) + " civs\n";
    EXPECT_EQ(out, want);
    EXPECT_GE(R::Get().units.size(), 731u);
}

TEST_F(SampleRules, RecordsAgreeWithAnIndependentReading) {
    for (const auto& [key, u] : raw["units"].items()) {
        const int id = std::stoi(key);
        const R::UnitRules* rules = R::Unit(id);
        ASSERT_NE(rules, nullptr) << id;
        EXPECT_EQ(R::Get().unit_texts[id].name, u["name"].get<std::string>()) << id;
        EXPECT_EQ(R::Get().unit_texts[id].label, u["label"].get<std::string>()) << id;
        EXPECT_EQ(rules->hp, u["hp"].get<int>()) << id;
        EXPECT_EQ(rules->type, u["type"].get<int>()) << id;
        EXPECT_EQ(rules->unit_class, u["class"].get<int>()) << id;
        // The raw number goes through FromDecimal as well, since comparing a fixed-point value
        // with a double could fail on rounding alone.
        EXPECT_EQ(rules->speed, FromDecimal(u["speed"].get<double>())) << id;
        // Equal counts also show that no list in the sample is longer than the fixed room in a
        // record; the loader drops surplus entries silently.
        EXPECT_EQ(rules->cost_count, static_cast<int>(u["costs"].size())) << id;
        EXPECT_EQ(rules->storage_count, static_cast<int>(u["storage"].size())) << id;
        EXPECT_EQ(rules->task_count, static_cast<int>(u["tasks"].size())) << id;
        EXPECT_EQ(rules->attack_count, static_cast<int>(u["attacks"].size())) << id;
        EXPECT_EQ(rules->armour_count, static_cast<int>(u["armours"].size())) << id;
        // The file holds a list here, and the record keeps its first value.
        EXPECT_EQ(rules->standing, u["standing"][0].get<int>()) << id;
        for (int i = 0; i < rules->cost_count; ++i) {
            EXPECT_EQ(rules->costs[i].resource, u["costs"][i][0].get<int>()) << id;
            EXPECT_EQ(rules->costs[i].amount, u["costs"][i][1].get<int>()) << id;
        }
    }
    size_t presentUnits = 0;
    // Adds one for each filled slot and nothing for a gap, so the total shows that no record
    // exists without a key in the file.
    for (const R::UnitRules& u : R::Get().units) presentUnits += u.present;
    EXPECT_EQ(presentUnits, raw["units"].size());

    for (const auto& [key, t] : raw["techs"].items()) {
        const int id = std::stoi(key);
        const R::TechRules* rules = R::Tech(id);
        ASSERT_NE(rules, nullptr) << id;
        EXPECT_EQ(R::TechLabel(id), t["label"].get<std::string>()) << id;
        // At most six required techs are kept, so equality means that no tech in the sample loses
        // one.
        EXPECT_EQ(rules->required_listed, static_cast<int>(t["required"].size())) << id;
        EXPECT_EQ(rules->location, t["location"].get<int>()) << id;
        EXPECT_EQ(rules->effect, t["effect"].get<int>()) << id;
    }
    for (const auto& [key, e] : raw["effects"].items()) {
        const R::Effect* effect = R::EffectById(std::stoi(key));
        ASSERT_NE(effect, nullptr) << key;
        ASSERT_EQ(effect->commands.size(), e["commands"].size()) << key;
        // A raw command is an array whose fifth value, index 4, becomes d.
        for (size_t i = 0; i < effect->commands.size(); ++i)
            EXPECT_EQ(effect->commands[i].d, FromDecimal(e["commands"][i][4].get<double>())) << key;
    }
    for (const auto& c : raw["civs"]) {
        const R::CivRules* civ = R::Civ(c["id"].get<int>());
        ASSERT_NE(civ, nullptr);
        EXPECT_EQ(civ->name, c["name"].get<std::string>());
        EXPECT_EQ(civ->resources.size(), c["resources"].size());
        EXPECT_EQ(civ->enabled.size(), c["enabled"].size());
    }
}

TEST_F(SampleRules, NamedUnitsSitAtTheirIds) {
    // These ids are written as plain numbers elsewhere in this suite, so the table fails first if
    // the data is renumbered.
    struct Case { int id; const char* name; int type; int unit_class; };
    const Case cases[] = {
        {83, "VMBAS", 70, 4},  {800, "VFBAS", 70, 4}, {801, "VMBLD", 70, 4}, {820, "VFREP", 70, 4},
        {448, "SCOUT", 70, 12}, {74, "SPRMN", 70, 6}, {93, "PKEMN", 70, 6},  {4, "ARCHR", 70, 0},
        {42, "PTREB", 80, 51}, {331, "TREBU", 80, 54}, {109, "RTWC", 80, 3}, {823, "RTWC2", 80, 3},
        {70, "HOUS", 80, 3},   {50, "FARM", 80, 49},  {82, "CSTL", 80, 3},   {276, "WNDR", 80, 3},
        {84, "MRKT", 80, 3},   {48, "BOARX", 70, 10}, {79, "WCTW", 80, 52},  {487, "GTAX2", 80, 39},
    };
    for (const Case& c : cases) {
        const R::UnitRules* u = R::Unit(c.id);
        ASSERT_NE(u, nullptr) << c.name;
        EXPECT_EQ(R::Get().unit_texts[c.id].name, c.name) << c.id;
        EXPECT_EQ(u->type, c.type) << c.name;
        EXPECT_EQ(u->unit_class, c.unit_class) << c.name;
    }
    // Units 42 and 331 have type 80 like real buildings, but their classes 51 and 54 rule them
    // out.
    EXPECT_FALSE(R::IsBuilding(*R::Unit(42)));
    EXPECT_FALSE(R::IsBuilding(*R::Unit(331)));
    EXPECT_TRUE(R::IsBuilding(*R::Unit(109)));
}

TEST_F(SampleRules, PricesTheScoreLeansOn) {
    // One unit 109, three of unit 83 and one 448 together. The figures come from the sample data,
    // so a changed price there breaks them without any change in the code.
    EXPECT_EQ(PaidValue(109) + 3 * PaidValue(83) + PaidValue(448), 505);
    EXPECT_EQ(PaidValue(74), 80);
    EXPECT_EQ(PaidValue(70), 30);
    EXPECT_EQ(PaidValue(82), 650);
    EXPECT_EQ(PaidValue(276), 3000);
    EXPECT_EQ(TechValue(22), 50);
    EXPECT_EQ(TechValue(101), 500);
    EXPECT_EQ(TechValue(102), 1000);
    // A gold price sits in cost slot 3, which names ResourceType::Gold.
    const R::TechRules* loom = R::Tech(22);
    EXPECT_TRUE(R::Names(loom->costs[0], R::CostSlotOf(Core::ResourceType::Gold)));
    // Population is a requirement, never a paid price.
    for (const R::UnitRules& u : R::Get().units) {
        for (int i = 0; i < u.cost_count; ++i) {
            if (R::Names(u.costs[i], R::CostSlot::PopulationRoom)) {
                // A paid population entry would be added to the price by PaidValue and raise the
                // totals above.
                EXPECT_EQ(u.costs[i].paid, 0);
            }
        }
    }
    // The pikeman's attacks against the knight's armours come to exactly 16.
    const R::UnitRules* pike = R::Unit(93);
    const R::UnitRules* knight = R::Unit(38);
    int damage = 0;
    for (int i = 0; i < pike->attack_count; ++i) {
        // An attack class that the knight does not list is met by base_armour instead. With the
        // default of 1000, an attack of 15 would add nothing.
        const int armour = R::ClassValue(knight->armours, knight->armour_count, pike->attacks[i].unit_class,
                                         knight->base_armour);
        // Each class is cut off at 0 on its own, so strong armour in one class cannot take damage
        // away from another.
        damage += std::max(0, pike->attacks[i].amount - armour);
    }
    EXPECT_EQ(damage, 16);
}

TEST_F(SampleRules, ReferencedIdsExist) {
    const R::Tables& t = R::Get();
    // at throws when there are no rows, where an index would be undefined behaviour.
    const size_t terrainNumbers = t.terrain_restrictions.at(0).size();
    EXPECT_EQ(terrainNumbers, 32u);
    // With rows of equal length, a terrain number that is valid in one row is valid in the others.
    for (const auto& row : t.terrain_restrictions) EXPECT_EQ(row.size(), terrainNumbers);
    for (size_t id = 0; id < t.units.size(); ++id) {
        const R::UnitRules& u = t.units[id];
        // A gap holds a default record, which would only test the defaults.
        if (!u.present) continue;
        // -1 stands for no reference; another number has to name a unit that exists.
        for (int ref : {u.train_loc, u.dead_unit, u.projectile, u.secondary_projectile, u.transform_unit, u.head_unit,
                        u.stack_unit})
            EXPECT_TRUE(ref == -1 || R::Unit(ref) != nullptr) << id << " names " << ref;
        // Entries up to annex_count must name a real unit: -1 is not accepted here.
        for (int i = 0; i < u.annex_count; ++i) EXPECT_NE(R::Unit(u.annexes[i].unit), nullptr) << id;
        EXPECT_GE(u.terrain_restriction, 0);
        // A negative value fails this check as well, since the cast turns it into a huge number.
        EXPECT_LT(static_cast<size_t>(u.terrain_restriction), t.terrain_restrictions.size()) << id;
    }
    for (size_t id = 0; id < t.techs.size(); ++id) {
        const R::TechRules& tech = t.techs[id];
        if (!tech.present) continue;
        EXPECT_TRUE(tech.location == -1 || R::Unit(tech.location)) << id;
        EXPECT_TRUE(tech.effect == -1 || R::EffectById(tech.effect)) << id;
        // Stopping at required_listed keeps the unused rest of the array out of the check.
        for (int i = 0; i < tech.required_listed; ++i) EXPECT_NE(R::Tech(tech.required[i]), nullptr) << id;
    }
    // Collects the command types in use. The listed ones must occur; others may occur too without
    // failing the case.
    std::set<int> types;
    for (const R::Effect& e : t.effects)
        for (const R::EffectCommand& c : e.commands) types.insert(c.type);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 101, 102, 103}) EXPECT_TRUE(types.count(type)) << type;
    for (const R::CivRules& civ : t.civs) {
        EXPECT_TRUE(civ.tech_tree == -1 || R::EffectById(civ.tech_tree)) << civ.id;
        EXPECT_TRUE(civ.team_bonus == -1 || R::EffectById(civ.team_bonus)) << civ.id;
        for (int unit : civ.enabled) EXPECT_NE(R::Unit(unit), nullptr) << civ.id << " enables " << unit;
    }
}

TEST_F(SampleRules, CivilisationSlots) {
    ASSERT_EQ(R::Get().civs.size(), 14u);
    for (int id = 0; id < 14; ++id) {
        const R::CivRules* civ = R::Civ(id);
        ASSERT_NE(civ, nullptr);
        EXPECT_EQ(civ->id, id);
        // Index 88 is read below, so at least 89 values are needed. ASSERT stops the case before
        // an access past the end.
        ASSERT_GE(civ->resources.size(), 89u);
        EXPECT_EQ(civ->resources[25].Whole(), 101);
        EXPECT_EQ(civ->resources[23].Whole(), 102);
        EXPECT_EQ(civ->resources[24].Whole(), 103);
        EXPECT_EQ(civ->resources[58].Whole(), 104);
        EXPECT_EQ(civ->resources[35], FromDecimal(2.0));
        EXPECT_EQ(civ->resources[36].Whole(), 175);
        // Fractions are compared as fixed-point values; as a whole number 0.3 could not be told
        // from other small fractions.
        EXPECT_EQ(civ->resources[46], FromDecimal(0.3));
        EXPECT_EQ(civ->resources[84].Whole(), 3);
        EXPECT_GT(civ->resources[88].Whole(), 0);
        // Civ 0 is left out: the units below are required just for ids 1 to 13.
        if (id > 0) {
            // The set is for lookup alone, as the order of the enabled list does not matter here.
            const std::set<int> enabled(civ->enabled.begin(), civ->enabled.end());
            for (int unit : {83, 800, 801, 109, 70, 74, 12}) EXPECT_TRUE(enabled.count(unit)) << id << " " << unit;
        }
    }
}

} // namespace
