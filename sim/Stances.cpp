/*
 * Answers diplomacy questions from the registry context's Table, falling back on player records
 * without one. Allied asks StanceOf in both directions and SharesVictory builds on Allied, so a
 * one-sided stance of 0 makes no alliance.
 */
#include "sim/Stances.h"

#include "sim/Players.h"

namespace ECS::Diplomacy {

uint8_t StanceOf(const Registry& registry, uint8_t a, uint8_t b) {
    if (a == b) return 0;
    // The range test must come before the table lookup: it keeps both indices inside the 9 by 9
    // array.
    if (a == 0 || b == 0 || a > 8 || b > 8) return 3;
    if (const Table* t = registry.Ctx().Find<Table>()) return t->stance[a][b];
    const Players::Player* pa = Players::Find(registry, a);
    const Players::Player* pb = Players::Find(registry, b);
    return pa && pb && pa->team != 0 && pa->team == pb->team ? 0 : 3;
}

bool Allied(const Registry& registry, uint8_t a, uint8_t b) {
    return StanceOf(registry, a, b) == 0 && StanceOf(registry, b, a) == 0;
}

bool AlliedVictory(const Registry& registry, uint8_t a) {
    if (a > 8) return false;
    if (const Table* t = registry.Ctx().Find<Table>()) return t->alliedVictory[a] != 0;
    const Players::Player* p = Players::Find(registry, a);
    return p && p->team != 0;
}

bool SharesVictory(const Registry& registry, uint8_t a, uint8_t b) {
    if (a == b) return true;
    if (!Allied(registry, a, b)) return false;
    return AlliedVictory(registry, a) && AlliedVictory(registry, b);
}

bool Locked(const Registry& registry) {
    const Table* t = registry.Ctx().Find<Table>();
    return !t || t->locked != 0;
}

} // namespace ECS::Diplomacy
