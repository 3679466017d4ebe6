/*
 * Supplies the rules of a running game as small functions that mostly work on what they are
 * handed. In a local frame FrameTimeUs turns two clock readings into microseconds, Accumulate
 * scales them by the speed if ClockRuns allows it, and RunLocalTicks spends the sum in whole
 * ticks. Other functions prepare the setup, size and camera before the loop, or decide on
 * selection reports and captures during it. FreshInterface and TakePanelRequest change
 * process-wide interface state instead, and FreshInterface belongs before a new game queues any
 * command, because it empties the queue.
 */
#include "app/Game.h"

#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "net/Recording.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "render/TerrainChunks.h"
#include "save/Save.h"
#include "sim/world/Simulation.h"
#include "sim/units/Selection.h"
#include "ui/Alerts.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "ui/Minimap.h"

#include <algorithm>
#include <cstdio>

namespace App::Game {

int64_t FrameTimeUs(int64_t previous_ns, int64_t now_ns) {
    // A difference that would overflow is a clock gone wrong either way: no time, or the cap.
    if (now_ns <= previous_ns) return 0;
    // Unsigned subtraction gives the true distance even where the signed one would overflow. A
    // step of 16700000 ns yields 16700; a stall of 400 ms is held to 250000.
    const uint64_t span = static_cast<uint64_t>(now_ns) - static_cast<uint64_t>(previous_ns);
    return static_cast<int64_t>(std::min<uint64_t>(span / 1000, kMaxFrameUs));
}

bool ClockRuns(bool local, int32_t dialog, bool paused) {
    if (!local) return true;
    return !paused && (dialog == 0 || dialog == 10);
}

int64_t Accumulate(int64_t accumulator, int64_t frame_us, int32_t speed, bool runs) {
    if (!runs || frame_us <= 0) return accumulator;
    // Multiplying before dividing keeps the precision: 8333 at speed 150 adds 12499, and the lost
    // half microsecond is not carried over.
    return accumulator + frame_us * speed / 100;
}

int64_t RunLocalTicks(int64_t& accumulator, const std::function<void()>& tick, const std::function<int64_t()>& now_ns) {
    const int64_t start = now_ns();
    int64_t ran = 0;
    while (accumulator >= kTickUs) {
        // The tick is paid for before it runs. A backlog of 40000 runs two ticks and leaves 8000
        // for the next frame.
        accumulator -= kTickUs;
        tick();
        ++ran;
        // Tested before the clock is read, so a slow last tick keeps its true remainder instead of
        // having it replaced by the held backlog.
        if (accumulator < kTickUs) break;
        if (now_ns() - start > kCatchUpNs) {
            // One microsecond short of a tick: the next frame's time makes a tick due again,
            // without the dropped backlog.
            accumulator = kHeldBacklog;
            break;
        }
    }
    return ran;
}

int32_t SpeedAfterKey(int32_t speed, int32_t item, bool local) {
    if (!local) return speed;
    // Any speed below 150 rises to 150 first, so 120 does not jump straight to 200.
    if (item == 21) return speed < 150 ? 150 : 200;
    if (item == 22) return speed > 150 ? 150 : 100;
    return speed;
}

int32_t SpeedOnceThrough(int32_t speed, int32_t asked, bool local) {
    // A request outside the range is ignored, not clamped to its nearest end.
    return local && asked >= 100 && asked <= kFastestThrough ? asked : speed;
}

int32_t StartSpeed(bool screenshot, int32_t profile_index) {
    if (screenshot || profile_index < 0) return 100;
    const auto& table = Core::Profile::kGameSpeedPercent;
    // The cast is sound because negative indexes have already returned; larger ones take the
    // table's last entry.
    return table[std::min<size_t>(static_cast<size_t>(profile_index), table.size() - 1)];
}

int32_t GameHeight(const Launch& launch, const Core::Profile::Options& profile) {
    return launch.game ? launch.height : profile.screen_height;
}

int32_t GameWidth(const Launch& launch, const Core::Profile::Options& profile, int32_t wide_width,
                  int32_t texture_limit, bool* held) {
    int32_t width = 0;
    // An explicit frame width wins over both widescreen switches, and a texture limit of 0 or less
    // means no limit.
    if (launch.frame_width >= 1) width = launch.frame_width;
    else if (launch.widescreen || profile.widescreen) width = wide_width;
    else width = launch.game ? launch.width : profile.screen_width;
    const bool over = texture_limit > 0 && width > texture_limit;
    // Written in both cases, so the caller also learns that the width was not held.
    if (held) *held = over;
    return over ? texture_limit : width;
}

std::pair<int32_t, int32_t> ViewTile(const Core::GameSetup& setup, const std::vector<std::pair<int, int>>& starts,
                                     int32_t grid_width, int32_t grid_height, uint8_t local) {
    std::pair<int32_t, int32_t> view{grid_width / 2, grid_height / 2};
    size_t before = 0;
    for (size_t seat = 1; seat < setup.players.size() && seat <= 8; ++seat) {
        // Absent seats use up no start tile: with seats 1, 3 and 4 present, local seat 3 gets
        // starts[1].
        if (!setup.players[seat].present) continue;
        if (seat == local) {
            if (before < starts.size()) view = {starts[before].first, starts[before].second};
            return view;
        }
        ++before;
    }
    return view;
}

void CentreCamera(Rendering::Renderer& renderer, int32_t tx, int32_t ty, int32_t width, int32_t height) {
    // Keeps a zoom of zero or less out of the divisions below.
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    // Tiles lie on a diamond grid with half steps of 48 by 24 pixels. Tile (10, 4) sits at (288,
    // 336), so an 800 x 600 frame at zoom 1 puts the camera at (-112, 36). A larger zoom shows
    // less of the world and shrinks the half frame subtracted.
    renderer.camera_x = renderer.target_x = static_cast<float>((tx - ty) * 48) - static_cast<float>(width) * 0.5f / zoom;
    renderer.camera_y = renderer.target_y = static_cast<float>((tx + ty) * 24) - static_cast<float>(height) * 0.5f / zoom;
}

int64_t AdvanceTicks(int32_t seconds) {
    if (seconds <= 0) return 0;
    // Widened before the multiplication so that large values cannot overflow. With 16 ms steps, 10
    // seconds give 625 ticks and 1 second gives 62.
    return static_cast<int64_t>(seconds) * 1000 / ECS::kStepMs;
}

std::array<int32_t, 16> ColourTable(const Core::GameSetup& setup) {
    std::array<int32_t, 16> table;
    // Seats the setup does not hold keep -1, as do the entries past seat 8.
    table.fill(-1);
    for (size_t seat = 0; seat < setup.players.size() && seat < 9; ++seat) table[seat] = setup.players[seat].colour;
    return table;
}

void SeatSetup(Core::GameSetup& setup, const std::string& profile_name, uint8_t local, bool local_game) {
    if (!profile_name.empty() && local <= 8 && local < setup.players.size()) {
        Core::PlayerSetup& seat = setup.players[local];
        // A computer seat or a name already given is left as it is.
        if (!seat.computer && seat.name.empty()) seat.name = profile_name;
    }
    if (local_game) setup.cheats = 1;
}

uint64_t PlaybackTick(ECS::Simulation& world, const Save::Recording& recording, Save::Playback& playback) {
    // The tick still reads one less than the step about to run, hence the + 1. The commands must
    // be queued before Update, and the comparison must follow it to see the finished tick.
    Save::Replay(recording, playback.position, world.tick + 1);
    world.Update(ECS::kStepMs);
    const uint64_t parted = Save::Compare(recording, playback, world);
    if (parted) std::fprintf(stderr, "[App] The recording and the game it plays back have parted at tick %llu\n",
                             static_cast<unsigned long long>(parted));
    return parted;
}

std::string RecordingFile(const std::string& folder, const Core::GameSetup& setup, uint8_t local,
                          const std::string& stamp) {
    const std::string name = local < setup.players.size() ? setup.players[local].name : std::string();
    return Save::RecordingPath(folder, name, stamp);
}

std::string SaveFile(const std::string& folder, const std::string& typed) { return Save::SaveName(folder, typed); }

SDL_Surface* MapImage(const ECS::Simulation& world) {
    const Physics::Grid& grid = world.grid;
    if (grid.width <= 0 || grid.height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, grid.width * 3, grid.height * 3, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const auto& terrain_art = Core::ConfigManager::Get().terrain_art;
    auto near_start = [&](int x, int y) {
        // Covers the 3 x 3 tiles around each start, diagonals included.
        for (const auto& [sx, sy] : world.starts)
            if (std::abs(sx - x) <= 1 && std::abs(sy - y) <= 1) return true;
        return false;
    };
    SDL_LockSurface(surface);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const Physics::Tile& tile = grid.GetTile(x, y);
            uint8_t r = 0, g = 0, b = 0;
            // The order of the tests decides the colour: a start shows red even over blocked
            // ground, and the green test comes before the grey one.
            if (near_start(x, y)) {
                r = 255;
            } else if (!tile.landPassable && tile.layers != 0) {
                r = 20, g = 70, b = 20;
            } else if (tile.obstructed) {
                r = 90, g = 80, b = 70;
            } else {
                const size_t kind = static_cast<size_t>(tile.terrain);
                // A terrain kind outside the table falls back to palette index 0, and a negative
                // index is raised to 0 below.
                const int32_t index = kind < terrain_art.size() ? terrain_art[kind].minimap : 0;
                const HAL::PaletteColor c = cache.GetPaletteColor(static_cast<uint64_t>(std::max(index, 0)));
                r = c.r, g = c.g, b = c.b;
            }
            const uint32_t pixel = SDL_MapRGB(surface->format, r, g, b);
            for (int dy = 0; dy < 3; ++dy) {
                // Rows are found through the pitch, in bytes, because SDL may pad a row beyond its
                // pixels.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                        static_cast<size_t>(y * 3 + dy) * static_cast<size_t>(surface->pitch));
                for (int dx = 0; dx < 3; ++dx) row[x * 3 + dx] = pixel;
            }
        }
    }
    SDL_UnlockSurface(surface);
    return surface;
}

bool WriteMapImage(const ECS::Simulation& world, const std::string& path, std::string* reason) {
    SDL_Surface* surface = MapImage(world);
    if (!surface) {
        if (reason) *reason = "the picture cannot be made";
        return false;
    }
    const bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    // Freed whether or not the save worked, since MapImage hands the surface over to its caller.
    SDL_FreeSurface(surface);
    if (!saved && reason) *reason = SDL_GetError();
    return saved;
}

std::vector<ECS::Entity> SelectedNow(const ECS::Registry& registry) {
    std::vector<ECS::Entity> out;
    if (const auto* storage = registry.FindStorage<ECS::Components::Selectable>()) {
        storage->Each([&](ECS::Entity e, const ECS::Components::Selectable& s) {
            if (s.selected) out.push_back(e);
        });
    }
    // A fixed order lets SelectionChanged compare the lists directly; without it, the same units
    // met in another storage order would count as a new selection.
    std::sort(out.begin(), out.end(), [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    return out;
}

bool SelectionChanged(const ECS::Registry& registry, std::vector<ECS::Entity>& last) {
    std::vector<ECS::Entity> now = SelectedNow(registry);
    // Clearing a selection counts as a change too, while an empty selection against an empty last
    // does not.
    if (now == last) return false;
    last = std::move(now);
    return true;
}

bool ScreenshotDue(int32_t& countdown, bool steps_left) {
    if (steps_left) return false;
    // The count goes on falling while a due capture still waits for game time, so it stops at the
    // lowest value instead of overflowing. A start of 30 is due on the 30th call and stays due.
    if (countdown > INT32_MIN) --countdown;
    return countdown < 1;
}

// Widened to 64 bits so that the milliseconds of a long wait do not overflow.
bool GameTimeReached(int64_t game_ms, int32_t seconds) { return seconds <= 0 || game_ms >= int64_t{seconds} * 1000; }

void FreshInterface() {
    GameDialogs::Reset();
    Rendering::HudStateRecord& hud = Rendering::HudState();
    hud.command_page = 0;
    hud.command_entity = -1;
    hud.pressed_bar_button = -1;
    ++Rendering::UIRenderer::GameSerial();
    Rendering::Markers().clear();
    Rendering::Flashes().fill(Rendering::FlashSlot{});
    Rendering::Alerts::Reset();
    Rendering::TerrainRenderer::InvalidateChunks();
    Rendering::Messages::Reset();
    (void)Core::CommandQueue::Get().PopAllCommands();
}

GameDialogs::Dialog PanelDialog(int32_t request) {
    switch (request) {
    case 0: return GameDialogs::kObjectives;
    case 1: return GameDialogs::kTechTree;
    case 2: return GameDialogs::kChatTo;
    case 3: return GameDialogs::kDiplomacy;
    case 4: return GameDialogs::kGameMenu;
    default: return GameDialogs::kNone;
    }
}

GameDialogs::Dialog TakePanelRequest() {
    int32_t& pending = Rendering::HudState().pressed_bar_button;
    // Copied before the reset, because pending refers to the stored request itself; the reset
    // makes one press open its dialog only once.
    const int32_t request = pending;
    pending = -1;
    return PanelDialog(request);
}

} // namespace App::Game
