// Sound fixtures for the audio tests: WAV files built byte by byte, MP3 files encoded at test time by
// ffmpeg (a test dependency only), ffmpeg's own decoding of a file as the reference, and a folder of
// the test process's own for all of them.
#pragma once

#include "platform/Audio.h"
#include "tests/platform/ArchiveBytes.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fm_test {

// A folder in the program's temporary folder, made on first use: the encoded files are shared by the
// program's tests and removed with it.
inline std::string AudioFolder() {
    static const std::string folder = [] {
        const std::filesystem::path f = fm_test::ProgramFolder() / "audio";
        std::filesystem::create_directories(f);
        return f.string() + "/";
    }();
    return folder;
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A RIFF WAVE file: the given format chunk fields, then a data chunk that claims claimed bytes (the real
// length when negative) and holds the bytes of data.
inline Bytes WavOf(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data,
                   int64_t claimed = -1) {
    Bytes b = {'R', 'I', 'F', 'F'};
    PutU32(b, uint32_t(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(b, 16);
    PutU16(b, tag);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * bits / 8);
    PutU16(b, uint16_t(channels * bits / 8));
    PutU16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutU32(b, claimed < 0 ? uint32_t(data.size()) : uint32_t(claimed));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// 16-bit samples as little-endian bytes.
inline Bytes S16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) PutU16(b, uint16_t(s));
    return b;
}

inline bool HaveFfmpeg() {
    static const bool have = std::system("ffmpeg -hide_banner -loglevel quiet -version >/dev/null 2>&1") == 0;
    return have;
}

// Encodes seconds of a sine tone (and a second, higher tone on the right channel) into an MP3 file at
// path. extra holds further ffmpeg output options ("-write_xing 0", "-reservoir 0", "-b:a 64k").
inline bool MakeMp3(const std::string& path, int rate, int channels, double seconds, const std::string& extra = "") {
    const std::string tones = channels == 1
        ? "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)
        : "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
              " -f lavfi -i sine=frequency=660:sample_rate=" + std::to_string(rate) + ":duration=" +
              std::to_string(seconds) + " -filter_complex amerge=inputs=2";
    const std::string command = "ffmpeg -hide_banner -loglevel error -y " + tones + " -ac " + std::to_string(channels) +
                                " -c:a libmp3lame " + extra + " '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// ffmpeg's decoding of a file as interleaved 16-bit samples, in the file's own rate and channels.
inline std::vector<int16_t> FfmpegDecode(const std::string& path) {
    const std::string raw = path + ".ref.raw";
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -i '" + path + "' -f s16le '" + raw + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    const Bytes bytes = ReadBytes(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// Puts the device record back as at program start (the device itself must be closed).
inline void ResetDevice() {
    HAL::Audio::Device& d = HAL::Audio::g_device;
    HAL::Audio::StopChannel(d.music);
    HAL::Audio::StopChannel(d.narration);
    for (HAL::Audio::Voice& v : d.voices) v = HAL::Audio::Voice{};
    d.clips.clear();
    d.mp3_clips.clear();
    d.archives.clear();
    d.effects_volume = 192;
    d.music.volume = 256;
    d.narration.volume = 256;
    if (d.movie_stream) SDL_FreeAudioStream(d.movie_stream);
    d.movie_stream = nullptr;
    d.movie_played = 0;
    d.movie_paused = false;
}

} // namespace fm_test

#define FM_NEED_FFMPEG() \
    if (!fm_test::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)"
