// The whole rules file in memory: an 8-byte version text and every record section, read, written or
// sized by one serializeObject, the file itself being one raw-deflate stream (no compression while
// RawMode is set). Callers read the public sections directly after load.
//
//   Sections    FileVersion, the two terrain tables and TerrainRestrictions, PlayerColours, Sounds,
//               GraphicPointers and Graphics, TerrainBlock, RandomMaps, Effects, UnitLines (above 40),
//               UnitHeaders (19 and later), Civs, Techs, the seven rule values and TechTree (17 and later)
//   Versions    game, gameName, gameVersionFromString, versionName (GameVersion.h); 24 and 8 are
//               replaced by the version the file's text names while serialising (8 says so on stdout)
//   Files       load / saveAs (IFile.h), saveRaw, extractRaw
//   Names       loadResourceFilenames, resourceFilename, resourceFilenames
//   Compare     compareTo
//
// Top-level shapes: 0 to 5 (no graphic pointers, nothing after the technologies); 6 to 16 (graphic
// pointers); 17 and 18 (second terrain table, the rule values and the tech tree); 19 to 40 (unit
// headers); above 40 (a civilisation count and four int32 after the text, unit lines, two int8 after
// the civilisations and technologies).
//
// A read fails (std::ios_base::failure) with "Premature end of input" when the data ends inside the
// last field too, and with "Data left after the end of the rules file" when bytes follow the last
// field, so a file of another dialect never loads as garbage. Hostile counts: more than 65,535 unit
// headers or effects ("Too many unit headers", "Too many effects"; every reference to them is 16-bit)
// are refused before anything is allocated for them, and any count whose records could not fit in
// the bytes the input has left fails at once with "Premature end of input" (ISerializable.h).
#pragma once

#include "deps/tamberutils/src/core/Compressor.h"
#include "deps/tamberutils/src/core/IFile.h"
#include "deps/tamberutils/src/dat/Civ.h"
#include "deps/tamberutils/src/dat/Graphic.h"
#include "deps/tamberutils/src/dat/PlayerColour.h"
#include "deps/tamberutils/src/dat/RandomMap.h"
#include "deps/tamberutils/src/dat/Research.h"
#include "deps/tamberutils/src/dat/Sound.h"
#include "deps/tamberutils/src/dat/Techage.h"
#include "deps/tamberutils/src/dat/TechTree.h"
#include "deps/tamberutils/src/dat/TerrainBlock.h"
#include "deps/tamberutils/src/dat/TerrainRestriction.h"
#include "deps/tamberutils/src/dat/UnitHeader.h"
#include "deps/tamberutils/src/dat/UnitLine.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamber {

class DatFile : public IFile {
public:
    std::string FileVersion;
    std::vector<int32_t> FloatPtrTerrainTables;
    std::vector<int32_t> TerrainPassGraphicPointers;
    std::vector<TerrainRestriction> TerrainRestrictions;
    std::vector<PlayerColour> PlayerColours;
    std::vector<Sound> Sounds;
    std::vector<int32_t> GraphicPointers; // one per graphic slot; 0 marks an empty slot
    std::vector<Graphic> Graphics;        // one per slot, default graphics in empty ones
    tamber::TerrainBlock TerrainBlock;
    tamber::RandomMaps RandomMaps;
    std::vector<Effect> Effects;
    std::vector<UnitHeader> UnitHeaders;
    std::vector<Civ> Civs;
    std::vector<Tech> Techs;
    std::vector<UnitLine> UnitLines;
    tamber::TechTree TechTree;
    int32_t TimeSlice = 0;
    int32_t UnitKillRate = 0;
    int32_t UnitKillTotal = 0;
    int32_t UnitHitPointRate = 0;
    int32_t UnitHitPointTotal = 0;
    int32_t RazingKillRate = 0;
    int32_t RazingKillTotal = 0;
    uint16_t TerrainsUsed1 = 0;
    int32_t SUnknown2 = 0;
    int32_t SUnknown3 = 0;
    int32_t zarnBlendModes = -1;
    int32_t zarnMaxBlendmodes = 0;
    int8_t SUnknown7 = 0;
    int8_t SUnknown8 = 0;
    bool VerboseMode = false; // section trace on standard output while serialising
    bool RawMode = false;     // no whole-file compression on load and save
    std::unordered_map<uint32_t, std::string> ResourceFilenames;

    DatFile();
    ~DatFile() override;
    DatFile(const DatFile&) = delete;
    DatFile& operator=(const DatFile&) = delete;

    // Stores v and hands it to every record held, section by section, then the terrain block, the
    // random maps and the tech tree.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // Empties every section (the terrain block's terrains, arrays and borders, the random maps, the
    // tech tree's lists); the version text, version, rule values, names and flags stay.
    void unload() override;

    void setVerboseMode(bool verbose) { VerboseMode = verbose; }
    // Family of the current version.
    Game game() const { return gameOf(gameVersion); }
    // versionName of the current version when it is 0..42, else FileVersion.
    std::string gameName() const;
    static GameVersion gameVersionFromString(const std::string& text) { return tamber::gameVersionFromString(text); }
    static std::string versionName(GameVersion v) { return tamber::versionName(v); }

    // Writes the file uncompressed to `path`; RawMode is as before afterwards, so later saves stay
    // compressed. Throws "Can't write to file: '<path>'" (nothing written) when it can't be opened or
    // the bytes did not reach it, and a bare std::exception when writing failed.
    void saveRaw(const std::string& path);
    // Inflates the compressed file `input` into `output` without parsing it. Throws
    // "Can't open input file '<input>'" before touching the output, then
    // "Can't open output file '<output>'", then the compressor's inflate failures.
    static void extractRaw(const std::string& input, const std::string& output);

    // Resource id -> file name from sound items, then terrains (Name2, else Name), then graphics with a
    // file name and an SLP other than 0 and -1 (later wins); a graphic without one prints
    // "Missing name <SLP> <ID> <Name>" on standard output.
    void loadResourceFilenames();
    // The file name of `id` (names loaded first when the map is empty), else id in decimal.
    std::string resourceFilename(uint32_t id);
    // The whole map (loaded first when empty).
    std::unordered_map<uint32_t, std::string>& resourceFilenames();

    // Every section in a fixed order, then the members the records' own comparisons leave out (pass
    // graphics' OtherTileSpriteID, the shared head of terrains and borders, the early random-map
    // blocks, units' Extra fields, technologies' TrailingByte); the first difference prints its line.
    bool compareTo(const DatFile& other) const;

private:
    void serializeSections();
    void serializeGraphics(uint16_t slots);
    bool compareLeftOut(const DatFile& other) const;

    Compressor compressor{this};
};

} // namespace tamber
