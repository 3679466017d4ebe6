// Rendering::Alerts — the ring of the five latest alerts: places on the minimap where something the
// local player should look at has just happened, drawn as shrinking squares by the minimap; most also
// post a caption line. Main thread only.
//
//   Alert, Stage, State, Ring, Reset, StageAt   the ring and how an alert ages
//   Raise                                       a new alert, or the latest refreshed for the same entity
//   Take, Caption, WhereIs                      a notice as alert and caption; a caption; an entity's place
//   TakeAlarms, Update                          the game sounds' alarms; the frame's alarms, notices and flares
#pragma once

#include "core/Fixed32.h"
#include "sim/Events.h"
#include "sim/Registry.h"

#include <string>

#include <array>
#include <cstdint>

namespace Rendering::Alerts {

struct Alert {
    bool active = false;
    ECS::Entity entity = ECS::kNull;    // null when the alert belongs to no entity
    ECS::Components::Vector2D position; // tiles
    uint32_t start = 0;                 // wall-clock ms when raised or last refreshed
};

struct Stage {
    uint32_t below_ms;  // the stage lasts while the alert is younger than this
    int32_t size;       // half the square's side, pixels
    uint8_t colour;     // main-palette index
};

// How an alert looks as it ages; from the last limit on it is no longer drawn.
inline constexpr std::array<Stage, 6> kStages = {{
    {700, 16, 71}, {1000, 11, 70}, {1300, 8, 69}, {1600, 6, 68}, {1900, 4, 67}, {2400, 2, 66},
}};

struct State {
    std::array<Alert, 5> alerts{};
    int32_t next = 0;       // the slot the next new alert takes
    int32_t latest = -1;    // the newest alert's slot, -1 none
    int32_t cursor = 0;     // the slot the go-to-alert command shows next
    bool wrapped = false;   // every slot has held an alert
    uint64_t events_heard = 0;
    uint64_t flares_heard = 0;
};

// The process-wide ring.
inline State& Ring() {
    static State g;
    return g;
}

// Back to a game's start.
inline void Reset() { Ring() = State{}; }

// The stage of an alert of age ms; null once it is too old to be drawn.
inline const Stage* StageAt(uint32_t age_ms) {
    for (const Stage& s : kStages)
        if (age_ms < s.below_ms) return &s;
    return nullptr;
}

void Raise(ECS::Entity entity, ECS::Components::Vector2D position);
// out: the local player has been defeated; then only the blink of gained entities is left.
void Take(const ECS::Registry& registry, const ECS::Events::Event& event, uint8_t player, bool out);
// The entry filled with the one argument, posted in white while the captions flag is on.
void Caption(int32_t id, const std::string& argument);
// A building's footprint centre, another entity's position; fallback for an invalid or unplaced one.
ECS::Components::Vector2D WhereIs(const ECS::Registry& registry, ECS::Entity entity,
                                  ECS::Components::Vector2D fallback);
// The alarms the game sounds raised since the last call, as captions (attacks only) and alerts; then
// none are left.
void TakeAlarms(const ECS::Registry& registry);
// The raised alarms, then the notices and the flares the local player sees, taken once each.
void Update(const ECS::Registry& registry, uint8_t player);

} // namespace Rendering::Alerts
