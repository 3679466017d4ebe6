// tablesmith: prints the rule tables of a rules file as one JSON document on standard output.
// The rules-file reader arrives with the record library; until then every read fails.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tablesmith <realms2.dat>\n");
        return 2;
    }
    std::fprintf(stderr, "failed to read %s: %s\n", argv[1], "the rules-file reader is not built yet");
    return 1;
}
