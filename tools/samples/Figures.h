// Samples::Figures — the people and the riders of the sample art, each unit kind with its own gear:
// headgear, body armour, shield, weapon or tool, and for riders the mount and its cloth. The gear comes
// from a table of the sample rules' internal names; a name the table lacks gets gear picked from it by
// a hash of the name, so it still looks like no other. Figures turn to face all eight directions
// (face, back, profile and the body's depth order change), walk with swinging legs and arms, strike
// with their own weapon's motion, work with their tool and fall over when they die.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <string>

namespace Samples {

enum class Helm : uint8_t {
    Bare, Hair, Straw, Cap, Hood, Kettle, Round, Nasal, Great, Horned, Turban, Kabuto, Fur, Feather, Crown,
    Tonsure, Wild, Tall,
};
enum class Shield : uint8_t { None, Round, Kite, Tower, Buckler };
enum class Weapon : uint8_t {
    None, Sword, GreatSword, Spear, Pike, Axe, GreatAxe, Club, Katana, ThrowingAxe, Bow, LongBow, Crossbow,
    Repeater, Gun, Javelin, Staff, Lance, Scimitar, Hammer, Hoe, Basket, Pick, Knife, Crook, Rod, Mallet,
    Relic,
};
enum class Armour : uint8_t { Cloth, Leather, Mail, Plate, Robe, Dress, Bare, Fur };
enum class Mount : uint8_t { None, Horse, Camel, Elephant };

struct Gear {
    Helm helm = Helm::Cap;
    Shield shield = Shield::None;
    Weapon weapon = Weapon::None;
    Armour armour = Armour::Cloth;
    Mount mount = Mount::None;
    uint8_t accent = 0;     // a palette colour for the headgear's or the tool's detail; 0 for the default
    bool cape = false;      // an owner-coloured cape
    bool crest = false;     // a plume on the headgear
    bool barding = false;   // the mount's cloth in the owner's colour
    bool villager = false;  // smaller, and the belt shows the owner
    uint8_t hide = 0;       // the mount's coat
    float scale = 1.15f;
};

// The gear of the unit named name (its internal name); female villagers wear a dress.
Gear GearOf(const std::string& name, bool female);

enum class Motion : uint8_t { Stand, Walk, Attack, Work, Carry, Die, Body };

// Where a figure faces on the screen: dx right, dy down (toward the viewer).
struct Heading {
    float dx = 0;
    float dy = 1;
};

// Frame f of frames of a person or rider in gear g, feet at the picture's hotspot.
void DrawFigure(SlpPicture& p, const Gear& g, Motion motion, Heading face, int32_t f, int32_t frames);

} // namespace Samples
