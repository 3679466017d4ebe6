// ECS::Simulation — the world of one game: the entity registry (every unit, building, tree, mine,
// corpse, projectile and fog copy, their components and the match-wide context objects), the tile grid,
// the step counter, the setup and the tables (ECS::Data) the world was started on, every seat's start
// tile and the world's own inbox of commands. Made empty,
// started once, advanced one 16 ms step at a time by Update; several worlds may live side by side.
// Simulation code takes the registry by reference: pass `world.registry`.
//
//   Simulation     the members, in their fixed order; constructed empty
//   Update         one step: 30 stages in a fixed order, each timed under its Core::Costs part
//   StageProbe     a context object through which checks watch (or act in) the step between stages
//
// The stages, in order (number, the Core::Costs part it is timed under, what runs):
//    1 other       ECS::Events::BeginTick            16 animals     ECS::Animals::Update
//    2 other       ECS::Score::Advance               17 combat      ECS::Combat::Update
//    3 navigation  Pathfinding::Prepare, then        18 missiles    ECS::Missiles::Update
//                  ECS::Navigation::Survey           19 mortality   ECS::Step::Mortality
//    4 orders      ECS::Step::Orders                 20 buildings   ECS::Step::Completion
//    5 ai          AI::Update                        21 walls       ECS::Walls::Update
//    6 walls       ECS::Walls::SetAllies             22 other       ECS::Spies::Update
//    - untimed     ECS::Step::PreviousPositions      23 production  ECS::Production::Update
//    7 movement    ECS::Orders::WalkOnToWaypoints    24 animation   AnimationSystem::Update
//    8 movement    ECS::Packing::Update              25 triggers    ECS::Triggers::Update
//    9 movement    MovementSystem::Update            26 victory     ECS::Victory::Update
//   10 workers     WorkerSystem::Update              27 vision      ECS::Vision::Update
//   11 trade       ECS::Trade::Update                28 fog         ECS::Fog::Update (only with a
//   12 garrisons   ECS::Garrisons::Update                           Fog::Memory in the context)
//   13 duties      ECS::Duties::Update               29 other       ECS::Allegiance::Capture
//   14 monks       ECS::Monks::Update                30 other       ECS::Score::Update
//   15 relics      ECS::Relics::Update
#pragma once

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "sim/Data.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Scenario { struct File; }

namespace ECS {

struct Simulation;

// Step length in milliseconds; every stage that takes one is given this.
inline constexpr int kStepMs = 16;
// Stages of one step.
inline constexpr int kStageCount = 30;

// When the world's context holds one, Update calls fn at the start of every stage, inside its timing
// scope, with the stage number 1 to 30, and with 0 just before the untimed copy of previous positions.
// The probe is read once at the start of the step.
struct StageProbe {
    void (*fn)(Simulation& world, int stage, void* context) = nullptr;
    void* context = nullptr;
};

struct Simulation {
    Registry registry;                       // first: a world is passed wherever a registry is expected
    Physics::Grid grid;                      // 120 x 120 Grass1 until started
    const Scenario::File* scenario = nullptr;  // not owned; set by a caller before the start, else null
    uint64_t tick = 0;                       // steps run; 1 during the first
    Core::GameSetup setup;                   // the world's own copy; the context refers to this one
    // The tables the world runs on, from its start to its end; Data::Empty() until started. Its hash
    // names them (saved games and peers compare it).
    std::shared_ptr<const Data> data = Data::Empty();
    std::vector<std::pair<int, int>> starts; // start tile (x, y) of each seat, in seat order
    // Commands for this world alone, taken in full by the orders stage (stage 4) of the next step.
    Core::CommandQueue inbox;
    // Set for the one world the interface plays in (the shell's local game): at stage 4 the content of
    // the process-wide Core::CommandQueue::Get() first moves to the end of the inbox. Every other world
    // (tests, checks, a replay beside a live game) is fed only through its inbox.
    bool takesProcessQueue = false;
    // The text resources of the game-data archive by id (map scripts and their includes); false for an id
    // it lacks. Set by whoever opened the archive before Init; empty: no archive, the built-in map.
    std::function<bool(uint32_t id, std::string& text)> mapTexts;

    // The empty world: no entities, no context objects, tick 0, default setup, no starts; the storage
    // of every component type of ECS::WorldTypes made, in that list's order.
    Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // The first act of a start: the setup copied into `setup`; the tables kept in `data` (the given
    // ones, else a Data of Core::Tables::Current()) and given to the context (ECS::WorldData) and the
    // grid; the context made to read the setup through ECS::Standing::SetupOf (a Standing::WorldSetup
    // referring to `setup`, replacing any).
    void TakeSetup(const Core::GameSetup& given, std::shared_ptr<const Data> tables = nullptr);
    // The content hash of the tables the world runs on; 0 before the start.
    uint64_t TablesHash() const { return data->hash; }

    // Starts a new game from the setup, once per world: BeginStart, the map of the setup's size and
    // script (read through mapTexts; the built-in generator when the script has no text), then
    // FinishStart on the generator's start tiles. False, with the reason on stderr, when a step cannot be
    // done; such a world is not started and must not be stepped.
    bool Init(const Core::GameSetup& given, std::shared_ptr<const Data> tables = nullptr);
    // The start up to the map: TakeSetup; the colours settled (no scenario); Core::Random seeded from the
    // setup when the context has none; players, notices, diplomacy, chat, flares, fog, computer players,
    // victory and score set up; each present seat's starting technologies, spies, team bonuses; every
    // command pushed before the start dropped (the inbox, and the process queue when this world takes
    // it); the grid resized to the setup's map tiles. Colours are settled and the seats checked against
    // the map only when the start is not a scenario's. False (said on stderr) for a map size the grid refuses.
    bool BeginStart(const Core::GameSetup& given, std::shared_ptr<const Data> tables = nullptr);
    // The start on a laid map: `starts` kept; sight, wall allies, each seat's starting units (seats beyond
    // the start tiles get none), team mates' home ground explored, sight computed, score started, route
    // tables prepared; then the context check (ECS::Start::MissingContext). False, each missing object
    // named on stderr, when the check fails; "[Simulation] World initialized." on stdout otherwise.
    bool FinishStart(std::vector<std::pair<int, int>> startTiles);

    // Whether the start is a scenario's: the setup names one, or a caller set `scenario`.
    bool FromScenario() const { return scenario != nullptr || !setup.scenario_path.empty(); }
    // The world of a scenario (the one in memory, else the setup's path and campaign index; an unreadable
    // one gives an empty square map of the setup's size, said on stderr): stockpiles, technologies,
    // stances, victory goal, terrain, objects and garrisons, sight, start tiles from the cameras, the
    // triggers, and the scenario kept in the context. Called by Init after BeginStart.
    void InitScenario();

    // One step. ms is the step length and always 16; the stages are given 16 whatever it says.
    void Update(int ms);
};

} // namespace ECS
