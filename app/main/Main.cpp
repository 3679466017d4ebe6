// The game's entry point: the data tables, then the command line. Opening the window, sound and the
// modes arrive later; until then the program says plainly what it cannot do and ends as a failed start-up.
#include "app/Data.h"
#include "app/Frame.h"
#include "app/Launch.h"
#include "core/Profile.h"
#include "platform/PrefPath.h"

#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The profile lives in the preference folder "Profile"; when SDL cannot name it, the empty folder
    // puts profile.txt in the working folder. Pinned here, before anything else asks for the profile;
    // the folder itself is made by the first save.
    Core::Profile::Current(HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder));
    if (!App::LoadData()) return -1;
    App::Launch launch = App::MakeLaunch();
    App::ParseFlags(argc, argv, launch);
    App::g_script.steps = launch.clicks;
    if (launch.verify >= 1) {
        std::fprintf(stderr, "[App] The verification suite is not built yet; no check can run.\n");
    } else {
        std::fprintf(stderr, "[App] The game's start-up is not built yet: no window, menus or game can open.\n");
    }
    return -1;
}
