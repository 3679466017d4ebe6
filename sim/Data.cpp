/*
 * Builds the holder of a world's tables, with a stand-by empty table for each one the set lacks,
 * and finds the holder a registry runs on.
 */
#include "sim/Data.h"

#include "sim/Components.h"
#include "sim/Registry.h"

#include <algorithm>
#include <utility>

namespace ECS {

std::shared_ptr<Data> Data::Bare(Core::Tables::Set set) {
    auto d = std::make_shared<Data>();
    d->rules = set.rules ? std::move(set.rules) : std::make_shared<const Core::Rules::Tables>();
    d->art = set.art ? std::move(set.art) : std::make_shared<const Core::ArtTables>();
    d->media = set.media ? std::move(set.media) : std::make_shared<const Core::Media::Lists>();
    d->hash = set.hash;
    return d;
}

const std::shared_ptr<const Data>& Data::Empty() {
    // Made on the first call and kept for the rest of the run, so a reference Of takes from it
    // stays good.
    static const std::shared_ptr<const Data> empty = Bare(Core::Tables::Set{});
    return empty;
}

const Data& Data::Of(const Registry& registry) {
    const WorldData* held = registry.Ctx().Find<WorldData>();
    return held && held->data ? *held->data : *Empty();
}

} // namespace ECS
