/*
 * Reads, writes and compares the random-map section as a tree: the section runs its maps, and each
 * map runs its four record lists. A version set on the section travels down the same path and must
 * be set before serializeObject, which tests it to choose the layout. From version 5 the map list
 * passes through the stream twice, and each map remembers in HeaderDone which form comes next, so
 * the two passes must stay paired.
 */
#include "deps/tamberutils/src/dat/RandomMap.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/RandomMap";
}

// The order of the calls is the file layout: 16 bytes of int32, 4 of small fields, 8 for the base
// position, 4 of small fields and 12 at the end make 44. The padding takes part so that the int32
// values after it keep their offsets.
void MapLand::serializeObject()
{
    serialize<int32_t>(LandID);
    serialize<int32_t>(Terrain);
    serialize<int32_t>(LandSpacing);
    serialize<int32_t>(BaseSize);
    serialize<int8_t>(Zone);
    serialize<int8_t>(PlacementType);
    serialize<int16_t>(Padding1);
    serialize<int32_t>(BaseX);
    serialize<int32_t>(BaseY);
    serialize<int8_t>(LandProportion);
    serialize<int8_t>(ByPlayerFlag);
    serialize<int16_t>(Padding2);
    serialize<int32_t>(StartAreaRadius);
    serialize<int32_t>(TerrainEdgeFade);
    serialize<int32_t>(Clumpiness);
}

bool MapLand::compareTo(const MapLand& other) const
{
    TAMBER_COMPARE(Padding1);
    TAMBER_COMPARE(Padding2);
    TAMBER_COMPARE(BaseSize);
    TAMBER_COMPARE(BaseX);
    TAMBER_COMPARE(BaseY);
    TAMBER_COMPARE(Clumpiness);
    TAMBER_COMPARE(LandID);
    TAMBER_COMPARE(LandSpacing);
    TAMBER_COMPARE(StartAreaRadius);
    TAMBER_COMPARE(Terrain);
    TAMBER_COMPARE(TerrainEdgeFade);
    TAMBER_COMPARE(ByPlayerFlag);
    TAMBER_COMPARE(LandProportion);
    TAMBER_COMPARE(PlacementType);
    TAMBER_COMPARE(Zone);
    return true;
}

void MapTerrain::serializeObject()
{
    // The pointer list walks the members in stream order, so reordering it changes the file
    // format.
    for (int32_t* value : {&Proportion, &Terrain, &ClumpCount, &EdgeSpacing, &PlacementTerrain, &Clumpiness})
        serialize<int32_t>(*value);
}

bool MapTerrain::compareTo(const MapTerrain& other) const
{
    TAMBER_COMPARE(Proportion);
    TAMBER_COMPARE(Terrain);
    TAMBER_COMPARE(ClumpCount);
    TAMBER_COMPARE(EdgeSpacing);
    TAMBER_COMPARE(PlacementTerrain);
    TAMBER_COMPARE(Clumpiness);
    return true;
}

void MapUnit::serializeObject()
{
    serialize<int32_t>(Unit);
    serialize<int32_t>(HostTerrain);
    serialize<int8_t>(GroupPlacing);
    serialize<int8_t>(ScaleFlag);
    serialize<int16_t>(Padding1);
    // Twelve bytes of mixed widths come before this loop; its eight int32 values add 32, giving
    // 44.
    for (int32_t* value : {&ObjectsPerGroup, &Fluctuation, &GroupsPerPlayer, &GroupArea, &PlayerID,
                           &SetPlaceForAllPlayers, &MinDistanceToPlayers, &MaxDistanceToPlayers})
        serialize<int32_t>(*value);
}

bool MapUnit::compareTo(const MapUnit& other) const
{
    TAMBER_COMPARE(Padding1);
    TAMBER_COMPARE(Fluctuation);
    TAMBER_COMPARE(GroupArea);
    TAMBER_COMPARE(GroupsPerPlayer);
    TAMBER_COMPARE(HostTerrain);
    TAMBER_COMPARE(MaxDistanceToPlayers);
    TAMBER_COMPARE(MinDistanceToPlayers);
    TAMBER_COMPARE(ObjectsPerGroup);
    TAMBER_COMPARE(PlayerID);
    TAMBER_COMPARE(SetPlaceForAllPlayers);
    TAMBER_COMPARE(Unit);
    TAMBER_COMPARE(GroupPlacing);
    TAMBER_COMPARE(ScaleFlag);
    return true;
}

void MapElevation::serializeObject()
{
    for (int32_t* value : {&Proportion, &Terrain, &ClumpCount, &BaseTerrain, &BaseElevation, &TileSpacing})
        serialize<int32_t>(*value);
}

bool MapElevation::compareTo(const MapElevation& other) const
{
    TAMBER_COMPARE(Proportion);
    TAMBER_COMPARE(Terrain);
    TAMBER_COMPARE(ClumpCount);
    TAMBER_COMPARE(BaseTerrain);
    TAMBER_COMPARE(BaseElevation);
    TAMBER_COMPARE(TileSpacing);
    return true;
}

void MapInfo::setGameVersion(GameVersion version)
{
    // The base call stores the version for the map itself; the loops then reach the records held
    // at this moment, not ones added afterwards.
    ISerializable::setGameVersion(version);
    for (MapLand& record : MapLands)
        record.setGameVersion(version);
    for (MapTerrain& record : MapTerrains)
        record.setGameVersion(version);
    for (MapUnit& record : MapUnits)
        record.setGameVersion(version);
    for (MapElevation& record : MapElevations)
        record.setGameVersion(version);
}

void MapInfo::serializeObject()
{
    // Copied at the start so that every test in this run sees the same form.
    const bool data = HeaderDone;
    // The data form has no MapID, so a read keeps the one from the header form. This works because
    // a map has the same position in both passes.
    if (!data)
        serialize<int32_t>(MapID);
    // These nine values are in both forms, 36 bytes each time, and on reading the second run
    // overwrites the first. With the four count and pointer pairs (32 bytes) and MapID (4) the
    // header form reaches 72.
    for (int32_t* value : {&BorderSouthWest, &BorderNorthWest, &BorderNorthEast, &BorderSouthEast, &BorderUsage,
                           &WaterShape, &BaseTerrain, &LandCoverage, &UnusedID})
        serialize<int32_t>(*value);

    // The header form's counts only advance the stream; the data form's counts size the lists.
    uint32_t count = 0;
    // The one count variable is reused for all four lists, so each list must be handled before the
    // next serializeSize replaces it.
    serializeSize<uint32_t>(count, MapLands.size());
    // The pointer value is in both forms and stands between a count and its records, so it cannot
    // be moved behind the list.
    serialize<int32_t>(MapLandsPtr);
    if (data)
        serialize<MapLand>(MapLands, count);
    serializeSize<uint32_t>(count, MapTerrains.size());
    serialize<int32_t>(MapTerrainsPtr);
    if (data)
        serialize<MapTerrain>(MapTerrains, count);
    serializeSize<uint32_t>(count, MapUnits.size());
    serialize<int32_t>(MapUnitsPtr);
    if (data)
        serialize<MapUnit>(MapUnits, count);
    serializeSize<uint32_t>(count, MapElevations.size());
    serialize<int32_t>(MapElevationsPtr);
    if (data)
        serialize<MapElevation>(MapElevations, count);

    // The flip comes last and selects the form of the next run: false runs the header form and
    // leaves true, true runs the data form and leaves false. A single run on its own would leave
    // the map expecting its data form.
    HeaderDone = !HeaderDone;
}

bool MapInfo::compareTo(const MapInfo& other) const
{
    TAMBER_COMPARE(MapID);
    TAMBER_COMPARE(BorderSouthWest);
    TAMBER_COMPARE(BorderNorthWest);
    TAMBER_COMPARE(BorderNorthEast);
    TAMBER_COMPARE(BorderSouthEast);
    TAMBER_COMPARE(BorderUsage);
    TAMBER_COMPARE(WaterShape);
    TAMBER_COMPARE(BaseTerrain);
    TAMBER_COMPARE(LandCoverage);
    TAMBER_COMPARE(UnusedID);
    TAMBER_COMPARE(MapLandsPtr);
    TAMBER_COMPARE(MapTerrainsPtr);
    TAMBER_COMPARE(MapUnitsPtr);
    TAMBER_COMPARE(MapElevationsPtr);
    TAMBER_COMPARE_VECTOR(MapLands);
    TAMBER_COMPARE_VECTOR(MapTerrains);
    TAMBER_COMPARE_VECTOR(MapUnits);
    TAMBER_COMPARE_VECTOR(MapElevations);
    return true;
}

// Only Maps needs the version handed on; the old blocks are plain byte arrays without one.
void RandomMaps::setGameVersion(GameVersion version)
{
    ISerializable::setGameVersion(version);
    for (MapInfo& map : Maps)
        map.setGameVersion(version);
}

void RandomMaps::serializeObject()
{
    uint32_t count = 0;
    // Version 4 still uses the block layout; 5 is the first with two passes.
    if (static_cast<int>(gameVersion) >= 5) {
        serializeSize<uint32_t>(count, Maps.size());
        serialize<int32_t>(RandomMapsPtr);
        // The first pass must cover the whole list before the second begins: two maps are stored
        // as header 0, header 1, data 0, data 1. The count is in the stream once and serves both
        // passes.
        serialize<MapInfo>(Maps, count);  // header forms
        serialize<MapInfo>(Maps, count);  // data forms
        return;
    }
    // No pointer follows this count, so two old maps take 4 + 2 x 3408 = 6820 bytes.
    serializeSize<uint32_t>(count, OldMaps.size());
    // Reading into an object that already holds blocks drops those beyond the new count; the rest
    // are overwritten in place by the loop, which appends when it runs out. On writing, the count
    // is the list's own size, so nothing is resized.
    if (isOperation(OpRead) && OldMaps.size() > count)
        OldMaps.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A block is added only once the input is known to go on, so a hostile count costs nothing.
        if (i == OldMaps.size() && isOperation(OpRead))
            OldMaps.emplace_back();  // zero-filled
        serialize<int8_t>(OldMaps[i]);
    }
}

bool RandomMaps::compareTo(const RandomMaps& other) const
{
    TAMBER_COMPARE(RandomMapsPtr);
    TAMBER_COMPARE_VECTOR(Maps);
    return true;
}

} // namespace tamber
