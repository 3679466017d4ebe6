// Scripted opponents for the computer players: a seat played by fixed rules through the ordinary
// commands (the world's inbox), as a player at the keyboard would give them. Each look (every
// kLookTicks steps) reads the seat's census and gives at most a few orders.
//
//   idle     gives no command at all
//   rush     a barracks early, ten militia, all of them at the nearest enemy building at minute 9
//   walled   a palisade square with gates round the town, then the second age and watch towers at its
//            corners, guards inside
//   boom     villagers first (up to 40), then three barracks and an army of 25 sent at minute 22
//   raid     the second age, a stable, 5-8 scouts (light cavalry once it can) from minute 14 at the
//            enemy's villagers out of reach of its soldiers and towers, running from them, reinforced
//   late     no army: the third age fast, four watch towers at home, two stables, then knights (their
//            upgrades as they come) up to 25, sent from minute 25 with 15 (30 with 10)
//
// Every kind but idle keeps its town centre training villagers, its idle villagers gathering, houses
// ahead of the population, and its soldiers answering enemies who come within reach of the town.
#pragma once

#include <cstdint>
#include <string>

namespace ECS { struct Simulation; }

namespace Opponents {

enum class Kind : uint8_t { Idle, Rush, Walled, Boom, Raid, Late };

constexpr uint64_t kLookTicks = 32;

// false for an unknown name.
bool KindOf(const std::string& name, Kind& kind);
const char* NameOf(Kind kind);

struct State {
    Kind kind = Kind::Idle;
    uint8_t seat = 0;
    uint8_t sent = 0;      // the army has been sent
    int wallStep = 0;      // sides of the square laid so far (4), then gates (4); the towers are counted
    int32_t centreX = 0, centreY = 0;
    int32_t fledX = 0, fledY = 0;  // where the raid last ran from a threat, shunned until fledUntil
    uint64_t fledUntil = 0;
};

// One look of the seat at tick `tick` (give it every kLookTicks steps).
void Look(ECS::Simulation& world, State& state, uint64_t tick);

} // namespace Opponents
