// The objectives dialog: which objective triggers are listed, in which order and how, the instructions
// and hints, the victory text of a generated map, scrolling, and rows kept while nothing changes.
#include "DialogWorld.h"

#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/Triggers.h"
#include "tests/sim/buildings/BuildingWorld.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <memory>

namespace {

using namespace DialogTest;
using GameDialogs::ObjectiveLine;

// An empty text counts as blank too, since the search then finds nothing. A struck row never does,
// so Shown still reports a struck row without text, as a bare "~".
bool Blank(const ObjectiveLine& row) { return row.text.find_first_not_of(' ') == std::string::npos && !row.struck; }

// The texts of the rows that are not blank, "~" before a struck one.
std::vector<std::string> Shown(const std::vector<ObjectiveLine>& rows) {
    std::vector<std::string> texts;
    for (const ObjectiveLine& row : rows)
        if (!Blank(row)) texts.push_back((row.struck ? "~" : "") + row.text);
    return texts;
}

class Objectives : public World {
protected:
    // A scenario of objective triggers (text, order) in the world, its trigger state made from it.
    void Scenario(const std::vector<std::pair<std::string, int32_t>>& objectives, const std::string& hints = {}) {
        // The method shares its name with the namespace. Before "::" only namespaces, types and
        // templates are looked up, so Scenario::File still finds the namespace from inside the
        // class.
        Scenario::File file;
        // Text 0 holds the instructions that stand in when no objective shows; text 1 holds the
        // hints, and leaving it empty means there is no hints tab.
        file.texts[0].text = "Hold the ford.";
        file.texts[1].text = hints;
        // The plain trigger takes index 0, so the first objective is trigger 1 and Status(1)
        // reaches it. It also shows that triggers without the objective flag are left out of the
        // rows.
        Scenario::Trigger plain;
        plain.description = "not an objective";
        file.triggers.push_back(plain);
        for (const auto& [text, order] : objectives) {
            Scenario::Trigger t;
            t.objective = 1;
            t.objective_order = order;
            t.description = text;
            file.triggers.push_back(t);
        }
        // The scenario goes into the context first because Setup is given the one ScenarioOf finds
        // there, dereferenced without a check. One test calls this method twice in the same world,
        // so a second call has to replace the first scenario and its state.
        r.Ctx().Emplace<Scenario::File>(file);
        ECS::Triggers::Setup(r, *ECS::Triggers::ScenarioOf(r), {});
    }
    // Valid only after Scenario() has made the state, as the result of Read is not checked for
    // null. An index past the end throws through at() instead of reading stray memory.
    ECS::Triggers::Status& Status(size_t trigger) { return ECS::Triggers::Read(r)->status.at(trigger); }
    std::vector<ObjectiveLine> Rows(int32_t tab = 0) { return GameDialogs::ObjectiveRows(*sim, tab); }
};

TEST_F(Objectives, ListedByDescriptionOrderEachFollowedByABlankRow) {
    // The objective with order 5 comes first in the file and the one with order 2 second, so file
    // order and display order differ. Two objectives with a blank row after each make four rows;
    // the plain trigger adds none.
    Scenario({{"Take the tower.", 5}, {"Gather wood.", 2}});
    const std::vector<ObjectiveLine> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Gather wood.");
    EXPECT_TRUE(Blank(rows[1]));
    EXPECT_EQ(rows[2].text, "Take the tower.");
    EXPECT_TRUE(Blank(rows[3]));
}

TEST_F(Objectives, EnabledAndFiredDecideWhetherAndHowOneShows) {
    struct Case {
        const char* name;
        uint8_t enabled, fired;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"neither: hidden, and the instructions stand in", 0, 0, {"Hold the ford."}},
        {"enabled: plain", 1, 0, {"Win."}},
        {"fired and disabled: reached, struck", 0, 1, {"~Win."}},
        {"fired and still enabled (looping): plain", 1, 1, {"Win."}},
    };
    Scenario({{"Win.", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one world, so both fields are written each time and no case inherits a
        // value from the one before.
        Status(1).enabled = c.enabled;
        Status(1).fired = c.fired;
        EXPECT_EQ(Shown(Rows()), c.shown);
    }
}

TEST_F(Objectives, NoObjectivesShowTheInstructionsAndNoHintsNoTabs) {
    Scenario({});
    const std::vector<ObjectiveLine> rows = Rows();
    // The instructions come after a blank row, the reverse of objectives, whose blank row follows
    // the text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(Blank(rows[0]));
    EXPECT_EQ(rows[1].text, "Hold the ford.");
    EXPECT_FALSE(GameDialogs::HasHints(*sim));

    // Where the second tab would be, a click does nothing.
    D().dialog = GameDialogs::kObjectives;
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50016, kW, kH);
    const SDL_Rect tab{theme.offset_x + 148, theme.offset_y + 425, 116, 63};
    ClickAt(tab);
    EXPECT_EQ(D().tab, 0);
    EXPECT_EQ(D().dialog, GameDialogs::kObjectives);
}

TEST_F(Objectives, TheHintsTab) {
    Scenario({{"Win.", 1}}, "Watch the river.");
    ASSERT_TRUE(GameDialogs::HasHints(*sim));
    // On tab 1 string 10911 is a row of its own above the hints, and the objective "Win." does not
    // appear.
    EXPECT_EQ(Shown(Rows(1)), (std::vector<std::string>{Core::Strings::Get(10911), "Watch the river."}));
    D().dialog = GameDialogs::kObjectives;
    // A scroll other than 0 is set beforehand, so the check after the click can tell a reset from
    // a value that was 0 all along.
    D().scroll = 3;
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50016, kW, kH);
    ClickAt(SDL_Rect{theme.offset_x + 148, theme.offset_y + 425, 116, 63});
    EXPECT_EQ(D().tab, 1);
    EXPECT_EQ(D().scroll, 0);
    ClickAt(SDL_Rect{theme.offset_x + 31, theme.offset_y + 425, 116, 63});
    EXPECT_EQ(D().tab, 0);
    ClickAt(SDL_Rect{theme.offset_x + 270, theme.offset_y + 445, 145, 30});
    EXPECT_EQ(D().dialog, GameDialogs::kNone) << "the close button";
}

TEST_F(Objectives, AGeneratedMapShowsItsVictoryCondition) {
    struct Case {
        Core::VictoryKind kind;
        uint8_t regicide;
        int32_t text;
    };
    // Regicide adds 26 to the text's number: Conquest goes from 9823 to 9849, TimeLimit from 9821
    // to 9847, Score from 9822 to 9848. Custom with regicide gives 9846, which is 9820 + 26, so it
    // shares the number Standard starts from.
    const Case cases[] = {{Core::VictoryKind::Conquest, 1, 9849}, {Core::VictoryKind::Conquest, 0, 9823},
                          {Core::VictoryKind::TimeLimit, 0, 9821}, {Core::VictoryKind::TimeLimit, 1, 9847},
                          {Core::VictoryKind::Score, 0, 9822},     {Core::VictoryKind::Score, 1, 9848},
                          {Core::VictoryKind::Standard, 0, 9820},  {Core::VictoryKind::Custom, 1, 9846}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The setup is changed before Start so that the new match is made from it. No scenario is
        // placed in this test, so the only row shown is the victory text.
        setup.victory_kind = c.kind;
        setup.regicide = c.regicide;
        Start();
        EXPECT_EQ(GameDialogs::VictoryText(*sim), c.text);
        EXPECT_EQ(Shown(Rows()), std::vector<std::string>{Core::Strings::Get(c.text)});
    }
    // A simulation that never got a setup falls back to the text of a Standard game without
    // regicide.
    ECS::Simulation bare;
    EXPECT_EQ(GameDialogs::VictoryText(bare), 9820) << "no setup";
}

TEST_F(Objectives, TheWheelStopsAtTheLastPage) {
    std::vector<std::pair<std::string, int32_t>> many;
    // Each objective takes two rows, so 300 of them give 600, far more than a page holds.
    for (int32_t i = 0; i < 300; ++i) many.push_back({"Objective " + std::to_string(i), i});
    Scenario(many);
    D().dialog = GameDialogs::kObjectives;
    const int32_t rows = static_cast<int32_t>(Rows().size());
    // The furthest scroll leaves the last row at the bottom of the page, so it is the row count
    // less one page and not the row count itself.
    const int32_t last = rows - GameDialogs::ObjectivePage();
    ASSERT_GT(last, 0);
    // A negative wheel step moves down the list, one row for each notch: -5 takes the scroll from
    // 0 to 5.
    Send(Wheel(-5));
    EXPECT_EQ(D().scroll, 5);
    Send(Wheel(-100000));
    EXPECT_EQ(D().scroll, last);
    const Screens::Theme& theme = GameDialogs::GameDialogTheme(50016, kW, kH);
    ClickAt(SDL_Rect{theme.offset_x + 425, theme.offset_y + 405, 20, 20});
    EXPECT_EQ(D().scroll, last) << "the down arrow too";
    // The upper arrow goes back a single row. Starting from exactly the last page also proves that
    // the earlier overshoot was not stored.
    ClickAt(SDL_Rect{theme.offset_x + 425, theme.offset_y + 66, 20, 20});
    EXPECT_EQ(D().scroll, last - 1);
    Send(Wheel(100000));
    EXPECT_EQ(D().scroll, 0);

    // One objective makes two rows, so rows less a page is below zero; the limit must be held at 0
    // or the scroll would turn negative.
    Scenario({{"One.", 1}});
    Send(Wheel(-3));
    EXPECT_EQ(D().scroll, 0) << "fewer rows than fit";
}

TEST_F(Objectives, KeptRowsFollowTheTriggers) {
    Scenario({{"Win.", 1}});
    // The pointer is read only before the next call, because a later call may refill the rows it
    // points to.
    const std::vector<ObjectiveLine>* first = &GameDialogs::CachedObjectiveRows(*sim, 0);
    EXPECT_EQ(Shown(*first), std::vector<std::string>{"Win."});
    Status(1).enabled = 0;
    Status(1).fired = 1;
    EXPECT_EQ(Shown(GameDialogs::CachedObjectiveRows(*sim, 0)), std::vector<std::string>{"~Win."}) << "reached at once";
    // The rows kept for tab 0 must not be handed out for tab 1, though the triggers did not change
    // between the two calls.
    EXPECT_EQ(Shown(GameDialogs::CachedObjectiveRows(*sim, 1)), Shown(Rows(1))) << "another tab";
}

TEST_F(Objectives, HostileTriggerStatesAndCountsStayInTheirRows) {
    std::vector<std::pair<std::string, int32_t>> many;
    // Orders at both ends of the 32-bit range would overflow a comparison made by subtraction, and
    // 300 objectives tie at each end. The long texts must still give one row apiece.
    for (int32_t i = 0; i < 600; ++i) many.push_back({std::string(300, 'x'), i % 2 ? INT32_MIN : INT32_MAX});
    Scenario(many);
    // A state shorter than the scenario's triggers (a save of another scenario): the rest count as off.
    ECS::Triggers::Read(r)->status.resize(10);
    // Ten states cover the plain trigger at index 0 and objectives 1 to 9, hence nine rows out of
    // 600 objectives.
    EXPECT_EQ(Shown(Rows()).size(), 9u);
    ECS::Triggers::Read(r)->status.clear();
    EXPECT_EQ(Shown(Rows()), std::vector<std::string>{"Hold the ford."});
    r.Ctx().Erase<ECS::Triggers::State>();
    EXPECT_EQ(Shown(Rows()), std::vector<std::string>{"Hold the ford."}) << "no trigger state";
}

// The sample trials scenario as the game starts it: the wood objective first, then the tower; once the
// wood trigger has fired it is struck through.
TEST(ObjectivesOfTrials, TheStartedScenarioListsItsObjectives) {
    ASSERT_TRUE(BuildingTest::LoadSampleData());
    Scenario::File file;
    std::vector<uint8_t> bytes;
    std::string why;
    // The scenario is written and read back, so the match starts from what survives the file
    // format and not from the object built in memory.
    ASSERT_TRUE(Scenario::Write(SampleScenarios::Trials(), bytes, &why)) << why;
    ASSERT_TRUE(Scenario::Read(bytes, file, &why)) << why;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = static_cast<int32_t>(file.width);
    auto world = std::make_unique<ECS::Simulation>();
    // The world holds only a pointer to the file. The file is declared before the world, so it is
    // destroyed after it.
    world->scenario = &file;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool started = world->Init(setup);
    // Both captures end before the result is asserted; a failing assertion returns at once and
    // would otherwise leave them running into later tests.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_EQ(Shown(GameDialogs::ObjectiveRows(*world, 0)),
              (std::vector<std::string>{"Gather 300 wood.", "Take down the watch tower beyond the ford."}));
    ECS::Triggers::State* state = ECS::Triggers::Read(world->registry);
    ASSERT_NE(state, nullptr);
    // The trigger is found by name, so the test does not depend on its place in the sample. Its
    // state has the same index as the trigger itself.
    for (size_t i = 0; i < file.triggers.size(); ++i)
        if (file.triggers[i].name == "Wood for knights") state->status[i].enabled = 0, state->status[i].fired = 1;
    EXPECT_EQ(Shown(GameDialogs::ObjectiveRows(*world, 0)),
              (std::vector<std::string>{"~Gather 300 wood.", "Take down the watch tower beyond the ford."}));
}

} // namespace
