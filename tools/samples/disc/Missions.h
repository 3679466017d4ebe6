// SampleDisc missions: the plan of an ordinary campaign scenario (its seats, towns, armies and story
// texts) laid out as a map, and the triggers every such mission carries (opening, hints, scouting,
// reinforcements, victory and defeat).
#pragma once

#include "tools/samples/disc/Builder.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace SampleDisc {

struct Seat {
    std::string name;
    int32_t civ = 1;
    int32_t age = 0;
    bool human = false;
    int32_t x = 0, y = 0;  // world tile of the town centre, or of the army without a town
    bool town = true;
    int32_t villagers = 10;
    std::vector<std::pair<int32_t, int32_t>> troops;  // unit, count
    int32_t camp_x = -1, camp_y = -1;  // world tile the troops camp on; -1: beside the town
};

struct Plan {
    std::string stem;
    int32_t side = 120;
    uint64_t seed = 1;
    std::string intro, hints, win, loss, history;
    std::vector<Seat> seats;                  // players 1, 2, ...
    std::vector<std::pair<int, int>> allies;  // pairs of players allied both ways
    uint8_t wood = Ground::kForest;
    int32_t forests = 40;
    bool lake = true;
    int32_t first_id = 100;
    // The stakes the instructions state: the minute the enemy's host marches on player 1's town (0: it
    // never does) and the minute by which the mission must be won (0: none).
    int32_t raid = 0;
    int32_t deadline = 0;
};

struct Made {
    Builder b;
    std::array<int32_t, 9> centre{};           // town centre's object id per player, -1 none
    std::array<std::vector<int32_t>, 9> army;  // troops' object ids per player
    std::array<Rect, 9> camp{};                // where each player's troops stand
};

// The map of a plan: seats, stances, ground, towns, troops, stores, forests with their trees. `before`
// runs once the ground is painted and before anything is placed (for ground the mission keeps clear
// or places itself).
Made Lay(const Plan& plan, const std::function<void(Builder&)>& before = {});

// The sentences of a plan's stakes (the raid, the deadline) after its instructions and its hints.
void State(Plan& plan, const std::string& enemy);

// The mission's standard triggers after whatever it already has: opening (no condition), hints,
// scouts at the first enemy town, reinforcements, a tribute, victory when every enemy town centre has
// fallen, defeat when player 1's has (or its hero, when hero >= 0), and an ally's help.
void Story(Made& m, const Plan& plan, int32_t hero = -1);

} // namespace SampleDisc
