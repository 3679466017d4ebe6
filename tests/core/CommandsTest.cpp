/*
 * Pins down the numbering of the Command variant at compile time and the behaviour of CommandQueue
 * at run time. Commands go in one at a time and come out all together, in push order, and taking
 * them empties the queue. The first three queue tests share the process-wide queue from Get(), so
 * each drains it before pushing; the last one works on two queues of its own. Between them they
 * cover ownership of lists and texts, pushes from several threads, and moving one queue's content
 * behind another's.
 */
#include "core/CommandQueue.h"
#include "core/Commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Core;

// The wire codes: a reordering of the variant breaks the build here.
template <typename T, size_t I>
constexpr bool At = std::is_same_v<std::variant_alternative_t<I, Command>, T>;
// A command's place in the variant is its code, so inserting a type in the middle shifts the code
// of each type after it. A new type belongs at the end, with a line of its own here.
static_assert(At<MoveCommand, 0> && At<GatherCommand, 1> && At<AttackCommand, 2> && At<BuildCommand, 3>);
static_assert(At<DeleteCommand, 4> && At<TrainCommand, 5> && At<CancelTrainCommand, 6> && At<ResearchCommand, 7>);
static_assert(At<RallyCommand, 8> && At<FormationMoveCommand, 9> && At<StanceCommand, 10> && At<StopCommand, 11>);
static_assert(At<GarrisonCommand, 12> && At<UngarrisonCommand, 13> && At<TownBellCommand, 14> && At<PatrolCommand, 15>);
static_assert(At<GuardCommand, 16> && At<FollowCommand, 17> && At<HealCommand, 18> && At<RelicCommand, 19>);
static_assert(At<UnloadCommand, 20> && At<ResignCommand, 21> && At<MarketCommand, 22> && At<TradeCommand, 23>);
static_assert(At<TributeCommand, 24> && At<DiplomacyCommand, 25> && At<AlliedVictoryCommand, 26> && At<ChatCommand, 27>);
static_assert(At<FlareCommand, 28> && At<WallCommand, 29> && At<GateCommand, 30> && At<RepairCommand, 31>);
static_assert(At<PackCommand, 32> && At<CheatCommand, 33> && At<ComputerResourceCommand, 34> && At<SelectionCommand, 35>);
static_assert(At<WaypointCommand, 36> && At<TreasonCommand, 37> && At<DropOffCommand, 38> && At<BackToWorkCommand, 39>);
static_assert(At<FormCommand, 40> && At<DisbandCommand, 41> && At<DifficultyCommand, 42>);
// The codes run from 0 to 42. An added type breaks this count even when the order of the others is
// untouched.
static_assert(std::variant_size_v<Command> == 43);
static_assert(CommandIndex<ChatCommand>() == 27 && CommandIndex<DifficultyCommand>() == 42);
// Field types the codec and the handlers count on.
static_assert(std::is_same_v<decltype(MoveCommand::unit), uint32_t> && std::is_same_v<decltype(MoveCommand::x), Fixed32>);
// The amount is signed and a formation takes a single byte; widening either would change what is
// written for a command.
static_assert(std::is_same_v<decltype(TributeCommand::amount), int32_t> && sizeof(Formation) == 1);
static_assert(kNoEntity == 0xFFFFFFFFu);

// Three different types are pushed so that both their order and their indices (0, 21 and 11) can
// be checked.
TEST(CommandQueue, TakesEverythingInPushOrder) {
    CommandQueue& q = CommandQueue::Get();
    // The queue outlives each test, so whatever an earlier one left must go first or the counts
    // below would be off.
    q.PopAllCommands();
    q.PushCommand(MoveCommand{.unit = 3, .x = Fixed32::FromInt(4), .y = Fixed32::FromInt(5), .player = 1});
    q.PushCommand(ResignCommand{.player = 2});
    q.PushCommand(StopCommand{.unit = 3, .player = 1});
    const std::vector<Command> taken = q.PopAllCommands();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].index(), 0u);
    EXPECT_EQ(std::get<MoveCommand>(taken[0]).y, Fixed32::FromInt(5));
    EXPECT_EQ(taken[1].index(), 21u);
    // IssuerOf finds the player whatever type the command holds, here a ResignCommand.
    EXPECT_EQ(IssuerOf(taken[1]), 2);
    EXPECT_EQ(taken[2].index(), 11u);
    // A second take finds nothing, which shows that the first one removed the commands and did not
    // just copy them.
    EXPECT_TRUE(q.PopAllCommands().empty());
}

TEST(CommandQueue, OwnsListsAndTexts) {
    CommandQueue& q = CommandQueue::Get();
    q.PopAllCommands();
    {
        // The commands live on the heap and are destroyed at the closing brace, before the queue
        // is read. The queue must own the text and the unit list by then; a view into either would
        // dangle. The chat is pushed as a copy and the form is moved in, so both ways are covered.
        auto chat = std::make_unique<ChatCommand>(ChatCommand{.audience = 1, .recipient = 0, .text = "wood for gold, anyone?", .player = 3});
        q.PushCommand(*chat);
        auto form = std::make_unique<FormCommand>(FormCommand{.units = {7, 8, 9}, .formation = Formation::Box, .player = 3});
        q.PushCommand(std::move(*form));
    }
    const std::vector<Command> taken = q.PopAllCommands();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(std::get<ChatCommand>(taken[0]).text, "wood for gold, anyone?");
    EXPECT_EQ(std::get<FormCommand>(taken[1]).units, (std::vector<EntityId>{7, 8, 9}));
    EXPECT_EQ(std::get<FormCommand>(taken[1]).formation, Formation::Box);
}

// Each thread numbers its commands from 0 in code and signs them with its player number, t + 1.
// Threads may interleave in any way, but the codes of one player must come out in rising order.
TEST(CommandQueue, PushesFromSeveralThreadsKeepEachOrder) {
    CommandQueue& q = CommandQueue::Get();
    q.PopAllCommands();
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::thread> threads;
    std::vector<Command> taken;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&q, t] {
            for (int i = 0; i < kEach; ++i)
                q.PushCommand(CheatCommand{.code = i, .player = static_cast<uint8_t>(t + 1)});
        });
    // Taking while others push must neither lose nor duplicate a command.
    for (int i = 0; i < 50; ++i)
        for (Command& c : q.PopAllCommands()) taken.push_back(std::move(c));
    // All pushes are over once the threads are joined, so one last take is sure to collect the
    // rest.
    for (std::thread& th : threads) th.join();
    for (Command& c : q.PopAllCommands()) taken.push_back(std::move(c));
    // 4 threads with 2000 commands each make 8000. The total alone would not show one command lost
    // and another doubled; the sequence check below does.
    ASSERT_EQ(taken.size(), static_cast<size_t>(kThreads * kEach));
    // Holds the code expected next from each thread; player - 1 turns 1..4 into the indices 0..3.
    // A gap, a repeat or a swap makes the comparison fail at once.
    int next[kThreads] = {};
    for (const Command& c : taken) {
        const CheatCommand& cheat = std::get<CheatCommand>(c);
        ASSERT_EQ(cheat.code, next[cheat.player - 1]++);
    }
}

// The target already holds a command, so the moved ones must line up behind it: stop, then chat,
// then resign. The source ends up empty and can be used again.
TEST(CommandQueue, MovesItsContentBehindAnotherQueue) {
    CommandQueue from, to;
    to.PushCommand(StopCommand{.unit = 1, .player = 1});
    from.PushCommand(ChatCommand{.audience = 1, .recipient = 0, .text = "moved, not copied", .player = 2});
    from.PushCommand(ResignCommand{.player = 3});
    from.MoveAllTo(to);
    from.MoveAllTo(from);  // onto itself: nothing happens
    EXPECT_EQ(from.Size(), 0u);
    const std::vector<Command> taken = to.PopAllCommands();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(std::get<StopCommand>(taken[0]).unit, 1u);
    EXPECT_EQ(std::get<ChatCommand>(taken[1]).text, "moved, not copied");
    EXPECT_EQ(IssuerOf(taken[2]), 3);
    // Into an empty queue.
    from.PushCommand(ResignCommand{.player = 4});
    // The take above has drained the target, so this covers the move where there is nothing to
    // append to.
    from.MoveAllTo(to);
    ASSERT_EQ(to.Size(), 1u);
    EXPECT_EQ(IssuerOf(to.PopAllCommands()[0]), 4);
}

} // namespace
