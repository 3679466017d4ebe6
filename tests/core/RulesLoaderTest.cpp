/*
 * Checks the rules loader with small JSON fixtures and inline texts. Load reads a file into
 * process-wide tables, which the cases inspect through Get and the lookups by id; Parse fills a
 * Tables object owned by the caller. Because the tables are shared, a case that reads them loads
 * its own fixture first. A failed load has to give a reason, print an error and leave the tables
 * of the previous load as they were. The last cases test the small lookup helpers without loading
 * a file.
 */
#include "core/Rules.h"

#include <gtest/gtest.h>

#include <string>

namespace R = Core::Rules;
using Core::FromDecimal;
using Core::Fixed32;

namespace {

// The name may include a subfolder, as the malformed files do with "bad/".
std::string RulesFixture(const std::string& name) { return std::string(FM_SOURCE_DIR) + "/tests/core/fixtures/rules/" + name; }

// Loads a fixture and returns what went to standard output.
std::string LoadQuietly(const std::string& name, bool& ok, std::string* reason = nullptr) {
    // Both streams are captured to keep the test output quiet. Google Test allows one capture per
    // stream at a time, so a caller must not have its own capture open here.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ok = R::Load(RulesFixture(name), reason);
    // The text is dropped, but the call is needed to end the capture. Callers that want the
    // failure message pass reason.
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

TEST(RulesLoader, MinimalUnitGetsDefaultsAndTheLogLine) {
    bool ok = false;
    const std::string out = LoadQuietly("minimal.json", ok);
    ASSERT_TRUE(ok);
    // Ids are used as indexes, so the slot count is the highest id plus one: the single unit 7
    // gives 8 slots.
    EXPECT_EQ(out, "[Rules] Loaded 8 unit slots, 0 tech slots, 0 effect slots, 0 civs\n");
    ASSERT_EQ(R::Get().units.size(), 8u);
    // Slots 0 to 6 exist in the vector but hold no record, and the lookup answers null for them.
    // Code that indexes units directly has to check for such gaps itself.
    for (int id = 0; id < 7; ++id) EXPECT_EQ(R::Unit(id), nullptr) << id;
    const R::UnitRules* u = R::Unit(7);
    ASSERT_NE(u, nullptr);
    // Names and labels live in unit_texts, a separate vector indexed by the same id as units.
    EXPECT_EQ(R::Get().unit_texts[7].name, "X");
    EXPECT_EQ(u->unit_class, -1);
    EXPECT_EQ(u->hp, 1);
    EXPECT_EQ(u->obstruction, 2);
    EXPECT_EQ(u->base_armour, 1000);
    EXPECT_EQ(u->terrain_defense, -1);
    EXPECT_EQ(u->cost_count, 0);
    // Entries beyond cost_count hold -1, not 0, because 0 is a real resource number.
    EXPECT_EQ(u->costs[0].resource, -1);
    EXPECT_EQ(u->sounds.select, -1);
    EXPECT_EQ(u->tasks[0].ClassID, -1);
    // Lookups past the ends and of negative ids answer nothing.
    EXPECT_EQ(R::Unit(-1), nullptr);
    EXPECT_EQ(R::Unit(8), nullptr);
    EXPECT_EQ(R::Tech(0), nullptr);
    EXPECT_EQ(R::EffectById(0), nullptr);
    EXPECT_EQ(R::Civ(0), nullptr);
    EXPECT_EQ(R::TechLabel(0), "");
    EXPECT_EQ(R::TechLabel(-5), "");
}

TEST(RulesLoader, EveryUnitFieldReadsItsKey) {
    bool ok = false;
    std::string reason;
    LoadQuietly("unit_fields.json", ok, &reason);
    ASSERT_TRUE(ok) << reason;
    const R::Tables& t = R::Get();
    ASSERT_EQ(t.terrain_restrictions.size(), 3u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Rows may differ in length, and an empty row keeps its place so that later row
    // numbers do not shift.
    EXPECT_EQ(t.terrain_restrictions[0], (std::vector<int32_t>{0, 1, 100}));
    EXPECT_TRUE(t.terrain_restrictions[1].empty());
    EXPECT_EQ(t.terrain_restrictions[2], (std::vector<int32_t>{1, 2}));

    // The key " +12xyz" reads like strtol: blanks, a sign and trailing characters.
    ASSERT_EQ(t.units.size(), 13u);
    const R::UnitRules* u = R::Unit(12);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(t.unit_texts[12].name, "FULL");
    EXPECT_EQ(t.unit_texts[12].label, "Full Unit");
    EXPECT_EQ(u->type, 80);
    EXPECT_EQ(u->unit_class, 3);
    EXPECT_EQ(u->hp, 250);  // truncated
    // raw counts units of 1/2^32. One thousandth is 4294967.296 of them, stored as 4294967.
    EXPECT_EQ(u->los.raw, 4294967);
    EXPECT_EQ(u->garrison, 5);
    EXPECT_EQ(u->size_x, FromDecimal(1.5));
    // The negative counterpart is -4294967; rounding down would have given -4294968.
    EXPECT_EQ(u->size_y.raw, -4294967);
    // This is 0.96: 0.96 * 4294967296 = 4123168604.16, without the fraction.
    EXPECT_EQ(u->speed.raw, 4123168604);
    EXPECT_EQ(u->rotation, Fixed32::FromInt(2));
    EXPECT_EQ(u->enabled, 1);
    EXPECT_EQ(u->hide_in_editor, 1);
    EXPECT_EQ(u->hero, 0);
    EXPECT_EQ(u->can_be_built_on, 1);
    EXPECT_EQ(u->dead_unit, 3);
    EXPECT_EQ(u->dying_graphic, 44);
    EXPECT_EQ(u->standing, 55);
    EXPECT_EQ(u->walking, 66);
    EXPECT_EQ(u->terrain_restriction, 2);
    EXPECT_EQ(u->placement_side_terrain, (std::array<int32_t, 2>{2, 3}));
    EXPECT_EQ(u->placement_terrain, (std::array<int32_t, 2>{1, -1}));
    EXPECT_EQ(u->hill_mode, 3);
    EXPECT_EQ(u->fog_visibility, 1);
    EXPECT_EQ(u->interaction, 2);
    EXPECT_EQ(u->obstruction, 0);
    EXPECT_EQ(u->combat_level, 4);
    EXPECT_EQ(u->minimap_mode, 1);
    EXPECT_EQ(u->carry, 10);
    EXPECT_EQ(u->decay, FromDecimal(0.25));
    ASSERT_EQ(u->storage_count, 3);  // the fourth entry is past the capacity
    EXPECT_EQ(u->storage[0].resource, 4);
    EXPECT_EQ(u->storage[0].amount, Fixed32::FromInt(5));
    EXPECT_EQ(u->storage[0].mode, 4);
    EXPECT_EQ(u->storage[1].amount, FromDecimal(1.5));
    EXPECT_EQ(u->storage[2].mode, 0);
    ASSERT_EQ(u->damage_graphic_count, 2);
    EXPECT_EQ(u->damage_graphics[1].graphic, 101);
    // 300 & 0xFF is 44, so a percentage above 255 wraps rather than failing the load.
    EXPECT_EQ(u->damage_graphics[1].damage_percent, 300 & 0xFF);  // stored as a byte
    EXPECT_EQ(u->damage_graphics[1].apply_mode, 2);
    EXPECT_EQ(u->sounds.select, 1);
    EXPECT_EQ(u->sounds.dying, 2);
    EXPECT_EQ(u->sounds.train, -1);
    // 70000 - 65536 = 4464. Sound numbers wrap in the same silent way, unlike values beyond 32
    // bits, which are rejected.
    EXPECT_EQ(u->sounds.attack, static_cast<int16_t>(70000 - 65536));  // stored in 16 bits
    EXPECT_EQ(u->search_radius, Fixed32::FromInt(4));
    EXPECT_EQ(u->work_rate, FromDecimal(12.5));
    ASSERT_EQ(u->attack_count, 2);
    ASSERT_EQ(u->armour_count, 3);
    // Looks the amount up by class number. The fallback -1 differs from the expected 15, so a
    // missing class cannot pass unnoticed.
    EXPECT_EQ(R::ClassValue(u->attacks, u->attack_count, 8, -1), 15);
    EXPECT_EQ(R::ClassValue(u->armours, u->armour_count, 3, -1), 2);
    EXPECT_EQ(u->base_armour, 7);
    EXPECT_EQ(u->terrain_defense, 0);
    EXPECT_EQ(u->max_range, FromDecimal(6.5));
    EXPECT_EQ(u->min_range, Fixed32::FromInt(1));
    EXPECT_EQ(u->blast_width, FromDecimal(0.5));
    EXPECT_EQ(u->blast_level, 2);
    EXPECT_EQ(u->reload, Fixed32::FromInt(2));
    EXPECT_EQ(u->projectile, 850);
    EXPECT_EQ(u->accuracy, 80);
    EXPECT_EQ(u->dispersion, FromDecimal(0.2));
    EXPECT_EQ(u->frame_delay, 3);
    EXPECT_EQ(u->displacement[2], FromDecimal(0.3));
    EXPECT_EQ(u->attack_graphic, 77);
    EXPECT_EQ(u->missile.type, 3);
    EXPECT_EQ(u->missile.smart, 1);
    EXPECT_EQ(u->missile.hit, 1);
    EXPECT_EQ(u->missile.vanish, 0);
    EXPECT_EQ(u->missile.area, 2);
    EXPECT_EQ(u->missile_arc, FromDecimal(0.5));
    // [0, 50] is an unpaid requirement, [3, 20, 1] a paid price; the fourth cost is ignored.
    ASSERT_EQ(u->cost_count, 3);
    EXPECT_EQ(u->costs[0].resource, 0);
    EXPECT_EQ(u->costs[0].amount, 50);
    EXPECT_EQ(u->costs[0].paid, 0);
    // Names compares the resource number of a cost with a named slot, which spares the caller the
    // raw number.
    EXPECT_TRUE(R::Names(u->costs[1], R::CostSlot::Gold));
    EXPECT_EQ(u->costs[1].paid, 1);
    EXPECT_TRUE(R::Names(u->costs[2], R::CostSlot::PopulationRoom));
    EXPECT_EQ(u->train_time, 25);
    EXPECT_EQ(u->train_loc, 109);
    EXPECT_EQ(u->button, 2);
    EXPECT_EQ(u->missiles, Fixed32::FromInt(1));
    EXPECT_EQ(u->max_missiles, 11);
    EXPECT_EQ(u->missile_area[1], Fixed32::FromInt(2));
    EXPECT_EQ(u->secondary_projectile, 851);
    EXPECT_EQ(u->garrison_graphic, 88);
    EXPECT_EQ(u->construction_graphic, 99);
    EXPECT_EQ(u->tech, 121);
    EXPECT_EQ(u->head_unit, 4);
    EXPECT_EQ(u->stack_unit, 5);
    EXPECT_EQ(u->transform_unit, 6);
    EXPECT_EQ(u->foundation_terrain, 7);
    EXPECT_EQ(u->garrison_type, 15);
    EXPECT_EQ(u->garrison_heal, Fixed32::FromInt(1));
    EXPECT_EQ(u->adjacent_mode, 1);
    EXPECT_EQ(u->clearance[1], FromDecimal(0.6));
    ASSERT_EQ(u->annex_count, 1);
    EXPECT_EQ(u->annexes[0].unit, 20);
    EXPECT_EQ(u->annexes[0].dx, Fixed32::FromInt(-1));
    EXPECT_EQ(u->annexes[0].dy, FromDecimal(1.5));
    EXPECT_EQ(u->icon, 12);

    ASSERT_EQ(u->task_count, 3);
    const R::UnitTask& full = u->tasks[0];  // 12 items: the twelfth is ignored
    EXPECT_EQ(full.ActionType, 5);
    EXPECT_EQ(full.ClassID, 15);
    EXPECT_EQ(full.UnitID, -1);
    EXPECT_EQ(full.ResourceIn, 1);
    EXPECT_EQ(full.WorkRange, FromDecimal(0.5));
    EXPECT_EQ(full.WorkValue1, FromDecimal(0.39));
    EXPECT_EQ(full.ResourceOut, 1);
    EXPECT_EQ(full.CarryingGraphicID, 200);
    EXPECT_EQ(full.AutoSearchTargets, 1);
    EXPECT_EQ(full.MovingGraphicID, 201);
    EXPECT_EQ(full.ProceedingGraphicID, 202);
    // Ten items are too few for either of the last two graphics, while the full task above sets
    // them to 201 and 202.
    const R::UnitTask& ten = u->tasks[1];  // 10 items: moving and proceeding graphics stay -1
    EXPECT_EQ(ten.ResourceOut, 3);
    EXPECT_EQ(ten.CarryingGraphicID, 4);
    EXPECT_EQ(ten.AutoSearchTargets, 1);
    EXPECT_EQ(ten.MovingGraphicID, -1);
    EXPECT_EQ(ten.ProceedingGraphicID, -1);
    // A task needs at least 6 values, as short_task.json shows below. The fields after those keep
    // their defaults: -1, -1 and 0.
    const R::UnitTask& six = u->tasks[2];
    EXPECT_EQ(six.ActionType, 3);
    EXPECT_EQ(six.ResourceOut, -1);
    EXPECT_EQ(six.CarryingGraphicID, -1);
    EXPECT_EQ(six.AutoSearchTargets, 0);
}

TEST(RulesLoader, TechsEffectsAndCivs) {
    bool ok = false;
    std::string reason;
    const std::string out = LoadQuietly("techs_effects_civs.json", ok, &reason);
    ASSERT_TRUE(ok) << reason;
    // The counts are again highest id plus one: tech 101, effect 9 and civ 4 give 102, 10 and 5.
    EXPECT_EQ(out, "[Rules] Loaded 0 unit slots, 102 tech slots, 10 effect slots, 5 civs\n");

    const R::TechRules* age = R::Tech(101);
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(R::TechLabel(101), "Advance");
    EXPECT_EQ(R::Get().tech_texts[101].name, "Feudal Age");
    EXPECT_EQ(R::Get().tech_texts[101].help, "h");
    // required_listed is the number of ids stored in required, so loops over that array must stop
    // there. required_count is a separate value, here 1.
    EXPECT_EQ(age->required_listed, 6);  // eight listed, six kept
    EXPECT_EQ(age->required[0], 120);
    EXPECT_EQ(age->required[5], 5);
    EXPECT_EQ(age->required_count, 1);
    ASSERT_EQ(age->cost_count, 1);
    EXPECT_TRUE(R::Names(age->costs[0], R::CostSlot::Food));
    EXPECT_EQ(age->costs[0].amount, 500);
    EXPECT_EQ(age->location, 109);
    EXPECT_EQ(age->time, 130);
    EXPECT_EQ(age->effect, 101);
    EXPECT_EQ(age->button, 1);
    EXPECT_EQ(age->icon, 3);
    EXPECT_EQ(age->type, 2);
    EXPECT_EQ(age->civ, 4);
    const R::TechRules* bare = R::Tech(5);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->civ, -1);
    EXPECT_EQ(bare->location, -1);
    EXPECT_EQ(bare->effect, -1);
    EXPECT_EQ(bare->icon, -1);
    EXPECT_EQ(bare->cost_count, 0);
    EXPECT_EQ(R::Tech(4), nullptr);       // a gap
    EXPECT_EQ(R::TechLabel(4), "");       // a gap in range has an empty label
    EXPECT_EQ(R::TechLabel(102), "");     // past the end

    const R::Effect* e = R::EffectById(9);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->commands.size(), 4u);
    EXPECT_EQ(e->commands[0].type, 5);
    EXPECT_EQ(e->commands[0].a, 50);
    EXPECT_EQ(e->commands[0].b, -1);
    EXPECT_EQ(e->commands[0].c, 104);
    EXPECT_EQ(e->commands[0].d, FromDecimal(0.75));
    // command is the index into e->commands. The value is rounded to thousandths before it is
    // stored in d, and d_whole holds it as a whole number for effects that need one.
    struct Whole { size_t command; int64_t raw; int32_t whole; };
    const Whole wholes[] = {
        {1, Core::FromThousandths(2500).raw, 3},     // halves away from zero
        {2, Core::FromThousandths(-2500).raw, -3},
        {3, 0, 0},                                   // below half a thousandth
    };
    for (const Whole& w : wholes) {
        EXPECT_EQ(e->commands[w.command].d.raw, w.raw) << w.command;
        EXPECT_EQ(e->commands[w.command].d_whole, w.whole) << w.command;
    }
    // An effect without commands is still a record, so the lookup returns it; the missing id 4
    // gives null.
    const R::Effect* empty = R::EffectById(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->commands.empty());
    EXPECT_EQ(R::EffectById(4), nullptr);

    // Civs 0 and 4 give five records; the later 4 replaces the earlier whole; -2 is skipped.
    ASSERT_EQ(R::Get().civs.size(), 5u);
    const R::CivRules* four = R::Civ(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->id, 4);
    EXPECT_EQ(four->name, "Four again");
    // The later record for civ 4 starts from defaults. Had the two been merged, fields of the
    // earlier one could still show here.
    EXPECT_EQ(four->tech_tree, -1);
    EXPECT_EQ(four->team_bonus, 3);
    EXPECT_TRUE(four->resources.empty());
    // Civ gaps differ from unit and tech gaps: the lookup returns a default record, not null. Its
    // id is 0, so a caller can spot a gap by comparing id with the number asked for.
    for (int gap = 1; gap <= 3; ++gap) {
        const R::CivRules* c = R::Civ(gap);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, 0);
        EXPECT_EQ(c->name, "");
        EXPECT_EQ(c->tech_tree, -1);
        EXPECT_EQ(c->team_bonus, -1);
        EXPECT_TRUE(c->enabled.empty());
    }
    EXPECT_EQ(R::Civ(0)->name, "Nature");
    EXPECT_EQ(R::Civ(5), nullptr);
    EXPECT_EQ(R::Civ(-1), nullptr);
}

TEST(RulesLoader, CivListsKeepTheirOrder) {
    R::Tables t;
    std::string reason;
    // Civs come as an array with the id inside the record, whereas units, techs and effects are
    // objects keyed by id.
    ASSERT_TRUE(R::Parse(R"({"civs": [{"id": 1, "resources": [0, 1.5, 0.3], "enabled": [83, 109, 70]}]})", t, &reason))
        << reason;
    // The single civ has id 1, so slot 0 is a gap in front of it.
    ASSERT_EQ(t.civs.size(), 2u);
    EXPECT_EQ(t.civs[1].resources, (std::vector<Fixed32>{Fixed32{}, FromDecimal(1.5), FromDecimal(0.3)}));
    // 83, 109, 70 is deliberately unsorted: the list must come back in file order.
    EXPECT_EQ(t.civs[1].enabled, (std::vector<int32_t>{83, 109, 70}));
}

TEST(RulesLoader, KeysAreVisitedInByteOrderAndALaterEqualIdReplacesTheRecord) {
    bool ok = false;
    LoadQuietly("key_order.json", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(R::Get().units.size(), 11u);
    // "07" comes before "7": the later member fills slot 7 afresh, keeping nothing of the earlier one.
    EXPECT_EQ(R::Get().unit_texts[7].name, "SEVEN-B");
    // 1 is the default hp, which shows that the value did not come over from the record under
    // "07".
    EXPECT_EQ(R::Unit(7)->hp, 1);
    EXPECT_EQ(R::Get().unit_texts[2].name, "TWO");
    // In byte order "10" comes before "2", yet each record lands in the slot of its number. The
    // visiting order matters just when two keys mean the same id.
    EXPECT_EQ(R::Get().unit_texts[10].name, "TEN");
}

TEST(RulesLoader, HostileAndMalformedFilesFailAndKeepTheFirstLoad) {
    bool ok = false;
    // This good load supplies the tables that must survive the failures below.
    LoadQuietly("minimal.json", ok);
    ASSERT_TRUE(ok);

    // reason is a fragment that must occur in the message, so the wording around it may change
    // freely.
    struct Case { const char* file; const char* reason; };
    const Case cases[] = {
        {"not_json.json", "malformed json"},
        {"not_object.json", "not an object"},
        {"huge_unit_key.json", "unit id 65536 is above 65535"},
        {"beyond_32_bits.json", "is not a 32-bit number"},
        {"key_without_digits.json", "is not a 32-bit number"},
        {"huge_civ_id.json", "above 65535"},
        {"civ_without_id.json", "no numeric \"id\""},
        {"civ_text_id.json", "no numeric \"id\""},
        {"units_not_object.json", "\"units\" is not an object"},
        {"unit_not_object.json", "unit 3: not an object"},
        {"hp_as_text.json", "\"hp\" is not a whole number"},
        {"hp_beyond_32_bits.json", "\"hp\" is not a whole number"},
        {"name_as_number.json", "\"name\" is not a text"},
        {"short_cost.json", "fewer than 2 values"},
        {"short_storage.json", "fewer than 3 values"},
        {"short_size.json", "\"size\" has fewer than 2 values"},
        {"short_task.json", "fewer than 6 values"},
        {"short_annex.json", "fewer than 3 values"},
        {"short_damage_graphic.json", "fewer than 3 values"},
        {"short_displacement.json", "\"displacement\" has fewer than 3 values"},
        {"empty_standing.json", "\"standing\" has no value"},
        {"attack_not_array.json", "an entry of \"attacks\" is not an array"},
        {"costs_not_array.json", "\"costs\" is not an array"},
        {"speed_as_bool.json", "\"speed\" is not a number"},
        {"short_command.json", "fewer than 5 values"},
        {"command_d_as_text.json", "\"commands\" is not a number"},
        {"required_as_text.json", "\"required\""},
        {"restriction_not_array.json", "terrain restriction is not an array"},
        {"restriction_text_value.json", "terrain restriction value"},
        {"resources_as_text.json", "\"resources\" is not an array"},
        {"does_not_exist.json", "cannot open the file"},
    };
    for (const Case& c : cases) {
        std::string reason;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Load gets a reason pointer here, and the same failure must also reach standard error.
        ok = R::Load(RulesFixture(std::string("bad/") + c.file), &reason);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << c.file;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
        // The "Loaded" line must not appear for a file that was rejected, even if part of it was
        // readable.
        EXPECT_EQ(out, "") << c.file;
        // Position 0 makes rfind a prefix test: the error has to begin with the loader's tag.
        EXPECT_EQ(err.rfind("[Rules] ", 0), 0u) << c.file << ": " << err;
        // The tables of the first load stay in place.
        ASSERT_EQ(R::Get().units.size(), 8u) << c.file;
        ASSERT_NE(R::Unit(7), nullptr) << c.file;
        EXPECT_EQ(R::Get().unit_texts[7].name, "X") << c.file;
    }
}

TEST(RulesLoader, OpenFailureNamesThePath) {
    testing::internal::CaptureStderr();
    // The reason argument is left out, which is allowed; the message on standard error is then the
    // sole explanation.
    EXPECT_FALSE(R::Load("/nonexistent/rules.json"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Rules] Cannot open /nonexistent/rules.json\n");
}

TEST(RulesLoader, IdBoundsAndSkippedKeys) {
    // techs is the expected vector size after parsing, the highest id plus one. It is 0 for a
    // rejected text, so a failed Parse leaves no partly filled table.
    struct Case { const char* json; bool ok; size_t techs; };
    // Two limits apply in turn. A key must first fit in 32 bits, so -2147483648 is skipped but
    // -2147483649 is an error. Then it must not exceed 65535, which also bounds the table: 65535
    // gives 65536 slots, while 2147483647 is refused. A key without digits is an error, not id 0.
    const Case cases[] = {
        {R"({"techs": {"-3": {}}})", true, 0},                  // negative keys are skipped
        {R"({"techs": {"-2147483648": {}}})", true, 0},
        {R"({"techs": {"-2147483649": {}}})", false, 0},        // beyond 32 bits
        {R"({"techs": {"65535": {}}})", true, 65536},          // the largest id allowed
        {R"({"techs": {"65536": {}}})", false, 0},
        {R"({"techs": {"2147483647": {}}})", false, 0},
        {R"({"techs": {"\t-0": {}}})", true, 1},                // "-0" is id 0
        {R"({"techs": {"": {}}})", false, 0},
        {R"({"techs": {"+": {}}})", false, 0},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, or the slots of an earlier one would falsify the count.
        R::Tables t;
        std::string reason;
        EXPECT_EQ(R::Parse(c.json, t, &reason), c.ok) << c.json << " " << reason;
        EXPECT_EQ(t.techs.size(), c.techs) << c.json;
    }
}

TEST(RulesLoader, ValueForms) {
    // Integers truncate towards zero and accept booleans; flags store 1 for any non-zero value.
    R::Tables t;
    std::string reason;
    // The values probe the edges: -7.9 becomes -7, true becomes 1, the flag -3 becomes 1, and
    // garrison and carry sit at the two ends of the 32-bit range.
    ASSERT_TRUE(R::Parse(R"({"units": {"1": {"hp": -7.9, "class": true, "enabled": -3, "garrison": 2147483647,
                               "carry": -2147483648, "speed": -0.001, "sounds": 4, "missile": [1]}}})",
                         t, &reason))
        << reason;
    const R::UnitRules& u = t.units[1];
    EXPECT_EQ(u.hp, -7);
    EXPECT_EQ(u.unit_class, 1);
    EXPECT_EQ(u.enabled, 1);
    EXPECT_EQ(u.garrison, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so -2147483648 would
    // have a wider type.
    EXPECT_EQ(u.carry, -2147483647 - 1);
    // -0.001 * 2^32 = -4294967.296, stored without its fraction.
    EXPECT_EQ(u.speed.raw, -4294967);
    // A nested record that is not an object leaves its defaults.
    EXPECT_EQ(u.sounds.move, -1);
    EXPECT_EQ(u.missile.type, 0);
    // One above the largest 32-bit value fails the whole text; it is neither wrapped nor clamped.
    EXPECT_FALSE(R::Parse(R"({"units": {"1": {"garrison": 2147483648}}})", t, &reason));
    // null is not the same as a missing key: a missing one gives the default, this one is an
    // error.
    EXPECT_FALSE(R::Parse(R"({"units": {"1": {"hp": null}}})", t, &reason));
}

TEST(RulesLookups, ClassValueAndIsBuilding) {
    // The array has a fixed capacity, so the count passed beside it decides how many entries are
    // valid.
    std::array<R::ClassAmount, R::kMaxClassAmounts> list{};
    list[0] = {4, 3};
    list[1] = {8, 15};
    list[2] = {4, 9};
    EXPECT_EQ(R::ClassValue(list, 0, 4, -1), -1);      // count 0 gives the fallback
    EXPECT_EQ(R::ClassValue(list, 3, 4, -1), 3);       // a class listed twice gives the first
    EXPECT_EQ(R::ClassValue(list, 1, 8, 1000), 1000);  // past the count
    EXPECT_EQ(R::ClassValue(list, 3, 8, -1), 15);
    EXPECT_EQ(R::ClassValue(list, 99, 7, -2), -2);     // a count past the capacity reads no further
    // A negative count behaves like an empty list.
    EXPECT_EQ(R::ClassValue(list, -4, 4, -2), -2);

    struct Case { int32_t type, unit_class; bool building; };
    // Type 80 alone is not enough: classes 51 and 54 are excluded. The class alone is not enough
    // either, as {70, 3} shows.
    const Case cases[] = {{80, 3, true}, {80, 51, false}, {80, 54, false}, {70, 3, false}, {80, -1, true}, {30, 51, false}};
    for (const Case& c : cases) {
        R::UnitRules u;
        u.type = c.type;
        u.unit_class = c.unit_class;
        EXPECT_EQ(R::IsBuilding(u), c.building) << c.type << "/" << c.unit_class;
    }
}

TEST(RulesLookups, CostSlotsAndResourceTypesStayApart) {
    using Core::ResourceType;
    // Gold and stone swap places between the two numberings; food and wood agree.
    EXPECT_EQ(R::CostSlotOf(ResourceType::Food), R::CostSlot::Food);
    EXPECT_EQ(R::CostSlotOf(ResourceType::Wood), R::CostSlot::Wood);
    // Gold is cost slot 3 and stone slot 2. Casting a slot number straight to ResourceType would
    // therefore charge stone for a gold price, so conversions must go through these two functions.
    EXPECT_EQ(R::SlotNumber(R::CostSlotOf(ResourceType::Gold)), 3);
    EXPECT_EQ(R::SlotNumber(R::CostSlotOf(ResourceType::Stone)), 2);
    // Converting there and back must return the type it started from, which catches a swap made in
    // one direction alone.
    for (ResourceType t : {ResourceType::Food, ResourceType::Wood, ResourceType::Gold, ResourceType::Stone})
        EXPECT_EQ(R::ResourceTypeOf(R::SlotNumber(R::CostSlotOf(t))), t);
    // Population room is a cost slot but no resource type, so the result is an empty optional that
    // callers must test before use. Numbers outside the table, such as -1 and 36, give the same.
    EXPECT_FALSE(R::ResourceTypeOf(R::SlotNumber(R::CostSlot::PopulationRoom)).has_value());
    EXPECT_FALSE(R::ResourceTypeOf(-1).has_value());
    EXPECT_FALSE(R::ResourceTypeOf(36).has_value());
}

} // namespace
