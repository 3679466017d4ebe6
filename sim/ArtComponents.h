// The components of the art state: what is drawn for an entity and how it animates: plain records, kept in the kernel so that every stage may read them
// without the rules of the subsystem that owns them.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ECS::Components {

// What is drawn for an entity, and its frame clock. renderFlag, renderValueA/B and renderCache are the
// world renderer's own; the simulation only carries them. A saved game stores the whole record as one
// 120-byte image, padding fields included (save/Images.h), so every field keeps its place.
struct Sprite {
    int32_t art = -1;
    int32_t fixedFrame = 0;     // frame of art that does not run through the frame clock
    int32_t shadowArt = -1;
    uint8_t shadowKnown = 0;    // cleared whenever art changes
    uint8_t renderFlag = 0;
    Core::Pad<2> pad0 = {};
    int32_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;  // pixels; width 0 the whole frame
    int32_t placeholderWidth = 32, placeholderHeight = 32;
    int32_t frame = 0;          // 0 to frameCount - 1
    uint8_t stopped = 0;        // the frame clock leaves it alone
    Core::Pad<3> pad1 = {};
    int32_t frameMs = 100;
    int32_t elapsedMs = 0;      // gathered towards the next frame
    int32_t replayMs = 0;       // pause after each run through the frames; 0 loops
    int32_t waitMs = 0;         // left of that pause
    uint8_t once = 0;           // plays once, then stays on its last frame
    uint8_t facing = 0;         // heading 0 to 255
    Core::Pad<2> pad2 = {};
    int32_t turnDelay = 0;      // ms before the next turning step
    int32_t renderValueA = 0, renderValueB = 0;
    uint32_t colour = 0xFFFFFFFFu;  // ARGB of the missing-art box
    int32_t progressFrames = 0;     // construction progress frames; above 0 for a foundation's art
    int32_t firstProgressFrame = 0;
    uint8_t followsParent = 0;      // copies the parent's fixedFrame
    Core::Pad<3> pad3 = {};
    int32_t frameCount = 1;     // frames per facing
    int32_t angleCount = 8;
    uint8_t oriented = 0;       // one row of frames per facing
    uint8_t renderCache = 0;
    uint8_t shown = 0;          // drawn at all: set for buildings, sites and remains with art
    uint8_t shadow = 0;         // drawn as a shadow
    int32_t piece = 0;          // the piece's place among its building's pieces; -1 a shadow or site piece
    uint8_t layered = 0;        // one of the composed layers of a graphic
    uint8_t flip = 0;           // drawn mirrored
    Core::Pad<2> pad4 = {};
    int32_t lift = 0;           // pixels the picture is drawn above its ground point (birds in flight)
};
static_assert(offsetof(Sprite, renderCache) == 105, "a saved sprite's image ends with renderCache at byte 105");

// A unit's art set and animation choice. The defaults are a new unit's before LoadSet.
struct Animation {
    std::array<int32_t, 6> graphics{-1, -1, -1, -1, -1, -1};  // graphic id per kind; -1 no art
    std::array<int32_t, 6> arts{-1, -1, -1, -1, -1, -1};      // SLP per kind; -1 none
    std::array<int32_t, 6> frames{0, 0, 0, 0, 0, 0};          // per facing
    std::array<int32_t, 6> angles{8, 8, 8, 8, 8, 8};          // at least 1
    std::array<int32_t, 6> frameMs{80, 80, 80, 80, 80, 80};
    uint8_t requested = 0;          // the kind the choice asked for last
    uint8_t shown = 0;              // the kind whose art the sprite shows
    VillagerJob villagerJob = VillagerJob::None;  // None for units that are not villagers
    uint8_t female = 0;
    uint8_t restart = 1;            // apply the requested kind afresh next update
    Core::Pad<3> pad0 = {};
};

struct SpritePiece {
    int32_t art = -1;
    int32_t frames = 1;   // at least 1
    int32_t angles = 8;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t order = 0;    // position in its graphic's delta list (from 1) + 8 x the piece's draw layer
};

struct SpritePieces {
    std::array<SpritePiece, 8> pieces{};
    int32_t count = 0;
};

} // namespace ECS::Components
