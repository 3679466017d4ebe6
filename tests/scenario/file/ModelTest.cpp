// The scenario record is a plain value: defaults, deep copies, and an equality that sees every member.
#include "scenario/file/Model.h"

#include <gtest/gtest.h>

namespace {

// Starts the equality and copy tests from one small record in which the fifth trigger of six holds
// two effects and a condition. The equality test changes a single member in a fresh copy for each
// row and expects the copy to differ; the copy test edits deep inside a copy and looks at the
// source. The last test works from default records and writes numbers through Field to learn which
// member each index reaches.
Scenario::File WithTriggers() {
    Scenario::File f;
    f.triggers.resize(6);
    f.triggers[4].effects.resize(2);
    f.triggers[4].effects[1].text = "hold";
    f.triggers[4].conditions.resize(1);
    return f;
}

TEST(ScenarioModel, EqualityComparesEveryMemberKeptTablesToo) {
    const Scenario::File base = WithTriggers();
    EXPECT_TRUE(Scenario::File{} == Scenario::File{});
    struct Change {
        const char* what;
        void (*apply)(Scenario::File&);
    };
    // Each change must move its member off the value it has in the base record: conquest starts at
    // 1, for example, so its row stores 0.
    const Change changes[] = {
        {"victory without conquest", [](Scenario::File& f) { f.victory.conquest = 0; }},
        {"a kept slot's second blob", [](Scenario::File& f) { f.kept.slots[3].blob2 = "x"; }},
        {"a unit's stored x bits", [](Scenario::File& f) { f.players[2].units.resize(1), f.players[2].units[0].x_bits = 1; }},
        {"the body version's bits (-0 against +0)", [](Scenario::File& f) { f.kept.body_version = 0.0f; }},
        {"the trigger version's bits", [](Scenario::File& f) { f.kept.trigger_version = 1.6000000000000003; }},
        {"an effect's bare terminator", [](Scenario::File& f) { f.triggers[4].effects[0].sound_bare_nul = 1; }},
        {"a condition order", [](Scenario::File& f) { f.triggers[4].condition_order = {0}; }},
        {"a settings tail", [](Scenario::File& f) { f.kept.settings[7].tail = "t"; }},
        {"a slot's disabled count", [](Scenario::File& f) { f.kept.slots[12].disabled_counts[2] = 1; }},
        {"a text's string id", [](Scenario::File& f) { f.texts[5].string_id = 3; }},
    };
    for (const Change& c : changes) {
        // A fresh copy for each row, so that no earlier change can make a later row unequal.
        Scenario::File changed = base;
        c.apply(changed);
        EXPECT_FALSE(changed == base) << c.what;
    }
    // Bit patterns, not values: -0 and +0 differ, a NaN equals itself.
    Scenario::File a = base, b = base;
    // Compared as floats, -0 and +0 are equal, so this pair differs only if the stored bits are
    // compared.
    a.kept.body_version = -0.0f, b.kept.body_version = 0.0f;
    EXPECT_FALSE(a == b);
    a.kept.trigger_version = b.kept.trigger_version = std::numeric_limits<double>::quiet_NaN();
    // Also clears the -0 against +0 difference set above, which would otherwise keep the two
    // records unequal.
    a.kept.body_version = b.kept.body_version = 1.2f;
    EXPECT_TRUE(a == b);
}

TEST(ScenarioModel, ACopyIsDeep) {
    const Scenario::File source = WithTriggers();
    Scenario::File copy = source;
    EXPECT_TRUE(copy == source);
    // Both edits go through nested vectors, so storage shared between copy and source would show
    // up in the source.
    copy.triggers[4].effects[1].text = "changed";
    copy.triggers[4].conditions[0].timer = 5;
    EXPECT_EQ(source.triggers[4].effects[1].text, "hold");
    EXPECT_EQ(source.triggers[4].conditions[0].timer, -1);
    EXPECT_FALSE(copy == source);
}

TEST(ScenarioModel, DefaultsAndKindNames) {
    const Scenario::Trigger t;
    EXPECT_EQ(t.enabled, 1);
    EXPECT_EQ(t.looping, 0);
    EXPECT_EQ(t.description_id, -1);
    EXPECT_TRUE(t.effects.empty() && t.conditions.empty());
    Scenario::Condition c;
    // The kind is not among the numbered fields: it starts at 0, while what Field reaches starts
    // at -1.
    EXPECT_EQ(c.kind, 0);
    for (int i = 0; i < Scenario::kConditionFields; ++i) EXPECT_EQ(Scenario::Field(c, i), -1) << i;
    Scenario::Effect e;
    for (int i = 0; i < Scenario::kEffectFields; ++i) EXPECT_EQ(Scenario::Field(e, i), -1) << i;
    EXPECT_EQ(e.text_bare_nul + e.sound_bare_nul, 0);
    // The field order of the file records: each index names its own member.
    for (int i = 0; i < Scenario::kEffectFields; ++i) Scenario::Field(e, i) = i;
    // Each field now holds its own index, so a named member reads back as its position in the
    // record.
    EXPECT_EQ(e.selected_count, 4);
    EXPECT_EQ(e.area.x0, 16);
    EXPECT_EQ(e.panel_position, 22);
    for (int i = 0; i < Scenario::kConditionFields; ++i) Scenario::Field(c, i) = i;
    EXPECT_EQ(c.timer, 7);
    EXPECT_EQ(c.area.y1, 12);
    EXPECT_EQ(c.ai_signal, 15);
    const Scenario::File f;
    EXPECT_EQ(f.view_x, -1);
    EXPECT_EQ(f.victory.conquest, 1);
    EXPECT_EQ(f.kept.slots[9].seat_extra, 4u);
    EXPECT_EQ(f.kept.slots[9].age, -1);
    EXPECT_EQ(f.kept.unit_sections, 9u);
    EXPECT_EQ(f.players[0].name_id, -1);

    // Kinds 19 and 23 (effects, below) are the last with a name; the next number up, or a negative
    // one, gives "Unknown".
    const std::pair<int, const char*> conditions[] = {{0, "None"}, {9, "Research Technology"}, {19, "Difficulty Level"}, {20, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [kind, name] : conditions) EXPECT_STREQ(Scenario::ConditionName(kind), name);
    const std::pair<int, const char*> effects[] = {{2, "Research Technology"}, {12, "Task Object"}, {23, "Use Advanced Buttons"}, {24, "Unknown"}};
    for (const auto& [kind, name] : effects) EXPECT_STREQ(Scenario::EffectName(kind), name);
}

} // namespace
