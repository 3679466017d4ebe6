// tablesmith: prints the rule tables of a classic rules file as one JSON document on standard output.
#include "deps/tamberutils/src/dat/DatFile.h"
#include "tools/tablesmith/Program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Most of a run's time is the first touch of fresh memory, and with 4 KiB pages a fault per page is
// most of that; glibc's allocator takes its heap in 2 MiB pages when its tunable asks, and reads it
// only at start. So the program starts itself once more with the tunable set, unless the caller set
// tunables of their own (or there is no file to read). When the start fails the run goes on as it is.
void PreferLargePages(int argc, char** argv) {
    if (argc < 2 || std::getenv("GLIBC_TUNABLES") != nullptr) return;
    if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
    execv("/proc/self/exe", argv);
}

} // namespace

int main(int argc, char** argv) {
    PreferLargePages(argc, argv);
    // A reader that goes away must end the run with a status, not with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // The document gathers in the writer's own buffer and comes in large pieces.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The loaded records are never torn down: leaving by exit() from inside main skips the file's
    // destructor, and the system takes the memory back at once, where freeing a large file record by
    // record costs a few percent of the run. The file stays reachable on this frame, so a leak checker
    // at exit sees no leak.
    tamber::DatFile file;
    std::exit(tablesmith::Run(argc, argv, stdout, stderr, file));
}
