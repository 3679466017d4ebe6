// Save::Recording — a game kept as its setup and the commands carried out at each tick, with a world
// digest every 256 ticks (a witness) that proves during playback that the replay still matches. The
// simulation is deterministic, so the commands played into a world started from the same setup give
// the same game.
//
//   Recording, RecordedTurn, RecordedDigest   the records
//   TakeTurn, Witness                         recording, before and after each step
//   Replay, Playback, Compare                 playback, before and after each step
//   Encode, Decode                            the .mgl image in memory
//   WriteRecording, ReadRecording             the .mgl file
//   RecordingPath                             a file name from a player's name that stays in its folder
//
// The .mgl file: the 8 bytes "VYRCREC2"; the setup (net/Wire.h); the local seat, U8; the turn count,
// U32; each turn: its tick U64, its command count U32 and the commands (kind byte and body); the witness
// count, U32; each witness: tick U64, digest U64. No version, no length, no trailer; bytes after the
// last witness are never read.
//
// Every world keeps its own inbox, so recording and playback take the queue to use: the world's inbox
// for a headless world, the process-wide queue (the default) for the shell's game, which moves it into
// its inbox at the orders stage.
#pragma once

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/GameSetup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }

namespace Save {

inline constexpr char kRecordingMagic[8] = {'V', 'Y', 'R', 'C', 'R', 'E', 'C', '2'};
// Largest .mgl file ReadRecording takes, and most turns and commands together that a recording may
// hold: a command takes two bytes on the wire and some fifty in memory, so a file is never trusted
// to size what it is read into beyond these (a two-hour game of eight seats gives some 10^5).
inline constexpr uint64_t kRecordingReadLimit = uint64_t{64} << 20;
inline constexpr uint64_t kMaxRecordedItems = uint64_t{1} << 22;
// Ticks between witnesses (a witness is taken after every tick that is a multiple of it).
inline constexpr uint64_t kWitnessEvery = 256;

struct RecordedTurn {
    uint64_t tick = 0;
    std::vector<Core::Command> commands;  // in queue order
};

struct RecordedDigest {
    uint64_t tick = 0;    // a multiple of kWitnessEvery
    uint64_t digest = 0;  // ECS::Digest::Of the world after that tick
};

struct Recording {
    Core::GameSetup setup;
    uint8_t seat = 1;                       // the local player, through whose eyes it is shown
    std::vector<RecordedTurn> turns;        // rising ticks; only ticks with commands
    std::vector<RecordedDigest> witnesses;  // rising ticks
};

// Before tick `tick` (the world's tick + 1): the commands waiting in the queue become the turn of that
// tick (none: no turn) and stay queued, in the same order, for the step.
void TakeTurn(Recording& recording, uint64_t tick, Core::CommandQueue& queue = Core::CommandQueue::Get());
// After a step: a witness of the world's digest when its tick is a multiple of kWitnessEvery.
void Witness(Recording& recording, const ECS::Simulation& world);
// Before tick `tick`: the queue emptied (what the viewer did is dropped), `position` (the next turn to
// play) moved past earlier turns, and the turn of that tick, when there is one, queued and passed.
// Answers the new position.
uint64_t Replay(const Recording& recording, uint64_t& position, uint64_t tick,
                Core::CommandQueue& queue = Core::CommandQueue::Get());

// Where a playback stands: the next turn, the next witness, and the tick at which it parted (0: not).
struct Playback {
    uint64_t position = 0;
    size_t witness = 0;
    uint64_t parted = 0;
};
// After a step of a playback: the recorded witness of the world's tick, if any, against the world's
// digest. Answers the tick at the first difference, once (0 otherwise and ever after); the playback
// goes on regardless.
uint64_t Compare(const Recording& recording, Playback& playback, const ECS::Simulation& world);

// The file image. False, with the writer's bytes unchanged, when a command or the setup cannot be
// encoded (a text or list longer than 65 535).
bool Encode(const Recording& recording, std::vector<uint8_t>& bytes);
// Reads an image; false with *why (when given) on a wrong magic, a cut-short or out-of-range setup, a
// local seat above 8, a cut-short turn, command or witness, or an unknown command kind. On a wrong
// magic `recording` is untouched; otherwise it is reset first and holds what was read, which a caller
// never uses when the answer is false. Counts are never trusted: nothing is reserved from them, and
// more than `most` turns and commands together are refused.
bool Decode(const std::vector<uint8_t>& bytes, Recording& recording, const char** why = nullptr,
            uint64_t most = kMaxRecordedItems);

// Encode, then the path replaced with the bytes; false when it cannot be written.
bool WriteRecording(const Recording& recording, const std::string& path);
// Save::ReadBytes (regular files of kRecordingReadLimit bytes at most), then Decode; false when either fails, the
// recording untouched when the file cannot be read.
bool ReadRecording(const std::string& path, Recording& recording, const char** why = nullptr);

// A path in `folder` for a new recording: the player's name (path separators, "..", control characters
// and characters a file name cannot hold removed, cut to 64 bytes on a character boundary; "Player"
// when nothing is left), " - ", the stamp (likewise cleaned), ".mgl"; with " (2)", " (3)", ... before
// the extension while a file or link of that name exists. Empty when 1000 names are taken.
std::string RecordingPath(const std::string& folder, const std::string& player, const std::string& stamp);
// The local date and time as year-month-day, blank, hours minutes seconds ("2026-12-16 012703").
std::string LocalStamp();

} // namespace Save
