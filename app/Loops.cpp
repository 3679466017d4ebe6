#include "app/Loops.h"

#include <cstdio>

namespace App {

bool RunScreen(HAL::Window&, const Launch&) {
    std::fprintf(stderr, "[App] The screens are not built yet; the game goes on.\n");
    return true;
}

Screens::Request RunMenus(HAL::Window&, const Launch&) {
    std::fprintf(stderr, "[App] The menus are not built yet.\n");
    return Screens::TakeRequest();
}

bool RunLobby(Net::Session&, const Core::GameSetup&, int32_t, int32_t, const std::string&) {
    std::fprintf(stderr, "[App] The network lobby is not built yet; no game can be connected.\n");
    return false;
}

} // namespace App
