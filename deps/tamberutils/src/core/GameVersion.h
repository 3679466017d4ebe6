// The dialects of the rules file. Every record's byte format branches on its game version with
// below / from-on / above comparisons, so the numbering is part of the format and never changes.
//
//   GameVersion            the dialect number 0 to 42 (one byte in every record)
//   Game                   the family of a dialect (first game, classic game, later editions, spin-off)
//   gameOf                 family of a version
//   gameVersionFromString  dialect named by a file's version text
//   versionName            display name of a version
//
// The rules file exposes these as its own members `game`, `gameVersionFromString`, `versionName`
// and `gameName`; they forward here so records and tools can use them without a rules file.
#pragma once

#include <cstdint>
#include <string>

namespace tamber {

enum class GameVersion : int8_t {
    None = 0,             // no version set: reading a rules file fails
    Test = 1,
    EarlyA = 2, EarlyB = 3, EarlyC = 4,
    FirstBeta = 5, First = 6, FirstExpansion = 7,
    Trial1 = 8,           // also asks for detection from the version text
    Trial2 = 9, Trial3 = 10, Trial4 = 11, Trial5 = 12, Trial6 = 13, Trial7 = 14, Trial8 = 15,
    ClassicPreview = 16, ClassicAlpha = 17, ClassicBeta = 18,
    Classic = 19,         // the dialect tablesmith reads
    Expansion = 20,
    ExpansionTerrainPatch = 21, ExpansionCommunityPatch = 22, ExpansionMod = 23,
    Remaster = 24,        // also asks for detection from the version text
    RemasterC3 = 25, RemasterC4 = 26, RemasterCk = 27, RemasterC5 = 28, RemasterC6 = 29,
    RemasterC7 = 30, RemasterC8 = 31, RemasterC9 = 32, RemasterC10 = 33, RemasterC11 = 34,
    RemasterC12 = 35, RemasterC13 = 36, RemasterC14 = 37, RemasterC15 = 38, RemasterC16 = 39,
    RemasterC17 = 40,
    SpinOff = 41, SpinOffExpansion = 42,
};

// Highest known dialect; versions run 0..kLastGameVersion.
inline constexpr int32_t kLastGameVersion = 42;

// Family codes; 4 is never produced.
enum class Game : int32_t { FirstGame = 1, ClassicGame = 2, SpinOffGame = 3, LaterGame = 5 };

// Version as its plain number (for messages and loops over all dialects).
constexpr int32_t versionNumber(GameVersion v) { return static_cast<int32_t>(v); }

// Family of v: up to 7 FirstGame (negatives included), 8..20 ClassicGame, 21..40 LaterGame,
// above 40 SpinOffGame.
Game gameOf(GameVersion v);

// Dialect named by a 7-character version text by its digits at positions 4 (major) and 6 (minor):
// 3.9 -> 9, 4.0..4.5 -> 10..15, 5.7 -> 20, 5.8 -> 24, 5.9 -> 25, 6.0..6.9 -> 26..35, 7.0..7.4 -> 36..40.
// Anything else is None, with one line on the error stream (bad length or digit) or on standard
// output (digits of no known dialect). No text names Classic.
GameVersion gameVersionFromString(const std::string& text);

// Display name of v; below 0 "Invalid game version <v>", above 42 "Unknown game version <v>",
// 0 "None", 1 "Test".
std::string versionName(GameVersion v);

} // namespace tamber
