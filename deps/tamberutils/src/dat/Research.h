// One technology of the rules file: the technologies it requires, three costs, where and how long it is
// researched, the effect it applies (an index into the effect list) and how it is shown.
//
// Version 19 bytes: 6 required techs (int16), 3 costs of 5 bytes (Resource<short, signed char>), then
// RequiredTechCount, Civ, FullTechMode, ResearchLocation, LanguageDLLName, LanguageDLLDescription,
// ResearchTime, EffectID, Type, IconID (2 bytes each), ButtonID (1), LanguageDLLHelp,
// LanguageDLLTechTree, HotKey (4 each), a uint16 name length (characters plus one NUL, 0 when empty)
// and the name: 62 bytes plus the length. By version: 4 required techs up to 16; Civ and FullTechMode
// from 18; the two uint16 language ids from 4; the three int32 from 5; the name as a debug string in 8
// to 15 and 24 to 40; Name2 after Name in 41 and 42; TrailingByte last in 38 to 40.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamber {

class Tech : public ISerializable {
public:
    std::vector<int16_t> RequiredTechs; // getRequiredTechsSize() entries once a version is set
    Resource<short, signed char> ResourceCosts[3];
    int16_t RequiredTechCount = 0;
    int16_t Civ = -1;
    int16_t FullTechMode = 0;
    int16_t ResearchLocation = -1;
    uint16_t LanguageDLLName = 7000;
    uint16_t LanguageDLLDescription = 8000;
    int16_t ResearchTime = 0;
    int16_t EffectID = -1;
    int16_t Type = 0;
    int16_t IconID = -1;
    int8_t ButtonID = 0;
    int32_t LanguageDLLHelp = 107000;
    int32_t LanguageDLLTechTree = 150000;
    int32_t HotKey = -1;
    std::string Name;
    std::string Name2;
    int8_t TrailingByte = 0;

    // Required techs in the current version: 4 up to 16, 6 above.
    size_t getRequiredTechsSize() const;

    // Stores v and resizes RequiredTechs to its count (new entries -1, surplus dropped).
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // Civ, EffectID, FullTechMode, IconID, RequiredTechCount, ResearchLocation, ResearchTime, Type,
    // HotKey, LanguageDLLHelp, LanguageDLLTechTree, ButtonID, Name, Name2, ResourceCosts, RequiredTechs,
    // LanguageDLLDescription, LanguageDLLName; TrailingByte is left to the rules file's comparison.
    bool compareTo(const Tech& other) const;

private:
    void serializeName(std::string& name);
};

} // namespace tamber
