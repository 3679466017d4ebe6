#include "core/CommandQueue.h"

#include <utility>

namespace Core {

CommandQueue& CommandQueue::Get() {
    static CommandQueue queue;
    return queue;
}

void CommandQueue::PushCommand(const Command& command) {
    std::lock_guard<std::mutex> lock(mutex);
    commands.push_back(command);
}

void CommandQueue::PushCommand(Command&& command) {
    std::lock_guard<std::mutex> lock(mutex);
    commands.push_back(std::move(command));
}

std::vector<Command> CommandQueue::PopAllCommands() {
    std::vector<Command> taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken.swap(commands);
    }
    return taken;
}

} // namespace Core
