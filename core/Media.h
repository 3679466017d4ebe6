// Core::Media — what media.json adds to the graphics: the sound a graphic plays, sounds tied to frames
// per facing, the overlay pieces ("deltas") drawn with a graphic, and the sound definitions that group
// weighted sound files. Four process-wide lists indexed by id, filled once by Load at start-up.
//
//   g_deltas, g_graphic_sound, g_frame_sounds   by graphic id, as long as the highest graphic listed + 1
//   g_sounds                                    by sound id, as long as the highest sound listed + 1
//
// Readers index the lists directly or through the lookups below, which answer the fallbacks for an id
// that is negative or past the end. Ids above 65535 make Load fail; a failed Load changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Core::Media {

// One overlay piece of a graphic.
struct Delta {
    int32_t graphic = -1;   // the piece's graphic; negative: the graphic that owns the list
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    int32_t fourth = 0;     // carried as read
    friend bool operator==(const Delta&, const Delta&) = default;
};

// The frame sounds of one facing: up to three {frame, sound} pairs, {-1, -1} when not given.
struct AngleSounds {
    std::array<std::pair<int32_t, int32_t>, 3> pairs{{{-1, -1}, {-1, -1}, {-1, -1}}};
    friend bool operator==(const AngleSounds&, const AngleSounds&) = default;
};

// One weighted sound file of a definition.
struct SoundItem {
    int32_t resource = -1;      // sound resource id
    int32_t probability = 100;  // weight
    int32_t civ = -1;           // -1: for every civilisation without an item of its own in the set
    friend bool operator==(const SoundItem&, const SoundItem&) = default;
};

// One sound definition; a slot media.json does not list is not defined, total 100, no items.
struct SoundSet {
    bool defined = false;
    int32_t delay = 0;
    int32_t total = 100;
    std::vector<SoundItem> items;
};

extern std::vector<std::vector<Delta>> g_deltas;
extern std::vector<int32_t> g_graphic_sound;             // -1: no sound
extern std::vector<std::vector<AngleSounds>> g_frame_sounds;
extern std::vector<SoundSet> g_sounds;

extern const std::vector<Delta> kNoDeltas;
extern const std::vector<AngleSounds> kNoFrameSounds;

// Reads media.json; false when it cannot be opened (named on standard error), does not parse or is
// malformed, the tables then unchanged. Logs "[Media] Loaded deltas and sounds for ..." on success.
bool Load(const std::string& path, std::string* why = nullptr);

// The graphic's deltas; kNoDeltas for an id outside g_deltas.
const std::vector<Delta>& DeltasOf(int32_t graphic);
// The graphic's frame sounds by facing; kNoFrameSounds outside g_frame_sounds.
const std::vector<AngleSounds>& FrameSoundsOf(int32_t graphic);
// The graphic's sound id; -1 outside g_graphic_sound.
int32_t SoundOf(int32_t graphic);
// The sound definition when it is defined and has items; null otherwise (no sound).
const SoundSet* PlayableSound(int32_t sound);

} // namespace Core::Media
