// Creatable part of the unit types that can be trained or built (type 70 and up, not 90): three costs,
// train time and place, button, rear and flank modifiers, volley, garrison and special graphics, hero mode
// and the displayed pierce armour. 23 bytes in versions 0 to 4, 25 in 5 to 15, 60 in 16 and 17, 65 in 18
// to 35 and 41 to 42, 69 in 36 to 38, 81 in 39, 83 in 40.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/Resource.h"

namespace tamber::unit {

class Creatable : public ISerializable {
public:
    Creatable();
    ~Creatable() override = default;

    // 3: the fixed number of cost entries (the file carries no count)
    std::size_t getResourceCostsSize() const;
    // the part's bytes for the version its unit handed down
    void serializeObject() override;
    // true when every compared member is equal (the five Extra fields take no part); else prints the
    // first difference
    bool compareTo(const Creatable& other) const;

    // ButtonID and MaxTotalProjectiles come first so the part packs without holes; serializeObject
    // gives the file's order.
    int8_t ButtonID = -1;
    int8_t MaxTotalProjectiles = 0; // versions 16 and later
    ResourceValue<short, short> ResourceCosts[3]; // no count in the file
    int16_t TrainTime = -1;
    int16_t TrainLocationID = -1;
    float RearAttackModifier = 0; // versions 16 on, as are Flank..., CreatableType and the volley fields
    float FlankAttackModifier = 0;
    int8_t CreatableType = 0;
    int8_t HeroMode = 0; // versions 18 and later, as is GarrisonGraphic
    int32_t GarrisonGraphic = -1;
    float TotalProjectiles = 0;
    float ProjectileSpawningArea[3] = {0, 0, 0};
    int32_t SecondaryProjectileUnit = -1;
    int32_t SpecialGraphic = -1;
    int8_t SpecialAbility = 0;
    int16_t DisplayedPierceArmour = 0; // versions 5 and later
    int16_t SpawningGraphic = -1;      // versions 36 to 40, as is UpgradeGraphic
    int16_t UpgradeGraphic = -1;
    int16_t ExtraID = -1; // version 40 only; the other extras 39 and 40; not compared
    float ExtraFloat1 = 0;
    float ExtraFloat2 = 0;
    int16_t ExtraInt1 = 0;
    int16_t ExtraInt2 = 0;
};

} // namespace tamber::unit
