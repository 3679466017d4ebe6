/*
 * Turns the process-wide tables into shared snapshots and fills those tables from a folder.
 * Current hands out one cached Set under a lock and has Copy build another once the generation has
 * moved. LoadFolder builds no Set itself; the next Current picks up what it loaded.
 */
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "core/Tables.h"

#include <mutex>

namespace Core::Tables {

Set Copy() {
    Set set;
    // The hash first: a load that lands meanwhile makes the hash older than the tables, never newer.
    set.hash = ContentHash();
    set.rules = Rules::Shared();
    set.art = std::make_shared<const ArtTables>(static_cast<const ArtTables&>(ConfigManager::Get()));
    set.media = std::make_shared<const Media::Lists>(Media::Copy());
    return set;
}

Set Current() {
    static std::mutex mutex;
    static Set made;
    static uint64_t madeAt = ~uint64_t{0};
    std::lock_guard<std::mutex> lock(mutex);
    // Read before Copy, so a load that lands during the copying leaves madeAt behind and the next
    // call builds again.
    const uint64_t now = Generation();
    if (madeAt != now || !made.rules) {
        made = Copy();
        madeAt = now;
    }
    return made;
}

FolderLoad LoadFolder(const std::string& dir, std::string* why) {
    const std::string d = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::string first;
    std::string* reason = why ? &first : nullptr;
    // Empties first after each loader, so a later failure is not reported with an older reason;
    // text already in why stays.
    const auto keep = [&](bool ok) {
        if (!ok && why && why->empty() && !first.empty()) *why = first;
        first.clear();
        return ok;
    };
    ConfigManager& cm = ConfigManager::Get();
    FolderLoad load;
    load.required = keep(Rules::Load(d + "rules.json", reason));
    // keep stands left of && so that the loader runs even after an earlier failure.
    load.required = keep(cm.LoadExtractedData(d + "units.json", d + "graphics.json", reason)) && load.required;
    bool all = load.required;
    all = keep(cm.LoadInterfaceData(d + "interface.json", reason)) && all;
    all = keep(cm.LoadShadows(d + "shadows.json", reason)) && all;
    all = keep(cm.LoadAnnexes(d + "annexes.dat.json", reason)) && all;
    all = keep(cm.LoadAnimations(d + "animations.json", reason)) && all;
    all = keep(cm.LoadTerrainData(d + "terrain.json", reason)) && all;
    all = keep(cm.LoadBuildingArt(d + "buildings.json", reason)) && all;
    all = keep(Media::Load(d + "media.json", reason)) && all;
    load.all = all;
    return load;
}

} // namespace Core::Tables
