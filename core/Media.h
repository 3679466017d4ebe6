// Core::Media — what media.json adds to the graphics: the sound a graphic plays, sounds tied to frames
// per facing, the overlay pieces ("deltas") drawn with a graphic, and the sound definitions that group
// weighted sound files (records in core/MediaLists.h). Four process-wide lists indexed by id, filled once
// by Load at start-up; a world reads its own copy (Core::Media::Lists) instead.
//
//   g_deltas, g_graphic_sound, g_frame_sounds   by graphic id, as long as the highest graphic listed + 1
//   g_sounds                                    by sound id, as long as the highest sound listed + 1
//
// Readers index the lists directly or through the lookups below, which answer the fallbacks for an id
// that is negative or past the end. Ids above 65535 make Load fail; a failed Load changes nothing.
#pragma once

#include "core/MediaLists.h"

#include <string>

namespace Core::Media {

extern std::vector<std::vector<Delta>> g_deltas;
extern std::vector<int32_t> g_graphic_sound;             // -1: no sound
extern std::vector<std::vector<AngleSounds>> g_frame_sounds;
extern std::vector<SoundSet> g_sounds;


// The four process-wide lists, copied into one value.
Lists Copy();

// Reads media.json; false when it cannot be opened (named on standard error), does not parse or is
// malformed, the tables then unchanged. A success moves the tables' load generation on (Core::Tables,
// table Media) and records the file's hash. Logs "[Media] Loaded deltas and sounds for ..." on success.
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
