/*
 * Keeps a game's commands by tick, with digests of the world at intervals, so that the game can be
 * run again and checked. During play TakeTurn copies the command queue and Witness adds digests;
 * on playback Replay refills the queue and Compare looks for the first tick that differs. Both
 * playback steps only move forward through their lists, so entries and requested ticks must rise.
 * Encode and Decode must agree on the order of fields, and WriteRecording and ReadRecording put a
 * file around them.
 */
#include "net/Recording.h"

#include "net/Files.h"
#include "net/Wire.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Save {

// The queue can be read only by emptying it here, so the commands are put back in the same order
// for the simulation. A tick without commands leaves no entry.
void TakeTurn(Recording& recording, uint64_t tick, Core::CommandQueue& queue) {
    std::vector<Core::Command> taken = queue.PopAllCommands();
    if (taken.empty()) return;
    // The copy must come before the loop below, which moves the commands out of taken.
    recording.turns.push_back({tick, taken});
    for (Core::Command& c : taken) queue.PushCommand(std::move(c));
}

void Witness(Recording& recording, const ECS::Simulation& world) {
    if (world.tick % kWitnessEvery != 0) return;
    recording.witnesses.push_back({world.tick, ECS::Digest::Of(world.registry)});
}

// Whatever is queued is thrown away first, so only recorded commands run. With turns at ticks 4
// and 9, a call for tick 6 steps past the first and queues nothing; the call for tick 9 queues the
// second and returns 2.
uint64_t Replay(const Recording& recording, uint64_t& position, uint64_t tick, Core::CommandQueue& queue) {
    queue.PopAllCommands();
    const std::vector<RecordedTurn>& turns = recording.turns;
    while (position < turns.size() && turns[position].tick < tick) ++position;
    if (position < turns.size() && turns[position].tick == tick) {
        for (const Core::Command& c : turns[position].commands) queue.PushCommand(Core::Command(c));
        ++position;
    }
    return position;
}

// Returns the tick at which the digests first differ and 0 otherwise; once parted is set, later
// differences are not reported.
uint64_t Compare(const Recording& recording, Playback& playback, const ECS::Simulation& world) {
    const std::vector<RecordedDigest>& ws = recording.witnesses;
    while (playback.witness < ws.size() && ws[playback.witness].tick < world.tick) ++playback.witness;
    // Checked first, so the digest of the world is computed only on ticks that have a witness.
    if (playback.parted != 0 || playback.witness >= ws.size() || ws[playback.witness].tick != world.tick) return 0;
    const bool same = ws[playback.witness].digest == ECS::Digest::Of(world.registry);
    ++playback.witness;
    if (same) return 0;
    playback.parted = world.tick;
    return world.tick;
}

bool Encode(const Recording& recording, std::vector<uint8_t>& bytes) {
    Net::Wire::Writer w;
    w.bytes.assign(kRecordingMagic, kRecordingMagic + sizeof kRecordingMagic);
    // A part that cannot be written clears fits but does not stop the loops; bytes is replaced
    // only if everything fitted.
    bool fits = Net::Wire::Write(w, recording.setup);
    w.U8(recording.seat);
    w.U32(static_cast<uint32_t>(recording.turns.size()));
    for (const RecordedTurn& turn : recording.turns) {
        w.U64(turn.tick);
        w.U32(static_cast<uint32_t>(turn.commands.size()));
        for (const Core::Command& c : turn.commands) fits &= Net::Wire::Write(w, c);
    }
    w.U32(static_cast<uint32_t>(recording.witnesses.size()));
    for (const RecordedDigest& d : recording.witnesses) {
        w.U64(d.tick);
        w.U64(d.digest);
    }
    if (!fits) return false;
    bytes = std::move(w.bytes);
    return true;
}

// Past the magic check, recording is filled as the bytes are read, so after a false result it may
// hold part of a game and must not be used.
bool Decode(const std::vector<uint8_t>& bytes, Recording& recording, const char** why, uint64_t most) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (bytes.size() < sizeof kRecordingMagic || std::memcmp(bytes.data(), kRecordingMagic, sizeof kRecordingMagic) != 0)
        return fail("not a recorded game");
    recording = Recording{};
    Net::Wire::Reader r(bytes, sizeof kRecordingMagic);
    const char* setupWhy = nullptr;
    if (!Net::Wire::Read(r, recording.setup, &setupWhy)) return fail(setupWhy);
    recording.seat = r.U8();
    const uint32_t turns = r.U32();
    if (!r.ok) return fail("the recording is cut short");
    if (recording.seat >= Core::kMaxPlayers) return fail("the local seat is out of range");
    uint64_t items = 0;
    for (uint32_t t = 0; t < turns && r.ok; ++t) {
        // Turns and commands share one budget: three turns holding 2, 0 and 5 commands count as 10
        // items. Counting the turns too keeps a long run of empty ones within bounds.
        if (++items > most) return fail("the recording holds too many commands");
        RecordedTurn turn;
        turn.tick = r.U64();
        const uint32_t count = r.U32();
        for (uint32_t i = 0; i < count; ++i) {
            // A command takes at least two bytes: a count beyond the bytes left ends here, unallocated.
            if (r.Left() == 0) return fail("the recording is cut short");
            if (++items > most) return fail("the recording holds too many commands");
            Core::Command c;
            const uint8_t kind = r.U8();
            if (kind >= Core::kCommandKinds) return fail("an unknown command kind");
            if (!Net::Wire::TakeIndex(r, kind, c)) return fail("a command is cut short");
            turn.commands.push_back(std::move(c));
        }
        recording.turns.push_back(std::move(turn));
    }
    const uint32_t witnesses = r.U32();
    if (!r.ok) return fail("the recording is cut short");
    // No budget is needed here, as each witness uses up 16 bytes and the loop ends with the first
    // one cut short.
    for (uint32_t i = 0; i < witnesses; ++i) {
        RecordedDigest d;
        d.tick = r.U64();
        d.digest = r.U64();
        if (!r.ok) return fail("the recording is cut short");
        recording.witnesses.push_back(d);
    }
    return true;
}

bool WriteRecording(const Recording& recording, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!Encode(recording, bytes)) return false;
    return WriteBytes(path, bytes);
}

bool ReadRecording(const std::string& path, Recording& recording, const char** why) {
    std::vector<uint8_t> bytes;
    const char* refused = nullptr;
    if (!ReadBytes(path, bytes, kRecordingReadLimit, &refused,
                   std::string_view(kRecordingMagic, sizeof kRecordingMagic))) {
        // This compares addresses, not text, so it matches only when ReadBytes hands back
        // kWrongKind itself.
        if (why) *why = refused == kWrongKind ? "not a recorded game" : refused;
        return false;
    }
    return Decode(bytes, recording, why);
}

namespace {

bool Taken(const std::filesystem::path& p) {
    std::error_code error;
    // The link itself is looked at, not its target, so a link that leads nowhere still counts as
    // taken.
    const std::filesystem::file_status s = std::filesystem::symlink_status(p, error);
    // A name that cannot be looked at counts as taken.
    return error ? error != std::errc::no_such_file_or_directory : std::filesystem::exists(s);
}

} // namespace

std::string RecordingPath(const std::string& folder, const std::string& player, const std::string& stamp) {
    std::string name = FileNamePart(player, 64);
    if (name.empty()) name = "Player";
    const std::string base = name + " - " + FileNamePart(stamp, 64);
    const std::filesystem::path dir(folder);
    // The first free name wins: a third recording with the same player and stamp ends in "
    // (3).mgl". If all 1000 names are taken the result is empty.
    for (int n = 1; n <= 1000; ++n) {
        const std::string file = n == 1 ? base + ".mgl" : base + " (" + std::to_string(n) + ").mgl";
        const std::filesystem::path p = dir / file;
        if (!Taken(p)) return p.string();
    }
    return {};
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The time is written without colons, which FileNamePart would strip, and the year comes first
    // so that one player's files sort by age.
    std::strftime(text, sizeof text, "%Y-%m-%d %H%M%S", &local);
    return text;
}

} // namespace Save
