// The tech-tree layout at the end of the rules file (versions 17 and later): age rows and the building,
// unit and research nodes that hang in them. Every age and node embeds a slot block (techtree::Common).
//
//   techtree::Common    slot block: SlotsUsed, then S UnitResearch and S Mode values (int32)
//   TechTreeAge         an age row: id, status, three id lists, slot block, Z zone bytes twice
//   BuildingConnection  a building node        UnitConnection  a unit node
//   ResearchConnection  a research node        TechTree        the four counts and the four lists
//
// By version:            0 to 17          18 to 40         41 and 42
//   slots S              5                10               20
//   zones Z              3                10               20
//   id lists             a dropped byte   uint8 count      uint8 count
//                        and 40 entries   and the entries  and the entries
//   unit-node count      uint8            uint8            uint16
//
// Record sizes (n: entries of the record's id lists together): slot block 44 / 84 / 164; age 544 /
// 118 + 4n / 218 + 4n; building node 551 / 111 + 4n / 191 + 4n; unit node 234 / 114 + 4n / 194 + 4n;
// research node 548 / 108 + 4n / 188 + 4n; the tree's head 8 bytes (9 in 41 and 42). A list longer than
// its count can hold is cut to the count's low bits on writing, with the core's warning.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <cstdint>
#include <vector>

namespace tamber {
namespace techtree {

// Slots of a slot block in version v: 5 up to 17, 10 up to 40, 20 above.
size_t slotCount(GameVersion v);

// The slot block of every age and node.
class Common : public ISerializable {
public:
    int32_t SlotsUsed = 0;
    std::vector<int32_t> UnitResearch; // S entries once a version is set
    std::vector<int32_t> Mode;         // S entries once a version is set

    // Stores v and resizes both lists to S (new entries 0, surplus dropped).
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // SlotsUsed, UnitResearch, Mode.
    bool compareTo(const Common& other) const;
};

// A record with id lists: in versions 18 and later a uint8 count and that many int32; up to 17 one
// byte read and dropped (written 0) and exactly 40 int32.
class IdListRecord : public ISerializable {
protected:
    void serializeIdList(std::vector<int32_t>& list);
};

} // namespace techtree

class TechTreeAge : public techtree::IdListRecord {
public:
    int32_t ID = -1;
    int8_t Status = 2;
    std::vector<int32_t> Buildings;
    std::vector<int32_t> Units;
    std::vector<int32_t> Techs;
    techtree::Common Common;
    int8_t NumBuildingLevels = 0;
    std::vector<int8_t> BuildingsPerZone;   // Z entries once a version is set
    std::vector<int8_t> GroupLengthPerZone; // Z entries once a version is set
    int8_t MaxAgeLength = 0;
    int32_t LineMode = 0;

    // Zones in the current version: 20 above 40, 10 from 18, 3 below 18.
    size_t getZoneCount() const;

    // Stores v, hands it to Common, resizes both zone lists to Z (new entries 0).
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // ID, LineMode, MaxAgeLength, NumBuildingLevels, Status, Buildings, Techs, Units, BuildingsPerZone,
    // GroupLengthPerZone, then Common.
    bool compareTo(const TechTreeAge& other) const;
};

class BuildingConnection : public techtree::IdListRecord {
public:
    int32_t ID = -1;
    int8_t Status = 2;
    std::vector<int32_t> Buildings;
    std::vector<int32_t> Units;
    std::vector<int32_t> Techs;
    techtree::Common Common;
    int8_t LocationInAge = 0;
    std::vector<int8_t> UnitsTechsTotal; // five entries in every version
    std::vector<int8_t> UnitsTechsFirst; // five entries in every version
    int32_t LineMode = 0;
    int32_t EnablingResearch = 0;

    BuildingConnection();

    // Stores v and hands it to Common.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // EnablingResearch, ID, LineMode, LocationInAge, Status, Buildings, Techs, Units, UnitsTechsFirst,
    // UnitsTechsTotal, Common.
    bool compareTo(const BuildingConnection& other) const;
};

class UnitConnection : public techtree::IdListRecord {
public:
    int32_t ID = -1;
    int8_t Status = 2;
    int32_t UpperBuilding = -1;
    techtree::Common Common;
    int32_t VerticalLine = -1;
    std::vector<int32_t> Units;
    int32_t LocationInAge = 0;
    int32_t RequiredResearch = -1;
    int32_t LineMode = 0;
    int32_t EnablingResearch = -1;

    // Stores v and hands it to Common.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // EnablingResearch, ID, LineMode, LocationInAge, RequiredResearch, UpperBuilding, VerticalLine,
    // Status, Units, Common.
    bool compareTo(const UnitConnection& other) const;
};

class ResearchConnection : public techtree::IdListRecord {
public:
    int32_t ID = -1;
    int8_t Status = 2;
    int32_t UpperBuilding = -1;
    std::vector<int32_t> Buildings;
    std::vector<int32_t> Units;
    std::vector<int32_t> Techs;
    techtree::Common Common;
    int32_t VerticalLine = 0;
    int32_t LocationInAge = 0;
    int32_t LineMode = 0;

    // Stores v and hands it to Common.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // ID, LineMode, LocationInAge, UpperBuilding, VerticalLine, Status, Buildings, Techs, Units, Common.
    bool compareTo(const ResearchConnection& other) const;
};

class TechTree : public ISerializable {
public:
    int32_t TotalUnitTechGroups = 1;
    std::vector<TechTreeAge> TechTreeAges;
    std::vector<BuildingConnection> BuildingConnections;
    std::vector<UnitConnection> UnitConnections;
    std::vector<ResearchConnection> ResearchConnections;

    // Fixed id-list length of versions up to 17: 40 in every version.
    size_t getCount() const { return 40; }

    // Stores v and hands it to every age, building node, unit node and research node, in that order.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // TotalUnitTechGroups, TechTreeAges, UnitConnections, BuildingConnections, ResearchConnections.
    bool compareTo(const TechTree& other) const;
};

} // namespace tamber
