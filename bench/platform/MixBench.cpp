// The mixer per audio callback (1024 stereo frames): 24 busy voices at mixed gains and both channels
// streaming, as in a loud battle with music and narration; and the voices alone.
#include "platform/Audio.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using HAL::Audio::g_device;

constexpr int kFrames = HAL::Audio::kBufferSamples;

// Long clips so that no voice ends inside the measurement; every voice restarts when it would.
std::vector<HAL::Audio::Clip>& Clips() {
    static std::vector<HAL::Audio::Clip> clips = [] {
        std::vector<HAL::Audio::Clip> c(HAL::Audio::kVoices);
        for (int v = 0; v < HAL::Audio::kVoices; ++v) {
            c[size_t(v)].samples.resize(44100 * 2 * 4);
            for (size_t i = 0; i < c[size_t(v)].samples.size(); ++i) c[size_t(v)].samples[i] = int16_t((i * (v + 3) * 37) % 20000 - 10000);
        }
        return c;
    }();
    return clips;
}

void Voices() {
    for (int v = 0; v < HAL::Audio::kVoices; ++v) {
        HAL::Audio::Voice& voice = g_device.voices[size_t(v)];
        if (voice.clip && voice.position + 2 * kFrames < voice.clip->samples.size()) continue;
        voice = {&Clips()[size_t(v)], 0, 64 + v * 8, 256 - v * 8, 50300 + v};
    }
}

void Refill(SDL_AudioStream* stream, const std::vector<int16_t>& pcm) {
    while (SDL_AudioStreamAvailable(stream) < kFrames * 4 * 2) SDL_AudioStreamPut(stream, pcm.data(), int(pcm.size() * 2));
}

void BM_MixVoicesAndStreams(benchmark::State& state) {
    // Music at the device rate; narration at 22050 Hz mono, resampled by its stream as in the game.
    std::vector<int16_t> music(kFrames * 2), narration(kFrames / 2);
    for (size_t i = 0; i < music.size(); ++i) music[i] = int16_t(i * 13 % 16000);
    for (size_t i = 0; i < narration.size(); ++i) narration[i] = int16_t(i * 29 % 12000);
    g_device.music.stream = SDL_NewAudioStream(AUDIO_S16LSB, 2, 44100, AUDIO_S16LSB, 2, 44100);
    g_device.narration.stream = SDL_NewAudioStream(AUDIO_S16LSB, 1, 22050, AUDIO_S16LSB, 2, 44100);
    g_device.music.audible = g_device.narration.audible = true;
    g_device.music.decoding = g_device.narration.decoding = true;
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        state.PauseTiming();
        Voices();
        Refill(g_device.music.stream, music);
        Refill(g_device.narration.stream, narration);
        state.ResumeTiming();
        HAL::Audio::Mix(nullptr, reinterpret_cast<Uint8*>(out.data()), int(out.size() * 2));
        benchmark::DoNotOptimize(out.data());
    }
    HAL::Audio::StopChannel(g_device.music);
    HAL::Audio::StopChannel(g_device.narration);
    for (auto& v : g_device.voices) v = {};
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixVoicesAndStreams);

void BM_MixVoices(benchmark::State& state) {
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        Voices();
        HAL::Audio::Mix(nullptr, reinterpret_cast<Uint8*>(out.data()), int(out.size() * 2));
        benchmark::DoNotOptimize(out.data());
    }
    for (auto& v : g_device.voices) v = {};
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixVoices);

} // namespace
