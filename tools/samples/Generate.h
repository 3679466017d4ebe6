// Samples::Generate — makes the whole sample data set from the sample tables, in the layout the game
// reads below its data folder:
//
//   assets/original/Data/graphics.drs      an SLP per graphic of graphics.json (SLP id = graphic id)
//   assets/original/Data/terrain.drs       the tile SLPs of terrain.json "engine" (variants from "slps")
//   assets/original/Data/interfac.drs      interface SLPs, icon sheets and the palette text 50500
//   assets/original/Data/sounds.drs        a WAV per sound id of media.json and per fixed notice sound
//   assets/original/Data/gamedata.drs      the script texts handed in, under their text ids
//   assets/original/Data/TileEdge.Dat, BlkEdge.Dat          the fog edge tables
//   assets/original/interfac_extracted/50500.bina           the main palette (JASC-PAL)
//   assets/sprites/terrain/blendmasks.png                   the terrain blend masks
//
// Nothing is written until everything is drawn; then every file is written under a temporary name and
// renamed, so a failed run leaves the files of the last good run (or none) and never half a file.
#pragma once

#include "core/HudLayoutTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

// The notice sounds the game plays by fixed sound id, whatever the tables say: a main-menu sign pressed,
// the button click, the notices of the game and the victory and defeat sounds.
inline constexpr uint32_t kNoticeSounds[] = {50300, 50301, 50302, 50303, 50304, 50305, 50308, 50309, 50310, 50313,
                                             50315, 50316, 50317, 50328, 50330, 50354, 50355, 50356,
                                             50360, 50361, 50362, 50363, 50365, 50366, 50367, 50320, 50321};

// Interface SLPs at fixed ids: panel art bases of the three layouts (plus civilisation offsets 0..12),
// bar buttons, minimap buttons of the three layouts, cursors, stat icons, badges, resource frame.
inline constexpr uint32_t kPanelArt[3] = {uint32_t(Core::Hud::kBaseTables[0][Core::Hud::kPanelArt]),
                                          uint32_t(Core::Hud::kBaseTables[1][Core::Hud::kPanelArt]),
                                          uint32_t(Core::Hud::kBaseTables[2][Core::Hud::kPanelArt])};
inline constexpr int32_t kPanelSizes[3][2] = {{Core::Hud::kBaseWidths[0], Core::Hud::kBaseHeights[0]},
                                              {Core::Hud::kBaseWidths[1], Core::Hud::kBaseHeights[1]},
                                              {Core::Hud::kBaseWidths[2], Core::Hud::kBaseHeights[2]}};
inline constexpr int32_t kCivOffsets = 13;
inline constexpr uint32_t kBarButtons = 50726, kCursors = 51000, kStatIcons = 50731, kGroupBadges = 50403;
inline constexpr uint32_t kResourceFrame = 53010, kMainPalette = 50500;
inline constexpr uint32_t kMinimapButtons[3] = {uint32_t(Core::Hud::kBaseTables[0][Core::Hud::kMinimapButtonSlp]),
                                                uint32_t(Core::Hud::kBaseTables[1][Core::Hud::kMinimapButtonSlp]),
                                                uint32_t(Core::Hud::kBaseTables[2][Core::Hud::kMinimapButtonSlp])};
inline constexpr int32_t kCommandIcons = 72;  // the command panel names frames up to 64
inline constexpr int32_t kMaxIcons = 4096;     // icons a sheet may hold

// A script text to pack: its file, and the text id its name gives.
struct ScriptIn {
    std::string path;
    uint32_t id = 0;
};

// The text id of a script file by its name: a leading decimal number of five digits or more ("54001.rms",
// "54000-random_map.def"), else the stem matched against terrain.json "scripts" names without regard to
// case, blanks, hyphens or underscores ("black_forest.rms" is "Black Forest"). False when neither gives one.
bool ScriptIdOf(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& names, uint32_t& id);

struct GenerateReport {
    std::vector<std::pair<std::string, uint64_t>> files;  // written files (relative paths) and their sizes
    std::vector<std::string> notes;                       // script files skipped, and why
};

// Reads the tables in tables_dir (graphics.json, units.json, interface.json, shadows.json, terrain.json,
// media.json, rules.json), draws everything and writes it below out_dir. scripts: candidate script files.
// "" on success, else the first failure, naming the id and the table ("graphic 123 of graphics.json: ...").
std::string GenerateSampleSet(const std::string& tables_dir, const std::string& out_dir,
                              const std::vector<std::string>& scripts, GenerateReport& report);

} // namespace Samples
