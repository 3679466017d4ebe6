// "recording": a short game recorded as the game loop records it, written to a file and read back,
// played back digest for digest to the same end, and played once more without its orders, which must
// not pass as the same game.
#include "verify/play/Index.h"
#include "verify/kit/Scratch.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "net/Recording.h"
#include "sim/world/Digest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

constexpr int kSteps = 2480;

void Drain() { (void)Core::CommandQueue::Get().PopAllCommands(); }

// A playback of the recording into a fresh world, the recorded orders fed in (or, blind, every queued
// order dropped instead). Whether every witness it reached matched; the end digest in `end`.
bool PlayBack(const Save::Recording& recording, bool blind, uint64_t& end, const char*& failed) {
    ECS::Simulation world;
    world.takesProcessQueue = true;
    Drain();
    if (!StartGame(world, recording.setup)) {
        failed = "the recording's game could not be started";
        return false;
    }
    Save::Playback playback;
    for (int i = 0; i < kSteps; ++i) {
        if (blind)
            Drain();
        else
            Save::Replay(recording, playback.position, world.tick + 1);
        world.Update(ECS::kStepMs);
        Save::Compare(recording, playback, world);
    }
    end = ECS::Digest::Of(world.registry);
    Drain();
    return playback.parted == 0;
}

} // namespace

bool CheckRecording() {
    std::string verdict = "ok";
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[2].computer = 1;
    Save::Recording recorded;
    recorded.setup = setup;
    recorded.seat = 1;
    Save::Recording read;
    read.seat = 1;

    const Scratch scratch;
    if (!scratch.Ready()) {
        std::printf("recording=%s\n", scratch.Why().c_str());
        return false;
    }
    ECS::Simulation world;
    world.takesProcessQueue = true;
    if (!StartGame(world, setup)) {
        std::printf("recording=the game could not be started\n");
        return false;
    }
    Core::CommandQueue& queue = Core::CommandQueue::Get();
    const ECS::Entity tc = FirstOf(world.registry, UnitId(world, "RTWC"), 1);
    const ECS::Entity scout = FirstOf(world.registry, UnitId(world, "SCOUT"), 1);
    const int32_t villager = UnitId(world, "VMBAS");
    const std::vector<uint32_t> before = Holdings(world.registry, 2);
    Drain();
    for (int i = 0; i < kSteps; ++i) {
        if (i == 30)
            for (int n = 0; n < 3; ++n) queue.PushCommand(Core::TrainCommand{ECS::RawOf(tc), villager, 1, {}});
        if (i == 200 && world.registry.Valid(scout)) {
            const Vector2D at = world.registry.Get<ECS::Components::Transform>(scout).position;
            Core::Fixed32 x = at.x, y = at.y;
            x.raw += 0xC00000000LL;
            y.raw -= 0x900000000LL;
            queue.PushCommand(Core::MoveCommand{ECS::RawOf(scout), x, y, 1});
        }
        Save::TakeTurn(recorded, world.tick + 1);
        world.Update(ECS::kStepMs);
        Save::Witness(recorded, world);
    }
    Drain();
    const uint64_t recordedEnd = ECS::Digest::Of(world.registry);

    // A game the computer seat sat out proves nothing about its orders being replayed.
    if (!MadeSince(world.registry, 2, before)) verdict = "the computer player did nothing";
    if (verdict == "ok" && (recorded.turns.size() <= 1 || recorded.witnesses.size() < 5))
        verdict = "the recording caught too little to test";
    if (verdict == "ok") {
        const std::string path = scratch.Path("fieldmarch_verify.mgl");
        if (!Save::WriteRecording(recorded, path) || !Save::ReadRecording(path, read))
            verdict = "the recording did not survive its file";
    }
    if (verdict == "ok") {
        uint64_t end = 0;
        const char* failed = nullptr;
        const bool matched = PlayBack(read, false, end, failed);
        if (failed)
            verdict = failed;
        else {
            if (!matched) verdict = "the recording played back is not the game recorded";
            if (end != recordedEnd) verdict = "the recording played back ended somewhere else";
        }
    }
    if (verdict == "ok") {
        uint64_t end = 0;
        const char* failed = nullptr;
        const bool matched = PlayBack(read, true, end, failed);
        if (failed)
            verdict = failed;
        else if (matched)
            verdict = "playback without its orders still passed as the game";
    }
    Drain();
    std::printf("recording=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
