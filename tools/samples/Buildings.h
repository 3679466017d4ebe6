// Samples::Buildings — the sample art of buildings, walls and gates: each kind its own silhouette
// (a house's gable, the town centre's hall and bell tower, the mill's sails, the monastery's spire, the
// castle's towers, ...), walls and roofs of the architecture's materials, timber and thatch in the first
// age and stone and tiles from the second on, the owner's colour on flags, trims and banners only;
// construction stages that rise from a staked plot through scaffolded walls to the roof, fire, the
// collapse into rubble, and a shadow sheet cast away from the light. Deterministic.
#pragma once

#include "tools/samples/Art.h"
#include "tools/samples/SlpWriter.h"

#include <cstdint>

namespace Samples {

// Whether a look is drawn here.
bool IsBuilding(Look look);

enum class BuildingSheet : uint8_t { Body, Build, Damage, Rubble, Shadow };

// Frame f of frames of one of a building's sheets. architecture 0..3; age: 0 the first age's look,
// 1 and above the later ones; level: the damage sheets' 1..3.
SlpPicture DrawBuilding(const UnitLook& u, BuildingSheet sheet, int32_t architecture, int32_t age, int32_t level,
                        int32_t f, int32_t frames, uint32_t seed);

} // namespace Samples
