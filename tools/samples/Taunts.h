// Samples::Taunts — short voice-like calls for the chat's taunt numbers, made by a small formant synthesis
// of our own: a pulse train at a falling pitch through three vowel resonances, with shaped noise for the
// consonants. Deterministic: a taunt always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

struct Taunt {
    int32_t number = 0;  // 1..30, the number a chat line holds
    std::string name;    // the words, as the file is named ("01 Yes")
};

// The taunts the sample set ships.
std::vector<Taunt> Taunts();

// The file name the taunt table reads: two digits, a blank and the name, without the extension.
std::string TauntFileName(const Taunt& taunt);

// The samples of a taunt, 16-bit mono at kMusicRate; empty for a number the set has no words for.
std::vector<int16_t> RenderTaunt(const Taunt& taunt);

} // namespace Samples
