// Whole movies for the movie player's tests and benchmark: Indeo 5 pictures made with the test writer
// (a key frame every key_every frames, inter frames between) and an optional PCM sound stream, its
// chunks interleaved with the pictures.
#pragma once

#include "tests/platform/AviWriter.h"
#include "tests/platform/Iv50Frames.h"
#include "tests/platform/Iv50Writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace TestMovies {

struct Spec {
    int32_t width = 64, height = 48;     // of the pictures
    int32_t header_width = 0, header_height = 0;  // of the AVI header; 0 the pictures' size
    uint32_t frames = 6;
    uint32_t rate = 15, scale = 1;
    int32_t key_every = 4;
    uint32_t handler = 0x30355649;       // "IV50"
    bool sound = false;
    uint16_t format_tag = 1, channels = 2, bits = 16;
    uint32_t sample_rate = 22050;
    double sound_seconds = 0;            // 0: as long as the pictures
    uint32_t seed = 1;
};

// The encoded pictures, frame i from seed + i.
inline std::vector<std::vector<uint8_t>> Pictures(const Spec& s) {
    std::vector<std::vector<uint8_t>> out;
    TestIv50::Frame key;
    for (uint32_t i = 0; i < s.frames; ++i) {
        if (s.key_every <= 1 || i % uint32_t(s.key_every) == 0) {
            key = Iv50Test::DcKeyFrame(s.width, s.height, s.seed + i, 20);
            key.number = int32_t(i);
            out.push_back(TestIv50::Encode(key));
        } else {
            TestIv50::Frame f = Iv50Test::InterFrame(key, s.seed + i, Iv50Test::InterOptions{});
            f.number = int32_t(i);
            out.push_back(TestIv50::Encode(f));
        }
    }
    return out;
}

inline TestAvi::Movie MovieOf(const Spec& s) {
    TestAvi::Movie m;
    m.handler = s.handler;
    m.width = s.header_width ? s.header_width : s.width;
    m.height = s.header_height ? s.header_height : s.height;
    m.rate = s.rate;
    m.scale = s.scale;
    m.sound = s.sound;
    m.format_tag = s.format_tag;
    m.channels = s.channels;
    m.bits = s.bits;
    m.sample_rate = s.sample_rate;
    const std::vector<std::vector<uint8_t>> pictures = Pictures(s);
    const double seconds = s.sound_seconds > 0 ? s.sound_seconds : double(s.frames) * s.scale / s.rate;
    const uint32_t align = std::max<uint32_t>(1, uint32_t(s.channels) * s.bits / 8u);
    const uint64_t sound_bytes = s.sound ? uint64_t(seconds * s.sample_rate) * align : 0;
    // A quiet square wave, so the sound is not silence and not loud.
    std::vector<uint8_t> sound(static_cast<size_t>(sound_bytes));
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = uint8_t(((i / align / 50) & 1) ? 0x10 : 0xF0);
    const uint64_t per_frame = s.frames ? (sound_bytes / s.frames / align + 1) * align : sound_bytes;
    uint64_t at = 0;
    for (const std::vector<uint8_t>& p : pictures) {
        if (at < sound.size()) {
            const uint64_t n = std::min<uint64_t>(per_frame, sound.size() - at);
            m.packets.push_back({1, "wb", std::vector<uint8_t>(sound.begin() + at, sound.begin() + at + n)});
            at += n;
        }
        m.packets.push_back({0, "dc", p});
    }
    if (at < sound.size()) m.packets.push_back({1, "wb", std::vector<uint8_t>(sound.begin() + at, sound.end())});
    return m;
}

inline void Write(const std::string& path, const Spec& s) {
    const std::vector<uint8_t> bytes = TestAvi::Write(MovieOf(s));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace TestMovies
