// The lobby's rules that need no connection: the final setup and its random civilisations, the start
// refusals, the rows a lobby announces, and the confinement of a scenario path from another machine.
#include "net/Session.h"

#include <gtest/gtest.h>

namespace {

using Net::RowKind;

// A session whose rows have these kinds (civ 0 unless given) and whose peers hold `held`.
Net::Session Lobby(std::vector<RowKind> kinds, std::vector<int> held = {}, std::vector<uint8_t> civs = {}) {
    Net::Session s;
    s.role = Net::Role::Host;
    s.lobby = 1;
    // Rows beyond the given kinds are closed, and each row is marked ready, so a test about
    // readiness has to clear the flag itself.
    for (size_t i = 0; i < Net::kRows; ++i) {
        s.rows[i].kind = i < kinds.size() ? kinds[i] : RowKind::Closed;
        s.rows[i].civ = i < civs.size() ? civs[i] : 0;
        s.rows[i].ready = 1;
        s.rows[i].colour = uint8_t(i);
    }
    // The numbers in held are row indices from 0. The host's own row needs no peer, which is why
    // the lists below name other rows.
    for (int row : held) {
        Net::Peer p;
        p.row = row;
        s.peers.push_back(std::move(p));
    }
    return s;
}

// Gives the civilisations of the present players in slot order. Absent slots are skipped, so a
// position in the result is not a slot number.
std::vector<int32_t> Civs(const Core::GameSetup& setup) {
    std::vector<int32_t> out;
    for (size_t slot = 1; slot <= 8; ++slot)
        if (setup.players[slot].present) out.push_back(setup.players[slot].civilisation);
    return out;
}

TEST(LobbyRules, RandomCivilisationsFollowTheSeed) {
    const auto three = Lobby({RowKind::Human, RowKind::Human, RowKind::Computer}, {1});
    EXPECT_EQ(Civs(Net::FinalSetup(three, 1)), (std::vector<int32_t>{8, 7, 10}));
    const auto chosen = Lobby({RowKind::Human, RowKind::Human, RowKind::Computer}, {1}, {5, 0, 5});
    // A civilisation of 0 asks for a random one. The middle row gets 8, the first draw of seed 1
    // above, so the rows that chose 5 use up no draw.
    EXPECT_EQ(Civs(Net::FinalSetup(chosen, 1)), (std::vector<int32_t>{5, 8, 5}));
    const auto four = Lobby({RowKind::Human, RowKind::Computer, RowKind::Computer, RowKind::Computer});
    EXPECT_EQ(Civs(Net::FinalSetup(four, 42)), (std::vector<int32_t>{2, 5, 8, 6}));
}

TEST(LobbyRules, TheFinalSetupFillsSlotsInRowOrder) {
    // Rows 0, 2 and 3 become slots 1, 2 and 3: the closed row leaves no gap.
    auto s = Lobby({RowKind::Human, RowKind::Closed, RowKind::Human, RowKind::Computer}, {2}, {3, 0, 4, 6});
    s.rows[0].name = "Host";
    s.rows[2].name = "Ann";
    s.rows[3].name = "kept out";
    s.rows[2].team = 2;
    s.setup.players[5].present = 1;  // whatever the setup held goes
    const Core::GameSetup final = Net::FinalSetup(s, 9);
    EXPECT_EQ(final.seed, 9u);
    EXPECT_EQ(final.players[1].name, "Host");
    EXPECT_EQ(final.players[2].name, "Ann");
    EXPECT_EQ(final.players[2].team, 2);
    EXPECT_EQ(final.players[2].colour, 2);
    EXPECT_EQ(final.players[3].computer, 1);
    // A computer's row may carry a name, but it does not reach the setup.
    EXPECT_TRUE(final.players[3].name.empty());
    EXPECT_FALSE(final.players[4].present);
    EXPECT_FALSE(final.players[5].present);
    EXPECT_EQ(final.players[5].colour, -1);
}

TEST(LobbyRules, StartRefusals) {
    // A refusal of 0 means the game may start. In the third case every ready flag is set, yet the
    // person's row has no peer behind it and counts as not ready.
    const struct { const char* what; Net::Session s; int refusal; } cases[] = {
        {"host and a computer", Lobby({RowKind::Human, RowKind::Computer}), 0},
        {"the host alone", Lobby({RowKind::Human, RowKind::Open}), Net::kTooFewPlayers},
        {"a person's row nobody holds", Lobby({RowKind::Human, RowKind::Human}), Net::kNotReady},
        {"two people", Lobby({RowKind::Human, RowKind::Human}, {1}), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Net::StartRefusal(c.s), c.refusal) << c.what;
    auto waiting = Lobby({RowKind::Human, RowKind::Human}, {1});
    waiting.rows[1].ready = 0;
    EXPECT_EQ(Net::StartRefusal(waiting), Net::kNotReady);
}

TEST(LobbyRules, AnAnswerCountsHumansAndOpenRows) {
    auto s = Lobby({RowKind::Human, RowKind::Human, RowKind::Human, RowKind::Open, RowKind::Open, RowKind::Open,
                    RowKind::Computer, RowKind::Closed},
                   {1});
    uint8_t humans = 0, open = 0;
    Net::CountRows(s, humans, open);
    // The host's row and row 1, which a peer holds, are the two humans. Row 2 is a human row
    // without a peer, so it joins the three open rows to make 4.
    EXPECT_EQ(humans, 2);
    EXPECT_EQ(open, 4);
}

TEST(LobbyRules, ScenarioPathsFromOutsideStayInTheScenarioFolder) {
    // A null result means no problem. Two dots are refused as a whole path part, not inside a
    // name, so "a..b" passes.
    for (const char* good : {"", "first.scx", "campaign/one.cpn", "a..b/c.scn"})
        EXPECT_EQ(Net::ScenarioPathProblem(good), nullptr) << good;
    // Backslashes separate parts and a drive letter is refused on every platform, since the path
    // may come from a machine of another kind.
    for (const char* bad : {"/etc/passwd", "../x.scn", "a/../../x.scn", "a\\..\\x.scn", "C:x.scn", "\\\\share\\x"})
        EXPECT_NE(Net::ScenarioPathProblem(bad), nullptr) << bad;
    // The length is given explicitly; as a plain C string the text would end at the zero byte and
    // pass as "a".
    EXPECT_NE(Net::ScenarioPathProblem(std::string_view("a\0b", 3)), nullptr);
}

TEST(LobbyRules, TheChatKeepsTheNewestHundredLines) {
    auto s = Lobby({RowKind::Human});
    for (int i = 0; i <= 100; ++i) Net::Say(s, "line " + std::to_string(i));
    ASSERT_EQ(s.chat.size(), 100u);
    EXPECT_EQ(s.chat.front().text, "line 1");
    EXPECT_EQ(s.revision, 101);
}

} // namespace
