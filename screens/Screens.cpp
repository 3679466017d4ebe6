#include "screens/Screens.h"

#include <cstdio>

namespace Screens {

void Init() { std::fprintf(stderr, "[Screens] The menus and screens are not built yet.\n"); }
void Open(int32_t) {}
void HandleEvent(const SDL_Event&) {}
Request TakeRequest() {
    Request quit;
    quit.kind = Request::kQuit;
    return quit;
}
bool OpenAftermath(const Scenario::File&, bool) { return false; }
void OpenCampaignMap(int32_t, bool) {}
void OpenSavedGames(bool) {}

namespace Campaigns {
Origin g_origin;
void PrepareMap(int32_t, bool) {}
} // namespace Campaigns

namespace Multiplayer {
void OpenMenu() {}
Net::Session& Session() {
    static Net::Session session;
    return session;
}
} // namespace Multiplayer

} // namespace Screens
