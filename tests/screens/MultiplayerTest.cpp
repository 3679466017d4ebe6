// The multiplayer overlay over the sample set: its connections, the game list as the finder's answers
// change, join by double click, the recent games of the profile, the join status.
#include "screens/MainMenu.h"
#include "screens/Multiplayer.h"
#include "screens/Screens.h"
#include "screens/Setup.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/PngWriter.h"
#include "ui/TextRenderer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>
#include <fstream>

namespace {

using namespace Screens;

static fm_test::ResetHook multiplayer_reset_screens{&Screens::ResetState};

SDL_Event MultiplayerPress(int32_t x, int32_t y, uint8_t clicks = 1, uint32_t type = SDL_MOUSEBUTTONDOWN) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}
SDL_Event MultiplayerRelease(int32_t x, int32_t y) { return MultiplayerPress(x, y, 1, SDL_MOUSEBUTTONUP); }
SDL_Event MultiplayerKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
void MultiplayerClick(int32_t x, int32_t y) {
    HandleEvent(MultiplayerPress(x, y));
    HandleEvent(MultiplayerRelease(x, y));
}

Net::Found Game(const std::string& name, const std::string& address, uint16_t port, bool restored = false) {
    Net::Found g;
    g.name = name;
    g.address = address;
    g.port = port;
    g.restored = restored;
    return g;
}

// The centre of row i of the game list.
int32_t GameRowY(int32_t i) {
    const Multiplayer::Menu& m = Multiplayer::M();
    return m.games.rect.y + 3 + i * (Rendering::Text::Height(m.games.font) + 2) + 2;
}

class MultiplayerTest : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const std::filesystem::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        const char* before = std::getenv("XDG_DATA_HOME");
        xdg_before_ = before ? before : "";
        had_xdg_ = before != nullptr;
        setenv("XDG_DATA_HOME", (fm_test::TestFolder() / "xdg").c_str(), 1);
        Init();
        Core::Profile::Current().recent_games.clear();
        Core::Profile::Current().connection = 1;
    }
    void TearDown() override {
        Multiplayer::ResetState();
        if (had_xdg_) setenv("XDG_DATA_HOME", xdg_before_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    std::string xdg_before_;
    bool had_xdg_ = false;
};

TEST_F(MultiplayerTest, WithoutATcpNameOnlyTheLocalNetworkIsListedAndFindNeverOpensTheDialog) {
    Multiplayer::M().tcp_name.clear();
    Core::Profile::Current().connection = 0;  // a TCP/IP choice that no longer exists
    Multiplayer::OpenMenu();
    Multiplayer::Menu& m = Multiplayer::M();
    ASSERT_EQ(m.connections.items.size(), 1u);
    EXPECT_EQ(m.connections.items[0], Core::Strings::Get(9620));
    EXPECT_EQ(Multiplayer::Chosen(), 1);
    MultiplayerClick(600, 199);  // find
    EXPECT_FALSE(m.dialog_open);

    // With the sample's TCP/IP name chosen, find asks for an address instead.
    Init();
    Core::Profile::Current().connection = 0;
    Multiplayer::OpenMenu();
    ASSERT_EQ(m.connections.items.size(), 2u);
    EXPECT_EQ(Multiplayer::Chosen(), 0);
    MultiplayerClick(600, 199);
    EXPECT_TRUE(m.dialog_open);
    // OK with an empty field keeps the empty address: the next looks send nothing.
    HandleEvent(MultiplayerKey(SDLK_RETURN));
    EXPECT_FALSE(m.dialog_open);
    EXPECT_EQ(m.address, "");
    // A typed address is one host and an optional port within 1..65535; anything else keeps the dialog.
    // The port is kept: the looks ask the host there.
    const struct { const char* typed; bool taken; const char* host; uint16_t port; } typed[] = {
        {"127.0.0.1", true, "127.0.0.1", 27015},     {"host.example:27016", true, "host.example", 27016},
        {"10.0.0.1:65535", true, "10.0.0.1", 65535}, {"10.0.0.1:65536", false, "", 0},
        {"10.0.0.1:0", false, "", 0},                {"10.0.0.1:-1", false, "", 0},
        {"10.0.0.1:12x", false, "", 0},              {"10.0.0.1:99999999999999999999", false, "", 0},
        {":27015", false, "", 0},                    {"two hosts", false, "", 0},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        m.address = "before";
        m.address_port = 7;
        Multiplayer::OpenDialog(m);
        m.address_field.text = t.typed;
        HandleEvent(MultiplayerKey(SDLK_RETURN));
        EXPECT_EQ(m.dialog_open, !t.taken);
        EXPECT_EQ(m.address, t.taken ? t.host : "before");
        EXPECT_EQ(m.address_port, t.taken ? t.port : 7);
        if (t.taken) EXPECT_EQ(m.finder.discovery_port, t.port) << "the look after OK";
        // Dotted numbers are their own address, found once as OK is pressed.
        if (t.taken && t.host[0] == '1') EXPECT_EQ(m.address_dotted, t.host);
    }
}

TEST_F(MultiplayerTest, RelistingKeepsTheSelectionOnTheSameAddressAndPort) {
    Multiplayer::OpenMenu();
    Multiplayer::Menu& m = Multiplayer::M();
    m.finder.found = {Game("one", "10.0.0.1", 100), Game("two", "10.0.0.2", 200), Game("three", "10.0.0.3", 300)};
    ASSERT_TRUE(Multiplayer::GamesChanged(m));
    Multiplayer::ListGames(m);
    EXPECT_FALSE(Multiplayer::GamesChanged(m));
    m.games.selected = 1;
    const struct { const char* what; std::vector<Net::Found> now; int32_t selected; } cases[] = {
        {"renamed", {Game("one", "10.0.0.1", 100), Game("deux", "10.0.0.2", 200)}, 1},
        {"the first went silent", {Game("deux", "10.0.0.2", 200)}, 0},
        {"restored, another before it", {Game("new", "10.0.0.9", 9), Game("deux", "10.0.0.2", 200, true)}, 1},
        {"its port changed", {Game("new", "10.0.0.9", 9), Game("deux", "10.0.0.2", 201)}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m.finder.found = c.now;
        ASSERT_TRUE(Multiplayer::GamesChanged(m));
        Multiplayer::ListGames(m);
        EXPECT_EQ(m.games.selected, c.selected);
        EXPECT_EQ(m.games.items.size(), c.now.size());
    }
    EXPECT_EQ(m.games.items[1].rfind(Core::Strings::Get(9218) + " ", 0), std::string::npos) << "not restored now";
    m.finder.found = {Game("deux", "10.0.0.2", 200, true)};
    Multiplayer::ListGames(m);
    EXPECT_EQ(m.games.items[0].rfind(Core::Strings::Get(9218) + " ", 0), 0u) << "a restored game's mark";
}

TEST_F(MultiplayerTest, ADoubleClickJoinsASingleClickSelectsAndJoinNeedsASelection) {
    Net::Session host;
    ASSERT_TRUE(Net::OpenLobby(host, 0, Core::DefaultSetup(), "Host", false));
    Multiplayer::OpenMenu();
    Multiplayer::Menu& m = Multiplayer::M();
    MultiplayerClick(600, 399);  // join, nothing selected
    EXPECT_EQ(S().screen, kMainScreen);
    EXPECT_EQ(m.session.role, Net::Role::None) << "no join began";
    m.finder.found = {Game("far", "10.0.0.1", 100), Game("Host", "127.0.0.1", Net::ListeningPort(host))};
    Multiplayer::ListGames(m);
    HandleEvent(MultiplayerPress(500, GameRowY(1)));
    HandleEvent(MultiplayerRelease(500, GameRowY(1)));
    EXPECT_EQ(m.games.selected, 1);
    EXPECT_EQ(S().screen, kMainScreen) << "a single click only selects";
    HandleEvent(MultiplayerPress(500, GameRowY(1), 2));
    EXPECT_EQ(S().screen, kJoinScreen);
    EXPECT_EQ(m.join_status, 1220) << "the local network's wait";
    EXPECT_EQ(m.joined.port, Net::ListeningPort(host));
    EXPECT_TRUE(Core::Profile::Current().recent_games.empty()) << "a LAN join is not remembered";
    // Escape on the join status leaves the join at once.
    HandleEvent(MultiplayerKey(SDLK_ESCAPE));
    EXPECT_EQ(S().screen, kMainScreen);
    EXPECT_EQ(m.join_status, 0);
    EXPECT_TRUE(m.open);
    Net::Leave(host);
}

TEST_F(MultiplayerTest, JoiningOverTcpPutsTheHostFirstOnceAndKeepsTen) {
    Core::Profile::Options& profile = Core::Profile::Current();
    for (int i = 0; i < 10; ++i)
        profile.recent_games.push_back({"g" + std::to_string(i), "10.0.0." + std::to_string(i)});
    Core::Profile::Current().connection = 0;
    Multiplayer::OpenMenu();
    Multiplayer::Menu& m = Multiplayer::M();
    ASSERT_EQ(Multiplayer::Chosen(), 0);
    m.finder.found = {Game("again", "10.0.0.5", 27015)};
    Multiplayer::ListGames(m);
    m.games.selected = 0;
    Multiplayer::Join(m);
    ASSERT_EQ(profile.recent_games.size(), 10u);
    EXPECT_EQ(profile.recent_games[0], (Core::Profile::RecentGame{"again", "10.0.0.5"}));
    EXPECT_EQ(profile.recent_games[1].address, "10.0.0.0");
    EXPECT_EQ(profile.recent_games[9].address, "10.0.0.9") << "the duplicate went, nothing else";
    EXPECT_EQ(m.join_status, 1221);
    Net::Leave(m.session);
    m.finder.found = {Game("new", "10.0.0.77", 27015)};
    Multiplayer::ListGames(m);
    m.games.selected = 0;
    Multiplayer::Join(m);
    ASSERT_EQ(profile.recent_games.size(), 10u);
    EXPECT_EQ(profile.recent_games[0].address, "10.0.0.77");
    EXPECT_EQ(profile.recent_games[9].address, "10.0.0.8") << "the oldest dropped";
    // Picking a recent entry fills the field with its address only.
    Net::Leave(m.session);
    Screens::Open(kMainScreen);
    Multiplayer::OpenMenu();
    Multiplayer::OpenDialog(m);
    HandleEvent(MultiplayerPress(m.recent.rect.x + 20, m.recent.rect.y + 4));
    EXPECT_EQ(m.address_field.text, "10.0.0.77");
}

TEST_F(MultiplayerTest, TheSavedButtonShowsOnlyWithASavedGameAndMovesCreate) {
    Multiplayer::OpenMenu();
    EXPECT_FALSE(Multiplayer::M().saved.visible);
    EXPECT_EQ(Multiplayer::M().create.rect.x, Multiplayer::kCreateAlone.x);
    EXPECT_EQ(Multiplayer::HelpAt(740, 450), 0);
    std::ofstream(SavedGamesDir() + "one.gam") << "x";
    Multiplayer::OpenMenu();
    EXPECT_TRUE(Multiplayer::M().saved.visible);
    EXPECT_EQ(Multiplayer::M().create.rect.x, 453);
    EXPECT_EQ(Multiplayer::HelpAt(740, 450), 31055);
}

// ---------------------------------------------------------------------------------------------------
// The lobby
// ---------------------------------------------------------------------------------------------------

bool PumpUntil(const std::vector<Net::Session*>& sessions, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (Net::Session* s : sessions) Net::Pump(*s);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A host on a free port with one guest seated in row 1; the host's discovery socket is given back at
// once, so the tests that own UDP 27015 keep it.
class LobbyTest : public MultiplayerTest {
protected:
    void SetUp() override {
        MultiplayerTest::SetUp();
        ASSERT_TRUE(Net::OpenLobby(host, 0, Core::DefaultSetup(), "Hal", false));
        if (host.discovery >= 0) close(int(host.discovery));
        host.discovery = -1;
        ASSERT_TRUE(Net::JoinLobby(guest, "127.0.0.1", Net::ListeningPort(host), "Ann"));
        ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.lobby && guest.own_row == 1 && !guest.connecting; }));
    }
    void TearDown() override {
        Setup::State().session = nullptr;
        Net::Leave(guest);
        Net::Leave(host);
        MultiplayerTest::TearDown();
    }
    // Pumps both until the view's session has a revision the view has not copied, then draws it.
    void Settle(const std::function<bool()>& done) {
        ASSERT_TRUE(PumpUntil({&host, &guest}, done));
        Setup::DrawLobby(win.renderer, Pointer{0, 0, false});
    }
    bool HasDrop(const DropDown* d) {
        const std::vector<DropDown*> drops = Setup::LobbyDropDowns(Setup::State());
        return std::find(drops.begin(), drops.end(), d) != drops.end();
    }
    Net::Session host, guest;
};

TEST_F(LobbyTest, AGuestChangesOnlyHisOwnSeatAndSeesOthersCivAsText) {
    Setup::OpenLobby(guest);
    Setup::Setup& s = Setup::State();
    EXPECT_EQ(S().screen, kLobbyScreen);
    EXPECT_FALSE(Setup::Hosting());
    Setup::DrawLobby(win.renderer, Pointer{0, 0, false});
    EXPECT_TRUE(s.seats[1].civ.enabled && s.seats[1].colour.enabled && s.seats[1].team.enabled);
    EXPECT_FALSE(s.seats[0].civ.enabled || s.seats[0].colour.enabled || s.seats[0].team.enabled);
    EXPECT_FALSE(HasDrop(&s.seats[0].civ)) << "the host's civ is plain text";
    EXPECT_FALSE(HasDrop(&s.seat_kinds[2])) << "a guest opens and closes no seats";
    EXPECT_EQ(s.cancel.rect.x, Setup::kLobbyCancelAlone.x);
    // The guest's civilisation travels to the host through the session.
    DropDown& civ = s.seats[1].civ;
    HandleEvent(MultiplayerPress(civ.rect.x + 5, civ.rect.y + 5));
    ASSERT_TRUE(civ.open);
    const SDL_Rect item = DropDownItemRect(civ, 4, 600);
    HandleEvent(MultiplayerPress(item.x + 5, item.y + 2));
    EXPECT_EQ(civ.selected, 4);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.rows[1].civ == 4; }));
    // A seat change the host forces on the guest's seat is held while one of the guest's lists is open.
    HandleEvent(MultiplayerPress(civ.rect.x + 5, civ.rect.y + 5));
    ASSERT_TRUE(civ.open);
    host.rows[0].colour = 5;
    Net::Changed(host);
    Settle([&] { return guest.rows[0].colour == 5; });
    EXPECT_EQ(s.seats[0].colour.selected, 0) << "not copied under an open list";
    HandleEvent(MultiplayerKey(SDLK_ESCAPE));  // Escape leaves even with a list open
    EXPECT_EQ(S().screen, kMainScreen);
    EXPECT_EQ(s.session, nullptr);
}

TEST_F(LobbyTest, TheHostSetsSeatsButNeverSeatZeroOrAGuestsSeat) {
    Setup::OpenLobby(host);
    Setup::Setup& s = Setup::State();
    ASSERT_TRUE(Setup::Hosting());
    Setup::DrawLobby(win.renderer, Pointer{0, 0, false});
    EXPECT_FALSE(HasDrop(&s.seat_kinds[0]));
    EXPECT_FALSE(HasDrop(&s.seat_kinds[1])) << "a human seat";
    EXPECT_TRUE(HasDrop(&s.seat_kinds[3]));
    EXPECT_TRUE(HasDrop(&s.difficulty));
    // Seat 3 becomes a computer with a name and ready flag; closing it clears both.
    host.rows[3].name = "old";
    host.rows[3].ready = 1;
    DropDown& kind = s.seat_kinds[3];
    HandleEvent(MultiplayerPress(kind.rect.x + 5, kind.rect.y + 5));
    ASSERT_TRUE(kind.open);
    const SDL_Rect closed = DropDownItemRect(kind, 1, 600);
    HandleEvent(MultiplayerPress(closed.x + 5, closed.y + 2));
    EXPECT_EQ(host.rows[3].kind, Net::RowKind::Closed);
    EXPECT_EQ(host.rows[3].name, "");
    EXPECT_EQ(host.rows[3].ready, 0);
    Settle([&] { return guest.rows[3].kind == Net::RowKind::Closed; });
}

TEST_F(LobbyTest, ChatTakesAtMost247BytesAndAnEmptyLineSendsNothing) {
    Setup::OpenLobby(guest);
    Setup::Setup& s = Setup::State();
    HandleEvent(MultiplayerPress(Setup::kSay.x + 5, Setup::kSay.y + 5));
    ASSERT_TRUE(s.say.active);
    HandleEvent(MultiplayerKey(SDLK_RETURN));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 20; ++i) Net::Pump(host), Net::Pump(guest);
    EXPECT_TRUE(host.chat.empty()) << "an empty line";
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "abcdefghij");
    for (int i = 0; i < 30; ++i) HandleEvent(text);
    EXPECT_EQ(s.say.text.size(), 247u);
    HandleEvent(MultiplayerKey(SDLK_RETURN));
    EXPECT_EQ(s.say.text, "");
    Settle([&] { return !guest.chat.empty(); });
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_EQ(host.chat[0].text.size(), 247u);
    ASSERT_EQ(s.chat.items.size(), 1u);
    EXPECT_EQ(s.chat.items[0].rfind("Ann: abcdefghij", 0), 0u);
}

TEST_F(LobbyTest, APeersChatIsShownSafeAndCut) {
    Setup::OpenLobby(guest);
    Setup::Setup& s = Setup::State();
    // What another machine sent: a control character in the name, a byte that is not UTF-8 and more
    // than one may type in the text.
    Net::Detail::Heard(guest, "Bo\x01" "b", "\xff" + std::string(400, 'x'));
    Setup::DrawLobby(win.renderer, Pointer{0, 0, false});
    ASSERT_EQ(s.chat.items.size(), 1u);
    const std::string& line = s.chat.items[0];
    EXPECT_EQ(line.rfind("Bo\xEF\xBF\xBD" "b: \xEF\xBF\xBD" "xxx", 0), 0u) << line;
    EXPECT_EQ(line.size(), std::string("Bo\xEF\xBF\xBD" "b: ").size() + Setup::kSayBytes);
    EXPECT_EQ(line.find('\x01'), std::string::npos);
}

TEST_F(LobbyTest, StartIsRefusedUntilReadyAndChoosesAnEmptyMapFromTheSeed) {
    Setup::OpenLobby(host);
    Setup::Setup& s = Setup::State();
    Setup::g_seed = [] { return 12345u; };
    MultiplayerClick(Setup::kLobbyStart.x + 5, Setup::kLobbyStart.y + 5);
    ASSERT_TRUE(s.notice.open);
    EXPECT_EQ(s.notice.message, Core::Strings::Get(9665));
    EXPECT_FALSE(s.leave_after_notice);
    HandleEvent(MultiplayerKey(SDLK_RETURN));
    EXPECT_FALSE(s.notice.open);
    EXPECT_EQ(S().screen, kLobbyScreen) << "a refusal keeps the lobby";
    Net::SetReady(guest, true);
    host.setup.map_script.clear();
    MultiplayerClick(Setup::kReady.x + 5, Setup::kReady.y + 5);  // the host's own ready box
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.rows[0].ready && host.rows[1].ready; }));
    MultiplayerClick(Setup::kLobbyStart.x + 5, Setup::kLobbyStart.y + 5);
    EXPECT_FALSE(s.notice.open);
    const std::string chosen = Core::kMapScripts[((12345u * 0x9E3779B1u) >> 8) % 15u];
    EXPECT_EQ(host.setup.map_script, chosen);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.started && host.started; }));
    EXPECT_EQ(guest.setup.map_script, chosen);
}

// Values of a host's setup index the summary's tables: out of range reads empty, never past a table.
TEST_F(MultiplayerTest, HostileValuesReadAsEmptyTextAndTheTimeLimitInTenths) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.victory_kind = Core::VictoryKind::TimeLimit;
    setup.time_limit = 15000;
    std::vector<std::string> lines = Setup::SummaryLines(setup);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[3].find("1500"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find("15000"), std::string::npos);
    setup.regicide = 7;
    setup.victory_kind = Core::VictoryKind(9);
    setup.starting_age = 99;
    setup.difficulty = -5;
    setup.map_tiles = 77777;
    setup.map_script = "nowhere";
    lines = Setup::SummaryLines(setup);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "") << "a regicide flag of 7";
    EXPECT_EQ(lines[3], "Victory: Custom") << "a victory kind of 9 reads as the last name";
    EXPECT_EQ(lines[1], "Map size: Tiny");
    EXPECT_LE(lines.size(), 20u);
}

// For a person to look at: FM_GALLERY_DIR names a folder.
void MultiplayerKeep(const fm_test::Picture& p, const std::string& name) {
    const char* dir = std::getenv("FM_GALLERY_DIR");
    if (!dir || !*dir) return;
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        rgba[4 * i] = uint8_t(p.pixels[i] >> 16), rgba[4 * i + 1] = uint8_t(p.pixels[i] >> 8);
        rgba[4 * i + 2] = uint8_t(p.pixels[i]), rgba[4 * i + 3] = 255;
    }
    std::string why;
    const Samples::Bytes png = Samples::PngBytes(p.width, p.height, rgba, why);
    std::filesystem::create_directories(dir);
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// Pixels of rect in the colour (within a small tolerance of each channel).
int32_t CountInk(const fm_test::Picture& p, const SDL_Rect& r, SDL_Color c) {
    int32_t n = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) {
            const uint32_t v = p.At(x, y);
            if (std::abs(int32_t((v >> 16) & 255) - c.r) < 8 && std::abs(int32_t((v >> 8) & 255) - c.g) < 8 &&
                std::abs(int32_t(v & 255) - c.b) < 8)
                ++n;
        }
    return n;
}
// Pixels that differ between two pictures inside rect.
int32_t Differing(const fm_test::Picture& a, const fm_test::Picture& b, const SDL_Rect& r) {
    int32_t n = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST_F(LobbyTest, BothLobbiesShowTheSeatsTheChatAndOnlyTheHostsStart) {
    Net::Say(host, "hello from the host");
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return !guest.chat.empty(); }));
    auto drawn = [&](Net::Session& session) {
        Setup::OpenLobby(session);
        S().x = S().y = 0;
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        Draw(win.renderer);
        return GameFrame();
    };
    const fm_test::Picture hosting = drawn(host);
    MultiplayerKeep(hosting, "lobby-host");
    const fm_test::Picture joined = drawn(guest);
    MultiplayerKeep(joined, "lobby-guest");
    // Eight seat rows: the host's name (seat 0), the guest's (seat 1) and the six "Open" labels of the
    // guest's view, each in black ink in its row.
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(CountInk(joined, SDL_Rect{58, 88 + 24 * i, 60, 16}, SDL_Color{0, 0, 0, 255}), 10);
    }
    // The host's view has the seat-kind lists where the guest reads labels.
    EXPECT_GT(Differing(hosting, joined, SDL_Rect{32, 88 + 24 * 3, 138, 18}), 200);
    // The chat line in the theme's text ink in the chat box's first row, on both; none in the second.
    const SDL_Color ink = Setup::State().theme.ink_text1;
    const SDL_Rect first_line{Setup::kChatLines.x + 2, Setup::kChatLines.y + 2, 200, 18};
    const SDL_Rect second_line{Setup::kChatLines.x + 2, Setup::kChatLines.y + 24, 200, 18};
    EXPECT_GT(CountInk(hosting, first_line, ink), 40);
    EXPECT_GT(CountInk(joined, first_line, ink), 40);
    EXPECT_EQ(CountInk(joined, second_line, ink), 0);
    // The summary lines stay inside the screen's right column, one below the other.
    for (int32_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(CountInk(joined, SDL_Rect{525, 83 + 20 * k, 200, 16}, SDL_Color{0, 0, 0, 255}), 10);
    }
    EXPECT_EQ(CountInk(joined, SDL_Rect{525, 83 + 20 * 12, 260, 40}, SDL_Color{0, 0, 0, 255}), 0);
    // Start: a button on the host's screen, the bare background on the guest's; the guest's Cancel sits
    // where the host's Start and Cancel meet.
    EXPECT_GT(Differing(hosting, joined, Setup::kLobbyStart), Setup::kLobbyStart.w * Setup::kLobbyStart.h / 4);
    // The guest reads the settings as summary lines where the host has drop-downs.
    EXPECT_GT(Differing(hosting, joined, SDL_Rect{615, 88, 166, 21}), 500);
}

TEST_F(MultiplayerTest, TheOverlayPictureShowsItsListsButtonsAndTheDialog) {
    Multiplayer::OpenMenu();
    Multiplayer::Menu& m = Multiplayer::M();
    m.finder.found = {Game("Hal's game", "10.0.0.1", 27015)};
    Multiplayer::ListGames(m);
    auto drawn = [&] {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        Draw(win.renderer);
        return GameFrame();
    };
    const fm_test::Picture listed = drawn();
    MultiplayerKeep(listed, "overlay");
    // Both connections can be read: each row of the list carries the theme's text ink.
    const SDL_Color ink = m.menu_theme.ink_text1;
    const int32_t pitch = Rendering::Text::Height(m.connections.font) + 2;
    ASSERT_EQ(m.connections.items.size(), 2u);
    for (int32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const SDL_Rect line{Multiplayer::kConnections.x + 3, Multiplayer::kConnections.y + 3 + row * pitch, 200, pitch};
        EXPECT_GT(CountInk(listed, line, ink) + CountInk(listed, line, m.menu_theme.ink_state1) +
                      CountInk(listed, line, m.menu_theme.ink_focus1), 30);
    }
    m.games.selected = 0;
    const fm_test::Picture selected = drawn();
    EXPECT_GT(Differing(listed, selected, SDL_Rect{526, 379, 150, 40}), 100) << "join lights up with a selection";
    EXPECT_GT(Differing(listed, selected, Multiplayer::kGames), 100) << "the selected row is marked";
    Core::Profile::Current().recent_games = {{"Old game", "192.168.1.9"}};
    Multiplayer::OpenDialog(m);
    const fm_test::Picture dialog = drawn();
    MultiplayerKeep(dialog, "overlay-dialog");
    EXPECT_GT(Differing(selected, dialog, SDL_Rect{197, 160, 405, 279}), 405 * 279 / 2);
}

} // namespace
