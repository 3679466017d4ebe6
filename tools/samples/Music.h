// Samples::Music — the sample music: a small sequencer of our own that writes a piece per playlist slot
// (the menu theme and the in-game tracks) from a seed: a chord loop in a key and mode, a bass, a pad, a
// plucked or belled melody that wanders over the chord tones, and a frame drum, in sections that vary
// the loop and fade at the end. Deterministic: a slot always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

inline constexpr uint32_t kMusicRate = 22050;

struct MusicTrack {
    std::string name;  // the file name the game plays, without its extension ("OPEN", "MUSIC1", ...)
    int32_t seed = 0;
    int32_t seconds = 0;
};

// The tracks the sample set ships: the menu theme, four in-game tracks, the credits' track and the
// fourteen civilisation themes.
std::vector<MusicTrack> MusicTracks();

// The samples of a track, 16-bit mono at kMusicRate.
std::vector<int16_t> RenderMusic(const MusicTrack& track);

} // namespace Samples
