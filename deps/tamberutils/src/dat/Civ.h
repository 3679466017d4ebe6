// One civilisation of the rules file: names, the indices of its tech-tree and team-bonus effects, its
// resource values, icon set and its own copy of every unit type, one per unit slot.
//
// Bytes: PlayerType (int8), the name (20 bytes zero-padded in versions 0 to 7, 16 to 23, 41 and 42; a
// debug string in 8 to 15 and 24 to 40), a uint16 resource count, TechTreeID (int16, from version 2),
// TeamBonusID (int16, from 18), Name2 (20 bytes) and UniqueUnitsTechs (4 int16) in 41 and 42, the
// resources (float each), IconSet (int8), a uint16 slot count, one int32 pointer per slot, then the unit
// of every slot whose pointer is not 0, in slot order.
//
// Units and UnitPointers have one entry per slot; a slot whose pointer is 0 reads as a default unit
// that the file does not carry, and a read leaves it without a record of its own (its pointer is all
// it costs). Writing more than 65,535 resources or slots throws std::runtime_error "Too many
// civilisation entries" before any byte of the civilisation; every operation gives a slot with a
// pointer a record of its own (a default one when it had none).
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/SlotList.h"
#include "deps/tamberutils/src/dat/Unit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamber {

class Civ : public ISerializable {
public:
    int8_t PlayerType = 1;
    std::string Name;
    std::string Name2;
    int16_t TechTreeID = -1;
    int16_t TeamBonusID = -1;
    std::vector<float> Resources;
    int8_t IconSet = 0;
    std::vector<int32_t> UnitPointers;
    SlotList<Unit> Units;
    int16_t UniqueUnitsTechs[4] = {-1, -1, -1, -1};

    // Width of the fixed-width names: 20 (bytes).
    size_t getNameSize() const { return 20; }

    // Stores v and hands it to every unit record held.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // TeamBonusID, TechTreeID, IconSet, PlayerType, Name, Name2, Units (every slot), Resources,
    // UniqueUnitsTechs, UnitPointers.
    bool compareTo(const Civ& other) const;
};

} // namespace tamber
