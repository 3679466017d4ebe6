// RunGame: one game in the window, from its set-up through the frame loop to the files it leaves.

#include "app/Capture.h"
#include "app/Frame.h"
#include "app/Game.h"
#include "app/GameRun.h"
#include "app/Loops.h"
#include "app/Perf.h"
#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/Files.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "dialogs/GameDialogs.h"
#include "net/Files.h"
#include "platform/Audio.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Music.h"
#include "render/ArtOnDemand.h"
#include "render/EntityDrawList.h"
#include "render/TerrainChunks.h"
#include "save/Save.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "scenario/world/Triggers.h"
#include "screens/Briefing.h"
#include "screens/Screens.h"
#include "screens/Slides.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "ui/TextRecord.h"
#include "sim/world/Simulation.h"
#include "sim/match/Victory.h"
#include "sim/art/Animation.h"
#include "ui/Alerts.h"
#include "ui/GameSounds.h"
#include "ui/Hotkeys.h"
#include "ui/InputManager.h"
#include "ui/InterfaceFrame.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "verify/Verify.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace App {

namespace {

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(FrameClock::now().time_since_epoch()).count();
}

// The world of the shell's game: it takes the process-wide queue and reads its map scripts from the
// game-data archive.
std::unique_ptr<ECS::Simulation> NewWorld() {
    auto world = std::make_unique<ECS::Simulation>();
    world->takesProcessQueue = true;
    world->mapTexts = HAL::GameDataText;
    return world;
}

void PlaylistFromStart() {
    HAL::Audio::StopChannel(HAL::Audio::g_device.music);
    Audio::Music::S().mode = Audio::Music::kPlaylist;
    Audio::Music::S().next = 1;
    Audio::Music::NextInPlaylist();
}

void OnceOnly(const char* track) {
    Audio::Music::S().mode = Audio::Music::kOnce;
    Audio::Music::Play(track, false);
}

// Interface state of the previous game dropped.
void FreshInterfaceGameLoop() {
    Game::FreshInterface();
    Audio::Restart();
    PlaylistFromStart();
}

// Set once the player chose a screen size in the options dialog: from then on every game of the run
// takes the profile's size, the command line's no longer.
bool g_sized_by_player = false;

// The game frame at the game's size; false (said once) when it cannot be made.
bool SizeGame(HAL::Window& window, const Launch& launch) {
    const Core::Profile::Options& profile = Core::Profile::Current();
    Launch sized;
    const Launch* from = &launch;
    if (g_sized_by_player && launch.game) {
        sized = launch;
        sized.game = 0;
        from = &sized;
    }
    const int32_t height = Game::GameHeight(*from, profile);
    bool held = false;
    const int32_t limit = HAL::GraphicCache::Get().texture_limit;
    const int32_t width = Game::GameWidth(*from, profile, window.WideWidth(height), limit, &held);
    if (held)
        std::cerr << "[App] A frame " << launch.frame_width << " wide is beyond the renderer's textures; the game frame is "
                  << width << " wide.\n";
    if (window.SetGameSize(width, height)) return true;
    std::cerr << "[App] The game frame of " << width << "x" << height << " cannot be made.\n";
    return false;
}

bool HasSelectionTrigger(const Scenario::File* file) {
    if (!file) return false;
    for (const Scenario::Trigger& t : file->triggers)
        for (const Scenario::Condition& c : t.conditions)
            if (c.kind == 11) return true;
    return false;
}

uint64_t NewestDisplayStamp(const ECS::Registry& registry) {
    const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(registry);
    uint64_t newest = 0;
    if (display)
        for (const ECS::Triggers::Shown& line : display->lines) newest = std::max(newest, static_cast<uint64_t>(std::max<int64_t>(line.stamp, 0)));
    return newest;
}

// What the art pages' textures take once the set-up's art is placed.
void SayArtReady() {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    std::vector<SDL_Texture*> textures;
    for (const auto& pool : cache.pools)
        for (const HAL::GraphicCache::Page& page : pool)
            if (page.texture) textures.push_back(page.texture);
    for (SDL_Texture* t : cache.dedicated)
        if (t) textures.push_back(t);
    int64_t bytes = 0, best_area = -1;
    int best_w = 0, best_h = 0;
    for (SDL_Texture* t : textures) {
        int w = 0, h = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) continue;
        const int64_t area = static_cast<int64_t>(w) * h;
        bytes += area * 4;
        if (area > best_area) best_area = area, best_w = w, best_h = h;
    }
    std::cout << "[HAL] Largest texture " << best_w << "x" << best_h << "\n"
              << "[Renderer] Art ready: " << textures.size() << " textures, " << bytes / 1048576 << " MB" << std::endl;
}

// The state of one game, from its set-up to its end.
struct Run {
    HAL::Window& window;
    Rendering::Renderer& renderer;
    Net::Session& session;
    const Launch& launch;
    const Play& play;
    Core::GameSetup setup;
    std::unique_ptr<ECS::Simulation> world;
    bool local = true;

    Save::Recording recording;
    bool recording_on = false;
    int32_t campaign = 0;
    int32_t scenario_number = 0;

    int64_t accumulator = 0;
    int32_t speed = 100;
    int64_t previous_ns = 0;
    int32_t result = kLeaveProgram;
    bool running = true;
    bool won = false;
    bool over_seen = false;
    uint64_t display_mark = 0;
    Save::Playback playback;
    bool reports = false;
    std::vector<ECS::Entity> last_selection;
    int32_t countdown = 30;
    Perf::State perf;
    int32_t frames_this_second = 0;
    float seconds = 0;
    bool capture_failed = false;

    Run(HAL::Window& w, Rendering::Renderer& r, Net::Session& s, const Launch& l, const Play& p, Core::GameSetup given)
        : window(w), renderer(r), session(s), launch(l), play(p), setup(std::move(given)) {}

    int32_t Width() const { return window.game_width; }
    int32_t Height() const { return window.game_height; }
    uint8_t Local() const { return Core::g_local; }
    bool StepsLeft() const { return g_script.position < g_script.steps.size(); }

    // One tick of a local game, recording or playing back as the game does.
    void LocalTick() {
        if (play.recording) {
            Game::PlaybackTick(*world, *play.recording, playback);
        } else if (recording_on) {
            Save::TakeTurn(recording, world->tick + 1);
            world->Update(ECS::kStepMs);
            Save::Witness(recording, *world);
        } else {
            world->Update(ECS::kStepMs);
        }
    }

    void NetworkTicks() {
        Net::Pump(session);
        for (Core::Command& c : Core::CommandQueue::Get().PopAllCommands()) session.outgoing.push_back(std::move(c));
        while (accumulator > Game::kHeldBacklog) {
            std::vector<Core::Command> commands;
            if (!Net::NextTick(session, commands)) {
                accumulator = Game::kTickUs;
                break;
            }
            for (Core::Command& c : commands) Core::CommandQueue::Get().PushCommand(std::move(c));
            if (recording_on) {
                Save::TakeTurn(recording, world->tick + 1);
                world->Update(ECS::kStepMs);
                Save::Witness(recording, *world);
            } else {
                world->Update(ECS::kStepMs);
            }
            // The session counts the turn's ticks itself and closes the turn after the eighth.
            Net::TickDone(session, world->registry);
            accumulator -= Game::kTickUs;
        }
        renderer.status = session.desync ? Core::Strings::Get(2012) : session.error;
    }

    // Set-up steps 2 to 22; answers -1 to go on into the loop, else RunGame's answer.
    int32_t SetUp();
    bool Restore();
    bool OpenScenario(const Scenario::File& scenario);
    void Frame(const FrameTimer& timer = kSteadyTimer);
    // The after-game continuation; false when it ended the loop.
    void AfterGame();
    void Finish();
};

// A fresh scenario's opening: a campaign mission's slides, then its briefing; false to leave the program.
bool Run::OpenScenario(const Scenario::File& scenario) {
    if (!setup.scenario_path.empty() && setup.campaign_index >= 0) {
        Scenario::Campaign file;
        if (Scenario::LoadCampaign(setup.scenario_path, file)) {
            campaign = Scenario::CampaignNumber(file);
            scenario_number = setup.campaign_index + 1;
        }
    }
    const bool fresh = local && !play.recording && play.saved_game.empty() && session.saved_game.empty();
    // A screenshot of the first frame without scripted steps skips the opening: nobody would leave it.
    const bool opening = fresh && !(!launch.screenshot.empty() && !StepsLeft());
    bool briefing = opening && campaign == 0, slides = false;
    if (opening && campaign >= 1 && campaign <= 9) {
        if (campaign == 8 && scenario_number == 1 && Screens::Slides::g_intro_armed) {
            Screens::Slides::g_intro_armed = false;
            if (!RunSlides(window, Screens::Slides::Show{"intro", 0}, launch, -1)) return false;
        }
        char name[32];
        std::snprintf(name, sizeof name, "c%ds%d_beg", campaign, scenario_number);
        // The slides tell the story; the orders follow them, as every scenario's briefing gives them.
        if (!Screens::Slides::Media(std::string(name) + ".slp").empty()) {
            if (!RunSlides(window, Screens::Slides::Show{name, campaign}, launch, -1)) return false;
            slides = true;
        }
        briefing = true;
    }
    const Scenario::Text& instructions = scenario.texts[0];
    bool sized = !slides;
    if (briefing && !Scenario::Show(instructions.text, instructions.string_id).empty()) {
        Screens::Campaigns::PrepareMission(scenario);
        Screens::Open(Screens::kBriefingScreen);
        std::cout << "[App] Briefing " << Screens::Campaigns::TheMission().title << std::endl;
        const bool left = RunScreen(window, launch);
        Screens::Campaigns::g_mission_file = nullptr;  // its picture is made; the world may go before the next
        if (!left || !SizeGame(window, launch)) return false;
        sized = true;
    }
    if (!sized && !SizeGame(window, launch)) return false;
    if (slides) PlaylistFromStart();
    return true;
}

// The saved game of the session or the command line restored into a new world; false (the reason told) when
// it could not be read.
bool Run::Restore() {
    std::vector<uint8_t> file;
    const std::vector<uint8_t>* bytes = &session.saved_game;
    std::string reason;
    bool read = true;
    if (session.saved_game.empty()) {
        const char* why = nullptr;
        read = Save::ReadBytes(play.saved_game, file, Save::kMostSaveBytes, &why,
                               std::string_view(Save::kSaveMagic, sizeof Save::kSaveMagic));
        if (!read) reason = why == Save::kCannotOpen ? "cannot open the file" : why == Save::kWrongKind ? Save::kNotASave : why;
        bytes = &file;
    }
    // A save is restored into a world not started yet.
    if (read) {
        world = NewWorld();
        read = Save::Read(*world, *bytes, &reason);
    }
    if (!read) {
        const std::string told = Core::Strings::Get(9473) + " (" + reason + ")";
        std::cerr << "[App] " << told << "\n";
        if (play.refusal) *play.refusal = told;
        world.reset();
        return false;
    }
    if (!play.saved_game.empty()) std::cout << "[App] Loaded " << play.saved_game << " at tick " << world->tick << std::endl;
    setup = world->setup;
    Rendering::Messages::SkipToEnd(world->registry);
    Audio::SkipToEnd(world->registry);
    if (const ECS::Events::Log* log = ECS::Events::Read(world->registry)) Rendering::Alerts::Ring().events_heard = log->tick;
    return true;
}

// The game as played ahead, into the file "--save-advanced" names: later runs load it in place of
// playing the same minutes again.
bool SaveAdvanced(const ECS::Simulation& world, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!Save::Write(world, bytes) || !Save::WriteBytes(path, bytes)) {
        std::cerr << "[App] The game could not be saved to " << path << "\n";
        return false;
    }
    std::cout << "[App] Saved " << path << " at tick " << world.tick << std::endl;
    return true;
}

int32_t Run::SetUp() {
    local = session.role == Net::Role::None;
    FreshInterfaceGameLoop();
    Game::SeatSetup(setup, Core::Profile::Current().name, Local(), local);

    world = NewWorld();
    if (play.recording) setup = play.recording->setup;
    if (!world->Init(setup)) {
        std::cerr << "[App] The game cannot start.\n";
        if (play.refusal) *play.refusal = "The game cannot start.";
        return kToMenus;
    }
    // The filled world only for the local game the command line asked it for, never over a save or a
    // recording, nor in a game of the menus or the editor's test play.
    if (play.stress && local && !play.recording && play.saved_game.empty() && session.saved_game.empty()) {
        const Verify::Stress::Counts filled = Verify::Stress::Populate(*world);
        std::cout << "[App] Stress: " << filled.army << " in armies, " << filled.skirmish << " in skirmishes, "
                  << filled.fleet << " in fleets" << std::endl;
    }
    setup = world->setup;

    if ((!session.saved_game.empty() || !play.saved_game.empty()) && !Restore()) return kToMenus;

    const std::array<int32_t, 16> colours = Game::ColourTable(setup);
    HAL::GraphicCache::Get().colour_slots = colours;
    Core::ConfigManager::Get().player_colour_slots = colours;

    recording_on = setup.record && !play.recording && play.saved_game.empty();
    if (recording_on) {
        recording.setup = setup;
        recording.seat = Local();
    }

    if (!launch.map_image.empty()) {
        std::string reason;
        if (Game::WriteMapImage(*world, launch.map_image, &reason)) {
            std::cout << "[App] Wrote map image " << launch.map_image << std::endl;
        } else {
            std::cerr << "[App] Could not write the map image " << launch.map_image << " (" << reason << ")\n";
            capture_failed = true;
        }
        world.reset();
        return kLeaveProgram;
    }

    auto [view_x, view_y] = Game::ViewTile(setup, world->starts, world->grid.width, world->grid.height, Local());
    ApplyCaptureFlags(*world, launch, view_x, view_y);

    const int64_t advance = Game::AdvanceTicks(launch.advance);
    const bool trace = std::getenv("RSG_AI_TRACE") != nullptr;
    for (int64_t k = 1; k <= advance; ++k) {
        world->Update(ECS::kStepMs);
        if (!trace || k % 3750 != 0) continue;
        for (uint8_t seat = 1; seat <= 8; ++seat)
            if (world->setup.players[seat].present) Verify::AIGame::Trace(world->registry, static_cast<int32_t>(k / 3750), seat);
    }
    // What was said and heard while the game was played ahead is past: the message lines, the sounds and
    // the alerts begin from here, as after a load, instead of all at once on the first frame.
    if (advance > 0) {
        Rendering::Messages::SkipToEnd(world->registry);
        Audio::SkipToEnd(world->registry);
        if (const ECS::Events::Log* log = ECS::Events::Read(world->registry)) Rendering::Alerts::Ring().events_heard = log->tick;
    }

    if (!launch.save_advanced.empty() && !SaveAdvanced(*world, launch.save_advanced)) capture_failed = true;

    if (launch.achievements > 0) {
        if (launch.achievements_end) GameDialogs::GameOver(true, true);
        GameDialogs::Open(GameDialogs::kStatistics);
        GameDialogs::S().stats.page = std::clamp(launch.achievements, 1, 6);
    }

    Rendering::Messages::S().local_game = local;
    const Scenario::File* scenario = ECS::Triggers::ScenarioOf(world->registry);
    if (scenario && !OpenScenario(*scenario)) return kLeaveProgram;

    reports = HasSelectionTrigger(scenario) && !play.recording;
    display_mark = !play.saved_game.empty() ? NewestDisplayStamp(world->registry) : 0;

    if (launch.zoom > 0) renderer.zoom = renderer.target_zoom = launch.zoom;
    Game::CentreCamera(renderer, view_x, view_y, Width(), Height());
    // The first frame is shown whole: the art of its view placed ahead, its ground composed in it.
    Rendering::ArtOnDemand::WarmUp(*world, renderer, Width(), Height());
    Rendering::TerrainRenderer::Get().whole_view = true;
    SayArtReady();
    renderer.status.clear();
    speed = Game::StartSpeed(!launch.screenshot.empty(), Core::Profile::Current().game_speed);

    previous_ns = SteadyNs();
    countdown = launch.frames;
    if (local) world->setup.cheats = 1;
    return -1;
}

void Run::AfterGame() {
    const Scenario::File* scenario = ECS::Triggers::ScenarioOf(world->registry);
    if (scenario && campaign == 0) {
        if (Screens::OpenAftermath(*scenario, won) && !RunScreen(window, launch)) {
            result = kLeaveProgram, running = false;
            return;
        }
    } else if (campaign >= 1 && campaign <= 9) {
        if (won && (launch.screenshot.empty() || StepsLeft())) {
            char name[32];
            std::snprintf(name, sizeof name, "c%ds%d_end", campaign, scenario_number);
            if (!RunSlides(window, Screens::Slides::Show{name, campaign}, launch, -1)) {
                result = kLeaveProgram, running = false;
                return;
            }
        }
        if (campaign == 8) {
            SizeGame(window, launch);
            result = kToMenus, running = false;
            return;
        }
    }
    SizeGame(window, launch);
    GameDialogs::Open(GameDialogs::kStatistics);
}

// 3-5. The frame's input: text input wanted while a dialog takes typing, then the window's events and
// the scripted clicks, each to the dialogs first, then to the speed keys of a local game (a scripted key
// acts as a pressed one).
void SpeedKeys(Run& run, const SDL_Event& event) {
    if (!run.local || event.type != SDL_KEYDOWN) return;
    if (Core::Hotkeys::Is(event.key, 1, 21)) run.speed = Game::SpeedAfterKey(run.speed, 21, run.local);
    else if (Core::Hotkeys::Is(event.key, 1, 22)) run.speed = Game::SpeedAfterKey(run.speed, 22, run.local);
}

void TakeInput(Run& run) {
    GameDialogs::State& dialogs = GameDialogs::S();
    const bool typing = dialogs.dialog == GameDialogs::kChatTo || dialogs.dialog == GameDialogs::kSaveGame ||
                        dialogs.dialog == GameDialogs::kChat;
    HAL::TextInput::Want(typing ? HAL::TextInput::Kind::Text : HAL::TextInput::Kind::None);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) run.result = kLeaveProgram, run.running = false;
        run.window.TranslateEvent(event);
        if (GameDialogs::HandleEvent(event, *run.world)) continue;
        SpeedKeys(run, event);
        Core::InputManager::ProcessEvent(event, *run.world, run.renderer);
    }

    SDL_Event first, second;
    if (ScriptedClick(first, second)) {
        // Said at once, so a check watching the output can end a played game as soon as its script is through.
        if (!run.StepsLeft()) {
            std::cout << "[App] the scripted steps are all given (" << g_script.steps.size() << ")" << std::endl;
            run.speed = Game::SpeedOnceThrough(run.speed, run.launch.speed, run.local);
        }
        for (SDL_Event* e : {&first, &second}) {
            if (GameDialogs::HandleEvent(*e, *run.world)) continue;
            SpeedKeys(run, *e);
            Core::InputManager::ProcessEvent(*e, *run.world, run.renderer);
        }
    }
}

// 6-7. The dialog a top-bar button asks for opened, and what the dialogs answered to the loop done.
void TakeDialogAnswer(Run& run) {
    GameDialogs::State& dialogs = GameDialogs::S();
    if (const GameDialogs::Dialog asked = Game::TakePanelRequest(); asked != GameDialogs::kNone) GameDialogs::Open(asked);

    if (dialogs.size_changed) {
        dialogs.size_changed = false;
        g_sized_by_player = true;
        SizeGame(run.window, run.launch);
    }
    const int32_t answer = dialogs.result;
    dialogs.result = GameDialogs::kNoResult;
    switch (answer) {
    case GameDialogs::kToMenus: run.result = kToMenus, run.running = false; break;
    case GameDialogs::kQuit: run.result = kLeaveProgram, run.running = false; break;
    case GameDialogs::kRestart: run.result = kRestart, run.running = false; break;
    case GameDialogs::kResign: Core::CommandQueue::Get().PushCommand(Core::ResignCommand{run.Local()}); break;
    case GameDialogs::kSave: {
        const std::string path = Game::SaveFile(Screens::SavedGamesDir(), dialogs.save_target);
        std::vector<uint8_t> bytes;
        // Written through a temporary file and a rename: a failed save leaves the old one whole.
        if (!Save::Write(*run.world, bytes) || !Save::WriteBytes(path, bytes)) {
            Rendering::Messages::Post(Core::Strings::Get(2402), Rendering::Messages::kWhite);
            std::cerr << "[App] " << Core::Strings::Get(2402) << ": " << path << "\n";
        } else {
            Rendering::Messages::Post(Core::Strings::Get(Game::kSavedString) + ": " + Screens::ShownName(dialogs.save_target),
                                      Rendering::Messages::kWhite);
            std::cout << "[App] Saved " << path << std::endl;
        }
        break;
    }
    case GameDialogs::kLoad: run.result = kSavedGames, run.running = false; break;
    case GameDialogs::kAfterGame: run.AfterGame(); break;
    default: break;
    }
}

// 9. A changed selection sent as a command, for the scenario triggers that ask about it.
void ReportSelection(Run& run) {
    if (run.reports && Game::SelectionChanged(run.world->registry, run.last_selection)) {
        Core::SelectionCommand command;
        command.player = run.Local();
        for (ECS::Entity e : run.last_selection) command.units.push_back(ECS::RawOf(e));
        Core::CommandQueue::Get().PushCommand(std::move(command));
    }
}

// 11. The camera moved to every trigger's view line for the local player posted since the last frame.
void FollowTriggerViews(Run& run) {
    if (const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(run.world->registry)) {
        uint64_t newest = run.display_mark;
        for (const ECS::Triggers::Shown& line : display->lines) {
            const uint64_t stamp = static_cast<uint64_t>(std::max<int64_t>(line.stamp, 0));
            newest = std::max(newest, stamp);
            if (stamp <= run.display_mark || line.kind != static_cast<uint8_t>(ECS::Triggers::Show::View)) continue;
            if (line.player != 0 && line.player != run.Local()) continue;
            Game::CentreCamera(run.renderer, line.x, line.y, run.Width(), run.Height());
        }
        run.display_mark = newest;
    }
}

// 12. The local player's victory or defeat, met once: its dialog and its music.
void SeeGameOver(Run& run) {
    if (!run.over_seen) {
        if (const ECS::Victory::State* state = ECS::Victory::Read(run.world->registry)) {
            const uint16_t bit = static_cast<uint16_t>(1u << run.Local());
            if (state->winners & bit) {
                GameDialogs::GameOver(true, run.local);
                OnceOnly("WON1.MP3");
                run.won = true;
                if (run.play.won) *run.play.won = true;
                run.over_seen = true;
            } else if (state->defeated & bit) {
                GameDialogs::GameOver(false, run.local);
                OnceOnly("LOST.MP3");
                run.over_seen = true;
            }
        }
    }
}

// 13. The music decoded ahead, and the playlist's next track once the last has stopped.
void KeepMusicGoing() {
    HAL::Audio::Device& device = HAL::Audio::g_device;
    bool stopped = true;
    if (device.id != 0) {
        HAL::Audio::DecodeAhead(device.music, 1.0f);
        HAL::Audio::DeviceLock lock;
        stopped = !device.music.audible;
    }
    if (stopped && Audio::Music::S().mode == Audio::Music::kPlaylist) Audio::Music::NextInPlaylist();
}

// 14. The world and the dialogs drawn, the world a fraction of a tick on.
void DrawGame(Run& run) {
    Rendering::HudState().game_speed = run.speed;
    const float fraction = std::min(static_cast<float>(run.accumulator) / static_cast<float>(Game::kTickUs), 1.0f);
    run.renderer.world_area = Rendering::UIRenderer::WorldArea(*run.world, run.Width(), run.Height());
    run.renderer.Render(*run.world, run.window, fraction);
    Rendering::UIRenderer::DrawInterface(*run.world, run.renderer, run.window);
    GameDialogs::Draw(run.window.renderer, *run.world, run.Width(), run.Height());
}

// 15-16. The sounds heard from the view, the messages, and the alerts: the alarms the sounds raised, the
// notices and the flares the local player sees.
void HearAndTell(Run& run) {
    const float zoom = run.renderer.zoom > 0 ? run.renderer.zoom : 1.0f;
    Audio::Update(run.world->registry,
                  Audio::Listener{run.renderer.camera_x, run.renderer.camera_y, static_cast<float>(run.Width()) / zoom,
                                  static_cast<float>(run.Height()) / zoom},
                  run.Local());
    Rendering::Messages::Update(run.world->registry, run.Local());
    Rendering::Alerts::Update(run.world->registry, run.Local());
}

// 17. The screenshot asked for on the command line, once due; the game ends with it, written or not.
void TakeScreenshot(Run& run) {
    const Launch& launch = run.launch;
    ScriptedShot(run.window);
    // The countdown runs first: a run that waits for game time takes the first frame after both.
    const bool counted = !launch.screenshot.empty() && Game::ScreenshotDue(run.countdown, run.StepsLeft());
    if (counted && Game::GameTimeReached(static_cast<int64_t>(run.world->tick) * ECS::kStepMs, launch.shot_after)) {
        const bool pointer_last = !g_script.steps.empty() && g_script.steps.back().move;
        if (pointer_last) Rendering::UIRenderer::DrawCursor(*run.world, run.window.renderer, Core::InputManager::Get().cursor);
        Rendering::TextRecord::Capture(launch.screenshot, run.Width(), run.Height());
        if (run.window.CaptureFrame(launch.screenshot)) {
            std::cout << "[App] Wrote screenshot " << launch.screenshot << " (" << run.Width() << "x" << run.Height() << ")"
                      << std::endl;
        } else {
            std::cerr << "[App] The screenshot " << launch.screenshot << " was not written.\n";
            run.capture_failed = true;
        }
        run.result = kLeaveProgram, run.running = false;
    }
}

// 18. The cursor drawn and the frame shown; the time the showing took kept for the figures.
void ShowFrame(Run& run) {
    const FrameClock::time_point shown_start = FrameClock::now();
    Rendering::UIRenderer::DrawCursor(*run.world, run.window.renderer, Core::InputManager::Get().cursor);
    run.window.Present();
    Rendering::TextRecord::NewFrame();
    run.renderer.present_us =
        std::chrono::duration_cast<std::chrono::microseconds>(FrameClock::now() - shown_start).count();
}

// 20. Once a second of frame time: the frames of the second kept and the performance report printed.
void EverySecond(Run& run, int64_t frame_us) {
    ++run.frames_this_second;
    run.seconds += static_cast<float>(frame_us) / 1e6f;
    if (run.seconds >= 1.0f) {
        run.seconds -= 1.0f;
        run.renderer.frames_last_second = run.frames_this_second;
        const std::string report = Perf::Report(run.perf, run.launch, run.world->registry.Pool().size());
        if (!report.empty()) {
            std::cout << report;
            std::cout.flush();
        }
        run.frames_this_second = 0;
    }
}

void Run::Frame(const FrameTimer& timer) {
    GameDialogs::State& dialogs = GameDialogs::S();
    // 1-2. Clock and game time, on the caller's clock (the frame benchmark paces it at the budget).
    const FrameClock::time_point frame_start = timer.now();
    const int64_t start_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(frame_start.time_since_epoch()).count();
    const int64_t frame_us = Game::FrameTimeUs(previous_ns, start_ns);
    previous_ns = start_ns;
    HAL::GraphicCache::Get().NewPlaceFrame();
    accumulator = Game::Accumulate(accumulator, frame_us, speed, Game::ClockRuns(local, dialogs.dialog, dialogs.paused));

    TakeInput(*this);
    TakeDialogAnswer(*this);

    // 8. Camera and intent.
    if (launch.screenshot.empty() && dialogs.dialog == GameDialogs::kNone)
        Core::InputManager::Update(renderer, static_cast<float>(frame_us) / 1e6f, Width(), Height());
    Core::InputManager::FrameIntent(*world, renderer);

    ReportSelection(*this);

    // 10. Ticks.
    const uint64_t tick_before = world->tick;
    const int64_t tick_start = SteadyNs();
    if (local) Game::RunLocalTicks(accumulator, [&] { LocalTick(); }, SteadyNs);
    else NetworkTicks();
    const int64_t tick_end = SteadyNs();

    FollowTriggerViews(*this);
    SeeGameOver(*this);
    KeepMusicGoing();
    DrawGame(*this);
    Rendering::ArtOnDemand::Work();
    HearAndTell(*this);
    TakeScreenshot(*this);
    ShowFrame(*this);

    // 19. Measuring.
    Perf::Measure(perf, launch, renderer, static_cast<int64_t>(world->tick - tick_before), tick_start, tick_end,
                  start_ns, SteadyNs());

    EverySecond(*this, frame_us);

    // 21. Hold.
    HoldFrame(frame_start, timer);
}

void Run::Finish() {
    if (world) {
        const std::string end = Perf::EndOfGame(perf, launch, *world);
        if (!end.empty()) std::cout << end << std::flush;
        HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        cache.place_paced = false;
        std::cout << "[Renderer] Art placed in play: " << cache.place_total.placed << " sheets in "
                  << cache.place_total.spent_us / 1000 << " ms, the most in a frame " << cache.place_worst.spent_us / 1000.0
                  << " ms (" << cache.place_worst.placed << " sheets; budget " << cache.place_budget_us / 1000.0 << " ms), "
                  << cache.place_total.waiting << " stand-in draws" << std::endl;
    }
    if (recording_on && !recording.turns.empty()) {
        const std::string folder = Screens::SavedGamesDir();
        const std::string path = folder.empty() ? std::string() : Game::RecordingFile(folder, setup, Local(), Save::LocalStamp());
        if (path.empty() || !Save::WriteRecording(recording, path))
            std::cerr << "[App] Could not write the recording " << (path.empty() ? folder : path) << "\n";
    }
    world.reset();
}

} // namespace

struct GameRun {
    Run run;
};

void GameRunEnd::operator()(GameRun* game) const {
    if (!game) return;
    game->run.Finish();
    delete game;
}

GameRunHandle OpenGameRun(HAL::Window& window, Rendering::Renderer& renderer, Core::GameSetup setup,
                          Net::Session& session, const Launch& launch, const Play& play, int32_t* answer) {
    if (!SizeGame(window, launch)) {
        if (answer) *answer = kLeaveProgram;
        return nullptr;
    }
    auto game = std::unique_ptr<GameRun>(new GameRun{Run(window, renderer, session, launch, play, std::move(setup))});
    const int32_t early = game->run.SetUp();
    if (early >= 0) {
        if (answer) *answer = early;
        return nullptr;
    }
    return GameRunHandle(game.release());
}

bool GameRunFrame(GameRun& game, const FrameTimer& timer) {
    if (!game.run.running) return false;
    game.run.Frame(timer);
    return game.run.running;
}

ECS::Simulation& GameRunWorld(GameRun& game) { return *game.run.world; }

void GameRunWarmArt(GameRun& game) {
    Rendering::ArtOnDemand::WarmAll(*game.run.world);
    SayArtReady();
}

int32_t RunGame(HAL::Window& window, Rendering::Renderer& renderer, Core::GameSetup setup, Net::Session& session,
                const Launch& launch, const Play& play) {
    Run run(window, renderer, session, launch, play, std::move(setup));
    auto failed = [&](int32_t answer) {
        if (play.failed && run.capture_failed) *play.failed = true;
        return answer;
    };
    if (!SizeGame(window, launch)) {
        if (play.failed) *play.failed = true;
        return kLeaveProgram;
    }
    const int32_t early = run.SetUp();
    if (early >= 0) return failed(early);
    while (run.running) run.Frame();
    run.Finish();
    return failed(run.result);
}

} // namespace App
