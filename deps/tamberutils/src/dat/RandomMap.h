// The random-map section of the rules file: the map definitions with their land, terrain, object and
// elevation placements. From version 5 every map is stored twice: all maps in header form, then all maps
// again in data form with their lists; versions 0 to 4 hold opaque 3408-byte blocks instead.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

// One land of a map (44 bytes, every version).
class MapLand : public ISerializable {
public:
    int32_t LandID = 1;
    int32_t Terrain = -1;
    int32_t LandSpacing = 2;
    int32_t BaseSize = 7;
    int8_t Zone = 0;
    int8_t PlacementType = 1;
    int16_t Padding1 = 0;
    int32_t BaseX = 0;
    int32_t BaseY = 0;
    int8_t LandProportion = 100;
    int8_t ByPlayerFlag = 1;
    int16_t Padding2 = 0;
    int32_t StartAreaRadius = 10;
    int32_t TerrainEdgeFade = 25;
    int32_t Clumpiness = 8;

    void serializeObject() override;
    bool compareTo(const MapLand& other) const;
};

// One terrain placement of a map (24 bytes).
class MapTerrain : public ISerializable {
public:
    int32_t Proportion = 0;
    int32_t Terrain = -1;
    int32_t ClumpCount = 0;
    int32_t EdgeSpacing = 0;
    int32_t PlacementTerrain = -1;
    int32_t Clumpiness = 0;

    void serializeObject() override;
    bool compareTo(const MapTerrain& other) const;
};

// One object placement of a map (44 bytes).
class MapUnit : public ISerializable {
public:
    int32_t Unit = -1;
    int32_t HostTerrain = -1;
    int8_t GroupPlacing = 0;
    int8_t ScaleFlag = 0;
    int16_t Padding1 = 0;
    int32_t ObjectsPerGroup = 1;
    int32_t Fluctuation = 0;
    int32_t GroupsPerPlayer = 1;
    int32_t GroupArea = 1;
    int32_t PlayerID = 0;
    int32_t SetPlaceForAllPlayers = 1;
    int32_t MinDistanceToPlayers = 2;
    int32_t MaxDistanceToPlayers = 6;

    void serializeObject() override;
    bool compareTo(const MapUnit& other) const;
};

// One elevation placement of a map (24 bytes).
class MapElevation : public ISerializable {
public:
    int32_t Proportion = 0;
    int32_t Terrain = -1;
    int32_t ClumpCount = 0;
    int32_t BaseTerrain = -1;
    int32_t BaseElevation = 0;
    int32_t TileSpacing = 0;

    void serializeObject() override;
    bool compareTo(const MapElevation& other) const;
};

// One map. Each run of serializeObject handles one of its two forms and flips HeaderDone: the header
// form (72 bytes: MapID, the header values, the four counts and pointers) when HeaderDone is false, else
// the data form (68 bytes plus the four lists, no MapID). Reading keeps the data form's values.
class MapInfo : public ISerializable {
public:
    int32_t MapID = -1;
    int32_t BorderSouthWest = 0;
    int32_t BorderNorthWest = 0;
    int32_t BorderNorthEast = 0;
    int32_t BorderSouthEast = 0;
    int32_t BorderUsage = 0;
    int32_t WaterShape = 10;
    int32_t BaseTerrain = -1;
    int32_t LandCoverage = 80;
    int32_t UnusedID = 0;
    int32_t MapLandsPtr = 0;
    int32_t MapTerrainsPtr = 0;
    int32_t MapUnitsPtr = 0;
    int32_t MapElevationsPtr = 0;
    std::vector<MapLand> MapLands;
    std::vector<MapTerrain> MapTerrains;
    std::vector<MapUnit> MapUnits;
    std::vector<MapElevation> MapElevations;
    bool HeaderDone = false;  // not in the file: the next run is the data form

    void setGameVersion(GameVersion v) override;  // stores v and hands it to every record of the lists
    void serializeObject() override;
    bool compareTo(const MapInfo& other) const;  // every member but HeaderDone
};

// The section. Every operation runs the whole map list twice (header forms, then data forms), so each
// map's HeaderDone is false again afterwards.
class RandomMaps : public ISerializable {
public:
    static constexpr std::size_t kOldMapSize = 3408;  // bytes of one map block in versions 0 to 4

    int32_t RandomMapsPtr = 0;  // versions 5 and later
    std::vector<MapInfo> Maps;  // versions 5 and later
    std::vector<std::array<int8_t, kOldMapSize>> OldMaps;  // versions 0 to 4, never interpreted

    void setGameVersion(GameVersion v) override;  // stores v and hands it to every map of Maps
    // Versions 0 to 4 read the blocks one by one as they arrive, so a hostile count allocates no more
    // than the input holds.
    void serializeObject() override;
    bool compareTo(const RandomMaps& other) const;  // RandomMapsPtr, then Maps; OldMaps is not compared
};

} // namespace tamber
