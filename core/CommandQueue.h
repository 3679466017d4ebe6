// Core::CommandQueue — the way player commands from outside the simulation (input, dialogs, the network
// turn, playback, unattended scripts, checks) reach a world: pushed one at a time, taken all at once by
// the orders stage of the next step. Every world keeps its own queue (its inbox) and is fed only what is
// pushed to it; the process-wide queue is the interface's, and only the world told to take from it (the
// shell's one local game) moves its content into its inbox. Guarded by a mutex.
#pragma once

#include "core/Commands.h"

#include <mutex>
#include <vector>

namespace Core {

struct CommandQueue {
    std::mutex mutex;
    std::vector<Command> commands;  // in push order

    // The process-wide queue, empty at first use.
    static CommandQueue& Get();

    // Appends the command, moved in (a caller that keeps its own passes a copy); no limit.
    void PushCommand(Command&& command);
    // Everything queued, in push order; the queue is empty afterwards.
    std::vector<Command> PopAllCommands();
    // Moves everything queued here to the end of `to`, in push order; this queue is empty afterwards.
    // Nothing happens when `to` is this queue.
    void MoveAllTo(CommandQueue& to);
    // Commands queued now.
    size_t Size();
};

} // namespace Core
