// The 43 command encodings: one row per kind with edge values, the byte vectors players' machines
// must agree on, and every encoding cut short.
#include "net/Wire.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Core;
using CommandBytes = std::vector<uint8_t>;

// Each call starts a fresh writer, so the kind byte is at index 0. A failed write is recorded
// without stopping the test, and the bytes are returned either way.
CommandBytes Encoded(const Command& c) {
    Net::Wire::Writer w;
    EXPECT_TRUE(Net::Wire::Write(w, c));
    return w.bytes;
}

// The argument is the stored 64-bit value itself, not a number to be scaled, so a row can reach
// INT64_MIN and the steps next to zero.
Fixed32 F(int64_t raw) { return Fixed32::FromRaw(raw); }

// The body length is counted by hand rather than taken from the writer, so a field that changes
// its width shows up as a mismatch.
struct Row {
    Command command;
    size_t body;  // bytes after the kind byte
};

// On the wire this list takes 14 bytes: a two-byte count and three ids of four bytes. An empty
// list takes the 2 bytes of its count.
const std::vector<EntityId> kThree = {kNoEntity, 0, 0x00ABCDEF};

// Edge values throughout: the null entity, negative fixed values, lists of 0 and 3, flag bytes of 2,
// formation 6 where it is taken unchanged, the ends of the integer ranges.
std::vector<Row> Rows() {
    // A length written as a sum keeps the variable part apart: 9 + 14 is nine fixed bytes and
    // kThree, + 2 is an empty list. The move is 4 + 8 + 8 + 1 = 21. The chat text holds a zero
    // byte in its middle, so its 3 bytes come through only if the length is carried, not found by
    // a terminator.
    return {
        {MoveCommand{7, F(-(int64_t{3} << 31)), F(INT64_MIN), 3}, 21},
        {GatherCommand{kNoEntity, 0, 8}, 9},
        {AttackCommand{1, 0xFFFFFFFEu, 1}, 9},
        {BuildCommand{5, -1, -7, INT32_MAX, 2}, 17},
        {DeleteCommand{kNoEntity, 0}, 5},
        {TrainCommand{42, 83, 1, kThree}, 9 + 14},
        {CancelTrainCommand{42, -1, 4}, 9},
        {ResearchCommand{42, 101, 5, {}}, 9 + 2},
        {RallyCommand{3, F(-1), F(INT64_MAX), kNoEntity, 6}, 25},
        {FormationMoveCommand{{}, F(-5), F(5), static_cast<Formation>(6), 7}, 18 + 2},
        {StanceCommand{9, 255, 8}, 6},
        {StopCommand{kNoEntity, 1}, 5},
        {GarrisonCommand{1, kNoEntity, 3}, 9},
        {UngarrisonCommand{1, 2}, 5},
        {TownBellCommand{1, 2}, 5},
        {PatrolCommand{kThree, F(-1), F(-2), 3}, 17 + 14},
        {GuardCommand{{}, kNoEntity, 2}, 5 + 2},
        {FollowCommand{kThree, 9, 1}, 5 + 14},
        {HealCommand{4, 5, 6}, 9},
        {RelicCommand{4, kNoEntity, 6}, 9},
        {UnloadCommand{7, F(-100), F(1), 4}, 21},
        {ResignCommand{2}, 1},
        {MarketCommand{11, 2, 5, 2, 1}, 8},
        {TradeCommand{12, 13, 2}, 9},
        {TributeCommand{2, 3, -100, 1}, 7},
        {DiplomacyCommand{3, 3, 1}, 3},
        {AlliedVictoryCommand{2, 1}, 2},
        {ChatCommand{2, 5, std::string("g\0g", 3), 1}, 3 + 5},
        {FlareCommand{F(-7), F(INT64_MIN), 2}, 17},
        {WallCommand{kThree, 72, -1, -2, INT32_MIN, 200, 3}, 21 + 14},
        {GateCommand{14, 2, 1}, 6},
        {RepairCommand{{}, 15, 2}, 5 + 2},
        {PackCommand{kThree, 2, 1}, 2 + 14},
        {CheatCommand{INT32_MIN, 1}, 5},
        {ComputerResourceCommand{3, -500, 2}, 9},
        {SelectionCommand{{}, 1}, 1 + 2},
        {WaypointCommand{kThree, F(-3), F(3), static_cast<Formation>(6), 2}, 18 + 14},
        {TreasonCommand{kNoEntity, 1}, 5},
        {DropOffCommand{16, 17, 2}, 9},
        {BackToWorkCommand{18, 3}, 5},
        {FormCommand{kThree, Formation::Split, 1}, 2 + 14},
        {DisbandCommand{kThree, 1}, 1 + 14},
        {DifficultyCommand{1, 100, 8}, 3},
    };
}

TEST(CommandWire, EveryKindSurvivesWriteReadWriteByteForByte) {
    std::set<size_t> kinds;
    for (const Row& row : Rows()) {
        const size_t kind = row.command.index();
        SCOPED_TRACE("kind " + std::to_string(kind));
        kinds.insert(kind);
        const CommandBytes first = Encoded(row.command);
        // The kind byte comes on top of the body. A wrong size ends the test here, before first
        // and last bytes are looked at.
        ASSERT_EQ(first.size(), 1 + row.body);
        EXPECT_EQ(first.front(), kind);
        EXPECT_EQ(first.back(), IssuerOf(row.command)) << "the player byte ends every kind";

        Net::Wire::Reader r(first);
        Command back;
        ASSERT_TRUE(Net::Wire::Read(r, back));
        EXPECT_EQ(back.index(), kind);
        EXPECT_EQ(r.position, first.size());
        // Equality is judged on the bytes of a second encoding, which needs no comparison of
        // fields per kind.
        EXPECT_EQ(Encoded(back), first);
    }
    // The set drops duplicates, so two rows of one kind cannot hide that another kind has none.
    EXPECT_EQ(kinds.size(), kCommandKinds) << "one row per kind";
}

TEST(CommandWire, EveryEncodingCutShortFails) {
    for (const Row& row : Rows()) {
        const CommandBytes whole = Encoded(row.command);
        // The cuts run from no bytes at all, where even the kind is missing, to one byte short,
        // where just the closing player byte is. The whole encoding is left out because it would
        // read.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE("kind " + std::to_string(row.command.index()) + " cut at " + std::to_string(cut));
            // A copy of exactly this length, so the bytes behind the cut are not there at all.
            const CommandBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            Net::Wire::Reader r(part);
            Command back;
            EXPECT_FALSE(Net::Wire::Read(r, back));
            EXPECT_FALSE(r.ok);
            // A failing read must not move its position past the bytes it was given.
            EXPECT_LE(r.position, cut);
        }
    }
}

TEST(CommandWire, TheAgreedVectors) {
    EXPECT_EQ(Encoded(ResignCommand{2}), (CommandBytes{0x15, 0x02}));
    // Numbers go out with the low byte first. 3 << 31 is 0x180000000, giving 00 00 00 80 01 00 00
    // 00; minus 2 << 32 is 0xFFFFFFFE00000000, giving four zeros and FE FF FF FF.
    EXPECT_EQ(Encoded(MoveCommand{7, F(int64_t{3} << 31), F(-(int64_t{2} << 32)), 3}),
              (CommandBytes{0x00, 0x07, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                            0x03}));
    EXPECT_EQ(Encoded(TrainCommand{42, 83, 1, {}}), (CommandBytes{0x05, 0x2A, 0, 0, 0, 0x53, 0, 0, 0, 0, 0, 0x01}));
    const CommandBytes three = Encoded(TrainCommand{42, 83, 1, {4, 5, 6}});
    // 1 kind + 4 building + 4 for the 83 + 2 count + 3 * 4 ids + 1 player = 24.
    EXPECT_EQ(three.size(), 24u);
    EXPECT_EQ(three.back(), 1);
    EXPECT_EQ(Encoded(ChatCommand{0, 0, "", 2}), (CommandBytes{0x1B, 0, 0, 0, 0, 0x02}));
    const CommandBytes rally = Encoded(RallyCommand{3, F(0), F(0), kNoEntity, 1});
    // The target is the last field before the player byte, so it fills the four bytes ending one
    // short of the end. The null entity travels as all ones.
    EXPECT_EQ(CommandBytes(rally.end() - 5, rally.end() - 1), (CommandBytes{0xFF, 0xFF, 0xFF, 0xFF}));
    Net::Wire::Reader r(rally);
    Command back;
    ASSERT_TRUE(Net::Wire::Read(r, back));
    EXPECT_EQ(std::get<RallyCommand>(back).target, kNoEntity);
}

TEST(CommandWire, UnknownKindsFailWithTheFlagSetAndThePositionBehindTheKind) {
    // Kinds run from 0 to 42, so 43 is the first unknown one and 255 the last a byte can hold.
    for (uint8_t kind : {uint8_t{43}, uint8_t{255}}) {
        const CommandBytes b = {kind, 1, 2, 3, 4};
        Net::Wire::Reader r(b);
        Command held = ResignCommand{5};
        EXPECT_FALSE(Net::Wire::Read(r, held));
        // The reader itself has not run short, so ok stays true. A caller has to look at what Read
        // returns; ok alone does not tell an unknown kind.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.position, 1u);
        ASSERT_EQ(held.index(), CommandIndex<ResignCommand>()) << "the command is left as it was";
        EXPECT_EQ(std::get<ResignCommand>(held).player, 5);
    }
}

TEST(CommandWire, ACutBodyKeepsWhatItReadAndZerosTheRest) {
    CommandBytes gather = Encoded(GatherCommand{7, 9, 2});
    // The byte removed is the player, the last field, so both ids before it are still complete.
    gather.pop_back();
    Net::Wire::Reader r(gather);
    Command back = ChatCommand{1, 1, "held", 1};
    EXPECT_FALSE(Net::Wire::Read(r, back));
    EXPECT_FALSE(r.ok);
    // Unlike an unknown kind, a cut body does replace the command held before: the chat is gone
    // and a partly filled gather stands in its place.
    const auto& g = std::get<GatherCommand>(back);
    EXPECT_EQ(g.worker, 7u);
    EXPECT_EQ(g.target, 9u);
    EXPECT_EQ(g.player, 0);

    // A list that promises three ids and holds two.
    CommandBytes train = Encoded(TrainCommand{42, 83, 1, {4, 5, 6}});
    // Kind, building, the 83, the count of three, then 8 bytes for two ids: 19 of the 24 bytes.
    train.resize(1 + 4 + 4 + 2 + 8);
    Net::Wire::Reader t(train);
    EXPECT_FALSE(Net::Wire::Read(t, back));
    EXPECT_FALSE(t.ok);
}

TEST(CommandWire, FlagsAndFormationsReadAsTheirRulesSay) {
    // A flag byte of 2 is true and goes out again as 1.
    CommandBytes gate = Encoded(GateCommand{14, 1, 1});
    // Byte 0 is the kind and bytes 1 to 4 the gate, which puts the flag at 5.
    gate[5] = 2;
    Net::Wire::Reader g(gate);
    Command back;
    ASSERT_TRUE(Net::Wire::Read(g, back));
    EXPECT_EQ(std::get<GateCommand>(back).locked, 1);
    EXPECT_EQ(Encoded(back)[5], 1);

    // The Form command keeps the low two bits; the formation move takes the byte as it is.
    CommandBytes form = Encoded(FormCommand{{}, Formation::Line, 1});
    // Kind, then the two count bytes of an empty list, then the formation at 3. 6 is binary 110;
    // its low two bits give 2, which is Box.
    form[3] = 6;
    Net::Wire::Reader f(form);
    ASSERT_TRUE(Net::Wire::Read(f, back));
    EXPECT_EQ(std::get<FormCommand>(back).formation, Formation::Box);
    CommandBytes move = Encoded(FormationMoveCommand{{}, F(0), F(0), Formation::Line, 1});
    // 1 kind + 2 count + 8 + 8 for the two coordinates = 19.
    move[19] = 6;
    Net::Wire::Reader m(move);
    ASSERT_TRUE(Net::Wire::Read(m, back));
    EXPECT_EQ(static_cast<int>(std::get<FormationMoveCommand>(back).formation), 6);
}

TEST(CommandWire, ACommandTooLongForItsCountsIsRefusedWhole) {
    Net::Wire::Writer w;
    ASSERT_TRUE(Net::Wire::Write(w, ResignCommand{1}));
    const CommandBytes before = w.bytes;
    EXPECT_FALSE(Net::Wire::Write(w, ChatCommand{0, 0, std::string(Net::Wire::kMaxCount + 1, 'a'), 1}));
    EXPECT_FALSE(Net::Wire::Write(w, SelectionCommand{std::vector<EntityId>(Net::Wire::kMaxCount + 1, 1), 1}));
    EXPECT_EQ(w.bytes, before) << "nothing of a refused command stays in the stream";
    // A refusal takes its bytes back but leaves ok false, so the flag says that something was
    // refused, not that the stream is damaged.
    EXPECT_FALSE(w.ok);
    // A fresh writer, as the other one already carries a refusal. A count of exactly kMaxCount
    // still passes; the limit is inclusive.
    Net::Wire::Writer most;
    EXPECT_TRUE(Net::Wire::Write(most, ChatCommand{0, 0, std::string(Net::Wire::kMaxCount, 'a'), 1}));
}

} // namespace
