/*
 * Serialises and compares the part that covers cost, training, projectiles and special graphics.
 * Costs and training fields are in every version, a large block joins them from version 16, and
 * smaller groups open and close inside that block. The groups sit in the middle of the record, so
 * each condition also moves the fields after it.
 */
#include "deps/tamberutils/src/dat/unit/Creatable.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Creatable";
}

Creatable::Creatable() = default;

// The number of costs is the same for every version and is not stored in the file.
std::size_t Creatable::getResourceCostsSize() const { return 3; }

void Creatable::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    // Each cost takes 6 bytes, its three fields together, before the next cost starts.
    for (auto& cost : ResourceCosts) {
        serialize<int16_t>(cost.Type);
        serialize<int16_t>(cost.Amount);
        serialize<int16_t>(cost.Paid);
    }
    serialize<int16_t>(TrainTime);
    serialize<int16_t>(TrainLocationID);
    serialize<int8_t>(ButtonID);
    // Below version 16 this whole block is absent, and the members in it keep their values.
    if (version >= 16) {
        serialize<float>(RearAttackModifier);
        serialize<float>(FlankAttackModifier);
        serialize<int8_t>(CreatableType);
        if (version >= 18) {
            serialize<int8_t>(HeroMode);
            // Stored as 32 bits, unlike the 16-bit graphics just below; the widths are part of the
            // format.
            serialize<int32_t>(GarrisonGraphic);
        }
        // The three groups from here on add up: versions 36 to 38 store 4 extra bytes, 39 stores 4
        // + 12 = 16, and 40 stores 18. Version 41 has none of them.
        if (version >= 36 && version <= 40) {
            serialize<int16_t>(SpawningGraphic);
            serialize<int16_t>(UpgradeGraphic);
        }
        if (version >= 39 && version <= 40) {
            serialize<float>(ExtraFloat1);
            serialize<float>(ExtraFloat2);
            serialize<int16_t>(ExtraInt1);
            serialize<int16_t>(ExtraInt2);
        }
        if (version == 40) serialize<int16_t>(ExtraID);
        serialize<float>(TotalProjectiles);
        serialize<int8_t>(MaxTotalProjectiles);
        for (float& coordinate : ProjectileSpawningArea) serialize<float>(coordinate);
        serialize<int32_t>(SecondaryProjectileUnit);
        serialize<int32_t>(SpecialGraphic);
        serialize<int8_t>(SpecialAbility);
    }
    // Outside the block above because it exists from version 5, yet it closes the record in later
    // versions too.
    if (version >= 5) serialize<int16_t>(DisplayedPierceArmour);
}

bool Creatable::compareTo(const Creatable& other) const {
    TAMBER_COMPARE(FlankAttackModifier);
    TAMBER_COMPARE(RearAttackModifier);
    TAMBER_COMPARE(TotalProjectiles);
    TAMBER_COMPARE(DisplayedPierceArmour);
    TAMBER_COMPARE(SpawningGraphic);
    TAMBER_COMPARE(TrainLocationID);
    TAMBER_COMPARE(TrainTime);
    TAMBER_COMPARE(UpgradeGraphic);
    TAMBER_COMPARE(GarrisonGraphic);
    TAMBER_COMPARE(SecondaryProjectileUnit);
    TAMBER_COMPARE(SpecialGraphic);
    TAMBER_COMPARE(ButtonID);
    TAMBER_COMPARE(CreatableType);
    TAMBER_COMPARE(HeroMode);
    TAMBER_COMPARE(MaxTotalProjectiles);
    TAMBER_COMPARE(SpecialAbility);
    TAMBER_COMPARE_ARRAY(ResourceCosts);
    TAMBER_COMPARE_ARRAY(ProjectileSpawningArea);
    return true;
}

} // namespace tamber::unit
