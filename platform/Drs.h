// HAL::Drs — resource archives: one file of numbered entries grouped into typed tables, mapped into
// memory read-only and indexed by entry id. Entries are views into the archive's bytes; nothing is
// copied on open, and a page of the file is read only when something in it is used (a game's start uses
// a fraction of its art archive).
//
//   1. Records     DrsEntry, DrsArchive
//   2. Opening     DrsOpen (a file), DrsIndex (bytes already in memory)
//   3. Reading     DrsEntryOf, DrsReadText, ReadU32
//
// File layout, little-endian: 56 bytes of identification, u32 table count T (at most kDrsMaxTables), u32
// first-entry offset, then T table records {u32 kind, u32 entry-list offset, u32 entry count}; each entry
// list holds {u32 id, u32 offset, u32 size} records. Every archive is hostile input: a table or entry
// record outside the file fails the open (a table of no entries has none, wherever its list points); an entry whose bytes reach past the file, or whose id was seen
// before, is left out. Failures are answers; only an unopenable file writes a "[HAL] " line. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace HAL {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

inline constexpr uint32_t kDrsHeaderBytes = 64;  // files shorter than this are no archive
inline constexpr uint32_t kDrsMaxTables = 64;
inline constexpr uint64_t kDrsMostBytes = uint64_t{1} << 30;  // a larger file is not read
inline constexpr uint32_t kDrsRecordBytes = 12;  // one table record, and one entry record

// Where an entry's bytes lie, counted from the start of the file; offset + size <= the archive's length.
struct DrsEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct DrsArchive {
    std::vector<uint8_t> bytes;                      // bytes made in memory (a test, a file read whole)
    std::shared_ptr<const uint8_t> mapped;           // the file as DrsOpen mapped it; bytes then empty
    uint64_t mapped_size = 0;
    std::unordered_map<uint32_t, DrsEntry> entries;  // every usable entry; the first occurrence of an id wins

    // The archive's bytes: the mapped file, else bytes.
    const uint8_t* Data() const { return mapped ? mapped.get() : bytes.data(); }
    uint64_t Size() const { return mapped ? mapped_size : bytes.size(); }
};

// ---------------------------------------------------------------------------------------------------
// 2. Opening
// ---------------------------------------------------------------------------------------------------

// Maps the file at path into archive (cleared first, so nothing of an earlier open survives; read whole
// where it cannot be mapped, or when `map` is false) and indexes it. False when the file cannot be opened ("[HAL] Cannot open DRS: " path), is no regular file or larger
// than kDrsMostBytes ("[HAL] Cannot read DRS: " path and the reason), is shorter than 64 bytes, holds
// more than 64 tables or a table or entry record outside the file.
bool DrsOpen(const std::string& path, DrsArchive& archive, bool map = true);

// Indexes the archive's bytes afresh (entries cleared first); the same rules and answers as DrsOpen.
bool DrsIndex(DrsArchive& archive);

// ---------------------------------------------------------------------------------------------------
// 3. Reading
// ---------------------------------------------------------------------------------------------------

// The indexed entry id, or null.
const DrsEntry* DrsEntryOf(const DrsArchive& archive, uint32_t id);

// Copies entry id's bytes into out byte for byte (zero bytes included). False, out unchanged, when there
// is no such entry or it would reach past the archive's bytes.
bool DrsReadText(const DrsArchive& archive, uint32_t id, std::string& out);

// The little-endian u32 at position; false (out unchanged) when position + 4 exceeds bytes.
bool ReadU32(const std::vector<uint8_t>& bytes, uint64_t position, uint32_t& out);

} // namespace HAL
