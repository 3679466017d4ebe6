// Core::Media, the records — what media.json adds to the graphics: the sound a graphic plays, sounds
// tied to frames per facing, the overlay pieces ("deltas") drawn with a graphic, and the sound
// definitions that group weighted sound files; Lists holds the four lists as one value, which a world
// keeps and reads. The process-wide lists the loader fills are in core/Media.h, barred from the
// simulation.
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

// The four lists as one value: what a world keeps (ECS::Data) and reads through the lookups below.
struct Lists {
    std::vector<std::vector<Delta>> deltas;           // by graphic id
    std::vector<int32_t> graphic_sound;               // by graphic id; -1: no sound
    std::vector<std::vector<AngleSounds>> frame_sounds;  // by graphic id
    std::vector<SoundSet> sounds;                     // by sound id

    // The graphic's deltas; kNoDeltas for an id outside the list.
    const std::vector<Delta>& DeltasOf(int32_t graphic) const;
    // The graphic's frame sounds by facing; kNoFrameSounds outside the list.
    const std::vector<AngleSounds>& FrameSoundsOf(int32_t graphic) const;
    // The graphic's sound id; -1 outside the list.
    int32_t SoundOf(int32_t graphic) const;
    // The sound definition when it is defined and has items; null otherwise (no sound).
    const SoundSet* PlayableSound(int32_t sound) const;
};

extern const std::vector<Delta> kNoDeltas;
extern const std::vector<AngleSounds> kNoFrameSounds;

} // namespace Core::Media
