// scenariogen: writes the sample data's scenarios.
//   scenariogen <output folder>
// Exit 0 after writing both, 1 on a failure (the reason on standard error), 2 with the usage line.
#include "tools/samples/scenarios/Scenarios.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scenariogen <output folder>\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "[Samples] cannot make %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    const std::string reason = SampleScenarios::Write(argv[1]);
    if (!reason.empty()) {
        std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
