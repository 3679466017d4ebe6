// tablesmith: prints the rule tables of a classic rules file as one JSON document on standard output.
#include "deps/tamberutils/src/dat/DatFile.h"
#include "tools/tablesmith/Program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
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
