// Combat part of the unit types that fight (type 50 and up, not 90): base armour, attack and armour lists,
// ranges, blast, reload, projectile, accuracy, attack graphic and the displayed values. BaseArmor is one
// unsigned byte in versions 0 to 9 and 16 to 19, two bytes otherwise. Without list entries: 45 bytes in
// versions 0 to 4, 57 in 5 to 9, 58 in 10 to 15, 57 in 16 and 17, 61 in 18 and 19, 62 in 20 to 38 and
// 41 to 42, 66 in 39 and 40; each entry adds 4.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/SmallList.h"
#include "deps/tamberutils/src/dat/unit/AttackOrArmor.h"

namespace tamber::unit {

// An attack or armour list; the usual few entries are kept in place.
using AttackOrArmorList = SmallList<AttackOrArmor, 4>;

class Combat : public ISerializable {
public:
    ~Combat() override = default;

    // stores the version
    void setGameVersion(GameVersion version) override;
    // the part's bytes for the version its unit handed down; in the one-byte versions every operation
    // leaves BaseArmor holding its low byte (1000 becomes 232)
    void serializeObject() override;
    // true when every member is equal, those the version does not store included; else prints the first
    // difference
    bool compareTo(const Combat& other) const;

    int16_t BaseArmor = 1000;           // one unsigned byte in versions 0 to 9 and 16 to 19
    AttackOrArmorList Attacks; // each list after a uint16 count
    AttackOrArmorList Armours;
    int16_t DefenseTerrainBonus = -1;
    float BonusDamageResistance = 0; // versions 39 and 40
    float MaxRange = 0;
    float BlastWidth = 0;
    float ReloadTime = 0;
    int16_t ProjectileUnitID = -1;
    int16_t AccuracyPercent = 0;
    int8_t BreakOffCombat = 0;
    int16_t FrameDelay = 0;
    std::array<float, 3> GraphicDisplacement = {0, 0, 0}; // x, y, z
    int8_t BlastAttackLevel = -1;
    float MinRange = 0;
    float AccuracyDispersion = 0; // versions 18 and later
    int16_t AttackGraphic = -1;
    int16_t DisplayedMeleeArmour = 0; // versions 5 and later, as are the three after it
    int16_t DisplayedAttack = 0;
    float DisplayedRange = 0;
    float DisplayedReloadTime = 0;
};

} // namespace tamber::unit
