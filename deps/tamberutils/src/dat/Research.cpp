/*
 * Reads, writes and compares one technology, with version tests deciding which fields are in the
 * stream. The version must be set first: it sizes the list of required technologies and selects
 * how names are stored. Fields a version lacks keep their values in memory through a read.
 */
#include "deps/tamberutils/src/dat/Research.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Research";

// Two separate inclusive ranges; the versions between them and above the second use
// length-prefixed names.
bool debugNames(GameVersion v) {
    return (v >= GameVersion::Trial1 && v <= GameVersion::Trial8) ||
           (v >= GameVersion::Remaster && v <= GameVersion::RemasterC17);
}
} // namespace

// Both the resize and the stream code take their count from here, so the list and the file layout
// agree.
size_t Tech::getRequiredTechsSize() const { return gameVersion <= GameVersion::ClassicPreview ? 4 : 6; }

void Tech::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    // Going from 4 to 6 entries turns 1,2,3,4 into 1,2,3,4,-1,-1; going back loses the last two.
    // RequiredTechCount is not adjusted.
    RequiredTechs.resize(getRequiredTechsSize(), -1);
}

void Tech::serializeName(std::string& name) {
    // The length counts one NUL, which the fixed-width form of that length writes after the text.
    uint16_t length = name.empty() ? 0 : static_cast<uint16_t>(name.size() + 1);
    // On writing, "abc" gives length 4 and four bytes of text; an empty name is the zero length
    // alone. On reading, the value from the stream replaces the one computed above.
    serialize<uint16_t>(length);
    if (length > 0) serialize<std::string>(name, length);
}

void Tech::serializeObject() {
    // No count precedes these entries; the reader knows it from the version alone.
    serialize<int16_t>(RequiredTechs, getRequiredTechsSize());
    for (auto& cost : ResourceCosts) serialize(cost);
    serialize<int16_t>(RequiredTechCount);
    if (gameVersion >= GameVersion::ClassicBeta) {
        serialize<int16_t>(Civ);
        serialize<int16_t>(FullTechMode);
    }
    serialize<int16_t>(ResearchLocation);
    if (gameVersion >= GameVersion::EarlyC) {
        serialize<uint16_t>(LanguageDLLName);
        serialize<uint16_t>(LanguageDLLDescription);
    }
    serialize<int16_t>(ResearchTime);
    serialize<int16_t>(EffectID);
    serialize<int16_t>(Type);
    serialize<int16_t>(IconID);
    serialize<int8_t>(ButtonID);
    if (gameVersion >= GameVersion::FirstBeta) {
        serialize<int32_t>(LanguageDLLHelp);
        serialize<int32_t>(LanguageDLLTechTree);
        serialize<int32_t>(HotKey);
    }
    if (debugNames(gameVersion)) {
        serializeDebugString(Name);
    } else {
        serializeName(Name);
        if (gameVersion >= GameVersion::SpinOff) serializeName(Name2);
    }
    // This test stands outside the name branches because the byte follows the name, and these
    // versions use the debug form.
    if (gameVersion >= GameVersion::RemasterC15 && gameVersion <= GameVersion::RemasterC17)
        serialize<int8_t>(TrailingByte);
}

bool Tech::compareTo(const Tech& other) const {
    TAMBER_COMPARE(Civ);
    TAMBER_COMPARE(EffectID);
    TAMBER_COMPARE(FullTechMode);
    TAMBER_COMPARE(IconID);
    TAMBER_COMPARE(RequiredTechCount);
    TAMBER_COMPARE(ResearchLocation);
    TAMBER_COMPARE(ResearchTime);
    TAMBER_COMPARE(Type);
    TAMBER_COMPARE(HotKey);
    TAMBER_COMPARE(LanguageDLLHelp);
    TAMBER_COMPARE(LanguageDLLTechTree);
    TAMBER_COMPARE(ButtonID);
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE(Name2);
    TAMBER_COMPARE_ARRAY(ResourceCosts);
    TAMBER_COMPARE_VECTOR(RequiredTechs);
    TAMBER_COMPARE(LanguageDLLDescription);
    TAMBER_COMPARE(LanguageDLLName);
    return true;
}

} // namespace tamber
