// The player's options as the game follows them: a chat taunt is heard as its taunt only with Allow
// Audio Taunts, the camera scrolls at the speed the scroll option gives, and a left click on open
// ground orders the selected villager there only with the one-button mouse.
#include "verify/play/Index.h"
#include "verify/play/Pointing.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/Profile.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/match/Chat.h"
#include "ui/GameSounds.h"
#include "ui/InputManager.h"

#include <cmath>
#include <cstdio>
#include <variant>

namespace Verify {

namespace {

// The target camera's travel in one second of 60 frames with the pointer on the frame's right edge, at
// zoom 1 and the scroll speed.
float ScrollTravel(int32_t speed) {
    Core::Profile::Current().scroll_speed = speed;
    Core::InputManager::Record& record = Core::InputManager::Get();
    record.mouse_inside = 1;
    record.mouse_x = 1023;
    record.mouse_y = 384;
    record.scroll_left = record.scroll_right = record.scroll_up = record.scroll_down = 0;
    Rendering::Renderer renderer = Camera(0, 0, 1.0f, 1024, 768);
    for (int frame = 0; frame < 60; ++frame) Core::InputManager::Update(renderer, 1.0f / 60.0f, 1024, 768);
    return renderer.target_x;
}

} // namespace

// The move orders one left click at the point (tiles) queues with that mouse interface; the command
// queue is emptied before and after.
static int MovesFromLeftClick(ECS::Simulation& world, Vector2D point, bool twoButton) {
    Core::Profile::Current().two_button_mouse = twoButton ? 1 : 0;
    Rendering::Renderer renderer = CameraOn(Tiles(point.x), Tiles(point.y), 1.0f, 1024, 768);
    Core::InputManager::Update(renderer, 0.0f, 1024, 768);
    Core::CommandQueue::Get().PopAllCommands();
    Core::InputManager::ProcessEvent(MouseMotion(512, 384), world, renderer);
    Core::InputManager::UpdateIntent(world, renderer);
    Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 512, 384), world, renderer);
    Core::InputManager::ProcessEvent(MouseButton(SDL_MOUSEBUTTONUP, 512, 384), world, renderer);
    int moves = 0;
    for (const Core::Command& c : Core::CommandQueue::Get().PopAllCommands())
        moves += std::holds_alternative<Core::MoveCommand>(c) ? 1 : 0;
    return moves;
}

bool CheckOptions() {
    const KeptInterface kept;
    Core::Profile::Options& options = Core::Profile::Current();
    const char* why = nullptr;
    int oneclick = -1, twoclick = -1;

    ECS::Chat::Line taunt;
    taunt.sender = 2;
    taunt.recipients = (1u << 1) | (1u << 2);
    taunt.text = "1";
    taunt.taunt = 1;
    options.audio_taunts = 1;
    const bool heardOn = Audio::TauntHeard(taunt);
    options.audio_taunts = 0;
    const bool heardOff = Audio::TauntHeard(taunt);
    if (!heardOn || heardOff) why = "a taunt's sound does not follow Allow Audio Taunts";

    const float scroll[3] = {ScrollTravel(0), ScrollTravel(5), ScrollTravel(10)};
    const float wanted[3] = {200, 800, 3200};
    for (int i = 0; i < 3 && !why; ++i)
        if (!(std::fabs(scroll[i] - wanted[i]) <= 1)) why = "the camera does not scroll as fast as the scroll speed says";

    if (!why) {
        ECS::Simulation world;
        ECS::Entity villager = ECS::kNull;
        const int32_t unit = StartGame(world, Core::DefaultSetup()) && !world.starts.empty() ? UnitId(world, "VMBAS") : -1;
        if (unit >= 0) {
            Step(world, 1);
            const int sx = world.starts.front().first, sy = world.starts.front().second;
            villager = ECS::ScenarioWorld::Place(world.registry, world.grid, unit, 1, Centre(sx + 6, sy + 6),
                                                 Core::Fixed32{}, 0);
        }
        if (villager == ECS::kNull) {
            why = "no villager placed";
        } else {
            Step(world, 1);
            SelectOnly(world.registry, villager);
            GroundPass(world);
            const int sx = world.starts.front().first, sy = world.starts.front().second;
            oneclick = MovesFromLeftClick(world, Centre(sx + 9, sy + 6), false);
            twoclick = MovesFromLeftClick(world, Centre(sx + 9, sy + 6), true);
            if (oneclick != 1 || twoclick != 0) why = "a left click does not follow the Options' mouse interface";
        }
    }
    std::printf("options=%s scroll=%.0f/%.0f/%.0f oneclick=%d twoclick=%d\n", why ? why : "ok", scroll[0], scroll[1],
                scroll[2], oneclick, twoclick);
    return !why;
}

} // namespace Verify
