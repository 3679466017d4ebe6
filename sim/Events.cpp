/*
 * Keeps the world's notices in one list in the registry context. Emit stamps each with the log's
 * tick and appends it, and BeginTick moves that tick on and trims the front, which is right only
 * while the tick never goes back.
 */
#include "sim/Events.h"

#include <algorithm>

namespace ECS::Events {

void Setup(Registry& registry) { registry.Ctx().Emplace<Log>(); }

void BeginTick(Registry& registry) {
    if (const Log* log = registry.Ctx().Find<Log>()) BeginTick(registry, log->tick + 1);
}

void BeginTick(Registry& registry, uint64_t worldTick) {
    Log* log = registry.Ctx().Find<Log>();
    if (!log) return;
    log->tick = worldTick;
    const uint64_t now = worldTick;
    // Keeps the unsigned subtraction from wrapping: at tick 301 the oldest kept is 1, so notices
    // stamped 0 go.
    if (now <= kKeptTicks) return;
    const uint64_t oldest = now - kKeptTicks;
    // The log is in tick order: the first notice to keep ends the prefix that goes.
    const auto keep = std::find_if(log->events.begin(), log->events.end(),
                                   [oldest](const Event& e) { return e.tick >= oldest; });
    log->events.erase(log->events.begin(), keep);
}

void Emit(Registry& registry, Event event) {
    Log* log = registry.Ctx().Find<Log>();
    if (!log) return;
    event.tick = log->tick;
    log->events.push_back(event);
}

const Log* Read(const Registry& registry) { return registry.Ctx().Find<Log>(); }

uint64_t TickOf(const Registry& registry) {
    const Log* log = Read(registry);
    return log ? log->tick : 0;
}

} // namespace ECS::Events
