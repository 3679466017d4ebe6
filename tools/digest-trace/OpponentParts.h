// The pieces the scripted kinds share (tools/digest-trace/Opponents.cpp), and the horsemen's turns
// (tools/digest-trace/Horsemen.cpp): internal to computer-games.
#pragma once

#include "ai/brain/Census.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/Opponents.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Opponents::Parts {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr uint64_t kMinute = 60000 / ECS::kStepMs;

int32_t Id(const char* name);

struct Ids {
    int32_t villager = Id("VMBAS"), house = Id("HOUS"), barracks = Id("BRKS"), militia = Id("SPRMN");
    int32_t farm = Id("FARM"), lumber = Id("SMIL"), mining = Id("MCAMP"), wall = Id("WALL"), tower = Id("WCTW");
    int32_t gate = Id("GTAX2"), mill = Id("MILL"), forage = Id("FORAG"), range = Id("ARRG"), archer = Id("ARCHR");
    int32_t centre = Id("RTWC");
    int32_t stable = Id("STBL"), scout = Id("SCOUT"), lightCavalry = Id("LTCAV"), knight = Id("KNGHT");
    int32_t cavalier = Id("CVLRY"), paladin = Id("PALDN");
};

const Ids& Units();

// What one kind plays: villagers wanted, barracks, the army and the minute it goes, the food, wood,
// gold and stone shares of the gatherers (in tenths).
struct Plan {
    int villagers = 0;
    int barracksVillagers = 0;  // the first barracks once the town has this many
    int barracks = 0;
    int army = 0;
    uint64_t sendMinute = 0;    // 0: never sent
    std::array<int, 4> shares{};
    int ageVillagers = 0;       // the second age once the town has this many (food saved for it); 0 never
    bool ranges = false;        // archers from two ranges, the barracks training nothing
    int militiaCap = 0;         // the militia by the builders sent forward, until minute 25
    bool ownFields = false;     // an idle villager with no wild food lays its own field (else the newest lays one)
    int enoughFood = 1 << 30;   // food put by past which a tended town lays no new field
    bool farms = false;         // fields once the wild food near home is gone, as a player sows them
    int keepWood = 0;           // wood the fields leave for a building to come
};

__int128 Gap(const C::Vector2D& a, const C::Vector2D& b);
int32_t TileOf(Fixed32 v);
C::Vector2D PositionOf(const ECS::Registry& r, ECS::Entity e);
ECS::Entity NearestEnemy(const ECS::Registry& r, uint8_t seat, const C::Vector2D& from, bool units, int reach,
                         bool begunOnly = false);
ECS::Entity NearestResource(const ECS::Registry& r, uint8_t kind, const C::Vector2D& from, size_t skip,
                            int32_t unit = -1);
int Count(const AI::Census& c, int32_t unit, bool completeOnly);
bool BuildNear(ECS::Simulation& world, const AI::Census& c, uint8_t seat, int32_t unit, const C::Vector2D& at,
               int minRing, int maxRing, ECS::Entity builder = ECS::kNull);
void Train(ECS::Simulation& world, const AI::Census& c, uint8_t seat, int32_t building, int32_t unit, int most);
std::vector<ECS::Entity> ArmyOf(const AI::Census& c);
// An attack order, unless the soldier is already at that target.
void Order(ECS::Simulation& world, uint8_t seat, ECS::Entity soldier, ECS::Entity target);
void Strike(ECS::Simulation& world, const AI::Census& c, const State& s, const std::vector<ECS::Entity>& army,
            bool begunOnly = false);

// The raid and the late army.
void LateShares(const ECS::Registry& r, uint8_t seat, Plan& plan);
bool HorseAges(ECS::Simulation& world, const AI::Census& c, const State& s, uint64_t tick);
bool HorseBuildings(ECS::Simulation& world, const AI::Census& c, const State& s);
void Raid(ECS::Simulation& world, const AI::Census& c, State& s, uint64_t tick);
void LateArmy(ECS::Simulation& world, const AI::Census& c, State& s, uint64_t tick);

} // namespace Opponents::Parts
