// ECS::Data — the tables one world runs on: the rules, the art and interface tables and the media
// lists it was started on, each shared and never changed, with their one content hash (media included)
// and the look-ups the stages derive from them, built once when the object is made. A world keeps its
// Data from its start to its end, so a load of the process-wide tables between two steps changes
// nothing in it, and two worlds on different tables run side by side. The simulation and the map
// generator read tables only through a Data.
//
//   Data        the tables, the hash, the derived look-ups and the lookups by id
//   Make        a Data from a Core::Tables::Set (the current tables, a replay's, a peer's, a test's)
//   Empty       the Data without tables: every lookup answers its default
//   WorldData   the registry-context object through which the stages reach the world's Data
//   Of          the world's Data, from the registry context or the grid; Empty without one
#pragma once

#include "core/ArtTables.h"
#include "core/MediaLists.h"
#include "core/RuleTables.h"
#include "core/Tables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS {

class Registry;

struct Data {
    static constexpr std::array<int32_t, 24> NoUnits() {
        std::array<int32_t, 24> none{};
        none.fill(-1);
        return none;
    }

    // Never null in a Data from Make or Empty.
    std::shared_ptr<const Core::Rules::Tables> rules;
    std::shared_ptr<const Core::ArtTables> art;
    std::shared_ptr<const Core::Media::Lists> media;
    uint64_t hash = 0;  // Core::Tables::Set::hash of the tables

    // ---- Derived from the tables by Make ----
    std::vector<uint8_t> grazes;  // by unit id: 1 when the unit (or one it is upgraded from) grazes
    std::vector<uint8_t> flies;   // by unit id: 1 when the unit flies
    std::array<int32_t, 4> neverConverted{-1, -1, -1, -1};  // ids of Monks::kNeverConvertedUnits
    // By job * 2 + female, for jobs 0 to 11: the job unit's id, and that id when it has an interface
    // card (else -1).
    std::array<int32_t, 24> jobUnits = NoUnits();
    std::array<int32_t, 24> jobShown = NoUnits();
    // The spies technologies' ids, ascending, once spiesKnown (Bare leaves them to be found each time).
    std::vector<int32_t> spiesTechs;
    bool spiesKnown = false;

    // Lookups in the rules: null for id < 0, past the end or a slot the file did not fill (Civ: a gap
    // answers its default record; TechLabel: an empty text).
    const Core::Rules::UnitRules* Unit(int32_t id) const { return Core::Rules::UnitIn(*rules, id); }
    const Core::Rules::TechRules* Tech(int32_t id) const { return Core::Rules::TechIn(*rules, id); }
    const Core::Rules::Effect* Effect(int32_t id) const { return Core::Rules::EffectIn(*rules, id); }
    const Core::Rules::CivRules* Civ(int32_t id) const { return Core::Rules::CivIn(*rules, id); }
    const std::string& TechLabel(int32_t id) const { return Core::Rules::TechLabelIn(*rules, id); }

    // The tables with every derived look-up still at its default; a null table of the set counts as
    // empty. Make adds the look-ups.
    static std::shared_ptr<Data> Bare(Core::Tables::Set set);
    // Bare, then the derived look-ups, each built by the subsystem that reads it (the world's assembly,
    // sim/world/WorldData.cpp, calls them).
    static std::shared_ptr<const Data> Make(Core::Tables::Set set);
    // The one Data without tables (hash 0): Bare of no tables, whose look-ups are already what the
    // subsystems derive from none (no grazers or fliers, no unit of any name).
    static const std::shared_ptr<const Data>& Empty();
    // The Data of the world the registry or grid belongs to; Empty() when none was given.
    static const Data& Of(const Registry& registry);
    static const Data& Of(const Physics::Grid& grid);
};

// Registry context: the world's Data (ECS::Simulation::data, put here by Simulation::TakeSetup).
struct WorldData {
    std::shared_ptr<const Data> data;
};

} // namespace ECS
