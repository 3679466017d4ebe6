// HAL::Audio — the game's one audio output. Everything heard is mixed in software into one stream of
// signed 16-bit stereo samples at 44100 Hz: up to 24 effect voices with their own left and right gains,
// two streamed MP3 channels (0 music, 1 narration and scenario sounds) and the sound of a playing movie.
// WAV sounds come from archive entries by sound id, MP3 files by path; both are converted once to the
// device format and cached for the rest of the run.
//
//   1. Records      Clip, Voice, MusicChannel, Device, g_device
//   2. Device       Open, Close, DeviceLock, IsPlaying
//   3. Clips        ReadWav, Convert, Load, LoadMp3
//   4. Voices       Gains, Start, Play, SetVolume
//   5. Channels     StartChannel, DecodeAhead, StopChannel, CloseMovieAudio
//   6. Mixer        Mix (the SDL audio callback)
//
// Threads: Mix runs on SDL's audio thread; everything else on the main thread, which changes what Mix
// reads (voices, volumes, streams, channel flags, movie fields) only while holding SDL's audio-device
// lock, and never holds it while reading files or decoding. Clips are never changed or freed while the
// device is open: the two caches are node-based maps that only grow, so a voice's clip pointer stays
// valid without the lock. There is no other lock.
//
// Sounds are hostile input: a malformed WAV or MP3 is a failure of that clip, written once as one
// "[Audio] " line, and remembered as an empty clip; nothing reads outside its bytes, and no clip grows
// beyond kMaxClipSeconds of device audio.
#pragma once

#include "platform/Drs.h"
#include "platform/Mp3.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace HAL::Audio {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

inline constexpr int32_t kRate = 44100;
inline constexpr uint16_t kFormat = AUDIO_S16LSB;  // 0x8010
inline constexpr int32_t kChannels = 2;
inline constexpr uint16_t kBufferSamples = 1024;
inline constexpr int32_t kVoices = 24;
inline constexpr int32_t kFullGain = 256;          // gains and volumes are in 1/256 steps
inline constexpr int32_t kMaxClipSeconds = 300;    // longer sounds are refused, not cut
inline constexpr uint64_t kMaxFileBytes = 256ull << 20;  // larger MP3 files are not read
inline constexpr const char* kSoundArchive = "../assets/original/Data/sounds.drs";

// One decoded sound: interleaved left/right samples at the device's rate. Empty when loading failed.
struct Clip {
    std::vector<int16_t> samples;
};

struct Voice {
    const Clip* clip = nullptr;  // into one of the two caches; null while idle
    uint64_t position = 0;       // next sample of the clip; advances by 2 per output frame
    int32_t left = 0;            // 0..256
    int32_t right = 0;           // 0..256
    int32_t sound = -1;          // the sound id; -1 while idle or for a clip without id (taunts)
};

struct MusicChannel {
    std::vector<uint8_t> file;             // the whole MP3 file
    uint64_t offset = 0;                   // read position in file
    Mp3::Decoder decoder;
    SDL_AudioStream* stream = nullptr;     // converts decoded PCM to the device format; from the first frame
    int32_t stream_channels = 0;           // format of the first decoded frame; frames that differ are dropped
    int32_t stream_rate = 0;
    bool loop = false;                     // start again at the end of the file
    bool pass_heard = false;               // this pass through the file has put sound in the stream
    bool decoding = false;                 // the file has more to decode (or loops)
    bool audible = false;                  // the mixer takes samples from the stream
    int32_t volume = kFullGain;            // 0..256; only channel 0's is applied by the mixer
    std::vector<int16_t> buffer;           // the mixer's scratch buffer
};

struct Device {
    SDL_AudioDeviceID id = 0;  // 0 while no device is open
    // The format all sound is converted to: the one asked for until a device is open, then the one got.
    SDL_AudioSpec spec{kRate, kFormat, kChannels, 0, kBufferSamples, 0, 0, nullptr, nullptr};
    std::vector<std::unique_ptr<DrsArchive>> owned_archives;  // the sound archive, once opened
    std::vector<const DrsArchive*> archives;                  // searched for a sound id, in order
    std::unordered_map<int32_t, Clip> clips;                  // by sound id; failures stay as empty clips
    std::unordered_map<std::string, Clip> mp3_clips;          // by path; failures stay as empty clips
    std::array<Voice, kVoices> voices{};
    int32_t effects_volume = 192;                             // 0..256: all voices and channel 1
    std::vector<int32_t> accumulator;                         // the mixer's sum, one entry per sample
    MusicChannel music;                                       // channel 0
    MusicChannel narration;                                   // channel 1
    SDL_AudioStream* movie_stream = nullptr;                  // the movie's sound, converting to the device format
    uint64_t movie_played = 0;                                // samples (16-bit values) taken since installed
    bool movie_paused = false;                                // while set the mixer takes nothing from the movie
    std::vector<int16_t> movie_buffer;                        // the mixer's scratch buffer
};

// The one device record of the process.
extern Device g_device;

// ---------------------------------------------------------------------------------------------------
// 2. Device
// ---------------------------------------------------------------------------------------------------

// Opens the default output (44100 Hz, signed 16-bit, 2 channels, 1024-sample buffers, Mix as callback)
// and unpauses it, then the sound archive at archive_path (kept as the first archive searched) and the
// graphics cache's interface archive when open. False, the game silent, when SDL's audio or the device
// cannot start ("[Audio] No audio: " / "[Audio] No output device: " and SDL's text). Nothing when open.
bool Open(const std::string& archive_path = kSoundArchive);

// Stops both channels and the movie sound, closes the device, makes every voice idle and empties both
// clip caches. The archives stay. Nothing when closed.
void Close();

// Holds SDL's audio-device lock for its lifetime; nothing while no device is open.
struct DeviceLock {
    DeviceLock();
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    SDL_AudioDeviceID id;
};

// Whether a voice plays sound id sound now (read under the lock); false for -1.
bool IsPlaying(int32_t sound);

// ---------------------------------------------------------------------------------------------------
// 3. Clips
// ---------------------------------------------------------------------------------------------------

// The sample data of a RIFF WAVE file in memory: PCM of 8, 16, 24 or 32 bits, or 32-bit float, plain or
// in the extensible layout, 1 to 8 channels, 1000 to 384000 Hz. A data chunk that claims more than the
// file holds gives what is there, in whole frames. format is an SDL sample format (24-bit samples are
// widened to 32 bits into widened, which data then points into).
struct WavSound {
    uint16_t format = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    std::vector<uint8_t> widened;
};

// False with a short lower-case reason when the bytes are no WAV this reader takes.
bool ReadWav(const uint8_t* bytes, uint64_t size, WavSound& out, std::string& reason);

// Replaces clip's samples by bytes of PCM in (format, channels, rate) converted to the device's format.
// False, clip unchanged, when SDL cannot convert from that format or the result would exceed
// kMaxClipSeconds; true otherwise (an empty result included).
bool Convert(Clip& clip, uint16_t format, int32_t channels, int32_t rate, const uint8_t* data, int32_t bytes);

// The clip of a sound id from the first archive that holds it, loaded once; null when no archive has the
// id, its WAV cannot be read, or it converts to nothing. Every answer is remembered: the archives are
// searched once per id.
const Clip* Load(int32_t id);

// A whole MP3 file decoded into a clip, loaded once per path; null when the file cannot be read, yields
// no frame, or converts to nothing. Frames of another channel count or rate than the first are dropped.
const Clip* LoadMp3(const std::string& path);

// ---------------------------------------------------------------------------------------------------
// 4. Voices
// ---------------------------------------------------------------------------------------------------

// The left and right gains (0..256) of a sound at volume (0..1) and pan (-1 left .. 1 right): the far
// side falls linearly, the near side keeps the volume; beyond +-1 the far side is silent.
void Gains(float volume, float pan, int32_t& left, int32_t& right);

// Puts clip on a voice: the first idle voice, else the quietest (left + right, lowest index among
// equals) when the new sound is strictly louder. False, nothing changed, for a null or empty clip or when
// no voice is given.
bool Start(const Clip* clip, int32_t id, float volume, float pan);

// Load of id, then Start; false when the device is closed, the clip is missing or empty, or no voice
// was given.
bool Play(int32_t id, float volume = 1.0f, float pan = 0.0f);

// effects_volume = trunc(volume x 256) clamped to 0..256; recorded also while the device is closed.
void SetVolume(float volume);

// ---------------------------------------------------------------------------------------------------
// 5. Channels
// ---------------------------------------------------------------------------------------------------

// Stops the channel, reads the file whole and decodes half a second ahead; true when the channel is
// audible (a frame was decoded), false when the file cannot be read or yields no frame.
bool StartChannel(MusicChannel& channel, const std::string& path, bool loop);

// Decodes until the channel's stream holds seconds of device audio or the file ends (decoding cleared).
// A looping file starts again at its end however short it is, unless the pass through it put no sound
// in the stream: then it ends too, with a line.
void DecodeAhead(MusicChannel& channel, float seconds);

// Clears decoding and audible, frees the stream (under the lock when open) and the file.
void StopChannel(MusicChannel& channel);

// Detaches the movie stream (played count back to 0) and frees it; nothing while closed.
void CloseMovieAudio();

// ---------------------------------------------------------------------------------------------------
// 6. Mixer
// ---------------------------------------------------------------------------------------------------

// The audio callback: fills bytes bytes of stream with the sum of the voices (gains, then the effects
// volume), channel 0 at its volume, channel 1 at the effects volume and the movie at full scale, clamped
// to 16 bits. A voice whose clip ran out, at the latest with this buffer's last frame, becomes idle; a
// channel that gives nothing after its decoding ended stops being audible. Allocates only to grow.
void Mix(void* user, Uint8* stream, int bytes);

} // namespace HAL::Audio
