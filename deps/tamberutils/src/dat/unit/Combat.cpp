/*
 * Serialises and compares the combat part: base armour, two counted lists of attack and armour
 * entries, then a run of fixed fields with a few that depend on the version. The width of the base
 * armour also depends on the version, and since it comes first, a wrong version misplaces
 * everything after it.
 */
#include "deps/tamberutils/src/dat/unit/Combat.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Combat";
}

// Nothing has to be passed on, as the list entries are plain structures without a version.
void Combat::setGameVersion(GameVersion version) { ISerializable::setGameVersion(version); }

void Combat::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    if (version <= 9 || (version >= 16 && version <= 19)) {
        // The byte goes through a local because BaseArmor is 16 bits wide; copying it back is what
        // delivers a value that was read. Being unsigned, 200 stays 200 and does not become -56,
        // while -1 comes back as 255.
        uint8_t lowByte = static_cast<uint8_t>(BaseArmor);
        serialize<uint8_t>(lowByte);
        BaseArmor = lowByte;
    } else {
        serialize<int16_t>(BaseArmor);
    }
    uint16_t attackCount = 0;
    serializeSize<uint16_t>(attackCount, Attacks.size());
    // Each list directly follows its own count, attacks first. Three attacks and two armours add
    // 12 + 8 = 20 bytes.
    serialize<AttackOrArmor>(Attacks, attackCount);
    uint16_t armourCount = 0;
    serializeSize<uint16_t>(armourCount, Armours.size());
    serialize<AttackOrArmor>(Armours, armourCount);
    serialize<int16_t>(DefenseTerrainBonus);
    if (version >= 39 && version <= 40) serialize<float>(BonusDamageResistance);
    serialize<float>(MaxRange);
    serialize<float>(BlastWidth);
    serialize<float>(ReloadTime);
    serialize<int16_t>(ProjectileUnitID);
    serialize<int16_t>(AccuracyPercent);
    serialize<int8_t>(BreakOffCombat);
    serialize<int16_t>(FrameDelay);
    // Three floats, 12 bytes, with no count.
    for (float& coordinate : GraphicDisplacement) serialize<float>(coordinate);
    serialize<int8_t>(BlastAttackLevel);
    serialize<float>(MinRange);
    if (version >= 18) serialize<float>(AccuracyDispersion);
    serialize<int16_t>(AttackGraphic);
    // These four fields take 12 bytes, the step from 45 in version 4 to 57 in version 5.
    if (version >= 5) {
        serialize<int16_t>(DisplayedMeleeArmour);
        serialize<int16_t>(DisplayedAttack);
        serialize<float>(DisplayedRange);
        serialize<float>(DisplayedReloadTime);
    }
}

bool Combat::compareTo(const Combat& other) const {
    TAMBER_COMPARE(AccuracyDispersion);
    TAMBER_COMPARE(BlastWidth);
    TAMBER_COMPARE(DisplayedRange);
    TAMBER_COMPARE(DisplayedReloadTime);
    TAMBER_COMPARE(MaxRange);
    TAMBER_COMPARE(MinRange);
    TAMBER_COMPARE(ReloadTime);
    TAMBER_COMPARE(AccuracyPercent);
    TAMBER_COMPARE(AttackGraphic);
    TAMBER_COMPARE(BaseArmor);
    TAMBER_COMPARE(BonusDamageResistance);
    TAMBER_COMPARE(DefenseTerrainBonus);
    TAMBER_COMPARE(DisplayedAttack);
    TAMBER_COMPARE(DisplayedMeleeArmour);
    TAMBER_COMPARE(FrameDelay);
    TAMBER_COMPARE(ProjectileUnitID);
    TAMBER_COMPARE(BlastAttackLevel);
    TAMBER_COMPARE(BreakOffCombat);
    // Compared one coordinate at a time so that the report can name the axis; kSource and __LINE__
    // give the place.
    if (!compare::part("GraphicDisplacement", "x", kSource, __LINE__, GraphicDisplacement[0],
                       other.GraphicDisplacement[0]))
        return false;
    if (!compare::part("GraphicDisplacement", "y", kSource, __LINE__, GraphicDisplacement[1],
                       other.GraphicDisplacement[1]))
        return false;
    if (!compare::part("GraphicDisplacement", "z", kSource, __LINE__, GraphicDisplacement[2],
                       other.GraphicDisplacement[2]))
        return false;
    // Armours are checked before attacks, the reverse of their file order, so when both lists
    // differ the armours are reported.
    TAMBER_COMPARE_VECTOR(Armours);
    TAMBER_COMPARE_VECTOR(Attacks);
    return true;
}

} // namespace tamber::unit
