// Building part of unit type 80: construction, snow, destruction and research graphics, adjacency, stack
// unit, foundation terrain, technology, four annexes, head, transform and pile units, sounds, garrison and
// looting table. 16 bytes in versions 0 to 15, 78 in 16, 80 in 17 to 19, 82 in 20 to 25 and 41 to 42, 90 in
// 26 to 32, 92 in 33 and 34, 94 in 35, 98 in 36 to 40. An annex is 10 bytes in every version.
#pragma once

#include <cstdint>
#include <utility>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber::unit {

// One annex of a building: a unit placed with it at an offset. A plain value (10 bytes in the file:
// UnitID, Misplacement first, Misplacement second) whose building serialises its fields.
struct BuildingAnnex {
    // true when every member is equal; else prints the first difference
    bool compareTo(const BuildingAnnex& other) const;

    int16_t UnitID = -1;
    std::pair<float, float> Misplacement = {0, 0};
};

class Building : public ISerializable {
public:
    ~Building() override = default;

    // the part's bytes for the version its unit handed down
    void serializeObject() override;
    // true when every member is equal, those the version does not store included; else prints the first
    // difference
    bool compareTo(const Building& other) const;

    int16_t ConstructionGraphicID = -1;
    int16_t SnowGraphicID = -1;              // versions 20 and later
    int16_t DestructionGraphicID = -1;       // versions 33 to 40
    int16_t DestructionRubbleGraphicID = -1; // versions 35 to 40
    int16_t ResearchingGraphic = -1;         // versions 36 to 40, as is ResearchCompletedGraphic
    int16_t ResearchCompletedGraphic = -1;
    int8_t AdjacentMode = 0;
    int16_t GraphicsAngle = 0;
    int8_t DisappearsWhenBuilt = 0;
    int16_t StackUnitID = -1;
    int16_t FoundationTerrainID = -1;
    int16_t OldOverlayID = -1;
    int16_t TechID = -1;
    int8_t CanBurn = 0; // versions 16 and later, as are the annexes and the fields after ConstructionSound
    BuildingAnnex Annexes[4];
    int16_t HeadUnit = -1; // versions 17 and later
    int16_t TransformUnit = -1;
    int16_t TransformSound = -1;
    int16_t ConstructionSound = -1;     // every version
    uint32_t WwiseTransformSoundID = 0; // versions 26 to 40, as is WwiseConstructionSoundID
    uint32_t WwiseConstructionSoundID = 0;
    int8_t GarrisonType = 0;
    float GarrisonHealRate = 0;
    float GarrisonRepairRate = 0;
    int16_t PileUnit = -1;
    int8_t LootingTable[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace tamber::unit
