// Screens::Multiplayer — the multiplayer overlay of the main menu (connections, the games found, join,
// create, a saved multiplayer game) with its join wait, and the setup screen's lobby (screen 5): the
// records the menu loop reads and the operations it calls each frame.
//
//   Menu, M            the overlay's record; it owns the program's one network session
//   Session            that session (the shell moves a started game's session out of it)
//   OpenMenu, CloseMenu, Look, ListGames, HandleEvent, Draw, HelpAt     the overlay
//   DrawJoinStatus, JoinStatusEvent                                     screen 4
//   Setup::OpenLobby, LobbyEvent, DrawLobby                             screen 5
//
#pragma once

#include "net/Session.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Screens {

struct Request;

namespace Multiplayer {

inline constexpr uint32_t kLookEveryMs = 1000;
inline constexpr uint32_t kJoinWaitMs = 15000;
// Clear of the frame's right edge (at 792) by 10 pixels.
inline constexpr SDL_Rect kConnections{433, 95, 350, 70};
inline constexpr SDL_Rect kGames{456, 225, 300, 150};
inline constexpr SDL_Rect kTitle{483, 8, 247, 24};
inline constexpr SDL_Rect kCreate{453, 436, 150, 40};
inline constexpr SDL_Rect kCreateAlone{526, 436, 150, 40};
inline constexpr SDL_Color kWhite{255, 255, 255, 255};

struct Menu {
    bool open = false;
    Theme dialog_theme;                 // 50083, centred: the address dialog and the notice
    Theme status_theme;                 // 50053: the join status
    Theme menu_theme;                   // 50081
    std::string tcp_name;               // from connections.json; empty: the local network only
    std::vector<int32_t> kinds;         // per connection item: 0 TCP/IP, 1 local network
    ListBox connections;
    ListBox games;
    Button find, join, create, saved;
    bool saves_exist = false;
    Net::Finder finder;
    std::string address;                // the typed host
    std::string address_dotted;         // its address, looked up once when typed; empty: none found
    uint16_t address_port = Net::kDiscoveryPort;  // where the typed host is asked
    uint32_t looked_at = 0;             // ms of the last look
    std::vector<Net::Found> found;      // the games shown
    bool dialog_open = false;
    int32_t dialog_origin_x = 197, dialog_origin_y = 160;
    ListBox recent;                     // the profile's recent games
    TextField address_field;
    Button ok, cancel;
    Notice notice;
    int32_t join_status = 0;            // the string screen 4 shows while a join waits; 0: none
    uint32_t join_started = 0;          // ms (Net::NowMs) when the join began
    Net::Found joined;
    Net::Session session;               // the program's multiplayer session
};
Menu& M();
// The session of the overlay's lobby; the shell moves a started game's session out of it.
Net::Session& Session();

void OpenMenu();
void CloseMenu();
// Asks for games now (broadcast at the discovery port, or the typed address at its port) and notes the time.
void Look(Menu& menu);
// Rebuilds the shown games from the finder's answers, the selection kept on the same address and port.
void ListGames(Menu& menu);
// The kind of the chosen connection: 0 TCP/IP, 1 the local network (also when nothing valid is chosen).
int32_t Chosen();
void OpenDialog(Menu& menu);
// Joins the selected game (nothing without one) and shows the join status.
void Join(Menu& menu);
// Hosts a new lobby on the game port and opens it.
void Create(Menu& menu);
// Whether the finder's answers differ from the games shown (count, or an entry's address, port, name or
// restored mark, in order).
bool GamesChanged(const Menu& menu);
// The overlay sees the main menu's events first while it is open: true when it used the event.
bool HandleEvent(const SDL_Event& event, Request& request);
void Draw(SDL_Renderer* renderer, const Pointer& pointer);
// The help string of the overlay's control under the pointer; 0 for none.
int32_t HelpAt(int32_t x, int32_t y);
// Opens the overlay's notice with a message string and the OK label.
void OpenNoticeOf(int32_t message);

void DrawJoinStatus(SDL_Renderer* renderer, const Pointer& pointer);
void JoinStatusEvent(const SDL_Event& event);

// Tests' reset hook.
void ResetState();

} // namespace Multiplayer

namespace Setup {
struct Setup;

inline constexpr SDL_Rect kChatLines{35, 303, 452, 136};
inline constexpr SDL_Rect kSay{35, 445, 452, 23};
inline constexpr SDL_Rect kReady{37, 480, 37, 37};
inline constexpr SDL_Rect kIp{343, 490, 37, 37};
inline constexpr SDL_Rect kLobbyStart{37, 550, 164, 37};
inline constexpr SDL_Rect kLobbyCancel{216, 550, 164, 37};
inline constexpr SDL_Rect kLobbyCancelAlone{126, 550, 164, 37};
inline constexpr SDL_Color kReadyInk{0, 160, 0, 255};
inline constexpr size_t kSayBytes = 247;

// Turns the setup screen into the session's lobby and opens screen 5.
void OpenLobby(Net::Session& session);
// Copies the session into the widgets when its revision moved (never under an open seat list) and draws.
void DrawLobby(SDL_Renderer* renderer, const Pointer& pointer);
void LobbyEvent(const SDL_Event& event, Request& request);
// The lobby's session is a host's.
bool Hosting();
// Host only, nothing restored: the settings become the session's setup and go to every guest.
void Publish(Setup& s);
// The lobby's drop-downs in the order clicks are offered and they are drawn.
std::vector<DropDown*> LobbyDropDowns(Setup& s);
// What a guest reads of the host's setup; a value out of its table's range reads as an empty text.
std::vector<std::string> SummaryLines(const Core::GameSetup& setup);
void OpenLobbyNotice(Setup& s, const std::string& text, bool leave);
// Leaves the session's lobby (a host closes it for every guest) and opens the main menu.
void LeaveLobby(Setup& s);
} // namespace Setup

} // namespace Screens
