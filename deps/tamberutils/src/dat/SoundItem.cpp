/*
 * Reads, writes and compares one file entry of a sound. The version governs three things: how the
 * name is stored, how wide the resource id is, and whether the last two fields exist.
 */
#include "deps/tamberutils/src/dat/SoundItem.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/SoundItem";

// Versions whose names are debug strings rather than fixed-width.
bool debugNames(GameVersion v) {
    return (v >= GameVersion::Trial1 && v <= GameVersion::Trial8) ||
           (v >= GameVersion::Remaster && v <= GameVersion::RemasterC17);
}
} // namespace

// The 13 also comes back for debug-name versions, where serializeObject does not ask for it.
size_t SoundItem::getFileNameSize() const { return gameVersion <= GameVersion::RemasterC17 ? 13 : 27; }

void SoundItem::serializeObject() {
    if (debugNames(gameVersion)) serializeDebugString(FileName);
    else serialize<std::string>(FileName, getFileNameSize());
    if (gameVersion == GameVersion::None) {
        // Version 0 stores 16 bits, so the id goes through a narrower local and back; 40000 would
        // become -25536.
        int16_t id = static_cast<int16_t>(ResourceID);
        serialize<int16_t>(id);
        ResourceID = id;
    } else {
        serialize<int32_t>(ResourceID);
    }
    serialize<int16_t>(Probability);
    // With these two fields a version 16 entry has 13+4+2+2+2 = 23 bytes.
    if (gameVersion >= GameVersion::ClassicPreview) {
        serialize<int16_t>(Civilization);
        serialize<int16_t>(IconSet);
    }
}

bool SoundItem::compareTo(const SoundItem& other) const {
    TAMBER_COMPARE(FileName);
    TAMBER_COMPARE(ResourceID);
    TAMBER_COMPARE(Probability);
    TAMBER_COMPARE(Civilization);
    TAMBER_COMPARE(IconSet);
    return true;
}

} // namespace tamber
