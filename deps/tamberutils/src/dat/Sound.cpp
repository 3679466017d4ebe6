/*
 * Reads, writes and compares one sound and its list of items. The version set on the sound is
 * passed to its items and decides which optional head fields are present.
 */
#include "deps/tamberutils/src/dat/Sound.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Sound";
}

void Sound::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    for (SoundItem& item : Items) item.setGameVersion(v);
}

void Sound::serializeObject() {
    serialize<int16_t>(ID);
    serialize<int16_t>(PlayDelay);
    // The count stands before the optional head fields but the items come after them, so it waits
    // in a local until the last call.
    uint16_t itemCount = 0;
    serializeSize<uint16_t>(itemCount, Items.size());
    if (gameVersion >= GameVersion::Test) serialize<int32_t>(CacheTime);
    // Version 15 has both optional fields: 6 + 4 + 2 = 12 head bytes.
    if (gameVersion == GameVersion::Trial8 ||
        (gameVersion >= GameVersion::RemasterC11 && gameVersion <= GameVersion::RemasterC17))
        serialize<int16_t>(TotalProbability);
    serialize<SoundItem>(Items, itemCount);
}

bool Sound::compareTo(const Sound& other) const {
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(PlayDelay);
    TAMBER_COMPARE(CacheTime);
    TAMBER_COMPARE(TotalProbability);
    TAMBER_COMPARE_VECTOR(Items);
    return true;
}

} // namespace tamber
