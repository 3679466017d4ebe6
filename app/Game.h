// App::Game — the parts of one game in the window that need no window: the clock and the accumulator,
// the speed keys, the game size, the view tile, the advance, the names of what a game writes, the map
// picture, the selection reports and the screenshot countdown. RunGame (app/Loops.h) strings them
// together; the tests call them one by one.
//
//   kTickUs, kMaxFrameUs, kCatchUpNs, kHeldBacklog   the loop's numbers
//   FrameTimeUs, ClockRuns, Accumulate, RunLocalTicks the clock, game time and the local tick phase
//   SpeedAfterKey, StartSpeed, SpeedOnceThrough       the speed in percent
//   GameHeight, GameWidth                             the game frame's size
//   ViewTile, CentreCamera, AdvanceTicks              where the game starts looking, and how far it runs
//   ColourTable, SeatSetup                            the setup before and after the world starts
//   PlaybackTick                                      one tick of a recording played back, checked
//   RecordingFile, SaveFile                           files a game writes, always inside their folder
//   MapImage, WriteMapImage                           the "--map-image" picture
//   SelectedNow, SelectionChanged                     the selection reports
//   ScreenshotDue                                     the unattended capture's countdown
//   FreshInterface                                    the interface state a game starts from
//   PanelDialog, TakePanelRequest                     the dialog a top-bar button asks for
#pragma once

#include "app/Launch.h"
#include "core/GameSetup.h"
#include "core/Profile.h"
#include "dialogs/GameDialogs.h"
#include "net/Recording.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }
namespace Rendering { struct Renderer; }

namespace App::Game {

inline constexpr int64_t kTickUs = 16000;          // game microseconds of one tick
inline constexpr int64_t kMaxFrameUs = 250000;     // most wall time one frame adds
inline constexpr int64_t kCatchUpNs = 25000000;    // most time a local frame spends catching up
inline constexpr int64_t kHeldBacklog = kTickUs - 1;

// Whole microseconds from one steady-clock reading to the next, held to 0 .. kMaxFrameUs: a clock that
// seems to step back gives 0, a long stall at most a quarter second.
int64_t FrameTimeUs(int64_t previous_ns, int64_t now_ns);

// Whether game time runs this frame: always in a network game; in a local game only while it is not
// paused and no dialog other than the one-line chat (10) is open.
bool ClockRuns(bool local, int32_t dialog, bool paused);

// accumulator + frame_us x speed / 100 (truncating) while the clock runs; unchanged when it stands or
// for a frame time below 0.
int64_t Accumulate(int64_t accumulator, int64_t frame_us, int32_t speed, bool runs);

// The local tick phase: while at least one tick is owed, 16000 comes off and tick() runs; once more than
// kCatchUpNs have passed since the phase began (now_ns() at the start) while a tick is still owed, the
// accumulator becomes kHeldBacklog and the rest of the backlog is dropped. Answers the ticks run.
int64_t RunLocalTicks(int64_t& accumulator, const std::function<void()>& tick, const std::function<int64_t()>& now_ns);

// Speed after hotkey item 21 (faster) or 22 (slower) of group 1: 100 -> 150 -> 200 and back; unchanged
// for another item and in a network game.
int32_t SpeedAfterKey(int32_t speed, int32_t item, bool local);

// The speed a game starts at: 100 with a screenshot path, else the profile's index into
// Core::Profile::kGameSpeedPercent (below 0: 100, 3 or more: 200).
int32_t StartSpeed(bool screenshot, int32_t profile_index);

// The speed once a run's scripted steps are all given: the asked one ("--speed", 100 to kFastestThrough)
// in a local game, else `speed` unchanged. The steps themselves keep the speed they began at, so that
// they land at the same game times however fast the rest runs.
using App::kFastestThrough;
int32_t SpeedOnceThrough(int32_t speed, int32_t asked, bool local);

// The game frame's height: the launch height with "--game", else the profile's.
int32_t GameHeight(const Launch& launch, const Core::Profile::Options& profile);
// Its width: "--frame-width" when at least 1, else wide_width (the window's wide width at that height)
// when widescreen is asked for, else the launch or profile width. A width beyond texture_limit is held to
// it, with *held (when given) set.
int32_t GameWidth(const Launch& launch, const Core::Profile::Options& profile, int32_t wide_width,
                  int32_t texture_limit, bool* held = nullptr);

// The tile the camera starts on: the start tile of the local seat, counted among the present seats 1..8;
// the grid's centre when the local seat is absent or has no start tile.
std::pair<int32_t, int32_t> ViewTile(const Core::GameSetup& setup, const std::vector<std::pair<int, int>>& starts,
                                     int32_t grid_width, int32_t grid_height, uint8_t local);

// Current and target camera centred on tile (tx, ty) for a game frame of width x height.
void CentreCamera(Rendering::Renderer& renderer, int32_t tx, int32_t ty, int32_t width, int32_t height);

// Ticks "--advance" seconds run before the first frame: seconds x 1000 / 16; none below 16 ms.
int64_t AdvanceTicks(int32_t seconds);

// The player-to-colour-slot table: the colours of seats 0..8, then seven -1.
std::array<int32_t, 16> ColourTable(const Core::GameSetup& setup);

// Set-up before the world: the local seat (at most 8, a human without a name) takes the profile's name;
// a local game allows cheats.
void SeatSetup(Core::GameSetup& setup, const std::string& profile_name, uint8_t local, bool local_game);

// One tick of a played-back game: the recorded commands of the coming tick queued in the process-wide
// queue, the step, then the recorded witness of the tick checked. The first tick at which the game and
// the recording part is said once on the error stream and answered; 0 otherwise, and ever after.
uint64_t PlaybackTick(ECS::Simulation& world, const Save::Recording& recording, Save::Playback& playback);

// The recording's path in folder: the local seat's name ("Player" when empty), " - ", the stamp, ".mgl",
// cleaned so it stays in folder and suffixed so it takes no file already there. Empty when none is free.
std::string RecordingFile(const std::string& folder, const Core::GameSetup& setup, uint8_t local,
                          const std::string& stamp);
// The saved game's path in folder for the name typed in the save dialog, cleaned the same way.
std::string SaveFile(const std::string& folder, const std::string& typed);
// The message line a save that worked shows for a moment, before the saved game's name.
inline constexpr int32_t kSavedString = 2404;
// What the saved-game list tells of a recording that cannot be played back, before the reason.
inline constexpr int32_t kUnplayableString = 2405;

// The map as a (width x 3) x (height x 3) ARGB8888 surface of 3 x 3 blocks: water-like tiles green,
// obstructed ones grey, the rest their terrain's minimap colour, red within one tile of a start. The
// caller frees it; null when it cannot be made.
SDL_Surface* MapImage(const ECS::Simulation& world);
// MapImage saved as BMP; false with *reason when it cannot be made or written.
bool WriteMapImage(const ECS::Simulation& world, const std::string& path, std::string* reason);

// The selected entities, ascending by identifier.
std::vector<ECS::Entity> SelectedNow(const ECS::Registry& registry);
// True, with last replaced, when the selection differs from last.
bool SelectionChanged(const ECS::Registry& registry, std::vector<ECS::Entity>& last);

// Counts one frame down once every scripted step was used; true on the frame the capture is due (the
// countdown below 1).
bool ScreenshotDue(int32_t& countdown, bool steps_left);
// Whether the game's clock (game_ms) has reached the seconds an unattended run's screenshot waits for
// ("--shot-after"; 0 or less waits for none).
bool GameTimeReached(int64_t game_ms, int32_t seconds);

// What the interface keeps from one game to the next dropped: the dialogs' state, the top bar's panel
// page, entity and pending request, move markers, flashes, alerts, message lines, the ground's cached
// chunks and every command still queued. The interface's game counter goes up by one, so the minimap
// draws its layers for the new world. Sounds and music are the caller's.
void FreshInterface();

// The dialog a top-bar button stands for: 0 objectives, 1 technology tree, 2 chat to chosen players,
// 3 diplomacy, 4 game menu; none for no request (-1) or any other value.
GameDialogs::Dialog PanelDialog(int32_t request);
// The interface's pending panel request taken (left at -1) and answered as its dialog.
GameDialogs::Dialog TakePanelRequest();

} // namespace App::Game
