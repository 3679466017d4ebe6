#include "screens/Multiplayer.h"

#include "core/Strings.h"
#include "screens/Screens.h"

namespace Screens {
namespace Multiplayer {

Menu& M() {
    static Menu menu;
    return menu;
}

Net::Session& Session() { return M().session; }

void OpenMenu() {}

void CloseMenu() {
    Menu& menu = M();
    menu.open = false;
    menu.dialog_open = false;
    Net::CloseFinder(menu.finder);
    menu.found.clear();
}

void Look(Menu& menu) {
    Net::Look(menu.finder, menu.address);
    menu.looked_at = SDL_GetTicks();
}

void ListGames(Menu& menu) {
    menu.found = menu.finder.found;
    menu.games.items.clear();
    for (const Net::Found& game : menu.found) menu.games.items.push_back(ShownName(game.name));
    if (menu.games.selected >= int32_t(menu.games.items.size())) menu.games.selected = -1;
}

bool GamesChanged(const Menu& menu) {
    const std::vector<Net::Found>& now = menu.finder.found;
    if (now.size() != menu.found.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        const Net::Found& a = now[i];
        const Net::Found& b = menu.found[i];
        if (a.address != b.address || a.port != b.port || a.name != b.name || a.restored != b.restored) return true;
    }
    return false;
}

bool HandleEvent(const SDL_Event&, Request&) { return false; }
void Draw(SDL_Renderer*, const Pointer&) {}
int32_t HelpAt(int32_t, int32_t) { return 0; }

void OpenNoticeOf(int32_t message) {
    Menu& menu = M();
    OpenNotice(menu.notice, menu.dialog_theme, std::string(Core::Strings::Get(message)), Core::Strings::Get(4001));
}

void DrawJoinStatus(SDL_Renderer* renderer, const Pointer&) { DrawBackground(renderer, M().status_theme); }
void JoinStatusEvent(const SDL_Event&) {}

void ResetState() {
    Menu& menu = M();
    Net::CloseFinder(menu.finder);
    Net::Leave(menu.session);
    menu = Menu{};
}

} // namespace Multiplayer

namespace Setup {
void OpenLobby(Net::Session&) {}
void LobbyEvent(const SDL_Event&, Request&) {}
void DrawLobby(SDL_Renderer*, const Pointer&) {}
} // namespace Setup

} // namespace Screens
