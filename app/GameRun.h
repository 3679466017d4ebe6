// One game of RunGame held open frame by frame, for a caller that drives the frames itself (the frame
// benchmark): the same set-up, the same frame with the caller's pacing, the same end.
//
//   GameRun        the game's state, kept by RunGame's loop (app/GameLoop.cpp)
//   OpenGameRun    RunGame's set-up; null when the game would not reach its loop
//   GameRunFrame   one frame of the loop, held by the given timer; false once the game has ended
//   GameRunWorld   the running world, for a caller that stages it
//   GameRunWarmArt every animation of every entity placed at once, for the entities a caller staged
#pragma once

#include "app/Frame.h"
#include "app/Launch.h"
#include "app/Loops.h"
#include "core/GameSetup.h"

#include <cstdint>
#include <memory>

namespace ECS { struct Simulation; }

namespace App {

struct GameRun;

// The end of the game as RunGame ends it (the "--frames" line, the recording), then the state freed.
struct GameRunEnd {
    void operator()(GameRun* run) const;
};
using GameRunHandle = std::unique_ptr<GameRun, GameRunEnd>;

// launch and play outlive the handle. *answer (when given) is RunGame's answer when null comes back.
GameRunHandle OpenGameRun(HAL::Window& window, Rendering::Renderer& renderer, Core::GameSetup setup,
                          Net::Session& session, const Launch& launch, const Play& play,
                          int32_t* answer = nullptr);

bool GameRunFrame(GameRun& run, const FrameTimer& timer = kSteadyTimer);

ECS::Simulation& GameRunWorld(GameRun& run);

void GameRunWarmArt(GameRun& run);

} // namespace App
