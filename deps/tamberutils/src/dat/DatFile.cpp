/*
 * Carries a rules file between memory and a stream through one ordered walk over its sections,
 * used alike for reading, writing and sizing. serializeObject wraps that walk in the compressor
 * unless RawMode is set, and serializeSections settles the version from the leading text before
 * the first record, because later branches depend on it. Around the walk sit raw saving and
 * extraction, a lazily filled map from resource id to file name, and a two-stage comparison whose
 * second stage relies on vector lengths the first has checked.
 */
#include "deps/tamberutils/src/dat/DatFile.h"

#include "deps/tamberutils/src/core/Compare.h"

#include <exception>
#include <fstream>
#include <iostream>

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/DatFile";
constexpr uint32_t kMaxIndexedRecords = 0xFFFF;

// A uint32 count of a section whose records others name by 16-bit index.
uint32_t boundedCount(uint32_t count, const char* what) {
    // The limit itself passes: 65,535 is returned unchanged and 65,536 throws with what as its
    // message.
    if (count > kMaxIndexedRecords) throw StreamError(what);
    return count;
}

// Expects the enclosing function to return bool and to name its operands a and b. A mismatch
// leaves that function at once, and __LINE__ gives the line of the use, not of this definition.
#define TAMBER_LEFT_OUT(member) \
    if (!::tamber::compare::field(#member, kSource, __LINE__, a.member, b.member)) return false

// Takes the common base, so terrains and borders go through the same list. The order of the lines
// decides which difference is reported when several members differ.
bool sharedHeadEqual(const SharedTerrain& a, const SharedTerrain& b) {
    TAMBER_LEFT_OUT(Flag1);
    TAMBER_LEFT_OUT(Flag2);
    TAMBER_LEFT_OUT(Name);
    TAMBER_LEFT_OUT(Name2);
    TAMBER_LEFT_OUT(SLP);
    TAMBER_LEFT_OUT(Spare1);
    TAMBER_LEFT_OUT(SoundID);
    // An array goes through its own helper, because the macro compares a single member.
    if (!compare::array("MinimapColors", kSource, __LINE__, a.MinimapColors, b.MinimapColors)) return false;
    TAMBER_LEFT_OUT(IsAnimated);
    TAMBER_LEFT_OUT(AnimationFrames);
    TAMBER_LEFT_OUT(PauseFrames);
    TAMBER_LEFT_OUT(Interval);
    TAMBER_LEFT_OUT(Pause);
    TAMBER_LEFT_OUT(Spare2);
    TAMBER_LEFT_OUT(Spare3);
    TAMBER_LEFT_OUT(Spare4);
    TAMBER_LEFT_OUT(Spare5);
    TAMBER_LEFT_OUT(Spare6);
    return true;
}

bool creatableExtrasEqual(const unit::Creatable& a, const unit::Creatable& b) {
    TAMBER_LEFT_OUT(ExtraID);
    TAMBER_LEFT_OUT(ExtraFloat1);
    TAMBER_LEFT_OUT(ExtraFloat2);
    TAMBER_LEFT_OUT(ExtraInt1);
    TAMBER_LEFT_OUT(ExtraInt2);
    return true;
}

// Stops at the first differing sprite id. The double bound keeps both indexes valid even if the
// lengths were to differ.
bool passGraphicsEqual(const TerrainRestriction& a, const TerrainRestriction& b) {
    // Lengths were compared with the restrictions.
    for (size_t i = 0; i < a.TerrainPassGraphics.size() && i < b.TerrainPassGraphics.size(); ++i) {
        if (!compare::field("OtherTileSpriteID", kSource, __LINE__, a.TerrainPassGraphics[i].OtherTileSpriteID,
                            b.TerrainPassGraphics[i].OtherTileSpriteID)) {
            // Reports go from the inside out: first the field, then the vector holding it, and the
            // caller adds the enclosing TerrainRestrictions line.
            compare::vectorLine("TerrainPassGraphics", kSource, __LINE__);
            return false;
        }
    }
    return true;
}

#undef TAMBER_LEFT_OUT
} // namespace

DatFile::DatFile() = default;
DatFile::~DatFile() = default;

// Records keep a version of their own and lay themselves out by it, so changing only the file's
// version would leave held records in the old layout. When reading into an empty object the loops
// do nothing, but the terrain block, random maps and tech tree still receive the version.
void DatFile::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    for (TerrainRestriction& r : TerrainRestrictions) r.setGameVersion(v);
    for (PlayerColour& c : PlayerColours) c.setGameVersion(v);
    for (Sound& s : Sounds) s.setGameVersion(v);
    for (Graphic& g : Graphics) g.setGameVersion(v);
    for (Effect& e : Effects) e.setGameVersion(v);
    for (UnitLine& l : UnitLines) l.setGameVersion(v);
    for (UnitHeader& h : UnitHeaders) h.setGameVersion(v);
    for (Civ& c : Civs) c.setGameVersion(v);
    for (Tech& t : Techs) t.setGameVersion(v);
    TerrainBlock.setGameVersion(v);
    RandomMaps.setGameVersion(v);
    TechTree.setGameVersion(v);
}

// Handles the two graphic layouts. Without a pointer table each slot holds a record; with one, a
// record follows only for a nonzero pointer. With slots = 3 and pointers 5, 0, 7, Graphics[0] and
// Graphics[2] are serialised back to back and Graphics[1] takes no bytes.
void DatFile::serializeGraphics(uint16_t slots) {
    if (gameVersion < GameVersion::First) {
        serialize<Graphic>(Graphics, slots);
        return;
    }
    serialize<int32_t>(GraphicPointers, slots);
    // The loop below fills elements in place, so they have to exist first. Slots added here start
    // as default graphics and stay so where the pointer is 0, which keeps a graphic's index equal
    // to its slot number.
    if (operation() == OpRead) Graphics.resize(slots);
    // When writing, callers may have edited one vector and not the other; stopping at the shorter
    // keeps both indexes in range.
    const size_t n = std::min(Graphics.size(), GraphicPointers.size());
    for (size_t i = 0; i < n; ++i)
        if (GraphicPointers[i] != 0) serialize<Graphic>(Graphics[i]);
}

// Brackets the section walk with the compressor. The version text lies inside the compressed
// stream too, so compression has to begin before anything is serialised.
void DatFile::serializeObject() {
    if (!RawMode) compressor.beginCompression();
    try {
        serializeSections();
    } catch (...) {
        // The file stream may be gone by the time anything else touches the deflater.
        if (!RawMode && operation() == OpWrite) compressor.abandonCompression();
        // Rethrows the same exception, so callers still see the original type and message. The
        // endCompression below is therefore reached only when the walk succeeded.
        throw;
    }
    if (!RawMode) compressor.endCompression();
}

// The statement order here is the file's layout, so moving one serialize call changes the format.
// Counts pass through locals: reading fills them from the file, writing takes them from the
// vector's size.
void DatFile::serializeSections() {
    serialize<std::string>(FileVersion, 8);
    if (VerboseMode) std::cout << "file version: " << FileVersion << std::endl;

    // These two versions are provisional, and the text just serialised picks the final one. There
    // is no check of the operation, so FileVersion decides on a write as well, and setGameVersion
    // moves the held records over before the first of them is written. A text that names no
    // version leaves the current one in place.
    if (gameVersion == GameVersion::Remaster) {
        const GameVersion found = gameVersionFromString(FileVersion);
        if (found != GameVersion::None) setGameVersion(found);
    } else if (gameVersion == GameVersion::Trial1) {
        const GameVersion found = gameVersionFromString(FileVersion);
        std::cout << "Guessed game version " << versionName(found) << " from " << FileVersion << std::endl;
        if (found != GameVersion::None) setGameVersion(found);
    }
    // The lookups above never store None, so this catches an object whose version was not set
    // beforehand. Without one no section layout can be chosen.
    if (gameVersion == GameVersion::None) {
        if (!RawMode) compressor.endCompression();
        throw std::runtime_error("No game version defined!");
    }
    // Has to be computed after the version is settled, since the text may have replaced it.
    // Nothing below changes the version again, so the four places that test this flag agree.
    const bool spinOff = gameVersion > GameVersion::RemasterC17;

    if (spinOff) {
        uint16_t civCount = 0; // the count before the civilisations governs
        serializeSize<uint16_t>(civCount, Civs.size());
        serialize<int32_t>(SUnknown2);
        serialize<int32_t>(SUnknown3);
        serialize<int32_t>(zarnBlendModes);
        serialize<int32_t>(zarnMaxBlendmodes);
        if (VerboseMode) {
            std::cout << "Unkown2: " << SUnknown2 << std::endl;
            std::cout << "Unkown3: " << SUnknown3 << std::endl;
            std::cout << "zarn blend modes: " << zarnBlendModes << std::endl;
            std::cout << "zarn max blend modes: " << zarnMaxBlendmodes << std::endl;
        }
    }

    uint16_t restrictionCount = 0;
    serializeSize<uint16_t>(restrictionCount, TerrainRestrictions.size());
    // Comes from the member and not from a vector's size, so a caller who adds or removes terrains
    // has to keep it in step.
    serialize<uint16_t>(TerrainsUsed1);
    if (VerboseMode) {
        std::cout << "TerrainRestriction size: " << TerrainRestrictions.size() << ' ' << restrictionCount << std::endl;
        std::cout << FileVersion << std::endl;
        std::cout << "TerRestrictionCount: " << restrictionCount << std::endl;
        std::cout << "TerCount: " << TerrainsUsed1 << std::endl;
    }
    // The pointer tables take their length from restrictionCount, which on a write is the size of
    // TerrainRestrictions. The three vectors therefore belong together, one entry per restriction.
    serialize<int32_t>(FloatPtrTerrainTables, restrictionCount);
    if (VerboseMode) std::cout << "FloatPtrTerrainTables: " << FloatPtrTerrainTables.size() << std::endl;
    if (gameVersion >= GameVersion::ClassicAlpha) serialize<int32_t>(TerrainPassGraphicPointers, restrictionCount);
    // The count is static state shared by the restrictions, not part of each record. It has to be
    // set before the next line, which serialises records whose length depends on it.
    TerrainRestriction::setTerrainCount(TerrainsUsed1);
    serialize<TerrainRestriction>(TerrainRestrictions, restrictionCount);
    if (VerboseMode) std::cout << "TerrainRestrictions: " << restrictionCount << std::endl;

    uint16_t colourCount = 0;
    serializeSize<uint16_t>(colourCount, PlayerColours.size());
    if (VerboseMode) std::cout << "PlayerColours: " << colourCount << std::endl;
    serialize<PlayerColour>(PlayerColours, colourCount);

    uint16_t soundCount = 0;
    serializeSize<uint16_t>(soundCount, Sounds.size());
    if (VerboseMode) std::cout << "Sounds: " << soundCount << std::endl;
    serialize<Sound>(Sounds, soundCount);

    uint16_t graphicSlots = 0;
    serializeSize<uint16_t>(graphicSlots, Graphics.size());
    serializeGraphics(graphicSlots);
    if (VerboseMode) std::cout << "Graphics: " << graphicSlots << std::endl;

    // No count precedes this block or the random maps; each object serialises its own contents.
    serialize<tamber::TerrainBlock>(TerrainBlock);
    if (VerboseMode) {
        std::cout << "Tile sizes: " << 19 << std::endl;
        std::cout << "Terrains: " << TerrainBlock.Terrains.size() << std::endl;
        std::cout << "Borders: " << 16 << std::endl;
        std::cout << "Some bytes: " << TerrainBlock.SomeBytes.size() << std::endl;
        std::cout << "Some ints: " << TerrainBlock.SomeInt32.size() << std::endl;
    }
    serialize<tamber::RandomMaps>(RandomMaps);
    if (VerboseMode) std::cout << "Random maps: " << RandomMaps.Maps.size() << std::endl;

    uint32_t effectCount = 0;
    serializeSize<uint32_t>(effectCount, Effects.size());
    // Sits between reading the count and using it, so an oversized value throws before the vector
    // is touched. The returned count is ignored because only the throw matters.
    if (operation() == OpRead) boundedCount(effectCount, "Too many effects");
    if (VerboseMode) std::cout << "Effects: " << effectCount << std::endl;
    serialize<Effect>(Effects, effectCount);

    // Unit lines come after the effects and before the unit headers, and only in versions above
    // 40.
    if (spinOff) {
        uint16_t lineCount = 0;
        serializeSize<uint16_t>(lineCount, UnitLines.size());
        serialize<UnitLine>(UnitLines, lineCount);
    }
    if (gameVersion >= GameVersion::Classic) {
        uint32_t headerCount = 0;
        serializeSize<uint32_t>(headerCount, UnitHeaders.size());
        if (operation() == OpRead) boundedCount(headerCount, "Too many unit headers");
        if (VerboseMode) std::cout << "Units: " << headerCount << std::endl;
        serialize<UnitHeader>(UnitHeaders, headerCount);
    }

    // This count sizes the vector on a read. The one near the top of the file was local to its own
    // block and is dropped after being read.
    uint16_t civCount = 0;
    serializeSize<uint16_t>(civCount, Civs.size());
    if (VerboseMode) std::cout << "Civs: " << civCount << std::endl;
    serialize<Civ>(Civs, civCount);
    if (spinOff) serialize<int8_t>(SUnknown7);

    uint16_t techCount = 0;
    serializeSize<uint16_t>(techCount, Techs.size());
    if (VerboseMode) std::cout << "Techs: " << techCount << std::endl;
    serialize<Tech>(Techs, techCount);
    if (spinOff) serialize<int8_t>(SUnknown8);

    // Below version 17 these members are neither read nor written and keep whatever they held, yet
    // compareTo still looks at them.
    if (gameVersion >= GameVersion::ClassicAlpha) {
        serialize<int32_t>(TimeSlice);
        serialize<int32_t>(UnitKillRate);
        serialize<int32_t>(UnitKillTotal);
        serialize<int32_t>(UnitHitPointRate);
        serialize<int32_t>(UnitHitPointTotal);
        serialize<int32_t>(RazingKillRate);
        serialize<int32_t>(RazingKillTotal);
        serialize<tamber::TechTree>(TechTree);
    }

    if (operation() == OpRead) {
        // A short last field and trailing bytes both mean the file is not of this dialect.
        checkRead();
        if (input()->peek() != std::char_traits<char>::eof())
            throw StreamError("Data left after the end of the rules file");
        // Peeking at the end of a stream sets its end-of-file flag, so a successful read would
        // otherwise hand back a stream that is no longer good.
        input()->clear();
    }
}

void DatFile::unload() {
    FloatPtrTerrainTables.clear();
    TerrainPassGraphicPointers.clear();
    GraphicPointers.clear();
    TerrainRestrictions.clear();
    PlayerColours.clear();
    Sounds.clear();
    Graphics.clear();
    Effects.clear();
    UnitLines.clear();
    UnitHeaders.clear();
    Civs.clear();
    Techs.clear();
    TerrainBlock.Terrains.clear();
    TerrainBlock.RsgAlphaUnknown.clear();
    TerrainBlock.SomeBytes.clear();
    TerrainBlock.SomeInt32.clear();
    // The borders are a fixed array, which can't be cleared, so each one is overwritten with a
    // default border.
    for (TerrainBorder& border : TerrainBlock.TerrainBorders) border = TerrainBorder();
    RandomMaps.Maps.clear();
    TechTree.TechTreeAges.clear();
    TechTree.BuildingConnections.clear();
    TechTree.UnitConnections.clear();
    TechTree.ResearchConnections.clear();
}

// The range test comes first so that versionName is asked only about numbers it covers: 42 gives a
// name, while 43 or a negative number gives the file's own text.
std::string DatFile::gameName() const {
    const int32_t v = versionNumber(gameVersion);
    if (v >= 0 && v <= kLastGameVersion) return versionName(gameVersion);
    return FileVersion;
}

// Reuses the normal write path and switches off compression through RawMode, which serializeObject
// consults. Opening truncates the file, so what path held before is gone even if serialising then
// fails.
void DatFile::saveRaw(const std::string& path) {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.good()) throw StreamError("Can't write to file: '" + path + "'");
    // Remembers the caller's setting instead of assuming false, so an object already in raw mode
    // stays in it. It is put back on the failure path as well as on success.
    const bool wasRaw = RawMode;
    RawMode = true;
    try {
        writeObject(out);
        // Pushes buffered bytes out now, so that a failed write shows in the good() check below
        // and not unnoticed at close.
        out.flush();
    } catch (const std::exception&) {
        RawMode = wasRaw;
        throw std::exception();
    }
    RawMode = wasRaw;
    if (!out.good()) throw StreamError("Can't write to file: '" + path + "'");
    out.close();
}

// Uses no object state, so it needs no version and no loaded file. The two paths must name
// different files, because opening the output truncates it before any input is read. If inflating
// throws, the output file remains with whatever had been written.
void DatFile::extractRaw(const std::string& input, const std::string& output) {
    std::ifstream in(input, std::ios::in | std::ios::binary);
    if (!in.is_open()) throw StreamError("Can't open input file '" + input + "'");
    std::ofstream out(output, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) throw StreamError("Can't open output file '" + output + "'");
    Compressor::decompress(in, out);
    in.close();
    out.close();
}

// Adds to the map without clearing it, so entries from an earlier call stay unless the same id
// turns up again. The order of the three loops sets the priority: an id used by a sound and a
// graphic ends with the graphic's name. The cast turns an id of -1 into key 4294967295.
void DatFile::loadResourceFilenames() {
    for (const Sound& sound : Sounds)
        for (const SoundItem& item : sound.Items) ResourceFilenames[static_cast<uint32_t>(item.ResourceID)] = item.FileName;
    for (const Terrain& terrain : TerrainBlock.Terrains)
        ResourceFilenames[static_cast<uint32_t>(terrain.SLP)] = terrain.Name2.empty() ? terrain.Name : terrain.Name2;
    for (const Graphic& graphic : Graphics) {
        // Default graphics in empty slots have SLP -1, so they are passed over here and print no
        // missing-name line.
        if (graphic.SLP == 0 || graphic.SLP == -1) continue;
        if (!graphic.FileName.empty()) ResourceFilenames[static_cast<uint32_t>(graphic.SLP)] = graphic.FileName;
        else std::cout << "Missing name " << graphic.SLP << ' ' << graphic.ID << ' ' << graphic.Name << std::endl;
    }
}

// Not const, because the first lookup may fill the map. An id without an entry, say 50500, comes
// back as the text "50500".
std::string DatFile::resourceFilename(uint32_t id) {
    const auto& names = resourceFilenames();
    const auto it = names.find(id);
    return it != names.end() ? it->second : std::to_string(id);
}

// Returns the member itself, so changes made through the reference persist. Once it holds an entry
// it is not rebuilt, so after editing names call loadResourceFilenames. If the sections yield no
// names it stays empty and each call scans them again.
std::unordered_map<uint32_t, std::string>& DatFile::resourceFilenames() {
    if (ResourceFilenames.empty()) loadResourceFilenames();
    return ResourceFilenames;
}

// The game version, the two mode flags and the resource name map are not compared, so two objects
// can be equal while set to different versions.
bool DatFile::compareTo(const DatFile& other) const {
    TAMBER_COMPARE(FileVersion);
    TAMBER_COMPARE_VECTOR(FloatPtrTerrainTables);
    TAMBER_COMPARE_VECTOR(TerrainPassGraphicPointers);
    TAMBER_COMPARE_VECTOR(TerrainRestrictions);
    TAMBER_COMPARE_VECTOR(PlayerColours);
    TAMBER_COMPARE_VECTOR(Sounds);
    TAMBER_COMPARE_VECTOR(GraphicPointers);
    TAMBER_COMPARE_VECTOR(Graphics);
    TAMBER_COMPARE_VECTOR(Effects);
    TAMBER_COMPARE_VECTOR(UnitHeaders);
    TAMBER_COMPARE_VECTOR(Civs);
    TAMBER_COMPARE_VECTOR(Techs);
    TAMBER_COMPARE_VECTOR(UnitLines);
    TAMBER_COMPARE(TimeSlice);
    TAMBER_COMPARE(UnitKillRate);
    TAMBER_COMPARE(UnitKillTotal);
    TAMBER_COMPARE(UnitHitPointRate);
    TAMBER_COMPARE(UnitHitPointTotal);
    TAMBER_COMPARE(RazingKillRate);
    TAMBER_COMPARE(RazingKillTotal);
    TAMBER_COMPARE(TerrainsUsed1);
    TAMBER_COMPARE(SUnknown2);
    TAMBER_COMPARE(SUnknown3);
    TAMBER_COMPARE(zarnBlendModes);
    TAMBER_COMPARE(zarnMaxBlendmodes);
    TAMBER_COMPARE(SUnknown7);
    TAMBER_COMPARE(SUnknown8);
    if (!RandomMaps.compareTo(other.RandomMaps)) return false;
    if (!TerrainBlock.compareTo(other.TerrainBlock)) return false;
    if (!TechTree.compareTo(other.TechTree)) return false;
    // Must stay last: it indexes other's vectors with this object's sizes, which would run past
    // the end if a length difference had not already returned false.
    return compareLeftOut(other);
}

// The vectors' lengths are equal here: the section comparisons above checked them.
bool DatFile::compareLeftOut(const DatFile& other) const {
    for (size_t i = 0; i < TerrainRestrictions.size(); ++i)
        if (!passGraphicsEqual(TerrainRestrictions[i], other.TerrainRestrictions[i])) {
            compare::vectorLine("TerrainRestrictions", kSource, __LINE__);
            return false;
        }
    for (size_t i = 0; i < TerrainBlock.Terrains.size(); ++i)
        if (!sharedHeadEqual(TerrainBlock.Terrains[i], other.TerrainBlock.Terrains[i])) {
            compare::vectorLine("Terrains", kSource, __LINE__);
            return false;
        }
    for (size_t i = 0; i < std::size(TerrainBlock.TerrainBorders); ++i)
        if (!sharedHeadEqual(TerrainBlock.TerrainBorders[i], other.TerrainBlock.TerrainBorders[i])) {
            compare::vectorLine("TerrainBorders", kSource, __LINE__);
            return false;
        }
    // Unlike the other vectors here, this one has had no length check yet, so a size difference
    // gets its own report with both sizes.
    if (RandomMaps.OldMaps != other.RandomMaps.OldMaps) {
        if (RandomMaps.OldMaps.size() != other.RandomMaps.OldMaps.size())
            compare::sizeLine("OldMaps", kSource, __LINE__, RandomMaps.OldMaps.size(), other.RandomMaps.OldMaps.size());
        else
            compare::vectorLine("OldMaps", kSource, __LINE__);
        return false;
    }
    // Walks each unit of each civilisation, so it relies on the unit counts matching per
    // civilisation, not just on the number of civilisations.
    for (size_t c = 0; c < Civs.size(); ++c)
        for (size_t u = 0; u < Civs[c].Units.size(); ++u)
            if (!creatableExtrasEqual(Civs[c].Units[u].creatable(), other.Civs[c].Units[u].creatable())) {
                compare::vectorLine("Units", kSource, __LINE__);
                compare::vectorLine("Civs", kSource, __LINE__);
                return false;
            }
    for (size_t i = 0; i < Techs.size(); ++i)
        if (!compare::field("TrailingByte", kSource, __LINE__, Techs[i].TrailingByte, other.Techs[i].TrailingByte)) {
            compare::vectorLine("Techs", kSource, __LINE__);
            return false;
        }
    return true;
}

} // namespace tamber
