// The world's Data as the assembly makes it: the tables, then the look-ups each subsystem derives from
// them; and the Data of a world's grid.
#include "sim/Data.h"

#include "sim/combat/Animals.h"
#include "sim/combat/Monks.h"
#include "sim/map/Grid.h"
#include "sim/match/Spies.h"
#include "sim/Villagers.h"

namespace ECS {

std::shared_ptr<const Data> Data::Make(Core::Tables::Set set) {
    std::shared_ptr<Data> d = Bare(std::move(set));
    Animals::Derive(*d);
    Monks::Derive(*d);
    Villagers::Derive(*d);
    Spies::Derive(*d);
    return d;
}

// Declared by the kernel, which knows nothing of the map; the grid holds the Data its world gave it.
const Data& Data::Of(const Physics::Grid& grid) { return grid.data ? *grid.data : *Empty(); }

} // namespace ECS
