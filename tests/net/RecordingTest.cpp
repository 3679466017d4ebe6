// Recorded games in parts: taking turns and witnesses, replaying them by tick, the .mgl image and its
// damaged forms, and the file names a player's name may give.
#include "net/Recording.h"
#include "net/Wire.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using RecordingBytes = std::vector<uint8_t>;

// Reduces commands to their players in order. The queue tests give each command a different
// player, so comparing these lists also checks the order.
std::vector<uint8_t> PlayersOf(const std::vector<Core::Command>& commands) {
    std::vector<uint8_t> out;
    for (const Core::Command& c : commands) out.push_back(Core::IssuerOf(c));
    return out;
}

// Two turns, three commands and one witness. The tests of damaged images and of the limit depend
// on this shape: the move must stay the first command, and a change to the name or the number of
// items shifts their offsets and counts.
Save::Recording Small() {
    Save::Recording rec;
    rec.setup.seed = 7;
    rec.setup.players[1].name = "Ann";
    rec.seat = 2;
    rec.turns.push_back({7, {Core::MoveCommand{1, {}, {}, 1}, Core::ChatCommand{0, 0, "hi", 2}}});
    rec.turns.push_back({12, {Core::TrainCommand{3, 83, 1, {4, 5, 6}}}});
    rec.witnesses.push_back({256, 0x1122334455667788ull});
    return rec;
}

RecordingBytes Image(const Save::Recording& rec) {
    RecordingBytes b;
    EXPECT_TRUE(Save::Encode(rec, b));
    return b;
}

TEST(Recording, ATurnIsTakenOnlyWhenCommandsWaitAndTheyStayQueued) {
    Core::CommandQueue queue;
    Save::Recording rec;
    // An empty queue adds no turn, so a recording holds just the ticks at which something was
    // ordered.
    Save::TakeTurn(rec, 5, queue);
    EXPECT_TRUE(rec.turns.empty());
    queue.PushCommand(Core::ResignCommand{1});
    queue.PushCommand(Core::ResignCommand{2});
    queue.PushCommand(Core::ResignCommand{3});
    Save::TakeTurn(rec, 7, queue);
    ASSERT_EQ(rec.turns.size(), 1u);
    EXPECT_EQ(rec.turns[0].tick, 7u);
    EXPECT_EQ(PlayersOf(rec.turns[0].commands), (std::vector<uint8_t>{1, 2, 3}));
    // Taking a turn copies the commands. They must remain in the queue because the world still has
    // to carry them out in the step that follows.
    EXPECT_EQ(PlayersOf(queue.PopAllCommands()), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Recording, ReplayFeedsEachTurnAtItsTickAndDropsWhatTheViewerDid) {
    Save::Recording rec;
    rec.turns.push_back({7, {Core::ResignCommand{1}}});
    rec.turns.push_back({12, {Core::ResignCommand{2}, Core::ResignCommand{3}}});
    Core::CommandQueue queue;
    queue.PushCommand(Core::ResignCommand{8});
    uint64_t position = 0;
    // Tick 9 lies past the turn of tick 7, so that turn is stepped over without being fed: the
    // position moves on to 1, the queue ends up empty, and the viewer's own command is gone as
    // well.
    EXPECT_EQ(Save::Replay(rec, position, 9, queue), 1u);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(queue.Size(), 0u);
    queue.PushCommand(Core::ResignCommand{8});
    EXPECT_EQ(Save::Replay(rec, position, 12, queue), 2u);
    EXPECT_EQ(PlayersOf(queue.PopAllCommands()), (std::vector<uint8_t>{2, 3}));
    // With no turns left the position stays at the end, and further ticks are harmless to ask for.
    EXPECT_EQ(Save::Replay(rec, position, 13, queue), 2u);
}

TEST(Recording, WitnessesComeEvery256TicksAndTheFirstDifferenceIsToldOnce) {
    auto world = std::make_unique<ECS::Simulation>();
    Save::Recording rec;
    // The tick is set by hand and the world never steps, so its registry, and with it the digest,
    // stays the same through the whole test.
    world->tick = 255;
    Save::Witness(rec, *world);
    EXPECT_TRUE(rec.witnesses.empty());
    world->tick = 256;
    Save::Witness(rec, *world);
    ASSERT_EQ(rec.witnesses.size(), 1u);
    EXPECT_EQ(rec.witnesses[0].digest, ECS::Digest::Of(world->registry));

    // Flipping one bit of the true digest makes these two witnesses certain to differ.
    rec.witnesses.push_back({512, rec.witnesses[0].digest ^ 1});
    rec.witnesses.push_back({768, rec.witnesses[0].digest ^ 2});
    Save::Playback playback;
    EXPECT_EQ(Save::Compare(rec, playback, *world), 0u);
    world->tick = 512;
    EXPECT_EQ(Save::Compare(rec, playback, *world), 512u);
    world->tick = 768;
    // This witness differs too, yet the answer is 0. Whether a replay has parted at some time is
    // read from playback.parted, which keeps the first tick.
    EXPECT_EQ(Save::Compare(rec, playback, *world), 0u) << "only the first parting is told";
    EXPECT_EQ(playback.parted, 512u);
}

TEST(Recording, TheImageReadsBackWhole) {
    const Save::Recording rec = Small();
    const RecordingBytes b = Image(rec);
    EXPECT_EQ(RecordingBytes(b.begin(), b.begin() + 8),
              RecordingBytes(Save::kRecordingMagic, Save::kRecordingMagic + 8));
    Save::Recording back;
    ASSERT_TRUE(Save::Decode(b, back));
    EXPECT_TRUE(back.setup == rec.setup);
    EXPECT_EQ(back.seat, 2);
    ASSERT_EQ(back.turns.size(), 2u);
    EXPECT_EQ(back.turns[1].tick, 12u);
    EXPECT_EQ(std::get<Core::TrainCommand>(back.turns[1].commands[0]).buildings, (std::vector<Core::EntityId>{4, 5, 6}));
    ASSERT_EQ(back.witnesses.size(), 1u);
    EXPECT_EQ(back.witnesses[0].digest, 0x1122334455667788ull);
    // Encoding the decoded recording again covers the fields not compared one by one above.
    EXPECT_EQ(Image(back), b);

    RecordingBytes longer = b;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_TRUE(Save::Decode(longer, back)) << "bytes after the last witness are never read";
}

TEST(Recording, DamagedImagesAreRefused) {
    const RecordingBytes whole = Image(Small());
    // Every shorter length is tried, so the image has no point at which a cut would pass for a
    // complete recording.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Save::Recording back;
        EXPECT_FALSE(
            Save::Decode(RecordingBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), back))
            << "cut at " << cut;
    }
    // The magic with its last letter changed: refused, the recording untouched.
    RecordingBytes magic = whole;
    magic[7] = '3';
    Save::Recording kept;
    kept.seat = 5;
    kept.turns.push_back({1, {}});
    const char* why = nullptr;
    EXPECT_FALSE(Save::Decode(magic, kept, &why));
    EXPECT_STREQ(why, "not a recorded game");
    // The seat and the turn set beforehand are still there: a wrong magic is found before anything
    // is stored.
    EXPECT_EQ(kept.seat, 5);
    EXPECT_EQ(kept.turns.size(), 1u);

    // Three turns announced, two there.
    Save::Recording two = Small();
    // Without witnesses, just their four-byte count follows the two turns. Read as a third turn,
    // that is too little even for its eight-byte tick.
    two.witnesses.clear();
    RecordingBytes announced = Image(two);
    // The offset of the turn count, behind the magic and the setup. The 3 is the length of "Ann"
    // and the closing 1 is the seat byte, which therefore sits at turnCount - 1. The assertion
    // below catches an offset that no longer fits.
    const size_t turnCount = 8 + Net::Wire::kSetupFixedBytes + 6 + 3 + 1;
    ASSERT_EQ(announced[turnCount], 2);
    announced[turnCount] = 3;
    EXPECT_FALSE(Save::Decode(announced, kept));

    // A command kind of 43 in the first turn.
    RecordingBytes unknown = whole;
    // Past the turn count (4), the first turn's tick (8) and its command count (4) comes the kind
    // of its first command, 0 for the move.
    const size_t firstKind = turnCount + 4 + 8 + 4;
    ASSERT_EQ(unknown[firstKind], 0);
    unknown[firstKind] = 43;
    EXPECT_FALSE(Save::Decode(unknown, kept, &why));
    EXPECT_STREQ(why, "an unknown command kind");

    // A seat that no player has.
    RecordingBytes seat = whole;
    seat[turnCount - 1] = 9;
    EXPECT_FALSE(Save::Decode(seat, kept, &why));
    EXPECT_STREQ(why, "the local seat is out of range");

    // A setup whose map no world could hold.
    Save::Recording huge = Small();
    huge.setup.map_tiles = 1 << 30;
    // Encoding takes such a setup without complaint; the size of the map is checked on decoding.
    EXPECT_FALSE(Save::Decode(Image(huge), kept, &why));
    EXPECT_STREQ(why, "the map is larger than a world holds");
}

TEST(Recording, AnAnnouncedFloodOfCommandsEndsAtTheBytesLeft) {
    // A turn promising 2^32 - 1 commands with none there: refused without reserving for them.
    Save::Recording rec;
    // An empty recording ends in two four-byte zero counts. Cutting them off leaves a valid
    // beginning on which another list of turns can be written.
    RecordingBytes b = Image(rec);
    b.resize(b.size() - 8);  // turn and witness counts off
    Net::Wire::Writer w;
    w.bytes = b;
    // One turn, at tick 3, whose command count is followed by nothing.
    w.U32(1);
    w.U64(3);
    w.U32(0xFFFFFFFFu);
    Save::Recording back;
    const char* why = nullptr;
    EXPECT_FALSE(Save::Decode(w.bytes, back, &why));
    EXPECT_STREQ(why, "the recording is cut short");
}

TEST(Recording, ARecordingOfMoreTurnsAndCommandsThanItsLimitIsRefused) {
    // Small() holds two turns and three commands: five items.
    const RecordingBytes b = Image(Small());
    Save::Recording back;
    // Turns count towards the limit as well as commands, and reaching it exactly is allowed: 2 + 3
    // = 5 passes, and a limit of 4 refuses the same image.
    EXPECT_TRUE(Save::Decode(b, back, nullptr, 5));
    const char* why = nullptr;
    EXPECT_FALSE(Save::Decode(b, back, &why, 4));
    EXPECT_STREQ(why, "the recording holds too many commands");
}

TEST(Recording, TheFileIsWrittenAndReadBack) {
    const std::string path = fm_test::TestFile("game.mgl");
    ASSERT_TRUE(Save::WriteRecording(Small(), path));
    Save::Recording back;
    ASSERT_TRUE(Save::ReadRecording(path, back));
    EXPECT_EQ(back.turns.size(), 2u);
    EXPECT_FALSE(Save::ReadRecording(fm_test::TestFile("none.mgl"), back));
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(Save::WriteRecording(Small(), (fm_test::TestFolder() / "no" / "such.mgl").string()));
}

TEST(Recording, NamesFromPlayersStayInTheirFolderAndNeverReplaceAFile) {
    const std::filesystem::path folder = fm_test::TestFolder() / "SaveGame";
    std::filesystem::create_directories(folder);
    // A fixed stamp makes the whole file name predictable.
    const std::string stamp = "2026-12-16 012703";
    struct Case {
        const char* player;
        const char* file;
    };
    // Separators, colons and control characters are dropped, and so are leading dots:
    // "../../etc/passwd" without its slashes is "....etcpasswd", and then "etcpasswd". A name with
    // nothing left becomes "Player". Bytes above 0x7F are kept, so accented names survive.
    const std::vector<Case> cases = {
        {"Ann", "Ann - 2026-12-16 012703.mgl"},
        {"", "Player - 2026-12-16 012703.mgl"},
        {"../../etc/passwd", "etcpasswd - 2026-12-16 012703.mgl"},
        {"..", "Player - 2026-12-16 012703.mgl"},
        {"a\\b/c:d\n\x7f", "abcd - 2026-12-16 012703.mgl"},
        {"...hidden", "hidden - 2026-12-16 012703.mgl"},
        {"caf\xc3\xa9", "caf\xc3\xa9 - 2026-12-16 012703.mgl"},
    };
    for (const Case& c : cases) {
        // RecordingPath chooses a name without creating the file, so the two cases that end as
        // "Player" get the same name and no counter.
        const std::filesystem::path p = Save::RecordingPath(folder.string(), c.player, stamp);
        EXPECT_EQ(p.parent_path(), folder) << c.player;
        EXPECT_EQ(p.filename().string(), c.file) << c.player;
    }
    // A long name is cut on a character boundary.
    std::string accents;
    // 40 characters of two bytes make 80 bytes; the limit of 64 keeps 32 of them whole.
    for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
    const std::string cut = std::filesystem::path(Save::RecordingPath(folder.string(), accents, stamp)).filename().string();
    EXPECT_EQ(cut, accents.substr(0, 64) + " - " + stamp + ".mgl");

    // Taken names, a dangling link among them, get a counter.
    std::ofstream(folder / "Ann - 2026-12-16 012703.mgl") << "x";
    // A check that follows links would report this name as free, because the link's target does
    // not exist. The plain name and (2) are both taken, so the next is (3).
    std::filesystem::create_symlink(folder / "gone", folder / "Ann - 2026-12-16 012703 (2).mgl");
    EXPECT_EQ(std::filesystem::path(Save::RecordingPath(folder.string(), "Ann", stamp)).filename().string(),
              "Ann - 2026-12-16 012703 (3).mgl");
}

} // namespace
