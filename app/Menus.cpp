/*
 * Runs the front end frame by frame: events go to the screens, network sessions are pumped, a
 * request left by a screen is taken, and only then is the next frame drawn. RunMenus hands
 * whatever request it finds to its caller, while RunScreen reacts to continue and quit alone. The
 * loops and screens share global state (Screens::S, Multiplayer::M, Setup::State), so a join wait
 * can turn into a lobby, and a lobby into a request, without the loop passing anything along.
 * RunLobby does without a window and polls its session until the game starts or the connection
 * fails.
 */
#include "app/Menus.h"

#include "app/Frame.h"
#include "app/Game.h"
#include "app/Loops.h"
#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "net/Session.h"
#include "platform/Audio.h"
#include "platform/Music.h"
#include "platform/Window.h"
#include "screens/Multiplayer.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRecord.h"

#include <SDL.h>

#include <cerrno>
#include <ctime>
#include <iostream>

namespace App {

namespace {

// A signal can end nanosleep early; it then writes the time still owed to left, and the loop
// sleeps that remainder instead of starting the 20 ms again.
void Sleep20() {
    timespec want{0, 20 * 1000 * 1000};
    timespec left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

// The music decoded ahead, and the playlist's next track once the last has stopped.
void MusicStep() {
    HAL::Audio::Device& device = HAL::Audio::g_device;
    // Stays true when no device is open (id 0), so playlist mode then moves on without waiting for
    // a track to end.
    bool stopped = true;
    if (device.id != 0) {
        HAL::Audio::DecodeAhead(device.music, 1.0f);
        // The lock covers only the read of the audible flag; its block ends before NextInPlaylist
        // is called.
        HAL::Audio::DeviceLock lock;
        stopped = !device.music.audible;
    }
    if (stopped && Audio::Music::S().mode == Audio::Music::kPlaylist) Audio::Music::NextInPlaylist();
}

Screens::Request Quit() {
    Screens::Request quit;
    quit.kind = Screens::Request::kQuit;
    return quit;
}

// The join wait of screen 4: the lobby once the host seated us, else a notice after a refusal, a loss,
// an error or 15 s on the steady clock.
void WaitForJoin() {
    Screens::Multiplayer::Menu& menu = Screens::Multiplayer::M();
    Net::Session& session = menu.session;
    Net::Pump(session);
    int32_t failure = 0;
    const bool seated = session.lobby && !session.connecting;
    if (seated) {
        menu.join_status = 0;
        Screens::Multiplayer::CloseMenu();
        Screens::Setup::OpenLobby(session);
        return;
    }
    // Unsigned subtraction stays right when the millisecond count wraps: started at 4294967290 and
    // now at 4 gives 10.
    const uint32_t waited = Net::NowMs() - menu.join_started;
    if (waited > Screens::Multiplayer::kJoinWaitMs || !session.error.empty() || session.ejected)
        failure = session.ejected ? RefusalMessage(session.eject_reason, 9617) : 9617;
    else if (session.lobby_closed) failure = 9617;
    if (!failure) return;
    // The session is left before the menu comes back, and join_status 0 keeps RunMenus from
    // calling WaitForJoin again for the same failed attempt.
    Net::Leave(session);
    menu.join_status = 0;
    Screens::Open(Screens::kMainScreen);
    Screens::Multiplayer::OpenMenu();
    Screens::Multiplayer::OpenNoticeOf(failure);
}

// The lobby of screen 5: the game's start leaves request kind 3; a loss, refusal or error a notice that
// leaves the lobby when closed.
void PumpLobby() {
    // The session pointer is followed without a test; RunMenus calls this only while it is set and
    // the lobby screen shows.
    Screens::Setup::Setup& setup = Screens::Setup::State();
    Net::Session& session = *setup.session;
    Net::Pump(session);
    if (session.started) {
        // Dropping the pointer ends the pumping from here. RunMenus takes the request later in the
        // same pass, so the lobby is not drawn again.
        setup.session = nullptr;
        HAL::TextInput::Want(HAL::TextInput::Kind::None);
        Screens::S().request.kind = Screens::Request::kNetworkGame;
        return;
    }
    // The session is still pumped under the notice, but its loss is not announced afresh each
    // frame.
    if (setup.notice.open && setup.leave_after_notice) return;
    int32_t message = 0;
    // One message at most: a closed lobby goes before an ejection, and an ejection before an error
    // text.
    if (session.lobby_closed) message = 9674;
    else if (session.ejected) message = RefusalMessage(session.eject_reason, 9673);
    else if (!session.error.empty()) message = 9673;
    if (!message) return;
    Screens::OpenNotice(setup.notice, setup.notice_theme, Core::Strings::Get(message), Core::Strings::Get(4001));
    setup.leave_after_notice = true;
}

// Steps 6 to 10 of the common frame: the screen drawn, the cursor, the unattended capture, the present
// and the hold. True when the capture ended the loop.
bool DrawFrameMenus(HAL::Window& window, const Launch& launch, int32_t& countdown, FrameClock::time_point start) {
    SDL_Renderer* renderer = window.renderer;
    SDL_SetRenderTarget(renderer, window.game_frame);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    Screens::Draw(renderer);
    bool captured = false;
    ScriptedShot(window);
    // The cursor is drawn here only when no screenshot was asked for, so this call never puts it
    // into a captured picture.
    if (launch.screenshot.empty()) {
        Rendering::UIRenderer::DrawCursor(renderer, 0);
    } else if (Game::ScreenshotDue(countdown, g_script.position < g_script.steps.size())) {
        Rendering::TextRecord::Capture(launch.screenshot, window.game_width, window.game_height);
        if (window.CaptureFrame(launch.screenshot))
            std::cout << "[App] Wrote screenshot " << launch.screenshot << " (" << window.game_width << "x"
                      << window.game_height << ")" << std::endl;
        // Set even when the file could not be written, so an unattended run ends instead of trying
        // again each frame.
        captured = true;
    }
    window.Present();
    Rendering::TextRecord::NewFrame();
    HoldFrame(start);
    return captured;
}

// Hands every polled and scripted event to the screens; false on a quit event.
bool Events(HAL::Window& window) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Events still queued behind the quit are left unhandled, and no scripted click is taken.
        if (event.type == SDL_QUIT) return false;
        window.TranslateEvent(event);
        Screens::HandleEvent(event);
    }
    SDL_Event first, second;
    if (ScriptedClick(first, second)) {
        Screens::HandleEvent(first);
        Screens::HandleEvent(second);
    }
    return true;
}

} // namespace

int32_t RefusalMessage(uint32_t reason, int32_t otherwise) {
    // The accepted reasons double as string ids, hence the plain cast. A reason added on the
    // host's side needs a case here, or the player sees the fallback text.
    switch (reason) {
    case Net::kNoPlace: case Net::kOtherVersion: case Net::kNotReady: case Net::kTooFewPlayers: return int32_t(reason);
    default: return otherwise;
    }
}

// "host:7000" gives "host" and 7000; "a:b:80" splits at the last colon into "a:b" and 80. When the
// port is refused, host has already been overwritten but port has not.
bool SplitJoinAddress(const std::string& address, std::string& host, int32_t& port, std::string& why) {
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos) {
        host = address;
        port = Net::kGamePort;
        return true;
    }
    host = address.substr(0, colon);
    const std::string digits = address.substr(colon + 1);
    int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            why = "the port \"" + digits + "\" is not a number";
            return false;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never exceeds 65535 * 10 + 9 = 655359 and a long row
        // of digits cannot overflow it.
        if (value > 65535) {
            why = "the port " + digits + " is beyond 65535";
            return false;
        }
    }
    port = value;
    return true;
}

int32_t MusicForScreen(int32_t before, int32_t now) {
    if (now == before) return now;
    if (now == Screens::kCreditsScreen) {
        // MusicStep moves on only in playlist mode, so kOnce keeps it from starting another track
        // when this one ends.
        Audio::Music::S().mode = Audio::Music::kOnce;
        Audio::Music::Play(kCreditsTrack, false);
    } else if (before == Screens::kCreditsScreen) {
        Audio::Music::Menus();
    }
    return now;
}

Screens::Request RunMenus(HAL::Window& window, const Launch& launch) {
    window.SetGameSize(800, 600);
    int32_t countdown = launch.frames;
    Audio::Music::Menus();
    // Starting from the current screen means the first pass sees no change and leaves the menu
    // music just started alone.
    int32_t screen = Screens::S().screen;
    std::cout << "[App] Menus open." << std::endl;
    for (;;) {
        const FrameClock::time_point start = FrameClock::now();
        screen = MusicForScreen(screen, Screens::S().screen);
        MusicStep();
        if (!Events(window)) return Quit();
        Screens::Multiplayer::Menu& overlay = Screens::Multiplayer::M();
        if (overlay.open) {
            // Looking for games is spaced by kLookEveryMs, while listening for answers happens on
            // each frame the overlay is open.
            if (SDL_GetTicks() - overlay.looked_at >= Screens::Multiplayer::kLookEveryMs) Screens::Multiplayer::Look(overlay);
            Net::Listen(overlay.finder, SDL_GetTicks());
            if (Screens::Multiplayer::GamesChanged(overlay)) Screens::Multiplayer::ListGames(overlay);
        }
        // The current screen is read afresh for both tests, because an event or WaitForJoin may
        // have changed it during this pass.
        if (Screens::S().screen == Screens::kJoinScreen && overlay.join_status != 0) WaitForJoin();
        if (Screens::Setup::State().session && Screens::S().screen == Screens::kLobbyScreen) PumpLobby();
        // Taken before drawing, so a screen that has just asked to be left is not shown for
        // another frame.
        Screens::Request request = Screens::TakeRequest();
        if (request.kind != Screens::Request::kNone) return request;
        if (DrawFrameMenus(window, launch, countdown, start)) return Quit();
    }
}

bool RunScreen(HAL::Window& window, const Launch& launch) {
    window.SetGameSize(800, 600);
    int32_t countdown = launch.frames;
    for (;;) {
        const FrameClock::time_point start = FrameClock::now();
        MusicStep();
        if (!Events(window)) return false;
        // Taking the request also clears the way for the next one; a kind other than continue or
        // quit is ignored and the loop goes on.
        const Screens::Request request = Screens::TakeRequest();
        if (request.kind == Screens::Request::kContinue) return true;
        if (request.kind == Screens::Request::kQuit) return false;
        if (DrawFrameMenus(window, launch, countdown, start)) return false;
    }
}

// A port other than 0 hosts, even if join is given too. With neither, nothing is connected and the
// call succeeds with the session as it came.
bool RunLobby(Net::Session& session, Core::GameSetup& setup, int32_t port, int32_t players, const std::string& join) {
    if (port != 0) {
        // Checked before the cast to uint16_t, which would turn 65536 into 0.
        if (port < 0 || port > 65535) {
            std::cerr << "[Net] The port " << port << " is outside 1 to 65535.\n";
            return false;
        }
        if (!Net::Host(session, uint16_t(port), setup, players)) {
            std::cerr << "[Net] " << session.error << "\n";
            return false;
        }
        std::cout << "[Net] " << Core::Strings::Get(1108) << " (port " << port << ")" << std::endl;
        while (!session.started) {
            if (!session.error.empty()) {
                std::cerr << "[Net] " << session.error << "\n";
                return false;
            }
            Net::Pump(session);
            SDL_PumpEvents();
            Sleep20();
        }
    } else if (!join.empty()) {
        std::string host, why;
        int32_t join_port = 0;
        if (!SplitJoinAddress(join, host, join_port, why)) {
            std::cerr << "[Net] Cannot join " << join << ": " << why << ".\n";
            return false;
        }
        if (!Net::Join(session, host, uint16_t(join_port))) {
            std::cerr << "[Net] " << session.error << "\n";
            return false;
        }
        // A guest waits for one of three outcomes: the start, an error text or an ejection. The
        // code below tells them apart.
        while (!session.started && session.error.empty() && !session.ejected) {
            Net::Pump(session);
            SDL_PumpEvents();
            Sleep20();
        }
        // An ejection that comes with an error text is left to the common error test further down,
        // so only one line is printed.
        if (session.ejected && session.error.empty()) {
            std::cerr << "[Net] " << Core::Strings::Get(RefusalMessage(session.eject_reason, 9699)) << "\n";
            return false;
        }
        if (session.error.empty()) {
            // The host's setup replaces the caller's, and the local player becomes the seat the
            // session holds, before the caller can start the game.
            setup = session.setup;
            Core::g_local = session.seat;
        }
    }
    // Catches a guest's failed wait, and also an error that arrived in the same pump as the start.
    if (!session.error.empty()) {
        std::cerr << "[Net] " << session.error << "\n";
        return false;
    }
    if (session.role != Net::Role::None)
        std::cout << "[Net] Playing seat " << int32_t(session.seat) << " of " << session.players.size() << std::endl;
    return true;
}

} // namespace App
