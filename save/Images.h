// Save::Images — every record a saved game copies as a byte image, with the size the format gives it.
// A record copied byte for byte must be trivially copyable, every byte pattern of it must be a value
// (no bool, no enum without a fixed underlying type), because a file is hostile, and it must have no
// padding and no floating point (std::has_unique_object_representations), so that the same record is
// the same bytes on every compiler: a record names its padding as Core::Pad fields (core/Padding.h),
// which stay zero. Its size is the format, so a change of one of these records fails here first and
// asks for a new fingerprint (save/Save.h).
#pragma once

#include "ai/brain/Brain.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/Timeline.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Packing.h"
#include "sim/combat/Relics.h"
#include "sim/map/Grid.h"
#include "sim/movement/Formations.h"
#include "sim/sight/Fog.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Duties.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"
#include "sim/units/Trade.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"
#include "scenario/world/Triggers.h"

#include <cstddef>
#include <type_traits>

namespace Save::Images {

// The bytes of T's image; also the proof that T may be one.
template <class T>
constexpr size_t Bytes() {
    static_assert(std::is_trivially_copyable_v<T>, "an image is copied byte for byte");
    static_assert(!std::is_empty_v<T>, "a tag has no image");
    static_assert(std::has_unique_object_representations_v<T>, "an image has no padding and no float: name the padding with Core::Pad");
    return sizeof(T);
}

#define FM_SAVE_IMAGE(T, N) static_assert(Bytes<T>() == (N), #T " changed: the saved-game format changes with it")

namespace C = ECS::Components;
// Component stores.
FM_SAVE_IMAGE(C::Animation, 128);
FM_SAVE_IMAGE(C::Assaulting, 12);
FM_SAVE_IMAGE(C::Boarding, 24);
FM_SAVE_IMAGE(C::Building, 24);
FM_SAVE_IMAGE(C::Combat, 64);
FM_SAVE_IMAGE(C::Corpse, 32);
FM_SAVE_IMAGE(C::Doppelganger, 40);
FM_SAVE_IMAGE(C::Duty, 56);
FM_SAVE_IMAGE(C::Dying, 4);
FM_SAVE_IMAGE(C::Felled, 4);
FM_SAVE_IMAGE(C::Flier, 8);
FM_SAVE_IMAGE(C::Garrisoned, 32);
FM_SAVE_IMAGE(C::Gate, 12);
FM_SAVE_IMAGE(C::Grazer, 24);
FM_SAVE_IMAGE(C::Health, 16);
FM_SAVE_IMAGE(C::Identity, 4);
FM_SAVE_IMAGE(C::InFormation, 8);
FM_SAVE_IMAGE(C::Landing, 24);
FM_SAVE_IMAGE(C::MinimapMarker, 1);
FM_SAVE_IMAGE(C::Monk, 40);
FM_SAVE_IMAGE(C::Owner, 1);
FM_SAVE_IMAGE(C::PartOf, 4);
FM_SAVE_IMAGE(C::ProductionQueue, 132);
FM_SAVE_IMAGE(C::Projectile, 152);
FM_SAVE_IMAGE(C::RallyPoint, 24);
FM_SAVE_IMAGE(C::RelicBearer, 8);
FM_SAVE_IMAGE(C::RelicErrand, 12);
FM_SAVE_IMAGE(C::Remembered, 2);
FM_SAVE_IMAGE(C::Resource, 8);
FM_SAVE_IMAGE(C::RulesOf, 1);
FM_SAVE_IMAGE(C::Selectable, 16);
FM_SAVE_IMAGE(C::Sight, 8);
FM_SAVE_IMAGE(C::Sprite, 120);
FM_SAVE_IMAGE(C::SpritePieces, 196);
FM_SAVE_IMAGE(C::Trader, 32);
FM_SAVE_IMAGE(C::Transform, 32);
FM_SAVE_IMAGE(C::Transforming, 20);
FM_SAVE_IMAGE(C::Waypoints, 176);
FM_SAVE_IMAGE(C::Worker, 144);
FM_SAVE_IMAGE(C::Interrupted, 8);
FM_SAVE_IMAGE(C::Vector2D, 16);
// Items of the context blocks' lists and images.
FM_SAVE_IMAGE(Core::Fixed32, 8);
FM_SAVE_IMAGE(Core::Rules::UnitRules, 1656);
FM_SAVE_IMAGE(ECS::Players::TechState, 28);
FM_SAVE_IMAGE(ECS::Score::Record, 116);
static_assert(sizeof(ECS::Timeline::Sample) == 4, "a timeline sample is two u16 packed");
FM_SAVE_IMAGE(ECS::Timeline::Event, 32);
FM_SAVE_IMAGE(ECS::Flares::Flare, 40);
FM_SAVE_IMAGE(ECS::Events::Event, 56);
FM_SAVE_IMAGE(ECS::Fog::Ground, 8);
FM_SAVE_IMAGE(ECS::Triggers::Status, 8);
FM_SAVE_IMAGE(ECS::Triggers::Placed, 8);
FM_SAVE_IMAGE(Physics::Tile, 16);
FM_SAVE_IMAGE(AI::Bits, 32);
FM_SAVE_IMAGE(AI::Timer, 16);
FM_SAVE_IMAGE(AI::Brain::Gathering, 12);

#undef FM_SAVE_IMAGE

} // namespace Save::Images
