/*
 * Appends commands under a mutex and hands over the whole batch by swapping vectors, so a taker
 * holds the lock only for the swap and push order is kept.
 */
#include "core/CommandQueue.h"

#include <utility>

namespace Core {

CommandQueue& CommandQueue::Get() {
    static CommandQueue queue;
    return queue;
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

void CommandQueue::MoveAllTo(CommandQueue& to) {
    if (&to == this) return;
    // Taking the batch first releases this queue's lock before the other's is locked, so two
    // queues moving into each other at once cannot deadlock.
    std::vector<Command> taken = PopAllCommands();
    if (taken.empty()) return;
    std::lock_guard<std::mutex> lock(to.mutex);
    if (to.commands.empty()) {
        to.commands.swap(taken);
        return;
    }
    to.commands.reserve(to.commands.size() + taken.size());
    for (Command& c : taken) to.commands.push_back(std::move(c));
}

size_t CommandQueue::Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return commands.size();
}

} // namespace Core
