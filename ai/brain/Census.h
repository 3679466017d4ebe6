// AI, the census and the world view: the two snapshots a computer player takes at the start of a
// think. The census lists the seat's own people and buildings by role; the world view counts every
// player's objects, once as they are and once as far as the seat knows them.
//
//   Census        the seat's lists, stock and population
//   Take, Prune   a new census; its dead or vanished entries dropped
//   Take (world)  the world view refreshed for a seat
#pragma once

#include "ai/brain/Brain.h"
#include "sim/Components.h"

#include <array>
#include <cstdint>
#include <vector>

namespace AI {

struct Census {
  struct Site {
    ECS::Entity entity = ECS::kNull;
    std::int32_t unit = -1;
    std::uint8_t complete = 0;
    std::uint8_t ready = 0;  // no production queue, or an empty one
    // One unit queued, begun and done within a think: a seat that queues ahead may give the next order
    // now, so the building does not stand a think idle between the two.
    std::uint8_t due = 0;
  };
  struct Attack {
    ECS::Entity victim = ECS::kNull;
    ECS::Entity attacker = ECS::kNull;
    ECS::Components::Vector2D position{};
    std::uint8_t inTown = 0;
  };

  std::vector<Attack> attacks;
  std::uint8_t seat = 0;
  std::int32_t age = 0;
  std::array<std::int32_t, 4> stock{};  // by Core::ResourceType
  std::int32_t populationUsed = 0, populationCapacity = 0, populationLimit = 0;
  // Room that units queued but waiting for a house will take before anything trained later.
  std::int32_t populationWaiting = 0;
  ECS::Entity townCentre = ECS::kNull;
  ECS::Components::Vector2D home{};
  std::vector<ECS::Entity> villagers, idle;
  std::array<std::int32_t, 4> gatherers{};
  std::int32_t builders = 0;
  std::vector<ECS::Entity> fishingShips, idleFishingShips;
  std::vector<ECS::Entity> traders;
  std::vector<ECS::Entity> military, idleMilitary, landMilitary, warBoats;
  std::vector<ECS::Entity> transports;
  ECS::Entity scout = ECS::kNull;
  std::vector<ECS::Entity> herd;
  std::vector<Site> sites;
  std::int32_t idleFarms = 0;
  std::uint8_t queuesAhead = 0;  // a due site takes orders as a ready one does (Brain::queuesAhead)
};

// A unit walks while its Path has a waypoint ahead.
bool Walking(const ECS::Registry& registry, ECS::Entity e);

Census Take(const ECS::Registry& registry, std::uint8_t seat);
// Drops the entries that are no longer valid, placed (Transform) or alive, keeping the order.
void Prune(const ECS::Registry& registry, Census& census);
// allies (9 entries, the seat's own true) and ageTimes (9) may be null. The count vectors are reused.
void Take(const ECS::Registry& registry, std::uint8_t seat, const bool* allies, const std::int64_t* ageTimes,
          World& world);

} // namespace AI
