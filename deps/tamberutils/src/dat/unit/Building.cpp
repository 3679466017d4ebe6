/*
 * Serialises and compares the building part and its annexes. Fields come and go with the version,
 * some for good and some only up to version 40, so each condition below decides the position of
 * what follows it. The annexes have no serialiser of their own; the building writes their fields
 * inside its own record.
 */
#include "deps/tamberutils/src/dat/unit/Building.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
// annexes share the building's file
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Building";
} // namespace

bool BuildingAnnex::compareTo(const BuildingAnnex& other) const {
    TAMBER_COMPARE(UnitID);
    // The two halves of the offset are compared separately, so a difference is reported for the
    // half it is in.
    TAMBER_COMPARE_PART(Misplacement, first, first);
    TAMBER_COMPARE_PART(Misplacement, second, second);
    return true;
}

void Building::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    // Used only for the 32-bit sound ids further down; the graphics have narrower ranges of their
    // own.
    const bool remaster = version >= 26 && version <= 40;
    serialize<int16_t>(ConstructionGraphicID);
    // Open-ended, unlike the graphics after it: version 41 still stores the snow graphic but none
    // of the destruction or research ones.
    if (version >= 20) serialize<int16_t>(SnowGraphicID);
    if (version >= 33 && version <= 40) serialize<int16_t>(DestructionGraphicID);
    if (version >= 35 && version <= 40) serialize<int16_t>(DestructionRubbleGraphicID);
    if (version >= 36 && version <= 40) {
        serialize<int16_t>(ResearchingGraphic);
        serialize<int16_t>(ResearchCompletedGraphic);
    }
    serialize<int8_t>(AdjacentMode);
    serialize<int16_t>(GraphicsAngle);
    serialize<int8_t>(DisappearsWhenBuilt);
    serialize<int16_t>(StackUnitID);
    serialize<int16_t>(FoundationTerrainID);
    serialize<int16_t>(OldOverlayID);
    serialize<int16_t>(TechID);
    if (version >= 16) {
        serialize<int8_t>(CanBurn);
        // Always four annexes with no count, 40 bytes in all. Going field by field keeps any
        // padding inside the struct out of the file.
        for (BuildingAnnex& annex : Annexes) {
            serialize<int16_t>(annex.UnitID);
            serialize<float>(annex.Misplacement.first);
            serialize<float>(annex.Misplacement.second);
        }
        // Sits between the annexes and TransformUnit, so version 17 shifts the rest of the record
        // by 2 bytes compared with 16.
        if (version >= 17) serialize<int16_t>(HeadUnit);
        serialize<int16_t>(TransformUnit);
        serialize<int16_t>(TransformSound);
    }
    // Stored in every version but placed in the middle of the later fields, which is why the
    // version 16 test appears twice, once on each side of it.
    serialize<int16_t>(ConstructionSound);
    // Older records end here, after 16 bytes; the garrison, pile and looting members keep the
    // values they had.
    if (version < 16) return;
    if (remaster) {
        serialize<uint32_t>(WwiseTransformSoundID);
        serialize<uint32_t>(WwiseConstructionSoundID);
    }
    serialize<int8_t>(GarrisonType);
    serialize<float>(GarrisonHealRate);
    serialize<float>(GarrisonRepairRate);
    serialize<int16_t>(PileUnit);
    serialize(LootingTable);
}

bool Building::compareTo(const Building& other) const {
    // The order is by kind and not by file position, with the arrays and 32-bit ids last.
    TAMBER_COMPARE(GarrisonHealRate);
    TAMBER_COMPARE(GarrisonRepairRate);
    TAMBER_COMPARE(ConstructionGraphicID);
    TAMBER_COMPARE(ConstructionSound);
    TAMBER_COMPARE(DestructionGraphicID);
    TAMBER_COMPARE(DestructionRubbleGraphicID);
    TAMBER_COMPARE(FoundationTerrainID);
    TAMBER_COMPARE(GraphicsAngle);
    TAMBER_COMPARE(HeadUnit);
    TAMBER_COMPARE(OldOverlayID);
    TAMBER_COMPARE(PileUnit);
    TAMBER_COMPARE(ResearchCompletedGraphic);
    TAMBER_COMPARE(ResearchingGraphic);
    TAMBER_COMPARE(SnowGraphicID);
    TAMBER_COMPARE(StackUnitID);
    TAMBER_COMPARE(TechID);
    TAMBER_COMPARE(TransformSound);
    TAMBER_COMPARE(TransformUnit);
    TAMBER_COMPARE(AdjacentMode);
    TAMBER_COMPARE(CanBurn);
    TAMBER_COMPARE(DisappearsWhenBuilt);
    TAMBER_COMPARE(GarrisonType);
    TAMBER_COMPARE_ARRAY(LootingTable);
    TAMBER_COMPARE_ARRAY(Annexes);
    TAMBER_COMPARE(WwiseConstructionSoundID);
    TAMBER_COMPARE(WwiseTransformSoundID);
    return true;
}

} // namespace tamber::unit
