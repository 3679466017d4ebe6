// samplegen: makes the sample archives from the sample tables.
//   samplegen <tables folder> <output folder> [script files...]
// Exit 0 after writing everything, 1 on any failure (the reason on standard error), 2 with the usage line.
#include "tools/samples/Generate.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: samplegen <tables folder> <output folder> [script files...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> scripts(argv + 3, argv + argc);
    Samples::GenerateReport report;
    const std::string reason = Samples::GenerateSampleSet(argv[1], argv[2], scripts, report);
    for (const std::string& note : report.notes) std::fprintf(stderr, "[Samples] %s\n", note.c_str());
    if (!reason.empty()) {
        std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
        return 1;
    }
    uint64_t total = 0;
    for (const auto& [file, size] : report.files) total += size;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("[Samples] %zu files, %llu bytes, in %lld ms\n", report.files.size(), (unsigned long long)total, (long long)ms);
    return 0;
}
