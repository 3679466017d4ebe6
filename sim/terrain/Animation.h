// ECS::Systems::AnimationSystem — which animation every unit shows and the frame clock of every sprite.
// The sprite component and the step's call are here; the call does nothing until the animation system
// is built.
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Components {

// What is drawn for an entity, and its frame clock.
struct Sprite {
    int32_t art = -1;
    int32_t fixedFrame = 0;
    int32_t shadowArt = -1;
    uint8_t shadowKnown = 0;
    uint8_t renderFlag = 0;
    int32_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;  // pixels; width 0 the whole frame
    int32_t placeholderWidth = 32, placeholderHeight = 32;
    int32_t frame = 0;          // 0 to frameCount - 1
    uint8_t stopped = 0;        // the frame clock leaves it alone
    int32_t frameMs = 100;
    int32_t elapsedMs = 0;
    int32_t replayMs = 0;
    int32_t waitMs = 0;
    uint8_t once = 0;
    uint8_t facing = 0;         // heading 0 to 255
    int32_t turnDelay = 0;      // ms
    int32_t renderValueA = 0, renderValueB = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t progressFrames = 0;
    int32_t firstProgressFrame = 0;
    uint8_t followsParent = 0;
    int32_t frameCount = 1;     // frames per facing
    int32_t angleCount = 8;
    uint8_t oriented = 0;
    uint8_t renderCache = 0;
};

} // namespace ECS::Components

namespace ECS::Systems::AnimationSystem {

// Stage 24: every animation advanced by ms. Not built yet: does nothing.
void Update(Registry& registry, int ms);

} // namespace ECS::Systems::AnimationSystem
