// The benchmarks' one way to the sample tables: every table of assets/extracted_data loaded once per
// process. A missing optional table is said by its loader; the answer is false only when the rules or
// the unit and graphic tables did not load.
#pragma once

#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "sim/Data.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Bench {

inline bool LoadSample() {
    static const bool loaded = [] {
        const std::string dir = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
        Core::ConfigManager& cm = Core::ConfigManager::Get();
        std::string why;
        const bool ok = Core::Rules::Load(dir + "rules.json", &why) &&
                        cm.LoadExtractedData(dir + "units.json", dir + "graphics.json", &why);
        if (!ok) std::fprintf(stderr, "[Bench] sample tables: %s\n", why.c_str());
        cm.LoadShadows(dir + "shadows.json");
        cm.LoadAnnexes(dir + "annexes.dat.json");
        cm.LoadInterfaceData(dir + "interface.json");
        cm.LoadAnimations(dir + "animations.json");
        cm.LoadTerrainData(dir + "terrain.json");
        cm.LoadBuildingArt(dir + "buildings.json");
        Core::Media::Load(dir + "media.json");
        return ok;
    }();
    return loaded;
}

// A world's data on the process-wide tables as they stand now.
inline std::shared_ptr<const ECS::Data> DataNow() { return ECS::Data::Make(Core::Tables::Current()); }

} // namespace Bench
