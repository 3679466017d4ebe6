// The game setup's encoding: what it carries, what it leaves alone, and the setups it refuses before a
// world is sized from them.
#include "net/Wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using SetupBytes = std::vector<uint8_t>;

// Encodes a setup with a fresh Writer. The write is itself an expectation, so a setup that Write
// refuses fails the calling test, although the bytes are still returned.
SetupBytes SetupEncoded(const Core::GameSetup& s) {
    Net::Wire::Writer w;
    EXPECT_TRUE(Net::Wire::Write(w, s));
    return w.bytes;
}

// Every carried field away from its default.
Core::GameSetup Busy() {
    Core::GameSetup s = Core::DefaultSetup();
    s.seed = 0xDEADBEEF;
    s.map_script = "Highland";
    s.map_tiles = 240;
    for (int k = 0; k < Core::kMaxPlayers; ++k) {
        // The values differ between seats yet stay inside the ranges Read accepts, so a test can
        // spoil one field and know that it alone causes the refusal. Colours run from -1 to 7,
        // teams from 0 to 4 and seat ages from -1 to 3.
        Core::PlayerSetup& p = s.players[static_cast<size_t>(k)];
        p.present = k % 2;
        p.civilisation = k == 0 ? 0 : 13 - k;
        p.team = static_cast<uint8_t>(k % 5);
        p.computer = k > 4;
        // Seat 3's name holds a zero byte, and the explicit length 5 keeps std::string from ending
        // at it. A codec that handled names as C strings would lose the part behind the zero.
        p.name = k == 3 ? std::string("na\0me", 5) : "P" + std::to_string(k);
        p.colour = k - 1;
        p.starting_age = k % 5 - 1;
    }
    s.starting_resources = 4;
    s.population_limit = -75;
    s.starting_age = 3;
    s.reveal = Core::Reveal::All;
    s.victory_kind = Core::VictoryKind::Score;
    s.wonder_years = -1;
    s.relic_years = 7;
    s.time_limit = 10;
    s.score_goal = 7000;
    s.regicide = 1;
    s.death_match = 1;
    s.difficulty = 0;
    s.lock_teams = 0;
    s.all_techs = 1;
    s.cheats = 1;
    s.scenario_path = "campaign/one.cpn";
    s.campaign_index = 2;
    return s;
}

// Adds up the text bytes that vary in length; the counts in front of them belong to
// kSetupFixedBytes. For Busy() that is 8 for the map script, 16 for the scenario path and 21 for
// the names, 45 in all, so its encoding is 205 + 45 = 250 bytes.
size_t Texts(const Core::GameSetup& s) {
    size_t n = s.map_script.size() + s.scenario_path.size();
    for (const Core::PlayerSetup& p : s.players) n += p.name.size();
    return n;
}

TEST(SetupWire, TheDefaultSetupIs211Bytes) {
    const SetupBytes b = SetupEncoded(Core::GameSetup{});
    EXPECT_EQ(b.size(), 211u);
    EXPECT_EQ(b.size(), Net::Wire::kSetupFixedBytes + std::strlen("Arabia"));
}

TEST(SetupWire, EveryCarriedFieldComesBackAndTheOthersAreLeftAlone) {
    const Core::GameSetup sent = Busy();
    const SetupBytes b = SetupEncoded(sent);
    EXPECT_EQ(b.size(), Net::Wire::kSetupFixedBytes + Texts(sent));

    Core::GameSetup got;
    // Marks the three fields that the encoding leaves out, so that a Read which wrote to them
    // would show.
    got.record = 1;
    got.town_centre_unit = "TOWN";
    got.king_unit = "KING";
    Net::Wire::Reader r(b);
    ASSERT_TRUE(Net::Wire::Read(r, got));
    EXPECT_EQ(r.position, b.size());
    EXPECT_EQ(got.record, 1) << "the record flag is not carried";
    EXPECT_STREQ(got.town_centre_unit, "TOWN");
    EXPECT_STREQ(got.king_unit, "KING");
    // The fields that are not carried are copied from got, which leaves the comparison to decide
    // on the carried ones alone.
    Core::GameSetup expected = sent;
    expected.record = got.record;
    expected.town_centre_unit = got.town_centre_unit;
    expected.king_unit = got.king_unit;
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(SetupEncoded(got), b);
}

TEST(SetupWire, TruthBytesReadAsOneAndOtherBytesAsTheyCome) {
    Core::GameSetup s;
    SetupBytes b = SetupEncoded(s);
    const size_t present0 = 4 + 2 + 6 + 4;  // seed, "Arabia", map size
    // Counts on from the first seat's present byte at offset 16: 16 + 63 + 1 + 4 + 4 = 88. A field
    // added or widened ahead of reveal moves this offset.
    const size_t reveal = present0 + 63 + 1 + 4 + 4;
    b[present0] = 7;
    b[reveal] = 7;
    Net::Wire::Reader r(b);
    ASSERT_TRUE(Net::Wire::Read(r, s));
    EXPECT_EQ(s.players[0].present, 1);
    EXPECT_EQ(static_cast<int>(s.reveal), 7);
    EXPECT_EQ(SetupEncoded(s)[present0], 1);
}

TEST(SetupWire, EveryCutFailsAndTheStartingAgesAfterTheCutReadZero) {
    const SetupBytes whole = SetupEncoded(Busy());
    // Tries each shorter prefix, from no bytes at all to a single byte missing, so the cut falls
    // inside fields as well as between them.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const SetupBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        Net::Wire::Reader r(part);
        Core::GameSetup s;
        const char* why = nullptr;
        EXPECT_FALSE(Net::Wire::Read(r, s, &why)) << "cut at " << cut;
        EXPECT_FALSE(r.ok);
        EXPECT_STREQ(why, "the setup is cut short");
    }
    // Inside the ninth run: four ages whole, the rest 0.
    const SetupBytes part(whole.begin(), whole.end() - 5 * 4);
    // The starting ages end the encoding, nine of four bytes each. With 20 bytes gone, seats 0 to
    // 3 are whole and nothing is left for seats 4 to 8.
    Net::Wire::Reader r(part);
    Core::GameSetup s;
    EXPECT_FALSE(Net::Wire::Read(r, s));
    const Core::GameSetup busy = Busy();
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(s.players[k].starting_age, busy.players[k].starting_age);
    for (size_t k = 4; k < 9; ++k) EXPECT_EQ(s.players[k].starting_age, 0);
}

TEST(SetupWire, AReaderAlreadyFailedFailsTheSetup) {
    const SetupBytes b = SetupEncoded(Core::GameSetup{});
    Net::Wire::Reader r(b);
    // The bytes are complete, so only the cleared flag can make Read fail: a failure earlier in a
    // message carries over to the setup behind it.
    r.ok = false;
    Core::GameSetup s;
    EXPECT_FALSE(Net::Wire::Read(r, s));
}

TEST(SetupWire, OutOfRangeSetupsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(Core::GameSetup&)> spoil;
        const char* why;
    };
    // The largest i32 side is here because its square does not fit 32 bits. Wrapped, it would come
    // out as 1 and pass a size check done in 32-bit arithmetic.
    const std::vector<Case> cases = {
        {"no tiles", [](Core::GameSetup& s) { s.map_tiles = 0; }, "the map has no tiles"},
        {"a negative side", [](Core::GameSetup& s) { s.map_tiles = -120; }, "the map has no tiles"},
        {"side squared past the grid", [](Core::GameSetup& s) { s.map_tiles = 1024; }, "the map is larger than a world holds"},
        {"the largest i32 side", [](Core::GameSetup& s) { s.map_tiles = INT32_MAX; }, "the map is larger than a world holds"},
        {"a negative civilisation", [](Core::GameSetup& s) { s.players[2].civilisation = -1; }, "a civilisation is out of range"},
        {"a civilisation past the tables", [](Core::GameSetup& s) { s.players[8].civilisation = 65536; }, "a civilisation is out of range"},
        {"colour 8", [](Core::GameSetup& s) { s.players[1].colour = 8; }, "a colour is out of range"},
        {"colour -2", [](Core::GameSetup& s) { s.players[1].colour = -2; }, "a colour is out of range"},
        {"team 5", [](Core::GameSetup& s) { s.players[4].team = 5; }, "a team is out of range"},
        {"age 4", [](Core::GameSetup& s) { s.starting_age = 4; }, "the starting age is out of range"},
        {"a seat's age -2", [](Core::GameSetup& s) { s.players[3].starting_age = -2; }, "a player's starting age is out of range"},
        {"a seat's age 5", [](Core::GameSetup& s) { s.players[3].starting_age = 5; }, "a player's starting age is out of range"},
    };
    for (const Case& c : cases) {
        // Each case starts afresh from Busy(), so spoiled fields do not add up. Write carries the
        // bad value without complaint; the range checks are Read's.
        Core::GameSetup s = Busy();
        c.spoil(s);
        const SetupBytes b = SetupEncoded(s);
        Net::Wire::Reader r(b);
        Core::GameSetup got;
        const char* why = nullptr;
        EXPECT_FALSE(Net::Wire::Read(r, got, &why)) << c.what;
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
    }
    // The edges that are allowed.
    Core::GameSetup s = Busy();
    s.map_tiles = 1023;
    s.players[1].colour = 7;
    s.players[2].team = 4;
    s.players[3].civilisation = 65535;
    s.players[4].starting_age = 4;  // a scenario's seat past the last age
    const SetupBytes b = SetupEncoded(s);
    Net::Wire::Reader r(b);
    Core::GameSetup got;
    EXPECT_TRUE(Net::Wire::Read(r, got));
}

TEST(SetupWire, ANameTooLongIsRefusedWhole) {
    Core::GameSetup s;
    s.players[1].name = std::string(Net::Wire::kMaxCount + 1, 'n');
    Net::Wire::Writer w;
    // A byte already in the writer shows that the refusal keeps what was there and leaves none of
    // the fields that come ahead of the name.
    w.U8(1);
    EXPECT_FALSE(Net::Wire::Write(w, s));
    EXPECT_EQ(w.bytes, SetupBytes{1});
}

} // namespace
