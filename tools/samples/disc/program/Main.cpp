// discgen: writes the synthetic disc of the sample data (DEMO.SCN and the five campaigns).
//   discgen <samples folder>
// Exit 0 after writing every file, 1 on a failure (the reason on standard error), 2 with the usage line.
#include "tools/samples/disc/Disc.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: discgen <samples folder>\n");
        return 2;
    }
    const std::string reason = SampleDisc::Write(argv[1]);
    if (!reason.empty()) {
        std::fprintf(stderr, "[Samples] %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
