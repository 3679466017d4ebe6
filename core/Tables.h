// Core::Tables — the load generation and the content hash of the process-wide tables: the rules
// (Core::Rules) and the art and interface tables of Core::ConfigManager::Get(). Every successful load of
// one of them moves the generation on, so a cache derived from the tables remembers the generation it
// was filled at and fills itself again when the generation has moved. The content hash names what the
// tables hold, for a started world to record (saved games and peers compare it).
//
//   Table          the tables, in the fixed order the content hash takes them in
//   Generation     successful loads so far; 0 before the first
//   ContentHash    one number over the bytes of every table's files
//   Loaded         what a loader calls after it applied a file
//   HashBytes      the 64-bit FNV-1a of some bytes, as the tables are hashed
#pragma once

#include <cstdint>
#include <string_view>

namespace Core::Tables {

enum class Table : uint8_t {
    Rules, Units, Graphics, Shadows, Animations, Annexes, Interface, Terrain, BuildingArt, Count
};

// Successful loads so far, of any table; never goes back.
uint64_t Generation();
// FNV-1a over each table's hash in Table order (8 bytes each, least significant first). A table's hash
// is HashBytes of its last loaded file; the annexes, whose files add to each other, fold each loaded
// file's hash into the earlier one. A table never loaded counts 0.
uint64_t ContentHash();
// After a load of `table` that succeeded and changed the tables, with HashBytes of the file read:
// moves the generation on and records the file's hash. Safe from any thread.
void Loaded(Table table, uint64_t fileHash);
// FNV-1a over 64 bits (start 0xCBF29CE484222325, prime 0x100000001B3).
uint64_t HashBytes(std::string_view bytes);

} // namespace Core::Tables
