/*
 * Reads, writes and compares the technology tree: lists of ages, buildings, units and researches,
 * whose nodes share a Common block and one helper for id lists. The tree writes all list sizes
 * first, then the nodes in a fixed order. Slot counts, zone counts and the form of the id lists
 * depend on the version, so it is passed from the tree to its nodes and from each node to its
 * Common before anything is serialised.
 */
#include "deps/tamberutils/src/dat/TechTree.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TechTree";
// Length of every id list in the versions that store no usable count.
constexpr size_t kFixedIdCount = 40;
} // namespace

namespace techtree {

// Common has two arrays of this length and the stream does not state it, so sizing and serialising
// both ask here. With 10 slots a Common block takes 4 + 40 + 40 = 84 bytes; with 5 it takes 44.
size_t slotCount(GameVersion v) {
    if (v <= GameVersion::ClassicAlpha) return 5;
    if (v <= GameVersion::RemasterC17) return 10;
    return 20;
}

void Common::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    // Resizing keeps the leading slots, fills new ones with zero and drops the surplus, so moving
    // to an older version can lose entries. SlotsUsed is left as it is.
    UnitResearch.resize(slotCount(v));
    Mode.resize(slotCount(v));
}

void Common::serializeObject() {
    const size_t slots = slotCount(gameVersion);
    serialize<int32_t>(SlotsUsed);
    // SlotsUsed does not shorten the arrays: all slots of the version are in the stream.
    serialize<int32_t>(UnitResearch, slots);
    serialize<int32_t>(Mode, slots);
}

bool Common::compareTo(const Common& other) const {
    TAMBER_COMPARE(SlotsUsed);
    TAMBER_COMPARE_VECTOR(UnitResearch);
    TAMBER_COMPARE_VECTOR(Mode);
    return true;
}

// Two forms by version. From ClassicBeta on, three ids take 1 + 12 = 13 bytes; before that a list
// takes 1 + 40 x 4 = 161 bytes, however many ids mean something.
void IdListRecord::serializeIdList(std::vector<int32_t>& list) {
    if (gameVersion >= GameVersion::ClassicBeta) {
        // The count is a single byte, so the file can state at most 255 ids for one list.
        uint8_t count = 0;
        serializeSize<uint8_t>(count, list.size());
        serialize<int32_t>(list, count);
    } else {
        // The byte still has to pass through the stream to keep the ids after it aligned. It is
        // written as 0, and a value read into it is discarded.
        uint8_t unused = 0;
        serialize<uint8_t>(unused);
        serialize<int32_t>(list, kFixedIdCount);
    }
}

} // namespace techtree

// ---------------------------------------------------------------------------------------------------

size_t TechTreeAge::getZoneCount() const {
    // Tested from the newest version down, so the second test needs only a lower bound:
    // ClassicBeta through RemasterC17 gives 10 zones, anything earlier 3.
    if (gameVersion > GameVersion::RemasterC17) return 20;
    if (gameVersion >= GameVersion::ClassicBeta) return 10;
    return 3;
}

void TechTreeAge::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    // Common sizes its arrays from its own version, so storing the version on the age alone would
    // leave them at the old length.
    Common.setGameVersion(v);
    // Both zone lists follow the same count, with zero for new zones and the surplus dropped. The
    // id lists need no resize here, as their lengths are settled when they are serialised.
    BuildingsPerZone.resize(getZoneCount());
    GroupLengthPerZone.resize(getZoneCount());
}

void TechTreeAge::serializeObject() {
    serialize<int32_t>(ID);
    serialize<int8_t>(Status);
    serializeIdList(Buildings);
    serializeIdList(Units);
    serializeIdList(Techs);
    serialize<techtree::Common>(Common);
    serialize<int8_t>(NumBuildingLevels);
    // The two lists are stored one after the other without a count, not interleaved by zone: with
    // 3 zones they take 6 bytes, with 20 they take 40.
    serialize<int8_t>(BuildingsPerZone, getZoneCount());
    serialize<int8_t>(GroupLengthPerZone, getZoneCount());
    serialize<int8_t>(MaxAgeLength);
    serialize<int32_t>(LineMode);
}

bool TechTreeAge::compareTo(const TechTreeAge& other) const {
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(LineMode);
    TAMBER_COMPARE(MaxAgeLength);
    TAMBER_COMPARE(NumBuildingLevels);
    TAMBER_COMPARE(Status);
    TAMBER_COMPARE_VECTOR(Buildings);
    TAMBER_COMPARE_VECTOR(Techs);
    TAMBER_COMPARE_VECTOR(Units);
    TAMBER_COMPARE_VECTOR(BuildingsPerZone);
    TAMBER_COMPARE_VECTOR(GroupLengthPerZone);
    // The shared block is compared last by its own method, whose answer becomes the result for the
    // whole age.
    return Common.compareTo(other.Common);
}

// ---------------------------------------------------------------------------------------------------

BuildingConnection::BuildingConnection() : UnitsTechsTotal(5, 0), UnitsTechsFirst(5, 0) {}

// Common alone holds arrays sized by the version; the two five-entry lists get their length from
// the constructor.
void BuildingConnection::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    Common.setGameVersion(v);
}

void BuildingConnection::serializeObject() {
    serialize<int32_t>(ID);
    serialize<int8_t>(Status);
    serializeIdList(Buildings);
    serializeIdList(Units);
    serializeIdList(Techs);
    serialize<techtree::Common>(Common);
    serialize<int8_t>(LocationInAge);
    // Five entries in every version, with no count in the stream.
    serialize<int8_t>(UnitsTechsTotal, 5);
    serialize<int8_t>(UnitsTechsFirst, 5);
    serialize<int32_t>(LineMode);
    serialize<int32_t>(EnablingResearch);
}

bool BuildingConnection::compareTo(const BuildingConnection& other) const {
    TAMBER_COMPARE(EnablingResearch);
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(LineMode);
    TAMBER_COMPARE(LocationInAge);
    TAMBER_COMPARE(Status);
    TAMBER_COMPARE_VECTOR(Buildings);
    TAMBER_COMPARE_VECTOR(Techs);
    TAMBER_COMPARE_VECTOR(Units);
    TAMBER_COMPARE_VECTOR(UnitsTechsFirst);
    TAMBER_COMPARE_VECTOR(UnitsTechsTotal);
    return Common.compareTo(other.Common);
}

void UnitConnection::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    Common.setGameVersion(v);
}

// The order differs from the other nodes: UpperBuilding comes before Common, and the one id list
// follows VerticalLine instead of preceding Common.
void UnitConnection::serializeObject() {
    serialize<int32_t>(ID);
    serialize<int8_t>(Status);
    serialize<int32_t>(UpperBuilding);
    serialize<techtree::Common>(Common);
    serialize<int32_t>(VerticalLine);
    serializeIdList(Units);
    // Four bytes here and in ResearchConnection but one in BuildingConnection, so the node layouts
    // cannot be swapped.
    serialize<int32_t>(LocationInAge);
    serialize<int32_t>(RequiredResearch);
    serialize<int32_t>(LineMode);
    serialize<int32_t>(EnablingResearch);
}

bool UnitConnection::compareTo(const UnitConnection& other) const {
    TAMBER_COMPARE(EnablingResearch);
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(LineMode);
    TAMBER_COMPARE(LocationInAge);
    TAMBER_COMPARE(RequiredResearch);
    TAMBER_COMPARE(UpperBuilding);
    TAMBER_COMPARE(VerticalLine);
    TAMBER_COMPARE(Status);
    TAMBER_COMPARE_VECTOR(Units);
    return Common.compareTo(other.Common);
}

void ResearchConnection::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    Common.setGameVersion(v);
}

// UpperBuilding stands before the three id lists, and the record ends with LineMode, without the
// EnablingResearch that ends building and unit nodes.
void ResearchConnection::serializeObject() {
    serialize<int32_t>(ID);
    serialize<int8_t>(Status);
    serialize<int32_t>(UpperBuilding);
    serializeIdList(Buildings);
    serializeIdList(Units);
    serializeIdList(Techs);
    serialize<techtree::Common>(Common);
    serialize<int32_t>(VerticalLine);
    serialize<int32_t>(LocationInAge);
    serialize<int32_t>(LineMode);
}

bool ResearchConnection::compareTo(const ResearchConnection& other) const {
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(LineMode);
    TAMBER_COMPARE(LocationInAge);
    TAMBER_COMPARE(UpperBuilding);
    TAMBER_COMPARE(VerticalLine);
    TAMBER_COMPARE(Status);
    TAMBER_COMPARE_VECTOR(Buildings);
    TAMBER_COMPARE_VECTOR(Techs);
    TAMBER_COMPARE_VECTOR(Units);
    return Common.compareTo(other.Common);
}

// ---------------------------------------------------------------------------------------------------

void TechTree::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    // Each node passes the version on to its own Common, so this one call prepares the whole tree
    // as it stands.
    for (TechTreeAge& age : TechTreeAges) age.setGameVersion(v);
    for (BuildingConnection& node : BuildingConnections) node.setGameVersion(v);
    for (UnitConnection& node : UnitConnections) node.setGameVersion(v);
    for (ResearchConnection& node : ResearchConnections) node.setGameVersion(v);
}

// All four counts and TotalUnitTechGroups come before the first node, so the counts are kept in
// locals until their lists are reached. This head takes 8 bytes, or 9 where the unit count is
// wider.
void TechTree::serializeObject() {
    uint8_t ageCount = 0;
    uint8_t buildingCount = 0;
    uint8_t researchCount = 0;
    size_t unitCount = 0;
    serializeSize<uint8_t>(ageCount, TechTreeAges.size());
    serializeSize<uint8_t>(buildingCount, BuildingConnections.size());
    // Only the unit count changes width: 300 units fit its two bytes after RemasterC17, whereas
    // one byte ends at 255. Both branches hand the result to unitCount, so the list call below is
    // the same for either.
    if (gameVersion > GameVersion::RemasterC17) {
        uint16_t count = 0;
        serializeSize<uint16_t>(count, UnitConnections.size());
        unitCount = count;
    } else {
        uint8_t count = 0;
        serializeSize<uint8_t>(count, UnitConnections.size());
        unitCount = count;
    }
    serializeSize<uint8_t>(researchCount, ResearchConnections.size());
    serialize<int32_t>(TotalUnitTechGroups);
    // The lists follow in the order of their counts; swapping two calls would read one kind of
    // node from another's bytes.
    serialize<TechTreeAge>(TechTreeAges, ageCount);
    serialize<BuildingConnection>(BuildingConnections, buildingCount);
    serialize<UnitConnection>(UnitConnections, unitCount);
    serialize<ResearchConnection>(ResearchConnections, researchCount);
}

bool TechTree::compareTo(const TechTree& other) const {
    TAMBER_COMPARE(TotalUnitTechGroups);
    TAMBER_COMPARE_VECTOR(TechTreeAges);
    TAMBER_COMPARE_VECTOR(UnitConnections);
    TAMBER_COMPARE_VECTOR(BuildingConnections);
    TAMBER_COMPARE_VECTOR(ResearchConnections);
    return true;
}

} // namespace tamber
