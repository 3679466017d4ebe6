// ECS::Production — the training and research queues of buildings. A finished building takes paid items
// for its owner, one at a time from the head: a unit starts once its owner has housing room for it, steps
// on by the tick's milliseconds, and comes out on a free doorstep spot towards the rally point; a
// technology completes at the end of the tick it is done in.
//
//   QueueItem, ProductionQueue    the component (saved with the building)
//   Code                          the answers of CheckBuilding, Enqueue and EnqueueTech
//   CheckBuilding, Enqueue, EnqueueTech   may the building take it; queue and pay
//   Cancel, Abandon               remove items with full refunds
//   Update                        the production stage
//   DurationMs, WhoEmerges        an item's full time; which unit a finished unit item makes
#pragma once

#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Production {


enum Code : uint8_t {
    Queued = 0,       // CheckBuilding: the building is fit
    NoBuilding = 1,   // invalid, or without Building, Identity or Owner
    NotOwner = 2,
    Unfinished = 3,
    NotMadeHere = 4,  // rules missing, or made at another kind of building
    NotEnabled = 5,   // a unit not enabled; a technology not available
    Full = 6,
    CannotPay = 7,    // no player record, or the price is not there
};

// Codes 1 to 3 for the building and player; 0 with the building's unit id written to unit.
uint8_t CheckBuilding(const Registry& registry, Entity building, uint8_t player, int32_t& unit);
// Queues a unit and takes its whole price; any code but 0 changes nothing (6 and 7 may leave an empty
// queue component behind).
uint8_t Enqueue(Registry& registry, Entity building, int32_t unit, uint8_t player);
// Queues a technology priced by the player's own state of it, which becomes 1 (queued).
uint8_t EnqueueTech(Registry& registry, Entity building, int32_t tech, uint8_t player);
// Removes item index (0 the head) and refunds its full price; a queued technology's state goes back to 0.
// False, nothing changed, for a bad building, another owner or an index outside 0 to count - 1.
bool Cancel(Registry& registry, Entity building, int32_t index, uint8_t player);
// The production stage: every queue's head advances by ms; done units emerge, done technologies
// complete, after all queues were walked.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// An item's full duration in ms: the player's research time or the unit's train time x 1000; 0 without
// the player's record or rules.
int32_t DurationMs(const Registry& registry, uint8_t player, const Components::QueueItem& item);
// The unit a finished item of the unit id makes: a villager (class 4) comes out female on a draw of 1 of
// the world's generator, when it has one; every other unit as queued.
int32_t WhoEmerges(Registry& registry, uint8_t player, int32_t unit);

} // namespace ECS::Production
