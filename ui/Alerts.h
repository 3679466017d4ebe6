// Rendering::Alerts — the ring of the five latest alerts: places on the minimap where something the
// local player should look at has just happened, drawn as shrinking squares by the minimap.
//
// The record only, for now: nothing raises alerts yet, so the minimap reads an empty ring.
// Main thread only.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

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

} // namespace Rendering::Alerts
