// Rendering::UIRenderer — the production overview over the world view: one icon per distinct unit or
// research across the local player's queues, with its count and a bar for the one furthest along; the
// production slots of one building for the unit panel; and the interface's batch of filled rectangles.
//
//   QueueingBuildings, QueueOverview, LayOverview, DrawQueueOverview, QueueEntryAt
//   BuildQueueSlots       the slots of the selected building (BuildQueueSlotsFor: of any one)
//   DrawItemIcon          the icon of a unit or research in the local player's colours
//   FillBatch             rectangles of one colour filled in one call
//
// Main thread only.
#pragma once

#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

// Rectangles of one colour, collected into the process-wide list and filled together.
struct FillBatch {
    SDL_Renderer* renderer = nullptr;
    SDL_Color colour{0, 0, 0, 255};

    static std::vector<SDL_FRect>& Rects();
    // Fills the list in the batch's colour with one call and empties it; nothing for an empty list.
    static void Flush(FillBatch& batch);
};

// The local player's complete buildings with a non-empty queue, the registry view's order reversed.
const std::vector<ECS::Entity>& QueueingBuildings(const ECS::Registry& registry);

struct OverviewLayout {
    int32_t x0 = 0, y0 = 0;  // the first icon's top-left, frame pixels
    int32_t size = 36;
    int32_t pitch = 37;
    int32_t columns = 1;
};
// The strip's layout for a frame of w x h.
OverviewLayout LayOverview(int32_t w, int32_t h);

namespace UIRenderer {

inline constexpr int32_t kOverviewEntries = 48;

struct QueueEntry {
    uint8_t kind = 0;     // 0 a unit, 1 a research
    int32_t id = -1;
    uint8_t waiting = 0;  // 0 made now (the leading run of a queue), 1 waiting behind
    int32_t count = 0;
    int32_t progress = 0; // ms, of the most advanced building making it; 0 and 0 when none is timed
    int32_t total = 0;
};
using Overview = std::array<QueueEntry, kOverviewEntries>;

struct QueueSlot {
    int32_t index = 0;    // queue position of the last item it stands for
    int32_t id = -1;
    int32_t count = 0;
    uint8_t kind = 0;     // 1 a research
    SDL_FRect rect{};
};
using Slots = std::array<QueueSlot, 15>;

// Fills at most 48 entries; their number.
int32_t QueueOverview(const ECS::Registry& registry, Overview& entries);

// Draws the strip; the height it takes below the view's top, 0 when nothing is drawn.
int32_t DrawQueueOverview(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl);
int32_t DrawQueueOverview(ECS::Simulation& world, SDL_Renderer* sdl, int32_t w, int32_t h);

// The index of the entry under frame point (x, y), copied into out; -1 for none or with the option off.
int32_t QueueEntryAt(const ECS::Simulation& world, int32_t w, int32_t h, int32_t x, int32_t y, QueueEntry& out);

// The production slots of building for a panel of logical width w, at most 15: consecutive equal units
// share one slot, researches never do.
int32_t BuildQueueSlotsFor(const ECS::Registry& registry, ECS::Entity building, int32_t w, Slots& slots);
// The slots of the local player's selected building; 0 when no building is selected.
int32_t BuildQueueSlots(const ECS::Simulation& world, int32_t w, Slots& slots);

// A research's icon in the research sheet, or the icon of the local player's rules for a unit in its
// sheet, into dst in the local player's colours; nothing for an unknown technology or a unit without
// rules.
void DrawItemIcon(const ECS::Simulation& world, SDL_Renderer* sdl, uint8_t kind, int32_t id, const SDL_Rect& dst);

} // namespace UIRenderer
} // namespace Rendering
