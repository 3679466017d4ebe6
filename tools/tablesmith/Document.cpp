/*
 * Writes a whole data file as one JSON object, calling a section writer for each member in a fixed
 * order. The set of units and graphics gathered from the civilisations is made once and shared by
 * the sections that need it. Output errors are looked for between groups of sections, and a
 * failure ends the work early.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/DatFile.h"

namespace tablesmith {

// The comma comes first, so the object must already hold a member. The name goes out raw and must
// need no escaping.
void NextMember(Out& out, const char* name) {
    out.raw(",\n  \"");
    out.raw(name);
    out.raw("\": ");
}

// After a failure the object is left unclosed, so the caller must check the output's state before
// using the text.
void WriteDocument(Out& out, const tamber::DatFile& file) {
    const std::vector<tamber::Graphic>& graphics = file.Graphics;

    // The first member is written by hand because NextMember would put a comma before it.
    out.raw("{\n  \"version\": ");
    out.text(file.FileVersion);
    NextMember(out, "terrains");
    WriteTerrains(out, file.TerrainBlock);
    NextMember(out, "terrain_restrictions");
    WriteTerrainRestrictions(out, file.TerrainRestrictions);
    if (out.failed()) return;
    const CivUnits units = GatherCivUnits(file);
    NextMember(out, "reachable_graphics");
    WriteReachableGraphics(out, units.reachableGraphics, graphics);
    NextMember(out, "missing_detail");
    WriteMissingDetail(out, units.reachableGraphics, graphics);
    NextMember(out, "graphic_slps");
    WriteGraphicSlps(out, graphics);
    if (out.failed()) return;
    NextMember(out, "units");
    WriteUnits(out, file);
    if (out.failed()) return;
    NextMember(out, "graphic_ms");
    WriteGraphicMs(out, graphics);
    NextMember(out, "graphic_sequence");
    WriteGraphicSequence(out, graphics);
    NextMember(out, "civ_buildings");
    WriteCivBuildings(out, units);
    NextMember(out, "civs");
    WriteCivs(out, file.Civs);
    NextMember(out, "civ_resources");
    WriteCivResources(out, file.Civs);
    NextMember(out, "player_colours");
    WritePlayerColours(out, file.PlayerColours);
    NextMember(out, "gaia_art");
    WriteGaiaArt(out, file);
    if (out.failed()) return;
    // No name is written for this call or DumpTables: each has to write the names and commas of
    // its own members.
    DumpRules(out, file, units);
    if (out.failed()) return;
    NextMember(out, "graphic_media");
    WriteGraphicMedia(out, graphics);
    NextMember(out, "sounds");
    WriteSounds(out, file.Sounds);
    NextMember(out, "tech_tree");
    WriteTechTree(out, file.TechTree);
    if (out.failed()) return;
    DumpTables(out, file);

    // Full table sizes, including entries that sections such as sounds leave out.
    const std::pair<const char*, size_t> counts[] = {
        {"terrain_count", file.TerrainBlock.Terrains.size()},
        {"graphic_count", graphics.size()},
        {"sound_count", file.Sounds.size()},
        {"tech_count", file.Techs.size()},
        {"effect_count", file.Effects.size()},
        {"civ_count", file.Civs.size()},
    };
    for (const auto& [name, count] : counts) {
        NextMember(out, name);
        out.z(count);
    }
    out.raw("\n}\n");
}

} // namespace tablesmith
