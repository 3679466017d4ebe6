// The trigger tab: new, removed and moved triggers with the effects that name them, kind changes that
// clear, the map picks of areas and objects, kinds from a file outside the tables, and a trigger made in
// the panel that is saved, reopened and fires in a game of the scenario.
#include "tests/editor/PanelsFixture.h"

#include "scenario/Setup.h"
#include "scenario/world/Triggers.h"
#include "sim/world/Simulation.h"

namespace {

using editor_test::At;
using editor_test::Blank;
using editor_test::Choose;
using editor_test::Click;
using editor_test::EditorTest;
using editor_test::OnTab;
using editor_test::Reopened;
using editor_test::Shown;
using editor_test::TypeInto;

Scenario::Effect Activate(int32_t index) {
    Scenario::Effect e;
    e.kind = 8;
    e.trigger_index = index;
    return e;
}

// n triggers "T0".."Tn-1"; the first holds effects naming each of names.
Scenario::File WithTriggers(int n, std::vector<int32_t> names = {}) {
    Scenario::File f = Blank(40, 40);
    for (int k = 0; k < n; ++k) {
        Scenario::Trigger t;
        t.name = "T" + std::to_string(k);
        f.triggers.push_back(t);
    }
    for (const int32_t i : names) f.triggers[0].effects.push_back(Activate(i));
    return f;
}

std::vector<int32_t> Named(const Scenario::Trigger& t) {
    std::vector<int32_t> out;
    for (const Scenario::Effect& e : t.effects) out.push_back(e.trigger_index);
    return out;
}

TEST_F(EditorTest, TheColumnAddsRemovesAndMovesTriggersAndEffectsFollow) {
    editor_test::Open(state, WithTriggers(3));
    OnTab(state, 10);
    Click(state, state.trigger_rects[5]);
    ASSERT_EQ(state.file.triggers.size(), 4u);
    EXPECT_EQ(state.file.triggers[3].name, "Trigger 3");
    EXPECT_EQ(state.file.triggers[3].enabled, 1);
    EXPECT_EQ(state.file.triggers[3].description_id, -1);
    EXPECT_EQ(state.trigger_choice, 3);
    EXPECT_EQ(state.trigger_fields[0], "Trigger 3");
    EXPECT_EQ(state.modified, 1);
    EXPECT_EQ(state.file.trigger_order, (std::vector<int32_t>{0, 1, 2, 3}));

    // Removing trigger 2 of 5: 2 names none, 4 becomes 3, one past the list names none.
    editor_test::Open(state, WithTriggers(5, {2, 4, 1, 0, 7}));
    OnTab(state, 10);
    state.trigger_choice = 2;
    Click(state, state.trigger_rects[6]);
    ASSERT_EQ(state.file.triggers.size(), 4u);
    EXPECT_EQ(state.file.triggers[2].name, "T3");
    EXPECT_EQ(Named(state.file.triggers[0]), (std::vector<int32_t>{-1, 3, 1, 0, -1}));
    EXPECT_EQ(state.trigger_choice, 2);
    EXPECT_EQ(state.item_choice, -1);
    // The last one removed: the choice follows to the new last.
    state.trigger_choice = 3;
    Click(state, state.trigger_rects[6]);
    EXPECT_EQ(state.trigger_choice, 2);

    // Moving trigger 2 up trades it with 1 in every effect; the top one cannot go up.
    editor_test::Open(state, WithTriggers(5, {2, 1, 3}));
    OnTab(state, 10);
    state.trigger_choice = 2;
    Click(state, state.trigger_rects[2]);
    EXPECT_EQ(state.trigger_choice, 1);
    EXPECT_EQ(state.file.triggers[1].name, "T2");
    EXPECT_EQ(Named(state.file.triggers[0]), (std::vector<int32_t>{1, 2, 3}));
    Click(state, state.trigger_rects[3]);
    EXPECT_EQ(state.trigger_choice, 2);
    EXPECT_EQ(Named(state.file.triggers[0]), (std::vector<int32_t>{2, 1, 3}));
    state.trigger_choice = 0;
    const std::vector<Scenario::Trigger> before = state.file.triggers;
    Click(state, state.trigger_rects[2]);
    EXPECT_EQ(state.file.triggers, before);
}

TEST_F(EditorTest, AKindChangeClearsTheFieldsAndAnEffectsTextsAndObjects) {
    Scenario::File f = WithTriggers(1);
    Scenario::Condition c;
    c.kind = 3;
    c.amount = 5;
    c.player = 2;
    c.area = {1, 2, 3, 4};
    f.triggers[0].conditions.push_back(c);
    Scenario::Effect e;
    e.kind = 3;
    e.source_player = 1;
    e.text = "Hello";
    e.sound_file = "horn";
    e.selected = {4, 5};
    e.selected_count = 2;
    f.triggers[0].effects.push_back(e);
    editor_test::Open(state, f);
    OnTab(state, 10);
    state.trigger_choice = 0;
    state.item_choice = 0;
    state.trigger_panel = 0;
    Editor::LoadTriggerFields(state);
    EXPECT_EQ(state.trigger_fields[8], "5");
    const SDL_Rect kind = At(state, 4, 22, 200, 20);
    ASSERT_TRUE(Choose(state, kind, 10));
    Scenario::Condition want;
    want.kind = 10;
    EXPECT_EQ(state.file.triggers[0].conditions[0], want);
    state.item_choice = 1;
    ASSERT_TRUE(Choose(state, kind, 20));
    const Scenario::Effect& now = state.file.triggers[0].effects[0];
    EXPECT_EQ(now.kind, 20);
    EXPECT_TRUE(now.text.empty());
    EXPECT_TRUE(now.sound_file.empty());
    EXPECT_TRUE(now.selected.empty());
    for (int i = 0; i < Scenario::kEffectFields; ++i) EXPECT_EQ(Scenario::Field(now, i), -1) << i;
}

TEST_F(EditorTest, MapPicksNormaliseAreasAddAnObjectOnceAndEndWithoutAChoice) {
    Scenario::File f = WithTriggers(1);
    Scenario::Condition area;
    area.kind = 5;
    f.triggers[0].conditions.push_back(area);
    Scenario::Effect kill;
    kill.kind = 14;
    f.triggers[0].effects.push_back(kill);
    f.players[1].units.push_back(editor_test::Object(0, 83, 10.5, 12.5));
    f.next_unit_id = 1;
    editor_test::Open(state, f);
    OnTab(state, 10);
    state.trigger_choice = 0;
    state.item_choice = 0;
    state.trigger_panel = 0;
    // The area's pick button, then lower-right to upper-left: file tile (W - 1 - y, x) at world (x, y).
    Click(state, At(state, 385, 49, 175, 20));
    EXPECT_EQ(state.pick_mode, Editor::kPickArea);
    state.modified = 0;
    Editor::TriggerPick(state, 30, 5);
    EXPECT_EQ(state.pick_mode, Editor::kPickArea);
    EXPECT_EQ(state.modified, 0);
    Editor::TriggerPick(state, 10, 25);
    EXPECT_EQ(state.pick_mode, 0);
    EXPECT_EQ(state.modified, 1);
    EXPECT_EQ(state.file.triggers[0].conditions[0].area, (Scenario::Area{14, 10, 34, 30}));

    // The kill effect's objects: the same object twice is listed once; a press on nothing goes on.
    state.item_choice = 1;
    Click(state, At(state, 385, 2, 175, 20));
    ASSERT_EQ(state.pick_mode, Editor::kPickObjects);
    Core::Fixed32 wx, wy;
    Editor::ToWorldPosition(40, f.players[1].units[0].x, f.players[1].units[0].y, wx, wy);
    for (int k = 0; k < 2; ++k) Editor::TriggerPick(state, float(wx.ToDouble()), float(wy.ToDouble()));
    Editor::TriggerPick(state, 35, 35);
    const Scenario::Effect& e = state.file.triggers[0].effects[0];
    EXPECT_EQ(e.selected, std::vector<int32_t>{0});
    EXPECT_EQ(e.selected_count, 1);
    EXPECT_EQ(state.pick_mode, Editor::kPickObjects);
    // Escape ends it.
    Editor::HandleEvent(state, editor_test::Key(SDLK_ESCAPE));
    EXPECT_EQ(state.pick_mode, 0);

    // A pick armed for the condition that is then deselected ends at the next press and changes nothing.
    state.item_choice = 0;
    Click(state, At(state, 385, 49, 175, 20));
    state.item_choice = -1;
    const std::vector<Scenario::Trigger> before = state.file.triggers;
    Editor::TriggerPick(state, 12, 12);
    EXPECT_EQ(state.pick_mode, 0);
    EXPECT_EQ(state.file.triggers, before);
}

TEST_F(EditorTest, KindsFromAFileOutsideTheTablesAreClampedAndTheLevelsShowFive) {
    for (const int32_t j : {0, 2, 9}) {
        EXPECT_EQ(Editor::ConditionUses(99, j), Editor::ConditionUses(19, j)) << j;
        EXPECT_EQ(Editor::ConditionUses(-7, j), Editor::ConditionUses(0, j)) << j;
        EXPECT_EQ(Editor::EffectUses(1 << 30, j), Editor::EffectUses(23, j)) << j;
    }
    EXPECT_FALSE(Editor::ConditionUses(5, 16));
    EXPECT_FALSE(Editor::EffectUses(5, -1));
    Scenario::File f = WithTriggers(1);
    Scenario::Condition odd;
    odd.kind = 99;
    odd.amount = 17;
    f.triggers[0].conditions.push_back(odd);
    Scenario::Effect wild;
    wild.kind = -4;
    wild.trigger_index = 1 << 30;
    f.triggers[0].effects.push_back(wild);
    editor_test::Open(state, f);
    OnTab(state, 10);
    state.trigger_choice = 0;
    state.item_choice = 0;
    state.trigger_panel = 0;
    // Kind 99 reads as 19: its amount is one of the five levels (17 shown as the last), no amount field.
    EXPECT_EQ(Shown(state, At(state, 4, 22, 200, 20)), 99);
    state.ui.open_target = nullptr;
    EXPECT_EQ(Shown(state, At(state, 230, 22, 150, 20)), 4);
    EXPECT_EQ(state.ui.open_items.size(), 5u);
    state.ui.open_target = nullptr;
    Click(state, At(state, 385, 116, 90, 20));
    EXPECT_EQ(state.ui.focused, nullptr);
    ASSERT_TRUE(Choose(state, At(state, 230, 22, 150, 20), 2));
    EXPECT_EQ(state.file.triggers[0].conditions[0].amount, 2);
    // The effect of kind -4 has no fields; nothing it holds is touched by a pass.
    state.item_choice = 1;
    Editor::HandleEvent(state, editor_test::Other());
    EXPECT_EQ(state.file.triggers[0].effects[0].trigger_index, 1 << 30);
}

TEST_F(EditorTest, ATriggerMadeInThePanelIsSavedReopenedAndFiresInTheGame) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(40, 40));
    OnTab(state, 10);
    Click(state, state.trigger_rects[5]);
    TypeInto(state, At(state, 2, 26, 175, 22), "Welcome");
    Click(state, At(state, 390, 4 + 22, 60, 22));  // objective on
    Click(state, state.trigger_rects[11]);       // a condition
    ASSERT_TRUE(Choose(state, At(state, 4, 22, 200, 20), 10));
    TypeInto(state, At(state, 230, 22, 90, 20), "1");
    Click(state, state.trigger_rects[12]);       // an effect
    EXPECT_EQ(state.item_choice, 1);
    ASSERT_TRUE(Choose(state, At(state, 4, 22, 200, 20), 20));
    Click(state, At(state, 230, 65, 330, 60));
    Editor::HandleEvent(state, editor_test::Typed("Onward"));
    TypeInto(state, At(state, 230, 22, 90, 20), "5");
    TypeInto(state, At(state, 510, 22, 40, 20), "1");
    const Scenario::File back = Reopened(state);
    ASSERT_EQ(back.triggers.size(), 1u);
    const Scenario::Trigger& t = back.triggers[0];
    EXPECT_EQ(t.name, "Welcome");
    EXPECT_EQ(t.objective, 1);
    ASSERT_EQ(t.conditions.size(), 1u);
    EXPECT_EQ(t.conditions[0].kind, 10);
    EXPECT_EQ(t.conditions[0].timer, 1);
    ASSERT_EQ(t.effects.size(), 1u);
    EXPECT_EQ(t.effects[0].kind, 20);
    EXPECT_EQ(t.effects[0].text, "Onward");
    EXPECT_EQ(t.effects[0].display_time, 5);
    EXPECT_EQ(t.effects[0].panel_position, 1);
    EXPECT_EQ(t.condition_order, std::vector<int32_t>{0});
    EXPECT_EQ(t.effect_order, std::vector<int32_t>{0});

    // A game of the reopened scenario shows the line once its timer ran.
    testing::internal::CaptureStdout();
    ECS::Simulation world;
    world.scenario = &back;
    Core::GameSetup setup = Core::DefaultSetup();
    Scenario::SetupFor(back, setup);
    setup.scenario_path = "<reopened>";
    ASSERT_TRUE(world.Init(setup));
    for (int k = 0; k < 250; ++k) world.Update(16);
    testing::internal::GetCapturedStdout();
    const ECS::Triggers::State* triggers = world.registry.Ctx().Find<ECS::Triggers::State>();
    ASSERT_NE(triggers, nullptr);
    ASSERT_EQ(triggers->status.size(), 1u);
    EXPECT_EQ(triggers->status[0].fired, 1);
    const ECS::Triggers::Display* display = world.registry.Ctx().Find<ECS::Triggers::Display>();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(std::any_of(display->lines.begin(), display->lines.end(),
                            [](const ECS::Triggers::Shown& s) { return s.text == "Onward"; }));
}

} // namespace
