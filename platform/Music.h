// Audio::Music and Audio::Notices — what plays on the audio device's two channels around the game.
// Music (channel 0): the looping menu theme, the numbered in-game playlist, a civilisation's theme and
// the one-shot tracks the shell asks for. Notices: the taunt files chat taunts play, the folder of
// scenario sounds played on the narration channel (channel 1), and which unit id is the Wonder.
//
//   1. Music     State, S, kStream, kCivThemes, Play, Menus, Civ, NextInPlaylist
//   2. Notices   g_taunts, g_scenario_sounds, SetTauntFolder, PlayScenarioSound, IsWonder
//
// Missing files are ordinary: a track that cannot be started leaves the music silent, a missing folder
// leaves the taunts or scenario sounds unheard. Main thread only; the device does the decoding and mixing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Audio::Music {

// ---------------------------------------------------------------------------------------------------
// 1. Music
// ---------------------------------------------------------------------------------------------------

enum Mode : int32_t { kNothing = 0, kMenus = 1, kPlaylist = 2, kOnce = 3 };

struct State {
    int32_t mode = kNothing;  // the shell moves on in the playlist only in kPlaylist
    int32_t next = 1;         // number of the next playlist track, MUSIC<next>.MP3
};

// The music state of the process.
State& S();

inline constexpr const char* kStream = "../original_game_1999/GAME/SOUND/STREAM/";

// Theme file names by civilisation index, 0 (random) to 13.
inline constexpr std::array<const char*, 14> kCivThemes = {
    "RANDOM.MP3", "BRITISH.MP3",  "FRENCH.MP3",  "GOTH.MP3",    "TEUTON.MP3", "JAPANESE.MP3", "CHINESE.MP3",
    "BYZANTIN.MP3", "PERSIAN.MP3", "SARACEN.MP3", "TURK.MP3", "VIKING.MP3",  "MONGOL.MP3",   "CELT.MP3"};

// Starts kStream + name on channel 0; false when the device is closed or the file cannot be started.
bool Play(const std::string& name, bool loop);

// The menu theme OPEN.MP3, looping; nothing while it already plays in menu mode.
void Menus();

// The theme of civilisation index (0..13), once, in one-shot mode; nothing for another index.
void Civ(int32_t index);

// Plays MUSIC<next>.MP3 and moves next on; a missing or unplayable track wraps to MUSIC1.MP3 once.
// Stays silent when MUSIC1.MP3 cannot be played either.
void NextInPlaylist();

} // namespace Audio::Music

namespace Audio::Notices {

// ---------------------------------------------------------------------------------------------------
// 2. Notices
// ---------------------------------------------------------------------------------------------------

// Taunt file paths by taunt number 1..30 (entry 0 unused); empty where no file is known.
extern std::array<std::string, 31> g_taunts;

// The folder of scenario sounds, ending in "/"; empty until SetTauntFolder.
extern std::string g_scenario_sounds;

// Scenario sounds lie in <parent of folder>/Sound/scenario/; the taunts are the files of folder whose
// names start with two digits 01..30 and a blank ("07 Hello.mp3"). Names are taken in sorted order, so
// of several files with one number the last by name wins. A folder that cannot be listed leaves the
// table empty.
void SetTauntFolder(const std::string& folder);

// Plays <scenario folder><lower-case name>.mp3 once on channel 1 (stopping what plays there). Nothing
// for an empty name, before SetTauntFolder or while the device is closed; a name with a path separator,
// a zero byte or ".." is refused with one "[Audio] " line.
void PlayScenarioSound(const std::string& name);

// Whether unit is the Wonder: the unit id the unit tables give the internal name "WNDR"; never for a
// negative unit or when the tables do not know the name.
bool IsWonder(int32_t unit);

} // namespace Audio::Notices
