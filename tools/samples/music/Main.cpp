// samplemusic: writes the sample music as WAV files, one per playlist slot, for the build to encode.
//   samplemusic <output folder>
// Exit 0 after writing every track, 1 on a failure (the reason on standard error), 2 with the usage line.
#include "tools/samples/Bytes.h"
#include "tools/samples/Music.h"
#include "tools/samples/Taunts.h"
#include "tools/samples/WavWriter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplemusic <output folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    int32_t seconds = 0;
    for (const Samples::MusicTrack& track : Samples::MusicTracks()) {
        const Samples::Bytes wav = Samples::WavBytes(Samples::RenderMusic(track), Samples::kMusicRate);
        const std::string reason = Samples::WriteFileReplacing(std::string(argv[1]) + "/" + track.name + ".wav", wav);
        if (!reason.empty()) {
            std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
            return 1;
        }
        seconds += track.seconds;
    }
    // The chat's taunts, beside the music: "taunt-01 Yes.wav", encoded to "Taunt/01 Yes.mp3".
    for (const Samples::Taunt& taunt : Samples::Taunts()) {
        const Samples::Bytes wav = Samples::WavBytes(Samples::RenderTaunt(taunt), Samples::kMusicRate);
        const std::string reason =
            Samples::WriteFileReplacing(std::string(argv[1]) + "/taunt-" + Samples::TauntFileName(taunt) + ".wav", wav);
        if (!reason.empty()) {
            std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
            return 1;
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("[Samples] %d s of music in %lld ms\n", seconds, (long long)ms);
    return 0;
}
