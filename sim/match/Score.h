// ECS::Score — each player's score in four categories and its total, with the statistics the score line,
// the statistics screen, score victories, the computer players and the checks read. Computed in the step
// from the players' resource slots, so it is identical on every peer and saved with the game. Most slots
// are tallies other parts keep; the score keeps the value of units and buildings, the population counts,
// the explored share and the survival flag, and turns all of them into the record once per step.
//
//   Record, Table, the tallies     the kernel's (sim/Tallies.h)
//   Setup, Start                   the table (with the timeline's); population and first samples
//   Advance, Update                stage 2 (clocks) and stage 30 (records, once a second the timeline
//                                  and the explored share)
//   Of, TeamAverage                what a player has scored
//
// "Whole(s)" is slot s's whole part rounded towards zero; a fifth or tenth is that divided and rounded
// down, 0 for a negative slot. Score lags the slots by at most one step, the explored share by a second.
#pragma once

#include "sim/Tallies.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace ECS::Players { struct Player; }

namespace ECS::Score {



// A fresh table and a fresh timeline table in the context, replacing both; slot 45 set to 1 for every
// existing player 1 to 8.
void Setup(Registry& registry);
// After the starting units exist: the population counts and the first timeline sample of each
// existing player 1 to 8. Nothing without a table.
void Start(Registry& registry);
// Both clocks + ms. Nothing without a table.
void Advance(Registry& registry, int ms);
// Stage 30: population, once a second the timeline and the explored share, then every existing
// player's record (slot 45 cleared for a player out). Nothing without a table.
void Update(Registry& registry);

// The record of an existing player 0 to 8; null without a table, above 8 or for a missing player.
const Record* Of(const Registry& registry, uint8_t player);
// Total; with its allied-victory flag the average (rounded down) with every mutual ally 1 to 8 that
// has a record and the flag. 0 without a record.
int32_t TeamAverage(const Registry& registry, uint8_t player);


} // namespace ECS::Score
