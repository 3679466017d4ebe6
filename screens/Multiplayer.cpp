/*
 * Runs the multiplayer overlay on the main menu and the screen shown while a join waits, all on
 * one static Menu record. Opening builds the lists and buttons, which drawing and hit tests need,
 * and asks for games. Answers gather in the finder, and ListGames copies them into the shown list,
 * so the two can differ until it is called. Input goes to an open notice first, then to an open
 * address dialog, then to the overlay. A join leads to the wait screen, while hosting closes the
 * overlay and hands the same session to the setup lobby.
 */
#include "screens/Multiplayer.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/Net.h"
#include "platform/Window.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"
#include "ui/Format.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace Screens {
namespace Multiplayer {

namespace {

constexpr int32_t kClickSound = 50301;
constexpr SDL_Color kBlack{0, 0, 0, 255};
// The sample set's font 6 is a display face: at it the 70-pixel connection list holds one row, so the
// lists and the heading use the chat's and the labels' faces.
constexpr int32_t kListFont = 5;
constexpr int32_t kHeadingFont = 3;

// The label is a string number looked up once here, so a button keeps its text until it is built
// again.
Button MakeButton(SDL_Rect rect, int32_t label) {
    Button b;
    b.rect = rect;
    b.label = Core::Strings::Get(label);
    b.font = 0;
    return b;
}

// Turns a position inside the dialog into a window position, so the origin must be set first. With
// the origin at 197, 160, an offset of 10, 60 lands at 207, 220.
SDL_Rect Offset(int32_t dx, int32_t dy, int32_t w, int32_t h) {
    const Menu& m = M();
    return SDL_Rect{m.dialog_origin_x + dx, m.dialog_origin_y + dy, w, h};
}

void SaveProfile() {
    Core::Profile::Save(Core::Profile::Current(), Core::Profile::PinnedFolder());
}

// The recent games after a join over TCP/IP: that host first, once, ten at most.
void Remember(const Net::Found& game) {
    // A reference into the current profile: the edits below change it in place, and saving then
    // writes them out.
    std::vector<Core::Profile::RecentGame>& recent = Core::Profile::Current().recent_games;
    // Matching is by address alone, so a host that changed its name replaces its old entry. With
    // A, B, C stored, joining C gives C, A, B.
    std::erase_if(recent, [&](const Core::Profile::RecentGame& r) { return r.address == game.address; });
    recent.insert(recent.begin(), Core::Profile::RecentGame{game.name, game.address});
    if (recent.size() > Core::Profile::kMaxRecentGames) recent.resize(Core::Profile::kMaxRecentGames);
    SaveProfile();
}

// One host with an optional ":port" of 1..65535 (else the discovery port); blanks are not part of a host.
bool TypedHost(const std::string& typed, std::string& host, uint16_t& port) {
    // Without a colon, rfind gives npos and substr takes the whole text as the host. "box:2300"
    // splits into "box" and "2300".
    const size_t colon = typed.rfind(':');
    host = typed.substr(0, colon);
    port = Net::kDiscoveryPort;
    if (host.find_first_of(" \t") != std::string::npos) return false;
    if (colon == std::string::npos) return true;
    const std::string digits = typed.substr(colon + 1);
    uint32_t value = 0;
    // from_chars stops at the first non-digit, so "80x" yields 80 and only the end check rejects
    // it; an empty port fails with an error. The 32-bit value lets 70000 reach the range test
    // instead of wrapping to 4464 in 16 bits.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (host.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

// For a changed connection or address: the old answers go first, so ListGames empties the shown
// list and drops the selection before the new look is sent.
void Refresh(Menu& menu) {
    menu.finder.found.clear();
    ListGames(menu);
    Look(menu);
}

// Keeps nothing of what was typed; Accept stores the host and port before calling this.
void CloseDialog(Menu& menu) {
    menu.dialog_open = false;
    menu.address_field.active = false;
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
}

void Accept(Menu& menu) {
    HAL::Audio::Play(kClickSound);
    std::string host;
    uint16_t port = Net::kDiscoveryPort;
    if (!TypedHost(menu.address_field.text, host, port)) {
        std::cerr << "[Net] not a host and port: " << ShownName(menu.address_field.text) << std::endl;
        return;  // the dialog stays open on what was typed
    }
    // Stored only after the text parsed, so a rejected entry leaves the previous host and port in
    // use.
    menu.address = host;
    menu.address_port = port;
    // A name lookup may block: once here, not at every look.
    menu.address_dotted = HAL::Net::DottedAddress(host);
    // A failed lookup still closes the dialog and keeps the typed host. Look then sends nothing,
    // because address_dotted is empty.
    if (menu.address_dotted.empty()) std::cerr << "[Net] no address for " << ShownName(host) << std::endl;
    CloseDialog(menu);
    Refresh(menu);
}

// The index is checked against found, not the list's items, because callers use it to read found.
// ListGames keeps the two in the same order.
bool SelectedGame(const Menu& menu) {
    return menu.games.selected >= 0 && size_t(menu.games.selected) < menu.found.size();
}

bool KeyDown(const SDL_Event& e, SDL_Keycode key) { return e.type == SDL_KEYDOWN && e.key.keysym.sym == key; }
bool Enter(const SDL_Event& e) { return KeyDown(e, SDLK_RETURN) || KeyDown(e, SDLK_KP_ENTER); }

// Uses up every event while the dialog is open, so nothing reaches the overlay's controls beneath
// it.
bool DialogEvent(Menu& menu, const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        if (TypeIntoField(menu.address_field, event)) return true;
        const std::vector<Core::Profile::RecentGame>& recent = Core::Profile::Current().recent_games;
        // Row i of the list is entry i of the profile, and the index is checked before it is used
        // there. The address is cut to the field's limit here because it is assigned directly
        // rather than typed.
        if (ClickListBox(menu.recent, event.button.x, event.button.y) && menu.recent.selected >= 0 &&
            size_t(menu.recent.selected) < recent.size())
            menu.address_field.text = recent[size_t(menu.recent.selected)].address.substr(0, menu.address_field.limit);
        return true;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        if (Hit(menu.ok.rect, x, y)) Accept(menu);
        else if (Hit(menu.cancel.rect, x, y)) {
            HAL::Audio::Play(kClickSound);
            CloseDialog(menu);
        } else TypeIntoField(menu.address_field, event);
        return true;
    }
    // Enter and Escape are tested before the field gets its keys, so they end the dialog instead
    // of counting as typing.
    if (Enter(event)) Accept(menu);
    else if (KeyDown(event, SDLK_ESCAPE)) {
        HAL::Audio::Play(kClickSound);
        CloseDialog(menu);
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT) TypeIntoField(menu.address_field, event);
    return true;
}

// Uses up every event until the notice is closed by a left release on its button, Enter or Escape.
bool NoticeEvent(Menu& menu, const SDL_Event& event) {
    const bool on_button = event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
                           Hit(menu.notice.button.rect, event.button.x, event.button.y);
    if (on_button || Enter(event) || KeyDown(event, SDLK_ESCAPE)) {
        HAL::Audio::Play(kClickSound);
        menu.notice.open = false;
    }
    return true;
}

} // namespace

Menu& M() {
    static Menu menu;
    return menu;
}

Net::Session& Session() { return M().session; }

void OpenMenu() {
    Menu& menu = M();
    menu.open = true;
    menu.connections = ListBox{};
    menu.connections.rect = kConnections;
    menu.connections.font = kListFont;
    menu.connections.selected = 0;
    // kinds runs parallel to the connection rows, so each push to one needs a push to the other.
    // With a TCP/IP name the kinds are 0, 1; without one the single row has kind 1.
    menu.kinds.clear();
    if (!menu.tcp_name.empty()) {
        menu.connections.items.push_back(menu.tcp_name);
        menu.kinds.push_back(0);
    }
    menu.connections.items.push_back(Core::Strings::Get(9620));
    menu.kinds.push_back(1);
    const int32_t chosen = Core::Profile::Current().connection;
    // The profile stores a kind, not a row. If it holds 0 but there is no TCP/IP row, nothing
    // matches and row 0, the local network, stays selected.
    for (size_t i = 0; i < menu.kinds.size(); ++i)
        if (menu.kinds[i] == chosen) menu.connections.selected = int32_t(i);
    menu.games = ListBox{};
    menu.games.rect = kGames;
    menu.games.font = kListFont;
    // Checked once per opening; it decides both whether the saved-game button shows and where the
    // create button stands.
    menu.saves_exist = !FilesIn(SavedGamesDir(), {".gam"}).empty();
    menu.find = MakeButton(SDL_Rect{501, 179, 200, 40}, 9233);
    menu.join = MakeButton(SDL_Rect{526, 379, 150, 40}, 9234);
    menu.create = MakeButton(menu.saves_exist ? kCreate : kCreateAlone, 9235);
    menu.saved = MakeButton(SDL_Rect{609, 436, 150, 40}, 9236);
    menu.saved.visible = menu.saves_exist;
    // The finder has to be open before the look below, which also needs the connection rows
    // already built, since it reads the chosen kind.
    Net::OpenFinder(menu.finder);
    menu.found.clear();
    Look(menu);
}

// Leaves the session alone: Create calls this just before passing that session to the lobby.
void CloseMenu() {
    Menu& menu = M();
    menu.open = false;
    menu.dialog_open = false;
    Net::CloseFinder(menu.finder);
}

int32_t Chosen() {
    const Menu& menu = M();
    const int32_t i = menu.connections.selected;
    if (i < 0 || size_t(i) >= menu.kinds.size()) return 1;
    return menu.kinds[size_t(i)];
}

void Look(Menu& menu) {
    // The time is noted even when no request goes out below.
    menu.looked_at = SDL_GetTicks();
    if (Chosen() != 1) {
        menu.finder.discovery_port = menu.address_port;
        if (!menu.address_dotted.empty()) Net::Look(menu.finder, menu.address_dotted);
        return;
    }
    // Set again on each local look, since an earlier TCP/IP look may have left a typed port in the
    // finder.
    menu.finder.discovery_port = Net::kDiscoveryPort;
    Net::Look(menu.finder, std::string());
}

void ListGames(Menu& menu) {
    std::string address;
    uint16_t port = 0;
    // The selection is remembered by address and port, read before found is replaced, because rows
    // can move. If A was row 0 and the new answers are B, A, the selection becomes 1; if A is gone
    // it becomes -1.
    const bool remembered = SelectedGame(menu);
    if (remembered) {
        address = menu.found[size_t(menu.games.selected)].address;
        port = menu.found[size_t(menu.games.selected)].port;
    }
    menu.found = menu.finder.found;
    menu.games.items.clear();
    menu.games.selected = -1;
    for (size_t i = 0; i < menu.found.size(); ++i) {
        const Net::Found& game = menu.found[i];
        std::string line = Rendering::Format(Core::Strings::Get(9237), {ShownName(game.name)});
        if (game.restored) line = Core::Strings::Get(9218) + " " + line;
        menu.games.items.push_back(std::move(line));
        if (remembered && game.address == address && game.port == port) menu.games.selected = int32_t(i);
    }
    // Keeps the scroll position inside a list that shrank: top 6 with three games becomes 2, and
    // an empty list gives 0.
    menu.games.top = std::clamp(menu.games.top, 0, std::max<int32_t>(0, int32_t(menu.found.size()) - 1));
}

bool GamesChanged(const Menu& menu) {
    const std::vector<Net::Found>& now = menu.finder.found;
    // Equal sizes are settled first, which makes indexing both lists with i valid below.
    if (now.size() != menu.found.size()) return true;
    for (size_t i = 0; i < now.size(); ++i) {
        const Net::Found& a = now[i];
        const Net::Found& b = menu.found[i];
        if (a.address != b.address || a.port != b.port || a.name != b.name || a.restored != b.restored) return true;
    }
    return false;
}

void OpenDialog(Menu& menu) {
    // The origin comes before any Offset call, as the rectangles below are computed from it once.
    menu.dialog_origin_x = 197;
    menu.dialog_origin_y = 160;
    menu.dialog_open = true;
    menu.recent = ListBox{};
    menu.recent.rect = Offset(10, 60, 385, 115);
    menu.recent.font = 5;
    for (const Core::Profile::RecentGame& r : Core::Profile::Current().recent_games) {
        if (menu.recent.items.size() == Core::Profile::kMaxRecentGames) break;
        // The joined text is cut to 511 bytes before ShownName prepares it for display. No entry
        // is skipped, so a row number still finds its profile entry.
        menu.recent.items.push_back(ShownName((r.name + " - " + r.address).substr(0, 511)));
    }
    menu.address_field = TextField{};
    menu.address_field.rect = Offset(10, 200, 385, 25);
    menu.address_field.text = menu.address;
    menu.address_field.limit = 254;
    menu.address_field.active = true;
    menu.address_field.font = kListFont;
    menu.ok = MakeButton(Offset(53, 235, 144, 30), 4001);
    menu.cancel = MakeButton(Offset(207, 235, 144, 30), 4002);
    HAL::TextInput::Want(HAL::TextInput::Kind::Text);
}

void Join(Menu& menu) {
    if (!SelectedGame(menu)) return;
    // A copy, so rebuilding the shown games later cannot change which game is being joined.
    menu.joined = menu.found[size_t(menu.games.selected)];
    const bool lan = Chosen() != 0;
    // Only TCP/IP hosts are remembered, and before the attempt, so a join that fails at once still
    // puts its host first.
    if (!lan) Remember(menu.joined);
    if (!Net::JoinLobby(menu.session, menu.joined.address, menu.joined.port, Core::Profile::Current().name)) {
        OpenNoticeOf(9617);
        return;
    }
    menu.join_status = lan ? 1220 : 1221;
    menu.join_started = Net::NowMs();
    Screens::Open(kJoinScreen);
}

void Create(Menu& menu) {
    // On failure the overlay stays open under the notice; it closes only once the lobby exists.
    if (!Net::OpenLobby(menu.session, Net::kGamePort, Core::DefaultSetup(), Core::Profile::Current().name, false)) {
        OpenNoticeOf(9645);
        return;
    }
    CloseMenu();
    Setup::OpenLobby(menu.session);
}

bool HandleEvent(const SDL_Event& event, Request& request) {
    Menu& menu = M();
    if (!menu.open) return false;
    if (menu.notice.open) return NoticeEvent(menu, event);
    if (menu.dialog_open) return DialogEvent(menu, event);
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        if (Hit(menu.connections.rect, x, y)) {
            ClickListBox(menu.connections, x, y);
            // Chosen turns the clicked row into its kind, which is what the profile keeps. The
            // refresh then drops games found over the other connection.
            Core::Profile::Current().connection = Chosen();
            SaveProfile();
            Refresh(menu);
            return true;
        }
        if (Hit(menu.games.rect, x, y)) {
            ClickListBox(menu.games, x, y);
            // A click can leave the selection on no game, so it is normalised to -1. A second
            // quick click on a game joins it.
            if (!SelectedGame(menu)) menu.games.selected = -1;
            else if (event.button.clicks > 1) {
                HAL::Audio::Play(kClickSound);
                Join(menu);
            }
            return true;
        }
        // Buttons act on release, but the press is used up here so the main menu does not take it
        // for one of its own. A press elsewhere returns false and goes on to the main menu.
        if (Hit(menu.find.rect, x, y) || Hit(menu.join.rect, x, y) || Hit(menu.create.rect, x, y) ||
            (menu.saved.visible && Hit(menu.saved.rect, x, y)))
            return true;
        return false;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        if (Hit(menu.find.rect, x, y)) {
            HAL::Audio::Play(kClickSound);
            // Over TCP/IP a host must be given first, so the dialog opens; on the local network
            // the question is simply sent again.
            if (Chosen() == 0) OpenDialog(menu);
            else Look(menu);
        } else if (Hit(menu.join.rect, x, y)) {
            // Without a selected game the release is still used up, silently.
            if (SelectedGame(menu)) {
                HAL::Audio::Play(kClickSound);
                Join(menu);
            }
        } else if (Hit(menu.create.rect, x, y)) {
            HAL::Audio::Play(kClickSound);
            Create(menu);
        } else if (menu.saved.visible && Hit(menu.saved.rect, x, y)) {
            HAL::Audio::Play(kClickSound);
            CloseMenu();
            OpenSavedGames(true);
        } else return false;
        return true;
    }
    (void)request;
    if (KeyDown(event, SDLK_ESCAPE)) return false;  // the main menu closes its sub-menus and the overlay
    // Left presses and releases have already returned, so the button events here are those of
    // other buttons. They are kept from the main menu along with motion, keys and text.
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
        event.type == SDL_MOUSEBUTTONUP || event.type == SDL_TEXTINPUT)
        return true;
    return false;
}

void Draw(SDL_Renderer* renderer, const Pointer& pointer) {
    Menu& menu = M();
    const Theme& theme = menu.menu_theme;
    DrawTextIn(renderer, 0, kTitle, Core::Strings::Get(9501), theme.ink_text1, theme.ink_text2, true);
    const std::string heading = Core::Strings::Get(9212);
    // Centred over the list it heads, clear of the Single Player sign to its left.
    DrawText(renderer, kHeadingFont, kConnections.x + (kConnections.w - Rendering::Text::Width(kHeadingFont, heading)) / 2,
             74, heading, kWhite, kBlack, 0, false);
    DrawListBox(renderer, theme, menu.connections, pointer.x, pointer.y);
    // The waiting text goes into a copy, because a row in the real list would have no matching
    // entry in found. Over TCP/IP it shows only once a host has been typed.
    if (menu.games.items.empty() && (Chosen() == 1 || !menu.address.empty())) {
        ListBox waiting = menu.games;
        waiting.items = {Core::Strings::Get(9219)};
        waiting.selected = -1;
        DrawListBox(renderer, theme, waiting, pointer.x, pointer.y);
    } else {
        DrawListBox(renderer, theme, menu.games, pointer.x, pointer.y);
    }
    // Updated every frame, so the button follows the selection however it changed.
    menu.join.enabled = SelectedGame(menu);
    DrawButton(renderer, theme, menu.find, StateOf(menu.find, pointer.x, pointer.y, pointer.held));
    DrawButton(renderer, theme, menu.join, StateOf(menu.join, pointer.x, pointer.y, pointer.held));
    DrawButton(renderer, theme, menu.create, StateOf(menu.create, pointer.x, pointer.y, pointer.held));
    if (menu.saved.visible) DrawButton(renderer, theme, menu.saved, StateOf(menu.saved, pointer.x, pointer.y, pointer.held));
    if (menu.dialog_open) {
        const Theme& d = menu.dialog_theme;
        const SDL_Rect panel{menu.dialog_origin_x, menu.dialog_origin_y, 405, 279};
        BlitBackground(renderer, d, uint32_t(d.palette_file), panel);
        DrawBevel(renderer, d, panel, false);
        DrawTextIn(renderer, 1, Offset(5, 5, 390, 30), Core::Strings::Get(9841), d.ink_text1, d.ink_text2, true);
        DrawText(renderer, kHeadingFont, panel.x + 5, panel.y + 40, Core::Strings::Get(9842), d.ink_text1, d.ink_text2, 0, true);
        DrawText(renderer, kHeadingFont, panel.x + 5, panel.y + 182, Core::Strings::Get(9843), d.ink_text1, d.ink_text2, 0, true);
        DrawListBox(renderer, d, menu.recent, pointer.x, pointer.y);
        DrawTextField(renderer, d, menu.address_field);
        DrawButton(renderer, d, menu.ok, StateOf(menu.ok, pointer.x, pointer.y, pointer.held));
        DrawButton(renderer, d, menu.cancel, StateOf(menu.cancel, pointer.x, pointer.y, pointer.held));
    }
    // Drawn last, over the dialog, matching the order in which HandleEvent offers input.
    DrawNotice(renderer, menu.dialog_theme, menu.notice, pointer);
}

int32_t HelpAt(int32_t x, int32_t y) {
    const Menu& menu = M();
    if (Hit(kConnections, x, y)) return 31050;
    if (Hit(menu.find.rect, x, y)) return 31051;
    if (Hit(kGames, x, y)) return 31052;
    if (Hit(menu.join.rect, x, y)) return 31053;
    if (Hit(menu.create.rect, x, y)) return 31054;
    // The hidden button keeps its rectangle. Without the visibility test, the empty space right of
    // the lone create button, from x 676, would show its help.
    if (menu.saved.visible && Hit(menu.saved.rect, x, y)) return 31055;
    return 0;
}

void OpenNoticeOf(int32_t message) {
    Menu& menu = M();
    OpenNotice(menu.notice, menu.dialog_theme, std::string(Core::Strings::Get(message)), Core::Strings::Get(4001));
}

void DrawJoinStatus(SDL_Renderer* renderer, const Pointer&) {
    const Menu& menu = M();
    DrawBackground(renderer, menu.status_theme);
    const std::string text = Core::Strings::Get(menu.join_status ? menu.join_status : 1218);
    // The lines are views, not copies, so text must outlive the loop that draws them.
    const std::vector<std::string_view> lines = PanelLines(6, text, 700, true);
    const int32_t height = Rendering::Text::Height(6);
    // Centres the block in a height of 600: three lines of 20 pixels start at (600 - 60) / 2 =
    // 270.
    int32_t y = (600 - int32_t(lines.size()) * height) / 2;
    for (const std::string_view line : lines) {
        DrawText(renderer, 6, 400, y, line, kBlack, kBlack, 1, false);
        y += height;
    }
}

void JoinStatusEvent(const SDL_Event& event) {
    if (!KeyDown(event, SDLK_ESCAPE)) return;
    Menu& menu = M();
    // Escape abandons the join: the session is left first, then the main screen opens and OpenMenu
    // rebuilds the overlay with an empty games list and a new look.
    Net::Leave(menu.session);
    menu.join_status = 0;
    Screens::Open(kMainScreen);
    OpenMenu();
}

void ResetState() {
    Menu& menu = M();
    // The finder and session are shut down before the assignment replaces them. The themes and the
    // TCP/IP name also fall back to their defaults, so they must be set again afterwards.
    Net::CloseFinder(menu.finder);
    Net::Leave(menu.session);
    menu = Menu{};
}

} // namespace Multiplayer


} // namespace Screens
