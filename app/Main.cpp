// The game's entry point. Start-up (data tables, window, sound, the modes) arrives with the application
// shell; until then the program says plainly what it cannot do and ends as a failed start-up.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool verify = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verify") == 0) verify = true;
    }
    if (verify) {
        std::fprintf(stderr, "[App] The verification suite is not built yet; no check can run.\n");
    } else {
        std::fprintf(stderr, "[App] The game's start-up is not built yet: no window, menus or game can open.\n");
    }
    return -1;
}
