#include "sim/world/Simulation.h"

#include "ai/Brains.h"
#include "core/Costs.h"
#include "core/Tables.h"
#include "scenario/world/Triggers.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/match/Score.h"
#include "sim/match/Spies.h"
#include "sim/match/Standing.h"
#include "sim/world/Step.h"
#include "sim/match/Victory.h"
#include "sim/world/WorldTypes.h"
#include "sim/buildings/Production.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Packing.h"
#include "sim/combat/Relics.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/movement/Movement.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/sight/Vision.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Duties.h"
#include "sim/units/Orders.h"
#include "sim/units/Trade.h"
#include "sim/units/Workers.h"

namespace ECS {

// The flares count in steps of the world.
static_assert(Flares::kTickMs == kStepMs);

Simulation::Simulation() { WorldTypes::MakeStorages(registry); }

void Simulation::TakeSetup(const Core::GameSetup& given, std::shared_ptr<const Data> tables) {
    setup = given;
    // The one place a world reads the process-wide tables: it keeps what they are now.
    data = tables ? std::move(tables) : Data::Make(Core::Tables::Current());
    registry.Ctx().Emplace<WorldData>(WorldData{data});
    grid.data = data.get();
    registry.Ctx().Emplace<Standing::WorldSetup>(Standing::WorldSetup{&setup});
}

void Simulation::Update(int /*ms: always the step length*/) {
    using Core::Costs::Part;
    Core::Costs::BeginTick();
    ++tick;

    // Copied: a probe may replace or drop itself while it runs.
    const StageProbe* found = registry.Ctx().Find<StageProbe>();
    const StageProbe probe = found ? *found : StageProbe{};
    auto stage = [&](int number, Part part, auto&& run) {
        const Core::Costs::Scope scope(part);
        if (probe.fn) probe.fn(*this, number, probe.context);
        run();
    };
    Registry& r = registry;
    constexpr int ms = kStepMs;

    stage(1, Part::Other, [&] { Events::BeginTick(r, tick); });
    stage(2, Part::Other, [&] { Score::Advance(r, ms); });
    stage(3, Part::Navigation, [&] {
        Pathfinding::Prepare(grid);
        Navigation::Survey(r, grid);
    });
    stage(4, Part::Orders, [&] {
        if (takesProcessQueue) Core::CommandQueue::Get().MoveAllTo(inbox);
        Step::Orders(r, grid, inbox);
    });
    stage(5, Part::Ai, [&] { AI::Update(r, grid, ms); });
    stage(6, Part::Walls, [&] { Walls::SetAllies(r, grid); });
    if (probe.fn) probe.fn(*this, 0, probe.context);
    Step::PreviousPositions(r);
    stage(7, Part::Movement, [&] { Orders::WalkOnToWaypoints(r, grid); });
    stage(8, Part::Movement, [&] { Packing::Update(r, grid, ms); });
    stage(9, Part::Movement, [&] { Systems::MovementSystem::Update(r, grid, ms); });
    stage(10, Part::Workers, [&] { Systems::WorkerSystem::Update(r, grid, ms); });
    stage(11, Part::Trade, [&] { Trade::Update(r, grid, ms); });
    stage(12, Part::Garrisons, [&] { Garrisons::Update(r, grid, ms); });
    stage(13, Part::Duties, [&] { Duties::Update(r, grid, ms); });
    stage(14, Part::Monks, [&] { Monks::Update(r, grid, ms); });
    stage(15, Part::Relics, [&] { Relics::Update(r, grid, ms); });
    stage(16, Part::Animals, [&] { Animals::Update(r, grid, ms); });
    stage(17, Part::Combat, [&] { Combat::Update(r, grid, ms); });
    stage(18, Part::Missiles, [&] { Missiles::Update(r, grid, ms); });
    stage(19, Part::Mortality, [&] { Step::Mortality(r, ms); });
    stage(20, Part::Buildings, [&] { Step::Completion(r, grid); });
    stage(21, Part::Walls, [&] { Walls::Update(r, grid); });
    stage(22, Part::Other, [&] { Spies::Update(r); });
    stage(23, Part::Production, [&] { Production::Update(r, grid, ms); });
    stage(24, Part::Animation, [&] { Systems::AnimationSystem::Update(r, ms); });
    stage(25, Part::Triggers, [&] { Triggers::Update(r, grid, ms); });
    stage(26, Part::Victory, [&] { Victory::Update(r, grid, ms); });
    stage(27, Part::Vision, [&] { Vision::Update(r); });
    stage(28, Part::Fog, [&] {
        if (r.Ctx().Contains<Fog::Memory>()) Fog::Update(r);
    });
    stage(29, Part::Other, [&] { Allegiance::Capture(r, grid); });
    stage(30, Part::Other, [&] { Score::Update(r); });

    Core::Costs::EndTick();
}

} // namespace ECS
