// Samples::Narration — a narrator's voice of our own: phrases of words of syllables, each a consonant
// (a hiss, a burst or a hum) and a vowel (a glottal buzz through three formants that glide from the last
// vowel's), the pitch falling across a phrase, pauses between words and longer ones between phrases. It
// carries no words, only the sound of someone telling. Deterministic: a seed always gives the same voice.
#pragma once

#include <cstdint>
#include <vector>

namespace Samples {

inline constexpr uint32_t kNarrationRate = 22050;

// About `seconds` of narration (16-bit mono at kNarrationRate), in a voice picked by seed.
std::vector<int16_t> NarrationVoice(uint32_t seed, float seconds);

} // namespace Samples
