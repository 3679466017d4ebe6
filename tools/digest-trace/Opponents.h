// Scripted opponents for the computer players: a seat played by fixed rules through the ordinary
// commands (the world's inbox), as a player at the keyboard would give them. Each look (every
// kLookTicks steps) reads the seat's census and gives at most a few orders.
//
//   idle     gives no command at all
//   rush     a barracks early, ten militia, all of them at the nearest enemy building at minute 9
//   walled   a palisade square with gates round the town, then the second age and watch towers at its
//            corners, guards inside
//   boom     villagers first (up to 40), then three barracks and an army of 25 sent at minute 22
//   archers  the second age at 20 villagers, two archery ranges, ten archers (eight from minute 17) sent
//            from minute 15 at the other side's villagers that no tower or town centre covers, each
//            falling back toward the town when soldiers come near (unless the group outnumbers them
//            three to one), the newly trained following; 26 villagers until then, 36 after
//   towers   the second age at 17 villagers; three villagers walk to the other town at minute 7 (one
//            more while fewer than two live, six at most) and, once the age is in, put up watch towers
//            by its lumber camp, its gold and its town centre in turn, the next once the last stands,
//            six in all, four militia by them; from minute 30 its militia go at the other town
//   raid     the second age, a stable, 5-8 scouts (light cavalry once it can) from minute 14 at the
//            enemy's villagers out of reach of its soldiers and towers, running from them, reinforced
//   late     no army: the third age fast, four watch towers at home, two stables, then knights (their
//            upgrades as they come) up to 25, sent from minute 25 with 15 (30 with 10)
//
// Every kind but idle keeps its town centre training villagers, its idle villagers gathering, houses
// ahead of the population, and its soldiers answering enemies who come within reach of the town. The
// archers and the towers tend their towns as a player does: a mill, fields once the wild food is gone
// (none laid with food put by in the second age), a lumber camp at a forest, gatherers moved to the
// resource short of its share, and a site no one builds given a builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }

namespace Opponents {

enum class Kind : uint8_t { Idle, Rush, Walled, Boom, Archers, Towers, Raid, Late };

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
    std::vector<uint32_t> forward;  // the towers' builders at the other town (raw entities)
    int sentBuilders = 0;           // builders ever sent forward
    int32_t fledX = 0, fledY = 0;  // where the raid last ran from a threat, shunned until fledUntil
    uint64_t fledUntil = 0;
};

// One look of the seat at tick `tick` (give it every kLookTicks steps).
void Look(ECS::Simulation& world, State& state, uint64_t tick);

} // namespace Opponents
