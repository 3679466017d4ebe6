// The main thread and SDL's audio thread at once: voices, volumes, both channels and the movie stream
// are changed while the mixer runs on a real device (SDL's disk driver writing to /dev/null, one
// callback every millisecond). Under ThreadSanitizer (scripts/ci/45-audio-tsan.sh) this shows that
// every shared field is touched only under the device lock.
#include "platform/Audio.h"
#include "tests/platform/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using HAL::Audio::g_device;

TEST(AudioThreads, TheMainThreadAndTheMixerShareTheDeviceUnderItsLock) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    fm_test::ResetDevice();
    const std::string folder = fm_test::AudioFolder();
    std::string track;
    if (fm_test::HaveFfmpeg() && fm_test::MakeMp3(folder + "threads.mp3", 22050, 1, 0.4, "-b:a 32k"))
        track = folder + "threads.mp3";

    ASSERT_TRUE(HAL::Audio::Open(folder + "no-such.drs")) << SDL_GetError();
    // Clips go into the cache while the mixer reads others from it.
    for (int id = 0; id < 40; ++id)
        g_device.clips[id].samples.assign(size_t(64 + id * 16), int16_t(id * 300 - 6000));

    uint64_t movie_heard = 0;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // One change a round, then a pause in which the mixer runs with nothing else locking: a change made
    // without the lock would meet the mixer's reads unordered there.
    for (int round = 0; std::chrono::steady_clock::now() < stop; ++round) {
        const int id = round % 40;  // a start round starts clip id
        switch (round % 8) {
        case 0:
        case 4:
            HAL::Audio::Start(&g_device.clips[id], id, float(round % 7) / 6.0f, float(round % 5 - 2) / 2.0f);
            break;
        case 1: HAL::Audio::SetVolume(float(round % 4) / 3.0f); break;
        case 2:
            HAL::Audio::IsPlaying((round + 22) % 40);  // a read under the lock, as the game sounds make
            break;
        case 3: {
            HAL::Audio::DeviceLock lock;
            g_device.music.volume = round % 257;
            break;
        }
        case 5:
            if (track.empty()) break;
            if (round % 40 == 5) HAL::Audio::StartChannel(round % 80 == 5 ? g_device.music : g_device.narration, track, round % 120 == 5);
            else if (round % 200 == 13) HAL::Audio::StopChannel(g_device.music);
            else HAL::Audio::DecodeAhead(round % 16 == 5 ? g_device.music : g_device.narration, 0.2f);
            break;
        case 6: {
            if (round % 48 != 6) break;
            SDL_AudioStream* movie = SDL_NewAudioStream(AUDIO_S16LSB, 2, 22050, AUDIO_S16LSB, 2, 44100);
            const std::vector<int16_t> pcm(4096, 1000);
            HAL::Audio::DeviceLock lock;
            if (g_device.movie_stream) SDL_FreeAudioStream(g_device.movie_stream);
            g_device.movie_stream = movie;
            g_device.movie_played = 0;
            g_device.movie_paused = false;
            SDL_AudioStreamPut(movie, pcm.data(), int(pcm.size() * 2));
            break;
        }
        case 7:
            if (round % 48 == 31) {
                HAL::Audio::DeviceLock lock;
                movie_heard += g_device.movie_played;
                g_device.movie_paused = round % 96 == 31;
            } else if (round % 144 == 47) {
                HAL::Audio::CloseMovieAudio();
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // However busy the machine, the mixer finishes every voice and takes movie sound in the end.
    {
        SDL_AudioStream* movie = SDL_NewAudioStream(AUDIO_S16LSB, 2, 44100, AUDIO_S16LSB, 2, 44100);
        const std::vector<int16_t> pcm(4096, 1000);
        HAL::Audio::DeviceLock lock;
        if (g_device.movie_stream) SDL_FreeAudioStream(g_device.movie_stream);
        g_device.movie_stream = movie;
        g_device.movie_played = 0;
        g_device.movie_paused = false;
        SDL_AudioStreamPut(movie, pcm.data(), int(pcm.size() * 2));
    }
    bool idle = false;
    for (int wait = 0; wait < 500 && !idle; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        HAL::Audio::DeviceLock lock;
        idle = g_device.movie_played > 0 &&
               std::all_of(g_device.voices.begin(), g_device.voices.end(), [](const auto& v) { return !v.clip; });
        if (idle) movie_heard += g_device.movie_played;
    }
    HAL::Audio::Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fm_test::ResetDevice();
    EXPECT_TRUE(idle) << "the mixer ran: every voice ended and the movie was taken from";
    EXPECT_GT(movie_heard, 0u);
}

} // namespace
