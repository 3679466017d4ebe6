// Samples::Sounds — synthesised sample sounds, 16-bit mono at kSoundRate, from a few timbres of our own:
// voices (a buzz through two formants), percussive hits (noise and inharmonic metal), a plucked string
// (bow twang), knocks of tools on wood and stone, bells and horns. Every sound set of the tables has a
// sound of its own, and every notice the game plays by fixed id has its own short motif. Deterministic:
// a sound id always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace Samples {

inline constexpr uint32_t kSoundRate = 22050;

enum class SoundRole : uint8_t {
    VillagerSelect, VillagerMove, SoldierSelect, SoldierMove, ManDying, WomanDying, Trained, Damaged,
    SwordStrike, ArrowLoosed, Construction, BuildingSelect, Collapse, AnimalDying, AxeChop, PickStrike,
    ShipSelect, ShipMove,
    Notice,  // a fixed notice id: its motif comes from the id
};

// The role of a sound set by its number in media.json (100 .. 117); Notice for any other.
SoundRole RoleOfSet(int32_t set);

// The samples of sound id in its role; ids of one role differ a little in pitch and rhythm.
std::vector<int16_t> SampleSound(uint32_t id, SoundRole role);

} // namespace Samples
