// WAV sounds on hostile bytes: the reader either refuses with a reason or describes sample data that
// lies inside the input (or in its own widened copy), in whole frames; the conversion of what it gives
// stays within the clip length limit.
#include "platform/Audio.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HAL::Audio::WavSound wav;
    std::string reason;
    if (!HAL::Audio::ReadWav(data, size, wav, reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    const int bytes_per_sample = SDL_AUDIO_BITSIZE(wav.format) / 8;
    if (wav.channels < 1 || wav.channels > 8 || wav.rate < 1000 || wav.rate > 384000) std::abort();
    if (wav.bytes % uint32_t(bytes_per_sample * wav.channels) != 0) std::abort();
    const uint8_t* end = wav.data + wav.bytes;
    const bool inside = wav.data >= data && end <= data + size;
    const bool widened = !wav.widened.empty() && wav.data == wav.widened.data() && wav.bytes == wav.widened.size();
    if (wav.bytes > 0 && !inside && !widened) std::abort();
    HAL::Audio::Clip clip;
    if (HAL::Audio::Convert(clip, wav.format, wav.channels, wav.rate, wav.data, int32_t(wav.bytes)) &&
        clip.samples.size() > size_t(HAL::Audio::kMaxClipSeconds) * HAL::Audio::kRate * HAL::Audio::kChannels + 4096)
        std::abort();
    return 0;
}
