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
    const uint64_t now = Generation();
    if (madeAt != now || !made.rules) {
        made = Copy();
        madeAt = now;
    }
    return made;
}

} // namespace Core::Tables
