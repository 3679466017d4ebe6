// Screens::Movies — the movie player: Indeo 5 movies with PCM sound, played inside the game frame at
// twice their size. The start-up movies play before the menus (PlayStartup); the capture mode draws one
// picture of one movie (DrawStill).
//
//   1. Records   Player, Clock, kStartup
//   2. One movie Find, Open, Feed, Advance, Upload, Draw, Close
//   3. Playing   PlayStartup (its own 60-frame loop), DrawStill
//
// The sound, as far as the device has played it, is the clock that says which picture is due; without
// sound, or once it has run out, the counter is. Movies are hostile input: a file the reader or the
// decoder refuses ends that movie with one "[Movies] " line, and the chunk buffer is never reserved
// beyond what the file holds. Main thread only; the movie sound fields of the audio device are touched
// under its lock.
#pragma once

#include "platform/Avi.h"
#include "platform/Indeo5.h"
#include "platform/Window.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Screens::Movies {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

inline constexpr std::array<const char*, 3> kStartup = {"pxlogo", "tdlogo", "crown2"};
inline constexpr int64_t kFrameNs = 16'666'000;

// The counter the loop measures by and its sleep; SDL's performance counter by default, the tests' own.
struct Clock {
    uint64_t (*counter)();
    uint64_t (*frequency)();
    void (*sleep_ns)(int64_t ns);  // the whole span, restarted after interruptions
};
extern const Clock kSdlClock;

struct Player {
    HAL::Avi::File file;
    HAL::Indeo5::Decoder decoder;
    HAL::Indeo5::Picture picture;
    std::vector<uint8_t> chunk;
    uint64_t next_frame = 0;   // also the number of pictures decoded
    uint64_t next_audio = 0;
    bool audio = false;
    bool stopped = false;      // a read or decode error ended the movie
    bool shown = false;        // the texture holds a picture of this movie
    SDL_Texture* texture = nullptr;
    int32_t texture_width = 0, texture_height = 0;
    uint64_t started = 0;
    uint64_t paused_at = 0;    // 0 while running
    uint64_t paused_total = 0;
    double sync_audio = 0;
    double sync_clock = 0;

    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    // Destroys the texture and closes the file; the movie sound is the caller's (Close).
    ~Player();
};

// ---------------------------------------------------------------------------------------------------
// 2. One movie
// ---------------------------------------------------------------------------------------------------

// The first of ../assets/original/avi/name.avi, ../assets/original/AVI/NAME.AVI,
// ../original_game_1999/GAME/AVI/NAME.AVI and ../original_game_1999/GAME/avi/name.avi that exists;
// empty when none does.
std::string Find(const std::string& name);

// Opens the movie ready to play from its first picture: the file, an Indeo 5 video stream, the decoder,
// the chunk buffer, a texture of the header's size (kept when the size is the same) and, when wanted
// and possible, the movie sound. False with one "[Movies] " line.
bool Open(Player& player, const std::string& path, SDL_Renderer* renderer, bool want_sound,
          const Clock& clock = kSdlClock);

// Tops up the movie sound stream to one second of queued sound.
void Feed(Player& player);

// Decodes frames next_frame .. min(frame, count) - 1; true when one of them gave a new picture. A read
// or decode failure writes its line and sets stopped.
bool Advance(Player& player, uint64_t frame);

// The picture into the texture when their sizes agree; sets shown.
void Upload(Player& player);

// The game frame black, the picture at twice its size in its middle (cut at the edges).
void Draw(HAL::Window& window, const Player& player);

// Ends the movie: its sound (when it had any) and its file.
void Close(Player& player);

// ---------------------------------------------------------------------------------------------------
// 3. Playing
// ---------------------------------------------------------------------------------------------------

// Plays the named movie, or the three start-up movies when name is empty, until each ends or is
// skipped (Return, Space, keypad Enter, a left or right click: this one; Escape: all). Focus loss
// pauses picture and sound. One summary line per movie on standard output. True when the window was
// closed meanwhile.
bool PlayStartup(HAL::Window& window, const std::string& name, const Clock& clock = kSdlClock);

// The last key frame (start code, frame type 0) at or before frame n; 0 when none is found.
uint64_t KeyFrameAtOrBefore(Player& player, uint64_t n);

// Picture n (0-based) of the named movie into the game frame, decoded from the last key frame up to
// it, without presenting; false when the movie is missing, cannot be opened, has no such picture or
// fails to decode up to it.
bool DrawStill(HAL::Window& window, const std::string& name, int32_t n);

} // namespace Screens::Movies
