// ECS::WorldTypes — the one list of what a world's registry may hold: every component type (one storage
// each) and every context type, each marked saved (a saved game carries it) or derived (rebuilt after a
// load from the saved state, the setup or the tables, and never saved). A world makes the storages of
// every listed component type when it is made, in the order below, so the order in which storages are
// walked and emptied never depends on which code ran first; a type off the list never gets a storage
// in a world. The saved-game code walks the component lists in this order.
//
//   List, Size          a list of types
//   SavedComponents     every component type that is saved, in storage order
//   DerivedComponents   the derived component types, after the saved ones (none so far)
//   Made, Name, Entry   a context type of the lists: how a world comes by it, and its name
//   SavedContext        context objects a saved game carries
//   DerivedContext      context objects rebuilt or owned by checks
//   MakeStorages        the storages of both component lists, in order
//   ComponentTypes, ContextTypes   the registry type indices of the lists, in order, saved first
//   ContextEntries      the context lists as type index, name and Made, in the same order
#pragma once

#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Core { struct Random; }
namespace AI { struct Brains; struct Tap; struct ThinkProbe; }

namespace ECS {
struct StageProbe;
struct WorldData;
struct WorldSerial;
namespace Components {
struct Animation; struct Building; struct Combat; struct Corpse; struct Doppelganger; struct Dying;
struct Felled; struct Flier; struct Garrison; struct Gate; struct Garrisoned; struct Health; struct Identity;
struct InFormation; struct Monk; struct Owner; struct PartOf; struct Path; struct ProductionQueue;
struct Projectile; struct RelicBearer; struct RelicShrine; struct Remembered; struct RulesOf; struct Resource;
struct Selectable; struct Sight; struct Sprite; struct SpritePieces; struct Transform; struct Worker;
struct Interrupted; struct Waypoints; struct RallyPoint; struct Capturable; struct Trader; struct Duty;
struct Transforming; struct Assaulting; struct Boarding; struct Landing; struct RelicErrand; struct Grazer;
struct MinimapMarker;
} // namespace Components
namespace Players { struct Table; }
namespace Victory { struct State; }
namespace Cheats { struct Toggles; }
namespace Vision { struct Map; }
namespace Market { struct Prices; }
namespace Diplomacy { struct Table; }
namespace Chat { struct Log; }
namespace Flares { struct Log; }
namespace Fog { struct Memory; }
namespace Score { struct Table; }
namespace Timeline { struct Table; }
namespace Events { struct Log; }
namespace Triggers { struct State; struct Display; }
namespace Navigation { struct Traffic; struct SharedWalks; struct March; }
namespace Orders { struct WalkTally; }
namespace Standing { struct WorldSetup; }
namespace Animals { struct Unsurveyed; }
namespace Formations { struct Groups; }
namespace Combat { struct Warnings; struct HuntRandom; struct Lists; }
namespace Nearby { struct Buckets; }
namespace Systems::WorkerSystem { struct Scratch; }
} // namespace ECS
namespace Scenario { struct File; }

namespace ECS::WorldTypes {

template <class... T>
struct List {};
template <class L>
struct Size;
template <class... T>
struct Size<List<T...>> { static constexpr uint32_t kValue = sizeof...(T); };

using SavedComponents = List<
    Components::Animation, Components::Building, Components::Combat, Components::Corpse,
    Components::Doppelganger, Components::Dying, Components::Felled, Components::Flier, Components::Garrison,
    Components::Gate, Components::Garrisoned, Components::Health, Components::Identity, Components::InFormation,
    Components::Monk,
    Components::Owner, Components::PartOf, Components::Path, Components::ProductionQueue, Components::Projectile,
    Components::RelicBearer, Components::RelicShrine, Components::Remembered, Components::RulesOf,
    Components::Resource, Components::Selectable, Components::Sight, Components::Sprite, Components::SpritePieces,
    Components::Transform, Components::Worker, Components::Interrupted, Components::Waypoints,
    Components::RallyPoint, Components::Capturable, Components::Trader, Components::Duty, Components::Transforming,
    Components::Assaulting, Components::Boarding, Components::Landing, Components::RelicErrand, Components::Grazer,
    Components::MinimapMarker>;
using DerivedComponents = List<>;

// How a world comes by a context type.
enum class Made : uint8_t {
    AtStart,  // the start makes it: a started world without it is refused (Start::MissingContext)
    Lazily,   // the stage that needs it makes it on first use (or a scenario, a command, a cheat)
    ByCheck,  // only a check puts it there; never world state
};

// A name as a template argument.
template <size_t N>
struct Name {
    char text[N];
    constexpr Name(const char (&s)[N]) {  // NOLINT: implicit by design
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// One context type of the lists, with the name a refused start gives it.
template <class T, Name N, Made M = Made::AtStart>
struct Entry {
    using Type = T;
    static constexpr const char* kName = N.text;
    static constexpr Made kMade = M;
};

// Each has its block in a saved game, in the saved-game code's own order; a build without one fails.
using SavedContext = List<
    Entry<Players::Table, "players">, Entry<Victory::State, "victory">,
    Entry<Cheats::Toggles, "cheat toggles", Made::Lazily>, Entry<Vision::Map, "vision map">,
    Entry<Market::Prices, "market">, Entry<Diplomacy::Table, "diplomacy">, Entry<Chat::Log, "chat">,
    Entry<Flares::Log, "flares">, Entry<Fog::Memory, "fog memory">, Entry<Score::Table, "score">,
    Entry<Timeline::Table, "timeline">, Entry<Events::Log, "notice log">,
    Entry<Triggers::State, "trigger state", Made::Lazily>,
    Entry<Triggers::Display, "trigger display", Made::Lazily>, Entry<Core::Random, "random generator">,
    Entry<Formations::Groups, "formation groups", Made::Lazily>,
    Entry<Combat::Warnings, "combat warnings", Made::Lazily>, Entry<Combat::HuntRandom, "hunting generator">,
    Entry<AI::Brains, "computer players">, Entry<Navigation::SharedWalks, "shared walks", Made::Lazily>>;
// WorldSetup: the stages' reference to the world's setup (which a saved game carries apart); WorldData:
// the tables the world runs on, found again by the content hash a saved game keeps; Traffic: the
// navigation stage's index, rebuilt every step; March: the group a
// burst of Move orders sends together, held only during the burst; Lists and Buckets: the combat
// stage's lists and target buckets, emptied or rebuilt by every combat stage; StageProbe and
// WalkTally: a check's hooks, never world state (so are AI::Tap, the computer players' order log, and AI::ThinkProbe); Unsurveyed: the animals' survey flag, made afresh (set)
// by the first animals stage of a restored world; Scratch: the worker stage's lists, kept for their
// memory; Scenario::File: the scenario a scenario game started from, carried over from the fresh start;
// WorldSerial: the number the interface's lists tell this world by, never world state.
using DerivedContext = List<
    Entry<Standing::WorldSetup, "setup">, Entry<WorldData, "tables">,
    Entry<Navigation::Traffic, "traffic index", Made::Lazily>,
    Entry<Navigation::March, "marching set", Made::Lazily>, Entry<Combat::Lists, "combat lists", Made::Lazily>,
    Entry<Nearby::Buckets, "target buckets", Made::Lazily>, Entry<StageProbe, "stage probe", Made::ByCheck>,
    Entry<Orders::WalkTally, "walk tally", Made::ByCheck>, Entry<AI::Tap, "computer order log", Made::ByCheck>,
    Entry<AI::ThinkProbe, "think probe", Made::ByCheck>,
    Entry<Animals::Unsurveyed, "survey flag", Made::Lazily>,
    Entry<Systems::WorkerSystem::Scratch, "worker lists", Made::Lazily>,
    Entry<Scenario::File, "scenario", Made::Lazily>, Entry<WorldSerial, "world serial", Made::Lazily>>;

struct ContextEntry {
    uint32_t type;  // ECS::TypeIndexOf
    const char* name;
    Made made;
};

// Makes the storage of every type of SavedComponents, then of DerivedComponents, each in list order;
// storages already made stay where they are. A world calls it when it is made.
void MakeStorages(Registry& registry);
// The type index (ECS::TypeIndexOf) of every component type, SavedComponents first, in list order.
const std::vector<uint32_t>& ComponentTypes();
// The same for the context types, SavedContext first.
const std::vector<uint32_t>& ContextTypes();
// Every context type of both lists, SavedContext first, in list order.
const std::vector<ContextEntry>& ContextEntries();

} // namespace ECS::WorldTypes
