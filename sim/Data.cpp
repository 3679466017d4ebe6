#include "sim/Data.h"

#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/combat/Monks.h"
#include "sim/map/Grid.h"
#include "sim/units/Villagers.h"

#include <algorithm>
#include <utility>

namespace ECS {

namespace {

constexpr int32_t kGrazes = 6, kFlies = 10;

bool Lists(const Core::Rules::UnitRules& r, int32_t action) {
    const int32_t n = std::clamp<int32_t>(r.task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < n; ++i)
        if (r.tasks[static_cast<size_t>(i)].ActionType == action) return true;
    return false;
}

// Which unit ids graze or fly; a unit an effect upgrades a grazer into grazes too.
void Kinds(Data& d) {
    const Core::Rules::Tables& tables = *d.rules;
    const size_t n = tables.units.size();
    d.grazes.assign(n, 0);
    d.flies.assign(n, 0);
    for (size_t u = 0; u < n; ++u) {
        const Core::Rules::UnitRules& r = tables.units[u];
        if (!r.present) continue;
        d.grazes[u] = Lists(r, kGrazes);
        d.flies[u] = Lists(r, kFlies);
    }
    auto in = [&](int32_t id) { return id >= 0 && static_cast<size_t>(id) < n; };
    for (bool grew = true; grew;) {
        grew = false;
        for (const Core::Rules::Effect& effect : tables.effects)
            for (const Core::Rules::EffectCommand& c : effect.commands) {
                if (c.type != 3 || !in(c.a) || !in(c.b)) continue;
                if (d.grazes[static_cast<size_t>(c.b)] && !d.grazes[static_cast<size_t>(c.a)]) {
                    d.grazes[static_cast<size_t>(c.a)] = 1;
                    grew = true;
                }
            }
    }
}

void Names(Data& d) {
    for (size_t i = 0; i < Monks::kNeverConvertedUnits.size(); ++i)
        d.neverConverted[i] = d.art->GetUnitIdByName(Monks::kNeverConvertedUnits[i]);
    for (uint8_t j = 0; j < 12; ++j)
        for (int female = 0; female < 2; ++female) {
            const size_t slot = static_cast<size_t>(j) * 2 + static_cast<size_t>(female);
            const int32_t unit =
                d.art->GetUnitIdByName(Villagers::DatName(static_cast<Components::VillagerJob>(j), female != 0));
            d.jobUnits[slot] = unit;
            d.jobShown[slot] = unit >= 0 && d.art->GetUnitInterface(unit) ? unit : -1;
        }
}

} // namespace

std::shared_ptr<const Data> Data::Make(Core::Tables::Set set) {
    auto d = std::make_shared<Data>();
    d->rules = set.rules ? std::move(set.rules) : std::make_shared<const Core::Rules::Tables>();
    d->art = set.art ? std::move(set.art) : std::make_shared<const Core::ArtTables>();
    d->media = set.media ? std::move(set.media) : std::make_shared<const Core::Media::Lists>();
    d->hash = set.hash;
    Kinds(*d);
    Names(*d);
    return d;
}

const std::shared_ptr<const Data>& Data::Empty() {
    static const std::shared_ptr<const Data> empty = Make(Core::Tables::Set{});
    return empty;
}

const Data& Data::Of(const Registry& registry) {
    const WorldData* held = registry.Ctx().Find<WorldData>();
    return held && held->data ? *held->data : *Empty();
}

const Data& Data::Of(const Physics::Grid& grid) { return grid.data ? *grid.data : *Empty(); }

} // namespace ECS
