// One file of a sound: its name, resource id, probability weight, civilisation and icon set.
// Bytes: 17 in version 0, 19 in 1 to 7, 23 in 16 to 23, 37 in 41 and 42; with a debug-string name
// 10 + name length in 8 to 15 and 14 + name length in 24 to 40.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <cstdint>
#include <string>

namespace tamber {

class SoundItem : public ISerializable {
public:
    std::string FileName;
    int32_t ResourceID = -1;   // version 0: int16 in the file, held narrowed by any operation
    int16_t Probability = 100;
    int16_t Civilization = -1; // versions 16 and later
    int16_t IconSet = -1;      // versions 16 and later

    // Width of the fixed-width FileName: 13 up to version 40, 27 above (bytes).
    size_t getFileNameSize() const;

    void serializeObject() override;
    // FileName, ResourceID, Probability, Civilization, IconSet, whatever the version.
    bool compareTo(const SoundItem& other) const;
};

} // namespace tamber
