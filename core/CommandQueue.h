// Core::CommandQueue — the one way player commands from outside the simulation (input, dialogs, the
// network turn, playback, unattended scripts, checks) reach the world: pushed one at a time, taken all at
// once by the orders stage of the next step. Shared by every world in the process; guarded by a mutex.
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

    // Appends a copy of the command; no limit.
    void PushCommand(const Command& command);
    void PushCommand(Command&& command);
    // Everything queued, in push order; the queue is empty afterwards.
    std::vector<Command> PopAllCommands();
};

} // namespace Core
