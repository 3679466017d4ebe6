// Save — a running world as one byte image (a saved game, ".gam") and back. The image is made and read
// in memory only; Save::WriteBytes (net/Files.h) and Save::ReadBytes (core/Files.h, at most
// kMostSaveBytes) move it to and from a file.
//
//   Write, Read          the whole image of a world; a world restored from it
//   ReadSetup            the setup of an image, and nothing else (the saved-game list, a lobby)
//   Fingerprint          the layouts this build stores, as one number the header carries
//   SaveName             a file name in the saved-games folder from the name a player typed
//   reasons              the refusals of Read, as the texts it gives
//
// The image, in order: "VYRCSAVE", U32 version 12, U64 fingerprint, U64 the content hash of the tables
// the world runs on, the setup (net/Wire.h), U64 tick, the start tiles (U32 count, x and y as U32),
// the entity pool (U32 total, U32 live, the identifiers in pool order), one store per type of
// ECS::WorldTypes::SavedComponents in that order (U32 count, then each entity with its record image or,
// for the three records with lists, their fields), the context blocks in the order of kContextBlocks,
// the map tiles (U32 count, 16-byte images) and U64 the world digest. The trigger state's block opens
// with a U8 present (its display's block follows it only when 1); an object a world may lack (see
// Write) is written as a fresh one. A record image has no padding the compiler fills: its padding is
// fields of its own (Core::Pad), zero in every record the game makes, so one world is one file on every build.
//
// Nothing read is trusted: counts are held against the bytes left before anything is made from them,
// and every value that the step uses as a player, an index, a count or a kind is held against its
// range, the pool against the registry's rules, the computer players and trigger records against those
// of the freshly started world.
#pragma once

#include "core/GameSetup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ECS { struct Simulation; }

namespace Save {

inline constexpr char kSaveMagic[8] = {'V', 'Y', 'R', 'C', 'S', 'A', 'V', 'E'};
inline constexpr uint32_t kSaveVersion = 12;
// A saved-game file larger than this is not read.
inline constexpr uint64_t kMostSaveBytes = uint64_t{256} << 20;

// The reasons Read gives, exactly.
inline constexpr const char* kNotASave = "not a saved game";
inline constexpr const char* kOtherBuild = "saved by a different build";
inline constexpr const char* kLobbyDamaged = "the saved lobby is damaged";
inline constexpr const char* kCutShort = "the save is cut short";
inline constexpr const char* kWrongMapSize = "the saved map is the wrong size";
inline constexpr const char* kNotTheSameWorld = "the restored world is not the one saved";
// Two more refusals of a hostile file: other tables than the world would start on, and a value
// outside its range (the reason then goes on with what it was, "...: an owner above 8").
inline constexpr const char* kOtherTables = "the save was made on other tables";
inline constexpr const char* kOutOfRange = "the save holds a value out of range";

// The context blocks of an image, in order, by the names ECS::WorldTypes gives their types; victory is
// saved in two parts (its head, then the rest), the cheat toggles between them. The saved-game code
// walks this list and holds it to ECS::WorldTypes::SavedContext: a saved context type missing here, or
// without a block of its own, does not build. Its order is the file's: a change to it needs another
// layout revision (Fingerprint).
inline constexpr std::string_view kContextBlocks[] = {
    "random generator", "hunting generator", "formation groups", "players", "victory", "cheat toggles",
    "victory", "vision map", "computer players", "market", "diplomacy", "chat", "flares", "fog memory",
    "score", "timeline", "notice log", "trigger state", "trigger display", "combat warnings", "shared walks"};

// The layouts this build stores: a hash of the version and the size of every record it copies, so
// builds that store different records never read each other's files.
uint64_t Fingerprint();

// The image of a started world into `out` (its content replaced). False, `out` untouched, when the world
// lacks a context object a saved game needs (players, victory, vision, computer players, market,
// diplomacy, chat, flares, fog memory, score, timeline, world and hunting generators). Changes nothing.
bool Write(const ECS::Simulation& world, std::vector<uint8_t>& out);

// Restores the image into `world`, a world not started yet (its mapTexts, scenario pointer and, when
// set, its tables are used for the start): the world is started afresh from the saved setup, then its
// registry, tick and start tiles are replaced by the saved ones and the digest is recomputed. False
// with *reason (when given) one of the reasons above; the world must then be discarded (it is untouched
// only when the header, setup, tick or start tiles failed).
bool Read(ECS::Simulation& world, const std::vector<uint8_t>& bytes, std::string* reason = nullptr);

// The header and setup only: true when the magic, version and fingerprint are this build's and the
// setup decodes whole; `setup` then holds it (else it may hold part of it and must not be used).
bool ReadSetup(const std::vector<uint8_t>& bytes, Core::GameSetup& setup);

// The path in `folder` of a saved game the player named `typed`: path separators, "..", control
// characters and characters a file name cannot hold removed, cut to 64 bytes on a character boundary
// ("Saved game" when nothing is left), then ".gam".
std::string SaveName(const std::string& folder, const std::string& typed);

} // namespace Save
