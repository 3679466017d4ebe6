// The scenario check must be seen to fail: the generated demonstration scenario and the first campaign
// scenario, read into memory with one fact spoiled, each give the message that names it; the verdict
// keeps its first message; the sweep's name and variable stay harmless whatever a file or a user gives.
#include "verify/play/Scenarios.h"

#include "scenario/file/Reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

#ifdef FM_SAMPLES_DIR
// Runs the scenario checks on files held in memory and compares the whole message, with an empty
// text standing for a pass. Both sample scenarios come through one cache and are shared, so each
// row works on its own copy, spoils it and judges it with a new verdict. The tests that need those
// samples are built only when FM_SAMPLES_DIR is defined; those on the verdict, the printed names
// and the sweep's seconds need no file.
const std::string kSamples = FM_SAMPLES_DIR;

// Loads each path and index once per run and hands out a reference into the static map, which
// stays valid as later entries are added. A failed load is reported but does not stop the caller:
// whatever Load left in the file is cached, and a second request for it is not reported again.
const Scenario::File& ScenarioChecksRead(const std::string& path, int index) {
    static std::map<std::string, Scenario::File> read;
    const std::string key = path + ":" + std::to_string(index);
    if (!read.count(key)) {
        Scenario::File f;
        std::string why;
        EXPECT_TRUE(Scenario::Load(path, index, f, &why)) << key << ": " << why;
        read[key] = f;
    }
    return read[key];
}
const Scenario::File& Demo() { return ScenarioChecksRead(kSamples + "/original_game_1999/GOODIES/DEMO.SCN", -1); }
const Scenario::File& FirstMission() { return ScenarioChecksRead(kSamples + "/assets/original/Campaign/cam1.cpn", 0); }

// The pointer leads into the given file, so a change through it spoils that copy. It is null when
// no player owns the id, and the row that moves 10391 uses it unchecked, so that object must be in
// the demo.
Scenario::Unit* Object(Scenario::File& f, int32_t id) {
    for (auto& p : f.players)
        for (auto& u : p.units)
            if (u.id == id) return &u;
    return nullptr;
}

TEST(ScenarioCheck, TheGeneratedDemoPassesAndEachSpoiledFactIsNamed) {
    {
        // The untouched file has to pass first; otherwise a message from a spoiled copy would not
        // show that the spoiled fact caused it.
        Verify::Verdict v;
        Verify::CheckDemoFile(v, Demo());
        EXPECT_EQ(v.text, "");
    }
    struct Row {
        const char* what;
        std::function<void(Scenario::File&)> spoil;
        const char* message;
    };
    // Each row breaks one fact and leaves the rest alone. The object moves by a single raw step,
    // which a comparison of whole tiles would miss, and the seventh trigger is a copy of an
    // existing one, so only the count changes.
    const Row rows[] = {
        {"stockpiles in another order", [](Scenario::File& f) { std::swap(f.players[4].stockpiles[2], f.players[4].stockpiles[3]); },
         "DEMO.SCN's player 4 stockpiles wrong"},
        {"player 4's stance", [](Scenario::File& f) { f.players[4].stances[1] = 3; }, "DEMO.SCN's stances wrong"},
        {"object 10391 moved", [](Scenario::File& f) { Object(f, 10391)->x.raw += 1; },
         "DEMO.SCN's unit 10391 is not player 5's Market at (128, 65)"},
        {"trigger 1's area", [](Scenario::File& f) { f.triggers[1].conditions[0].area.x1 = 80; },
         "DEMO.SCN's \"Warning from p4\" condition misread"},
        {"a seventh trigger", [](Scenario::File& f) { f.triggers.push_back(f.triggers[1]); }, "DEMO.SCN has not 6 triggers"},
        {"trigger 1's sound", [](Scenario::File& f) { f.triggers[1].effects[0].sound_file = "d1"; },
         "DEMO.SCN's \"Warning from p4\" effect misread"},
        {"a ninth human", [](Scenario::File& f) { f.players[8].human = 1; }, "DEMO.SCN's player 8 human wrongly"},
        {"a unit of nature lost", [](Scenario::File& f) { f.players[0].units.pop_back(); },
         "DEMO.SCN's player 0 has 4351 units, not 4352"},
    };
    for (const Row& row : rows) {
        Scenario::File f = Demo();
        // The rows index triggers[1] without looking, so a file that loaded badly must end the
        // test here.
        ASSERT_EQ(f.triggers.size(), 6u);
        row.spoil(f);
        // A verdict carried over from the row before would still hold that row's message and hide
        // this one's.
        Verify::Verdict v;
        Verify::CheckDemoFile(v, f);
        EXPECT_EQ(v.text, row.message) << row.what;
    }
}

TEST(ScenarioCheck, AKindTheRuntimeDoesNotCarryIsNamedAndALostVersionIsCaught) {
    struct Row {
        const char* what;
        std::function<void(Scenario::File&)> spoil;
        const char* message;
        const char* notCarried;
    };
    // A kind that is not carried goes into the tally and leaves the verdict empty, while a wrong
    // version fails the verdict and leaves the tally's list empty.
    const Row rows[] = {
        {"as generated", [](Scenario::File&) {}, "", ""},
        {"a condition of kind 2", [](Scenario::File& f) { f.triggers[0].conditions.push_back({.kind = 2}); }, "", "condition 2"},
        {"an effect of kind 22", [](Scenario::File& f) { f.triggers[3].effects.push_back({.kind = 22}); }, "", "effect 22"},
        {"the body version lost", [](Scenario::File& f) { f.body_version_hundredths = 118; },
         "Wren_scn1.scn is not version 1.18 / 1.20 / 1.6", ""},
    };
    for (const Row& row : rows) {
        Scenario::File f = FirstMission();
        // The effect row reaches triggers[3], so at least four are needed.
        ASSERT_GT(f.triggers.size(), 3u);
        row.spoil(f);
        Verify::Verdict v;
        Verify::Tally tally;
        Verify::Judge(v, tally, f, "Wren_scn1.scn");
        EXPECT_EQ(v.text, row.message) << row.what;
        EXPECT_EQ(tally.notCarried, row.notCarried) << row.what;
        // The file is counted even when its verdict fails.
        EXPECT_EQ(tally.scenarios, 1) << row.what;
    }
    // Every kind the runtime leaves out, and only those.
    for (int32_t k = 0; k < 24; ++k) {
        // Conditions and effects have separate lists: kind 2 is left out as a condition but
        // carried as an effect, and 23 likewise, while 22 is left out as both.
        const bool off = k == 0 || k == 2 || k == 7 || k == 14 || k == 16 || k >= 20;
        EXPECT_EQ(Verify::CarriedCondition(k), !off) << "condition " << k;
        EXPECT_EQ(Verify::CarriedEffect(k), k != 0 && k != 22) << "effect " << k;
    }
}

#endif  // FM_SAMPLES_DIR

TEST(ScenarioCheck, TheVerdictKeepsItsFirstMessage) {
    Verify::Verdict v;
    v.Expect(true, "never");
    EXPECT_TRUE(v.Ok());
    v.Expect(false, "first");
    v.Expect(false, "second");
    v.Fail("third");
    EXPECT_EQ(v.text, "first");
}

TEST(ScenarioCheck, TheSweepPrintsNoControlBytesAndReadsOnlyAWholeNumberOfSeconds) {
    // Each refused byte becomes one question mark, so the seven bytes of the fourth row give
    // seven. The limit is 64 bytes: 63 letters and a two-byte character make 65, so the character
    // is dropped whole and 63 remain.
    const struct {
        std::string in, out;
    } names[] = {
        {"Wren_scn1.scn", "Wren_scn1.scn"},
        {"a\x1b[2Jb\r\n", "a?[2Jb??"},
        {"caf\xc3\xa9 \xc3", "caf\xc3\xa9 ?"},
        {"\xc0\xaf\xed\xa0\x80\xc2\x9b", "???????"},  // overlong, a surrogate, a C1 control
        {std::string(70, 'x'), std::string(64, 'x')},
        {std::string(63, 'x') + "\xc3\xa9", std::string(63, 'x')},  // never half a character
    };
    for (const auto& n : names) EXPECT_EQ(Verify::Printable(n.in), n.out) << n.in;

    testing::internal::CaptureStderr();
    EXPECT_EQ(Verify::SweepSeconds("0"), 0);
    EXPECT_EQ(Verify::SweepSeconds("3600"), 3600);
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet, "");
    // A refused text gives 0, the same as a valid "0", so only the message tells them apart. 3601
    // is one past the highest value accepted.
    for (const char* bad : {"3601", "-1", "+5", " 5", "5s", "", "99999999999999999999999", "1e3"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Verify::SweepSeconds(bad), 0) << bad;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string("[Verify] RSG_SCENARIO_SWEEP ignored: ") + bad + "\n") << bad;
    }
}

} // namespace
