#include "sim/world/Serial.h"

#include <atomic>

namespace ECS {

namespace {
// Worlds may be made on several threads at once (checks, duels side by side).
std::atomic<uint64_t> g_next_world{1};
} // namespace

uint64_t SerialOf(Registry& registry) {
    if (const WorldSerial* s = registry.Ctx().Find<WorldSerial>()) return s->value;
    return registry.Ctx().Emplace<WorldSerial>(WorldSerial{g_next_world.fetch_add(1, std::memory_order_relaxed)}).value;
}

uint64_t SerialIn(const Registry& registry) {
    const WorldSerial* s = registry.Ctx().Find<WorldSerial>();
    return s ? s->value : 0;
}

} // namespace ECS
