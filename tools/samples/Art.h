// Samples::Art — draws the sample art of one graphic: people, riders, engines, ships, carts, animals,
// buildings with their construction, damage, collapse, rubble and shadow sheets, trees, mines, relics,
// flags, missiles, cliffs and markers. Simple shapes, but a glance tells villagers (tunic and tool) from
// soldiers (owner-coloured tunic, helmet, shield and weapon) from buildings (owner-coloured roofs), and
// owner-coloured pixels show whose a thing is. Deterministic: the same graphic always draws the same.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Samples {

// What the art of a unit looks like, from its interface card (type and class) or its internal name.
enum class Look : uint8_t {
    Villager, Infantry, Archer, Monk, King, Cavalry, Siege, Ship, Cart, Animal, Bird, Building, Wall, Gate,
    Tower, Farm, Castle, Wonder, Dock, House, Tree, Stump, Gold, Stone, Forage, Fish, Relic, Flag, Cliff,
    Missile, Remains,
};

struct UnitLook {
    Look look = Look::Building;
    std::string name;        // internal name (units.json), for the variants a look has
    int32_t footprint = 0;   // buildings: tiles a side; 0 when the card gives none
    bool female = false;     // villagers
};

// One graphic of graphics.json.
struct GraphicIn {
    int32_t id = 0;
    std::string name;
    int32_t frames = 1;  // per angle
    int32_t angles = 1;
};

// The frames of graphic g into frames (angle-major: stored angle a, frame f at a x frames + f; a graphic
// of n > 1 angles stores angles 0 .. n / 2, the rest being mirrored by the renderer). "" on success, else
// why the graphic cannot be drawn (an unknown unit or action, counts out of range).
std::string DrawGraphic(const GraphicIn& g, const std::map<int32_t, UnitLook>& units, bool shadow_sheet,
                        std::vector<SlpPicture>& frames);

// Stored angles of a graphic of n angles.
int32_t StoredAngles(int32_t angles);

} // namespace Samples
