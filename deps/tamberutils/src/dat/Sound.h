// One sound of the rules file's sound list: its number, play delay, cache time, total probability
// and its items (sound files). Head bytes: 6 in version 0, 12 in 15 and 34 to 40, 10 otherwise;
// then each item (SoundItem.h). The item count is a uint16 in the file, taken from Items on writing.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/SoundItem.h"

#include <cstdint>
#include <vector>

namespace tamber {

class Sound : public ISerializable {
public:
    int16_t ID = -1;
    int16_t PlayDelay = 0;
    int32_t CacheTime = 300000;     // versions 1 and later
    int16_t TotalProbability = 100; // versions 15 and 34 to 40
    std::vector<SoundItem> Items;

    // Stores v and hands it to every item.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // ID, PlayDelay, CacheTime, TotalProbability, then Items (sizes, then item by item).
    bool compareTo(const Sound& other) const;
};

} // namespace tamber
