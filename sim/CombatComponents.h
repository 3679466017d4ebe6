// The components of fighters, missiles, monks, relics, packing, garrisons and animals: plain records, kept in the kernel so that every stage may read them
// without the rules of the subsystem that owns them.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/RuleTables.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ECS::Components {

// The combat stance of a fighter, kept as Combat's `stance`; a new fighter is aggressive.
enum class Stance : uint8_t {
    Aggressive = 0,   // searches its search radius, chases freely, comes to help from its sight
    Defensive = 1,    // gives up far chases it was not ordered into and walks back
    Hold = 2,         // searches only within its reach and never chases unordered
    Passive = 3,      // picks no target, is never called to help, does not fight back
};
inline constexpr uint8_t kStanceCount = 4;

// Every unit or building that can fight. A fresh one has every field 0 but target, strikeMs and
// lastAnswered, which are -1.
struct Combat {
    uint8_t state = 0;          // 0 idle, 1 closing, 2 striking
    uint8_t stance = 0;         // 0 aggressive, 1 defensive, 2 hold, 3 passive
    Core::Pad<2> pad0 = {};
    Entity target = kNull;
    uint8_t ordered = 0;        // the fight was ordered
    Core::Pad<3> pad1 = {};
    int32_t cooldownMs = 0;     // until the next attack may start
    int32_t strikeMs = -1;      // until the started attack strikes; -1 none under way
    int32_t swingMs = 0;        // the attack animation still runs (the animation shows the attack art)
    int32_t replanMs = 0;
    int32_t searchMs = 0;
    int32_t chaseFailures = 0;
    Core::Pad<4> pad2 = {};
    Vector2D start{};           // where it stood when the current fight began
    uint8_t startKept = 0;
    Core::Pad<3> pad3 = {};
    Entity lastAnswered = kNull;
};

// On grazing animals.
struct Grazer {
    Vector2D home;             // the point it wanders around
    int32_t wanderMs = 0;      // until the next wander step
    int32_t fleeMs = 0;        // after it was hurt; it does not wander while above 0
};

// On birds; the traffic index leaves them out.
struct Flier {
    uint8_t phase = 0;      // 0 landed, 1 or 2 flying with the first or second flight graphic
    Core::Pad<3> pad0 = {};
    int32_t phaseMs = 0;    // until the next change of flight graphic
};

// On a holder: the units inside, in the order they entered.
struct Garrison {
    std::vector<Entity> inside;
    uint8_t bellRung = 0;      // the town bell was rung here
};

// On a unit inside a holder; such a unit has no Transform and no Path meanwhile.
struct Garrisoned {
    Entity holder = kNull;
    Core::Pad<4> pad0 = {};
    Core::Fixed32 healCarry;   // healing below one hit point
    uint8_t backToWork = 0;    // came in by the town bell
    Core::Pad<3> pad1 = {};
    Entity workTarget = kNull; // the earlier gather target
    Entity workSite = kNull;   // the earlier build or repair site
    Core::Pad<4> pad2 = {};
};

// On a unit on its way into a holder.
struct Boarding {
    Entity holder = kNull;
    int32_t attempts = 0;      // re-routes towards a building, or retries towards a moving holder
    int32_t retryMs = 0;       // until the next retry towards a moving holder
    uint8_t backToWork = 0;    // sent by the town bell; copied into Garrisoned on entry
    Core::Pad<3> pad0 = {};
    Entity workTarget = kNull;
    Entity workSite = kNull;
};

// On a transport ordered to unload.
struct Landing {
    Vector2D point;            // where the party goes ashore
    uint8_t shoreSearched = 0; // the landing-tile search has run
    Core::Pad<3> pad0 = {};
    int32_t tries = 0;         // unload passes that left someone inside
};

// One projectile in flight.
struct Projectile {
    Entity shooter = kNull;
    Entity target = kNull;
    uint8_t owner = 0;                 // the shooter's at launch
    Core::Pad<3> pad0 = {};
    int32_t projectileUnit = -1;       // unit id of the projectile's own rules
    Vector2D from;                     // the shooter's position at launch
    Vector2D aim;                      // where it lands
    Core::Fixed32 length;              // |aim - from|, tiles
    Core::Fixed32 travelled;           // tiles flown so far
    Core::Fixed32 speed;               // tiles per second
    Core::Fixed32 arc;                 // height factor, at least 0.1
    uint8_t rolledHit = 0;
    Core::Pad<1> pad1 = {};
    std::array<Core::Rules::ClassAmount, Core::Rules::kMaxClassAmounts> attacks{};
    Core::Pad<2> pad2 = {};
    int32_t attackCount = 0;
    Core::Fixed32 blastWidth;
    int32_t blastLevel = 0;
    Core::Pad<4> pad3 = {};
};

// A monk's healing and conversion. A new one is {100.0, -1, 0, ...}.
struct Monk {
    Core::Fixed32 faith = Core::Fixed32::FromInt(100);  // 0 to 100.0
    Entity target = kNull;      // being healed or converted
    uint8_t converting = 0;     // 1 convert, 0 heal
    uint8_t ordered = 0;        // the target was given by a command
    Core::Pad<2> pad0 = {};
    int32_t progressMs = 0;     // spent converting the current target; 0 not begun
    int32_t chaseMs = 0;        // until the next re-route towards a target out of range
    int32_t searchMs = 0;       // until the next look for someone to heal
    int32_t rollMs = 0;         // until the next conversion roll
    uint8_t busy = 0;           // healed or worked on a conversion in this step (its animation reads it)
    Core::Pad<7> pad1 = {};
};

// On a unit changing form; it cannot move or fight meanwhile.
struct Transforming {
    int32_t counterpart = -1;     // unit id it becomes
    int32_t msLeft = 4000;        // drops 16 a step
    int32_t msTotal = 4000;       // length of the change, for progress display
    uint8_t toPacked = 0;         // 1 packing, 0 unpacking
    Core::Pad<3> pad0 = {};
    Entity thenAttack = kNull;    // attacked once unpacked; null none
};

// On a packed unit ordered to attack: it walks into range, unpacks and attacks.
struct Assaulting {
    Entity target = kNull;
    int32_t replanMs = 0;         // until the route is looked at again
    int32_t failures = 0;         // routes that came back empty in a row
};

// On a unit carrying a relic; the relic has no Transform meanwhile.
struct RelicBearer {
    Entity relic = kNull;
    int32_t formerUnit = -1;   // unit id before it took the relic
};

// On a building keeping relics.
struct RelicShrine {
    std::vector<Entity> relics;  // in deposit order
    Core::Fixed32 goldCarry;     // earned, not yet credited
};

// On a unit sent to fetch a relic or to put one into a building.
struct RelicErrand {
    Entity relic = kNull;      // to fetch; null when depositing
    Entity shrine = kNull;     // to deposit in; null when fetching
    int32_t attempts = 0;      // re-routes made
};

} // namespace ECS::Components
