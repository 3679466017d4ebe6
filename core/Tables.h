// Core::Tables — the load generation and the content hash of the process-wide tables: the rules
// (Core::Rules), the art and interface tables of Core::ConfigManager::Get() and the media lists
// (Core::Media). Every successful load of one of them moves the generation on. The content hash names
// what the tables hold; a world records it with the tables it keeps (saved games and peers compare it).
// Set is the tables as one value a world keeps: Current is the one door from the process-wide tables
// to a world.
//
//   Table          the tables, in the fixed order the content hash takes them in
//   Generation     successful loads so far; 0 before the first
//   ContentHash    one number over the bytes of every table's files
//   Loaded         what a loader calls after it applied a file
//   HashBytes      the 64-bit FNV-1a of some bytes, as the tables are hashed
//   Set, Current, Copy   the tables as one shared value, with their content hash
//   LoadFolder     every table of a folder of extracted data into the process-wide tables
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Core {
struct ArtTables;
namespace Rules { struct Tables; }
namespace Media { struct Lists; }
} // namespace Core

namespace Core::Tables {

enum class Table : uint8_t {
    Rules, Units, Graphics, Shadows, Animations, Annexes, Interface, Terrain, BuildingArt, Media, Count
};

// The tables a world runs on, shared and never changed: rules, art and interface tables, media lists,
// and the content hash that names them. Every pointer is set in a Set from Current or Copy.
struct Set {
    std::shared_ptr<const Rules::Tables> rules;
    std::shared_ptr<const ArtTables> art;
    std::shared_ptr<const Media::Lists> media;
    uint64_t hash = 0;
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
// FNV-1a of the 8 bytes of value (least significant first) folded into h, as ContentHash folds.
uint64_t Fold(uint64_t h, uint64_t value);

// The process-wide tables as they are now, hash ContentHash(): made once per load generation and shared
// by every caller until the next load, which leaves the Sets already handed out as they were.
Set Current();
// A fresh Set of the process-wide tables whatever the generation, for a caller that changed the
// process-wide objects in place (tests); the hash is ContentHash().
Set Copy();

// What LoadFolder read: the rules and the units (with their graphics), which a world cannot start
// without, and whether every table loaded.
struct FolderLoad {
    bool required = false;
    bool all = false;
};
// Loads rules.json, units.json with graphics.json, interface.json, shadows.json, annexes.dat.json,
// animations.json, terrain.json, buildings.json and media.json from dir (a path ending in a separator
// or not); each is tried whatever the others did. The first failure's reason goes to why.
FolderLoad LoadFolder(const std::string& dir, std::string* why = nullptr);

} // namespace Core::Tables
