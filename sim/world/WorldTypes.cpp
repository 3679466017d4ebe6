/*
 * Turns the type lists of the header into work at run time: storages made in a registry, and
 * tables of type indices and context entries. Pack expansions walk each list in its written order,
 * saved before derived, so a change to a list carries through without a change here. The tables
 * are built on first call and shared by every later caller.
 */
#include "sim/world/WorldTypes.h"

#include "ai/Brains.h"
#include "core/Random.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Chat.h"
#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/world/Serial.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/Data.h"
#include "sim/Timeline.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Nearby.h"
#include "sim/combat/Packing.h"
#include "sim/combat/Relics.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/movement/Formations.h"
#include "sim/sight/Vision.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Duties.h"
#include "sim/units/Market.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"
#include "sim/units/Trade.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"

namespace ECS::WorldTypes {

namespace {

// The comma fold runs left to right, which makes the storages in list order; an empty list, as
// DerivedComponents is now, expands to nothing.
template <class... T>
void Make(Registry& registry, List<T...>) {
    ((void)registry.Storage<T>(), ...);
}

template <class... T>
void Indices(std::vector<uint32_t>& out, List<T...>) {
    (out.push_back(TypeIndexOf<T>()), ...);
}

// E::kName points into a template argument, which lives as long as the program, so the entries can
// hold the bare pointer.
template <class... E>
void Entries(std::vector<ContextEntry>& out, List<E...>) {
    (out.push_back(ContextEntry{TypeIndexOf<typename E::Type>(), E::kName, E::kMade}), ...);
}

} // namespace

void MakeStorages(Registry& registry) {
    Make(registry, SavedComponents{});
    Make(registry, DerivedComponents{});
}

// The static is filled once, even when threads race to the first call, and the reference stays
// valid afterwards.
const std::vector<uint32_t>& ComponentTypes() {
    static const std::vector<uint32_t> types = [] {
        std::vector<uint32_t> out;
        Indices(out, SavedComponents{});
        Indices(out, DerivedComponents{});
        return out;
    }();
    return types;
}

const std::vector<ContextEntry>& ContextEntries() {
    static const std::vector<ContextEntry> entries = [] {
        std::vector<ContextEntry> out;
        Entries(out, SavedContext{});
        Entries(out, DerivedContext{});
        return out;
    }();
    return entries;
}

// Taken from ContextEntries rather than from the lists, so position i here and there is the same
// type.
const std::vector<uint32_t>& ContextTypes() {
    static const std::vector<uint32_t> types = [] {
        std::vector<uint32_t> out;
        for (const ContextEntry& e : ContextEntries()) out.push_back(e.type);
        return out;
    }();
    return types;
}

} // namespace ECS::WorldTypes
