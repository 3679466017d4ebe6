/*
 * Exercises the match timeline, the chat log and the cheats on small worlds that each test builds
 * for itself. Timeline tests set player slots, take a first sample through Score::Start and then
 * step the once-a-second pass to see which battles are noted. Chat and cheat tests call Say, Apply
 * or Gift directly, or go through Orders::Execute, and read lines, slots, victory masks and
 * notices back. The text functions for taunts, cutting and cheat phrases need no world and are
 * checked on plain strings.
 */
#include "tests/sim/MatchWorld.h"

#include "core/Commands.h"
#include "sim/match/Cheats.h"
#include "sim/Timeline.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/match/Execute.h"

#include <gtest/gtest.h>

#include <string>

using namespace ECS;
using namespace MatchWorld;
using Core::Fixed32;

namespace {

class MatchRules : public testing::Test {
protected:
    // The tests build their worlds in their own bodies, so the tables are loaded here, before any
    // of them does.
    void SetUp() override { LoadTables(); }
};

// --- Timeline ------------------------------------------------------------------------------------------

// Runs the once-a-second pass 25 times: one full pass with a sample.
void Period(World& w) { for (int s = 0; s < Timeline::kSampleSeconds; ++s) Timeline::OncePerSecond(w.r, 777); }
const Timeline::Record& TimelineOf(World& w, uint8_t p) { return Timeline::Read(w.r)->records[p]; }

// Score::Start takes the first sample at once, and each further one needs 25 passes: after 24
// there is still one sample, and the next pass adds the second.
TEST_F(MatchRules, SamplesEvery25Seconds) {
    World w(SetupOf(1));
    Timeline::Note(w.r, 1, Timeline::Kind::SecondAge, 0, 0, Fixed32{}, 0);  // before the first sample: lost
    w.SetSlot(1, 40, 3);
    w.SetSlot(1, 37, 0);
    w.Unit(1, kVillager);
    w.Unit(1, kMilitia);
    Score::Start(w.r);
    ASSERT_EQ(TimelineOf(w, 1).samples.size(), 1u);
    // Two counts share one value, 16 bits each. One villager and one militia give 65536 + 1, and
    // neither half shows the 3 or the 0 written to the slots above.
    EXPECT_EQ(TimelineOf(w, 1).samples[0], (1u << 16) | 1u);
    EXPECT_TRUE(TimelineOf(w, 1).events.empty());
    for (int s = 0; s < 24; ++s) Timeline::OncePerSecond(w.r, 0);
    EXPECT_EQ(TimelineOf(w, 1).samples.size(), 1u);
    Timeline::OncePerSecond(w.r, 0);
    EXPECT_EQ(TimelineOf(w, 1).samples.size(), 2u);
}

TEST_F(MatchRules, BattleThresholds) {
    // Owned 10000 at the last sample; destroyed K in the next period. Opens at K x 25 >= 3 x owned;
    // noted when it closes with a weight (the period's share S / owned) of 0.15 or more.
    struct Case { int32_t destroyed; bool opens; bool noted; };
    // Around the opening bound of 3 x 10000 = 30000, 1199 x 25 gives 29975 and 1200 x 25 exactly
    // 30000. Around the weight bound, 1499 / 10000 is 0.1499 and 1500 / 10000 is 0.15.
    const Case cases[] = {{1199, false, false}, {1200, true, false}, {1499, true, false}, {1500, true, true}};
    for (const Case& c : cases) {
        World w(SetupOf(2));
        w.SetSlot(1, 164, 10000);
        Score::Start(w.r);
        // A quiet period first, so that the sample before the fighting holds 10000 owned and
        // nothing destroyed.
        Period(w);
        w.SetSlot(1, 170, c.destroyed);
        // The tallies are indexed by opponent number less one, so player 2 is at 110 + 1.
        w.SetSlot(1, 110 + 1, 5);  // against player 2
        Period(w);
        EXPECT_EQ(TimelineOf(w, 1).inBattle, c.opens ? 1 : 0) << c.destroyed;
        // Nothing more is destroyed in this period, so an open battle closes here, and only now
        // can it be noted.
        Period(w);
        EXPECT_EQ(TimelineOf(w, 1).inBattle, 0);
        const auto& events = TimelineOf(w, 1).events;
        ASSERT_EQ(events.size(), c.noted ? 1u : 0u) << c.destroyed;
        if (!c.noted) continue;
        EXPECT_EQ(events[0].kind, Timeline::Kind::Battle);
        EXPECT_EQ(events[0].mark, 1);
        EXPECT_EQ(events[0].value, 2);
        EXPECT_EQ(events[0].time, 777);
        // Computed with the same fixed-point division, so the comparison is exact despite the
        // rounding of 0.15.
        EXPECT_EQ(events[0].amount, Fixed32::FromInt(1500) / Fixed32::FromInt(10000));
    }
}

TEST_F(MatchRules, BattleOpponentWithAndWithoutOwnedValue) {
    struct Case { int32_t ownedAfter; int32_t opponent; };
    // Both cases open a battle, since 2000 x 25 = 50000 passes 30000 measured against the earlier
    // 10000. Only the value owned afterwards differs: with some left, the opponent whose tally
    // grew most is named, and with 0 the lowest-numbered one whose tally grew.
    for (const Case& c : {Case{10000, 4}, Case{0, 2}}) {
        World w(SetupOf(4));
        w.SetSlot(1, 164, 10000);
        Score::Start(w.r);
        Period(w);
        w.SetSlot(1, 170, 2000);
        w.SetSlot(1, 110 + 1, 5);    // player 2: the lowest whose tallies grew
        w.SetSlot(1, 110 + 3, 50);   // player 4: grew most
        w.SetSlot(1, 164, c.ownedAfter);
        Period(w);
        Period(w);
        ASSERT_EQ(TimelineOf(w, 1).events.size(), 1u);
        EXPECT_EQ(TimelineOf(w, 1).events[0].value, c.opponent);
    }
}

TEST_F(MatchRules, AtMostThreeBattlesAndTheFirstStays) {
    // Lists the whole part of each event's amount in stored order, which is newest first.
    const auto weights = [](World& w) {
        std::vector<int64_t> out;
        for (const auto& e : TimelineOf(w, 1).events) out.push_back(e.amount.Whole());
        return out;
    };
    World w(SetupOf(1));
    Score::Start(w.r);
    // The first battle, 5, ends up at the back and keeps its place throughout; only the two later
    // ones compete for theirs.
    for (int weight : {5, 3, 4}) Timeline::Note(w.r, 1, Timeline::Kind::Battle, 0, 0, Fixed32::FromInt(weight), 0);
    Timeline::Note(w.r, 1, Timeline::Kind::Battle, 0, 0, Fixed32::FromInt(2), 0);  // weaker than both: dropped
    EXPECT_EQ(weights(w), (std::vector<int64_t>{4, 3, 5}));
    Timeline::Note(w.r, 1, Timeline::Kind::Battle, 0, 0, Fixed32::FromInt(9), 0);  // replaces the weakest, 3
    EXPECT_EQ(weights(w), (std::vector<int64_t>{9, 4, 5}));
    Timeline::Note(w.r, 1, Timeline::Kind::CastleFinished, 0, 1, Fixed32{}, 0);  // other events stay
    // The castle event has amount 0. If it were taken for a battle it would be the weakest and
    // this one would replace it; instead 1 is compared with 9 and 4 and dropped.
    Timeline::Note(w.r, 1, Timeline::Kind::Battle, 0, 0, Fixed32::FromInt(1), 0);
    EXPECT_EQ(weights(w), (std::vector<int64_t>{0, 9, 4, 5}));
}

// --- Chat ----------------------------------------------------------------------------------------------

TEST(Taunts, Recognition) {
    // A taunt is a number from 1 to 30 with an optional single ! or / directly before it. Spaces
    // around it and leading zeros are accepted, a tab is not. The eleven-digit number must give 0
    // and not wrap into the valid range.
    const std::pair<const char*, int32_t> cases[] = {
        {"7", 7}, {"  7 ", 7}, {"!7", 7}, {"/07", 7}, {"30", 30}, {"1", 1}, {"0030", 30},
        {"31", 0}, {"0", 0}, {"!", 0}, {"7a", 0}, {"! 7", 0}, {"7 8", 0}, {"", 0}, {"   ", 0},
        {"!!7", 0}, {"99999999999", 0}, {"\t7", 0},
    };
    for (const auto& [text, taunt] : cases) EXPECT_EQ(Chat::TauntOf(text), taunt) << '"' << text << '"';
}

TEST(ChatCut, NeverSplitsAUtf8Character) {
    const std::string e = "\xC3\xA9";          // 2 bytes
    const std::string g = "\xF0\x9F\x98\x80";  // 4 bytes
    struct Case { std::string text; size_t bytes; };
    // The limit is 65 bytes, and a character that would cross it is dropped whole: 62 + 4 = 66
    // falls back to 62, while 61 + 4 = 65 just fits and only the z is lost.
    const Case cases[] = {
        {std::string(80, 'a'), 65},
        {std::string(64, 'a') + e, 64},        // would split the last character
        {std::string(63, 'a') + e + "b", 65},  // ends exactly after it
        {std::string(62, 'a') + g, 62},
        {std::string(64, 'a') + g, 64},
        {std::string(61, 'a') + g + "z", 65},
        {std::string(70, '\x80'), 65},         // no UTF-8: cut where it stands
    };
    for (const Case& c : cases) EXPECT_EQ(Chat::Cut(c.text).size(), c.bytes) << c.text.size();
}

// Shares its name with the Chat namespace without a clash: a name before :: is looked up among
// namespaces and types only, while a plain Chat(...) in this namespace finds the function.
Core::ChatCommand Chat(uint8_t audience, uint8_t recipient, std::string text, uint8_t player) {
    return Core::ChatCommand{audience, recipient, std::move(text), player};
}

TEST_F(MatchRules, ChatLinesAndRecipients) {
    World w(SetupOf(3));
    w.Ally(1, 3, false);
    struct Case { const char* what; Core::ChatCommand command; bool added; uint16_t recipients; };
    // Recipients are a mask with one bit per player, and the sender is included: 0b1110 is players
    // 1 to 3, 0b1010 is player 1 and its ally 3.
    const Case cases[] = {
        {"everyone", Chat(0, 0, "hi", 1), true, 0b1110},
        {"allies", Chat(1, 0, "hi", 1), true, 0b1010},
        {"an ally", Chat(2, 3, "hi", 1), true, 0b1010},
        {"a non-ally while teams are locked", Chat(2, 2, "hi", 1), false, 0},
        {"the sender itself", Chat(2, 1, "hi", 1), false, 0},
        {"an absent player", Chat(2, 5, "hi", 1), false, 0},
        {"an unknown audience", Chat(3, 0, "hi", 1), false, 0},
        {"all blanks", Chat(0, 0, "    ", 1), false, 0},
        {"from nature", Chat(0, 0, "hi", 0), false, 0},
        {"from an absent player", Chat(0, 0, "hi", 6), false, 0},
    };
    for (const Case& c : cases) {
        const size_t before = Chat::Read(w.r)->lines.size();
        EXPECT_EQ(Chat::Say(w.r, c.command), c.added) << c.what;
        // The line count is compared as well as the result, so a refused message can't leave a
        // line behind.
        ASSERT_EQ(Chat::Read(w.r)->lines.size(), before + (c.added ? 1 : 0)) << c.what;
        if (c.added) {
            EXPECT_EQ(Chat::Read(w.r)->lines.back().recipients, c.recipients) << c.what;
        }
    }
    w.Diplomacy().locked = 0;
    EXPECT_TRUE(Chat::Say(w.r, Chat(2, 2, "hi", 1)));  // unlocked: any other player

    // Through the orders, with the notice log's tick and the taunt of the cut text.
    Events::BeginTick(w.r);
    // The second call brings the tick to 2, the value the new line has to carry.
    Events::BeginTick(w.r);
    // 64 blanks and "12" make 66 bytes. The cut to 65 removes the 2, so the taunt is read from
    // what is left and is 1, not 12.
    Orders::Execute(w.r, w.grid, Core::Command{Chat(0, 0, std::string(64, ' ') + "12", 2)});
    const Chat::Line& line = Chat::Read(w.r)->lines.back();
    EXPECT_EQ(line.tick, 2u);
    EXPECT_EQ(line.sender, 2);
    EXPECT_EQ(line.text.size(), 65u);
    EXPECT_EQ(line.taunt, 1);

    // A player who has resigned can no longer speak, even to everyone.
    ECS::Victory::Resign(w.r, w.grid, 3);
    EXPECT_FALSE(Chat::Say(w.r, Chat(0, 0, "still here", 3)));
}

TEST_F(MatchRules, ChatKeepsTheNewest128Lines) {
    World w(SetupOf(2));
    for (int n = 0; n < 129; ++n) ASSERT_TRUE(Chat::Say(w.r, Chat(0, 0, std::to_string(n), 1)));
    const auto& lines = Chat::Read(w.r)->lines;
    // The 129th line pushes out the oldest, "0", so the log starts at "1".
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines.front().text, "1");
    EXPECT_EQ(lines.back().text, "128");
    // A registry that was never set up has no chat log, so Say refuses and Read gives null.
    Registry bare;
    EXPECT_FALSE(Chat::Say(bare, Chat(0, 0, "hi", 1)));
    EXPECT_EQ(Chat::Read(bare), nullptr);
}

// --- Cheats --------------------------------------------------------------------------------------------

TEST(CheatPhrases, Recognition) {
    // Case and white space at the ends are ignored, but the inside has to match exactly, down to a
    // single blank. A torpedo takes one digit from 1 to 8 and gives 100 plus that digit; 0 means
    // no cheat.
    const std::pair<const char*, int32_t> cases[] = {
        {"aegis", 7}, {"  AeGiS \t\r\n", 7}, {"aegis!", 0}, {"aegis now", 0}, {"lumberjack", 2},
        {"rock on", 4}, {"natural wonders", 8}, {"i r winner", 9}, {"black death", 10}, {"wimpywimpywimpy", 11},
        {"how do you turn this on", 12}, {"to smithereens", 13}, {"torpedo3", 103}, {"torpedo1", 101},
        {"torpedo8", 108}, {"torpedo9", 0}, {"torpedo0", 0}, {"torpedo", 0}, {"torpedo33", 0},
        {"torpedo 3", 0}, {"", 0}, {" \t ", 0}, {"rock  on", 0},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(Cheats::Recognise(text), code) << '"' << text << '"';
    // The four phrases of the implementer's choice are distinct and name 1, 3, 5 and 6.
    EXPECT_EQ(Cheats::Recognise("bread and honey"), 1);
    EXPECT_EQ(Cheats::Recognise("gilded purse"), 3);
    EXPECT_EQ(Cheats::Recognise("open atlas"), 5);
    EXPECT_EQ(Cheats::Recognise("clear skies"), 6);
}

Core::GameSetup CheatSetup(int players) {
    Core::GameSetup s = SetupOf(players);
    s.cheats = 1;
    return s;
}

TEST_F(MatchRules, CheatPreconditions) {
    struct Case { const char* what; uint8_t cheatsAllowed; uint8_t player; int32_t code; bool done; };
    // Code 2 stands for the accepted cheat because its effect is easy to measure: 1000 wood in
    // slot 1. The match has two players, so number 4 is within range but its slot is empty.
    const Case cases[] = {
        {"allowed", 1, 1, 2, true},
        {"setup forbids cheats", 0, 1, 2, false},
        {"nature", 1, 0, 2, false},
        {"above 8", 1, 9, 2, false},
        {"absent slot", 1, 4, 2, false},
        {"no such cheat", 1, 1, 14, false},
        {"torpedo past 8", 1, 1, 109, false},
    };
    for (const Case& c : cases) {
        Core::GameSetup setup = CheatSetup(2);
        setup.cheats = c.cheatsAllowed;
        World w(setup);
        const Fixed32 wood = w.Slot(1, 1);
        EXPECT_EQ(Cheats::Apply(w.r, w.grid, c.player, c.code), c.done) << c.what;
        // Player 1's wood is compared in each case, so a refused call by another number must not
        // pay player 1 either.
        EXPECT_EQ(w.Slot(1, 1).Whole() - wood.Whole(), c.done ? 1000 : 0) << c.what;
        EXPECT_EQ(w.Notices(Events::Kind::CheatUsed, c.player), c.done ? 1 : 0) << c.what;
    }
    // A player whose slot is present but who has no record.
    Core::GameSetup setup = CheatSetup(2);
    // This civilisation leaves the player without a record, so Apply has to refuse although the
    // slot is filled.
    setup.players[2].civilisation = 77;
    World w(setup);
    EXPECT_FALSE(Cheats::Apply(w.r, w.grid, 2, 2));
    Registry bare;
    Physics::Grid grid;
    EXPECT_FALSE(Cheats::Apply(bare, grid, 1, 2));
}

TEST_F(MatchRules, CheatEffects) {
    World w(CheatSetup(4));
    const int64_t stock[4] = {w.Slot(1, 0).Whole(), w.Slot(1, 1).Whole(), w.Slot(1, 2).Whole(), w.Slot(1, 3).Whole()};
    // The four stock cheats run together before anything is compared, so this shows that each
    // stock gained 1000, not which code paid for which.
    for (int32_t code : {1, 2, 3, 4}) ASSERT_TRUE(Cheats::Apply(w.r, w.grid, 1, code));
    EXPECT_EQ(w.Slot(1, 0).Whole(), stock[0] + 1000);  // food
    EXPECT_EQ(w.Slot(1, 1).Whole(), stock[1] + 1000);  // wood
    EXPECT_EQ(w.Slot(1, 3).Whole(), stock[3] + 1000);  // gold
    EXPECT_EQ(w.Slot(1, 2).Whole(), stock[2] + 1000);  // stone

    // Switches undo themselves, for the right player.
    EXPECT_FALSE(Cheats::Aegis(w.r, 2));
    // Players 2 and 3 turn on different switches, so the checks below would catch one player's
    // switch showing up for the other.
    Cheats::Apply(w.r, w.grid, 2, 7);
    Cheats::Apply(w.r, w.grid, 3, 8);
    EXPECT_TRUE(Cheats::Aegis(w.r, 2));
    EXPECT_FALSE(Cheats::Aegis(w.r, 3));
    EXPECT_TRUE(Cheats::CommandsNature(w.r, 3));
    Cheats::Apply(w.r, w.grid, 2, 7);
    EXPECT_FALSE(Cheats::Aegis(w.r, 2));
    // Codes 5 and 6 set bits in the vision map, so the map is created before they are used.
    Vision::Setup(w.r, 20, 20, Core::Reveal::Normal);
    Cheats::Apply(w.r, w.grid, 1, 5);
    Cheats::Apply(w.r, w.grid, 1, 6);
    EXPECT_EQ(Vision::MapOf(w.r)->exploredEverywhere, 1u << 1);
    EXPECT_EQ(Vision::MapOf(w.r)->visibleEverywhere, 1u << 1);
    // Using the code a second time clears the player's bit again.
    Cheats::Apply(w.r, w.grid, 1, 5);
    EXPECT_EQ(Vision::MapOf(w.r)->exploredEverywhere, 0u);

    // Own number: nothing, but the notice.
    EXPECT_TRUE(Cheats::Apply(w.r, w.grid, 1, 101));
    EXPECT_EQ(w.Victory().defeated, 0);
    // Player 1's uses so far: four stock cheats, code 5 twice, code 6 once and the torpedo at
    // itself, which makes 8. Player 2's and 3's are not included.
    EXPECT_EQ(w.Notices(Events::Kind::CheatUsed, 1), 8);
}

TEST_F(MatchRules, BlackDeathSparesWhomTheCheaterCountsAsAllies) {
    World w(CheatSetup(4));
    w.Ally(1, 2, false);
    w.Diplomacy().stance[1][3] = 0;  // one-sided: player 3 does not count player 1 back
    // Players 2 and 3 are spared because player 1 counts both as allies, so only player 4 falls.
    // The masks below add up from here, since nobody comes back.
    ASSERT_TRUE(Cheats::Apply(w.r, w.grid, 1, 10));
    EXPECT_EQ(w.Victory().defeated, 1u << 4);
    // The torpedo goes by number alone and defeats player 3 although player 1 counts it as an
    // ally.
    ASSERT_TRUE(Cheats::Apply(w.r, w.grid, 1, 103));
    EXPECT_EQ(w.Victory().defeated, (1u << 4) | (1u << 3));
    // Code 11 defeats the player who uses it, here player 2.
    ASSERT_TRUE(Cheats::Apply(w.r, w.grid, 2, 11));
    EXPECT_EQ(w.Victory().defeated, (1u << 4) | (1u << 3) | (1u << 2));
}

TEST_F(MatchRules, WinnerCheatInADecidedGameOnlyPostsTheNotice) {
    World w(CheatSetup(2));
    ASSERT_TRUE(Cheats::Apply(w.r, w.grid, 2, 9));
    // Code 9 makes its user the winner and puts the other player out in the same call.
    EXPECT_EQ(w.Victory().winners, 1u << 2);
    EXPECT_EQ(w.Victory().defeated, 1u << 1);
    EXPECT_TRUE(Cheats::Apply(w.r, w.grid, 1, 9));  // player 1 is out and the game is decided
    EXPECT_EQ(w.Victory().winners, 1u << 2);
    EXPECT_EQ(w.Notices(Events::Kind::CheatUsed, 1), 1);
}

TEST_F(MatchRules, GiftAtTheTownCentreDoor) {
    World w(CheatSetup(2));
    EXPECT_EQ(Cheats::Gift(w.r, w.grid, 1, "COBRA"), kNull);  // no building
    const Entity house = w.Building(1, kHouse);
    // Moved far away, so that the position of the gift shows which building it came from. The
    // house also exists before the town centre, so taking the first building would put the gift
    // here.
    w.r.Get<Components::Transform>(house).position = {Fixed32::FromInt(40), Fixed32::FromInt(40)};
    const Entity centre = w.Building(1, kTownCentre);
    // There is a door now, so the null result comes from the unknown unit name alone.
    EXPECT_EQ(Cheats::Gift(w.r, w.grid, 1, "NOSUCHUNIT"), kNull);
    const Entity cobra = Cheats::Gift(w.r, w.grid, 1, "COBRA");
    ASSERT_NE(cobra, kNull);
    EXPECT_EQ(w.r.Get<Components::Identity>(cobra).unit, kCobra);
    EXPECT_EQ(w.r.Get<Components::Owner>(cobra).player, 1);
    // Beside the town centre (tile 10, 10), not the house at 40, 40.
    const Components::Vector2D at = w.r.Get<Components::Transform>(cobra).position;
    EXPECT_LT(at.x.Whole(), 20);
    EXPECT_LT(at.y.Whole(), 20);
    EXPECT_TRUE(w.r.Valid(centre));
    // Cheat 12 through the orders gives another.
    Orders::Execute(w.r, w.grid, Core::Command{Core::CheatCommand{12, 1}});
    // Counts all cobras in the world: one from the direct call and one from the command.
    int cobras = 0;
    w.r.View<Components::Identity>().Each([&](Entity, Components::Identity& id) { cobras += id.unit == kCobra; });
    EXPECT_EQ(cobras, 2);

    // A door with no free ground: every tile blocked.
    for (int y = 0; y < w.grid.height; ++y)
        for (int x = 0; x < w.grid.width; ++x) w.grid.SetWalkable(x, y, false);
    // With the whole grid blocked there is nowhere to put the unit, so nothing is returned. This
    // check comes last because it leaves the grid unusable for the others.
    EXPECT_EQ(Cheats::Gift(w.r, w.grid, 1, "COBRA"), kNull);
}

} // namespace
