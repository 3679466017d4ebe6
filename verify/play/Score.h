// What "score" shares with its timeline stage (History.cpp) and the suite's tests: the verdict with its
// figures, the unit that never starts a fight, the building raised in rings round a tile (the ring
// search itself is verify/kit/Shared.h's).
#pragma once

#include "sim/Registry.h"
#include "sim/world/Simulation.h"

#include <cstdint>
#include <string>

namespace Verify {

// The verdict "ok" until the first failure; only that one is kept, with its figures " (got, not want)"
// or, for a plain one, none.
struct Figures {
    std::string verdict = "ok";
    std::string figures;
    bool Ok() const { return verdict == "ok"; }
    void Fail(const char* message, int64_t got, int64_t want);
    void Plain(const char* message);
};

// The unit of the data name spawned at the tile's centre, its stance passive; the entity.
ECS::Entity Peaceful(ECS::Simulation& world, const char* name, uint8_t player, int x, int y);
// The building of the data name on the first fitting tile within 30 rings of (x, y); the null entity
// when none fits.
ECS::Entity RaiseRing(ECS::Simulation& world, const char* name, uint8_t player, int x, int y, bool complete);

// The scored game's stages from the start to the resignation, on a started world whose first step is
// still to run; the first failure is left in `f`.
void ScoreGame(ECS::Simulation& world, Figures& f);
// The timeline's stages, on worlds of their own.
void CheckHistory(Figures& f);

} // namespace Verify
