// Audio — which game sound the player hears, where and how loud; the device only plays what it is
// given. It reads the world, so it lives beside the message lines rather than in the platform layer.
// Main thread only.
//
//   SoundTable::Pick, g_rng        one sound id of a sound definition, by weighted chance per civilisation
//   Listener, Placement, PlaceAt   the camera's view; a positional sound's volume and pan
//   WorldSounds::FramesPassed      the animation frames an entity went through since it was last heard
//   WorldSounds::Sound, FrameSounds  a sound definition at a placement; an animation's frame sounds
//   Voices::Say, Selected, Placed, Acknowledge   the unit voices
//   Update                         the frame's pass, after the world is drawn
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Audio {

namespace SoundTable {

// The table's own generator; never touches the simulation's.
inline constexpr uint32_t kSeed = 24301;
uint32_t& g_rng();

// The next state of the minimal-standard generator (multiplier 48271, modulus 2^31 - 1).
uint32_t Next(uint32_t state);

// A sound id of media row `row` for civilisation civ (the generic items when civ has none); -1 when
// the row is absent, empty or its weights add up to nothing.
int32_t Pick(int32_t row, int32_t civ);

} // namespace SoundTable

// The camera's view in world pixels: top-left corner and size.
struct Listener {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Placement {
    float volume = 1;  // 0..1
    float pan = 0;     // -0.75..0.75
};

// Where a sound at a point in tiles is heard from the listener; none when it is too far off screen.
std::optional<Placement> PlaceAt(const Listener& listener, ECS::Components::Vector2D tiles);

namespace WorldSounds {

// The frames after `from` up to `to` of an animation of `frames` frames, in order (from -1: 0 to `to`).
std::vector<int32_t> FramesPassed(int32_t from, int32_t to, int32_t frames);

void Sound(int32_t row, int32_t civ, Placement placement);
void FrameSounds(int32_t graphic, uint8_t heading, int32_t from, int32_t to, int32_t frames, int32_t civ,
                 Placement placement);

} // namespace WorldSounds

namespace Voices {

enum class Order : uint8_t { Move = 0, Attack = 1, Work = 2 };

void Say(int32_t row, int32_t civ);
void Selected(const ECS::Registry& registry, uint8_t player);
void Placed(const ECS::Registry& registry, int32_t unit, uint8_t player);
void Acknowledge(const ECS::Registry& registry, ECS::Entity unit, Order order, ECS::Entity target, uint8_t player);

} // namespace Voices

// The player is Core::g_local.
void Update(const ECS::Registry& registry, const Listener& listener, uint8_t player);

} // namespace Audio
