// Net::Wire — the one byte codec of the game: network messages, discovery datagrams, saved games,
// recorded games, the game setup and the 43 command kinds are all written with a Writer and read back
// with a Reader. Integers are little-endian; a text is a U16 byte count and the bytes; an entity list is
// a U16 count and that many U32 identifiers.
//
//   Writer, Reader        the byte vector written in order; the bytes read with a position and ok flag
//   Units                 entity lists, for the codec's own encodings
//   Write/Read (setup)    the game setup: 205 bytes plus its eleven texts (net/Wire.cpp)
//   SetupProblem          the ranges a setup read from outside must keep
//   Write (command)       one command: its kind byte, then its body (net/Commands.cpp)
//   TakeIndex, Read       one command's body for a kind byte already read; the kind byte and the body
//
// Readings taken where the descriptions of the codec differ:
//   - A read that runs out clears the ok flag; the value it was assembling keeps the bytes it found (a
//     U32 with two bytes left gives those two as its low half; a list keeps the ids it read whole or in
//     part). From then on every read yields zero (0, an empty text, an empty list) and moves nothing: the
//     rest of a cut record reads as zeros, never as the bytes that follow a failed text. No caller acts
//     on a record whose read failed.
//   - The command writer emits the kind byte and then the body; whoever needs the kind byte writes the
//     command with it, and no caller writes the kind byte itself.
//   - The Market command's count of lots is `batches` everywhere: the struct, this codec and its handler.
//   - Texts and lists longer than 65 535 are refused by the writer, never cut: the writer appends
//     nothing for them and clears its own ok flag, and the record writers (setup, command) take back
//     what they had appended of the record and answer false.
#pragma once

#include "core/Commands.h"
#include "core/GameSetup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Net::Wire {

// Longest text and entity list the U16 counts carry.
inline constexpr size_t kMaxCount = 65535;
// Bytes of the setup's encoding apart from its eleven texts' bytes.
inline constexpr size_t kSetupFixedBytes = 205;

struct Writer {
    std::vector<uint8_t> bytes;  // the user takes them out when done; may start non-empty
    bool ok = true;              // cleared when a text or list was refused; nothing sets it again

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Append<2>(v); }
    void U32(uint32_t v) { Append<4>(v); }
    void U64(uint64_t v) { Append<8>(v); }
    // The U16 count and the bytes as held; false (nothing appended, ok cleared) above kMaxCount bytes.
    bool Text(const std::string& text);

    template <unsigned N>
    void Append(uint64_t v) {
        const size_t at = bytes.size();
        bytes.resize(at + N);
        for (unsigned i = 0; i < N; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

struct Reader {
    const std::vector<uint8_t>& bytes;  // not owned; must outlive the reader, unchanged while read
    uint64_t position = 0;              // next byte to read; the user sets it past a header checked by hand
    bool ok = true;                     // cleared by a read that runs out; nothing sets it again

    explicit Reader(const std::vector<uint8_t>& b, uint64_t at = 0) : bytes(b), position(at) {}

    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    uint64_t U64() { return Little(8); }
    // A count above the bytes left gives an empty text and clears ok.
    std::string Text();
    // Bytes not read yet (0 once ok is clear).
    uint64_t Left() const { return ok && position < bytes.size() ? bytes.size() - position : 0; }

    // n bytes (1..8) least significant first; see the header's note on running out.
    uint64_t Little(unsigned n) {
        if (ok && position <= bytes.size() && bytes.size() - position >= n) {
            const uint8_t* at = bytes.data() + position;
            uint64_t v = 0;
            for (unsigned i = 0; i < n; ++i) v |= uint64_t{at[i]} << (8 * i);
            position += n;
            return v;
        }
        return RunsOut(n);
    }
    // Little's end: whatever bytes are left, and the flag cleared.
    uint64_t RunsOut(unsigned n);
};

// An entity list: false (nothing appended, ok cleared) above kMaxCount entities.
bool Units(Writer& w, const std::vector<Core::EntityId>& units);
// k entries for a count of k (at most 65 535, so at most 256 KiB): those the bytes hold, partial and
// zero entries where they run out; empty once ok is clear.
std::vector<Core::EntityId> Units(Reader& r);

// --- The game setup ----------------------------------------------------------------------------------
// Every field but the record flag and the four unit names, in the fixed order of the encoding; the
// slots in three runs (present, civilisation, team, computer; name, colour; starting age).

// False, the writer unchanged but its ok flag cleared, when a text exceeds kMaxCount bytes.
bool Write(Writer& w, const Core::GameSetup& setup);
// Reads into an existing setup (the five fields it does not carry keep their values); a present,
// computer, regicide, death-match, lock-teams, all-techs or cheats byte other than 0 reads as 1. False
// when the bytes run out (ok was or becomes clear), or when the setup breaks a range of SetupProblem:
// then the reader's ok flag is cleared too and *why (when given) names the first fault.
bool Read(Reader& r, Core::GameSetup& setup, const char** why = nullptr);
// The first range a setup breaks, or nullptr: the map side must be 1 or more and make a grid the world
// can hold; every slot's civilisation 0..Core::Rules::kMaxId, colour -1..7, team 0..4, starting age
// -1..4 (a scenario's seat may start past the last age); the game's starting age 0..3.
const char* SetupProblem(const Core::GameSetup& setup);

// --- Commands ----------------------------------------------------------------------------------------
// One command is the kind byte (the variant index, 0..42) and the fields of its struct in order, with
// the issuing player last in every kind (Train and Research write their list before the player). A
// flag is written 0 or 1 and read as 1 for any byte but 0; a Form command's formation keeps its low two
// bits on reading; nothing else is judged here.

// False, the writer unchanged but its ok flag cleared, when a list or text exceeds kMaxCount.
bool Write(Writer& w, const Core::Command& command);
// The body of kind `kind` into `command` (whatever it held is replaced); the reader's ok flag after
// it. A kind above 42 gives false at once: nothing read, ok and the command as they were.
bool TakeIndex(Reader& r, uint64_t kind, Core::Command& command);
// The kind byte, then TakeIndex; false when no byte is left (ok cleared) or TakeIndex fails.
bool Read(Reader& r, Core::Command& command);

} // namespace Net::Wire
