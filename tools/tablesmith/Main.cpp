// tablesmith: prints the rule tables of a classic rules file as one JSON document on standard output.
#include "tools/tablesmith/Program.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A reader that goes away must end the run with a status, not with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return tablesmith::Run(argc, argv, stdout, stderr);
}
