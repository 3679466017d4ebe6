// sampleslides: writes the sample campaign slide shows into the campaign media folder and their
// narrations as WAV files, for the build to encode.
//   sampleslides <media folder> <narration folder>
// Exit 0 after writing every file, 1 on a failure (the reason on standard error), 2 with the usage line.
#include "tools/samples/Bytes.h"
#include "tools/samples/SlideShows.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sampleslides <media folder> <narration folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string reason;
    const std::vector<Samples::SlideFile> files = Samples::SlideShowFiles(reason);
    if (!reason.empty()) {
        std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
        return 1;
    }
    const auto write = [](const std::string& folder, const std::vector<Samples::SlideFile>& list) {
        for (const Samples::SlideFile& f : list) {
            const std::string why = Samples::WriteFileReplacing(folder + "/" + f.name, f.bytes);
            if (!why.empty()) {
                std::fprintf(stderr, "[Samples] %s\n", why.c_str());
                return false;
            }
        }
        return true;
    };
    if (!write(argv[1], files) || !write(argv[2], Samples::SlideNarrations())) return 1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("[Samples] %zu slide-show files in %lld ms\n", files.size(), (long long)ms);
    return 0;
}
