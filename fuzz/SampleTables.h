// The sample tables a fuzz target's worlds start on, loaded once into the process-wide tables; the
// targets run from the repository's root.
#pragma once

#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"

#include <cstdio>
#include <string>

namespace FuzzTables {

inline bool Loaded() {
    static const bool loaded = [] {
        const std::string d = "assets/extracted_data/";
        Core::ConfigManager& cm = Core::ConfigManager::Get();
        bool ok = Core::Rules::Load(d + "rules.json") && cm.LoadExtractedData(d + "units.json", d + "graphics.json");
        ok = ok && cm.LoadInterfaceData(d + "interface.json") && cm.LoadAnimations(d + "animations.json");
        ok = ok && cm.LoadTerrainData(d + "terrain.json") && cm.LoadBuildingArt(d + "buildings.json");
        cm.LoadShadows(d + "shadows.json");
        cm.LoadAnnexes(d + "annexes.dat.json");
        Core::Media::Load(d + "media.json");
        if (!ok) std::fprintf(stderr, "[Fuzz] run from the repository's root: the sample tables are missing\n");
        return ok;
    }();
    return loaded;
}

} // namespace FuzzTables
