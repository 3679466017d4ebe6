// The game's entry point. Start-up (data tables, window, sound, the modes) arrives with the application
// shell; until then the program says plainly what it cannot do and ends as a failed start-up.
#include "core/Profile.h"
#include "platform/PrefPath.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool verify = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verify") == 0) verify = true;
    }
    // The profile lives in the preference folder "Profile"; when SDL cannot name it, the empty folder
    // puts profile.txt in the working folder. Pinned here, before anything else asks for the profile;
    // the folder itself is made by the first save.
    Core::Profile::Current(HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder));
    if (verify) {
        std::fprintf(stderr, "[App] The verification suite is not built yet; no check can run.\n");
    } else {
        std::fprintf(stderr, "[App] The game's start-up is not built yet: no window, menus or game can open.\n");
    }
    return -1;
}
