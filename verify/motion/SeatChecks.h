// The staged attack of the "targets" check (enemy buildings set out on the way from a computer seat's
// town to the map's centre, and which of them its first attack group goes for) and the staged blow near
// a computer town of "townstruck". Only the suite's own files and its tests include it.
#pragma once

#include <string>
#include <vector>

namespace Verify {

// One enemy building: its data name, its distance in tiles from player 1's start towards the map's
// centre, and its hit points as a percentage of the most.
struct EnemyPiece {
    std::string name;
    int distance = 0;
    int percent = 100;
};

// Runs one staged attack with sn-special-attack-type1 at `special`: null and `attacked` the index of the
// piece the first group with a target went for (-1 no group took one, -2 a target none of the pieces
// is); else the set-up's failure ("no brain for the computer seat", "no room for the spearmen", "no room
// for an enemy building").
const char* Attack(const std::vector<EnemyPiece>& pieces, int special, int& attacked);

// Whether a blow on a villager of seat 2 (a computer) `extra` tiles past its town's size, out from its
// Town Center, was taken by its brain as a blow in the town; false also when the blow could not be staged.
bool StruckInTown(int extra);

} // namespace Verify
