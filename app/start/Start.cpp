#include "app/start/Start.h"

#include "app/Data.h"
#include "app/Frame.h"
#include "app/Game.h"
#include "app/Loops.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Memory.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "core/Threads.h"
#include "editor/EditorLoop.h"
#include "net/Recording.h"
#include "net/Session.h"
#include "platform/Audio.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Movies.h"
#include "platform/Music.h"
#include "platform/PrefPath.h"
#include "render/Renderer.h"
#include "scenario/Setup.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/campaign/Progress.h"
#include "screens/FileList.h"
#include "screens/Screens.h"
#include "screens/kit/Folders.h"
#include "screens/kit/Preferences.h"
#include "ui/TextRenderer.h"
#include "verify/Verify.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace App {

namespace {

// SDL's quit unloads the GL and sound drivers it loaded, whose one-off allocations then look like leaks
// of an unknown module; kept loaded to the process's end, they stay reachable from the drivers' globals.
void KeepDriversLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void WindowFailed() { std::cerr << "[App] Failed to initialize window.\n"; }

// One left-button press and release at a game-frame point, straight to the current screen.
void ClickScreen(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Screens::HandleEvent(event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    Screens::HandleEvent(event);
}

// The screen "--menu" names opened, and its scripted clicks.
void OpenNamedScreen(const std::string& menu) {
    const NamedScreen named = ScreenNamed(menu);
    switch (named.kind) {
    case NamedScreen::kScreen: Screens::Open(named.number); break;
    case NamedScreen::kMultiplayer:
        Screens::Open(named.number);
        Screens::Multiplayer::OpenMenu();
        break;
    case NamedScreen::kAftermath: {
        static const Scenario::File sample = [] {
            Scenario::File file;
            file.texts[2].string_id = 36018;  // the victory text
            return file;
        }();
        Screens::OpenAftermath(sample, true);
        break;
    }
    case NamedScreen::kCampaignMap: Screens::OpenCampaignMap(named.number, named.tutorial); break;
    }
    for (const SDL_Point& point : named.clicks) ClickScreen(point.x, point.y);
}

void ReopenOrigin() {
    const Screens::Campaigns::Origin& origin = Screens::Campaigns::g_origin;
    if (origin.screen == 11) Screens::Open(11);
    else if (origin.screen == 14) Screens::Open(14);
    else if (origin.screen == 10) {
        Screens::Campaigns::PrepareMap(origin.campaign, origin.tutorial);
        Screens::Open(10);
    } else Screens::Open(Screens::kMainScreen);
}

// The folders a scenario of this machine's own lists lies in; a recording made here names one of them.
std::vector<std::filesystem::path> ScenarioFolders() {
    std::vector<std::filesystem::path> folders = {"../assets/original/Scenario", "../assets/scenario",
                                                  "../assets/original/Campaign", "../original_game_1999/GOODIES",
                                                  Screens::ScenariosDir(),
                                                  HAL::Platform::PrefFolder(HAL::Platform::kCampaignFolder)};
    std::vector<std::filesystem::path> resolved;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        if (folder.empty()) continue;
        const std::filesystem::path full = std::filesystem::weakly_canonical(folder, error);
        if (!error) resolved.push_back(full);
    }
    return resolved;
}

} // namespace

const char* RecordedScenarioProblem(const std::string& path) {
    // What a network welcome may name, a recording may too; beyond that, only a file in a scenario folder
    // of this machine's own lists, as the recording of a game started from them names it.
    const char* problem = Net::ScenarioPathProblem(path);
    if (!problem) return nullptr;
    if (path.find('\0') != std::string::npos) return problem;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::path(path), error).parent_path();
    if (error) return problem;
    for (const std::filesystem::path& known : ScenarioFolders())
        if (folder == known) return nullptr;
    return problem;
}

bool ReadPlayback(const std::string& path, Save::Recording& recording, std::string& told) {
    const char* why = nullptr;
    if (!Save::ReadRecording(path, recording, &why)) {
        told = std::string(why ? why : "the recording cannot be read");
    } else if (const char* problem = RecordedScenarioProblem(recording.setup.scenario_path)) {
        told = problem;
    } else {
        return true;
    }
    std::cerr << "[App] Not a recorded game: " << path << " (" << told << ")\n";
    told = Core::Strings::Get(Game::kUnplayableString) + " (" + told + ")";
    return false;
}

namespace {

// The saved-game list opened again with the notice; the line says what the notice shows.
void TellOnList(const std::string& told) {
    std::cout << "[App] Told on the saved-game list: " << told << std::endl;
    Screens::TellFileList(told);
}

// Runs the game, again while it asks for a restart, each run on a fresh idle session.
int32_t RunLocal(HAL::Window& window, Rendering::Renderer& renderer, const Core::GameSetup& setup,
                 const Launch& launch, Play play) {
    int32_t answer = kLeaveProgram;
    for (;;) {
        Net::Session session;
        answer = RunGame(window, renderer, setup, session, launch, play);
        if (answer != kRestart) break;
        play.saved_game.clear();  // a restart begins the same game afresh
    }
    Core::g_local = Core::kDefaultLocalPlayer;
    return answer;
}

// What the editor loop takes of the launch options and of the shell's own loops: the frame size (the
// launch's with "--editor", else the profile's), the start tab and tile, the capture, and the test play,
// which runs the game once on a fresh local session with the profile's screen size.
EditorShell ShellFor(HAL::Window& window, Rendering::Renderer& renderer, const Launch& launch) {
    EditorShell shell;
    const Core::Profile::Options& profile = Core::Profile::Current();
    shell.width = launch.editor ? launch.width : profile.screen_width;
    shell.height = launch.editor ? launch.height : profile.screen_height;
    shell.tab = launch.editor_tab;
    shell.look_x = launch.look_x;
    shell.look_y = launch.look_y;
    shell.frames = launch.frames;
    shell.screenshot = launch.screenshot;
    shell.test_play = [&window, &renderer, &launch](const Core::GameSetup& setup) {
        Net::Session session;
        Launch game = launch;
        game.game = 0;
        return RunGame(window, renderer, setup, session, game, Play{});
    };
    shell.scripted = [](SDL_Event& first, SDL_Event& second) { return ScriptedClick(first, second); };
    shell.script_done = [] { return g_script.position >= g_script.steps.size(); };
    shell.shot = [&window] { ScriptedShot(window); };
    shell.hold = [](FrameClock::time_point start) { HoldFrame(start); };
    shell.frame_time_us = Game::FrameTimeUs;
    return shell;
}

// The progress book learns a won campaign member.
void RecordWin(const Screens::Request& request) {
    Scenario::Campaign campaign;
    if (!Scenario::LoadCampaign(request.path, campaign)) return;
    const std::string book_path = Scenario::Progress::DefaultPath();
    Scenario::Progress::Book book = Scenario::Progress::Load(book_path);
    // Keyed by the name stored in the campaign, which the campaign map looks up.
    Scenario::Progress::MarkWon(book, Core::Profile::Current().name, campaign.name, request.index,
                                static_cast<int>(campaign.members.size()));
    Scenario::Progress::Save(book, book_path);
}

} // namespace

NamedScreen ScreenNamed(const std::string& menu) {
    NamedScreen named;
    if (menu == "options") named.number = 3;
    else if (menu == "history") named.number = 6;
    else if (menu == "credits") named.number = 7;
    else if (menu == "multiplayer") named.kind = NamedScreen::kMultiplayer;
    else if (menu == "loading") named.number = 8;
    else if (menu == "campaigns") named.number = 9;
    else if (menu == "aftermath") named.kind = NamedScreen::kAftermath;
    else if (menu == "scenarios") named.number = 11;
    else if (menu == "custom") named.number = 14;
    else if (menu == "learn") named = {NamedScreen::kCampaignMap, 8, true, {}};
    // Only the campaigns 1..9 have a one-digit name; anything else after "campaign" is the main screen.
    else if (menu.size() == 9 && menu.starts_with("campaign") && menu[8] >= '1' && menu[8] <= '9')
        named = {NamedScreen::kCampaignMap, menu[8] - '0', false, {}};
    int32_t second = 0;
    if (menu == "setup") second = 160;
    else if (menu == "regicide") second = 210;
    else if (menu == "deathmatch") second = 260;
    if (menu == "single" || second) named.clicks.push_back({370, 100});
    if (second) named.clicks.push_back({600, second});
    return named;
}

bool OpenWindow(const Launch& launch, int32_t width, int32_t height, HAL::Window& window) {
    // Without sound the game still runs: the audio subsystem is tried once more when sound starts.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "[HAL] SDL_Init failed: " << SDL_GetError() << "\n";
        WindowFailed();
        return false;
    }
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (launch.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (launch.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.window = SDL_CreateWindow(launch.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, flags);
    if (!window.window) {
        std::cerr << "[HAL] SDL_CreateWindow failed: " << SDL_GetError() << "\n";
        WindowFailed();
        return false;
    }
    Uint32 render_flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (launch.vsync) render_flags |= SDL_RENDERER_PRESENTVSYNC;
    window.renderer = SDL_CreateRenderer(window.window, -1, render_flags);
    if (!window.renderer) {
        std::cerr << "[HAL] SDL_CreateRenderer failed: " << SDL_GetError() << "\n";
        WindowFailed();
        return false;
    }
    KeepDriversLoaded();
    SDL_SetRenderDrawBlendMode(window.renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(window.renderer, &info) == 0) {
        std::cout << "[HAL] Graphics Driver: " << (info.name ? info.name : "") << "\n"
                  << "[HAL] Hardware Accelerated: " << ((info.flags & SDL_RENDERER_ACCELERATED) ? "Yes" : "No")
                  << "\n"
                  << "[HAL] Max Texture Size: " << info.max_texture_width << "x" << info.max_texture_height << "\n";
    }
    if (!window.SetGameSize(width, height)) {
        WindowFailed();
        return false;
    }
    HAL::g_main = &window;
    int real_w = 0, real_h = 0;
    SDL_GetWindowSize(window.window, &real_w, &real_h);
    std::cout << "[HAL] Window initialized: " << real_w << "x" << real_h << (launch.fullscreen ? " (fullscreen)" : "")
              << (launch.vsync ? " vsync" : " vsync off") << ", game " << window.game_width << "x"
              << window.game_height << std::endl;
    return true;
}

void SetUpRenderer(const Launch& launch, HAL::Window& window, Rendering::Renderer& renderer) {
    renderer = Rendering::Renderer{};
    renderer.show_fps = launch.fps;
    renderer.show_grid = launch.show_grid;
    std::cout << "[Renderer] Initialized." << std::endl;
    SDL_ShowCursor(SDL_DISABLE);
    HAL::TextureManager::Get().renderer = window.renderer;
}

bool OpenArchives(HAL::Window& window) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (!cache.Init(window.renderer, kGraphicsArchive, kMainPalette)) {
        std::cerr << "[App] Failed to open graphics.drs.\n";
        return false;
    }
    Rendering::Text::Init(window.renderer, kFontsFolder);
    cache.OpenInterface(kInterfaceArchive);
    cache.terrain_open = HAL::DrsOpen(kTerrainArchive, cache.terrain);
    if (cache.terrain_open) std::cout << "[HAL] Terrain archive: " << cache.terrain.entries.size() << " files." << std::endl;
    cache.player_ramps = Core::ConfigManager::Get().player_ramps;
    return true;
}

void OpenSound() {
    HAL::Audio::Device& device = HAL::Audio::g_device;
    const bool open = HAL::Audio::Open(HAL::Audio::kSoundArchive);
    KeepDriversLoaded();
    if (open) {
        // The game-data archive's sounds are looked up after the sound archive's.
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        if (cache.game_data_open &&
            std::find(device.archives.begin(), device.archives.end(), &cache.game_data) == device.archives.end()) {
            const size_t after = device.owned_archives.empty() ? 0 : 1;
            device.archives.insert(device.archives.begin() + static_cast<std::ptrdiff_t>(std::min(after, device.archives.size())),
                                   &cache.game_data);
        }
        Audio::Notices::SetTauntFolder(kTauntFolder);
    }
    Screens::Preferences::ApplyVolumes(Core::Profile::Current());
}

void CloseWindow(HAL::Window& window, Rendering::Renderer& renderer) {
    renderer.status = std::string();
    // The world renderer's caches (fog, terrain chunks, layers) hold textures of this window's renderer:
    // let them go while it lives, so a window opened later never draws from a texture of this one.
    Rendering::ResetState();
    window.Shutdown();
}

void ShutDown(Net::Session& session, HAL::Window& window, Rendering::Renderer& renderer) {
    Net::Leave(session);
    HAL::Audio::Close();
    CloseWindow(window, renderer);
}

void DispatchMenus(HAL::Window& window, Rendering::Renderer& renderer, const Launch& launch) {
    for (;;) {
        Screens::Request request = RunMenus(window, launch);
        switch (request.kind) {
        case Screens::Request::kQuit: return;
        case Screens::Request::kNewGame:
        case Screens::Request::kLoadGame:
        case Screens::Request::kPlayRecording: {
            Play play;
            Save::Recording recording;
            std::string refusal;
            play.refusal = &refusal;
            if (request.kind == Screens::Request::kLoadGame) play.saved_game = request.path;
            if (request.kind == Screens::Request::kPlayRecording) {
                // Told where it was chosen, on the list, as a save that does not load is.
                if (!ReadPlayback(request.path, recording, refusal)) {
                    TellOnList(refusal);
                    continue;
                }
                play.recording = &recording;
                Core::g_local = recording.seat;
            }
            const int32_t answer = RunLocal(window, renderer, request.setup, launch, play);
            if (answer == kLeaveProgram) return;
            if (!refusal.empty() && request.kind != Screens::Request::kNewGame) TellOnList(refusal);
            else if (answer == kSavedGames) Screens::OpenSavedGames(false);
            else Screens::Open(Screens::kMainScreen);
            break;
        }
        case Screens::Request::kNetworkGame: {
            Net::Session& menu_session = Screens::Multiplayer::Session();
            Core::g_local = menu_session.seat;
            Net::Session session = std::move(menu_session);
            menu_session = Net::Session();
            const int32_t answer = RunGame(window, renderer, session.setup, session, launch, Play{});
            Net::Leave(session);
            Core::g_local = Core::kDefaultLocalPlayer;
            if (answer == kLeaveProgram) return;
            Screens::Open(Screens::kMainScreen);
            break;
        }
        case Screens::Request::kMission: {
            Core::GameSetup setup = Core::DefaultSetup();
            std::string error;
            if (!Scenario::SetupFor(request.path, request.index, setup, &error)) {
                std::cerr << "[App] " << request.path << ": " << error << "\n";
                ReopenOrigin();
                break;
            }
            setup.difficulty = request.setup.difficulty;
            bool won = false;
            Play play;
            play.won = &won;
            const int32_t answer = RunLocal(window, renderer, setup, launch, play);
            if (won && request.index >= 0) RecordWin(request);
            if (answer == kLeaveProgram) return;
            if (answer == kSavedGames) Screens::OpenSavedGames(false);
            else ReopenOrigin();
            break;
        }
        case Screens::Request::kEditorNew:
        case Screens::Request::kEditorOpen: {
            const bool go_on = RunEditor(window, ShellFor(window, renderer, launch), request.path,
                                         request.kind == Screens::Request::kEditorOpen);
            Core::g_local = Core::kDefaultLocalPlayer;
            if (!go_on) return;
            Screens::Open(Screens::kMainScreen);
            break;
        }
        default: Screens::Open(Screens::kMainScreen); break;
        }
    }
}

int32_t RunLaunchGame(HAL::Window& window, Rendering::Renderer& renderer, Net::Session& session, const Launch& launch) {
    Play play;
    play.saved_game = launch.load;
    play.stress = launch.stress;
    bool failed = false;
    play.failed = &failed;
    std::string refusal;
    play.refusal = &refusal;
    Save::Recording recording;
    std::string told;
    // A recording that cannot be read leaves the game to start without playback.
    if (!launch.play.empty() && ReadPlayback(launch.play, recording, told)) {
        play.recording = &recording;
        Core::g_local = recording.seat;
    }
    // Restart and Load do what they do in a game of the menus: the same game afresh, the saved-game list.
    const int32_t answer = session.role == Net::Role::None ? RunLocal(window, renderer, launch.setup, launch, play)
                                                           : RunGame(window, renderer, launch.setup, session, launch, play);
    // A game that could not start from its file, or an unattended run that left no picture, fails.
    if (!refusal.empty() || failed) return 1;
    if (answer == kSavedGames) {
        Screens::OpenSavedGames(false);
        DispatchMenus(window, renderer, launch);
    }
    return 0;
}

int Main(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    Core::Memory::Keep(Core::Memory::kGame);
    Core::Threads::Ready();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The profile lives in the preference folder "Profile"; when SDL cannot name it, the empty folder
    // puts profile.txt in the working folder. Pinned before anything asks for the profile.
    Core::Profile::Current(HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder));
    if (!LoadData()) return -1;
    Launch launch = MakeLaunch();
    ParseFlags(argc, argv, launch);
    g_script = Script{};
    g_script.steps = launch.clicks;
    g_script.every = std::clamp<int32_t>(launch.step_frames, 1, 1000);

    Net::Session session;
    int status = 0;
    if (launch.host_port != 0 || !launch.join.empty()) {
        if (!RunLobby(session, launch.setup, launch.host_port, launch.players, launch.join)) return -1;
    }
    if (launch.verify_given) {
        // A count below 1 was named by the option's reader; a run that cannot be made fails as one.
        status = launch.verify >= 1 ? Verify::Run(launch.verify) : 3;
        Net::Leave(session);
        return status;
    }

    const bool sized = launch.game || launch.editor;
    const int32_t width = sized ? launch.width : 800;
    const int32_t height = sized ? launch.height : 600;
    HAL::Window window;
    Rendering::Renderer renderer;
    if (!OpenWindow(launch, width, height, window)) {
        CloseWindow(window, renderer);
        return -1;
    }
    SetUpRenderer(launch, window, renderer);
    if (!OpenArchives(window)) {
        // A peer must not wait on a seat that is gone.
        Net::Leave(session);
        CloseWindow(window, renderer);
        return -1;
    }
    if (!launch.mute && launch.screenshot.empty()) OpenSound();
    Screens::Init();

    if (!launch.slides.empty()) {
        Screens::Slides::Show show;
        show.name = launch.slides;
        int c = 0, s = 0;
        char tag[4] = {};
        if (std::sscanf(launch.slides.c_str(), "c%ds%d_%3s", &c, &s, tag) == 3) {
            char name[32];
            std::snprintf(name, sizeof name, std::string(tag) == "beg" ? "c%ds%d_beg" : "c%ds%d_end", c, s);
            show.name = name;
            show.number = c;
        }
        bool shown = false;
        RunSlides(window, show, launch, launch.screenshot.empty() ? -1 : launch.slide, &shown);
        // A show asked for by name that did not play ends the program with a status a script can tell.
        if (!shown) {
            if (Screens::Slides::Media(show.number != 0 ? "backgrd" + std::to_string(show.number) + ".sin" : show.name + ".sin").empty())
                std::cerr << "[App] --slides " << launch.slides << ": no such slide show (it takes intro, or cNsM_beg or cNsM_end "
                             "of a campaign's mission)\n";
            status = 1;
        }
        Net::Leave(session);
        CloseWindow(window, renderer);
        return status;
    }
    if (!launch.movie.empty() && !launch.screenshot.empty()) {
        if (window.FullScreen()) window.SetGameSize(640, 480);
        const bool drawn = Screens::Movies::DrawStill(window, launch.movie, launch.movie_frame);
        if (drawn && window.CaptureFrame(launch.screenshot)) {
            std::cout << "[App] Wrote screenshot " << launch.screenshot << " (" << window.game_width << "x"
                      << window.game_height << ")" << std::endl;
        } else {
            status = 1;
        }
        Net::Leave(session);
        CloseWindow(window, renderer);
        return status;
    }
    if (launch.editor) {
        // A scenario the command line names that cannot be edited ends the run as a failed load does.
        bool refused = false;
        RunEditor(window, ShellFor(window, renderer, launch), launch.editor_file, false, &refused);
        if (refused) status = 1;
    } else if (launch.game) {
        status = RunLaunchGame(window, renderer, session, launch);
    } else {
        if (!launch.menu.empty()) OpenNamedScreen(launch.menu);
        bool closed = false;
        if (launch.clicks.empty() && launch.screenshot.empty() && launch.menu.empty() && !launch.no_movies)
            closed = Screens::Movies::PlayStartup(window, launch.movie);
        if (!closed) DispatchMenus(window, renderer, launch);
    }
    ShutDown(session, window, renderer);
    return status;
}

} // namespace App
