// The network lobby (screen 5): the setup screen's record as a view of the overlay's session. The
// session holds the truth; the widgets copy it at each new revision, and every change goes back through
// the session's own checked calls.
#include "screens/Multiplayer.h"

#include "core/ConfigManager.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "platform/Music.h"
#include "platform/Window.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"
#include "screens/techtree/TechTree.h"
#include "ui/Format.h"
#include "ui/TextRenderer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace Screens::Setup {

namespace {

constexpr int32_t kClickSound = 50301;
constexpr SDL_Color kBlack{0, 0, 0, 255};
constexpr std::array<Net::RowKind, 3> kKinds = {Net::RowKind::Open, Net::RowKind::Closed, Net::RowKind::Computer};
// Indexed by the record's regicide value when death match is off. SummaryLines checks the value
// against the array's size before using it.
constexpr std::array<int32_t, 3> kTypes = {9653, 9753, 9751};
constexpr std::array<int32_t, 4> kAges = {4332, 4202, 4203, 4204};
// Indexed by victory kind, capped at 4. Kind 2 is shown with the time limit and kind 3 with the
// score goal.
constexpr std::array<int32_t, 5> kVictoryNames = {4332, 4321, 4329, 4330, 4331};
constexpr size_t kMaxSummaryLines = 20;
// Lines 20 pixels apart: the settings labels' font, which fits them.
constexpr int32_t kSummaryFont = 3;

// Values kept in Setup::pressed between mouse down and mouse up; -1 stands for no button.
enum Pressed : int32_t { kPressStart = 0, kPressCancel, kPressReset, kPressAddress, kPressTree, kPressClose };

// A label id of 0 skips the string lookup and leaves the button without text, as for the tech tree
// button, whose picture DrawLobby paints separately.
Button MakeButton(SDL_Rect rect, int32_t label) {
    Button b;
    b.rect = rect;
    b.label = label ? Core::Strings::Get(label) : std::string();
    b.font = 0;
    return b;
}

void Label(SDL_Renderer* r, int32_t font, int32_t x, int32_t y, int32_t id, Align align) {
    DrawText(r, font, x, y, Core::Strings::Get(id), kBlack, kBlack, align, false);
}

// The string with its %s and %d filled in order, cut to 255 bytes on a character boundary.
std::string Filled(int32_t id, std::initializer_list<Rendering::FormatArg> args) {
    return Rendering::Format(Core::Strings::Get(id), args, 255);
}
std::string Text(int32_t id) { return Core::Strings::Get(id); }

// Death match wins when both flags are set. The result is also the game type list's index:
// OpenLobby selects it there and SeatChanged reads it back. Mode 2 hides the resources list.
int32_t ModeOf(const Core::GameSetup& setup) { return setup.death_match ? 2 : setup.regicide ? 1 : 0; }

// A name outside the table gives -1. Callers must handle that before indexing: SummaryLines puts
// 15 in its place, OpenLobby selects entry 0.
int32_t MapIndex(const std::string& name) {
    for (size_t i = 0; i < Core::kMapScripts.size(); ++i)
        if (name == Core::kMapScripts[i]) return int32_t(i);
    return -1;
}

bool Restored(const Setup& s) { return s.session && s.session->restored; }

// Looks at the seat lists alone; an open settings list, such as the map's, does not hold back
// CopySession.
bool SeatDropDownOpen(const Setup& s) {
    for (size_t i = 0; i < 8; ++i)
        if (s.seat_kinds[i].open || s.seats[i].civ.open || s.seats[i].colour.open || s.seats[i].team.open) return true;
    return false;
}

bool Taken(Net::RowKind k) { return k == Net::RowKind::Computer || k == Net::RowKind::Human; }

bool HeldByGuest(const Net::Session& session, int32_t row) {
    return std::any_of(session.peers.begin(), session.peers.end(), [&](const Net::Peer& p) { return p.row == row; });
}

// The session into the widgets, at a new revision and never under an open seat list.
void CopySession(Setup& s) {
    const Net::Session& session = *s.session;
    // Returning before seen_revision is updated means a change that arrives while a seat list is
    // open is not lost: the next DrawLobby after the list closes still sees a differing revision
    // and copies it.
    if (session.revision == s.seen_revision || SeatDropDownOpen(s)) return;
    s.seen_revision = session.revision;
    const bool host = session.role == Net::Role::Host;
    for (size_t i = 0; i < 8; ++i) {
        const Net::Row& row = session.rows[i];
        PlayerRow& seat = s.seats[i];
        // The session's bytes can exceed what the list offers, so they are capped at the last
        // entry. An empty list gives -1, which later readers have to allow for.
        seat.civ.selected = std::min<int32_t>(row.civ, int32_t(seat.civ.items.size()) - 1);
        seat.colour.selected = std::min<int32_t>(row.colour, 7);
        seat.team.selected = std::min<int32_t>(row.team, int32_t(seat.team.items.size()) - 1);
        // One may edit one's own row, and the host the computer rows as well. A restored session
        // locks them, since its seats were settled earlier.
        const bool mine = int32_t(i) == session.own_row && !session.restored;
        const bool computer = host && row.kind == Net::RowKind::Computer && !session.restored;
        seat.civ.enabled = seat.colour.enabled = seat.team.enabled = mine || computer;
        // These numbers follow the order of kKinds. A human row falls to 0, which does no harm
        // because LobbyDropDowns leaves out the kind list of such a row.
        s.seat_kinds[i].selected = row.kind == Net::RowKind::Closed ? 1 : row.kind == Net::RowKind::Computer ? 2 : 0;
    }
    // A peer without a row has an own_row outside the range; the check keeps it from indexing the
    // rows, and the box then keeps its state.
    if (session.own_row >= 0 && session.own_row < Net::kRows) s.ready.checked = session.rows[size_t(session.own_row)].ready;
    s.chat.items.clear();
    // Names and texts come from other machines: drawn only in a safe form, no longer than one can type.
    for (const Net::ChatLine& line : session.chat)
        s.chat.items.push_back(Rendering::Format("%s", {ShownName(line.name)}, kSayBytes) + ": " +
                               Rendering::Format("%s", {ShownName(line.text)}, kSayBytes));
    // Scrolls to the newest lines: with 12 items and 8 visible rows, top becomes 4. With fewer
    // items than rows the difference is negative and max holds it at 0.
    s.chat.top = std::max(0, int32_t(s.chat.items.size()) - ListBoxRows(s.chat));
    // A guest's mode follows the record. The host's is driven by its own game type list and must
    // not be overwritten here.
    if (!host) s.mode = ModeOf(session.setup);
}

// Finds this machine's IPv4 address by asking the system which source address it would use for a
// distant host. Connecting a datagram socket sends no packet; it just fixes the route, and
// getsockname then reads the local end. Any failure gives string 9101 instead.
std::string OwnAddress() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return Text(9101);
    sockaddr_in far{};
    far.sin_family = AF_INET;
    far.sin_port = htons(9);
    // The target lies in a range reserved for documentation. Nobody needs to answer there, because
    // it merely makes the system pick a route.
    inet_pton(AF_INET, "192.0.2.1", &far.sin_addr);
    std::string text;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&far), sizeof far) == 0) {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) == 0 && own.sin_addr.s_addr != 0) {
            char dotted[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &own.sin_addr, dotted, sizeof dotted);
            text = dotted;
        }
    }
    // Reached on each path once the socket exists, whether or not connect and getsockname
    // succeeded, so the descriptor does not leak.
    close(fd);
    return text.empty() ? Text(9101) : text;
}

// Used for both the press and the release, so a button fires when both give the same value. Start
// and reset count only when DrawLobby shows them; the conditions there and here must stay in step.
int32_t PressedAt(const Setup& s, int32_t x, int32_t y) {
    const bool host = Hosting();
    if (host && Hit(s.start.rect, x, y)) return kPressStart;
    if (Hit(s.cancel.rect, x, y)) return kPressCancel;
    if (host && !Restored(s) && Hit(s.reset.rect, x, y)) return kPressReset;
    if (Hit(s.address.rect, x, y)) return kPressAddress;
    if (Hit(s.tech_tree.rect, x, y)) return kPressTree;
    if (Hit(kCloseBox, x, y)) return kPressClose;
    return -1;
}

// What the start does once allowed: a map from the seed when none is chosen, broadcast, then the game.
void Start(Setup& s) {
    Net::Session& session = *s.session;
    // A nonzero result is the string id of the reason. It is shown in a notice that returns to the
    // lobby.
    if (const int reason = Net::StartRefusal(session)) {
        OpenLobbyNotice(s, Text(reason), false);
        return;
    }
    // One seed serves both the map choice and StartGame, so the choice can be repeated from the
    // seed.
    const uint32_t seed = g_seed();
    Core::GameSetup setup = session.setup;
    if (setup.map_script.empty())
        setup.map_script = Core::kMapScripts[((seed * 0x9E3779B1u) >> 8) % uint32_t(Core::kMapScripts.size())];
    // A restored session keeps its record untouched; the map picked above then stays in the local
    // copy and is dropped.
    if (!session.restored) {
        session.setup = setup;
        Net::Changed(session);
    }
    Net::StartGame(session, seed);
}

// Called after a list's selection has changed, with the list itself, and finds by address what it
// belongs to. Seat lists go to the session row by row; the others republish the whole record.
void SeatChanged(Setup& s, const DropDown* d) {
    Net::Session& session = *s.session;
    for (size_t i = 0; i < 8; ++i) {
        PlayerRow& seat = s.seats[i];
        if (d == &s.seat_kinds[i]) {
            const int32_t k = s.seat_kinds[i].selected;
            // A row held by a guest keeps its kind, so a list choice cannot put a computer in that
            // player's place.
            if (k >= 0 && k < int32_t(kKinds.size()) && !HeldByGuest(session, int32_t(i)))
                Net::SetKind(session, int32_t(i), kKinds[size_t(k)]);
            // Forces a copy at the next draw, so the list falls back to the session's kind when
            // the change was not made.
            s.seen_revision = -1;
            return;
        }
        if (d == &seat.civ || d == &seat.colour || d == &seat.team) {
            if (d == &seat.civ && int32_t(i) == session.own_row) Audio::Music::Civ(seat.civ.selected);
            // The row is sent whole, even if one list changed. Clamping comes before the narrowing
            // to a byte: a selection of -1 becomes 0, where a bare cast would make it 255.
            Net::SetRow(session, int32_t(i), uint8_t(std::clamp(seat.civ.selected, 0, 255)),
                        uint8_t(std::clamp(seat.colour.selected, 0, 255)), uint8_t(std::clamp(seat.team.selected, 0, 255)));
            return;
        }
    }
    // Set before publishing and before the next LobbyDropDowns call, which uses the mode to decide
    // whether the resources list is present.
    if (d == &s.game_type) s.mode = std::clamp(s.game_type.selected, 0, 2);
    Publish(s);
}

// Returns the help string's id for the spot under the pointer, or 0 when there is none.
int32_t HelpOf(const Setup& s, int32_t x, int32_t y) {
    for (int32_t i = 0; i < 8; ++i) {
        // Seat bands are 20 pixels high with a gap of 4, matching where DrawLobby puts the lists:
        // row 2 covers y 134 to 153.
        if (y < 86 + 24 * i || y > 105 + 24 * i) continue;
        const PlayerRow& seat = s.seats[size_t(i)];
        // The same span as the kind lists, which start at 32 and are 138 wide. It is tested by
        // number because some rows show plain text there.
        if (x >= 32 && x <= 169) return 30201;
        if (Hit(seat.civ.rect, x, y)) return 30202;
        if (Hit(seat.colour.rect, x, y)) return 30212;
        if (Hit(seat.team.rect, x, y)) return 30211;
    }
    if (Hit(kChatLines, x, y)) return 30205;
    if (Hit(kSay, x, y)) return 30206;
    if (Hit(kReady, x, y)) return 30210;
    if (Hit(kIp, x, y)) return 30209;
    if (Hit(s.tech_tree.rect, x, y)) return 30214;
    if (Hosting() && Hit(kLobbyStart, x, y)) return 30213;
    return 0;
}

} // namespace

// Reads the shared State() rather than an argument, so the session pointer must be set there
// before this is called. Without a session it is false.
bool Hosting() {
    const Setup& s = State();
    return s.session && s.session->role == Net::Role::Host;
}

// Rebuilds the full record from the widgets, then marks the session changed. Guests and restored
// sessions return at once, so callers need no check of their own.
void Publish(Setup& s) {
    if (!s.session || s.session->role != Net::Role::Host || s.session->restored) return;
    s.session->setup = Settings(s);
    Net::Changed(*s.session);
}

// The lists in use now. Both LobbyEvent and DrawLobby take them from here, so what is drawn and
// what can be clicked agree. The pointers lead into s, and the set must be fetched again after a
// change of mode, victory or row kind.
std::vector<DropDown*> LobbyDropDowns(Setup& s) {
    std::vector<DropDown*> out;
    const bool host = Hosting();
    const bool restored = Restored(s);
    if (host && !restored) {
        for (DropDown* d : {&s.difficulty, &s.game_type, &s.map, &s.map_size}) out.push_back(d);
        if (s.mode != 2) out.push_back(&s.resources);
        for (DropDown* d : {&s.population, &s.reveal, &s.age, &s.victory}) out.push_back(d);
        if (s.victory.selected == 2) out.push_back(&s.time_limit);
        if (s.victory.selected == 3) out.push_back(&s.score);
    }
    if (!s.session) return out;
    for (size_t i = 0; i < 8; ++i) {
        const Net::RowKind kind = s.session->rows[i].kind;
        // Row 0 has no kind list, and a human's row offers none, so the host cannot replace a
        // player through it.
        if (host && i >= 1 && kind != Net::RowKind::Human && !restored) out.push_back(&s.seat_kinds[i]);
        if (Taken(kind)) {
            // A locked civilization is left out because DrawLobby writes it as plain text. Colour
            // and team stay in even when disabled; LobbyEvent checks enabled before opening them.
            if (s.seats[i].civ.enabled) out.push_back(&s.seats[i].civ);
            out.push_back(&s.seats[i].colour);
            out.push_back(&s.seats[i].team);
        }
    }
    return out;
}

// The record as text, shown to guests and for restored sessions in place of the settings widgets.
// It reads the record alone, so it needs no widget state.
std::vector<std::string> SummaryLines(const Core::GameSetup& setup) {
    std::vector<std::string> lines;
    lines.push_back(Text(setup.death_match ? 9751 : setup.regicide < kTypes.size() ? kTypes[setup.regicide] : 0));
    int32_t size = 0;
    for (const auto& [tiles, s] : {std::pair{144, 1}, {168, 2}, {200, 3}, {220, 4}, {240, 5}})
        if (setup.map_tiles == tiles) size = s;
    lines.push_back(Filled(9690, {Text(10611 + size)}));
    const int32_t map = MapIndex(setup.map_script);
    // An unknown or unset script takes offset 15, string 10890; the table's entry 2 gives 10877.
    lines.push_back(Filled(9654, {Text(10875 + (map < 0 ? 15 : map))}));
    // Converting to an unsigned type first turns a negative kind into a huge number, so min brings
    // both ends of bad input to index 4.
    const size_t v = std::min<size_t>(4, size_t(setup.victory_kind));
    const std::string victory = Text(kVictoryNames[v]);
    if (v == 3) lines.push_back(Filled(9662, {victory, std::to_string(setup.score_goal)}));
    else if (v == 2) lines.push_back(Filled(9662, {victory, std::to_string(setup.time_limit / 10)}));
    else lines.push_back(Filled(9660, {victory}));
    lines.push_back(Filled(9700, {Text(kAges[size_t(std::clamp(setup.starting_age, 0, 3))])}));
    // Death match has no resources line, just as it has no resources list. Values other than 2 and
    // 3 read as string 9702.
    if (!setup.death_match)
        lines.push_back(Filled(9701, {Text(setup.starting_resources == 3 ? 9704 : setup.starting_resources == 2 ? 9703 : 9702)}));
    lines.push_back(Filled(9696, {Text(11216 + std::clamp(setup.difficulty, 0, 4))}));
    lines.push_back(Filled(9656, {Text(setup.reveal == Core::Reveal::All ? 9757 : setup.reveal == Core::Reveal::Explored ? 9756 : 9755)}));
    lines.push_back(Filled(9708, {Text(setup.all_techs ? 4003 : 4004)}));
    lines.push_back(Filled(9659, {Text(setup.cheats ? 4003 : 4004)}));
    lines.push_back(Filled(9712, {std::to_string(setup.population_limit)}));
    lines.push_back(Filled(9797, {Text(setup.lock_teams ? 4003 : 4004)}));
    if (lines.size() > kMaxSummaryLines) lines.resize(kMaxSummaryLines);
    return lines;
}

// While the notice is open, LobbyEvent passes input to nothing else. With leave set, dismissing it
// also leaves the lobby, which suits a notice that ends the session.
void OpenLobbyNotice(Setup& s, const std::string& text, bool leave) {
    OpenNotice(s.notice, s.notice_theme, text, Text(4001));
    s.leave_after_notice = leave;
}

// The network side is told first, while the pointer still stands. The session is not deleted here,
// merely let go, and a null one is accepted. Callers must not use s.session afterwards.
void LeaveLobby(Setup& s) {
    if (s.session) Net::LeaveLobby(*s.session);
    s.session = nullptr;
    s.say.active = false;
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
    Screens::Open(kMainScreen);
}

// The session is borrowed: it must outlive the screen or be dropped through LeaveLobby.
void OpenLobby(Net::Session& session) {
    Setup& s = State();
    // Has to come first, because Hosting() reads it when the cancel button's place is chosen and
    // when the host publishes below.
    s.session = &session;
    s.mode = ModeOf(session.setup);
    s.notice.open = false;
    s.leave_after_notice = false;
    // Makes the first DrawLobby copy the session into the fresh widgets.
    s.seen_revision = -1;
    ResetSetup(s);
    for (int32_t i = 0; i < 8; ++i) {
        MakeRow(s.seats[size_t(i)], i + 1);
        DropDown& kind = s.seat_kinds[size_t(i)];
        kind = DropDown{};
        // The y of 0 is a placeholder; DrawLobby places the list on its row at each frame.
        kind.rect = SDL_Rect{32, 0, 138, 20};
        // Must keep the order of kKinds (open, closed, computer), since SeatChanged uses the
        // selected index to look up the kind.
        kind.items = {Text(9685), Text(9684), Text(9683)};
        kind.selected = 0;
        kind.font = 3;
        kind.arrow_left = true;
    }
    s.chat = ListBox{};
    s.chat.rect = kChatLines;
    s.chat.font = 5;
    s.say = TextField{};
    s.say.rect = kSay;
    s.say.limit = kSayBytes;
    s.say.font = 5;
    s.ready = CheckBox{};
    s.ready.rect = kReady;
    s.ready.bevelled = true;
    s.address = MakeButton(kIp, 9711);
    s.tech_tree = MakeButton({300, 490, 37, 37}, 0);
    s.start = MakeButton(kLobbyStart, 9710);
    s.cancel = MakeButton(Hosting() ? kLobbyCancel : kLobbyCancelAlone, 4002);
    s.pressed = -1;
    // The host's mode and map come from the record, then Publish writes the widgets back so that
    // both sides agree. An unknown map selects entry 0. For a restored session Publish does
    // nothing and the record stays as it was.
    if (Hosting()) {
        s.game_type.selected = s.mode;
        s.map.selected = std::max(0, MapIndex(session.setup.map_script));
        Publish(s);
    }
    Screens::Open(kLobbyScreen);
    HAL::TextInput::Want(HAL::TextInput::Kind::Text);
}

// Input goes to the first taker: an open notice, the keys, an open list, closed lists, the host's
// check boxes, the ready box, then the chat. Those act on the press; the buttons wait for the
// release.
void LobbyEvent(const SDL_Event& event, Request& request) {
    Setup& s = State();
    if (!s.session) return;
    const bool enter = event.type == SDL_KEYDOWN &&
                       (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER);
    const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
    if (s.notice.open) {
        const bool on_button = event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
                               Hit(s.notice.button.rect, event.button.x, event.button.y);
        if (on_button) HAL::Audio::Play(kClickSound);
        if (on_button || enter || escape) {
            // Closed before leaving, so the notice is not still open when the lobby is next shown.
            s.notice.open = false;
            if (s.leave_after_notice) LeaveLobby(s);
        }
        return;
    }
    if (escape) {
        LeaveLobby(s);
        return;
    }
    // The field stays active after sending, so the next line can be typed straight away.
    if (enter && s.say.active) {
        Net::Say(*s.session, s.say.text);
        s.say.text.clear();
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_BACKSPACE && s.say.active) {
        TypeIntoField(s.say, event);
        return;
    }
    if (event.type == SDL_TEXTINPUT && s.say.active) {
        TypeIntoField(s.say, event);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        s.pressed = PressedAt(s, x, y);
        const std::vector<DropDown*> drops = LobbyDropDowns(s);
        // An open list is served first and uses up the click even when it misses, since its
        // entries lie over other widgets. Clearing pressed keeps a button beneath it from firing
        // on release.
        for (DropDown* d : drops) {
            if (!d->open) continue;
            const int32_t before = d->selected;
            ClickDropDown(*d, x, y, 600);
            HAL::Audio::Play(kClickSound);
            // Choosing the entry already selected sends nothing to the session.
            if (d->selected != before) SeatChanged(s, d);
            s.pressed = -1;
            return;
        }
        for (DropDown* d : drops) {
            if (d->enabled && ClickDropDown(*d, x, y, 600)) {
                HAL::Audio::Play(kClickSound);
                s.pressed = -1;
                return;
            }
        }
        if (Hosting() && !Restored(s)) {
            for (CheckBox* box : {&s.extra_option, &s.lock_teams, &s.all_techs, &s.record, &s.cheats}) {
                if (!Hit(box->rect, x, y)) continue;
                // The box flips before Publish, which reads the settings from the widgets.
                box->checked = !box->checked;
                HAL::Audio::Play(kClickSound);
                Publish(s);
                return;
            }
        }
        if (Hit(s.ready.rect, x, y)) {
            HAL::Audio::Play(kClickSound);
            // SetReady takes the new state, so it is called before the box flips. The local flip
            // shows the change at once; the next CopySession replaces it with the session's value.
            Net::SetReady(*s.session, !s.ready.checked);
            s.ready.checked = !s.ready.checked;
            return;
        }
        ClickListBox(s.chat, x, y);
        // A click outside the field ends typing, but one taken earlier by a list or a check box
        // returns before this and leaves the typing state alone.
        s.say.active = Hit(s.say.rect, x, y);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t pressed = s.pressed;
        s.pressed = -1;
        const int32_t over = PressedAt(s, event.button.x, event.button.y);
        // Letting go elsewhere cancels the press, and a press used up by a list left -1, which
        // matches no button.
        if (over < 0 || over != pressed) return;
        HAL::Audio::Play(kClickSound);
        switch (over) {
        case kPressStart: Start(s); break;
        case kPressCancel: LeaveLobby(s); break;
        case kPressReset:
            s.mode = 0;
            ResetSettings(s);
            Publish(s);
            break;
        case kPressAddress: OpenLobbyNotice(s, OwnAddress(), false); break;
        case kPressTree: {
            const int32_t own = s.session->own_row;
            // Shows the tree of one's own civilization. Without a row it is 1, and max also lifts
            // 0 or an empty list's -1 to 1.
            const int32_t civ = own >= 0 && own < 8 ? s.seats[size_t(own)].civ.selected : 1;
            TechTree::OpenPregame(std::max(1, civ));
            break;
        }
        // Leaves the session as LeaveLobby does, but asks for the program to end instead of
        // opening the main screen.
        case kPressClose:
            Net::LeaveLobby(*s.session);
            s.session = nullptr;
            request.kind = Request::kQuit;
            break;
        default: break;
        }
    }
}

// Updates the widgets as well as drawing them: it copies the session, sets the seat lists' y and
// the colour ink. The click handling relies on those positions, so a frame must have been drawn
// before rows can be hit.
void DrawLobby(SDL_Renderer* r, const Pointer& pointer) {
    Setup& s = State();
    if (!s.session) return;
    CopySession(s);
    const Net::Session& session = *s.session;
    const bool host = Hosting();
    const bool restored = session.restored;
    const Theme& theme = s.theme;
    DrawBackground(r, theme);
    Label(r, 1, 400, 6, 9678, 1);
    Label(r, kLabelFont, 51, 54, 9680, 0);
    Label(r, kLabelFont, 181, 54, 9793, 0);
    Label(r, kLabelFont, 240, 54, 9681, 0);
    Label(r, kLabelFont, 426, 54, 9646, 2);
    Label(r, kLabelFont, 497, 54, 9647, 2);
    const std::vector<int32_t>& minimap = Core::ConfigManager::Get().player_minimap;
    for (size_t i = 0; i < 8; ++i) {
        const int32_t y = 88 + 24 * int32_t(i);
        const Net::Row& row = session.rows[i];
        PlayerRow& seat = s.seats[i];
        s.seat_kinds[i].rect.y = seat.civ.rect.y = seat.colour.rect.y = seat.team.rect.y = y - 2;
        if (row.kind == Net::RowKind::Human) {
            DrawText(r, 3, 58, y, ShownName(row.name), row.ready ? kReadyInk : kBlack, kBlack, 0, false);
            if (i > 0) DrawText(r, 7, 193, y + 2, std::to_string(row.ping), kBlack, kBlack, 0, false);
        } else if (!(host && i >= 1 && !restored)) {
            Label(r, kLabelFont, 58, y, row.kind == Net::RowKind::Computer ? 9683 : row.kind == Net::RowKind::Closed ? 9684 : 9685, 0);
        }
        if (Taken(row.kind)) {
            if (!seat.civ.enabled && !seat.civ.items.empty()) {
                const size_t item = size_t(std::clamp(seat.civ.selected, 0, int32_t(seat.civ.items.size()) - 1));
                // Centres the text in the 20-pixel row: a font 14 high starts 3 pixels below the
                // list's top.
                const int32_t font_y = y - 2 + (20 - Rendering::Text::Height(seat.civ.font)) / 2;
                DrawText(r, seat.civ.font, seat.civ.rect.x + seat.civ.rect.h + 5, font_y, seat.civ.items[item], kBlack,
                         kBlack, 0, false);
            }
            const int32_t c = seat.colour.selected;
            // The colour number is looked up in the configured minimap colours, which give a
            // palette index. A number outside that table, or a negative index, falls to palette
            // entry 0.
            const int32_t index = c >= 0 && c < int32_t(minimap.size()) ? minimap[size_t(c)] : 0;
            const HAL::PaletteColor colour = HAL::GraphicCache::Get().GetPaletteColor(uint64_t(std::max(index, 0)));
            seat.colour.ink = SDL_Color{colour.r, colour.g, colour.b, 255};
        }
    }
    Label(r, kLabelFont, 532, 50, 9682, 0);
    if (host && !restored) {
        std::vector<Caption> drops = {{&s.difficulty.rect, 13513}, {&s.game_type.rect, 13510},
                                      {&s.map.rect, 13511}, {&s.map_size.rect, 13512}};
        // These captions repeat the conditions in LobbyDropDowns; if one side changes alone, a
        // caption stands without its list or a list without its caption.
        if (s.mode != 2) drops.push_back({&s.resources.rect, 13514});
        for (const Caption c : {Caption{&s.population.rect, 13516}, Caption{&s.reveal.rect, 13522},
                                Caption{&s.age.rect, 13515}, Caption{&s.victory.rect, 13518}})
            drops.push_back(c);
        if (s.victory.selected == 2) drops.push_back({&s.time_limit.rect, 13519});
        if (s.victory.selected == 3) drops.push_back({&s.score.rect, 13520});
        const std::vector<Caption> boxes = {{&s.extra_option.rect, 13521}, {&s.lock_teams.rect, 13523},
                                            {&s.all_techs.rect, 13524}, {&s.record.rect, 13542},
                                            {&s.cheats.rect, 13526}};
        DrawCaptions(r, drops, boxes);
        for (const CheckBox* box : {&s.extra_option, &s.lock_teams, &s.all_techs, &s.record, &s.cheats})
            DrawCheckBox(r, theme, *box, pointer.x, pointer.y, pointer.held);
        DrawButton(r, theme, s.reset, StateOf(s.reset, pointer.x, pointer.y, pointer.held && s.pressed == kPressReset));
    } else {
        const std::vector<std::string> lines = SummaryLines(session.setup);
        for (size_t k = 0; k < lines.size(); ++k)
            DrawText(r, kSummaryFont, 525, 83 + 20 * int32_t(k), lines[k], kBlack, kBlack, 0, false);
    }
    Label(r, kLabelFont, 35, 283, 9687, 0);
    DrawListBox(r, theme, s.chat, pointer.x, pointer.y);
    DrawTextField(r, theme, s.say);
    DrawCheckBox(r, theme, s.ready, pointer.x, pointer.y, pointer.held);
    Label(r, kLabelFont, 79, 480 + (37 - Rendering::Text::Height(kLabelFont)) / 2, 9663, 0);
    DrawButtonArt(r, theme, 16, 300, 490);
    auto button = [&](const Button& b, int32_t which) {
        DrawButton(r, theme, b, StateOf(b, pointer.x, pointer.y, pointer.held && s.pressed == which));
    };
    button(s.address, kPressAddress);
    if (host) button(s.start, kPressStart);
    button(s.cancel, kPressCancel);
    if (const int32_t help = HelpOf(s, pointer.x, pointer.y); help && !s.notice.open)
        DrawWrapped(r, 6, 390, 506, 393, Text(help), theme.ink_text1, theme.ink_text2, true);
    const std::vector<DropDown*> drops = LobbyDropDowns(s);
    // The open list is held back and drawn after the closed ones, so its unfolded entries are not
    // painted over by the lists below it.
    const DropDown* last_open = nullptr;
    for (const DropDown* d : drops) {
        if (d->open) last_open = d;
        else DrawDropDown(r, theme, *d, pointer.x, pointer.y, pointer.held, 600);
    }
    if (last_open) DrawDropDown(r, theme, *last_open, pointer.x, pointer.y, pointer.held, 600);
    DrawNotice(r, s.notice_theme, s.notice, pointer);
    DrawCloseBox(r, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

} // namespace Screens::Setup
