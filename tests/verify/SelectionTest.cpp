// The runner's selection, order, fold and messages, on a table of fake checks.
#include "verify/kit/Shared.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs tables of fake checks through RunRows and compares what ran, the status and the text on
// stderr. The fakes leave their traces in two globals that outlive a test, so a test that compares
// the run list clears it first. The parameterised cases cover the selection text; the single tests
// after them cover a failing check, the tick count, the real run order and the command queue.
std::vector<std::string> g_ran;
int32_t g_ticks = 0;

bool Entities(int32_t ticks) { g_ran.push_back("entities"); g_ticks = ticks; return true; }
bool Fog() { g_ran.push_back("fog"); return true; }
bool Flag() { g_ran.push_back("flag"); return true; }
bool FogEdge() { g_ran.push_back("fogedge"); return true; }
// Records the same name as Flag, so a run list reads alike whether that row passes or fails.
bool Failing() { g_ran.push_back("flag"); return false; }

// The fog checks in their places of the real order.
const Verify::Row kRows[] = {{"entities", nullptr, Entities}, {"fog", Fog}, {"flag", Flag}, {"fogedge", FogEdge}};

struct Case {
    const char* name;
    const char* only;  // null: unset
    std::vector<std::string> ran;
    int status;
    std::string err;
};

// GoogleTest finds this by the argument's type and shows the case's name in place of the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Selection : public testing::TestWithParam<Case> {};

TEST_P(Selection, RunsTheTableOrderOnce) {
    const Case& c = GetParam();
    g_ran.clear();
    g_ticks = 0;
    testing::internal::CaptureStderr();
    const int status = Verify::RunRows(kRows, c.only, 600);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_ran, c.ran);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.err);
}

// Written only when no row was selected at all. An unknown name beside a known one gives its own
// message and status 3, but the known check still runs.
const char* kNothing = "[Verify] RSG_VERIFY_ONLY selects no check\n";

// Null runs the whole table, while an empty text selects nothing and fails. Names are matched
// whole, with case and blanks kept: "fog" does not pick "fogedge", and "fog, flag" looks for "
// flag". Empty parts between commas are passed over, and a name given twice runs once.
INSTANTIATE_TEST_SUITE_P(
    Runner, Selection,
    testing::Values(
        Case{"unset", nullptr, {"entities", "fog", "flag", "fogedge"}, 0, ""},
        Case{"empty", "", {}, 3, kNothing},
        Case{"fogedge", "fogedge", {"fogedge"}, 0, ""},
        Case{"fog", "fog", {"fog"}, 0, ""},
        Case{"table order", "flag,fog", {"fog", "flag"}, 0, ""},
        Case{"blank", "fog, flag", {"fog"}, 3, "[Verify] RSG_VERIFY_ONLY names no check \" flag\"\n"},
        Case{"capital", "Fog", {}, 3, "[Verify] RSG_VERIFY_ONLY names no check \"Fog\"\n" + std::string(kNothing)},
        Case{"unknown", "nosuch", {}, 3, "[Verify] RSG_VERIFY_ONLY names no check \"nosuch\"\n" + std::string(kNothing)},
        Case{"trailing commas", "fog,,", {"fog"}, 0, ""},
        Case{"twice", "fog,fog", {"fog"}, 0, ""},
        Case{"unknown beside known", "fog,nosuch", {"fog"}, 3, "[Verify] RSG_VERIFY_ONLY names no check \"nosuch\"\n"}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string out;
        // Test names may not hold blanks, so "table order" becomes "table_order"; two cases must
        // not end up with the same name. The cast matters because isalnum is undefined for a
        // negative char.
        for (const char* p = info.param.name; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return out;
    });

TEST(Runner, AFailingCheckStopsNothing) {
    const Verify::Row rows[] = {{"fog", Fog}, {"flag", Failing}, {"fogedge", FogEdge}};
    g_ran.clear();
    // The failure sits in the middle, so the list shows that the row after it still ran while the
    // status remembers the failure.
    EXPECT_EQ(Verify::RunRows(rows, nullptr, 1), 3);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"fog", "flag", "fogedge"}));
}

TEST(Runner, OnlyTheDeterminismCheckHearsTheTicks) {
    g_ran.clear();
    EXPECT_EQ(Verify::RunRows(kRows, "entities", 600), 0);
    EXPECT_EQ(g_ticks, 600);
}

TEST(Runner, TheRunOrderHasEveryRowOnceAndANotBuiltRowFails) {
    const std::span<const Verify::Row> rows = Verify::RunOrder();
    // Asserted before the fixed positions below are read. Adding or moving a check means changing
    // this count and the positions after it.
    ASSERT_EQ(rows.size(), 132u);
    EXPECT_STREQ(rows.front().name, "entities");
    EXPECT_TRUE(rows.front().counted);
    EXPECT_STREQ(rows[15].name, "planner");
    EXPECT_STREQ(rows[129].name, "waypoints");
    EXPECT_STREQ(rows[130].name, "editor");
    EXPECT_STREQ(rows.back().name, "missions");
    for (size_t i = 0; i < rows.size(); ++i) {
        // The first row uses the form that takes the ticks and the others the plain one; a row
        // with the wrong pointer empty could not be run.
        EXPECT_TRUE(i == 0 ? rows[i].counted != nullptr : rows[i].check != nullptr) << rows[i].name;
        for (size_t j = 0; j < i; ++j) EXPECT_STRNE(rows[i].name, rows[j].name);
    }
    testing::internal::CaptureStdout();
    // Returning false makes a row that rests on it count as failed rather than silently passed.
    EXPECT_FALSE(Verify::NotBuilt("gathering"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gathering=not built\n");
}

TEST(Runner, NoOrderOutlivesItsCheck) {
    // Static, because a lambda must capture nothing to become the row's plain function pointer. It
    // also proves the order was really pushed; an empty queue alone would not.
    static bool pushed = false;
    const Verify::Row rows[] = {{"fog", [] {
                                     Core::CommandQueue::Get().PushCommand(Core::StopCommand{1, 1});
                                     pushed = true;
                                     return true;
                                 }}};
    EXPECT_EQ(Verify::RunRows(rows, nullptr, 1), 0);
    EXPECT_TRUE(pushed);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
}

} // namespace
