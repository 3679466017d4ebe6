// Samples::Sounds — synthesised sample sounds: short voices, strikes, knocks, rumbles, chimes and horns,
// 16-bit mono at kSoundRate. Deterministic: a sound id always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace Samples {

inline constexpr uint32_t kSoundRate = 22050;

enum class SoundRole : uint8_t {
    Voice,      // a unit's selection or acknowledgement line: two syllables
    Cry,        // a dying person or animal: a falling tone
    Strike,     // a weapon or tool hitting: a noise burst
    Whoosh,     // an arrow loosed: a sweep of noise
    Knock,      // hammering or building: repeated knocks
    Rumble,     // collapse or damage: low noise
    Chime,      // a notice: a rising arpeggio
    Horn,       // an alarm: a pulsed horn
};

// The samples of sound id in its role; variant picks among otherwise equal sounds of one role.
std::vector<int16_t> SampleSound(uint32_t id, SoundRole role);

} // namespace Samples
